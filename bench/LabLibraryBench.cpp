// The laboratory's data core at its limits. Derived amounts of 1000 objects
// of 50 species each, with a library of 5000 reagents and with one of just
// those 50: the lookups by name should cost about the same (goal: the large
// library at most 1.5 times the small one). Reading a library of 5000
// reagents and one of 5000 equations, against loading the same files as
// plain lines (goal: at most 5 times). A 62 MB reagent library of blank
// lines is read with the memory of its bytes and little more (counter
// peak_MB, the rise of the peak resident size; goal: below twice the file).
// A crafted equation library of 1 to 48 MB, every record of which claims
// about half the lines after it as reactants, is read in time of the order of
// its size (goal: 48 MB within a few seconds), and so is one of 48 MB whose
// records claim the most a side may (100).
#include "bench/PeakResident.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/Library.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;

constexpr int kSpecies = 50;
const char* const kSuffix[] = {"(固体)", "(液体)", "(气体)", "(溶解)", "(离子)"};

std::string SpeciesName(int k)
{
    std::string name(1, 'X');
    name += std::to_string(k);
    name += kSuffix[k % 5];
    return name;
}

YAOPIN Reagent(const std::string& name, int k)
{
    YAOPIN y;
    y.key_name = name;
    y.name = name;
    y.mol_mass = 10 + k % 300;
    y.density = 1 + (k % 7) * 0.5;
    y.solubility = k % 40;
    y.color = k * 7919;
    return y;
}

// The 50 species first or last in a library of `size` reagents.
void FillLibrary(ChemLibrary& lib, int size)
{
    lib.allyp.clear();
    for (int k = 0; k < size - kSpecies; ++k)
        lib.allyp.append(std::make_unique<YAOPIN>(Reagent("填充" + std::to_string(k) + kSuffix[k % 5], k)));
    for (int k = 0; k < kSpecies; ++k)
        lib.allyp.append(std::make_unique<YAOPIN>(Reagent(SpeciesName(k), k)));
}

void BM_CalcAllRq(benchmark::State& state)
{
    auto lab = std::make_unique<Laboratory>();
    FillLibrary(lab->lib, static_cast<int>(state.range(0)));
    for (int i = 0; i < kMaxRq; ++i) {
        RONGQI* r = create_rq(lab->exp);
        r->kind = RQ_SB;
        r->capacity = 500;
        for (int k = 0; k < kSpecies; ++k)
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, SpeciesName((k + i) % kSpecies)))] = 0.001 * (k + 1);
    }
    for (auto _ : state) {
        calc_all_rq(*lab);
        benchmark::DoNotOptimize(lab->exp.myrq[0].all_yeti_ml);
    }
    state.SetItemsProcessed(state.iterations() * kMaxRq * kSpecies);
}
BENCHMARK(BM_CalcAllRq)->Arg(kSpecies)->Arg(kMaxYp)->Unit(benchmark::kMillisecond);

// Library files of 5000 reagents and 5000 equations, written once.
struct LibraryFiles {
    std::string dir;
    std::string yp, fcs;
    LibraryFiles()
    {
        dir = platform::PrivateTempDir() + "labbench";
        std::filesystem::create_directories(dir);
        yp = dir + "/allyp.txt";
        fcs = dir + "/allfcs.txt";
        ChemLibrary lib;
        FillLibrary(lib, kMaxYp);
        for (int e = 0; e < kMaxFcs; ++e) {
            auto f = std::make_unique<FANGCHENGSHI>();
            f->fyw_count = 2 + e % 3;
            f->scw_count = 1 + e % 4;
            for (int j = 0; j < f->fyw_count; ++j) {
                f->fyw[static_cast<size_t>(j)] = SpeciesName((e + j) % kSpecies);
                f->fyw_xs[static_cast<size_t>(j)] = 1 + j;
            }
            for (int j = 0; j < f->scw_count; ++j) {
                f->scw[static_cast<size_t>(j)] = SpeciesName((e * 3 + j) % kSpecies);
                f->scw_xs[static_cast<size_t>(j)] = 1 + j;
            }
            f->condition = e % 5 == 0 ? "加热" : "";
            f->speed = 0.001 * (1 + e % 100);
            f->balance = e % 100;
            f->mode = e % 2 ? "可逆" : "单向";
            lib.allfcs.append(std::move(f));
        }
        save_yp_lib(lib, yp);
        save_fcs_lib(lib, fcs);
    }
    ~LibraryFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const LibraryFiles& Files()
{
    static LibraryFiles files;
    return files;
}

void BM_ReadLibraries(benchmark::State& state)
{
    const LibraryFiles& f = Files();
    ChemLibrary lib;
    for (auto _ : state) {
        load_yp_lib(lib, f.yp);
        load_fcs_lib(lib, f.fcs);
        benchmark::DoNotOptimize(lib.allfcs_count());
    }
}
BENCHMARK(BM_ReadLibraries)->Unit(benchmark::kMillisecond);

// A file's lines as plain strings, each converted.
std::vector<std::string> LoadLines(const std::string& path)
{
    std::string bytes;
    platform::ReadFileBytes(path, bytes);
    std::vector<std::string> lines;
    platform::ByteLines taken(bytes);
    for (std::string_view line; taken.Next(line);)
        lines.emplace_back(line);
    return lines;
}

void BM_LoadLibraryLines(benchmark::State& state)
{
    const LibraryFiles& f = Files();
    for (auto _ : state) {
        const std::vector<std::string> a = LoadLines(f.yp);
        const std::vector<std::string> b = LoadLines(f.fcs);
        benchmark::DoNotOptimize(a.size() + b.size());
    }
}
BENCHMARK(BM_LoadLibraryLines)->Unit(benchmark::kMillisecond);

using bench::PeakResident;

void BM_ReadBlankLibraryOf62MB(benchmark::State& state)
{
    const std::string path = Files().dir + "/blank.txt";
    {
        std::string bytes = "//\r\n";
        while (bytes.size() < (62u << 20))
            bytes += "\r\n";
        std::ofstream(path, std::ios::binary) << bytes;
    }
    uint64_t growth = 0;
    for (auto _ : state) {
        const uint64_t before = PeakResident(true);
        ChemLibrary lib;
        load_yp_lib(lib, path);
        growth = std::max(growth, PeakResident(false) - before);
    }
    std::filesystem::remove(path);
    state.counters["peak_MB"] = static_cast<double>(growth) / (1 << 20);
}
BENCHMARK(BM_ReadBlankLibraryOf62MB)->Unit(benchmark::kMillisecond);

// An equation library of about `megabytes` MB whose records are all damaged:
// each claims as reactants all but a few of the lines after it (at most
// `most`), so that the count line passes the test against the lines left
// and only the coefficients fail.
std::string CraftedEquationLibrary(size_t megabytes, size_t most)
{
    const std::string head = std::string(kFcsLibHeader) + "\r\n";
    constexpr size_t kRecordBytes = 24; // "</next>", "x", a count of up to 7 digits, "0"
    const size_t records = (megabytes << 20) / kRecordBytes;
    const size_t lines = 1 + 4 * records;
    std::string bytes;
    bytes.reserve(head.size() + records * kRecordBytes);
    bytes += head;
    for (size_t k = 0; k < records; ++k) {
        const size_t after = lines - (1 + 4 * k + 4); // the lines after this record's counts
        const size_t claimed = after > 9 ? (after - 9) / 2 : 0;
        bytes += "</next>\r\nx\r\n";
        bytes += std::to_string(std::min(claimed, most)) + "\r\n0\r\n";
    }
    return bytes;
}

// range(0): the size in MB; range(1): the most a record claims (0: no bound,
// as many as half the lines after it; 100: the most a side may claim).
void BM_ReadCraftedEquationLibrary(benchmark::State& state)
{
    const std::string path = Files().dir + "/crafted.txt";
    const size_t most = state.range(1) > 0 ? static_cast<size_t>(state.range(1)) : 9'999'999;
    std::ofstream(path, std::ios::binary) << CraftedEquationLibrary(static_cast<size_t>(state.range(0)), most);
    for (auto _ : state) {
        ChemLibrary lib;
        load_fcs_lib(lib, path);
        benchmark::DoNotOptimize(lib.allfcs_count());
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadCraftedEquationLibrary)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({48, 0})
    ->Args({48, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace tesmora
