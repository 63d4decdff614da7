#include "lab/app/PictureStore.h"

#include "platform/Messages.h"

#include <QImageReader>

#include <algorithm>

namespace tesmora::lab {

std::shared_ptr<const Bitmap> PictureStore::get(const std::string& path)
{
    if (const auto it = pictures_.find(path); it != pictures_.end())
        return it->second;
    // Apparatus pictures are bitmaps, whatever the bytes say.
    QImageReader reader(QString::fromStdString(path), "BMP");
    reader.setDecideFormatFromContent(false);
    std::shared_ptr<const Bitmap> picture;
    const QImage image = reader.read();
    if (!image.isNull())
        picture = std::make_shared<const Bitmap>(image);
    else if (std::find(unreported_.begin(), unreported_.end(), path) == unreported_.end() && !reported_.count(path))
        unreported_.push_back(path);
    pictures_.emplace(path, picture);
    return picture;
}

void PictureStore::retry_missing()
{
    std::erase_if(pictures_, [](const auto& entry) { return entry.second == nullptr; });
}

std::vector<std::string> PictureStore::take_unreported()
{
    std::vector<std::string> out = std::move(unreported_);
    unreported_.clear();
    reported_.insert(out.begin(), out.end());
    return out;
}

size_t PictureStore::loaded() const
{
    return size_t(std::count_if(pictures_.begin(), pictures_.end(), [](const auto& e) { return e.second != nullptr; }));
}

void say_files(const char* prefix, const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    std::string text = prefix;
    for (size_t i = 0; i < files.size(); ++i)
        text += (i == 0 ? "" : "\n") + files[i];
    platform::CurrentMessageSink().Info(text, "");
}

void report_missing_pictures(PictureStore& store) { say_files(kMsgMissingApparatusPictures, store.take_unreported()); }

} // namespace tesmora::lab
