// The shipped school experiments: each opens without a message, uses only
// reagents of the shipped library, saves back byte for byte, is what the
// examples program makes, and shows its outcome in a run without a window
// (with its programs when it has some).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "lab/app/ApparatusPictures.h"
#include "lab/app/LabDocument.h"
#include "lab/app/SchoolExamples.h"
#include "lab/script/ZincExample.h"
#include "lab/sim/LabStep.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "../script/ScriptKit.h"

namespace tesmora {
namespace {

using namespace lab;
namespace fs = std::filesystem;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double Mol(const Laboratory& lab, const char* label, const char* species)
{
    const int i = find_labelled(lab.exp, label);
    EXPECT_GE(i, 0) << label;
    if (i < 0)
        return -1;
    const int k = find_rq_yp(lab.exp, i, species);
    return k < 0 ? 0.0 : lab.exp.myrq[i].yp_mol[static_cast<size_t>(k)];
}

class SchoolExamples : public ::testing::TestWithParam<size_t> {
protected:
    SchoolExamples() : scoped(sink), doc(lab)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
    }
    const SchoolExample& example() const { return school_examples()[GetParam()]; }
    std::string path() const { return std::string(TESMORA_SHIPPED_DATA_DIR) + "/例子/" + example().file; }
    // The pictures of the test folder, as the window loads them.
    void Pictures()
    {
        PictureStore store;
        PictureContext ctx;
        ctx.store = &store;
        ctx.app_dir = ".";
        set_rq_bitmap(lab.exp, ctx);
        set_rq_buble_and_deposit(lab.exp);
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            lab_step(lab, 0.1, hooks);
    }

    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped;
    Laboratory lab;
    LabDocument doc;
    StepHooks hooks;
};

TEST_P(SchoolExamples, OpensCleanUsesTheShippedReagentsAndSavesBackAsItWas)
{
    ASSERT_TRUE(doc.open_file(path(), 1).ok()) << path();
    EXPECT_TRUE(sink.entries.empty());
    for (int i = 0; i < lab.exp.myrq_count(); ++i) {
        const RONGQI& r = lab.exp.myrq[i];
        for (int k = 0; k < r.yp_count; ++k)
            EXPECT_GE(find_yp(lab.lib, r.yp_name[static_cast<size_t>(k)]), 0) << r.yp_name[static_cast<size_t>(k)];
    }
    const std::string copy = (fs::temp_directory_path() / ("tesmora-example-" + std::to_string(GetParam()) + ".cem"));
    ASSERT_TRUE(doc.save_file(copy, 1).ok());
    EXPECT_EQ(Slurp(copy), Slurp(path()));
    fs::remove(copy);

    // The examples program makes the same document.
    Laboratory fresh;
    fresh.app_dir = ".";
    example().build(fresh, ".");
    EXPECT_EQ(experiment_lines(fresh.exp), doc.doc_lines);
}

TEST_P(SchoolExamples, ARunShowsWhatTheExperimentIsAbout)
{
    ASSERT_TRUE(doc.open_file(path(), 1).ok());
    Pictures();
    const std::string file = example().file;
    if (file == "酸碱中和滴定.cem") {
        lab.exp.myrq[find_labelled(lab.exp, kTitrationBurette)].tap() = 0; // the teacher opens the tap
        lab_begin_run(lab, hooks);
        Run(1);
        const int flask = find_labelled(lab.exp, kTitrationBeaker);
        EXPECT_NE(lab.exp.myrq[flask].liquid_color, lab.water_color) << "pink while alkaline";
        Run(99);
        EXPECT_EQ(lab.exp.myrq[flask].liquid_color, lab.water_color) << "colourless once neutralised";
        EXPECT_NEAR(Mol(lab, kTitrationBeaker, "NaOH(溶解)"), 0, 1e-9);
    } else if (file == "硫酸铜与氢氧化钠.cem") {
        lab_begin_run(lab, hooks);
        Run(100);
        EXPECT_NEAR(Mol(lab, kReactionTube, "Cu(OH)2(固体)"), 0.0005, 1e-9);
        EXPECT_NEAR(Mol(lab, kFilterFunnel, "Cu(OH)2(固体)"), 0.002, 1e-9) << "the precipitate stays in the filter";
        EXPECT_EQ(Mol(lab, kFilterFlask, "Cu(OH)2(固体)"), 0);
        EXPECT_NEAR(Mol(lab, kFilterFlask, "Na2SO4(溶解)"), 0.002, 1e-9) << "the filtrate runs through";
    } else if (file == "制取二氧化碳.cem") {
        lab_begin_run(lab, hooks);
        Run(100);
        EXPECT_GT(Mol(lab, kLimewaterTube, "CaCO3(固体)"), 0.0004) << "the limewater turns milky";
        EXPECT_LT(Mol(lab, kMarbleFlask, "CaCO3(固体)"), 0.05);
    } else if (file == "高锰酸钾制取氧气.cem") {
        lab_begin_run(lab, hooks);
        Run(100);
        EXPECT_GT(Mol(lab, kPermanganateTube, "MnO2(固体)"), 0.01);
        EXPECT_GT(Mol(lab, kGasJar, "O2(气体)"), 0.003) << "oxygen collects in the jar";
    } else if (file == "锌与盐酸反应.cem") {
        // The clock program runs inside each step, the button's program on a
        // click while running, as the window has them.
        scriptkit::FakeHost host(lab);
        ProgramRunner runner(lab, host);
        hooks.clock_program = [&](Laboratory&) { runner.run_clock_program(); };
        auto value = [&](const char* name) { return platform::ParseReal(scriptkit::Var(lab.exp, name)).value_or(-1); };
        lab_begin_run(lab, hooks);
        Run(100);
        const double h2 = value(kHydrogenVar);
        EXPECT_GT(h2, 0.01) << "hydrogen forms";
        EXPECT_LE(h2, 0.02 + 1e-12) << "no more than the zinc put in";
        EXPECT_EQ(value(kPortionsVar), static_cast<int>(h2 / 0.001 + 1e-9));
        EXPECT_EQ(lab.exp.myfun_graph[0].cur_y[0], h2) << "the curve follows the hydrogen";
        const BUTTON& button = lab.exp.mybutton[0];
        ASSERT_TRUE(runner.button_click(button.x, button.y));
        EXPECT_NEAR(value(kZincAddedVar), 0.02 + kZincGrain, 1e-12);
        Run(200);
        EXPECT_GT(value(kHydrogenVar), 0.02) << "the button's zinc gives hydrogen too";
        EXPECT_TRUE(host.editor_calls.empty());
        EXPECT_TRUE(host.calls.empty());
    } else {
        lab_begin_run(lab, hooks);
        Run(100);
        EXPECT_NEAR(Mol(lab, kIronBeaker, "Cu(固体)"), 0.02, 1e-9) << "copper forms";
        EXPECT_NEAR(Mol(lab, kIronBeaker, "CuSO4(溶解)"), 0, 1e-9);
        const FUN_GRAPH& g = lab.exp.myfun_graph[0];
        EXPECT_GT(g.cur_y[0], 1.0) << "the curve reaches the copper's mass in grams";
        EXPECT_EQ(lab.exp.myzhu_shi_s[0].used, 1);
    }
    EXPECT_TRUE(sink.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Shipped, SchoolExamples, ::testing::Range<size_t>(0, school_examples().size()));

} // namespace
} // namespace tesmora
