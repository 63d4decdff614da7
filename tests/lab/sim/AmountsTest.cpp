// Derived amounts and the completion of species lists.
#include "lab/sim/Amounts.h"
#include "LabKit.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddVessel;
using labkit::Equation;
using labkit::Reagent;

class LabAmounts : public ::testing::Test {
protected:
    LabAmounts()
    {
        // The numbers are molar mass and density. The ending in brackets gives the state, which
        // decides the total a species counts in. Odd has density 0 to reach the case without a
        // volume, and "未知(固体)", used below, is left out so that one species is unknown to the
        // library.
        for (YAOPIN y : {Reagent("H2O(液体)", 18, 1.0), Reagent("NaCl(固体)", 58.5, 2.0),
                         Reagent("NaCl(溶解)", 58.5, 0), Reagent("O2(气体)", 32, 0.00143),
                         Reagent("CO2(气体)", 44, 0.00198), Reagent("Odd(固体)", 10, 0),
                         Reagent("惰性气体(气体)", 29, 0.00129)})
            labkit::AddReagent(lab.lib, y);
    }
    RONGQI& rq(int i) { return lab.exp.myrq[i]; }

    Laboratory lab;
    platform::RecordingMessageSink sink;
    // Declared after sink because it is built from it; being destroyed in reverse order, it is
    // gone before the sink is.
    platform::ScopedMessageSink scope{sink};
};

TEST_F(LabAmounts, CalcRqDerivesMassesVolumesAndExcessGas)
{
    const int i = AddVessel(lab.exp, RQ_SB, 10000, {{"O2(气体)", 1}});
    calc_rq(lab, i);
    EXPECT_DOUBLE_EQ(rq(i).yp_g[0], 32);
    // Gas volume comes from 22400 ml per mol, not from the density: 32 g at 0.00143 would give
    // about 22378 ml.
    EXPECT_DOUBLE_EQ(rq(i).all_qiti_ml, 22400);
    // The vessel holds 10000 ml, so 12400 of the 22400 ml do not fit: 12400 / 22400 = 0.5536 mol.
    EXPECT_NEAR(rq(i).over_qiti, 0.001 * (1 / 22.4) * (22400 - 10000), 1e-12);
    EXPECT_NEAR(rq(i).over_qiti, 0.5536, 1e-4);

    const int j = AddVessel(lab.exp, RQ_SB, 100,
                            {{"H2O(液体)", 2}, {"NaCl(固体)", 0.5}, {"NaCl(溶解)", 0.1}, {"未知(固体)", 3},
                             {"Odd(固体)", 1}, {"CO2(气体)", 0.001}});
    rq(j).yp_ml[2] = 7;    // a dissolved species keeps its volume
    rq(j).yp_g[3] = 99;    // a species the library lacks is passed over
    rq(j).yp_ml[3] = 98;
    calc_rq(lab, j);
    const RONGQI& o = rq(j);
    EXPECT_DOUBLE_EQ(o.yp_ml[0], 36);
    EXPECT_DOUBLE_EQ(o.yp_g[1], 29.25);
    // 0.5 mol of 58.5 g is 29.25 g, and at density 2 that takes 14.625 ml.
    EXPECT_DOUBLE_EQ(o.yp_ml[1], 14.625);
    EXPECT_DOUBLE_EQ(o.yp_g[2], 5.85);
    EXPECT_EQ(o.yp_ml[2], 7);
    EXPECT_EQ(o.yp_g[3], 99);
    EXPECT_EQ(o.yp_ml[3], 98);
    EXPECT_EQ(o.yp_ml[4], 0); // density 0: no volume
    // Water alone: the 7 ml kept by the dissolved salt are not added. Likewise the solid total
    // below leaves out the 98 ml of the unknown species.
    EXPECT_DOUBLE_EQ(o.all_yeti_ml, 36);
    EXPECT_DOUBLE_EQ(o.all_guti_ml, 14.625);
    EXPECT_DOUBLE_EQ(o.all_qiti_mol, 0.001);
    EXPECT_DOUBLE_EQ(o.all_qiti_ml, 22.4);
    // 100 ml less 36 ml of liquid leaves 64 ml, more than the 22.4 ml of gas, so nothing is in
    // excess.
    EXPECT_EQ(o.over_qiti, 0); // solids take no room from the gas
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(LabAmounts, ANegativeAmountStopsTheRun)
{
    // Tiny negative amounts are tolerated as rounding: -1e-11 passes here, while -1e-9 below stops
    // the run.
    const int i = AddVessel(lab.exp, RQ_SB, 100, {{"H2O(液体)", 1}, {"O2(气体)", -1e-11}});
    lab.exp.run_state = kRunning;
    calc_rq(lab, i);
    EXPECT_EQ(lab.exp.run_state, kRunning);
    EXPECT_TRUE(sink.entries.empty());

    // The order matters: water is summed before the negative oxygen is met, and the CO2 after it
    // is not reached, so the gas total stays 0.
    const int j = AddVessel(lab.exp, RQ_SB, 100, {{"H2O(液体)", 1}, {"O2(气体)", -1e-9}, {"CO2(气体)", 1}});
    // A value the calculation would not give, to show that leaving early does not write the field.
    rq(j).over_qiti = 4.5;
    calc_rq(lab, j);
    EXPECT_EQ(lab.exp.run_state, kStopped);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"容器中的药品mol量<0"});
    EXPECT_DOUBLE_EQ(rq(j).all_yeti_ml, 18); // summed so far
    EXPECT_EQ(rq(j).all_qiti_mol, 0);
    EXPECT_EQ(rq(j).over_qiti, 4.5); // kept

    // calc_all_rq goes on with the next object, and looks at kinds 101..299 only.
    sink.clear();
    const int lamp = AddVessel(lab.exp, RQ_JIUJD, 0, {{"O2(气体)", -5}});
    const int bottle = AddVessel(lab.exp, RQ_XKP, 500, {{"H2O(液体)", 1}});
    calc_all_rq(lab);
    // The one message comes from vessel j, which is still negative. The lamp's -5 mol would add a
    // second if its kind were looked at, and the bottle after j is still calculated.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"容器中的药品mol量<0"});
    EXPECT_EQ(rq(lamp).yp_g[0], 0);
    EXPECT_DOUBLE_EQ(rq(bottle).all_yeti_ml, 18);
}

// Presence and sameness read an equation's terms: a name given twice on a
// side is one term, as the equation written with a coefficient.
TEST_F(LabAmounts, PresenceAndSamenessReadTheEquationsTerms)
{
    // Both species are listed with 0 mol: presence means being in the vessel's list, whatever the
    // amount.
    const int i = AddVessel(lab.exp, RQ_SB, 100, {{"A(溶解)", 0}, {"B(溶解)", 0}});
    struct Case {
        FANGCHENGSHI f;
        int reactants;
        int products;
    };
    // An equation without terms gives 1 on both sides, since no term can be missing. In the last
    // case "a" differs from "A" and the trailing space counts, so names must match exactly.
    const std::vector<Case> cases{
        {Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {{"C(固体)", 1}}), 1, -1},
        {Equation({{"A(溶解)", 1}, {"A(溶解)", 1}}, {{"B(溶解)", 1}}), 1, 1}, // A twice: one term
        {Equation({{"A(溶解)", 1}, {"D(溶解)", 1}}, {{"A(溶解)", 1}}), -1, 1},
        {Equation({}, {}), 1, 1},
        {Equation({{"a(溶解)", 1}}, {{"B(溶解) ", 1}}), -1, -1},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        // Emptied for each case so that the equation added next has index 0, the one passed to
        // both calls.
        lab.lib.allfcs.clear();
        labkit::AddEquation(lab.lib, cases[c].f);
        EXPECT_EQ(has_reactants(lab, i, 0), cases[c].reactants) << c;
        EXPECT_EQ(has_products(lab, i, 0), cases[c].products) << c;
    }

    const FANGCHENGSHI a = Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {{"C(固体)", 1}});
    const FANGCHENGSHI b = Equation({{"A(溶解)", 1}, {"B(溶解)", 1}, {"E(溶解)", 1}}, {{"C(固体)", 1}});
    // Not symmetric: the result is 1 when each term of the first equation occurs on the same side
    // of the second. b has E, which a lacks, so the reverse gives 0.
    EXPECT_EQ(same_fcs(a, b), 1);
    EXPECT_EQ(same_fcs(b, a), 0);
    EXPECT_EQ(same_fcs(a, a), 1);
    // A named twice is one term, whichever way round; the coefficients do
    // not matter.
    const FANGCHENGSHI once = Equation({{"A(溶解)", 1}}, {});
    const FANGCHENGSHI twice = Equation({{"A(溶解)", 1}, {"A(溶解)", 2}}, {});
    EXPECT_EQ(same_fcs(once, twice), 1);
    EXPECT_EQ(same_fcs(twice, once), 1);
    EXPECT_EQ(same_fcs(twice, Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {})), 1);
    EXPECT_EQ(same_fcs(Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {}), twice), 0);
    EXPECT_EQ(same_fcs(a, Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {{"D(固体)", 1}})), 0);
}

TEST_F(LabAmounts, SpeciesAreCompletedInTheirOrder)
{
    labkit::AddEquation(lab.lib, Equation({{"A(溶解)", 1}, {"B(溶解)", 1}}, {{"C(固体)", 1}, {"D(气体)", 1}}));
    const int i = AddVessel(lab.exp, RQ_SB, 100, {{"B(溶解)", 0.5}});
    // B is already listed, so it is not added again and keeps its 0.5 mol; C, D and A are appended
    // with 0 mol.
    add_fcs_species(lab, i, 0); // products first, then reactants
    const RONGQI& o = rq(i);
    ASSERT_EQ(o.yp_count, 4);
    EXPECT_EQ(o.yp_name[1], "C(固体)");
    EXPECT_EQ(o.yp_name[2], "D(气体)");
    EXPECT_EQ(o.yp_name[3], "A(溶解)");
    EXPECT_EQ(o.yp_mol[0], 0.5);
    EXPECT_EQ(o.yp_mol[3], 0);

    const int j = AddVessel(lab.exp, RQ_SB, 100);
    rq(j).fcs_count = 1;
    rq(j).fcs[0] = Equation({{"A(溶解)", 1}}, {{"C(固体)", 1}});
    const int full = AddVessel(lab.exp, RQ_SB, 100);
    // Fills the list to its limit, so neither A nor C fits: the completion must drop them and
    // leave the last entry, S99, as it is.
    for (int k = 0; k < kRqYpMax; ++k)
        append_rq_yp(rq(full), "S" + std::to_string(k) + "(固体)");
    rq(full).fcs_count = 1;
    rq(full).fcs[0] = rq(j).fcs[0];
    complete_rq_species(lab.exp); // reactants first here
    EXPECT_EQ(rq(j).yp_count, 2);
    EXPECT_EQ(rq(j).yp_name[0], "A(溶解)");
    EXPECT_EQ(rq(j).yp_name[1], "C(固体)");
    EXPECT_EQ(rq(full).yp_count, kRqYpMax);
    EXPECT_EQ(rq(full).yp_name[99], "S99(固体)");
}

TEST_F(LabAmounts, InertGasFillsTheFreeVolume)
{
    // 30/18 mol of water is 30 ml and 0.001 mol of oxygen 22.4 ml, which leaves 47.6 of the 100 ml
    // free.
    const int i = AddVessel(lab.exp, RQ_SB, 100, {{"H2O(液体)", 30.0 / 18}, {"O2(气体)", 0.001}});
    const int bare = AddVessel(lab.exp, RQ_JIUJD, 0);
    calc_all_rq(lab);
    EXPECT_DOUBLE_EQ(rq(i).all_yeti_ml, 30);
    fill_inert_gas(lab);
    fill_inert_gas(lab); // a second fill computes it afresh
    const RONGQI& o = rq(i);
    ASSERT_EQ(o.yp_count, 3);
    EXPECT_EQ(o.yp_name[2], "惰性气体(气体)");
    // 47.6 / 22400 = 0.002125 mol. Had the second fill counted the gas of the first as taking
    // room, nothing would be left to fill.
    EXPECT_NEAR(o.yp_mol[2], 0.001 * (1 / 22.4) * 47.6, 1e-15);
    EXPECT_NEAR(o.yp_g[2], 29 * o.yp_mol[2], 1e-15);
    EXPECT_EQ(rq(bare).yp_count, 1); // no capacity: the species with 0 mol
    EXPECT_EQ(rq(bare).yp_mol[0], 0);

    Laboratory noInert;
    labkit::AddReagent(noInert.lib, Reagent("H2O(液体)", 18));
    const int k = AddVessel(noInert.exp, RQ_SB, 100);
    fill_inert_gas(noInert);
    // When the library has no inert gas the vessel gets no entry at all, not even one with 0 mol.
    EXPECT_EQ(noInert.exp.myrq[k].yp_count, 0);
}

} // namespace
} // namespace tesmora
