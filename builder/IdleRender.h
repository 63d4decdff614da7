// The throttle of the idle-time rendering: the main window counts the calls of
// its idle handler and draws a frame only when the count since the last frame
// exceeds a threshold that depends on what the user is doing.
#pragma once

namespace tesmora::builder {

class IdleRender {
public:
    static constexpr int kAfterInput = 1;      // right after a key or a drag turned the view
    static constexpr int kWhileRotating = 50;  // while the auto-rotation timer runs
    static constexpr int kQuiet = 400;         // otherwise

    // One idle call. Consumes `redrawPending` and answers whether a frame is
    // due now; when it is, the count starts again from 0.
    bool Tick(bool& redrawPending, bool autoRotationRunning)
    {
        if (redrawPending) {
            renderThreshold = kAfterInput;
            redrawPending = false;
        } else {
            renderThreshold = autoRotationRunning ? kWhileRotating : kQuiet;
        }
        ++idleTicks;
        if (idleTicks > renderThreshold) {
            idleTicks = 0;
            return true;
        }
        return false;
    }

    int idleTicks = 0;       // idle calls since the last frame
    int renderThreshold = 1; // threshold chosen by the last call
};

} // namespace tesmora::builder
