/*
 * Counts milliseconds from one steady start point unless a source installed through set_source
 * stands in for it; that source and the built-in one are shared by the whole program.
 */
#include "lab/sim/Clock.h"

#include <chrono>
#include <utility>

namespace tesmora::lab {

namespace {

class SteadyClock final : public ClockSource {
public:
    int64_t now_ms() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SteadyClock& steady_clock_source()
{
    static SteadyClock c;
    return c;
}

// Borrowed, not owned: an installed source must stay alive until another one or nullptr replaces
// it.
ClockSource* g_clock = nullptr;

// Started with the program, so that its count begins near 0.
[[maybe_unused]] const bool g_clock_started = (steady_clock_source(), true);

} // namespace

int64_t Clock::now_ms()
{
    return g_clock ? g_clock->now_ms() : steady_clock_source().now_ms();
}

ClockSource* Clock::set_source(ClockSource* source)
{
    return std::exchange(g_clock, source);
}

} // namespace tesmora::lab
