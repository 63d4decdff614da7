/*
 * Rasterises lines, shapes and pictures straight into a bitmap's 32-bit pixels and leaves glyphs
 * to a QPainter that stays open between texts. Pixel work starts with raw(), which closes that
 * painter when the pixels have moved to another buffer. Drawing reports its box through touch():
 * Bitmap::ground() repaints that area alone, so a box too small would leave old marks behind,
 * while a larger one just costs time. Boxes take in their left and top edge and leave out the
 * right and bottom one.
 */
#include "lab/draw/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QColor>
#include <QPainter>
#include <QString>

#include "lab/draw/Bitmap.h"
#include "lab/draw/Fonts.h"
#include "lab/draw/LaidText.h"

namespace tesmora::lab {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The pixels of one drawing call.
struct Surface {
    // Valid until the bitmap's pixels are replaced or copied apart, so a Surface is not kept
    // beyond its call.
    Pixel* px = nullptr;
    int stride = 0, w = 0, h = 0;

    explicit Surface(Pixel* bits, const Bitmap& b) : px(bits), stride(b.stride()), w(b.width()), h(b.height()) {}

    void plot(int x, int y, Pixel c) const
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<ptrdiff_t>(y) * stride + x] = c;
    }
    // [x0, x1) of row y, clipped.
    void span(int y, int x0, int x1, Pixel c) const
    {
        if (y < 0 || y >= h)
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w);
        if (x0 >= x1)
            return;
        Pixel* row = px + static_cast<ptrdiff_t>(y) * stride;
        std::fill(row + x0, row + x1, c);
    }
};

QString utf16(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor qcolor(TColor c)
{
    return QColor(color_r(c), color_g(c), color_b(c));
}

// The columns [x0, x1) of row y whose pixel centres lie in the ellipse
// inscribed in the box (l, t, r, b); x0 >= x1 when none do.
void ellipse_row(int l, int t, int r, int b, int y, int& x0, int& x1)
{
    double cx = (l + r) * 0.5, cy = (t + b) * 0.5, rx = (r - l) * 0.5, ry = (b - t) * 0.5;
    // Row centre scaled to -1..1. In the box 0, 0, 4, 4 row 0 gives dy -0.75, q 0.4375 and half
    // about 1.32, hence columns 1 and 2. The box must have a height, or this divides by zero.
    double dy = (y + 0.5 - cy) / ry;
    double q = 1 - dy * dy;
    if (q < 0) {
        x0 = x1 = l;
        return;
    }
    double half = rx * std::sqrt(q);
    x0 = std::max(l, static_cast<int>(std::ceil(cx - half - 0.5)));
    x1 = std::min(r, static_cast<int>(std::floor(cx + half - 0.5)) + 1);
}

// Bounds the work of a dab, which grows with the square of the width, and the margins added to
// coordinates.
constexpr int kWidestPen = 1000;
constexpr int64_t kLongLine = 1 << 16;

// A shape's coordinate kept well inside the int range, so that the pen's
// width can be added to it and sizes taken.
int coord(int v)
{
    return std::clamp(v, -(1 << 29), 1 << 29);
}

LabRect coords(const LabRect& r)
{
    return LabRect{coord(r.left), coord(r.top), coord(r.right), coord(r.bottom)}.normalized();
}

// Cuts the segment to the box (Liang-Barsky); false when nothing is left.
bool clip_line(double l, double t, double r, double b, int& x0, int& y0, int& x1, int& y1)
{
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    // u0 and u1 are the kept part of the segment, 0 its start and 1 its end. For x from -10 to 30
    // and sides 0 and 20, the left side gives 10/40 = 0.25, the right one 30/40 = 0.75, and the
    // new ends are 0 and 20.
    double u0 = 0, u1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - l, r - x0, y0 - t, b - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the segment is either wholly beyond it or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0)
            u0 = std::max(u0, u);
        else
            u1 = std::min(u1, u);
    }
    if (u0 > u1)
        return false;
    // All four values are worked out before any is stored, as x0 and y0 enter both ends.
    const int nx0 = static_cast<int>(std::lround(x0 + u0 * dx)), ny0 = static_cast<int>(std::lround(y0 + u0 * dy));
    const int nx1 = static_cast<int>(std::lround(x0 + u1 * dx)), ny1 = static_cast<int>(std::lround(y0 + u1 * dy));
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

// Both ends of a line beyond one side of the surface, with room for the pen.
bool outside(const Surface& s, int x0, int y0, int x1, int y1, int reach)
{
    const int64_t w = s.w + int64_t{reach}, h = s.h + int64_t{reach};
    return (x0 < -reach && x1 < -reach) || (y0 < -reach && y1 < -reach) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h);
}

} // namespace

// The owner stays the same for the canvas's life; bitmaps hand over settings with copy_state
// instead of the canvas itself.
Canvas::Canvas(Bitmap* owner) : bmp_(owner), font_(default_canvas_font()) {}

Pixel* Canvas::raw()
{
    return bmp_->unmarked_bits();
}

void Canvas::touch(int64_t l, int64_t t, int64_t r, int64_t b)
{
    // 64-bit, because callers add margins to coordinates near the int limits. On a width of 10, -5
    // to 12 becomes 0 to 10.
    auto clip = [](int64_t v, int limit) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit)); };
    bmp_->touched({clip(l, bmp_->width()), clip(t, bmp_->height()), clip(r, bmp_->width()), clip(b, bmp_->height())});
}

Canvas::~Canvas()
{
    end();
}

int Canvas::width() const
{
    return bmp_->width();
}

int Canvas::height() const
{
    return bmp_->height();
}

void Canvas::end()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    painter_buffer_ = nullptr;
}

void Canvas::released(const void* buffer)
{
    // An unchanged buffer keeps the painter open, which spares opening one for each text.
    if (painter_ && buffer != painter_buffer_)
        end();
}

void Canvas::copy_state(const Canvas& other)
{
    pen = other.pen;
    brush = other.brush;
    copy_mode = other.copy_mode;
    pen_x_ = other.pen_x_;
    pen_y_ = other.pen_y_;
    // An equal font keeps its metrics. The painter and the laid texts are not taken over: they
    // belong to this canvas.
    if (!(font_ == other.font_)) {
        font_ = other.font_;
        qfont_.reset();
        metrics_.reset();
        painter_font_stale_ = true;
    }
}

void Canvas::set_font(const LabFont& f)
{
    if (f == font_)
        return;
    font_ = f;
    qfont_.reset();
    metrics_.reset();
    painter_font_stale_ = true;
}

const QFontMetrics& Canvas::metrics()
{
    // Also builds qfont_, which the text methods use right after calling this. The returned
    // reference holds until the font changes.
    if (!qfont_)
        qfont_ = to_qfont(font_);
    if (!metrics_)
        metrics_.emplace(*qfont_);
    return *metrics_;
}

LaidText& Canvas::laid()
{
    if (!laid_)
        laid_ = std::make_unique<LaidText>();
    return *laid_;
}

QPainter* Canvas::text_painter()
{
    if (bmp_->empty())
        return nullptr;
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&bmp_->img_)) {
            painter_.reset();
            return nullptr;
        }
        // Taken after begin(), which can give a shared image pixels of its own.
        painter_buffer_ = bmp_->img_.constBits();
        painter_font_stale_ = true;
    }
    if (painter_font_stale_) {
        metrics();
        painter_->setFont(*qfont_);
        painter_font_stale_ = false;
    }
    return painter_.get();
}

// ---------------------------------------------------------------------------
// Pixels and lines

void Canvas::plot(int x, int y, Pixel c)
{
    Surface(raw(), *bmp_).plot(x, y, c);
    touch(x, y, int64_t{x} + 1, int64_t{y} + 1);
}

void Canvas::set_pixel(int x, int y, TColor c)
{
    plot(x, y, to_pixel(c));
}

TColor Canvas::pixel(int x, int y) const
{
    return bmp_->pixel(x, y);
}

void Canvas::stamp(int x, int y, Pixel c)
{
    // A round dab of the pen's width centred on the pixel.
    Surface s(raw(), *bmp_);
    const int w = std::min(pen.width, kWidestPen);
    // Width 4 covers offsets -2 to 1 around centre -0.5 with r2 4: the corners, at a squared
    // distance of 4.5, fall out and the other 12 pixels stay.
    int lo = -(w / 2);
    double centre = lo + (w - 1) * 0.5;
    double r2 = w * w * 0.25;
    for (int dy = lo; dy < lo + w; ++dy) {
        double ey = (dy - centre) * (dy - centre);
        int first = lo + w, last = lo - 1;
        for (int dx = lo; dx < lo + w; ++dx)
            if ((dx - centre) * (dx - centre) + ey <= r2) {
                first = std::min(first, dx);
                last = dx;
            }
        if (first <= last)
            s.span(y + dy, x + first, x + last + 1, c);
    }
}

void Canvas::line(int x0, int y0, int x1, int y1)
{
    Surface s(raw(), *bmp_);
    const Pixel c = to_pixel(pen.color);
    const bool wide = pen.width > 1;
    const int reach = wide ? std::min(pen.width, kWidestPen) : 0;
    if (outside(s, x0, y0, x1, y1, reach))
        return;
    // A line far longer than the bitmap is cut to the part near it first, so
    // that its steps stay few and its arithmetic within range.
    const int64_t span = std::max(std::llabs(int64_t{x1} - x0), std::llabs(int64_t{y1} - y0));
    // On an 800 x 600 bitmap this is a span above 71136. Rounding the cut ends can shift the line
    // slightly, so shorter ones are left whole.
    if (span > kLongLine + 4LL * (s.w + s.h)) {
        const double m = reach + 2;
        if (!clip_line(-m, -m, s.w + m, s.h + m, x0, y0, x1, y1))
            return;
    }
    touch(int64_t{std::min(x0, x1)} - reach - 1, int64_t{std::min(y0, y1)} - reach - 1,
          int64_t{std::max(x0, x1)} + reach + 2, int64_t{std::max(y0, y1)} + reach + 2);
    const bool dotted = pen.style == PenStyle::Dot && !wide;
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term with dy kept negative. From 0, 0 to 4, 2 it starts at 2 and the thin
    // line sets (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    unsigned step = 0;
    int x = x0, y = y0;
    // A thin line leaves out its end point, so joined segments do not set the joint twice; a thin
    // line of length zero draws nothing.
    while (x != x1 || y != y1) {
        if (wide)
            stamp(x, y, c);
        else if (!dotted || (step & 2u) == 0) // dotted: two pixels on, two off
            s.plot(x, y, c);
        ++step;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (wide)
        stamp(x1, y1, c); // wide pens are round at both ends
}

void Canvas::move_to(int x, int y)
{
    pen_x_ = x;
    pen_y_ = y;
}

void Canvas::line_to(int x, int y)
{
    line(pen_x_, pen_y_, x, y);
    pen_x_ = x;
    pen_y_ = y;
}

void Canvas::polyline(std::span<const QPoint> points)
{
    // Starts at 1, so no point or a single one draws nothing. With a thin pen the last point stays
    // unset.
    for (size_t i = 1; i < points.size(); ++i)
        line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

// ---------------------------------------------------------------------------
// Rectangles

void Canvas::fill_rect(const LabRect& rect)
{
    if (brush.style == BrushStyle::Clear)
        return;
    LabRect r = coords(rect);
    Surface s(raw(), *bmp_);
    touch(r.left, r.top, r.right, r.bottom);
    Pixel c = to_pixel(brush.color);
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.h); ++y)
        s.span(y, r.left, r.right, c);
}

void Canvas::rect_ring(int l, int t, int r, int b)
{
    Surface s(raw(), *bmp_);
    const Pixel c = to_pixel(pen.color);
    // A width of 0 or less draws as 1.
    const int w = std::clamp(pen.width, 1, kWidestPen);
    touch(int64_t{l} - w, int64_t{t} - w, int64_t{r} + w, int64_t{b} + w);
    if (w == 1 && pen.style == PenStyle::Dot) {
        // Walk the outline clockwise: two pixels on, two off.
        unsigned step = 0;
        auto dot = [&](int x, int y) {
            if ((step++ & 2u) == 0)
                s.plot(x, y, c);
        };
        for (int x = l; x < r; ++x)
            dot(x, t);
        for (int y = t + 1; y < b; ++y)
            dot(r - 1, y);
        // A box one row high has no bottom side of its own; walking it could fill the gaps of the
        // top.
        if (b - 1 > t)
            for (int x = r - 2; x >= l; --x)
                dot(x, b - 1);
        if (r - 1 > l)
            for (int y = b - 2; y > t; --y)
                dot(l, y);
        return;
    }
    // The pen straddles the edge. With l 10 and r 20, width 3 paints columns 9 to 11 and 18 to 20;
    // an even width puts its extra pixel inside.
    const int o = (w - 1) / 2;
    const int ol = l - o, ot = t - o, orr = r + o, ob = b + o;
    const int il = ol + w, it = ot + w, ir = orr - w, ib = ob - w;
    for (int y = std::max(ot, 0); y < std::min(ob, s.h); ++y) {
        // Rows in the top or bottom band, and boxes too narrow for a gap, are painted across.
        if (y >= it && y < ib && il < ir) {
            s.span(y, ol, il, c);
            s.span(y, ir, orr, c);
        } else {
            s.span(y, ol, orr, c);
        }
    }
}

void Canvas::rectangle(int l, int t, int r, int b)
{
    LabRect box = LabRect{coord(l), coord(t), coord(r), coord(b)}.normalized();
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // Far outside the bitmap only the sides can show: bring the corners near.
    const int margin = kWidestPen + 8;
    // The margin exceeds the widest pen, so a side moved there stays out of sight, and the dotted
    // outline has few pixels to walk.
    box = {std::clamp(box.left, -margin, width() + margin), std::clamp(box.top, -margin, height() + margin),
           std::clamp(box.right, -margin, width() + margin), std::clamp(box.bottom, -margin, height() + margin)};
    fill_rect(box);
    rect_ring(box.left, box.top, box.right, box.bottom);
}

// ---------------------------------------------------------------------------
// Ellipses and arcs

void Canvas::ellipse_spans(int l, int t, int r, int b, bool fill, const int* sweep_from, const int* sweep_to)
{
    LabRect box = LabRect{coord(l), coord(t), coord(r), coord(b)}.normalized();
    l = box.left;
    t = box.top;
    r = box.right;
    b = box.bottom;
    if (r <= l || b <= t)
        return;
    Surface s(raw(), *bmp_);
    touch(int64_t{l} - 1, int64_t{t} - 1, int64_t{r} + 1, int64_t{b} + 1);
    // Pen style is not looked at: dotted pens draw ellipses and arcs solid.
    const Pixel pc = to_pixel(pen.color);
    const Pixel bc = to_pixel(brush.color);
    const bool filled = fill && brush.style == BrushStyle::Solid;
    const int w = std::max(pen.width, 1);
    // The pen lies wholly inside the box here, unlike in rect_ring: box 0 to 10 with width 3
    // leaves 3 to 7 inside.
    const int il = l + w, it = t + w, ir = r - w, ib = b - w;
    const bool has_inner = il < ir && it < ib;

    // An arc keeps the ring pixels whose direction from the centre lies in
    // the counter-clockwise sweep (y upwards) from the first ray to the second.
    const double cx = (l + r) * 0.5, cy = (t + b) * 0.5;
    double from = 0, sweep = kTwoPi;
    if (sweep_from) {
        // Negated because rows grow downwards. Only the direction of the given point counts, not
        // its distance from the centre.
        from = std::atan2(-(sweep_from[1] - cy), sweep_from[0] - cx);
        double to = std::atan2(-(sweep_to[1] - cy), sweep_to[0] - cx);
        // Adding two turns keeps the operand of fmod positive. From 90 to 0 degrees gives -90 +
        // 720 = 630, less 360 is 270 degrees; equal directions give 0, taken below as a full turn.
        sweep = std::fmod(to - from + 2 * kTwoPi, kTwoPi);
        if (sweep <= 0)
            sweep = kTwoPi;
    }
    auto ring = [&](int y, int x0, int x1) {
        if (!sweep_from) {
            s.span(y, x0, x1, pc);
            return;
        }
        for (int x = std::max(x0, 0); x < std::min(x1, s.w); ++x) {
            double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
            if (std::fmod(a - from + 2 * kTwoPi, kTwoPi) <= sweep)
                s.plot(x, y, pc);
        }
    };

    const bool one_colour = filled && pc == bc && !sweep_from;
    for (int y = std::max(t, 0); y < std::min(b, s.h); ++y) {
        int ox0, ox1;
        ellipse_row(l, t, r, b, y, ox0, ox1);
        if (ox0 >= ox1)
            continue;
        if (one_colour) {
            s.span(y, ox0, ox1, pc);
            continue;
        }
        // An empty hole by default: rows above and below the inner ellipse are pen colour
        // throughout.
        int ix0 = ox0, ix1 = ox0;
        if (has_inner && y >= it && y < ib) {
            ellipse_row(il, it, ir, ib, y, ix0, ix1);
            // Keeps the hole within the outer span, so that left ring, inside and right ring meet
            // without overlap.
            ix0 = std::clamp(ix0, ox0, ox1);
            ix1 = std::clamp(ix1, ix0, ox1);
        }
        if (ix0 >= ix1) {
            ring(y, ox0, ox1);
            continue;
        }
        ring(y, ox0, ix0);
        if (filled)
            s.span(y, ix0, ix1, bc);
        ring(y, ix1, ox1);
    }
}

void Canvas::ellipse(int l, int t, int r, int b)
{
    ellipse_spans(l, t, r, b, true, nullptr, nullptr);
}

void Canvas::arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4)
{
    // Points with the same direction from the centre give the whole ellipse outline; the brush
    // plays no part.
    const int from[2] = {x3, y3}, to[2] = {x4, y4};
    ellipse_spans(l, t, r, b, false, from, to);
}

// ---------------------------------------------------------------------------
// Polygons

void Canvas::fill_polygon(std::span<const QPoint> points)
{
    const size_t n = points.size();
    if (n < 3)
        return;
    Surface s(raw(), *bmp_);
    const Pixel c = to_pixel(brush.color);
    int ymin = points[0].y(), ymax = points[0].y(), xmin = points[0].x(), xmax = points[0].x();
    for (const QPoint& p : points) {
        ymin = std::min(ymin, p.y());
        ymax = std::max(ymax, p.y());
        xmin = std::min(xmin, p.x());
        xmax = std::max(xmax, p.x());
    }
    touch(int64_t{xmin} - 1, int64_t{ymin} - 1, int64_t{xmax} + 2, int64_t{ymax} + 2);
    for (int y = std::max(ymin, 0); y < std::min(ymax, s.h); ++y) {
        const double yc = y + 0.5;
        crossings_.clear();
        for (size_t i = 0; i < n; ++i) {
            const QPoint& a = points[i];
            const QPoint& b = points[(i + 1) % n];
            if (a.y() == b.y())
                continue;
            // Corners are whole numbers and yc ends in .5, so no row runs through a corner and the
            // crossings come in pairs.
            if (yc >= std::min(a.y(), b.y()) && yc < std::max(a.y(), b.y()))
                crossings_.push_back(a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(crossings_.begin(), crossings_.end());
        // Alternate rule: inside between the first and second crossing, the
        // third and fourth, and so on; pixels whose centres lie inside.
        for (size_t k = 0; k + 1 < crossings_.size(); k += 2)
            s.span(y, static_cast<int>(std::ceil(crossings_[k] - 0.5)),
                   static_cast<int>(std::ceil(crossings_[k + 1] - 0.5)), c);
    }
}

void Canvas::polygon(std::span<const QPoint> points)
{
    if (points.empty())
        return;
    if (brush.style == BrushStyle::Solid)
        fill_polygon(points);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint& a = points[i];
        // The modulo closes the figure, so the end point a thin edge leaves out is set as the
        // start of the next.
        const QPoint& b = points[(i + 1) % points.size()];
        line(a.x(), a.y(), b.x(), b.y());
    }
}

// ---------------------------------------------------------------------------
// Text

void Canvas::text_out(int x, int y, std::string_view text)
{
    if (bmp_->empty())
        return;
    const QFontMetrics& m = metrics();
    const LaidText::Text& t = laid().get(font_, *qfont_, m, text);
    // Glyphs may reach a little beyond their cell: a font height all round.
    const int64_t h = std::max(m.height(), 1);
    touch(x - h, y - h, x + int64_t{t.advance} + h, y + 2 * h);
    // Must come before text_painter(): filling goes through raw(), which can close the painter and
    // leave an earlier pointer dangling.
    if (brush.style == BrushStyle::Solid)
        fill_rect({x, y, x + t.advance, y + m.height()});
    if (QPainter* p = text_painter()) {
        p->setPen(qcolor(font_.color));
        // y is the top of the text; adding the ascent gives the baseline, so y 100 with ascent 12
        // draws at 112.
        LaidText::draw(*p, t, x, y + m.ascent());
    }
}

void Canvas::text_rect(const LabRect& clip, int x, int y, std::string_view text)
{
    if (bmp_->empty())
        return;
    LabRect r = coords(clip);
    fill_rect(r);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // fill_rect marks nothing with a clear brush, so the text marks its box here.
    touch(r.left, r.top, r.right, r.bottom);
    if (QPainter* p = text_painter()) {
        p->setClipRect(QRect(r.left, r.top, r.width(), r.height()));
        p->setPen(qcolor(font_.color));
        p->drawText(QPoint(x, y + metrics().ascent()), utf16(text));
        // The painter stays open for later texts, which must not inherit this clip.
        p->setClipping(false);
    }
}

int Canvas::text_width(std::string_view text)
{
    const QFontMetrics& m = metrics();
    return laid().get(font_, *qfont_, m, text, false).advance;
}

int Canvas::text_height(std::string_view)
{
    return metrics().height();
}

// ---------------------------------------------------------------------------
// Bitmaps

void Canvas::draw(int x, int y, const Bitmap& src)
{
    if (src.transparent)
        draw_keyed(x, y, src, &src.transparent_color);
    else
        draw_keyed(x, y, src, nullptr);
}

void Canvas::draw_transparent(int x, int y, const Bitmap& src, TColor key)
{
    draw_keyed(x, y, src, &key);
}

void Canvas::draw_keyed(int x, int y, const Bitmap& src, const TColor* key_colour)
{
    // Drawing on itself would read rows already overwritten. The copy is a different bitmap, so
    // this recurses once.
    if (&src == bmp_) {
        Bitmap copy(src); // shares the pixels until this canvas writes
        draw_keyed(x, y, copy, key_colour);
        return;
    }
    Surface s(raw(), *bmp_);
    // With x -5 and a source 20 wide, source columns 5 to 19 land on columns 0 to 14.
    const int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
    const int sx1 = std::min(src.width(), s.w - x), sy1 = std::min(src.height(), s.h - y);
    if (sx0 >= sx1 || sy0 >= sy1)
        return;
    touch(int64_t{x} + sx0, int64_t{y} + sy0, int64_t{x} + sx1, int64_t{y} + sy1);
    const Pixel key = key_colour ? to_pixel(*key_colour) : 0;
    for (int sy = sy0; sy < sy1; ++sy) {
        const Pixel* from = src.row(sy);
        Pixel* to = s.px + static_cast<ptrdiff_t>(sy + y) * s.stride + x;
        // With a key copy_mode is not looked at: pixels of other colours are copied.
        if (key_colour) {
            for (int sx = sx0; sx < sx1; ++sx)
                if (!same_rgb(from[sx], key))
                    to[sx] = from[sx] | kPixelAlpha;
        } else if (copy_mode == CopyMode::Copy) {
            std::memcpy(to + sx0, from + sx0, static_cast<size_t>(sx1 - sx0) * 4);
        } else {
            // Or-ing leaves the picture below as it is under black and turns it white under white.
            for (int sx = sx0; sx < sx1; ++sx)
                to[sx] |= from[sx];
        }
    }
}

void Canvas::copy_rect(const LabRect& dest, const Bitmap& src, const LabRect& source)
{
    if (&src == bmp_) {
        Bitmap copy(src);
        copy_rect(dest, copy, source);
        return;
    }
    // The source box may reach beyond src; what would come from there leaves the destination
    // unchanged.
    LabRect d = coords(dest), r = coords(source);
    if (d.width() <= 0 || d.height() <= 0 || r.width() <= 0 || r.height() <= 0)
        return;
    Surface s(raw(), *bmp_);
    const bool same_size = d.width() == r.width() && d.height() == r.height();
    const int sw = src.width(), sh = src.height();
    const int x0 = std::max(d.left, 0), x1 = std::min(d.right, s.w);
    touch(x0, d.top, x1, d.bottom);
    for (int y = std::max(d.top, 0); y < std::min(d.bottom, s.h); ++y) {
        // Scaling picks one source row by rounding down, with no blending: from 5 rows to 10, row
        // 7 takes 7 * 5 / 10 = 3.
        int sy = same_size ? r.top + (y - d.top)
                           : r.top + static_cast<int>(static_cast<long long>(y - d.top) * r.height() / d.height());
        if (sy < 0 || sy >= sh)
            continue;
        const Pixel* from = src.row(sy);
        Pixel* to = s.px + static_cast<ptrdiff_t>(y) * s.stride;
        if (same_size) {
            // The part of the row whose source lies inside src, in one go.
            const int a = std::max(x0, d.left - r.left), b = std::min(x1, d.left - r.left + sw);
            // With d.left 10 and r.left -3, off is -13 and a is 13: columns 10 to 12 have no
            // source and stay.
            const int off = r.left - d.left;
            if (copy_mode == CopyMode::Copy) {
                for (int x = a; x < b; ++x)
                    to[x] = from[x + off] | kPixelAlpha;
            } else {
                for (int x = a; x < b; ++x)
                    to[x] |= from[x + off];
            }
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            int sx = r.left + static_cast<int>(static_cast<long long>(x - d.left) * r.width() / d.width());
            if (sx < 0 || sx >= sw)
                continue;
            if (copy_mode == CopyMode::Copy)
                to[x] = from[sx] | kPixelAlpha;
            else
                to[x] |= from[sx];
        }
    }
}

} // namespace tesmora::lab
