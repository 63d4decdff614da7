// The experiment document at the size of a full bench: 1000 vessels of 5
// species, 3 equations and a label each, and 1000 tubes. Goals: reading the
// text into the tables at most 5 times a plain code-page-936 line split of
// the same file (split first, or taken from the bytes as an open does);
// writing the tables to the file at most 5 times writing the
// same bytes; the whole open at most 1 s; a run's snapshot with its restore
// at most 100 ms. A crafted 62 MB document whose annotation claims
// 2147483647 lines, followed by 31 million empty ones, is refused with the
// memory of its bytes and little more (counter peak_MB, the rise of the peak
// resident size; goal: below twice the file).
#include "bench/PeakResident.h"
#include "lab/app/ExperimentDocument.h"
#include "lab/app/LabDocument.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace tesmora {
namespace {

using namespace lab;

// The tables of a full bench take some 60 MB. Freed memory stays with the
// process, so that every iteration measures the work and not the system
// handing the same pages over again.
const bool kKeepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

void FillBench(Experiment& exp)
{
    clear_lab(exp, LabFont{});
    exp.zoom = 1.5;
    for (int i = 0; i < kMaxRq; ++i) {
        RONGQI* r = create_rq(exp);
        r->kind = RQ_ZXP;
        r->variant = 250;
        r->capacity = 250;
        r->x = 40 + (i % 40) * 60;
        r->y = 60 + (i / 40) * 80;
        r->liquid_h = 12.25 + i % 7;
        r->mouth = {-8, -36, 8, -27};
        static const char* const kSpecies[] = {"H2O(液体)", "CuSO4(溶解)", "Fe(固体)", "FeSO4(溶解)", "Cu(固体)"};
        for (const char* name : kSpecies) {
            const int k = append_rq_yp(*r, name);
            r->yp_g[static_cast<size_t>(k)] = 1.0 / (k + 3);
            r->yp_mol[static_cast<size_t>(k)] = 0.01 * (k + 1);
        }
        r->fcs_count = 3;
        for (size_t e = 0; e < 3; ++e) {
            FANGCHENGSHI& f = r->fcs[e];
            f.name = "方程式" + std::to_string(e);
            f.fyw_count = 2;
            f.scw_count = 2;
            f.fyw = {"Fe(固体)", "CuSO4(溶解)"};
            f.scw = {"Cu(固体)", "FeSO4(溶解)"};
            f.fyw_xs = {1, 1};
            f.scw_xs = {1, 1};
            f.heat = -150.5;
            f.speed = 0.5;
            f.balance = 100;
            f.mode = kModeOneWay;
        }
        r->label.lines = {"锥形瓶" + std::to_string(i)};
    }
    for (int j = 0; j < kMaxDg; ++j) {
        DAOGUAN* d = create_dg(exp);
        d->x1 = 30 + j;
        d->y1 = 40;
        d->x2 = 90 + j;
        d->y2 = 120;
        d->shape = 1 + j % 5;
        d->link1_name = "容器" + std::to_string(j);
        d->link1 = RQ_ZXP;
    }
}

struct BenchFiles {
    std::string dir = platform::PrivateTempDir();
    std::string path = dir + "bench-" + std::to_string(::getpid()) + ".cem";
    std::string bytes;
    std::vector<std::string> lines;

    BenchFiles()
    {
        auto exp = std::make_unique<Experiment>();
        FillBench(*exp);
        lines = experiment_lines(*exp);
        document_bytes(lines, bytes);
        platform::WriteFileAtomically(path, bytes);
    }
    ~BenchFiles() { ::unlink(path.c_str()); }
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

// The plain split the reader is measured against.
void BM_RawLineSplit(benchmark::State& state)
{
    const std::string& bytes = Files().bytes;
    for (auto _ : state) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            lines.emplace_back(bytes, start, end - start);
            start = end + 2;
        }
        benchmark::DoNotOptimize(lines.data());
        state.PauseTiming(); // freeing the result is no part of the work
        lines = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawLineSplit)->Unit(benchmark::kMillisecond);

// Reads the bench's file into fresh tables with `read` in every iteration.
template <class Read>
void MeasureReading(benchmark::State& state, Read read)
{
    const std::string& bytes = Files().bytes;
    for (auto _ : state) {
        std::vector<std::string> lines;
        auto exp = std::make_unique<Experiment>();
        clear_lab(*exp, LabFont{});
        if (!read(bytes, lines, *exp).ok())
            state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(exp.get());
        state.PauseTiming();
        exp.reset();
        lines = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_TextToTables(benchmark::State& state)
{
    MeasureReading(state, [](const std::string& bytes, std::vector<std::string>& lines, Experiment& exp) {
        split_document_bytes(bytes, lines, "bench");
        return read_experiment_lines(lines, exp, "bench");
    });
}
BENCHMARK(BM_TextToTables)->Unit(benchmark::kMillisecond);

// The same as an open reads a file: the lines taken from the bytes as the
// reader needs them, never all split at once.
void BM_BytesToTables(benchmark::State& state)
{
    MeasureReading(state, [](const std::string& bytes, std::vector<std::string>& lines, Experiment& exp) {
        return read_experiment_bytes(bytes, exp, "bench", lines);
    });
}
BENCHMARK(BM_BytesToTables)->Unit(benchmark::kMillisecond);

// Writing the bytes the way every save does, against the whole save.
void BM_WriteSameBytes(benchmark::State& state)
{
    for (auto _ : state)
        platform::WriteFileAtomically(Files().path, Files().bytes);
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);

void BM_TablesToFile(benchmark::State& state)
{
    auto lab = std::make_unique<Laboratory>();
    FillBench(lab->exp);
    LabDocument doc(*lab);
    for (auto _ : state) {
        if (!doc.save_file(Files().path, 1, DocMessages::Silent).ok())
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_TablesToFile)->Unit(benchmark::kMillisecond);

// The whole open from the file (the pictures are the drawing layer's).
void BM_OpenCommand(benchmark::State& state)
{
    auto lab = std::make_unique<Laboratory>();
    LabDocument doc(*lab);
    for (auto _ : state) {
        if (!doc.open_file(Files().path, 1, DocMessages::Silent).ok())
            state.SkipWithError("the open failed");
    }
}
BENCHMARK(BM_OpenCommand)->Unit(benchmark::kMillisecond);

void BM_RunSnapshotAndRestore(benchmark::State& state)
{
    auto lab = std::make_unique<Laboratory>();
    FillBench(lab->exp);
    LabDocument doc(*lab);
    for (auto _ : state) {
        doc.take_run_snapshot();
        if (!doc.restore_run_snapshot(SnapshotAfter::Release).ok())
            state.SkipWithError("the restore failed");
    }
}
BENCHMARK(BM_RunSnapshotAndRestore)->Unit(benchmark::kMillisecond);

using bench::PeakResident;

void BM_RefuseClaimedTextOf62MB(benchmark::State& state)
{
    auto exp = std::make_unique<Experiment>();
    clear_lab(*exp, LabFont{});
    exp->myzhu_shi_s[0].used = 1;
    exp->myzhu_shi_s[0].lines = {"MARK"};
    std::vector<std::string> lines = experiment_lines(*exp);
    lines.erase(std::find(lines.begin(), lines.end(), "MARK") - 1, lines.end());
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\r\n";
    bytes += "2147483647\r\n";
    bytes.resize(62u << 20, '\n');
    uint64_t growth = 0;
    for (auto _ : state) {
        const uint64_t before = PeakResident(true);
        std::vector<std::string> taken;
        auto scratch = std::make_unique<Experiment>();
        clear_lab(*scratch, LabFont{});
        if (read_experiment_bytes(bytes, *scratch, "bench", taken).ok())
            state.SkipWithError("the crafted document was read");
        growth = std::max(growth, PeakResident(false) - before);
    }
    state.counters["peak_MB"] = static_cast<double>(growth) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RefuseClaimedTextOf62MB)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora
