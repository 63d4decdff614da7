// The example experiment run as the laboratory runs it, with the shipped
// libraries: the clock program inside every step, the button's program
// between steps, the curve following the hydrogen; then a faulty line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/script/ZincExample.h"
#include "lab/sim/Curves.h"
#include "lab/sim/LabStep.h"
#include "platform/NumberText.h"
#include "ScriptKit.h"

namespace {

using namespace tesmora::lab;
using namespace tesmora::scriptkit;

double Value(const Experiment& exp, const char* name)
{
    return tesmora::platform::ParseReal(Var(exp, name)).value_or(-1);
}

class ZincExampleTest : public ScriptTest {
protected:
    ZincExampleTest()
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
        beaker = build_zinc_example(runner, measurer);
        hooks.clock_program = [this](Laboratory&) { runner.run_clock_program(); };
    }
    double Zinc() { return lab.exp.myrq[beaker].yp_mol[static_cast<size_t>(find_rq_yp(lab.exp.myrq[beaker], "Zn(固体)"))]; }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            lab_step(lab, 0.1, hooks);
    }

    FixedMeasurer measurer;
    StepHooks hooks;
    int beaker = -1;
};

TEST_F(ZincExampleTest, TheProgramsFollowTheReactionAndTheButtonAddsZinc)
{
    ASSERT_EQ(lab.exp.allcx.count, 2);
    EXPECT_EQ(lab.exp.mybutton[0].used, 1);
    EXPECT_EQ(lab.exp.mybutton[0].w, 2 * 7 * 4);
    lab_begin_run(lab, hooks);
    Steps(50);
    ASSERT_EQ(lab.exp.run_state, kRunning);
    const double h2 = Value(lab.exp, "h2");
    EXPECT_GT(h2, 0.001) << "the zinc dissolves";
    EXPECT_NEAR(h2, 0.02 - Zinc(), 1e-12);
    EXPECT_EQ(Value(lab.exp, "fen"), static_cast<int>(h2 / 0.001 + 1e-9)) << "the loop counts whole portions";
    EXPECT_EQ(lab.exp.myfun_graph[0].cur_y[0], h2);
    EXPECT_NEAR(lab.exp.myfun_graph[0].cur_x[0], lab.exp.sim_time, 1e-9);

    const double before = Zinc();
    ASSERT_TRUE(runner.button_click(lab.exp.mybutton[0].x, lab.exp.mybutton[0].y));
    EXPECT_NEAR(Zinc(), before + kZincGrain, 1e-12);
    Steps(5);
    EXPECT_NEAR(Value(lab.exp, "h2"), 0.025 - Zinc(), 1e-12) << "the added zinc counts too";
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(host.editor_calls.empty());
    EXPECT_TRUE(sink.texts().empty());
}

// The curve spans about a minute: a class sees the hydrogen rise steadily
// across it, still rising at its end, and the curve stays in its frame.
TEST_F(ZincExampleTest, TheHydrogenCurveRisesAcrossItsMinute)
{
    lab_begin_run(lab, hooks);
    std::vector<double> h2; // the curve's sample after each step
    for (int i = 0; i < 600; ++i) {
        Steps(1);
        h2.push_back(lab.exp.myfun_graph[0].cur_y[0]);
    }
    const FUN_GRAPH& g = lab.exp.myfun_graph[0];
    EXPECT_NEAR(g.cur_x[0], 60, 1e-9);
    EXPECT_GT(h2[29], 0) << "under way at 3 s";
    EXPECT_NEAR(h2[299] / h2[599], 0.5, 0.1) << "half of the minute's hydrogen at 30 s";
    EXPECT_GT(h2[599], h2[549]) << "still rising at the end of the minute";
    EXPECT_LT(g.x_org + g.cur_x[0] / g.x_scale * 30, kFunGraphSize);
    EXPECT_LT(g.y_org + h2[599] / g.y_scale * 30, kFunGraphSize);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(ZincExampleTest, AFaultyLineOpensTheEditorOnItAndTheRunGoesOn)
{
    lab.exp.allcx.items[0].line[2] = "h2=zn0-nosuch";
    lab_begin_run(lab, hooks);
    Steps(1);
    ASSERT_EQ(host.editor_calls.size(), 1u);
    EXPECT_EQ(host.editor_calls[0].cx_index, 0);
    EXPECT_EQ(host.editor_calls[0].err_text, "(程序中第3行有误)");
    EXPECT_EQ(host.editor_calls[0].run_state, kStopped) << "no step while the editor is shown";
    EXPECT_EQ(lab.exp.run_state, kRunning) << "closed without 停止运行, the run goes on";
}

} // namespace
