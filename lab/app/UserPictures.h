// Pictures that come from outside the program folder's picture sets: the
// pictures that picture objects show (the document names the file), the
// wood and solid textures and the start picture. A file is read only as the
// kind its name asks for, never run; what cannot be read is said once and
// shown as a placeholder or left out.
#pragma once

#include "lab/draw/Bitmap.h"

#include <QImage>

#include <string>

namespace tesmora::lab {

inline constexpr const char* kMsgMissingPicture = "找不到图片文件：";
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
// bitmap, 'g' or 'G' a JPEG), cut to 2000 x 2000 (the top-left part kept).
// A null picture when the file is missing, of another kind, damaged or cut
// short, or claims more than 100 million pixels.
QImage read_user_picture(const std::string& path);
// The same for a JPEG: a baseline or progressive JPEG decoded whole, or null.
QImage read_jpeg(const std::string& path);

// What a picture object shows when its file cannot be read: a grey picture
// of w x h pixels with a frame and the file's name.
Bitmap missing_picture_placeholder(int w, int h, const std::string& file);

} // namespace tesmora::lab
