/*
 * Decides which objects belong to a drag pass and paints a simple bench: tubes as lines, vessels
 * as their ready pictures. redraw stores the liquid columns, clears the bench, then paints tubes,
 * vessels and the rubber band, each over the one before.
 */
#include "lab/app/WorkbenchPainter.h"

#include "lab/draw/RqDrawing.h"
#include "lab/sim/LiquidColumn.h"

namespace tesmora::lab {

// Without a drag everything passes. During one, pass 1 takes the unmarked vessels and any other
// pass the marked: with marks 0, 1, 0, pass 1 takes vessels 0 and 2. Indexes outside the mark
// array pass too.
bool rq_passes(const DragView& view, int i)
{
    if (view.mouse_held != 1 || i < 0 || i >= kMaxRq)
        return true;
    const bool marked = view.rq_marks[static_cast<size_t>(i)] != 0;
    return view.pass_rq == 1 ? !marked : marked;
}

bool dg_passes(const DragView& view, int i)
{
    if (view.mouse_held != 1 || i < 0 || i >= kMaxDg)
        return true;
    const bool marked = view.dg_marks[static_cast<size_t>(i)] != 0;
    return view.pass_dg == 1 ? !marked : marked;
}

void WorkbenchPainter::keep_up(Laboratory& lab) { store_liquid_columns(lab); }

void StandInPainter::redraw(Laboratory& lab, const DragView& view, Bitmap& bench)
{
    store_liquid_columns(lab); // what the vessel painter writes back
    bench.fill(lab.ground_color);
    paint(Layer::Dg, lab, view, bench);
    paint(Layer::Rq, lab, view, bench);
    const auto& rb = lab.exp.rubber_band;
    // A band without width or height is not drawn.
    if (rb[0] != rb[2] && rb[1] != rb[3]) {
        Canvas& c = bench.canvas();
        c.pen.color = rgb(200, 0, 0);
        c.pen.style = PenStyle::Dot;
        c.brush.style = BrushStyle::Clear;
        c.rectangle(rb[0], rb[1], rb[2], rb[3]);
        // Pen and brush belong to the bench's canvas, so the styles are put back for later
        // drawing.
        c.pen.style = PenStyle::Solid;
        c.brush.style = BrushStyle::Solid;
    }
}

void StandInPainter::paint(Layer layer, Laboratory& lab, const DragView& view, Bitmap& bench)
{
    Experiment& exp = lab.exp;
    Canvas& c = bench.canvas();
    if (layer == Layer::Dg) {
        for (int i = 0; i < exp.dg_count(); ++i) {
            if (!dg_passes(view, i))
                continue;
            const DAOGUAN& d = exp.mydg[i];
            c.pen.color = exp.sel_kind == OBJ_DG && exp.sel_index == i ? rgb(255, 0, 0) : kBlack;
            c.pen.width = 3;
            c.move_to(d.x1, d.y1);
            c.line_to(d.x2, d.y2);
            c.pen.width = 1;
        }
        return;
    }
    if (layer != Layer::Rq)
        return;
    for (int i = 0; i < exp.myrq_count(); ++i) {
        if (!rq_passes(view, i))
            continue;
        RONGQI& r = exp.myrq[i];
        // x and y are the picture's centre; a vessel without a picture is skipped.
        const RqDrawing* d = rq_drawing(r);
        if (d && d->pic && !d->pic->empty())
            c.draw(r.x - r.pic_w / 2, r.y - r.pic_h / 2, *d->pic);
    }
}

} // namespace tesmora::lab
