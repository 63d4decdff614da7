// View arithmetic of the main window and the idle render rule.
#include "builder/IdleRender.h"
#include "builder/Navigation.h"

#include <gtest/gtest.h>

namespace tesmora::builder {
namespace {

TEST(BuilderIdleRender, FirstCallAfterARenderDrawsNothingEvenWhenPending)
{
    IdleRender idle;
    bool pending = false;
    // Quiet: 400 calls draw nothing, the 401st draws.
    for (int i = 0; i < 400; ++i)
        ASSERT_FALSE(idle.Tick(pending, false)) << i;
    EXPECT_TRUE(idle.Tick(pending, false));
    EXPECT_EQ(idle.idleTicks, 0);

    // Right after a render a pending redraw is consumed without a frame
    // (the count becomes 1, which is not above 1); the next pending one draws.
    pending = true;
    EXPECT_FALSE(idle.Tick(pending, false));
    EXPECT_FALSE(pending);
    EXPECT_EQ(idle.renderThreshold, IdleRender::kAfterInput);
    pending = true;
    EXPECT_TRUE(idle.Tick(pending, false));
}

TEST(BuilderIdleRender, ThresholdFollowsTheAutoRotation)
{
    struct Case {
        bool rotating;
        int threshold;
    } cases[] = {{true, 50}, {false, 400}};
    for (const Case& c : cases) {
        IdleRender idle;
        bool pending = false;
        int calls = 0;
        while (!idle.Tick(pending, c.rotating))
            ++calls;
        EXPECT_EQ(calls, c.threshold);
        EXPECT_EQ(idle.renderThreshold, c.threshold);
    }
}

TEST(BuilderNavigation, KeysTurnAndWrapIntoZeroTo360)
{
    struct Case {
        Float3 start;
        ArrowKey key;
        Float3 expected;
    } cases[] = {
        {{0, 0, 0}, ArrowKey::Up, {358, 0, 0}},      // X below 0 wraps
        {{0, 0, 0}, ArrowKey::Down, {2, 0, 0}},
        {{0, 0, 0}, ArrowKey::Left, {0, 358, 0}},    // upright: Y decreases
        {{0, 0, 0}, ArrowKey::Right, {0, 2, 0}},
        {{180, 0, 0}, ArrowKey::Right, {180, 358, 0}}, // upside down: Y decreases
        {{180, 359, 0}, ArrowKey::Left, {180, 1, 0}},  // ...and wraps above 360
        {{90, 10, 0}, ArrowKey::Right, {90, 8, 0}},    // X exactly 90 is not upright
        {{270, 10, 0}, ArrowKey::Right, {270, 8, 0}},
    };
    for (const Case& c : cases) {
        Float3 r = c.start;
        KeyRotate(r, c.key, 2.0f);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.z, c.expected.z);
    }
}

TEST(BuilderNavigation, DragRightTurnsLikeTheRightKey)
{
    Float3 byDrag, byKey;
    DragRotate(byDrag, 10, 0); // 10 pixels = 2 degrees
    KeyRotate(byKey, ArrowKey::Right, 2.0f);
    EXPECT_FLOAT_EQ(byDrag.y, byKey.y);
    EXPECT_GT(byDrag.y, 0);
    Float3 down;
    DragRotate(down, 0, -10);
    EXPECT_FLOAT_EQ(down.x, 358);
}

TEST(BuilderNavigation, AutoRotationStepPerAxis)
{
    Float3 r{0, 0, 0};
    AutoRotateStep(r, {.y = true}, 2);
    EXPECT_FLOAT_EQ(r.y, 358); // at X exactly 0 the Y step is subtracted
    r = {90, 10, 0};
    AutoRotateStep(r, {.y = true}, 2);
    EXPECT_FLOAT_EQ(r.y, 12); // at X exactly 90 it is added
    r = {0, 0, 0};
    for (int i = 0; i < 200; ++i)
        AutoRotateStep(r, {.z = true}, 2);
    EXPECT_FLOAT_EQ(r.z, -400); // Z only decreases, without bound
    AutoRotateStep(r, {.x = true}, 2);
    EXPECT_FLOAT_EQ(r.x, 358);
}

TEST(BuilderNavigation, ZoomLimits)
{
    Float3 scale{1, 1, 1};
    ZoomEnabled buttons;
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(ZoomIn(scale, buttons)) << i;
    EXPECT_NEAR(scale.x, 5.0, 1e-4);
    EXPECT_FLOAT_EQ(scale.x, scale.z);
    // Zooming in further stops at most one step past 5 and then only
    // disables the button.
    while (ZoomIn(scale, buttons)) {
    }
    EXPECT_FALSE(buttons.zoomInEnabled);
    EXPECT_LT(scale.x, 5.06f);
    const float top = scale.x;
    EXPECT_FALSE(ZoomIn(scale, buttons));
    EXPECT_EQ(scale.x, top);
    EXPECT_TRUE(ZoomOut(scale, buttons));
    EXPECT_TRUE(buttons.zoomInEnabled);

    scale = {1, 1, 1};
    buttons = {};
    for (int i = 0; i < 18; ++i)
        ASSERT_TRUE(ZoomOut(scale, buttons)) << i;
    EXPECT_NEAR(scale.x, 0.1, 1e-4);
    while (ZoomOut(scale, buttons)) {
    }
    EXPECT_FALSE(buttons.zoomOutEnabled);
    EXPECT_GT(scale.x, 0.0f);
}

TEST(BuilderNavigation, NewMoleculePointIsInModelUnits)
{
    // One model unit is 10 pixels at the zoom divisor 20.
    const int w = 800, h = 620;
    Float3 centre = NewMoleculePoint(w, h, 20, 400, 300);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
    EXPECT_EQ(centre.z, 0);
    Float3 p = NewMoleculePoint(w, h, 20, 500, 200);
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 60.0 * 100 / 620, 1e-4); // the formula divides by h, not h - 20
    EXPECT_EQ(NewMoleculePoint(0, 0, 20, 5, 5).x, 0);
}

} // namespace
} // namespace tesmora::builder
