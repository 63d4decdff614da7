/*
 * Keeps a vessel's precipitate as two bitmaps and attaches the drawing handle and particle systems
 * to the object. The settled colour and the rectangle live in the TDeposit, so the setters update
 * it first and then make the layers follow. In a repaint set_color has to refill A before
 * draw_grains, which stamps the live grains on A without clearing it, mixes their colour into B
 * and puts B alone on the canvas. B therefore carries the history from one repaint to the next,
 * while draw_specks leaves both layers untouched.
 */
#include "lab/draw/RqDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tesmora::lab {

namespace {

void take_colour(Bitmap& layer, TColor c)
{
    layer.canvas().pen.color = c;
    layer.canvas().pen.width = 1;
    layer.canvas().brush = {c, BrushStyle::Solid};
}

int trunc_float(float v)
{
    // Casting a float outside the int range is undefined, so a far-off coordinate is pulled within
    // a million pixels first.
    return static_cast<int>(std::clamp(v, -1e6f, 1e6f));
}

// A pale grain (every channel 200 or more) gets a shaded rim, so that a
// white precipitate shows in a pale liquid on a white bench.
TColor grain_rim(TColor c)
{
    // One channel below 200 is enough to get c back unchanged; draw_specks compares the result
    // with the grain's colour to tell pale grains from the others.
    if (color_r(c) < 200 || color_g(c) < 200 || color_b(c) < 200)
        return c;
    return scaled_color(c, 7, 10);
}

} // namespace

void DepositLayers::reset(const TDeposit& d)
{
    for (Bitmap* layer : {&a, &b}) {
        take_colour(*layer, kBlack);
        // Going through an empty size drops the old pixels; a direct resize would keep those at
        // the top left in the new deposit.
        layer->set_size(0, 0);
        layer->set_size(d.layer_width(), d.layer_height());
    }
}

void DepositLayers::set_color(TDeposit& d, TColor c, int run_state)
{
    d.set_color(c);
    take_colour(a, c);
    a.fill(c);
    take_colour(b, c);
    // During a run B keeps what has settled; its pixels still in the old liquid colour are changed
    // by the next draw_grains.
    if (run_state == kStopped)
        b.fill(c);
}

void DepositLayers::set_rect(TDeposit& d, const LabRect& r, int run_state)
{
    d.set_rect(r);
    const TColor s = d.settled();
    for (Bitmap* layer : {&a, &b}) {
        // The brush must hold S before the resize, because the pixels gained by a larger size take
        // its colour.
        take_colour(*layer, s);
        layer->set_size(d.layer_width(), d.layer_height());
        if (run_state == kStopped)
            layer->fill(s);
    }
}

void DepositLayers::draw_grains(TDeposit& d, Canvas& canvas, int run_state, int steps)
{
    const int W = a.width(), H = a.height();
    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    auto near_layer = [&](const Grain& g) { return g.x - 7 < fw && g.y - 4 < fh && g.x + 7 > 0 && g.y - 4 > 0; };

    // The grains into A: a small ellipse each, then a 1 x 2 dot each in the
    // colour of the last live grain.
    Canvas& ca = a.canvas();
    for (const Grain& g : d.grains()) {
        if (!(g.life > 0))
            continue;
        take_colour(a, g.color);
        // take_colour sets pen and brush alike, so the rim goes to the pen afterwards and only the
        // outline is shaded.
        ca.pen.color = grain_rim(g.color);
        if (near_layer(g))
            ca.ellipse(trunc_float(g.x - g.size), trunc_float(g.y - g.size * 0.5f), trunc_float(g.x + g.size),
                       trunc_float(g.y + g.size * 0.5f));
    }
    for (const Grain& g : d.grains())
        if (g.life > 0 && near_layer(g))
            ca.rectangle(trunc_float(g.x), trunc_float(g.y), trunc_float(g.x + 1), trunc_float(g.y + 2));

    // B takes on the grains' colour where A shows one, from the mean of the
    // pixel's eight neighbours in A; where A shows S, B follows a change of
    // the liquid colour if it still shows the old one.
    const int w = std::min(W, b.width()), h = std::min(H, b.height());
    const Pixel s = to_pixel(d.settled()), p = to_pixel(d.previous());
    const bool liquid_changed = !same_rgb(s, p);
    for (int y = 1; y <= h - 1; ++y) {
        const Pixel* above = a.row(y - 1);
        const Pixel* here = a.row(y);
        // The bottom row has no row below it and uses itself instead, so grains can still settle
        // there.
        const Pixel* below = a.row(y + 1 < H ? y + 1 : y);
        Pixel* settled = b.row(y);
        for (int x = 1; x <= w - 2; ++x) {
            if (same_rgb(here[x], s)) {
                // Only pixels that still show the exact old liquid colour change; those already
                // tinted by grains keep their tint.
                if (liquid_changed && same_rgb(settled[x], p))
                    settled[x] = s;
                continue;
            }
            int sum[3] = {0, 0, 0};
            for (Pixel n : {above[x - 1], above[x], above[x + 1], here[x - 1], here[x + 1], below[x - 1], below[x],
                            below[x + 1]}) {
                sum[0] += pixel_r(n);
                sum[1] += pixel_g(n);
                sum[2] += pixel_b(n);
            }
            // The mean is taken from A, which this loop never writes, so the order of pixels does
            // not matter. Five neighbours at 240 and three at 0 give 1200 / 8 = 150.
            mix_color_steps(settled[x], make_pixel(sum[0] / 8, sum[1] / 8, sum[2] / 8), run_state, steps);
        }
    }
    d.settle_drawn();
    canvas.draw(d.rect().left, d.rect().top, b);
}

void DepositLayers::draw_specks(const TDeposit& d, Canvas& canvas) const
{
    const float fw = static_cast<float>(b.width()), fh = static_cast<float>(b.height());
    const int left = d.rect().left, top = d.rect().top;
    for (const Grain& g : d.grains()) {
        // The whole 2 x 2 speck stays inside a one-pixel border: at width 10, x is below 8, so it
        // covers columns 7 and 8 at most. The negated tests also reject NaN.
        if (!(g.life > 0) || !(g.x >= 1 && g.x < fw - 2 && g.y >= 1 && g.y < fh - 2))
            continue;
        // Lit at the top left, in shade below and to the right.
        const TColor rim = grain_rim(g.color);
        const TColor shade = rim == g.color ? scaled_color(g.color, 4, 5) : rim;
        const int x = left + trunc_float(g.x), y = top + trunc_float(g.y);
        canvas.set_pixel(x, y, g.color);
        canvas.set_pixel(x + 1, y, shade);
        canvas.set_pixel(x, y + 1, shade);
        canvas.set_pixel(x + 1, y + 1, scaled_color(shade, 4, 5));
    }
}

void DepositLayers::blend_settled(const TDeposit& d, double r)
{
    const TColor s = d.settled();
    const double sr = color_r(s) * (1 - r), sg = color_g(s) * (1 - r), sb = color_b(s) * (1 - r);
    auto pull = [r](int ch, double towards) {
        // With r = 0.5, a channel of 100 and S at 200 give 50 + 0.5 + 100 + 0.5, which is 151.
        return std::clamp(static_cast<int>(ch * r + 0.5 + towards + 0.5), 0, 255);
    };
    for (int y = 1; y <= b.height() - 2; ++y) {
        Pixel* row = b.row(y);
        for (int x = 1; x <= b.width() - 2; ++x) {
            const Pixel px = row[x];
            row[x] = make_pixel(pull(pixel_r(px), sr), pull(pixel_g(px), sg), pull(pixel_b(px), sb));
        }
    }
}

RqDrawing* rq_drawing(RONGQI& r)
{
    // The cast gives null both for an object without pictures and for pictures of another class.
    return dynamic_cast<RqDrawing*>(r.pics.get());
}

const RqDrawing* rq_drawing(const RONGQI& r)
{
    return dynamic_cast<const RqDrawing*>(r.pics.get());
}

RqDrawing& ensure_rq_drawing(RONGQI& r)
{
    if (RqDrawing* d = rq_drawing(r))
        return *d;
    auto made = std::make_unique<RqDrawing>();
    RqDrawing& ref = *made;
    // Ownership moves but the heap object stays where it is, so the reference taken above remains
    // valid. Pictures of another class would be replaced here.
    r.pics.reset(std::move(made));
    return ref;
}

void make_rq_particles(RONGQI& r, int w, int h, TColor buble_color)
{
    if (!is_open_vessel(r.kind))
        r.rq_deposit.reset();
    if (!has_bubbles(r.kind)) {
        r.rq_buble.reset();
        return;
    }
    const LabRect bounds{0, 0, w, h};
    r.rq_buble.reset(std::make_unique<TBuble>(bounds, buble_color));
    // A kind with bubbles that is not an open vessel ends here with bubbles alone.
    if (!is_open_vessel(r.kind))
        return;
    r.rq_deposit.reset(std::make_unique<TDeposit>(bounds));
    // The layers read their size from the deposit, so it has to exist first.
    ensure_rq_drawing(r).deposit.reset(*r.rq_deposit);
}

} // namespace tesmora::lab
