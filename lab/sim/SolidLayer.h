// The undissolved solid and the gas of an object as the vessel painter
// shows them: the solid's volume and colour (its settled precipitate left
// out) and the tint of the head space above the liquid. Pure: nothing is
// stored.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

struct SolidLayerAmount {
    double volume = 0;   // undissolved solid, ml
    TColor fill = kBlack; // its colour
};
// The undissolved solid of object i. A species' settled precipitate p =
// guti_all x molar mass / density counts out of it: the whole yp_ml stays
// when p reaches the liquid volume, else yp_ml - p (never below 0). The
// colour weighs each species by what it counts into the volume, so a
// precipitate lying whole in the layer shows its own colour; in a vessel
// holding liquid, a solid that an equation listed for it forms from
// another solid (copper on iron in copper sulfate solution) coats that
// solid and counts fifty times. False, and nothing, when less than 1e-10 ml
// remain.
bool solid_layer_amount(const Laboratory& lab, int i, SolidLayerAmount& out);

// The density of object o's liquid, g/ml: its liquid species' library
// densities weighted by their volumes. False without liquid of a known
// density.
bool liquid_density(const Laboratory& lab, const RONGQI& o, double& density);

// Object i's undissolved solid parted by where it lies in a liquid of
// `density` g/ml: the species whose library density is below it float on
// its surface, the others lie on the bottom. Each part counts and colours
// its species as solid_layer_amount does the whole; a part with less than
// 1e-10 ml is not there. With a density of 0 or less (no liquid) every
// species lies on the bottom.
struct SolidLayerParts {
    bool on_bottom = false, afloat = false;
    SolidLayerAmount bottom, surface;
};
SolidLayerParts solid_layer_parts(const Laboratory& lab, int i, double density);

// The colour of object i's undissolved solid: mode 2 the outline ((5 c)
// div 6 per channel), any other mode the fill; black without solid.
TColor calc_solid_color(const Laboratory& lab, int i, int mode);

// The tint of object i's head space: false when there is no free volume
// (capacity - all_yeti_ml <= 0) or less than 0.1 ml of gas. A little gas
// in a large space is nearly white; above 252 in every channel it is pure
// white, the colour that stays transparent.
bool gas_tint(const Laboratory& lab, int i, TColor& tint);

} // namespace tesmora::lab
