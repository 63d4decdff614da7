#include "lab/draw/VesselContents.h"

#include <algorithm>
#include <cmath>

#include "lab/draw/PixelOps.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {

int tr(double v) { return safe_trunc(v); }

TColor outline_of(TColor c)
{
    return rgb(6 * color_r(c) / 7, 6 * color_g(c) / 7, 6 * color_b(c) / 7);
}

// The heap's shapes: an optional cap ellipse and an optional body rectangle.
struct Heap {
    bool cap = false, body = false;
    double cl = 0, ct = 0, cr = 0, cb = 0; // cap ellipse
    double bl = 0, bt = 0, br = 0, bb = 0; // body
};

Heap heap_of(const RONGQI& r, double S, int W, int H)
{
    Heap h;
    const double cap = r.capacity;
    const double s = S / cap;
    auto cube = [&] { return H - H * std::cbrt(std::clamp((cap - S) / cap, 0.0, 1.0)); };
    auto standing = [&](double hs, double bottom) {
        h.cap = h.body = true;
        h.cl = 0, h.ct = bottom - 2 - hs, h.cr = W, h.cb = bottom - hs + W / 2;
        h.bl = 0, h.bt = bottom - hs + W / 4, h.br = W, h.bb = bottom;
    };
    switch (r.kind) {
    case RQ_SG:
        if (r.variant == 0) {
            standing(s * H, H);
        } else if (r.variant == 45) {
            const double hs = s * H;
            h.cap = h.body = true;
            h.cl = hs - 8, h.ct = H - 5 - hs, h.cr = hs + 8, h.cb = H + 8 - hs;
            h.bl = 0, h.bt = H - hs, h.br = W, h.bb = H;
        } else if (r.variant == 97) {
            const double hs = s * W;
            h.cap = true;
            h.cl = 5 - 0.1 * hs, h.ct = 11 - 0.2 * hs, h.cr = 2 * hs + 5, h.cb = H + 24 - 0.4 * hs;
        }
        break;
    case RQ_SB:
    case RQ_JQP:
    case RQ_ZFM:
    case RQ_GKP:
    case RQ_XKP: standing(s * H, H); break;
    case RQ_ZXP:
    case RQ_YDSP:
    case RQ_PDSP: standing(cube(), H); break;
    case RQ_LD: standing(cube(), H - H / 2); break;
    case RQ_BLG: {
        const double hs = s * W;
        h.cap = true;
        h.cl = W / 2 - hs, h.ct = H - 4 - 0.5 * hs, h.cr = W / 2 + hs, h.cb = H - 3 + 1.5 * hs;
        break;
    }
    case RQ_UXG:
        h.body = true;
        h.bl = 0, h.bt = 3, h.br = W, h.bb = H;
        break;
    default: break;
    }
    return h;
}

} // namespace

void draw_rq_liquid(Laboratory& lab, int i, Bitmap& pic)
{
    const LiquidColumn col = liquid_column(lab, i);
    store_liquid_column(lab, i, col);
    if (!col.has_liquid || !col.has_column)
        return;
    Canvas& c = pic.canvas();
    c.pen = {col.outline, 1, PenStyle::Solid};
    c.brush = {col.fill, BrushStyle::Solid};
    const int H = pic.height();
    c.rectangle(0, tr(H - col.height), pic.width(), H - col.foot);
}

void outline_rq_liquid(const Laboratory& lab, int i, Bitmap& pic)
{
    const RONGQI& r = lab.exp.myrq[i];
    double h = 0;
    int foot = 0;
    if (!liquid_column_height(r.kind, 0, 1, 1, h, foot))
        return; // a kind without a column
    Canvas& c = pic.canvas();
    c.pen = {outline_of(r.liquid_color), 1, PenStyle::Solid};
    c.brush.style = BrushStyle::Clear;
    const int H = pic.height();
    c.rectangle(0, tr(H - r.liquid_h), pic.width(), H);
}

void draw_rq_gas(const Laboratory& lab, int i, Bitmap& pic)
{
    TColor tint = kWhite;
    if (!gas_tint(lab, i, tint))
        return;
    const RONGQI& r = lab.exp.myrq[i];
    Canvas& c = pic.canvas();
    c.pen = {tint, 1, PenStyle::Solid};
    c.brush = {tint, BrushStyle::Solid};
    c.rectangle(0, 0, pic.width(), tr(pic.height() - r.liquid_h));
}

void draw_rq_solid(const Laboratory& lab, int i, Bitmap& pic, const Bitmap& guti, Bitmap& scratch)
{
    SolidLayerAmount a;
    if (!solid_layer_amount(lab, i, a))
        return;
    const RONGQI& r = lab.exp.myrq[i];
    if (!(r.capacity > 0))
        return;
    const int W = pic.width(), H = pic.height();
    const double S = std::min(a.volume, r.capacity);
    const Heap h = heap_of(r, S, W, H);
    if (!h.cap && !h.body)
        return; // a white scratch would leave the picture as it is

    scratch.set_size(W, H);
    scratch.fill(kWhite);
    Canvas& c = scratch.canvas();
    c.pen = {kBlack, 1, PenStyle::Solid};
    c.brush = {kBlack, BrushStyle::Solid};
    if (h.cap)
        c.ellipse(tr(h.cl), tr(h.ct), tr(h.cr), tr(h.cb));
    if (h.body)
        c.rectangle(tr(h.bl), tr(h.bt), tr(h.br), tr(h.bb));
    // The texture ORed in: white stays white, black takes the texture.
    const int tw = std::min(W, guti.width()), th = std::min(H, guti.height());
    for (int y = 0; y < th; ++y) {
        Pixel* row = scratch.row(y);
        const Pixel* tex = guti.row(y);
        for (int x = 0; x < tw; ++x)
            row[x] |= tex[x];
    }
    tint_bitmap(scratch, a.fill, 0.15);
    if (h.cap) {
        const TColor d = rgb(3 * color_r(a.fill) / 4, 3 * color_g(a.fill) / 4, 3 * color_b(a.fill) / 4);
        c.pen = {d, 1, PenStyle::Solid};
        const int mid = tr((h.ct + h.cb) / 2);
        c.arc(tr(h.cl), tr(h.ct), tr(h.cr), tr(h.cb), W, mid, 0, mid);
    }
    blend_bitmaps(0, 0, scratch, pic, 0.15);
}

} // namespace tesmora::lab
