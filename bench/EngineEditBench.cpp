// The random-edit run of the engine at length: 100,000 edits through the
// engine's public functions, each followed by the consistency check of the
// edited molecule (fuzz/EngineEdits.h). Fails when an edit breaks a molecule;
// reports the edits per second.
#include "fuzz/EngineEdits.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace tesmora {
namespace {

void BM_RandomEdits(benchmark::State& state)
{
    const int steps = static_cast<int>(state.range(0));
    uint32_t seed = 100;
    for (auto _ : state) {
        auto table = std::make_unique<MoleculeTable>();
        fuzz::EngineEditRun run(*table);
        fuzz::RandomChoices choices(seed++);
        for (int i = 0; i < steps; ++i) {
            if (!run.Step(choices)) {
                state.SkipWithError(run.fault().c_str());
                return;
            }
        }
        state.counters["triples_deleted"] = run.counts().triplesDeleted;
        state.counters["eliminations"] = run.counts().changed[fuzz::EditCounts::kElimination];
    }
    state.counters["edits_per_second"] =
        benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RandomEdits)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora
