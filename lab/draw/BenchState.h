// Whether a running experiment's workbench needs painting again: the run
// loop steps every 5 ms but shows a new picture at most at the display's
// rate, and only when something drawn has changed since the last picture.
#pragma once

#include <cstdint>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// A digest of everything a run can change that the painters show: the
// objects' places and states, amounts, temperatures and heating, the
// precipitate formed, the tubes' gas, the curves' samples, the selection,
// the zoom and, when any text names a variable, the variables' values.
// Equal digests: the same picture (but for what animates by itself).
uint64_t drawn_state_digest(const Laboratory& lab);

// Whether the picture moves by itself: bubbles or grains alive, gas or
// precipitate waiting to become bubbles or grains, or a lamp's flame.
bool bench_animates(const Laboratory& lab);

} // namespace tesmora::lab
