// Dispensers and pouring: what the handle boxes of a selected dropper,
// burette or separatory funnel do on mouse release, and the flows of every
// step (tilted vessels pouring, glass rods, open burettes and funnels). The
// receivers are found by the one search of Receivers.h; the liquid and
// solids move through the transfers of Transfers.h.
#pragma once

#include <functional>

#include "lab/sim/Experiment.h"
#include "lab/sim/LabRect.h"

namespace tesmora::lab {

// Volumes of one drop, and a dropper's fill level, in ml.
inline constexpr double kDropperDrop = 0.2;
inline constexpr double kBuretteDrop = 0.25;
inline constexpr double kSeparatoryDrop = 1.0;
inline constexpr double kDropperFill = 2.0;
// The falling drop stops after this many frames whatever happens.
inline constexpr int kMaxDropFrames = 2000;

// One frame of a falling drop: the window draws an ellipse in `box` (3 x 5
// pixels, right and bottom exclusive) in `fill` with the pen `outline`,
// shows it at once, and puts back what was under it before the next frame.
struct DropFrame {
    LabRect box;
    TColor fill = 0;
    TColor outline = 0;
    int frame = 0; // from 0
};
using DropPainter = std::function<void(const DropFrame&)>;

// The action of handle box `sel_part` of the dispenser at `sel_index`,
// whose kind is `sel_kind`: a dropper draws up to 2 ml from the vessel its
// tip dips into (box 1) or lets 0.2 ml fall (box 2); a burette or the
// separatory funnel opens its tap (1), closes it (2), or closes it and lets
// a drop of 0.25 ml (the funnel: 1 ml) fall (3). A drop falls into the
// vessel whose mouth lies highest under the tip, at most 50 pixels (times
// the zoom) above it; while it falls, `paint` gets every frame. Any other
// selection or box does nothing.
void dispenser_mouse_up(Laboratory& lab, const DropPainter& paint = {});

// The flows of one step: glass rods note whether a receiver lies below
// them; tilted vessels pour 25 ml per second (their solids once the liquid
// is gone) onto the receiver below the lip or onto a slanted rod; then
// every open dispenser drains 20 ml per second into the receiver below its
// outlet (a funnel without filter paper lets its solids follow) and every
// glass rod passes up to 100 ml a step on, leaving its flags, stream colour
// and stream end for the stream painter.
void flow_dispensers(Laboratory& lab);

// The kinds that let liquid go from their outlet while open: the dropper,
// the burettes, the funnels and the glass rod.
bool drains(int kind);

} // namespace tesmora::lab
