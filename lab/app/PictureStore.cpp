/*
 * Keeps one result per path, failures included, so a bad file is not read again at each request. A
 * failed read also queues an entry, which take_unreported moves into the reported set. Retrying
 * forgets the failures but not what was reported, so a file that fails again stays silent.
 */
#include "lab/app/PictureStore.h"

#include "lab/app/UserPictures.h"
#include "platform/ImageFile.h"
#include "platform/Messages.h"

#include <algorithm>

namespace tesmora::lab {

std::shared_ptr<const Bitmap> PictureStore::get(const std::string& path)
{
    if (const auto it = pictures_.find(path); it != pictures_.end())
        return it->second;
    // Apparatus pictures are bitmaps, whatever the bytes say.
    QImage image;
    const platform::TextResult read = platform::ReadImageFile(path, image, platform::kMaxFileBytes, "BMP");
    std::shared_ptr<const Bitmap> picture;
    if (!image.isNull()) {
        picture = std::make_shared<const Bitmap>(image);
    } else if (!reported_.count(path) &&
               std::find_if(unreported_.begin(), unreported_.end(), [&](const auto& u) { return u.first == path; }) ==
                   unreported_.end()) {
        unreported_.emplace_back(path, unreadable_picture_entry(path, read));
    }
    // A null picture is stored too; the lookup above then returns it without another read until
    // retry_missing drops it.
    pictures_.emplace(path, picture);
    return picture;
}

void PictureStore::retry_missing()
{
    // Loaded pictures stay, so objects created later still share them with earlier ones.
    std::erase_if(pictures_, [](const auto& entry) { return entry.second == nullptr; });
}

std::vector<std::string> PictureStore::take_unreported()
{
    std::vector<std::string> out;
    for (const auto& [path, entry] : unreported_) {
        reported_.insert(path);
        out.push_back(entry);
    }
    unreported_.clear();
    return out;
}

size_t PictureStore::loaded() const
{
    // Failures sit in the map as null, so its size would overcount: three paths with one
    // unreadable give 2.
    return size_t(std::count_if(pictures_.begin(), pictures_.end(), [](const auto& e) { return e.second != nullptr; }));
}

void say_files(const char* prefix, const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    std::string text = prefix;
    // The first name follows the prefix on the same line; a newline goes before each later one.
    for (size_t i = 0; i < files.size(); ++i)
        text += (i == 0 ? "" : "\n") + files[i];
    platform::CurrentMessageSink().Info(text, "");
}

void report_missing_pictures(PictureStore& store) { say_files(kMsgMissingApparatusPictures, store.take_unreported()); }

} // namespace tesmora::lab
