// Heating and temperatures: which objects a lit alcohol lamp heats (and how
// its flame looks) and the temperature step of the heatable vessels.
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
// heated ones warm by 5 °C/s up to the boiling point of their liquid while
// they hold liquid (the lowest the library names for a liquid they hold,
// LibIndex::boils_at: 100 for water, and for a liquid whose boiling point
// it does not name), by 50 °C/s up to 800 when dry or when their liquid
// only moistens their solids (only_moistens; that water then boils off,
// step_rq); the others cool by 5 °C/s down to 20. The speed factor scales
// both.
void heat_rq(Laboratory& lab);

} // namespace tesmora::lab
