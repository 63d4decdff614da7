// Thermometers standing in vessels: the vessels whose liquid a thermometer
// can stand in, the temperature it reads, and where it stands when it is
// put into a vessel.
//
// Places are workbench pixels at the zoom z; a picture's foot is its
// centre y plus (height div 2) x z. A thermometer's bulb is at its foot.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The window across vessel `j` that a thermometer's centre must lie
// strictly inside to stand in it; false for a kind no thermometer reads.
bool thermometer_window(const RONGQI& j, double zoom, double& lo, double& hi);

// The temperature thermometer `t` (its picture `height` pixels high) reads:
// that of the last vessel in table order whose liquid holds its bulb, the
// bulb anywhere from 8 pixels below the liquid's surface down to the
// vessel's bottom glass (its foot less than 4 pixels below the vessel's
// foot), or on whose bottom glass it stands (its foot less than 3 pixels
// above the vessel's foot), liquid or not; room temperature when none does.
// A bulb hanging in an empty vessel reads room temperature.
double thermometer_reading(const Experiment& exp, const RONGQI& t, int height);

// A thermometer put into a vessel (its centre above the vessel's foot)
// with its bulb below the vessel's bottom glass stands on that glass: it
// is raised until its foot is 2 pixels (times the zoom) above the vessel's
// foot. True when it was moved.
bool stand_thermometer(Experiment& exp, int t);

} // namespace tesmora::lab
