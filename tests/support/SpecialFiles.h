// The shapes a file the programs read may take in place of a good one: a
// FIFO (opening it for reading would wait for a writer), a link to an endless
// device, a folder, a file nobody may read, a link that points at itself, a
// missing file and a file over a reader's bound. Every reader of the suite is
// run over this one table; each case must be refused quickly, without
// reading much, and for the reason given.
#pragma once

#include "support/TestFiles.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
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
// its own (so a reader that looks for a fixed file name finds it there).
// `oversize` is the length of the sparse oversized file. The unreadable file
// is left out when the calling thread can read it all the same (root without
// a WithFilePermissions in force).
inline std::vector<SpecialFile> MakeSpecialFiles(const ScratchDir& dir, const std::string& name,
                                                 uint64_t oversize = (64ull << 20) + 1)
{
    namespace fs = std::filesystem;
    std::vector<SpecialFile> out;
    auto place = [&](const char* folder) {
        fs::create_directories(dir.path() / folder);
        return (dir.path() / folder / name).string();
    };
    {
        const std::string p = place("fifo");
        if (::mkfifo(p.c_str(), 0600) == 0)
            out.push_back({SpecialKind::Fifo, "a FIFO", p});
    }
    {
        const std::string p = place("zero");
        fs::create_symlink("/dev/zero", p);
        out.push_back({SpecialKind::EndlessDevice, "a link to /dev/zero", p});
    }
    {
        const std::string p = place("folder");
        fs::create_directories(p);
        out.push_back({SpecialKind::Folder, "a folder", p});
    }
    {
        const std::string p = place("unreadable");
        WriteBytes(p, "x");
        ::chmod(p.c_str(), 0);
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else
            out.push_back({SpecialKind::Unreadable, "an unreadable file", p});
    }
    {
        const std::string p = place("loop");
        fs::create_symlink(name, p); // the link names itself
        out.push_back({SpecialKind::LinkLoop, "a link that points at itself", p});
    }
    out.push_back({SpecialKind::Missing, "a missing file", place("missing")});
    {
        const std::string p = place("oversized");
        WriteBytes(p, "");
        fs::resize_file(p, oversize); // sparse: takes no room on the disk
        out.push_back({SpecialKind::Oversized, "an oversized file", p});
    }
    return out;
}

} // namespace tesmora::test
