// Tube ends in vessels and joined to each other, and the tube under the
// mouse.
#include "lab/sim/TubeLinks.h"
#include "BenchKit.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace tesmora {
namespace {

using namespace lab;
using benchkit::At;
using benchkit::Bench;

// One vessel at (300, 400) and one tube; which ends it holds.
struct EndCase {
    const char* what;
    // For a test tube the variant is its tilt, 0, 45 or 97; for beakers and flasks it is the size.
    // A pour_state of 1 is used here for inverted jars and 2 for a tilted one.
    int kind, variant, pour_state;
    // Shape 1 runs down and then across, 2 across and then down, 3 is horizontal, 4 vertical and 5
    // a straight line between the ends.
    int shape;
    // Given at zoom 1 and scaled when the tube is placed, so one row serves both zooms.
    double x1, y1, x2, y2;
    int linked; // 0 none, 1 end 1, 2 end 2, 3 both
    double zoom; // 0: at zoom 1 and 2
};

// Extents at zoom 1: test tube 16x96 (352..448), beaker 100 40x46 (377..423),
// jar 40x62 (369..431), hard glass tube 108x16 (246..354), U tube 46x86.
const EndCase kEnds[] = {
    {"down into a test tube", RQ_SG, 0, 0, 1, 302, 420, 400, 300, 1, 0},
    {"beside a test tube's window", RQ_SG, 0, 0, 1, 305, 420, 400, 300, 0, 0},
    {"from the side into a test tube", RQ_SG, 0, 0, 1, 302, 420, 400, 360, 0, 0},
    {"shape 2 into a test tube", RQ_SG, 0, 0, 2, 200, 340, 300, 430, 2, 0},
    {"vertical, end 1 in", RQ_SG, 0, 0, 4, 300, 420, 300, 300, 1, 0},
    {"vertical, end 2 in", RQ_SG, 0, 0, 4, 300, 300, 300, 420, 2, 0},
    {"vertical, both inside", RQ_SG, 0, 0, 4, 300, 380, 300, 420, 0, 0},
    {"straight, nearly vertical", RQ_SG, 0, 0, 5, 301, 420, 304, 300, 1, 0},
    {"straight, slanted out of the window", RQ_SG, 0, 0, 5, 301, 420, 306, 300, 0, 0},
    {"horizontal into a test tube", RQ_SG, 0, 0, 3, 300, 420, 400, 420, 0, 0},
    {"beaker 100, right edge", RQ_SB, 100, 0, 4, 317, 410, 317, 300, 1, 0},
    {"beaker 100, beyond the right edge", RQ_SB, 100, 0, 4, 318, 410, 318, 300, 0, 0},
    {"beaker 100, left edge", RQ_SB, 100, 0, 4, 287, 410, 287, 300, 1, 0},
    {"beaker 100, beyond the left edge", RQ_SB, 100, 0, 4, 286, 410, 286, 300, 0, 0},
    {"beaker 200", RQ_SB, 200, 0, 4, 324, 410, 324, 300, 1, 0},
    {"beaker 500", RQ_SB, 500, 0, 4, 266, 410, 266, 300, 0, 0},
    {"beaker of another size", RQ_SB, 150, 0, 4, 300, 410, 300, 300, 0, 0},
    {"conical flask 100", RQ_ZXP, 100, 0, 4, 304, 410, 304, 300, 1, 0},
    {"conical flask 250", RQ_ZXP, 250, 0, 4, 306, 410, 306, 300, 1, 0},
    {"conical flask of another size", RQ_ZXP, 150, 0, 4, 300, 410, 300, 300, 0, 0},
    {"round-bottom flask", RQ_YDSP, 100, 0, 4, 305, 410, 305, 300, 1, 0},
    {"flat-bottom flask", RQ_PDSP, 100, 0, 4, 306, 410, 306, 300, 0, 0},
    {"upright gas jar", RQ_JQP, 100, 0, 4, 307, 410, 307, 300, 1, 0},
    {"U tube, left arm", RQ_UXG, 0, 0, 4, 285, 410, 285, 300, 1, 0},
    {"U tube, right arm", RQ_UXG, 0, 0, 4, 312, 410, 312, 300, 1, 0},
    {"U tube, middle", RQ_UXG, 0, 0, 4, 300, 410, 300, 300, 0, 0},
    {"inverted jar from below", RQ_JQP, -100, 1, 4, 300, 420, 300, 500, 1, 0},
    {"inverted jar from below, end 2", RQ_JQP, -100, 1, 4, 300, 500, 300, 420, 2, 0},
    {"inverted jar from above", RQ_JQP, -100, 1, 4, 300, 420, 300, 300, 0, 0},
    {"inverted jar, shape 1", RQ_JQP, -100, 1, 1, 300, 420, 200, 500, 1, 0},
    {"inverted jar, shape 2", RQ_JQP, -100, 1, 2, 200, 500, 300, 420, 2, 0},
    {"tilted jar", RQ_JQP, 100, 2, 4, 300, 420, 300, 300, 0, 0},
    {"hard glass tube, horizontal", RQ_BLG, 0, 0, 3, 260, 402, 380, 402, 1, 0},
    {"hard glass tube, through", RQ_BLG, 0, 0, 3, 200, 402, 380, 402, 0, 0},
    {"hard glass tube, shape 1", RQ_BLG, 0, 0, 1, 200, 300, 300, 400, 2, 0},
    {"hard glass tube, shape 2", RQ_BLG, 0, 0, 2, 300, 400, 400, 300, 1, 0},
    {"hard glass tube, straight", RQ_BLG, 0, 0, 5, 400, 398, 340, 405, 2, 0},
    {"hard glass tube, vertical", RQ_BLG, 0, 0, 4, 300, 398, 300, 450, 0, 0},
    {"hard glass tube, too high", RQ_BLG, 0, 0, 3, 260, 393, 380, 393, 0, 0},
    {"test tube at 97, horizontal", RQ_SG, 97, 0, 3, 320, 402, 400, 402, 1, 0},
    {"test tube at 97, horizontal from the mouth", RQ_SG, 97, 0, 3, 400, 402, 320, 402, 2, 0},
    {"test tube at 97, not beyond the mouth", RQ_SG, 97, 0, 3, 320, 402, 343, 402, 0, 0},
    {"test tube at 97, vertical", RQ_SG, 97, 0, 4, 320, 402, 320, 300, 0, 0},
    {"test tube at 97, along its axis", RQ_SG, 97, 0, 5, 320, 402, 400, 405, 1, 1},
    {"test tube at 97, along its axis", RQ_SG, 97, 0, 5, 320, 402, 400, 415, 1, 2},
    {"test tube at 97, off its axis", RQ_SG, 97, 0, 5, 320, 402, 400, 420, 0, 1},
    {"test tube at 45, along its axis", RQ_SG, 45, 0, 5, 310, 390, 350, 350, 1, 1},
    {"test tube at 45, along its axis, end 2", RQ_SG, 45, 0, 5, 350, 350, 310, 390, 2, 1},
    {"test tube at 45, along its axis", RQ_SG, 45, 0, 5, 310, 380, 340, 320, 1, 2},
    {"test tube at 45, shape 1", RQ_SG, 45, 0, 1, 310, 390, 350, 350, 0, 0},
};

// Runs every row on a fresh bench, so no link can carry over from the row before. Neighbouring
// rows pin the edges of a window: a beaker 100 centred at 300 takes a vertical tube at 287 and at
// 317 but not at 286 or 318, so the window reaches further to the right than to the left.
TEST(LinkDg, VesselTestsByKindAndShape)
{
    for (const EndCase& c : kEnds) {
        for (double z : {1.0, 2.0}) {
            if (c.zoom != 0 && c.zoom != z)
                continue;
            Bench b(z);
            // Rows of size 150 are placed as size 100 and renumbered on the next line, so their
            // refusal to link comes from the variant number and not from how the vessel was
            // placed.
            const int placed_variant = c.variant == 150 ? 100 : c.variant;
            const int v = b.Place(c.kind, placed_variant, 300, 400, c.pour_state);
            b.Rq(v).variant = c.variant;
            const int t = b.Tube(c.shape, c.x1, c.y1, c.x2, c.y2);
            link_dg(b.exp());
            SCOPED_TRACE(std::string(c.what) + " at zoom " + std::to_string(z));
            const DAOGUAN& d = b.Dg(t);
            // linked is a bit mask: bit 1 stands for end 1 and bit 2 for end 2. An end outside the
            // vessel must have both kind 0 and an empty name.
            EXPECT_EQ(d.link1, (c.linked & 1) ? c.kind : 0);
            EXPECT_EQ(d.link1_name, (c.linked & 1) ? b.Rq(v).name : "");
            EXPECT_EQ(d.link2, (c.linked & 2) ? c.kind : 0);
            EXPECT_EQ(d.link2_name, (c.linked & 2) ? b.Rq(v).name : "");
            // Linking to a vessel leaves the tube where it is, unlike joining two tubes, which can
            // move one of them.
            EXPECT_EQ((std::vector<int>{d.x1, d.y1, d.x2, d.y2}),
                      (std::vector<int>{At(c.x1, z), At(c.y1, z), At(c.x2, z), At(c.y2, z)}));
        }
    }
}

TEST(LinkDg, TheLastPassAndTheLaterObjectWin)
{
    // A gas jar behind a test tube: the jars' pass comes later.
    Bench b;
    // The jar is placed first and so has the lower index; if the order of the objects alone
    // decided, the test tube would win.
    const int jar = b.Place(RQ_JQP, 100, 300, 400);
    b.Place(RQ_SG, 0, 300, 400);
    const int t = b.Tube(4, 300, 410, 300, 300);
    link_dg(b.exp());
    EXPECT_EQ(b.Dg(t).link1, RQ_JQP);
    EXPECT_EQ(b.Dg(t).link1_name, b.Rq(jar).name);
    // Two beakers: the later one.
    Bench two;
    two.Place(RQ_SB, 100, 300, 400);
    // Two units to the right of the first beaker, which keeps x = 300 inside the windows of both.
    const int later = two.Place(RQ_SB, 100, 302, 400);
    two.Tube(4, 300, 410, 300, 300);
    link_dg(two.exp());
    EXPECT_EQ(two.Dg(0).link1_name, two.Rq(later).name);
    // Stale links are dropped.
    two.Dg(0).link2 = OBJ_DG;
    // The bench has a single tube, so this link has no partner and link_dg must clear it rather
    // than keep it.
    two.Dg(0).link2_name = "导管7";
    two.Dg(0).moved1 = 1;
    // Takes both beakers away from the tube, so end 1 has nothing left to link to.
    two.Rq(0).x = two.Rq(1).x = 900;
    link_dg(two.exp());
    EXPECT_EQ(two.Dg(0).link1, 0);
    EXPECT_EQ(two.Dg(0).link2, 0);
    EXPECT_EQ(two.Dg(0).link2_name, "");
    EXPECT_EQ(two.Dg(0).moved1, 0);
}

// The parameter is the workbench zoom; each test below runs once for each zoom listed at the end.
class Joins : public ::testing::TestWithParam<double> {
protected:
    double z() const { return GetParam(); }
};

TEST_P(Joins, EndsWithin5zJoinAndTheFirstTubeJumps)
{
    // The limit is strict: a gap of 4 units joins and one of 5 does not. At zoom 2 these are 8 and
    // 10 workbench pixels.
    for (int apart : {4, 5}) {
        for (bool across : {true, false}) {
            Bench b(z());
            const int t0 = b.Tube(5, 100, 100, 50, 40);
            const int dx = across ? static_cast<int>(apart * z()) : 0;
            const int dy = across ? 0 : static_cast<int>(apart * z());
            const int t1 = b.Tube(5, 0, 0, 0, 300);
            // Set relative to the first tube's scaled end, so that the gap is exactly dx or dy
            // pixels.
            b.Dg(t1).x1 = b.Dg(t0).x1 + dx;
            b.Dg(t1).y1 = b.Dg(t0).y1 + dy;
            // A copy and not a reference, because the checks need the position from before
            // link_dg.
            const DAOGUAN r = b.Dg(t1);
            link_dg(b.exp());
            SCOPED_TRACE(std::to_string(apart) + (across ? " across" : " down"));
            if (apart == 5) {
                EXPECT_EQ(b.Dg(t0).link1, 0);
                EXPECT_EQ(b.Dg(t1).link1, 0);
                continue;
            }
            EXPECT_EQ(b.Dg(t0).link1, OBJ_DG);
            EXPECT_EQ(b.Dg(t0).link1_name, b.Dg(t1).name);
            EXPECT_EQ(b.Dg(t1).link1, OBJ_DG);
            EXPECT_EQ(b.Dg(t1).link1_name, b.Dg(t0).name);
            // The first tube jumps onto the second's end; its open end comes along.
            EXPECT_EQ(b.Dg(t0).x1, r.x1);
            EXPECT_EQ(b.Dg(t0).y1, r.y1);
            // The open end shifts by the same offset, so the tube keeps its length and slope: at
            // zoom 1 a gap of 4 across moves x1 from 100 to 104 and x2 from 50 to 54.
            EXPECT_EQ(b.Dg(t0).x2, At(50, z()) + dx);
            EXPECT_EQ(b.Dg(t0).y2, At(40, z()) + dy);
            EXPECT_EQ(b.Dg(t1).x2, r.x2); // the second stays
        }
    }
}

// The link value names the partner's end, not the tube's own: OBJ_DG for the partner's end 1 and
// OBJ_DG_END2 for its end 2. So t0's end 2 records OBJ_DG, while t1's end 1 records OBJ_DG_END2.
TEST_P(Joins, EndTwoJoinsAndEveryPairingIsRecordedAtBothEnds)
{
    Bench b(z());
    const int t0 = b.Tube(5, 10, 10, 100, 100);
    const int t1 = b.Tube(5, 102, 101, 200, 10); // its end 1 on t0's end 2
    const int t2 = b.Tube(5, 300, 300, 202, 12); // its end 2 on t1's end 2
    link_dg(b.exp());
    EXPECT_EQ(b.Dg(t0).link2, OBJ_DG);
    EXPECT_EQ(b.Dg(t0).link2_name, b.Dg(t1).name);
    EXPECT_EQ(b.Dg(t1).link1, OBJ_DG_END2);
    EXPECT_EQ(b.Dg(t1).link1_name, b.Dg(t0).name);
    EXPECT_EQ(b.Dg(t1).link2, OBJ_DG_END2);
    EXPECT_EQ(b.Dg(t1).link2_name, b.Dg(t2).name);
    EXPECT_EQ(b.Dg(t2).link2, OBJ_DG_END2);
    EXPECT_EQ(b.Dg(t2).link2_name, b.Dg(t1).name);
    EXPECT_EQ(b.Dg(t0).link1, 0);
}

TEST_P(Joins, ThreeEndsJoinTheFirstPair)
{
    Bench b(z());
    // The first ends lie at x = 100, 101 and 102, all within reach of one another, while the
    // second ends are 50 apart and stay free. Tube 2 is left out because its possible partners are
    // taken, not because it is too far away.
    for (int k = 0; k < 3; ++k)
        b.Tube(5, 100 + k, 100, 200, 200 + 50 * k);
    link_dg(b.exp());
    EXPECT_EQ(b.Dg(0).link1_name, b.Dg(1).name);
    EXPECT_EQ(b.Dg(1).link1_name, b.Dg(0).name);
    EXPECT_EQ(b.Dg(2).link1, 0);
}

TEST_P(Joins, AnEndInAVesselIsNeverJoined)
{
    Bench b(z());
    b.Place(RQ_SG, 0, 300, 400);
    b.Tube(4, 300, 420, 300, 300);
    // Its end 1 is one unit from the other tube's end in each direction, close enough to join, but
    // its slant keeps it from linking to the test tube itself.
    b.Tube(5, 301, 421, 500, 500);
    link_dg(b.exp());
    // The vessel's link must survive; a join would have replaced the kind with OBJ_DG.
    EXPECT_EQ(b.Dg(0).link1, RQ_SG);
    EXPECT_EQ(b.Dg(1).link1, 0);
}

TEST_P(Joins, TheSelectedTubeNeverMoves)
{
    for (int selected : {0, 1}) {
        Bench b(z());
        b.Tube(5, 100, 100, 50, 40);
        b.Tube(5, 103, 102, 0, 300);
        const DAOGUAN d0 = b.Dg(0), d1 = b.Dg(1);
        // The selection is a kind and an index together; sel_index counts tubes only while
        // sel_kind is OBJ_DG.
        b.exp().sel_kind = OBJ_DG;
        b.exp().sel_index = selected;
        link_dg(b.exp());
        EXPECT_EQ(b.Dg(0).link1_name, b.Dg(1).name) << selected;
        EXPECT_EQ(b.Dg(1).link1_name, b.Dg(0).name) << selected;
        // Tube 1 stays put in both rounds. With tube 0 selected neither tube moves, so the two are
        // linked although their ends remain 3 and 2 units apart.
        EXPECT_EQ(b.Dg(1).x1, d1.x1) << selected;
        // Tube 0 is examined first: it is pulled onto tube 1 unless it is the
        // selected one.
        EXPECT_EQ(b.Dg(0).x1, selected == 0 ? d0.x1 : d1.x1) << selected;
        EXPECT_EQ(b.Dg(0).y1, selected == 0 ? d0.y1 : d1.y1) << selected;
    }
}

// Shapes 1 to 4 are hit less than 5 pixels from a leg, also just past its ends, and a straight
// tube by the detour through the point. Of overlapping tubes the lower index is returned, and -1
// means no tube.
TEST_P(Joins, TubeUnderThePoint)
{
    Bench b(z());
    b.Tube(4, 100, 50, 100, 150);  // vertical
    b.Tube(4, 102, 50, 102, 150);  // overlapping it
    b.Tube(3, 300, 100, 400, 100); // horizontal
    b.Tube(1, 500, 100, 600, 200); // down, then right
    b.Tube(2, 700, 100, 800, 200); // right, then down
    b.Tube(5, 1000, 100, 1200, 100);
    const int x1 = b.Dg(0).x1, y1 = b.Dg(0).y1, y2 = b.Dg(0).y2;
    EXPECT_EQ(find_dg_at(b.exp(), x1 - 4, y1 + 20), 0);
    EXPECT_EQ(find_dg_at(b.exp(), x1 - 5, y1 + 20), -1); // 5 workbench pixels whatever the zoom
    EXPECT_EQ(find_dg_at(b.exp(), x1 + 3, y1 + 20), 0); // both: the earlier one
    EXPECT_EQ(find_dg_at(b.exp(), x1, y2 + 4), 0);
    EXPECT_EQ(find_dg_at(b.exp(), x1, y2 + 5), -1);
    const DAOGUAN& h = b.Dg(2);
    // Both offsets at once: the area around a leg is a box, so its corner still counts as a hit.
    EXPECT_EQ(find_dg_at(b.exp(), h.x2 + 4, h.y1 - 4), 2);
    EXPECT_EQ(find_dg_at(b.exp(), h.x2 + 5, h.y1), -1);
    const DAOGUAN& s1 = b.Dg(3); // legs x = x1 and y = y2
    EXPECT_EQ(find_dg_at(b.exp(), s1.x1 + 4, (s1.y1 + s1.y2) / 2), 3);
    EXPECT_EQ(find_dg_at(b.exp(), (s1.x1 + s1.x2) / 2, s1.y2 - 4), 3);
    // Above the middle of the horizontal leg, where a tube of shape 2 would run; shape 1 has
    // nothing there.
    EXPECT_EQ(find_dg_at(b.exp(), (s1.x1 + s1.x2) / 2, s1.y1), -1);
    const DAOGUAN& s2 = b.Dg(4); // legs y = y1 and x = x2
    EXPECT_EQ(find_dg_at(b.exp(), (s2.x1 + s2.x2) / 2, s2.y1 + 4), 4);
    EXPECT_EQ(find_dg_at(b.exp(), s2.x2 - 4, (s2.y1 + s2.y2) / 2), 4);
    // The corner that only shape 1 has, far from both legs of shape 2.
    EXPECT_EQ(find_dg_at(b.exp(), s2.x1, s2.y2), -1);
    // Straight: d1 + d2 - L < 1, about sqrt(2 L + 1) / 2 off the middle.
    const DAOGUAN& s5 = b.Dg(5);
    const int mid = (s5.x1 + s5.x2) / 2;
    // With L = 200 at zoom 1 this is sqrt(401) / 2, about 10.01, so 10 pixels off the middle hits
    // and 11 misses. With L = 400 at zoom 2 it is about 14.15, so 14 hits and 15 misses.
    const double reach = std::sqrt(2.0 * (s5.x2 - s5.x1) + 1) / 2;
    EXPECT_EQ(find_dg_at(b.exp(), mid, s5.y1 + static_cast<int>(reach)), 5);
    EXPECT_EQ(find_dg_at(b.exp(), mid, s5.y1 + static_cast<int>(reach) + 1), -1);
    // The same rule is much tighter near an end: one pixel beyond and one below already makes a
    // detour of about 2.4, which is over the limit of 1.
    EXPECT_EQ(find_dg_at(b.exp(), s5.x1 - 1, s5.y1 + 1), -1);
}

INSTANTIATE_TEST_SUITE_P(Zoom, Joins, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace tesmora
