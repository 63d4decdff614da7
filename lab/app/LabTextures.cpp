#include "lab/app/LabTextures.h"

#include "lab/app/UserPictures.h"
#include "platform/Messages.h"

#include <QImageReader>

#include <algorithm>

namespace tesmora::lab {

namespace {

QImage ReadBmp(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path), "BMP");
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

void SayMissing(const std::string& path) { platform::CurrentMessageSink().Info(kMsgMissingPicture + path, ""); }

} // namespace

LabTextures load_lab_textures(const std::string& app_dir)
{
    LabTextures t;
    const std::string guti = app_dir + "/res/guti.bmp", wood = app_dir + "/res/muwen.jpg",
                      start = app_dir + "/help/index.bmp";
    if (const QImage image = ReadBmp(guti); !image.isNull()) {
        t.guti = Bitmap(image);
    } else {
        SayMissing(guti);
        t.guti = Bitmap(256, 256);
        t.guti.fill(rgb(128, 128, 128));
    }
    if (const QImage image = read_jpeg(wood); !image.isNull())
        t.wood = Bitmap(image);
    else
        SayMissing(wood);
    if (const QImage image = ReadBmp(start); !image.isNull())
        t.start = Bitmap(image);
    else
        SayMissing(start);
    return t;
}

} // namespace tesmora::lab
