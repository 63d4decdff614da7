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
// in place of a shared "temp" folder, with a trailing '/', the same for all
// of the user's programs. It is $XDG_RUNTIME_DIR/tesmora/ when that is
// usable, else <tmp>/tesmora-<uid>/ ($TMPDIR or /tmp), else, where another
// user took that name, tesmora/ in the user's cache folder ($XDG_CACHE_HOME
// or ~/.cache). An existing folder is used only when it is a real folder
// owned by this user with mode 0700. Where the cache folder cannot be had
// either (others may write in it, or the user has no home of his own), a
// fresh folder of this process only, <tmp>/tesmora-<uid>-XXXXXX/ made by
// mkdtemp, removed with what it holds when the program ends. Empty when
// none can be had.
std::string PrivateTempDir();

// The process's umask: the permissions the user's new files go without.
unsigned ProcessUmask();
// The mode of a file made for the user to keep or share, as other programs
// make them: 0666 less the umask.
unsigned UserFileMode();

} // namespace tesmora::platform
