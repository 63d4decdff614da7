// A picture of the laboratory: a QImage in 32-bit RGB layout (one word per
// pixel, 0xFFRRGGBB), a transparency flag with its colour, and the canvas
// that draws on it. Pixel routines reach the rows directly (row(y)).
//
// A bitmap knows where it was drawn on since it was last painted in one
// ground colour: each drawing of the canvas adds its box, the writable
// pixel access adds the whole bitmap. A picture drawn afresh over the same
// ground (ground()) then repaints only that area, and what changed on it
// lies within the area grounded and the area drawn since.
//
// Bitmaps carry 3780 dots per metre (96 dpi), the resolution of the fonts'
// point sizes. A copy is a picture of its own with the canvas state of its
// source.
#pragma once

#include <QImage>

#include "lab/draw/Canvas.h"
#include "lab/sim/Pixels.h"

namespace tesmora::lab {

inline constexpr int kDotsPerMetre = 3780;

class Bitmap {
public:
    Bitmap();
    // w x h white pixels.
    Bitmap(int w, int h);
    // The picture converted to 32-bit pixels.
    explicit Bitmap(const QImage& image);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    int width() const { return img_.width(); }
    int height() const { return img_.height(); }
    bool empty() const { return img_.isNull(); }

    // New size; the pixels at the top left stay, new ones take the brush
    // colour. A negative size counts as 0; the same size changes nothing.
    void set_size(int w, int h);
    // Replaces the pixels (converted to 32-bit) and keeps the canvas state.
    void assign(const QImage& image);
    void fill(TColor c);

    // The box (clipped to the bitmap, empty when nothing) of what was drawn
    // since the bitmap was last grounded or filled: outside it every pixel
    // has the ground colour, when there is one.
    LabRect painted() const { return painted_; }
    // Paints the whole bitmap in `c`, a picture's ground, touching only what
    // may differ from it: everything unless the bitmap was last grounded (or
    // filled) in `c`, else what was drawn since. The area painted.
    LabRect ground(TColor c);
    // Marks `r` (clipped to the bitmap) as drawn on.
    void touched(const LabRect& r);
    // How often the bitmap was grounded or filled, and the area the last of
    // these painted: a picture grounded once and drawn on changed within
    // united(last_ground(), painted()).
    uint64_t grounds() const { return grounds_; }
    LabRect last_ground() const { return last_ground_; }

    // Rows of pixels. The writable forms make the pixels this bitmap's own,
    // and count the whole bitmap as drawn on.
    Pixel* row(int y) { return bits() + static_cast<ptrdiff_t>(y) * stride(); }
    const Pixel* row(int y) const { return cbits() + static_cast<ptrdiff_t>(y) * stride(); }
    Pixel* bits();
    const Pixel* cbits() const { return reinterpret_cast<const Pixel*>(img_.constBits()); }
    int stride() const { return static_cast<int>(img_.bytesPerLine() / 4); } // pixels per row

    // Outside the bitmap: nothing written, -1 read.
    TColor pixel(int x, int y) const;
    void set_pixel(int x, int y, TColor c);

    bool transparent = false;
    TColor transparent_color = kWhite;

    Canvas& canvas() { return canvas_; }
    const Canvas& canvas() const { return canvas_; }

    // For showing and saving. Painting through it bypasses the canvas.
    const QImage& image() const { return img_; }

private:
    friend class Canvas;
    void adopt(QImage image);
    // The writable pixels without marking them drawn on (the canvas marks
    // what it draws).
    Pixel* unmarked_bits();
    void touched_all() { painted_ = {0, 0, width(), height()}; }

    QImage img_;
    Canvas canvas_;
    LabRect painted_;
    bool grounded_ = false;
    TColor ground_ = 0;
    uint64_t grounds_ = 0;
    LabRect last_ground_;
};

} // namespace tesmora::lab
