/*
 * Moves liquid and solids out of droppers, burettes, funnels, glass rods and tilted vessels,
 * either once on a mouse release or by a share of the step's time. Each path finds the outlet or
 * lip, searches for a receiver and only then pours, so without a receiver nothing leaves the
 * vessel. The tap set by dispenser_mouse_up persists and is read by flow_dispensers in the later
 * steps: 1 is closed, 0 lets the liquid run.
 */
#include "lab/sim/Dispensers.h"

#include "lab/sim/Amounts.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Receivers.h"
#include "lab/sim/SafeTrunc.h"
#include "lab/sim/SimCache.h"
#include "lab/sim/Transfers.h"

namespace tesmora::lab {

namespace {

double liquid_ml(const RONGQI& r)
{
    double sum = 0;
    const int n = species_count(r);
    for (int k = 0; k < n; ++k)
        if (yp_phase(r.yp_name[static_cast<size_t>(k)]) == YpPhase::Liquid)
            sum += r.yp_ml[static_cast<size_t>(k)];
    return sum;
}

void draw_up(Laboratory& lab, int dropper, LabPoint tip)
{
    const int src = find_draw_up_source(lab.exp, tip);
    if (src < 0)
        return;
    // Only liquid species count towards the fill: a dropper holding 1.4 ml asks for at most 0.6 ml
    // more, a full one for nothing.
    const double room = kDropperFill - liquid_ml(lab.exp.myrq[dropper]);
    if (room > 0)
        pour_liquid(lab, src, dropper, room);
}

void drip(Laboratory& lab, int dispenser, LabPoint tip, double volume, const DropPainter& paint)
{
    Experiment& exp = lab.exp;
    const int target = find_receiver(exp, ReceiverTable::Drop, tip);
    if (target < 0)
        return;
    // An empty dispenser shows no falling drop.
    if (exp.myrq[dispenser].all_yeti_ml > 1e-10) {
        DropFrame f;
        f.fill = calc_liquid_color(lab, dispenser, 1);
        f.outline = rgb(color_r(f.fill) / 2, color_g(f.fill) / 2, color_b(f.fill) / 2);
        // Read once, before the pour, so the drop falls to the level the liquid has now.
        const int32_t surface = safe_trunc(receiver_surface_y(exp.myrq[target], exp.zoom));
        double t = 0;
        for (; f.frame < kMaxDropFrames; ++f.frame) {
            // The fall is 0.1 * t * t pixels with t growing by 0.12 a frame: a surface 50 pixels
            // below the tip is passed at frame 187, where t is 22.44 and s about 50.4.
            const double s = 0.5 * t * t * 0.2;
            f.box = {tip.x - 1, safe_trunc(tip.y + s - 3), tip.x + 2, safe_trunc(tip.y + s + 2)};
            if (paint)
                paint(f);
            // Tested after painting, so even a surface above the tip gets one frame.
            if (surface - tip.y < s)
                break;
            t += 0.12;
        }
    }
    pour_liquid(lab, dispenser, target, volume);
}

} // namespace

bool drains(int kind)
{
    switch (kind) {
    case RQ_JTDG:
    case RQ_SSDDG:
    case RQ_JSDDG:
    case RQ_LD:
    case RQ_CJLD:
    case RQ_FYLD:
    case RQ_BOLB: return true;
    default: return false;
    }
}

void dispenser_mouse_up(Laboratory& lab, const DropPainter& paint)
{
    Experiment& exp = lab.exp;
    const int i = exp.sel_index;
    // The selection may no longer match the table; the kind must agree before the object is acted
    // on.
    if (!exp.myrq.valid(i) || exp.myrq[i].kind != exp.sel_kind)
        return;
    RONGQI& d = exp.myrq[i];
    LabPoint tip;
    if (!dispenser_outlet(d, exp.zoom, tip))
        return;
    switch (d.kind) {
    case RQ_JTDG:
        if (exp.sel_part == 1)
            draw_up(lab, i, tip);
        else if (exp.sel_part == 2)
            drip(lab, i, tip, kDropperDrop, paint);
        break;
    case RQ_SSDDG:
    case RQ_JSDDG:
    case RQ_FYLD:
        if (exp.sel_part == 1) {
            d.tap() = 0;
        } else if (exp.sel_part == 2) {
            d.tap() = 1;
        } else if (exp.sel_part == 3) {
            // The tap is closed first, so that the single drop is not followed by a running stream
            // in the next step.
            d.tap() = 1;
            drip(lab, i, tip, d.kind == RQ_FYLD ? kSeparatoryDrop : kBuretteDrop, paint);
        }
        break;
    default: break;
    }
}

void flow_dispensers(Laboratory& lab)
{
    Experiment& exp = lab.exp;
    const double dt = exp.sim_dt;
    const int n = exp.myrq_count();
    // Nothing moves during the flows: every search reads the same places.
    ReceiverPlaces& places = lab_sim_state(lab).places;
    places.gather(exp);

    // Glass rods: is there a receiver below the lower end?
    for (int i = 0; i < n; ++i) {
        RONGQI& rod = exp.myrq[i];
        if (rod.kind != RQ_BOLB)
            continue;
        LabPoint end;
        dispenser_outlet(rod, exp.zoom, end);
        rod.capped = find_receiver(exp, places, ReceiverTable::Rod, end) >= 0 ? 1 : 0;
    }

    // Tilted vessels pour from their lips.
    for (int i = 0; i < n; ++i) {
        if (exp.myrq[i].pour_state != 2)
            continue;
        const int r = find_pour_receiver(exp, places, i);
        if (r < 0)
            continue;
        // 25 ml per second: a step of 0.1 s moves at most 2.5 ml.
        pour_liquid(lab, i, r, 25 * dt);
        // Read after the pour, so solids can follow in the very step that empties the liquid.
        if (exp.myrq[i].all_yeti_ml < 1e-10)
            pour_solid(lab, i, r, 25 * dt);
    }

    calc_all_rq(lab);

    // Open dispensers and glass rods drain.
    for (int i = 0; i < n; ++i) {
        RONGQI& d = exp.myrq[i];
        // Vessels in pour state 2 had their turn in the loop above and must not drain a second
        // time in this step.
        if (!drains(d.kind) || d.pour_state == 1 || d.pour_state == 2 || d.tap() == 1)
            continue;
        if (d.kind == RQ_BOLB) {
            // Cleared before the search, so a rod that has lost its receiver does not keep the
            // flags of an earlier step.
            d.capped = 0;
            d.rod_flowing() = 0;
            const int r = find_dispenser_receiver(exp, places, i);
            if (r < 0)
                continue;
            d.capped = 1;
            d.rod_flowing() = 1;
            // Colour and stream end are taken before the pour, which may empty the rod and raises
            // the receiver's level.
            d.stream_color = calc_liquid_color(lab, i, 1);
            d.stream_end_y() = safe_trunc(receiver_surface_y(exp.myrq[r], exp.zoom));
            // A limit per step, not scaled by dt as the other flows are.
            pour_liquid(lab, i, r, 100);
            if (d.all_yeti_ml < 1e-10)
                pour_solid(lab, i, r, 100);
            continue;
        }
        const int r = find_dispenser_receiver(exp, places, i);
        if (r < 0)
            continue;
        pour_liquid(lab, i, r, 20 * dt);
        if (d.kind == RQ_LD && d.filter_paper() == 0 && d.all_yeti_ml < 1e-10)
            pour_solid(lab, i, r, 25 * dt);
    }
}

} // namespace tesmora::lab
