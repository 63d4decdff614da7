// Whole runs with the libraries reactbench ships, through lab_begin_run,
// lab_step and the handle boxes: a titration from a burette, hydrogen
// collected over water, carbon dioxide bubbled through limewater, a pour
// down a glass rod, filtering, and a rig dragged during a run.
#include "lab/sim/Carrying.h"
#include "lab/sim/Dispensers.h"
#include "lab/sim/GasPaths.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/Receivers.h"
#include "lab/sim/TubeLinks.h"
#include "BenchKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::At;
using benchkit::Bench;

constexpr double kWaterMolarMass = 18.02;

class ShippedFlows : public ::testing::Test {
protected:
    ShippedFlows()
    {
        b.lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(b.lab).empty());
    }
    RONGQI& Rq(int i) { return b.Rq(i); }
    double Mol(int i, const char* name) { return b.Mol(i, name); }
    void Fill(int i, std::initializer_list<std::pair<const char*, double>> species) { b.Fill(i, species); }
    void Water(int i, double ml) { Fill(i, {{"H2O(液体)", ml / kWaterMolarMass}}); }
    void Step(double dt) { lab_step(b.lab, dt); }
    void Release(int i, int part)
    {
        b.exp().sel_kind = Rq(i).kind;
        b.exp().sel_index = i;
        b.exp().sel_part = part;
        dispenser_mouse_up(b.lab);
        b.exp().sel_kind = 0;
        b.exp().sel_part = 0;
    }
    // The total of a species over every object.
    double Total(const char* name)
    {
        double sum = 0;
        for (int i = 0; i < b.exp().myrq_count(); ++i)
            sum += Mol(i, name);
        return sum;
    }

    Bench b;
};

// Hydrochloric acid from an open burette into sodium hydroxide with
// phenolphthalein: 1 ml a step, pink until the equivalence volume.
TEST_F(ShippedFlows, ABuretteTitratesUntilThePinkIsGone)
{
    const int beaker = b.Place(RQ_SB, 200, 300, 500); // top 471
    Water(beaker, 100);
    Fill(beaker, {{"NaOH(溶解)", 0.01}, {"酚酞(指示剂)", 1e-4}});
    Rq(beaker).lizi_fcs = 1;
    const int burette = b.Place(RQ_SSDDG, 0, 304, 471 - 20 - 116); // tip 20 above the beaker
    Water(burette, 50);
    Fill(burette, {{"HCl(溶解)", 0.05}}); // 1 mol/l: the equivalence is 10 ml
    lab_begin_run(b.lab);
    Step(0.05); // the hydroxide ionises
    ASSERT_EQ(Rq(beaker).liquid_color, rgb(240, 127, 157));
    Release(burette, 1);
    ASSERT_EQ(Rq(burette).tap(), 0);
    double poured = 0;
    double turned_at = -1;
    for (int step = 0; step < 15; ++step) {
        const double before = Rq(burette).all_yeti_ml, beaker_before = Rq(beaker).all_yeti_ml;
        Step(0.05);
        EXPECT_NEAR(before - Rq(burette).all_yeti_ml, 1, 1e-9) << step;
        EXPECT_NEAR(Rq(beaker).all_yeti_ml - beaker_before, 1, 0.05) << step; // and the water of the neutralisation
        poured += 1;
        if (turned_at < 0 && Rq(beaker).liquid_color == b.lab.water_color)
            turned_at = poured;
        if (turned_at < 0) {
            EXPECT_NE(Rq(beaker).liquid_color, b.lab.water_color) << step;
        }
    }
    EXPECT_GE(turned_at, 10);
    EXPECT_LE(turned_at, 11);
    EXPECT_EQ(Rq(beaker).liquid_color, b.lab.water_color);

    // "点滴" closes the tap and lets 0.25 ml fall; the flow stops.
    const double before = Rq(beaker).all_yeti_ml;
    Release(burette, 3);
    EXPECT_EQ(Rq(burette).tap(), 1);
    EXPECT_NEAR(Rq(beaker).all_yeti_ml - before, 0.25, 1e-9);
    const double after = Rq(burette).all_yeti_ml;
    Step(0.05);
    EXPECT_EQ(Rq(burette).all_yeti_ml, after);
    EXPECT_TRUE(b.sink.texts().empty());
}

// Zinc and dilute sulfuric acid in a stoppered flask; the hydrogen runs
// through three tubes into a gas jar standing mouth down in a trough of
// water.
TEST_F(ShippedFlows, HydrogenIsCollectedOverWater)
{
    const int flask = b.Place(RQ_PDSP, 100, 100, 300); // 257..343
    Rq(flask).capped = 1;
    Water(flask, 50);
    Fill(flask, {{"H2SO4(溶解)", 0.05}, {"Zn(固体)", 0.05}});
    const int trough = b.Place(RQ_SHUIC, 0, 400, 500); // 468..532
    Water(trough, 2000);
    const int jar = b.Place(RQ_JQP, -100, 400, 480, 1); // mouth at 511, under water
    Water(jar, 250);
    const int out = b.Tube(1, 100, 280, 350, 200);  // up out of the flask
    const int into = b.Tube(4, 400, 520, 400, 505); // up into the jar, just above its mouth
    b.Tube(5, 350, 200, 400, 520);                 // joining the two
    lab_begin_run(b.lab);
    ASSERT_EQ(b.Dg(out).link1, RQ_PDSP);
    ASSERT_EQ(b.Dg(into).link2, RQ_JQP);
    ASSERT_EQ(find_rq_immersed(b.exp(), jar), trough);
    const double water = Total("H2O(液体)");
    double jar_water = Rq(jar).all_yeti_ml;
    int falling = 0, bubbling = 0;
    for (int step = 0; step < 450; ++step) {
        Step(0.1);
        const double now = Rq(jar).all_yeti_ml;
        EXPECT_LE(now, jar_water + 1e-9) << step;
        falling += now < jar_water - 1e-9;
        jar_water = now;
        bubbling += b.Dg(into).buble_acc > 0;
    }
    // The water falls in every step until the jar is full of gas; the tube
    // end bubbles while it lies in the jar's water.
    EXPECT_GT(Mol(jar, "H2(气体)"), 0.005);
    EXPECT_GE(falling, 300);
    EXPECT_GE(bubbling, 300);
    EXPECT_EQ(b.Dg(into).buble_end, 2);
    EXPECT_LT(jar_water, 25);
    EXPECT_NEAR(Total("H2O(液体)"), water, 1e-6); // the water left the jar for the trough
    EXPECT_TRUE(b.sink.texts().empty());
}

// Carbon dioxide from marble and acid bubbled through limewater.
TEST_F(ShippedFlows, CarbonDioxideTurnsLimewaterMilky)
{
    const int flask = b.Place(RQ_PDSP, 100, 100, 300);
    Rq(flask).capped = 1;
    Water(flask, 50);
    Fill(flask, {{"HCl(溶解)", 0.1}, {"CaCO3(固体)", 0.1}});
    const int tube = b.Place(RQ_SG, 0, 300, 400); // 352..448
    Water(tube, 10);
    Fill(tube, {{"Ca(OH)2(溶解)", 0.001}});
    b.Tube(1, 100, 280, 300, 200);
    const int down = b.Tube(4, 300, 200, 300, 430);
    lab_begin_run(b.lab);
    ASSERT_EQ(b.Dg(down).link2, RQ_SG);
    for (int step = 0; step < 100; ++step)
        Step(0.1);
    EXPECT_GT(Mol(tube, "CaCO3(固体)"), 0.0002);
    const int k = find_rq_yp(Rq(tube), "CaCO3(固体)");
    ASSERT_GE(k, 0);
    EXPECT_GT(Rq(tube).guti_all[static_cast<size_t>(k)], 0);
    EXPECT_TRUE(b.sink.texts().empty());
}

// A tilted beaker whose lip lies on a slanted glass rod over a conical
// flask: 25 ml a second down the rod.
TEST_F(ShippedFlows, ARodLeadsAPourIntoTheFlask)
{
    const int rod = b.Place(RQ_BOLB, 2, 300, 300);
    const int flask = b.Place(RQ_ZXP, 250, 321, 408);
    const int beaker = b.Place(RQ_SB, 100, 302, 225, 2);
    Water(beaker, 60);
    Fill(beaker, {{"NaCl(溶解)", 0.05}});
    lab_begin_run(b.lab);
    const double water = Total("H2O(液体)");
    for (int step = 0; step < 10; ++step) {
        const double before = Rq(flask).all_yeti_ml;
        Step(0.1);
        EXPECT_NEAR(Rq(flask).all_yeti_ml - before, 2.5, 1e-9) << step;
        EXPECT_EQ(Rq(rod).capped, 1);
        EXPECT_EQ(Rq(rod).rod_flowing(), 1);
    }
    LabPoint lip;
    pour_lip(Rq(beaker), b.z(), lip);
    EXPECT_EQ(Rq(rod).rod_hit_x, lip.x);
    EXPECT_EQ(Rq(rod).rod_hit_y(), lip.y);
    EXPECT_NEAR(Total("H2O(液体)"), water, 1e-9);
    EXPECT_NEAR(Total("NaCl(溶解)"), 0.05, 1e-12);
    EXPECT_NEAR(Mol(flask, "NaCl(溶解)"), 0.05 * 25 / 60, 1e-12);
}

// A funnel in a stand's ring over a beaker, filtering chalk from water.
TEST_F(ShippedFlows, FilterPaperKeepsTheChalk)
{
    for (int paper : {1, 0}) {
        b.Clear();
        const int stand = b.Place(RQ_TIEJT, 0, 300, 400);
        Rq(stand).ring = 1;
        const int funnel = b.Place(RQ_LD, 0, 300, 462);
        Rq(funnel).filter_paper() = paper;
        Water(funnel, 10);
        Fill(funnel, {{"CaCO3(固体)", 0.02}});
        const int beaker = b.Place(RQ_SB, 200, 300, 475);
        lab_begin_run(b.lab);
        ASSERT_EQ(Rq(funnel).attach, kOnRing);
        ASSERT_EQ(Rq(beaker).attach, kOnStandBase);
        for (int step = 0; step < 12; ++step)
            Step(0.1); // 2 ml a step
        EXPECT_NEAR(Rq(beaker).all_yeti_ml, 10, 1e-9) << paper;
        EXPECT_NEAR(Mol(beaker, "CaCO3(固体)"), paper ? 0 : 0.02, 1e-12) << paper;
        EXPECT_NEAR(Mol(funnel, "CaCO3(固体)"), paper ? 0.02 : 0, 1e-12) << paper;
    }
}

// A flask in a stand's clamp with a funnel in its mouth and a tube from it,
// dragged during a run: everything hanging on it follows, and gas still
// runs through the tube.
TEST_F(ShippedFlows, DraggingAStandCarriesItsRig)
{
    const int stand = b.Place(RQ_TIEJT, 0, 300, 400);
    Rq(stand).ring = 1;
    const int beaker = b.Place(RQ_SB, 100, 320, 490);
    const int flask = b.Place(RQ_YDSP, 100, 305, 420);
    Rq(flask).capped = 1;
    Water(flask, 20);
    Fill(flask, {{"HCl(溶解)", 0.05}, {"CaCO3(固体)", 0.05}});
    const int funnel = b.Place(RQ_LD, 0, 307, 365);
    const int tube = b.Tube(1, 307, 400, 500, 300);
    lab_begin_run(b.lab);
    ASSERT_EQ(Rq(flask).attach, kInClamp);
    ASSERT_EQ(Rq(funnel).parent, Rq(flask).name);
    ASSERT_EQ(b.Dg(tube).link1_name, Rq(flask).name);
    Step(0.1);

    // The clamp handle: only the clamped chain moves.
    const int beaker_y = Rq(beaker).y, flask_y = Rq(flask).y, funnel_y = Rq(funnel).y, tube_y = b.Dg(tube).y1;
    b.exp().sel_kind = RQ_TIEJT;
    b.exp().sel_index = stand;
    b.exp().sel_part = 1;
    Rq(stand).clamp_h += 10;
    move_linked_rq(b.exp(), Rq(stand).name, 0, -10);
    link_rq(b.exp());
    link_dg(b.exp());
    EXPECT_EQ(Rq(flask).y, flask_y - 10);
    EXPECT_EQ(Rq(funnel).y, funnel_y - 10);
    EXPECT_EQ(b.Dg(tube).y1, tube_y - 10);
    EXPECT_EQ(Rq(beaker).y, beaker_y);

    // The stand itself: everything.
    b.exp().sel_part = 0;
    Rq(stand).x += 40;
    move_linked_rq(b.exp(), Rq(stand).name, 40, 0);
    move_dg_of(b.exp(), Rq(stand).name, 40, 0);
    link_rq(b.exp());
    link_dg(b.exp());
    EXPECT_EQ(Rq(beaker).x, At(320 + 40, b.z()));
    EXPECT_EQ(Rq(flask).x, At(307 + 40, b.z()));
    EXPECT_EQ(Rq(funnel).x, At(307 + 40, b.z()));
    EXPECT_EQ(b.Dg(tube).x1, At(307 + 40, b.z()));
    EXPECT_EQ(b.Dg(tube).link1_name, Rq(flask).name);
    b.exp().sel_kind = 0;

    // The carbon dioxide still finds its way out through the tube: the
    // stoppered flask holds little more gas than its free volume (an open
    // end takes each gas in turn from what exceeds it after the ones before).
    for (int step = 0; step < 20; ++step) {
        Step(0.1);
        ASSERT_EQ(b.exp().big_dg_count, 1);
        EXPECT_EQ(b.exp().big_dg[0].dst, kOpenEnd);
        EXPECT_LT(Rq(flask).all_qiti_ml, Rq(flask).capacity - Rq(flask).all_yeti_ml + 5);
    }
    EXPECT_GT(Mol(flask, "CaCl2(溶解)"), 0.0005);
    EXPECT_TRUE(b.sink.texts().empty());
}

} // namespace
} // namespace tesmora
