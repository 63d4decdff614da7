/*
 * Passes drawing calls on to a single bench painter, tied at construction to one laboratory and
 * one view record. Both redraw and paint first refresh that record and the canvas through
 * hand_over, then draw. The laboratory argument of these calls is ignored, so callers must pass
 * the one given to the constructor.
 */
#include "lab/app/RedrawPainter.h"

#include "lab/draw/CurvePictures.h"

namespace tesmora::lab {

// The empty bitmap serves as canvas until the first hand_over. It and view_ must stay declared
// before painter_, since members are built in declaration order and the painter receives both.
RedrawPainter::RedrawPainter(Laboratory& lab) : painter_(lab, unused_, view_) {}

void RedrawPainter::hand_over(const DragView& v, Bitmap& bench)
{
    view_.mouse_held = v.mouse_held;
    view_.drag_pass_rq = v.pass_rq;
    view_.drag_pass_dg = v.pass_dg;
    view_.drag_pass_fun_graph = v.pass_fun_graph;
    view_.drag_pass_zhu_shi = v.pass_zhu_shi;
    view_.drag_pass_button = v.pass_button;
    view_.drag_mark_rq = v.rq_marks;
    view_.drag_mark_dg = v.dg_marks;
    view_.last_mouse = LabPoint{v.last_x, v.last_y};
    painter_.set_canvas(bench);
}

void RedrawPainter::redraw(Laboratory&, const DragView& view, Bitmap& bench)
{
    hand_over(view, bench);
    painter_.redraw();
}

void RedrawPainter::paint(Layer layer, Laboratory&, const DragView& view, Bitmap& bench)
{
    hand_over(view, bench);
    // There is no default: a layer without a case here draws nothing.
    switch (layer) {
    case Layer::PicObj: painter_.draw_picobj(); break;
    case Layer::FunGraph: painter_.draw_fun_graph(); break;
    case Layer::ZhuShi: painter_.draw_zhu_shi_s(); break;
    case Layer::Muk: painter_.draw_muk(); break;
    case Layer::Jiujd: painter_.draw_jiujd(); break;
    case Layer::Tiejt1: painter_.draw_tiejt1(); break;
    case Layer::Dg: painter_.draw_dg(); break;
    case Layer::Wendj: painter_.draw_wendj(); break;
    case Layer::Bolb: painter_.draw_bolb(); break;
    case Layer::Rq: painter_.draw_rq(); break;
    case Layer::RqZhuShi: painter_.draw_rq_zhu_shi_s(); break;
    case Layer::Tiejt2: painter_.draw_tiejt2(); break;
    case Layer::MyButton: painter_.draw_mybutton(); break;
    }
}

std::unique_ptr<CurvePicture> RedrawPainter::new_curve_picture() { return std::make_unique<CurveBitmap>(); }

} // namespace tesmora::lab
