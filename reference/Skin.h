// The periodic-table skin: a ".ets" file of seven little-endian 32-bit
// integers (the first unused, then rect_w, rect_h, fz_w, fz_h, fb_offx,
// fb_offy) followed by a BMP picture; and the drawing of the selected
// element's frame and summary box onto the picture.
#pragma once

#include "platform/TextLines.h"
#include "reference/ElementGrid.h"

#include <QImage>

#include <optional>
#include <string>

namespace tesmora::reference {

inline constexpr const char* kDefaultSkinName = "default.ets";
inline constexpr const char* kSkinMissingMessage = "找不到默认界面设置文件,无法运行程序!";
inline constexpr const char* kSkinRejectedMessage = "界面设置文件已损坏或不是元素周期表配置文件，仍使用原来的界面。";
inline constexpr int kSkinHeaderBytes = 28;
// The largest picture side a skin may have, in pixels.
inline constexpr int kMaxSkinSide = 4096;

struct Skin {
    SkinGeometry geometry;
    QImage picture; // 32 bits per pixel
};

// Why a file that could be read is no usable skin.
enum class SkinFault { None, Damaged, PictureTooLarge };

// Reads and checks a skin file: a regular file of at most 64 MB (read through
// the guarded reader), at least 28 bytes, cells of at least 2 by 2 pixels, a
// picture that decodes, and all cells of the grid inside the picture.
// nullopt (with `why` for a log) when the file is not a usable skin; `file`
// tells whether the file itself could be read, `fault` why its bytes are no
// skin.
std::optional<Skin> ReadSkinFile(const std::string& path, std::string* why = nullptr,
                                 platform::TextResult* file = nullptr, SkinFault* fault = nullptr);
std::optional<Skin> ParseSkin(const std::string& bytes, std::string* why = nullptr, SkinFault* fault = nullptr);
// The bytes of a skin file for a geometry and a picture (the skin tool).
std::string SkinFileBytes(const SkinGeometry& g, const QImage& picture);

// The nine legend categories with their colours (red, green, blue).
struct LegendEntry {
    const char* caption;
    int r, g, b;
    int swatchLeft, swatchTop;
};
extern const LegendEntry kLegend[9];
// The legend colour of an element kind; black for an unknown kind.
QColor LegendColour(const std::string& eletype);

// What the summary box shows of an element.
struct ElementBrief {
    int elenum = 0;
    std::string elesymbol, eletitle, elewt, eletype;
};

// The skin picture with the red frame around cell (col, row) and the summary
// box of element `brief` (filled with the colour of the skin's pixel at
// (right - 3, bottom - 2) of the cell). `fontFamily` is the box's font face.
QImage DrawSelection(const Skin& skin, int col, int row, const ElementBrief& brief, const QString& fontFamily);

// The CJK font family installed on this machine for "宋体" texts.
QString SongTypeface();

} // namespace tesmora::reference
