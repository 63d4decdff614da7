// A program the test starts and leaves running while it goes on: the test
// reads what the program prints as it comes, and writes lines to it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tesmora::test {

class RunningProgram {
public:
    // Starts `command` (the program and its arguments) with its standard
    // input and output in pipes to the test.
    explicit RunningProgram(std::vector<std::string> command)
    {
        std::vector<char*> argv;
        for (std::string& a : command)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            got_ = "<no pipe>";
            return;
        }
        if (::pipe2(in, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            got_ = "<no pipe>";
            return;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
        const int spawned = posix_spawn(&child_, argv[0], &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        ::close(out[1]);
        ::close(in[0]);
        from_ = out[0];
        to_ = in[1];
        if (spawned != 0) {
            child_ = 0;
            got_ = "<the program did not start: " + std::to_string(spawned) + ">";
        }
    }
    ~RunningProgram() { Finish(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Reads what the program prints until `text` has come; false when it
    // ended before.
    bool WaitFor(const std::string& text)
    {
        char buf[4096];
        while (got_.find(text) == std::string::npos) {
            const ssize_t n = from_ >= 0 ? ::read(from_, buf, sizeof buf) : 0;
            if (n <= 0)
                return false;
            got_.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // Writes a line to the program.
    void Answer() { [[maybe_unused]] const ssize_t n = ::write(to_, "\n", 1); }

    // Everything the program printed, once it ended (its input is closed
    // first); or a text saying how it ended otherwise.
    std::string Finish()
    {
        if (to_ >= 0)
            ::close(to_);
        to_ = -1;
        char buf[4096];
        for (ssize_t n; from_ >= 0 && (n = ::read(from_, buf, sizeof buf)) > 0;)
            got_.append(buf, static_cast<size_t>(n));
        if (from_ >= 0)
            ::close(from_);
        from_ = -1;
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
            child_ = 0;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                got_ = "<the program ended with status " + std::to_string(status) + ">";
        }
        return got_;
    }

private:
    pid_t child_ = 0;
    int from_ = -1, to_ = -1;
    std::string got_;
};

} // namespace tesmora::test
