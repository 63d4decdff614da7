// What a mouse release and a step's flows cost on a full workbench of 1000
// objects.
//
// Relinking: 100 stands, each with a beaker on its base, a dish on its ring
// and a flask in its clamp with a funnel and a tube in its mouth; 100
// stoppered flasks with a tube up into a gas jar held mouth down; 100
// beakers on wooden blocks; 100 test tubes, each with a tube that leads on
// through a chain of seven more. 1000 tubes in all, most of them joined.
//
// Flows: 100 tilted beakers pour down slanted glass rods into conical
// flasks, 100 open burettes drain into beakers (300 objects pour or
// dispense), and 500 more objects stand about: funnels, bottles, gas jars,
// test tubes and lamps.
#include <benchmark/benchmark.h>

#include <string>

#include "lab/sim/Amounts.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/Library.h"
#include "lab/sim/TubeLinks.h"
#include "platform/Messages.h"
#include "tests/lab/sim/WorkbenchGeometry.h"

namespace tesmora {
namespace {

using namespace lab;
using benchkit::place_object;
using benchkit::place_tube;

constexpr int kCells = 100;

// The origin of cell c, 10 cells a row.
double CellX(int c)
{
    return (c % 10) * 600.0;
}
double CellY(int c)
{
    return (c / 10) * 400.0;
}

void BuildLinkedBench(Experiment& exp)
{
    for (int c = 0; c < kCells; ++c) {
        const double ox = CellX(c), oy = CellY(c);
        // A stand rig: the small offsets are snapped at the first relink.
        RONGQI& stand = *place_object(exp, RQ_TIEJT, 0, ox + 150, oy + 250);
        stand.ring = 1;
        place_object(exp, RQ_SB, 100, ox + 170, oy + 341);
        place_object(exp, RQ_ZFM, 50, ox + 150, oy + 297);
        place_object(exp, RQ_YDSP, 100, ox + 155, oy + 270);
        place_object(exp, RQ_LD, 0, ox + 157, oy + 215);
        place_tube(exp, 4, ox + 157, oy + 250, ox + 157, oy + 150);
        // A flask piped into a jar held over it.
        place_object(exp, RQ_PDSP, 100, ox + 300, oy + 300)->capped = 1;
        place_object(exp, RQ_JQP, 0, ox + 300, oy + 200, 1);
        place_tube(exp, 4, ox + 300, oy + 280, ox + 300, oy + 200);
        // A beaker on a block.
        place_object(exp, RQ_MUK, 0, ox + 400, oy + 350);
        place_object(exp, RQ_SB, 100, ox + 400, oy + 315);
        // A test tube and a chain of tubes out of it, each starting where
        // the last one ends, as earlier relinks left them.
        place_object(exp, RQ_SG, 0, ox + 500, oy + 300);
        place_tube(exp, 1, ox + 500, oy + 280, ox + 520, oy + 220);
        for (int k = 0; k < 7; ++k)
            place_tube(exp, 5, ox + 520, oy + 220 - 20 * k, ox + 520, oy + 200 - 20 * k);
    }
}

// One mouse release on the linked bench: what rests on what, and the tube
// ends.
void BM_LinkOnRelease(benchmark::State& state)
{
    Experiment exp;
    BuildLinkedBench(exp);
    link_rq(exp);
    link_dg(exp);
    for (auto _ : state) {
        link_rq(exp);
        link_dg(exp);
    }
    int attached = 0, joined = 0;
    for (const RONGQI& r : exp.myrq)
        attached += r.attach != 0;
    for (const DAOGUAN& d : exp.mydg)
        joined += (d.link1 > 1000) + (d.link2 > 1000);
    state.counters["objects"] = exp.myrq_count();
    state.counters["tubes"] = exp.dg_count();
    state.counters["attached"] = attached;
    state.counters["joined_ends"] = joined;
}
BENCHMARK(BM_LinkOnRelease)->Unit(benchmark::kMillisecond);

struct FlowBench {
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    Laboratory lab;
};

void BuildFlowBench(FlowBench& b)
{
    Laboratory& lab = b.lab;
    lab.app_dir = std::string(TESMORA_SOURCE_DIR) + "/data/reactbench";
    load_libraries(lab);
    Experiment& exp = lab.exp;
    for (int c = 0; c < kCells; ++c) {
        const double ox = CellX(c), oy = CellY(c);
        // A beaker tilted over a slanted rod that leads into a flask.
        place_object(exp, RQ_BOLB, 2, ox + 100, oy + 200);
        place_object(exp, RQ_ZXP, 250, ox + 121, oy + 308);
        RONGQI& beaker = *place_object(exp, RQ_SB, 100, ox + 102, oy + 125, 2);
        benchkit::put_species(beaker, "H2O(液体)", 5);
        benchkit::put_species(beaker, "NaCl(溶解)", 0.05);
        // An open burette 20 pixels over a beaker.
        place_object(exp, RQ_SB, 200, ox + 250, oy + 300);
        RONGQI& burette = *place_object(exp, RQ_SSDDG, 0, ox + 254, oy + 135);
        burette.tap() = 0;
        benchkit::put_species(burette, "H2O(液体)", 2.7);
        benchkit::put_species(burette, "HCl(溶解)", 0.05);
        // What stands about: an empty funnel, a bottle, a jar, a test tube
        // and a lamp.
        place_object(exp, RQ_LD, 0, ox + 350, oy + 200);
        place_object(exp, RQ_GKP, 0, ox + 400, oy + 300);
        place_object(exp, RQ_JQP, 0, ox + 450, oy + 300);
        place_object(exp, RQ_SG, 0, ox + 500, oy + 300);
        place_object(exp, RQ_JIUJD, 0, ox + 550, oy + 300);
    }
    calc_all_rq(lab);
    // A short step, so that the beakers and burettes hold liquid for every
    // iteration the benchmark runs.
    exp.sim_dt = 0.001;
}

void BM_FlowDispensers(benchmark::State& state)
{
    FlowBench b;
    BuildFlowBench(b);
    for (auto _ : state)
        flow_dispensers(b.lab);
    int flowing = 0;
    for (const RONGQI& r : b.lab.exp.myrq)
        flowing += r.kind == RQ_BOLB && r.rod_flowing() != 0;
    state.counters["objects"] = b.lab.exp.myrq_count();
    state.counters["rods_flowing"] = flowing;
}
BENCHMARK(BM_FlowDispensers)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmora
