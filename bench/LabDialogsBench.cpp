// The library dialogs at the libraries' limits: "按字母排序" of the equation
// editor over 5000 equations (goal: at most 200 ms on one core), the same
// for the reagent editor over 5000 reagents, and showing the add-reagent
// dialog with 5000 reagents (goal: at most 50 ms). Names mix Chinese and
// Latin formulas in a shuffled order, as a library grown by hand is.
#include "lab/library/AddYpForm.h"
#include "lab/library/FcsEditRules.h"
#include "lab/library/YpEditRules.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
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
