// The lamp flame: colours, flicker, outline tables and shapes.
#include <set>

#include "lab/draw/Flame.h"
#include "lab/draw/DrawKit.h"
#include "lab/sim/Clock.h"
#include "lab/sim/Random.h"

namespace tesmora::lab {
namespace {

using namespace tesmora::drawkit;

// The lamp painter's colours and intensity.
constexpr TColor kCore = rgb(255, 100, 100), kMiddle = rgb(250, 250, 100), kOuter = rgb(200, 200, 255);
constexpr double kIntensity = 0.5;

// The flicker goes in by reference because drawing stores the jitter and its change time there;
// calls that get the same object share one set of tips.
void Flame(Canvas& c, LabRect box, int shape, FlameFlicker& flicker)
{
    draw_jiujd_body(box, kCore, kMiddle, kOuter, kWhite, c, kIntensity, shape, flicker);
}

// Pixels that are not white, as a set of points relative to (dx, dy).
std::set<std::pair<int, int>> Shape(const Bitmap& b, int dx = 0, int dy = 0)
{
    // The colour itself is dropped, so flames with different fills but the same outline give equal
    // sets.
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != kWhite)
                s.insert({x - dx, y - dy});
    return s;
}

TEST(LampFlame, FillColoursForBothColourSteps)
{
    struct Case {
        int step;
        TColor outer, middle, core;
    };
    // The fills build on one another from the outside in. For step 0 the outer red goes half way
    // from 200 to white's 255 and truncates to 227; the middle is the mean of its own colour and
    // the outer fill, (250 + 227) / 2 = 238; the core is the mean of its own and the middle fill,
    // (255 + 238) / 2 = 246. For the top step the outer red goes 0.6 of the way, 200 + 33 = 233,
    // and the two inner fills follow from that.
    for (const Case& k : {Case{0, rgb(227, 227, 255), rgb(238, 238, 177), rgb(246, 169, 138)},
                          Case{Random::kTop, rgb(233, 233, 255), rgb(241, 241, 177), rgb(248, 170, 138)}}) {
        // The first scripted value picks the colour step and the second the jitter, and the script
        // must be in place before the flame is drawn.
        ScriptedRandom script{k.step, 0};
        ScopedRandom use(script);
        FakeClock clock(10);
        ScopedClock at(clock);
        Bitmap b(100, 200);
        FlameFlicker flicker;
        Flame(b.canvas(), {0, 0, 100, 200}, 1, flicker);
        EXPECT_EQ(b.pixel(45, 60), k.outer);  // above the middle zone
        EXPECT_EQ(b.pixel(47, 140), k.middle); // above the core
        EXPECT_EQ(b.pixel(49, 185), k.core);
        EXPECT_EQ(b.pixel(5, 5), kWhite);
        EXPECT_EQ(script.asked.front(), 2); // two colour steps at intensity 0.5
    }
}

// A jitter holds until more than 50 ms have passed since last_change_ms. The times here are 1000,
// where 3 is taken, 1050, where it is kept, and 1051, where it becomes 0.
TEST(LampFlame, TheTipsMoveAtMostEvery50MillisecondsAndLampsShareThem)
{
    ScriptedRandom script{0, 3}; // colour step 0, jitter 3
    ScopedRandom use(script);
    FakeClock clock(1000);
    ScopedClock at(clock);
    FlameFlicker flicker;

    // Two lamps of one repaint: the same outlines, the first one's jitter.
    Bitmap two(120, 60);
    Flame(two.canvas(), {10, 5, 46, 50}, 1, flicker);
    EXPECT_EQ(flicker.jitter, 3);
    EXPECT_EQ(flicker.last_change_ms, 1000);
    // With zeros scripted from here on, a second lamp that took its own jitter would get 0 instead
    // of 3, and its outline would differ from the first.
    script.script({0, 0});
    Flame(two.canvas(), {70, 5, 106, 50}, 1, flicker);
    std::set<std::pair<int, int>> left, right;
    // Both boxes are 36 x 45 and start 60 pixels apart, so column 60 separates the lamps, and
    // subtracting each box's left edge makes the two sets comparable.
    for (auto [x, y] : Shape(two))
        (x < 60 ? left : right).insert({x < 60 ? x - 10 : x - 70, y});
    EXPECT_EQ(left, right);

    // Within 50 ms the outlines stay where they were; after that they move.
    Bitmap first(60, 60), again(60, 60), later(60, 60);
    Flame(first.canvas(), {10, 5, 46, 50}, 1, flicker);
    clock.advance(50);
    Flame(again.canvas(), {10, 5, 46, 50}, 1, flicker);
    EXPECT_EQ(Shape(first), Shape(again));
    clock.advance(1);
    Flame(later.canvas(), {10, 5, 46, 50}, 1, flicker);
    EXPECT_EQ(flicker.jitter, 0);
    EXPECT_NE(Shape(first), Shape(later));
}

TEST(LampFlame, OutlineTablesKeepTheirLandmarks)
{
    struct Point {
        int i, x, y;
    };
    // Checks the listed points exactly, then the extent of the whole table, so points that are not
    // listed are still held within x0..x1 and y0..y1.
    auto expect = [](int shape, std::initializer_list<Point> points, int x0, int x1, int y0, int y1) {
        const FlamePoint* t = flame_outline(shape);
        for (const Point& p : points) {
            EXPECT_EQ(t[p.i].x, p.x) << "shape " << shape << " point " << p.i;
            EXPECT_EQ(t[p.i].y, p.y) << "shape " << shape << " point " << p.i;
        }
        // The minima start at 100 and the maxima at 0, which works for coordinates between 0 and
        // 100. The explicit int lets the fields have another integer type.
        int minx = 100, maxx = 0, miny = 100, maxy = 0;
        for (int i = 0; i < kFlamePoints; ++i) {
            minx = std::min<int>(minx, t[i].x);
            maxx = std::max<int>(maxx, t[i].x);
            miny = std::min<int>(miny, t[i].y);
            maxy = std::max<int>(maxy, t[i].y);
        }
        EXPECT_EQ(minx, x0) << shape;
        EXPECT_EQ(maxx, x1) << shape;
        EXPECT_EQ(miny, y0) << shape;
        EXPECT_EQ(maxy, y1) << shape;
        // Point 94 repeats point 0, which closes the outline.
        EXPECT_EQ(t[0].x, t[94].x);
        EXPECT_EQ(t[0].y, t[94].y);
    };
    expect(1, {{0, 42, 99}, {15, 29, 78}, {16, 29, 65}, {45, 45, 14}, {46, 45, 14}, {76, 61, 66}, {77, 61, 79},
               {93, 51, 99}, {94, 42, 99}},
           29, 61, 14, 99);
    expect(0, {{0, 35, 99}, {20, 25, 67}, {45, 10, 49}, {46, 79, 49}, {89, 57, 99}, {93, 57, 99}, {94, 35, 99}}, 10, 79,
           49, 99);
    expect(2, {{46, 79, 52}, {47, 78, 52}, {48, 77, 52}, {49, 77, 52}, {45, 10, 49}}, 10, 79, 49, 99);
    expect(3, {{21, 25, 54}, {25, 29, 43}, {26, 30, 54}, {35, 53, 58}, {36, 74, 36}, {39, 81, 30}, {40, 81, 37},
               {45, 81, 37}, {46, 75, 52}, {50, 75, 52}},
           25, 81, 30, 99);
    const FlamePoint* flat = flame_outline(0);
    const FlamePoint* tongues = flame_outline(3);
    // y grows downwards, so the largest y among points 26 to 35 is the bottom of the dip between
    // the tongues: 60, below the tips at 43 and 30.
    int notch = 0;
    for (int i = 0; i < kFlamePoints; ++i) {
        // Shape 3 may differ from shape 0 only in points 21 to 50; the base and lower sides must
        // match.
        if (i <= 20 || i >= 51) {
            EXPECT_EQ(tongues[i].x, flat[i].x) << i;
            EXPECT_EQ(tongues[i].y, flat[i].y) << i;
        }
        if (i >= 26 && i <= 35)
            notch = std::max<int>(notch, tongues[i].y);
    }
    EXPECT_EQ(notch, 60);
}

TEST(LampFlame, AnUnknownShapeDrawsTheFreeFlame)
{
    ScriptedRandom script{0};
    ScopedRandom use(script);
    // Each flame starts from its own fresh flicker state, so only the shape number differs between
    // the two drawings.
    FlameFlicker f1, f7;
    Bitmap free_flame(60, 60), seven(60, 60);
    Flame(free_flame.canvas(), {10, 5, 46, 50}, 1, f1);
    Flame(seven.canvas(), {10, 5, 46, 50}, 7, f7);
    EXPECT_EQ(Map(free_flame), Map(seven));
    // The ink may reach at most 6 pixels below the bottom of the box.
    EXPECT_EQ(InkBox(free_flame).bottom <= 50 + 6, true);
}

TEST(LampFlame, KeptAsAPicture)
{
    // The four shapes at the lamp's size at zoom 1 and 2, over a white bench.
    ScriptedRandom script{0, 2};
    ScopedRandom use(script);
    Bitmap b(330, 140);
    FlameFlicker flicker;
    // The upper boxes are 36 x 33 and the lower ones twice that, 72 x 66. A step of 80 leaves 8
    // pixels between the large ones, and the last ends at 316 of 330.
    for (int shape = 0; shape < 4; ++shape) {
        Flame(b.canvas(), {20 + 80 * shape, 10, 56 + 80 * shape, 43}, shape, flicker);
        Flame(b.canvas(), {4 + 80 * shape, 60, 76 + 80 * shape, 126}, shape, flicker);
    }
    Keep(b, "lamp_flames", 3);
}

} // namespace
} // namespace tesmora::lab
