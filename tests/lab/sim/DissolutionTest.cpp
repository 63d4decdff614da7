// Dissolution and crystallisation in an object's water, and the chemistry
// step of one object.
#include "lab/sim/Dissolution.h"
#include "SimKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;
using simkit::SimLab;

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
        // After the reactions, when a gas beyond its solubility leaves.
        dissolve_rq(s.lab, v, nullptr, true);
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
    // (Hotter than 100 °C the vessel holds no liquid water: its water is
    // steam, and the share is read alone below.)
    const Case cases[] = {{20, 50}, {10, 50}, {60, 25}, {90, 6.25}, {100, 0}};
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
    EXPECT_EQ(gas_solubility_share(250), 0.0);
    EXPECT_EQ(gas_solubility_share(std::nan("")), 1.0);
}

// A few drops of water on a heap of salt only moisten it: no gas dissolves
// in them, while the salt still does; once the water is more than fills the
// gaps of the heap (two thirds of the salt's volume) the gas dissolves
// again.
TEST(LabDissolution, NoGasDissolvesInWaterThatOnlyMoistensTheSolids)
{
    struct Case {
        const char* what;
        double water_g, salt_mol; // NaCl(固体): 27 ml a mol
        bool gas_dissolves;
    };
    const Case cases[] = {
        {"0.1 g of water on 0.27 ml of salt", 0.1, 0.01, false},
        {"0.17 g of water on 0.27 ml of salt", 0.17, 0.01, false},
        {"0.2 g of water on 0.27 ml of salt", 0.2, 0.01, true},
        {"0.5 g of water on 0.27 ml of salt", 0.5, 0.01, true},
        {"0.1 g of water and no salt", 0.1, 0, true},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        s.lab.exp.sim_dt = 100;
        const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", c.water_g / 18}, {"NaCl(固体)", c.salt_mol}, {"NH3(气体)", 1}});
        dissolve_rq(s.lab, v);
        const double nh3 = find_rq_yp(s.Rq(v), "NH3(溶解)") < 0 ? 0.0 : s.Mol(v, "NH3(溶解)");
        EXPECT_NEAR(nh3 * 17, c.gas_dissolves ? 0.5 * c.water_g : 0, 1e-12) << c.what;
        if (c.salt_mol > 0) {
            EXPECT_NEAR(s.Mol(v, "NaCl(溶解)") * 58.5, 0.36 * c.water_g, 1e-12) << c.what;
        }
    }
}

// A vessel hotter than the boiling point holds no liquid water, the lamp
// under it or taken away: a trace of water formed on its hot solids boils
// off as steam; at the boiling point it stays.
TEST(LabDissolution, WaterInAVesselHotterThanTheBoilingPointIsSteam)
{
    struct Case {
        const char* what;
        int heated;
        double wendu;
        double water_left;
    };
    const Case cases[] = {
        {"heated at 199.5 °C", 1, 199.5, 0},
        {"cooling at 199.5 °C, the lamp taken away", 0, 199.5, 0},
        {"cooling at 100.1 °C", 0, 100.1, 0},
        {"cooling at 100 °C", 0, 100, 1e-4},
    };
    SimLab s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.Reset({});
        const int v = s.Vessel(RQ_ZFM, 50, {{"H2O(液体)", 1e-4}, {"NaCl(固体)", 0.01}});
        s.Rq(v).heated = c.heated;
        s.Rq(v).wendu = c.wendu;
        dissolve_rq(s.lab, v);
        EXPECT_NEAR(s.Mol(v, "H2O(液体)"), c.water_left, 1e-12);
        const double steam = find_rq_yp(s.Rq(v), "H2O(气体)") < 0 ? 0.0 : s.Mol(v, "H2O(气体)");
        EXPECT_NEAR(steam, 1e-4 - c.water_left, 1e-12);
    }
}

// What decides it: the liquid's volume against the gaps of a heap of the
// solids, counted with what the liquid holds dissolved of them.
TEST(LabDissolution, ALiquidOnlyMoistensWhatItFillsTheGapsOf)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> species;
        bool moistens;
    };
    const Case cases[] = {
        {"no liquid", {{"NaCl(固体)", 0.01}}, false},
        {"water alone", {{"H2O(液体)", 0.001}}, false},
        {"drops in the gaps", {{"H2O(液体)", 0.1 / 18}, {"NaCl(固体)", 0.01}}, true},
        {"water over the heap", {{"H2O(液体)", 0.2 / 18}, {"NaCl(固体)", 0.01}}, false},
        {"the salt the drops hold counts", {{"H2O(液体)", 0.1 / 18}, {"NaCl(固体)", 0.005}, {"NaCl(溶解)", 0.005}},
         true},
        {"another liquid too", {{"L(液体)", 0.005}, {"NaCl(固体)", 0.01}}, true}, // 0.1 ml
        {"a solute without a solid is no solid", {{"H2O(液体)", 0.1 / 18}, {"A(溶解)", 1}}, false},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        RONGQI* r = create_rq(s.lab.exp);
        for (const auto& [name, mol] : c.species)
            r->yp_mol[static_cast<size_t>(append_rq_yp(*r, name))] = mol;
        EXPECT_EQ(only_moistens(s.lab, s.lab.exp.myrq_count() - 1), c.moistens) << c.what;
    }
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

// Water boils at its boiling point by the library's equation whether or not
// the vessel's list holds it (a list of 50 equations takes no more, and a
// crowded solution would never boil dry): once a step, after the
// reactions, at the equation's pace; not below its temperature, and not a
// second time where the list holds it and the reactions ran it.
TEST(LabDissolution, WaterBoilsAtItsBoilingPointListedOrNot)
{
    const FANGCHENGSHI boil = simkit::Equation({{"H2O(液体)", 1}}, {{"H2O(气体)", 1}}, "单向", "温度>100");
    struct Row {
        const char* what;
        double wendu;
        bool listed, after_reactions;
        double boiled; // mol of 1
    } const rows[] = {
        {"unlisted, at 100 °C", 100, false, true, 0.01},
        {"unlisted, below it", 99.9, false, true, 0},
        {"unlisted, before the reactions", 100, false, false, 0},
        {"listed: the reactions boil it", 100, true, true, 0},
    };
    SimLab s({boil});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s.Reset({boil});
        s.lab.exp.sim_dt = 0.01;
        const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 1}});
        if (row.listed)
            s.List(v, boil);
        s.Rq(v).wendu = row.wendu;
        dissolve_rq(s.lab, v, nullptr, row.after_reactions);
        EXPECT_NEAR(s.Mol(v, "H2O(液体)"), 1 - row.boiled, 1e-12);
        const double steam = find_rq_yp(s.Rq(v), "H2O(气体)") < 0 ? 0.0 : s.Mol(v, "H2O(气体)");
        EXPECT_NEAR(steam, row.boiled, 1e-12);
    }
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

// A teacher may write a salt's dissociation with an ion named twice
// ("Na2SO4 == Na+ + Na+ + SO42-"): it is the ion taken twice, as "2Na+".
// Sodium and sulfate ions in a dry beaker crystallise as the sulfate the
// sodium makes, never leaving less than no sodium; in 50 ml of water as
// much stays dissolved as the solubility allows, and no solid shows. With
// ions or without, both forms of the dissociation give the same.
TEST(LabDissolution, AnIonNamedTwiceInADissociationIsTheIonTakenTwice)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    for (YAOPIN y : {simkit::Reagent("Na+(离子)", 23, 0), simkit::Reagent("SO42-(离子)", 96, 0),
                     simkit::Reagent("Na2SO4(溶解)", 142, 0, 19.5), simkit::Reagent("Na2SO4(固体)", 142, 2.68, 19.5)})
        reagents.push_back(y);
    FANGCHENGSHI twice = simkit::Equation({{"Na2SO4(溶解)", 1}}, {{"Na+(离子)", 1}, {"Na+(离子)", 1}, {"SO42-(离子)", 1}});
    FANGCHENGSHI once = simkit::Equation({{"Na2SO4(溶解)", 1}}, {{"Na+(离子)", 2}, {"SO42-(离子)", 1}});
    for (FANGCHENGSHI* f : {&twice, &once}) {
        f->type = "离子";
        f->speed = 1e8;
    }
    struct Case {
        const char* what;
        double water_ml;
        double na, so4; // mol of the ions
        double solid, na_left, so4_left;
    } const cases[] = {
        {"a dry beaker", 0, 0.1, 0.1, 0.05, 0, 0.05},
        {"50 ml of water, below the solubility", 50, 0.09, 0.09, 0, 0.09, 0.09},
        {"50 ml of water, beyond it", 50, 0.2, 0.1, 0.1 - 9.75 / 142, 2 * 9.75 / 142, 9.75 / 142},
    };
    for (const Case& c : cases)
        for (const int lizi : {0, 1})
            for (const FANGCHENGSHI* f : {&twice, &once}) {
                SCOPED_TRACE(std::string(c.what) + (lizi ? ", ions" : "") + (f == &twice ? ", Na+ + Na+" : ", 2Na+"));
                SimLab s({*f}, reagents);
                s.lab.exp.sim_dt = 0.1;
                const int v = s.Vessel(RQ_SB, 200,
                                       {{"H2O(液体)", c.water_ml / 18}, {"Na+(离子)", c.na}, {"SO42-(离子)", c.so4}});
                s.Rq(v).smart_fcs = 1;
                s.Rq(v).rongjie = 1;
                s.Rq(v).lizi_fcs = lizi;
                for (int step = 0; step < 10; ++step)
                    step_rq(s.lab, v);
                const double solid = find_rq_yp(s.Rq(v), "Na2SO4(固体)") < 0 ? 0.0 : s.Mol(v, "Na2SO4(固体)");
                EXPECT_NEAR(solid, c.solid, 1e-12);
                EXPECT_NEAR(s.Mol(v, "Na+(离子)"), c.na_left, 1e-12);
                EXPECT_NEAR(s.Mol(v, "SO42-(离子)"), c.so4_left, 1e-12);
                EXPECT_GE(s.Mol(v, "Na+(离子)"), 0);
            }
}

// A solid dissolves no further than its dissolved form's own solubility
// lets the water hold it: where the library gives the dissolved form the
// solubility 0, none of the solid dissolves, whatever the solid's own.
TEST(LabDissolution, ASolidDissolvesNoFurtherThanItsDissolvedFormHolds)
{
    struct Row {
        const char* what;
        double dissolved_solubility; // g in 100 g of water; the solid's is 36
        double dissolved_g;          // of 1 mol in 100 g of water, after one call and after many
        double settled_g;
    } const rows[] = {
        {"the dissolved form's solubility 0", 0, 0, 0},
        {"a trace", 0.0585, 0.0585, 0.0585},
        {"half the solid's", 18, 0.585, 18},
        {"the solid's", 36, 0.585, 36},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<YAOPIN> reagents = simkit::FixtureReagents();
        for (YAOPIN& y : reagents)
            if (y.name == "NaCl(溶解)")
                y.solubility = row.dissolved_solubility;
        SimLab s({}, reagents);
        s.lab.exp.sim_dt = 0.1;
        const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NaCl(固体)", 1}});
        dissolve_rq(s.lab, v);
        const double one = find_rq_yp(s.Rq(v), "NaCl(溶解)") < 0 ? 0.0 : s.Mol(v, "NaCl(溶解)");
        EXPECT_NEAR(one * 58.5, row.dissolved_g, 1e-9) << "one dissolving step";
        for (int k = 0; k < 100; ++k)
            dissolve_rq(s.lab, v, nullptr, k % 2 == 1);
        EXPECT_NEAR(s.Mol(v, "NaCl(溶解)") * 58.5, row.settled_g, 1e-9) << "settled";
        EXPECT_NEAR(s.Mol(v, "NaCl(溶解)") + s.Mol(v, "NaCl(固体)"), 1, 1e-12);
    }
}

// Without water nothing is held dissolved but by another liquid no hotter
// than that liquid boils (M at 400 °C; L, whose boiling point the library
// does not name, at 100 °C), and each dissolved species goes as what it is,
// at the temperature the library names for it: a salt crystallises; a
// liquid of its own (V, which boils at 300 °C) stays mixed with another
// liquid below its boiling point, else it is its own liquid, never its gas
// below it, and at it boils off by the library's equation, listed or not,
// as any liquid (M, at 400 °C); one the library says boils without
// water at 59 °C (B) stays below that and leaves as its gas there; a gas
// leaves but where another liquid holds it, and one held in a hydrated
// form leaves with its water as steam; what has none of these becomes what
// its equation makes of it, at the temperature that equation names (P, at
// 150 °C).
TEST(LabDissolution, AVesselWithoutWaterKeepsEachDissolvedSpeciesAsWhatItIs)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    for (YAOPIN y : {simkit::Reagent("V(液体)", 100, 1.8, 1e6), simkit::Reagent("V(溶解)", 100, 0, 1e6),
                     simkit::Reagent("V(气体)", 100, 0.004, 1e6), simkit::Reagent("B(溶解)", 160, 0, 3.4),
                     simkit::Reagent("B(气体)", 160, 0.007, 3.4), simkit::Reagent("NH3·H2O(溶解)", 35, 0, 0),
                     simkit::Reagent("P(溶解)", 20, 0, 1e6), simkit::Reagent("M(液体)", 50, 1.0, 0),
                     simkit::Reagent("M(气体)", 50, 0.002, 0)})
        reagents.push_back(y);
    const std::vector<FANGCHENGSHI> equations = {
        simkit::Equation({{"V(液体)", 1}}, {{"V(气体)", 1}}, "单向", "温度>300"),
        simkit::Equation({{"M(液体)", 1}}, {{"M(气体)", 1}}, "单向", "温度>400"),
        simkit::Equation({{"B(溶解)", 1}}, {{"B(气体)", 1}}, "单向", "温度>59 无H2O(液体)"),
        simkit::Reversible({{"NH3(溶解)", 1}, {"H2O(液体)", 1}}, {{"NH3·H2O(溶解)", 1}}, 1),
        simkit::Equation({{"P(溶解)", 1}}, {{"G(气体)", 1}}, "单向", "无H2O(液体) 温度>150"),
    };
    struct Row {
        const char* what;
        const char* put;
        double wendu;
        const char* other_liquid; // or nullptr
        std::vector<std::pair<const char*, double>> after; // of 0.01 mol put
    } const rows[] = {
        {"a salt crystallises", "NaCl(溶解)", 20, nullptr, {{"NaCl(固体)", 0.01}, {"NaCl(溶解)", 0}}},
        {"a liquid of its own is its liquid", "V(溶解)", 20, nullptr, {{"V(液体)", 0.01}, {"V(气体)", 0}}},
        {"... and hot, still its liquid", "V(溶解)", 299.9, nullptr, {{"V(液体)", 0.01}, {"V(气体)", 0}}},
        {"... beside another liquid, held by it", "V(溶解)", 299.9, "M(液体)", {{"V(溶解)", 0.01}, {"V(液体)", 0}}},
        {"... at its boiling point, no longer held: it boils off", "V(溶解)", 300, "M(液体)",
         {{"V(气体)", 0.01}, {"V(液体)", 0}, {"V(溶解)", 0}}},
        {"... beside a liquid no hotter than it boils (100 °C, named by no equation)", "V(溶解)", 100, "L(液体)",
         {{"V(溶解)", 0.01}, {"V(液体)", 0}}},
        {"... beside one hotter than it boils", "V(溶解)", 100.1, "L(液体)", {{"V(液体)", 0.01}, {"V(溶解)", 0}}},
        {"... at it alone, boils off too, though the vessel lists no equation", "V(溶解)", 300, nullptr,
         {{"V(气体)", 0.01}, {"V(液体)", 0}, {"V(溶解)", 0}}},
        {"a liquid below its boiling point stays", "M(液体)", 399.9, nullptr, {{"M(液体)", 0.01}, {"M(气体)", 0}}},
        {"... at it, boils off", "M(液体)", 400, nullptr, {{"M(气体)", 0.01}, {"M(液体)", 0}}},
        {"one that boils at 59 °C without water, below it", "B(溶解)", 58.9, nullptr,
         {{"B(溶解)", 0.01}, {"B(气体)", 0}}},
        {"... beside another liquid", "B(溶解)", 58.9, "L(液体)", {{"B(溶解)", 0.01}, {"B(气体)", 0}}},
        {"... at it", "B(溶解)", 59, nullptr, {{"B(气体)", 0.01}, {"B(溶解)", 0}}},
        {"... at it beside another liquid", "B(溶解)", 59, "L(液体)", {{"B(气体)", 0.01}, {"B(溶解)", 0}}},
        {"a gas leaves", "NH3(溶解)", 20, nullptr, {{"NH3(气体)", 0.01}, {"NH3(溶解)", 0}}},
        {"... but another liquid holds it", "NH3(溶解)", 100, "L(液体)", {{"NH3(溶解)", 0.01}, {"NH3(气体)", 0}}},
        {"... no hotter than that liquid boils", "NH3(溶解)", 100.1, "L(液体)", {{"NH3(气体)", 0.01}, {"NH3(溶解)", 0}}},
        {"a gas in a hydrated form leaves with its water as steam", "NH3·H2O(溶解)", 20, nullptr,
         {{"NH3(气体)", 0.01}, {"H2O(气体)", 0.01}, {"NH3·H2O(溶解)", 0}}},
        {"what has neither, below its equation's temperature", "P(溶解)", 149.9, nullptr,
         {{"P(溶解)", 0.01}, {"G(气体)", 0}}},
        {"... at it", "P(溶解)", 150, nullptr, {{"G(气体)", 0.01}, {"P(溶解)", 0}}},
    };
    SimLab s(equations, reagents);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s.Reset(equations);
        const int v = s.Vessel(RQ_SB, 200, {{row.put, 0.01}});
        if (row.other_liquid)
            s.SetMol(v, row.other_liquid, 0.1);
        s.Rq(v).wendu = row.wendu;
        for (const bool after_reactions : {false, true})
            dissolve_rq(s.lab, v, nullptr, after_reactions);
        for (const auto& [name, mol] : row.after) {
            const double got = find_rq_yp(s.Rq(v), name) < 0 ? 0.0 : s.Mol(v, name);
            EXPECT_NEAR(got, mol, 1e-12) << name;
        }
    }
}

// A gas the water does not hold (beyond its solubility) stays in another
// liquid beside the water below that liquid's boiling point, as it does
// without water; with water alone the excess leaves.
TEST(LabDissolution, AGasBeyondTheWatersHoldStaysInAnotherLiquidBelowItsBoilingPoint)
{
    struct Case {
        const char* what;
        double other_liquid, wendu;
        double held_g; // NH3(溶解) left of 85 g in 100 g of water
    };
    const Case cases[] = {
        {"water alone", 0, 20, 50},
        {"beside another liquid", 0.1, 20, 85},
    };
    SimLab s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.Reset({});
        s.lab.exp.sim_dt = 100;
        const int v = s.Vessel(RQ_SB, 200, {{"H2O(液体)", 100.0 / 18}, {"NH3(溶解)", 85.0 / 17}});
        if (c.other_liquid > 0)
            s.SetMol(v, "L(液体)", c.other_liquid);
        s.Rq(v).wendu = c.wendu;
        dissolve_rq(s.lab, v, nullptr, true);
        EXPECT_NEAR(s.Mol(v, "NH3(溶解)") * 17, c.held_g, 1e-9);
    }
}

// Without water the ions, and the salts, acids and bases dissolved whole,
// pair off as the library's dissociations make them, the least soluble
// salt first, but only so far as every other ion keeps a partner: a pair
// with no salt of its own stays the salts it came from; ions that an
// equation of the library precipitates at once pair off as that solid
// first. Both with the ionic option on (ions) and off (salts dissolved
// whole), alike; none is left an ion.
// Ions that find no partner without water go as the library's equation
// for them says that runs only without water, whether or not the vessel
// lists it (a vessel whose list is full takes no further equation): a pair
// with no salt decomposes, an acid salt's anion gives off its gas and
// pairs off as the anion it leaves. Not while water holds them.
TEST(LabDissolution, IonsWithoutAPartnerGoByTheLibrarysEquationListedOrNot)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    for (const auto& [name, mass, charge] : std::vector<std::tuple<const char*, double, double>>{
             {"X+(离子)", 10, 1}, {"Y-(离子)", 20, -1}, {"HZ-(离子)", 31, -1}, {"Z2-(离子)", 30, -2}}) {
        YAOPIN y = simkit::Reagent(name, mass, 0);
        y.valence = charge;
        reagents.push_back(y);
    }
    reagents.push_back(simkit::Reagent("G(气体)", 30, 0.001, 0));
    reagents.push_back(simkit::Reagent("W(气体)", 2, 0.001, 0));
    reagents.push_back(simkit::Reagent("X2Z(溶解)", 50, 0, 10));
    reagents.push_back(simkit::Reagent("X2Z(固体)", 50, 2, 10));
    FANGCHENGSHI salt = simkit::Equation({{"X2Z(溶解)", 1}}, {{"X+(离子)", 2}, {"Z2-(离子)", 1}});
    salt.type = "离子";
    salt.speed = 1e8;
    const std::vector<FANGCHENGSHI> equations = {
        salt,
        simkit::Equation({{"X+(离子)", 1}, {"Y-(离子)", 1}}, {{"G(气体)", 1}}, "单向", "无H2O(液体)"),
        simkit::Equation({{"HZ-(离子)", 2}}, {{"Z2-(离子)", 1}, {"W(气体)", 1}}, "单向", "无H2O(液体)"),
    };
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, double>> put, after;
        double water;
    } const rows[] = {
        {"a pair with no salt", {{"X+(离子)", 0.001}, {"Y-(离子)", 0.001}}, {{"G(气体)", 0.001}, {"X+(离子)", 0}}, 0},
        {"an acid salt's anion, paired off as the anion it leaves",
         {{"X+(离子)", 0.002}, {"HZ-(离子)", 0.002}},
         {{"W(气体)", 0.001}, {"X2Z(固体)", 0.001}, {"HZ-(离子)", 0}, {"Z2-(离子)", 0}},
         0},
        {"held by water", {{"X+(离子)", 0.001}, {"Y-(离子)", 0.001}}, {{"X+(离子)", 0.001}, {"G(气体)", 0}}, 1},
    };
    SimLab s(equations, reagents);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s.Reset(equations);
        s.lab.exp.sim_dt = 100;
        const int v = s.Vessel(RQ_SB, 200, {});
        for (const auto& [name, mol] : row.put)
            s.SetMol(v, name, mol);
        if (row.water > 0)
            s.SetMol(v, "H2O(液体)", row.water);
        s.Rq(v).wendu = row.water > 0 ? 20 : 200;
        dissolve_rq(s.lab, v, nullptr, true);
        for (const auto& [name, mol] : row.after) {
            const double got = find_rq_yp(s.Rq(v), name) < 0 ? 0.0 : s.Mol(v, name);
            EXPECT_NEAR(got, mol, 1e-12) << name;
        }
    }
}

TEST(LabDissolution, WithoutWaterIonsPairOffSoThatEveryIonKeepsAPartner)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    auto ion = [](const char* name, double mass, double charge) {
        YAOPIN y = simkit::Reagent(name, mass, 0);
        y.valence = charge;
        return y;
    };
    for (YAOPIN y : {ion("Na+(离子)", 23, 1), ion("K+(离子)", 39, 1), ion("Cl-(离子)", 35.5, -1),
                     ion("NO3-(离子)", 62, -1), ion("I-(离子)", 127, -1), ion("Ag+(离子)", 108, 1)})
        reagents.push_back(y);
    reagents.push_back(simkit::Reagent("AgI(固体)", 235, 5.7, 0));
    // No NaI: sodium and iodide ions make no salt of this library.
    for (const auto& [salt, mass, solubility] :
         std::vector<std::tuple<std::string, double, double>>{{"KNO3", 101, 31.6}, {"KCl", 74.5, 34},
                                                              {"NaNO3", 85, 88}, {"KI", 166, 144},
                                                              {"AgNO3", 170, 222}}) {
        reagents.push_back(simkit::Reagent(salt + "(溶解)", mass, 0, solubility));
        reagents.push_back(simkit::Reagent(salt + "(固体)", mass, 2, solubility));
    }
    auto dissociation = [](const char* salt, const char* cation, const char* anion) {
        FANGCHENGSHI f = simkit::Equation({{salt, 1}}, {{cation, 1}, {anion, 1}});
        f.type = "离子";
        f.speed = 1e8;
        return f;
    };
    const std::vector<FANGCHENGSHI> equations = {
        dissociation("NaCl(溶解)", "Na+(离子)", "Cl-(离子)"), dissociation("KNO3(溶解)", "K+(离子)", "NO3-(离子)"),
        dissociation("KCl(溶解)", "K+(离子)", "Cl-(离子)"), dissociation("NaNO3(溶解)", "Na+(离子)", "NO3-(离子)"),
        dissociation("KI(溶解)", "K+(离子)", "I-(离子)"), dissociation("AgNO3(溶解)", "Ag+(离子)", "NO3-(离子)"),
        [] {
            FANGCHENGSHI f = simkit::Equation({{"Ag+(离子)", 1}, {"I-(离子)", 1}}, {{"AgI(固体)", 1}});
            f.type = "离子";
            return f;
        }()};
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, double>> plain, ionic;
        std::vector<std::pair<const char*, double>> solids;
    } const rows[] = {
        {"potassium iodide and sodium nitrate stay as they came",
         {{"KI(溶解)", 0.01}, {"NaNO3(溶解)", 0.01}},
         {{"K+(离子)", 0.01}, {"I-(离子)", 0.01}, {"Na+(离子)", 0.01}, {"NO3-(离子)", 0.01}},
         {{"KI(固体)", 0.01}, {"NaNO3(固体)", 0.01}, {"KNO3(固体)", 0}}},
        {"potassium chloride and sodium nitrate give the less soluble nitrate",
         {{"KCl(溶解)", 0.01}, {"NaNO3(溶解)", 0.01}},
         {{"K+(离子)", 0.01}, {"Cl-(离子)", 0.01}, {"Na+(离子)", 0.01}, {"NO3-(离子)", 0.01}},
         {{"KNO3(固体)", 0.01}, {"NaCl(固体)", 0.01}, {"KCl(固体)", 0}}},
        {"with more nitrate, as far as the iodide keeps its potassium",
         {{"KI(溶解)", 0.01}, {"KNO3(溶解)", 0.005}, {"NaNO3(溶解)", 0.01}},
         {{"K+(离子)", 0.015}, {"I-(离子)", 0.01}, {"Na+(离子)", 0.01}, {"NO3-(离子)", 0.015}},
         {{"KI(固体)", 0.01}, {"KNO3(固体)", 0.005}, {"NaNO3(固体)", 0.01}}},
        {"silver and iodide ions as the precipitate the library makes of them",
         {{"AgNO3(溶解)", 0.01}, {"KI(溶解)", 0.01}},
         {{"Ag+(离子)", 0.01}, {"NO3-(离子)", 0.01}, {"K+(离子)", 0.01}, {"I-(离子)", 0.01}},
         {{"AgI(固体)", 0.01}, {"KNO3(固体)", 0.01}, {"KI(固体)", 0}, {"AgNO3(固体)", 0}}},
    };
    SimLab s(equations, reagents);
    for (const Row& row : rows)
        for (const bool ionic : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (ionic ? ", ions" : ""));
            s.Reset(equations);
            const int v = s.Vessel(RQ_SB, 200);
            s.Rq(v).lizi_fcs = ionic ? 1 : 0;
            for (const auto& [name, mol] : ionic ? row.ionic : row.plain)
                s.SetMol(v, name, mol);
            dissolve_rq(s.lab, v);
            for (const auto& [name, mol] : row.solids) {
                const double got = find_rq_yp(s.Rq(v), name) < 0 ? 0.0 : s.Mol(v, name);
                EXPECT_NEAR(got, mol, 1e-12) << name;
            }
            for (int k = 0; k < s.Rq(v).yp_count; ++k) {
                const std::string& name = s.Rq(v).yp_name[static_cast<size_t>(k)];
                if (yp_phase(name) == YpPhase::Ion || yp_phase(name) == YpPhase::Dissolved) {
                    EXPECT_EQ(s.Rq(v).yp_mol[static_cast<size_t>(k)], 0) << name;
                }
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
