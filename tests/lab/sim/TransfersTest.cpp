// Liquids and solids moving between two objects.
#include "lab/sim/Transfers.h"
#include "LabKit.h"
#include "lab/sim/Amounts.h"
#include "platform/Messages.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AddVessel;
using labkit::Reagent;

// Moles in one ml of the water registered below, whose molar mass is 18 and density 1.0, so 100 *
// kWaterMolPerMl gives a vessel 100 ml.
constexpr double kWaterMolPerMl = 1.0 / 18;

// Each test gets a fresh laboratory with the same reagents, and its messages are recorded, so a
// test can check both what moved and what the user was told.
class LabTransfers : public ::testing::Test {
protected:
    LabTransfers()
    {
        // The two numbers set the volume of a mole: S(固体) takes 10 / 1.0 = 10 ml and NaCl(固体) 58.5
        // / 2.0 = 29.25 ml. Dissolved salt, ions and the indicator have 0 as the second number and
        // add nothing to the liquid volumes checked below.
        for (YAOPIN y : {Reagent("H2O(液体)", 18, 1.0), Reagent("L(液体)", 30, 1.5), Reagent("NaCl(溶解)", 58.5, 0),
                         Reagent("NaCl(固体)", 58.5, 2.0), Reagent("S(固体)", 10, 1.0), Reagent("H+(离子)", 1, 0),
                         Reagent("酚酞(指示剂)", 318, 0), Reagent("O2(气体)", 32, 0.0014)})
            labkit::AddReagent(lab.lib, y);
        // The run has to be going beforehand, or the full-target test could not show that a pour
        // stops it.
        lab.exp.run_state = kRunning;
    }
    RONGQI& rq(int i) { return lab.exp.myrq[i]; }
    int Vessel(std::initializer_list<std::pair<const char*, double>> species, double wendu = 20)
    {
        const int i = AddVessel(lab.exp, RQ_SB, 500, species);
        rq(i).wendu = wendu;
        // Brings the volume totals in line with the species just added, since the tests compare
        // and overwrite those totals.
        calc_rq(lab, i);
        return i;
    }
    // Returns -1 for a species without an entry, which keeps a missing species apart from an entry
    // that was emptied to 0.
    double Mol(int i, const char* name)
    {
        const int k = find_rq_yp(rq(i), name);
        return k < 0 ? -1 : rq(i).yp_mol[static_cast<size_t>(k)];
    }

    Laboratory lab;
    platform::RecordingMessageSink sink;
    // Declared after sink because it refers to it; members are destroyed in reverse order, so the
    // scope ends while the sink still exists.
    platform::ScopedMessageSink scope{sink};
};

TEST_F(LabTransfers, ATenthOfTheLiquidCarriesATenthOfEverythingDissolved)
{
    // The 10 ml of solid does not count towards the share poured: 10 ml out of 100 ml of liquid is
    // a tenth, so 0.01 mol of salt moves and 0.09 mol stays.
    const int src = Vessel({{"H2O(液体)", 100 * kWaterMolPerMl}, {"NaCl(溶解)", 0.1}, {"S(固体)", 1}}, 60);
    const int dst = Vessel({}, 20);
    pour_liquid(lab, src, dst, 10);
    EXPECT_NEAR(Mol(dst, "H2O(液体)"), 10 * kWaterMolPerMl, 1e-12);
    EXPECT_NEAR(Mol(dst, "NaCl(溶解)"), 0.01, 1e-12);
    EXPECT_NEAR(Mol(src, "NaCl(溶解)"), 0.09, 1e-12);
    EXPECT_EQ(find_rq_yp(rq(dst), "S(固体)"), -1);
    // Pouring must leave the concentration alone: 0.09 mol / 90 ml and 0.01 mol / 10 ml are both
    // 0.001 mol per ml.
    EXPECT_NEAR(Mol(src, "NaCl(溶解)") / rq(src).all_yeti_ml, Mol(dst, "NaCl(溶解)") / rq(dst).all_yeti_ml, 1e-12);
    EXPECT_DOUBLE_EQ(rq(dst).wendu, 60); // an empty target takes the source's temperature
    EXPECT_DOUBLE_EQ(rq(src).wendu, 60);
    EXPECT_NEAR(rq(dst).all_yeti_ml, 10, 1e-9); // both recomputed
    EXPECT_NEAR(rq(src).all_yeti_ml, 90, 1e-9);
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(LabTransfers, MoreThanTheSourceHoldsMovesAllOfItsLiquidAndLeavesZeroEntries)
{
    // Gas and solid stand between the liquid species on purpose, so the order check below also
    // shows that they are skipped. The source holds 20 ml and 50 ml is asked for.
    const int src = Vessel({{"O2(气体)", 0.001},
                            {"H2O(液体)", 20 * kWaterMolPerMl},
                            {"S(固体)", 2},
                            {"H+(离子)", 0.003},
                            {"酚酞(指示剂)", 1e-5},
                            {"NaCl(溶解)", 0.02}});
    const int dst = Vessel({});
    pour_liquid(lab, src, dst, 50);
    for (const char* moved : {"H2O(液体)", "H+(离子)", "酚酞(指示剂)", "NaCl(溶解)"}) {
        EXPECT_EQ(Mol(src, moved), 0) << moved; // exactly 0, the entry stays
        EXPECT_GT(Mol(dst, moved), 0) << moved;
    }
    EXPECT_DOUBLE_EQ(Mol(src, "O2(气体)"), 0.001);
    EXPECT_DOUBLE_EQ(Mol(src, "S(固体)"), 2);
    EXPECT_EQ(rq(src).yp_count, 6);
    // Appended in the source's order.
    ASSERT_EQ(rq(dst).yp_count, 4);
    EXPECT_EQ(rq(dst).yp_name[0], "H2O(液体)");
    EXPECT_EQ(rq(dst).yp_name[1], "H+(离子)");
    EXPECT_EQ(rq(dst).yp_name[2], "酚酞(指示剂)");
    EXPECT_EQ(rq(dst).yp_name[3], "NaCl(溶解)");
}

TEST_F(LabTransfers, PresentSpeciesGrowInPlaceAndNewOnesGoToTheEnd)
{
    const int src = Vessel({{"L(液体)", 1}, {"H2O(液体)", 1}, {"NaCl(溶解)", 0.5}});
    const int dst = Vessel({{"S(固体)", 1}, {"H2O(液体)", 2}});
    // Marks the water entry, to show that growing it leaves its other fields alone while a newly
    // appended species starts with an empty text.
    rq(dst).yp_g_bl[1] = "w";
    // Far above the 20 ml of L plus 18 ml of water in the source, so all of its liquid moves.
    pour_liquid(lab, src, dst, 1e9);
    ASSERT_EQ(rq(dst).yp_count, 4);
    EXPECT_EQ(rq(dst).yp_name[1], "H2O(液体)");
    EXPECT_DOUBLE_EQ(rq(dst).yp_mol[1], 3);
    EXPECT_EQ(rq(dst).yp_g_bl[1], "w");
    EXPECT_EQ(rq(dst).yp_name[2], "L(液体)");
    EXPECT_EQ(rq(dst).yp_name[3], "NaCl(溶解)");
    EXPECT_TRUE(rq(dst).yp_g_bl[3].empty());
    EXPECT_EQ(rq(dst).guti_all[3], 0);
}

TEST_F(LabTransfers, TemperatureMixesByLiquidAndSolidVolume)
{
    const int dst = Vessel({{"H2O(液体)", 30 * kWaterMolPerMl}, {"S(固体)", 1}}, 20); // 30 ml + 10 ml
    const int src = Vessel({{"H2O(液体)", 10 * kWaterMolPerMl}}, 60);
    pour_liquid(lab, src, dst, 10);
    // (40 ml * 20 + 10 ml * 60) / 50 ml = 28; leaving out the target's solid would give 30.
    EXPECT_NEAR(rq(dst).wendu, 28, 1e-9);

    // A solid's volume weighs in the same way.
    const int hot = Vessel({{"S(固体)", 10}}, 100);
    const int cold = Vessel({{"H2O(液体)", 10 * kWaterMolPerMl}}, 0);
    // 10 ml of solid at 100 meets 10 ml of water at 0, which gives 50.
    pour_solid(lab, hot, cold, 10);
    EXPECT_NEAR(rq(cold).wendu, 50, 1e-9);
}

TEST_F(LabTransfers, EachTransferTakesOnlyItsOwnClass)
{
    const int src = Vessel({{"O2(气体)", 0.01}, {"S(固体)", 0.3}, {"NaCl(固体)", 1}});
    const int dst = Vessel({}, 40);
    rq(src).all_yeti_ml = 77; // stale: a transfer that moves nothing recomputes nothing
    pour_liquid(lab, src, dst, 5);
    EXPECT_EQ(rq(src).all_yeti_ml, 77);
    EXPECT_EQ(rq(dst).yp_count, 0);
    EXPECT_EQ(rq(dst).wendu, 40);

    // 3 ml of S and 29.25 ml of NaCl: 16.125 ml is half of the solid.
    pour_solid(lab, src, dst, 16.125);
    EXPECT_DOUBLE_EQ(Mol(dst, "S(固体)"), 0.15);
    EXPECT_DOUBLE_EQ(Mol(dst, "NaCl(固体)"), 0.5);
    EXPECT_EQ(find_rq_yp(rq(dst), "O2(气体)"), -1);
    EXPECT_DOUBLE_EQ(Mol(src, "O2(气体)"), 0.01);
    EXPECT_NEAR(rq(src).all_guti_ml, 16.125, 1e-12);
}

TEST_F(LabTransfers, NothingMovesIntoItselfOrForANonPositiveVolume)
{
    const int a = Vessel({{"H2O(液体)", 1}, {"S(固体)", 1}}, 30);
    const int b = Vessel({}, 20);
    // A text of the whole record, so a change to any field it prints shows up, not just a change
    // in the amounts.
    const std::string before = labkit::RecordText(rq(a));
    pour_liquid(lab, a, a, 5);
    pour_solid(lab, a, a, 5);
    // NaN needs its own case because every ordered comparison with it is false, so a test for v <=
    // 0 alone would let it through.
    for (double v : {0.0, -3.0, std::nan("")})
        pour_liquid(lab, a, b, v);
    EXPECT_EQ(labkit::RecordText(rq(a)), before);
    EXPECT_EQ(rq(b).yp_count, 0);
}

// The target's hundredth species stops the run; what a full list cannot
// take stays in the source, and the message shows once.
TEST_F(LabTransfers, AFullTargetKeepsTheRunStoppedAndTheRestInTheSource)
{
    const int src = Vessel({{"H2O(液体)", 1}, {"L(液体)", 1}, {"NaCl(溶解)", 0.4}, {"H+(离子)", 0.2}});
    const int dst = AddVessel(lab.exp, RQ_SB, 500);
    // 98 fillers and the water at index 98 make 99 species, which leaves one free slot. L comes
    // first among the source's new species and takes it; NaCl and H+ find the list full.
    for (int k = 0; k < 98; ++k)
        append_rq_yp(rq(dst), "X" + std::to_string(k) + "(溶解)");
    append_rq_yp(rq(dst), "H2O(液体)");
    rq(dst).yp_mol[98] = 1;
    calc_rq(lab, dst);
    ASSERT_EQ(rq(dst).yp_count, 99);

    pour_liquid(lab, src, dst, 1e9);
    EXPECT_EQ(lab.exp.run_state, kStopped);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"容器中的药品已有100钟！"});
    EXPECT_EQ(rq(dst).yp_count, 100);
    EXPECT_EQ(rq(dst).yp_name[99], "L(液体)");
    EXPECT_DOUBLE_EQ(Mol(dst, "L(液体)"), 1);
    EXPECT_DOUBLE_EQ(Mol(dst, "H2O(液体)"), 2); // present species still grow
    EXPECT_DOUBLE_EQ(Mol(src, "NaCl(溶解)"), 0.4);
    EXPECT_DOUBLE_EQ(Mol(src, "H+(离子)"), 0.2);
    EXPECT_EQ(Mol(src, "H2O(液体)"), 0);
}

} // namespace
} // namespace tesmora
