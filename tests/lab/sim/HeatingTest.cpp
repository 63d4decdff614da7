// Lamps heating what lies over their flames, temperatures, dissolution and
// crystallisation, and the chemistry step of one object.
#include "lab/sim/Heating.h"
#include "SimKit.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using simkit::SimLab;

// --- Temperatures ----------------------------------------------------------------

TEST(LabHeating, TemperaturesRiseWhileHeatedAndFallToRoomTemperature)
{
    struct Case {
        const char* what;
        int kind, heated, speed;
        double wendu, liquid_ml, after;
    };
    const Case cases[] = {
        {"speed 10", RQ_SB, 1, 10, 20, 50, 20.1},
        {"speed 20", RQ_SB, 1, 20, 20, 50, 21.0},
        {"boils at 100", RQ_SB, 1, 10, 99.95, 50, 100.0},
        {"stays at 100", RQ_SB, 1, 10, 100, 50, 100.0},
        {"dry climbs", RQ_SB, 1, 10, 100, 0.001, 101.0},
        {"dry stops at 800", RQ_ZFM, 1, 20, 799, 0, 800.0},
        {"cools", RQ_SG, 0, 10, 50, 50, 49.9},
        {"cools to 20", RQ_UXG, 0, 10, 20.05, 50, 20.0},
        {"raised to 20", RQ_BLG, 0, 10, 5, 50, 20.0},
        {"a gas jar keeps its temperature", RQ_JQP, 1, 10, 20, 50, 20.0},
        {"a bottle too", RQ_GKP, 0, 10, 5, 50, 5.0},
        {"no temperature becomes 100", RQ_SB, 1, 10, std::nan(""), 50, 100.0},
    };
    SimLab s;
    s.lab.exp.sim_dt = 0.02;
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(c.kind, 100);
        RONGQI& r = s.Rq(v);
        r.heated = c.heated;
        r.speed = c.speed;
        r.wendu = c.wendu;
        r.all_yeti_ml = c.liquid_ml;
        heat_rq(s.lab);
        EXPECT_NEAR(r.wendu, c.after, 1e-9) << c.what;
    }
}

// --- Lamps -------------------------------------------------------------------

class LampBench : public ::testing::Test {
protected:
    int AddLamp(int x, int y, bool lit = true)
    {
        RONGQI* r = create_rq(s.lab.exp);
        r->kind = RQ_JIUJD;
        r->x = x;
        r->y = y;
        r->capped = lit ? 0 : 1;
        r->pic_w = 40;
        r->pic_h = 60;
        return s.lab.exp.myrq_count() - 1;
    }
    int Add(int kind, int variant, int x, int y, int w = 60, int h = 60)
    {
        const int i = s.Vessel(kind, 100, {}, w, h);
        s.Rq(i).variant = variant;
        s.Rq(i).x = x;
        s.Rq(i).y = y;
        return i;
    }
    SimLab s;
};

// With zoom 1, a lamp at (100, 300) and a beaker 60 x 60 centred at
// (100, 240): bottom 270, flame top 288, gap 18, t 34, flame height 31.
TEST_F(LampBench, ABeakerOverTheFlameIsHeatedAndFlattensIt)
{
    for (const double zoom : {1.0, 2.0}) {
        s.Reset({});
        s.lab.exp.zoom = zoom;
        const int lamp = AddLamp(static_cast<int>(100 * zoom), static_cast<int>(300 * zoom));
        const int beaker = Add(RQ_SB, 100, static_cast<int>(100 * zoom), static_cast<int>(240 * zoom));
        find_heated(s.lab);
        EXPECT_EQ(s.Rq(beaker).heated, 1) << zoom;
        EXPECT_EQ(s.Rq(lamp).flame_h(), 31) << zoom;
        EXPECT_EQ(s.Rq(lamp).flame_state(), 0) << zoom;
        EXPECT_EQ(s.Rq(lamp).flame_w(), 36) << zoom;
    }
}

TEST_F(LampBench, EachKindIsHeatedInsideItsWindowOnly)
{
    struct Case {
        const char* what;
        int kind, variant, dx, dy; // object centre relative to (100, 240), lamp at (100, 300)
        int w, h;
        bool heated;
        int flame_h, flame_state;
    };
    // Beaker bottom y + 30; flame top 288. gap = 18 - dy.
    const Case cases[] = {
        {"beaker gap 7", RQ_SB, 100, 0, 11, 60, 60, true, 9, 0},
        {"beaker gap 6", RQ_SB, 100, 0, 12, 60, 60, false, 36, 1},
        {"beaker gap 27", RQ_SB, 100, 0, -9, 60, 60, true, 49, 0},
        {"beaker gap 28", RQ_SB, 100, 0, -10, 60, 60, false, 36, 1},
        {"beaker 19 aside", RQ_SB, 100, 19, 0, 60, 60, true, 31, 0},
        {"beaker 20 aside", RQ_SB, 100, -20, 0, 60, 60, false, 36, 1},
        {"conical flask", RQ_ZXP, 100, 0, 0, 60, 60, true, 31, 0},
        {"round flask, gap 28", RQ_YDSP, 100, 0, -10, 60, 60, true, 36, 1},
        {"flat flask, gap 29", RQ_PDSP, 100, 0, -11, 60, 60, false, 36, 1},
        {"hard glass tube sits 1 lower", RQ_BLG, 0, 0, 1, 60, 60, true, 31, 0},
        {"evaporating dish sits 6 lower, gap 31", RQ_ZFM, 50, 0, -7, 60, 60, true, 57, 0},
        {"test tube upright", RQ_SG, 0, 0, 0, 20, 60, true, 36, 1},
        {"test tube upright 7 aside", RQ_SG, 0, 7, 0, 20, 60, true, 36, 1},
        {"test tube upright 8 aside", RQ_SG, 0, -8, 0, 20, 60, false, 36, 1},
        {"test tube at 45 straight above", RQ_SG, 45, 0, 0, 60, 60, false, 36, 1},
        {"test tube at 45, hot spot above", RQ_SG, 45, 29, 0, 60, 60, true, 39, 3},
        {"test tube lying", RQ_SG, 97, 15, 0, 60, 60, true, 44, 2},
        {"test tube of another variant", RQ_SG, 30, 0, 0, 60, 60, false, 36, 1},
        {"gas jar", RQ_JQP, 0, 0, 0, 60, 60, false, 36, 1},
    };
    for (const Case& c : cases) {
        s.Reset({});
        const int lamp = AddLamp(100, 300);
        const int o = Add(c.kind, c.variant, 100 + c.dx, 240 + c.dy, c.w, c.h);
        find_heated(s.lab);
        EXPECT_EQ(s.Rq(o).heated, c.heated ? 1 : 0) << c.what;
        EXPECT_EQ(s.Rq(lamp).flame_h(), c.flame_h) << c.what;
        EXPECT_EQ(s.Rq(lamp).flame_state(), c.flame_state) << c.what;
    }
}

TEST_F(LampBench, TheFlameIsOnlyLoweredOnceShaped)
{
    const int lamp = AddLamp(100, 300);
    Add(RQ_SB, 100, 100, 240);      // gap 18: 31
    Add(RQ_SB, 100, 100, 248);      // gap 10: t 18, lowered to 15
    Add(RQ_SB, 100, 100, 233);      // gap 25: t 48, not raised
    const int flask = Add(RQ_YDSP, 100, 100, 240); // heated, leaves the flame alone
    find_heated(s.lab);
    EXPECT_EQ(s.Rq(lamp).flame_h(), 15);
    EXPECT_EQ(s.Rq(lamp).flame_state(), 0);
    EXPECT_EQ(s.Rq(flask).heated, 1);
}

TEST_F(LampBench, ACappedLampHeatsNothingAndKeepsItsFlame)
{
    const int lamp = AddLamp(100, 300, false);
    s.Rq(lamp).flame_h() = 22;
    s.Rq(lamp).flame_state() = 3;
    const int beaker = Add(RQ_SB, 100, 100, 240);
    s.Rq(beaker).heated = 1;
    find_heated(s.lab);
    EXPECT_EQ(s.Rq(beaker).heated, 0);
    EXPECT_EQ(s.Rq(lamp).flame_h(), 22);
    EXPECT_EQ(s.Rq(lamp).flame_state(), 3);
}

TEST_F(LampBench, AGauzeOverTheFlameHeatsWhatStandsOnIt)
{
    AddLamp(100, 300);
    // A stand 100 x 200 at (100, 200) with its ring 40 up: bottom 260, gap 28.
    const int stand = Add(RQ_TIEJT, 0, 100, 200, 100, 200);
    s.Rq(stand).ring = 2;
    s.Rq(stand).ring_h = 40;
    const int high = Add(RQ_SB, 100, 100, 20); // far above the flame
    s.Rq(high).parent = s.Rq(stand).name;
    const int elsewhere = Add(RQ_SB, 100, 400, 20);
    s.Rq(elsewhere).parent = "容器999"; // no such object
    find_heated(s.lab);
    EXPECT_EQ(s.Rq(stand).heated, 1);
    EXPECT_EQ(s.Rq(high).heated, 1);
    EXPECT_EQ(s.Rq(elsewhere).heated, 0);
    EXPECT_EQ(s.Rq(0).flame_h(), 31); // t = 2 * 28 - 22

    s.Rq(stand).ring = 1; // a ring without gauze passes no heat
    find_heated(s.lab);
    EXPECT_EQ(s.Rq(stand).heated, 0);
    EXPECT_EQ(s.Rq(high).heated, 0);
    s.Rq(stand).ring = 2;
    s.Rq(stand).ring_h = 50; // gap 38: outside the band
    find_heated(s.lab);
    EXPECT_EQ(s.Rq(stand).heated, 0);
}

// --- Dissolution ----------------------------------------------------------------

TEST(LabDissolution, SolidsDissolveUpToTheirSolubilityAndCrystalliseBeyondIt)
{
    SimLab s;
    s.lab.exp.sim_dt = 0.1;
    // 100 g of water hold 36 g of NaCl; 58.5 g are there.
    const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NaCl(固体)", 1}});
    dissolve_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "NaCl(溶解)"), 0.01, 1e-15); // 0.1 mol per second at most
    for (int k = 0; k < 100; ++k)
        dissolve_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "NaCl(溶解)") * 58.5, 36, 1e-9);
    EXPECT_NEAR(s.Mol(v, "NaCl(固体)") * 58.5, 58.5 - 36, 1e-9);
    // Half the water gone: half the salt crystallises at once.
    s.SetMol(v, "H2O(液体)", 50.0 / 18);
    dissolve_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "NaCl(溶解)") * 58.5, 18, 1e-9);
    EXPECT_NEAR(s.Mol(v, "NaCl(固体)") + s.Mol(v, "NaCl(溶解)"), 1, 1e-12);
    // No water: everything crystallises and nothing dissolves.
    s.SetMol(v, "H2O(液体)", 0);
    dissolve_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "NaCl(溶解)"), 0, 1e-15);
}

TEST(LabDissolution, FormsAreAppendedOrPassedOverAsTheLibraryHasThem)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> species;
        const char* appended;         // a species the call appends, or ""
        const char* grows;            // a species whose amount grows, or ""
    };
    const Case cases[] = {
        {"the dissolved form appended", {{"H2O(液体)", 5}, {"CuSO4(固体)", 0.1}}, "CuSO4(溶解)", "CuSO4(溶解)"},
        {"the solid form appended", {{"H2O(液体)", 1}, {"CuSO4(溶解)", 1}}, "CuSO4(固体)", "CuSO4(固体)"},
        {"a gas without a solid form", {{"H2O(液体)", 1}, {"NH3(溶解)", 1}}, "NH3(气体)", "NH3(气体)"},
        {"a gas dissolves", {{"H2O(液体)", 5}, {"NH3(气体)", 1}}, "NH3(溶解)", "NH3(溶解)"},
        {"no dissolved form in the library", {{"H2O(液体)", 5}, {"Fe(固体)", 1}}, "", ""},
        {"a name the library lacks", {{"H2O(液体)", 5}, {"Zz(固体)", 1}}, "", ""},
        {"a molar mass of 0", {{"H2O(液体)", 5}, {"X(固体)", 1}, {"X(溶解)", 1}}, "", ""},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(RQ_SB, 200);
        for (const auto& [name, mol] : c.species)
            s.SetMol(v, name, mol);
        const int before = s.Rq(v).yp_count;
        std::vector<double> mol_before(s.Rq(v).yp_mol.begin(), s.Rq(v).yp_mol.begin() + before);
        dissolve_rq(s.lab, v);
        if (*c.appended) {
            EXPECT_EQ(s.Rq(v).yp_count, before + 1) << c.what;
            EXPECT_EQ(s.Rq(v).yp_name[static_cast<size_t>(before)], c.appended) << c.what;
            EXPECT_GT(s.Mol(v, c.grows), 0) << c.what;
        } else {
            EXPECT_EQ(s.Rq(v).yp_count, before) << c.what;
            EXPECT_EQ(std::vector<double>(s.Rq(v).yp_mol.begin(), s.Rq(v).yp_mol.begin() + before), mol_before)
                << c.what;
        }
    }
}

// Warm water takes up less gas and boiling water none; what it already
// holds stays dissolved (the library's heated equations drive it out), and
// solids dissolve as they do cold.
TEST(LabDissolution, AGasDissolvesLessInWarmWaterAndNotInBoilingWater)
{
    struct Case {
        double wendu;
        double nh3_dissolved; // g the 100 g of water hold of the 50 g per 100 g
    };
    const Case cases[] = {{20, 50}, {10, 50}, {60, 25}, {90, 6.25}, {100, 0}, {250, 0}};
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        s.lab.exp.sim_dt = 100; // no limit by the speed of dissolving
        const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NH3(气体)", 5}, {"NaCl(固体)", 1}});
        s.Rq(v).wendu = c.wendu;
        dissolve_rq(s.lab, v);
        EXPECT_NEAR(s.Mol(v, "NH3(溶解)") * 17, c.nh3_dissolved, 1e-9) << c.wendu;
        EXPECT_NEAR(s.Mol(v, "NaCl(溶解)") * 58.5, 36, 1e-9) << c.wendu;
    }
    // Warmed with the gas dissolved: it stays, and no more goes in.
    const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NH3(气体)", 5}});
    dissolve_rq(s.lab, v);
    s.Rq(v).wendu = 100;
    dissolve_rq(s.lab, v);
    EXPECT_NEAR(s.Mol(v, "NH3(溶解)") * 17, 50, 1e-9);
    EXPECT_EQ(gas_solubility_share(20), 1.0);
    EXPECT_EQ(gas_solubility_share(std::nan("")), 1.0);
}

TEST(LabDissolution, AFullListKeepsTheExcessWhereItIs)
{
    SimLab s;
    const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 1}, {"CuSO4(溶解)", 1}});
    for (int k = 2; k < kRqYpMax; ++k)
        append_rq_yp(s.Rq(v), "Y" + std::to_string(k) + "(溶解)");
    dissolve_rq(s.lab, v);
    EXPECT_EQ(s.Mol(v, "CuSO4(溶解)"), 1.0);
    EXPECT_EQ(s.Rq(v).yp_count, kRqYpMax);
}

// Ions count as the salt their library dissociation forms: no more of them
// than the salt's solubility allows stays in the water, the least soluble
// salt taking its ions first; without a solid form they leave as the gas.
TEST(LabDissolution, IonsCrystalliseAsTheirSaltBeyondItsSolubility)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    for (YAOPIN y : {simkit::Reagent("Na+(离子)", 23, 0), simkit::Reagent("K+(离子)", 39, 0),
                     simkit::Reagent("Cl-(离子)", 35.5, 0), simkit::Reagent("KCl(溶解)", 74.5, 0, 34),
                     simkit::Reagent("KCl(固体)", 74.5, 1.98, 34), simkit::Reagent("HCl(溶解)", 36.5, 0, 72),
                     simkit::Reagent("HCl(气体)", 36.5, 0.0016, 72)})
        reagents.push_back(y);
    auto ionic = [](const char* salt, std::vector<std::pair<std::string, int>> ions) {
        FANGCHENGSHI f = simkit::Equation({{salt, 1}}, {});
        f.scw_count = static_cast<int>(ions.size());
        for (size_t j = 0; j < ions.size(); ++j) {
            f.scw[j] = ions[j].first;
            f.scw_xs[j] = ions[j].second;
        }
        f.type = "离子";
        return f;
    };
    const std::vector<FANGCHENGSHI> dissociations = {ionic("NaCl(溶解)", {{"Na+(离子)", 1}, {"Cl-(离子)", 1}}),
                                                     ionic("HCl(溶解)", {{"H+(离子)", 1}, {"Cl-(离子)", 1}}),
                                                     ionic("KCl(溶解)", {{"K+(离子)", 1}, {"Cl-(离子)", 1}})};
    SimLab s(dissociations, reagents);
    s.lab.exp.sim_dt = 0.1;
    const double saturated = 3.6 / 58.5; // mol of NaCl that 10 g of water hold
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> species;
        std::vector<std::pair<const char*, double>> after;
    };
    const Case cases[] = {
        {"below the solubility", {{"H2O(液体)", 10.0 / 18}, {"Na+(离子)", 0.05}, {"Cl-(离子)", 0.05}},
         {{"Na+(离子)", 0.05}, {"Cl-(离子)", 0.05}}},
        {"beyond it", {{"H2O(液体)", 10.0 / 18}, {"Na+(离子)", 0.1}, {"Cl-(离子)", 0.1}},
         {{"Na+(离子)", saturated}, {"Cl-(离子)", saturated}, {"NaCl(固体)", 0.1 - saturated}}},
        {"the dissolved form counts too",
         {{"H2O(液体)", 10.0 / 18}, {"NaCl(溶解)", 0.05}, {"Na+(离子)", 0.05}, {"Cl-(离子)", 0.05}},
         {{"NaCl(溶解)", 0.05}, {"Na+(离子)", saturated - 0.05}, {"NaCl(固体)", 0.1 - saturated}}},
        {"a saturated solution dissolves no more",
         {{"H2O(液体)", 10.0 / 18}, {"NaCl(固体)", 1}, {"Na+(离子)", saturated}, {"Cl-(离子)", saturated}},
         {{"NaCl(固体)", 1}, {"Na+(离子)", saturated}, {"NaCl(溶解)", 0}}},
        {"boiled dry", {{"Na+(离子)", 0.1}, {"Cl-(离子)", 0.1}},
         {{"Na+(离子)", 0}, {"Cl-(离子)", 0}, {"NaCl(固体)", 0.1}}},
        {"the least soluble salt first", {{"Na+(离子)", 0.1}, {"K+(离子)", 0.1}, {"Cl-(离子)", 0.1}},
         {{"KCl(固体)", 0.1}, {"Na+(离子)", 0.1}, {"Cl-(离子)", 0}}},
        {"an acid without a solid leaves as its gas", {{"H+(离子)", 0.01}, {"Cl-(离子)", 0.01}},
         {{"HCl(气体)", 0.01}, {"H+(离子)", 0}}},
        {"a salt whose ions are not all there", {{"Na+(离子)", 0.1}, {"OH-(离子)", 0.1}},
         {{"Na+(离子)", 0.1}, {"OH-(离子)", 0.1}}},
    };
    for (const Case& c : cases) {
        s.Reset(dissociations);
        const int v = s.Vessel(RQ_SB, 200);
        for (const auto& [name, mol] : c.species)
            s.SetMol(v, name, mol);
        dissolve_rq(s.lab, v);
        for (const auto& [name, mol] : c.after) {
            const double got = find_rq_yp(s.Rq(v), name) < 0 ? 0.0 : s.Mol(v, name);
            EXPECT_NEAR(got, mol, 1e-12) << c.what << ": " << name;
        }
    }
}

TEST(LabDissolution, TheStepDissolvesAroundTheReactionWhileTheOptionIsOn)
{
    SimLab s({simkit::Equation({{"NaCl(溶解)", 1}}, {{"C(溶解)", 1}})});
    s.lab.exp.sim_dt = 0.1;
    const int on = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NaCl(固体)", 1}, {"C(溶解)", 0}});
    s.Rq(on).rongjie = 1;
    s.Rq(on).fcs[0] = s.lab.lib.allfcs[0];
    s.Rq(on).fcs_count = 1;
    const int off = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NaCl(固体)", 1}});
    step_rq(s.lab, on);
    step_rq(s.lab, off);
    // 0.01 dissolves, reacts away at 0.1 mol/s, then 0.01 dissolves again.
    EXPECT_NEAR(s.Mol(on, "C(溶解)"), 0.01, 1e-15);
    EXPECT_NEAR(s.Mol(on, "NaCl(溶解)"), 0.01, 1e-15);
    EXPECT_EQ(find_rq_yp(s.Rq(off), "NaCl(溶解)"), -1);
}

} // namespace
} // namespace tesmora
