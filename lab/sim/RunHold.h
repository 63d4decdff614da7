// Holding a run while a modal box or dialog is open.
//
// Whatever shows a box or a dialog in the middle of a run holds the run
// through one RunHold for as long as the box is open: the clock program and
// the button programs (with every box they show), the program editor opened
// on a failure, the program and variable editors. While any hold lives the
// run loop takes no step, and no program starts; when the last hold ends,
// the step clock moves on by the time held, so that time never counts
// towards the next step. Holds nest.
#pragma once

#include "lab/sim/Experiment.h"
#include "platform/Messages.h"

namespace tesmora::lab {

class RunHold {
public:
    explicit RunHold(Laboratory& lab);
    ~RunHold();
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;

private:
    Laboratory& lab_;
};

// Passes every box on to the sink that was current when it was made,
// holding the run while the box is open: the run loop shows the boxes of a
// step through it.
class HeldMessages final : public platform::MessageSink {
public:
    explicit HeldMessages(Laboratory& lab) : lab_(lab), inner_(platform::CurrentMessageSink()) {}

protected:
    void ShowInfo(const std::string& text, const std::string& caption) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    int ShowQuestion(const std::string& text, const std::string& caption, platform::AskButtons buttons) override;

private:
    Laboratory& lab_;
    platform::MessageSink& inner_;
};

// True while a RunHold lives.
bool run_held(const Laboratory& lab);

// The step clock starts again from now: a run starts or continues, or the
// mouse button that held the steps is released.
void restart_step_clock(Laboratory& lab);

} // namespace tesmora::lab
