// Bubbles drawn into a vessel's picture, and the precipitate's two layers.
#include "lab/draw/ParticleDraw.h"
#include "lab/draw/RqDrawing.h"
#include "lab/draw/DrawKit.h"
#include "lab/sim/Random.h"

namespace tesmora::lab {
namespace {

using namespace tesmora::drawkit;

// One bubble of the given size at (x, y) in a 40 x 90 picture.
TBuble OneBuble(TColor colour, int size, float x, float y)
{
    ScriptedRandom script{0};
    ScopedRandom use(script);
    TBuble b(LabRect{0, 0, 40, 90}, colour);
    for (int i = 0; i < 3; ++i)
        b.add_buble(10, 40, 5, 1, 1, 3, 0, 0, 0);
    Buble& u = b.bubles()[0];
    u.size = size;
    u.x = x;
    u.y = y;
    return b;
}

TEST(BubleDrawing, DotsAndRingsInTheBubbleColourLightened)
{
    Bitmap pic = Filled(40, 90, rgb(150, 200, 250));
    draw_buble(OneBuble(kBlack, 1, 20.7f, 30.2f), pic.canvas());
    EXPECT_EQ(pic.pixel(20, 30), rgb(30, 30, 30));
    EXPECT_EQ(Count(pic, rgb(30, 30, 30)), 1);

    Bitmap pasted = Filled(40, 90, rgb(150, 200, 250));
    draw_buble(OneBuble(rgb(100, 100, 100), 2, 20, 30), pasted.canvas());
    EXPECT_GT(Count(pasted, rgb(130, 130, 130)), 4);
    EXPECT_EQ(pasted.pixel(20, 30), kWhite) << Map(pasted); // the white inside of the ring

    // A size-4 bubble keeps the bubble colour itself; dead bubbles and those
    // far outside are not drawn.
    Bitmap big = Filled(40, 90, rgb(150, 200, 250));
    TBuble four = OneBuble(rgb(100, 0, 0), 4, 20, 30);
    draw_buble(four, big.canvas());
    EXPECT_GT(Count(big, rgb(100, 0, 0)), 6);
    Bitmap none = Filled(40, 90, rgb(150, 200, 250));
    four.bubles()[0].life = -1;
    draw_buble(four, none.canvas());
    four.bubles()[0].life = 1;
    four.bubles()[0].x = -4;
    draw_buble(four, none.canvas());
    EXPECT_EQ(Count(none, rgb(150, 200, 250)), 40 * 90);
}

struct DepositFixture {
    TDeposit d{LabRect{0, 0, 20, 30}};
    DepositLayers layers;
    Bitmap picture = Filled(20, 30, kWhite);

    DepositFixture() { layers.reset(d); }
    // One repaint of the vessel painter with the liquid column from row 10.
    void repaint(TColor liquid, int run_state)
    {
        layers.set_color(d, liquid, run_state);
        layers.set_rect(d, {0, 10, 20, 30}, run_state);
        layers.draw_grains(d, picture.canvas(), run_state);
    }
};

TEST(DepositLayers, ResizeWithTheColumnAndShowThePlainLiquidWhileStopped)
{
    DepositFixture f;
    EXPECT_EQ(f.layers.a.width(), 20);
    EXPECT_EQ(f.layers.b.pixel(5, 5), kBlack); // a new deposit's layers are black
    const TColor water = rgb(200, 225, 255);
    f.repaint(water, kStopped);
    EXPECT_EQ(f.layers.b.height(), 20);
    EXPECT_EQ(Count(f.layers.b, water), 20 * 20);
    EXPECT_EQ(InkBox(f.picture), (LabRect{0, 10, 20, 30}));
    EXPECT_EQ(f.picture.pixel(3, 12), water);

    // Running, a taller column keeps B's pixels and gives the new rows S.
    f.layers.b.set_pixel(3, 3, rgb(1, 2, 3));
    f.layers.set_color(f.d, water, kRunning);
    f.layers.set_rect(f.d, {0, 5, 20, 30}, kRunning);
    EXPECT_EQ(f.layers.b.height(), 25);
    EXPECT_EQ(f.layers.b.pixel(3, 3), rgb(1, 2, 3));
    EXPECT_EQ(f.layers.b.pixel(3, 24), water);
}

TEST(DepositLayers, AGrainColoursTheSettledLayerTwoPercentPerRepaintWhileRunning)
{
    const TColor liquid = rgb(200, 200, 200), grain = rgb(0, 0, 100);
    for (int run_state : {kRunning, kStopped}) {
        ScriptedRandom script{0};
        ScopedRandom use(script);
        DepositFixture f;
        f.repaint(liquid, kStopped);
        float one = 1.0f;
        f.d.add_grains(&grain, &one, 1, 10, 8);
        f.d.grains()[0].size = 1; // a small grain: A shows it around (10, 8)
        f.repaint(liquid, run_state);
        const TColor centre = f.layers.b.pixel(10, 8);
        if (run_state == kRunning) {
            // 2 % of the mean of the eight neighbours in A, which are the grain's.
            EXPECT_EQ(centre, rgb(198, 198, 199)); // 98 % of S, 2 % of (125, 125, 162)
        } else {
            EXPECT_EQ(centre, rgb(125, 125, 162)); // three of the eight neighbours are the grain's
        }
        EXPECT_EQ(f.layers.b.pixel(2, 2), liquid);
        EXPECT_EQ(f.picture.pixel(10, 18), centre); // B is drawn at the column's top
    }
}

TEST(DepositLayers, FollowTheLiquidColourAndPullBackWhenTheSolidDissolves)
{
    DepositFixture f;
    const TColor old_liquid = rgb(200, 225, 255), new_liquid = rgb(255, 180, 200);
    f.repaint(old_liquid, kStopped);
    f.layers.b.set_pixel(4, 4, rgb(90, 90, 90)); // a grain's trace
    f.repaint(new_liquid, kRunning);
    EXPECT_EQ(f.layers.b.pixel(6, 6), new_liquid); // the old liquid colour follows at once
    EXPECT_EQ(f.layers.b.pixel(4, 4), rgb(90, 90, 90));

    // Almost all dissolved: inside a one-pixel border B becomes S plus one
    // in each channel below 255.
    f.layers.blend_settled(f.d, 0.0);
    EXPECT_EQ(f.layers.b.pixel(4, 4), rgb(255, 181, 201));
    EXPECT_EQ(f.layers.b.pixel(0, 0), old_liquid); // the border is left alone
    f.layers.blend_settled(f.d, 1.0);
    EXPECT_EQ(f.layers.b.pixel(4, 4), rgb(255, 182, 202));
}

TEST(RqDrawing, OpenVesselsGetParticlesAndLayersInTheirHandle)
{
    RONGQI beaker;
    beaker.kind = RQ_SB;
    make_rq_particles(beaker, 46, 60, kBlack);
    ASSERT_TRUE(beaker.rq_buble);
    ASSERT_TRUE(beaker.rq_deposit);
    EXPECT_EQ(beaker.rq_buble->width(), 46);
    ASSERT_NE(rq_drawing(beaker), nullptr);
    EXPECT_EQ(rq_drawing(beaker)->deposit.b.height(), 60);
    RqDrawing* handle = rq_drawing(beaker);
    RONGQI moved = std::move(beaker);
    EXPECT_EQ(rq_drawing(moved), handle);
    EXPECT_EQ(&ensure_rq_drawing(moved), handle);

    RONGQI stand;
    stand.kind = RQ_TIEJT;
    make_rq_particles(stand, 40, 200, kBlack);
    EXPECT_FALSE(stand.rq_buble);
    EXPECT_EQ(rq_drawing(stand), nullptr);
}

TEST(Particles, KeptAsPictures)
{
    // A beaker-like column of liquid with a precipitate forming and bubbles
    // rising, painted in the vessel painter's order: four moments side by side.
    Random::seed(7);
    const int W = 46, H = 60, liquid_h = 40;
    TDeposit d(LabRect{0, 0, W, H});
    DepositLayers layers;
    layers.reset(d);
    TBuble bubles(LabRect{0, 0, W, H}, kBlack);
    const TColor water = rgb(200, 225, 255), blue = rgb(40, 90, 220);
    Bitmap sheet = Filled(4 * (W + 10) * 1, H + 10, kWhite);
    Bitmap before = Filled(W, H, kWhite);
    layers.set_color(d, water, kStopped); // the repaint before the run starts
    layers.set_rect(d, {0, H - liquid_h, W, H}, kStopped);
    layers.draw_grains(d, before.canvas(), kStopped);
    int frame = 0;
    for (int step = 1; step <= 120; ++step) {
        Bitmap pic = Filled(W, H, kWhite);
        Canvas& c = pic.canvas();
        c.brush.color = water;
        c.pen.color = rgb(171, 192, 218);
        c.rectangle(0, H - liquid_h, W, H);
        layers.set_color(d, water, kRunning);
        layers.set_rect(d, {0, H - liquid_h, W, H}, kRunning);
        if (step % 10 == 1 && step < 60) {
            float amount = 40;
            d.add_grains(&blue, &amount, 1, W / 3 + Random::below(W / 2),
                         static_cast<int>(Random::below(liquid_h / 3) + liquid_h / 3.0));
        }
        d.move_grains();
        layers.draw_grains(d, c, kRunning);
        bubles.set_surface(H - liquid_h - 5);
        bubles.add_buble(10, W, 5, 3, 1, 3, 0, 0, 0);
        bubles.move_buble();
        draw_buble(bubles, c);
        if (step == 10 || step == 40 || step == 80 || step == 120)
            sheet.canvas().draw(5 + (W + 10) * frame++, 5, pic);
    }
    EXPECT_EQ(frame, 4);
    Keep(sheet, "bubbles_and_precipitate", 4);
}

} // namespace
} // namespace tesmora::lab
