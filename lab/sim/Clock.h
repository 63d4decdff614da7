// The laboratory's clock: a monotonic millisecond count since the program
// started. The run loop and the flame read it; tests install a FakeClock.
#pragma once

#include <cstdint>

namespace tesmora::lab {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int64_t now_ms() = 0;
};

class Clock {
public:
    // Milliseconds since the program started, never going back.
    static int64_t now_ms();
    // Installs a source (nullptr: the steady clock); returns the one it replaced.
    static ClockSource* set_source(ClockSource* source);
};

class FakeClock final : public ClockSource {
public:
    explicit FakeClock(int64_t start = 0) : now_(start) {}
    int64_t now_ms() override { return now_; }
    void set(int64_t ms) { now_ = ms; }
    void advance(int64_t ms) { now_ += ms; }

private:
    int64_t now_;
};

class ScopedClock {
public:
    explicit ScopedClock(ClockSource& s) : previous_(Clock::set_source(&s)) {}
    ~ScopedClock() { Clock::set_source(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    ClockSource* previous_;
};

} // namespace tesmora::lab
