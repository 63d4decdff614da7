// The player's windows: the settings dialog's plain preview, the main
// window's start-up (once only), its pop-up menu and the about box.
#include "player/PlayerForm.h"

#include "platform/Messages.h"

#include "PlayerTestKit.h"
#include "support/IdleWatch.h"
#include "support/Patience.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tesmora::player {
namespace {

TEST(PlayerWindow, SettingsPreviewIsPlainColourAndCancelRestoresIt)
{
    // The dialog as the player creates it, in a folder without any picture.
    PlayerForms forms = CreatePlayerForms();
    builder::TForm2& form = *forms.form2;
    auto pixel = [&](int x, int y) { return form.previewImage().pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(50, 40), 0x000000u); // black before the first showing
    form.Fill();
    form.show();
    form.scrollBar(0)->setValue(200);
    EXPECT_EQ(pixel(50, 40), qRgb(200, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(pixel(0, 0), qRgb(200, 0, 0) & 0xFFFFFF); // one solid colour, no frame
    form.cancelButton()->click();
    EXPECT_EQ(pixel(50, 40), 0x000000u);
    EXPECT_EQ(form.scrollBar(0)->value(), 0);
    EXPECT_EQ(forms.main->model().Display().background.r, 0.0f);
}

TEST(PlayerWindow, StartsOnceShowsItsStatesInTheMenu)
{
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped(sink);
    PlayerForms forms = CreatePlayerForms();
    TPlayerForm& form = *forms.main;
    form.executablePath = "/proc/self/exe"; // a program without an attachment
    int starts = 0;
    form.afterStart = [&](StartResult r) {
        ++starts;
        EXPECT_EQ(r, StartResult::NoAttachment);
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts > 0; }, test::kPatienceMs)) << "the start-up did not run";
    form.showMinimized();
    QTest::qWait(50);
    form.showNormal();
    QTest::qWait(100);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgOpenError});
    EXPECT_EQ(form.windowTitle(), QString(kPlayerTitle));

    // Every command is an item of the pop-up menu.
    for (const char* name : {"N54", "N43", "N44", "Y1", "X1", "Z2", "N65", "N5", "N6", "N64", "N3", "N4", "N51",
                             "N76", "N48", "N58", "N55", "N61", "N7", "N1", "N2", "N95"})
        EXPECT_NE(form.item(name), nullptr) << name;
    form.item("N54")->trigger();
    form.item("N5")->trigger();
    EXPECT_TRUE(form.item("N54")->isChecked());
    EXPECT_TRUE(form.item("N5")->isChecked());
    form.item("N54")->trigger(); // leaving select mode clears both marks
    EXPECT_FALSE(form.item("N54")->isChecked());
    EXPECT_FALSE(form.item("N5")->isChecked());
    for (int i = 0; i < 42; ++i)
        form.item("N43")->trigger();
    EXPECT_FALSE(form.item("N43")->isEnabled());
    EXPECT_TRUE(form.item("N44")->isEnabled());
    EXPECT_FALSE(form.scrollBar()->isVisible());
    // Keys reach the window through the hidden edit box.
    auto* edit1 = form.findChild<QWidget*>("Edit1");
    ASSERT_NE(edit1, nullptr);
    form.model().N64Click();
    QTest::keyClick(edit1, Qt::Key_A);
    EXPECT_FLOAT_EQ(form.model().Scene().Scale.x, 1.1f);
    QTest::keyClick(edit1, Qt::Key_Space);
    EXPECT_TRUE(form.item("N54")->isChecked());
    form.close();
}

TEST(PlayerWindow, AboutBox)
{
    TForm3 about;
    EXPECT_EQ(about.windowTitle(), QString("关于Tesmora"));
    EXPECT_TRUE(about.isModal());
    auto* ok = about.findChild<QPushButton*>("OKButton");
    ASSERT_NE(ok, nullptr);
    QTimer::singleShot(0, ok, &QPushButton::click);
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

// Shows the window on a compiled copy (in `dir`) that holds an ethanol, and
// waits until its start-up has read it.
void ShowEthanolCopy(TPlayerForm& form, const playertest::ScratchDir& dir)
{
    ModelDocument doc;
    playertest::AddEthanol(doc.table(), 1, {0, 0, 0});
    std::string exe;
    ASSERT_TRUE(BuildAttachedModel(playertest::FakeProgram(), playertest::ModelBytes(doc), exe));
    playertest::WriteAll(dir / "copy.exe", exe);
    form.executablePath = dir / "copy.exe";
    bool started = false;
    form.afterStart = [&](StartResult r) {
        started = true;
        EXPECT_EQ(r, StartResult::Read);
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, test::kPatienceMs)) << "the start-up did not run";
    form.afterStart = nullptr;
}

// A player window on such a copy, its start-up done; messages are recorded.
struct EthanolPlayer {
    EthanolPlayer() { ShowEthanolCopy(form, dir); }
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    playertest::ScratchDir dir;
    PlayerForms forms = CreatePlayerForms();
    TPlayerForm& form = *forms.main;
};

// A window that sits still draws no frame and runs no timer; a command that
// changes the view wants one frame, and then it is quiet again.
TEST(PlayerWindow, ASettledWindowDrawsNothingAndRunsNoTimer)
{
    EthanolPlayer player;
    TPlayerForm& form = player.form;
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return !form.IdleHandlerRunning(); }, test::kPatienceMs))
        << "the idle handler runs on";
    test::RunUntilQuiet(form, *form.view(), 300); // the last frame asked for is drawn
    const int frames = form.view()->FramesDrawn();
    EXPECT_GT(frames, 0);
    QTest::qWait(1000);
    EXPECT_EQ(form.view()->FramesDrawn(), frames) << "frames drawn while the window sits still";
    EXPECT_FALSE(form.IdleHandlerRunning());

    form.item("N43")->trigger(); // zoom in
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return form.view()->FramesDrawn() > frames; }, test::kPatienceMs));
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return !form.IdleHandlerRunning(); }, test::kPatienceMs));
    EXPECT_TRUE(player.sink.entries.empty());
    form.close();
}

// A window the user has worked in (active, its keys going to the hidden edit
// box) that then sits still wakes the program for nothing: no timer, no
// frame. A key, a drag on the view and the auto-rotation each bring the idle
// handler back, the new view is drawn, and after the input it stops again.
TEST(PlayerWindow, AnActiveWindowSleepsUntilInputWantsAFrame)
{
    EthanolPlayer player;
    TPlayerForm& form = player.form;
    ASSERT_TRUE(test::Activate(form));
    auto* edit1 = form.findChild<QWidget*>("Edit1");
    ASSERT_NE(edit1, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit1->hasFocus(); }, test::kPatienceMs));

    const test::IdleWatch idle{form, *form.view(), [&] { return form.IdleHandlerRunning(); }};
    idle.ExpectSleeps("after the start");

    // An arrow key turns the view; the turn is drawn by the idle handler.
    const float turnedFrom = form.model().Scene().Rotation.y;
    QTest::keyClick(edit1, Qt::Key_Left);
    EXPECT_NE(form.model().Scene().Rotation.y, turnedFrom);
    EXPECT_TRUE(form.IdleHandlerRunning()) << "a key left the view undrawn";
    EXPECT_TRUE(idle.DrawsAFrame());
    idle.ExpectSleeps("after a key");

    // A drag with the left button turns the view as it moves.
    const float draggedFrom = form.model().Scene().Rotation.x;
    QWidget* view = form.view();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(130, 140));
    EXPECT_NE(form.model().Scene().Rotation.x, draggedFrom);
    EXPECT_TRUE(form.IdleHandlerRunning()) << "a drag left the view undrawn";
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(130, 140));
    EXPECT_TRUE(idle.DrawsAFrame());
    idle.ExpectSleeps("after a drag");

    // The auto-rotation, chosen from the pop-up menu the right button opens,
    // draws frame after frame until it is stopped there.
    auto choose = [&](const char* item) {
        QTimer::singleShot(100, &form, [&form, item] {
            form.item(item)->trigger();
            form.popupMenu()->close();
        });
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(60, 60));
    };
    choose("Y1");
    ASSERT_TRUE(form.model().TimerRunning());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(idle.DrawsAFrame()) << "the rotation stalled";
    EXPECT_TRUE(form.IdleHandlerRunning());
    choose("N65");
    EXPECT_FALSE(form.model().TimerRunning());
    idle.ExpectSleeps("after the auto-rotation stopped");

    EXPECT_TRUE(player.sink.entries.empty());
    form.close();
}

} // namespace
} // namespace tesmora::player
