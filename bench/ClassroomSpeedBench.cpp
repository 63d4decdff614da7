// The speed a classroom machine needs, measured on the largest model the
// tables hold (ten molecules of 100 records, four library structures of 2000
// atoms and bonds) and reported against the goals, one benchmark each:
//
//   rebuild  RebuildScene of the ball-and-stick scene        goal <= 20 ms
//   read     reading the model file / a raw scan of its lines goal <= 5 x
//   frame    one frame at the stored view, before / now       goal >= 10 x
//   idle     CPU of molforge and molplayer sitting still      goal ~ 0 %, no frame
//
// Each reports `goal_ratio`: the measured value over the goal for the first
// two, the goal over the measured value for the frame, so that a value of
// 1 or less meets the goal in every case; the idle benchmarks report the
// CPU share and the frames drawn while idle.
//
// The frame and idle benchmarks draw into windows: run under an X server
// (xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/classroom_speed_bench).
// TESMORA_IDLE_SECONDS shortens the 20 s idle measurement.
#include "builder/MainWindow.h"
#include "modelfile/AttachedModel.h"
#include "modelfile/ModelFile.h"
#include "platform/Messages.h"
#include "platform/TextLines.h"
#include "player/PlayerForm.h"
#include "scene/BuildScene.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"

#include "tests/support/LargestModel.h"
#include "WindowBenchKit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tesmora {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const largest::LargestModel& Model()
{
    static const largest::LargestModel model;
    return model;
}

// The largest model as a document and as the bytes of its file.
const std::string& ModelFileBytes()
{
    static const std::string bytes = [] {
        ModelDocument doc;
        doc.table() = *Model().table;
        doc.store() = *Model().library;
        doc.libraryItemCount = 2 * kMaxLibraryItems;
        std::string out;
        ModelToBytes(doc, out);
        return out;
    }();
    return bytes;
}

// ---- RebuildScene -----------------------------------------------------------

void BM_Goal_RebuildScene(benchmark::State& state)
{
    constexpr double kGoalMs = 20;
    SceneStore store;
    TSence scene(800, 600);
    DisplaySettings settings;
    const SceneBuildContext context{.store = store, .scene = scene, .molecules = *Model().table,
                                    .library = *Model().library, .settings = settings,
                                    .libraryItemCount = 2 * kMaxLibraryItems};
    RebuildScene(context); // the first build allocates what later ones reuse
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        RebuildScene(context);
        total += Seconds(Clock::now() - start);
    }
    const double ms = 1000 * total / double(state.iterations());
    state.counters["objects"] = double(store.ObjectCount());
    state.counters["ms"] = ms;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["goal_ratio"] = ms / kGoalMs;
}
BENCHMARK(BM_Goal_RebuildScene)->Unit(benchmark::kMillisecond);

// ---- Reading the model file ----------------------------------------------------

// What any reader of the file must do at least: find every line.
size_t ScanLines(const std::string& bytes)
{
    size_t lines = 0, length = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        length += size_t(stop - p);
        ++lines;
        p = lf ? lf + 1 : end;
    }
    benchmark::DoNotOptimize(length);
    return lines;
}

void BM_Goal_ReadLargestModel(benchmark::State& state)
{
    constexpr double kGoalRatio = 5;
    const std::string& bytes = ModelFileBytes();
    ModelDocument doc;
    const ModelReadOptions options{"largest.mq3", false};
    // The best of several of each, taken in turns, so that both see the
    // same machine.
    double bestRead = 1e9, bestScan = 1e9;
    size_t lines = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        lines = ScanLines(bytes);
        bestScan = std::min(bestScan, Seconds(Clock::now() - start));
        start = Clock::now();
        const ModelReadResult res = ReadModelBytes(bytes, doc, options);
        bestRead = std::min(bestRead, Seconds(Clock::now() - start));
        if (!res.ok()) {
            state.SkipWithError(res.detail.c_str());
            return;
        }
    }
    state.counters["lines"] = double(lines);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["read_ms"] = 1000 * bestRead;
    state.counters["scan_ms"] = 1000 * bestScan;
    state.counters["read_over_scan"] = bestRead / bestScan;
    state.counters["goal_ratio"] = bestRead / bestScan / kGoalRatio;
}
BENCHMARK(BM_Goal_ReadLargestModel)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- One frame at the stored view ----------------------------------------------

void BM_Goal_FrameAtStoredView(benchmark::State& state)
{
    constexpr double kGoalSpeedUp = 10;
    SceneStore store;
    TSence scene(760, 480);
    DisplaySettings settings;
    RebuildScene(SceneBuildContext{.store = store, .scene = scene, .molecules = *Model().table,
                                   .library = *Model().library, .settings = settings,
                                   .libraryItemCount = 2 * kMaxLibraryItems});
    TLight light(0);
    light.Apply();
    scene.AddLight(&light);
    SceneView view(&scene);
    view.resize(760, 480);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || (view.grabFramebuffer(), !view.GlUsable())) {
        state.SkipWithError("no OpenGL view (run under an X server)");
        return;
    }
    // One frame as the view draws it, finished before the clock stops.
    auto frame = [&](bool skipUnseen) {
        scene.SkipUnseen = skipUnseen;
        view.makeCurrent();
        const auto start = Clock::now();
        {
            SceneGlScope scope(scene.Gl());
            scene.Render();
        }
        glFinish();
        const double seconds = Seconds(Clock::now() - start);
        view.doneCurrent();
        return seconds;
    };
    frame(false);
    frame(true);
    double everything = 1e9, skipping = 1e9;
    for (auto _ : state) {
        everything = std::min(everything, frame(false));
        skipping = std::min(skipping, frame(true));
    }
    const double speedUp = everything / skipping;
    state.counters["objects"] = double(store.ObjectCount());
    state.counters["before_ms"] = 1000 * everything;
    state.counters["now_ms"] = 1000 * skipping;
    state.counters["speed_up"] = speedUp;
    state.counters["goal_ratio"] = kGoalSpeedUp / speedUp;
    view.SetScene(nullptr);
    scene.FreeLight(&light);
    store.FreeAll(scene);
}
BENCHMARK(BM_Goal_FrameAtStoredView)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Sitting still ------------------------------------------------------------------

using tesmora::bench::RunEventLoop;
double ProcessCpuSeconds() { return tesmora::bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
int IdleSeconds() { return tesmora::bench::SecondsFromEnvironment("TESMORA_IDLE_SECONDS", 20); }

// Shows a window with the largest model, waits until it has settled, then
// measures the CPU the process takes and the frames its view draws while it
// sits still.
template <typename Window>
void MeasureIdle(benchmark::State& state, Window& window, SceneView& view,
                 const std::function<bool()>& idleHandlerRunning)
{
    constexpr double kGoalPercent = 1; // "about nothing": under one percent of a core
    QElapsedTimer settle;
    settle.start();
    while ((idleHandlerRunning() || settle.elapsed() < 1000) && settle.elapsed() < 120000)
        RunEventLoop(50);
    RunEventLoop(300);
    const int seconds = IdleSeconds();
    double cpu = 0;
    int frames = 0;
    for (auto _ : state) {
        const int framesBefore = view.FramesDrawn();
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = Clock::now();
        RunEventLoop(seconds * 1000);
        cpu = (ProcessCpuSeconds() - cpuBefore) / Seconds(Clock::now() - start);
        frames = view.FramesDrawn() - framesBefore;
    }
    state.counters["seconds"] = seconds;
    state.counters["cpu_percent"] = 100 * cpu;
    state.counters["frames_while_idle"] = frames;
    state.counters["goal_ratio"] = 100 * cpu / kGoalPercent;
    window.close();
}

std::string WriteScratch(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesmora-classroom-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    platform::WriteFileAtomically(path, bytes, 0755);
    return path;
}

void BM_Goal_IdleMolforge(benchmark::State& state)
{
    platform::RecordingMessageSink messages;
    platform::ScopedMessageSink scoped(messages);
    builder::MolforgeForms forms = builder::CreateForms(WriteScratch("largest.mq3", ModelFileBytes()));
    builder::TForm1& form = *forms.form1;
    form.model().askSave = [] { return builder::SaveChoice::NotSaved; };
    form.resize(812, 576);
    form.show();
    MeasureIdle(state, form, *form.view(), [&] { return form.IdleHandlerRunning(); });
    // (The settings dialog says once that its preview picture is missing
    // beside the benchmark; the model itself is read without a word.)
    if (form.model().table().moleculeCount != kMaxMolecules)
        state.SkipWithError("the largest model was not read");
}
BENCHMARK(BM_Goal_IdleMolforge)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Goal_IdleMolplayer(benchmark::State& state)
{
    platform::RecordingMessageSink messages;
    platform::ScopedMessageSink scoped(messages);
    // A player copy with the model attached, as the compile command makes it.
    std::string program(4096, '\0'), copy;
    BuildAttachedModel(program, ModelFileBytes(), copy);
    player::PlayerForms forms = player::CreatePlayerForms();
    player::TPlayerForm& form = *forms.main;
    form.executablePath = WriteScratch("largest-player", copy);
    form.show();
    MeasureIdle(state, form, *form.view(), [&] { return form.IdleHandlerRunning(); });
    if (form.model().Table().moleculeCount != kMaxMolecules || !messages.entries.empty())
        state.SkipWithError("the largest model was not read");
}
BENCHMARK(BM_Goal_IdleMolplayer)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace tesmora

int main(int argc, char** argv) { return tesmora::bench::RunWindowBenchmarks(argc, argv); }
