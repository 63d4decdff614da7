// Thin glass tubes drawn as two walls: draw_dg_line draws a straight tube
// segment as two parallel lines w pixels apart closed at both ends; its
// slanted walls are drawn by draw_aa_line, an anti-aliased line whose edge
// pixels are shaded from the line colour towards white. The anti-aliased
// line never reads the canvas: it assumes the white workbench and writes
// each pixel's final colour.
#pragma once

#include "lab/draw/Canvas.h"

namespace tesmora::lab {

// A tube segment from (x1, y1) to (x2, y2); w <= 1 draws one anti-aliased
// line. Plain lines go through the canvas pen (its width and style as the
// caller left them); the pen colour is put back afterwards.
void draw_dg_line(int w, Canvas& canvas, float x1, float y1, float x2, float y2, TColor colour);

// An anti-aliased line. Nothing is drawn when both ends lie beyond one edge
// of the canvas; a line within half a pixel of an axis is a plain pen line.
void draw_aa_line(Canvas& canvas, float x1, float y1, float x2, float y2, TColor colour);

} // namespace tesmora::lab
