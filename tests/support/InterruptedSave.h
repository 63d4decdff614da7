// A save that is cut off part-way, as a kill during a save cuts it off: the
// save runs in a child process whose file-size limit stops it (the signal
// ends the process) after a few bytes of its temporary file are written.
#pragma once

#include "support/TestFiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tesmora::test {

// Runs `save` (which must write more than 32 bytes) in a child that is
// stopped while it writes; returns the paths of the files it left behind in
// `folder`.
inline std::vector<std::string> LeaveInterruptedSave(const std::string& folder, const std::function<void()>& save)
{
    const std::set<std::string> before = FolderNames(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{32, 32};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        save();
        ::_exit(0); // not reached when the save was stopped
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> left;
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ)
        return left;
    for (const std::string& name : FolderNames(folder))
        if (!before.count(name))
            left.push_back(folder + "/" + name);
    return left;
}

// What a user may put beside a file ".lesson.cem" as hidden files of their
// own, after its name: a backup, a copy with six letters and digits (as saves
// of an earlier version named their temporaries), a note.
inline const std::vector<std::string> kUsersHiddenNames = {".backup", ".Ab3dE9", ".000000", ".abc", "~"};

// Sets a file's times `seconds` into the past, as if nothing had written it
// since then.
inline void Age(const std::string& path, int seconds)
{
    const timespec when{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace tesmora::test
