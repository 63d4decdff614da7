// What a vessel holds, painted into its working picture (pixels at zoom 1,
// the bottom row the vessel's bottom): the liquid column, its border, the
// tint of the head space and the textured layer of undissolved solid. The
// colours, the column heights and what is stored back come from the
// laboratory (lab/sim/LiquidColumn.h, lab/sim/SolidLayer.h).
#pragma once

#include "lab/draw/Bitmap.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/SolidLayer.h"

namespace tesmora::lab {

// Stores object i's liquid colour, clipped volume and column height (or
// liquid_h 0 without liquid) and draws the column: fill colour, outline
// pen, from row trunc(H - h) down to the foot the kind stands on.
void draw_rq_liquid(Laboratory& lab, int i, Bitmap& pic);
// A precipitate hanging in the liquid (liquid_cloud) clouds the column as
// stored: each pixel gives way to the cloud's colour by its share, with a
// fixed mottle of a few levels that makes it look turbid.
void cloud_rq_liquid(const Laboratory& lab, int i, Bitmap& pic);
// The border of the column as stored (pen (6 c) div 7 of liquid_color)
// from row trunc(H - liquid_h) to the bottom.
void outline_rq_liquid(const Laboratory& lab, int i, Bitmap& pic);
// The head space above the stored column, in the gas tint.
void draw_rq_gas(const Laboratory& lab, int i, Bitmap& pic);
// The heap of undissolved solid by the kind's shape, at least a few
// pixels high however little there is, textured with `guti` (beyond it
// black), tinted with the solid colour (a white or pale one shaded grey-
// white, shown_on_white) and laid over the picture. In a vessel whose
// stored liquid column has a level surface, a solid lighter than the
// liquid (sodium on water) is a flat lump floating on the surface instead,
// in its own colour, beside the heap of what sinks. `scratch` is the
// caller's reusable bitmap.
void draw_rq_solid(const Laboratory& lab, int i, Bitmap& pic, const Bitmap& guti, Bitmap& scratch);

// Where the gas that a solid floating on object i's liquid gives off comes
// up: the floating lump (as draw_rq_solid lays it in a picture W x H) from
// column `left` to `right`, its lower edge on row `bottom`. False when
// nothing floats, or no equation listed for the object that forms a gas
// has a floating solid it holds among its reactants.
struct LumpSpan {
    int left = 0, right = 0, bottom = 0;
};
bool gas_from_floating_lump(const Laboratory& lab, int i, int W, int H, LumpSpan& out);

} // namespace tesmora::lab
