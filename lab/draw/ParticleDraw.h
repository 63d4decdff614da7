// Drawing the bubbles of an open vessel into its working picture. (The
// precipitate is drawn by its layers, lab/draw/RqDrawing.h.)
#pragma once

#include "lab/draw/Canvas.h"
#include "lab/sim/Particles.h"

namespace tesmora::lab {

// Every live bubble within 3 pixels of the bounds: size 1 as one pixel of
// the bubble colour lightened by 30, larger ones as white-filled ellipses
// outlined in that colour (the colour itself for size 4).
void draw_buble(const TBuble& bubles, Canvas& canvas);

} // namespace tesmora::lab
