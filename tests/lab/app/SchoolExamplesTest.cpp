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
#include "lab/app/LabTextures.h"
#include "lab/draw/Redraw.h"
#include "lab/app/SchoolExamples.h"
#include "lab/script/ZincExample.h"
#include "lab/sim/Carrying.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/Extent.h"
#include "lab/sim/GasPaths.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/Receivers.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "../script/ScriptKit.h"
#include "support/TestFiles.h"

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
    // A folder of its own: the temporary folder is shared with every other
    // test run on the machine.
    const test::ScratchDir scratch("example");
    const std::string copy = scratch / (std::to_string(GetParam()) + ".cem");
    ASSERT_TRUE(doc.save_file(copy, 1).ok());
    EXPECT_EQ(Slurp(copy), Slurp(path()));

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
        // The burette hangs in the stand's clamp, its tip just inside the
        // mouth of the flask that stands on the stand's base.
        const int flask = find_labelled(lab.exp, kTitrationBeaker);
        const int burette = find_labelled(lab.exp, kTitrationBurette);
        const RONGQI& f = lab.exp.myrq[flask];
        const RONGQI& d = lab.exp.myrq[burette];
        int stand = -1;
        for (int i = 0; i < lab.exp.myrq_count(); ++i)
            if (lab.exp.myrq[i].kind == RQ_TIEJT)
                stand = i;
        ASSERT_GE(stand, 0);
        const RONGQI& s = lab.exp.myrq[stand];
        LabPoint tip;
        ASSERT_TRUE(dispenser_outlet(d, 1.0, tip));
        const Extent fe = extent_of(f, 1.0), de = extent_of(d, 1.0);
        EXPECT_GT(tip.y, fe.top()) << "the tip inside the flask's neck";
        EXPECT_LE(tip.y, fe.top() + 6) << "just inside";
        EXPECT_EQ(find_dispenser_receiver(lab.exp, burette), flask);
        const double clamp_line = s.y + s.pic_h / 2.0 - s.clamp_h;
        EXPECT_EQ(s.clamp, 1);
        EXPECT_TRUE(de.top() < clamp_line && clamp_line < de.bottom()) << "held by the clamp";
        EXPECT_EQ(d.x, s.x + 7);
        EXPECT_EQ(f.parent, s.name) << "on the stand's base";

        // Run, select the burette and click "点滴": twenty drops (5 ml)
        // neutralise the alkali.
        lab_begin_run(lab, hooks);
        Run(1);
        EXPECT_NE(f.liquid_color, lab.water_color) << "pink while alkaline";
        lab.exp.sel_kind = RQ_SSDDG;
        lab.exp.sel_index = burette;
        lab.exp.sel_part = 3;
        for (int drop = 1; drop <= 21; ++drop) {
            dispenser_mouse_up(lab);
            Run(1);
            if (drop < 20) {
                EXPECT_NE(f.liquid_color, lab.water_color) << "still pink after drop " << drop;
            }
        }
        EXPECT_EQ(f.liquid_color, lab.water_color) << "colourless once neutralised";
        EXPECT_NEAR(Mol(lab, kTitrationBeaker, "OH-(离子)"), 0, 1e-9);
        EXPECT_EQ(d.tap(), 1) << "the tap stays closed between drops";

        // Opened, the burette runs far past the end point (5 ml) in the half
        // second a class needs to click "关闭": the note has the class
        // titrate with "点滴" alone and asks for no "关闭" to stop a flow.
        const double before = d.all_yeti_ml;
        lab.exp.sel_part = 1;
        dispenser_mouse_up(lab);
        Run(5);
        EXPECT_GT(before - d.all_yeti_ml, 5 * 1.5) << "in half a second";
        std::string note;
        for (const std::string& line : lab.exp.myzhu_shi_s[0].lines)
            note += line;
        EXPECT_NE(note.find("只用“点滴”"), std::string::npos) << note;
        EXPECT_EQ(note.find("“关闭”让它停下"), std::string::npos) << note;
    } else if (file == "硫酸铜与氢氧化钠.cem") {
        // The mixture pours along the glass rod, whose lower end is in the
        // funnel.
        int rod = -1;
        for (int i = 0; i < lab.exp.myrq_count(); ++i)
            if (lab.exp.myrq[i].kind == RQ_BOLB)
                rod = i;
        ASSERT_GE(rod, 0);
        EXPECT_EQ(find_pour_receiver(lab.exp, find_labelled(lab.exp, "反应后的混合物")), rod);
        EXPECT_EQ(find_dispenser_receiver(lab.exp, rod), find_labelled(lab.exp, kFilterFunnel));
        lab_begin_run(lab, hooks);
        Run(100);
        EXPECT_NEAR(Mol(lab, kReactionTube, "Cu(OH)2(固体)"), 0.0005, 1e-9);
        EXPECT_NEAR(Mol(lab, kFilterFunnel, "Cu(OH)2(固体)"), 0.002, 1e-9) << "the precipitate stays in the filter";
        EXPECT_EQ(Mol(lab, kFilterFlask, "Cu(OH)2(固体)"), 0);
        EXPECT_NEAR(Mol(lab, kFilterFlask, "Na2SO4(溶解)"), 0.002, 1e-9) << "the filtrate runs through";
    } else if (file == "制取二氧化碳.cem") {
        // Clear limewater first; milky once the gas arrives; clear again as
        // more carbon dioxide turns the carbonate into hydrogencarbonate.
        EXPECT_LE(Mol(lab, kLimewaterTube, "Ca(OH)2(溶解)") * 74.09, 0.0017 * 10) << "below the solubility";
        lab_begin_run(lab, hooks);
        double peak = 0, peak_time = 0;
        for (int step = 0; step < 600; ++step) {
            Run(1);
            const double milk = Mol(lab, kLimewaterTube, "CaCO3(固体)");
            if (step == 0) {
                EXPECT_EQ(milk, 0) << "clear before the gas arrives";
            }
            if (milk > peak) {
                peak = milk;
                peak_time = lab.exp.sim_time;
            }
        }
        EXPECT_GT(peak, 0.00015) << "the limewater turns milky";
        EXPECT_LT(peak_time, 10) << "within seconds";
        EXPECT_LT(Mol(lab, kLimewaterTube, "CaCO3(固体)"), 0.1 * peak) << "and clears again";
        EXPECT_GT(Mol(lab, kLimewaterTube, "Ca(HCO3)2(溶解)"), 0.00015);
        EXPECT_LT(Mol(lab, kMarbleFlask, "CaCO3(固体)"), 0.05);
    } else if (file == "高锰酸钾制取氧气.cem") {
        lab_begin_run(lab, hooks);
        Run(600);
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
        Run(400);
        const double h2 = value(kHydrogenVar);
        EXPECT_GT(h2, 0.01) << "hydrogen forms";
        EXPECT_LE(h2, 0.02 + 1e-12) << "no more than the zinc put in";
        EXPECT_EQ(value(kPortionsVar), static_cast<int>(h2 / 0.001 + 1e-9));
        EXPECT_EQ(lab.exp.myfun_graph[0].cur_y[0], h2) << "the curve follows the hydrogen";
        const BUTTON& button = lab.exp.mybutton[0];
        ASSERT_TRUE(runner.button_click(button.x, button.y));
        EXPECT_NEAR(value(kZincAddedVar), 0.02 + kZincGrain, 1e-12);
        Run(300);
        EXPECT_GT(value(kHydrogenVar), 0.02) << "the button's zinc gives hydrogen too";
        EXPECT_TRUE(host.editor_calls.empty());
        EXPECT_TRUE(host.calls.empty());

        // The same beaker with the options of a new vessel (no ionic
        // reactions) gives the hydrogen too.
        ASSERT_TRUE(doc.open_file(path(), 1).ok());
        Pictures();
        RONGQI& beaker = lab.exp.myrq[find_labelled(lab.exp, kZincBeaker)];
        ASSERT_EQ(beaker.lizi_fcs, 1);
        beaker.lizi_fcs = 0;
        lab_begin_run(lab, hooks);
        Run(700);
        EXPECT_NEAR(value(kHydrogenVar), 0.02, 1e-12) << "all the zinc dissolves";
        EXPECT_NEAR(Mol(lab, kZincBeaker, "ZnCl2(溶解)"), 0.02, 1e-12);
    } else if (file == "铵盐的检验.cem") {
        const int tube = find_labelled(lab.exp, kAmmoniumTube);
        const int water = find_labelled(lab.exp, kAmmoniumWater);
        EXPECT_EQ(lab.exp.myrq[tube].attach, kInClamp);
        lab_begin_run(lab, hooks);
        Run(1);
        EXPECT_EQ(lab.exp.myrq[tube].heated, 1) << "the flame heats the tube";
        EXPECT_EQ(lab.exp.myrq[water].liquid_color, lab.water_color) << "colourless before the ammonia";
        // The delivery tube ends in the beaker just above the water: the gas
        // goes in, the water cannot be sucked back.
        const DAOGUAN& led = lab.exp.mydg[lab.exp.dg_count() - 1];
        EXPECT_EQ(led.link2_name, lab.exp.myrq[water].name);
        const double surface = liquid_surface_y(lab.exp.myrq[water], 1.0);
        EXPECT_LT(led.y2, surface);
        EXPECT_GT(led.y2, surface - 8);
        Run(250);
        EXPECT_NEAR(Mol(lab, kAmmoniumTube, "NH4Cl(溶解)"), 0, 1e-12) << "all the ammonium reacted";
        // Boiling takes minutes: after 25 s the tube holds most of its 5 ml.
        EXPECT_GT(Mol(lab, kAmmoniumTube, "H2O(液体)") * 18.02, 4) << "the tube does not boil dry";
        EXPECT_GT(Mol(lab, kAmmoniumWater, "NH3(溶解)") + Mol(lab, kAmmoniumWater, "NH3·H2O(溶解)") +
                      Mol(lab, kAmmoniumWater, "NH4+(离子)"),
                  0.002)
            << "the ammonia reaches the water";
        EXPECT_NE(lab.exp.myrq[water].liquid_color, lab.water_color) << "phenolphthalein turns pink";
    } else if (file == "铜在空气中加热.cem") {
        scriptkit::FakeHost host(lab);
        ProgramRunner runner(lab, host);
        hooks.clock_program = [&](Laboratory&) { runner.run_clock_program(); };
        auto value = [&](const char* name) { return platform::ParseReal(scriptkit::Var(lab.exp, name)).value_or(-1); };
        // On the gauze of the stand's ring, a glass tube open to the air in
        // its stopper.
        const int flask = find_labelled(lab.exp, kCopperFlask);
        EXPECT_EQ(lab.exp.myrq[flask].attach, kOnRing);
        ASSERT_EQ(lab.exp.dg_count(), 1);
        EXPECT_EQ(lab.exp.mydg[0].link1_name, lab.exp.myrq[flask].name);
        EXPECT_EQ(lab.exp.mydg[0].link2, 0) << "open at its top";
        const double total = value(kTotalMassVar);
        EXPECT_NEAR(total, 0.004 * 63.55 + 0.0023 * 32, 1e-12);
        lab_begin_run(lab, hooks);
        for (int step = 0; step < 300; ++step) {
            Run(1);
            EXPECT_NEAR(value(kTotalMassVar), total, 1e-9) << "the mass stays the same, step " << step;
        }
        EXPECT_EQ(lab.exp.myrq[flask].heated, 1);
        EXPECT_NEAR(Mol(lab, kCopperFlask, "CuO(固体)"), 0.004, 1e-12) << "the copper blackens";
        EXPECT_NEAR(Mol(lab, kCopperFlask, "O2(气体)"), 0.0003, 1e-12);
        EXPECT_NEAR(Mol(lab, kCopperFlask, "Cu(固体)"), 0, 1e-12);
        EXPECT_NEAR(value(kCopperOxideVar), 0.004 * 79.55, 1e-9);
        EXPECT_TRUE(host.editor_calls.empty());
    } else {
        lab_begin_run(lab, hooks);
        Run(1100);
        EXPECT_NEAR(Mol(lab, kIronBeaker, "Cu(固体)"), 0.02, 1e-9) << "copper forms";
        EXPECT_NEAR(Mol(lab, kIronBeaker, "CuSO4(溶解)"), 0, 1e-9);
        const FUN_GRAPH& g = lab.exp.myfun_graph[0];
        EXPECT_GT(g.cur_y[0], 1.0) << "the curve reaches the copper's mass in grams";
        EXPECT_EQ(lab.exp.myzhu_shi_s[0].used, 1);
    }
    EXPECT_TRUE(sink.entries.empty());
}

// Each example painted as a teacher sees it 3 and 30 seconds into its run:
// lab_bench_pictures/example_<n>_<s>s.png beside the test programs.
TEST_P(SchoolExamples, PicturedWhileRunning)
{
    ASSERT_TRUE(doc.open_file(path(), 1).ok());
    Pictures();
    const LabTextures textures = load_lab_textures(".");
    Bitmap canvas{800, 520};
    BenchView view;
    BenchPainter painter{lab, canvas, view};
    painter.set_textures(&textures.guti, &textures.wood);
    hooks.write_back = painter.write_back_hook();
    scriptkit::FakeHost host(lab);
    ProgramRunner runner(lab, host);
    hooks.clock_program = [&](Laboratory&) { runner.run_clock_program(); };
    lab_begin_run(lab, hooks);
    // The titration's burette selected, as its text says, with its boxes.
    const int burette = find_labelled(lab.exp, kTitrationBurette);
    if (burette >= 0 && lab.exp.myrq[burette].kind == RQ_SSDDG) {
        lab.exp.sel_kind = RQ_SSDDG;
        lab.exp.sel_index = burette;
    }
    std::filesystem::create_directories("lab_bench_pictures");
    for (const int seconds : {3, 30}) {
        while (lab.exp.sim_time < seconds - 0.05)
            Run(1);
        painter.redraw();
        EXPECT_TRUE(canvas.image().save(QString::fromStdString("lab_bench_pictures/example_" +
                                                               std::to_string(GetParam()) + "_" +
                                                               std::to_string(seconds) + "s.png")));
    }
    EXPECT_TRUE(sink.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Shipped, SchoolExamples, ::testing::Range<size_t>(0, school_examples().size()));

} // namespace
} // namespace tesmora
