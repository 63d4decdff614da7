#include "lab/draw/CurvePictures.h"

#include <memory>

#include "lab/draw/Redraw.h"

namespace tesmora::lab {

CurveBitmap::CurveBitmap() : bmp(kFunGraphSize, kFunGraphSize) {}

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
    for (const FunGraphLabel& l : frame.labels)
        c.text_out(l.at.x, l.at.y, l.text);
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
