// The shapes a file the programs read may take in place of a good one: a
// FIFO (opening it for reading would wait for a writer), a link to an endless
// device, a folder, a file nobody may read, a link that points at itself, a
// missing file and a file over a reader's bound. Every reader of the suite is
// run over this one table; each case must be refused quickly, without
// reading much, and for the reason given.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tesmora::test {

enum class SpecialKind { Fifo, EndlessDevice, Folder, Unreadable, LinkLoop, Missing, Oversized };

struct SpecialFile {
    SpecialKind kind;
    const char* what; // for failure messages
    std::string path;
};

// While it lives, the calling thread reads files as an ordinary user does:
// run as root (as in a container), it gives up the right to pass over a
// file's permissions, so that a file nobody may read cannot be read here
// either. Nothing changes for an ordinary user.
class WithFilePermissions {
public:
    WithFilePermissions()
    {
        if (::geteuid() != 0 || !Get(saved_))
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        lowered_ = Set(lowered);
    }
    ~WithFilePermissions()
    {
        if (lowered_)
            Set(saved_);
    }
    WithFilePermissions(const WithFilePermissions&) = delete;
    WithFilePermissions& operator=(const WithFilePermissions&) = delete;

private:
    // The calling thread's capabilities (the system call, not the C
    // library's wrapper, changes this thread only).
    static bool Get(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool Set(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// Makes the special files in `dir`, each under the name `name` in a folder of
// its own (so a reader that looks for a fixed file name finds it there);
// `name` may be a path inside that folder ("res/allyp.txt").
// `oversize` is the length of the sparse oversized file; `unreadable` what
// the unreadable file holds (a good file of the kind lets a test see a
// reader that reads it all the same). Every case is made
// or the test fails, naming the case that could not be: one left out would
// pass unseen. The unreadable file must be unreadable to the calling thread,
// so a test that may run as root holds a WithFilePermissions while it makes
// the table and while its readers read it.
inline constexpr uint64_t kOversizedBytes = (64ull << 20) + 1;

inline std::vector<SpecialFile> MakeSpecialFiles(const ScratchDir& dir, const std::string& name,
                                                 uint64_t oversize = kOversizedBytes,
                                                 const std::string& unreadable = "x")
{
    namespace fs = std::filesystem;
    std::vector<SpecialFile> out;
    std::error_code ec;
    auto place = [&](const char* folder) {
        const fs::path p = dir.path() / folder / name;
        std::error_code made;
        fs::create_directories(p.parent_path(), made);
        if (made)
            ADD_FAILURE() << "cannot make the folder " << p.parent_path() << ": " << made.message();
        return p.string();
    };
    // Adds the case when it was made, and fails the test when it was not.
    auto add = [&](SpecialKind kind, const char* what, const std::string& p, const std::string& failure) {
        if (failure.empty())
            out.push_back({kind, what, p});
        else
            ADD_FAILURE() << "cannot make " << what << " (" << p << "): " << failure;
    };
    {
        const std::string p = place("fifo");
        add(SpecialKind::Fifo, "a FIFO", p, ::mkfifo(p.c_str(), 0600) == 0 ? "" : std::strerror(errno));
    }
    {
        const std::string p = place("zero");
        fs::create_symlink("/dev/zero", p, ec);
        add(SpecialKind::EndlessDevice, "a link to /dev/zero", p, ec ? ec.message() : "");
    }
    {
        const std::string p = place("folder");
        fs::create_directories(p, ec);
        add(SpecialKind::Folder, "a folder", p, ec ? ec.message() : "");
    }
    {
        const std::string p = place("unreadable");
        WriteBytes(p, unreadable);
        std::string failure = ::chmod(p.c_str(), 0) == 0 ? "" : std::strerror(errno);
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            if (failure.empty())
                failure = "the calling thread can read it all the same (run as root without a WithFilePermissions?)";
        }
        add(SpecialKind::Unreadable, "an unreadable file", p, failure);
    }
    {
        const std::string p = place("loop");
        fs::create_symlink(fs::path(name).filename(), p, ec); // the link names itself
        add(SpecialKind::LinkLoop, "a link that points at itself", p, ec ? ec.message() : "");
    }
    out.push_back({SpecialKind::Missing, "a missing file", place("missing")});
    {
        const std::string p = place("oversized");
        WriteBytes(p, "");
        fs::resize_file(p, oversize, ec); // sparse: takes no room on the disk
        add(SpecialKind::Oversized, "an oversized file", p, ec ? ec.message() : "");
    }
    return out;
}

// The process's resident size now ("VmRSS") or at its peak ("VmHWM"), in
// bytes; 0 where the system does not tell.
inline uint64_t ResidentBytes(const char* field = "VmRSS")
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    return 0;
}

// Watches one read of a special file: when the reader has not returned within
// `seconds` (as a read that waits on a FIFO never would; an honest read on a
// slow, busy machine takes a small part of that) the test program is ended,
// naming the case, instead of holding the suite until its time-out;
// and PeakGrowth() tells how far the process's peak resident size rose above
// its size when the watch began (the peak is reset first where the system
// allows it; 0 where it cannot tell), so that a reader that took in an
// endless device or an oversized file shows.
class BoundedRead {
public:
    explicit BoundedRead(std::string what, int seconds = 60) : what_(std::move(what))
    {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        start_ = ResidentBytes();
        watch_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fprintf(stderr, "reading %s did not return within %d s\n", what_.c_str(), seconds);
                std::fflush(stderr);
                std::abort();
            }
        });
    }
    ~BoundedRead()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        watch_.join();
    }
    BoundedRead(const BoundedRead&) = delete;
    BoundedRead& operator=(const BoundedRead&) = delete;

    uint64_t PeakGrowth() const
    {
        const uint64_t peak = ResidentBytes("VmHWM");
        return peak > start_ ? peak - start_ : 0;
    }

private:
    std::string what_;
    uint64_t start_ = 0;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watch_;
};

// More than any refusal of a special file may take: far less than the
// table's usual oversized file (kOversizedBytes) or any endless read.
inline constexpr uint64_t kRefusalPeakBytes = 16ull << 20;

} // namespace tesmora::test
