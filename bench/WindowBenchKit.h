// What the benchmarks of a real window share: the event loop run as the
// program runs it, the processor time taken, a length of time from the
// environment, and the main.
#pragma once

#include <cstdlib>
#include <ctime>

#include "OffscreenBenchMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace tesmora::bench {

// The processor time of `clock` (CLOCK_PROCESS_CPUTIME_ID for the whole
// program, CLOCK_THREAD_CPUTIME_ID for the calling thread) in seconds.
inline double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the event loop as the program does, for `ms` milliseconds.
inline void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Whole seconds from the environment variable `name`, or `fallback` when it
// is unset or not above 0.
inline int SecondsFromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int s = text ? std::atoi(text) : fallback;
    return s > 0 ? s : fallback;
}

// The main of a benchmark program with real windows (under an X server).
inline int RunWindowBenchmarks(int argc, char** argv)
{
    return RunBenchmarksInApplication(argc, argv);
}

} // namespace tesmora::bench
