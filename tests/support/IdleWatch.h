// Watching a window that should sit still: the timer events that reach the
// window or anything inside it. A window with nothing to do takes none, so
// the program sleeps until the next input.
#pragma once

#include "scene/SceneView.h"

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
    return QTest::qWaitForWindowActive(&window);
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

// The idle handler of a 3D window, seen from outside.
struct IdleWatch {
    QWidget& window;
    SceneView& view;
    std::function<bool()> idleHandlerRunning;

    // After an input: the idle handler stops within about a second of the
    // program's own event loop (the bound leaves room for a busy machine).
    bool Settles() const
    {
        return RunEventLoopUntil([&] { return !idleHandlerRunning(); }, 5000);
    }
    bool DrawsAFrame() const
    {
        const int frames = view.FramesDrawn();
        return RunEventLoopUntil([&] { return view.FramesDrawn() > frames; }, 10000);
    }
    // Once settled, a second passes without a timer waking the window and
    // without a frame.
    void ExpectSleeps(const char* after) const
    {
        ASSERT_TRUE(Settles()) << "the idle handler runs on " << after;
        RunEventLoopUntil([] { return false; }, 300); // the last frame asked for is drawn
        const int frames = view.FramesDrawn();
        WakeUpCounter wakeUps(window);
        RunEventLoopUntil([] { return false; }, 1000);
        EXPECT_EQ(wakeUps.count(), 0) << after << ", woken by: " << wakeUps.wakers();
        EXPECT_EQ(view.FramesDrawn(), frames) << "frames drawn while sitting still " << after;
        EXPECT_FALSE(idleHandlerRunning()) << after;
    }
};

} // namespace tesmora::test
