// The handle boxes of droppers, burettes and the separatory funnel, and the
// flows of every step: pouring, glass rods, open burettes and funnels.
#include "lab/sim/Dispensers.h"
#include "BenchKit.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/Receivers.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::At;
using benchkit::Bench;

class Dispensers : public ::testing::TestWithParam<double> {
protected:
    Dispensers() : b(GetParam()) {}
    double z() const { return GetParam(); }

    // Releases the mouse on box `part` of object i; returns the drop's frames.
    std::vector<DropFrame> Release(int i, int part)
    {
        b.exp().sel_kind = b.Rq(i).kind;
        b.exp().sel_index = i;
        b.exp().sel_part = part;
        std::vector<DropFrame> frames;
        dispenser_mouse_up(b.lab, [&](const DropFrame& f) { frames.push_back(f); });
        return frames;
    }
    double Liquid(int i) { return b.Rq(i).all_yeti_ml; }
    // A dispenser whose tip is at (x, tip_y) at zoom 1.
    int Dispenser(int kind, int variant, double x, double tip_y)
    {
        const auto [w, h] = benchkit::PictureSize(kind, variant, 0);
        return b.Place(kind, variant, x, tip_y - h / 2.0);
    }

    Bench b;
};

TEST_P(Dispensers, ADropperDrawsUpToTwoMillilitresWithWhatIsDissolved)
{
    const int tube = b.Place(RQ_SG, 0, 300, 400); // bottom at 448
    b.Water(tube, 10);
    b.Fill(tube, {{"NaCl(溶解)", 0.01}});
    b.Rq(tube).liquid_h = 48; // surface at 400
    const int dropper = Dispenser(RQ_JTDG, 1, 302, 440);
    EXPECT_TRUE(Release(dropper, 1).empty()); // no drop while drawing up
    EXPECT_NEAR(Liquid(dropper), 2, 1e-12);
    EXPECT_NEAR(b.Mol(dropper, "NaCl(溶解)"), 0.002, 1e-15);
    Release(dropper, 1);
    EXPECT_NEAR(Liquid(dropper), 2, 1e-12);
    EXPECT_NEAR(Liquid(tube), 8, 1e-12);

    // Out of the liquid, beside the axis, over a slanted tube: nothing.
    b.Clear();
    const int t2 = b.Place(RQ_SG, 0, 300, 400);
    b.Water(t2, 10);
    b.Rq(t2).liquid_h = 48;
    const int above = Dispenser(RQ_JTDG, 1, 300, 399);
    const int beside = Dispenser(RQ_JTDG, 1, 307, 440);
    const int deep = Dispenser(RQ_JTDG, 1, 300, 445);
    for (int d : {above, beside, deep}) {
        Release(d, 1);
        EXPECT_EQ(Liquid(d), 0) << d;
    }
    b.Rq(t2).variant = 45;
    const int over = Dispenser(RQ_JTDG, 1, 300, 440);
    Release(over, 1);
    EXPECT_EQ(Liquid(over), 0);
}

TEST_P(Dispensers, ADropFallsIntoTheHighestMouthUnderTheTip)
{
    const int beaker = b.Place(RQ_SB, 500, 300, 400);   // 74 x 82: top 359
    const int tube = b.Place(RQ_SG, 0, 300, 390);       // top 342
    const int burette = Dispenser(RQ_JSDDG, 0, 300, 320);
    b.Water(burette, 20);
    b.Calc(burette);
    b.Rq(burette).tap() = 0;
    const std::vector<DropFrame> frames = Release(burette, 3);
    EXPECT_EQ(b.Rq(burette).tap(), 1);
    EXPECT_NEAR(Liquid(tube), 0.25, 1e-12);
    EXPECT_EQ(Liquid(beaker), 0);
    EXPECT_NEAR(Liquid(burette), 19.75, 1e-12);
    ASSERT_FALSE(frames.empty());
    // The drop is 3 x 5 and falls from the tip to the empty tube's bottom.
    const LabPoint tip{At(300, z()), At(320, z())};
    EXPECT_EQ(frames[0].box, (LabRect{tip.x - 1, tip.y - 3, tip.x + 2, tip.y + 2}));
    EXPECT_EQ(frames[0].fill, rgb(200, 225, 255));
    EXPECT_EQ(frames[0].outline, rgb(100, 112, 127));
    const double fall = b.Rq(tube).y + 48 * z() - tip.y; // to the bottom of the empty tube
    const double t = 0.12 * (frames.size() - 1);
    EXPECT_GT(0.1 * t * t, fall);
    EXPECT_LE(0.1 * (t - 0.12) * (t - 0.12), fall);
    EXPECT_EQ(frames.back().frame, static_cast<int>(frames.size()) - 1);
}

struct DropCase {
    const char* what;
    int kind, variant;
    double dx;        // the tip's offset from the vessel's centre line at zoom 1
    double above_top; // the tip's height above the vessel's top
    bool takes;
};
const DropCase kDrops[] = {
    {"conical flask 100, 4 off", RQ_ZXP, 100, 4, 10, true},
    {"conical flask 100, 6 off", RQ_ZXP, 100, 6, 10, false},
    {"conical flask 250, 6 off", RQ_ZXP, 250, 6, 10, true},
    {"beaker, wall 8 left", RQ_SB, 100, -20 + 8, 10, true},
    {"beaker, wall 6 left", RQ_SB, 100, -20 + 6, 10, false},
    {"beaker, wall 3 right", RQ_SB, 100, 20 - 3, 10, true},
    {"beaker, wall 2 right", RQ_SB, 100, 20 - 2, 10, false},
    {"beaker, 40 above", RQ_SB, 100, 0, 40, true},
    {"beaker, 60 above", RQ_SB, 100, 0, 60, false},
    {"gas jar", RQ_JQP, 100, 6, 10, true},
    {"narrow bottle", RQ_XKP, 0, 5, 10, false},
    {"slanted test tube", RQ_SG, 45, 0, 10, false},
    {"funnel", RQ_LD, 0, 0, 10, false},
};

TEST_P(Dispensers, DropTargets)
{
    for (const DropCase& c : kDrops) {
        b.Clear();
        const int v = b.Place(c.kind, c.variant, 300, 400);
        const double top = 400 - b.Rq(v).pic_h / 2.0;
        const int burette = Dispenser(RQ_SSDDG, 0, 300 + c.dx + 4, top - c.above_top); // its tip is 4 left
        b.Water(burette, 20);
        b.Rq(burette).tap() = 0;
        Release(burette, 3);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.Rq(burette).tap(), 1);
        EXPECT_NEAR(Liquid(v), c.takes ? 0.25 : 0, 1e-12);
        EXPECT_NEAR(Liquid(burette), c.takes ? 19.75 : 20, 1e-12);
    }
}

TEST_P(Dispensers, TheBoxesOfEachDispenser)
{
    const int beaker = b.Place(RQ_SB, 500, 300, 400);
    const int funnel = Dispenser(RQ_FYLD, 0, 300, 340);
    b.Water(funnel, 50);
    EXPECT_EQ(b.Rq(funnel).tap(), 1);
    Release(funnel, 1);
    EXPECT_EQ(b.Rq(funnel).tap(), 0);
    Release(funnel, 2);
    EXPECT_EQ(b.Rq(funnel).tap(), 1);
    Release(funnel, 3);
    EXPECT_NEAR(Liquid(beaker), 1, 1e-12); // the separatory funnel's drop is 1 ml
    Release(funnel, 4);                     // no such box
    EXPECT_EQ(b.Rq(funnel).tap(), 1);

    const int dropper = Dispenser(RQ_JTDG, 2, 300, 340);
    b.Water(dropper, 2);
    EXPECT_EQ(Release(dropper, 3).size(), 0u);
    Release(dropper, 2);
    EXPECT_NEAR(Liquid(beaker), 1.2, 1e-12);
    EXPECT_EQ(b.Rq(dropper).tap(), 1); // never opened

    // The selection's kind must be the object's.
    b.exp().sel_kind = RQ_SSDDG;
    b.exp().sel_index = funnel;
    b.exp().sel_part = 1;
    dispenser_mouse_up(b.lab);
    EXPECT_EQ(b.Rq(funnel).tap(), 1);

    // An empty burette closes its tap and shows no drop.
    const int empty = Dispenser(RQ_SSDDG, 0, 304, 340);
    b.Rq(empty).tap() = 0;
    EXPECT_TRUE(Release(empty, 3).empty());
    EXPECT_EQ(b.Rq(empty).tap(), 1);
}

// The drop stops at the target's surface; a target without capacity takes
// it at its bottom, and the fall is never endless.
TEST_P(Dispensers, TheFallEndsAtTheSurface)
{
    const int jar = b.Place(RQ_JQP, 100, 300, 400);
    b.Water(jar, 125); // half full: the surface at the jar's centre
    const int burette = Dispenser(RQ_JSDDG, 0, 300, 330);
    b.Water(burette, 20);
    const std::vector<DropFrame> frames = Release(burette, 3);
    ASSERT_FALSE(frames.empty());
    const double fall = At(400, z()) - At(330, z());
    const double t = 0.12 * (frames.size() - 1);
    EXPECT_GT(0.1 * t * t, fall);
    EXPECT_LE(0.1 * (t - 0.12) * (t - 0.12), fall);
    EXPECT_NEAR(Liquid(jar), 125.25, 1e-12);

    // Without a capacity the surface is the bottom; the drop still lands.
    b.Rq(jar).capacity = 0;
    const std::vector<DropFrame> to_bottom = Release(burette, 3);
    EXPECT_GT(to_bottom.size(), frames.size());
    EXPECT_NEAR(Liquid(jar), 125.5, 1e-12);

    // A surface out of reach (a damaged picture size): the fall gives up
    // after 2000 frames.
    b.Rq(jar).capacity = 250;
    b.Rq(jar).pic_h = 1000000;
    b.Rq(jar).y = At(330, z()) + static_cast<int>(500000 * z()) - 10;
    EXPECT_EQ(Release(burette, 3).size(), static_cast<size_t>(kMaxDropFrames));
    EXPECT_NEAR(Liquid(jar), 125.75, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Zoom, Dispensers, ::testing::Values(1.0, 2.0));

class Flows : public ::testing::TestWithParam<double> {
protected:
    Flows() : b(GetParam()) { b.exp().sim_dt = 0.05; }
    double z() const { return GetParam(); }
    int Dispenser(int kind, int variant, double x, double tip_y)
    {
        const auto [w, h] = benchkit::PictureSize(kind, variant, 0);
        return b.Place(kind, variant, x, tip_y - h / 2.0);
    }
    double Liquid(int i) { return b.Rq(i).all_yeti_ml; }

    Bench b;
};

TEST_P(Flows, AnOpenBuretteDrainsTwentyMillilitresASecond)
{
    const int beaker = b.Place(RQ_SB, 200, 300, 400);
    const int acid = Dispenser(RQ_SSDDG, 0, 304, 340); // outlet 4 left of its centre line
    b.Water(acid, 30);
    flow_dispensers(b.lab);
    EXPECT_EQ(Liquid(beaker), 0); // closed
    b.Rq(acid).tap() = 0;
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(beaker), 1, 1e-12);
    b.exp().sim_dt = 0.1;
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(beaker), 3, 1e-12);
    EXPECT_NEAR(Liquid(acid), 27, 1e-12);

    // The acid burette's outlet lies 4 left of its centre: moved so that
    // the outlet leaves the beaker's window, it stops.
    b.Rq(acid).x = b.Rq(beaker).x - static_cast<int>((27 - 7 - 4) * z());
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(beaker), 3, 1e-12);
    b.Rq(acid).x += 1;
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(beaker), 5, 1e-12);

    // A dropper holding liquid never drains.
    const int dropper = Dispenser(RQ_JTDG, 1, 300, 340);
    b.Water(dropper, 2);
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(dropper), 2, 1e-12);
}

TEST_P(Flows, AFunnelKeepsItsSolidsWhileItHasFilterPaper)
{
    for (int paper : {1, 0}) {
        b.Clear();
        const int beaker = b.Place(RQ_SB, 200, 300, 400);
        const int funnel = Dispenser(RQ_LD, 0, 300, 350);
        b.Rq(funnel).filter_paper() = paper;
        b.Water(funnel, 1.5);
        b.Fill(funnel, {{"NaCl(溶解)", 0.01}, {"CaCO3(固体)", 0.05}}); // 2 ml of solid
        flow_dispensers(b.lab); // 1 ml of the liquid
        EXPECT_NEAR(Liquid(beaker), 1, 1e-12);
        EXPECT_EQ(b.Mol(beaker, "CaCO3(固体)"), 0);
        flow_dispensers(b.lab); // the rest of the liquid; then the solids follow at once
        EXPECT_NEAR(Liquid(beaker), 1.5, 1e-12);
        EXPECT_NEAR(b.Mol(beaker, "NaCl(溶解)"), 0.01, 1e-15);
        EXPECT_NEAR(b.Mol(beaker, "CaCO3(固体)"), paper ? 0 : 0.05 * 1.25 / 2, 1e-15) << paper;
        flow_dispensers(b.lab);
        EXPECT_NEAR(b.Mol(beaker, "CaCO3(固体)"), paper ? 0 : 0.05, 1e-15) << paper; // all 2 ml
    }
}

TEST_P(Flows, ATiltedBeakerPoursItsLiquidThenItsSolids)
{
    const int flask = b.Place(RQ_ZXP, 250, 300, 400); // top 362
    // A tilted 100 ml beaker (48 x 36) with its lip 10 above the flask's top:
    // the lip is 23 right of its left edge... 1 in and 1 up from its corner.
    const int beaker = b.Place(RQ_SB, 100, 300 + 24 - 1, 362 - 10 - 18 + 1, 2);
    b.Water(beaker, 2);
    b.Fill(beaker, {{"S(固体)", 0.2}}); // 2 ml
    b.exp().sim_dt = 0.04;               // 1 ml a step
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(flask), 1, 1e-12);
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(flask), 2, 1e-12);
    EXPECT_NEAR(b.Mol(flask, "S(固体)"), 0.1, 1e-15); // solids in the step the liquid ran out
    flow_dispensers(b.lab);
    EXPECT_NEAR(b.Mol(flask, "S(固体)"), 0.2, 1e-15);

    // Nothing below the lip: nothing is spilled.
    b.Rq(flask).x += At(100, z());
    b.Fill(beaker, {{"H2O(液体)", 1}});
    flow_dispensers(b.lab);
    EXPECT_EQ(b.Mol(beaker, "H2O(液体)"), 1);
}

// A tilted beaker whose lip lies on a slanted glass rod over a conical
// flask: the pour lands on the rod and the rod passes it all on in the
// same step.
TEST_P(Flows, APourRunsDownAGlassRodIntoTheFlask)
{
    const double rx = 300, ry = 300; // the rod's centre; ends (-21, -58) and (21, 58)
    const int rod = b.Place(RQ_BOLB, 2, rx, ry);
    const int flask = b.Place(RQ_ZXP, 250, rx + 21, ry + 58 + 50); // top 70 below the rod's centre
    b.Water(flask, 50);
    const int beaker = b.Place(RQ_SB, 100, rx - 21 + 23, ry - 58 - 17, 2); // lip on the rod's upper end
    b.Water(beaker, 40);
    b.Fill(beaker, {{"酚酞(指示剂)", 1e-4}});
    b.exp().sim_dt = 0.2; // 5 ml a step
    const double total = b.Mol(beaker, "H2O(液体)") + b.Mol(flask, "H2O(液体)");
    const int surface = static_cast<int>(receiver_surface_y(b.Rq(flask), z())); // before it receives
    flow_dispensers(b.lab);
    const RONGQI& r = b.Rq(rod);
    EXPECT_EQ(r.capped, 1);
    EXPECT_EQ(r.rod_flowing(), 1);
    LabPoint lip;
    ASSERT_TRUE(pour_lip(b.Rq(beaker), z(), lip));
    EXPECT_EQ(r.rod_hit_x, lip.x);
    EXPECT_EQ(r.rod_hit_y(), lip.y);
    EXPECT_NEAR(Liquid(flask), 55, 1e-9);
    EXPECT_EQ(b.Mol(rod, "H2O(液体)"), 0);
    EXPECT_NEAR(b.Mol(flask, "酚酞(指示剂)"), 1e-4 / 8, 1e-18);
    EXPECT_EQ(r.stream_color, rgb(200, 225, 255));
    EXPECT_EQ(r.stream_end_y(), surface);
    EXPECT_NEAR(b.Mol(beaker, "H2O(液体)") + b.Mol(flask, "H2O(液体)"), total, 1e-12);

    // With nothing under the rod it does not count: the pour goes to a
    // vessel under the lip, or nowhere.
    b.Rq(flask).x += At(100, z());
    const double left = Liquid(beaker);
    flow_dispensers(b.lab);
    EXPECT_EQ(b.Rq(rod).capped, 0);
    EXPECT_EQ(b.Rq(rod).rod_flowing(), 0);
    EXPECT_NEAR(Liquid(beaker), left, 1e-12);
    EXPECT_EQ(b.Rq(rod).stream_color, rgb(200, 225, 255)); // kept
    // An empty rod with a receiver still flows, in white.
    b.Rq(flask).x -= At(100, z());
    b.Rq(beaker).pour_state = 0;
    flow_dispensers(b.lab);
    EXPECT_EQ(b.Rq(rod).rod_flowing(), 1);
    EXPECT_EQ(b.Rq(rod).stream_color, kWhite);
}

// A burette over a funnel over a beaker: a funnel later in the table passes
// the liquid on in the same step, an earlier one in the next.
TEST_P(Flows, ChainsFollowTheTableOrder)
{
    for (bool funnel_first : {true, false}) {
        b.Clear();
        b.exp().sim_dt = 0.05;
        const int beaker = b.Place(RQ_SB, 500, 300, 500);
        int funnel = -1, burette = -1;
        if (funnel_first)
            funnel = Dispenser(RQ_LD, 0, 300, 470);
        burette = Dispenser(RQ_JSDDG, 0, 300, 395); // 24 above the funnel's top (412)
        if (!funnel_first)
            funnel = Dispenser(RQ_LD, 0, 300, 470);
        b.Water(burette, 10);
        b.Rq(burette).tap() = 0;
        flow_dispensers(b.lab);
        EXPECT_NEAR(Liquid(beaker), funnel_first ? 0 : 1, 1e-12) << funnel_first;
        EXPECT_NEAR(Liquid(funnel), funnel_first ? 1 : 0, 1e-12) << funnel_first;
    }
}

// A receiver beyond its capacity keeps receiving; its surface is the full one.
TEST_P(Flows, AFullReceiverKeepsTakingLiquid)
{
    const int tube = b.Place(RQ_SG, 0, 300, 400);
    b.Water(tube, 25);
    const int rod = b.Place(RQ_BOLB, 1, 300, 300); // lower end at 362, 10 above the tube's top
    b.Water(rod, 1);
    flow_dispensers(b.lab);
    EXPECT_NEAR(Liquid(tube), 26, 1e-12);
    EXPECT_EQ(b.Rq(rod).stream_end_y(), At(352, z()));
}

INSTANTIATE_TEST_SUITE_P(Zoom, Flows, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace tesmora
