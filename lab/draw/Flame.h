// The flame of a lit alcohol lamp, painted straight onto the workbench:
// three nested filled outlines (outer, middle, inner) with soft edges. The
// outer outline has one of four shapes, chosen by the heating detection:
// 0 flattened under something, 1 free, 2 flattened with its right end
// lower, 3 split into two tongues around something; any other code draws
// the free flame. The outlines are 95-point tables on a 100 x 100 grid,
// scaled to the flame box.
//
// The flame flickers: its colours change by a random step on every call,
// and the tips of every outline are pushed down by a random 0 to 3 pixels,
// changed at most every 50 ms. That jitter is kept in a FlameFlicker, which
// the workbench painter owns; every lamp of a repaint shares it.
#pragma once

#include <cstdint>

#include "lab/draw/Canvas.h"

namespace tesmora::lab {

struct FlameFlicker {
    int64_t last_change_ms = 0; // Clock::now_ms() of the last jitter change
    int jitter = 0;             // 0 .. 3 pixels
};

// One outline point on the 100 x 100 grid (x right, y down).
struct FlamePoint {
    int8_t x, y;
};
inline constexpr int kFlamePoints = 95;
// The outer outline table of a shape code (the free flame for unknown codes).
const FlamePoint* flame_outline(int shape);

// Paints the flame into `box` with the core, middle, outer and surroundings
// colours; `intensity` (0 to 1) weighs the colours, lowered at random by 0
// or 0.1 (0, 0.1 or 0.2 above 0.8). The canvas keeps pen width 1, solid,
// and the brush and pen colours of the last outline drawn.
void draw_jiujd_body(LabRect box, TColor core, TColor middle, TColor outer, TColor surroundings, Canvas& canvas,
                     double intensity, int shape, FlameFlicker& flicker);

} // namespace tesmora::lab
