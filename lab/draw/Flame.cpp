/*
 * Fills a flame from the outside in and then softens its edges. draw_jiujd_body scales the point
 * table picked by flame_outline to the box for the outer polygon and shrinks the free flame for
 * the two inside it. It mixes the three fill colours, takes the jitter from the caller's
 * FlameFlicker and lowers the moving points before anything is painted. soft_edge then draws lines
 * along each polygon over the fills. Point numbers tie the tables, the jitter ranges and the soft
 * edge halves together, so a table whose points are renumbered needs new ranges and halves too.
 */
#include "lab/draw/Flame.h"

#include <array>

#include <QPoint>

#include "lab/sim/Clock.h"
#include "lab/sim/Random.h"

namespace tesmora::lab {

namespace {

// The outlines run from a point on the bottom edge up the left flank, over
// the top and down the right flank; the last point repeats the first. The
// point numbers matter: the jitter and the two halves of the soft edges are
// given by them.
constexpr FlamePoint kFreeFlame[95] = {
    {42, 99}, {41, 99}, {39, 99}, {38, 98}, {37, 97}, {36, 96}, {34, 95}, {33, 94},
    {32, 92}, {31, 90}, {31, 88}, {30, 87}, {30, 84}, {29, 82}, {29, 80}, {29, 78},
    {29, 65}, {29, 63}, {29, 61}, {29, 60}, {29, 58}, {29, 56}, {30, 54}, {30, 53},
    {30, 51}, {31, 49}, {31, 47}, {31, 46}, {32, 44}, {32, 42}, {33, 40}, {33, 39},
    {34, 37}, {35, 35}, {35, 33}, {36, 32}, {37, 30}, {37, 28}, {38, 26}, {39, 25},
    {40, 23}, {41, 21}, {42, 19}, {43, 18}, {44, 16}, {45, 14}, {45, 14}, {46, 16},
    {47, 17}, {48, 19}, {49, 21}, {50, 23}, {51, 24}, {52, 26}, {52, 28}, {53, 30},
    {54, 31}, {55, 33}, {55, 35}, {56, 37}, {56, 38}, {57, 40}, {57, 42}, {58, 43},
    {58, 45}, {59, 47}, {59, 49}, {60, 50}, {60, 52}, {60, 54}, {60, 56}, {61, 57},
    {61, 59}, {61, 61}, {61, 63}, {61, 64}, {61, 66}, {61, 79}, {61, 81}, {61, 83},
    {61, 85}, {60, 87}, {60, 88}, {59, 90}, {59, 92}, {58, 93}, {57, 94}, {57, 96},
    {56, 97}, {55, 97}, {54, 98}, {53, 99}, {52, 99}, {51, 99}, {42, 99},
};
// Points 45 and 46, (10,49) and (79,49), are the ends of the flat top, so the edge between them
// spans 69 grid units.
constexpr FlamePoint kFlattenedFlame[95] = {
    {35, 99}, {34, 99}, {33, 99}, {33, 98}, {32, 97}, {31, 97}, {30, 96}, {30, 94},
    {29, 93}, {29, 91}, {28, 90}, {27, 88}, {27, 86}, {26, 84}, {26, 82}, {26, 79},
    {25, 77}, {25, 74}, {25, 72}, {25, 70}, {25, 67}, {25, 66}, {25, 65}, {24, 64},
    {24, 63}, {24, 61}, {23, 60}, {23, 59}, {23, 58}, {22, 57}, {22, 56}, {21, 56},
    {20, 55}, {20, 54}, {19, 53}, {18, 52}, {18, 52}, {17, 51}, {16, 51}, {15, 50},
    {15, 50}, {14, 50}, {13, 49}, {12, 49}, {11, 49}, {10, 49}, {79, 49}, {78, 50},
    {77, 52}, {76, 53}, {75, 54}, {75, 56}, {74, 57}, {73, 58}, {73, 59}, {72, 60},
    {72, 61}, {71, 62}, {71, 63}, {70, 64}, {70, 65}, {70, 65}, {69, 66}, {69, 66},
    {68, 67}, {68, 67}, {67, 67}, {67, 67}, {67, 69}, {67, 72}, {67, 74}, {67, 76},
    {66, 78}, {66, 80}, {66, 82}, {65, 84}, {65, 86}, {65, 88}, {64, 90}, {64, 91},
    {63, 93}, {62, 94}, {62, 95}, {61, 96}, {60, 97}, {60, 98}, {59, 98}, {58, 99},
    {58, 99}, {57, 99}, {57, 99}, {57, 99}, {57, 99}, {57, 99}, {35, 99},
};
// Differs from kFlattenedFlame at points 46, 47 and 49 alone: the right end drops from (79,49) to
// (79,52), which tilts the top edge.
constexpr FlamePoint kFlattenedLowRight[95] = {
    {35, 99}, {34, 99}, {33, 99}, {33, 98}, {32, 97}, {31, 97}, {30, 96}, {30, 94},
    {29, 93}, {29, 91}, {28, 90}, {27, 88}, {27, 86}, {26, 84}, {26, 82}, {26, 79},
    {25, 77}, {25, 74}, {25, 72}, {25, 70}, {25, 67}, {25, 66}, {25, 65}, {24, 64},
    {24, 63}, {24, 61}, {23, 60}, {23, 59}, {23, 58}, {22, 57}, {22, 56}, {21, 56},
    {20, 55}, {20, 54}, {19, 53}, {18, 52}, {18, 52}, {17, 51}, {16, 51}, {15, 50},
    {15, 50}, {14, 50}, {13, 49}, {12, 49}, {11, 49}, {10, 49}, {79, 52}, {78, 52},
    {77, 52}, {77, 52}, {75, 54}, {75, 56}, {74, 57}, {73, 58}, {73, 59}, {72, 60},
    {72, 61}, {71, 62}, {71, 63}, {70, 64}, {70, 65}, {70, 65}, {69, 66}, {69, 66},
    {68, 67}, {68, 67}, {67, 67}, {67, 67}, {67, 69}, {67, 72}, {67, 74}, {67, 76},
    {66, 78}, {66, 80}, {66, 82}, {65, 84}, {65, 86}, {65, 88}, {64, 90}, {64, 91},
    {63, 93}, {62, 94}, {62, 95}, {61, 96}, {60, 97}, {60, 98}, {59, 98}, {58, 99},
    {58, 99}, {57, 99}, {57, 99}, {57, 99}, {57, 99}, {57, 99}, {35, 99},
};
// Points 0 to 20 and 51 to 94 equal those of kFlattenedFlame. Between them the line climbs to the
// left tip at point 25, (29,43), dips to y 60 at points 29 to 31 and climbs to the right tip at
// point 39, (81,30). Repeated points, such as the six at (81,37), bring the count to 95.
constexpr FlamePoint kTwoTongues[95] = {
    {35, 99}, {34, 99}, {33, 99}, {33, 98}, {32, 97}, {31, 97}, {30, 96}, {30, 94},
    {29, 93}, {29, 91}, {28, 90}, {27, 88}, {27, 86}, {26, 84}, {26, 82}, {26, 79},
    {25, 77}, {25, 74}, {25, 72}, {25, 70}, {25, 67}, {25, 54}, {25, 51}, {26, 48},
    {27, 45}, {29, 43}, {30, 54}, {33, 57}, {35, 59}, {38, 60}, {41, 60}, {44, 60},
    {47, 59}, {49, 59}, {51, 58}, {53, 58}, {74, 36}, {76, 34}, {78, 32}, {81, 30},
    {81, 37}, {81, 37}, {81, 37}, {81, 37}, {81, 37}, {81, 37}, {75, 52}, {75, 52},
    {75, 52}, {75, 52}, {75, 52}, {75, 56}, {74, 57}, {73, 58}, {73, 59}, {72, 60},
    {72, 61}, {71, 62}, {71, 63}, {70, 64}, {70, 65}, {70, 65}, {69, 66}, {69, 66},
    {68, 67}, {68, 67}, {67, 67}, {67, 67}, {67, 69}, {67, 72}, {67, 74}, {67, 76},
    {66, 78}, {66, 80}, {66, 82}, {65, 84}, {65, 86}, {65, 88}, {64, 90}, {64, 91},
    {63, 93}, {62, 94}, {62, 95}, {61, 96}, {60, 97}, {60, 98}, {59, 98}, {58, 99},
    {58, 99}, {57, 99}, {57, 99}, {57, 99}, {57, 99}, {57, 99}, {35, 99},
};

using Outline = std::array<QPoint, kFlamePoints>;

// The points of each outline that the jitter pushes down.
struct Range {
    // Point numbers, both ends included; they must lie in 0 to 94, as push_down uses them directly
    // as indices.
    int from, to;
};
// From (29,65) over the tip to (61,66); the foot and the lower flanks keep still.
constexpr Range kFreeJitter[] = {{16, 76}};
// Skips points 45 and 46, so the ends of the flat top hold their place while their neighbours
// move.
constexpr Range kFlattenedJitter[] = {{16, 44}, {47, 76}};
constexpr Range kLowRightJitter[] = {{16, 20}, {68, 79}};
// Points 21 to 39, from the left tongue through the dip to the right tip, keep still.
constexpr Range kTongueJitter[] = {{16, 20}, {40, 79}};

// N is deduced from the range table, so outlines with one range and with two share this code.
template <size_t N>
void push_down(Outline& o, const Range (&ranges)[N], int by)
{
    for (const Range& r : ranges)
        for (int i = r.from; i <= r.to; ++i)
            o[static_cast<size_t>(i)].ry() += by;
}

// With u from 0 to 1 the result stays between a and b. The cast drops the fraction: u 0.5 of 255
// and 0 is 127.5 and gives 127.
int channel_mix(double u, int a, int b)
{
    return static_cast<int>(u * a + (1 - u) * b);
}

// u of a, (1 - u) of b, each channel truncated.
TColor mix(double u, TColor a, TColor b)
{
    return rgb(channel_mix(u, color_r(a), color_r(b)), channel_mix(u, color_g(a), color_g(b)),
               channel_mix(u, color_b(a), color_b(b)));
}

// The soft edge of one outline: two passes of 1-pixel lines in colours
// between the colour around it and its fill, each in two halves, the left
// one shifted outwards by the pass number, the right one by the pass number
// less one.
void soft_edge(Canvas& canvas, const Outline& o, TColor around, TColor fill, int left_end, int right_start)
{
    for (int pass = 1; pass <= 2; ++pass) {
        // The outer pass lies nearer to the surroundings: with a channel of 200 around and 0 in
        // the fill, pass 1 draws 100 and pass 2 draws 160.
        canvas.pen.color = pass == 1 ? mix(0.5, around, fill) : mix(0.8, around, fill);
        std::array<QPoint, kFlamePoints> shifted;
        int n = 0;
        for (int i = 0; i <= left_end; ++i)
            shifted[static_cast<size_t>(n++)] = o[static_cast<size_t>(i)] - QPoint(pass, 0);
        canvas.polyline(std::span<const QPoint>(shifted.data(), static_cast<size_t>(n)));
        n = 0;
        for (int i = right_start; i < kFlamePoints; ++i)
            shifted[static_cast<size_t>(n++)] = o[static_cast<size_t>(i)] + QPoint(pass - 1, 0);
        canvas.polyline(std::span<const QPoint>(shifted.data(), static_cast<size_t>(n)));
    }
}

} // namespace

// The pointer carries no length, and the caller reads kFlamePoints entries from it, so each table
// must have exactly that many.
const FlamePoint* flame_outline(int shape)
{
    switch (shape) {
    case 0: return kFlattenedFlame;
    case 2: return kFlattenedLowRight;
    case 3: return kTwoTongues;
    default: return kFreeFlame;
    }
}

void draw_jiujd_body(LabRect box, TColor core, TColor middle, TColor outer, TColor surroundings, Canvas& canvas,
                     double intensity, int shape, FlameFlicker& flicker)
{
    const int left = box.left, top = box.top;
    const double W = box.right - box.left, H = box.bottom - box.top;
    if (shape < 0 || shape > 3)
        shape = 1;

    // The outer outline of the shape, and the middle and inner ones drawn in
    // from the free flame.
    Outline outer_line, middle_line, inner_line;
    const FlamePoint* table = flame_outline(shape);
    for (size_t i = 0; i < kFlamePoints; ++i) {
        // Grid units are hundredths of the box, and the cast truncates the finished pixel
        // position.
        outer_line[i] = QPoint(static_cast<int>(table[i].x * 0.01 * W + left), static_cast<int>(table[i].y * 0.01 * H + top));
        const int X = static_cast<int>(kFreeFlame[i].x * 0.01 * W + left);
        const int Y = static_cast<int>(kFreeFlame[i].y * 0.01 * H + top);
        // Half the free flame, centred by the quarter of the width added on the left, in the lower
        // half of the box and 5 pixels further down. In a 100 x 100 box at 0,0 point 0, (42,99),
        // lands on 25 + 21 = 46 and 50 + 49 + 5 = 104.
        middle_line[i] = QPoint(static_cast<int>(0.25 * W + left + (X - left) / 2),
                                static_cast<int>(0.5 * H + top + (Y - top) / 2 + 5));
        // A fifth of the width and a quarter of the height, so point 0 of the same box lands on 40
        // + 8 = 48 and 75 + 24 = 99.
        inner_line[i] = QPoint(static_cast<int>(0.4 * W + left + (X - left) / 5),
                               static_cast<int>(0.75 * H + top + (Y - top) / 4));
    }

    // Colours: the intensity lowered by a random step on every call.
    const int steps = intensity > 0.8 ? 3 : 2;
    // At intensity 0.9 there are three steps, giving 0.9, 0.8 or 0.7; at 0.8 there are two, giving
    // 0.8 or 0.7.
    const double u = intensity - 0.1 * Random::below(steps);
    const TColor o = mix(u, outer, surroundings);
    // The middle and core colours weigh with the plain intensity and feel the random step only
    // through o, on which they build. At intensity 1 they are the given colours unmixed.
    const TColor m = mix(1 - intensity, o, middle);
    const TColor c = mix(1 - intensity, m, core);

    // The tips move at most every 50 ms.
    const int64_t now = Clock::now_ms();
    // Calls within 50 ms reuse the stored jitter, so flames sharing a FlameFlicker move together.
    // After a change at 1000 a call at 1050 keeps it and one at 1051 draws a new one.
    if (now - flicker.last_change_ms > 50) {
        flicker.jitter = Random::below(4);
        flicker.last_change_ms = now;
    }
    // Other codes were turned into 1 above, so default stands for shape 3 here. The outlines are
    // built afresh on each call, so the push does not add up.
    switch (shape) {
    case 0: push_down(outer_line, kFlattenedJitter, flicker.jitter); break;
    case 1: push_down(outer_line, kFreeJitter, flicker.jitter); break;
    case 2: push_down(outer_line, kLowRightJitter, flicker.jitter); break;
    default: push_down(outer_line, kTongueJitter, flicker.jitter); break;
    }
    push_down(middle_line, kFreeJitter, flicker.jitter);
    push_down(inner_line, kFreeJitter, flicker.jitter);

    // The order matters: each smaller polygon covers the centre of the one before, and the soft
    // edges come last so that no fill paints over them.
    canvas.brush.style = BrushStyle::Solid;
    canvas.brush.color = o;
    canvas.fill_polygon(outer_line);
    canvas.brush.color = m;
    canvas.fill_polygon(middle_line);
    canvas.brush.color = c;
    canvas.fill_polygon(inner_line);

    canvas.pen.width = 1;
    canvas.pen.style = PenStyle::Solid;
    // Two tongues have no single top to part the halves at, so they part on the left flank: points
    // 0 to 20 shift left, 22 to 94 shift right, and point 21 is in neither line.
    if (shape == 3)
        soft_edge(canvas, outer_line, surroundings, o, 20, 22);
    else
        soft_edge(canvas, outer_line, surroundings, o, 44, 45);
    soft_edge(canvas, middle_line, o, m, 44, 45);
    soft_edge(canvas, inner_line, m, c, 44, 45);
}

} // namespace tesmora::lab
