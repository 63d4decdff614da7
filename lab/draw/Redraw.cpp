/*
 * Paints the whole workbench into one bitmap, back to front, and moves the grains and bubbles
 * shown in the vessels. redraw fixes the order of the layers; a vessel is first built up in a
 * scratch picture (contents, then mask and glass), mixed half and half with the bench already
 * drawn below it, and placed. Painting also changes the experiment: it writes thermometer
 * readings, label widths, clamp angles, stream phases and the accounts of solid and gas still to
 * be shown. keep_up brings those accounts forward without painting, through the same
 * feed_precipitate and feed_bubbles.
 */
#include "lab/draw/Redraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "lab/draw/BenchState.h"
#include "lab/draw/BlockPicture.h"
#include "lab/draw/ChemText.h"
#include "lab/draw/CurvePictures.h"
#include "lab/draw/Fonts.h"
#include "lab/draw/ParticleDraw.h"
#include "lab/draw/PixelOps.h"
#include "lab/draw/RqDrawing.h"
#include "lab/draw/TubeLines.h"
#include "lab/draw/VesselContents.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/GasPaths.h"
#include "lab/sim/Heating.h"
#include "lab/sim/Random.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SafeTrunc.h"
#include "lab/sim/SolidLayer.h"
#include "lab/sim/Thermometers.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

// Bubbles of gas formed in a liquid: those owed beyond kBubleBacklog are
// not shown (a burst fizzes for a while, not for minutes). While gas forms
// a batch of them may rise at once; those still owed once it has formed
// rise at kBublesPerSecond of simulated time, however many steps a second
// make it, so that a burst fizzes for up to two seconds. A gas forming at
// kVisibleGasRate mol per second or faster shows at least
// kLeastBublesPerSecond bubbles a second of simulated time (one a picture
// without a step time); beyond that its bubbles follow how fast it forms,
// however many steps a second make it, so that a slow gas fizzes slowly.
// At most kBubleBatch come at once.
constexpr double kBubleBacklog = 300;
constexpr double kBublesPerSecond = 150;
constexpr double kVisibleGasRate = 1e-6;
constexpr double kLeastBublesPerSecond = 5;
constexpr int kBubleBatch = 10;
// Bubbles rise this many pixels a second of simulated time, however many
// steps and pictures a second make it: the program steps every few
// milliseconds, and a bubble moved a pixel a step would cross a test
// tube's few millilitres between two pictures. A picture without a step
// time moves them one pixel.
constexpr double kBubbleRisePerSecond = 50;

constexpr TColor kRed = rgb(255, 0, 0);

int tr(double v) { return safe_trunc(v); }

// Zooms within 0.01 of 1 count as 1 and draw pictures pixel for pixel, so this test also decides
// which of two sets of coordinate formulas is used below.
bool scaled(double z) { return std::fabs(z - 1) >= 0.01; }

RqDrawing* drawing_of(RONGQI& r) { return rq_drawing(r); }

// Null when there is no drawing, no picture or an empty one; callers that need a size then fall
// back on pic_w and pic_h. The drawing keeps ownership.
const Bitmap* working_picture(RONGQI& r)
{
    RqDrawing* d = drawing_of(r);
    return d && d->pic && !d->pic->empty() ? d->pic.get() : nullptr;
}

// Leaves the canvas with a pen 1 wide and a clear brush, so code that fills something afterwards
// has to set its brush again. The pen style is taken as it stands.
void hollow_frame(Canvas& c, TColor colour, int l, int t, int r, int b)
{
    c.pen.color = colour;
    c.pen.width = 1;
    c.brush.style = BrushStyle::Clear;
    c.rectangle(l, t, r, b);
}

void line(Canvas& c, int x0, int y0, int x1, int y1)
{
    c.move_to(x0, y0);
    c.line_to(x1, y1);
}

} // namespace

LabFont thermometer_font()
{
    LabFont f = default_canvas_font();
    f.color = kNavy;
    return f;
}

LabFont handle_caption_font()
{
    return LabFont{}; // 宋体, GB2312, navy, height -14
}

LabFont curve_label_font()
{
    LabFont f;
    f.charset = 0;
    f.color = kNavy;
    f.name = "Arial";
    f.style = kFontBold;
    set_font_height(f, -12);
    return f;
}

// Kept by the painter from one repaint to the next. The pooled pictures still hold what was last
// drawn in them, so each user has to clear or overwrite its own, and two users asking one pool for
// the same size get the same bitmap.
struct BenchPainter::Scratch {
    Bitmap clamp;      // a turned or transposed clamp
    FlameFlicker flicker;
    QtTextMeasurer qt_measurer;

    // Scratch pictures by size: a vessel's working picture, the workbench
    // under it and the heap of its undissolved solid; a handful of picture
    // sizes, each made once.
    Bitmap& back(int w, int h) { return sized(backs, w, h); }
    Bitmap& solid(int w, int h) { return sized(solids, w, h); }
    Bitmap& work(int w, int h) { return sized(works, w, h); }
    // The scaled copy of a picture of w x h (zoom_bmp), kept by that size
    // so that it keeps its scaled size from one repaint to the next.
    Bitmap& zoom_bmp(int w, int h)
    {
        Bitmap& b = sized(zooms, w, h);
        b.transparent = true;
        b.transparent_color = kWhite;
        return b;
    }


private:
    // The reference stays good until a later call clears the pool, which happens when a new size
    // is asked for while 65 are kept. Inserting alone does not move the entries of a
    // std::unordered_map.
    static Bitmap& sized(std::unordered_map<uint64_t, Bitmap>& pool, int w, int h)
    {
        // Width in the upper 32 bits, height in the lower: 3 x 5 gives 0x300000005. The step
        // through uint32_t keeps a negative height from spreading its sign over the width.
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32) | static_cast<uint32_t>(h);
        auto it = pool.find(key);
        if (it == pool.end()) {
            if (pool.size() > 64)
                pool.clear(); // pictures of many sizes (picture objects): start again
            it = pool.emplace(key, Bitmap(std::max(w, 0), std::max(h, 0))).first;
        }
        return it->second;
    }
    std::unordered_map<uint64_t, Bitmap> backs, solids, works, zooms;
};

// Keeps pointers only: laboratory, canvas and view have to outlive the painter.
BenchPainter::BenchPainter(Laboratory& lab, Bitmap& canvas, const BenchView& view)
    : lab_(&lab), canvas_(&canvas), view_(&view), scratch_(std::make_unique<Scratch>())
{
    measurer_ = &scratch_->qt_measurer;
}

// Defined here because std::unique_ptr needs the complete type Scratch to destroy it.
BenchPainter::~BenchPainter() = default;

// The textures are borrowed, not copied. Null is allowed: the code that uses them puts an empty
// bitmap in its place.
void BenchPainter::set_textures(const Bitmap* guti, const Bitmap* wood)
{
    guti_ = guti;
    wood_ = wood;
}

void BenchPainter::set_measurer(TextMeasurer* m)
{
    measurer_ = m ? m : &scratch_->qt_measurer;
}

// The returned function holds this painter's address, so it must not be called after the painter
// is gone. A call for another laboratory does nothing.
std::function<void(Laboratory&)> BenchPainter::write_back_hook()
{
    return [this](Laboratory& lab) {
        if (&lab == lab_)
            redraw();
    };
}

// --- Filters and placement --------------------------------------------------

bool BenchPainter::rq_passes(int i) const
{
    if (view_->mouse_held == 0)
        return true;
    // An index outside the mark table counts as unmarked. The two settings complement each other:
    // with 1 the unmarked vessels are drawn, otherwise the marked ones, so a vessel belongs to
    // exactly one of the two passes of a drag.
    const bool marked = i >= 0 && i < kMaxRq && view_->drag_mark_rq[static_cast<size_t>(i)] != 0;
    return view_->drag_pass_rq == 1 ? !marked : marked;
}

bool BenchPainter::dg_passes(int j) const
{
    if (view_->mouse_held == 0)
        return true;
    const bool marked = j >= 0 && j < kMaxDg && view_->drag_mark_dg[static_cast<size_t>(j)] != 0;
    return view_->drag_pass_dg == 1 ? !marked : marked;
}

// Only the selected kind is filtered, and only while the mouse is held; slots of other kinds are
// drawn in either pass, unlike vessels and tubes, which are sorted by their marks.
bool BenchPainter::slot_passes(int kind, uint8_t pass, int i) const
{
    const Experiment& exp = lab_->exp;
    if (view_->mouse_held != 1 || exp.sel_kind != kind)
        return true;
    if (pass == 1)
        return exp.sel_index != i;
    return exp.sel_index == i;
}

// Centres the picture on (x, y). At zoom 1.5 a picture of 100 x 60 at (200, 150) becomes 150 x 90
// with its corner at (125, 105). When zoom_bitmap refuses the factor, zb is left as it was and the
// unscaled picture is drawn instead.
void BenchPainter::place(const Bitmap& pic, int x, int y)
{
    const double z = lab_->exp.zoom;
    Canvas& c = canvas_->canvas();
    if (scaled(z)) {
        Bitmap& zb = scratch_->zoom_bmp(pic.width(), pic.height());
        if (zoom_bitmap(pic, zb, static_cast<float>(z)) == 0) {
            c.draw_transparent(tr(x - zb.width() * 0.5 + 0.5), tr(y - zb.height() * 0.5 + 0.5), zb, kWhite);
            return;
        }
    }
    // Direct, or a picture the scaling refuses: unscaled at the centre.
    c.draw_transparent(tr(1.0 * x - pic.width() / 2), tr(1.0 * y - pic.height() / 2), pic, kWhite);
}

// Visits in index order, so a vessel with a higher index lies over one of its kind with a lower.
// The count is taken once: paint must not add or remove vessels.
template <class F>
void BenchPainter::each_rq(int kind, F&& paint)
{
    Experiment& exp = lab_->exp;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i)
        if (exp.myrq[i].kind == kind && rq_passes(i))
            paint(exp.myrq[i], i);
}

// --- The whole workbench ----------------------------------------------------

void BenchPainter::draw_background()
{
    Canvas& c = canvas_->canvas();
    c.pen = {lab_->ground_color, 1, PenStyle::Solid};
    c.brush = {lab_->ground_color, BrushStyle::Solid};
    // The whole bench in its colour; only what was drawn on it since needs it.
    canvas_->ground(lab_->ground_color);
}

// The order decides what covers what. Streams come before the vessels and so run behind them;
// stands are split, with draw_tiejt1 behind the vessels and draw_tiejt2 putting clamps and rings
// in front; labels lie over the vessels but under the clamps. Moving a step changes what is
// hidden, and also what shows through the glass, as the vessels mix in whatever has been drawn
// before them.
void BenchPainter::redraw()
{
    draw_background();
    find_heated(*lab_);
    draw_picobj();
    draw_fun_graph();
    draw_zhu_shi_s();
    draw_muk();
    draw_jiujd();
    draw_tiejt1();
    draw_dg();
    draw_wendj();
    draw_bolb();
    // Stream phases advance as the streams are drawn, so they stand still while the mouse is held.
    if (lab_->exp.run_state == kRunning && view_->mouse_held == 0)
        draw_streams();
    draw_rq();
    draw_rq_zhu_shi_s();
    draw_tiejt2();
    draw_mybutton();
    draw_rubber_band();
}

void BenchPainter::draw_rubber_band()
{
    const auto& rb = lab_->exp.rubber_band;
    if (rb[0] == rb[2] || rb[1] == rb[3])
        return;
    Canvas& c = canvas_->canvas();
    c.pen.color = rgb(200, 0, 0);
    c.pen.style = PenStyle::Dot;
    c.brush.style = BrushStyle::Clear;
    c.rectangle(rb[0], rb[1], rb[2], rb[3]);
    // hollow_frame and line use the pen style as they find it, so dots left here would carry over.
    c.pen.style = PenStyle::Solid;
}

// --- Picture objects and wooden blocks ---------------------------------------

namespace {

// The outline and, when selected, the four corner handles of a block or a
// picture object.
void block_frame(Canvas& c, const RONGQI& r, int W, int H, double z, bool selected, bool outline_always)
{
    const double hw = W * 0.5 * z, hh = H * 0.5 * z;
    if (selected || outline_always) {
        c.pen.width = 1;
        hollow_frame(c, selected ? kRed : rgb(124, 88, 67), tr(r.x - hw), tr(r.y - hh), tr(r.x + hw + 1),
                     tr(r.y + hh));
    }
    if (!selected)
        return;
    c.pen.color = kBlack;
    c.brush = {kWhite, BrushStyle::Solid};
    // The centres of the handles, set in from the outline: for 100 x 60 at (200, 150) and zoom 1
    // the frame runs from (150, 120) to (251, 180) and the centres are (151, 121), (151, 179),
    // (250, 121) and (250, 179).
    const double cs[4][2] = {
        {r.x - hw + 1, r.y - hh + 1}, {r.x - hw + 1, r.y + hh - 1}, {r.x + hw, r.y - hh + 1}, {r.x + hw, r.y + hh - 1}};
    for (const auto& p : cs)
        c.rectangle(tr(p[0] - 3), tr(p[1] - 3), tr(p[0] + 3), tr(p[1] + 3));
}

// Cuts the picture to the largest size and stores its size in the mouth.
void limit_size(RONGQI& r, Bitmap& pic, int max_w, int max_h)
{
    const int w = std::min(pic.width(), max_w), h = std::min(pic.height(), max_h);
    if (w != pic.width() || h != pic.height())
        pic.set_size(w, h);
    r.mouth[0] = pic.width();
    r.mouth[1] = pic.height();
    r.pic_w = pic.width();
    r.pic_h = pic.height();
}

// True the first time the picture is seen at a new size (not when it is
// first seen: it was made at its size).
bool size_changed(RqDrawing& d, const Bitmap& pic)
{
    // A negative made_w marks a picture not seen before. The size is recorded on each call, so a
    // change is reported once and the caller has to act on it at once.
    const bool first = d.made_w < 0;
    const bool changed = !first && (d.made_w != pic.width() || d.made_h != pic.height());
    d.made_w = pic.width();
    d.made_h = pic.height();
    return changed;
}

} // namespace

void BenchPainter::draw_picobj()
{
    Experiment& exp = lab_->exp;
    each_rq(RQ_PICOBJ, [&](RONGQI& r, int i) {
        RqDrawing* d = drawing_of(r);
        if (!d || !d->pic)
            return;
        Bitmap& pic = *d->pic;
        limit_size(r, pic, 2000, 2000);
        if (size_changed(*d, pic) && d->pic_extra && !d->pic_extra->empty()) {
            const int w = pic.width(), h = pic.height();
            // Scaled from pic_extra, which stays unchanged, and not from the picture shown, so
            // repeated resizing does not add up losses.
            zoom_bitmap_xy(*d->pic_extra, pic, static_cast<float>(static_cast<double>(w) / d->pic_extra->width()),
                           static_cast<float>(static_cast<double>(h) / d->pic_extra->height()));
            // The float factor times the old size may be truncated to one pixel less than asked
            // for; the wanted size is then set again.
            if (pic.width() != w || pic.height() != h)
                pic.set_size(w, h);
            d->made_w = w;
            d->made_h = h;
        }
        if (!pic.empty())
            place(pic, r.x, r.y);
        if (exp.sel_kind == r.kind && exp.sel_index == i)
            block_frame(canvas_->canvas(), r, pic.width(), pic.height(), exp.zoom, true, false);
    });
}

void BenchPainter::draw_muk()
{
    Experiment& exp = lab_->exp;
    static const Bitmap no_wood;
    each_rq(RQ_MUK, [&](RONGQI& r, int i) {
        RqDrawing* d = drawing_of(r);
        if (!d || !d->pic)
            return;
        Bitmap& pic = *d->pic;
        limit_size(r, pic, kBlockMaxWidth, kBlockMaxHeight);
        // The grain is laid anew only when the size has changed; otherwise the picture keeps the
        // wood it has.
        if (size_changed(*d, pic))
            fill_wood(pic, wood_ ? *wood_ : no_wood);
        if (!pic.empty())
            place(pic, r.x, r.y);
        block_frame(canvas_->canvas(), r, pic.width(), pic.height(), exp.zoom,
                    exp.sel_kind == r.kind && exp.sel_index == i, true);
    });
}

// --- Lamps, stands, thermometers, glass rods ----------------------------------

void BenchPainter::draw_jiujd()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const double z = exp.zoom;
    each_rq(RQ_JIUJD, [&](RONGQI& r, int i) {
        RqDrawing* d = drawing_of(r);
        const Bitmap* pic = working_picture(r);
        const int W = pic ? pic->width() : r.pic_w, H = pic ? pic->height() : r.pic_h;
        if (pic)
            place(*pic, r.x, r.y);
        // The cap sits at the top of the lamp's picture, 16 unscaled pixels from its left edge; a
        // capped lamp shows no flame.
        if (r.capped == 1) {
            if (d && d->pic_src && !d->pic_src->empty()) {
                const Bitmap& cap = *d->pic_src;
                Bitmap& zb = scratch_->zoom_bmp(cap.width(), cap.height());
                if (scaled(z) && zoom_bitmap(cap, zb, static_cast<float>(z)) == 0)
                    c.draw_transparent(tr(r.x - W * 0.5 * z + 16 * z + 0.5), tr(r.y - H * 0.5 * z), zb, kWhite);
                else
                    c.draw_transparent(tr(1.0 * r.x - W / 2 + 16), tr(1.0 * r.y - H / 2), cap, kWhite);
            }
        } else {
            // The flame's box has its lower edge fixed above the lamp's centre and grows upward
            // with f: at zoom 1 a lamp at (100, 200) with f = 40 gets 84, 148 to 120, 183.
            const double f = r.flame_h();
            LabRect box = scaled(z) ? LabRect{tr(r.x - 16 * z + 0.5), tr(r.y - (f + 12) * z + 0.5),
                                              tr(r.x + 20 * z + 0.5), tr(r.y - 16 * z + 0.5)}
                                    : LabRect{tr(r.x - 16.0), tr(r.y - 12 - f), tr(r.x + 20.0), tr(r.y - 17.0)};
            draw_jiujd_body(box, rgb(255, 100, 100), rgb(250, 250, 100), rgb(200, 200, 255), kWhite, c, 0.5,
                            r.flame_state(), scratch_->flicker);
        }
        if (exp.sel_kind == r.kind && exp.sel_index == i)
            hollow_frame(c, kRed, tr(r.x - (W / 2) * z - 2), tr(r.y - (H / 2) * z - 2), tr(r.x + (W / 2) * z + 2),
                         tr(r.y + (H / 2) * z + 2));
        c.brush.style = BrushStyle::Clear;
    });
}

void BenchPainter::draw_tiejt1()
{
    each_rq(RQ_TIEJT, [&](RONGQI& r, int) {
        if (r.variant != 0 && r.variant != 1)
            return;
        if (const Bitmap* pic = working_picture(r))
            place(*pic, r.x, r.y);
    });
}

// h is the height of the part's top above the lower edge of the stand's picture: with H = 300, h =
// 200, a stand at y = 400 and zoom 1 the part starts at 400 + 150 - 200 = 350. dx and dy are
// offsets in unscaled pixels. With variant0_straight and a scaled picture they are left out and
// the part is aligned with the picture's left edge.
void BenchPainter::draw_stand_part(const RONGQI& r, const Bitmap& part, int h, int dx, int dy, bool variant0_straight)
{
    const double z = lab_->exp.zoom;
    const int W = r.pic_w, H = r.pic_h;
    Canvas& c = canvas_->canvas();
    Bitmap& zb = scratch_->zoom_bmp(part.width(), part.height());
    if (scaled(z) && zoom_bitmap(part, zb, static_cast<float>(z)) == 0) {
        if (variant0_straight)
            c.draw_transparent(tr(r.x - W * 0.5 * z + 0.5), tr((H * 0.5 - h) * z + r.y + 0.5), zb, kWhite);
        else
            c.draw_transparent(tr(r.x - (W / 2 - dx) * z), tr((H / 2 - h + dy) * z + r.y), zb, kWhite);
        return;
    }
    c.draw_transparent(tr(1.0 * r.x - W / 2 + dx), tr(1.0 * r.y + H / 2 - h + dy), part, kWhite);
}

namespace {

// The angle a variant-1 stand's clamp takes from what it holds; false when
// it holds nothing of the sorts named.
bool clamp_angle_of(const Experiment& exp, const RONGQI& stand, double& angle)
{
    // The first vessel in index order that hangs in this stand's clamp and is of a listed sort
    // decides. When none does, angle is left unchanged.
    const int n = exp.myrq_count();
    for (int j = 0; j < n; ++j) {
        const RONGQI& o = exp.myrq[j];
        if (o.attach != kInClamp || o.parent != stand.name)
            continue;
        if (o.kind == RQ_SG && o.variant == 97)
            angle = 0;
        else if (o.kind == RQ_SG && o.variant == 45)
            angle = 45;
        else if (o.kind == RQ_SG && o.variant == 0)
            angle = 90;
        else if (o.kind == RQ_BLG)
            angle = 0;
        else if (o.kind == RQ_YDSP || o.kind == RQ_PDSP)
            angle = 90;
        else
            continue;
        return true;
    }
    return false;
}

// Swaps rows and columns, so 40 x 10 becomes 10 x 40: a mirroring at the diagonal, not a quarter
// turn. src and dst must be different bitmaps, since dst is resized first.
void transpose(const Bitmap& src, Bitmap& dst)
{
    dst.set_size(src.height(), src.width());
    for (int y = 0; y < dst.height(); ++y) {
        Pixel* row = dst.row(y);
        for (int x = 0; x < dst.width(); ++x)
            row[x] = src.row(x)[y];
    }
}

} // namespace

void BenchPainter::draw_tiejt2()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const double z = exp.zoom;
    each_rq(RQ_TIEJT, [&](RONGQI& r, int i) {
        RqDrawing* d = drawing_of(r);
        if (d && (r.variant == 0 || r.variant == 1)) {
            const bool v0 = r.variant == 0;
            // In a stand's drawing pic_mask holds the clamp, pic_src the ring and pic_extra the
            // addition drawn when ring is 2.
            if (r.clamp == 1 && d->pic_mask && !d->pic_mask->empty()) {
                if (v0) {
                    draw_stand_part(r, *d->pic_mask, r.clamp_h, 1, 0, true);
                } else {
                    // The angle is stored in the stand, so an emptied clamp keeps its last
                    // position.
                    clamp_angle_of(exp, r, r.clamp_angle);
                    const double a = r.clamp_angle;
                    // Angles 0 and 97 show the clamp as it is, 45 turned and 90 transposed; at
                    // other angles it is not drawn.
                    if (std::fabs(a) < 0.1 || std::fabs(a - 97) < 0.1) {
                        draw_stand_part(r, *d->pic_mask, r.clamp_h, 17, 0, false);
                    } else if (std::fabs(a - 45) < 0.1) {
                        rotate_bitmap(*d->pic_mask, scratch_->clamp, 45.0);
                        draw_stand_part(r, scratch_->clamp, r.clamp_h, 13, 0, false);
                    } else if (std::fabs(a - 90) < 0.1) {
                        transpose(*d->pic_mask, scratch_->clamp);
                        draw_stand_part(r, scratch_->clamp, r.clamp_h, 14, 0, false);
                    }
                }
            }
            if ((r.ring == 1 || r.ring == 2) && d->pic_src && !d->pic_src->empty())
                draw_stand_part(r, *d->pic_src, r.ring_h, v0 ? 1 : 4, 0, v0);
            if (r.ring == 2 && d->pic_extra && !d->pic_extra->empty())
                draw_stand_part(r, *d->pic_extra, r.ring_h, v0 ? 25 : 6, 4, false);
        }
        if (exp.sel_kind == r.kind && exp.sel_index == i)
            hollow_frame(c, kRed, tr(r.x - r.pic_w * 0.5 * z - 2), tr(r.y - r.pic_h * 0.5 * z - 2),
                         tr(r.x + r.pic_w * 0.5 * z + 2), tr(r.y + r.pic_h * 0.5 * z + 2));
    });
}

void BenchPainter::draw_wendj()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const double z = exp.zoom;
    each_rq(RQ_WENDJ, [&](RONGQI& t, int i) {
        const Bitmap* pic = working_picture(t);
        const int W = pic ? pic->width() : t.pic_w, H = pic ? pic->height() : t.pic_h;
        if (pic)
            place(*pic, t.x, t.y);

        // Taken anew at each repaint and stored in the thermometer as it comes; the limits below
        // apply only to what is drawn.
        t.wendu = thermometer_reading(exp, t, H);

        float T = static_cast<float>(t.wendu);
        // The negated comparison catches NaN as well, shown as 0; readings above 100 stop at 100.
        // There is no lower limit, so a negative reading shortens the line.
        if (!(T <= 100.0f))
            T = std::isnan(T) ? 0.0f : 100.0f;
        c.pen.color = kRed;
        if (!scaled(z)) {
            c.pen.width = 1;
            // One pixel per degree at zoom 1: with H = 200, y = 300 and T = 25 the line runs from
            // 392 up to 360.
            line(c, t.x, tr(1.0 * t.y + H / 2 - 8), t.x, tr(1.0 * t.y + H / 2 - 15 - T));
        } else {
            c.pen.width = tr(z + 0.5);
            line(c, t.x, tr((H / 2 - 8) * z + t.y + 0.5), t.x, tr((H / 2 - 15 - T) * z + t.y + 0.5));
            c.pen.width = 1;
        }
        c.brush = {rgb(250, 250, 200), BrushStyle::Solid};
        LabFont f = thermometer_font();
        set_font_size(f, tr(f.size * z));
        c.set_font(f);
        c.text_out(tr(t.x + 10 * z), tr(t.y - H * 0.5 * z + 1), platform::FormatRealDigits(T, 3));
        c.brush.style = BrushStyle::Clear;
        if (exp.sel_kind == t.kind && exp.sel_index == i)
            hollow_frame(c, kRed, tr(t.x - W * 0.5 * z), tr(t.y - H * 0.5 * z), tr(t.x + W * 0.5 * z + 1),
                         tr(t.y + H * 0.5 * z));
    });
}

void BenchPainter::draw_bolb()
{
    each_rq(RQ_BOLB, [&](RONGQI& r, int) {
        if (const Bitmap* pic = working_picture(r))
            place(*pic, r.x, r.y);
    });
}

// --- Tubes ----------------------------------------------------------------

void BenchPainter::draw_dg()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const double z = exp.zoom;
    const double stub = 5 * z;
    const int n = exp.dg_count();
    for (int j = 0; j < n; ++j) {
        const DAOGUAN& g = exp.mydg[j];
        if (!dg_passes(j))
            continue;
        const bool selected = exp.sel_kind == OBJ_DG && exp.sel_index == j;
        const TColor colour = selected ? kRed : kBlack;
        const int x1 = g.x1, y1 = g.y1, x2 = g.x2, y2 = g.y2;
        if (g.shape == 5) {
            c.pen.width = 1;
            draw_dg_line(3, c, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                         static_cast<float>(y2), colour);
            continue;
        }
        if (g.shape < 1 || g.shape > 4)
            continue;
        std::vector<QPoint> pts;
        // Shapes 1 and 2 are angled tubes, starting at end 1 with the upright or the level leg;
        // shape 3 lies level at y1 and shape 4 stands upright at x1.
        switch (g.shape) {
        case 1: pts = {{x1, y1}, {x1, y2}, {x2, y2}}; break;
        case 2: pts = {{x1, y1}, {x2, y1}, {x2, y2}}; break;
        case 3: pts = {{x1, y1}, {x2, y1}}; break;
        default: pts = {{x1, y1}, {x1, y2}}; break;
        }
        c.pen.color = colour;
        // A broad line with a narrow white one over it looks like a hollow tube: 3 and 1 pixels at
        // zoom 1, 6 and 2 at zoom 2.
        c.pen.width = tr(3 * z + 0.5);
        c.polyline(pts);
        c.pen.color = kWhite;
        c.pen.width = tr(z + 0.5);
        c.polyline(pts);

        // Joint stubs along the leg that ends at a joined end.
        auto vertical_stub = [&](int x, int y, double toward) {
            // toward is the signed length of the leg seen from this end, and its sign gives the
            // direction of the stub. A leg no longer than the stub gets none: at zoom 1 a leg of
            // -30 draws 5 pixels upward, a leg of 4 nothing.
            if (toward > stub)
                line(c, x, y, x, tr(y + stub));
            else if (-toward > stub)
                line(c, x, y, x, tr(y - stub));
        };
        auto horizontal_stub = [&](int x, int y, double toward) {
            if (toward > stub)
                line(c, x, y, tr(x + stub), y);
            else if (-toward > stub)
                line(c, x, y, tr(x - stub), y);
        };
        c.pen.color = rgb(150, 0, 0);
        c.pen.width = tr(5 * z + 0.5);
        // Stubs mark joints between tubes, so ends linked to anything else get none.
        const bool joined1 = g.link1 == OBJ_DG || g.link1 == OBJ_DG_END2;
        const bool joined2 = g.link2 == OBJ_DG || g.link2 == OBJ_DG_END2;
        if (joined1) {
            if (g.shape == 1 || g.shape == 4)
                vertical_stub(x1, y1, 1.0 * y2 - y1);
            else
                horizontal_stub(x1, y1, 1.0 * x2 - x1);
        }
        if (joined2) {
            switch (g.shape) {
            case 1: horizontal_stub(x2, y2, 1.0 * x1 - x2); break;
            case 2: vertical_stub(x2, y2, 1.0 * y1 - y2); break;
            case 3: horizontal_stub(x2, y1, 1.0 * x1 - x2); break;
            default: vertical_stub(x2, y2, 1.0 * y1 - y2); break;
            }
        }
    }
    c.pen.width = 1;
}

// --- Labels, annotations, buttons, curves -----------------------------------

void BenchPainter::draw_text_block(const ZHU_SHI_S& zs, double left, double top, int32_t& width_out)
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const LabFont font = zs.font();
    int widest = 0;
    for (size_t k = 0; k < zs.lines.size(); ++k) {
        // Converted at each repaint with the experiment's allbl, so the text and its width may
        // differ from one repaint to the next.
        const std::string text = str_bl_to_str(exp.allbl, exp.bl_digits, zs.lines[k]);
        const int cy = chem_line_top(zs.font_height, static_cast<int>(k), exp.zoom, top);
        const ChemLine l = layout_chem_line(text, font, exp.zoom, tr(left), cy, *measurer_);
        for (const ChemPiece& p : l.pieces) {
            c.set_font(p.font);
            c.text_out(p.x, p.y, p.text);
        }
        widest = std::max(widest, tr(tr(left) + l.width - left));
    }
    // The callers pass the block's own w here, and their selection frames use it right afterwards.
    width_out = zs.lines.empty() ? 0 : widest;
}

void BenchPainter::draw_rq_zhu_shi_s()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const double z = exp.zoom;
    c.brush.style = BrushStyle::Clear;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        RONGQI& r = exp.myrq[i];
        if (!rq_passes(i))
            continue;
        ZHU_SHI_S& zs = r.label;
        // The label hangs on the vessel's centre and its offset grows with the zoom: zs.x = 20 at
        // zoom 1.5 on a vessel at x = 200 starts at 230.
        draw_text_block(zs, zs.x * z + r.x, zs.y * z + r.y, zs.w);
        if (r.kind == exp.sel_kind && exp.sel_index == i && exp.sel_part == 1) {
            c.copy_mode = CopyMode::Copy;
            hollow_frame(c, kRed, tr(r.x + zs.x * z), tr(r.y + zs.y * z), tr(r.x + zs.x * z + zs.w),
                         tr(r.y + zs.y * z + zs.h * z));
        }
    }
}

void BenchPainter::draw_zhu_shi_s()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    c.brush.style = BrushStyle::Clear;
    for (int i = 0; i < kZhuShiUsable; ++i) {
        ZHU_SHI_S& zs = exp.myzhu_shi_s[static_cast<size_t>(i)];
        // The first unused slot ends the list, so used slots have to stand together at the front;
        // an annotation behind a gap is not shown. Buttons and curves follow the same rule.
        if (zs.used == 0)
            break;
        if (!slot_passes(OBJ_ZHU_SHI, view_->drag_pass_zhu_shi, i))
            continue;
        draw_text_block(zs, zs.x, zs.y, zs.w);
        if (exp.sel_kind == OBJ_ZHU_SHI && exp.sel_index == i) {
            c.copy_mode = CopyMode::Copy;
            // Annotations stand at bench coordinates, which the zoom does not move. Only the
            // height is scaled here, as the width was measured from text laid out at this zoom.
            hollow_frame(c, kRed, zs.x, zs.y, tr(1.0 * zs.x + zs.w), tr(zs.y + zs.h * exp.zoom));
        }
    }
}

namespace {

TColor scale_colour(TColor c, double f)
{
    return rgb(tr(color_r(c) * f), tr(color_g(c) * f), tr(color_b(c) * f));
}

} // namespace

void BenchPainter::draw_mybutton()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    for (int i = 0; i < kButtonUsable; ++i) {
        const BUTTON& b = exp.mybutton[static_cast<size_t>(i)];
        if (b.used == 0)
            break;
        if (!slot_passes(OBJ_BUTTON, view_->drag_pass_button, i))
            continue;
        const int L = tr(1.0 * b.x - b.w / 2), R = tr(1.0 * b.x + b.w / 2), T = tr(1.0 * b.y - b.h / 2),
                  B = tr(1.0 * b.y + b.h / 2);
        const bool inside = mouse_over_button(b, view_->last_mouse);
        const bool pressed = inside && exp.run_state == kRunning && view_->mouse_held == 1;
        if (b.border_style == 1) {
            const TColor fill = (inside && exp.run_state == kRunning ? b.color4 : b.color3) & 0xFFFFFF;
            c.pen.color = b.color1;
            c.brush = {fill, BrushStyle::Solid};
            c.rectangle(L, T, R, B);
            // Four shades for the edges, worked out for each channel: a fill of 130 gives 52, 100,
            // 171 and 234 from dark to light.
            const TColor dark = scale_colour(fill, 0.4);
            const TColor mid_dark =
                rgb(color_r(fill) * 10 / 13, color_g(fill) * 10 / 13, color_b(fill) * 10 / 13);
            const TColor mid_light = rgb((color_r(fill) + 127) * 2 / 3, (color_g(fill) + 127) * 2 / 3,
                                         (color_b(fill) + 127) * 2 / 3);
            const TColor light =
                rgb((color_r(fill) + 1275) / 6, (color_g(fill) + 1275) / 6, (color_b(fill) + 1275) / 6);
            auto bevel = [&](TColor colour, std::initializer_list<QPoint> path) {
                c.pen.color = colour;
                c.polyline(std::vector<QPoint>(path));
            };
            // Outer and inner edge, first left and top, then right and bottom. Pressing swaps
            // light and dark, so the button seems to sink in; the caption follows by one pixel.
            bevel(pressed ? dark : light, {{L, B - 1}, {L, T}, {R, T}});
            bevel(pressed ? mid_dark : mid_light, {{L + 1, B - 1}, {L + 1, T + 1}, {R, T + 1}});
            bevel(pressed ? mid_light : mid_dark, {{L + 2, B - 2}, {R - 2, B - 2}, {R - 2, T + 2}});
            bevel(pressed ? light : dark, {{L + 1, B - 1}, {R - 1, B - 1}, {R - 1, T + 1}});
        }
        LabFont f = b.font();
        set_font_size(f, b.font_size);
        c.set_font(f);
        c.brush.style = BrushStyle::Clear;
        const int shift = pressed ? 1 : 0;
        c.text_rect({L, T, R, B}, tr(1.0 * b.x - b.text_w / 2 + shift), tr(1.0 * b.y - b.text_h / 2 + shift), b.caption);
        if (exp.sel_kind == OBJ_BUTTON && exp.sel_index == i && exp.run_state == kStopped) {
            hollow_frame(c, kRed, L, T, R, B);
            c.brush = {kWhite, BrushStyle::Solid};
            c.pen.color = kBlack;
            const double hw = b.w * 0.5, hh = b.h * 0.5;
            c.rectangle(tr(b.x - hw - 2), tr(b.y - hh - 2), tr(b.x - hw + 4), tr(b.y - hh + 4));
            c.rectangle(tr(b.x - hw - 2), tr(b.y + hh - 4), tr(b.x - hw + 4), tr(b.y + hh + 2));
            c.rectangle(tr(b.x + hw - 3), tr(b.y - hh - 2), tr(b.x + hw + 3), tr(b.y - hh + 4));
            c.rectangle(tr(b.x + hw - 3), tr(b.y + hh - 4), tr(b.x + hw + 3), tr(b.y + hh + 2));
        }
    }
}

void BenchPainter::draw_fun_graph()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    for (int i = 0; i < kFunGraphSlots - 1; ++i) {
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(i)];
        if (g.used == 0)
            break;
        if (!slot_passes(OBJ_FUN_GRAPH, view_->drag_pass_fun_graph, i))
            continue;
        // Without a bitmap the curve is skipped but its selection frame is still drawn.
        // Transparency is copied from the graph each time, so a change there shows at the next
        // repaint.
        if (CurveBitmap* cb = curve_bitmap(g)) {
            cb->bmp.transparent = g.transparent == 1;
            cb->bmp.transparent_color = g.back_color;
            c.draw(tr(g.x - 120.0), tr(g.y - 120.0), cb->bmp);
        }
        if (exp.sel_kind == OBJ_FUN_GRAPH && exp.sel_index == i)
            hollow_frame(c, kRed, tr(g.x - 120.0), tr(g.y - 120.0), tr(g.x + 120.0), tr(g.y + 120.0));
    }
}

// --- Vessels ----------------------------------------------------------------

void BenchPainter::draw_rq()
{
    Experiment& exp = lab_->exp;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        const RONGQI& r = exp.myrq[i];
        if (r.kind > 100 && r.kind < 300 && rq_passes(i))
            draw_vessel(i);
    }
    // Comes after the loop so that no vessel covers the boxes.
    if (exp.run_state == kRunning && exp.sel_kind > 100 && exp.sel_kind < 300 && exp.myrq.valid(exp.sel_index) &&
        rq_passes(exp.sel_index))
        draw_handles(exp.sel_index);
}

// Builds one vessel completely before the next is begun: the working picture comes from a pool by
// size, so another vessel of the same size will draw over it. A vessel tilted to pour (pour_state
// 2, not capped) takes draw_tilted, the others draw_upright, and both end in compose_and_place.
void BenchPainter::draw_vessel(int i)
{
    Experiment& exp = lab_->exp;
    RONGQI& r = exp.myrq[i];
    RqDrawing* d = drawing_of(r);
    if (!d || !d->pic || d->pic->empty()) {
        // Nothing to show; the simulation still needs the column.
        if (!(r.pour_state == 2 && r.capped == 0))
            store_liquid_column(*lab_, i);
        return;
    }
    // The working picture: a scratch of the picture's size, rebuilt from
    // white on every repaint (only the particle systems keep state).
    Bitmap& pic = scratch_->work(d->pic->width(), d->pic->height());
    // Reset for this repaint; set again by draw_upright for specks and by draw_bubbles for live
    // bubbles.
    d->particles_shown = false;
    if (r.pour_state == 2 && r.capped == 0)
        draw_tilted(i, pic);
    else
        draw_upright(i, pic);
    compose_and_place(i, pic);

    if (exp.sel_index == i && exp.sel_kind > 100 && exp.sel_kind < 300) {
        const double z = exp.zoom;
        const int W = pic.width(), H = pic.height();
        hollow_frame(canvas_->canvas(), kRed, tr(r.x - (W / 2) * z - 2), tr(r.y - (H / 2) * z - 2),
                     tr((W / 2) * z + r.x + 2), tr((H / 2) * z + r.y + 2));
        canvas_->canvas().pen.width = 1;
    }
}

namespace {

void clear_white(Bitmap& pic)
{
    pic.transparent = true;
    pic.transparent_color = kWhite;
    Canvas& c = pic.canvas();
    c.pen = {kWhite, 1, PenStyle::Solid};
    c.brush = {kWhite, BrushStyle::Solid};
    c.rectangle(0, 0, pic.width(), pic.height());
}

// Contents of a tilted vessel as a right-angled triangle in its picture: corners (x0, y0), (x1,
// y0) and (x1, y0 - k x ml x s). For RQ_SB 100 (k = 70, s = 0.01, y0 = 35) 20 ml rise 14 pixels at
// the right, to y = 21.
struct Wedge {
    int kind, variant; // variant -1: any
    int x0, x1, y0, k;
    double s;
};

constexpr Wedge kWedges[] = {
    {RQ_SG, 0, 1, 87, 15, 26, 0.01},    {RQ_SG, 45, 1, 87, 15, 26, 0.01},   {RQ_SB, 100, 1, 45, 35, 70, 0.01},
    {RQ_SB, 200, 1, 57, 46, 90, 0.005}, {RQ_SB, 500, 1, 81, 68, 136, 0.002}, {RQ_ZXP, 100, 12, 62, 41, 37, 0.01},
    {RQ_ZXP, 250, 16, 81, 55, 51, 0.004}, {RQ_YDSP, 100, 9, 84, 46, 40, 0.01}, {RQ_PDSP, 100, 9, 84, 46, 39, 0.01},
    {RQ_BLG, -1, 2, 16, 96, 93, 0.01},  {RQ_ZFM, 50, 1, 15, 39, 78, 0.01},  {RQ_GKP, -1, 3, 48, 29, 60, 0.01},
    {RQ_XKP, -1, 3, 51, 29, 60, 0.01},
};

// The first matching row counts; a variant of -1 in the table fits any. Null for kinds and
// variants not listed, which draw_tilted then leaves without contents.
const Wedge* wedge_of(const RONGQI& r)
{
    for (const Wedge& w : kWedges)
        if (w.kind == r.kind && (w.variant < 0 || w.variant == r.variant))
            return &w;
    return nullptr;
}

} // namespace

void BenchPainter::draw_tilted(int i, Bitmap& pic)
{
    RONGQI& r = lab_->exp.myrq[i];
    clear_white(pic);
    const Wedge* w = wedge_of(r);
    if (!w)
        return;
    Canvas& c = pic.canvas();
    auto wedge = [&](double ml, TColor fill, TColor edge) {
        const int top = tr(w->y0 - (w->k * ml) * w->s);
        c.brush = {fill, BrushStyle::Solid};
        const QPoint pts[3] = {{w->x0, w->y0}, {w->x1, w->y0}, {w->x1, top}};
        c.polygon(pts);
        c.pen.color = edge;
        line(c, w->x0, w->y0, w->x1, top);
    };
    const TColor fill = calc_liquid_color(*lab_, i, 1);
    // Liquid first: the solid's triangle stands in the same corner and is drawn over it.
    wedge(r.all_yeti_ml, fill, liquid_outline(fill));
    // This kind shows its solid as an ellipse near the right end instead. H = 20, 10 ml of solid
    // and a capacity of 50 give rad = 4. The capacity is tested first because it is the divisor.
    if (r.kind == RQ_BLG) {
        if (!(r.capacity > 0))
            return;
        const int W = pic.width(), H = pic.height();
        const double rad = H * r.all_guti_ml / r.capacity;
        c.brush = {calc_solid_color(*lab_, i, 1), BrushStyle::Solid};
        c.pen.color = calc_solid_color(*lab_, i, 2);
        c.ellipse(tr((W - 4) - 0.5 * rad), tr(H / 2 - rad), tr((W - 3) + 1.5 * rad), tr(H / 2 + rad));
        return;
    }
    wedge(r.all_guti_ml, calc_solid_color(*lab_, i, 1), calc_solid_color(*lab_, i, 2));
}

void BenchPainter::draw_upright(int i, Bitmap& pic)
{
    Experiment& exp = lab_->exp;
    RONGQI& r = exp.myrq[i];
    const double z = exp.zoom;
    Canvas& c = canvas_->canvas();

    // Stoppers, on the workbench under the picture.
    auto mouth_rect = [&](const std::array<int32_t, 4>& m, TColor colour) {
        c.pen.color = colour;
        c.brush = {colour, BrushStyle::Solid};
        c.rectangle(tr(r.x + m[0] * z + 0.5), tr(r.y + m[1] * z + 0.5), tr(r.x + m[2] * z + 0.5),
                    tr(r.y + m[3] * z + 0.5));
    };
    // Stoppers go straight onto the bench before the vessel's picture is placed, so
    // compose_and_place mixes them in with the rest of the background.
    if (r.capped == 1) {
        // In these two forms the stopper lies to the right of the centre, as a polygon given by
        // unscaled offsets; RQ_SG variants other than these and 0 get none here.
        if (r.kind == RQ_SG && (r.variant == 45 || r.variant == 97)) {
            static constexpr int k45[4][2] = {{21, -31}, {30, -22}, {38, -30}, {29, -39}};
            static constexpr int k97[4][2] = {{37, -4}, {37, 7}, {48, 7}, {48, -4}};
            const auto& q = r.variant == 45 ? k45 : k97;
            QPoint pts[4];
            for (int k = 0; k < 4; ++k)
                pts[k] = QPoint(tr(r.x + q[k][0] * z), tr(r.y + q[k][1] * z + 0.5));
            c.pen.color = r.stopper_color;
            c.brush = {r.stopper_color, BrushStyle::Solid};
            c.polygon(pts);
        } else if (r.kind != RQ_SG || r.variant == 0) {
            mouth_rect(r.mouth, r.stopper_color);
        }
    }
    if (r.capped2 == 1)
        mouth_rect(r.mouth2, r.stopper2_color);

    RqDrawing* drawing = drawing_of(r);
    clear_white(pic);
    draw_rq_liquid(*lab_, i, pic);
    draw_rq_gas(*lab_, i, pic);
    // The order matters from here: grains first, then the cloudiness over them, then the specks,
    // and the outline over all three. A liquid of 1 pixel or less has none of them.
    if (is_open_vessel(r.kind) && r.liquid_h > 1.0)
        draw_precipitate(i, pic);
    if (r.liquid_h > 1.0) {
        cloud_rq_liquid(*lab_, i, pic);
        if (is_open_vessel(r.kind) && r.rq_deposit && drawing) {
            drawing->deposit.draw_specks(*r.rq_deposit, pic.canvas());
            drawing->particles_shown = r.rq_deposit->count() > 0;
        }
        outline_rq_liquid(*lab_, i, pic);
    }
    static const Bitmap no_texture;
    draw_rq_solid(*lab_, i, pic, guti_ ? *guti_ : no_texture, scratch_->solid(pic.width(), pic.height()));
    if (r.rq_buble && exp.run_state != kStopped && r.liquid_h > 1.0)
        draw_bubbles(i, pic);
}

void BenchPainter::draw_precipitate(int i, Bitmap& pic)
{
    Experiment& exp = lab_->exp;
    RONGQI& r = exp.myrq[i];
    RqDrawing* d = drawing_of(r);
    TDeposit* dep = r.rq_deposit.get();
    if (!d || !dep)
        return;
    const int W = pic.width(), H = pic.height();
    // While the mouse is held the settled layer is drawn as it is; nothing is fed, so the grains
    // stand still and the accounts wait.
    if (view_->mouse_held == 1) {
        pic.canvas().draw(0, tr(H - r.liquid_h), d->deposit.b);
        return;
    }
    feed_precipitate(i, W, H);
    // The settled layer takes on the grains of every step since it was last
    // drawn, as if it had been drawn after each.
    const int steps = 1 + d->fed_steps;
    // After four feeds by keep_up fed_steps is 4 and steps 5, the feed just made being the fifth.
    d->fed_steps = 0;
    d->deposit.draw_grains(*dep, pic.canvas(), exp.run_state, steps);
}

// One step of the precipitate, for draw_precipitate and keep_up alike. New solid becomes grains,
// dissolved solid thins the settled layer, and at the end the grains move once. guti_new is the
// account for both: positive for solid formed, negative for solid dissolved, and set to 0 once
// shown.
void BenchPainter::feed_precipitate(int i, int W, int H)
{
    Experiment& exp = lab_->exp;
    RONGQI& r = exp.myrq[i];
    RqDrawing* d = drawing_of(r);
    TDeposit* dep = r.rq_deposit.get();
    DepositLayers& layers = d->deposit;
    const int top = tr(H - r.liquid_h);
    layers.set_color(*dep, r.liquid_color, exp.run_state);
    layers.set_rect(*dep, {0, top, W, H}, exp.run_state);

    auto start_point = [&](int& x, int& y) {
        // A random place near the middle of the width and in the middle third of the liquid's
        // height; y is formed from that height alone, without top.
        x = W / 3 + Random::below(W / 2);
        y = tr(Random::below(tr(r.liquid_h * 1.0 / 3)) + r.liquid_h / 3);
    };
    const int n = species_count(r);
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        // An amount above 0.00005 is needed for grains: 0.0001 counts as 2. Smaller amounts stay
        // in guti_new for a later call.
        if (get_yp_state(r.yp_name[kk]) != "(固体)" || !(r.guti_new[kk] * 20000 > 1.0))
            continue;
        const int y = find_yp(lab_->lib, r.yp_name[kk]);
        const TColor colour = y >= 0 ? lab_->lib.allyp[y].color : kBlack;
        const float amount = static_cast<float>(r.guti_new[kk] * 20000);
        int px = 0, py = 0;
        start_point(px, py);
        dep->add_grains(&colour, &amount, 1, px, py);
        r.guti_new[kk] = 0;
    }

    // What has dissolved is summed over all species, since the settled layer is thinned as a
    // whole. Up to 0.0000005 it stays in the account.
    double dissolved = 0;
    for (int k = 0; k < n; ++k)
        if (r.guti_new[static_cast<size_t>(k)] < 0)
            dissolved += std::fabs(r.guti_new[static_cast<size_t>(k)]);
    if (dissolved * 20000 > 0.01) {
        double total = 0;
        for (int k = 0; k < n; ++k)
            total += r.guti_all[static_cast<size_t>(k)];
        // The share of the solid that is left: 1 part dissolved with 3 remaining gives keep = 1 -
        // 1/4 = 0.75.
        const double keep = 1 - std::fabs(dissolved / (total + dissolved));
        layers.blend_settled(*dep, keep);
        for (int k = 0; k < n; ++k)
            if (r.guti_new[static_cast<size_t>(k)] < 0)
                r.guti_new[static_cast<size_t>(k)] = 0;
        if (tr(keep * 100) < 2) {
            layers.blend_settled(*dep, 0.0);
            dep->clear_grains();
        }
        if (r.guti_peak > 1e-10) {
            int p[3] = {0, 0, 0};
            for (int k = 0; k < n; ++k) {
                const size_t kk = static_cast<size_t>(k);
                if (!(r.guti_all[kk] > 1e-20))
                    continue;
                const int y = find_yp(lab_->lib, r.yp_name[kk]);
                const TColor col = y >= 0 ? lab_->lib.allyp[y].color : kBlack;
                const double share = r.guti_all[kk] / total;
                p[0] = tr(color_r(col) * share + 0.5 + p[0]) & 0xFF;
                p[1] = tr(color_g(col) * share + 0.5 + p[1]) & 0xFF;
                p[2] = tr(color_b(col) * share + 0.5 + p[2]) & 0xFF;
            }
            // How much is left, measured against guti_peak. The grain takes the solids' mixed
            // colour at q = 1 and nears the liquid's colour as q goes to 0.
            const double q = std::clamp(total / r.guti_peak, 0.0, 1.0);
            const TColor lc = r.liquid_color;
            const TColor grain = rgb(tr((1 - q) * color_r(lc) + q * p[0] + 0.5), tr((1 - q) * color_g(lc) + q * p[1] + 0.5),
                                     tr((1 - q) * color_b(lc) + q * p[2] + 0.5));
            const float one = 1.0f;
            int px = 0, py = 0;
            start_point(px, py);
            dep->add_grains(&grain, &one, 1, px, py);
        }
    }
    dep->move_grains();
}

void BenchPainter::draw_bubbles(int i, Bitmap& pic)
{
    TBuble* b = lab_->exp.myrq[i].rq_buble.get();
    if (!b)
        return;
    if (view_->mouse_held != 1)
        feed_bubbles(i, pic.width(), pic.height());
    draw_buble(*b, pic.canvas());
    if (RqDrawing* d = drawing_of(lab_->exp.myrq[i]))
        for (const Buble& u : b->bubles())
            d->particles_shown = d->particles_shown || u.life > 0;
}

// Lets the gas of this vessel rise and moves its bubbles. Three sources feed them: gas formed in
// the liquid, gas escaping from jars that stand in it, and tubes that end in it. Each is kept as
// an account of bubbles owed, from which whole bubbles are taken. r.rq_buble must exist; both
// callers test it.
void BenchPainter::feed_bubbles(int i, int W, int H)
{
    Experiment& exp = lab_->exp;
    RONGQI& r = exp.myrq[i];
    TBuble* b = r.rq_buble.get();
    b->set_surface(tr(H - r.liquid_h - 5.0));
    // Gas formed in the liquid: the bubbles it owes, at least a few a second
    // while it forms at all, let out as the bubble system takes them, once
    // it has formed as time allows them (the credit); a shallow liquid has
    // them start within it.
    const double dt = std::isfinite(exp.sim_dt) && exp.sim_dt > 0 ? exp.sim_dt : 0.0;
    double owed = r.buble_acc + r.qiti_new * kBublesPerMol;
    // The limit is for the step: with sim_dt = 0.01 it is 0.00000001 mol. With a step time of 0
    // any gas formed counts.
    const bool forming = r.qiti_new > 0 && r.qiti_new >= kVisibleGasRate * exp.sim_dt;
    if (forming)
        owed = std::max(owed, r.buble_acc + (dt > 0 ? kLeastBublesPerSecond * dt : 1.0));
    // What goes beyond the backlog is dropped for good, as owed is written back to buble_acc.
    owed = std::min(owed, kBubleBacklog);
    RqDrawing* d = drawing_of(r);
    double spare = 0;
    double& credit = d ? d->bubble_credit : spare;
    // Grows by 150 a second, so by 3 in a step of 0.02, and not beyond what is owed. While gas
    // forms, or without a drawing to keep the credit in, up to 10 are granted at once.
    credit = std::min(credit + kBublesPerSecond * dt, owed);
    if (forming || !d)
        credit = std::max(credit, std::min(owed, static_cast<double>(kBubleBatch)));
    if (credit >= 1.0) {
        // From across the bottom (a narrow vessel's middle), or from under a
        // floating solid that gives the gas off, sodium on water.
        int margin = std::min(10, W / 4), bottom = std::clamp(tr(r.liquid_h / 2), 1, 5);
        LumpSpan lump;
        if (gas_from_floating_lump(*lab_, i, W, H, lump)) {
            // The smaller of the lump's distances from the two sides, less 2 pixels: left = 20 and
            // right = 60 in a width of 100 give min(18, 38) = 18. bottom is counted upward from
            // the picture's lower edge.
            margin = std::clamp(std::min(lump.left - 2, W - lump.right - 2), 0, W / 2);
            bottom = std::max(1, H - lump.bottom - 3);
        }
        // Fewer may rise than were offered; only those are struck off, and the rest stays owed.
        const int risen = b->add_buble(margin, W, bottom, std::min(tr(credit), kBubleBatch), 1, 3, 0, 0, 0);
        owed -= risen;
        credit -= risen;
    }
    r.buble_acc = owed;
    // Gas that escapes round the mouth of a full jar standing in this water
    // rises beside the jar from its rim.
    const double z = exp.zoom;
    for (int k = 0; k < exp.myrq_count(); ++k) {
        RONGQI& jar = exp.myrq[k];
        if (jar.escape_acc < 1.0 || k == i || find_rq_immersed(exp, k) != i)
            continue;
        // A point just outside the jar's right side, 2 pixels above its lower edge; the call below
        // turns it into coordinates of this vessel's picture.
        const double rim_x = jar.x + (jar.pic_w / 2 + 2) * z, rim_y = jar.y + (jar.pic_h / 2 - 2) * z;
        b->add_buble(0, 0, 0, tr(jar.escape_acc), 1, 3, tr(rim_x - (1.0 * r.x - W / 2)), tr(rim_y - (1.0 * r.y - H / 2)),
                     1);
        jar.escape_acc = 0;
    }
    const int free_rise = r.kind == RQ_JQP && r.pour_state == 1 ? 1 : 0;
    const int n = exp.dg_count();
    for (int j = 0; j < n; ++j) {
        DAOGUAN& g = exp.mydg[j];
        for (int end = 1; end <= 2; ++end) {
            const std::string& link = end == 1 ? g.link1_name : g.link2_name;
            if (link != r.name || g.buble_end != end)
                continue;
            g.buble_acc = std::min(g.buble_acc, 10.0);
            if (g.buble_acc >= 1.0) {
                const int ex = end == 1 ? g.x1 : g.x2, ey = end == 1 ? g.y1 : g.y2;
                // From bench to picture coordinates: an end at x = 230 over a vessel at 200 with a
                // picture 100 wide lies at 230 - (200 - 50) = 80.
                b->add_buble(0, 0, 0, tr(g.buble_acc), 1, 3, tr(1.0 * ex - (1.0 * r.x - W / 2)),
                              tr(1.0 * ey - (1.0 * r.y - H / 2)), free_rise);
                g.buble_acc = 0;
            }
        }
    }
    int moves = 1;
    if (d && dt > 0) {
        // Bubbles move in whole steps, so the fraction waits in bubble_rise: a step of 0.01 adds
        // 0.5, which makes one move in every second call. The cap of 1000 bounds the loop after a
        // very long step.
        d->bubble_rise = std::min(d->bubble_rise + kBubbleRisePerSecond * dt, 1000.0);
        moves = static_cast<int>(d->bubble_rise);
        d->bubble_rise -= moves;
    }
    for (int m = 0; m < moves; ++m)
        b->move_buble();
}

// Does to the state what drawing would have done: stores the liquid column and feeds grains and
// bubbles. fed_steps counts the feeds, so that draw_precipitate can later settle the grains for
// all of them. Vessels tilted to pour are passed over, as draw_tilted shows neither grains nor
// bubbles.
void BenchPainter::keep_up()
{
    Experiment& exp = lab_->exp;
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        RONGQI& r = exp.myrq[i];
        if (r.kind <= 100 || r.kind >= 300 || (r.pour_state == 2 && r.capped == 0))
            continue;
        store_liquid_column(*lab_, i);
        RqDrawing* d = drawing_of(r);
        if (!d || !d->pic || d->pic->empty() || !has_bubbles(r.kind) || !(r.liquid_h > 1.0))
            continue;
        const int W = d->pic->width(), H = d->pic->height();
        if (r.rq_deposit) {
            feed_precipitate(i, W, H);
            ++d->fed_steps;
        }
        if (r.rq_buble && exp.run_state != kStopped)
            feed_bubbles(i, W, H);
    }
}

void BenchPainter::compose_and_place(int i, Bitmap& pic)
{
    RONGQI& r = lab_->exp.myrq[i];
    // Not null here: draw_vessel returns before this for a vessel without a drawing or picture.
    RqDrawing* d = drawing_of(r);
    const int W = pic.width(), H = pic.height();
    const bool upright = !(r.pour_state == 2 && r.capped == 0);
    // The picture so far has the weight 0.3 and the glass 0.7, before the general shading below.
    if (r.kind == RQ_UXG && upright && d->pic_src)
        blend_bitmaps(0, 0, *d->pic_src, pic, 0.3);
    if (d->pic_mask && !d->pic_mask->empty()) {
        Canvas& pc = pic.canvas();
        pc.copy_mode = CopyMode::Paint;
        const int mw = std::min(W, d->pic_mask->width()), mh = std::min(H, d->pic_mask->height());
        pc.copy_rect({0, 0, mw, mh}, *d->pic_mask, {0, 0, mw, mh});
        pc.copy_mode = CopyMode::Copy;
    }
    if (d->pic_src && !d->pic_src->empty()) {
        const double f = (r.kind == RQ_GKP || r.kind == RQ_XKP) && r.variant == 1000 ? 0.3 : 1.0;
        shade_bitmaps(0, 0, *d->pic_src, pic, f);
    }

    // Half and half with what lies below; white lets it through.
    const double z = lab_->exp.zoom;
    Bitmap* shown = &pic;
    Bitmap& zb = scratch_->zoom_bmp(W, H);
    // Scaled only once contents and glass are together, so that they stay aligned. If the factor
    // is refused, pic itself is shown.
    if (scaled(z) && zoom_bitmap(pic, zb, static_cast<float>(z)) == 0)
        shown = &zb;
    const int w = shown->width(), h = shown->height();
    const int l = tr(r.x - w * 0.5 + 0.5), t = tr(r.y - h * 0.5 + 0.5);
    Bitmap& back = scratch_->back(w, h);
    // Parts of the vessel beyond the canvas stay white in back, and blend_bitmaps leaves the
    // picture alone there.
    back.fill(kWhite);
    back.canvas().copy_mode = CopyMode::Copy;
    // Clips to the canvas: l = -10 and w = 50 copy canvas columns 0 to 39 to columns 10 to 49 of
    // back.
    const int cl = std::max(l, 0), ct = std::max(t, 0);
    const int cr = std::min(l + w, canvas_->width()), cb = std::min(t + h, canvas_->height());
    if (cl < cr && ct < cb)
        back.canvas().copy_rect({cl - l, ct - t, cr - l, cb - t}, *canvas_, {cl, ct, cr, cb});
    // A gas jar collecting gas mouth down in a trough: the gas it holds
    // hides the trough's water behind it, so that the class sees the water
    // inside pushed down as the gas space grows.
    if (r.kind == RQ_JQP && r.pour_state == 1 && upright && find_rq_immersed(lab_->exp, i) >= 0) {
        // The gas space in rows of the shown picture: H = 100, liquid_h = 60 and h = 150 give 40 x
        // 150 / 100 = 60 rows. White in back makes blend_bitmaps leave these rows as they are.
        const int gas_rows = std::clamp(tr((H - std::max(r.liquid_h, 0.0)) * h / H), 0, h);
        if (gas_rows > 0) {
            Canvas& bc = back.canvas();
            bc.brush = {kWhite, BrushStyle::Solid};
            bc.fill_rect({0, 0, w, gas_rows});
        }
    }
    blend_bitmaps(0, 0, back, *shown, 0.5);
    if (shown == &pic)
        canvas_->canvas().draw_transparent(tr(1.0 * r.x - W / 2), tr(1.0 * r.y - H / 2), pic, kWhite);
    else
        canvas_->canvas().draw_transparent(l, t, *shown, kWhite);
}

void BenchPainter::draw_handles(int i)
{
    Experiment& exp = lab_->exp;
    RONGQI& r = exp.myrq[i];
    if (r.kind != RQ_JTDG && r.kind != RQ_SSDDG && r.kind != RQ_JSDDG && r.kind != RQ_FYLD)
        return;
    const Bitmap* pic = working_picture(r);
    const int W = pic ? pic->width() : r.pic_w, H = pic ? pic->height() : r.pic_h;
    const int L = tr(1.0 * r.x + W / 2), T = tr(1.0 * r.y - H / 2), B = tr(1.0 * r.y + H / 2);
    struct Box {
        int top;
        const char* caption;
    };
    std::vector<Box> boxes;
    if (r.kind == RQ_JTDG)
        boxes = {{T, "吸取"}, {T + 23, "点滴"}};
    else if (r.kind == RQ_FYLD)
        boxes = {{T, "打开"}, {T + 23, "关闭"}, {T + 46, "点滴"}};
    else
        boxes = {{B - 70, "打开"}, {B - 47, "关闭"}, {B - 24, "点滴"}};
    Canvas& c = canvas_->canvas();
    c.pen = {rgb(0, 50, 200), 2, PenStyle::Solid};
    for (size_t k = 0; k < boxes.size(); ++k) {
        // The first box is the opening one except for RQ_JTDG, whose first caption is 吸取; it is
        // filled green while tap() is 0.
        const bool open_tap = k == 0 && r.kind != RQ_JTDG && r.tap() == 0;
        c.brush = open_tap ? Brush{rgb(200, 255, 200), BrushStyle::Solid} : Brush{c.brush.color, BrushStyle::Clear};
        c.rectangle(L + 10, boxes[k].top, L + 45, boxes[k].top + 20);
    }
    c.brush.style = BrushStyle::Clear;
    c.pen.width = 1;
    c.set_font(handle_caption_font());
    for (const Box& b : boxes)
        c.text_out(L + 14, b.top + 3, b.caption);
}

// --- Liquid streams -------------------------------------------------------

namespace {

// Two thirds of the way to white: 90 becomes 200, 255 stays.
TColor light_of(TColor c)
{
    return rgb((color_r(c) + 510) / 3, (color_g(c) + 510) / 3, (color_b(c) + 510) / 3);
}

// Counts 0 to 7 round and round; a stored value outside that range starts again at 0.
void advance_phase(RONGQI& s)
{
    s.stream_phase = s.stream_phase >= 7 || s.stream_phase < 0 ? 0 : s.stream_phase + 1;
}

int phase_of(const RONGQI& s)
{
    return std::clamp(s.stream_phase, 0, 7);
}

// A solid line with two light dotted ones beside it. Their upper ends lie f pixels lower with the
// phase, and 4 pixels apart, so the dots seem to run down the stream from one repaint to the next.
// It advances the phase itself, so a second call in the same repaint would double the speed.
void vertical_stream(Canvas& c, RONGQI& s, TColor colour, int sx, int y0, int y)
{
    const int f = phase_of(s);
    c.pen = {colour, 2, PenStyle::Solid};
    line(c, sx, y0, sx, y);
    c.pen = {light_of(colour), 1, PenStyle::Dot};
    line(c, sx - 2, y0 + f, sx - 2, y);
    line(c, sx + 1, y0 + f + 4, sx + 1, y);
    advance_phase(s);
    c.pen.style = PenStyle::Solid;
}

// The start height of a dispenser's stream (the outlet's y for most).
int stream_start(const RONGQI& s, double z, int outlet_y)
{
    // Counted up from the lower edge of the picture: RQ_FYLD at y = 300 with pic_h = 200 and zoom
    // 1 starts at 300 + 100 - 71 = 329.
    const double h2 = s.pic_h / 2.0;
    switch (s.kind) {
    case RQ_LD: return tr(s.y + (h2 - 29) * z);
    case RQ_CJLD: return tr(s.y + (h2 - 77) * z);
    case RQ_FYLD: return tr(s.y + (h2 - 71) * z);
    default: return outlet_y;
    }
}


} // namespace

// Two passes: first the vessels tilted to pour, then open dispensers and glass rods. Each finds
// its outlet, then a receiver for it and the height of the receiver's surface; without a receiver
// no stream is drawn and the phase stands still.
void BenchPainter::draw_streams()
{
    Experiment& exp = lab_->exp;
    Canvas& c = canvas_->canvas();
    const double z = exp.zoom;
    const int n = exp.myrq_count();

    // Pouring streams from the lips of tilted vessels.
    for (int i = 0; i < n; ++i) {
        RONGQI& s = exp.myrq[i];
        LabPoint lip;
        if (s.pour_state != 2 || !pour_lip(s, z, lip))
            continue;
        const int to = find_receiver(exp, ReceiverTable::Pour, lip);
        if (to < 0 || !(s.all_yeti_ml > 1e-10))
            continue;
        const TColor colour = calc_liquid_color(*lab_, i, 1);
        RONGQI& rcv = exp.myrq[to];
        if (rcv.kind != RQ_BOLB) {
            vertical_stream(c, s, colour, lip.x, lip.y, tr(receiver_surface_y(rcv, z)));
            continue;
        }
        // Along a slanted rod, darker.
        const TColor dark = scale_colour(colour, 0.8);
        const int f = phase_of(s);
        const int ex = tr(rcv.x + rcv.mouth[2] * z), ey = tr(rcv.y + rcv.mouth[3] * z);
        const double surface = rcv.stream_end_y();
        int end_x = ex, end_y = ey, dot_x = tr(rcv.x + (rcv.mouth[2] + 1) * z), dot_y = tr(rcv.y + (rcv.mouth[3] + 2) * z);
        // Where the receiving surface lies above the rod's lower end, both lines are cut back
        // along the rod: dd = 50 moves their ends 50 up and about 18 to the left, as the tangent
        // of the slant is about 0.364.
        if (!(surface > ey)) {
            const double dd = (rcv.y + rcv.mouth[3] * z) - surface;
            const double t = std::tan(0.3490658503988659);
            end_x = tr(rcv.x + rcv.mouth[2] * z - t * dd);
            end_y = tr(rcv.y + rcv.mouth[3] * z - dd);
            dot_x = tr(rcv.x + (rcv.mouth[2] + 1) * z - t * dd);
            dot_y = tr(rcv.y + (rcv.mouth[3] + 2) * z - dd);
        }
        c.pen = {dark, 2, PenStyle::Solid};
        line(c, lip.x, lip.y, end_x, end_y);
        c.pen = {light_of(dark), 1, PenStyle::Dot};
        line(c, lip.x + f / 2 + 1, lip.y + f + 2, dot_x, dot_y);
        advance_phase(s);
        c.pen.style = PenStyle::Solid;
    }

    // Dispenser streams from open taps and from glass rods.
    for (int i = 0; i < n; ++i) {
        RONGQI& s = exp.myrq[i];
        if (!drains(s.kind) || s.pour_state == 1 || s.pour_state == 2 || s.tap() == 1)
            continue;
        LabPoint tip;
        if (!dispenser_outlet(s, z, tip))
            continue;
        const int to = find_receiver(exp, dispenser_table(s.kind), tip);
        const bool rod = s.kind == RQ_BOLB;
        // A rod may carry a stream without liquid of its own if rod_flowing() is 1; other
        // dispensers need more than 1e-10 ml.
        if (to < 0 || (!(s.all_yeti_ml > 1e-10) && !(rod && s.rod_flowing() == 1)))
            continue;
        // An upright dispenser's liquid has the colour the last step stored
        // for it.
        const TColor colour = rod ? s.stream_color : s.liquid_color;
        const int y0 = stream_start(s, z, tip.y);
        const int y = tr(receiver_surface_y(exp.myrq[to], z));
        // A surface at or above the start leaves no height to fall through.
        if (y0 >= y)
            continue;
        vertical_stream(c, s, colour, tip.x, y0, y);
    }
}

} // namespace tesmora::lab
