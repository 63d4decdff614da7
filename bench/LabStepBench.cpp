// One simulation step of a crowded workbench: 1000 objects, of which 800
// vessels hold 5 to 10 species with the automatic equation search on (half
// of them with ionic equations), 100 lamps heat 100 of them, and 100 more
// vessels get hydrochloric acid through a bound variable in every step. The
// equation library is the shipped one filled up with synthetic equations
// over synthetic reagents, to 5000 or to 500 equations: the step should
// hardly notice the library's size. A synthetic equation joins two of 2000
// synthetic reagents, which the vessels hold a few of, into products of its
// own, so the vessels' lists stay as a real library leaves them.
//
// With the flows, 200 of the 800 vessels give way (a document holds at most
// 1000 objects) to 100 open burettes of hydrochloric acid over beakers and
// 50 stoppered flasks of zinc and sulfuric acid, each with a tube up into a
// gas jar held mouth down above it: every step drains the burettes and
// carries the hydrogen along 100 gas paths, the most a step builds (a tube
// between two vessels is traced from both of its ends).
//
// Each reports step_ms, the processor time of one step, and goal_ratio, that
// over the goal of 4 ms (1 or less meets it): a full bench keeps pace with
// the run loop's 5 ms with room to spare.
#include "lab/sim/LabStep.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "lab/sim/Amounts.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "tests/lab/sim/WorkbenchGeometry.h"

namespace tesmora {
namespace {

using namespace lab;

constexpr int kSyntheticReagents = 2000;
constexpr double kStep = 0.005; // the run loop's shortest step

std::string SyntheticName(char letter, int k)
{
    std::string name(1, letter);
    name += std::to_string(k);
    name += "(溶解)";
    return name;
}
std::string Synthetic(int k)
{
    return SyntheticName('Z', k);
}
std::string SyntheticProduct(int k)
{
    return SyntheticName('Y', k);
}

void AddSyntheticLibrary(ChemLibrary& lib, int equations, std::mt19937& rng)
{
    for (int k = 0; k < 2 * kSyntheticReagents; ++k) {
        auto y = std::make_unique<YAOPIN>();
        y->name = y->key_name = k % 2 ? SyntheticProduct(k / 2) : Synthetic(k / 2);
        y->mol_mass = 50;
        y->color = static_cast<TColor>(rng() % 0xFFFFFF);
        lib.allyp.append(std::move(y));
    }
    while (lib.allfcs_count() < equations) {
        auto f = std::make_unique<FANGCHENGSHI>();
        f->fyw_count = 2;
        f->scw_count = 1 + static_cast<int>(rng() % 2);
        const int a = static_cast<int>(rng() % kSyntheticReagents);
        f->fyw[0] = Synthetic(a);
        f->fyw[1] = Synthetic((a + 1 + static_cast<int>(rng() % (kSyntheticReagents - 1))) % kSyntheticReagents);
        f->fyw_xs = {1, 1};
        for (int j = 0; j < f->scw_count; ++j) {
            f->scw[static_cast<size_t>(j)] = SyntheticProduct(static_cast<int>(rng() % kSyntheticReagents));
            f->scw_xs[static_cast<size_t>(j)] = 1;
        }
        f->mode = rng() % 10 == 0 ? kModeReversible : kModeOneWay;
        f->type = rng() % 2 ? kTypeIonic : kTypeOrdinary;
        f->condition = rng() % 4 == 0 ? "加热" : "";
        f->speed = 0.01;
        f->balance = 1;
        lib.allfcs.append(std::move(f));
    }
    ++lib.revision;
}

RONGQI& Vessel(Experiment& exp, int x, int y)
{
    RONGQI& r = *create_rq(exp);
    r.kind = RQ_SB;
    r.variant = 250;
    r.capacity = 250;
    r.x = x;
    r.y = y;
    r.pic_w = 60;
    r.pic_h = 60;
    return r;
}

struct Scene {
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    Laboratory lab;
    StepHooks hooks;
    std::vector<int> acid_vars;
};

// An open burette of hydrochloric acid whose outlet lies 10 pixels above
// the top of beaker `b`.
void AddBurette(Laboratory& lab, int b)
{
    const RONGQI& beaker = lab.exp.myrq[b];
    const int x = beaker.x, top = beaker.y - beaker.pic_h / 2;
    RONGQI& r = *benchkit::place_object(lab.exp, RQ_SSDDG, 0, x + 4, top - 10 - 116);
    r.tap() = 0;
    benchkit::put_species(r, "H2O(液体)", 2.7);
    benchkit::put_species(r, "HCl(溶解)", 0.05);
}

// A stoppered flask of zinc and sulfuric acid at (x, y), a gas jar mouth
// down 100 pixels above it and a straight tube from the one into the other.
void AddGasRig(Laboratory& lab, int x, int y)
{
    RONGQI& flask = *benchkit::place_object(lab.exp, RQ_PDSP, 100, x, y);
    flask.capped = 1;
    benchkit::put_species(flask, "H2O(液体)", 2.7);
    benchkit::put_species(flask, "H2SO4(溶解)", 0.05);
    benchkit::put_species(flask, "Zn(固体)", 0.05);
    benchkit::place_object(lab.exp, RQ_JQP, 0, x, y - 100, 1);
    benchkit::place_tube(lab.exp, 4, x, y - 20, x, y - 100);
}

void BuildScene(Scene& s, int equations, bool flows)
{
    std::mt19937 rng(24);
    Laboratory& lab = s.lab;
    lab.app_dir = std::string(TESMORA_SOURCE_DIR) + "/data/reactbench";
    load_libraries(lab);
    AddSyntheticLibrary(lab.lib, equations, rng);
    Experiment& exp = lab.exp;

    const char* solutes[] = {"NaCl(溶解)", "NaOH(溶解)", "HCl(溶解)", "CuSO4(溶解)", "AgNO3(溶解)",
                             "Na2CO3(溶解)", "CaCO3(固体)", "Zn(固体)",   "酚酞(指示剂)", "H2SO4(溶解)"};
    const int vessels = flows ? 600 : 800;
    for (int v = 0; v < vessels; ++v) {
        RONGQI& r = Vessel(exp, 40 + (v % 40) * 80, 100 + (v / 40) * 130);
        r.lizi_fcs = v % 2;
        benchkit::put_species(r, "H2O(液体)", 3 + rng() % 3);
        const int shipped = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < shipped; ++k)
            benchkit::put_species(r, solutes[rng() % std::size(solutes)], 0.001 * (1 + rng() % 20));
        const int synthetic = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < synthetic; ++k)
            benchkit::put_species(r, Synthetic(static_cast<int>(rng() % kSyntheticReagents)), 0.01);
    }
    // Lamps under the first 100 vessels: flame top 18 below their bottoms.
    for (int v = 0; v < 100; ++v) {
        RONGQI& l = *create_rq(exp);
        l.kind = RQ_JIUJD;
        l.x = exp.myrq[v].x;
        l.y = exp.myrq[v].y + 60;
        l.pic_w = 40;
        l.pic_h = 60;
    }
    for (int v = 0; v < 100; ++v) {
        RONGQI& r = Vessel(exp, 40 + (v % 40) * 80, 2900 + (v / 40) * 130);
        r.lizi_fcs = 1;
        benchkit::put_species(r, "H2O(液体)", 5);
        benchkit::put_species(r, "NaOH(溶解)", 0.05);
        benchkit::put_species(r, "酚酞(指示剂)", 1e-4);
        benchkit::put_species(r, "HCl(溶解)", 0);
        bl var;
        var.name = "hcl" + std::to_string(v);
        r.yp_mol_bl[3] = var.name;
        s.acid_vars.push_back(add_bl(exp.allbl, var));
    }
    if (flows) {
        for (int v = 200; v < 300; ++v)
            AddBurette(lab, v);
        for (int k = 0; k < 50; ++k)
            AddGasRig(lab, 40 + (k % 40) * 80, 2100 + (k / 40) * 260);
    }
    s.hooks.clock_program = [&s](Laboratory& l) {
        for (const int k : s.acid_vars) {
            std::string& value = l.exp.allbl.items[static_cast<size_t>(k)].current;
            value = platform::FormatReal(platform::ParseReal(value).value_or(0) + 1e-5);
        }
    };
    lab_begin_run(lab, s.hooks);
    for (int k = 0; k < 20; ++k) // the first searches fill the lists
        lab_step(lab, kStep, s.hooks);
}

constexpr double kGoalMs = 4;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Arguments: the library's size, and 1 for the flows.
void BM_LabStep(benchmark::State& state)
{
    Scene s;
    BuildScene(s, static_cast<int>(state.range(0)), state.range(1) != 0);
    const double cpu_before = ThreadCpuSeconds();
    for (auto _ : state) {
        lab_step(s.lab, kStep, s.hooks);
        if (s.lab.exp.run_state != kRunning) {
            state.SkipWithError("the run stopped");
            return;
        }
    }
    const double step_ms = 1000 * (ThreadCpuSeconds() - cpu_before) / double(state.iterations());
    state.counters["step_ms"] = step_ms;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["goal_ratio"] = step_ms / kGoalMs;
    double species = 0, equations = 0;
    int draining = 0, collecting = 0; // burettes that lost liquid, jars that hold hydrogen
    for (const RONGQI& r : s.lab.exp.myrq) {
        species += r.yp_count;
        equations += r.fcs_count;
        draining += r.kind == RQ_SSDDG && r.all_yeti_ml < 48;
        const int h2 = r.kind == RQ_JQP ? find_rq_yp(r, "H2(气体)") : -1;
        collecting += h2 >= 0 && r.yp_mol[static_cast<size_t>(h2)] > 0;
    }
    state.counters["species_per_object"] = species / s.lab.exp.myrq_count();
    state.counters["equations_per_object"] = equations / s.lab.exp.myrq_count();
    state.counters["heated_wendu"] = s.lab.exp.myrq[0].wendu;
    state.counters["gas_paths"] = s.lab.exp.big_dg_count;
    state.counters["burettes_draining"] = draining;
    state.counters["jars_collecting"] = collecting;
    state.counters["messages"] = static_cast<double>(s.sink.texts().size());
}
BENCHMARK(BM_LabStep)->Args({5000, 0})->Args({500, 0})->Args({5000, 1})->Unit(benchmark::kMillisecond);

// A class titrating: a row of 30 conical flasks, each of 20 ml of water
// with a base and phenolphthalein (the indicator turns the ionic reactions
// on), into each of which hydrochloric acid drips in every step, 2000
// steps of 5 ms taking each flask from its base to just past its second
// equivalence point, every step settling the ions its indicator shows.
// Argument 0: 0.002 mol of sodium hydroxide; 1: 0.001 mol of sodium
// carbonate, whose carbonate, hydrogencarbonate and carbonic acid the
// settling takes too. The carbonate row should cost at most twice the
// hydroxide row (step_ms per step of the row).
void BM_ClassTitration(benchmark::State& state)
{
    constexpr int kFlasks = 30;
    constexpr double kAcidPerStep = 0.0025 / 2000;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    lab.app_dir = std::string(TESMORA_SOURCE_DIR) + "/data/reactbench";
    load_libraries(lab);
    const bool carbonate = state.range(0) != 0;
    for (int v = 0; v < kFlasks; ++v) {
        RONGQI& r = Vessel(lab.exp, 40 + v * 80, 100);
        r.kind = RQ_ZXP;
        r.smart_fcs = 1;
        r.lizi_fcs = 1;
        r.rongjie = 1;
        benchkit::put_species(r, "H2O(液体)", 20 / 18.02);
        if (carbonate)
            benchkit::put_species(r, "Na2CO3(溶解)", 0.001);
        else
            benchkit::put_species(r, "NaOH(溶解)", 0.002);
        benchkit::put_species(r, "酚酞(指示剂)", 3e-6);
        benchkit::put_species(r, "HCl(溶解)", 0);
    }
    lab_begin_run(lab, {});
    const double cpu_before = ThreadCpuSeconds();
    for (auto _ : state) {
        for (int v = 0; v < kFlasks; ++v) {
            RONGQI& r = lab.exp.myrq[v];
            r.yp_mol[static_cast<size_t>(find_rq_yp(r, "HCl(溶解)"))] += kAcidPerStep;
        }
        lab_step(lab, kStep, {});
        if (lab.exp.run_state != kRunning) {
            state.SkipWithError("the run stopped");
            return;
        }
    }
    state.counters["step_ms"] = 1000 * (ThreadCpuSeconds() - cpu_before) / double(state.iterations());
    state.counters["flasks"] = kFlasks;
    // Where the titration ended: the pH the last flask's indicator shows.
    state.counters["shown_ph"] = shown_ph(lab, kFlasks - 1);
}
BENCHMARK(BM_ClassTitration)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMillisecond);

// The colour of a stopped flask of sodium hydroxide with phenolphthalein on
// the shipped libraries, as each repaint of the stopped workbench asks it:
// its indicator reads the ions the dissociations would settle to. Argument
// 0: the flask unchanged between repaints (the settled ions are kept; goal
// <= 1 us); 1: its amount of base changed before each (settled again); 2:
// the hardest settling met, a trace of carbonic acid beside barium
// hydroxide and sodium sulfite in 100 ml, from nothing before each (its
// equations found and settled from a cold start, a total 1e-100 of the
// others').
void BM_StoppedIndicatorColour(benchmark::State& state)
{
    constexpr double kGoalUs = 1;
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    Laboratory lab;
    lab.app_dir = std::string(TESMORA_SOURCE_DIR) + "/data/reactbench";
    load_libraries(lab);
    RONGQI& flask = Vessel(lab.exp, 100, 100);
    flask.smart_fcs = 1;
    flask.lizi_fcs = 1;
    const bool hardest = state.range(0) == 2;
    if (hardest) {
        benchkit::put_species(flask, "H2O(液体)", 100 / 18.02);
        benchkit::put_species(flask, "Ba(OH)2(溶解)", 0.001493);
        benchkit::put_species(flask, "H2CO3(溶解)", 4e-6);
        benchkit::put_species(flask, "Na2SO3(溶解)", 0.000358);
    } else {
        benchkit::put_species(flask, "H2O(液体)", 20 / 18.02);
        benchkit::put_species(flask, "NaOH(溶解)", 0.0005);
    }
    benchkit::put_species(flask, "酚酞(指示剂)", 3e-6);
    calc_all_rq(lab);
    const bool changing = state.range(0) == 1;
    TColor colour = 0;
    const double cpu_before = ThreadCpuSeconds();
    for (auto _ : state) {
        if (changing)
            flask.yp_mol[1] = flask.yp_mol[1] == 0.0005 ? 0.0004 : 0.0005;
        if (hardest)
            rq_sim_state(flask).settled = SettledIons{};
        colour = calc_liquid_color(lab, 0, 1);
        benchmark::DoNotOptimize(colour);
    }
    const double us = 1e6 * (ThreadCpuSeconds() - cpu_before) / double(state.iterations());
    state.counters["us_per_colour"] = us;
    if (state.range(0) == 0) {
        state.counters["goal_us"] = kGoalUs;
        state.counters["goal_ratio"] = us / kGoalUs;
    }
    state.counters["unsettled"] = lab_sim_state(lab).stats.unsettled;
    if (colour == lab.water_color)
        state.SkipWithError("the flask shows no pink");
}
BENCHMARK(BM_StoppedIndicatorColour)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tesmora
