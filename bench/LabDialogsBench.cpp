// The library dialogs at the libraries' limits: "按字母排序" of the equation
// editor over 5000 equations (goal: at most 200 ms on one core), the same
// for the reagent editor over 5000 reagents, showing the add-reagent
// dialog with 5000 reagents (goal: at most 50 ms), and the equation editor's
// "保存" of 5000 equations after another window saved (a new order there,
// one change here; and 5000 identical equations, which only their places
// tell apart). Names mix Chinese and Latin formulas in a shuffled order, as a
// library grown by hand is.
#include "lab/library/AddYpForm.h"
#include "lab/library/FcsEditRules.h"
#include "lab/library/LibraryCommit.h"
#include "lab/library/YpEditRules.h"
#include "platform/Messages.h"
#include "PeakResident.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>

namespace tesmora {
namespace {

using namespace lab;

const char* const kSuffixes[] = {"(固体)", "(液体)", "(气体)", "(溶解)", "(离子)", "(指示剂)"};
const char* const kStems[] = {"Na", "氯化", "Cu", "硫酸", "H", "碳酸", "Zn", "Fe", "氢氧化", "K"};

// 5000 distinct reagent names in a shuffled order.
std::vector<std::string> ReagentNames()
{
    std::vector<std::string> names;
    for (int k = 0; k < kMaxYp; ++k)
        names.push_back(std::string(kStems[k % 10]) + std::to_string(k / 10) + kSuffixes[k % 6]);
    std::mt19937 rng(27);
    std::shuffle(names.begin(), names.end(), rng);
    return names;
}

void FillReagents(Laboratory& lab)
{
    lab.lib.allyp.clear();
    int k = 0;
    for (const std::string& n : ReagentNames()) {
        auto y = std::make_unique<YAOPIN>();
        y->key_name = n;
        y->name = n;
        y->mol_mass = 10 + k++ % 300;
        y->density = 1;
        lab.lib.allyp.append(std::move(y));
    }
}

void FillEquations(Laboratory& lab)
{
    const std::vector<std::string> names = ReagentNames();
    lab.lib.allfcs.clear();
    for (int k = 0; k < kMaxFcs; ++k) {
        auto f = std::make_unique<FANGCHENGSHI>();
        f->fyw_count = 2;
        f->scw_count = 1;
        f->fyw[0] = names[static_cast<size_t>(k)];
        f->fyw[1] = names[static_cast<size_t>((k * 7) % kMaxYp)];
        f->scw[0] = names[static_cast<size_t>((k * 13) % kMaxYp)];
        f->fyw_xs = {1, 2};
        f->scw_xs = {1};
        f->speed = 1;
        f->mode = "单向";
        f->type = "普通";
        lab.lib.allfcs.append(std::move(f));
    }
}

void BM_EquationEditorSort(benchmark::State& state)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    FillEquations(lab);
    for (auto _ : state) {
        state.PauseTiming();
        FcsEditRules editor(lab);
        editor.FormShow("");
        state.ResumeTiming();
        editor.BitBtn8Click();
        benchmark::DoNotOptimize(editor.StringGrid1.cell(1, 1));
        sink.clear();
    }
}
BENCHMARK(BM_EquationEditorSort)->Unit(benchmark::kMillisecond);

void BM_ReagentEditorSort(benchmark::State& state)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    FillReagents(lab);
    for (auto _ : state) {
        state.PauseTiming();
        YpEditRules editor(lab);
        editor.FormShow("");
        state.ResumeTiming();
        editor.BitBtn8Click();
        benchmark::DoNotOptimize(editor.StringGrid1.cell(1, 1));
        sink.clear();
    }
}
BENCHMARK(BM_ReagentEditorSort)->Unit(benchmark::kMillisecond);

// This window changes the pace of one of 5000 equations and saves after
// another window saved them in a new order (range 0) or changed the pace of
// another (range 1: all 5000 identical).
void BM_EquationSaveAfterAnotherWindow(benchmark::State& state)
{
    const bool identical = state.range(0) == 1;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesmora-merge-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "res");
    Laboratory lab;
    lab.app_dir = dir.string();
    FillEquations(lab);
    if (identical)
        for (FANGCHENGSHI& f : lab.lib.allfcs)
            f = lab.lib.allfcs[0];
    const std::string path = lib_path(lab.app_dir, kFcsLibRelPath);
    const FcsTable base = lab.lib.allfcs.clone();
    bench::PeakResident(true);
    for (auto _ : state) {
        state.PauseTiming();
        lab.lib.allfcs = base.clone();
        save_fcs_lib(lab.lib, path);
        ChemLibrary other;
        other.allfcs = base.clone();
        if (identical) {
            other.allfcs[kMaxFcs / 2].speed = 7;
        } else {
            std::vector<int> order(kMaxFcs);
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), std::mt19937(5));
            other.allfcs.reorder(order);
        }
        save_fcs_lib(other, path);
        FcsTable work = base.clone();
        work[kMaxFcs / 3].speed = 5;
        std::vector<int> origin(kMaxFcs);
        std::iota(origin.begin(), origin.end(), 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(commit_fcs_table(lab, work, origin));
        sink.clear();
    }
    state.counters["peak_MB"] = static_cast<double>(bench::PeakResident(false)) / (1 << 20);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EquationSaveAfterAnotherWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Showing the long-lived add-reagent dialog: its six grids built from the
// library and shown, as every "添加药品" does.
void BM_ShowAddReagentDialog(benchmark::State& state)
{
    Laboratory lab;
    FillReagents(lab);
    TForm5 form(lab);
    for (auto _ : state) {
        form.show();
        QApplication::processEvents();
        form.hide();
    }
}
BENCHMARK(BM_ShowAddReagentDialog)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
