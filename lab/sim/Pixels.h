// The one conversion between a stored colour (TColor, 0x00BBGGRR) and a
// 32-bit pixel of the drawing layer's bitmaps (0xAARRGGBB as one word: bytes
// blue, green, red and a fourth byte in memory). The fourth byte of every
// pixel the laboratory writes is 0xFF; nothing reads it, and colour tests
// (white, the transparent colour) compare red, green and blue only.
#pragma once

#include <cstdint>

#include "lab/sim/Kinds.h"

namespace tesmora::lab {

using Pixel = uint32_t;

inline constexpr Pixel kPixelAlpha = 0xFF000000u;
inline constexpr Pixel kPixelRgb = 0x00FFFFFFu;

constexpr Pixel make_pixel(int r, int g, int b)
{
    return kPixelAlpha | (static_cast<Pixel>(r & 0xFF) << 16) | (static_cast<Pixel>(g & 0xFF) << 8) |
           static_cast<Pixel>(b & 0xFF);
}
constexpr int pixel_r(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int pixel_g(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int pixel_b(Pixel p) { return static_cast<int>(p & 0xFF); }

constexpr Pixel to_pixel(TColor c) { return make_pixel(color_r(c), color_g(c), color_b(c)); }
constexpr TColor to_color(Pixel p) { return rgb(pixel_r(p), pixel_g(p), pixel_b(p)); }

// Red, green and blue equal; the fourth byte is not looked at.
constexpr bool same_rgb(Pixel a, Pixel b) { return ((a ^ b) & kPixelRgb) == 0; }

inline constexpr Pixel kWhitePixel = make_pixel(255, 255, 255);

} // namespace tesmora::lab
