// The laboratory's geometry is given in pixels of its pictures: where tilted
// vessels pour and show their contents, where mouths, bores and receiving
// outlines are, how long the dispensers' columns and stems are, where the
// stands hold what they carry, where the lamp's flame stands and how the
// thermometer reads. These tests hold the size table and the drawn masks and
// pictures to that geometry.
#include "lab/draw/art/Apparatus.h"
#include "lab/draw/art/PictureKit.h"
#include "lab/draw/art/Pictures.h"

#include <cmath>
#include <vector>

namespace tesmora::lab::art {
namespace {

using namespace test;

RgbImage Mask(const std::string& owner) { return ReadBmp("res/_" + owner + ".bmp"); }
RgbImage Shaded(const std::string& name) { return ReadBmp("res/" + name + ".bmp"); }

// Mask pixel at an offset from the picture's centre point (W div 2, H div 2).
bool CavityAt(const RgbImage& mask, int dx, int dy)
{
    const int x = mask.width / 2 + dx, y = mask.height / 2 + dy;
    return Inside(mask, x, y) && Black(mask, x, y);
}

// ------------------------------------------------------------ tilted vessels

struct Tilted {
    const char* name;
    int a, b;        // the pouring lip at (a, H - b)
    int x0, x1, y0;  // the contents' wedge: from the lip corner (x0, y0) to x1
    double rise;     // the wedge's rise in pixels per millilitre
    double capacity;
};

const Tilted kTilted[] = {
    {"dsg", 0, 0, 1, 87, 15, 0.26, 100},      {"dsb100", 1, 1, 1, 45, 35, 0.70, 100},
    {"dsb200", 1, 1, 1, 57, 46, 0.45, 200},   {"dsb500", 1, 1, 1, 81, 68, 0.272, 500},
    {"dzxp100", 12, 14, 12, 62, 41, 0.37, 100}, {"dzxp250", 16, 20, 16, 81, 55, 0.204, 250},
    {"dydsp100", 9, 15, 9, 84, 46, 0.40, 100}, {"dpdsp100", 9, 14, 9, 84, 46, 0.39, 100},
    {"dblg", 1, 1, 2, 16, 96, 0.93, 100},      {"dzfm_50", 0, 0, 1, 15, 39, 0.78, 50},
    {"dgkp", 2, 7, 3, 48, 29, 0.60, 100},      {"dxkp", 2, 7, 3, 51, 29, 0.60, 100},
};

TEST(TiltedPictures, LipIsTheWedgeCornerAndTheWedgeFitsThePicture)
{
    for (const Tilted& t : kTilted) {
        const PictureSize size = SizeOf(t.name);
        EXPECT_EQ(size.height, t.y0 + t.b) << t.name;
        EXPECT_LE(std::abs(t.a - t.x0), 1) << t.name;
        EXPECT_GT(size.width, t.x1) << t.name;
        // The mouth ends at the lip: glass right next to it, the cavity
        // within a few pixels.
        const RgbImage mask = Mask(t.name), shaded = Shaded(t.name);
        bool glass = false, cavity = false;
        for (int dy = -4; dy <= 1; ++dy)
            for (int dx = 0; dx <= 4; ++dx) {
                const int x = t.a + dx, y = size.height - t.b + dy;
                if (!Inside(mask, x, y))
                    continue;
                glass |= !White(shaded, x, y) && dx <= 2 && dy >= -2;
                cavity |= Black(mask, x, y);
            }
        EXPECT_TRUE(glass) << t.name << ": no glass at the lip";
        EXPECT_TRUE(cavity) << t.name << ": the cavity does not reach the lip";
    }
}

TEST(TiltedPictures, HalfFullWedgeLiesInsideTheTiltedCavity)
{
    for (const Tilted& t : kTilted) {
        const RgbImage mask = Mask(t.name);
        const double rise = t.rise * t.capacity / 2;
        int inside = 0, all = 0;
        for (int x = t.x0; x <= t.x1; ++x) {
            const double top = t.y0 - rise * (x - t.x0) / (t.x1 - t.x0);
            // Leave out the rows along the lip's line, where the lip and the
            // lower wall are, the far wall's columns and what lies above the
            // picture.
            if (x > t.x1 - 2)
                break;
            for (int y = std::max(0, int(std::ceil(top))); y < t.y0 - 5; ++y) {
                ++all;
                inside += Inside(mask, x, y) && Black(mask, x, y);
            }
        }
        ASSERT_GT(all, 0) << t.name;
        EXPECT_GE(double(inside) / all, 0.93) << t.name << ": " << inside << " of " << all;
    }
}

// ------------------------------------------------------------ upright vessels

struct Mouth {
    const char* name;
    int left, top, right, bottom;  // from the centre; top may lie below bottom
};

const Mouth kMouths[] = {
    {"sg0", -7, -38, 7, -48},   {"zxp100", -6, -29, 7, -20},  {"zxp250", -8, -36, 8, -27},
    {"ydsp100", -6, -45, 7, -35}, {"pdsp100", -6, -43, 8, -33}, {"jqp", -9, -31, 9, -21},
    {"d_jqp", -9, 31, 9, 21},   {"uxg", -23, -43, -10, -33},  {"uxg", 23, -43, 10, -33},
    {"blg", -53, -8, -42, 8},   {"blg", 54, -8, 43, 8},       {"gkp", -8, -28, 8, -16},
    {"xkp", -6, -29, 6, -18},
};

TEST(UprightPictures, MouthsLieInsideThePicturesOverTheBore)
{
    for (const Mouth& m : kMouths) {
        const PictureSize size = SizeOf(m.name);
        const int l = std::min(m.left, m.right), r = std::max(m.left, m.right);
        const int t = std::min(m.top, m.bottom), b = std::max(m.top, m.bottom);
        EXPECT_GE(l, -size.width / 2) << m.name;
        EXPECT_LE(r, size.width - size.width / 2) << m.name;
        EXPECT_GE(t, -size.height / 2) << m.name;
        EXPECT_LE(b, size.height - size.height / 2) << m.name;
        // The stopper plugs the bore: the middle of the mouth is cavity.
        EXPECT_TRUE(CavityAt(Mask(m.name), (l + r) / 2, (t + b) / 2)) << m.name;
    }
}

TEST(UprightPictures, TubeWindowsLookIntoTheBores)
{
    struct Window {
        const char* name;
        int from, to;  // strictly between, from the centre
    };
    const Window windows[] = {{"sg0", -5, 5},     {"sb100", -14, 18}, {"sb200", -19, 25}, {"sb500", -30, 35},
                              {"zxp100", -5, 5},  {"zxp250", -7, 7},  {"ydsp100", -5, 5}, {"pdsp100", -5, 5},
                              {"jqp", -8, 8},     {"uxg", -22, -11},  {"uxg", 11, 22}};
    for (const Window& w : windows) {
        const RgbImage mask = Mask(w.name);
        const int mouthRow = -mask.height / 2 + 3;
        // Ends strictly inside the window; the outermost may touch the wall.
        for (int x = w.from + 2; x < w.to - 1; ++x)
            EXPECT_TRUE(CavityAt(mask, x, mouthRow)) << w.name << " at " << x;
    }
    // Beakers pour over a lip on the left: glass left of the bore at the rim.
    for (const char* beaker : {"sb100", "sb200", "sb500"}) {
        const RgbImage shaded = Shaded(beaker);
        auto leftmost = [&](int y) {
            int x = 0;
            while (x < shaded.width && White(shaded, x, y))
                ++x;
            return x;
        };
        EXPECT_LT(leftmost(0), leftmost(10) - 2) << beaker;
    }
    // The U tube's arms are apart: no cavity between them.
    EXPECT_FALSE(CavityAt(Mask("uxg"), 0, -20));
    EXPECT_EQ(SizeOf("uxg").width, 46);
    EXPECT_EQ(SizeOf("uxg").height, 86);
    EXPECT_EQ(SizeOf("blg").width, 108);
    EXPECT_EQ(SizeOf("blg").height, 16);
}

TEST(UprightPictures, ReceivingOutlinesLieInsideThePictures)
{
    struct Outline {
        const char* name;
        std::vector<std::pair<int, int>> corners;
    };
    const Outline outlines[] = {
        {"zxp100", {{-5, -26}, {-5, -14}, {-19, 18}, {19, 18}, {5, -14}, {5, -26}}},
        {"zxp250", {{-7, -33}, {-7, -20}, {-27, 29}, {27, 29}, {7, -20}, {7, -33}}},
        {"jqp", {{-8, -27}, {-8, -17}, {-17, -14}, {-17, 24}, {17, 24}, {17, -14}, {8, -17}, {8, -27}}},
        {"gkp", {{-7, -25}, {-7, -16}, {-14, -13}, {-14, 22}, {14, 22}, {14, -13}, {7, -16}, {7, -25}}},
        {"xkp", {{-7, -25}, {-7, -16}, {-14, -13}, {-14, 22}, {14, 22}, {14, -13}, {7, -16}, {7, -25}}},
        {"ld", {{-20, -28}, {0, 0}, {20, -28}}},
    };
    for (const Outline& o : outlines) {
        const PictureSize size = SizeOf(o.name);
        const RgbImage mask = Mask(o.name);
        int cx = 0, cy = 0;
        for (auto [x, y] : o.corners) {
            EXPECT_TRUE(x >= -size.width / 2 && x <= size.width - size.width / 2 && y >= -size.height / 2 &&
                        y <= size.height - size.height / 2)
                << o.name << " corner " << x << "," << y;
            cx += x;
            cy += y;
        }
        EXPECT_TRUE(CavityAt(mask, cx / int(o.corners.size()), cy / int(o.corners.size()))) << o.name;
    }
}

TEST(UprightPictures, SlantedAndLyingTestTubes)
{
    // At 45 degrees: from its closed end at the lower left, under the
    // heating point 29 left of the centre, to its mouth at the upper right,
    // where the slanted stopper sits.
    const RgbImage slanted = Mask("sg45");
    EXPECT_TRUE(CavityAt(slanted, -27, 27));
    EXPECT_TRUE(CavityAt(slanted, 0, 0));
    EXPECT_TRUE(CavityAt(slanted, 29, -30));
    EXPECT_FALSE(CavityAt(slanted, -29, -29));
    EXPECT_FALSE(CavityAt(slanted, 29, 29));
    const RgbImage slantedGlass = Shaded("sg45");
    EXPECT_TRUE(White(slantedGlass, slantedGlass.width / 2 - 38, slantedGlass.height / 2 + 38)) << "beyond the bottom";
    // Lying: closed at the left, open at the right where its stopper goes
    // (37..48 right of the centre).
    const RgbImage lying = Mask("sg97");
    EXPECT_TRUE(CavityAt(lying, 47, 1));
    EXPECT_TRUE(CavityAt(lying, 40, 1));
    EXPECT_TRUE(CavityAt(lying, -40, -3));
    EXPECT_FALSE(CavityAt(lying, -49, -4));
    EXPECT_FALSE(CavityAt(lying, 0, -12));
    // Pictures that share a mask share their size.
    for (const ApparatusPicture& p : ApparatusPictures())
        if (!p.mask.empty() && p.mask != p.name) {
            EXPECT_EQ(SizeOf(p.name).width, SizeOf(p.mask).width) << p.name;
            EXPECT_EQ(SizeOf(p.name).height, SizeOf(p.mask).height) << p.name;
        }
}

// ---------------------------------------------------------------- dispensers

// The rows of a column of the mask that are cavity.
std::vector<int> CavityRows(const RgbImage& mask, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < mask.height; ++y)
        if (Black(mask, x, y))
            rows.push_back(y);
    return rows;
}

TEST(Dispensers, ColumnsStemsAndTips)
{
    // Burettes: 50 ml at 4 rows each over a foot of 22 rows.
    for (const char* burette : {"ssddg", "jsddg"}) {
        const PictureSize size = SizeOf(burette);
        EXPECT_GE(size.height, 224) << burette;
        const int bore = std::string(burette) == "ssddg" ? size.width / 2 - 4 : size.width / 2;
        const std::vector<int> rows = CavityRows(Mask(burette), bore + 1);
        ASSERT_FALSE(rows.empty()) << burette;
        EXPECT_LE(rows.front(), size.height - 222) << burette;
        EXPECT_EQ(rows.back(), size.height - 23) << burette;
        // The tip lets the liquid out at the bottom row: 4 pixels left of the
        // centre for the acid burette, on it for the base burette.
        const RgbImage shaded = Shaded(burette);
        int left = shaded.width, right = -1;
        for (int x = 0; x < shaded.width; ++x)
            if (!White(shaded, x, shaded.height - 1)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_NEAR((left + right + 1) / 2.0, bore, 1.0) << burette;
    }
    // Droppers: the glass holds a column of 53.7 rows below the bulb.
    for (const char* dropper : {"jtdg_1", "jtdg_2"}) {
        const PictureSize size = SizeOf(dropper);
        const std::vector<int> rows = CavityRows(Mask(dropper), size.width / 2);
        ASSERT_FALSE(rows.empty()) << dropper;
        EXPECT_LE(rows.front(), size.height - 54) << dropper;
        EXPECT_GE(rows.front(), size.height - 56) << dropper;
        EXPECT_EQ(rows.back(), size.height - 1) << dropper;
    }
    // Funnels: the cone's apex at the centre over a 30-row stem; the
    // long-neck and separatory funnels end their cavities 77 rows up.
    const PictureSize funnel = SizeOf("ld");
    EXPECT_GE(funnel.height, 58);
    EXPECT_LE(funnel.height, 60);
    for (const char* f : {"ld", "ld_lz"}) {
        const RgbImage shaded = Shaded(f);
        for (int y = funnel.height / 2; y < funnel.height - 1; ++y)
            EXPECT_FALSE(White(shaded, funnel.width / 2, y)) << f << " stem row " << y;
    }
    const std::vector<int> cone = CavityRows(Mask("ld"), funnel.width / 2);
    ASSERT_FALSE(cone.empty());
    EXPECT_NEAR(cone.back(), funnel.height / 2 - 1, 2);
    for (const char* f : {"cjld", "fyld"}) {
        const PictureSize size = SizeOf(f);
        const std::vector<int> rows = CavityRows(Mask(f), size.width / 2);
        ASSERT_FALSE(rows.empty()) << f;
        EXPECT_EQ(rows.back(), size.height - 78) << f;
        EXPECT_FALSE(White(Shaded(f), size.width / 2, size.height - 40)) << f << ": no stem";
    }
    // The handle boxes beside burettes and the separatory funnel.
    EXPECT_GT(SizeOf("ssddg").height, 70);
    EXPECT_GT(SizeOf("fyld").height, 66);
}

// ------------------------------------------------------------------ stands

bool Solid(const RgbImage& img, int x, int y) { return Inside(img, x, y) && !White(img, x, y); }

TEST(Stands, BasePlateRodAndPartHeights)
{
    for (int v : {0, 1}) {
        const std::string name = "tiejt" + std::to_string(v);
        const PictureSize size = SizeOf(name);
        EXPECT_EQ(size.width, kStandWidth[v]);
        EXPECT_EQ(size.height, kStandHeight);
        const RgbImage stand = Shaded(name);
        // A base plate 7 rows thick across the width.
        for (int x : {2, size.width / 4, size.width / 2 + 8, size.width * 3 / 4, size.width - 3}) {
            for (int y = size.height - 7; y < size.height; ++y)
                EXPECT_TRUE(Solid(stand, x, y)) << name << " base at " << x << "," << y;
        }
        EXPECT_TRUE(White(stand, size.width * 3 / 4, size.height - 9)) << name;
        // The rod reaches above the highest clamp (200 rows up) with its jaws.
        int rod = -1;
        for (int x = 0; x < size.width && rod < 0; ++x)
            if (Solid(stand, x, size.height - 230 + 6))
                rod = x;
        ASSERT_GE(rod, 0) << name;
        for (int y = size.height - 200 - 24; y < size.height - 7; ++y)
            ASSERT_TRUE(Solid(stand, rod + 1, y)) << name << " rod at row " << y;
    }
}

// Centre of the white gap between two solid runs along a row (or column).
double GapCentre(const RgbImage& img, int fixed, bool alongRow, int from, int to)
{
    int first = -1, last = -1;
    for (int i = from; i <= to; ++i) {
        const bool solid = alongRow ? Solid(img, i, fixed) : Solid(img, fixed, i);
        if (!solid) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? -1 : (first + last + 1) / 2.0;
}

TEST(Stands, ClampsHoldWhereTheVesselsSnap)
{
    // Variant 0: the clamp goes 1 pixel right of the stand's left edge; its
    // jaws close round a neck 7 right of the stand's centre; it stays clear
    // of the stand's last 24 columns.
    const RgbImage clamp0 = Shaded("tiej0");
    const int centre0 = kStandWidth[0] / 2;
    EXPECT_LE(1 + clamp0.width, kStandWidth[0] - 24);
    EXPECT_LE(clamp0.height, 16);
    EXPECT_NEAR(1 + GapCentre(clamp0, 6, true, centre0 + 7 - 1 - 12, centre0 + 7 - 1 + 12), centre0 + 7, 1.0);
    // Variant 1: seen end on, the jaws close above and below a lying tube
    // 11 or 12 rows under the clamp line; turned a quarter they close left
    // and right of a neck 2 left of the centre; the clamp stays within
    // columns 14..36 of the stand.
    const RgbImage clamp1 = Shaded("tiej1");
    const int centre1 = kStandWidth[1] / 2;
    EXPECT_NEAR(GapCentre(clamp1, 9, false, 0, clamp1.height - 1), 11.5, 1.0);
    EXPECT_NEAR(17 + clamp1.width / 2.0, centre1 - 2, 1.0);
    EXPECT_NEAR(14 + GapCentre(clamp1, 9, false, 0, clamp1.height - 1), centre1 - 2, 1.0);
    EXPECT_LE(14 + clamp1.height, 37);
    EXPECT_LE(17 + clamp1.width, 37);
}

TEST(Stands, RingsAndGauzesAreCentredOnTheStand)
{
    // Rings: centred on the stand, the surface 6 rows below the picture's
    // top. Gauzes: centred too, their top row is where a vessel rests.
    struct Part {
        const char* ring;
        const char* gauze;
        int ringAt, gauzeAt, width;
    };
    for (const Part p : {Part{"tieq0", "shimm", 1, 25, kStandWidth[0]}, Part{"tieq1", "shimm1", 4, 6, kStandWidth[1]}}) {
        const RgbImage ring = Shaded(p.ring), gauze = Shaded(p.gauze);
        int right = -1, top = ring.height, bottom = -1;
        for (int y = 0; y < ring.height; ++y)
            for (int x = 0; x < ring.width; ++x)
                if (Solid(ring, x, y))
                    right = std::max(right, x);
        const int c = right - int(kRingRadius[p.ring[4] - '0']) + 1;
        for (int y = 0; y < ring.height; ++y)
            if (Solid(ring, right, y))
                top = std::min(top, y), bottom = std::max(bottom, y);
        EXPECT_NEAR(p.ringAt + c, p.width / 2, 1.0) << p.ring;
        EXPECT_NEAR((top + bottom + 1) / 2.0, 6, 1.0) << p.ring;
        EXPECT_NEAR(p.gauzeAt + gauze.width / 2.0, p.width / 2.0, 0.5) << p.gauze;
        EXPECT_TRUE(Solid(gauze, gauze.width / 2, 0)) << p.gauze;
    }
}

// --------------------------------------------------------- lamp and heating

TEST(Lamp, FlameCapAndHeatingHeights)
{
    const PictureSize lamp = SizeOf("jjd");
    const RgbImage picture = Shaded("jjd");
    // The wick's top is 17 rows above the centre, under the flame box.
    int wick = -1;
    for (int y = 0; y < lamp.height && wick < 0; ++y)
        if (Solid(picture, lamp.width / 2, y))
            wick = y;
    EXPECT_NEAR(wick, lamp.height / 2 - 17, 1);
    // The cap, drawn 16 pixels in from the left at the top, is centred and
    // covers the wick.
    const PictureSize cap = SizeOf("jjd_g");
    EXPECT_EQ(16 + cap.width + 16, lamp.width);
    EXPECT_GT(cap.height, lamp.height / 2 - 17 + 4);
    // On a stand's base (7 rows up), a lamp reaches the default gauze
    // (72 up): the gap between flame (12 above the centre) and the gauze
    // must lie between 12 and 38.
    const double flameTop = kStandBase + lamp.height / 2.0 + 12;
    EXPECT_GT(72 - flameTop, 12);
    EXPECT_LT(72 - flameTop, 38);
    // On a side-view stand with the clamp at its default 100, a lying test
    // tube (12 under the clamp line) and a hard glass tube (11 under it,
    // measured 1 above its bottom) are heated by that lamp: gaps of 6..25
    // and 6..28.
    const double tubeBottom = 100 - 12 - SizeOf("sg97").height / 2.0;
    const double glassBottom = 100 - 11 - SizeOf("blg").height / 2.0 + 1;
    EXPECT_GT(tubeBottom - flameTop, 6);
    EXPECT_LT(tubeBottom - flameTop, 25);
    EXPECT_GT(glassBottom - flameTop, 6);
    EXPECT_LT(glassBottom - flameTop, 28);
}

TEST(Thermometer, ScaleMarksAtZeroAndAHundredDegrees)
{
    const PictureSize size = SizeOf("wendj");
    const RgbImage t = Shaded("wendj");
    auto dark = [&](int y) {
        const uint8_t* p = t.at(size.width / 2 + 3, y);
        return p[0] < 120 && p[1] < 120 && p[2] < 130;
    };
    EXPECT_TRUE(dark(size.height - 15)) << "0 degrees";
    EXPECT_TRUE(dark(size.height - 115)) << "100 degrees";
    EXPECT_FALSE(dark(size.height - 17));
    // The column rises from 8 rows above the bottom, out of the bulb.
    EXPECT_FALSE(White(t, size.width / 2, size.height - 8));
    EXPECT_GT(size.height, 120);
}

TEST(GlassRods, SlantedRodLeansTwentyDegrees)
{
    const PictureSize slanted = SizeOf("bolb_x");
    EXPECT_NEAR(std::atan2(slanted.width - 2, slanted.height) * 180 / M_PI, 20.0, 0.5);
    EXPECT_EQ(slanted.width % 2, 0);
    EXPECT_EQ(slanted.height % 2, 0);
    const RgbImage rod = Shaded("bolb_x");
    EXPECT_FALSE(White(rod, 2, 1)) << "upper end at the top left";
    EXPECT_FALSE(White(rod, rod.width - 3, rod.height - 2)) << "lower end at the bottom right";
}

} // namespace
} // namespace tesmora::lab::art
