// The picture of a curve slot: a 240 x 240 bitmap on which the laboratory's
// frame layout (background, grid, axes, scale labels) and the series'
// segments are painted.
#pragma once

#include "lab/draw/Bitmap.h"
#include "lab/sim/Curves.h"

namespace tesmora::lab {

class CurveBitmap final : public CurvePicture {
public:
    CurveBitmap();
    void paint_frame(const FunGraphFrame& frame) override;
    void draw_segment(const FunGraphSegment& segment) override;

    Bitmap bmp;
};

// The slot's picture, or nullptr.
CurveBitmap* curve_bitmap(FUN_GRAPH& g);

// Gives every curve slot in use (up to the first free one) a new picture
// with its frame drawn.
void make_fun_graph_pictures(Experiment& exp);

} // namespace tesmora::lab
