// The receiver search: every window of the four tables probed on and beside
// its bounds, the outlines, the glass rod on which a pour lands, the depth
// tie-break, lips, outlets and receiver surfaces, at zoom 1 and 2.
#include "lab/sim/Receivers.h"
#include "BenchKit.h"

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::At;
using benchkit::Bench;

constexpr double kCx = 300, kCy = 400; // the candidate's centre at zoom 1
constexpr int kNo = 9999;              // a bound not probed (an outline covers it)

// One window: its open bounds across (x_lo, x_hi, probed at height y_at) and
// down (y_lo, y_hi, probed at x_at), offsets from the candidate's centre in
// pixels at zoom 1.
struct WindowCase {
    ReceiverTable table;
    int kind, variant;
    int x_lo, x_hi, y_at;
    int y_lo, y_hi, x_at;
};

// Picture sizes from the fixture: sg0 16x96, sb100 40x46, zxp100 42x58,
// zxp250 58x76, ydsp 46x90, pdsp 44x86, jqp 40x62, zfm 40x16, gkp 32x56,
// xkp 32x58, ld 44x58, cjld 28x100, sg45 80x80.
const WindowCase kWindows[] = {
    // From a glass rod's lower end.
    {ReceiverTable::Rod, RQ_SG, 0, -7, 7, 0, -98, 45, 0},
    {ReceiverTable::Rod, RQ_SB, 100, -13, 19, 0, -73, 20, 0},
    {ReceiverTable::Rod, RQ_ZXP, 100, -5, 5, -40, -79, 26, 0},
    {ReceiverTable::Rod, RQ_ZXP, 250, -7, 7, -50, -88, 35, 0},
    {ReceiverTable::Rod, RQ_YDSP, 100, -7, 7, 0, -95, 42, 0},
    {ReceiverTable::Rod, RQ_PDSP, 100, -7, 7, 0, -93, 40, 0},
    {ReceiverTable::Rod, RQ_JQP, 100, -7, 7, -50, -81, 28, 0},
    {ReceiverTable::Rod, RQ_ZFM, 50, -20, 20, 0, -58, 5, 0},
    {ReceiverTable::Rod, RQ_GKP, 0, -7, 7, -50, -78, 25, 0},
    {ReceiverTable::Rod, RQ_XKP, 0, -5, 5, -50, -79, 26, 0},
    // Seen from a rod the funnels' reference lines lie 25 and 21 below their
    // tops: a depth must be above 0, so the reach begins 25 (29) below the
    // window's top.
    {ReceiverTable::Rod, RQ_LD, 0, -18, 18, -50, -54, kNo, 0},
    {ReceiverTable::Rod, RQ_CJLD, 0, -12, 12, -40, -79, -29, 0},
    // From a dispenser's outlet.
    {ReceiverTable::Dispenser, RQ_SG, 0, -7, 7, 0, -98, 45, 0},
    {ReceiverTable::Dispenser, RQ_SB, 100, -13, 19, 0, -73, 20, 0},
    {ReceiverTable::Dispenser, RQ_ZXP, 100, -5, 5, 0, -79, 26, 0},
    {ReceiverTable::Dispenser, RQ_ZXP, 250, -7, 7, 0, -88, 35, 0},
    {ReceiverTable::Dispenser, RQ_YDSP, 100, -7, 7, 0, -95, 42, 0},
    {ReceiverTable::Dispenser, RQ_PDSP, 100, -7, 7, 0, -93, 40, 0},
    {ReceiverTable::Dispenser, RQ_JQP, 100, -7, 7, 0, -81, 28, 0},
    {ReceiverTable::Dispenser, RQ_ZFM, 50, -20, 20, 0, -58, 5, 0},
    {ReceiverTable::Dispenser, RQ_GKP, 0, -7, 7, 0, -78, 25, 0},
    {ReceiverTable::Dispenser, RQ_XKP, 0, -5, 5, 0, -79, 26, 0},
    {ReceiverTable::Dispenser, RQ_LD, 0, -18, 18, -40, -79, -24, 0},
    {ReceiverTable::Dispenser, RQ_CJLD, 0, -10, 10, -60, -100, -45, 0},
    // From the lip of a pouring source.
    {ReceiverTable::Pour, RQ_SG, 0, -7, 7, -60, -98, -43, 0},
    {ReceiverTable::Pour, RQ_SG, 45, 24, 36, -50, -90, -27, 30},
    {ReceiverTable::Pour, RQ_SB, 100, -13, 18, -30, -73, -18, 0},
    {ReceiverTable::Pour, RQ_ZXP, 100, -5, 5, -40, -79, -24, 0},
    {ReceiverTable::Pour, RQ_ZXP, 250, -7, 7, -50, -88, -33, 0},
    {ReceiverTable::Pour, RQ_YDSP, 100, -5, 5, -60, -95, -40, 0},
    {ReceiverTable::Pour, RQ_PDSP, 100, -5, 5, -60, -93, -38, 0},
    {ReceiverTable::Pour, RQ_JQP, 100, -7, 7, -40, -81, -26, 0},
    {ReceiverTable::Pour, RQ_ZFM, 50, -20, 20, -20, -58, -3, 0},
    {ReceiverTable::Pour, RQ_GKP, 0, -7, 7, -40, -78, -23, 0},
    {ReceiverTable::Pour, RQ_XKP, 0, -5, 5, -40, -79, -24, 0},
    {ReceiverTable::Pour, RQ_LD, 0, -18, 18, -40, -79, -24, 0},
    {ReceiverTable::Pour, RQ_CJLD, 0, -10, 10, -60, -100, -45, 0},
    // A dispenser's tip on mouse release.
    {ReceiverTable::Drop, RQ_SG, 0, -7, 7, 0, -98, 45, 0},
    {ReceiverTable::Drop, RQ_SB, 100, -13, 18, 0, -73, 20, 0},
    {ReceiverTable::Drop, RQ_ZXP, 100, -5, 5, 0, -79, 26, 0},
    {ReceiverTable::Drop, RQ_ZXP, 250, -7, 7, 0, -88, 35, 0},
    {ReceiverTable::Drop, RQ_YDSP, 100, -5, 5, 0, -95, 42, 0},
    {ReceiverTable::Drop, RQ_PDSP, 100, -5, 5, 0, -93, 40, 0},
    {ReceiverTable::Drop, RQ_JQP, 100, -7, 7, 0, -81, 28, 0},
    {ReceiverTable::Drop, RQ_GKP, 0, -7, 7, 0, -78, 25, 0},
    {ReceiverTable::Drop, RQ_XKP, 0, -5, 5, 0, -79, 26, 0},
};

std::string Name(ReceiverTable t)
{
    switch (t) {
    case ReceiverTable::Rod: return "rod";
    case ReceiverTable::Dispenser: return "dispenser";
    case ReceiverTable::Pour: return "pour";
    case ReceiverTable::Drop: return "drop";
    }
    return "?";
}

class ReceiverWindows : public ::testing::TestWithParam<double> {};

TEST_P(ReceiverWindows, EveryBoundHoldsOnePixelInsideAndNeitherOnNorBeyondIt)
{
    const double z = GetParam();
    Bench b(z);
    for (const WindowCase& c : kWindows) {
        b.exp().myrq.clear();
        b.Place(c.kind, c.variant, kCx, kCy);
        const int cx = benchkit::At(kCx, z), cy = benchkit::At(kCy, z);
        auto found = [&](double dx, double dy) {
            return find_receiver(b.exp(), c.table, {cx + static_cast<int>(dx * z), cy + static_cast<int>(dy * z)}) == 0;
        };
        auto probe = [&](bool across, int bound, int inward, int at) {
            if (bound == kNo)
                return;
            for (int step : {-1, 0, 1}) {
                const int off = static_cast<int>(bound * z) + step;
                const int px = across ? cx + off : cx + static_cast<int>(at * z);
                const int py = across ? cy + static_cast<int>(at * z) : cy + off;
                const bool expect = step == inward;
                EXPECT_EQ(find_receiver(b.exp(), c.table, {px, py}) == 0, expect)
                    << Name(c.table) << " kind " << c.kind << "/" << c.variant << (across ? " x " : " y ") << bound
                    << (step < 0 ? " -1" : step > 0 ? " +1" : " on") << " zoom " << z;
            }
        };
        ASSERT_TRUE(found(c.x_lo + 1, c.y_at)) << Name(c.table) << " " << c.kind;
        probe(true, c.x_lo, 1, c.y_at);
        probe(true, c.x_hi, -1, c.y_at);
        probe(false, c.y_lo, 1, c.x_at);
        probe(false, c.y_hi, -1, c.x_at);
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom, ReceiverWindows, ::testing::Values(1.0, 2.0));

class ReceiverSearch : public ::testing::TestWithParam<double> {
protected:
    double z() const { return GetParam(); }
    LabPoint P(double x, double y) const { return {benchkit::At(x, z()), benchkit::At(y, z())}; }
};

TEST_P(ReceiverSearch, KindsWithoutARowAndTurnedObjectsNeverReceive)
{
    Bench b(z());
    for (int kind : {RQ_BLG, RQ_UXG, RQ_SHUIC, RQ_JTDG, RQ_SSDDG, RQ_JSDDG, RQ_FYLD, RQ_TIEJT, RQ_JIUJD})
        b.Place(kind, 0, kCx, kCy);
    b.Place(RQ_SG, 97, kCx, kCy);
    b.Place(RQ_BOLB, 2, kCx, kCy); // a slanted rod counts only for pours
    for (ReceiverTable t : {ReceiverTable::Rod, ReceiverTable::Dispenser, ReceiverTable::Pour, ReceiverTable::Drop})
        for (int dy : {-40, -10, 0, 20})
            EXPECT_EQ(find_receiver(b.exp(), t, P(kCx, kCy + dy)), -1) << Name(t) << " " << dy;

    // A slanted test tube takes pours only; any tilted or inverted object is
    // passed over, except as a drop target on mouse release.
    Bench s(z());
    s.Place(RQ_SG, 45, kCx, kCy);
    EXPECT_EQ(find_receiver(s.exp(), ReceiverTable::Pour, P(kCx + 30, kCy - 40)), 0);
    for (ReceiverTable t : {ReceiverTable::Rod, ReceiverTable::Dispenser, ReceiverTable::Drop})
        EXPECT_EQ(find_receiver(s.exp(), t, P(kCx + 30, kCy - 40)), -1) << Name(t);
    Bench turned(z());
    const int beaker = turned.Place(RQ_SB, 100, kCx, kCy);
    for (int state : {1, 2}) {
        turned.Rq(beaker).pour_state = state;
        for (ReceiverTable t : {ReceiverTable::Rod, ReceiverTable::Dispenser, ReceiverTable::Pour})
            EXPECT_EQ(find_receiver(turned.exp(), t, P(kCx, kCy - 30)), -1) << Name(t) << " " << state;
        EXPECT_EQ(find_receiver(turned.exp(), ReceiverTable::Drop, P(kCx, kCy - 30)), 0) << state;
    }
}

// A point on an outline's edge is inside; the outlines widen the glass rod's
// windows only.
TEST_P(ReceiverSearch, OutlinesIncludeTheirEdges)
{
    struct OutlineCase {
        int kind, variant;
        double on_x, on_y;   // on an edge or a corner
        double off_x, off_y; // one pixel (times the zoom) outside it
    };
    const OutlineCase cases[] = {
        {RQ_ZXP, 100, -19, 18, -20, 18}, {RQ_ZXP, 100, 12, 2, 13, 2},    {RQ_ZXP, 250, 27, 29, 28, 29},
        {RQ_ZXP, 250, -17, 5, -18, 5},   {RQ_JQP, 100, -17, 0, -18, 0},  {RQ_JQP, 100, 10, 24, 10, 25},
        {RQ_GKP, 0, 14, 10, 15, 10},     {RQ_XKP, 0, -14, 22, -15, 22},  {RQ_LD, 0, 0, 0, 0, 1},
        {RQ_LD, 0, -10, -14, -11, -14},
    };
    for (const OutlineCase& c : cases) {
        Bench b(z());
        b.Place(c.kind, c.variant, kCx, kCy);
        EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Rod, P(kCx + c.on_x, kCy + c.on_y)), 0)
            << c.kind << "/" << c.variant << " (" << c.on_x << ", " << c.on_y << ")";
        EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Rod, P(kCx + c.off_x, kCy + c.off_y)), -1)
            << c.kind << "/" << c.variant << " (" << c.off_x << ", " << c.off_y << ")";
        EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Dispenser, P(kCx + c.on_x, kCy + c.on_y)), -1)
            << c.kind << "/" << c.variant;
    }
}

// The window's and the depth's half heights: whole numbers where the table
// says so, exact otherwise; visible with an odd picture height.
TEST_P(ReceiverSearch, IntegerHalfHeightsWhereTheTablesSaySo)
{
    Bench b(z());
    const int jar = b.Place(RQ_JQP, 100, kCx, kCy);
    b.Rq(jar).pic_h = 63; // exact top -31.5 z, whole-number top -31 z
    const LabPoint high{benchkit::At(kCx, z()), benchkit::At(kCy, z()) - static_cast<int>(81 * z())};
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Rod, high), -1);
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, high), 0);
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Drop, high), 0);

    // Two equal jars: an integer depth keeps the first, a depth with a
    // half pixel left over lets the second replace it.
    b.Place(RQ_JQP, 100, kCx, kCy);
    b.Rq(1).pic_h = 63;
    const LabPoint p = {benchkit::At(kCx, z()), benchkit::At(kCy, z())};
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Dispenser, p), 0);
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Rod, p), z() == 1 ? 1 : 0);
}

TEST_P(ReceiverSearch, TheHighestReferenceLineWinsAndIntegerTiesKeepTheFirst)
{
    // A test tube standing in a beaker: its mouth is higher.
    Bench b(z());
    b.Place(RQ_SB, 500, kCx, kCy);
    b.Place(RQ_SG, 0, kCx, kCy - 10);
    b.Place(RQ_SB, 500, kCx, kCy);
    for (ReceiverTable t : {ReceiverTable::Rod, ReceiverTable::Dispenser, ReceiverTable::Drop})
        EXPECT_EQ(find_receiver(b.exp(), t, P(kCx, kCy - 70)), 1) << Name(t);
    b.Rq(1).pour_state = 2;
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Dispenser, P(kCx, kCy - 70)), 0); // equal beakers: the first

    // Of two equal beakers of odd height the depths keep half a pixel: the
    // later one replaces the earlier.
    Bench odd(z());
    odd.Place(RQ_SB, 100, kCx, kCy);
    odd.Place(RQ_SB, 100, kCx, kCy);
    odd.Rq(0).pic_h = odd.Rq(1).pic_h = 47;
    EXPECT_EQ(find_receiver(odd.exp(), ReceiverTable::Dispenser, P(kCx, kCy - 30)), z() == 1 ? 1 : 0);

    // Seen from a glass rod a funnel's line lies 25 below its top, so a
    // beaker whose top is 10 lower wins; from a burette the funnel does.
    Bench f(z());
    f.Place(RQ_LD, 0, kCx, kCy);
    f.Place(RQ_SB, 500, kCx, kCy - 29 + 41 + 10);
    EXPECT_EQ(find_receiver(f.exp(), ReceiverTable::Rod, P(kCx + 16, kCy - 40)), 1);
    EXPECT_EQ(find_receiver(f.exp(), ReceiverTable::Dispenser, P(kCx + 16, kCy - 40)), 0);
    // The long-neck funnel's line lies 21 below its top for a rod.
    Bench l(z());
    l.Place(RQ_CJLD, 0, kCx, kCy);
    l.Place(RQ_SB, 500, kCx, kCy - 50 + 41 + 18);
    EXPECT_EQ(find_receiver(l.exp(), ReceiverTable::Rod, P(kCx + 5, kCy - 60)), 1);
    l.Rq(1).y = benchkit::At(kCy - 50 + 41 + 24, z());
    EXPECT_EQ(find_receiver(l.exp(), ReceiverTable::Rod, P(kCx + 5, kCy - 60)), 0);
}

// A pour landing on a slanted rod with a receiver under it: the rod wins
// over every vessel and keeps the hit point.
TEST_P(ReceiverSearch, APourLandsOnASlantedRodWithAReceiverBelowIt)
{
    Bench b(z());
    const int rod = b.Place(RQ_BOLB, 2, kCx, kCy); // ends (-21, -58) and (21, 58)
    b.Place(RQ_SB, 500, kCx, kCy - 20);
    const LabPoint on = P(kCx, kCy);
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, P(kCx, kCy - 75)), 1);
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, on), -1); // nothing under the rod: capped 0
    b.Rq(rod).capped = 1;
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, on), rod);
    EXPECT_EQ(b.Rq(rod).rod_hit_x, on.x);
    EXPECT_EQ(b.Rq(rod).rod_hit_y(), on.y);
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, P(kCx + 21, kCy + 58)), rod); // its lower end

    // Within one zoomed pixel of the rod: d1 + d2 - L <= z. At the middle of
    // a rod L long that is sqrt(2 L z + z^2) / 2 off the line.
    const double L = std::hypot(42, 116) * z();
    const double reach = std::sqrt(2 * L * z() + z() * z()) / 2;
    const double nx = 116 / std::hypot(42, 116), ny = -42 / std::hypot(42, 116);
    auto off = [&](double d) {
        return LabPoint{benchkit::At(kCx, z()) + static_cast<int>(std::lround(nx * d)),
                        benchkit::At(kCy, z()) + static_cast<int>(std::lround(ny * d))};
    };
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, off(reach - 1.5)), rod);
    EXPECT_NE(find_receiver(b.exp(), ReceiverTable::Pour, off(reach + 1.5)), rod);

    // A later rod that the lip lies on takes over; an upright rod never does.
    const int second = b.Place(RQ_BOLB, 2, kCx, kCy);
    b.Rq(second).capped = 1;
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, on), second);
    b.Rq(second).variant = 1;
    EXPECT_EQ(find_receiver(b.exp(), ReceiverTable::Pour, on), rod);
}

TEST_P(ReceiverSearch, ADropperDrawsUpWhereItsTipDipsIntoTheLiquid)
{
    Bench b(z());
    const int tube = b.Place(RQ_SG, 0, kCx, kCy); // 96 high: bottom 48 below the centre
    b.Rq(tube).liquid_h = 30;
    // The surface lies 18 below the centre; the tip must stay 3 above the bottom.
    EXPECT_EQ(find_draw_up_source(b.exp(), P(kCx, kCy + 18)), -1);
    EXPECT_EQ(find_draw_up_source(b.exp(), P(kCx, kCy + 19)), tube);
    EXPECT_EQ(find_draw_up_source(b.exp(), P(kCx + 6, kCy + 44)), tube);
    EXPECT_EQ(find_draw_up_source(b.exp(), P(kCx, kCy + 45)), -1);
    EXPECT_EQ(find_draw_up_source(b.exp(), P(kCx + 7, kCy + 30)), -1);
    b.Rq(tube).variant = 45;
    EXPECT_EQ(find_draw_up_source(b.exp(), P(kCx, kCy + 30)), -1);
}

TEST_P(ReceiverSearch, LipsAndOutlets)
{
    struct LipCase {
        int kind, variant;
        double a, b; // in from the left, up from the bottom of the tilted picture
    };
    const LipCase lips[] = {{RQ_SG, 0, 0, 0},   {RQ_SB, 100, 1, 1},  {RQ_ZXP, 100, 12, 14}, {RQ_ZXP, 250, 16, 20},
                            {RQ_YDSP, 100, 9, 15}, {RQ_PDSP, 100, 9, 14}, {RQ_BLG, 0, 1, 1},   {RQ_ZFM, 50, 0, 0},
                            {RQ_GKP, 0, 2, 7},  {RQ_XKP, 0, 2, 7}};
    for (const LipCase& c : lips) {
        Bench b(z());
        const int i = b.Place(c.kind, c.variant, kCx, kCy, 2);
        const RONGQI& r = b.Rq(i);
        LabPoint lip;
        ASSERT_TRUE(pour_lip(r, z(), lip)) << c.kind;
        EXPECT_EQ(lip.x, static_cast<int>(r.x - r.pic_w / 2.0 * z() + c.a * z())) << c.kind;
        EXPECT_EQ(lip.y, static_cast<int>(r.y + r.pic_h / 2.0 * z() - c.b * z())) << c.kind;
    }
    Bench none(z());
    LabPoint p;
    const int odd = none.Place(RQ_ZXP, 100, kCx, kCy, 2);
    none.Rq(odd).variant = 150;
    EXPECT_FALSE(pour_lip(none.Rq(odd), z(), p));
    EXPECT_FALSE(pour_lip(none.Rq(none.Place(RQ_JQP, 100, kCx, kCy, 2)), z(), p));

    Bench d(z());
    const int bottom = benchkit::At(kCy, z()) + static_cast<int>(116 * z()); // burettes are 232 high
    for (int kind : {RQ_SSDDG, RQ_JSDDG}) {
        ASSERT_TRUE(dispenser_outlet(d.Rq(d.Place(kind, 0, kCx, kCy)), z(), p));
        EXPECT_EQ(p, (LabPoint{benchkit::At(kCx, z()) - (kind == RQ_SSDDG ? static_cast<int>(4 * z()) : 0), bottom}));
    }
    ASSERT_TRUE(dispenser_outlet(d.Rq(d.Place(RQ_BOLB, 2, kCx, kCy)), z(), p));
    EXPECT_EQ(p, (LabPoint{benchkit::At(kCx, z()) + static_cast<int>(21 * z()), benchkit::At(kCy, z()) + static_cast<int>(58 * z())}));
    EXPECT_FALSE(dispenser_outlet(d.Rq(d.Place(RQ_SB, 100, kCx, kCy)), z(), p));
    EXPECT_EQ(dispenser_table(RQ_BOLB), ReceiverTable::Rod);
    EXPECT_EQ(dispenser_table(RQ_LD), ReceiverTable::Dispenser);
}

TEST_P(ReceiverSearch, ReceiverSurfaces)
{
    struct SurfaceCase {
        int kind, variant;
        double capacity, liquid;
        double h; // column height, pixels at zoom 1
    };
    const double flask = 90 - 90 * std::cbrt(0.5);
    const SurfaceCase cases[] = {
        {RQ_SB, 100, 100, 50, 23},        {RQ_SB, 100, 100, 250, 46}, // beyond the capacity: full
        {RQ_SB, 100, 0, 50, 0},           {RQ_SB, 100, -5, 50, 0},    // no capacity: the bottom
        {RQ_SG, 0, 20, 5, 24},            {RQ_JQP, 100, 250, 125, 31}, {RQ_ZFM, 50, 50, 25, 8},
        {RQ_GKP, 0, 250, 0, 0},           {RQ_XKP, 0, 250, 250, 58},  {RQ_YDSP, 100, 100, 50, flask},
        {RQ_ZXP, 100, 100, 100, 58},      {RQ_LD, 0, 50, 0, 30},      {RQ_LD, 0, 50, 50, 55},
        {RQ_LD, 0, 100, 80, 55},          {RQ_LD, 0, 30, 0, 30},      // a small funnel: no negative root
        {RQ_CJLD, 0, 50, 10, 80},         {RQ_CJLD, 0, 50, 90, 96},   {RQ_SB, 100, 100, std::nan(""), 0},
    };
    for (const SurfaceCase& c : cases) {
        Bench b(z());
        const int i = b.Place(c.kind, c.variant, kCx, kCy);
        b.Rq(i).capacity = c.capacity;
        b.Rq(i).all_yeti_ml = c.liquid;
        EXPECT_NEAR(receiver_liquid_h(b.Rq(i)), c.h, 1e-9) << c.kind << " " << c.capacity << " " << c.liquid;
        EXPECT_NEAR(receiver_surface_y(b.Rq(i), z()), b.Rq(i).y + (b.Rq(i).pic_h / 2.0 - c.h) * z(), 1e-9);
    }
}

// A pass reads the places gathered once: on a crowded bench of every
// receiving kind, turned objects and slanted rods, each table finds what
// the search over the records finds, and the same rods get hit.
TEST_P(ReceiverSearch, GatheredPlacesFindWhatTheRecordsFind)
{
    std::mt19937 rng(21);
    const int kinds[] = {RQ_SG, RQ_SB, RQ_ZXP, RQ_YDSP, RQ_PDSP, RQ_JQP, RQ_ZFM, RQ_GKP,
                         RQ_XKP, RQ_LD, RQ_CJLD, RQ_BOLB, RQ_SSDDG, RQ_JIUJD};
    Bench b(z());
    for (int n = 0; n < 120; ++n) {
        const int kind = kinds[rng() % std::size(kinds)];
        const int variant = kind == RQ_SB ? 100 : kind == RQ_ZXP ? (rng() % 2 ? 100 : 250) : kind == RQ_SG ? (rng() % 3 ? 0 : 45)
                          : kind == RQ_BOLB ? 2 : 0;
        const int i = b.Place(kind, variant, 100 + rng() % 200, 100 + rng() % 200, rng() % 5 == 0 ? 2 : 0);
        b.Rq(i).capped = kind == RQ_BOLB && rng() % 2;
    }
    ReceiverPlaces places;
    places.gather(b.exp());
    int found = 0;
    for (int k = 0; k < 2000; ++k) {
        const LabPoint p{At(50 + rng() % 300, z()), At(20 + rng() % 330, z())};
        for (ReceiverTable t : {ReceiverTable::Rod, ReceiverTable::Dispenser, ReceiverTable::Pour, ReceiverTable::Drop}) {
            for (RONGQI& r : b.exp().myrq)
                r.rod_hit_x = r.rod_hit_y() = -1;
            const int gathered = find_receiver(b.exp(), places, t, p);
            std::vector<std::pair<int, int>> hits;
            for (const RONGQI& r : b.exp().myrq)
                hits.emplace_back(r.rod_hit_x, r.rod_hit_y());
            for (RONGQI& r : b.exp().myrq)
                r.rod_hit_x = r.rod_hit_y() = -1;
            ASSERT_EQ(gathered, find_receiver(b.exp(), t, p)) << Name(t) << " " << p.x << "," << p.y;
            for (int i = 0; i < b.exp().myrq_count(); ++i)
                ASSERT_EQ(hits[static_cast<size_t>(i)], std::make_pair(b.Rq(i).rod_hit_x, b.Rq(i).rod_hit_y())) << i;
            found += gathered >= 0;
        }
    }
    EXPECT_GT(found, 1000);
}

INSTANTIATE_TEST_SUITE_P(Zoom, ReceiverSearch, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace tesmora
