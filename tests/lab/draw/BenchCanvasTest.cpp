// The workbench canvas: hints asked of the owner, moves, double clicks.
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "lab/draw/BenchCanvas.h"
#include "support/Patience.h"

namespace tesmora::lab {
namespace {

// The tooltip event is sent directly instead of hovering and waiting for the system's delay.
// sendEvent returns only after the canvas has handled it, so a caller can look at the hint on the
// next line.
void AskHint(BenchCanvas& c, QPoint p)
{
    QHelpEvent e(QEvent::ToolTip, p, c.mapToGlobal(p));
    QApplication::sendEvent(&c, &e);
}

void Mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::NoButton)
{
    // The held set describes the state after the event: a released button is no longer in it, and
    // these moves are made with nothing pressed. A press or double click includes its own button.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::MouseButtons{} : button;
    QMouseEvent e(type, QPointF(p), QPointF(w.mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The hint hides after a short timer of its own.
bool TipGone()
{
    // qWaitFor keeps the event loop running, which the hiding timer needs, and gives false if the
    // hint is still up when the patience runs out.
    return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, test::kPatienceMs);
}

struct Bench : ::testing::Test {
    BenchCanvas canvas;
    std::vector<std::string> calls;

    void SetUp() override
    {
        canvas.set_bench_size(300, 200);
        canvas.show();
        // Qt has one hint for the whole application, so one left by an earlier test would make the
        // isVisible checks here meaningless.
        ASSERT_TRUE(TipGone());
    }
    void TearDown() override
    {
        QToolTip::hideText();
        TipGone();
    }
};

TEST_F(Bench, WithoutTheOwnersAnswersItShowsItsFixedHint)
{
    EXPECT_EQ(canvas.picture().width(), 300);
    EXPECT_EQ(canvas.size(), QSize(300, 200));
    canvas.setToolTip("实验台");
    AskHint(canvas, {20, 20});
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "实验台");
    // With no OnHintChanged set, a move leaves the hint on screen.
    Mouse(canvas, QEvent::MouseMove, {40, 40});
    EXPECT_TRUE(QToolTip::isVisible());
}

TEST_F(Bench, TheOwnersTextDecidesAndAnEmptyTextShowsNoHint)
{
    canvas.setToolTip("实验台");
    canvas.OnGetHintStr = [](QPoint p) { return p.x() < 100 ? std::string("烧杯: 100ml") : std::string(); };
    AskHint(canvas, {50, 50});
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "烧杯: 100ml");
    // At x = 150 the owner answers with an empty text. That hides the hint already shown and does
    // not fall back to the fixed one set above.
    AskHint(canvas, {150, 50});
    EXPECT_TRUE(TipGone());
}

TEST_F(Bench, AMoveRunsTheOwnersHandlerThenAsksWhetherTheHintChanged)
{
    canvas.OnGetHintStr = [](QPoint) { return std::string("试管"); };
    bool changed = false;
    canvas.OnMouseMove = [&](const MouseArgs& m) { calls.push_back("move " + std::to_string(m.x)); };
    canvas.OnHintChanged = [&](QPoint p) {
        // The entry also notes whether the hint is still up while the owner is being asked, which
        // shows that it is hidden only after the answer.
        calls.push_back("changed? " + std::to_string(p.x()) + (QToolTip::isVisible() ? " shown" : ""));
        return changed;
    };
    AskHint(canvas, {50, 50});
    Mouse(canvas, QEvent::MouseMove, {60, 50});
    Mouse(canvas, QEvent::MouseMove, {70, 50});
    EXPECT_TRUE(QToolTip::isVisible()); // false answers leave the hint on screen
    changed = true;
    // The third move gets true: its entry still says "shown", and the hint goes afterwards.
    Mouse(canvas, QEvent::MouseMove, {80, 50});
    EXPECT_EQ(calls, (std::vector<std::string>{"move 60", "changed? 60 shown", "move 70", "changed? 70 shown",
                                               "move 80", "changed? 80 shown"}));
    EXPECT_TRUE(TipGone());
}

TEST_F(Bench, ADoubleClickIsTheDoubleClickCallFollowedByASecondPress)
{
    canvas.OnMouseDown = [&](const MouseArgs& m) {
        calls.push_back("down " + std::to_string(m.x) + "," + std::to_string(m.y) + (m.button == Qt::LeftButton ? " left" : ""));
    };
    canvas.OnMouseUp = [&](const MouseArgs&) { calls.push_back("up"); };
    canvas.OnDblClick = [&] { calls.push_back("double"); };
    Mouse(canvas, QEvent::MouseButtonPress, {10, 12}, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseButtonRelease, {10, 12}, Qt::LeftButton);
    // Qt reports the second press of a double click as MouseButtonDblClick alone, with no separate
    // press event. The second "down" in the expected list therefore has to come from the canvas.
    Mouse(canvas, QEvent::MouseButtonDblClick, {10, 12}, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseButtonRelease, {10, 12}, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"down 10,12 left", "up", "double", "down 10,12 left", "up"}));
}

TEST_F(Bench, ShowsItsPicture)
{
    canvas.picture().canvas().brush.color = rgb(200, 0, 0);
    canvas.picture().canvas().rectangle(10, 10, 50, 40);
    canvas.picture().canvas().text_out(60, 10, "实验");
    // Grabbing renders the widget itself, so this checks its painting and not just the bitmap.
    // (20, 20) is inside the red box, (5, 5) is bare ground, and the text starts at x = 60, clear
    // of both.
    QImage shown = canvas.grab().toImage();
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(200, 0, 0));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(255, 255, 255));
}

} // namespace
} // namespace tesmora::lab
