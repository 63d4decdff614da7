// Backups that never replace a file: each goes under a name that no file
// has yet.
#pragma once

#include "platform/FileResult.h"

#include <string>

namespace tesmora::platform {

// The names a backup of `path` may take, in the order they are tried:
// "<path>.bak", then "<path>.2.bak", "<path>.3.bak" ... up to this many.
inline constexpr int kBackupNames = 999;
std::string BackupName(const std::string& path, int n);

// Writes `bytes` complete under the first of those names that no file (or
// link, or folder) has, and puts that name in `kept`. An existing file is
// never replaced, also when another program makes it at the same moment. The
// backup gets the permissions of `path` (a new file's when it has none). A
// failure leaves no file behind; `kept` is then the backup it tried, or empty
// when every name is taken; `detail` names it (or `path`) and says why,
// `reason` says why without the name.
TextResult WriteBackup(const std::string& path, const std::string& bytes, std::string& kept);

} // namespace tesmora::platform
