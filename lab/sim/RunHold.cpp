#include "lab/sim/RunHold.h"

#include "lab/sim/Clock.h"

namespace tesmora::lab {

RunHold::RunHold(Laboratory& lab) : lab_(lab)
{
    if (lab_.run_holds++ == 0)
        lab_.run_held_since = Clock::now_ms();
}

RunHold::~RunHold()
{
    if (--lab_.run_holds > 0)
        return;
    // The ticks are 32-bit millisecond counts that may wrap: moved on by the
    // time held, but never past now (a run started again meanwhile).
    const int64_t now = Clock::now_ms();
    const uint32_t now32 = static_cast<uint32_t>(now);
    uint32_t tick = static_cast<uint32_t>(lab_.last_step_tick) + static_cast<uint32_t>(now - lab_.run_held_since);
    if (static_cast<int32_t>(now32 - tick) < 0)
        tick = now32;
    lab_.last_step_tick = static_cast<int32_t>(tick);
}

void HeldMessages::ShowInfo(const std::string& text, const std::string& caption)
{
    RunHold hold(lab_);
    inner_.Info(text, caption);
}

void HeldMessages::ShowError(const std::string& text, const std::string& caption)
{
    RunHold hold(lab_);
    inner_.Error(text, caption);
}

int HeldMessages::ShowQuestion(const std::string& text, const std::string& caption, platform::AskButtons buttons)
{
    RunHold hold(lab_);
    return inner_.Ask(text, caption, buttons);
}

bool run_held(const Laboratory& lab) { return lab.run_holds > 0; }

void restart_step_clock(Laboratory& lab) { lab.last_step_tick = static_cast<int32_t>(Clock::now_ms()); }

} // namespace tesmora::lab
