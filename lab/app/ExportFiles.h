// Files that the laboratory's exports write together: each is written to a
// temporary file beside its target first, and only when all of them are
// complete are they renamed into place. A failure to write leaves every
// target as it was and removes the temporaries.
#pragma once

#include <string>
#include <vector>

#include "platform/TextLines.h"

namespace tesmora::lab {

struct ExportFile {
    std::string path;
    std::string bytes;
    unsigned mode = 0644;
};

platform::TextResult write_files_together(const std::vector<ExportFile>& files);

// Whether a file (of any kind) exists at `path`.
bool path_exists(const std::string& path);

} // namespace tesmora::lab
