// Rebuilding the largest scene the model allows: ten molecules of 100 atom
// records and four library structures of 2000 atoms and 2000 bonds, in each
// display model. Reports the time of one full rebuild and the items it makes.
#include "scene/BuildScene.h"

#include "tests/support/LargestModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace tesmora {
namespace {

using largest::LargestModel;

void BM_RebuildLargestScene(benchmark::State& state)
{
    static LargestModel model;
    SceneStore store;
    TSence scene(800, 600);
    DisplaySettings settings;
    int progressCalls = 0;
    SceneBuildContext context{.store = store, .scene = scene, .molecules = *model.table, .library = *model.library,
                              .settings = settings};
    context.modelKind = int(state.range(0));
    context.ballStickType = uint8_t(state.range(1));
    context.symbolStyle.flat = true;
    context.libraryItemCount = 2 * kMaxLibraryItems;
    context.progress = [&](LibraryProgressEvent, int) { ++progressCalls; };
    for (auto _ : state) {
        RebuildScene(context);
        benchmark::DoNotOptimize(store.SceneObjects.data());
    }
    state.counters["objects"] = double(store.ObjectCount());
    state.counters["labels"] = double(store.FlatTextCount() + store.SolidTextCount());
    state.counters["progress_per_build"] = double(progressCalls) / double(state.iterations());
}

// Arguments: display model, ball-and-stick type (1 type I, 0 type II).
BENCHMARK(BM_RebuildLargestScene)
    ->ArgNames({"model", "type"})
    ->Args({kBallAndStick, kBallStickTypeI})
    ->Args({kBallAndStick, kBallStickTypeII})
    ->Args({kSpaceFilling, kBallStickTypeI})
    ->Args({kSymbolModel, kBallStickTypeI})
    ->Args({kWireframe, kBallStickTypeI})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora
