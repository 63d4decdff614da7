// The experiment's tables: creation and deletion with their names, the
// lookups by name, the reset, and the equation lists kept across a reload.
#include "lab/sim/Experiment.h"
#include "lab/sim/ReagentNames.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <random>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddVessel;

// Numbers in names come from a counter that only a clear sets back, not from the table size. After
// 容器0 to 容器5 are made and one is deleted, five remain, yet the next is 容器6; numbering by count
// would give a second 容器5.
TEST(LabExperiment, NamesStayUniqueAfterDeletionsAndRestartAfterAClear)
{
    Experiment exp;
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(create_rq(exp), nullptr);
    delete_rq(exp, 2);
    EXPECT_EQ(exp.myrq_count(), 5);
    EXPECT_EQ(exp.myrq[2].name, "容器3"); // the later ones moved down
    EXPECT_EQ(find_rq(exp, "容器2"), -1);
    // 容器5 was made at index 5 and slid to 4 when index 2 went, so a deletion has to correct the
    // index stored for each later name as well as drop its own.
    EXPECT_EQ(find_rq(exp, "容器5"), 4);
    EXPECT_EQ(create_rq(exp)->name, "容器6");
    create_dg(exp);
    create_dg(exp);
    delete_dg(exp, 0);
    // One tube is left here, so a name built from the count would repeat 导管1, which is still in
    // the table.
    EXPECT_EQ(create_dg(exp)->name, "导管2");
    EXPECT_EQ(find_dg(exp, "导管1"), 0);

    // Clearing has to empty the name maps along with the tables and restart both counters, or the
    // lookup of 容器0 below would answer with an index into an empty table.
    clear_lab(exp, LabFont{});
    EXPECT_EQ(exp.myrq_count(), 0);
    EXPECT_EQ(exp.dg_count(), 0);
    EXPECT_EQ(find_rq(exp, "容器0"), -1);
    EXPECT_EQ(create_rq(exp)->name, "容器0");
    EXPECT_EQ(create_dg(exp)->name, "导管0");
}

// A full table turns down both ways of adding, each with its own sign: a null pointer from
// creation, -1 from appending. Neither changes the count.
TEST(LabExperiment, TablesRefuseBeyondTheirCapacity)
{
    Experiment exp;
    for (int i = 0; i < kMaxRq; ++i)
        ASSERT_NE(create_rq(exp), nullptr);
    EXPECT_EQ(create_rq(exp), nullptr);
    EXPECT_EQ(append_rq(exp, std::make_unique<RONGQI>()), -1);
    EXPECT_EQ(exp.myrq_count(), kMaxRq);
    // Ids 0 to kMaxRq - 1 are used up by the loop, so the counter stands at kMaxRq; the refused
    // creation must not advance it.
    EXPECT_EQ(exp.rq_next_id, kMaxRq);
    // Both indexes lie just outside a full table, one before the first entry and one past the
    // last, and deleting there must change nothing.
    delete_rq(exp, -1);
    delete_rq(exp, kMaxRq);
    EXPECT_EQ(exp.myrq_count(), kMaxRq);
}

// Random creations, appends of duplicate names and deletions: the name maps
// answer exactly as a first-match scan of the table does.
TEST(LabExperiment, NameLookupsAgreeWithAScanOverRandomEdits)
{
    // The fixed seed repeats the same edits on each run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(19);
    Experiment exp;
    // The scan is the reference answer: the lowest index wins where names repeat, and -1 means the
    // name is absent.
    auto scanRq = [&](const std::string& n) {
        for (int i = 0; i < exp.myrq_count(); ++i)
            if (exp.myrq[i].name == n)
                return i;
        return -1;
    };
    auto scanDg = [&](const std::string& n) {
        for (int i = 0; i < exp.dg_count(); ++i)
            if (exp.mydg[i].name == n)
                return i;
        return -1;
    };
    for (int step = 0; step < 3000; ++step) {
        // Two of the seven values create vessels and one appends them, against one that deletes,
        // so the table tends to grow. Clearing needs a further 1 in 50 draw, about nine times in
        // 3000 steps, which leaves long runs of edits between clears.
        const int op = static_cast<int>(rng() % 7);
        if (op <= 1) {
            create_rq(exp);
        } else if (op == 2) {
            auto r = std::make_unique<RONGQI>();
            // Numbers below 40 overlap those the counter hands out, so duplicates arise. Deleting
            // the first holder of a name must then make the lookup answer with the next one.
            r->name = "容器" + std::to_string(rng() % 40); // documents may repeat names
            append_rq(exp, std::move(r));
        } else if (op == 3) {
            create_dg(exp);
        } else if (op == 4 && exp.myrq_count() > 0) {
            // The count check in the condition keeps the modulo from dividing by zero; with an
            // empty table the step makes no edit and only probes.
            delete_rq(exp, static_cast<int>(rng() % static_cast<unsigned>(exp.myrq_count())));
        } else if (op == 5 && exp.dg_count() > 0) {
            delete_dg(exp, static_cast<int>(rng() % static_cast<unsigned>(exp.dg_count())));
        } else if (op == 6 && rng() % 50 == 0) {
            clear_lab(exp, LabFont{});
        }
        for (int probe = 0; probe < 5; ++probe) {
            // Probes reach up to 59, past the 40 appended names, so absent names are looked up as
            // well as present ones.
            const std::string rn = "容器" + std::to_string(rng() % 60);
            const std::string dn = "导管" + std::to_string(rng() % 60);
            ASSERT_EQ(find_rq(exp, rn), scanRq(rn)) << "step " << step << ' ' << rn;
            ASSERT_EQ(find_dg(exp, dn), scanDg(dn)) << "step " << step << ' ' << dn;
        }
    }
}

TEST(LabExperiment, RenamingBehindTheTableIsCaughtOnTheOldName)
{
    Experiment exp;
    create_rq(exp);
    create_rq(exp);
    exp.myrq[0].name = "改名";
    exp.myrq.reindex();
    EXPECT_EQ(find_rq(exp, "改名"), 0);
    // Without reindex: a lookup of the old name finds the stale entry and
    // rebuilds the map, after which the new name is known too.
    exp.myrq[1].name = "容器0";
    // This lookup has to come before the one for 容器0, since it is what triggers the rebuild that
    // the next expectation relies on.
    EXPECT_EQ(find_rq(exp, "容器1"), -1);
    EXPECT_EQ(find_rq(exp, "容器0"), 1);
}

// Fields are first moved away from their cleared values, so that a field the clear forgot would
// show up below.
TEST(LabExperiment, ClearLabResetsTheExperimentAndKeepsTheRest)
{
    Laboratory lab;
    labkit::AddReagent(lab.lib, labkit::Reagent("H2O(液体)", 18.02));
    lab.last_step_tick = 12345;
    lab.annotation_font.name = "黑体";
    lab.annotation_font.height = -20;
    Experiment& exp = lab.exp;
    AddVessel(exp, RQ_SB, 100, {{"H2O(液体)", 5}});
    create_dg(exp);
    exp.zoom = 1.7;
    exp.bl_digits = 5;
    exp.sim_time = 9;
    exp.sim_dt = 0.01;
    exp.run_state = kRunning;
    exp.clip_kind = RQ_SB;
    exp.tool_kind = RQ_SG;
    exp.tool_variant = 45;
    exp.sel_kind = OBJ_DG;
    exp.sel_index = 4;
    exp.sel_part = 2;
    exp.rubber_band = {1, 2, 3, 4};
    exp.myzhu_shi_s[3].used = 1;
    exp.myzhu_shi_s[3].lines = {"注释"};
    exp.mybutton[5].used = 1;
    exp.mybutton[5].caption = "开始";
    exp.mybutton[5].x = 77;
    FUN_GRAPH& g = exp.myfun_graph[2];
    g.used = 1;
    g.transparent = 1;
    g.x_var[0] = "t";
    int freed = 0;
    // The graph owns the curve from here on; the test keeps only the counter, which tells when the
    // curve is destroyed.
    g.fun_graph_bmp.reset(std::make_unique<labkit::CountingCurve>(&freed));
    bl v;
    v.name = "m";
    // A new experiment already holds the variable t, so m is an extra one that the clear must
    // remove while t stays.
    add_bl(exp.allbl, v);
    exp.allcx.count = 3;
    exp.allcx.items[1].line_count = 2;

    clear_lab(lab);
    EXPECT_EQ(exp.zoom, 1.0);
    EXPECT_EQ(exp.bl_digits, 3);
    EXPECT_EQ(exp.sim_time, 0);
    EXPECT_EQ(exp.sim_dt, 0);
    EXPECT_EQ(exp.run_state, kStopped);
    EXPECT_EQ(exp.clip_kind, 0);
    EXPECT_EQ(exp.tool_kind, 0);
    EXPECT_EQ(exp.tool_variant, 0);
    EXPECT_EQ(exp.sel_kind, 0);
    EXPECT_EQ(exp.sel_index, 0);
    EXPECT_EQ(exp.sel_part, 0);
    EXPECT_EQ(exp.rubber_band, (std::array<int32_t, 4>{}));
    EXPECT_EQ(exp.myrq_count(), 0);
    EXPECT_EQ(exp.dg_count(), 0);
    for (const ZHU_SHI_S& z : exp.myzhu_shi_s) {
        EXPECT_EQ(z.used, 0);
        EXPECT_TRUE(z.lines.empty());
        // Annotations take over the laboratory's own font, here 黑体 at -20, rather than the
        // built-in default.
        EXPECT_EQ(z.font(), lab.annotation_font);
    }
    const BUTTON& b = exp.mybutton[5];
    EXPECT_EQ(b.used, 0);
    EXPECT_EQ(b.font_name, "黑体");
    EXPECT_EQ(b.font_height, -20);
    EXPECT_EQ(b.font_color, kBlack);
    EXPECT_EQ(b.border_style, 1);
    EXPECT_EQ(b.color1, rgb(150, 150, 150));
    EXPECT_EQ(b.color2, rgb(150, 150, 150));
    EXPECT_EQ(b.color3, rgb(191, 191, 191));
    EXPECT_EQ(b.color4, rgb(220, 220, 220));
    EXPECT_EQ(b.caption, "开始"); // position and caption are not touched
    EXPECT_EQ(b.x, 77);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(g.fun_graph_bmp);
    EXPECT_EQ(g.used, 0);
    EXPECT_EQ(g.x_scale, 1.0);
    EXPECT_EQ(g.y_scale, 1.0);
    EXPECT_EQ(g.x_org, 120.0);
    EXPECT_EQ(g.y_org, 120.0);
    EXPECT_EQ(g.back_color, kWhite);
    EXPECT_EQ(g.axis_color, 0);
    // Set to 1 before the clear and still 1 after it: this flag is kept, while the colours, scales
    // and origin around it are reset.
    EXPECT_EQ(g.transparent, 1);
    for (int s = 0; s < kFunGraphSeries; ++s) {
        EXPECT_EQ(g.series_color[s], rgb(0, 0, 128));
        EXPECT_EQ(g.x_var[s], "数值0");
        EXPECT_EQ(g.y_var[s], "数值0");
    }
    EXPECT_EQ(exp.allbl.count, 1);
    EXPECT_EQ(exp.allbl.items[0].name, "t");
    EXPECT_EQ(exp.allcx.count, 1);
    // Entry 1 lies beyond the new count of one, yet its old line count of 2 must be gone too, not
    // merely hidden by the count.
    EXPECT_EQ(exp.allcx.items[1].line_count, 0);
    EXPECT_EQ(exp.allcx.items[0].extra[0], 3);
    // What is not the experiment stays.
    EXPECT_EQ(lab.lib.allyp_count(), 1);
    EXPECT_EQ(lab.last_step_tick, 12345);

    clear_lab(lab); // the picture is not freed twice
    EXPECT_EQ(freed, 1);
}

TEST(LabExperiment, ANewExperimentIsACleared_One)
{
    Experiment exp;
    EXPECT_EQ(exp.allbl.count, 1);
    EXPECT_EQ(exp.allcx.count, 1);
    EXPECT_EQ(exp.mybutton[0].color3, rgb(191, 191, 191));
    // No laboratory supplies a font here, so these are the defaults an experiment is built with.
    EXPECT_EQ(exp.myzhu_shi_s[0].font_name, "宋体");
    EXPECT_EQ(exp.myzhu_shi_s[0].font_height, -14);
    EXPECT_EQ(exp.myzhu_shi_s[0].font_color, kNavy);
    EXPECT_EQ(exp.myzhu_shi_s[0].font_charset, kGb2312Charset);
    EXPECT_EQ(exp.myfun_graph[9].y_var[4], "数值0");

    // A document read into a fresh experiment is swapped in whole.
    Laboratory lab;
    AddVessel(lab.exp, RQ_SB, 100);
    Experiment fresh;
    AddVessel(fresh, RQ_SG, 20);
    AddVessel(fresh, RQ_SG, 20);
    // The name maps must travel with their tables. 容器1 exists only in the two-vessel experiment,
    // so after the swap it is found in lab.exp and no longer in fresh.
    std::swap(lab.exp, fresh);
    EXPECT_EQ(lab.exp.myrq_count(), 2);
    EXPECT_EQ(find_rq(lab.exp, "容器1"), 1);
    EXPECT_EQ(find_rq(fresh, "容器1"), -1);
}

// Brackets within a formula are not the state: Fe(OH)3(固体) splits before (固体), not before (OH).
// Text after the state is dropped, and a name without a state gives an empty formula too, not the
// whole name.
TEST(LabExperiment, ReagentNamesSplitIntoFormulaAndState)
{
    struct Case {
        const char* name;
        const char* state;
        const char* formula;
    };
    for (const Case& c : {Case{"H2O(液体)", "(液体)", "H2O"}, Case{"Fe(OH)3(固体)", "(固体)", "Fe(OH)3"},
                          Case{"A(B)(固体)", "(固体)", "A(B)"}, Case{"NaCl(溶解) x", "(溶解)", "NaCl"},
                          Case{"(气体)", "(气体)", ""}, Case{"NaCl", "", ""}, Case{"", "", ""},
                          Case{"H+(离子)", "(离子)", "H+"}, Case{"惰性气体(气体)", "(气体)", "惰性气体"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get_yp_state(c.name), c.state);
        EXPECT_EQ(get_yp_formula(c.name), c.formula);
    }
    // A bracketed word that is not one of the known phases still parses, but maps to Other.
    EXPECT_EQ(yp_phase("酚酞(指示剂)"), YpPhase::Other);
    EXPECT_EQ(yp_phase("Cu(OH)2(固体)"), YpPhase::Solid);

    Experiment exp;
    const int i = AddVessel(exp, RQ_SB, 100);
    EXPECT_EQ(find_rq_yp(exp, i, "H2O(液体)"), -1);
    append_rq_yp(exp.myrq[i], "H2O(液体)");
    EXPECT_EQ(find_rq_yp(exp, i, "H2O(液体)"), 0);
    EXPECT_EQ(find_rq_yp(exp, i, "H2O(液体) "), -1); // exact comparison
}

TEST(LabExperiment, KeptEquationListsComeBackToSmartObjectsOnly)
{
    Laboratory lab;
    const int a = AddVessel(lab.exp, RQ_SB, 100);
    const int b = AddVessel(lab.exp, RQ_SB, 100);
    lab.exp.myrq[a].smart_fcs = 1;
    lab.exp.myrq[b].smart_fcs = 0;
    for (int i : {a, b}) {
        lab.exp.myrq[i].fcs_count = 2;
        lab.exp.myrq[i].fcs[1].name = "运行中找到的";
    }
    keep_rq_fcs(lab);
    // Both lists are kept, smart or not; the choice of who gets one back falls at the restore.
    EXPECT_EQ(lab.myrq_fcs_count(), 2);
    EXPECT_EQ(lab.myrq_fcs[0].used, 1);
    EXPECT_EQ(lab.myrq_fcs[1].name, "容器1");

    // The snapshot is reloaded: the same objects with their old lists.
    clear_lab(lab);
    EXPECT_EQ(lab.myrq_fcs_count(), 2); // clearing leaves the kept lists
    // Numbering restarted with the clear, so these are 容器0 to 容器2 again and the first two match
    // kept entries by name. The third has none, and the second is not smart, which covers both
    // reasons for keeping the reloaded list.
    for (int i = 0; i < 3; ++i) {
        RONGQI* r = create_rq(lab.exp);
        r->smart_fcs = i == 1 ? 0 : 1;
        r->fcs_count = 1;
        r->fcs[1].name = "快照";
    }
    restore_rq_fcs(lab);
    // Restoring uses up the kept lists, including the one that was not handed back.
    EXPECT_EQ(lab.myrq_fcs_count(), 0);
    EXPECT_EQ(lab.exp.myrq[0].fcs_count, 2);
    EXPECT_EQ(lab.exp.myrq[0].fcs[1].name, "运行中找到的");
    EXPECT_EQ(lab.exp.myrq[1].fcs_count, 1); // not smart: keeps the snapshot's list
    EXPECT_EQ(lab.exp.myrq[1].fcs[1].name, "快照");
    EXPECT_EQ(lab.exp.myrq[2].fcs_count, 1); // no kept entry of its name
}

} // namespace
} // namespace tesmora
