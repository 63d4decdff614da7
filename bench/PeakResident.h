// The peak resident size of a benchmark's process, for the benchmarks that
// report what a reader holds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tesmora::bench {

// The peak resident size of the process ("VmHWM"), in bytes, after resetting
// it to the present size when `reset`.
inline uint64_t PeakResident(bool reset)
{
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    return 0;
}

} // namespace tesmora::bench
