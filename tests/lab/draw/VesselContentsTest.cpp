// What a vessel holds, painted into its working picture: the column of a
// burette above its foot, the head space's gas tint and the colour of the
// undissolved solid.
#include "PaintKit.h"
#include "DrawKit.h"

#include "lab/draw/VesselContents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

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

// A pinch of powder or a few granules, a tiny share of the vessel, still
// shows as a heap a few pixels high at the bottom; a vessel holding none
// keeps its picture.
TEST(VesselContentsTest, ALittleSolidShowsAHeapAFewPixelsHigh)
{
    struct Case {
        int kind, variant, w, h;
        double capacity;
    };
    const Case cases[] = {{RQ_SB, 100, 60, 60, 100}, {RQ_ZXP, 100, 50, 60, 100}, {RQ_SG, 0, 14, 80, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Bench b;
        labkit::AddReagent(b.lab.lib, labkit::Reagent("Cu(固体)", 63.55, 8.96, 0, rgb(200, 110, 60)));
        const int i = b.Vessel(c.kind, c.capacity, 100, 100);
        RONGQI& r = b.rq(i);
        r.variant = c.variant;
        const size_t k = static_cast<size_t>(append_rq_yp(r, "Cu(固体)"));
        r.yp_ml[k] = 0.014; // 0.127 g of copper powder
        const Bitmap guti = Filled(c.w, c.h, kBlack);
        Bitmap scratch;
        Bitmap pic = Filled(c.w, c.h, kWhite);
        draw_rq_solid(b.lab, i, pic, guti, scratch);
        int rows = 0;
        for (int y = 0; y < c.h; ++y)
            rows += pic.pixel(c.w / 2, y) != kWhite;
        EXPECT_GE(rows, 7);
        EXPECT_LE(rows, 9);
        EXPECT_NE(pic.pixel(c.w / 2, c.h - 1), kWhite) << "on the bottom";
        EXPECT_EQ(pic.pixel(c.w / 2, c.h - 10), kWhite);

        r.yp_ml[k] = 0;
        pic = Filled(c.w, c.h, kWhite);
        draw_rq_solid(b.lab, i, pic, guti, scratch);
        EXPECT_EQ(pic.pixel(c.w / 2, c.h - 1), kWhite) << "no solid, no heap";
    }
}

// Where a solid lies in a vessel of water: a solid lighter than the liquid
// (sodium, potassium) floats as a lump on its surface, a heavier one (zinc,
// copper oxide) lies on the bottom, and a mixture shows both. Sodium sinks
// in alcohol, and every solid lies on the bottom of a dry vessel. Vessels
// without a level surface (a tilted or lying tube, a funnel) show their
// solid as they always did, whatever it weighs.
TEST(VesselContentsTest, ASolidLighterThanTheLiquidFloatsOnItsSurface)
{
    constexpr int W = 60, H = 70;
    struct Case {
        const char* what;
        int kind, variant;
        const char* liquid; // 50 ml of it, or none
        std::vector<const char*> solids;
        bool at_surface, on_bottom;
    };
    const Case cases[] = {
        {"sodium on water", RQ_SB, 100, "H2O(液体)", {"Na(固体)"}, true, false},
        {"potassium on water", RQ_SB, 100, "H2O(液体)", {"K(固体)"}, true, false},
        {"sodium in a conical flask", RQ_ZXP, 100, "H2O(液体)", {"Na(固体)"}, true, false},
        {"sodium in an upright test tube", RQ_SG, 0, "H2O(液体)", {"Na(固体)"}, true, false},
        {"zinc in water", RQ_SB, 100, "H2O(液体)", {"Zn(固体)"}, false, true},
        {"copper oxide in water", RQ_SB, 100, "H2O(液体)", {"CuO(固体)"}, false, true},
        {"sodium and zinc in water", RQ_SB, 100, "H2O(液体)", {"Na(固体)", "Zn(固体)"}, true, true},
        {"sodium in alcohol", RQ_SB, 100, "C2H5OH(液体)", {"Na(固体)"}, false, true},
        {"sodium in a dry beaker", RQ_SB, 100, nullptr, {"Na(固体)"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        labkit::AddReagent(b.lab.lib, labkit::Reagent("C2H5OH(液体)", 46.07, 0.79, 0, rgb(220, 235, 255)));
        labkit::AddReagent(b.lab.lib, labkit::Reagent("Na(固体)", 22.99, 0.97, 0, rgb(215, 215, 222)));
        labkit::AddReagent(b.lab.lib, labkit::Reagent("K(固体)", 39.1, 0.86, 0, rgb(200, 200, 210)));
        labkit::AddReagent(b.lab.lib, labkit::Reagent("Zn(固体)", 65.38, 7.14, 0, rgb(175, 180, 185)));
        labkit::AddReagent(b.lab.lib, labkit::Reagent("CuO(固体)", 79.55, 6.31, 0, rgb(35, 30, 30)));
        const int i = b.Vessel(c.kind, 100, 100, 100);
        RONGQI& r = b.rq(i);
        r.variant = c.variant;
        r.pic_w = W;
        r.pic_h = H;
        r.yp_name[0] = c.liquid ? c.liquid : "H2O(液体)";
        r.yp_ml[0] = c.liquid ? 50 : 0;
        for (const char* solid : c.solids)
            r.yp_ml[static_cast<size_t>(append_rq_yp(r, solid))] = 0.2;
        Bitmap pic = Filled(W, H, kWhite);
        r.liquid_h = 0;
        draw_rq_liquid(b.lab, i, pic);
        const Bitmap before = pic;
        const Bitmap guti = Filled(W, H, kBlack);
        Bitmap scratch;
        draw_rq_solid(b.lab, i, pic, guti, scratch);
        const int surface = c.liquid ? static_cast<int>(H - r.liquid_h) : -100;
        int near_surface = 0, near_bottom = 0, elsewhere = 0;
        for (int y = 0; y < H; ++y) {
            if (pic.pixel(W / 2, y) == before.pixel(W / 2, y))
                continue;
            if (std::abs(y - surface) <= 5)
                ++near_surface;
            else if (y >= H - 10)
                ++near_bottom;
            else
                ++elsewhere;
        }
        EXPECT_EQ(near_surface >= 3, c.at_surface) << near_surface << drawkit::Map(pic);
        EXPECT_EQ(near_bottom >= 3, c.on_bottom) << near_bottom;
        EXPECT_EQ(elsewhere, 0);
        if (c.liquid) {
            EXPECT_EQ(pic.pixel(2, surface), before.pixel(2, surface)) << "a lump in the middle, not a layer";
        }
    }

    // Without a level surface a light solid is drawn as a heavy one is.
    for (const auto& [kind, variant] : {std::pair{RQ_SG, 45}, std::pair{RQ_SG, 97}, std::pair{RQ_LD, 50}}) {
        SCOPED_TRACE(kind * 1000 + variant);
        Bitmap pics[2];
        for (const double density : {0.97, 7.0}) {
            Bench b;
            labkit::AddReagent(b.lab.lib, labkit::Reagent("Na(固体)", 22.99, density, 0, rgb(215, 215, 222)));
            const int i = b.Vessel(kind, 100, 100, 100, 50);
            RONGQI& r = b.rq(i);
            r.variant = variant;
            r.pic_h = H;
            r.yp_ml[static_cast<size_t>(append_rq_yp(r, "Na(固体)"))] = 20;
            Bitmap& pic = pics[density < 1 ? 0 : 1];
            pic = Filled(W, H, kWhite);
            r.liquid_h = 0;
            draw_rq_liquid(b.lab, i, pic);
            Bitmap scratch;
            draw_rq_solid(b.lab, i, pic, Filled(W, H, kBlack), scratch);
        }
        EXPECT_TRUE(pics[0].image() == pics[1].image());
    }
}

// White salt is shown grey-white, so that it stands out from the glass.
TEST(VesselContentsTest, AWhiteSolidIsShadedToShowOnWhite)
{
    Bench b;
    labkit::AddReagent(b.lab.lib, labkit::Reagent("NaCl(固体)", 58.44, 2.165, 36, rgb(245, 245, 245)));
    const int i = b.Vessel(RQ_SB, 100, 100, 100);
    RONGQI& r = b.rq(i);
    r.yp_ml[static_cast<size_t>(append_rq_yp(r, "NaCl(固体)"))] = 0.5;
    const Bitmap guti = Filled(60, 60, kBlack);
    Bitmap scratch;
    Bitmap pic = Filled(60, 60, kWhite);
    draw_rq_solid(b.lab, i, pic, guti, scratch);
    const TColor p = pic.pixel(30, 59);
    EXPECT_LT(color_g(p), 200);
    EXPECT_GT(color_g(p), 150);
    EXPECT_EQ(color_r(p), color_b(p)) << "grey";
    EXPECT_EQ(shown_on_white(rgb(245, 245, 245)), rgb(210, 210, 210));
    EXPECT_EQ(shown_on_white(rgb(190, 110, 60)), rgb(190, 110, 60)) << "a coloured solid as it is";
}

} // namespace
} // namespace tesmora
