// Liquids, the species dissolved in them, and undissolved solids pass from
// one object to another only through these two transfers. The caller
// chooses the pair and the volume; the transfer moves amounts (mol), mixes
// the temperature and recomputes both objects.
//
// The share that moves is measured by volume: the source's liquid volume
// (for pour_solid its solid volume) is the whole, the requested volume the
// part. Dissolved species, ions and indicators leave with the liquid in the
// same share; solids, gases and anything else stay (and the reverse for
// pour_solid). Species the target lacks are appended at the end of its list
// in the source's order. Neither transfer looks at kinds, positions, taps or
// the target's capacity.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr const char* kMsgTransferListFull = "容器中的药品已有100钟！";

// Moves `volume` ml of src's liquid (at most what it holds) with everything
// dissolved in it into dst. Nothing happens when src holds no liquid, when
// src and dst are one object, or when the volume is not above 0. When the
// target's list reaches 100 species the run stops with
// "容器中的药品已有100钟！" (once per call); a species a full target lacks
// stays in the source. Both objects are recomputed afterwards.
void pour_liquid(Laboratory& lab, int src, int dst, double volume);

// The same for `volume` ml of src's undissolved solid.
void pour_solid(Laboratory& lab, int src, int dst, double volume);

} // namespace tesmora::lab
