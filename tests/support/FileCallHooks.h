// The system's link(2), rename(2), renameat2(2), unlink(2), open(2), fsync(2)
// and flock(2), as the program under test calls them, with room for a test to
// step in: to make a file appear at the very moment another program could
// make it, to play a file system that has no hard links and no rename that
// refuses to replace, or one that locks only files open for writing (some
// network file systems), or to see which files are opened for reading. A
// test program that uses these links FileCallHooks.cpp; without a hook the
// calls do what the system does.
#pragma once

#include <functional>
#include <string>

namespace tesmora::test {

using FileCallHook = std::function<void(const std::string& from, const std::string& to)>;

// Each hook runs once, at the next call it is set for, and is then gone.
// Runs right before the next rename (rename or renameat2), with its names.
void BeforeNextRename(FileCallHook hook);
// Runs right after the next rename that succeeded.
void AfterNextRename(FileCallHook hook);
// Runs right before the next fsync (with empty names): where a save has
// written its new file whole, before it renames it into place.
void BeforeNextFsync(FileCallHook hook);

// While it lives, flock of a file open only for reading fails with EBADF,
// as on a network file system that locks only files open for writing.
class LocksOnlyForWriting {
public:
    LocksOnlyForWriting();
    ~LocksOnlyForWriting();
    LocksOnlyForWriting(const LocksOnlyForWriting&) = delete;
    LocksOnlyForWriting& operator=(const LocksOnlyForWriting&) = delete;
};

// While it lives, the list of the system's locks (/proc/locks) cannot be
// opened, as where /proc is not there: who holds a lock cannot be told.
class WithoutLockList {
public:
    WithoutLockList();
    ~WithoutLockList();
    WithoutLockList(const WithoutLockList&) = delete;
    WithoutLockList& operator=(const WithoutLockList&) = delete;
};

// While set, link fails with EPERM and renameat2 with EINVAL, as on a file
// system that has neither; `refused` (when given) runs when a link is
// refused, with its names.
class WithoutLinks {
public:
    explicit WithoutLinks(FileCallHook refused = {});
    ~WithoutLinks();
    WithoutLinks(const WithoutLinks&) = delete;
    WithoutLinks& operator=(const WithoutLinks&) = delete;
};

// While it lives, renameat2 refuses to rename without replacing (EINVAL),
// as on a file system that has hard links but no such rename (some network
// file systems), and unlink fails with `unlink_error` unless that is 0.
class WithoutRefusingRename {
public:
    explicit WithoutRefusingRename(int unlink_error = 0);
    ~WithoutRefusingRename();
    WithoutRefusingRename(const WithoutRefusingRename&) = delete;
    WithoutRefusingRename& operator=(const WithoutRefusingRename&) = delete;
};

// Counts, while it lives, the opens of the file `path` names (as named, not
// resolved) that only read it: every read of a file's bytes starts with one.
class OpensForReading {
public:
    explicit OpensForReading(std::string path);
    ~OpensForReading();
    OpensForReading(const OpensForReading&) = delete;
    OpensForReading& operator=(const OpensForReading&) = delete;
    int count() const { return count_; }

private:
    friend void CountOpen(const char* path, int flags);
    std::string path_;
    int count_ = 0;
};

} // namespace tesmora::test
