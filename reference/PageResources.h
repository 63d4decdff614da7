// What a page may load besides its own text. A picture or style sheet that a
// page or a stored text names is read only from a local regular file of at
// most kMaxPageFileBytes, through the suite's guarded reader: a FIFO, a
// device, a folder or a huge file in its place is not opened or not read,
// and nothing is fetched from outside. The page then shows without it.
//
// The pictures of one page are bounded in pixels too: a few bytes of a
// picture may stand for a picture of thousands of pixels a side. Each
// picture's size is read from its header before it is decoded, and a
// picture that would take the page over kMaxPagePicturePixels is left out.
#pragma once

#include <QTextDocument>
#include <QVariant>

#include <cstdint>
#include <string>

class QByteArray;
class QImage;
class QSize;
class QUrl;

namespace tesmora::reference {

// The most a page, or a picture in it, may hold.
inline constexpr uint64_t kMaxPageFileBytes = 16ull << 20;
// The most pixels the pictures of one page may have together, decoded (a
// picture of 5000 by 6000 pixels still shows).
inline constexpr int64_t kMaxPagePicturePixels = 32ll << 20;

// What the pictures of one page have used of their pixels.
struct PictureBudget {
    int64_t decodedPixels = 0; // of the pictures decoded
    int leftOut = 0;           // pictures not decoded for their size
};

// Decodes a picture of a page when its header's size fits what is left of
// the page's budget; otherwise (or when the bytes are no picture, or give no
// size) a null picture. `size`, when given, gets the size the header gives
// (invalid without one).
QImage DecodePagePicture(const QByteArray& bytes, PictureBudget& budget, QSize* size = nullptr);

// What a page shows in the place of a picture left out for its size, so that
// a reader sees that a picture is missing and why: a pale framed box of the
// picture's proportions (within 320 by 240 pixels, at least 48 a side) with a
// crossed-out picture and the words "图片太大，没有显示" and its size in
// pixels, as far as they fit.
inline constexpr int kLeftOutMarkWidth = 320, kLeftOutMarkHeight = 240, kLeftOutMarkLeast = 48;
QImage LeftOutPictureMark(const QSize& picture);

// A resource of a page (`type` a QTextDocument::ResourceType) at `url` as a
// document takes it. A picture is the decoded picture; one left out for its
// size is LeftOutPictureMark, and one that is refused or does not decode is
// one transparent pixel (so that nothing tries to read the file by itself
// instead); a "data:" picture is decoded here as well. Anything else is the file's bytes, or no bytes when
// it is refused. Refused: a file the guarded reader refuses, a relative
// address and every address but a local file's. An invalid value only for
// other "data:" resources and the program's compiled-in resources, which Qt
// reads from memory itself. Pictures count against `budget` (the page's),
// or against a budget of their own when none is given.
QVariant PageResource(int type, const QUrl& url, PictureBudget* budget = nullptr);

// The local file an address names, as the bytes of its path: a "file:"
// address or a whole path, its %-escapes taken as bytes (so that a folder
// whose name is not UTF-8 is named exactly). "" for anything else.
std::string LocalFileOf(const QUrl& url);

// A text document that reads the pictures and style sheets its HTML names
// only through PageResource, each once, within one budget of pixels for
// each text taken in by SetPageHtml. Every document into which a stored
// text, a written page or a user's page is taken is one of these.
class PageDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

    // Takes in HTML as a page: its tables bounded in depth (PageHtml.h),
    // its pictures within a fresh budget.
    void SetPageHtml(const QString& html);
    const PictureBudget& pictureBudget() const { return budget_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    PictureBudget budget_;
};

} // namespace tesmora::reference
