// Two windows (two programs) that save one file at the same instant: each
// save checks whether another window saved the file since it was read, then
// writes a new file and renames it into place. A save holds a SaveLock from
// that check to the rename, so that another save of the file cannot land in
// between: the later save sees the earlier one and merges with it or asks.
//
// The lock is an advisory lock (flock) on the folder the file really lives
// in (its links followed), so no lock file is ever left among the user's
// files, and a file that does not exist yet is locked as well as one that
// does. Saves of other files in the folder wait for it too; they hold it for
// no longer than a write. Where no lock can be had at all (a folder this
// user may not read, a file system without locks) the save goes on as it
// would without one.
//
// A save never holds the lock while it asks the user or shows him anything:
// the lock counts itself held for others (HeldForOthers, Messages.h) and a
// box shown meanwhile is a fault of the program. The question is asked with
// the lock let go (Unlock, Relock, AskUnlocked), and the save checks again
// afterwards whether another window saved meanwhile.
#pragma once

#include "platform/FileStamp.h"
#include "platform/Messages.h"

#include <chrono>
#include <optional>
#include <string>

namespace tesmora::platform {

// How long a save waits for another window's save of the same folder.
inline constexpr std::chrono::milliseconds kSaveLockWait{30'000};
// Why a save did not go on after that wait (the caller names the file).
inline constexpr const char* kSaveLockBusyText = "另一个窗口正在这个文件夹中保存文件，很久没有完成，所以没有保存。"
                                                 "请稍后再保存";

class SaveLock {
public:
    // Takes the lock for a save of `path`, waiting while another save holds
    // it, at most `wait`.
    explicit SaveLock(const std::string& path, std::chrono::milliseconds wait = kSaveLockWait);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // False when another save held the lock for the whole wait: the save
    // must not go on (kSaveLockBusyText).
    bool ok() const { return ok_; }
    // Whether the lock is held (false also where none can be had).
    bool held() const { return fd_ >= 0; }
    // Lets go of the lock while the user is asked something.
    void Unlock();
    // Takes it again after Unlock; false (and ok() false) when another save
    // held it for the whole wait.
    bool Relock();

private:
    bool Take();

    std::string folder_;
    std::chrono::milliseconds wait_;
    int fd_ = -1;
    std::optional<HeldForOthers> held_for_others_;
    bool ok_ = true;
};

// For a save that holds `lock`: the save may go ahead when the file did not
// change since `known`; otherwise the user is asked (ChangedOnDiskQuestion)
// with the lock let go, and on "是" the save may go on only when, locked
// again, the file is still the one asked about, else the user is asked
// about the newer save. False for "否", and when the lock could not be
// taken again (lock.ok() false).
bool MayReplace(const KnownFile& known, const std::string& path, SaveLock& lock);

// A question of a save that holds `lock`, asked with the lock let go. The
// answer, or DismissAnswer when the lock could not be taken again
// afterwards (lock.ok() false).
int AskUnlocked(SaveLock& lock, const std::string& text, const std::string& caption, AskButtons buttons);

} // namespace tesmora::platform
