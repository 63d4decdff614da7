// The liquid streams: a pour falls to the surface of the receiver the one
// receiver search finds, a dispenser streams from its open tap down to the
// surface below, a glass rod in its own colour, and each source animates
// its own phase.
#include "PaintKit.h"
#include "DrawKit.h"
#include "lab/sim/LiquidColumn.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace paintkit;

constexpr TColor kBlue = rgb(30, 60, 220);

class StreamsTest : public ::testing::Test {
protected:
    StreamsTest()
    {
        labkit::AddReagent(b.lab.lib, labkit::Reagent("Cu(液体)", 18, 1.0, 0, kBlue));
        b.exp().run_state = kRunning;
    }
    // An object of picture size w x h at (x, y) zoom 1, scaled by the zoom.
    int Put(int kind, int variant, int w, int h, int x, int y, double ml = 0, const char* liquid = "H2O(液体)")
    {
        const double z = b.exp().zoom;
        const int i = labkit::AddVessel(b.exp(), kind, kind == RQ_LD ? 50 : 100, {{liquid, ml / 18}});
        RONGQI& r = b.rq(i);
        r.variant = variant;
        r.pic_w = w, r.pic_h = h;
        r.x = static_cast<int>(x * z), r.y = static_cast<int>(y * z);
        r.yp_ml[0] = ml;
        r.all_yeti_ml = ml;
        return i;
    }
    int Pourer(double ml = 30) // lip at (77, 117) at zoom 1
    {
        const int s = Put(RQ_SB, 100, 48, 36, 100, 100, ml, "Cu(液体)");
        b.rq(s).pour_state = 2;
        return s;
    }
    // The rows of column x that show colour c: a stream from y0 to y with
    // its 2-pixel pen covers y0 - 1 to y.
    std::pair<int, int> Rows(int x, TColor c)
    {
        int first = -1, last = -1;
        for (int y = 0; y < b.canvas.height(); ++y)
            if (b.canvas.pixel(x, y) == c) {
                first = first < 0 ? y : first;
                last = y;
            }
        return {first, last};
    }
    Bench b;
};

TEST_F(StreamsTest, APourFallsToTheSurfaceOfTheHighestMouthBelow)
{
    const int s = Pourer();
    b.painter.draw_streams();
    EXPECT_EQ(Rows(77, kBlue).first, -1) << "nothing under the lip";
    EXPECT_EQ(b.rq(s).stream_phase, 0);

    Put(RQ_SB, 100, 40, 46, 85, 180, 50); // surface 23 px above its bottom at 203
    b.painter.draw_streams();
    EXPECT_EQ(Rows(77, kBlue), std::make_pair(116, 180));
    EXPECT_EQ(b.rq(s).stream_phase, 1);

    b.canvas.fill(kWhite);
    Put(RQ_LD, 0, 44, 58, 85, 150); // a funnel standing in the beaker: its mouth is higher
    b.painter.draw_streams();
    EXPECT_EQ(Rows(77, kBlue), std::make_pair(116, 149));

    b.canvas.fill(kWhite);
    b.rq(s).all_yeti_ml = 1e-10;
    b.painter.draw_streams();
    EXPECT_EQ(Rows(77, kBlue).first, -1) << "an empty vessel pours nothing";
    EXPECT_EQ(b.rq(s).stream_phase, 2);
}

TEST_F(StreamsTest, ADispenserStreamsFromItsOpenTapDownToTheSurfaceAtAnyZoom)
{
    for (double zoom : {1.0, 2.0}) {
        Bench& bench = b; // one bench, cleared for each zoom
        bench.exp().zoom = zoom;
        bench.exp().myrq.clear();
        const int burette = Put(RQ_SSDDG, 0, 24, 232, 200, 100, 20, "Cu(液体)"); // outlet (196, 216)
        Put(RQ_SB, 100, 40, 46, 196, 260);                                       // empty, bottom 283
        store_liquid_column(bench.lab, burette); // the colour a step stores for the stream
        const int x = static_cast<int>(196 * zoom);
        bench.canvas.set_size(static_cast<int>(400 * zoom), static_cast<int>(300 * zoom));
        bench.canvas.fill(kWhite);
        bench.painter.draw_streams();
        EXPECT_EQ(Rows(x, kBlue), std::make_pair(static_cast<int>(216 * zoom) - 1, static_cast<int>(283 * zoom)))
            << zoom;
        int wide = 0;
        for (int dx = -4; dx <= 4; ++dx)
            wide += bench.canvas.pixel(x + dx, static_cast<int>(250 * zoom)) == kBlue;
        EXPECT_EQ(wide, 2) << "the stream does not widen with the zoom";

        bench.rq(burette).tap() = 1;
        bench.canvas.fill(kWhite);
        bench.painter.draw_streams();
        EXPECT_EQ(Rows(x, kBlue).first, -1) << "a closed tap";
    }
}

TEST_F(StreamsTest, NoStreamStartsAtOrBelowTheSurface)
{
    Put(RQ_SSDDG, 0, 24, 232, 200, 100, 20, "Cu(液体)"); // outlet at 216
    Put(RQ_SB, 100, 40, 46, 196, 230, 100);               // full: surface at 207
    b.painter.draw_streams();
    EXPECT_EQ(Rows(196, kBlue).first, -1);
}

TEST_F(StreamsTest, AGlassRodStreamsInItsOwnColourWhileLiquidRunsDownIt)
{
    const int rod = Put(RQ_BOLB, 1, 6, 124, 196, 150);
    RONGQI& r = b.rq(rod);
    r.mouth = {0, -60, 0, 60}; // lower end (196, 210)
    r.stream_color = rgb(200, 0, 0);
    Put(RQ_SB, 100, 40, 46, 196, 250); // bottom at 273
    b.painter.draw_streams();
    EXPECT_EQ(Rows(196, rgb(200, 0, 0)).first, -1) << "dry rod";
    r.rod_flowing() = 1;
    b.painter.draw_streams();
    EXPECT_EQ(Rows(196, rgb(200, 0, 0)), std::make_pair(209, 273));
}

TEST_F(StreamsTest, APourMeetingASlantedRodRunsAlongItAndMarksWhereItHit)
{
    const int s = Pourer(); // lip (77, 117)
    const int rod = Put(RQ_BOLB, 2, 44, 116, 77, 150);
    RONGQI& r = b.rq(rod);
    r.mouth = {0, -33, 20, 50}; // from (77, 117) down to (97, 200)
    r.capped = 1;
    r.stream_end_y() = 300; // the lower end above the liquid
    Put(RQ_SB, 100, 40, 46, 97, 240, 50);
    b.painter.draw_streams();
    EXPECT_EQ(r.rod_hit_x, 77);
    EXPECT_EQ(r.rod_hit_y(), 117);
    const TColor dark = rgb(30 * 8 / 10, 60 * 8 / 10, 220 * 8 / 10);
    EXPECT_EQ(b.canvas.pixel(87, 158), dark);
    EXPECT_EQ(b.rq(s).stream_phase, 1);
}

TEST_F(StreamsTest, TheRepaintLeavesStreamsOutWhilePausedOrWhileAButtonIsHeld)
{
    Pourer();
    Put(RQ_SB, 100, 40, 46, 85, 180, 50);
    b.exp().run_state = kPaused;
    b.painter.redraw();
    EXPECT_EQ(Rows(77, kBlue).first, -1);
    b.exp().run_state = kRunning;
    b.view.mouse_held = 1;
    b.painter.redraw();
    EXPECT_EQ(Rows(77, kBlue).first, -1);
    b.view.mouse_held = 0;
    b.painter.redraw();
    EXPECT_EQ(Rows(77, kBlue).first, 116);
}

TEST_F(StreamsTest, EverySourceRunsItsOwnPhaseFromZeroToSeven)
{
    const int s = Pourer();
    Put(RQ_SB, 100, 40, 46, 85, 180, 50);
    const int idle = Pourer();
    b.rq(idle).x = 300; // nothing under it
    for (int k = 0; k < 9; ++k)
        b.painter.draw_streams();
    EXPECT_EQ(b.rq(s).stream_phase, 1);
    EXPECT_EQ(b.rq(idle).stream_phase, 0);
}

} // namespace
} // namespace tesmora
