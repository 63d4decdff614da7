#include "lab/app/LabTextures.h"
#include "platform/CodePage.h"

#include "lab/app/UserPictures.h"
#include "platform/ImageFile.h"
#include "platform/Messages.h"

#include <algorithm>

namespace tesmora::lab {

namespace {

// A missing or undecodable picture is "not found"; one that is there but
// cannot be opened (a folder, a FIFO, a device, too large, no permission) is
// said with the reason.
void SayUnread(const std::string& path, const platform::TextResult& why)
{
    const std::string entry = unreadable_picture_entry(path, why), shown = platform::ShownName(path);
    platform::CurrentMessageSink().Info(
        entry == shown ? kMsgMissingPicture + shown : kMsgCannotOpenPicture + shown + "\n" + why.reason + "。", "");
}

QImage ReadBmp(const std::string& path)
{
    QImage image;
    const platform::TextResult r = platform::ReadImageFile(path, image, platform::kMaxFileBytes, "BMP");
    if (image.isNull())
        SayUnread(path, r);
    return image;
}

} // namespace

LabTextures load_lab_textures(const std::string& app_dir)
{
    LabTextures t;
    const std::string guti = app_dir + "/res/guti.bmp", wood = app_dir + "/res/muwen.jpg",
                      start = app_dir + "/help/index.bmp";
    if (const QImage image = ReadBmp(guti); !image.isNull()) {
        t.guti = Bitmap(image);
    } else {
        t.guti = Bitmap(256, 256);
        t.guti.fill(rgb(128, 128, 128));
    }
    platform::TextResult why;
    if (const QImage image = read_jpeg(wood, &why); !image.isNull())
        t.wood = Bitmap(image);
    else
        SayUnread(wood, why);
    if (const QImage image = ReadBmp(start); !image.isNull())
        t.start = Bitmap(image);
    return t;
}

} // namespace tesmora::lab
