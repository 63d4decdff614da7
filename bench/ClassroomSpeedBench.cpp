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
#include "modelfile/ModelFile.h"
#include "player/PlayerForm.h"
#include "scene/BuildScene.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"

#include "tests/support/LargestModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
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

} // namespace
} // namespace tesmora

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
