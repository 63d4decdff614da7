/*
 * Defines open, rename, link, unlink, renameat2, fsync and flock under the C library's own names,
 * so that the program's calls link to these. Each looks at the globals below, then either fails
 * with a chosen errno or makes the raw system call. The guard objects set those globals when built
 * and clear them when destroyed, without restoring an earlier value, so two of one kind should not
 * overlap. The globals hold for the whole process and have no lock: set them while no other thread
 * makes file calls.
 */
#include "support/FileCallHooks.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

namespace tesmora::test {

namespace {

FileCallHook g_before_rename, g_after_rename, g_before_fsync, g_link_refused;
bool g_without_links = false, g_locks_only_for_writing = false, g_without_lock_list = false,
     g_without_refusing_rename = false;
int g_unlink_error = 0;
// Not owned: the counter built last, or null when there is none.
OpensForReading* g_opens = nullptr;

// Takes the hook out before it runs, so that what it does itself goes
// straight to the system.
void RunOnce(FileCallHook& hook, const char* from, const char* to)
{
    if (!hook)
        return;
    const FileCallHook run = std::move(hook);
    // A moved-from std::function may still hold something, so this is what empties the hook.
    // Coming before the run, it also lets a hook set itself again.
    hook = nullptr;
    // The hook's own file calls may change errno, which the caller of the hooked call could still
    // read.
    const int err = errno;
    run(from, to);
    errno = err;
}

} // namespace

void BeforeNextRename(FileCallHook hook) { g_before_rename = std::move(hook); }
void AfterNextRename(FileCallHook hook) { g_after_rename = std::move(hook); }
void BeforeNextFsync(FileCallHook hook) { g_before_fsync = std::move(hook); }

LocksOnlyForWriting::LocksOnlyForWriting() { g_locks_only_for_writing = true; }
LocksOnlyForWriting::~LocksOnlyForWriting() { g_locks_only_for_writing = false; }

WithoutLockList::WithoutLockList() { g_without_lock_list = true; }
WithoutLockList::~WithoutLockList() { g_without_lock_list = false; }

WithoutRefusingRename::WithoutRefusingRename(int unlink_error)
{
    g_without_refusing_rename = true;
    g_unlink_error = unlink_error;
}

WithoutRefusingRename::~WithoutRefusingRename()
{
    g_without_refusing_rename = false;
    g_unlink_error = 0;
}

WithoutLinks::WithoutLinks(FileCallHook refused)
{
    g_without_links = true;
    g_link_refused = std::move(refused);
}

WithoutLinks::~WithoutLinks()
{
    g_without_links = false;
    g_link_refused = nullptr;
}

OpensForReading::OpensForReading(std::string path) : path_(std::move(path)) { g_opens = this; }

OpensForReading::~OpensForReading()
{
    // A counter built later may have taken the place, and must go on counting.
    if (g_opens == this)
        g_opens = nullptr;
}

void CountOpen(const char* path, int flags)
{
    // O_RDONLY is 0 on Linux, so it shows only under the mask: O_RDONLY | O_CLOEXEC counts, O_RDWR
    // does not. An open that then fails counts too.
    if (g_opens && path && (flags & O_ACCMODE) == O_RDONLY && g_opens->path_ == path)
        ++g_opens->count_;
}

} // namespace tesmora::test

using tesmora::test::g_after_rename;
using tesmora::test::g_before_fsync;
using tesmora::test::g_before_rename;
using tesmora::test::g_link_refused;
using tesmora::test::g_locks_only_for_writing;
using tesmora::test::g_unlink_error;
using tesmora::test::g_without_lock_list;
using tesmora::test::g_without_refusing_rename;
using tesmora::test::g_without_links;
using tesmora::test::RunOnce;

extern "C" int open(const char* path, int flags, ...)
{
    unsigned mode = 0;
    // The mode argument is there only with these flags. O_TMPFILE shares a bit with O_DIRECTORY,
    // hence the comparison with the whole value.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, unsigned);
        va_end(args);
    }
    tesmora::test::CountOpen(path, flags);
    if (g_without_lock_list && std::string_view(path) == "/proc/locks") {
        errno = ENOENT;
        return -1;
    }
    // Calling open here would come straight back to this function.
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int rename(const char* from, const char* to)
{
    RunOnce(g_before_rename, from, to);
    const int r = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
    if (r == 0)
        RunOnce(g_after_rename, from, to);
    return r;
}

extern "C" int link(const char* from, const char* to)
{
    if (g_without_links) {
        RunOnce(g_link_refused, from, to);
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int unlink(const char* path)
{
    if (g_unlink_error != 0) {
        errno = g_unlink_error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags)
{
    // The first guard refuses every renameat2, the second only one with RENAME_NOREPLACE. A
    // refused call leaves the rename hooks set for a later one.
    if (g_without_links || (g_without_refusing_rename && (flags & RENAME_NOREPLACE) != 0)) {
        errno = EINVAL;
        return -1;
    }
    RunOnce(g_before_rename, from, to);
    const int r = static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
    if (r == 0)
        RunOnce(g_after_rename, from, to);
    return r;
}

extern "C" int fsync(int fd)
{
    RunOnce(g_before_fsync, "", "");
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int flock(int fd, int operation)
{
    // For a bad descriptor fcntl gives -1, which masks to 3 and not O_RDONLY, so the system
    // reports that error itself.
    if (g_locks_only_for_writing && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
