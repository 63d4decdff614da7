// The tube painter: line and core widths by the zoom, joint stubs, the
// straight anti-aliased tube and the shapes that are not drawn.
#include "PaintKit.h"
#include "DrawKit.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace paintkit;
using drawkit::InkBox;

// The returned reference points at the tube inside the bench's experiment, so a test can still set
// fields such as link1 before it calls draw_dg.
DAOGUAN& Tube(Bench& b, int shape, int x1, int y1, int x2, int y2)
{
    DAOGUAN* g = create_dg(b.exp());
    g->shape = shape;
    g->x1 = x1, g->y1 = y1, g->x2 = x2, g->y2 = y2;
    return *g;
}

TEST(TubePainterTest, ALineWithAWhiteCoreWidensWithTheZoom)
{
    struct Case {
        double zoom;
        int line, core;
    };
    // At zoom 1.5 the expected widths are 3 * 1.5 = 4.5 and 1 * 1.5 = 1.5, each rounded up.
    for (const Case& c : {Case{1, 3, 1}, Case{2, 6, 2}, Case{1.5, 5, 2}}) {
        Bench b;
        b.exp().zoom = c.zoom;
        Tube(b, 1, 100, 50, 200, 250);
        b.painter.draw_dg();
        int black = 0, white = 0, first = -1, last = -1;
        // Row 150 lies halfway between the ends, clear of both, and the columns bracket the leg at
        // x = 100.
        for (int x = 80; x < 120; ++x)
            if (b.canvas.pixel(x, 150) == kBlack) {
                ++black;
                first = first < 0 ? x : first;
                last = x;
            }
        for (int x = first; x <= last; ++x)
            white += b.canvas.pixel(x, 150) == kWhite;
        EXPECT_EQ(last - first + 1, c.line) << c.zoom;
        EXPECT_EQ(white, c.core) << c.zoom;
        // Equality leaves no room for a third shade between the outer black pixels.
        EXPECT_EQ(black + white, c.line);
    }
}

TEST(TubePainterTest, AJointStubNeedsALegLongerThanItself)
{
    const TColor stub = rgb(150, 0, 0);
    struct Case {
        int y2;
        bool stub;
    };
    // The first leg runs down from y = 50, so it is 4 pixels long for 54 and 30 for 80.
    for (const Case& c : {Case{54, false}, Case{80, true}}) {
        Bench b;
        DAOGUAN& g = Tube(b, 1, 100, 50, 200, c.y2);
        g.link1 = OBJ_DG;
        b.painter.draw_dg();
        EXPECT_EQ(b.canvas.pixel(100, 52) == stub, c.stub) << c.y2;
        EXPECT_NE(b.canvas.pixel(195, c.y2), stub) << "the open end has none";
    }
}

TEST(TubePainterTest, AStraightTubeKeepsItsWallsAtEveryZoom)
{
    LabRect first;
    for (double zoom : {1.0, 2.0}) {
        Bench b;
        b.exp().zoom = zoom;
        Tube(b, 5, 100, 50, 100, 250);
        b.exp().sel_kind = OBJ_DG;
        b.exp().sel_index = 0;
        b.painter.draw_dg();
        const LabRect ink = InkBox(b.canvas);
        EXPECT_EQ(b.canvas.pixel(ink.left, 150), rgb(255, 0, 0));
        // Zoom 1.0 must come first in the list, as its box is what the next pass is compared with.
        if (zoom == 1.0)
            first = ink;
        else
            EXPECT_EQ(ink, first);
    }
}

TEST(TubePainterTest, ShapeZeroIsInvisibleAndLaterTubesLieOverEarlierOnes)
{
    Bench b;
    Tube(b, 0, 50, 50, 250, 250);
    b.painter.draw_dg();
    EXPECT_LE(InkBox(b.canvas).width(), 0);
    Tube(b, 3, 50, 100, 250, 100);
    Tube(b, 4, 150, 50, 150, 250);
    b.painter.draw_dg();
    EXPECT_EQ(b.canvas.pixel(150, 100), kWhite) << "the later tube's core crosses the earlier one";
    // This pixel tells the order: with the horizontal tube on top, its white core would show here.
    EXPECT_EQ(b.canvas.pixel(149, 100), kBlack);
}

} // namespace
} // namespace tesmora
