// Saves that never leave a half-written file: each file is written to a
// temporary beside it and renamed into place.
#pragma once

#include "platform/FileResult.h"

#include <string>
#include <vector>

namespace tesmora::platform {

// The mode a save gives a file unless its caller names one: a file that is
// replaced keeps its permissions, a new one gets what the umask leaves of
// rw-rw-rw-.
inline constexpr unsigned kUsualFileMode = 0x80000000u;

// Why a save refuses a file: it is marked read-only for the user saving, or
// its name is a link another user planted in a shared folder.
inline constexpr const char* kReadOnlyFileText = "文件是只读的";
inline constexpr const char* kUntrustedLinkText = "这是别的用户在公用文件夹里建立的链接，不能通过它保存";

// Writes bytes to path through a temporary file in the same folder and a
// rename; on failure the old file is untouched and the temporary removed.
// The data is flushed to disk before the rename, so the file gets a new
// inode: another hard link to the old file keeps the old contents. A path
// that is a symbolic link is saved to the file it points at (the link
// stays), but a link in a shared sticky folder (mode 1777) is followed only
// when this user or the folder's owner made it. Something that is not a
// regular file is never replaced, nor a file whose permission bits say this
// user may not write it (kReadOnlyFileText; judged by the bits, so root is
// refused too). The file gets `mode`, or with kUsualFileMode the permissions
// described there. A failure names the file in `detail` and says why, without
// the name, in `reason`. A save also removes what interrupted saves of the
// same file left (RemoveStaleSaveTemporaries).
TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = kUsualFileMode);

// The temporary files of saves of `path` (after following links) that were
// interrupted, by a kill or a crash, before they were renamed into place:
// hidden files beside it named "." + its name + a marker of the writers' own
// + six letters and digits, as the writers here name them. Only a regular
// file of that naming, owned by this user and not written for a minute (so
// no save still running can be writing it), is removed; nothing else is
// touched, the user's own hidden files beside it neither.
void RemoveStaleSaveTemporaries(const std::string& path);

// Several files that belong together (an export's data file and its page):
// each is written to a temporary file beside its target first, and only when
// all of them are complete are they renamed into place. A failure to write
// leaves every target as it was and removes the temporaries; so does a refusal
// of any one of them. Links, read-only files, modes and what interrupted
// saves left are handled as WriteFileAtomically does.
struct FileToWrite {
    std::string path;
    std::string bytes;
    unsigned mode = kUsualFileMode;
};
TextResult WriteFilesTogether(const std::vector<FileToWrite>& files);

} // namespace tesmora::platform
