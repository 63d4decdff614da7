// Bubbles and precipitate grains: emission, motion and colour mixing, with
// scripted random numbers at either end of each range.
#include <cmath>

#include <gtest/gtest.h>

#include "lab/sim/Clock.h"
#include "lab/sim/Particles.h"
#include "lab/sim/Random.h"

namespace tesmora::lab {
namespace {

constexpr int kTop = Random::kTop;
constexpr double kDeg = 3.14159266 / 180;

TEST(RandomAndClock, RangesScriptsAndFakeTime)
{
    EXPECT_EQ(Random::below(0), 0);
    for (int i = 0; i < 200; ++i) {
        int v = Random::below(-3);
        EXPECT_TRUE(v >= 0 && v <= 2);
    }
    {
        ScriptedRandom script{0, kTop, 7};
        ScopedRandom use(script);
        EXPECT_EQ(Random::below(5), 0);
        EXPECT_EQ(Random::below(-5), 4);
        EXPECT_EQ(Random::below(100), 7);
        EXPECT_EQ(Random::below(3), 2); // the last value repeats, cut into the range
        EXPECT_EQ(Random::below(0), 0);
        EXPECT_EQ(script.asked, (std::vector<int>{5, 5, 100, 3}));
    }
    int64_t t0 = Clock::now_ms();
    EXPECT_GE(t0, 0);
    FakeClock fake(1000);
    {
        ScopedClock use(fake);
        EXPECT_EQ(Clock::now_ms(), 1000);
        fake.advance(51);
        EXPECT_EQ(Clock::now_ms(), 1051);
    }
    EXPECT_GE(Clock::now_ms(), t0);
}

// A vessel picture of 40 x 90.
TBuble Vessel(TColor c = kBlack)
{
    TBuble b(LabRect{0, 0, 40, 90}, c);
    b.set_surface(0);
    return b;
}

TEST(BubleEmission, EveryThirdCallEmitsFromTheBottomOrAPoint)
{
    ScriptedRandom low{0};
    ScopedRandom use(low);
    TBuble b = Vessel();
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(b.add_buble(10, 40, 5, 5, 1, 3, 0, 0, 0), call == 3 ? 5 : 0) << "the bubbles emitted";
        EXPECT_EQ(b.count(), call == 3 ? 5 : 0);
    }
    // A gas source and an immersed tube end call in turn: the third call
    // (the bottom) emits, then the sixth (the tube end).
    TBuble two = Vessel();
    for (int call = 1; call <= 6; ++call) {
        bool bottom = call % 2 == 1;
        two.add_buble(bottom ? 10 : 0, bottom ? 40 : 0, bottom ? 5 : 0, 1, 1, 3, bottom ? 0 : 20, bottom ? 0 : 50, 0);
    }
    ASSERT_EQ(two.count(), 2);
    EXPECT_FALSE(two.bubles()[0].from_point);
    EXPECT_TRUE(two.bubles()[1].from_point);
    EXPECT_EQ(two.source_x(), 20);
    // A negative count is one bubble; at 400 the rest of a batch is dropped.
    TBuble full = Vessel();
    for (int i = 0; i < 3; ++i)
        full.add_buble(10, 40, 5, -7, 1, 3, 0, 0, 0);
    EXPECT_EQ(full.count(), 1);
    int emitted = 0;
    for (int i = 0; i < 3; ++i)
        emitted += full.add_buble(10, 40, 5, 1000, 1, 3, 0, 0, 0);
    EXPECT_EQ(full.count(), 400);
    EXPECT_EQ(emitted, 399);
}

TEST(BubleEmission, RangesAtBothEnds)
{
    struct Case {
        int script;
        float x, angle_deg, wobble_deg;
        int size;
    };
    // From the bottom of a 40 x 90 picture with margins of 10: x in
    // 10 .. W - 11, y = H - 5;
    // angle 80 .. 100 degrees, wobble 358 .. 362, size 1 or 2, speed 1.
    for (const Case& c : {Case{0, 10, 80, 358, 1}, Case{kTop, 29, 100, 362, 2}}) {
        ScriptedRandom script{c.script};
        ScopedRandom use(script);
        TBuble b = Vessel();
        for (int i = 0; i < 3; ++i)
            b.add_buble(10, 40, 5, 1, 1, 3, 0, 0, 0);
        ASSERT_EQ(b.count(), 1);
        const Buble& u = b.bubles()[0];
        EXPECT_EQ(u.x, c.x);
        EXPECT_EQ(u.y, 85);
        EXPECT_NEAR(u.angle, c.angle_deg * kDeg, 1e-6);
        EXPECT_NEAR(u.wobble, c.wobble_deg * kDeg, 1e-6);
        EXPECT_EQ(u.size, c.size);
        EXPECT_EQ(u.speed, 1.0f);
        EXPECT_EQ(u.life, 1.0f);
        EXPECT_EQ(u.color, kBlack);
    }
    // A test tube 16 wide with margins of 4 at either side: x in 4 .. 11.
    for (const auto& [script, x] : {std::pair{0, 4.0f}, std::pair{kTop, 11.0f}}) {
        ScriptedRandom s{script};
        ScopedRandom use(s);
        TBuble tube(LabRect{0, 0, 16, 96}, kBlack);
        for (int i = 0; i < 3; ++i)
            tube.add_buble(4, 16, 5, 1, 1, 3, 0, 0, 0);
        ASSERT_EQ(tube.count(), 1);
        EXPECT_EQ(tube.bubles()[0].x, x);
    }
    // From a point the position jitters by one pixel either way; the largest
    // size 4 gives sizes 1 to 4; s <= 0 gives size 1 and speed 1 + random(v - 5).
    ScriptedRandom top{kTop};
    ScopedRandom use(top);
    TBuble b = Vessel();
    for (int i = 0; i < 3; ++i)
        b.add_buble(0, 0, 0, 1, 8, 9, 20, 50, 0);
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.bubles()[0].x, 20); // 20 + 1 - 1
    EXPECT_EQ(b.bubles()[0].size, 4);
    EXPECT_EQ(b.bubles()[0].speed, 2.0f);
    for (int i = 0; i < 3; ++i)
        b.add_buble(0, 0, 0, 1, 8, 0, 20, 50, 0);
    EXPECT_EQ(b.bubles()[1].size, 1);
    EXPECT_EQ(b.bubles()[1].speed, 3.0f); // 1 + (8 - 5 - 1)
}

TEST(BubleMotion, RiseSinkBounceAndSurface)
{
    ScriptedRandom script{0};
    ScopedRandom use(script);

    // From the mouth's row a bubble sinks to 12 below it, then rises; one
    // starting a row above the mouth rises at once.
    TBuble b = Vessel();
    for (int i = 0; i < 3; ++i)
        b.add_buble(0, 0, 0, 1, 1, 3, 20, 50, 0);
    script.script({0, 1}); // the next bubble: y jitter +0 - 1
    for (int i = 0; i < 2; ++i)
        b.add_buble(0, 0, 0, 1, 1, 3, 20, 50, 0);
    script.script({0, 0, 0, 1, 0}); // x +0 - 0, y +0 - 1
    b.add_buble(0, 0, 0, 1, 1, 3, 20, 50, 0);
    ASSERT_EQ(b.count(), 2);
    EXPECT_EQ(b.bubles()[1].y, 49);
    script.script({0});
    float deepest = 50;
    for (int step = 0; step < 14; ++step) {
        b.move_buble();
        deepest = std::max(deepest, b.bubles()[0].y);
    }
    EXPECT_EQ(deepest, 62);
    EXPECT_LT(b.bubles()[0].y, 62);
    EXPECT_EQ(b.bubles()[1].y, 49 - 14);

    // A bubble at x = 0 drifting left (100 degrees) turns to 80 degrees.
    TBuble edge = Vessel();
    script.script({kTop});
    for (int i = 0; i < 3; ++i)
        edge.add_buble(0, 0, 0, 1, 1, 3, 0, 0, 0);
    edge.bubles()[0].x = 0;
    edge.bubles()[0].size = 1;
    script.script({0});
    edge.move_buble();
    EXPECT_NEAR(edge.bubles()[0].angle, 80 * kDeg, 1e-6);

    // Within 5 rows below the surface a bubble dies, and goes at the next step.
    edge.set_surface(70);
    edge.bubles()[0].y = 76;
    edge.move_buble();
    EXPECT_EQ(edge.bubles()[0].life, -1.0f);
    edge.move_buble();
    EXPECT_EQ(edge.count(), 0);
}

TEST(BubleMotion, ASinkingBubbleRisesOnceTheSourceMovesToTheBottom)
{
    ScriptedRandom script{0};
    ScopedRandom use(script);
    TBuble b = Vessel();
    for (int i = 0; i < 3; ++i)
        b.add_buble(0, 0, 0, 1, 1, 3, 20, 10, 0);
    for (int step = 0; step < 3; ++step)
        b.move_buble(); // sinking: y 13
    EXPECT_EQ(b.bubles()[0].y, 13);
    b.add_buble(10, 40, 5, 1, 1, 3, 0, 0, 0); // a bottom call: source (0, 0), nothing emitted
    b.move_buble();
    EXPECT_EQ(b.bubles()[0].y, 12);
    EXPECT_FALSE(b.bubles()[0].from_point);
}

TDeposit Layer70x100()
{
    TDeposit d(LabRect{0, 0, 70, 100});
    return d;
}

TEST(DepositGrains, BatchesCountsAndTheTableLimit)
{
    ScriptedRandom script{0};
    ScopedRandom use(script);
    const TColor c = rgb(200, 100, 50);
    TDeposit d = Layer70x100();
    float two = 2.0f, short_of_one = 0.8f;
    d.add_grains(&c, &short_of_one, 1, 10, 10);
    EXPECT_EQ(d.count(), 0);
    d.add_grains(&c, &two, 1, 10, 10);
    EXPECT_EQ(d.count(), 2);

    // A batch comes in whole below 2000 grains, and not at all from 2000.
    float batch = 1997.0f;
    d.add_grains(&c, &batch, 1, 10, 10);
    EXPECT_EQ(d.count(), 1999);
    float five_hundred = 500.0f;
    d.add_grains(&c, &five_hundred, 1, 10, 10);
    EXPECT_EQ(d.count(), 2499);
    TDeposit at_limit = Layer70x100();
    float n2000 = 2000.0f;
    at_limit.add_grains(&c, &n2000, 1, 0, 0);
    at_limit.add_grains(&c, &five_hundred, 1, 0, 0);
    EXPECT_EQ(at_limit.count(), 2000);

    // A huge amount fills the table and no more.
    TDeposit huge = Layer70x100();
    float lots = 1e30f;
    huge.add_grains(&c, &lots, 1, 5, 5);
    EXPECT_EQ(huge.count(), 4000);
    float nan = std::nanf(""), negative = -5.0f;
    TDeposit odd = Layer70x100();
    odd.add_grains(&c, &nan, 1, 0, 0);
    odd.add_grains(&c, &negative, 1, 0, 0);
    EXPECT_EQ(odd.count(), 0);
    huge.clear_grains();
    EXPECT_EQ(huge.count(), 0);
}

TEST(DepositGrains, RangesAtBothEndsAndThePalette)
{
    struct Case {
        int script;
        float speed, angle_deg, turn, fade;
    };
    const TColor c = rgb(1, 2, 3);
    float one = 1.0f;
    for (const Case& k : {Case{0, 1.1f / 3, -70, -0.025f, 0.01f},
                          Case{kTop, 1.35f / 3, -190, -0.075f, 0.01f + 0.0015625f * 2}}) {
        ScriptedRandom script{k.script};
        ScopedRandom use(script);
        TDeposit d = Layer70x100();
        d.add_grains(&c, &one, 1, 12, 34);
        ASSERT_EQ(d.count(), 1);
        const Grain& g = d.grains()[0];
        EXPECT_EQ(g.x, 12);
        EXPECT_EQ(g.y, 34);
        EXPECT_NEAR(g.speed, k.speed, 1e-6);
        EXPECT_NEAR(g.angle, k.angle_deg * kDeg, 1e-6);
        EXPECT_NEAR(g.turn, k.turn, 1e-7);
        EXPECT_NEAR(g.fade, k.fade, 1e-7);
        EXPECT_EQ(g.life, 0.35f);
        EXPECT_EQ(g.size, 6.0f);
        EXPECT_EQ(g.color, c);
        EXPECT_EQ(script.asked, (std::vector<int>{2, 5, 3, 2, 2, 2, 2, 100}));
    }
    // Two species 1 : 2 fill 33 and 66 slots; the slot left over takes the
    // last species' colour.
    const TColor two[2] = {rgb(255, 0, 0), rgb(0, 0, 255)};
    const float amounts[2] = {1.0f, 2.0f};
    for (auto [slot, colour] : {std::pair{32, two[0]}, {33, two[1]}, {99, two[1]}}) {
        ScriptedRandom script{0, 0, 0, 0, 0, 0, 0, slot};
        ScopedRandom use(script);
        TDeposit d = Layer70x100();
        d.add_grains(two, amounts, 2, 0, 0);
        EXPECT_EQ(d.count(), 3);
        EXPECT_EQ(d.grains()[0].color, colour) << slot;
    }
}

TEST(DepositGrains, MotionBouncesFadesAndTurnsTowardsTheLiquid)
{
    ScriptedRandom script{0};
    ScopedRandom use(script);
    TDeposit d = Layer70x100();
    d.set_color(rgb(100, 150, 50));
    const TColor c = rgb(200, 100, 50);
    float one = 1.0f;
    d.add_grains(&c, &one, 1, 30, 30);
    d.move_grains();
    const Grain& g = d.grains()[0];
    EXPECT_EQ(g.color, rgb(199, 100, 50));
    EXPECT_NEAR(g.size, 6.2f, 1e-6);
    EXPECT_NEAR(g.life, 0.34f, 1e-6);
    // Moving at -70 degrees: right and down.
    EXPECT_GT(g.x, 30);
    EXPECT_GT(g.y, 30);

    // A grain moving left at -190 degrees that reaches x < 1 turns to 370.
    script.script({kTop});
    TDeposit left = Layer70x100();
    left.add_grains(&c, &one, 1, 1, 50);
    script.script({0});
    Grain& lg = left.grains()[0];
    lg.turn = 0;
    left.move_grains();
    EXPECT_LT(lg.x, 1);
    EXPECT_NEAR(lg.angle, 370 * kDeg, 1e-5);

    // The downward jitter at its top: 4 / 13 of a pixel.
    TDeposit still = Layer70x100();
    still.add_grains(&c, &one, 1, 30, 30);
    still.grains()[0].speed = 0;
    script.script({kTop});
    still.move_grains();
    EXPECT_NEAR(still.grains()[0].y, 30 + 4 / 13.0, 1e-5);

    // A grain whose life runs out goes at the next step.
    still.grains()[0].life = 0.001f;
    still.move_grains();
    EXPECT_EQ(still.count(), 1);
    still.move_grains();
    EXPECT_EQ(still.count(), 0);
}

TEST(MixColor, EveryPairOfChannelValues)
{
    for (int d = 0; d < 256; ++d)
        for (int s = 0; s < 256; ++s) {
            const int expected = static_cast<int>(d * static_cast<double>(0.98f) + s * static_cast<double>(0.02f));
            TColor dc = rgb(d, s, d), sc = rgb(s, s, d);
            mix_color(dc, sc, kRunning);
            ASSERT_EQ(color_r(dc), expected) << d << " " << s;
            ASSERT_EQ(color_g(dc), s); // a channel equal to the source's keeps its value
            ASSERT_EQ(color_b(dc), d);
            ASSERT_GE(expected, std::min(d, s) - 0);
            ASSERT_LE(expected, std::max(d, s));
            Pixel dp = make_pixel(d, s, d), sp = make_pixel(s, s, d);
            mix_color(dp, sp, kPaused);
            ASSERT_EQ(dp, make_pixel(expected, s, d));
            mix_color(dp, sp, kStopped);
            ASSERT_EQ(dp, sp);
        }
}

// Several repaints' mixing in one is that of as many calls of mix_color.
TEST(MixColor, SeveralStepsInOne)
{
    for (int d = 0; d < 256; d += 5)
        for (int s = 0; s < 256; s += 7) {
            Pixel one = make_pixel(d, s, 255 - d), once = one;
            mix_color_steps(one, make_pixel(s, d, s), kRunning, 1);
            mix_color(once, make_pixel(s, d, s), kRunning);
            ASSERT_EQ(one, once);
            for (const int steps : {3, 10}) {
                Pixel many = make_pixel(d, s, 255 - d), each = many;
                mix_color_steps(many, make_pixel(s, d, s), kRunning, steps);
                for (int k = 0; k < steps; ++k)
                    mix_color(each, make_pixel(s, d, s), kRunning);
                ASSERT_EQ(many, each) << d << " " << s << " " << steps;
            }
            Pixel stopped = make_pixel(d, s, d);
            mix_color_steps(stopped, make_pixel(s, s, s), kStopped, 4);
            ASSERT_EQ(stopped, make_pixel(s, s, s));
        }
}

} // namespace
} // namespace tesmora::lab
