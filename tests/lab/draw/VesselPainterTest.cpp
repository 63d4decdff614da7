// The vessel painter on synthetic pictures: the wedges of a tilted vessel,
// stoppers, precipitate and bubbles fed from what the step leaves, the
// selection frame and a dispenser's handle boxes.
#include "PaintKit.h"
#include "DrawKit.h"

#include "lab/draw/BenchState.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/Random.h"
#include "lab/sim/SolidLayer.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace paintkit;
using drawkit::Filled;

constexpr TColor kGrey = rgb(60, 60, 200);

class VesselPainterTest : public ::testing::Test {
protected:
    VesselPainterTest()
    {
        labkit::AddReagent(b.lab.lib, labkit::Reagent("CuO(固体)", 100, 1.0, 0, kGrey));
        labkit::AddReagent(b.lab.lib, labkit::Reagent("AgCl(固体)", 143, 5.0, 0, rgb(240, 240, 240)));
    }
    // A vessel with black glass and cavity over its whole picture, so that
    // its working picture keeps the contents as painted.
    int Dark(int kind, int variant, double capacity, int w, int h, double ml, int x = 150, int y = 150)
    {
        const int i = b.Vessel(kind, capacity, x, y, ml);
        b.rq(i).variant = variant;
        Equip(b.rq(i), Filled(w, h, kBlack), Filled(w, h, kBlack));
        return i;
    }
    // Pixel (px, py) of object i's working picture as it lies on the white
    // workbench (black glass over the whole picture shows it unchanged).
    TColor Pic(int i, int px, int py)
    {
        const RONGQI& r = b.rq(i);
        return b.canvas.pixel(r.x - r.pic_w / 2 + px, r.y - r.pic_h / 2 + py);
    }

    Bench b;
};

TEST_F(VesselPainterTest, ATiltedVesselShowsLiquidAndSolidWedges)
{
    const int tube = Dark(RQ_SG, 45, 100, 90, 20, 50, 100, 100);
    b.rq(tube).pour_state = 2;
    const int dish = Dark(RQ_ZFM, 50, 50, 20, 45, 0, 300, 100);
    RONGQI& d = b.rq(dish);
    d.pour_state = 2;
    const int k = append_rq_yp(d, "CuO(固体)");
    d.yp_ml[static_cast<size_t>(k)] = 10;
    d.all_guti_ml = 10;
    b.rq(tube).all_yeti_ml = 50;

    b.painter.draw_rq();

    // The test tube: (1, 15) - (87, 15) rising to (87, 2).
    EXPECT_EQ(Pic(tube, 80, 10), kWater);
    EXPECT_EQ(Pic(tube, 86, 3), kWater);
    EXPECT_EQ(Pic(tube, 86, 1), kBlack) << "above the wedge the glass shows";
    EXPECT_EQ(Pic(tube, 10, 5), kBlack);
    int edge = 0; // the top of the wedge in column 44, half way along
    while (edge < 20 && Pic(tube, 44, edge) == kBlack)
        ++edge;
    EXPECT_NEAR(edge, 8.5, 1);
    EXPECT_EQ(Pic(tube, 44, edge), calc_liquid_color(b.lab, tube, 2)) << "the slanted edge in the outline colour";
    EXPECT_DOUBLE_EQ(b.rq(tube).liquid_h, 0.0) << "a tilted vessel keeps its last upright column";

    // The dish: the solid's slanted edge from (1, 39) to (15, 31).
    EXPECT_EQ(Pic(dish, 8, 35), calc_solid_color(b.lab, dish, 2));
    EXPECT_EQ(Pic(dish, 12, 36), kGrey);
}

TEST_F(VesselPainterTest, StoppersAreDrawnUnderThePicture)
{
    const TColor cork = rgb(150, 90, 40);
    const int lying = b.Vessel(RQ_SG, 20, 100, 100);
    b.rq(lying).variant = 97;
    const int beaker = b.Vessel(RQ_SB, 100, 250, 100);
    for (int i : {lying, beaker}) {
        Equip(b.rq(i), Filled(98, 26, kWhite), Filled(98, 26, kBlack));
        b.rq(i).capped = 1;
        b.rq(i).stopper_color = cork;
        b.rq(i).mouth = {-40, -10, -30, 0};
    }
    b.painter.redraw();
    EXPECT_EQ(b.canvas.pixel(100 + 42, 100 + 1), cork) << "the lying tube's quadrilateral";
    EXPECT_EQ(b.canvas.pixel(100 - 35, 100 - 5), kWhite) << "not its mouth rectangle";
    EXPECT_EQ(b.canvas.pixel(250 - 35, 100 - 5), cork);
}

TEST_F(VesselPainterTest, NewPrecipitateBecomesGrainsOfTwentyPerMillimole)
{
    struct Case {
        double guti_new;
        int grains;
        double left;
    };
    for (const Case& c : {Case{0.0001, 2, 0.0}, Case{0.00004, 0, 0.00004}}) {
        Bench bench;
        labkit::AddReagent(bench.lab.lib, labkit::Reagent("AgCl(固体)", 143, 5.0, 0, rgb(240, 240, 240)));
        const int v = bench.Vessel(RQ_SB, 100, 100, 100, 50);
        RONGQI& r = bench.rq(v);
        Equip(r, Filled(40, 50, kBlack), Filled(40, 50, kBlack));
        make_rq_particles(r, 40, 50, kBlack);
        const int k = append_rq_yp(r, "AgCl(固体)");
        r.guti_new[static_cast<size_t>(k)] = c.guti_new;
        bench.painter.draw_rq();
        EXPECT_EQ(r.rq_deposit->count(), c.grains) << c.guti_new;
        EXPECT_DOUBLE_EQ(r.guti_new[static_cast<size_t>(k)], c.left);
    }
}

TEST_F(VesselPainterTest, GasFromTheLiquidBubblesOnlyWhileTheExperimentRuns)
{
    const int v = Dark(RQ_SB, 100, 100, 40, 50, 50);
    RONGQI& r = b.rq(v);
    make_rq_particles(r, 40, 50, kBlack);
    r.qiti_new = 0.00002; // 4 bubbles a repaint
    b.exp().sim_dt = 0.1;  // steps of a tenth of a second
    b.painter.draw_rq();
    EXPECT_DOUBLE_EQ(r.buble_acc, 0.0) << "stopped: nothing offered";
    EXPECT_EQ(r.rq_buble->count(), 0);
    b.exp().run_state = kRunning;
    for (int k = 0; k < 3; ++k)
        b.painter.draw_rq();
    EXPECT_EQ(r.rq_buble->count(), 10) << "a batch every third call, of up to ten of the bubbles owed so far";
    EXPECT_DOUBLE_EQ(r.buble_acc, 2.0) << "the rest still owed";
    r.qiti_new = 0;
    for (int k = 0; k < 3; ++k)
        b.painter.draw_rq();
    EXPECT_DOUBLE_EQ(r.buble_acc, 0.0) << "let out in the next batch";
}

// Once the gas has formed, what it still owes rises at 150 bubbles a second
// of the run, however short the steps: a burst fizzes as long in
// the program, whose steps come every few milliseconds, as in a test's
// steps of 20 ms.
TEST_F(VesselPainterTest, ABurstOfGasRisesAtItsOwnPaceHoweverShortTheSteps)
{
    b.exp().run_state = kRunning;
    for (const double dt : {0.02, 0.005}) {
        SCOPED_TRACE(dt);
        const int v = Dark(RQ_SB, 100, 100, 40, 50, 50, dt > 0.01 ? 100 : 300);
        RONGQI& r = b.rq(v);
        make_rq_particles(r, 40, 50, kBlack);
        b.exp().sim_dt = dt;
        r.qiti_new = 0.0015; // 300 bubbles owed at once
        b.painter.draw_rq();
        r.qiti_new = 0;
        double t = dt;
        for (; r.buble_acc >= 1.0 && t < 10; t += dt)
            b.painter.draw_rq();
        EXPECT_NEAR(t, 1.9, 0.2) << "the burst fizzes for about two seconds";
    }
}

// While gas forms, its bubbles follow how fast it forms, however short the
// steps: at steps of 20 ms as of 5 ms, zinc's hydrogen in hydrochloric
// acid (3e-4 mol a second) shows at least three times the bubbles of its
// hydrogen in acetic acid (3e-5), and a gas that forms slowly (1e-6) still
// shows bubbles.
TEST_F(VesselPainterTest, BubblesFollowHowFastTheGasFormsHoweverShortTheSteps)
{
    for (const double dt : {0.02, 0.005}) {
        SCOPED_TRACE(dt);
        // The bubbles in the liquid, on average over two seconds of steps
        // after the first second.
        auto shown = [&](double mol_per_second) {
            Bench bench;
            const int v = bench.Vessel(RQ_SB, 100, 100, 100, 50);
            RONGQI& r = bench.rq(v);
            Equip(r, Filled(40, 50, kBlack), Filled(40, 50, kBlack));
            make_rq_particles(r, 40, 50, kBlack);
            bench.exp().run_state = kRunning;
            bench.exp().sim_dt = dt;
            Random::seed(3);
            double sum = 0;
            int pictures = 0;
            for (double t = 0; t < 3; t += dt) {
                r.qiti_new = mol_per_second * dt;
                bench.painter.draw_rq();
                if (t >= 1) {
                    sum += r.rq_buble->count();
                    ++pictures;
                }
            }
            return sum / pictures;
        };
        const double hydrochloric = shown(3e-4), acetic = shown(3e-5), slow = shown(1e-6);
        EXPECT_GE(hydrochloric, 3 * acetic);
        EXPECT_GT(acetic, 0);
        EXPECT_GT(slow, 0);
    }
}

// A step that shows no picture still feeds and moves the bubbles and grains
// (and stores the column): after the same steps they stand where a picture
// after every step would have left them.
TEST_F(VesselPainterTest, BetweenPicturesTheParticlesKeepTheirPace)
{
    auto run = [](bool picture_every_step) {
        auto bench = std::make_unique<Bench>();
        labkit::AddReagent(bench->lab.lib, labkit::Reagent("AgCl(固体)", 143, 5.0, 0, rgb(240, 240, 240)));
        const int v = bench->Vessel(RQ_SB, 100, 100, 100, 50);
        RONGQI& r = bench->rq(v);
        Equip(r, Filled(40, 50, kBlack), Filled(40, 50, kBlack));
        make_rq_particles(r, 40, 50, kBlack);
        const size_t k = static_cast<size_t>(append_rq_yp(r, "AgCl(固体)"));
        bench->exp().run_state = kRunning;
        Random::seed(7);
        for (int step = 0; step < 12; ++step) {
            r.qiti_new = 0.00002;
            r.guti_new[k] += 0.0001;
            r.liquid_h = 0;
            if (picture_every_step || step == 11)
                bench->painter.draw_rq();
            else
                bench->painter.keep_up();
            EXPECT_GT(r.liquid_h, 20.0) << "the column is stored in every step";
        }
        return bench;
    };
    const auto drawn = run(true), kept = run(false);
    const RONGQI &a = drawn->rq(0), &b = kept->rq(0);
    ASSERT_GT(a.rq_buble->count(), 0);
    ASSERT_GT(a.rq_deposit->count(), 0);
    ASSERT_EQ(a.rq_buble->count(), b.rq_buble->count());
    for (int i = 0; i < a.rq_buble->count(); ++i) {
        EXPECT_EQ(a.rq_buble->bubles()[static_cast<size_t>(i)].x, b.rq_buble->bubles()[static_cast<size_t>(i)].x);
        EXPECT_EQ(a.rq_buble->bubles()[static_cast<size_t>(i)].y, b.rq_buble->bubles()[static_cast<size_t>(i)].y);
    }
    ASSERT_EQ(a.rq_deposit->count(), b.rq_deposit->count());
    for (int i = 0; i < a.rq_deposit->count(); ++i) {
        EXPECT_EQ(a.rq_deposit->grains()[static_cast<size_t>(i)].x, b.rq_deposit->grains()[static_cast<size_t>(i)].x);
        EXPECT_EQ(a.rq_deposit->grains()[static_cast<size_t>(i)].y, b.rq_deposit->grains()[static_cast<size_t>(i)].y);
    }
}

// The run loop steps every few milliseconds and paints a picture only now
// and then, when something drawn changed or moves by itself; the steps in
// between move the bubbles. A bubble that reaches the surface between two
// pictures must still leave the picture: a test tube fizzing once shows no
// bubble a while later.
TEST_F(VesselPainterTest, ABubbleThatReachesTheSurfaceBetweenPicturesLeavesThePicture)
{
    const int v = Dark(RQ_SG, 0, 20, 20, 100, 10);
    RONGQI& r = b.rq(v);
    make_rq_particles(r, 20, 100, kBlack);
    b.exp().run_state = kRunning;
    b.exp().sim_dt = 0.005;
    // The pixels of the tube's picture in the dark grey that black bubbles
    // are drawn in.
    auto dark_pixels = [&] {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 20; ++x)
                n += Pic(v, x, y) == rgb(30, 30, 30);
        return n;
    };
    Random::seed(3);
    uint64_t shown = 0;
    int most = 0;
    for (int step = 0; step < 4000; ++step) { // 20 s, gas in the first tenth of a second
        r.qiti_new = step < 20 ? 0.000005 : 0.0;
        if (step % 3 == 0 && (bench_animates(b.lab) || drawn_state_digest(b.lab, {}) != shown)) {
            shown = drawn_state_digest(b.lab, {});
            b.painter.redraw();
            most = std::max(most, dark_pixels());
        } else {
            b.painter.keep_up();
        }
    }
    ASSERT_GT(most, 0) << "the bubbles were seen";
    EXPECT_EQ(r.rq_buble->count(), 0);
    EXPECT_EQ(dark_pixels(), 0) << "none stays on the picture";
    EXPECT_FALSE(bench_animates(b.lab)) << "and then the picture rests";
}

TEST_F(VesselPainterTest, TheFrameScalesWithTheZoomAndTheHandleBoxesDoNot)
{
    b.exp().zoom = 1.5;
    const int burette = Dark(RQ_SSDDG, 0, 50, 100, 60, 0, 150, 150);
    b.exp().sel_kind = RQ_SSDDG;
    b.exp().sel_index = burette;
    const Bitmap& c = b.canvas;
    const TColor handle = rgb(0, 50, 200);
    const int L = 150 + 50, B = 150 + 30;
    for (int state : {kStopped, kPaused, kRunning}) {
        b.exp().run_state = state;
        b.canvas.fill(kWhite);
        b.painter.draw_rq();
        EXPECT_EQ(c.pixel(150 - 77, 150), rgb(255, 0, 0));
        EXPECT_EQ(c.pixel(150 + 76, 106), rgb(255, 0, 0)); // above the boxes' captions
        EXPECT_NE(c.pixel(150 + 77, 106), rgb(255, 0, 0));
        EXPECT_EQ(c.pixel(150, 150 - 47), rgb(255, 0, 0));
        EXPECT_EQ(c.pixel(150, 150 + 46), rgb(255, 0, 0));
        EXPECT_EQ(c.pixel(L + 10, B - 60) == handle, state == kRunning) << state;
    }
    // The open tap fills the first box; the boxes are 35 x 20 at any zoom.
    EXPECT_EQ(c.pixel(L + 27, B - 60), rgb(200, 255, 200));
    EXPECT_EQ(c.pixel(L + 44, B - 60), handle);
    EXPECT_NE(c.pixel(L + 47, B - 60), handle);
}

} // namespace
} // namespace tesmora
