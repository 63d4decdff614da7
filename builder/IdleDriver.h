// The idle handler of the 3D windows (molforge's and the player's): a 1 ms
// timer stands in for the calls the message loop makes while its queue is
// empty, and it runs only while a frame is wanted. A window that sits still
// runs no timer at all, so the program sleeps until the next input.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace tesmora::builder {

class IdleDriver : public QObject {
    Q_OBJECT
public:
    // `idleCall`: one call of the window's idle handler; answers whether it
    // drew a frame. `frameWanted`: whether frames are still wanted after it
    // (a redraw request not yet drawn, the auto-rotation running).
    IdleDriver(QObject* parent, std::function<bool()> idleCall, std::function<bool()> frameWanted);

    // Something may have changed what the view shows: the idle handler runs
    // until that is drawn and no further frame is wanted.
    void Want();
    // The window closes: no further call.
    void Stop();
    bool Running() const { return timer_.isActive(); }

private:
    void Tick();

    QTimer timer_;
    std::function<bool()> idleCall_;
    std::function<bool()> frameWanted_;
    bool owed_ = false; // a change asked for since the last frame drawn
};

} // namespace tesmora::builder
