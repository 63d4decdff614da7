// File helpers for the model-file tests: the shared scratch folder and
// whole-file reads and writes, and the path of a stored fixture.
#pragma once

#include "support/TestFiles.h"

#include <string>

namespace tesmora::test {

inline std::string FixturePath(const std::string& name)
{
    std::string path = TESMORA_MODELFILE_FIXTURES;
    path += '/';
    path += name;
    return path;
}

} // namespace tesmora::test
