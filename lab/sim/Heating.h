// Heating, temperatures and dissolution: which objects a lit alcohol lamp
// heats (and how its flame looks), the temperature step of the heatable
// vessels, dissolution and crystallisation in an object's water, and the
// chemistry step of one object.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr double kMaxLiquidTemperature = 100.0;
inline constexpr double kMaxDryTemperature = 800.0;

// Clears `heated` of stands and of objects of kinds 101..299, then lets
// every lit lamp (kind 302, not capped) heat what lies over its flame, by
// the kind's window, and shape its flame; a vessel on a stand whose gauze
// is heated is heated too. Reads the picture sizes `pic_w`, `pic_h`.
void find_heated(Laboratory& lab);

// One temperature step of the objects of kinds 101..106, 108 and 121:
// heated ones warm by 5 °C/s up to 100 while they hold liquid, by 50 °C/s up
// to 800 when dry; the others cool by 5 °C/s down to 20. The speed factor
// scales both.
void heat_rq(Laboratory& lab);

// The share of its solubility at room temperature that a gas still
// dissolves in water at `wendu` °C: all of it up to 20 °C, falling evenly
// to nothing at the boiling point.
double gas_solubility_share(double wendu);

// Dissolves object i's solids and gases in its water up to their
// solubility (at most 0.1 mol per second per species and call; a gas only
// up to its share at the object's temperature, so that warm water takes up
// less and boiling water none) and lets dissolved species beyond the
// solubility crystallise (or escape as gas) at once, appending the forms it
// needs. Dissolved gas above its warm share stays; the library's heated
// equations drive it out. A species or form the library lacks, or whose
// molar mass is not above 0, is passed over.
void dissolve_rq(Laboratory& lab, int i);

// The chemistry step of object i: dissolution while its dissolution option
// is on, the reaction step, and dissolution again.
void step_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
