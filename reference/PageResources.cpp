#include "reference/PageResources.h"

#include "platform/TextLines.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

namespace tesmora::reference {

QVariant PageResource(int type, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == "data" || scheme == "qrc" || (scheme.isEmpty() && url.path().startsWith(':')))
        return {};
    // A local file by its whole path only: a relative address has no folder
    // here to be read from.
    QString path;
    if (scheme == "file")
        path = url.toLocalFile();
    else if (scheme.isEmpty() && url.path().startsWith('/'))
        path = url.path();
    std::string bytes;
    const bool read =
        !path.isEmpty() && platform::ReadFileBytes(path.toStdString(), bytes, kMaxPageFileBytes).ok();
    if (type != QTextDocument::ImageResource)
        return read ? QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())) : QByteArray();
    QImage picture;
    if (read)
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    if (picture.isNull()) {
        picture = QImage(1, 1, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
    }
    return picture;
}

QVariant PageDocument::loadResource(int type, const QUrl& name)
{
    const QVariant guarded = PageResource(type, name);
    if (!guarded.isValid())
        return QTextDocument::loadResource(type, name);
    addResource(type, name, guarded); // asked for at every layout and paint
    return guarded;
}

} // namespace tesmora::reference
