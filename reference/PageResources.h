// What a page may load besides its own text. A picture or style sheet that a
// page or a stored text names is read only from a local regular file of at
// most kMaxPageFileBytes, through the suite's guarded reader: a FIFO, a
// device, a folder or a huge file in its place is not opened or not read,
// and nothing is fetched from outside. The page then shows without it.
#pragma once

#include <QTextDocument>
#include <QVariant>

#include <cstdint>

class QUrl;

namespace tesmora::reference {

// The most a page, or a picture in it, may hold.
inline constexpr uint64_t kMaxPageFileBytes = 16ull << 20;

// A resource of a page (`type` a QTextDocument::ResourceType) at `url` as a
// document takes it. A picture is the decoded picture, and a picture that is
// refused or does not decode is one transparent pixel (so that nothing tries
// to read the file by itself instead). Anything else is the file's bytes, or
// no bytes when it is refused. Refused: a file the guarded reader refuses, a
// relative address and every address but a local file's. An invalid value
// only for "data:" addresses and the program's compiled-in resources, which
// Qt reads from memory itself.
QVariant PageResource(int type, const QUrl& url);

// A text document that reads the pictures and style sheets its HTML names
// only through PageResource, each once. Every document into which a stored
// text, a written page or a user's page is taken is one of these.
class PageDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace tesmora::reference
