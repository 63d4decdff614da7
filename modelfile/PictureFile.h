// Picture files of the 3D view: an uncompressed 24-bit Windows bitmap or a
// baseline JPEG (quality 90), chosen by the file name's extension (".bmp"
// for a bitmap, ".jpg" or ".jpeg" for a JPEG, either case). Files are written
// through a temporary file beside the target and renamed into place, so a
// failed save never leaves a half-written picture.
//
// Also the page layout of the printed picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

// An RGB picture: `width` × `height` pixels, rows from the top, three bytes
// (red, green, blue) per pixel, no padding between rows.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}

    bool valid() const
    {
        return width > 0 && height > 0 && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    }
    uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3; }
    const uint8_t* at(int x, int y) const
    {
        return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
    }
};

enum class PictureKind { Bmp, Jpeg, Unknown };

// The kind a file name asks for, by its whole extension in any case: ".bmp"
// a bitmap, ".jpg" or ".jpeg" a JPEG; anything else ("x.png", "x.gif", no
// extension) is Unknown, so no file ever holds data its name belies.
PictureKind PictureKindForName(std::string_view fileName);

inline constexpr int kJpegQuality = 90;

// Shown when a picture name has neither extension: nothing is written.
inline constexpr const char* kMsgUnknownPictureKind =
    "不支持的图片格式：文件名应以 .bmp 或 .jpg 结尾。图片没有保存。";
// Shown (with the reason after it) when a picture file cannot be written.
inline constexpr const char* kMsgCannotWritePicture = "不能保存图片文件";

enum class PictureStatus {
    Ok,
    UnknownKind, // the name has neither extension; nothing written
    NoImage,     // the picture is empty (no view to read back)
    CannotEncode,
    CannotWrite,
};

struct PictureResult {
    PictureStatus status = PictureStatus::Ok;
    std::string detail; // file name and reason, for the message
    bool ok() const { return status == PictureStatus::Ok; }
};

// The bytes of a 24-bit bottom-up bitmap file (file header, 40-byte info
// header, rows padded to four bytes). False for an invalid image.
bool EncodeBmp(const RgbImage& image, std::string& out);
// The bytes of a baseline JPEG of the given quality; false (with a reason)
// when libjpeg refuses.
bool EncodeJpeg(const RgbImage& image, int quality, std::string& out, std::string& why);

// Writes the picture in the given kind (Unknown gives UnknownKind).
PictureResult WritePictureAs(const std::string& path, const RgbImage& image, PictureKind kind);
// Writes the picture in the kind its name asks for.
PictureResult WritePicture(const std::string& path, const RgbImage& image);

// Where the printed picture goes on a page of the given size in printer
// pixels: top-left corner (10, 10), the page's width wide and half its height
// (truncated) high. The picture is stretched to it, its aspect ratio not kept;
// its 10 rightmost pixels fall beyond the page edge.
struct PageRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PageRect&) const = default;
};
PageRect PrintedPictureRect(int pageWidth, int pageHeight);

// The title of the print job.
inline constexpr const char* kPrintJobName = "Tesmora--Quintar";

} // namespace tesmora
