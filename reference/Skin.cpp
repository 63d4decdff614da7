/*
 * Turns the bytes of a skin file into a Skin, writes such bytes, and paints a selected element
 * onto a copy of the skin's picture. ReadSkinFile fetches the bytes and passes them to ParseSkin,
 * which checks the geometry, then the BMP header, and has Qt decode the picture only after its
 * size has been found acceptable. ParseSkin then tests the grid's cells against the decoded
 * picture, which DrawSelection relies on when it frames a cell and samples its colour.
 * SkinFileBytes writes the same layout that ParseSkin reads, so the two must change together.
 */
#include "reference/Skin.h"

#include "platform/TextLines.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace tesmora::reference {

// Each entry holds caption, red, green, blue, then the left and top of its swatch, in three
// columns of three. LegendColour compares an element's kind with the captions byte for byte, so a
// changed caption turns its elements black.
const LegendEntry kLegend[9] = {
    {"碱金属", 128, 128, 255, 173, 23},   {"碱土金属", 207, 192, 255, 173, 38}, {"主族金属", 255, 192, 143, 173, 53},
    {"非金属", 127, 255, 127, 256, 23},   {"卤族元素", 255, 191, 255, 256, 38}, {"惰性气体", 224, 223, 224, 256, 53},
    {"过渡金属", 255, 255, 198, 338, 23}, {"镧系金属", 240, 223, 192, 338, 38}, {"锕系金属", 208, 240, 255, 338, 53},
};

QColor LegendColour(const std::string& eletype)
{
    for (const LegendEntry& e : kLegend)
        if (eletype == e.caption)
            return QColor(e.r, e.g, e.b);
    return QColor(Qt::black);
}

namespace {
// `index` counts 32-bit words, not bytes, and the caller must have checked the length: index 6
// reads bytes 24 to 27, the last of the header. The highest byte is taken first, so 01 02 00 00
// gives 513, and memcpy keeps the bit pattern, so four FF bytes give -1.
int32_t Word(const std::string& bytes, int index)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(index * 4 + i)]);
    int32_t s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}
// The reverse of Word: 513 is appended as 01 02 00 00. Shifting the unsigned copy keeps negative
// values well defined.
void PutWord(std::string& bytes, int32_t value)
{
    uint32_t v;
    std::memcpy(&v, &value, sizeof v);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// `why` may be null. The answer is false in every case, and ParseSkin and ReadSkinFile return
// nullopt themselves.
bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}
} // namespace

std::optional<Skin> ParseSkin(const std::string& bytes, std::string* why, SkinFault* fault)
{
    // Set first, so that an early return reports Damaged unless the size check below says
    // otherwise; None is set at the very end.
    if (fault)
        *fault = SkinFault::Damaged;
    if (bytes.size() < static_cast<size_t>(kSkinHeaderBytes)) {
        Fail(why, "shorter than its header");
        return std::nullopt;
    }
    Skin skin;
    SkinGeometry& g = skin.geometry;
    // Word 0 is not read; SkinFileBytes writes a 0 there.
    g.rect_w = Word(bytes, 1);
    g.rect_h = Word(bytes, 2);
    g.fz_w = Word(bytes, 3);
    g.fz_h = Word(bytes, 4);
    g.fb_offx = Word(bytes, 5);
    g.fb_offy = Word(bytes, 6);
    // Values far outside any picture would overflow the cell arithmetic.
    for (int v : {g.rect_w, g.rect_h, g.fz_w, g.fz_h, g.fb_offx, g.fb_offy})
        if (v < -100000 || v > 100000) {
            Fail(why, "geometry out of range");
            return std::nullopt;
        }
    // Zero and negative cell sizes end here too.
    if (g.rect_w < 2 || g.rect_h < 2) {
        Fail(why, "cells smaller than 2 by 2 pixels");
        return std::nullopt;
    }
    // A file of exactly 28 bytes is handled as well: comparing from the end of a string is allowed
    // and finds nothing equal to "BM".
    if (bytes.compare(kSkinHeaderBytes, 2, "BM") != 0) {
        Fail(why, "no BMP picture after the header");
        return std::nullopt;
    }
    // The BMP header names the file's size: a cut picture is no skin.
    const std::string bmpSize = bytes.size() >= static_cast<size_t>(kSkinHeaderBytes) + 6
                                    ? bytes.substr(kSkinHeaderBytes + 2, 4) + std::string(20, '\0')
                                    : std::string(24, '\0');
    // Each char is made unsigned before it is widened, since a negative one would set all the
    // higher bits. With fewer than six picture bytes the value is 0 and fails the next test.
    const uint32_t declared = static_cast<uint32_t>(static_cast<unsigned char>(bmpSize[0])) |
                              static_cast<uint32_t>(static_cast<unsigned char>(bmpSize[1])) << 8 |
                              static_cast<uint32_t>(static_cast<unsigned char>(bmpSize[2])) << 16 |
                              static_cast<uint32_t>(static_cast<unsigned char>(bmpSize[3])) << 24;
    // 26 bytes are the 14 of the file header and the 12 of the smallest picture header. The
    // subtraction cannot wrap, as the length was checked first; bytes beyond the declared size are
    // accepted.
    if (declared < 26 || bytes.size() - kSkinHeaderBytes < declared) {
        Fail(why, "the picture is cut short");
        return std::nullopt;
    }
    // A periodic table fills a pane: a picture of thousands of pixels a side
    // is no skin, and is not decoded.
    if (bytes.size() >= static_cast<size_t>(kSkinHeaderBytes) + 26) {
        // Takes a byte offset into the whole file, unlike Word. The furthest of the size fields
        // read through it ends at picture byte 25, which the test above covers.
        const auto word = [&](size_t at) {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
            int32_t s;
            std::memcpy(&s, &v, sizeof s);
            return s;
        };
        // Held in 64 bits so that negating the height and the size product below cannot overflow.
        int64_t width = word(kSkinHeaderBytes + 18), height = word(kSkinHeaderBytes + 22);
        if (word(kSkinHeaderBytes + 14) == 12) { // the old core header: 16-bit sizes
            width = static_cast<unsigned char>(bytes[kSkinHeaderBytes + 18]) |
                    static_cast<unsigned char>(bytes[kSkinHeaderBytes + 19]) << 8;
            height = static_cast<unsigned char>(bytes[kSkinHeaderBytes + 20]) |
                     static_cast<unsigned char>(bytes[kSkinHeaderBytes + 21]) << 8;
        }
        // A negative height is valid in a BMP and means rows stored from the top down, so -4096
        // passes and -4097 does not. The width has no such meaning.
        if (width <= 0 || width > kMaxSkinSide || height == 0 || height > kMaxSkinSide || height < -kMaxSkinSide) {
            // Only a side beyond the limit is reported as PictureTooLarge; a zero side or a
            // negative width stays Damaged.
            if (fault && (width > kMaxSkinSide || height > kMaxSkinSide || height < -kMaxSkinSide))
                *fault = SkinFault::PictureTooLarge;
            Fail(why, "the picture's size is no skin's");
            return std::nullopt;
        }
        // Rows stored as they are (no run-length compression) must all be
        // there, whatever size the header gives the file.
        const size_t picture = bytes.size() - kSkinHeaderBytes;
        const bool core = word(kSkinHeaderBytes + 14) == 12;
        // Far enough to cover the bit count and, in the longer header, the compression field at 30
        // to 33.
        const size_t fields = kSkinHeaderBytes + (core ? 26 : 34);
        if (bytes.size() >= fields) {
            const size_t at = kSkinHeaderBytes + (core ? 24 : 28);
            const int64_t bits = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
            const int32_t compression = core ? 0 : word(kSkinHeaderBytes + 30);
            // Read as unsigned, so that a large offset does not turn negative and slip under the
            // comparison.
            const int64_t pixelsAt = static_cast<uint32_t>(word(kSkinHeaderBytes + 10));
            // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
            // 8 words, so 32 bytes. Five such rows after an offset of 54 need 214 bytes.
            if ((compression == 0 || compression == 3) && bits > 0 && bits <= 32 &&
                pixelsAt + (width * bits + 31) / 32 * 4 * (height < 0 ? -height : height) > static_cast<int64_t>(picture)) {
                Fail(why, "the picture is cut short");
                return std::nullopt;
            }
        }
    }
    QImage picture;
    const QByteArray data(bytes.data() + kSkinHeaderBytes, static_cast<qsizetype>(bytes.size()) - kSkinHeaderBytes);
    if (!picture.loadFromData(data, "BMP") || picture.isNull()) {
        Fail(why, "the picture does not decode");
        return std::nullopt;
    }
    // A BMP may use a palette, and QPainter cannot paint on an indexed image, as DrawSelection
    // must.
    skin.picture = picture.convertToFormat(QImage::Format_RGB32);
    ElementGridList grid;
    // Every cell is tested, not just the outermost. The pixel test matters for narrow cells: one
    // whose right edge is 2 would be sampled at x = -1.
    for (const auto& [key, cell] : grid.rectlist()) {
        const CellRect r = GridCellRect(g, cell.col, cell.row);
        // The selection samples the cell's colour at (right - 3, bottom - 2).
        if (r.left < 0 || r.top < 0 || r.right > skin.picture.width() || r.bottom > skin.picture.height() ||
            !skin.picture.valid(r.right - 3, r.bottom - 2)) {
            Fail(why, "cell " + key + " lies outside the picture");
            return std::nullopt;
        }
    }
    const CellRect box = SummaryBoxRect(g);
    if (box.right > skin.picture.width() || box.bottom > skin.picture.height()) {
        Fail(why, "the summary box lies outside the picture");
        return std::nullopt;
    }
    // Reached only when all checks have passed.
    if (fault)
        *fault = SkinFault::None;
    return skin;
}

std::optional<Skin> ReadSkinFile(const std::string& path, std::string* why, platform::TextResult* file,
                                 SkinFault* fault)
{
    // Stays None when the file cannot be read, so a caller can tell an unreadable file (`file`)
    // from unusable contents (`fault`).
    if (fault)
        *fault = SkinFault::None;
    // A skin is one picture of the table; anything far larger is no skin.
    std::string bytes;
    const platform::TextResult read = platform::ReadFileBytes(path, bytes);
    if (file)
        *file = read;
    if (!read.ok()) {
        Fail(why, read.detail);
        return std::nullopt;
    }
    return ParseSkin(bytes, why, fault);
}

std::string SkinFileBytes(const SkinGeometry& g, const QImage& picture)
{
    std::string bytes;
    // Seven words of four bytes make up kSkinHeaderBytes. The order must match the indexes that
    // ParseSkin passes to Word.
    for (int v : {0, g.rect_w, g.rect_h, g.fz_w, g.fz_h, g.fb_offx, g.fb_offy})
        PutWord(bytes, v);
    QByteArray bmp;
    {
        // The braces end the buffer, which writes into `bmp`, before `bmp` is read.
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    }
    bytes.append(bmp.constData(), static_cast<size_t>(bmp.size()));
    return bytes;
}

QString SongTypeface()
{
    // Worked out at the first call and kept for the life of the program; QFontDatabase needs the
    // application object to exist by then. The first name in the list that is installed wins, then
    // any family for simplified Chinese, and with none of these the result is empty.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const char* wanted : {"SimSun", "宋体", "AR PL UMing CN", "Noto Serif CJK SC", "Noto Sans CJK SC",
                                   "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"})
            if (families.contains(QString::fromUtf8(wanted)))
                return QString::fromUtf8(wanted);
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
}

QImage DrawSelection(const Skin& skin, int col, int row, const ElementBrief& brief, const QString& fontFamily)
{
    // Painting on a fresh copy keeps the skin's own picture free of frames, so no earlier
    // selection shows in the next image.
    QImage image = skin.picture.copy();
    const SkinGeometry& g = skin.geometry;
    const CellRect r = GridCellRect(g, col, row);
    QPainter p(&image);
    p.setPen(QColor(255, 0, 0));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the given width, hence the -1: with left 10 and
    // right 50 it covers x from 10 to 49 and stays inside the cell.
    p.drawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    // Sampled from the untouched picture, not from the copy that already has the red frame.
    const QColor sampled = image.valid(r.right - 3, r.bottom - 2) ? skin.picture.pixelColor(r.right - 3, r.bottom - 2)
                                                                   : QColor(Qt::white);
    const CellRect box = SummaryBoxRect(g);
    p.setPen(Qt::black);
    p.setBrush(sampled);
    p.drawRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1);
    p.setBrush(Qt::NoBrush);
    QFont font(fontFamily);
    font.setPointSize(12);
    p.setFont(font);
    const QFontMetrics fm(font);
    // drawText places the baseline; adding the ascent lets the calls below give the top of the
    // text.
    const auto text = [&](int x, int y, const std::string& s) {
        p.drawText(x, y + fm.ascent(), QString::fromStdString(s));
    };
    const double w18 = 1.8 * g.rect_w, h18 = 1.8 * g.rect_h;
    const int hg = fm.height();
    text(3 * g.rect_w + 1, 11, std::to_string(brief.elenum));
    // The start is set by the width of "Quu", not of the symbol itself, so symbols of any length
    // begin at the same x.
    text(3 * g.rect_w + static_cast<int>(std::trunc(w18)) - fm.horizontalAdvance("Quu"), 11, brief.elesymbol);
    const int titleW = fm.horizontalAdvance(QString::fromStdString(brief.eletitle));
    // Centred in 1.8 cell widths: with rect_w 40 and a title 30 wide, (72 - 30) * 0.5 = 21, so x
    // is 120 + 21 = 141. A title wider than that gets a negative offset and starts further left.
    text(3 * g.rect_w + static_cast<int>(std::trunc((w18 - titleW) * 0.5)),
         10 + static_cast<int>(std::trunc((h18 - hg) * 0.5)), brief.eletitle);
    const int wtW = fm.horizontalAdvance(QString::fromStdString(brief.elewt));
    // The line's lower edge ends two pixels above 10 + h18.
    text(3 * g.rect_w + static_cast<int>(std::trunc((w18 - wtW) * 0.5)), 10 + static_cast<int>(std::trunc(h18 - hg - 2)),
         brief.elewt);
    return image;
}

} // namespace tesmora::reference
