// The workbench repaint during a run: 100 and 1000 vessels of mixed kinds
// holding coloured liquid, some with precipitate, some bubbling, on a
// 1600 x 1000 workbench at zoom 1 (3200 x 2000 at zoom 2); and one frame of
// a drag over 1000 resting objects (the resting layer put back, one moving
// vessel painted). The pictures are the ones the build draws beside the
// programs; the libraries are the shipped ones.
#include "lab/app/ApparatusPictures.h"
#include "lab/app/LabTextures.h"
#include "lab/draw/Redraw.h"
#include "lab/sim/LabStep.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

namespace tesmora::lab {
namespace {

// The pictures come from the build directory, while the libraries are read from the shipped data
// directory.
const std::string kApp = TESMORA_BIN_DIR;

struct Kind {
    int kind, variant;
    double capacity;
};
// Vessels take these twelve entries in turn, so 1000 vessels make 83 full rounds and four more.
const Kind kKinds[] = {
    {RQ_SB, 100, 100}, {RQ_SG, 0, 20},      {RQ_ZXP, 250, 250}, {RQ_SB, 200, 200}, {RQ_YDSP, 100, 100},
    {RQ_JQP, 100, 250}, {RQ_PDSP, 100, 100}, {RQ_GKP, 0, 125},  {RQ_SSDDG, 0, 50}, {RQ_XKP, 0, 125},
    {RQ_SB, 500, 500}, {RQ_ZFM, 50, 50},
};

// Sets up a laboratory that is ready to repaint: libraries, vessels, pictures, painter, then the
// start of the run. The painter is created in the constructor body because it needs the filled
// laboratory and the canvas.
class Workbench {
public:
    Workbench(int vessels, double zoom) : canvas_(static_cast<int>(1600 * zoom), static_cast<int>(1000 * zoom))
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        load_libraries(lab);
        lab.exp.zoom = zoom;
        for (int i = 0; i < vessels; ++i) {
            const Kind& k = kKinds[static_cast<size_t>(i) % std::size(kKinds)];
            RONGQI* r = create_rq(lab.exp);
            r->kind = k.kind;
            r->variant = k.variant;
            r->capacity = k.capacity;
            // The steps of 97 and 61 scatter the vessels without random numbers, so each run
            // paints the same scene. At zoom 1, x stays within 60 to 1539 and y within 120 to 879;
            // vessel 20 stands at (520, 580), and at zoom 2 at (1040, 1160).
            r->x = static_cast<int>((60 + (i * 97) % 1480) * zoom);
            r->y = static_cast<int>((120 + (i * 61) % 760) * zoom);
            r->label.lines.clear();
            if (k.kind == RQ_SSDDG)
                r->tap() = 1; // closed, as the window makes them
            // Water for 40 percent of the capacity, in moles: a capacity of 100 gives 40 / 18.02,
            // about 2.22.
            const double water = k.capacity * 0.4 / 18.02;
            // append_rq_yp returns the slot of the added substance, and the amount goes into the
            // same slot of yp_mol.
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, "H2O(液体)"))] = water;
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, "CuSO4(溶解)"))] = 0.002;
            if (i % 3 == 0)
                r->yp_mol[static_cast<size_t>(append_rq_yp(*r, "Cu(OH)2(固体)"))] = 0.001;
        }
        // Loaded before the context and the painter, which are given pointers into this member.
        textures_ = load_lab_textures(kApp);
        PictureContext ctx;
        ctx.store = &store_;
        ctx.app_dir = kApp;
        ctx.wood = &textures_.wood;
        set_rq_bitmap(lab.exp, ctx);
        set_rq_buble_and_deposit(lab.exp);
        painter = std::make_unique<BenchPainter>(lab, canvas_, view);
        painter->set_textures(&textures_.guti, &textures_.wood);
        // The hook has to be in place before lab_begin_run receives hooks_.
        hooks_.write_back = painter->write_back_hook();
        lab_begin_run(lab, hooks_);
        // Precipitate falling and gas rising in some of them.
        for (int i = 0; i < vessels; ++i) {
            RONGQI& r = lab.exp.myrq[i];
            // These are the vessels that were given Cu(OH)2 above as their third substance, hence
            // index 2. Some vessels, such as number 9, also get gas below.
            if (i % 3 == 0)
                r.guti_new[2] = 0.0005;
            if (i % 4 == 1)
                r.qiti_new = 0.00002;
        }
        // Ten untimed repaints keep the work of the first frames out of the measurement.
        for (int k = 0; k < 10; ++k)
            painter->redraw();
    }

    Laboratory lab;
    BenchView view;
    std::unique_ptr<BenchPainter> painter;

private:
    Bitmap canvas_;
    LabTextures textures_;
    PictureStore store_;
    StepHooks hooks_;
};

void BM_Redraw(benchmark::State& state)
{
    // Benchmark arguments are integers, so the zoom is passed in tenths: 10 means 1.0 and 20 means
    // 2.0.
    Workbench bench(static_cast<int>(state.range(0)), state.range(1) / 10.0);
    for (auto _ : state)
        bench.painter->redraw();
}
BENCHMARK(BM_Redraw)->Args({100, 10})->Args({1000, 10})->Args({100, 20})->Args({1000, 20})->Unit(benchmark::kMillisecond);

void BM_DragFrame(benchmark::State& state)
{
    Workbench bench(1000, 1.0);
    BenchView& v = bench.view;
    BenchPainter& p = *bench.painter;
    v.mouse_held = 1;
    // Clearing has to come before the mark on vessel 0, or it would wipe that mark too.
    v.clear_marks();
    v.drag_mark_rq[0] = 1;
    // This pass paints the resting layer, which is kept as the drag background; the timed frames
    // then run with pass 0.
    v.set_passes(1);
    p.redraw();
    v.drag_background = p.canvas_bitmap();
    v.set_passes(0);
    int dx = 0;
    for (auto _ : state) {
        // Moves the vessel from x 200 to 249 and then back to 200, so each frame differs from the
        // last.
        bench.lab.exp.myrq[0].x = 200 + (dx++ % 50);
        // Putting the background back first wipes the vessel from its previous position; without
        // this it would leave a trail.
        p.canvas_bitmap().canvas().draw(0, 0, v.drag_background);
        p.draw_picobj();
        p.draw_muk();
        p.draw_jiujd();
        p.draw_tiejt1();
        p.draw_dg();
        p.draw_wendj();
        p.draw_bolb();
        p.draw_rq();
        p.draw_rq_zhu_shi_s();
        p.draw_tiejt2();
    }
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora::lab

int main(int argc, char** argv)
{
    // Has to be set before the application object exists, because Qt picks its platform plugin
    // while constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Messages are recorded here instead of being shown. The sink is declared before the scope
    // that installs it, so it is destroyed after that scope.
    tesmora::platform::RecordingMessageSink sink;
    tesmora::platform::ScopedMessageSink scoped(sink);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
