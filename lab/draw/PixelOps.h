// Pixel routines over whole 32-bit rows: scaling pictures to the zoom,
// laying contents, solids and glass over one another, tinting and turning.
// Pure white (red, green and blue 255) is the transparent colour they
// respect: a white layer pixel lets the background through, a white pixel
// of a tinted picture stays white. Every pixel they write has 0xFF as its
// fourth byte.
#pragma once

#include "lab/draw/Bitmap.h"

namespace tesmora::lab {

// Scales src into dst by f, bilinearly: dst becomes trunc(W f) x trunc(H f).
// Refuses (1, both bitmaps untouched) when f <= 0.1 or f > 4.0, the 32-bit
// factor compared in double (the float nearest 0.1 passes); 0 when done.
int zoom_bitmap(const Bitmap& src, Bitmap& dst, float f);
// The same with a horizontal and a vertical factor; nothing is refused (a
// factor that gives no pixels gives an empty dst).
void zoom_bitmap_xy(const Bitmap& src, Bitmap& dst, float fx, float fy);

// Every pixel L of layer and its background pixel B at (x + x0, y + y0): B
// white leaves L; else L white takes B; else each channel becomes
// trunc(B (1 - a) + L a). A layer pixel whose background pixel lies outside
// the background stays as it is.
void blend_bitmaps(int x0, int y0, const Bitmap& background, Bitmap& layer, double a);
// L white takes B; else, with s = min(1, 1.65 - 0.00392 x red of B), each
// channel becomes trunc(B (1 - a s) + L a s): the glass picture's dark parts
// show the contents at weight a, its light parts at about 0.65 a.
void shade_bitmaps(int x0, int y0, const Bitmap& background, Bitmap& layer, double a);
// Every pixel that is not white becomes trunc(colour (1 - f) + pixel f).
void tint_bitmap(Bitmap& bmp, TColor colour, double f);

// src turned by `angle` degrees about its
// centre into dst, sized to the turned picture's bounding box; pixels that
// map outside src are white. An angle of 0 gives (W - 1) x (H - 1).
void rotate_bitmap(const Bitmap& src, Bitmap& dst, double angle);

} // namespace tesmora::lab
