/*
 * Reads a picture's bytes through the bounded file reader and decodes them in memory.
 */
#include "platform/ImageFile.h"
#include "platform/CodePage.h"

namespace tesmora::platform {

TextResult ReadImageFile(const std::string& path, QImage& image, uint64_t max_bytes, const char* format)
{
    // Cleared first, so that a failed read cannot leave the caller with an earlier picture.
    image = QImage();
    std::string bytes;
    TextResult r = ReadFileBytes(path, bytes, max_bytes);
    if (!r.ok())
        return r;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), format)) {
        image = QImage();
        return {TextStatus::CannotConvert, ShownName(path) + "：不是一个可以读出的图片"};
    }
    return r;
}

} // namespace tesmora::platform
