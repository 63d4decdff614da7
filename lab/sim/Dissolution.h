// Dissolution and crystallisation in an object's water, and the chemistry
// step of one object.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The share of its solubility at room temperature that a gas still
// dissolves in water at `wendu` °C: all of it up to 20 °C, falling evenly
// to nothing at the boiling point.
double gas_solubility_share(double wendu);

// The share of a heap of grains that its solids fill: the rest, the gaps
// between the grains, is kHeapGaps of the solids' own volume.
inline constexpr double kHeapSolidShare = 0.6;
inline constexpr double kHeapGaps = (1 - kHeapSolidShare) / kHeapSolidShare;

// Whether object i's liquid only moistens its solids, as the few drops
// that ground ammonium salts and slaked lime make do: it fills no more
// than the gaps of a heap of them. The solids count with what the liquid
// holds dissolved of them (ions as the salts they form), since a moist
// heap's drops are saturated with it; volumes from the amounts as they
// are. No gas dissolves in such moisture, and a lamp heats the vessel as a
// dry one. Water standing over the solids (3 ml over 10 g of marble chips)
// is liquid. False when the object holds no liquid.
bool only_moistens(Laboratory& lab, int i);

// Dissolves object i's solids and gases in its water up to their
// solubility (at most 0.1 mol per second per species and call; a gas only
// up to its share at the object's temperature, so that warm water takes up
// less and boiling water none, and none while the object's liquid only
// moistens its solids) and lets dissolved species beyond the solubility
// crystallise (or escape as gas) at once, appending the forms it needs. A
// dissolved gas counts what its hydrated forms hold (H2SO3 of SO2, H2CO3
// of CO2, NH3·H2O of NH3) against its solubility. Dissolved gas above its
// warm share stays; the library's heated equations drive it out. A species
// or form the library lacks, or whose molar mass is not above 0, is passed
// over.
void dissolve_rq(Laboratory& lab, int i);

// The chemistry step of object i: dissolution while its dissolution option
// is on, the reaction step, and dissolution again.
void step_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
