// Lamps heating what lies over their flames, and temperatures.
#include "lab/sim/Heating.h"
#include "lab/sim/Amounts.h"
#include "SimKit.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// Liquid that only moistens the solid in the vessel, no more than fills
// the gaps of its heap, is no liquid to boil: the vessel heats as a dry
// one. Water standing over the solid boils, as does a solution without
// one.
TEST(LabHeating, ALiquidThatOnlyMoistensItsSolidsHeatsAsADryVessel)
{
    struct Case {
        const char* what;
        double water_ml, salt_mol; // NaCl(固体): 27 ml a mol
        double after;
    };
    const Case cases[] = {
        {"0.03 ml of water on 0.054 ml of salt climbs", 0.03, 0.002, 101.0},
        {"0.05 ml of water on 0.054 ml of salt boils", 0.05, 0.002, 100.0},
        {"0.06 ml of water on 0.054 ml of salt boils", 0.06, 0.002, 100.0},
        {"0.05 ml of water alone boils", 0.05, 0, 100.0},
    };
    SimLab s;
    s.lab.exp.sim_dt = 0.02;
    for (const Case& c : cases) {
        s.Reset({});
        const int v = s.Vessel(RQ_SG, 100, {{"H2O(液体)", c.water_ml / 18}, {"NaCl(固体)", c.salt_mol}});
        RONGQI& r = s.Rq(v);
        r.heated = 1;
        r.wendu = 100;
        r.all_yeti_ml = c.water_ml;
        heat_rq(s.lab);
        EXPECT_NEAR(r.wendu, c.after, 1e-9) << c.what;
    }
}

// A heated liquid boils at its own boiling point and stays there: the
// lowest the library names for a liquid the vessel holds (water at 100 °C,
// V at 300 °C, by its equation "V(液体) == V(气体)" under "温度>300"); a
// liquid whose boiling point the library does not name boils at 100 °C, as
// water does. Concentrated sulfuric acid left in a dish thus heats on past
// 100 °C to its own boiling point.
TEST(LabHeating, AHeatedLiquidStaysAtItsOwnBoilingPoint)
{
    std::vector<YAOPIN> reagents = simkit::FixtureReagents();
    for (YAOPIN y : {simkit::Reagent("V(液体)", 100, 1.8, 1e6), simkit::Reagent("V(气体)", 100, 0.004, 1e6)})
        reagents.push_back(y);
    const std::vector<FANGCHENGSHI> equations = {
        simkit::Equation({{"H2O(液体)", 1}}, {{"H2O(气体)", 1}}, "单向", "温度>100"),
        simkit::Equation({{"V(液体)", 1}}, {{"V(气体)", 1}}, "单向", "温度>300"),
    };
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, double>> liquids; // mol
        double wendu, after;
    } const rows[] = {
        {"water boils at 100", {{"H2O(液体)", 1}}, 99.95, 100.0},
        {"... and stays there", {{"H2O(液体)", 1}}, 100, 100.0},
        {"V heats on past 100", {{"V(液体)", 0.5}}, 100, 100.1},
        {"... boils at 300", {{"V(液体)", 0.5}}, 299.95, 300.0},
        {"... and stays there", {{"V(液体)", 0.5}}, 300, 300.0},
        {"V beside water boils with the water", {{"V(液体)", 0.5}, {"H2O(液体)", 1}}, 100, 100.0},
        {"V beside a liquid whose boiling point is not named", {{"V(液体)", 0.5}, {"L(液体)", 1}}, 100, 100.0},
        {"that liquid alone", {{"L(液体)", 1}}, 99.95, 100.0},
    };
    SimLab s(equations, reagents);
    s.lab.exp.sim_dt = 0.02;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s.Reset(equations);
        const int v = s.Vessel(RQ_SB, 200);
        for (const auto& [name, mol] : row.liquids)
            s.SetMol(v, name, mol);
        calc_all_rq(s.lab);
        RONGQI& r = s.Rq(v);
        r.heated = 1;
        r.wendu = row.wendu;
        heat_rq(s.lab);
        EXPECT_NEAR(r.wendu, row.after, 1e-9);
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

} // namespace
} // namespace tesmora
