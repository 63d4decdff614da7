// Dissolution and crystallisation in an object's water, and the chemistry
// step of one object.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The share of its solubility at room temperature that a gas still
// dissolves in water at `wendu` °C: all of it up to 20 °C, falling evenly
// to nothing at the boiling point.
double gas_solubility_share(double wendu);

// Whether a liquid of `liquid_ml` only moistens undissolved solids of
// `solid_ml`, as the few drops that ground ammonium salts and slaked lime
// make do: it is no more than they are. No gas dissolves in such moisture,
// and a lamp heats the vessel as a dry one.
inline bool only_moistens(double liquid_ml, double solid_ml) { return !(liquid_ml > solid_ml); }

// Dissolves object i's solids and gases in its water up to their
// solubility (at most 0.1 mol per second per species and call; a gas only
// up to its share at the object's temperature, so that warm water takes up
// less and boiling water none, and none while the object's liquid only
// moistens its solids) and lets
// dissolved species beyond the
// solubility crystallise (or escape as gas) at once, appending the forms it
// needs. Dissolved gas above its warm share stays; the library's heated
// equations drive it out. A species or form the library lacks, or whose
// molar mass is not above 0, is passed over.
void dissolve_rq(Laboratory& lab, int i);

// The chemistry step of object i: dissolution while its dissolution option
// is on, the reaction step, and dissolution again.
void step_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
