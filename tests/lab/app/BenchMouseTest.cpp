// The mouse on the workbench: placing every kind, the press's hit order and
// drag layers, dragging, the release (dispenser boxes, button programs,
// relinking, the right-button selection and pop-ups), the double click,
// the cursor and the hints.
#include "LabKit.h"

#include <QImage>

#include "lab/sim/Carrying.h"
#include "support/TestFiles.h"

namespace tesmora::lab::test {
namespace {

using BenchMouse = LabFixture;

// Places each kind with one press at the same point, although earlier objects already lie there,
// so a tool in hand must come before the hit test. Each row gives the tool variant and the values
// the new object must start with.
TEST_F(BenchMouse, PlacingEveryApparatusKind)
{
    struct Case {
        int kind, tool_variant;
        double capacity;
        std::array<int32_t, 4> mouth;
        TColor stopper;
        int tap, pour, variant;
    };
    const std::array<int32_t, 4> none{};
    // The variant and the capacity can differ: kind 201 with variant 1000 starts with a capacity
    // of 100. The tool variant -100 of kind 107 is stored as 100 and turned into pour_state 1.
    const Case cases[] = {
        {101, 0, 100, {-7, -38, 7, -48}, 0x6E6E6E, 0, 0, 0},
        {101, 45, 100, none, 0x646464, 0, 0, 45},
        {102, 500, 500, none, 0x646464, 0, 0, 500},
        {103, 250, 250, {-8, -36, 8, -27}, 0x6E6E6E, 0, 0, 250},
        {104, 100, 100, {-6, -45, 7, -35}, 0x6E6E6E, 0, 0, 100},
        {105, 100, 100, {-6, -43, 8, -33}, 0x6E6E6E, 0, 0, 100},
        {106, 100, 100, {-53, -8, -42, 8}, 0x6E6E6E, 0, 0, 100},
        {107, -100, 100, {-9, 31, 9, 21}, 0x6E6E6E, 0, 1, 100},
        {108, 100, 100, {-23, -43, -10, -33}, 0x6E6E6E, 0, 0, 100},
        {121, 50, 50, none, 0x646464, 0, 0, 50},
        {201, 1000, 100, {-8, -28, 8, -16}, 0x969696, 1, 0, 1000},
        {202, 100, 100, {-6, -29, 6, -18}, 0x969696, 1, 0, 100},
        {204, 4, 4, none, 0x646464, 1, 0, 4},
        {207, 50, 50, none, 0x646464, 1, 0, 50},
        {208, 50, 50, none, 0x646464, 1, 0, 50},
        {209, 50, 50, none, 0x646464, 0, 0, 50},
        {210, 50, 50, none, 0x646464, 0, 0, 50},
        {211, 50, 50, none, 0x646464, 1, 0, 50},
        {212, 1000, 1000, none, 0x646464, 1, 0, 1000},
    };
    Start();
    // An uneven zoom shows that the stored position and mouth are not scaled by it.
    exp().zoom = 1.3;
    for (const Case& c : cases) {
        // New objects go to the end of the table, so the old count is the new object's index and
        // also the number in its name.
        const int before = exp().myrq_count();
        exp().tool_kind = c.kind;
        exp().tool_variant = c.tool_variant;
        ctl_.mouse_down(MouseButton::Left, 200, 150);
        ASSERT_EQ(exp().myrq_count(), before + 1) << c.kind;
        const RONGQI& r = Rq(before);
        EXPECT_EQ(r.name, "容器" + std::to_string(before)) << c.kind;
        EXPECT_EQ(r.x, 200);
        EXPECT_EQ(r.y, 150);
        EXPECT_EQ(r.capacity, c.capacity) << c.kind;
        EXPECT_EQ(r.mouth, c.mouth) << c.kind;
        EXPECT_EQ(r.stopper_color, c.stopper) << c.kind;
        EXPECT_EQ(r.tap(), c.tap) << c.kind;
        EXPECT_EQ(r.pour_state, c.pour) << c.kind;
        EXPECT_EQ(r.variant, c.variant) << c.kind;
        EXPECT_GT(r.pic_w, 0) << c.kind;
        EXPECT_EQ(static_cast<bool>(r.rq_buble), has_bubbles(c.kind)) << c.kind;
        EXPECT_EQ(static_cast<bool>(r.rq_deposit), is_open_vessel(c.kind)) << c.kind;
        EXPECT_EQ(exp().sel_kind, c.kind);
        EXPECT_EQ(exp().sel_index, before);
        // The tool is put down after one object, and the press goes straight on as a held button
        // with the new object selected. That is why each round ends with a release.
        EXPECT_EQ(exp().tool_kind, 0);
        EXPECT_EQ(ctl_.mouse_held(), 1);
        ctl_.mouse_up(MouseButton::Left, 200, 150);
    }
    // The last row, kind 212, is the one that comes filled with water. Its amounts agree: 33.3 mol
    // at 18.016 g each is 599.9328 g, and the volume has the same number.
    const RONGQI& trough = Rq(exp().myrq_count() - 1);
    ASSERT_EQ(trough.yp_count, 1);
    EXPECT_EQ(trough.yp_name[0], "H2O(液体)");
    EXPECT_EQ(trough.yp_mol[0], 33.3);
    EXPECT_EQ(trough.yp_g[0], 599.9328);
    EXPECT_EQ(trough.yp_ml[0], 599.9328);
    EXPECT_TRUE(sink_.entries.empty());
}

// The stand's variant decides its fittings: variant 0 has its clamp at 140 and a ring with gauze
// at 72, while variant 1 has its clamp at 100 and no ring. The lamp starts capped and the block
// starts at 35 x 30.
TEST_F(BenchMouse, PlacingOtherApparatus)
{
    Start();
    const int s0 = Place(RQ_TIEJT, 0, 300, 300);
    EXPECT_EQ(Rq(s0).clamp, 1);
    EXPECT_EQ(Rq(s0).clamp_h, 140);
    EXPECT_EQ(Rq(s0).ring, 2);
    EXPECT_EQ(Rq(s0).ring_h, 72);
    const int s1 = Place(RQ_TIEJT, 1, 500, 300);
    EXPECT_EQ(Rq(s1).clamp_h, 100);
    EXPECT_EQ(Rq(s1).ring, 0);
    const int lamp = Place(RQ_JIUJD, 0, 100, 400);
    EXPECT_EQ(Rq(lamp).capped, 1);
    const int block = Place(RQ_MUK, 1, 100, 100);
    EXPECT_EQ(Rq(block).pic_w, 35);
    EXPECT_EQ(Rq(block).pic_h, 30);
    const int rod = Place(RQ_BOLB, 2, 600, 100);
    const RONGQI& r = Rq(rod);
    // The mouth spans the picture less one pixel on each side. For a rod 44 wide it runs from -21
    // to 21.
    EXPECT_EQ(r.mouth, (std::array<int32_t, 4>{1 - r.pic_w / 2, -(r.pic_h / 2), r.pic_w / 2 - 1, r.pic_h / 2}));
    const int upright = Place(RQ_BOLB, 1, 650, 100);
    // For variant 1 the mouth shrinks to a vertical line through the centre, zero wide and as high
    // as the picture.
    EXPECT_EQ(Rq(upright).mouth, (std::array<int32_t, 4>{0, -(Rq(upright).pic_h / 2), 0, Rq(upright).pic_h / 2}));
}

TEST_F(BenchMouse, PictureObjectsAreCutTo2000PixelsAndACancelPlacesNothing)
{
    Start();
    tesmora::test::ScratchDir dir("labpic");
    QImage big(3000, 1500, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(QString::fromStdString(dir / "big.bmp"), "BMP"));
    // An empty file name stands for a cancelled file dialog.
    host_.picture_file = "";
    Place(RQ_PICOBJ, 0, 300, 300);
    EXPECT_EQ(exp().myrq_count(), 0);
    // The cancel also puts the tool down, so the next press does not open the dialog again.
    EXPECT_EQ(exp().tool_kind, 0);
    host_.picture_file = dir / "big.bmp";
    const int i = Place(RQ_PICOBJ, 0, 300, 300);
    ASSERT_EQ(exp().myrq_count(), 1);
    EXPECT_EQ(Rq(i).name, "图片0");
    EXPECT_EQ(Rq(i).pic_w, 2000);
    EXPECT_EQ(Rq(i).pic_h, 1500);
    // The size after the cut is stored twice in mouth. The first pair is the size a later load of
    // the experiment resamples to.
    EXPECT_EQ(Rq(i).mouth, (std::array<int32_t, 4>{2000, 1500, 2000, 1500}));
}

// A picture object is renamed "图片N" after it entered the table: its new
// name finds it at once, the name it had for a moment finds nothing.
TEST_F(BenchMouse, APlacedPictureObjectIsFoundByItsNewName)
{
    Start();
    tesmora::test::ScratchDir dir("labpicname");
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(QString::fromStdString(dir / "small.bmp"), "BMP"));
    host_.picture_file = dir / "small.bmp";
    // Takes index 0, so the picture object gets number 1 and the two names cannot be mixed up.
    Place(RQ_SB, 100, 100, 300);
    const int p = Place(RQ_PICOBJ, 0, 300, 300);
    ASSERT_EQ(Rq(p).name, "图片1");
    EXPECT_EQ(find_rq(exp(), "图片1"), p);
    // Fails if the name lookup still answers with the name the object had before it was renamed.
    EXPECT_EQ(find_rq(exp(), "容器1"), -1);
    EXPECT_EQ(find_rq(exp(), "容器0"), 0);
}

TEST_F(BenchMouse, FullTablesRefuseAndKeepTheTool)
{
    Start();
    struct Case {
        int tool;
        std::function<void()> fill;
        const char* message;
    };
    // The first three tables have fixed slots that are marked as used, 100 annotations, 100
    // buttons and 8 curves. The other two are filled by creating objects until the call returns
    // null.
    const Case cases[] = {
        {OBJ_ZHU_SHI, [&] { for (int k = 0; k < 100; ++k) exp().myzhu_shi_s[static_cast<size_t>(k)].used = 1; }, kMsgZhuShiFull},
        {OBJ_BUTTON, [&] { for (int k = 0; k < 100; ++k) exp().mybutton[static_cast<size_t>(k)].used = 1; }, kMsgButtonsFull},
        {OBJ_FUN_GRAPH, [&] { for (int k = 0; k < 8; ++k) exp().myfun_graph[static_cast<size_t>(k)].used = 1; }, kMsgFunGraphsFull},
        {RQ_SB, [&] { while (create_rq(exp())) {} }, kMsgRqTableFull},
        {OBJ_DG, [&] { while (create_dg(exp())) {} }, kMsgDgTableFull},
    };
    for (const Case& c : cases) {
        // Empties what the previous case filled, so that only the table under test is full.
        clear_lab(lab_);
        c.fill();
        sink_.clear();
        // Clicks twice to show that each refused click gives its own message and leaves the tool
        // in hand.
        for (int k = 0; k < 2; ++k) {
            exp().tool_kind = c.tool;
            Click(300, 300);
            EXPECT_EQ(exp().tool_kind, c.tool);
        }
        ASSERT_EQ(sink_.entries.size(), 2u) << c.tool;
        EXPECT_EQ(sink_.entries[0].text, c.message);
    }
    // A freed curve slot is taken again.
    clear_lab(lab_);
    for (int k = 0; k < 8; ++k)
        exp().myfun_graph[static_cast<size_t>(k)].used = 1;
    // Slot 3 lies between used ones, so the search has to find a gap and not just look at the end.
    exp().myfun_graph[3].used = 0;
    exp().tool_kind = OBJ_FUN_GRAPH;
    Click(300, 300);
    EXPECT_EQ(exp().sel_kind, OBJ_FUN_GRAPH);
    EXPECT_EQ(exp().sel_index, 3);
    // Shows that the reused slot was given its starting values and not merely marked as used.
    EXPECT_EQ(exp().myfun_graph[3].y_org, 13.0);
}

// The two editors treat a cancel differently. A cancelled button leaves its slot free, while a
// cancelled annotation keeps the slot with no lines in it.
TEST_F(BenchMouse, ButtonAndAnnotationEditors)
{
    Start();
    exp().tool_kind = OBJ_BUTTON;
    Click(100, 100); // cancelled: no button
    EXPECT_EQ(exp().mybutton[0].used, 0);
    exp().tool_kind = OBJ_ZHU_SHI;
    Click(50, 60); // cancelled: an empty annotation stays
    EXPECT_EQ(exp().myzhu_shi_s[0].used, 1);
    EXPECT_EQ(exp().myzhu_shi_s[0].x, 50);
    EXPECT_TRUE(exp().myzhu_shi_s[0].lines.empty());
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"button", "annotation"}));
    // The press that opened an editor must not stay held, or the next mouse move would start a
    // drag.
    EXPECT_EQ(ctl_.mouse_held(), 0);
}

TEST_F(BenchMouse, TubesAreLaidByTwoPressesAndARightPressDiscardsOne)
{
    Start();
    struct Case {
        int shape;
        std::array<int, 4> ends;
    };
    // The shape limits where end 2 may go from the first press at (100, 100). With the second
    // press at (180, 130), shape 3 keeps the height and ends at (180, 100), shape 4 keeps the
    // column and ends at (100, 130), and shape 5 takes both values.
    for (const Case& c : {Case{3, {100, 100, 180, 100}}, Case{4, {100, 100, 100, 130}}, Case{5, {100, 100, 180, 130}}}) {
        clear_lab(lab_);
        // Must follow clear_lab, because the controller remembers the tube being laid outside the
        // experiment.
        ctl_.experiment_replaced();
        exp().tool_kind = OBJ_DG;
        exp().tool_variant = c.shape;
        Click(100, 100);
        // After the first press the tool stays in hand and nothing is selected yet. The second
        // press ends both.
        EXPECT_EQ(exp().tool_kind, OBJ_DG);
        EXPECT_EQ(exp().sel_kind, 0);
        // No button is held here; the loose end follows the pointer between the two presses.
        ctl_.mouse_move(150, 120); // end 2 follows
        EXPECT_EQ(exp().mydg[0].x2, c.shape == 4 ? 100 : 150);
        Click(180, 130);
        const DAOGUAN& d = exp().mydg[0];
        EXPECT_EQ((std::array<int, 4>{d.x1, d.y1, d.x2, d.y2}), c.ends) << c.shape;
        EXPECT_EQ(exp().tool_kind, 0);
        EXPECT_EQ(ctl_.tube_laying(), 0);
    }
    exp().tool_kind = OBJ_DG;
    exp().tool_variant = 5;
    Click(300, 300);
    // One tube is left from the last case and the second has just been begun.
    ASSERT_EQ(exp().dg_count(), 2);
    Click(400, 400, MouseButton::Right);
    EXPECT_EQ(exp().dg_count(), 1);
    // The discarded tube gives its number back, so the next one continues without a gap.
    EXPECT_EQ(exp().dg_next_id, 1);
    EXPECT_EQ(exp().tool_kind, 0);
    // Clearing the experiment forgets the tube being laid.
    exp().tool_kind = OBJ_DG;
    Click(300, 300);
    clear_lab(lab_);
    ctl_.experiment_replaced();
    exp().tool_kind = OBJ_DG;
    ctl_.mouse_move(350, 350);
    Click(320, 320);
    ASSERT_EQ(exp().dg_count(), 1);
    // If the controller still thought a tube was being laid, this click would have set end 2
    // instead.
    EXPECT_EQ(exp().mydg[0].x1, 320); // a new first press
}

// Each case builds a small scene, presses one point and states what must be hit. A kind of -1
// means nothing was hit and a rubber band started. The points sit on both sides of a boundary
// where possible, so a limit that is off by one pixel shows up.
TEST_F(BenchMouse, PressHitOrder)
{
    Start();
    struct Case {
        const char* what;
        std::function<void()> setup;
        int x, y;
        int kind, index, part;
    };
    // Overrides the picture size so that the boundaries below follow from round numbers and not
    // from the picture files.
    auto beaker = [&](int x, int y, int w, int h) {
        const int i = Place(RQ_SB, 100, x, y);
        Rq(i).pic_w = w;
        Rq(i).pic_h = h;
        return i;
    };
    auto tube = [&](int x1, int y1, int x2, int y2) {
        DAOGUAN* d = create_dg(exp());
        d->shape = 5;
        d->x1 = x1, d->y1 = y1, d->x2 = x2, d->y2 = y2;
    };
    // The position is the button's centre. At (100, 100) with 40 x 20 it covers 80 to 120 across
    // and 90 to 110 down, so (81, 91) is its corner and 123 still hits within a margin of 3
    // pixels.
    auto button = [&](int x, int y, int w, int h) {
        BUTTON& b = exp().mybutton[0];
        b.used = 1, b.x = x, b.y = y, b.w = w, b.h = h;
    };
    // The box is offered only while the dropper is selected, so the selection is part of the
    // scene. The picture's right side is at 110 and its top at 160, which puts the pressed point
    // 15 to the right and 5 below the top.
    auto dropper = [&] {
        const int i = Place(RQ_JTDG, 4, 100, 200);
        Rq(i).pic_w = 20;
        Rq(i).pic_h = 80;
        exp().sel_kind = RQ_JTDG;
        exp().sel_index = i;
    };
    // The zoom enlarges a beaker's hit area about its centre: 60 x 80 at 1.5 reaches 45 sideways
    // and 60 down, so 344 and 359 still hit and 345 misses. A curve reaches less than 120 from its
    // centre, so 419 hits and 420 misses. Where two tubes overlap, the one with the lower index is
    // taken.
    const Case cases[] = {
        {"dropper box 1", dropper, 125, 165, RQ_JTDG, 0, 1},
        {"no box without selection", [&] { dropper(); exp().sel_kind = 0; }, 125, 165, -1, 0, 0},
        {"tube end inside a beaker", [&] { beaker(300, 300, 60, 80); tube(300, 300, 400, 300); }, 302, 301, OBJ_DG, 0, 1},
        {"lower tube wins", [&] { tube(10, 10, 50, 50); tube(12, 12, 90, 10); }, 11, 11, OBJ_DG, 0, 1},
        {"4 pixels beside an end", [&] { tube(100, 500, 100, 600); }, 104, 500, -1, 0, 0},
        {"button corner", [&] { button(100, 100, 40, 20); }, 81, 91, OBJ_BUTTON, 0, 1},
        {"button body", [&] { button(100, 100, 40, 20); }, 100, 100, OBJ_BUTTON, 0, 0},
        {"button margin", [&] { button(100, 100, 40, 20); }, 123, 100, OBJ_BUTTON, 0, 0},
        {"beside a button", [&] { button(100, 100, 40, 20); }, 124, 100, -1, 0, 0},
        {"curve edge", [&] { exp().myfun_graph[0].used = 1, exp().myfun_graph[0].x = 300, exp().myfun_graph[0].y = 300; }, 419, 300, OBJ_FUN_GRAPH, 0, 0},
        {"beyond a curve", [&] { exp().myfun_graph[0].used = 1, exp().myfun_graph[0].x = 300, exp().myfun_graph[0].y = 300; }, 420, 300, -1, 0, 0},
        {"beaker at zoom 1.5", [&] { beaker(300, 300, 60, 80); exp().zoom = 1.5; }, 344, 359, RQ_SB, 0, 0},
        {"beyond it", [&] { beaker(300, 300, 60, 80); exp().zoom = 1.5; }, 345, 300, -1, 0, 0},
        {"annotation", [&] { auto& a = exp().myzhu_shi_s[0]; a.used = 1, a.x = 10, a.y = 10, a.w = 50, a.h = 20; }, 30, 20, OBJ_ZHU_SHI, 0, 0},
    };
    for (const Case& c : cases) {
        clear_lab(lab_);
        ctl_.experiment_replaced();
        c.setup();
        ctl_.mouse_down(MouseButton::Left, c.x, c.y);
        EXPECT_EQ(exp().sel_kind, c.kind) << c.what;
        if (c.kind > 0) {
            EXPECT_EQ(exp().sel_index, c.index) << c.what;
            EXPECT_EQ(exp().sel_part, c.part) << c.what;
        } else {
            // The band starts with both corners on the pressed point and grows with the moves.
            EXPECT_EQ(exp().rubber_band, (std::array<int32_t, 4>{c.x, c.y, c.x, c.y})) << c.what;
        }
        ctl_.mouse_up(MouseButton::Left, c.x, c.y);
    }
}

TEST_F(BenchMouse, ClampIsGrabbedBeforeWhatItHolds)
{
    Start();
    const int s = Place(RQ_TIEJT, 0, 300, 300);
    const RONGQI& st = Rq(s);
    // The clamp's height is measured upwards from the foot of the stand, so a larger clamp_h means
    // a smaller y.
    const int clamp_y = st.y + st.pic_h / 2 - st.clamp_h;
    ctl_.mouse_down(MouseButton::Left, st.x - st.pic_w / 2 + 5, clamp_y + 10);
    EXPECT_EQ(exp().sel_kind, RQ_TIEJT);
    EXPECT_EQ(exp().sel_part, 1);
    // Dragging it up stops at 200, down at 30; what it holds follows.
    const int t = Place(RQ_SG, 0, st.x - st.pic_w / 2 + 5, clamp_y + 10);
    Rq(t).parent = st.name;
    Rq(t).attach = 3011;
    // Remembered to measure how far the held tube moves.
    const int ty = Rq(t).y;
    ctl_.mouse_down(MouseButton::Left, st.x - st.pic_w / 2 + 5, clamp_y + 10);
    ASSERT_EQ(exp().sel_part, 1);
    // Asks for far more than the limit allows. The clamp rises from 140 to 200 only, so the tube
    // must go up by 60 and not by 500.
    ctl_.mouse_move(st.x - st.pic_w / 2 + 5, clamp_y - 500);
    EXPECT_EQ(Rq(s).clamp_h, 200);
    EXPECT_EQ(Rq(t).y, ty - 60);
    ctl_.mouse_move(st.x - st.pic_w / 2 + 5, clamp_y + 500);
    EXPECT_EQ(Rq(s).clamp_h, 30);
    ctl_.mouse_up(MouseButton::Left, 0, 0);
}

// The funnel hangs on the flask and the flask on the stand, so the marks have to follow parents
// over more than one step. Tube 0 joins the flask to tube 1, tube 1 ends at a beaker that stays,
// and tube 2 is linked to nothing.
TEST_F(BenchMouse, DragLayersMarkWhatMovesWithAStand)
{
    Start();
    const int s = Place(RQ_TIEJT, 0, 300, 300);
    const int flask = Place(RQ_ZXP, 100, 600, 300);
    const int funnel = Place(RQ_LD, 50, 700, 300);
    const int other = Place(RQ_SB, 100, 100, 100);
    Rq(flask).parent = Rq(s).name;
    Rq(funnel).parent = Rq(flask).name;
    for (int k = 0; k < 3; ++k)
        create_dg(exp());
    // Writes the kind and the name of one end: e = 1 means end 1, any other value end 2.
    auto link = [&](int t, int e, int l, const std::string& n) {
        (e == 1 ? exp().mydg[t].link1 : exp().mydg[t].link2) = l;
        (e == 1 ? exp().mydg[t].link1_name : exp().mydg[t].link2_name) = n;
    };
    // OBJ_DG points at end 1 of the named tube and OBJ_DG_END2 at its end 2, so the two links
    // between tubes 0 and 1 describe the same joint from both sides. This is a helper because a
    // release rebuilds the links, and they must be set again afterwards.
    auto chain = [&] {
        link(0, 1, RQ_ZXP, Rq(flask).name);
        link(0, 2, OBJ_DG, exp().mydg[1].name);
        link(1, 1, OBJ_DG_END2, exp().mydg[0].name);
        link(1, 2, RQ_SB, Rq(other).name);
    };
    chain();
    ctl_.mouse_down(MouseButton::Left, Rq(s).x, Rq(s).y + Rq(s).pic_h / 2 - 5);
    ASSERT_EQ(exp().sel_kind, RQ_TIEJT);
    const DragView& v = ctl_.view();
    EXPECT_EQ(v.rq_marks[static_cast<size_t>(s)], 1);
    EXPECT_EQ(v.rq_marks[static_cast<size_t>(flask)], 1);
    EXPECT_EQ(v.rq_marks[static_cast<size_t>(funnel)], 1);
    // The beaker stays unmarked although a moving tube ends in it, since marks do not pass from a
    // tube to a vessel that is not held by the stand.
    EXPECT_EQ(v.rq_marks[static_cast<size_t>(other)], 0);
    EXPECT_EQ(v.dg_marks[0], 1);
    EXPECT_EQ(v.dg_marks[1], 1); // chained to a moving tube
    EXPECT_EQ(v.dg_marks[2], 0);
    ctl_.mouse_up(MouseButton::Left, 0, 0);
    // The chain walk's results (the release relinked by geometry).
    chain();
    // The walk leaves tube 0 through end 1 and meets the flask at once.
    EXPECT_EQ(ctl_.set_can_draw_dg(0, 1), Rq(flask).name);
    // The walk marks the tubes it has passed in order to notice a ring. Marks left from an earlier
    // walk would make an open chain look closed, so they are cleared before each new one.
    for (DAOGUAN& d : exp().mydg)
        d.visited = 0;
    // Leaves through end 2, crosses tube 1 and returns the name of the object at its far end.
    EXPECT_EQ(ctl_.set_can_draw_dg(0, 2), Rq(other).name);
    link(1, 2, OBJ_DG, exp().mydg[0].name); // a ring
    for (DAOGUAN& d : exp().mydg)
        d.visited = 0;
    // From tube 0 the walk enters tube 1 and comes back to tube 0, so it ends with the text for a
    // closed line instead of running on for ever.
    EXPECT_EQ(ctl_.set_can_draw_dg(0, 2), "导管封闭");
    link(0, 2, OBJ_DG, "导管99"); // names no tube
    for (DAOGUAN& d : exp().mydg)
        d.visited = 0;
    // A link to a tube that does not exist ends the walk like a free end.
    EXPECT_EQ(ctl_.set_can_draw_dg(0, 2), "空");
    link(2, 1, 0, "");
    EXPECT_EQ(ctl_.set_can_draw_dg(2, 1), "空");
}

TEST_F(BenchMouse, TheStaticLayerLeavesOutWhatMoves)
{
    Start();
    // has_ink below takes any pixel that is not white for drawing, so the ground must be white.
    lab_.ground_color = kWhite;
    const int a = Place(RQ_SB, 100, 200, 200);
    const int b = Place(RQ_SB, 100, 400, 200);
    ctl_.mouse_down(MouseButton::Left, 400, 200);
    ASSERT_EQ(exp().sel_index, b);
    // The background of the drag, drawn at the press: it holds beaker a but not b, which is being
    // moved. bench() shows both.
    const Bitmap& back = ctl_.drag_back_bmp();
    // Looks at a rectangle centred on (cx, cy), which matches how objects are placed by their
    // centre.
    auto has_ink = [](const Bitmap& bmp, int cx, int cy, int w, int h) {
        for (int y = cy - h / 2; y < cy + h / 2; ++y)
            for (int x = cx - w / 2; x < cx + w / 2; ++x)
                if (bmp.pixel(x, y) != kWhite)
                    return true;
        return false;
    };
    EXPECT_TRUE(has_ink(back, 200, 200, Rq(a).pic_w, Rq(a).pic_h));
    EXPECT_FALSE(has_ink(back, 400, 200, Rq(b).pic_w, Rq(b).pic_h));
    EXPECT_TRUE(has_ink(ctl_.bench(), 400, 200, Rq(b).pic_w, Rq(b).pic_h));
    // Cleared so that only the drag step is counted, not the repaints of the press.
    painter_.log.clear();
    ctl_.mouse_move(450, 250);
    EXPECT_EQ(Rq(b).x, 450);
    EXPECT_EQ(std::count(painter_.log.begin(), painter_.log.end(), "redraw"), 0); // a step repaints only the moving layer
    // The old place has to be restored from the static layer, otherwise the beaker would leave a
    // trail.
    EXPECT_FALSE(has_ink(ctl_.bench(), 400, 180, 10, 10));
    ctl_.mouse_up(MouseButton::Left, 450, 250);
}

TEST_F(BenchMouse, DraggingShapesAndLimits)
{
    Start();
    // A block's corner does not shrink it below 10 pixels; objects on it
    // still follow a top corner's step.
    const int blk = Place(RQ_MUK, 1, 300, 300);
    const RONGQI& k = Rq(blk);
    // The block is 35 x 30 around (300, 300), so its top-left corner lies about 17 to the left and
    // 15 up.
    ctl_.mouse_down(MouseButton::Left, 300 - 17, 300 - 15); // top-left corner
    ASSERT_EQ(exp().sel_part, 1);
    // Ten pixels inwards on both axes turns 35 x 30 into 25 x 20.
    ctl_.mouse_move(300 - 7, 300 - 5);
    EXPECT_EQ(k.pic_w, 25);
    EXPECT_EQ(k.pic_h, 20);
    // Another 27 to the right would leave the width below 10, so the step is refused and the size
    // stays as it was.
    ctl_.mouse_move(300 + 20, 300 - 5);
    EXPECT_EQ(k.pic_w, 25); // would be below 10: unchanged
    ctl_.mouse_up(MouseButton::Left, 0, 0);
    // A horizontal tube's end 2 moves only along x.
    DAOGUAN* d = create_dg(exp());
    d->shape = 3;
    d->x1 = 100, d->y1 = 500, d->x2 = 200, d->y2 = 500;
    // The pointer moves by (60, 40), but shape 3 takes only the 60.
    Drag(200, 500, 260, 540);
    EXPECT_EQ(exp().mydg[0].x2, 260);
    EXPECT_EQ(exp().mydg[0].y2, 500);
    // Gripped between its ends, the tube moves as a whole, so both ends shift by (10, 10) and the
    // height may change here.
    Drag(150, 500, 160, 510); // the whole tube
    EXPECT_EQ(exp().mydg[0].x1, 110);
    EXPECT_EQ(exp().mydg[0].y2, 510);
    // The rubber band follows and an empty one is dropped.
    ctl_.mouse_down(MouseButton::Left, 700, 50);
    ctl_.mouse_move(750, 90);
    EXPECT_EQ(exp().rubber_band, (std::array<int32_t, 4>{700, 50, 750, 90}));
    // Back in the starting column the band is 40 high but has no width, which counts as empty.
    ctl_.mouse_move(700, 90);
    ctl_.mouse_up(MouseButton::Left, 700, 90);
    EXPECT_EQ(exp().rubber_band, (std::array<int32_t, 4>{}));
    // Moves without a held button change nothing.
    const int x = Rq(blk).x;
    ctl_.mouse_move(10, 10);
    EXPECT_EQ(Rq(blk).x, x);
}

// What is dropped past the left or top edge of the workbench comes back
// onto it and can be clicked again: a beaker, a stand with the beaker on
// its gauze (which keeps its place on the gauze), a whole tube, a button.
// An object that already lies past the edge stays where it is when it is
// only clicked.
TEST_F(BenchMouse, ADropPastTheLeftOrTopEdgeStaysOnTheBench)
{
    Start();
    const int beaker = Place(RQ_SB, 100, 100, 100);
    // The move of (-130, -140) would put the centre at (-30, -40), and each axis is brought back
    // to 0 on its own.
    Drag(100, 100, -30, -40);
    EXPECT_EQ(Rq(beaker).x, 0);
    EXPECT_EQ(Rq(beaker).y, 0);
    exp().sel_kind = 0;
    // With the centre at (0, 0) the lower right quarter of the picture is still on the bench, and
    // this point lies in it.
    Click(5, 5);
    EXPECT_EQ(exp().sel_kind, RQ_SB) << "reachable";

    const int stand = Place(RQ_TIEJT, 0, 300, 300);
    const int held = Place(RQ_SB, 100, 300, 326);
    // The rest of the test needs the stand to hold the beaker, and this link came from placing it
    // at that height, not from setting it by hand.
    ASSERT_EQ(Rq(held).parent, Rq(stand).name);
    const int dy = Rq(held).y - Rq(stand).y;
    // The stand would end at -100 and is brought back to 0. The beaker has to get the same
    // correction, or it would slide off the gauze.
    Drag(300, 400, -100, 400);
    EXPECT_EQ(Rq(stand).x, 0);
    EXPECT_EQ(Rq(held).x, 0);
    EXPECT_EQ(Rq(held).y - Rq(stand).y, dy);
    EXPECT_EQ(Rq(held).parent, Rq(stand).name);

    DAOGUAN* d = create_dg(exp());
    d->shape = 3;
    d->x1 = 500, d->y1 = 500, d->x2 = 600, d->y2 = 500;
    // A move of -650 would put the ends at -150 and -50. The whole tube is shifted back by 150,
    // giving 0 and 100, so its length of 100 is kept; limiting each end alone would fold it to
    // nothing.
    Drag(550, 500, -100, 500);
    EXPECT_EQ(exp().mydg[0].x1, 0);
    EXPECT_EQ(exp().mydg[0].x2, 100);

    BUTTON& b = exp().mybutton[0];
    b.used = 1, b.x = 700, b.y = 100, b.w = 40, b.h = 20;
    // Only the top edge is passed, so x keeps the dropped value.
    Drag(700, 100, 650, -30);
    EXPECT_EQ(b.x, 650);
    EXPECT_EQ(b.y, 0);

    // Sets the position directly, as an object that was past the edge before the press. The
    // correction belongs to a drop after a real move, so a plain click must not apply it.
    Rq(stand).x = -27;
    Rq(stand).y = -41;
    Click(10, 50);
    ASSERT_EQ(exp().sel_kind, RQ_TIEJT);
    EXPECT_EQ(Rq(stand).x, -27) << "clicked, not moved";
    EXPECT_EQ(Rq(stand).y, -41);
}

// A thermometer put into a beaker with its bulb below the beaker's bottom
// glass stands on that glass, whether placed there with the tool or
// dragged there; one whose bulb is already in the beaker, one beside the
// beaker and one mostly below it stay where they were put.
TEST_F(BenchMouse, AThermometerPutIntoABeakerStandsOnItsBottom)
{
    Start();
    const int beaker = Place(RQ_SB, 100, 300, 300);
    // The lower edge of the beaker's picture. A standing thermometer ends 2 pixels above it.
    const int foot = Rq(beaker).y + Rq(beaker).pic_h / 2;
    struct Case {
        int x, y;
        bool stands;
    };
    // The rows are: two with the bulb too low, which are lifted, then one whose bulb is above the
    // bottom glass, one to the side, and one whose centre is below the foot. A thermometer 132
    // high placed at y = 240, for example, ends at 306.
    for (const Case& c : {Case{300, 300, true}, Case{305, 280, true}, Case{300, 240, false},
                          Case{330, 300, false}, Case{300, foot + 5, false}}) {
        const int t = Place(RQ_WENDJ, 100, c.x, c.y);
        const int half = Rq(t).pic_h / 2;
        EXPECT_EQ(Rq(t).x, c.x);
        EXPECT_EQ(Rq(t).y, c.stands ? foot - 2 - half : c.y) << c.x << "," << c.y;
        exp().sel_kind = RQ_WENDJ;
        exp().sel_index = t;
        // Removed so that the thermometers of earlier rows do not stand in the way of the next
        // one.
        ctl_.command(Cmd::Delete);
    }
    // Placed well away from the beaker first, so that only the drag can bring it down onto the
    // glass.
    const int t = Place(RQ_WENDJ, 100, 500, 300);
    Drag(500, 300, 300, 300);
    EXPECT_EQ(Rq(t).y, foot - 2 - Rq(t).pic_h / 2) << "dragged into the beaker";
}

TEST_F(BenchMouse, DoubleClickSwallowsThePressAndRelease)
{
    Start();
    BUTTON& b = exp().mybutton[0];
    b.used = 1, b.x = 100, b.y = 100, b.w = 40, b.h = 20;
    // Program 0 and the program of button 0, which is number 1.
    exp().allcx.count = 2;
    Click(100, 100);
    // The first click alone ran nothing, as the experiment is stopped; the list holds just the run
    // from the double click.
    ctl_.double_click(); // runs the button's program in any state
    EXPECT_EQ(host_.executed, std::vector<int>{1});
    // Two events are still to be ignored, the second press and its release. Each takes one off the
    // count.
    EXPECT_EQ(ctl_.click_skip(), 2);
    ctl_.mouse_down(MouseButton::Left, 300, 300);
    EXPECT_EQ(ctl_.click_skip(), 1);
    // The press at an empty place would otherwise have dropped the selection and started a band.
    EXPECT_EQ(exp().sel_kind, OBJ_BUTTON); // nothing else happened
    ctl_.mouse_move(350, 350);
    ctl_.mouse_up(MouseButton::Left, 350, 350);
    EXPECT_EQ(ctl_.click_skip(), 0);
    EXPECT_TRUE(ctl_.bench_touched());
}

// Walks through what a release does in each run state: nothing runs while paused, the button's
// program runs after pausing is ended, a dispenser box works its tap, and a program that fails
// stops the run.
TEST_F(BenchMouse, ReleaseWhileRunning)
{
    Start();
    const int burette = Place(RQ_JSDDG, 50, 300, 200);
    const RONGQI& r = Rq(burette);
    BUTTON& b = exp().mybutton[0];
    b.used = 1, b.x = 600, b.y = 500, b.w = 40, b.h = 20;
    exp().allcx.count = 2;
    // Paused: a button click relinks and repaints, runs nothing.
    ctl_.run();
    ctl_.pause();
    Click(600, 500);
    EXPECT_TRUE(host_.executed.empty());
    // The second call to pause resumes the run, so the same click now executes program 1.
    ctl_.pause();
    Click(600, 500);
    EXPECT_EQ(host_.executed, std::vector<int>{1});
    // The burette's "打开" box opens the tap on release, nothing moves.
    Click(300, 200);
    ASSERT_EQ(exp().sel_kind, RQ_JSDDG);
    // The first box lies 20 pixels right of the burette's picture and 60 above its lower edge. It
    // is there because the click before selected the burette.
    const int bx = r.x + r.pic_w / 2 + 20, by = r.y + r.pic_h / 2 - 60;
    ctl_.mouse_down(MouseButton::Left, bx, by);
    // A press on a box must not turn into a drag, so the burette stays at 300. The release then
    // comes back over the box, where it takes effect.
    ctl_.mouse_move(bx + 50, by + 50);
    EXPECT_EQ(r.x, 300);
    ctl_.mouse_up(MouseButton::Left, bx, by);
    EXPECT_EQ(r.tap(), 0);
    EXPECT_EQ(exp().sel_part, 1);
    // A sound statement in an untitled experiment stops the run.
    host_.exec_result = 0;
    host_.exec_error = zx{kZxSoundUntitled, 1, 0, 0};
    Click(600, 500);
    EXPECT_EQ(exp().run_state, kStopped);
    ASSERT_EQ(sink_.entries.size(), 1u);
    EXPECT_EQ(sink_.entries[0].text, kMsgSaveFirst);
}

// A button's program that shows a box holds the run: the box's own event
// loop calls the run loop, which takes no step and runs no clock program
// then, and the time the box was open does not count. No other program
// starts meanwhile.
TEST_F(BenchMouse, AButtonProgramsBoxHoldsTheRun)
{
    Start();
    BUTTON& b = exp().mybutton[0];
    b.used = 1, b.x = 600, b.y = 500, b.w = 40, b.h = 20;
    exp().allcx.count = 2;
    ctl_.run();
    Idle(10);
    const double before = exp().sim_time;
    std::vector<std::string> inside;
    bool open = false;
    // Stands in for the program's box: it runs inside the button's program and calls the run loop
    // from there. The open flag keeps it from entering itself again if another program is started
    // meanwhile.
    host_.on_exec = [&](int k) {
        if (k != 1 || open)
            return;
        open = true;
        // From here on the list holds only what happens while the box is open.
        host_.calls.clear();
        for (int i = 0; i < 20; ++i)
            Idle(50);  // the box is open for a second
        ctl_.double_click(); // a program started through the box: none runs
        inside = host_.calls;
    };
    Click(600, 500);
    // The callback refers to local variables of this test, so it is removed once it has done its
    // work.
    host_.on_exec = nullptr;
    // The text after the check is built only on failure, when the list has a first element to
    // show.
    EXPECT_TRUE(inside.empty()) << inside.front();
    EXPECT_EQ(exp().sim_time, before);
    EXPECT_EQ(exp().run_state, kRunning);
    // The next step must measure 7 ms and not 1007, so the clock has to be set anew when the box
    // closes.
    Idle(7);
    EXPECT_NEAR(exp().sim_dt, 0.007, 1e-9) << "the second with the box open does not count";
}

// A right click selects as the left one does, including the part of a stand, and then decides on a
// pop-up. With nothing under the pointer, no band and an empty clipboard there is none.
TEST_F(BenchMouse, RightButtonSelectsAndPopsUp)
{
    Start();
    const int s = Place(RQ_TIEJT, 0, 300, 300);
    const RONGQI& st = Rq(s);
    const int clamp_y = st.y + st.pic_h / 2 - st.clamp_h;
    Click(st.x - st.pic_w / 2 + 5, clamp_y + 10, MouseButton::Right);
    EXPECT_EQ(exp().sel_part, 1);
    EXPECT_EQ(host_.popups, std::vector<int>{1});
    host_.popups.clear();
    Click(700, 550, MouseButton::Right); // empty, no band, empty clipboard
    EXPECT_TRUE(host_.popups.empty());
    EXPECT_EQ(exp().sel_kind, 0);
    exp().rubber_band = {10, 10, 50, 50};
    exp().clip_kind = RQ_SB;
    Click(700, 550, MouseButton::Right);
    // With both a band and a filled clipboard the one click brings up pop-up 2 first and then
    // pop-up 1.
    EXPECT_EQ(host_.popups, (std::vector<int>{2, 1}));
    host_.popups.clear();
    // With a tool in hand the right button puts the tool away, so no menu appears even over the
    // stand.
    exp().tool_kind = OBJ_DG;
    Click(300, 300, MouseButton::Right);
    EXPECT_TRUE(host_.popups.empty());
}

// Hints are remembered by a key of kind, index and part. hint_changed compares the key under the
// pointer with the last one and stores it, so the order of these calls matters.
TEST_F(BenchMouse, CursorAndHints)
{
    Start();
    const int b1 = Place(RQ_SB, 100, 200, 200);
    const int b2 = Place(RQ_SB, 100, 400, 200);
    const int s = Place(RQ_TIEJT, 0, 600, 300);
    const int dish = Place(RQ_ZFM, 50, 100, 450);
    const int bur = Place(RQ_SSDDG, 50, 300, 450);
    EXPECT_EQ(ctl_.hint_text(200, 200), "烧杯 100ml");
    EXPECT_EQ(ctl_.hint_text(100, 450), "50ml");
    EXPECT_TRUE(ctl_.hint_changed(200, 200));
    // One pixel further is still the same beaker, so the key and the hint stay.
    EXPECT_FALSE(ctl_.hint_changed(201, 201));
    EXPECT_TRUE(ctl_.hint_changed(400, 200));
    EXPECT_EQ(ctl_.hint_key(), (std::array<int32_t, 3>{RQ_SB, b2, 0}));
    const RONGQI& st = Rq(s);
    EXPECT_EQ(ctl_.hint_text(st.x, st.y + st.pic_h / 2 - 5), "铁架台");
    const int clamp_y = st.y + st.pic_h / 2 - st.clamp_h;
    EXPECT_EQ(ctl_.hint_text(st.x - st.pic_w / 2 + 5, clamp_y + 10), "铁夹");
    EXPECT_TRUE(ctl_.hint_changed(st.x - st.pic_w / 2 + 5, clamp_y + 10));
    // The third number tells the clamp from the rest of the same stand, which has a hint of its
    // own.
    EXPECT_EQ(ctl_.hint_key(), (std::array<int32_t, 3>{RQ_TIEJT, s, 1}));
    // The second box of a selected burette: the hand, no hint.
    Click(300, 450);
    const RONGQI& r = Rq(bur);
    // The second box is 37 above the lower edge, while the first is at 60.
    const int bx = r.x + r.pic_w / 2 + 20, by = r.y + r.pic_h / 2 - 37;
    ctl_.mouse_move(bx, by);
    EXPECT_EQ(ctl_.state().cursor, Cursor::HandPoint);
    EXPECT_EQ(ctl_.hint_text(bx, by), "");
    // A button: a sizing cursor at its corner, no hint, empty for the key.
    BUTTON& bt = exp().mybutton[0];
    bt.used = 1, bt.x = 700, bt.y = 80, bt.w = 40, bt.h = 20;
    // The button covers 680 to 720 across and 70 to 90 down. Its top-left corner gives one
    // diagonal cursor and the top-right corner the other.
    ctl_.mouse_move(680, 70);
    EXPECT_EQ(ctl_.state().cursor, Cursor::SizeNWSE);
    ctl_.mouse_move(720, 70);
    EXPECT_EQ(ctl_.state().cursor, Cursor::SizeNESW);
    EXPECT_EQ(ctl_.hint_text(700, 80), "");
    // The key still names the clamp, so moving onto the button counts as a change although the
    // button itself has no hint and yields a key of zeros.
    EXPECT_TRUE(ctl_.hint_changed(700, 80));
    EXPECT_EQ(ctl_.hint_key(), (std::array<int32_t, 3>{0, 0, 0}));
    ctl_.mouse_move(5, 5);
    EXPECT_EQ(ctl_.state().cursor, Cursor::Default);
    (void)b1;
    (void)dish;
}

} // namespace
} // namespace tesmora::lab::test
