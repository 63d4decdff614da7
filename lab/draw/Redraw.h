// The workbench repaint: `redraw` paints the whole workbench from the
// laboratory's tables, one layer after the other, onto the workbench
// bitmap, and writes back what the simulation reads of the pictures (liquid
// heights, colours and clipped volumes, thermometer readings, clamp angles,
// block and picture sizes).
//
// The painters read a plain view state that the main window owns
// (BenchView: the mouse, the drag pass flags and marks) and the
// laboratory's zoom, selection and rubber band; none of them reads a widget.
// Every layer painter can be called alone: a drag paints the resting layer
// once with the pass flags at 1, keeps that picture, and then paints only
// the moving layer over it with the pass flags at 0.
//
// Layer order of redraw: background, find_heated, picture objects, curves,
// annotations, wooden blocks, lamps, stands (rear), tubes, thermometers,
// glass rods, liquid streams (running and no button held), vessels, object
// labels, stands (front: clamps, rings, gauze), buttons, rubber band.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "lab/draw/Bitmap.h"
#include "lab/draw/Flame.h"
#include "lab/draw/TextMeasurer.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/Receivers.h"

namespace tesmora::lab {

// What the main window tells the painters about the mouse and the drag.
struct BenchView {
    // 1 from the press of a button on the workbench to its release; while 0
    // every painter paints everything.
    int mouse_held = 0;
    // Pass flags: 1 paints the resting (unmarked) layer, 0 the moving one.
    uint8_t drag_pass_rq = 0, drag_pass_dg = 0;
    uint8_t drag_pass_fun_graph = 0, drag_pass_zhu_shi = 0, drag_pass_button = 0;
    // By table index: 1 = moves with the current drag.
    std::array<uint8_t, kMaxRq> drag_mark_rq{};
    std::array<uint8_t, kMaxDg> drag_mark_dg{};
    // The last mouse point on the workbench (pixels at the current zoom).
    LabPoint last_mouse;
    // The resting layer, kept while a drag lasts.
    Bitmap drag_background;

    void set_passes(uint8_t pass)
    {
        drag_pass_rq = drag_pass_dg = drag_pass_fun_graph = drag_pass_zhu_shi = drag_pass_button = pass;
    }
    void clear_marks()
    {
        drag_mark_rq.fill(0);
        drag_mark_dg.fill(0);
    }
};

// The fonts of the main window's hidden labels that the painters use.
LabFont thermometer_font();   // "MS Sans Serif", navy, height -11
LabFont handle_caption_font(); // "宋体", GB2312, navy, height -14
LabFont curve_label_font();   // "Arial", bold, navy, height -12

class BenchPainter {
public:
    // Paints on `canvas` (the workbench bitmap, sized by the window to the
    // workbench's base size times the zoom) for `lab`, reading `view`.
    BenchPainter(Laboratory& lab, Bitmap& canvas, const BenchView& view);
    ~BenchPainter();
    BenchPainter(const BenchPainter&) = delete;
    BenchPainter& operator=(const BenchPainter&) = delete;

    // The solid texture (guti.bmp) and the wood texture; null or empty: a
    // plain grey solid, plain wood. Kept by reference.
    void set_textures(const Bitmap* guti, const Bitmap* wood);
    // Another workbench bitmap (the window made a new one).
    void set_canvas(Bitmap& canvas) { canvas_ = &canvas; }
    Bitmap& canvas_bitmap() { return *canvas_; }
    // The measurer of the text layouts (the installed fonts by default).
    void set_measurer(TextMeasurer* m);

    // The whole workbench. It grounds the workbench bitmap once (Bitmap::
    // ground), so what changed lies within united(canvas.last_ground(),
    // canvas.painted()).
    void redraw();
    // A simulation step that shows no new picture: what a repaint writes
    // back for the simulation (the liquid columns) and the particle systems
    // fed and moved on, so that they keep their pace; the precipitate's
    // settled layer catches up when next drawn.
    void keep_up();
    // The write-back hook that lab_step and lab_prepare take (StepHooks::
    // write_back): a redraw of this painter's laboratory.
    std::function<void(Laboratory&)> write_back_hook();

    // The layers, each alone.
    void draw_background();
    void draw_picobj();
    void draw_fun_graph();
    void draw_zhu_shi_s();
    void draw_muk();
    void draw_jiujd();
    void draw_tiejt1();
    void draw_dg();
    void draw_wendj();
    void draw_bolb();
    void draw_streams();
    void draw_rq();
    void draw_rq_zhu_shi_s();
    void draw_tiejt2();
    void draw_mybutton();
    void draw_rubber_band();

    // The drag filters: whether object i, tube j, or courseware slot i of
    // the layer of kind K (OBJ_FUN_GRAPH, OBJ_ZHU_SHI, OBJ_BUTTON) with its
    // pass flag is painted now.
    bool rq_passes(int i) const;
    bool dg_passes(int j) const;
    bool slot_passes(int kind, uint8_t pass, int i) const;

    // Draws `pic` (zoom 1) centred at (x, y) by the placement rule: scaled
    // into the shared scratch at zoom != 1 (within 0.01), transparent white.
    void place(const Bitmap& pic, int x, int y);

private:
    struct Scratch;

    // Calls paint(object, index) for every object of `kind` that passes
    // the drag filter, in table order.
    template <class F>
    void each_rq(int kind, F&& paint);

    void draw_vessel(int i);
    void draw_tilted(int i, Bitmap& pic);
    void draw_upright(int i, Bitmap& pic);
    void draw_precipitate(int i, Bitmap& pic);
    void draw_bubbles(int i, Bitmap& pic);
    // The particle systems' part of a repaint without the drawing: new
    // grains and bubbles from what the step left, and one move.
    void feed_precipitate(int i, int W, int H);
    void feed_bubbles(int i, int W, int H);
    void compose_and_place(int i, Bitmap& pic);
    void draw_handles(int i);
    void draw_stand_part(const RONGQI& r, const Bitmap& part, int h, int dx, int dy, bool variant0_straight);
    void draw_text_block(const ZHU_SHI_S& z, double left, double top, int32_t& width_out);

    Laboratory* lab_;
    Bitmap* canvas_;
    const BenchView* view_;
    const Bitmap* guti_ = nullptr;
    const Bitmap* wood_ = nullptr;
    TextMeasurer* measurer_ = nullptr;
    std::unique_ptr<Scratch> scratch_;
};

} // namespace tesmora::lab
