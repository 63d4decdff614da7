// Watching a window that should sit still: the timer events that reach the
// window or anything inside it. A window with nothing to do takes none, so
// the program sleeps until the next input.
#pragma once

#include "scene/SceneView.h"
#include "support/Patience.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesmora::test {

class WakeUpCounter : public QObject {
public:
    explicit WakeUpCounter(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~WakeUpCounter() override { qApp->removeEventFilter(this); }

    int count() const { return int(wakers_.size()); }
    // The classes and names of the objects that were woken, for a message.
    std::string wakers() const { return wakers_.join(", ").toStdString(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && Inside(receiver))
            wakers_ << QString("%1 \"%2\"").arg(receiver->metaObject()->className(), receiver->objectName());
        return false;
    }

private:
    bool Inside(const QObject* o) const
    {
        for (; o; o = o->parent())
            if (o == &window_)
                return true;
        return false;
    }

    QWidget& window_;
    QStringList wakers_;
};

// Makes `window` the active window, as a click into it does on a desktop;
// the widget that holds its focus then has the keyboard.
inline bool Activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, kPatienceMs);
}

// Runs the event loop as the program does, with no pause between its passes
// (QTest's waits sleep 10 ms between them, which slows a 1 ms timer down
// tenfold), until `done` holds or `ms` have passed; answers `done()`.
inline bool RunEventLoopUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= ms)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

// Runs the event loop until for `quietMs` no frame of `view` has been drawn
// and no timer has woken `window` (what the last input asked for is done,
// however late a busy machine does it), or until kPatienceMs have passed.
inline void RunUntilQuiet(QWidget& window, const SceneView& view, int quietMs)
{
    const WakeUpCounter wakeUps(window);
    int frames = view.FramesDrawn();
    int woken = 0;
    QElapsedTimer quiet;
    quiet.start();
    RunEventLoopUntil(
        [&] {
            if (view.FramesDrawn() != frames || wakeUps.count() != woken) {
                frames = view.FramesDrawn();
                woken = wakeUps.count();
                quiet.restart();
            }
            return quiet.elapsed() >= quietMs;
        },
        kPatienceMs);
}

// The idle handler of a 3D window, seen from outside.
struct IdleWatch {
    QWidget& window;
    SceneView& view;
    std::function<bool()> idleHandlerRunning;

    // After an input: the idle handler stops after about a second of the
    // program's own event loop (a busy machine may take much longer).
    bool Settles() const
    {
        return RunEventLoopUntil([&] { return !idleHandlerRunning(); }, kPatienceMs);
    }
    bool DrawsAFrame() const
    {
        const int frames = view.FramesDrawn();
        return RunEventLoopUntil([&] { return view.FramesDrawn() > frames; }, kPatienceMs);
    }
    // Once settled and its last frame drawn, a second passes without a
    // timer waking the window and without a frame.
    void ExpectSleeps(const char* after) const
    {
        ASSERT_TRUE(Settles()) << "the idle handler runs on " << after;
        RunUntilQuiet(window, view, 300);
        const int frames = view.FramesDrawn();
        WakeUpCounter wakeUps(window);
        RunEventLoopUntil([] { return false; }, 1000);
        EXPECT_EQ(wakeUps.count(), 0) << after << ", woken by: " << wakeUps.wakers();
        EXPECT_EQ(view.FramesDrawn(), frames) << "frames drawn while sitting still " << after;
        EXPECT_FALSE(idleHandlerRunning()) << after;
    }
};

} // namespace tesmora::test
