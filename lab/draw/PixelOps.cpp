#include "lab/draw/PixelOps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace tesmora::lab {

namespace {

// A computed size or index as an int: non-finite values are 0, the rest
// truncated toward zero and kept within the int range.
int to_int(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

inline bool is_white(Pixel p) { return (p & kPixelRgb) == kPixelRgb; }

// One axis of a bilinear resampling: for each destination index its two
// source indices and their weights (second index -1: beyond the last one).
struct Taps {
    std::vector<int> i0, i1;
    std::vector<double> w0, w1;

    void build(int n, int source_n, float f)
    {
        i0.resize(static_cast<size_t>(n));
        i1.resize(static_cast<size_t>(n));
        w0.resize(static_cast<size_t>(n));
        w1.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            float s = static_cast<float>(k) / f;
            int a = to_int(s);
            int b = to_int(s + 1.0f);
            a = std::clamp(a, 0, source_n - 1);
            double ds = static_cast<double>(s);
            i0[static_cast<size_t>(k)] = a;
            i1[static_cast<size_t>(k)] = b >= 0 && b < source_n ? b : -1;
            w0[static_cast<size_t>(k)] = b - ds; // weight of the first index
            w1[static_cast<size_t>(k)] = ds - a; // weight of the second
        }
    }
};

void resample(const Bitmap& src, Bitmap& dst, float fx, float fy, int w, int h)
{
    if (&src == &dst) {
        Bitmap copy(src);
        resample(copy, dst, fx, fy, w, h);
        return;
    }
    dst.set_size(w, h);
    if (dst.empty() || src.empty())
        return;
    static thread_local Taps cols, rows;
    cols.build(dst.width(), src.width(), fx);
    rows.build(dst.height(), src.height(), fy);
    for (int y = 0; y < dst.height(); ++y) {
        Pixel* out = dst.row(y);
        const size_t ry = static_cast<size_t>(y);
        const Pixel* r0 = src.row(rows.i0[ry]);
        const int y1 = rows.i1[ry];
        const Pixel* r1 = y1 >= 0 ? src.row(y1) : nullptr;
        const double wy0 = rows.w0[ry], wy1 = rows.w1[ry];
        for (int x = 0; x < dst.width(); ++x) {
            const size_t cx = static_cast<size_t>(x);
            const int x0 = cols.i0[cx], x1 = cols.i1[cx];
            if (!r1 || x1 < 0) {
                out[x] = r0[x0] | kPixelAlpha;
                continue;
            }
            const double w00 = wy0 * cols.w0[cx], w10 = wy0 * cols.w1[cx];
            const double w01 = wy1 * cols.w0[cx], w11 = wy1 * cols.w1[cx];
            const Pixel p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
            auto mix = [&](int shift) {
                double v = w00 * ((p00 >> shift) & 0xFF) + w10 * ((p10 >> shift) & 0xFF) +
                           w01 * ((p01 >> shift) & 0xFF) + w11 * ((p11 >> shift) & 0xFF);
                return static_cast<Pixel>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
            };
            out[x] = kPixelAlpha | mix(16) | mix(8) | mix(0);
        }
    }
}

int scaled_size(int n, float f)
{
    return std::max(0, to_int(static_cast<double>(static_cast<float>(n) * f)));
}

} // namespace

int zoom_bitmap(const Bitmap& src, Bitmap& dst, float f)
{
    if (!(static_cast<double>(f) > 0.1 && f <= 4.0f))
        return 1;
    resample(src, dst, f, f, scaled_size(src.width(), f), scaled_size(src.height(), f));
    return 0;
}

void zoom_bitmap_xy(const Bitmap& src, Bitmap& dst, float fx, float fy)
{
    int w = scaled_size(src.width(), fx), h = scaled_size(src.height(), fy);
    if (!(fx > 0) || !(fy > 0))
        w = h = 0;
    resample(src, dst, fx, fy, w, h);
}

void blend_bitmaps(int x0, int y0, const Bitmap& background, Bitmap& layer, double a)
{
    const double keep = 1.0 - a;
    const int bw = background.width(), bh = background.height();
    for (int y = 0; y < layer.height(); ++y) {
        const int by = y + y0;
        if (by < 0 || by >= bh)
            continue;
        const Pixel* back = background.row(by);
        Pixel* out = layer.row(y);
        for (int x = std::max(0, -x0); x < std::min(layer.width(), bw - x0); ++x) {
            const Pixel b = back[x + x0];
            if (is_white(b))
                continue;
            const Pixel l = out[x];
            if (is_white(l)) {
                out[x] = b | kPixelAlpha;
                continue;
            }
            auto mix = [&](int shift) {
                double v = ((b >> shift) & 0xFF) * keep + ((l >> shift) & 0xFF) * a;
                return static_cast<Pixel>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
            };
            out[x] = kPixelAlpha | mix(16) | mix(8) | mix(0);
        }
    }
}

void shade_bitmaps(int x0, int y0, const Bitmap& background, Bitmap& layer, double a)
{
    // The weight of the contents for each red value of the background.
    std::array<double, 256> weight;
    for (int r = 0; r < 256; ++r)
        weight[static_cast<size_t>(r)] = a * std::min(1.0, (1.0 - r * 0.00392) + 0.65);
    const int bw = background.width(), bh = background.height();
    for (int y = 0; y < layer.height(); ++y) {
        const int by = y + y0;
        if (by < 0 || by >= bh)
            continue;
        const Pixel* back = background.row(by);
        Pixel* out = layer.row(y);
        for (int x = std::max(0, -x0); x < std::min(layer.width(), bw - x0); ++x) {
            const Pixel b = back[x + x0];
            const Pixel l = out[x];
            if (is_white(l)) {
                out[x] = b | kPixelAlpha;
                continue;
            }
            const double ws = weight[static_cast<size_t>(pixel_r(b))];
            const double keep = 1.0 - ws;
            auto mix = [&](int shift) {
                double v = ((b >> shift) & 0xFF) * keep + ((l >> shift) & 0xFF) * ws;
                return static_cast<Pixel>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
            };
            out[x] = kPixelAlpha | mix(16) | mix(8) | mix(0);
        }
    }
}

void tint_bitmap(Bitmap& bmp, TColor colour, double f)
{
    const double cr = color_r(colour) * (1.0 - f), cg = color_g(colour) * (1.0 - f), cb = color_b(colour) * (1.0 - f);
    auto mix = [f](double c, int p) { return std::clamp(static_cast<int>(c + p * f), 0, 255); };
    for (int y = 0; y < bmp.height(); ++y) {
        Pixel* out = bmp.row(y);
        for (int x = 0; x < bmp.width(); ++x) {
            const Pixel p = out[x];
            if (is_white(p))
                continue;
            out[x] = make_pixel(mix(cr, pixel_r(p)), mix(cg, pixel_g(p)), mix(cb, pixel_b(p)));
        }
    }
}

void rotate_bitmap(const Bitmap& src, Bitmap& dst, double angle)
{
    if (&src == &dst) {
        Bitmap copy(src);
        rotate_bitmap(copy, dst, angle);
        return;
    }
    const double a = -angle * std::numbers::pi / 180;
    const double ca = std::cos(a), sa = std::sin(a);
    const int w = src.width(), h = src.height();
    const double hw = (w - 1) / 2.0, hh = (h - 1) / 2.0;
    const double cx_[4] = {-hw, hw, -hw, hw}, cy_[4] = {hh, hh, -hh, -hh};
    double X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
        X[i] = cx_[i] * ca + cy_[i] * sa;
        Y[i] = -cx_[i] * sa + cy_[i] * ca;
    }
    const int nw = std::max(0, to_int(std::max(std::fabs(X[3] - X[0]), std::fabs(X[2] - X[1])) + 0.5));
    const int nh = std::max(0, to_int(std::max(std::fabs(Y[3] - Y[0]), std::fabs(Y[2] - Y[1])) + 0.5));
    dst.set_size(nw, nh);
    dst.fill(kWhite);
    if (dst.empty() || src.empty())
        return;
    const int ox = to_int(nw * 0.5) - to_int(w * 0.5), oy = to_int(nh * 0.5) - to_int(h * 0.5);
    const double cx = (nw - 1) * 0.5, cy = (nh - 1) * 0.5;
    for (int y = 0; y < nh; ++y) {
        Pixel* out = dst.row(y);
        for (int x = 0; x < nw; ++x) {
            const int sx = to_int((x - cx) * ca + (y - cy) * sa + cx + 0.5) - ox;
            const int sy = to_int(-(x - cx) * sa + (y - cy) * ca + cy + 0.5) - oy;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                out[x] = src.row(sy)[sx] | kPixelAlpha;
        }
    }
}

} // namespace tesmora::lab
