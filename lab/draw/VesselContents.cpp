#include "lab/draw/VesselContents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lab/draw/PixelOps.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {

// The heap's shapes: an optional cap ellipse and an optional body rectangle,
// or the solid on a funnel's filter paper: the paper's cone up to a level,
// whose top edge is drawn darker.
struct Heap {
    bool cap = false, body = false;
    double cl = 0, ct = 0, cr = 0, cb = 0; // cap ellipse
    double bl = 0, bt = 0, br = 0, bb = 0; // body
    bool paper = false;
    std::array<QPoint, 4> cone{};          // top left, top right, tip right, tip left
    bool lump = false;                     // the cap ellipse alone, outlined all round
};

// The filter paper in a funnel's picture (W x H, the cone's apex at the
// centre): its tip 3.5 pixels above the centre, its top 1.8 pixels below the
// picture's top, 4.5 pixels in from the sides. A solid on it lines the cone
// from the tip up: the smallest amount shows in the lowest third, the
// funnel's whole capacity fills the paper.
Heap on_filter_paper(double S, double cap, int W, int H)
{
    Heap h;
    h.paper = true;
    const double tip = H / 2.0 - 3.5, top = 1.8, half_top = W / 2.0 - 4.5, half_tip = 0.9;
    const double share = std::min(1.0, 0.3 + 0.7 * std::cbrt(std::clamp(S / cap, 0.0, 1.0)));
    const double level = tip - (tip - top) * share;
    const double half = half_tip + (half_top - half_tip) * (tip - level) / (tip - top);
    const double cx = W / 2.0;
    h.cone = {QPoint(safe_trunc(cx - half), safe_trunc(level)),
              QPoint(safe_trunc(cx + half + 0.5), safe_trunc(level)),
              QPoint(safe_trunc(cx + half_tip + 0.5), safe_trunc(tip)),
              QPoint(safe_trunc(cx - half_tip), safe_trunc(tip))};
    return h;
}

// However little solid a vessel holds, its heap stands at least this many
// picture pixels high, so that a few granules or a pinch of powder show.
constexpr double kLeastHeap = 6;

Heap heap_of(const RONGQI& r, double S, int W, int H)
{
    Heap h;
    const double cap = r.capacity;
    const double s = S / cap;
    auto cube = [&] { return H - H * std::cbrt(std::clamp((cap - S) / cap, 0.0, 1.0)); };
    auto standing = [&](double hs, double bottom) {
        hs = std::max(hs, kLeastHeap);
        h.cap = h.body = true;
        h.cl = 0, h.ct = bottom - 2 - hs, h.cr = W, h.cb = bottom - hs + W / 2;
        h.bl = 0, h.bt = bottom - hs + W / 4, h.br = W, h.bb = bottom;
    };
    switch (r.kind) {
    case RQ_SG:
        if (r.variant == 0) {
            standing(s * H, H);
        } else if (r.variant == 45) {
            const double hs = std::max(s * H, kLeastHeap);
            h.cap = h.body = true;
            h.cl = hs - 8, h.ct = H - 5 - hs, h.cr = hs + 8, h.cb = H + 8 - hs;
            h.bl = 0, h.bt = H - hs, h.br = W, h.bb = H;
        } else if (r.variant == 97) {
            const double hs = std::max(s * W, kLeastHeap);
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
    case RQ_LD:
        if (r.filter_paper() == 1)
            return on_filter_paper(S, cap, W, H);
        standing(cube(), H - H / 2);
        break;
    case RQ_BLG: {
        const double hs = std::max(s * W, kLeastHeap);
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

// Where a liquid has a level surface across the picture, a solid lighter
// than it floats there: upright vessels, bottles and the trough. A tilted
// or lying tube, the U tube, a funnel and an inverted gas jar show every
// solid where their heap lies.
bool has_level_surface(const RONGQI& r)
{
    switch (r.kind) {
    case RQ_SG: return r.variant == 0;
    case RQ_SB:
    case RQ_ZXP:
    case RQ_YDSP:
    case RQ_PDSP:
    case RQ_ZFM:
    case RQ_GKP:
    case RQ_XKP:
    case RQ_SHUIC: return true;
    case RQ_JQP: return r.pour_state != 1;
    default: return false;
    }
}

// A floating lump is at least this many picture pixels wide, and half as
// high; a larger one takes about the share of the picture that the solid
// takes of the capacity, up to the picture's width less its walls.
constexpr double kLeastLump = 10;

// The lump of S ml floating on the liquid whose surface is row `surface`:
// a flat ellipse in the middle, two fifths of it above the surface, resting
// on the bottom when the liquid is too shallow for it.
Heap lump_of(const RONGQI& r, double S, int W, int H, int surface)
{
    Heap h;
    h.cap = h.lump = true;
    const double area = W * H * std::clamp(S / r.capacity, 0.0, 1.0);
    const double w = std::clamp(std::sqrt(8 * area / 3.14159265358979), kLeastLump, std::max(kLeastLump, W - 8.0));
    const double lh = w / 2;
    const double top = std::max(0.0, std::min(surface - 0.4 * lh, H - lh));
    h.cl = (W - w) / 2, h.cr = (W + w) / 2;
    h.ct = top, h.cb = top + lh;
    return h;
}

// Lays the heap's shapes over the picture: drawn black on a white scratch,
// textured with `guti` (beyond it black), tinted with `colour` (a white or
// pale one shaded grey-white) and outlined a shade darker.
void lay_solid(const Heap& h, TColor colour, Bitmap& pic, const Bitmap& guti, Bitmap& scratch)
{
    const int W = pic.width(), H = pic.height();
    scratch.set_size(W, H);
    scratch.fill(kWhite);
    Canvas& c = scratch.canvas();
    c.pen = {kBlack, 1, PenStyle::Solid};
    c.brush = {kBlack, BrushStyle::Solid};
    if (h.cap)
        c.ellipse(safe_trunc(h.cl), safe_trunc(h.ct), safe_trunc(h.cr), safe_trunc(h.cb));
    if (h.body)
        c.rectangle(safe_trunc(h.bl), safe_trunc(h.bt), safe_trunc(h.br), safe_trunc(h.bb));
    if (h.paper)
        c.polygon(h.cone);
    // The texture ORed in: white stays white, black takes the texture.
    const int tw = std::min(W, guti.width()), th = std::min(H, guti.height());
    for (int y = 0; y < th; ++y) {
        Pixel* row = scratch.row(y);
        const Pixel* tex = guti.row(y);
        for (int x = 0; x < tw; ++x)
            row[x] |= tex[x];
    }
    const TColor fill = shown_on_white(colour);
    tint_bitmap(scratch, fill, 0.15);
    const TColor d = scaled_color(fill, 3, 4);
    if (h.lump) {
        c.pen = {d, 1, PenStyle::Solid};
        c.brush.style = BrushStyle::Clear;
        c.ellipse(safe_trunc(h.cl), safe_trunc(h.ct), safe_trunc(h.cr), safe_trunc(h.cb));
    } else if (h.cap) {
        c.pen = {d, 1, PenStyle::Solid};
        const int mid = safe_trunc((h.ct + h.cb) / 2);
        c.arc(safe_trunc(h.cl), safe_trunc(h.ct), safe_trunc(h.cr), safe_trunc(h.cb), W, mid, 0, mid);
    }
    if (h.paper) {
        c.pen = {d, 1, PenStyle::Solid};
        c.move_to(h.cone[0].x(), h.cone[0].y());
        c.line_to(h.cone[1].x(), h.cone[1].y());
    }
    blend_bitmaps(0, 0, scratch, pic, 0.15);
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
    c.rectangle(0, safe_trunc(H - col.height), pic.width(), H - col.foot);
}

void cloud_rq_liquid(const Laboratory& lab, int i, Bitmap& pic)
{
    const RONGQI& r = lab.exp.myrq[i];
    LiquidCloud cloud;
    if (!liquid_cloud(lab, r, r.all_yeti_ml, cloud))
        return;
    double h = 0;
    int foot = 0;
    if (!liquid_column_height(r.kind, 0, 1, 1, h, foot))
        return; // a kind without a column
    const int W = pic.width(), H = pic.height();
    const int top = std::max(0, safe_trunc(H - r.liquid_h)), bottom = std::min(H, H - foot);
    const double a = cloud.share;
    const double cr = color_r(cloud.color) * a, cg = color_g(cloud.color) * a, cb = color_b(cloud.color) * a;
    auto ch = [](double v) { return std::clamp(static_cast<int>(v), 0, 254); }; // never the transparent white
    for (int y = top; y < bottom; ++y) {
        Pixel* row = pic.row(y);
        for (int x = 0; x < W; ++x) {
            // A fixed mottle of -8 .. +7 levels, from the pixel's place.
            uint32_t n = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            n ^= n >> 13;
            n *= 0x5bd1e995u;
            const double m = (static_cast<int>((n >> 15) & 15) - 8) * a;
            const Pixel p = row[x];
            row[x] = make_pixel(ch(pixel_r(p) * (1 - a) + cr + m), ch(pixel_g(p) * (1 - a) + cg + m),
                                ch(pixel_b(p) * (1 - a) + cb + m)) |
                     (p & kPixelAlpha);
        }
    }
}

void outline_rq_liquid(const Laboratory& lab, int i, Bitmap& pic)
{
    const RONGQI& r = lab.exp.myrq[i];
    double h = 0;
    int foot = 0;
    if (!liquid_column_height(r.kind, 0, 1, 1, h, foot))
        return; // a kind without a column
    Canvas& c = pic.canvas();
    c.pen = {liquid_outline(r.liquid_color), 1, PenStyle::Solid};
    c.brush.style = BrushStyle::Clear;
    const int H = pic.height();
    c.rectangle(0, safe_trunc(H - r.liquid_h), pic.width(), H);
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
    c.rectangle(0, 0, pic.width(), safe_trunc(pic.height() - r.liquid_h));
}

void draw_rq_solid(const Laboratory& lab, int i, Bitmap& pic, const Bitmap& guti, Bitmap& scratch)
{
    const RONGQI& r = lab.exp.myrq[i];
    double density = 0;
    const bool level = r.liquid_h > 1.0 && has_level_surface(r) && liquid_density(lab, r, density);
    const SolidLayerParts parts = solid_layer_parts(lab, i, level ? density : 0.0);
    if (!(parts.on_bottom || parts.afloat) || !(r.capacity > 0))
        return;
    const int W = pic.width(), H = pic.height();
    if (parts.on_bottom) {
        const Heap h = heap_of(r, std::min(parts.bottom.volume, r.capacity), W, H);
        // A kind without shapes keeps its picture as it is.
        if (h.cap || h.body || h.paper)
            lay_solid(h, parts.bottom.fill, pic, guti, scratch);
    }
    if (parts.afloat)
        lay_solid(lump_of(r, parts.surface.volume, W, H, safe_trunc(H - r.liquid_h)), parts.surface.fill, pic, guti,
                  scratch);
}

bool gas_from_floating_lump(const Laboratory& lab, int i, int W, int H, LumpSpan& out)
{
    const RONGQI& r = lab.exp.myrq[i];
    double density = 0;
    if (!(r.liquid_h > 1.0) || !has_level_surface(r) || !liquid_density(lab, r, density) || !(r.capacity > 0))
        return false;
    const SolidLayerParts parts = solid_layer_parts(lab, i, density);
    if (!parts.afloat)
        return false;
    auto floating = [&](const std::string& name) {
        if (get_yp_state(name) != "(固体)")
            return false;
        const int k = find_rq_yp(r, name), y = find_yp(lab.lib, name);
        return k >= 0 && y >= 0 && r.yp_mol[static_cast<size_t>(k)] > 1e-10 && lab.lib.allyp[y].density > 0 &&
               lab.lib.allyp[y].density < density;
    };
    bool source = false;
    for (int e = 0; e < r.fcs_count && e < kRqFcsMax && !source; ++e) {
        const FANGCHENGSHI& f = r.fcs[static_cast<size_t>(e)];
        bool gas = false;
        for (int p = 0; p < f.scw_count && p < kFcsSideMax; ++p)
            gas = gas || get_yp_state(f.scw[static_cast<size_t>(p)]) == "(气体)";
        for (int j = 0; gas && j < f.fyw_count && j < kFcsSideMax && !source; ++j)
            source = floating(f.fyw[static_cast<size_t>(j)]);
    }
    if (!source)
        return false;
    const Heap h = lump_of(r, parts.surface.volume, W, H, safe_trunc(H - r.liquid_h));
    out = {safe_trunc(h.cl), safe_trunc(h.cr), safe_trunc(h.cb)};
    return true;
}

} // namespace tesmora::lab
