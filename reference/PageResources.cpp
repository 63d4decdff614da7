#include "reference/PageResources.h"

#include "platform/TextLines.h"
#include "reference/PageHtml.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QUrl>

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
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return text.left(comma).toLower().endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

} // namespace

QImage DecodePagePicture(const QByteArray& bytes, PictureBudget& budget)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const int64_t pixels = size.isValid() ? int64_t(size.width()) * size.height() : -1;
    if (pixels < 0 || pixels > kMaxPagePicturePixels - budget.decodedPixels) {
        // No picture, or one that gives no size: nothing is decoded.
        if (pixels >= 0 || reader.canRead())
            ++budget.leftOut;
        return {};
    }
    QImage picture;
    if (!reader.read(&picture))
        return {};
    budget.decodedPixels += int64_t(picture.width()) * picture.height();
    return picture;
}

std::string LocalFileOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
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
    if (scheme == "data" && type == QTextDocument::ImageResource) {
        const QImage picture = DecodePagePicture(DataBytes(url), pixels);
        return picture.isNull() ? Placeholder() : picture;
    }
    if (scheme == "data" || scheme == "qrc" || (scheme.isEmpty() && url.path().startsWith(':')))
        return {};
    // A local file by its whole path only: a relative address has no folder
    // here to be read from.
    const std::string path = LocalFileOf(url);
    std::string bytes;
    const bool read = !path.empty() && platform::ReadFileBytes(path, bytes, kMaxPageFileBytes).ok();
    if (type != QTextDocument::ImageResource)
        return read ? QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) : QByteArray();
    QImage picture;
    if (read)
        picture = DecodePagePicture(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), pixels);
    return picture.isNull() ? Placeholder() : picture;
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
    addResource(type, name, guarded); // asked for at every layout and paint
    return guarded;
}

} // namespace tesmora::reference
