// The picture of a curve slot: a 240 x 240 bitmap on which the laboratory's
// frame layout (background, grid, axes, scale labels) and the series'
// segments are painted.
#pragma once

#include <vector>

#include "lab/draw/Bitmap.h"
#include "lab/sim/Curves.h"

namespace tesmora::lab {

// Where a frame's scale labels lie when drawn on `c` in its font: the top-
// left corner and the size of each, in the frame's order (see
// FunGraphLabel), and whether it is drawn: a label that had to be moved in
// from a side of the picture and would then lie over another is not.
struct CurveLabelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool shown = true;
};
std::vector<CurveLabelBox> curve_label_boxes(Canvas& c, const FunGraphFrame& frame);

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
