// reactbench's window logic on the workbench painters and the drawn
// pictures: a pointer move over a crowded bench (cursor and hint target), a
// drag step against a full repaint of a 200-object bench at zoom 2, and one
// idle pass of a running titration with its repaint. Goals: a move <= 100 us; a drag step <= 1/5 of a repaint; an
// idle pass of the titration >= 50 per second at zoom 2.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "lab/app/ApparatusPictures.h"
#include "lab/app/LabController.h"
#include "lab/app/RedrawPainter.h"
#include "lab/sim/Clock.h"
#include "platform/Messages.h"

using namespace tesmora::lab;

namespace {

struct Bench {
    Laboratory lab;
    LabHost host;
    RedrawPainter painter{lab};
    LabController ctl{lab, host, painter};
    FakeClock clock{1000};
    ScopedClock scope{clock};
    tesmora::platform::RecordingMessageSink sink;
    tesmora::platform::ScopedMessageSink sink_scope{sink};

    explicit Bench(double zoom = 1.0)
    {
        ctl.form_show(TESMORA_BIN_DIR, "");
        lab.exp.zoom = zoom;
    }
    RONGQI& Add(int kind, int variant, int x, int y, int w, int h)
    {
        RONGQI* r = create_rq(lab.exp);
        r->kind = kind;
        r->variant = variant;
        r->capacity = 100;
        r->x = x;
        r->y = y;
        r->pic_w = w;
        r->pic_h = h;
        return *r;
    }
    // The drawn pictures of everything added, then the derived amounts.
    void Ready()
    {
        ctl.experiment_replaced();
        ctl.prepar();
    }
};

void BM_PointerMoveOverThousandObjectsAndTubes(benchmark::State& state)
{
    Bench b;
    for (int i = 0; i < 1000; ++i) {
        b.Add(RQ_SB, 100, 40 + (i % 40) * 30, 40 + (i / 40) * 30, 60, 80);
        DAOGUAN* d = create_dg(b.lab.exp);
        d->shape = 1 + i % 5;
        d->x1 = 20 + (i % 40) * 30;
        d->y1 = 30 + (i / 40) * 30;
        d->x2 = d->x1 + 25;
        d->y2 = d->y1 + 15;
    }
    int n = 0;
    for (auto _ : state) {
        const int x = (n * 37) % 1200, y = (n * 53) % 800;
        b.ctl.mouse_move(x, y);
        benchmark::DoNotOptimize(b.ctl.hint_changed(x, y));
        ++n;
    }
}
BENCHMARK(BM_PointerMoveOverThousandObjectsAndTubes)->Unit(benchmark::kMicrosecond);

void FillBench(Bench& b)
{
    for (int i = 0; i < 200; ++i)
        b.Add(i % 3 == 0 ? RQ_SB : RQ_ZXP, 100, 60 + (i % 20) * 80, 80 + (i / 20) * 100, 60, 80);
    b.Ready();
}

void BM_DragStepOf200ObjectBenchAtZoom2(benchmark::State& state)
{
    Bench b(2.0);
    FillBench(b);
    const int x0 = b.lab.exp.myrq[0].x;
    b.ctl.mouse_down(MouseButton::Left, x0, b.lab.exp.myrq[0].y);
    int n = 0;
    for (auto _ : state) {
        ++n;
        b.ctl.mouse_move(200 + n % 50, 200 + n % 40);
    }
    if (b.lab.exp.myrq[0].x == x0)
        state.SkipWithError("the press did not take the beaker");
    b.ctl.mouse_up(MouseButton::Left, 0, 0);
}
BENCHMARK(BM_DragStepOf200ObjectBenchAtZoom2)->Unit(benchmark::kMicrosecond);

void BM_RedrawOf200ObjectBenchAtZoom2(benchmark::State& state)
{
    Bench b(2.0);
    FillBench(b);
    for (auto _ : state)
        b.ctl.redraw();
}
BENCHMARK(BM_RedrawOf200ObjectBenchAtZoom2)->Unit(benchmark::kMicrosecond);

void BM_IdlePassOfRunningTitrationAtZoom2(benchmark::State& state)
{
    Bench b(2.0);
    for (int i = 0; i < 28; ++i)
        b.Add(RQ_SB, 100, 80 + (i % 10) * 120, 500 + (i / 10) * 150, 60, 80);
    RONGQI& beaker = b.Add(RQ_SB, 200, 600, 300, 54, 58);
    for (auto [name, mol] : {std::pair{"H2O(液体)", 2.2}, std::pair{"NaOH(溶解)", 0.01}, std::pair{"酚酞(指示剂)", 1e-4}})
        beaker.yp_mol[static_cast<size_t>(append_rq_yp(beaker, name))] = mol;
    RONGQI& burette = b.Add(RQ_SSDDG, 50, 600, 160, 24, 232);
    for (auto [name, mol] : {std::pair{"H2O(液体)", 2.5}, std::pair{"HCl(溶解)", 0.02}})
        burette.yp_mol[static_cast<size_t>(append_rq_yp(burette, name))] = mol;
    burette.tap() = 0;
    b.Ready();
    b.ctl.run();
    for (auto _ : state) {
        b.clock.advance(6);
        b.ctl.app_idle();
    }
    b.ctl.stop();
}
BENCHMARK(BM_IdlePassOfRunningTitrationAtZoom2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
