// The liquid's mixed colour with solutes and indicators, the column height
// of each kind, and what painting stores back into the objects.
#include "lab/sim/Amounts.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/SettledIons.h"
#include "lab/sim/SimCache.h"
#include "SimKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <functional>

namespace tesmora {
namespace {

using namespace lab;
using simkit::kWater;
using simkit::SimLab;

constexpr double kWaterMol = 100.0 / 18; // 100 ml

TEST(LabLiquid, TheColourOfWaterSolutesAndIndicators)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> species;
        TColor fill;
    };
    const Case cases[] = {
        {"pure water", {{"H2O(液体)", kWaterMol}}, kWater},
        {"phenolphthalein at pH 7", {{"H2O(液体)", kWaterMol}, {"酚酞(指示剂)", 0.001}}, kWater},
        {"litmus at pH 7", {{"H2O(液体)", kWaterMol}, {"石蕊(指示剂)", 0.001}}, rgb(195, 127, 195)},
        {"litmus too little to show", {{"H2O(液体)", kWaterMol}, {"石蕊(指示剂)", 1e-11}}, kWater},
        {"methyl orange at pH 2", {{"H2O(液体)", kWaterMol}, {"H+(离子)", 0.001}, {"甲基橙(指示剂)", 0.001}},
         rgb(255, 127, 127)},
        {"methyl orange at pH 4", {{"H2O(液体)", kWaterMol}, {"H+(离子)", 1e-5}, {"甲基橙(指示剂)", 0.001}},
         rgb(255, 185, 127)},
        {"phenolphthalein at pH 9", {{"H2O(液体)", kWaterMol}, {"H+(离子)", 1e-10}, {"酚酞(指示剂)", 0.001}},
         rgb(240, 182, 240)},
        {"phenolphthalein at pH 13", {{"H2O(液体)", kWaterMol}, {"H+(离子)", 1e-14}, {"酚酞(指示剂)", 0.001}},
         rgb(240, 127, 157)},
        {"litmus at pH 8", {{"H2O(液体)", kWaterMol}, {"H+(离子)", 1e-9}, {"石蕊(指示剂)", 0.001}},
         rgb(162, 167, 217)},
        {"no H+ at all is pH 7", {{"H2O(液体)", kWaterMol}, {"H+(离子)", 0}, {"石蕊(指示剂)", 0.001}},
         rgb(195, 127, 195)},
        // The second indicator blends into what the first made of the water.
        {"litmus, then methyl orange", {{"H2O(液体)", kWaterMol}, {"石蕊(指示剂)", 0.001}, {"甲基橙(指示剂)", 0.001}},
         rgb((195 + 255) / 2, (127 + 204) / 2, (195 + 0) / 2)},
        // A red liquid without water: its own volume is the solvent.
        {"methyl orange in a red liquid", {{"L(液体)", 5}, {"H+(离子)", 0.001}, {"甲基橙(指示剂)", 0.001}},
         rgb((255 + 220) / 2, 25, 25)},
        {"a solute at 0.5 mol/l shows fully", {{"H2O(液体)", kWaterMol}, {"CuSO4(溶解)", 0.05}},
         rgb(200 / 3, 225 / 3, (255 + 2 * 255) / 3)},
        // Half the strength: each channel of the solute's colour, as a share
        // of white, to the power 1/2 (at least 8 of 255 let through).
        {"a solute at 0.25 mol/l paler in its hue", {{"H2O(液体)", kWaterMol}, {"CuSO4(溶解)", 0.025}},
         rgb((200 + 2 * 45) / 3, (225 + 2 * 45) / 3, 255)},
        // Ten times the strength: the solute's own colour; a hundred times
        // and more: half of it, its darkest shade.
        {"a solute at 5 mol/l in its own colour", {{"H2O(液体)", kWaterMol}, {"CuSO4(溶解)", 0.5}}, rgb(0, 0, 255)},
        {"a solute at 50 mol/l at its darkest", {{"H2O(液体)", kWaterMol}, {"CuSO4(溶解)", 5}}, rgb(0, 0, 127)},
        {"and no darker beyond", {{"H2O(液体)", kWaterMol}, {"CuSO4(溶解)", 50}}, rgb(0, 0, 127)},
        {"colourless solutes and ions", {{"H2O(液体)", kWaterMol}, {"A(溶解)", 1}, {"OH-(离子)", 1}}, kWater},
        {"no liquid", {{"NaCl(固体)", 1}, {"CuSO4(溶解)", 1}}, kWhite},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(RQ_SB, 500);
        for (const auto& [name, mol] : c.species)
            s.SetMol(v, name, mol);
        calc_all_rq(s.lab);
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), c.fill) << c.what;
        EXPECT_EQ(calc_liquid_color(s.lab, v, 0), c.fill) << c.what;
        const TColor outline = std::string(c.what) == "no liquid"
                                   ? kWhite
                                   : rgb(6 * color_r(c.fill) / 7, 6 * color_g(c.fill) / 7, 6 * color_b(c.fill) / 7);
        EXPECT_EQ(calc_liquid_color(s.lab, v, 2), outline) << c.what;
    }
}

// A solute the colour strengths list shows in full at its own
// concentration, paler below it and deeper above it by its share of that;
// solutes mix by those shares, so a strong red shows over more of a weak
// yellow, and show as deep as their shares together. One the file does not
// list shows in full at 0.5 mol/L.
TEST(LabLiquid, SolutesShowByTheirOwnStrength)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    reagents.push_back(labkit::Reagent("Red(溶解)", 100, 0, 100, rgb(200, 0, 0)));
    reagents.push_back(labkit::Reagent("Yellow(溶解)", 100, 0, 100, rgb(220, 200, 0)));
    SimLab s({}, reagents, {"// 颜色", "Red(溶解) 0.001", "Yellow(溶解)  0.05"});
    ASSERT_TRUE(s.Messages().empty());
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> species; // mol in 100 ml of water
        TColor fill;
    };
    const Case cases[] = {
        // Half: each channel of the red as a share of white to the power 1/2
        // (at least 8 of 255 let through), 255 x sqrt(200 / 255) = 225.8
        // and 45.2, one part water in three.
        {"half its strength: paler, still red", {{"Red(溶解)", 0.00005}}, rgb(217, 105, 115)},
        {"its strength: a third water", {{"Red(溶解)", 0.0001}}, rgb((200 + 2 * 200) / 3, 225 / 3, 255 / 3)},
        {"ten times its strength: its own colour", {{"Red(溶解)", 0.001}}, rgb(200, 0, 0)},
        // Weights 5 and 2, the colour (205, 57, 0) at a strength of 7: the
        // red shows through, log 7 / log 10 of the way from a third water to
        // the colour itself.
        {"a strong red over twenty times as much yellow", {{"Red(溶解)", 0.0005}, {"Yellow(溶解)", 0.01}},
         rgb(204, 65, 13)},
        {"unlisted, at 0.5 mol/l as always", {{"CuSO4(溶解)", 0.05}}, rgb(200 / 3, 225 / 3, 255)},
        // Weights 0.2 and 0.4 (full at 0.5 mol/L), the colour (120, 153, 205)
        // at a strength of 0.6.
        {"two unlisted solutes mix by their shares", {{"CuSO4(溶解)", 0.01}, {"FeSO4(溶解)", 0.02}},
         rgb(174, 200, 234)},
    };
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}});
        for (const auto& [name, mol] : c.species)
            s.SetMol(v, name, mol);
        calc_all_rq(s.lab);
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), c.fill) << c.what;
    }
}

TEST(LabLiquid, ColumnHeightsByKind)
{
    struct Case {
        int kind;
        double v, cap;
        bool column;
        double h;
        int foot;
    };
    const double cube_half = 100 - 100 * std::cbrt(0.5);
    // A conical flask's cone stands on its floor of 2 rows.
    const double cone_half = 2 + 98 * (1 - std::cbrt(0.5));
    const Case cases[] = {
        {RQ_SG, 50, 100, true, 50.5, 0},      {RQ_SB, 100, 100, true, 100.5, 0},
        {RQ_BLG, 0, 100, true, 0.5, 0},       {RQ_JQP, 50, 100, true, 50.5, 0},
        {RQ_UXG, 50, 100, true, 50.5, 0},     {RQ_ZFM, 50, 100, true, 50.5, 0},
        {RQ_GKP, 50, 100, true, 50.5, 0},     {RQ_XKP, 50, 100, true, 50.5, 0},
        {RQ_SHUIC, 50, 100, true, 50.5, 0},   {RQ_ZXP, 50, 100, true, cone_half, 0},
        {RQ_ZXP, 0, 100, true, 0, 0},         {RQ_ZXP, 100, 100, true, 100, 0},
        {RQ_YDSP, 100, 100, true, 100, 0},    {RQ_PDSP, 0, 100, true, 0, 0},
        {RQ_PDSP, 50, 100, true, cube_half, 0},
        {RQ_JTDG, 50, 100, true, 50.5, 0},    {RQ_JTDG, 100, 100, true, 53.7, 0},
        {RQ_SSDDG, 10, 50, true, 62, 22},     {RQ_JSDDG, 0, 50, true, 22, 22},
        {RQ_LD, 50, 100, true, 55, 30},       {RQ_LD, 20, 100, true, std::cbrt(0.7) * 25 + 30, 30},
        {RQ_LD, 5, 10, true, 30, 30}, // the cube root's argument held at 0
        {RQ_CJLD, 50, 100, true, 96, 77},     {RQ_FYLD, 50, 100, true, 102, 77},
        {203, 50, 100, false, 0, 0},          {RQ_SB, 0, 0, false, 0, 0},
        {RQ_SSDDG, 0, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        double h = -1;
        int foot = -1;
        EXPECT_EQ(liquid_column_height(c.kind, c.v, c.cap, 100, h, foot), c.column) << c.kind << ' ' << c.v;
        if (c.column) {
            EXPECT_NEAR(h, c.h, 1e-9) << c.kind << ' ' << c.v;
            EXPECT_EQ(foot, c.foot) << c.kind;
        }
    }
}

TEST(LabLiquid, PaintingStoresHeightColourAndClippedVolumeOfUprightObjects)
{
    SimLab s;
    const int part = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 30.0 / 18}}, 60, 60);
    const int over = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 150.0 / 18}}, 60, 60);
    const int dry = s.Vessel(RQ_SB, 100, {{"NaCl(固体)", 1}}, 60, 60);
    const int tilted = s.Vessel(RQ_SB, 100, {{"H2O(液体)", 1}});
    const int stoppered = s.Vessel(RQ_GKP, 100, {{"H2O(液体)", 1}}, 60, 60);
    const int funnel = s.Vessel(RQ_LD, 100, {{"H2O(液体)", 80.0 / 18}}, 60, 60);
    const int burette = s.Vessel(RQ_SSDDG, 50, {{"H2O(液体)", 10.0 / 18}}, 20, 300);
    const int stand = s.Vessel(RQ_TIEJT, 0, {{"H2O(液体)", 1}});
    calc_all_rq(s.lab);
    s.Rq(dry).liquid_h = 5;
    s.Rq(dry).liquid_color = rgb(1, 2, 3);
    s.Rq(dry).all_yeti_ml = 7;
    s.Rq(tilted).pour_state = 2;
    s.Rq(tilted).liquid_h = 9;
    s.Rq(tilted).liquid_color = 0;
    s.Rq(stoppered).pour_state = 2;
    s.Rq(stoppered).capped = 1;
    s.Rq(stand).liquid_h = 4;
    store_liquid_columns(s.lab);

    EXPECT_NEAR(s.Rq(part).liquid_h, 30.0 / 100 * 60 + 0.5, 1e-9);
    EXPECT_EQ(s.Rq(part).liquid_color, kWater);
    EXPECT_NEAR(s.Rq(part).all_yeti_ml, 30, 1e-9);
    EXPECT_NEAR(s.Rq(over).liquid_h, 60.5, 1e-9);
    EXPECT_EQ(s.Rq(over).all_yeti_ml, 100.0);
    EXPECT_EQ(s.Rq(dry).liquid_h, 0.0);
    EXPECT_EQ(s.Rq(dry).liquid_color, rgb(1, 2, 3));
    EXPECT_EQ(s.Rq(dry).all_yeti_ml, 7.0);
    EXPECT_EQ(s.Rq(tilted).liquid_h, 9.0);
    EXPECT_EQ(s.Rq(tilted).liquid_color, 0);
    EXPECT_EQ(s.Rq(stoppered).liquid_color, kWater);
    EXPECT_EQ(s.Rq(funnel).all_yeti_ml, 50.0);
    EXPECT_NEAR(s.Rq(burette).liquid_h, 62, 1e-9);
    EXPECT_EQ(s.Rq(stand).liquid_h, 4.0);

    const LiquidColumn col = liquid_column(s.lab, burette);
    EXPECT_TRUE(col.has_column);
    EXPECT_EQ(col.foot, 22);
    EXPECT_EQ(col.outline, rgb(6 * 200 / 7, 6 * 225 / 7, 6 * 255 / 7));
}

// Stopped and running alike, the indicators read the hydrogen ions the
// dissociations and the water ionisation a run would apply give once
// settled, whether the library holds a strong base as a one-way equation or
// as a reversible one with a large constant; a vessel that would not apply
// them shows pH 7.
constexpr TColor kPink = rgb(240, 127, 157); // phenolphthalein at pH 10 and above

// An ionic equation that settles within a step.
FANGCHENGSHI Ionic(FANGCHENGSHI f)
{
    f.type = "离子";
    f.speed = 1e8;
    return f;
}

FANGCHENGSHI WaterIonisation()
{
    FANGCHENGSHI water = Ionic(simkit::Reversible({{"H2O(液体)", 1}}, {{"H+(离子)", 1}, {"OH-(离子)", 1}}, 1.8e-16));
    water.extra[2] = "水的电离";
    return water;
}

TEST(LabLiquid, IndicatorsReadTheSettledIonsStoppedAndRunning)
{
    const TColor pink = kPink, red = rgb(255, 127, 127);
    const auto ionic = Ionic;
    const FANGCHENGSHI water = WaterIonisation();
    const FANGCHENGSHI base_weak = ionic(simkit::Reversible({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}, 100));
    const FANGCHENGSHI base_strong = ionic(simkit::Reversible({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}, 1e12));
    const FANGCHENGSHI base_one_way = ionic(labkit::Equation({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}));
    const FANGCHENGSHI acid = ionic(labkit::Equation({{"C(溶解)", 1}}, {{"H+(离子)", 1}, {"Q-(离子)", 1}}));
    // The salt of a weak acid: its hydrolysis, which no run applies.
    FANGCHENGSHI hydrolysis =
        ionic(simkit::Reversible({{"E(溶解)", 1}, {"H2O(液体)", 1}}, {{"B(溶解)", 1}, {"OH-(离子)", 1}}, 1e-8));
    hydrolysis.extra[2] = "水解";
    struct Case {
        const char* what;
        std::vector<FANGCHENGSHI> library, listed;
        const char* solute;
        const char* indicator;
        int smart, lizi;
        TColor stopped;
    };
    const Case cases[] = {
        {"reversible base found by the search", {base_weak, water}, {}, "A(溶解)", "酚酞(指示剂)", 1, 1, pink},
        {"a large constant", {base_strong, water}, {}, "A(溶解)", "酚酞(指示剂)", 1, 1, pink},
        {"one-way base", {base_one_way, water}, {}, "A(溶解)", "酚酞(指示剂)", 1, 1, pink},
        {"one-way acid", {acid, water}, {}, "C(溶解)", "甲基橙(指示剂)", 1, 1, red},
        {"ionic equations left out of the search", {base_weak, water}, {}, "A(溶解)", "酚酞(指示剂)", 1, 0, kWater},
        {"listed, without the search", {}, {base_one_way, water}, "A(溶解)", "酚酞(指示剂)", 0, 0, pink},
        {"neither listed nor searched", {base_weak, water}, {}, "A(溶解)", "酚酞(指示剂)", 0, 1, kWater},
        {"a hydrolysis", {hydrolysis, water}, {}, "E(溶解)", "酚酞(指示剂)", 1, 1, pink},
        {"a hydrolysis without the search", {hydrolysis}, {water}, "E(溶解)", "酚酞(指示剂)", 0, 1, pink},
        {"a hydrolysis without ionic equations", {hydrolysis, water}, {}, "E(溶解)", "酚酞(指示剂)", 1, 0, kWater},
    };
    SimLab s;
    for (const Case& c : cases) {
        s.Reset(c.library);
        const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}, {c.solute, 0.01}, {c.indicator, 0.001}});
        s.Rq(v).smart_fcs = c.smart;
        s.Rq(v).lizi_fcs = c.lizi;
        for (const FANGCHENGSHI& f : c.listed)
            s.List(v, f);
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        const auto before = s.Rq(v).yp_mol;
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), c.stopped) << c.what;
        EXPECT_EQ(s.Rq(v).yp_mol, before) << c.what << ": nothing changes in the vessel";
        EXPECT_EQ(s.Rq(v).yp_count, 3) << c.what;
        s.lab.exp.run_state = kRunning;
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), c.stopped) << c.what << ": running, the same";
    }
}

// A liquid acid reads as the acid it makes in the water, stopped and running
// alike. A strong one (its dissolved form dissociates one way) gives its
// hydrogen ions in the liquid it and the water make together, whether the
// run takes it into the water (much water) or not (a drop of water, the
// condition of its mixing failing): never more than the pure acid's own,
// nor does its dissolved form in a drop of water (boiled down). A weak one
// that the run takes into the water reads at its degree, and a base beside
// it neutralises it; without water it gives next to no ions.
TEST(LabLiquid, ALiquidAcidReadsAsTheAcidItMakesInTheWater)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    // Pure P is 20 mol/L, pure W 20 mol/L.
    reagents.push_back(labkit::Reagent("P(液体)", 50, 1.0, 1000000));
    reagents.push_back(labkit::Reagent("P(溶解)", 50, 0, 1000000));
    reagents.push_back(labkit::Reagent("Q-(离子)", 49, 0));
    reagents.push_back(labkit::Reagent("W(液体)", 60, 1.2, 1000000));
    reagents.push_back(labkit::Reagent("W(溶解)", 60, 0, 1000000));
    reagents.push_back(labkit::Reagent("R-(离子)", 59, 0));
    reagents.push_back(labkit::Reagent("K+(离子)", 39, 0));
    FANGCHENGSHI mix_p = labkit::Equation({{"P(液体)", 1}}, {{"P(溶解)", 1}}, "单向", "浓度<5");
    FANGCHENGSHI mix_w = labkit::Equation({{"W(液体)", 1}, {"H2O(液体)", 1}}, {{"W(溶解)", 1}, {"H2O(液体)", 1}});
    mix_p.speed = mix_w.speed = 1e8;
    const std::vector<FANGCHENGSHI> equations = {
        mix_p, mix_w, Ionic(labkit::Equation({{"P(溶解)", 1}}, {{"H+(离子)", 1}, {"Q-(离子)", 1}})),
        Ionic(simkit::Reversible({{"W(溶解)", 1}}, {{"H+(离子)", 1}, {"R-(离子)", 1}}, 1e-5)),
        Ionic(labkit::Equation({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}})), WaterIonisation()};
    SimLab s(equations, reagents);
    struct Case {
        const char* what;
        double water_ml, p, p_dissolved, w, base;
        double ph;
    } const cases[] = {
        {"P in much water", 100, 0.01, 0, 0, 0, -std::log10(0.01 / 100.5 * 1000)},
        {"P with a drop of water", 0.05, 0.01, 0, 0, 0, -std::log10(0.01 / 0.55 * 1000)},
        {"P alone", 0, 0.01, 0, 0, 0, -std::log10(20.0)},
        {"dissolved P in a drop of water", 0.05, 0, 0.01, 0, 0, -std::log10(0.01 / 0.55 * 1000)},
        {"W in water", 100, 0, 0, 0.01, 0, -std::log10(std::sqrt(1e-5 * 0.1))},
        {"W with a base in excess", 100, 0, 0, 0.01, 0.02, 14 + std::log10(0.01 / 0.1)},
        {"W alone", 0, 0, 0, 0.01, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.Reset(equations);
        const int v = s.Vessel(RQ_SB, 500, {{"甲基橙(指示剂)", 0.001}});
        s.Rq(v).smart_fcs = 1;
        s.Rq(v).lizi_fcs = 1;
        if (c.water_ml > 0)
            s.SetMol(v, "H2O(液体)", c.water_ml / 18);
        for (const auto& [name, mol] :
             {std::pair{"P(液体)", c.p}, {"P(溶解)", c.p_dissolved}, {"W(液体)", c.w}, {"A(溶解)", c.base}})
            if (mol > 0)
                s.SetMol(v, name, mol);
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        EXPECT_NEAR(shown_ph(s.lab, v), c.ph, 0.02) << "stopped";
        s.lab.exp.run_state = kRunning;
        EXPECT_NEAR(shown_ph(s.lab, v), c.ph, 0.02) << "running";
    }
}

// The indicators settle the equations a step would apply, their conditions
// tested as the step tests them: a concentration a condition names read
// from the vessel's liquid, an ion's absence seen through the salts that
// carry it, a listed equation's condition token by token.
TEST(LabLiquid, TheSettlingTestsAConditionAsTheStepTestsIt)
{
    const FANGCHENGSHI water = WaterIonisation();
    const FANGCHENGSHI nitrate = Ionic(labkit::Equation({{"KNO3(溶解)", 1}}, {{"K+(离子)", 1}, {"NO3-(离子)", 1}}));
    auto base = [](const char* condition) {
        FANGCHENGSHI f = Ionic(labkit::Equation({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}));
        f.condition = condition;
        return f;
    };
    struct Case {
        const char* what;
        FANGCHENGSHI base;
        bool listed;
        double nitrate_mol;
        TColor shows;
    } const cases[] = {
        {"listed, a concentration it has", base("浓度>0.05"), true, 0, kPink},
        {"listed, a concentration it lacks", base("浓度>0.5"), true, 0, kWater},
        {"listed, no nitrate", base("无NO3-"), true, 0, kPink},
        {"listed, a nitrate salt", base("无NO3-"), true, 0.01, kWater},
        {"listed, a nitrate salt and a concentration it has", base("浓度>0.05 无NO3-"), true, 0.01, kWater},
        {"found, a nitrate salt", base("无NO3-"), false, 0.01, kWater},
        {"found, no nitrate", base("无NO3-"), false, 0, kPink},
    };
    SimLab s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.Reset(c.listed ? std::vector<FANGCHENGSHI>{nitrate} : std::vector<FANGCHENGSHI>{nitrate, c.base, water});
        const int v = s.Vessel(RQ_SB, 500,
                               {{"H2O(液体)", kWaterMol}, {"A(溶解)", 0.01}, {"KNO3(溶解)", c.nitrate_mol},
                                {"酚酞(指示剂)", 0.001}});
        s.Rq(v).smart_fcs = c.listed ? 0 : 1;
        s.Rq(v).lizi_fcs = 1;
        if (c.listed) {
            s.List(v, c.base);
            s.List(v, water);
        }
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), c.shows);
        if (c.listed) {
            // What a step makes of the vessel: its base dissociates as the
            // settling says.
            for (const char* ion : {"K+(离子)", "OH-(离子)", "H+(离子)"})
                s.SetMol(v, ion, 0);
            s.lab.exp.run_state = kRunning;
            s.lab.exp.sim_dt = 0.1;
            react_rq(s.lab, v);
            EXPECT_EQ(s.Mol(v, "OH-(离子)") > 0.001, c.shows == kPink) << "the step";
        }
    }
}

// Equilibria of any constants, coupled any way, settle within the
// settling's bounds to one state: the same whichever way the same amounts
// are distributed among the species at the start. Each species is formed
// from a few others (P, Q, R, the water's ions) by an equilibrium of a
// degree from 1e-17 to 1000 (as a library's are), written either way round.
TEST(LabLiquid, AnyEquilibriaSettleToOneStateFromAnyStart)
{
    struct Formed {
        const char* name;
        std::vector<std::pair<const char*, int>> from;
    };
    const std::vector<Formed> formed = {
        {"PQ(溶解)", {{"P(溶解)", 1}, {"Q-(离子)", 1}}},
        {"HQ(溶解)", {{"H+(离子)", 1}, {"Q-(离子)", 1}}},
        {"ROH(溶解)", {{"R+(离子)", 1}, {"OH-(离子)", 1}}},
        {"PR2(离子)", {{"P(溶解)", 1}, {"R+(离子)", 2}}},
        {"HQ2(离子)", {{"H+(离子)", 1}, {"Q-(离子)", 2}}},
        {"PRH(离子)", {{"P(溶解)", 1}, {"R+(离子)", 1}, {"H+(离子)", 1}}},
        {"PQ2(离子)", {{"P(溶解)", 1}, {"Q-(离子)", 2}}},
    };
    const std::vector<std::string> basic = {"P(溶解)", "Q-(离子)", "R+(离子)", "H+(离子)", "OH-(离子)"};
    std::mt19937 rng(61);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    SimLab s;
    for (int trial = 0; trial < 1000; ++trial) {
        std::vector<FANGCHENGSHI> library = {WaterIonisation()};
        std::vector<std::string> names = basic;
        for (const Formed& f : formed) {
            if (rng() % 3 == 0)
                continue;
            FANGCHENGSHI e;
            auto side = [](const auto& terms, auto& out, auto& coefs, int32_t& n) {
                n = 0;
                for (const auto& [name, coef] : terms) {
                    out[static_cast<size_t>(n)] = name;
                    coefs[static_cast<size_t>(n)] = coef;
                    ++n;
                }
            };
            const std::vector<std::pair<const char*, int>> made = {{f.name, 1}};
            const double k = std::pow(10.0, uniform(-17, 3));
            if (rng() % 2) {
                side(f.from, e.fyw, e.fyw_xs, e.fyw_count);
                side(made, e.scw, e.scw_xs, e.scw_count);
                e.balance = k;
            } else {
                side(made, e.fyw, e.fyw_xs, e.fyw_count);
                side(f.from, e.scw, e.scw_xs, e.scw_count);
                e.balance = 1 / k;
            }
            e.mode = kModeReversible;
            library.push_back(Ionic(e));
            names.push_back(f.name);
        }
        if (library.size() < 2)
            continue;
        std::vector<double> mol(names.size());
        for (double& n : mol)
            n = rng() % 3 == 0 ? 0.0 : std::pow(10.0, uniform(-9, -1));
        // The same amounts moved along one of the equilibria as far as half
        // its reactants go.
        const FANGCHENGSHI& f = library[1 + rng() % (library.size() - 1)];
        auto at = [&](const std::string& name) {
            return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        };
        double x = 1;
        for (int j = 0; j < f.fyw_count; ++j)
            x = std::min(x, 0.5 * mol[at(f.fyw[static_cast<size_t>(j)])] / f.fyw_xs[static_cast<size_t>(j)]);
        std::vector<double> moved = mol;
        for (int j = 0; j < f.fyw_count; ++j)
            moved[at(f.fyw[static_cast<size_t>(j)])] -= x * f.fyw_xs[static_cast<size_t>(j)];
        for (int j = 0; j < f.scw_count; ++j)
            moved[at(f.scw[static_cast<size_t>(j)])] += x * f.scw_xs[static_cast<size_t>(j)];
        s.Reset(library);
        auto vessel = [&](const std::vector<double>& amounts) {
            const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}, {"酚酞(指示剂)", 0.001}});
            s.Rq(v).smart_fcs = 1;
            s.Rq(v).lizi_fcs = 1;
            for (size_t k = 0; k < names.size(); ++k)
                s.SetMol(v, names[k].c_str(), amounts[k]);
            return v;
        };
        const int first = vessel(mol), second = vessel(moved);
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        const double ph = shown_ph(s.lab, first);
        EXPECT_TRUE(ph > -2 && ph < 16) << trial << ": " << ph;
        EXPECT_NEAR(shown_ph(s.lab, second), ph, 1e-6) << trial;
        EXPECT_EQ(lab_sim_state(s.lab).stats.unsettled, 0) << trial;
    }
}

// Settlings that do not converge over a fixed set of random libraries of
// unusual stoichiometries: up to four species each formed from one to three
// others (P, Q-, R+, the water's ions and those formed before it) with
// coefficients up to `most` on either side, by an equilibrium of a degree
// from 1e-17 to 1000 written either way round, beside the water's
// ionisation, over amounts from 1e-9 to 0.1 mol or none, in 500 ml of
// water. The libraries are the same in every run (a fixed seed).
int UnsettledOfRandomLibraries(int most, int trials, uint32_t seed)
{
    const std::vector<std::string> basic = {"P(溶解)", "Q-(离子)", "R+(离子)", "H+(离子)", "OH-(离子)"};
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto coef = [&] { return 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(most)); };
    SimLab s;
    int unsettled = 0;
    for (int trial = 0; trial < trials; ++trial) {
        std::vector<FANGCHENGSHI> library = {WaterIonisation()};
        std::vector<std::string> names = basic;
        const int formed = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < formed; ++f) {
            const std::string made = "X" + std::to_string(f) + "(溶解)";
            std::vector<std::string> from = names;
            std::shuffle(from.begin(), from.end(), rng);
            from.resize(1 + rng() % 3);
            FANGCHENGSHI e = Ionic(simkit::Reversible({}, {}, 1));
            auto side = [&](const std::vector<std::string>& terms, auto& out, auto& coefs, int32_t& n) {
                for (const std::string& name : terms) {
                    out[static_cast<size_t>(n)] = name;
                    coefs[static_cast<size_t>(n++)] = coef();
                }
            };
            const double k = std::pow(10.0, uniform(-17, 3));
            const bool forward = rng() % 2 != 0;
            side(forward ? from : std::vector<std::string>{made}, e.fyw, e.fyw_xs, e.fyw_count);
            side(forward ? std::vector<std::string>{made} : from, e.scw, e.scw_xs, e.scw_count);
            e.balance = forward ? k : 1 / k;
            library.push_back(e);
            names.push_back(made);
        }
        s.Reset(library);
        const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}, {"酚酞(指示剂)", 0.001}});
        s.Rq(v).smart_fcs = 1;
        s.Rq(v).lizi_fcs = 1;
        for (const std::string& name : names)
            s.SetMol(v, name.c_str(), rng() % 3 == 0 ? 0.0 : std::pow(10.0, uniform(-9, -1)));
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        double h = 0;
        settled_hydrogen_ions(s.lab, s.Rq(v), h);
        unsettled += lab_sim_state(s.lab).stats.unsettled;
    }
    return unsettled;
}

// The settling converges on unusual stoichiometries at least as often as
// it ever did: of 4,000 random libraries with coefficients up to 6, at most
// 5 fail to settle, and none of 4,000 with coefficients up to 3.
TEST(LabLiquid, RandomLibrariesOfUnusualStoichiometriesSettle)
{
    struct Case {
        int most_coef;
        int trials;
        int bound;
    } const cases[] = {{6, 4000, 5}, {3, 4000, 0}};
    for (const Case& c : cases)
        EXPECT_LE(UnsettledOfRandomLibraries(c.most_coef, c.trials, 71), c.bound) << "coefficients up to " << c.most_coef;
}

// The settling takes the equations the step's own search would list, the
// 50 of a list counted: in a vessel whose list has room for one more, the
// search lists the first equation of the library it meets (one that moves
// no ions), and the weak acid's dissociation after it stays out, in the run
// as for the indicator; with room for two, both come in.
TEST(LabLiquid, TheIndicatorReadsTheEquationsAListHasRoomFor)
{
    const FANGCHENGSHI first = labkit::Equation({{"A(溶解)", 1}}, {{"Y(溶解)", 1}});
    const FANGCHENGSHI acid = Ionic(simkit::Reversible({{"C(溶解)", 1}}, {{"H+(离子)", 1}, {"Q-(离子)", 1}}, 1e-3));
    const FANGCHENGSHI other = labkit::Equation({{"Z(溶解)", 1}}, {{"E(溶解)", 1}});
    const TColor litmus_purple = rgb(195, 127, 195), litmus_red = rgb(255, 127, 127);
    SimLab s;
    for (const int room : {1, 2}) {
        SCOPED_TRACE("room for " + std::to_string(room));
        s.Reset({first, acid, WaterIonisation()});
        const int v = s.Vessel(RQ_SB, 500,
                               {{"H2O(液体)", kWaterMol}, {"A(溶解)", 0.01}, {"C(溶解)", 0.01}, {"Z(溶解)", 0}, {"E(溶解)", 0},
                                {"石蕊(指示剂)", 0.001}});
        RONGQI& r = s.Rq(v);
        r.smart_fcs = 1;
        r.lizi_fcs = 1;
        while (r.fcs_count < kRqFcsMax - room)
            s.List(v, other);
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        const TColor shows = room == 1 ? litmus_purple : litmus_red;
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), shows) << "stopped";
        s.lab.exp.run_state = kRunning;
        for (int step = 0; step < 5; ++step)
            react_rq(s.lab, v);
        EXPECT_EQ(r.fcs_count, kRqFcsMax);
        EXPECT_EQ(s.Mol(v, "Q-(离子)") > 1e-6, room == 2) << "the run dissociates the acid";
        EXPECT_EQ(calc_liquid_color(s.lab, v, 1), shows) << "running";
    }
}

// An equation whose mode is neither "单向" nor "可逆" is applied by both
// passes of the step, one way and then back to its degree, where it rests:
// the indicator reads it at its degree, stopped as running.
TEST(LabLiquid, AnEquationOfNeitherModeIsReadAtItsDegreeAsTheStepLeavesIt)
{
    FANGCHENGSHI acid = Ionic(simkit::Reversible({{"C(溶解)", 1}}, {{"H+(离子)", 1}, {"Q-(离子)", 1}}, 1.8e-5));
    acid.mode = "其他";
    SimLab s;
    s.Reset({});
    const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}, {"C(溶解)", 0.01}, {"甲基橙(指示剂)", 0.001}});
    s.List(v, acid);
    s.List(v, WaterIonisation());
    complete_rq_species(s.lab.exp);
    calc_all_rq(s.lab);
    s.lab.exp.run_state = kStopped;
    const double stopped = shown_ph(s.lab, v);
    // 0.1 mol/L of an acid of 1.8e-5: pH 2.88, not the 1.0 of a strong one.
    EXPECT_NEAR(stopped, 2.88, 0.01);
    s.lab.exp.run_state = kRunning;
    for (int step = 0; step < 20; ++step)
        react_rq(s.lab, v);
    const double run = -std::log10(s.Mol(v, "H+(离子)") / 0.1);
    EXPECT_NEAR(run, stopped, 0.001) << "where the step rests";
    EXPECT_NEAR(shown_ph(s.lab, v), stopped, 0.001) << "running";
}

// A teacher's own equations whose equilibrium the settling cannot reach
// (here two that conserve neither atoms nor charge, of degrees 4e-222 and
// 3e-241, over traces beside the vessel's acid) show no state of the
// settling, which would be no equilibrium and may miss what the equations
// conserve: the indicator reads the hydrogen ions as they stand.
// The failure is kept while nothing changes and the vessel stands, and
// tried again in every step of a run (the equations here at a pace of 0,
// so that the steps move nothing).
TEST(LabLiquid, ASettlingThatDoesNotConvergeLeavesTheAmountsAsTheyStand)
{
    const std::vector<FANGCHENGSHI> teachers = {
        simkit::Reversible({{"H+(离子)", 8}, {"T(溶解)", 5}}, {{"P(溶解)", 6}}, 4.03204e-222, 0),
        simkit::Reversible({{"P(溶解)", 5}, {"Q-(离子)", 1}}, {{"H+(离子)", 6}, {"T(溶解)", 3}}, 2.59333e-241, 0)};
    constexpr double kAcid = 0.00024233;
    SimLab s;
    s.Reset(teachers);
    const int v = s.Vessel(RQ_SB, 500,
                           {{"H2O(液体)", kWaterMol}, {"石蕊(指示剂)", 0.001}, {"P(溶解)", 3.79479e-10},
                            {"Q-(离子)", 2.62962e-08}, {"H+(离子)", kAcid}, {"T(溶解)", 0.00224485}});
    RONGQI& r = s.Rq(v);
    r.smart_fcs = 1;
    r.lizi_fcs = 1;
    calc_all_rq(s.lab);
    s.lab.exp.run_state = kStopped;
    const ReactStats& stats = lab_sim_state(s.lab).stats;
    const int& solved = rq_sim_state(r).settled.solved;
    double h = 0;
    const auto before = r.yp_mol;
    EXPECT_FALSE(settled_hydrogen_ions(s.lab, r, h));
    ASSERT_EQ(stats.unsettled, 1) << "the equations this test is about";
    EXPECT_EQ(r.yp_mol, before);
    EXPECT_NEAR(shown_ph(s.lab, v), -std::log10(kAcid / 0.1), 1e-9);
    EXPECT_EQ(calc_liquid_color(s.lab, v, 1), rgb(255, 127, 127));
    EXPECT_EQ(solved, 1) << "repainted, not tried again";
    StepHooks hooks;
    lab_begin_run(s.lab, hooks);
    for (int step = 1; step <= 3; ++step) {
        lab_step(s.lab, 0.1, hooks);
        EXPECT_NEAR(shown_ph(s.lab, v), -std::log10(kAcid / 0.1), 1e-9) << "step " << step;
        EXPECT_NEAR(shown_ph(s.lab, v), -std::log10(kAcid / 0.1), 1e-9) << "step " << step << ", repainted";
        EXPECT_EQ(solved, 1 + step) << "tried again in step " << step;
        EXPECT_EQ(stats.unsettled, 1 + step);
    }
}

// The settled ions of a stopped vessel are worked out once and kept while
// nothing they depend on changes: a repaint of an unchanged vessel does not
// settle them again; a change of its amounts, volumes, equations, options,
// temperature or library does, and the colour follows.
TEST(LabLiquid, AStoppedVesselSettlesItsIonsOnceUntilItsContentsChange)
{
    const TColor pink = kPink;
    const FANGCHENGSHI water = WaterIonisation();
    const FANGCHENGSHI base = Ionic(labkit::Equation({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}));
    SimLab s;
    s.Reset({base, water});
    const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}, {"A(溶解)", 0.01}, {"酚酞(指示剂)", 0.001}});
    RONGQI& r = s.Rq(v);
    r.smart_fcs = 1;
    r.lizi_fcs = 1;
    calc_all_rq(s.lab);
    s.lab.exp.run_state = kStopped;
    const int& solved = rq_sim_state(r).settled.solved;
    auto colour = [&] {
        store_liquid_column(s.lab, v); // as a repaint stores it
        return calc_liquid_color(s.lab, v, 1);
    };
    EXPECT_EQ(colour(), pink);
    EXPECT_EQ(colour(), pink);
    EXPECT_EQ(solved, 1) << "the second repaint settles nothing";

    // An edit of the vessel's species, equations or options gives it a new
    // revision, as the vessel dialog does; the heating and the temperature
    // matter only to equations whose conditions read them. Equations found
    // again as they were (the same ones listed as the search found them, a
    // library read again, a degree no equilibrium reads) keep what was
    // settled from the same amounts.
    FANGCHENGSHI heated_base = Ionic(labkit::Equation({{"B(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}));
    heated_base.condition = "加热";
    const SettledPlan* plan = nullptr;
    struct Change {
        const char* what;
        std::function<void()> make;
        TColor colour;
        bool settles = true;
    };
    const Change changes[] = {
        {"the base used up", [&] { r.yp_mol[1] = 0; }, kWater},
        {"the base back", [&] { r.yp_mol[1] = 0.01; }, pink},
        {"less water", [&] { r.yp_ml[0] = 50; }, pink},
        {"ionic equations left out", [&] { r.lizi_fcs = 0; changed_setting(r); }, kWater},
        {"ionic equations let in", [&] { r.lizi_fcs = 1; changed_setting(r); }, pink},
        {"the search off", [&] { r.smart_fcs = 0; changed_setting(r); }, kWater},
        {"the equations listed",
         [&] {
             s.List(v, base);
             s.List(v, water);
         },
         pink},
        {"the one-way base's degree, which it does not read", [&] { r.fcs[0].balance = 3; changed_setting(r); }, pink,
         false},
        {"the water's degree", [&] { r.fcs[1].balance = 1.8e-15; changed_setting(r); }, pink},
        {"warmer", [&] { r.wendu = 30; }, pink, false},
        {"heated", [&] { r.heated = 1; }, pink, false},
        {"a new library", [&] { ++s.lab.lib.revision; }, pink, false},
        {"a species renamed", [&] { r.yp_name[1] = "B(溶解)"; changed_setting(r); }, kWater},
        {"a base listed that needs heating", [&] { s.List(v, heated_base); }, pink},
        {"warmer still, which that condition does not read", [&] { r.wendu = 40; }, pink, false},
        {"off the lamp", [&] { r.heated = 0; }, kWater},
    };
    int expected = 1;
    for (const Change& c : changes) {
        plan = rq_sim_state(r).settled.plan.get();
        c.make();
        EXPECT_EQ(colour(), c.colour) << c.what;
        EXPECT_EQ(colour(), c.colour) << c.what;
        expected += c.settles ? 1 : 0;
        EXPECT_EQ(solved, expected) << c.what << (c.settles ? ": settled again once" : ": not settled again");
        if (!c.settles) {
            EXPECT_EQ(rq_sim_state(r).settled.plan.get(), plan) << c.what << ": the same plan, make-up and start";
        }
    }
}

// While only amounts change, a vessel's settling keeps the equations it
// found and gives what a settling worked out afresh gives, through a weak
// acid titrated with a strong base; a change no indicator could show (a
// trillionth of the acid, a millionth of the water) or of a species no
// equilibrium moves settles nothing again.
TEST(LabLiquid, AKeptSettlingFollowsTheAmountsAsAFreshOneWould)
{
    const FANGCHENGSHI water = WaterIonisation();
    const FANGCHENGSHI weak = Ionic(simkit::Reversible({{"C(溶解)", 1}}, {{"H+(离子)", 1}, {"Q-(离子)", 1}}, 1.8e-5));
    const FANGCHENGSHI base = Ionic(labkit::Equation({{"A(溶解)", 1}}, {{"K+(离子)", 1}, {"OH-(离子)", 1}}));
    SimLab s;
    s.Reset({weak, base, water});
    const std::initializer_list<std::pair<const char*, double>> contents = {
        {"H2O(液体)", kWaterMol}, {"C(溶解)", 0.01}, {"A(溶解)", 0}, {"S(固体)", 0.01}, {"酚酞(指示剂)", 0.001}};
    const int v = s.Vessel(RQ_SB, 500, contents), fresh = s.Vessel(RQ_SB, 500, contents);
    for (const int i : {v, fresh}) {
        s.Rq(i).smart_fcs = 1;
        s.Rq(i).lizi_fcs = 1;
    }
    calc_all_rq(s.lab);
    s.lab.exp.run_state = kStopped;
    RONGQI& r = s.Rq(v);
    const SettledIons& kept = rq_sim_state(r).settled;
    double h = 0;
    ASSERT_TRUE(settled_hydrogen_ions(s.lab, r, h));
    const SettledPlan* plan = kept.plan.get();
    int solved = kept.solved;
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        for (const int i : {v, fresh})
            s.Rq(i).yp_mol[2] = 0.001 * step; // the base
        rq_sim_state(s.Rq(fresh)).settled = {};
        double h_fresh = 0;
        ASSERT_TRUE(settled_hydrogen_ions(s.lab, r, h));
        ASSERT_TRUE(settled_hydrogen_ions(s.lab, s.Rq(fresh), h_fresh));
        EXPECT_NEAR(h, h_fresh, 1e-9 * h_fresh);
        EXPECT_EQ(kept.plan.get(), plan) << "the equations found before";
        EXPECT_EQ(kept.solved, ++solved);
    }
    const std::vector<std::pair<const char*, std::function<void()>>> unseen = {
        {"a trillionth more acid", [&] { r.yp_mol[1] *= 1 + 1e-12; }},
        {"a millionth more water", [&] {
             r.yp_mol[0] *= 1 + 1e-6;
             r.yp_ml[0] *= 1 + 1e-6;
         }},
        {"twice the solid", [&] { r.yp_mol[3] *= 2; }},
    };
    for (const auto& [what, make] : unseen) {
        make();
        ASSERT_TRUE(settled_hydrogen_ions(s.lab, r, h));
        EXPECT_EQ(kept.solved, solved) << what;
    }
    r.yp_mol[1] *= 1.001;
    ASSERT_TRUE(settled_hydrogen_ions(s.lab, r, h));
    EXPECT_EQ(kept.solved, solved + 1) << "a thousandth more acid";
}

// A teacher's hydrolysis that names one species twice on a side ("X + X",
// not "2X"): the settling takes it once, as the same equation written with
// a coefficient, and ends (it took it again in every pass, for ever).
TEST(LabLiquid, AHydrolysisNamingASpeciesTwiceIsTakenOnce)
{
    auto shown = [](labkit::Side reactants) {
        FANGCHENGSHI h = simkit::Reversible(reactants, {{"Y(溶解)", 1}, {"H+(离子)", 1}}, 1e-3, 0);
        h.extra[2] = kHydrolysisTag;
        SimLab s;
        s.Reset({h, WaterIonisation()});
        const int v = s.Vessel(RQ_SB, 500, {{"H2O(液体)", kWaterMol}, {"X(溶解)", 0.01}, {"石蕊(指示剂)", 0.001}});
        RONGQI& r = s.Rq(v);
        r.smart_fcs = 1;
        r.lizi_fcs = 1;
        calc_all_rq(s.lab);
        s.lab.exp.run_state = kStopped;
        double h_mol = 0;
        EXPECT_TRUE(settled_hydrogen_ions(s.lab, r, h_mol));
        EXPECT_EQ(lab_sim_state(s.lab).stats.unsettled, 0);
        return shown_ph(s.lab, v);
    };
    const double twice = shown({{"X(溶解)", 1}, {"X(溶解)", 1}});
    EXPECT_LT(twice, 6.5) << "the hydrolysis makes it acidic";
    EXPECT_NEAR(twice, shown({{"X(溶解)", 2}}), 1e-9);
}

} // namespace
} // namespace tesmora
