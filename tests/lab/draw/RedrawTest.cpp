// The workbench repaint on synthetic pictures: how a vessel is laid over
// the workbench, the drag filter's two passes, and the write-back hook of
// the simulation step.
#include "PaintKit.h"
#include "DrawKit.h"

#include "lab/sim/LabStep.h"

#include <gtest/gtest.h>

#include <limits>

namespace tesmora {
namespace {

using namespace paintkit;
using drawkit::Filled;

// A 20 x 20 vessel whose glass is black in its lower half (contents show
// at full strength there) and white above (nothing of it shows), with its
// whole picture as the cavity.
Bitmap HalfDarkGlass()
{
    Bitmap g = Filled(20, 20, kWhite);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            g.set_pixel(x, y, kBlack);
    return g;
}

TEST(RedrawTest, AVesselShowsFullOverWhiteHalfOverAStandAndLetsTheBenchThroughWhereWhite)
{
    Bench b;
    const TColor stand = rgb(100, 50, 0);
    const int block = b.Object(RQ_MUK, 110, 100); // under the vessel's right half
    EquipPicture(b.rq(block), Filled(20, 40, stand));
    const int v = b.Vessel(RQ_SB, 100, 100, 100, 45); // column 9.5 px: rows 10..19
    Equip(b.rq(v), HalfDarkGlass(), Filled(20, 20, kBlack));

    b.painter.redraw();

    EXPECT_DOUBLE_EQ(b.rq(v).liquid_h, 45 / 100.0 * 20 + 0.5);
    EXPECT_EQ(b.rq(v).liquid_color, kWater);
    const Bitmap& c = b.canvas;
    EXPECT_EQ(c.pixel(95, 105), kWater) << "full strength over white";
    EXPECT_EQ(c.pixel(105, 105), rgb((100 + 200) / 2, (50 + 225) / 2, (0 + 255) / 2)) << "half over the stand";
    EXPECT_EQ(c.pixel(95, 95), kWhite) << "the empty glass leaves the bench";
    EXPECT_EQ(c.pixel(105, 95), stand) << "and the stand behind it";
}

TEST(RedrawTest, ADragPaintsTheRestingLayerThenOnlyTheMarkedObjects)
{
    Bench b;
    const int still = b.Vessel(RQ_SB, 100, 60, 60, 100);
    const int moving = b.Vessel(RQ_SB, 100, 160, 60, 100);
    for (int i : {still, moving})
        Equip(b.rq(i), Filled(20, 20, kBlack), Filled(20, 20, kBlack));

    b.view.mouse_held = 1;
    b.view.drag_mark_rq[static_cast<size_t>(moving)] = 1;
    b.view.set_passes(1);
    b.painter.redraw();
    EXPECT_EQ(b.canvas.pixel(60, 60), kWater);
    EXPECT_EQ(b.canvas.pixel(160, 60), kWhite);

    b.view.set_passes(0);
    b.canvas.fill(kWhite);
    b.painter.draw_rq();
    EXPECT_EQ(b.canvas.pixel(60, 60), kWhite);
    EXPECT_EQ(b.canvas.pixel(160, 60), kWater);

    b.view.mouse_held = 0; // released: everything whatever the flags
    b.painter.redraw();
    EXPECT_EQ(b.canvas.pixel(60, 60), kWater);
    EXPECT_EQ(b.canvas.pixel(160, 60), kWater);
}

TEST(RedrawTest, TheRepaintIsTheStepsWriteBack)
{
    Bench b;
    const int v = b.Vessel(RQ_SB, 100, 60, 60, 50);
    Equip(b.rq(v), Filled(30, 40, kBlack), Filled(30, 40, kBlack));
    StepHooks hooks;
    hooks.write_back = b.painter.write_back_hook();
    lab_begin_run(b.lab, hooks);
    lab_step(b.lab, 0.1, hooks);
    EXPECT_NEAR(b.rq(v).liquid_h, 50 / 100.0 * 40 + 0.5, 1e-9);
    EXPECT_EQ(b.canvas.pixel(60, 70), kWater);
}

// Stored values far beyond the workbench (a damaged document) go through
// the painters without overflowing anything.
TEST(RedrawTest, FarOffStoredValuesArePaintedSafely)
{
    constexpr int32_t kFar = std::numeric_limits<int32_t>::max(), kNear = std::numeric_limits<int32_t>::min();
    Bench b;
    for (int kind : {RQ_SB, RQ_JIUJD, RQ_WENDJ, RQ_TIEJT, RQ_MUK, RQ_SSDDG}) {
        const int i = b.Vessel(kind, 100, kFar, kNear, 50);
        Equip(b.rq(i), Filled(20, 20, kBlack), Filled(20, 20, kBlack));
        b.rq(i).label.lines = {"H2O"};
        b.rq(i).label.x = kFar;
        b.rq(i).capped = 1;
        b.rq(i).mouth = {kFar, kNear, kFar, kNear};
    }
    DAOGUAN* g = create_dg(b.exp());
    g->shape = 1;
    g->x1 = kNear, g->y1 = kFar, g->x2 = kFar, g->y2 = kNear;
    g->link1 = g->link2 = OBJ_DG;
    BUTTON& btn = b.exp().mybutton[0];
    btn.used = 1;
    btn.x = kFar, btn.y = kNear, btn.w = kFar, btn.h = kFar, btn.text_w = kNear, btn.border_style = 1;
    b.exp().run_state = kRunning;
    b.exp().sel_kind = RQ_SSDDG;
    b.exp().sel_index = 5;
    b.painter.redraw();
    EXPECT_EQ(b.canvas.width(), 400);
}

} // namespace
} // namespace tesmora
