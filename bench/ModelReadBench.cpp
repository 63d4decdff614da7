// Reading a small model file (the shipped acetic acid example) from its bytes,
// as molforge's Open and the player's start do. The time of a small read is
// dominated by what the reader does besides parsing, such as preparing its
// scratch tables.
#include "modelfile/ModelFile.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tesmora {
namespace {

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_ReadSmallModel(benchmark::State& state)
{
    const std::string bytes = ReadFileBytes(std::string(TESMORA_SOURCE_DIR) + "/data/molforge/三维例子/乙酸.mq3");
    if (bytes.empty()) {
        state.SkipWithError("the example model is missing");
        return;
    }
    ModelDocument doc;
    const ModelReadOptions options{"乙酸.mq3", false};
    for (auto _ : state) {
        const ModelReadResult res = ReadModelBytes(bytes, doc, options);
        if (!res.ok()) {
            state.SkipWithError(res.detail.c_str());
            return;
        }
        benchmark::DoNotOptimize(doc.table().moleculeCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadSmallModel)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tesmora
