// What apparatus rests on, the snaps into place, and the carries that keep
// it together while the user drags.
#include "lab/sim/Carrying.h"
#include "BenchKit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::At;
using benchkit::Bench;

constexpr double kSx = 300, kSy = 400; // the support's centre at zoom 1

// What a support looks like: an iron stand of a variant with its ring and
// clamp, or a wooden block.
struct Support {
    int kind;
    int variant;
    int ring;
    int clamp;
};
constexpr Support kStand0{RQ_TIEJT, 0, 0, 1};
constexpr Support kStand1{RQ_TIEJT, 1, 0, 1};
constexpr Support kGauze{RQ_TIEJT, 0, 2, 0};
constexpr Support kRing{RQ_TIEJT, 0, 1, 0};
constexpr Support kBlock{RQ_MUK, 0, 0, 0};

// The stand's clamp line is 395 at zoom 1 (centre 400, picture 230 high,
// clamp 120 up), its ring line 441 (ring 80 up).
struct RestCase {
    const char* what;
    Support support;
    int kind, variant;
    double x, y;  // where the object is put, at zoom 1
    double zoom;  // 0: at zoom 1 and 2
    int attach;
    bool snaps_x; // which coordinate the snap sets
    int snapped;  // its value at the case's zoom (for 0: at zoom 1, doubled at zoom 2)
};

const RestCase kRests[] = {
    {"beaker on a stand's base", kStand0, RQ_SB, 100, 320, 490, 0, kOnStandBase, false, 485},
    {"lamp on a stand's base", kStand1, RQ_JIUJD, 0, 300, 470, 0, kOnStandBase, false, 473},
    {"beaker on the gauze", kGauze, RQ_SB, 100, 300, 420, 0, kOnRing, false, 416},
    {"funnel in a bare ring", kRing, RQ_LD, 0, 300, 462, 0, kOnRing, false, 460},
    {"dish in a bare ring", kRing, RQ_ZFM, 50, 300, 447, 0, kOnRing, false, 445},
    {"round-bottom flask in a variant-0 clamp", kStand0, RQ_YDSP, 100, 305, 420, 0, kInClamp, true, 307},
    {"flat-bottom flask in a variant-0 clamp", kStand0, RQ_PDSP, 100, 309, 418, 0, kInClamp, true, 307},
    {"test tube in a variant-0 clamp", kStand0, RQ_SG, 0, 306, 400, 0, kInClamp, true, 307},
    {"round-bottom flask in a variant-1 clamp", kStand1, RQ_YDSP, 100, 295, 420, 0, kInClamp, true, 298},
    {"test tube in a variant-1 clamp", kStand1, RQ_SG, 0, 296, 400, 0, kInClamp, true, 299},
    {"hard glass tube in the clamp", kStand1, RQ_BLG, 0, 300, 405, 0, kInClamp, false, 406},
    {"test tube at 97 degrees", kStand1, RQ_SG, 97, 310, 405, 1, kInClamp, false, 407},
    {"test tube at 97 degrees", kStand1, RQ_SG, 97, 310, 405, 2, kInClamp, false, 815},
    {"test tube at 45 degrees", kStand1, RQ_SG, 45, 310, 395, 1, kInClamp, false, 396},
    {"test tube at 45 degrees", kStand1, RQ_SG, 45, 310, 385, 2, kInClamp, false, 792},
    {"beaker on a block", kBlock, RQ_SB, 100, 300, 365, 0, kOnBlock, false, 362},
    {"stand on a block", kBlock, RQ_TIEJT, 1, 300, 270, 0, kOnBlock, false, 270},
    {"block on a block", kBlock, RQ_MUK, 0, 300, 375, 0, kOnBlock, false, 370},
    // Nothing fits.
    {"beaker beside a ring without gauze", kRing, RQ_SB, 100, 300, 420, 0, 0, false, 0},
    {"hard glass tube in a variant-0 clamp", kStand0, RQ_BLG, 0, 300, 405, 0, 0, false, 0},
    {"test tube at 97 in a variant-0 clamp", kStand0, RQ_SG, 97, 310, 405, 0, 0, false, 0},
    {"test tube at 45 in a variant-0 clamp", kStand0, RQ_SG, 45, 310, 395, 0, 0, false, 0},
    {"flask in a stand without its clamp", kGauze, RQ_YDSP, 100, 305, 420, 0, 0, false, 0},
    {"beaker too far from the base", kStand0, RQ_SB, 100, 346, 490, 0, 0, false, 0},
    {"beaker sunk into the base", kStand0, RQ_SB, 100, 320, 494, 0, 0, false, 0},
    {"bottle beside a stand", kStand0, RQ_GKP, 0, 320, 485, 0, 0, false, 0},
};

TEST(LinkRq, EachRuleAttachesAndSnapsAtZoom1And2)
{
    for (const RestCase& c : kRests) {
        for (double z : {1.0, 2.0}) {
            if (c.zoom != 0 && c.zoom != z)
                continue;
            Bench b(z);
            const int s = b.Place(c.support.kind, c.support.variant, kSx, kSy);
            b.Rq(s).ring = c.support.ring;
            b.Rq(s).clamp = c.support.clamp;
            const int o = b.Place(c.kind, c.variant, c.x, c.y);
            const RONGQI before = b.Rq(o);
            link_rq(b.exp());
            const RONGQI& r = b.Rq(o);
            SCOPED_TRACE(std::string(c.what) + " at zoom " + std::to_string(z));
            EXPECT_EQ(r.attach, c.attach);
            EXPECT_EQ(r.parent, c.attach ? b.Rq(s).name : "");
            const int expected = c.attach == 0 ? 0 : c.zoom == 0 ? static_cast<int>(c.snapped * z) : c.snapped;
            if (c.attach == 0) {
                EXPECT_EQ(r.x, before.x);
                EXPECT_EQ(r.y, before.y);
            } else if (c.snaps_x) {
                EXPECT_EQ(r.x, expected);
                EXPECT_EQ(r.y, before.y);
            } else {
                EXPECT_EQ(r.y, expected);
                EXPECT_EQ(r.x, before.x);
            }
        }
    }
}

// Funnels set into a vessel's mouth: attached by the vessel's kind, never
// moved.
struct MouthCase {
    int funnel;
    int vessel, variant;
    double x, y; // the funnel's centre; the vessel stands at (300, 400)
    bool fits;
};
const MouthCase kMouths[] = {
    {RQ_LD, RQ_ZXP, 100, 300, 365, true},   {RQ_LD, RQ_ZXP, 100, 300, 348, false}, // stem not 6 into the mouth
    {RQ_LD, RQ_ZXP, 100, 300, 375, false},  {RQ_LD, RQ_ZXP, 100, 305, 365, false},
    {RQ_LD, RQ_ZXP, 100, 297, 365, true},   {RQ_CJLD, RQ_ZXP, 100, 302, 360, true},
    {RQ_CJLD, RQ_ZXP, 100, 302, 379, false}, {RQ_LD, RQ_ZXP, 250, 306, 350, false},
    {RQ_LD, RQ_ZXP, 250, 305, 350, true},   {RQ_LD, RQ_ZXP, 150, 300, 365, false},
    {RQ_LD, RQ_YDSP, 100, 300, 345, true},  {RQ_LD, RQ_YDSP, 100, 300, 332, false},
    {RQ_LD, RQ_YDSP, 100, 300, 360, false}, {RQ_FYLD, RQ_YDSP, 100, 300, 340, true},
    {RQ_FYLD, RQ_YDSP, 100, 300, 371, false}, {RQ_CJLD, RQ_PDSP, 100, 300, 340, true},
    {RQ_LD, RQ_PDSP, 100, 300, 355, true},  {RQ_LD, RQ_PDSP, 100, 300, 362, false}, {RQ_LD, RQ_JQP, 100, 306, 360, true},
    {RQ_LD, RQ_SG, 0, 303, 360, true},      {RQ_LD, RQ_SG, 0, 304, 360, false},
    {RQ_LD, RQ_SB, 100, 300, 365, false},
};

TEST(LinkRq, FunnelsSitInVesselMouths)
{
    for (const MouthCase& c : kMouths) {
        for (double z : {1.0, 2.0}) {
            Bench b(z);
            const int placed_variant = c.variant == 150 ? 100 : c.variant;
            const int v = b.Place(c.vessel, placed_variant, kSx, kSy);
            b.Rq(v).variant = c.variant;
            const int f = b.Place(c.funnel, 0, c.x, c.y);
            const RONGQI before = b.Rq(f);
            link_rq(b.exp());
            SCOPED_TRACE("funnel " + std::to_string(c.funnel) + " in " + std::to_string(c.vessel) + "/" +
                         std::to_string(c.variant) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                         ") zoom " + std::to_string(z));
            EXPECT_EQ(b.Rq(f).attach, c.fits ? c.vessel : 0);
            EXPECT_EQ(b.Rq(f).parent, c.fits ? b.Rq(v).name : "");
            EXPECT_EQ(b.Rq(f).x, before.x);
            EXPECT_EQ(b.Rq(f).y, before.y);
        }
    }
}

TEST(LinkRq, OrderOfRulesAndCandidates)
{
    // Two stands: the first in the table.
    Bench two;
    two.Place(RQ_TIEJT, 0, kSx, kSy);
    two.Place(RQ_TIEJT, 0, kSx + 20, kSy);
    const int beaker = two.Place(RQ_SB, 100, 320, 490);
    link_rq(two.exp());
    EXPECT_EQ(two.Rq(beaker).parent, two.Rq(0).name);

    // A stand's base beats a block, whatever the order.
    for (bool block_first : {true, false}) {
        Bench b;
        if (block_first)
            b.Place(RQ_MUK, 0, 320, 525);
        b.Place(RQ_TIEJT, 0, kSx, kSy);
        if (!block_first)
            b.Place(RQ_MUK, 0, 320, 525);
        const int o = b.Place(RQ_SB, 100, 320, 490);
        link_rq(b.exp());
        EXPECT_EQ(b.Rq(o).attach, kOnStandBase) << block_first;
    }

    // A funnel in a ring's window and in a flask's mouth: the ring.
    Bench f;
    const int stand = f.Place(RQ_TIEJT, 0, kSx, kSy);
    f.Rq(stand).ring = 1;
    f.Place(RQ_ZXP, 100, 300, 495);
    const int funnel = f.Place(RQ_LD, 0, 300, 462);
    link_rq(f.exp());
    EXPECT_EQ(f.Rq(funnel).attach, kOnRing);
    f.Rq(stand).ring = 0;
    link_rq(f.exp());
    EXPECT_EQ(f.Rq(funnel).attach, RQ_ZXP);
}

// A stand with a flask in its clamp (a funnel in the flask, a tube in the
// flask's mouth), a beaker on its base and a dish on its ring.
class Rig : public ::testing::TestWithParam<double> {
protected:
    Rig() : b(GetParam())
    {
        stand = b.Place(RQ_TIEJT, 0, kSx, kSy);
        b.Rq(stand).ring = 1;
        beaker = b.Place(RQ_SB, 100, 320, 490);
        dish = b.Place(RQ_ZFM, 50, 300, 447);
        flask = b.Place(RQ_YDSP, 100, 305, 420);
        funnel = b.Place(RQ_LD, 0, 307, 365);
        tube = b.Tube(4, 307, 400, 307, 300);
        link_rq(b.exp());
        b.Dg(tube).link1 = RQ_YDSP; // as link_dg leaves it
        b.Dg(tube).link1_name = b.Rq(flask).name;
    }
    double z() const { return GetParam(); }

    Bench b;
    int stand = 0, beaker = 0, dish = 0, flask = 0, funnel = 0, tube = 0;
};

TEST_P(Rig, ItIsLinkedAsBuilt)
{
    EXPECT_EQ(b.Rq(beaker).attach, kOnStandBase);
    EXPECT_EQ(b.Rq(dish).attach, kOnRing);
    EXPECT_EQ(b.Rq(flask).attach, kInClamp);
    EXPECT_EQ(b.Rq(flask).x, At(307, z()));
    EXPECT_EQ(b.Rq(funnel).attach, RQ_YDSP);
    EXPECT_EQ(b.Rq(funnel).parent, b.Rq(flask).name);
}

TEST_P(Rig, TheClampHandleCarriesOnlyTheClampedChain)
{
    std::vector<RONGQI*> all = {&b.Rq(stand), &b.Rq(beaker), &b.Rq(dish), &b.Rq(flask), &b.Rq(funnel)};
    std::vector<std::pair<int, int>> before;
    for (RONGQI* r : all)
        before.emplace_back(r->x, r->y);
    const DAOGUAN t0 = b.Dg(tube);
    b.exp().sel_kind = RQ_TIEJT;
    b.exp().sel_index = stand;
    b.exp().sel_part = 1;
    move_linked_rq(b.exp(), b.Rq(stand).name, 0, -10);
    EXPECT_EQ(b.Rq(flask).y, before[3].second - 10);
    EXPECT_EQ(b.Rq(funnel).y, before[4].second - 10);
    EXPECT_EQ(b.Dg(tube).y1, t0.y1 - 10);
    EXPECT_EQ(b.Dg(tube).y2, t0.y2 - 10); // the other end is open: the tube moves whole
    for (int k : {0, 1, 2})
        EXPECT_EQ(std::make_pair(all[static_cast<size_t>(k)]->x, all[static_cast<size_t>(k)]->y), before[static_cast<size_t>(k)]) << k;

    // The ring handle: only the dish.
    b.exp().sel_part = 2;
    move_linked_rq(b.exp(), b.Rq(stand).name, 0, 5);
    EXPECT_EQ(b.Rq(dish).y, before[2].second + 5);
    EXPECT_EQ(b.Rq(flask).y, before[3].second - 10);
    EXPECT_EQ(b.Rq(beaker).y, before[1].second);

    // Another part (a label) carries nothing.
    b.exp().sel_part = 3;
    move_linked_rq(b.exp(), b.Rq(stand).name, 7, 7);
    EXPECT_EQ(b.Rq(dish).y, before[2].second + 5);
}

TEST_P(Rig, DraggingTheStandCarriesEverything)
{
    b.exp().sel_kind = RQ_TIEJT;
    b.exp().sel_part = 0;
    std::vector<std::pair<int, int>> before;
    for (int i = 0; i < b.exp().myrq_count(); ++i)
        before.emplace_back(b.Rq(i).x, b.Rq(i).y);
    const DAOGUAN t0 = b.Dg(tube);
    b.Rq(stand).x += 20;
    b.Rq(stand).y -= 3;
    move_linked_rq(b.exp(), b.Rq(stand).name, 20, -3);
    move_dg_of(b.exp(), b.Rq(stand).name, 20, -3);
    for (int i = 0; i < b.exp().myrq_count(); ++i)
        EXPECT_EQ(std::make_pair(b.Rq(i).x, b.Rq(i).y),
                  std::make_pair(before[static_cast<size_t>(i)].first + 20, before[static_cast<size_t>(i)].second - 3))
            << i;
    EXPECT_EQ(b.Dg(tube).x1, t0.x1 + 20);
    EXPECT_EQ(b.Dg(tube).x2, t0.x2 + 20);

    // Relinking keeps everything where it is now.
    link_rq(b.exp());
    for (int i = 0; i < b.exp().myrq_count(); ++i)
        EXPECT_EQ(b.Rq(i).x, before[static_cast<size_t>(i)].first + 20) << i;

    // A deleted stand leaves its children unattached at the next relink.
    delete_rq(b.exp(), stand);
    link_rq(b.exp());
    for (const RONGQI& r : b.exp().myrq)
        EXPECT_EQ(r.attach, r.kind == RQ_LD ? RQ_YDSP : 0) << r.name; // the funnel still sits in the flask
}

TEST_P(Rig, ASnapCarriesTheChildrenByItsShift)
{
    // The flask was moved out of its clamp's column; relinking snaps it back
    // sideways and the funnel and tube come along.
    b.exp().sel_part = 0;
    b.Rq(flask).x += At(2, z());
    const int funnel_x = b.Rq(funnel).x;
    const int tube_x = b.Dg(tube).x1;
    link_rq(b.exp());
    EXPECT_EQ(b.Rq(flask).x, At(307, z()));
    EXPECT_EQ(b.Rq(funnel).x, funnel_x - At(2, z()));
    EXPECT_EQ(b.Dg(tube).x1, tube_x - At(2, z()));
}

INSTANTIATE_TEST_SUITE_P(Zoom, Rig, ::testing::Values(1.0, 2.0));

TEST(MoveDgOf, TubesTravelWholeOrStretch)
{
    struct TubeCase {
        int shape;
        int link2;      // 0 open, else in another vessel
        int x2, y2;     // end 2 before
        int ex2, ey2;   // and after
    };
    const TubeCase cases[] = {
        {5, 0, 300, 90, 310, 86},     // open: moves whole
        {5, RQ_SB, 300, 90, 300, 90}, // in another vessel: stretches
        {3, RQ_SB, 300, 90, 300, 86}, // horizontal: end 2 follows end 1's height
        {4, RQ_SB, 100, 190, 110, 190}, // vertical: end 2 follows end 1 across
        {1, RQ_SB, 300, 190, 300, 190},
    };
    for (const TubeCase& c : cases) {
        Bench b;
        const int a = b.Place(RQ_SB, 100, 100, 100);
        const int other = b.Place(RQ_SB, 100, 300, 100);
        const int t = b.Tube(c.shape, 100, 90, c.x2, c.y2);
        b.Dg(t).link1 = RQ_SB;
        b.Dg(t).link1_name = b.Rq(a).name;
        b.Dg(t).link2 = c.link2;
        b.Dg(t).link2_name = c.link2 ? b.Rq(other).name : "";
        move_dg_of(b.exp(), b.Rq(a).name, 10, -4);
        SCOPED_TRACE("shape " + std::to_string(c.shape) + " end 2 link " + std::to_string(c.link2));
        EXPECT_EQ(b.Dg(t).x1, 110);
        EXPECT_EQ(b.Dg(t).y1, 86);
        EXPECT_EQ(b.Dg(t).moved1, 1);
        EXPECT_EQ(b.Dg(t).x2, c.ex2);
        EXPECT_EQ(b.Dg(t).y2, c.ey2);
    }

    // Both ends in the moved vessel: the tube moves whole.
    Bench b;
    const int a = b.Place(RQ_SB, 100, 100, 100);
    const int t = b.Tube(5, 95, 90, 105, 110);
    for (int e : {1, 2}) {
        (e == 1 ? b.Dg(t).link1 : b.Dg(t).link2) = RQ_SB;
        (e == 1 ? b.Dg(t).link1_name : b.Dg(t).link2_name) = b.Rq(a).name;
    }
    move_dg_of(b.exp(), b.Rq(a).name, 10, -4);
    EXPECT_EQ((std::vector<int>{b.Dg(t).x1, b.Dg(t).y1, b.Dg(t).x2, b.Dg(t).y2}), (std::vector<int>{105, 86, 115, 106}));
}

// Three tubes joined end to end; the first is dragged.
TEST(MoveLinkedDg, JoinedTubesFollowAndTheDraggedOneStays)
{
    Bench b;
    const int t0 = b.Tube(4, 100, 100, 100, 200);
    const int t1 = b.Tube(3, 100, 200, 200, 200);
    const int t2 = b.Tube(4, 200, 200, 200, 300);
    auto join = [&](int a, int ea, int c, int ec) {
        DAOGUAN& x = b.Dg(a);
        DAOGUAN& y = b.Dg(c);
        (ea == 1 ? x.link1 : x.link2) = ec == 1 ? OBJ_DG : OBJ_DG_END2;
        (ea == 1 ? x.link1_name : x.link2_name) = y.name;
        (ec == 1 ? y.link1 : y.link2) = ea == 1 ? OBJ_DG : OBJ_DG_END2;
        (ec == 1 ? y.link1_name : y.link2_name) = x.name;
    };
    join(t0, 2, t1, 1);
    join(t1, 2, t2, 1);
    b.exp().sel_kind = OBJ_DG;
    b.exp().sel_index = t0;
    b.Dg(t0).y1 -= 30;
    b.Dg(t0).y2 -= 30;
    for (DAOGUAN& d : b.exp().mydg)
        d.moved1 = d.moved2 = 0;
    move_linked_dg(b.exp(), b.Dg(t0).name);
    EXPECT_EQ(b.Dg(t0).y1, 70);
    EXPECT_EQ(b.Dg(t0).y2, 170);
    EXPECT_EQ(b.Dg(t1).y1, 170);
    EXPECT_EQ(b.Dg(t1).y2, 170); // horizontal: its far end follows
    EXPECT_EQ(b.Dg(t2).y1, 170); // and the third tube is put onto it,
    EXPECT_EQ(b.Dg(t2).y2, 270); // its open end along
}

// Damaged documents: a parent cycle, links to names that are gone.
TEST(Carrying, CyclesAndDanglingNamesEnd)
{
    Bench b;
    const int a = b.Place(RQ_SB, 100, 100, 100);
    const int c = b.Place(RQ_SB, 100, 200, 100);
    const int self = b.Place(RQ_MUK, 0, 300, 100);
    b.Rq(a).parent = b.Rq(c).name;
    b.Rq(a).attach = kInClamp;
    b.Rq(c).parent = b.Rq(a).name;
    b.Rq(c).attach = kInClamp;
    b.Rq(self).parent = b.Rq(self).name;
    b.Rq(self).attach = kOnBlock;
    move_linked_rq(b.exp(), b.Rq(a).name, 5, 0);
    EXPECT_EQ(b.Rq(c).x, 205);
    EXPECT_EQ(b.Rq(a).x, 100); // the moved object is not moved again
    move_linked_rq(b.exp(), b.Rq(self).name, 5, 0);
    EXPECT_EQ(b.Rq(self).x, 300);

    // A block under 10 pixels high rests on itself; relinking and carrying end.
    b.Rq(self).pic_h = 8;
    link_rq(b.exp());
    EXPECT_EQ(b.Rq(self).parent, b.Rq(self).name);
    EXPECT_EQ(b.Rq(self).y, 92);
    EXPECT_EQ(b.Rq(a).attach, 0);

    // Tubes linked to names that are gone.
    const int t = b.Tube(5, 10, 10, 50, 50);
    b.Dg(t).link1 = OBJ_DG;
    b.Dg(t).link1_name = "导管99";
    b.Dg(t).link2 = RQ_SB;
    b.Dg(t).link2_name = "容器99";
    move_linked_dg(b.exp(), "导管99");
    move_dg_of(b.exp(), "容器99", 3, 3);
    EXPECT_EQ(b.Dg(t).x1, 10);
    EXPECT_EQ(b.Dg(t).x2, 53);
}

} // namespace
} // namespace tesmora
