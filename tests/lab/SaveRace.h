// Runs programs side by side (two windows' saves racing each other, see
// SaveRaceMain.cpp) and gives each one's exit status and output.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tesmora::test {

struct RaceRun {
    int status = -1; // the exit status, -1 when it did not exit
    std::string out, err;
};

// A user a program of the race runs as (started by root).
struct RaceUser {
    uid_t uid;
    gid_t gid;
};

// The system's user "nobody" (65534 where the user table does not name it).
inline RaceUser Nobody()
{
    const passwd* pw = ::getpwnam("nobody");
    return pw ? RaceUser{pw->pw_uid, pw->pw_gid} : RaceUser{65534, 65534};
}

// Starts `argv` with its output going to `out` and `err`, as `user` when
// one is given (the process leaves root's ids and groups before it runs
// the program); -1 when it could not be started.
inline pid_t StartAs(const std::vector<std::string>& command, const std::string& out, const std::string& err,
                     const std::optional<RaceUser>& user)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!user) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        return spawned == 0 ? pid : -1;
    }
    // The program is opened while still root: the user need not be able to
    // pass through the folders above it (a build in a private folder).
    const int program = ::open(argv[0], O_RDONLY | O_CLOEXEC);
    if (program < 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(program);
        return pid;
    }
    // Only system calls from here on: the test program may run threads.
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(user->gid, user->gid, user->gid) != 0 || ::setresuid(user->uid, user->uid, user->uid) != 0)
        ::_exit(125);
    ::fexecve(program, argv.data(), environ);
    ::_exit(126);
}

// Starts every command at once (each a program and its arguments), its
// output going to files in `dir`, and waits for all of them. `users`, when
// given, names for each command the user it runs as (none: this one).
inline std::vector<RaceRun> RunTogether(const std::vector<std::vector<std::string>>& commands,
                                        const std::string& dir,
                                        const std::vector<std::optional<RaceUser>>& users = {})
{
    std::vector<pid_t> pids;
    for (size_t k = 0; k < commands.size(); ++k) {
        const std::string out = dir + "/out" + std::to_string(k), err = dir + "/err" + std::to_string(k);
        const pid_t pid = StartAs(commands[k], out, err, k < users.size() ? users[k] : std::nullopt);
        EXPECT_GT(pid, 0) << commands[k][0];
        pids.push_back(pid);
    }
    std::vector<RaceRun> runs(commands.size());
    for (size_t k = 0; k < pids.size(); ++k) {
        int status = 0;
        if (pids[k] > 0 && waitpid(pids[k], &status, 0) == pids[k] && WIFEXITED(status))
            runs[k].status = WEXITSTATUS(status);
        runs[k].out = ReadBytes(dir + "/out" + std::to_string(k));
        runs[k].err = ReadBytes(dir + "/err" + std::to_string(k));
    }
    return runs;
}

} // namespace tesmora::test
