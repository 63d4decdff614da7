// The run of a benchmark program that needs Qt's GUI classes: an application
// object on the offscreen platform around the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tesmora::bench {

inline int RunOffscreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tesmora::bench
