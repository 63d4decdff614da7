// reactbench's run loop in its window, as a class sees it, on a workbench of
// 1600 x 1000 pixels:
//
//   titration  a burette streams hydrochloric acid into a flask of sodium
//              hydroxide with phenolphthalein (2 s, while the burette holds
//              acid)
//   example    the shipped example "酸碱中和滴定" with its burette's tap
//              open (2 s)
//   bubbling   marble and zinc in dilute acid in two beakers, bubbling
//              all the time
//   still      two vessels of water running with nothing to change
//
// Each reports the share of a core the program takes (cpu_percent, goal
// <= 10 for the titrations and the bubbling beakers, <= 15 for the still
// vessels), the pictures of the workbench the window shows a second
// (frames_per_second: the canvas's paint events, at most the display's 60),
// the share of the workbench's pixels they repaint (painted_share) and the
// simulation steps a second (steps_per_second, counted by the clock program:
// one every 6 ms, a pass taking a step once more than 5 ms have passed).
//
//   drop       one frame of the falling drop ("点滴") at zoom 2 (a
//              3200 x 2000 workbench picture): the processor time of a
//              frame, the window's pause between frames not counted
//              (frame_ms, goal <= 2)
//
// Each reports goal_ratio, the figure over its goal (1 or less meets it).
// Run it under an X server as the program runs:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build-rel/bench/lab_run_loop_bench
// TESMORA_RUN_SECONDS changes the 5 s of the bubbling and still runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include "lab/app/LabWindow.h"
#include "lab/draw/BenchCanvas.h"
#include "lab/sim/LabStep.h"
#include "platform/Messages.h"

#include "WindowBenchKit.h"

using namespace tesmora::lab;

namespace {

using tesmora::bench::CpuSeconds;
using tesmora::bench::RunEventLoop;

int RunSeconds() { return tesmora::bench::SecondsFromEnvironment("TESMORA_RUN_SECONDS", 5); }

// The window, counting the frames of falling drops it shows.
struct CountingLabWindow : LabWindow {
    CountingLabWindow() : LabWindow(TESMORA_BIN_DIR, "") {}
    void show_drop_frame(const DropFrame& f) override
    {
        ++drop_frames;
        LabWindow::show_drop_frame(f);
    }
    int drop_frames = 0;
};

// Counts the paint events of the workbench canvas and the pixels they paint.
struct PaintCounter : QObject {
    int paints = 0;
    double pixels = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

// The window, shown with a workbench of 1600 x 1000 at zoom 1.
struct Window {
    tesmora::platform::RecordingMessageSink sink;
    tesmora::platform::ScopedMessageSink scope{sink};
    CountingLabWindow w;
    PaintCounter painted;

    Window()
    {
        w.canvas().installEventFilter(&painted);
        w.resize(1700, 1100);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        for (int k = 0; k < 3; ++k) {
            const BenchSize a = w.scroll_area();
            w.resize(w.width() + 1600 - a.w, w.height() + 1000 - a.h);
            RunEventLoop(50);
        }
    }
    Laboratory& lab() { return w.laboratory(); }
    LabController& ctl() { return w.controller(); }
    RONGQI& Add(int kind, int variant, int x, int y, double capacity,
                std::initializer_list<std::pair<const char*, double>> species)
    {
        RONGQI* r = create_rq(lab().exp);
        r->kind = kind;
        r->variant = variant;
        r->capacity = capacity;
        r->x = x;
        r->y = y;
        for (const auto& [name, mol] : species)
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, name))] = mol;
        return *r;
    }
    // A flask of sodium hydroxide with phenolphthalein under a burette of
    // hydrochloric acid whose tip is 30 pixels (at zoom 1) above its mouth.
    void Titration()
    {
        RONGQI& flask = Add(RQ_ZXP, 100, 600, 600, 100,
                            {{"H2O(液体)", 30 / 18.02}, {"NaOH(溶解)", 0.003}, {"酚酞(指示剂)", 1e-4}});
        flask.lizi_fcs = 1;
        RONGQI& burette = Add(RQ_SSDDG, 50, 604, 300, 50, {{"H2O(液体)", 50 / 18.02}, {"HCl(溶解)", 0.005}});
        burette.lizi_fcs = 1;
        burette.tap() = 1;
        Ready();
        const double z = lab().exp.zoom;
        burette.y = static_cast<int>(flask.y - (flask.pic_h / 2 + 30 + burette.pic_h / 2) * z);
        ctl().prepar();
    }
    // Everything added: the pictures, and a clock program that counts the
    // steps in the variable "steps".
    void Ready()
    {
        bl steps;
        steps.name = "steps";
        steps.current = steps.initial = "0";
        add_bl(lab().exp.allbl, steps);
        cx& clock = lab().exp.allcx.items[0];
        clock.line_count = 1;
        clock.line[0] = "steps=steps+1";
        lab().exp.allcx.count = std::max(lab().exp.allcx.count, 1);
        ctl().experiment_replaced();
        ctl().prepar();
    }
    double Steps()
    {
        const int v = find_bl(lab().exp.allbl, "steps");
        return v < 0 ? 0 : std::atof(lab().exp.allbl.items[static_cast<size_t>(v)].current.c_str());
    }
    void Run()
    {
        ctl().run();
        w.sync();
    }
    void Stop()
    {
        ctl().stop();
        w.sync();
    }
};

// Runs the window's event loop for `seconds` while the experiment runs and
// reports the processor share against `goal_percent`, the pictures and the
// steps a second.
void MeasureRun(benchmark::State& state, Window& win, double seconds, double goal_percent)
{
    RunEventLoop(300);
    double cpu = 0, frames = 0, steps = 0, share = 0;
    for (auto _ : state) {
        const int paints_before = win.painted.paints;
        const double pixels_before = win.painted.pixels;
        const double steps_before = win.Steps();
        const double cpu_before = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        RunEventLoop(static_cast<int>(seconds * 1000));
        const double elapsed = wall.nsecsElapsed() * 1e-9;
        cpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_before) / elapsed;
        const int paints = win.painted.paints - paints_before;
        frames = paints / elapsed;
        steps = (win.Steps() - steps_before) / elapsed;
        const double bench = double(win.w.canvas().width()) * win.w.canvas().height();
        share = paints > 0 && bench > 0 ? (win.painted.pixels - pixels_before) / paints / bench : 0;
    }
    state.counters["cpu_percent"] = 100 * cpu;
    state.counters["frames_per_second"] = frames;
    state.counters["painted_share"] = share;
    state.counters["steps_per_second"] = steps;
    state.counters["goal_percent"] = goal_percent;
    state.counters["goal_ratio"] = 100 * cpu / goal_percent;
    if (!win.sink.texts().empty())
        state.SkipWithError(win.sink.texts().front().c_str());
}

void BM_Goal_RunningTitration(benchmark::State& state)
{
    Window win;
    win.Titration();
    win.lab().exp.myrq[1].tap() = 0; // the teacher opens the tap
    win.Run();
    MeasureRun(state, win, 2, 10); // 50 ml at 20 ml a second
    if (win.lab().exp.myrq[1].all_yeti_ml < 1)
        state.SkipWithError("the burette ran dry while measured");
    win.Stop();
}
BENCHMARK(BM_Goal_RunningTitration)->Unit(benchmark::kSecond)->Iterations(1);

// The shipped titration as a teacher runs it: opened from the examples
// folder, the burette's tap opened, run.
void BM_Goal_RunningTitrationExample(benchmark::State& state)
{
    Window win;
    if (!win.w.open_experiment(std::string(TESMORA_BIN_DIR) + "/例子/酸碱中和滴定.cem")) {
        state.SkipWithError("the example could not be opened");
        return;
    }
    Experiment& exp = win.lab().exp;
    int burette = -1;
    for (int i = 0; i < exp.myrq_count(); ++i)
        if (exp.myrq[i].kind == RQ_SSDDG)
            burette = i;
    if (burette < 0) {
        state.SkipWithError("the example has no burette");
        return;
    }
    exp.myrq[burette].tap() = 0;
    win.Ready(); // the steps counted
    win.Run();
    MeasureRun(state, win, 2, 10);
    if (win.lab().exp.myrq[burette].all_yeti_ml < 1)
        state.SkipWithError("the burette ran dry while measured");
    win.Stop();
}
BENCHMARK(BM_Goal_RunningTitrationExample)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Goal_RunningBubblingBeakers(benchmark::State& state)
{
    Window win;
    win.Add(RQ_SB, 200, 400, 500, 200,
            {{"H2O(液体)", 100 / 18.02}, {"HCl(溶解)", 0.2}, {"CaCO3(固体)", 0.05}}).lizi_fcs = 1;
    win.Add(RQ_SB, 200, 700, 500, 200,
            {{"H2O(液体)", 100 / 18.02}, {"HCl(溶解)", 0.2}, {"Zn(固体)", 0.05}}).lizi_fcs = 1;
    win.Ready();
    win.Run();
    MeasureRun(state, win, RunSeconds(), 10);
    win.Stop();
}
BENCHMARK(BM_Goal_RunningBubblingBeakers)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Goal_RunningStillVessels(benchmark::State& state)
{
    Window win;
    win.Add(RQ_SB, 100, 400, 500, 100, {{"H2O(液体)", 50 / 18.02}});
    win.Add(RQ_ZXP, 100, 700, 500, 100, {{"H2O(液体)", 40 / 18.02}});
    win.Ready();
    win.Run();
    MeasureRun(state, win, RunSeconds(), 15);
    win.Stop();
}
BENCHMARK(BM_Goal_RunningStillVessels)->Unit(benchmark::kSecond)->Iterations(1);

// One "点滴" of the burette at zoom 2: every frame of the falling drop, in
// processor time per frame.

void BM_Goal_DropFrameAtZoom2(benchmark::State& state)
{
    constexpr double kGoalMs = 2;
    Window win;
    win.lab().exp.zoom = 2.0;
    win.Titration();
    RONGQI& burette = win.lab().exp.myrq[1];
    Experiment& exp = win.lab().exp;
    exp.sel_kind = RQ_SSDDG;
    exp.sel_index = 1;
    win.Run();
    RunEventLoop(100);
    const int box_x = burette.x + burette.pic_w / 2 + 20, box_y = burette.y + burette.pic_h / 2 - 14;
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        win.ctl().mouse_up(MouseButton::Left, box_x, box_y);
        cpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
    }
    const double frames = double(win.w.drop_frames);
    state.counters["frames"] = frames;
    state.counters["frame_ms"] = frames > 0 ? 1000 * cpu / frames : 0;
    state.counters["goal_ratio"] = frames > 0 ? 1000 * cpu / frames / kGoalMs : 0;
    if (frames == 0)
        state.SkipWithError("no drop fell");
    win.Stop();
}
BENCHMARK(BM_Goal_DropFrameAtZoom2)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return tesmora::bench::RunWindowBenchmarks(argc, argv); }
