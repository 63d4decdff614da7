/*
 * Turns the addresses that a page's HTML names into pictures or bytes for the text document that
 * shows it. SetPageHtml empties the document, renews its budget and sets the HTML with its tables
 * bounded; the document's requests then arrive in loadResource, which asks PageResource. That
 * sorts them by scheme and type, takes bytes out of a "data:" address or a local file, and passes
 * pictures through DecodePagePicture. The PictureBudget is the state shared along this path, so it
 * must be renewed before new HTML is set.
 */
#include "reference/PageResources.h"

#include "platform/TextLines.h"
#include "reference/PageHtml.h"
#include "reference/Skin.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace tesmora::reference {

namespace {

QImage Placeholder()
{
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

// The bytes of a "data:" address: "data:[type][;base64],payload".
QByteArray DataBytes(const QUrl& url)
{
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return {};
    // The %-escapes are undone before the base64: '+' may be written as %2B, and fromBase64 would
    // skip the '%' and take '2' and 'B' as data.
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return text.left(comma).toLower().endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

} // namespace

QImage DecodePagePicture(const QByteArray& bytes, PictureBudget& budget, QSize* headerSize)
{
    QByteArray data = bytes;
    // The buffer only points at `data`, which must therefore outlive the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (headerSize)
        *headerSize = size;
    // Multiplied in 64 bits: a header may claim 65536 by 65536, whose product does not fit an int.
    const int64_t pixels = size.isValid() ? int64_t(size.width()) * size.height() : -1;
    // Compared with what is left, not with the whole limit of 33,554,432. After a picture of 5000
    // by 6000, 3,554,432 pixels remain, so one of 2000 by 2000 is left out. Readable data without
    // a size counts as left out too; bytes that are no picture do not.
    if (pixels < 0 || pixels > kMaxPagePicturePixels - budget.decodedPixels) {
        // No picture, or one that gives no size: nothing is decoded.
        if (pixels >= 0 || reader.canRead())
            ++budget.leftOut;
        return {};
    }
    QImage picture;
    if (!reader.read(&picture))
        return {};
    // Counted only after a successful read, so a picture with a broken body uses up nothing.
    budget.decodedPixels += int64_t(picture.width()) * picture.height();
    return picture;
}

QImage LeftOutPictureMark(const QSize& picture)
{
    // The picture's proportions within the box.
    QSize size(kLeftOutMarkWidth, kLeftOutMarkHeight);
    // 10000 by 1000 becomes 320 by 32 here and 320 by 48 after the next step, which gives up the
    // proportions to keep the least side. Without a usable size the full box stays.
    if (picture.isValid() && !picture.isEmpty())
        size = picture.scaled(size, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(kLeftOutMarkLeast, kLeftOutMarkLeast));
    QImage mark(size, QImage::Format_ARGB32);
    mark.fill(QColor(242, 242, 238));
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 2, Qt::DashLine));
    // The pen is 2 wide and centred on the line, so an inset of 1 keeps the whole stroke inside
    // the image.
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    // A small picture crossed out, and the words under it as far as they
    // fit, the two together in the middle of the box.
    QFont font(SongTypeface());
    font.setPixelSize(std::clamp(size.width() / 12, 11, 16));
    QString words = QString::fromUtf8("图片太大，没有显示");
    if (picture.isValid())
        words += QString::fromUtf8("\n（%1×%2 像素）").arg(picture.width()).arg(picture.height());
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // Measured with the same width and flags as the drawText below, so that both wrap the words
    // alike.
    const QRect textSize = QFontMetrics(font).boundingRect(QRect(0, 0, size.width() - 8, size.height()), flags, words);
    // The box is at least 48 a side, so this comes to 32 and the glyph to 32 by 25.6. In a box 48
    // high that leaves 8.4 pixels for the words; when they need more, the glyph is centred alone.
    const double side = std::min(32, std::min(size.width(), size.height()) - 12);
    const double gap = 6;
    const bool withWords = side * 0.8 + gap + textSize.height() <= size.height() - 8;
    const double content = side * 0.8 + (withWords ? gap + textSize.height() : 0);
    const QRectF glyph((size.width() - side) / 2.0, (size.height() - content) / 2.0, side, side * 0.8);
    p.setPen(QPen(QColor(110, 110, 110), 1.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(glyph);
    QPainterPath hills;
    hills.moveTo(glyph.left(), glyph.bottom());
    hills.lineTo(glyph.left() + glyph.width() * 0.35, glyph.top() + glyph.height() * 0.45);
    hills.lineTo(glyph.left() + glyph.width() * 0.6, glyph.top() + glyph.height() * 0.75);
    hills.lineTo(glyph.left() + glyph.width() * 0.75, glyph.top() + glyph.height() * 0.6);
    hills.lineTo(glyph.right(), glyph.bottom());
    p.fillPath(hills, QColor(150, 170, 150));
    p.setPen(QPen(QColor(200, 40, 40), 2.5));
    p.drawLine(glyph.topLeft(), glyph.bottomRight());
    p.drawLine(glyph.bottomLeft(), glyph.topRight());
    if (withWords) {
        p.setFont(font);
        p.setPen(QColor(60, 60, 60));
        p.drawText(QRectF(4, glyph.bottom() + gap, size.width() - 8, textSize.height()), flags, words);
    }
    return mark;
}

std::string LocalFileOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and %D6%D0 becomes exactly
    // those two bytes. A decoded QString could not carry bytes that are not UTF-8.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (scheme == "file" || (scheme.isEmpty() && path.startsWith('/')))
        return path.toStdString();
    return {};
}

QVariant PageResource(int type, const QUrl& url, PictureBudget* budget)
{
    PictureBudget own;
    PictureBudget& pixels = budget ? *budget : own;
    const QString scheme = url.scheme().toLower();
    // A picture decoded, the mark of one left out for its size, or nothing.
    const auto shown = [&pixels](const QByteArray& bytes) -> QImage {
        // DecodePagePicture returns a null picture for both failures; only a count that has risen
        // tells one left out from one that did not decode.
        const int leftOut = pixels.leftOut;
        QSize size;
        const QImage picture = DecodePagePicture(bytes, pixels, &size);
        if (!picture.isNull())
            return picture;
        return pixels.leftOut > leftOut ? LeftOutPictureMark(size) : Placeholder();
    };
    if (scheme == "data" && type == QTextDocument::ImageResource)
        return shown(DataBytes(url));
    // Stands after the picture case, which it would otherwise swallow. The invalid value makes
    // loadResource turn to the base class.
    if (scheme == "data" || scheme == "qrc" || (scheme.isEmpty() && url.path().startsWith(':')))
        return {};
    // A local file by its whole path only: a relative address has no folder
    // here to be read from.
    const std::string path = LocalFileOf(url);
    std::string bytes;
    const bool read = !path.empty() && platform::ReadFileBytes(path, bytes, kMaxPageFileBytes).ok();
    // An empty QByteArray still makes a valid QVariant, so a refused style sheet does not fall
    // through to the base class.
    if (type != QTextDocument::ImageResource)
        return read ? QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) : QByteArray();
    if (!read)
        return Placeholder();
    // fromRawData does not copy: `bytes` has to live until the picture is decoded, which is done
    // before this returns.
    return shown(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void PageDocument::SetPageHtml(const QString& html)
{
    // The pictures of the text taken in before go with it.
    clear();
    budget_ = PictureBudget();
    setHtml(BoundTableNesting(html));
}

QVariant PageDocument::loadResource(int type, const QUrl& name)
{
    const QVariant guarded = PageResource(type, name, &budget_);
    if (!guarded.isValid())
        return QTextDocument::loadResource(type, name);
    // Without this a repeated request would decode the picture again and charge it twice: one of
    // 30,000,000 pixels would be left out the second time.
    addResource(type, name, guarded); // asked for at every layout and paint
    return guarded;
}

} // namespace tesmora::reference
