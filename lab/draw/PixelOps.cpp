/*
 * Computes pictures pixel by pixel from other pictures: scaled, laid over one another, tinted or
 * turned. Both zoom functions work out the target size with scaled_size and hand over to resample,
 * which builds one Taps per axis and then mixes up to four source pixels for each result.
 * Blending, shading and tinting change their bitmap in place and first tabulate their factors or
 * products for the 256 byte values, which keeps the inner loops short. Functions that resize their
 * target before reading the source take a copy when both are the same bitmap.
 */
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
    // Both limits are tested before the cast, since converting a double outside the int range is
    // undefined in C++.
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

inline bool is_white(Pixel p) { return (p & kPixelRgb) == kPixelRgb; }

// Byte values as doubles, looked up rather than converted in the inner loops.
constexpr auto kByte = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[static_cast<size_t>(v)] = v;
    return t;
}();

// One axis of a bilinear resampling: for each destination index its two
// source indices and their weights (second index -1: beyond the last one).
struct Taps {
    std::vector<int> i0, i1;
    std::vector<double> w0, w1;

    // Destination index k samples the source at k / f. With f = 2, k = 3 gives s = 1.5, so indices
    // 1 and 2 at weight 0.5 each; with f = 0.5, k = 3 gives s = 6, so index 6 at weight 1 and
    // index 7 at weight 0: shrinking skips pixels and does not average them. source_n must be at
    // least 1, or the clamp has no valid range.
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
            // A source 3 wide enlarged by 2 gives 6 columns, of which 4 and 5 have no second index
            // and repeat source column 2. Where the clamp changes a, b is marked -1 as well, so
            // weights made from a clamped index are not used.
            i1[static_cast<size_t>(k)] = b >= 0 && b < source_n ? b : -1;
            w0[static_cast<size_t>(k)] = b - ds; // weight of the first index
            w1[static_cast<size_t>(k)] = ds - a; // weight of the second
        }
    }
};

void resample(const Bitmap& src, Bitmap& dst, float fx, float fy, int w, int h)
{
    // set_size below would overwrite the source before it is read.
    if (&src == &dst) {
        Bitmap copy(src);
        resample(copy, dst, fx, fy, w, h);
        return;
    }
    dst.set_size(w, h);
    if (dst.empty() || src.empty())
        return;
    static thread_local Taps col_taps, row_taps;
    Taps& cols = col_taps;
    Taps& rows = row_taps;
    cols.build(dst.width(), src.width(), fx);
    rows.build(dst.height(), src.height(), fy);
    const int* const ci0 = cols.i0.data();
    const int* const ci1 = cols.i1.data();
    const double* const cw0 = cols.w0.data();
    const double* const cw1 = cols.w1.data();
    const int dw = dst.width();
    for (int y = 0; y < dst.height(); ++y) {
        Pixel* out = dst.row(y);
        const size_t ry = static_cast<size_t>(y);
        const Pixel* r0 = src.row(rows.i0[ry]);
        const int y1 = rows.i1[ry];
        if (y1 < 0) {
            for (int x = 0; x < dw; ++x)
                out[x] = r0[ci0[x]] | kPixelAlpha;
            continue;
        }
        const Pixel* r1 = src.row(y1);
        const double wy0 = rows.w0[ry], wy1 = rows.w1[ry];
        for (int x = 0; x < dw; ++x) {
            const int x0 = ci0[x], x1 = ci1[x];
            if (x1 < 0) {
                out[x] = r0[x0] | kPixelAlpha;
                continue;
            }
            const double w00 = wy0 * cw0[x], w10 = wy0 * cw1[x];
            const double w01 = wy1 * cw0[x], w11 = wy1 * cw1[x];
            const Pixel p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
            // Weights are 0 .. 1 and sum to 1: each mix stays within a byte.
            auto mix = [&](int shift) {
                return static_cast<int>(w00 * kByte[(p00 >> shift) & 0xFF] + w10 * kByte[(p10 >> shift) & 0xFF] +
                                        w01 * kByte[(p01 >> shift) & 0xFF] + w11 * kByte[(p11 >> shift) & 0xFF]);
            };
            out[x] = make_pixel(mix(16), mix(8), mix(0));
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
    // Written as a negated test so that a NaN factor is refused too.
    if (!(static_cast<double>(f) > 0.1 && f <= 4.0f))
        return 1;
    resample(src, dst, f, f, scaled_size(src.width(), f), scaled_size(src.height(), f));
    return 0;
}

void zoom_bitmap_xy(const Bitmap& src, Bitmap& dst, float fx, float fy)
{
    int w = scaled_size(src.width(), fx), h = scaled_size(src.height(), fy);
    // A factor that is zero, negative or NaN empties both dimensions, even when the other factor
    // is usable.
    if (!(fx > 0) || !(fy > 0))
        w = h = 0;
    resample(src, dst, fx, fy, w, h);
}

void blend_bitmaps(int x0, int y0, const Bitmap& background, Bitmap& layer, double a)
{
    // The two products of every channel value, as the mix forms them.
    std::array<double, 256> back_part, layer_part;
    for (int v = 0; v < 256; ++v) {
        back_part[static_cast<size_t>(v)] = v * (1.0 - a);
        layer_part[static_cast<size_t>(v)] = v * a;
    }
    // With a within 0 .. 1 the sum lies between the two channel values and needs no clamp: b =
    // 200, l = 101 and a = 0.5 give 150.5, cut to 150. Outside that range it can leave the byte.
    const bool in_range = a >= 0 && a <= 1;
    auto mix = [&](int b, int l) {
        const int v = static_cast<int>(back_part[static_cast<size_t>(b)] + layer_part[static_cast<size_t>(l)]);
        return in_range ? v : std::clamp(v, 0, 255);
    };
    const int bw = background.width(), bh = background.height();
    // Clips to the columns both pictures have: x0 = -5, a layer 20 wide and a background 12 wide
    // give x from 5 to 16, which read background columns 0 to 11.
    const int from = std::max(0, -x0), to = std::min(layer.width(), bw - x0);
    for (int y = 0; y < layer.height(); ++y) {
        const int by = y + y0;
        if (by < 0 || by >= bh || from >= to)
            continue;
        const Pixel* back = background.row(by) + x0;
        Pixel* out = layer.row(y);
        for (int x = from; x < to; ++x) {
            const Pixel b = back[x];
            if (is_white(b))
                continue;
            const Pixel l = out[x];
            if (is_white(l)) {
                out[x] = b | kPixelAlpha;
                continue;
            }
            out[x] = make_pixel(mix(pixel_r(b), pixel_r(l)), mix(pixel_g(b), pixel_g(l)), mix(pixel_b(b), pixel_b(l)));
        }
    }
}

void shade_bitmaps(int x0, int y0, const Bitmap& background, Bitmap& layer, double a)
{
    // The weight of the contents, and of the glass, for each red value of
    // the glass picture.
    std::array<double, 256> weight, keep;
    for (int r = 0; r < 256; ++r) {
        // Red values up to 165 give the full weight a, since 1.65 - 165 x 0.00392 is still above
        // 1; at 255 the factor is about 0.65.
        weight[static_cast<size_t>(r)] = a * std::min(1.0, (1.0 - r * 0.00392) + 0.65);
        keep[static_cast<size_t>(r)] = 1.0 - weight[static_cast<size_t>(r)];
    }
    const bool in_range = a >= 0 && a <= 1;
    const int bw = background.width(), bh = background.height();
    const int from = std::max(0, -x0), to = std::min(layer.width(), bw - x0);
    for (int y = 0; y < layer.height(); ++y) {
        const int by = y + y0;
        if (by < 0 || by >= bh || from >= to)
            continue;
        const Pixel* back = background.row(by) + x0;
        Pixel* out = layer.row(y);
        for (int x = from; x < to; ++x) {
            const Pixel b = back[x];
            const Pixel l = out[x];
            // White in the background is not passed over here as it is in blend_bitmaps: with a =
            // 1, black contents under white glass become 89, about 0.35 x 255.
            if (is_white(l)) {
                out[x] = b | kPixelAlpha;
                continue;
            }
            const double ws = weight[static_cast<size_t>(pixel_r(b))];
            const double kb = keep[static_cast<size_t>(pixel_r(b))];
            auto mix = [&](int shift) {
                const int v = static_cast<int>(kByte[(b >> shift) & 0xFF] * kb + kByte[(l >> shift) & 0xFF] * ws);
                return in_range ? v : std::clamp(v, 0, 255);
            };
            out[x] = make_pixel(mix(16), mix(8), mix(0));
        }
    }
}

void tint_bitmap(Bitmap& bmp, TColor colour, double f)
{
    // Each channel: the colour's part plus the pixel's, formed as the mix does.
    std::array<std::array<int, 256>, 3> table;
    const int c[3] = {color_r(colour), color_g(colour), color_b(colour)};
    for (size_t ch = 0; ch < 3; ++ch) {
        // For f = 0.5, a colour channel of 255 and a pixel channel of 100 give 127.5 + 50, cut to
        // 177. The clamp serves factors outside 0 .. 1.
        const double part = c[ch] * (1.0 - f);
        for (int v = 0; v < 256; ++v)
            table[ch][static_cast<size_t>(v)] = std::clamp(static_cast<int>(part + v * f), 0, 255);
    }
    for (int y = 0; y < bmp.height(); ++y) {
        Pixel* out = bmp.row(y);
        for (int x = 0; x < bmp.width(); ++x) {
            const Pixel p = out[x];
            if (is_white(p))
                continue;
            out[x] = make_pixel(table[0][static_cast<size_t>(pixel_r(p))], table[1][static_cast<size_t>(pixel_g(p))],
                                table[2][static_cast<size_t>(pixel_b(p))]);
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
    // Corners 0 and 3, and 1 and 2, lie opposite each other, so the larger extent of the two
    // diagonals is that of the bounding box: 11 x 11 turned by 45 degrees gives 14.14, rounded to
    // 14.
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
            // Walks the target and looks back for the source pixel, so the turning leaves no
            // holes. One pixel is taken unmixed, which keeps pure white pure and thus transparent.
            const int sx = to_int((x - cx) * ca + (y - cy) * sa + cx + 0.5) - ox;
            const int sy = to_int(-(x - cx) * sa + (y - cy) * ca + cy + 0.5) - oy;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                out[x] = src.row(sy)[sx] | kPixelAlpha;
        }
    }
}

} // namespace tesmora::lab
