// What a vessel holds, painted into its working picture: the column of a
// burette above its foot, the head space's gas tint and the colour of the
// undissolved solid.
#include "PaintKit.h"
#include "DrawKit.h"

#include "lab/draw/VesselContents.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace paintkit;
using drawkit::Filled;

TEST(VesselContentsTest, ABuretteColumnStandsOnItsFoot)
{
    Bench b;
    const int i = b.Vessel(RQ_SSDDG, 50, 100, 100, 10);
    b.rq(i).pic_h = 232;
    Bitmap pic = Filled(24, 232, kWhite);
    draw_rq_liquid(b.lab, i, pic);
    EXPECT_DOUBLE_EQ(b.rq(i).liquid_h, 62.0);
    const TColor outline = rgb(6 * 200 / 7, 6 * 225 / 7, 6 * 255 / 7);
    EXPECT_EQ(pic.pixel(12, 232 - 63), kWhite);
    EXPECT_EQ(pic.pixel(12, 232 - 62), outline);
    EXPECT_EQ(pic.pixel(12, 232 - 40), kWater);
    EXPECT_EQ(pic.pixel(12, 232 - 23), outline);
    EXPECT_EQ(pic.pixel(12, 232 - 22), kWhite) << "the foot stays empty";
    outline_rq_liquid(b.lab, i, pic);
    EXPECT_EQ(pic.pixel(0, 232 - 5), outline) << "the border reaches down through the foot";
    EXPECT_EQ(pic.pixel(12, 232 - 5), kWhite);
}

TEST(VesselContentsTest, ALittleGasInALargeHeadSpaceIsNearlyWhite)
{
    struct Case {
        TColor gas;
        TColor tint;
    };
    const Case cases[] = {
        {rgb(0, 128, 0), rgb(252, 253, 252)},
        {rgb(200, 255, 255), kWhite}, // above 252 in every channel: transparent white
    };
    for (const Case& c : cases) {
        Bench b;
        labkit::AddReagent(b.lab.lib, labkit::Reagent("X(气体)", 30, 0.001, 0, c.gas));
        const int i = b.Vessel(RQ_SB, 101, 100, 100, 1);
        RONGQI& r = b.rq(i);
        r.yp_mol[static_cast<size_t>(append_rq_yp(r, "X(气体)"))] = 1.0 / kGasMlPerMol;
        r.all_yeti_ml = 1;
        r.liquid_h = 10;
        TColor tint = 0;
        ASSERT_TRUE(gas_tint(b.lab, i, tint));
        EXPECT_EQ(tint, c.tint);
        Bitmap pic = Filled(20, 40, rgb(1, 2, 3));
        draw_rq_gas(b.lab, i, pic);
        EXPECT_EQ(pic.pixel(5, 29), c.tint);
        EXPECT_EQ(pic.pixel(5, 30), rgb(1, 2, 3)) << "the liquid's rows are left";
    }
}

TEST(VesselContentsTest, TheSolidsColourLeavesItsSettledPrecipitateOut)
{
    Bench b;
    labkit::AddReagent(b.lab.lib, labkit::Reagent("A(固体)", 100, 1.0, 0, rgb(255, 0, 0)));
    labkit::AddReagent(b.lab.lib, labkit::Reagent("B(固体)", 100, 1.0, 0, rgb(0, 0, 240)));
    const int i = b.Vessel(RQ_SB, 100, 100, 100, 4);
    RONGQI& r = b.rq(i);
    r.all_yeti_ml = 4;
    const size_t a = static_cast<size_t>(append_rq_yp(r, "A(固体)"));
    const size_t s = static_cast<size_t>(append_rq_yp(r, "B(固体)"));
    r.yp_ml[a] = 2;
    r.guti_all[a] = 0.05; // 5 ml settled, more than the liquid: counted whole, in its own colour
    r.yp_ml[s] = 1;
    SolidLayerAmount amount;
    ASSERT_TRUE(solid_layer_amount(b.lab, i, amount));
    EXPECT_DOUBLE_EQ(amount.volume, 3.0);
    EXPECT_EQ(calc_solid_color(b.lab, i, 1), rgb(170, 0, 80));
    EXPECT_EQ(calc_solid_color(b.lab, i, 2), rgb(5 * 170 / 6, 0, 5 * 80 / 6));
    EXPECT_EQ(calc_solid_color(b.lab, i, 7), rgb(170, 0, 80)) << "another mode: the fill";
    r.all_yeti_ml = 10; // the liquid shows the settled precipitate: the layer leaves it out
    ASSERT_TRUE(solid_layer_amount(b.lab, i, amount));
    EXPECT_DOUBLE_EQ(amount.volume, 1.0);
    EXPECT_EQ(calc_solid_color(b.lab, i, 1), rgb(0, 0, 240));
    r.yp_ml[a] = r.yp_ml[s] = 0;
    EXPECT_EQ(calc_solid_color(b.lab, i, 1), kBlack) << "no solid";
}

} // namespace
} // namespace tesmora
