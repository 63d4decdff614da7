// The run of a benchmark program that needs Qt's GUI classes: an application
// object around the benchmarks, on the offscreen platform or the display's.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tesmora::bench {

inline int RunBenchmarksInApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int RunOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarksInApplication(argc, argv);
}

} // namespace tesmora::bench
