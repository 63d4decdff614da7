#include "lab/draw/CurvePictures.h"

#include <memory>

#include "lab/draw/Redraw.h"

namespace tesmora::lab {

CurveBitmap::CurveBitmap() : bmp(kFunGraphSize, kFunGraphSize) {}

std::vector<CurveLabelBox> curve_label_boxes(Canvas& c, const FunGraphFrame& frame)
{
    std::vector<CurveLabelBox> boxes;
    boxes.reserve(frame.labels.size());
    std::vector<bool> moved;
    for (const FunGraphLabel& l : frame.labels) {
        const int w = c.text_width(l.text);
        int x = l.at.x;
        // Left of the y axis (3 pixels off it, as the label at the right
        // is) when it fits there.
        const int left = l.at.x - 6 - w;
        if (l.beside_y_axis && left >= 0)
            x = left;
        // Whole between the picture's sides; one that lies wholly beyond a
        // side (an origin outside the picture) stays where it is, unseen.
        const int at = x;
        if (x < 0 && x + w > 0)
            x = 0;
        else if (x < kFunGraphSize && x + w > kFunGraphSize)
            x = kFunGraphSize - w;
        boxes.push_back({x, l.at.y, w, c.text_height(l.text), true});
        moved.push_back(x != at);
    }
    // A label moved in from a side that would then lie over another one is
    // left out: no label is drawn cut, none over another.
    auto overlap = [](const CurveLabelBox& a, const CurveLabelBox& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (size_t k = 0; k < boxes.size(); ++k)
        for (size_t j = 0; j < boxes.size() && moved[k]; ++j)
            if (j != k && overlap(boxes[k], boxes[j]))
                boxes[k].shown = false;
    return boxes;
}

void CurveBitmap::paint_frame(const FunGraphFrame& frame)
{
    Canvas& c = bmp.canvas();
    c.pen = {frame.back_color, 1, PenStyle::Solid};
    c.brush = {frame.back_color, BrushStyle::Solid};
    c.rectangle(0, 0, bmp.width(), bmp.height());
    auto lines = [&c](const std::vector<FunGraphLine>& ls, TColor colour) {
        c.pen.color = colour;
        for (const FunGraphLine& l : ls) {
            c.move_to(l.a.x, l.a.y);
            c.line_to(l.b.x, l.b.y);
        }
    };
    lines(frame.grid, frame.grid_color);
    lines(frame.axes, frame.axis_color);
    LabFont f = curve_label_font();
    f.color = frame.axis_color;
    c.set_font(f);
    c.brush.style = BrushStyle::Clear;
    const std::vector<CurveLabelBox> boxes = curve_label_boxes(c, frame);
    for (size_t k = 0; k < boxes.size(); ++k)
        if (boxes[k].shown)
            c.text_out(boxes[k].x, boxes[k].y, frame.labels[k].text);
    c.pen.width = 1;
}

void CurveBitmap::draw_segment(const FunGraphSegment& s)
{
    Canvas& c = bmp.canvas();
    c.pen.color = s.color;
    c.pen.width = s.pen_width;
    c.move_to(s.line.a.x, s.line.a.y);
    c.line_to(s.line.b.x, s.line.b.y);
    c.pen.width = 1;
}

CurveBitmap* curve_bitmap(FUN_GRAPH& g)
{
    return dynamic_cast<CurveBitmap*>(g.fun_graph_bmp.get());
}

void make_fun_graph_pictures(Experiment& exp)
{
    for (int k = 0; k < kFunGraphSlots; ++k) {
        FUN_GRAPH& g = exp.myfun_graph[static_cast<size_t>(k)];
        if (g.used == 0)
            break;
        g.fun_graph_bmp.reset(std::make_unique<CurveBitmap>());
        draw_fun_graph_frame(g.fun_graph_bmp.get(), exp, k);
    }
}

} // namespace tesmora::lab
