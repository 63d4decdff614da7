/*
 * Draws glass tubes as pairs of thin walls. draw_dg_line handles exactly level and upright
 * segments with the pen, and for a slanted one works out a parallel second wall, passes both walls
 * to draw_aa_line and closes the ends with pen lines. draw_aa_line steps along the longer axis one
 * pixel at a time and splits each step between two neighbouring pixels through AaPainter, which
 * takes its colours from a Ramp built for that line. Pixels are overwritten, not accumulated, so
 * where strokes meet the later one wins.
 */
#include "lab/draw/TubeLines.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace tesmora::lab {

namespace {

// A coordinate as the canvas takes it: truncated toward zero, non-finite
// values 0, kept within the int range.
int trunc_int(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The 256 colours from the line colour (entry 0) to the line colour raised
// by 100 in each channel (entry 255).
struct Ramp {
    std::array<std::array<int, 3>, 256> entry;

    explicit Ramp(TColor c)
    {
        const int base[3] = {color_r(c), color_g(c), color_b(c)};
        for (int ch = 0; ch < 3; ++ch) {
            // A channel above 155 cannot rise by the full 100: from 200 it stops at 255, and the
            // 256 entries spread over 55 levels.
            int light = std::min(base[ch] + 100, 255);
            float step = static_cast<float>(light - base[ch]) * (1.0f / 255.0f);
            for (int i = 0; i < 256; ++i)
                entry[static_cast<size_t>(i)][static_cast<size_t>(ch)] =
                    static_cast<int>(static_cast<float>(base[ch]) + static_cast<float>(i) * step);
        }
    }
};

struct AaPainter {
    Canvas& canvas;
    Ramp ramp;

    // One pixel of coverage w in the ramp colour of entry `index`, mixed with
    // the white under it.
    void shade(int x, int y, float w, float index) const
    {
        // Truncation gives negative coordinates a negative fraction, which pushes the index out of
        // the table: f = -0.25 gives 318.75, held to 255.
        int i = std::clamp(trunc_int(index), 0, 255);
        double a = w + 0.1;
        // Full coverage comes to 1.1 and is set to 0.9, so a tenth of white remains: a channel of
        // 0 is written as 25. Zero coverage still leaves a tint of one tenth.
        if (a > 1.0)
            a = 0.9;
        const auto& e = ramp.entry[static_cast<size_t>(i)];
        auto mix = [a](int ch) { return std::clamp(trunc_int((1 - a) * 255 + ch * a), 0, 255); };
        canvas.set_pixel(x, y, rgb(mix(e[0]), mix(e[1]), mix(e[2])));
    }
    // More coverage picks a lower entry, nearer the line colour itself.
    void shade(int x, int y, float w) const { shade(x, y, w, 255 - 255 * w); }

    // An end point spread over four pixels.
    void end_point(float X, float Y) const
    {
        const float fx = X - std::trunc(X), fy = Y - std::trunc(Y);
        const int tx = trunc_int(X), ty = trunc_int(Y);
        // Rounded and truncated pixels differ only from a fraction of one half up: 3.75 gives 4
        // and 3, but 3.25 gives 3 twice. The calls below then hit the same pixel and the last one
        // decides it.
        const int hx = trunc_int(X + 0.5), hy = trunc_int(Y + 0.5);
        shade(tx, hy, fy * fx);
        shade(tx, ty, (1 - fy) * fx);
        shade(hx, hy, (1 - fy) * (1 - fx));
        shade(hx, ty, fy * (1 - fx));
    }
};

void draw_plain_line(Canvas& canvas, double x1, double y1, double x2, double y2)
{
    canvas.move_to(trunc_int(x1), trunc_int(y1));
    canvas.line_to(trunc_int(x2), trunc_int(y2));
}

} // namespace

void draw_aa_line(Canvas& canvas, float x1, float y1, float x2, float y2, TColor colour)
{
    const float w = static_cast<float>(canvas.width()), h = static_cast<float>(canvas.height());
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 > w && x2 > w) || (y1 > h && y2 > h))
        return;
    // This branch also takes zero-length lines and keeps both differences at 0.5 or more for the
    // divisions below.
    if (std::fabs(x1 - x2) < 0.5f || std::fabs(y1 - y2) < 0.5f) {
        TColor old = canvas.pen.color;
        canvas.pen.color = colour;
        draw_plain_line(canvas, x1, y1, x2, y2);
        canvas.pen.color = old;
        return;
    }
    AaPainter p{canvas, Ramp(colour)};
    const float k = std::fabs(y2 - y1) / std::fabs(x2 - x1);
    p.end_point(x1, y1);
    p.end_point(x2, y2);
    // Stepping along the longer axis leaves no gaps. From (0, 0) to (4, 2), g is 0.5; at x = 1, y
    // is 0.5, and rows 1 and 0 get half each.
    if (k <= 1) {
        const float n = std::fabs(x2 - x1);
        const float g = (y2 - y1) / n;
        for (int i = 1; static_cast<float>(i) < n; ++i) {
            const float x = x2 > x1 ? x1 + static_cast<float>(i) : x1 - static_cast<float>(i);
            const float y = y1 + static_cast<float>(i) * g;
            const float f = y - std::trunc(y);
            p.shade(trunc_int(x), trunc_int(y + 1), f, 255 - 255 * f);
            p.shade(trunc_int(x), trunc_int(y), 1 - f, 255 * f);
        }
    } else {
        const float n = std::fabs(y2 - y1);
        // The sign of g comes from x alone, since i counts rows from end 1 whether the line goes
        // up or down. From (10, 0) to (8, 4), g is -2, so the first row has x = 9.5 and shades
        // columns 9 and 8.
        const float g = std::fabs(y2 - y1) / (x2 - x1);
        for (int i = 1; static_cast<float>(i) <= n; ++i) {
            const float y = y2 > y1 ? y1 + static_cast<float>(i) : y1 - static_cast<float>(i);
            const float x = x1 + static_cast<float>(i) / g;
            const float f = x - std::trunc(x);
            p.shade(trunc_int(x), trunc_int(y), f, 255 - 255 * f);
            p.shade(trunc_int(x - 1), trunc_int(y), 1 - f, 255 * f);
        }
    }
}

void draw_dg_line(int w, Canvas& canvas, float x1, float y1, float x2, float y2, TColor colour)
{
    if (w <= 1) {
        draw_aa_line(canvas, x1, y1, x2, y2, colour);
        return;
    }
    const TColor old = canvas.pen.color;
    const float W = static_cast<float>(w);
    // The test is exact: a segment even slightly off level goes on to the slanted case. This and
    // the next test keep both differences below from being zero.
    if (y1 == y2) {
        canvas.pen.color = colour;
        draw_plain_line(canvas, x1, y1, x2, y2);
        draw_plain_line(canvas, x1, y1 + W, x2, y2 + W);
        draw_plain_line(canvas, x1, y1, x1, y1 + W);
        draw_plain_line(canvas, x2, y2, x2, y2 + W);
        canvas.pen.color = old;
        return;
    }
    if (x1 == x2) {
        canvas.pen.color = colour;
        draw_plain_line(canvas, x1, y1, x2, y2);
        draw_plain_line(canvas, x1 + W, y1, x2 + W, y2);
        draw_plain_line(canvas, x1, y1, x1 + W, y1);
        draw_plain_line(canvas, x2, y2, x2 + W, y2);
        canvas.pen.color = old;
        return;
    }
    // The second wall: the segment moved across by the wall distance, by the
    // direction from end 1 to end 2.
    const double theta = std::atan(1 / (std::fabs(y1 - y2) / std::fabs(x1 - x2)));
    const double c = w * std::cos(theta), s = w * std::sin(theta);
    double dx, dy;
    // The signs keep the shift square to the segment in each direction: (3, -4) goes with (-4,
    // -3). For a segment falling to the right, swapping its ends puts the second wall on the other
    // side; for one rising to the right it stays on the same side.
    if (y2 < y1 && x2 > x1) {
        dx = -c;
        dy = -s;
    } else if (y2 < y1 && x2 < x1) {
        dx = -c;
        dy = s + 0.5;
    } else if (y2 > y1 && x2 > x1) {
        dx = c + 0.5;
        dy = -s;
    } else {
        dx = -c;
        dy = -s;
    }
    const float px1 = static_cast<float>(x1 + dx), py1 = static_cast<float>(y1 + dy);
    const float px2 = static_cast<float>(x2 + dx), py2 = static_cast<float>(y2 + dy);
    draw_aa_line(canvas, x1, y1, x2, y2, colour);
    draw_aa_line(canvas, px1, py1, px2, py2, colour);
    // The pen colour is needed only for the two end lines, as draw_aa_line sets and restores its
    // own.
    canvas.pen.color = colour;
    draw_plain_line(canvas, x1, y1, px1, py1);
    draw_plain_line(canvas, px2, py2, x2, y2);
    canvas.pen.color = old;
}

} // namespace tesmora::lab
