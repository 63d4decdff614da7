// Runs programs side by side (two windows' saves racing each other, see
// SaveRaceMain.cpp) and gives each one's exit status and output.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace tesmora::test {

struct RaceRun {
    int status = -1; // the exit status, -1 when it did not exit
    std::string out, err;
};

// Starts every command at once (each a program and its arguments), its
// output going to files in `dir`, and waits for all of them.
inline std::vector<RaceRun> RunTogether(const std::vector<std::vector<std::string>>& commands,
                                        const std::string& dir)
{
    std::vector<pid_t> pids;
    for (size_t k = 0; k < commands.size(); ++k) {
        std::vector<char*> argv;
        for (const std::string& a : commands[k])
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string out = dir + "/out" + std::to_string(k), err = dir + "/err" + std::to_string(k);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0) << argv[0];
        posix_spawn_file_actions_destroy(&files);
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
