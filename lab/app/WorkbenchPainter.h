// What the laboratory window asks of the workbench painters: the whole
// repaint (`redraw`), each layer painter on its own (the drag layers are
// composed from them), and new curve pictures. The painters read the
// window's view state below and the experiment; they draw on the workbench
// bitmap. `StandInPainter` fills the bench and puts each object's working
// picture in place; the window uses the real painters where they exist.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "lab/draw/Bitmap.h"
#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The window's state that the painters read: while `mouse_held` is 1 an
// object is painted only when (pass 1 and not marked) or (pass 0 and
// marked); the selected curve, annotation or button counts as marked.
struct DragView {
    int32_t mouse_held = 0;
    uint8_t pass_rq = 0, pass_dg = 0, pass_fun_graph = 0, pass_zhu_shi = 0, pass_button = 0;
    std::array<uint8_t, kMaxRq> rq_marks{};
    std::array<uint8_t, kMaxDg> dg_marks{};
    int32_t last_x = 0, last_y = 0; // the last mouse point on the workbench

    void set_passes(uint8_t v) { pass_rq = pass_dg = pass_fun_graph = pass_zhu_shi = pass_button = v; }
};

// The layer painters, by the names the repaint calls them in.
enum class Layer {
    PicObj,   // draw_picobj
    FunGraph, // draw_fun_graph
    ZhuShi,   // draw_zhu_shi_s
    Muk,      // draw_muk
    Jiujd,    // draw_jiujd
    Tiejt1,   // draw_tiejt1
    Dg,       // draw_dg
    Wendj,    // draw_wendj
    Bolb,     // draw_bolb
    Rq,       // draw_rq
    RqZhuShi, // draw_rq_zhu_shi_s
    Tiejt2,   // draw_tiejt2
    MyButton, // draw_mybutton
};

class WorkbenchPainter {
public:
    virtual ~WorkbenchPainter() = default;
    // The whole workbench from the tables, with the rubber band.
    virtual void redraw(Laboratory& lab, const DragView& view, Bitmap& bench) = 0;
    // One layer, under the view's filter.
    virtual void paint(Layer layer, Laboratory& lab, const DragView& view, Bitmap& bench) = 0;
    // A simulation step that shows no new picture: the liquid columns the
    // simulation reads written back, the particle systems kept going.
    virtual void keep_up(Laboratory& lab);
    // The 240 x 240 picture of a new curve object.
    virtual std::unique_ptr<CurvePicture> new_curve_picture() { return nullptr; }
    // The solid and wood textures (kept by reference; null: plain).
    virtual void set_textures(const Bitmap* /*guti*/, const Bitmap* /*wood*/) {}
};

// Until the workbench painters are wired in: the liquid columns written
// back, the bench in its ground colour, every object's working picture at
// its place (unscaled), tubes as thin lines and the rubber band; the filter
// of the view is kept.
class StandInPainter final : public WorkbenchPainter {
public:
    void redraw(Laboratory& lab, const DragView& view, Bitmap& bench) override;
    void paint(Layer layer, Laboratory& lab, const DragView& view, Bitmap& bench) override;
};

// Whether the filter lets apparatus object i (tube i) through.
bool rq_passes(const DragView& view, int i);
bool dg_passes(const DragView& view, int i);

} // namespace tesmora::lab
