// The apparatus pictures of the laboratory, read once and shared: every
// object that draws with "sb100.bmp" of a picture set holds the same
// picture. A file that cannot be read gives no picture; the objects that
// want it are drawn without it, and one message after the reload names each
// such file, once while the program runs.
#pragma once

#include "lab/draw/Bitmap.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmora::lab {

// Shown with the list of catalogue pictures that could not be read.
inline constexpr const char* kMsgMissingApparatusPictures = "找不到仪器图片文件：";

class PictureStore {
public:
    // The picture at `path` in 32-bit pixels, read the first time it is asked
    // for and shared after that; nullptr when it cannot be read as a bitmap.
    std::shared_ptr<const Bitmap> get(const std::string& path);

    // Before a reload: files that could not be read are tried again.
    void retry_missing();
    // The files that could not be read and were not reported yet, in the
    // order they were asked for, each with the reason when it is there but
    // cannot be opened; they count as reported afterwards.
    std::vector<std::string> take_unreported();

    size_t loaded() const;

private:
    std::unordered_map<std::string, std::shared_ptr<const Bitmap>> pictures_;
    std::vector<std::pair<std::string, std::string>> unreported_; // path, as the message lists it
    std::set<std::string> reported_;
};

// One message: `prefix` and a file per line; nothing when there is no file.
void say_files(const char* prefix, const std::vector<std::string>& files);

// One message naming every catalogue picture that could not be read since
// the last report ("找不到仪器图片文件：" and a file per line); nothing when
// there is none.
void report_missing_pictures(PictureStore& store);

} // namespace tesmora::lab
