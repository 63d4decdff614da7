// Pictures that come from outside the program folder's picture sets: the
// pictures that picture objects show (the document names the file), the
// wood and solid textures and the start picture. A file is read only as the
// kind its name asks for, never run; what cannot be read is said once and
// shown as a placeholder or left out.
#pragma once

#include "lab/draw/Bitmap.h"
#include "platform/TextLines.h"

#include <QImage>

#include <string>

namespace tesmora::lab {

inline constexpr const char* kMsgMissingPicture = "找不到图片文件：";
// A picture the program needs at start-up is there but cannot be opened.
inline constexpr const char* kMsgCannotOpenPicture = "不能打开图片文件：";
// Picture objects and what they read are cut to this many pixels a side.
inline constexpr int kMaxPictureSide = 2000;
// A picture whose header claims more pixels than this is not decoded.
inline constexpr long long kMaxPicturePixels = 100'000'000;

// The file name of a path that may use '\' or '/' between folders.
std::string file_name_of(const std::string& path);
// The file a picture object shows: its stored name with '\' read as '/'
// (relative names from the program folder); in a saved experiment a file of
// the same name beside the document comes first.
std::string picture_object_file(const std::string& pic_file, const std::string& doc_path,
                                const std::string& app_dir);

// Reads a picture as the kind its name's last letter asks for ('p' or 'P' a
// bitmap, 'g' or 'G' a JPEG) unless `kind` names one, cut to 2000 x 2000
// (the top-left part kept). A null picture when the file is missing, cannot
// be opened (only a regular file of at most 64 MB is read), is of another
// kind, damaged or cut short, or claims more than 100 million pixels; `why`
// then holds the reader's result (ok when the bytes were the fault).
QImage read_user_picture(const std::string& path, platform::TextResult* why = nullptr, char kind = 0);
// The same for a JPEG: a baseline or progressive JPEG decoded whole, or null.
QImage read_jpeg(const std::string& path, platform::TextResult* why = nullptr);
// How a message lists a picture that could not be shown: its path, and for a
// file that is there but cannot be opened, the reason after it.
std::string unreadable_picture_entry(const std::string& path, const platform::TextResult& why);

// What a picture object shows when its file cannot be read: a grey picture
// of w x h pixels with a frame and the file's name.
Bitmap missing_picture_placeholder(int w, int h, const std::string& file);

} // namespace tesmora::lab
