// Curve objects: up to five series plotting one variable against another
// in a 240 x 240 picture that gains one segment per series and step. The
// laboratory lays out the frame and the segments; the slot's picture
// (CurvePicture) paints them. Also the removal of a slot from the three
// courseware tables, which keeps each table packed from slot 0.
#pragma once

#include <string>
#include <vector>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr int kFunGraphSize = 240;
inline constexpr int kFunGraphCell = 30; // pixels per grid step
inline constexpr int kFunGraphPen = 2;   // pen width of the series

struct FunGraphPoint {
    int32_t x = 0, y = 0;
    bool operator==(const FunGraphPoint&) const = default;
};
struct FunGraphLine {
    FunGraphPoint a, b;
    bool operator==(const FunGraphLine&) const = default;
};
// A scale label: its text and its top-left corner. The painter uses the
// curve font (Arial, bold, height -12) in the axis colour, hollow, and
// keeps every label whole between the picture's sides. A label of the y axis
// (beside_y_axis) goes to the axis's left instead, its right end 3 pixels
// from the axis, wherever it fits there: beside the curves that rise from
// the axis, not across them.
struct FunGraphLabel {
    std::string text;
    FunGraphPoint at;
    bool beside_y_axis = false;
    bool operator==(const FunGraphLabel&) const = default;
};

// The frame of a curve picture, in drawing order: background over the whole
// picture, grid lines (pen 1, grid colour), axes (pen 1, axis colour),
// labels.
struct FunGraphFrame {
    TColor back_color = kWhite;
    TColor grid_color = 0;
    TColor axis_color = 0;
    std::vector<FunGraphLine> grid;
    std::vector<FunGraphLine> axes;
    std::vector<FunGraphLabel> labels;
};

// One segment of a series.
struct FunGraphSegment {
    TColor color = 0;
    int pen_width = kFunGraphPen;
    FunGraphLine line;
};

// The pixel of a value pair: (trunc(vx / x_scale * 30 + x_org + 0.5),
// trunc(240 - y_org - vy / y_scale * 30 + 0.5)), each clamped to +-1e6
// first. False (and no point) for a scale of 0 or a value that is no
// finite number.
bool fun_graph_point(const FUN_GRAPH& g, double vx, double vy, FunGraphPoint& p);

// The frame of curve slot `g`: grid lines every 30 pixels from the origin
// (none through it), the axes where they fall inside the picture, and the
// scale labels in the 15-digit general format.
FunGraphFrame fun_graph_frame(const FUN_GRAPH& g);

// Paints the frame of slot k into `pic` (the slot's picture, or a preview).
void draw_fun_graph_frame(CurvePicture* pic, const Experiment& exp, int k);

// For the slots in use (0..7, up to the first free one): each series that
// is not off reads its variables ("数值0" and a name that is no variable
// read 0), hands the segment from the last values to the new ones to the
// slot's picture, and keeps the new values as the last ones.
void sample_fun_graphs(Experiment& exp);

// For the slots in use: the frame is painted again (the curves are wiped),
// series names that are no variable become "数值0", and the last values
// are read afresh.
void check_fun_graph_vars(Experiment& exp);

// Each closes the first free slot of its table (the caller has just freed
// the deleted one): the later slots move down one with everything they
// own, and the last slot is left empty. Annotations and buttons: slots
// 0..99; curves: 0..8, the freed slot's picture is released.
void del_zhu_shi(Experiment& exp);
void del_button(Experiment& exp);
void del_fun_graph(Experiment& exp);

} // namespace tesmora::lab
