// Where the programs keep their files.
#pragma once

#include <string>

namespace tesmora::platform {

// Folder of the running executable, with a trailing '/'. The data folders the
// programs use sit beside it.
std::string ProgramDir();

// Path of the running executable itself (/proc/self/exe).
std::string ExecutablePath();

// A private per-user folder for temporary files (created with mode 0700),
// in place of a shared "temp" folder. Empty when it cannot be created.
std::string PrivateTempDir();

} // namespace tesmora::platform
