// Scaling, blending, shading, tinting and turning pictures.
#include "lab/draw/PixelOps.h"
#include "lab/draw/DrawKit.h"

namespace tesmora::lab {
namespace {

using namespace tesmora::drawkit;

// 3 x 3 with distinct channels: (10 x, 10 y, 100).
Bitmap Ramp3()
{
    // Red carries the column and green the row, ten per pixel, so a scaled pixel tells which
    // source position it came from: red 5 means half way between columns 0 and 1. Mixed-up axes
    // would show as swapped channels.
    Bitmap b(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            b.set_pixel(x, y, rgb(10 * x, 10 * y, 100));
    return b;
}

TEST(ZoomBitmap, ScalesBilinearlyAndCopiesTheLastRowAndColumn)
{
    struct Case {
        const char* what;
        float f;
        int result, w, h;
        std::vector<std::tuple<int, int, TColor>> probes;
    };
    // A target pixel maps back to its index divided by the factor. At factor 2, column 3 reads
    // source 1.5 and gives red 15; columns 4 and 5 read 2.0 and 2.5, where there is no right-hand
    // neighbour, so they copy column 2. The float 0.1f is slightly above 0.1 and so is accepted,
    // but 3 x 0.1 truncates to a size of 0.
    const Case cases[] = {
        {"factor 1 copies pixel for pixel", 1.0f, 0, 3, 3,
         {{0, 0, rgb(0, 0, 100)}, {2, 2, rgb(20, 20, 100)}, {1, 2, rgb(10, 20, 100)}}},
        {"factor 2 on 3 x 3 gives 6 x 6; columns and rows 4 and 5 copy the last source ones", 2.0f, 0, 6, 6,
         {{1, 0, rgb(5, 0, 100)}, {1, 1, rgb(5, 5, 100)}, {4, 0, rgb(20, 0, 100)}, {5, 0, rgb(20, 0, 100)},
          {0, 5, rgb(0, 20, 100)}, {5, 4, rgb(20, 20, 100)}, {3, 3, rgb(15, 15, 100)}}},
        {"the float nearest 0.1 passes and gives an empty picture", 0.1f, 0, 0, 0, {}},
        {"factor 4 is accepted", 4.0f, 0, 12, 12, {{11, 11, rgb(20, 20, 100)}}},
        {"factor 4.01 is refused", 4.01f, 1, 1, 1, {{0, 0, rgb(1, 2, 3)}}},
        {"a factor of 0.1 or less is refused", 0.09f, 1, 1, 1, {{0, 0, rgb(1, 2, 3)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target starts as one marked pixel, so a refused call, result 1, can be seen to leave
        // it untouched.
        Bitmap dst = Filled(1, 1, rgb(1, 2, 3));
        EXPECT_EQ(zoom_bitmap(Ramp3(), dst, c.f), c.result);
        EXPECT_EQ(dst.width(), c.w);
        EXPECT_EQ(dst.height(), c.h);
        for (auto [x, y, colour] : c.probes)
            EXPECT_EQ(dst.pixel(x, y), colour) << x << "," << y;
        EXPECT_TRUE(FourthBytesOpaque(dst));
    }

    // 2 x 2 at factor 2: the centre of the first quad mixes all four equally.
    Bitmap quad = FromRows({{rgb(0, 0, 0), rgb(100, 0, 0)}, {rgb(0, 100, 0), rgb(100, 100, 200)}});
    Bitmap dst;
    ASSERT_EQ(zoom_bitmap(quad, dst, 2.0f), 0);
    // Pixel (1, 1) reads source (0.5, 0.5), a quarter of each pixel: red (100 + 100) / 4 = 50 and
    // blue 200 / 4 = 50.
    EXPECT_EQ(dst.pixel(1, 1), rgb(50, 50, 50));
    // Source (1.5, 1.5) lies past the last pixel centre, so the corner pixel is copied unmixed.
    EXPECT_EQ(dst.pixel(3, 3), rgb(100, 100, 200));
}

TEST(ZoomBitmap, TallPicturesScaleAndTwoFactorsScaleEachAxis)
{
    Bitmap tall = Filled(2, 301, rgb(30, 60, 90));
    Bitmap dst;
    EXPECT_EQ(zoom_bitmap(tall, dst, 2.0f), 0); // no row limit
    EXPECT_EQ(dst.height(), 602);
    // This is the last pixel of the 4 x 602 result, so the copied edge is covered for a tall
    // picture too.
    EXPECT_EQ(dst.pixel(3, 601), rgb(30, 60, 90));
    EXPECT_EQ(zoom_bitmap(Filled(3, 150, kBlack), dst, 4.0f), 0);
    EXPECT_EQ(dst.height(), 600);

    zoom_bitmap_xy(Ramp3(), dst, 2.0f, 1.0f);
    EXPECT_EQ(dst.width(), 6);
    EXPECT_EQ(dst.height(), 3);
    // Only x is scaled: column 1 reads 0.5, giving red 5, while row 1 stays row 1, giving green
    // 10.
    EXPECT_EQ(dst.pixel(1, 1), rgb(5, 10, 100));
    // Column 1 reads 0.5 here as well, but the last row truncates it to column 0, so red is 0 and
    // not 5.
    EXPECT_EQ(dst.pixel(1, 2), rgb(0, 20, 100)); // the last row: nearest pixel
    // A zero factor on one axis is enough to empty the picture.
    zoom_bitmap_xy(Ramp3(), dst, 0.0f, 1.0f);
    EXPECT_TRUE(dst.empty());
    zoom_bitmap_xy(Ramp3(), dst, 8.0f, 8.0f); // no refusal
    EXPECT_EQ(dst.width(), 24);
}

TEST(BlendAndShade, WhiteLetsTheOtherThrough)
{
    const TColor c = rgb(200, 100, 50), back = rgb(40, 80, 160);
    // weight 1: non-white layer pixels keep their colour, white ones take the
    // background, white over white stays white.
    Bitmap layer = FromRows({{c, kWhite, kWhite}});
    Bitmap background = FromRows({{back, back, kWhite}});
    // The result is written into the layer, and the weight is the layer's share.
    blend_bitmaps(0, 0, background, layer, 1.0);
    EXPECT_EQ(layer.pixel(0, 0), c);
    EXPECT_EQ(layer.pixel(1, 0), back);
    EXPECT_EQ(layer.pixel(2, 0), kWhite);

    // weight 0.5 mixes; a white background leaves the layer.
    layer = FromRows({{c, c}});
    background = FromRows({{back, kWhite}});
    blend_bitmaps(0, 0, background, layer, 0.5);
    // Each channel is the mean of the two, for example red (200 + 40) / 2 = 120.
    EXPECT_EQ(layer.pixel(0, 0), rgb(120, 90, 105));
    EXPECT_EQ(layer.pixel(1, 0), c);

    // A layer pixel whose background pixel lies outside the background stays.
    layer = FromRows({{c, c, c}});
    background = FromRows({{back, back}});
    // The offset is added to the layer's position: layer pixel 0 meets background pixel 1, and
    // pixels 1 and 2 fall beyond its two columns. With weight 0, a pixel that has a partner takes
    // the background entirely.
    blend_bitmaps(1, 0, background, layer, 0.0);
    EXPECT_EQ(layer.pixel(0, 0), back);
    EXPECT_EQ(layer.pixel(1, 0), c);
    EXPECT_EQ(layer.pixel(2, 0), c);

    // shade weight 1 over white: 0.3496 x 255 + 0.6504 x L.
    layer = FromRows({{c, kWhite}});
    background = FromRows({{kWhite, back}});
    // Unlike blending, shading fades the layer over a white background even at weight 1: red 200
    // becomes 89.1 + 130.1 = 219 after truncation.
    shade_bitmaps(0, 0, background, layer, 1.0);
    auto expect = [](int l) { return static_cast<int>(255 * (1 - 0.6504) + l * 0.6504); };
    EXPECT_EQ(layer.pixel(0, 0), rgb(expect(200), expect(100), expect(50)));
    EXPECT_EQ(layer.pixel(1, 0), back);
    // A background whose red is 165 or less gives the full weight.
    layer = FromRows({{c}});
    background = FromRows({{rgb(165, 0, 0)}});
    shade_bitmaps(0, 0, background, layer, 1.0);
    EXPECT_EQ(layer.pixel(0, 0), c);
    EXPECT_TRUE(FourthBytesOpaque(layer));
}

TEST(TintBitmap, TurnsEveryNonWhitePixelTowardsTheColour)
{
    Bitmap b = FromRows({{kBlack, kWhite, rgb(100, 100, 100)}});
    // The last argument is the share of the old colour that is kept. Grey 100 gives red 0.15 x 100
    // + 0.85 x 200 = 185, and blue 15 + 42.5 truncates to 57.
    tint_bitmap(b, rgb(200, 100, 50), 0.15);
    EXPECT_EQ(b.pixel(0, 0), rgb(170, 85, 42));
    EXPECT_EQ(b.pixel(1, 0), kWhite);
    EXPECT_EQ(b.pixel(2, 0), rgb(185, 100, 57));
}

TEST(RotateBitmap, SizesToTheTurnedBoxAndKeepsTheRestWhite)
{
    Bitmap src = Filled(20, 10, rgb(0, 0, 200));
    Bitmap dst;
    rotate_bitmap(src, dst, 45.0);
    EXPECT_EQ(dst.width(), 20);
    EXPECT_EQ(dst.height(), 20);
    // The corner lies outside the turned rectangle and must be white, while the centre stays
    // covered by the source.
    EXPECT_EQ(dst.pixel(0, 0), kWhite);
    EXPECT_EQ(dst.pixel(10, 10), rgb(0, 0, 200));
    rotate_bitmap(src, dst, 0.0);
    // Even without a turn, the result is one pixel smaller than the source on each axis.
    EXPECT_EQ(dst.width(), 19);
    EXPECT_EQ(dst.height(), 9);

    // A quarter turn moves the top row to a side column.
    Bitmap marked = Filled(5, 5, kWhite);
    for (int x = 0; x < 5; ++x)
        marked.set_pixel(x, 1, kBlack);
    rotate_bitmap(marked, dst, 90.0);
    EXPECT_EQ(dst.width(), 4);
    int column_black = 0;
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x)
            if (dst.pixel(x, y) == kBlack)
                ++column_black;
    // Four black pixels in an ink box one pixel wide can only be a vertical line, so the row has
    // really turned. It has 4 pixels instead of 5 because the result loses one per axis.
    EXPECT_EQ(column_black, 4) << Map(dst);
    EXPECT_EQ(InkBox(dst).width(), 1) << Map(dst);
}

} // namespace
} // namespace tesmora::lab
