// Tube walls: the anti-aliased line and the two-walled tube segment.
#include "lab/draw/TubeLines.h"
#include "lab/draw/DrawKit.h"

namespace tesmora::lab {
namespace {

using namespace tesmora::drawkit;

// The colour of a pixel of coverage w in the ramp of `line` on white.
TColor Shaded(TColor line, double w)
{
    auto ramp = [&](int ch) {
        int light = std::min(ch + 100, 255);
        float step = static_cast<float>(light - ch) * (1.0f / 255.0f);
        return static_cast<int>(static_cast<float>(ch) + static_cast<float>(static_cast<int>(255 - 255 * w)) * step);
    };
    double a = w + 0.1 > 1.0 ? 0.9 : w + 0.1;
    auto mix = [a](int ch) { return static_cast<int>((1 - a) * 255 + ch * a); };
    return rgb(mix(ramp(color_r(line))), mix(ramp(color_g(line))), mix(ramp(color_b(line))));
}

TEST(AntiAliasedLine, ShadesFromTheLineColourTowardsWhite)
{
    // A 45-degree line through whole pixels: x-major, each pixel on the line
    // fully covered and the one below it not at all.
    Bitmap b(20, 20);
    draw_aa_line(b.canvas(), 2, 2, 12, 12, kBlack);
    EXPECT_EQ(b.pixel(5, 5), rgb(25, 25, 25));          // full coverage keeps a tenth of white
    EXPECT_EQ(b.pixel(5, 6), rgb(239, 239, 239));       // no coverage: the ramp's end (100, 100, 100)
    EXPECT_EQ(b.pixel(5, 6), Shaded(kBlack, 0.0));
    EXPECT_EQ(b.pixel(6, 5), kWhite);                   // nothing to the side: the pair is vertical
    EXPECT_EQ(b.pixel(14, 14), kWhite);

    // Channels of 155 or more ramp to 255.
    Bitmap c(20, 20);
    const TColor bright = rgb(155, 0, 200);
    draw_aa_line(c.canvas(), 2, 2, 12, 12, bright);
    EXPECT_EQ(c.pixel(5, 6), rgb(255, 239, 255));
    EXPECT_EQ(c.pixel(5, 5), Shaded(bright, 1.0));

    // A fraction: the pixel below the line takes the fraction's coverage.
    Bitmap f(20, 20);
    draw_aa_line(f.canvas(), 2, 2.25f, 12, 7.25f, kBlack); // y = 3.25 at x = 4
    EXPECT_EQ(f.pixel(4, 3), Shaded(kBlack, 0.75));
    EXPECT_EQ(f.pixel(4, 4), Shaded(kBlack, 0.25));
}

TEST(AntiAliasedLine, PlainNearTheAxesAndNothingOffTheCanvas)
{
    Bitmap b(30, 30);
    b.canvas().pen.color = rgb(1, 2, 3);
    draw_aa_line(b.canvas(), 2, 5, 20, 5.4f, kBlack); // within half a pixel of the axis
    EXPECT_EQ(Count(b, kBlack), 18);
    EXPECT_EQ(b.canvas().pen.color, rgb(1, 2, 3)); // the pen colour is put back

    Bitmap off(30, 30);
    draw_aa_line(off.canvas(), -5, 3, -1, 20, kBlack);
    draw_aa_line(off.canvas(), 3, -9, 20, -1, kBlack);
    draw_aa_line(off.canvas(), 31, 3, 40, 20, kBlack);
    draw_aa_line(off.canvas(), 3, 31, 20, 50, kBlack);
    EXPECT_EQ(Count(off, kWhite), 900);
    // One end inside: drawn and clipped, negative coordinates included.
    draw_aa_line(off.canvas(), -10.7f, -3.2f, 15.3f, 10.9f, kBlack);
    EXPECT_LT(Count(off, kWhite), 900);
    EXPECT_TRUE(FourthBytesOpaque(off));
}

TEST(TubeSegment, TwoWallsClosedAtBothEnds)
{
    // Axis-aligned tubes are four plain lines in the colour.
    Bitmap h(30, 12);
    h.canvas().pen.color = rgb(9, 9, 9);
    draw_dg_line(3, h.canvas(), 2, 4, 20, 4, kBlack);
    EXPECT_EQ(InkBox(h), (LabRect{2, 4, 21, 8})) << Map(h);
    EXPECT_EQ(Count(h, kBlack), 19 + 2 + 2 + 18) << Map(h); // the end pixel of each line left out
    EXPECT_EQ(h.canvas().pen.color, rgb(9, 9, 9));
    Bitmap v(12, 30);
    draw_dg_line(3, v.canvas(), 4, 2, 4, 20, kBlack);
    EXPECT_EQ(InkBox(v), (LabRect{4, 2, 8, 21})) << Map(v);

    // A slanted tube: two shaded walls about 3 pixels apart and plain caps.
    Bitmap s(40, 40);
    draw_dg_line(3, s.canvas(), 5, 5, 30, 25, kBlack);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            dark += color_r(s.pixel(x, y)) < 128;
    EXPECT_GT(dark, 40);
    EXPECT_EQ(s.pixel(5, 5), kBlack); // the cap from end 1 is a plain line

    // Beyond x = 1200 on a wide, zoomed workbench the tube is drawn.
    Bitmap wide(2400, 400);
    draw_dg_line(3, wide.canvas(), 1500, 100, 1700, 300, kBlack);
    EXPECT_LT(color_r(wide.pixel(1600, 200)), 128);
    EXPECT_EQ(wide.pixel(1600, 200), rgb(25, 25, 25));
    EXPECT_GE(InkBox(wide).left, 1497);
}

TEST(TubeSegment, KeptAsAPicture)
{
    Bitmap b(160, 120);
    Canvas& c = b.canvas();
    const float ends[][4] = {{10, 10, 150, 14}, {10, 30, 150, 30}, {20, 110, 60, 40},   {70, 40, 110, 110},
                             {150, 60, 120, 110}, {130, 40, 100, 50}, {140, 110, 140, 70}, {40, 100, 100, 96}};
    int i = 0;
    for (const auto& e : ends)
        draw_dg_line(3, c, e[0], e[1], e[2], e[3], i++ == 3 ? rgb(255, 0, 0) : kBlack);
    Keep(b, "tube_walls", 4);
}

} // namespace
} // namespace tesmora::lab
