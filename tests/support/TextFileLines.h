// The lines of a small text file of the suite as a whole list, for tests
// that read back what a writer wrote: code page 936 bytes split as the
// readers split them (platform::LineAt) and converted to UTF-8.
#pragma once

#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tesmora::test {

// The lines of the bytes; a failure of the test when they are not all code
// page 936 text.
inline std::vector<std::string> LinesOf(const std::string& bytes)
{
    const platform::TextResult checked = platform::ByteLines::Check(bytes);
    EXPECT_TRUE(checked.ok()) << checked.detail;
    std::vector<std::string> lines;
    platform::ByteLines taken(bytes);
    std::string_view line;
    while (taken.Next(line))
        lines.emplace_back(line);
    return lines;
}

// The lines of a file; a failure of the test when it cannot be read.
inline std::vector<std::string> FileLines(const std::string& path)
{
    std::string bytes;
    const platform::TextResult read = platform::ReadFileBytes(path, bytes);
    EXPECT_TRUE(read.ok()) << read.detail;
    return LinesOf(bytes);
}

} // namespace tesmora::test
