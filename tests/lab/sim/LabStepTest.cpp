// The whole step without a window: what the run command prepares, the order
// of one step with its hooks, and the guards of the run loop.
#include "lab/sim/Clock.h"
#include "lab/sim/Curves.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/RunHold.h"
#include "lab/sim/SimCache.h"
#include "SimKit.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using simkit::Equation;
using simkit::AddVar;
using simkit::Current;
using simkit::SimLab;

// A picture that records what is drawn on it. The tests take a raw pointer before the unique_ptr
// is moved into the graph, which owns the picture from then on, so the pointer is good only while
// the graph keeps that picture.
struct FrameCount : CurvePicture {
    int frames = 0;
    std::vector<FunGraphSegment> segments;
    void paint_frame(const FunGraphFrame&) override { ++frames; }
    void draw_segment(const FunGraphSegment& s) override { segments.push_back(s); }
};

TEST(LabStep, BeginningARunPreparesTheObjects)
{
    SimLab s({Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}, {"G(气体)", 1}})});
    Experiment& exp = s.lab.exp;
    // The time here and the bubble and solid values further down must be nonzero, or the zeros
    // checked after the start would hold without any reset.
    exp.run_state = kStopped;
    exp.sim_time = 9;
    // 50 / 18 mol of water makes the 50 ml checked below, which leaves half of the vessel's 100 ml
    // for gas.
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 50.0 / 18}, {"D(固体)", 1}});
    RONGQI& r = s.Rq(v);
    // The equation is put in by hand, as the vessel holds none of its species. The start then
    // lists A, C and G after the two reagents already there, and the inert gas last.
    r.fcs[0] = s.lab.lib.allfcs[0];
    r.fcs_count = 1;
    r.buble_acc = 3;
    r.guti_peak = 2;
    r.guti_all[1] = 1;
    r.guti_new[1] = 0.5;
    DAOGUAN* tube = create_dg(exp);
    tube->buble_acc = 4;
    tube->buble_end = 1;
    auto pic = std::make_unique<FrameCount>();
    FrameCount* frames = pic.get();
    exp.myfun_graph[0].used = 1;
    exp.myfun_graph[0].fun_graph_bmp.reset(std::move(pic));
    int written = 0;
    StepHooks hooks;
    hooks.write_back = [&](Laboratory&) { ++written; };

    lab_begin_run(s.lab, hooks);
    EXPECT_EQ(exp.run_state, kRunning);
    EXPECT_EQ(exp.sim_time, 0.0);
    EXPECT_EQ(r.buble_acc, 0.0);
    EXPECT_EQ(r.guti_peak, 0.0);
    EXPECT_EQ(r.guti_all[1], 0.0);
    EXPECT_EQ(r.guti_new[1], 0.0);
    EXPECT_EQ(tube->buble_acc, 0.0);
    EXPECT_EQ(tube->buble_end, 0);
    EXPECT_EQ(frames->frames, 1);
    EXPECT_EQ(written, 1);
    EXPECT_NEAR(r.all_yeti_ml, 50, 1e-9); // recomputed before the inert gas fills the rest
    std::vector<std::string> names(r.yp_name.begin(), r.yp_name.begin() + r.yp_count);
    EXPECT_EQ(names, (std::vector<std::string>{"H2O(液体)", "D(固体)", "A(溶解)", "C(溶解)", "G(气体)",
                                               "惰性气体(气体)"}));
    // The 50 ml left over, at 22400 ml a mole, is about 0.00223 mol.
    EXPECT_NEAR(s.Mol(v, "惰性气体(气体)"), 50.0 / 22400, 1e-15);
}

TEST(LabStep, OneStepRunsInOrderAroundTheClockProgram)
{
    SimLab s({Equation({{"A(溶解)", 1}}, {{"C(溶解)", 1}})});
    Experiment& exp = s.lab.exp;
    AddVar(exp, "a");
    AddVar(exp, "c");
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 50.0 / 18}, {"A(溶解)", 1}});
    RONGQI& r = s.Rq(v);
    // No equation is placed by hand in this test, so the count of 1 checked after the step has to
    // come from the search.
    r.smart_fcs = 1;
    // Index 1 is A, because the water was put in first. The amount reaches "a" before the program
    // runs, and is written there again after the dialog.
    r.yp_mol_bl[1] = "a";
    auto pic = std::make_unique<FrameCount>();
    FrameCount* curve = pic.get();
    FUN_GRAPH& g = exp.myfun_graph[0];
    g.used = 1;
    g.x_var[0] = "t";
    g.y_var[0] = "a";
    g.fun_graph_bmp.reset(std::move(pic));

    std::vector<std::string> seen;
    StepHooks hooks;
    hooks.clock_program = [&](Laboratory& lab) {
        // The program sees the amounts after this step's chemistry and the
        // clock, and sets the bound amount.
        seen.push_back(Current(lab.exp, "t") + " " + Current(lab.exp, "a"));
        Current(lab.exp, "a") = "0.5";
    };
    hooks.vessel_dialog = [&](Laboratory& lab) {
        seen.push_back("dialog " + Current(lab.exp, "a"));
        lab.exp.myrq[v].yp_mol[1] = 0.25; // what the bound quantities are written from again
    };
    hooks.write_back = [&](Laboratory& lab) {
        seen.push_back("paint " + Current(lab.exp, "a"));
        store_liquid_columns(lab);
    };
    lab_begin_run(s.lab, hooks);
    // The start calls write_back too, which leaves a "paint" entry that would shift the indexes
    // checked below.
    seen.clear();
    lab_step(s.lab, 0.1, hooks);
    EXPECT_EQ(exp.sim_time, 0.1);
    EXPECT_EQ(r.fcs_count, 1); // found by the search in this step
    ASSERT_EQ(seen.size(), 3u);
    // One mole of A has lost 0.1 in a step of 0.1, and the clock has already moved on when the
    // program looks.
    EXPECT_EQ(seen[0], "0.1 0.9");
    EXPECT_EQ(seen[1], "dialog 0.5");
    EXPECT_EQ(seen[2], "paint 0.25");
    ASSERT_EQ(curve->segments.size(), 1u); // from (0, 1) at the run's start to (0.1, 0.25)
    // The points fit 30 pixels to a unit with y growing downwards: 0.1 across is 3 pixels, from
    // 120 to 123, and the fall of 0.75 is 22.5, which takes 90 to 112.5, rounded to 113.
    EXPECT_EQ(curve->segments[0].line.a, (FunGraphPoint{120, 90}));
    EXPECT_EQ(curve->segments[0].line.b, (FunGraphPoint{123, 113}));
    EXPECT_NEAR(r.liquid_h, 50.0 / 100 * 60 + 0.5, 1e-9);
}

TEST(LabStep, NothingRunsOutsideARunOrInsideAStep)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    const int v = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 1}});
    int programs = 0;
    StepHooks hooks;
    hooks.clock_program = [&](Laboratory& lab) {
        ++programs;
        // The inner call must return at once. If it ran, the program would call itself without
        // end; the lambda holds hooks by reference so that it can pass on the very set it belongs
        // to.
        lab_step(lab, 0.1, hooks); // a message box's event loop asks for a step
    };
    for (const int state : {kStopped, kPaused}) {
        exp.run_state = state;
        lab_step(s.lab, 0.1, hooks);
        EXPECT_EQ(exp.sim_time, 0.0);
    }
    exp.run_state = kRunning;
    lab_step(s.lab, 0.1, hooks);
    // This count also covers the stopped and paused calls above: had either run the program, it
    // would be more than 1.
    EXPECT_EQ(programs, 1);
    EXPECT_EQ(exp.sim_time, 0.1);
    // A flag left set would make the run loop refuse the steps that follow.
    EXPECT_FALSE(lab_sim_state(s.lab).in_step);
    // The run is still on here, so it is the dt itself that is refused. A NaN added to the time
    // would stay in it for good.
    for (const double dt : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        lab_step(s.lab, dt, hooks);
        EXPECT_EQ(exp.sim_time, 0.1) << dt;
    }
    EXPECT_EQ(s.Rq(v).wendu, 20.0);
}

TEST(LabStep, ABoundValueThatIsNoNumberStopsTheRunOnce)
{
    SimLab s;
    Experiment& exp = s.lab.exp;
    AddVar(exp, "n");
    const int v = s.Vessel(RQ_SB, 100, {{"A(溶解)", 1}});
    s.Rq(v).yp_mol_bl[0] = "n";
    StepHooks hooks;
    hooks.clock_program = [](Laboratory& lab) { Current(lab.exp, "n") = "一些"; };
    lab_begin_run(s.lab, hooks);
    lab_step(s.lab, 0.1, hooks);
    // The first step has already stopped the run, so this one returns at the state guard and adds
    // no second message.
    lab_step(s.lab, 0.1, hooks);
    EXPECT_EQ(exp.run_state, kStopped);
    EXPECT_EQ(s.Messages(), std::vector<std::string>{"变量“n”的值“一些”不是一个数，实验已停止。"});
    // The amount keeps its old value; the unreadable text is not taken as zero.
    EXPECT_EQ(s.Mol(v, "A(溶解)"), 1.0);
}

// A hold on the run: held while any hold lives (they nest), and the step
// clock moves on by the time held once the last one ends, never past now.
// A box shown through the held sink holds the run while it is open.
TEST(LabStep, TheTimeARunIsHeldDoesNotCount)
{
    FakeClock clock(1000);
    ScopedClock scoped(clock);
    Laboratory lab;
    lab.last_step_tick = 990;
    {
        RunHold outer(lab);
        EXPECT_TRUE(run_held(lab));
        clock.advance(500);
        {
            RunHold inner(lab);
            clock.advance(500);
        }
        EXPECT_TRUE(run_held(lab));
        EXPECT_EQ(lab.last_step_tick, 990) << "still held";
    }
    EXPECT_FALSE(run_held(lab));
    // Held from 1000 to 2000, so 990 moves on by 1000. The 10 ms that had passed before the hold
    // still count.
    EXPECT_EQ(lab.last_step_tick, 1990);
    {
        RunHold hold(lab);
        clock.advance(300);
        // The hold began at 2000 and the restart sets the step clock to 2300. Adding the whole 600
        // held would give 2900, past the present 2600, so the result is cut to 2600.
        restart_step_clock(lab); // a run started again meanwhile
        clock.advance(300);
    }
    EXPECT_EQ(lab.last_step_tick, clock.now_ms());

    struct SlowBox : platform::RecordingMessageSink {
        Laboratory* lab = nullptr;
        FakeClock* clock = nullptr;
        bool held = false;
        int ShowQuestion(const std::string& text, const std::string& caption, platform::AskButtons b) override
        {
            // Sampled while the box is open, since the hold is gone once the question returns.
            held = run_held(*lab);
            clock->advance(10000);
            return RecordingMessageSink::ShowQuestion(text, caption, b);
        }
    } box;
    box.lab = &lab;
    box.clock = &clock;
    box.answers = {platform::Answer::Yes};
    platform::ScopedMessageSink outer(box);
    const int32_t tick = lab.last_step_tick;
    // The box is already the current sink here, and held is then installed over it, so a question
    // passes through held, which holds the run, and on to the box for its scripted answer.
    HeldMessages held(lab);
    platform::ScopedMessageSink shown(held);
    EXPECT_EQ(platform::CurrentMessageSink().Ask("?", "", platform::AskButtons::YesNo), platform::Answer::Yes);
    EXPECT_TRUE(box.held);
    EXPECT_EQ(lab.last_step_tick, tick + 10000);
}

} // namespace
} // namespace tesmora
