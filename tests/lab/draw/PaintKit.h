// Helpers of the workbench painter tests: a laboratory with a small library,
// synthetic apparatus pictures, and a painter over a white workbench.
#pragma once

#include <memory>

#include "lab/draw/Redraw.h"
#include "lab/draw/RqDrawing.h"
#include "lab/sim/LabKit.h"

namespace tesmora::paintkit {

using namespace tesmora::lab;

inline constexpr TColor kWater = rgb(200, 225, 255);

// Gives object r the pictures glass and mask (the working picture a copy of
// the glass) and their size.
inline void Equip(RONGQI& r, const Bitmap& glass, const Bitmap& mask)
{
    RqDrawing& d = ensure_rq_drawing(r);
    d.pic_src = std::make_shared<const Bitmap>(glass);
    d.pic_mask = std::make_shared<const Bitmap>(mask);
    d.pic = std::make_unique<Bitmap>(glass);
    r.pic_w = glass.width();
    r.pic_h = glass.height();
}

// An object whose only picture is `pic`.
inline void EquipPicture(RONGQI& r, const Bitmap& pic)
{
    RqDrawing& d = ensure_rq_drawing(r);
    d.pic = std::make_unique<Bitmap>(pic);
    r.pic_w = pic.width();
    r.pic_h = pic.height();
}

struct Bench {
    Laboratory lab;
    Bitmap canvas{400, 300};
    BenchView view;
    BenchPainter painter{lab, canvas, view};

    Bench()
    {
        lab.water_color = kWater;
        labkit::AddReagent(lab.lib, labkit::Reagent("H2O(液体)", 18, 1.0, 0, kWater));
    }
    Experiment& exp() { return lab.exp; }
    RONGQI& rq(int i) { return lab.exp.myrq[i]; }

    // An object of `kind` centred at (x, y) with `ml` of water.
    int Vessel(int kind, double capacity, int x, int y, double ml = 0)
    {
        const int i = labkit::AddVessel(lab.exp, kind, capacity, {{"H2O(液体)", ml / 18}});
        RONGQI& r = rq(i);
        r.x = x;
        r.y = y;
        r.yp_ml[0] = ml;
        return i;
    }
    int Object(int kind, int x, int y)
    {
        RONGQI* r = create_rq(lab.exp);
        r->kind = kind;
        r->x = x;
        r->y = y;
        return lab.exp.myrq_count() - 1;
    }
};

} // namespace tesmora::paintkit
