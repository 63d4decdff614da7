// The drawing surface of one Bitmap, with the state that painters leave for
// the ones after them: pen (colour, width, solid or dotted), brush (colour,
// solid or hollow), font and copy mode (plain or OR). Every Bitmap has one
// (Bitmap::canvas()); the state lives as long as the bitmap.
//
// Conventions, those of the Windows canvas the pictures were designed for:
// - A rectangle or ellipse (l, t, r, b) covers the pixels [l, r) x [t, b);
//   given with swapped corners it covers the same box. The pen draws its
//   outer ring (wider pens grow inwards and outwards around it), a solid
//   brush fills what lies inside the ring, a hollow brush leaves it.
// - A line leaves out its end pixel; a polyline leaves out its last point.
// - Polygons are filled by the alternate (even-odd) rule: pixels whose
//   centres lie inside.
// - Text is placed by the top-left corner of its cell; a solid brush fills
//   the cell behind it, a hollow one leaves the background.
// - Bitmaps are drawn with their transparency: a transparent bitmap skips
//   the pixels whose red, green and blue equal its transparent colour. Other
//   bitmaps and copied rectangles go through the copy mode: plain copy, or
//   OR (black source keeps the picture, white source whitens it).
// Nothing is ever written outside the bitmap; the shapes are clipped.
//
// Lines, shapes and pixels are drawn by own span code on the 32-bit rows;
// only text goes through a QPainter, which is opened on the first text and
// kept open until end() or until the bitmap is resized.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QPoint>

#include "lab/sim/LabRect.h"
#include "lab/sim/Pixels.h"
#include "lab/sim/Records.h"

class QPainter;

namespace tesmora::lab {

class Bitmap;
class LaidText;

enum class PenStyle { Solid, Dot };
enum class BrushStyle { Solid, Clear };
enum class CopyMode { Copy, Paint }; // Paint: the source ORed onto the picture

struct Pen {
    TColor color = kBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

struct Brush {
    TColor color = kWhite;
    BrushStyle style = BrushStyle::Solid;
};

class Canvas {
public:
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    Pen pen;
    Brush brush;
    CopyMode copy_mode = CopyMode::Copy;

    // Size of the bitmap drawn on.
    int width() const;
    int height() const;

    const LabFont& font() const { return font_; }
    void set_font(const LabFont& f);

    // Shapes.
    void rectangle(int l, int t, int r, int b);
    void rectangle(const LabRect& r) { rectangle(r.left, r.top, r.right, r.bottom); }
    void fill_rect(const LabRect& r); // the brush colour, no pen (nothing with a hollow brush)
    void ellipse(int l, int t, int r, int b);
    // The part of the ellipse's outline from where the ray from its centre
    // through (x3, y3) meets it, counter-clockwise to the ray through (x4, y4).
    void arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);
    void polygon(std::span<const QPoint> points);      // filled by the brush, outlined by the pen
    void fill_polygon(std::span<const QPoint> points); // filled in the brush colour, no pen
    void polyline(std::span<const QPoint> points);

    // Lines from the pen position.
    void move_to(int x, int y);
    void line_to(int x, int y);
    QPoint pen_pos() const { return {pen_x_, pen_y_}; }

    // Pixels: outside the bitmap nothing is written and -1 is read.
    void set_pixel(int x, int y, TColor c);
    TColor pixel(int x, int y) const;

    // Text (UTF-8) in the canvas font.
    void text_out(int x, int y, std::string_view text);
    void text_rect(const LabRect& clip, int x, int y, std::string_view text);
    int text_width(std::string_view text);
    int text_height(std::string_view text);

    // Bitmaps.
    void draw(int x, int y, const Bitmap& src);
    // src with the pixels of colour `key` left out, whatever src's own
    // transparency.
    void draw_transparent(int x, int y, const Bitmap& src, TColor key);
    // The rectangle `source` of src into the rectangle `dest`, through the
    // copy mode (stretched to the nearest pixel when the sizes differ).
    void copy_rect(const LabRect& dest, const Bitmap& src, const LabRect& source);

    // Ends the text painter (it is opened again when needed).
    void end();

private:
    friend class Bitmap;
    explicit Canvas(Bitmap* owner);
    void copy_state(const Canvas& other);
    void released(const void* buffer); // the bitmap's buffer moved: drop a painter on the old one

    // The bitmap's pixels, which the drawing marks as drawn on itself: each
    // drawing calls touch() with a box that holds every pixel it may write.
    Pixel* raw();
    void touch(int64_t l, int64_t t, int64_t r, int64_t b);
    void draw_keyed(int x, int y, const Bitmap& src, const TColor* key);
    void plot(int x, int y, Pixel c);
    void line(int x0, int y0, int x1, int y1);  // with the pen, end pixel left out
    void stamp(int x, int y, Pixel c);          // one dab of a wide pen
    void rect_ring(int l, int t, int r, int b);
    void ellipse_spans(int l, int t, int r, int b, bool fill, const int* sweep_from, const int* sweep_to);
    QPainter* text_painter();
    LaidText& laid();
    const QFontMetrics& metrics(); // made on first use: fonts need the application object

    Bitmap* bmp_;
    LabFont font_;
    std::optional<QFont> qfont_;
    std::optional<QFontMetrics> metrics_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<LaidText> laid_; // the texts drawn, kept laid out
    const void* painter_buffer_ = nullptr;
    bool painter_font_stale_ = true;
    int pen_x_ = 0, pen_y_ = 0;
    std::vector<double> crossings_; // scratch of the polygon fill
};

} // namespace tesmora::lab
