// The apparatus painters on synthetic pictures: stands and their clamps,
// thermometers, lamps, wooden blocks, glass rods and the placement rule.
#include "PaintKit.h"
#include "DrawKit.h"

#include "lab/sim/Carrying.h"
#include "lab/sim/LiquidColumn.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace paintkit;
using drawkit::Filled;
using drawkit::InkBox;
using drawkit::kRed;

// A variant-1 stand at (100, 150) with a 60 x 200 white picture and a
// 30 x 10 black clamp 120 pixels above its bottom.
int Stand(Bench& b)
{
    const int s = b.Object(RQ_TIEJT, 100, 150);
    RONGQI& r = b.rq(s);
    r.variant = 1;
    r.clamp = 1;
    r.clamp_h = 120;
    EquipPicture(r, Filled(60, 200, kWhite));
    rq_drawing(r)->pic_mask = std::make_shared<const Bitmap>(Filled(30, 10, kBlack));
    return s;
}

void Hold(Bench& b, int stand, int kind, int variant)
{
    const int o = b.Object(kind, 400, 100);
    b.rq(o).variant = variant;
    b.rq(o).attach = kInClamp;
    b.rq(o).parent = b.rq(stand).name;
}

TEST(ApparatusPaintersTest, AClampTurnsWithWhatItHolds)
{
    struct Case {
        int kind, variant;
        double before, angle;
        int dx, w, h; // offset from the stand's left edge, size of the clamp drawn
    };
    const Case cases[] = {
        {RQ_SG, 45, 0, 45, 13, -1, -1}, // turned: a box of about 28 x 28
        {RQ_SB, 0, 90, 90, 14, 10, 30}, // a beaker keeps the angle it had: transposed
        {RQ_SB, 0, 0, 0, 17, 30, 10},   // a new stand draws it unturned
        {RQ_YDSP, 100, 0, 90, 14, 10, 30},
    };
    for (const Case& c : cases) {
        Bench b;
        const int s = Stand(b);
        b.rq(s).clamp_angle = c.before;
        Hold(b, s, c.kind, c.variant);
        b.painter.draw_tiejt2();
        EXPECT_EQ(b.rq(s).clamp_angle, c.angle) << c.kind;
        const LabRect ink = InkBox(b.canvas);
        EXPECT_EQ(ink.top >= 150 + 100 - 120, true);
        if (c.w > 0) {
            EXPECT_EQ(ink, (LabRect{100 - 30 + c.dx, 130, 100 - 30 + c.dx + c.w, 130 + c.h})) << c.kind;
        } else {
            EXPECT_NEAR(ink.left, 100 - 30 + c.dx, 2);
            EXPECT_GT(ink.height(), 20);
            EXPECT_GT(ink.width(), 20);
        }
    }
}

class ThermometerTest : public ::testing::Test {
protected:
    // A thermometer whose bulb (picture bottom) is at y = 220, and beakers
    // of 40 x 50 whose bottoms are at 225 around x = 200.
    ThermometerTest()
    {
        t = b.Object(RQ_WENDJ, 200, 145);
        EquipPicture(b.rq(t), Filled(10, 150, kWhite));
    }
    int Beaker(double ml, double temperature)
    {
        const int i = b.Vessel(RQ_SB, 100, 200, 200, ml);
        b.rq(i).wendu = temperature;
        b.rq(i).pic_w = 40;
        b.rq(i).pic_h = 50;
        store_liquid_column(b.lab, i);
        return i;
    }
    double Reading()
    {
        b.painter.draw_wendj();
        return b.rq(t).wendu;
    }
    Bench b;
    int t = 0;
};

TEST_F(ThermometerTest, TakesTheLastVesselWhoseLiquidHoldsTheBulb)
{
    EXPECT_EQ(Reading(), 20.0);
    Beaker(0, 70);
    EXPECT_EQ(Reading(), 20.0) << "an empty beaker";
    Beaker(50, 40);
    Beaker(50, 60);
    EXPECT_EQ(Reading(), 60.0);
}

// Standing on a vessel's bottom glass, the bulb takes the vessel's
// temperature, liquid or not; hanging 5 pixels above it in an empty one, it
// does not.
TEST_F(ThermometerTest, StandingOnTheBottomItReadsTheVessel)
{
    const int dry = Beaker(0, 300);
    EXPECT_EQ(Reading(), 20.0) << "hanging over the bottom";
    b.rq(dry).y -= 3; // the vessel's foot 2 below the bulb's
    EXPECT_EQ(Reading(), 300.0);
    b.rq(dry).y -= 8; // the bulb 6 below the vessel's foot: outside it
    EXPECT_EQ(Reading(), 20.0);
}

TEST_F(ThermometerTest, StopsAtAHundredDegrees)
{
    Beaker(50, 150);
    b.painter.draw_wendj();
    const int bottom = 145 + 75;
    EXPECT_EQ(b.canvas.pixel(200, bottom - 8), kRed);
    EXPECT_EQ(b.canvas.pixel(200, bottom - 114), kRed);
    EXPECT_NE(b.canvas.pixel(200, bottom - 115), kRed) << "the column ends 115 pixels above the bottom";
    EXPECT_EQ(b.canvas.pixel(200 + 10, 145 - 75 + 1), rgb(250, 250, 200)) << "the reading's box";
}

TEST(ApparatusPaintersTest, ALampShowsItsCapOrAFlameInABoxOf36Pixels)
{
    auto paint = [](int capped, int flame_w) {
        Bench b;
        const int l = b.Object(RQ_JIUJD, 200, 200);
        RONGQI& r = b.rq(l);
        EquipPicture(r, Filled(40, 40, kWhite));
        rq_drawing(r)->pic_src = std::make_shared<const Bitmap>(Filled(8, 6, kBlack));
        r.capped = capped;
        r.flame_w() = flame_w;
        r.flame_h() = 30;
        r.flame_state() = 1;
        b.painter.draw_jiujd();
        return InkBox(b.canvas);
    };
    EXPECT_EQ(paint(1, 36), (LabRect{200 - 20 + 16, 200 - 20, 200 - 20 + 24, 200 - 14})) << "the cap, no flame";
    const LabRect flame = paint(0, 36);
    EXPECT_GE(flame.left, 200 - 16);
    EXPECT_LE(flame.right, 200 + 20);
    EXPECT_LT(flame.top, 200 - 12 - 30 + 10);
    const LabRect wide = paint(0, 90); // whatever its flame width (the tips flicker)
    EXPECT_EQ(wide.left, flame.left);
    EXPECT_EQ(wide.right, flame.right);
}

TEST(ApparatusPaintersTest, ABlockIsCutTo800By600)
{
    Bench b;
    const int m = b.Object(RQ_MUK, 200, 150);
    EquipPicture(b.rq(m), Filled(900, 700, rgb(198, 152, 102)));
    b.painter.draw_muk();
    const Bitmap& pic = *rq_drawing(b.rq(m))->pic;
    EXPECT_EQ(pic.width(), 800);
    EXPECT_EQ(pic.height(), 600);
    EXPECT_EQ(b.rq(m).mouth[0], 800);
    EXPECT_EQ(b.rq(m).mouth[1], 600);
}

TEST(ApparatusPaintersTest, ASelectedGlassRodLooksUnselected)
{
    Bench b;
    const int rod = b.Object(RQ_BOLB, 100, 100);
    EquipPicture(b.rq(rod), Filled(6, 80, kBlack));
    b.painter.redraw();
    const Bitmap before = b.canvas;
    b.exp().sel_kind = RQ_BOLB;
    b.exp().sel_index = rod;
    b.painter.redraw();
    EXPECT_EQ(b.canvas.image(), before.image());
}

TEST(ApparatusPaintersTest, PicturesAreScaledFromAZoomOneHundredthAway)
{
    struct Case {
        double zoom;
        int width;
    };
    for (const Case& c : {Case{1.005, 100}, Case{1.01, 101}, Case{2.0, 200}}) {
        Bench b;
        b.exp().zoom = c.zoom;
        const int rod = b.Object(RQ_BOLB, 200, 100);
        EquipPicture(b.rq(rod), Filled(100, 10, kBlack));
        b.painter.draw_bolb();
        EXPECT_EQ(InkBox(b.canvas).width(), c.width) << c.zoom;
    }
}

TEST(ApparatusPaintersTest, APictureTheScalingRefusesIsDrawnUnscaled)
{
    Bench b;
    b.exp().zoom = 4.5;
    const int m = b.Object(RQ_PICOBJ, 200, 150);
    EquipPicture(b.rq(m), Filled(50, 20, kBlack));
    b.painter.draw_picobj();
    EXPECT_EQ(InkBox(b.canvas), (LabRect{175, 140, 225, 160}));
}

} // namespace
} // namespace tesmora
