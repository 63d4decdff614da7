/*
 * Keeps a 32-bit picture together with a record of where it was drawn on since it last had one
 * plain colour, so that grounding it again in that colour repaints just that box. New pixels come
 * in through adopt(), which marks everything as drawn. The canvas can hold an open text painter on
 * the pixels, so it is ended, or checked against the current buffer, when they change hands.
 */
#include "lab/draw/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tesmora::lab {

namespace {

QImage as_rgb32(const QImage& image)
{
    if (image.isNull())
        return {};
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

Bitmap::Bitmap() : canvas_(this) {}

Bitmap::Bitmap(int w, int h) : canvas_(this)
{
    set_size(w, h);
}

Bitmap::Bitmap(const QImage& image) : canvas_(this)
{
    adopt(as_rgb32(image));
}

// QImage shares the pixels until one side writes. The canvas is built for this bitmap and takes
// over settings alone, as a copied canvas would draw on the source.
Bitmap::Bitmap(const Bitmap& other)
    : transparent(other.transparent), transparent_color(other.transparent_color), img_(other.img_), canvas_(this),
      painted_(other.painted_), grounded_(other.grounded_), ground_(other.ground_), grounds_(other.grounds_),
      last_ground_(other.last_ground_)
{
    canvas_.copy_state(other.canvas_);
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this != &other) {
        // An open painter still works on the old pixels and must end before they are replaced.
        canvas_.end();
        img_ = other.img_;
        transparent = other.transparent;
        transparent_color = other.transparent_color;
        painted_ = other.painted_;
        grounded_ = other.grounded_;
        ground_ = other.ground_;
        grounds_ = other.grounds_;
        last_ground_ = other.last_ground_;
        canvas_.copy_state(other.canvas_);
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : transparent(other.transparent), transparent_color(other.transparent_color), canvas_(this),
      painted_(other.painted_), grounded_(other.grounded_), ground_(other.ground_), grounds_(other.grounds_),
      last_ground_(other.last_ground_)
{
    other.canvas_.end(); // its painter works on the pixels that move here
    img_ = std::move(other.img_);
    other.img_ = QImage();
    other.painted_ = {};
    canvas_.copy_state(other.canvas_);
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other) {
        canvas_.end();
        other.canvas_.end();
        img_ = std::move(other.img_);
        other.img_ = QImage();
        transparent = other.transparent;
        transparent_color = other.transparent_color;
        painted_ = other.painted_;
        grounded_ = other.grounded_;
        ground_ = other.ground_;
        grounds_ = other.grounds_;
        last_ground_ = other.last_ground_;
        other.painted_ = {};
        canvas_.copy_state(other.canvas_);
    }
    return *this;
}

Bitmap::~Bitmap()
{
    canvas_.end();
}

// Expects a null image or 32-bit pixels, as its callers provide. Marking everything as drawn makes
// the next ground() repaint the whole bitmap.
void Bitmap::adopt(QImage image)
{
    canvas_.end();
    img_ = std::move(image);
    if (!img_.isNull()) {
        img_.setDotsPerMeterX(kDotsPerMetre);
        img_.setDotsPerMeterY(kDotsPerMetre);
    }
    touched_all();
}

void Bitmap::assign(const QImage& image)
{
    adopt(as_rgb32(image));
}

void Bitmap::set_size(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width() && h == height())
        return;
    QImage sized;
    if (w > 0 && h > 0) {
        sized = QImage(w, h, QImage::Format_RGB32);
        // QImage is null when its memory cannot be had; the bitmap then ends up empty.
        if (!sized.isNull()) {
            sized.fill(to_pixel(canvas_.brush.color));
            // From 100 x 50 to 80 x 70, 80 columns of 50 rows are kept and the 20 rows below show
            // the brush colour.
            int cw = std::min(w, width()), ch = std::min(h, height());
            for (int y = 0; y < ch; ++y)
                std::memcpy(sized.scanLine(y), img_.constScanLine(y), static_cast<size_t>(cw) * 4);
        }
    }
    adopt(std::move(sized));
}

void Bitmap::fill(TColor c)
{
    Pixel* p = unmarked_bits();
    if (!p)
        return;
    std::fill(p, p + static_cast<ptrdiff_t>(stride()) * height(), to_pixel(c));
    painted_ = {};
    grounded_ = true;
    ground_ = c;
    ++grounds_;
    last_ground_ = {0, 0, width(), height()};
}

LabRect Bitmap::ground(TColor c)
{
    // After ground(c) and one drawing in the box 10, 10, 30, 30, a second ground(c) repaints 20 x
    // 20 pixels; another colour repaints all.
    const LabRect area = grounded_ && ground_ == c ? painted_ : LabRect{0, 0, width(), height()};
    if (!area.empty()) {
        Pixel* p = unmarked_bits();
        const Pixel px = to_pixel(c);
        for (int y = area.top; y < area.bottom; ++y) {
            Pixel* r = p + static_cast<ptrdiff_t>(y) * stride();
            std::fill(r + area.left, r + area.right, px);
        }
    }
    painted_ = {};
    grounded_ = true;
    ground_ = c;
    ++grounds_;
    last_ground_ = area.empty() ? LabRect{} : area;
    return last_ground_;
}

void Bitmap::touched(const LabRect& r)
{
    const LabRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width()), std::min(r.bottom, height())};
    // One box covers all drawings: marks in two opposite corners make it the whole bitmap, which
    // costs time but loses nothing.
    if (!c.empty())
        painted_ = united(painted_, c);
}

Pixel* Bitmap::unmarked_bits()
{
    uchar* p = img_.bits(); // makes the pixels this bitmap's own
    // bits() may have moved the pixels to a new buffer; a text painter on the old one is then
    // closed.
    canvas_.released(p);
    return reinterpret_cast<Pixel*>(p);
}

Pixel* Bitmap::bits()
{
    touched_all();
    return unmarked_bits();
}

TColor Bitmap::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return -1;
    return to_color(row(y)[x]);
}

void Bitmap::set_pixel(int x, int y, TColor c)
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return;
    unmarked_bits()[static_cast<ptrdiff_t>(y) * stride() + x] = to_pixel(c);
    touched({x, y, x + 1, y + 1});
}

} // namespace tesmora::lab
