// Two windows (two programs) that save one file at the same instant: each
// save checks whether another window saved the file since it was read, then
// writes a new file and renames it into place. A save holds a SaveLock from
// that check to the rename, so that another save of the file cannot land in
// between: the later save sees the earlier one and merges with it or asks.
//
// The lock is an advisory lock (flock) that every user who saves in the
// folder the file really lives in (its links followed) takes on the same
// thing, whoever he is, so that they all take turns:
// - the folder itself, where everyone who may make files in it may also
//   list it, as its permission bits say (a folder with an access list is
//   not judged by them). Nothing is then left among the user's files, and
//   a file that does not exist yet is locked as well as one that does.
// - elsewhere (a folder of mode 0300, 0733 or 1733, which some of its
//   writers may not open to lock) the hidden file kSaveLockFileName in it.
//   It is made once, whole (readable by everybody, written by nobody), and
//   then left there: no save, backup or clean-up of interrupted saves
//   removes or replaces it, and it is no user's file. Whatever else stands
//   under that name (another user may put a link, a folder, a FIFO or a
//   file of his own there, which in a folder of mode 1733 nobody else may
//   remove) is no lock file: every saver judges alike, whoever he is, from
//   what he may see without opening it (a plain file of the lock file's
//   mode, with one link and no access list, is one), passes over it to the
//   next name (SaveLockFileName) and makes the lock file there, so that
//   the saves still take turns. Where every name has something else, each
//   user's saves take turns on a lock file of his own in his private folder
//   (PrivateTempDir): saves of different users do not wait for each other
//   there then, but none is stopped. A user who changes what stands under
//   a name while others save may keep two saves of that moment from
//   waiting for each other; nothing he leaves there stops a save.
// Saves of other files in the folder wait for it too; they hold it for no
// longer than a write. A save that waits shows it (SaveWaitView) and gives
// up after kSaveLockWait. Where no lock can be had (the system fails to
// look at or make the lock file for a reason that would not stop the save
// itself, such as a read error), the save is not done, and why() says so;
// only where the file system offers no locks at all (flock answers that it
// cannot lock there), or where the save cannot be done anyway (a folder
// that is missing or takes no file: the save says why itself), does the
// save go on without one.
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

// The lock file of a folder whose writers may not all list it, and the
// names it takes where another name has something else: n from 1 to
// kSaveLockNames, kSaveLockFileName first, then ".~tesmora-save.2.lock" ...
inline constexpr const char* kSaveLockFileName = ".~tesmora-save.lock";
inline constexpr int kSaveLockNames = 4;
std::string SaveLockFileName(int n);

// What a window shows while one of its saves waits for another window's
// save in the same folder. The current view is told at once when the wait
// begins and then every few hundredths of a second until it is over; each
// call keeps the window painted, but takes none of its commands.
class SaveWaitView {
public:
    virtual ~SaveWaitView() = default;
    // The wait goes on: `text` says for what; `waited` so far of at most
    // `limit`.
    virtual void Waiting(const std::string& text, std::chrono::milliseconds waited,
                         std::chrono::milliseconds limit) = 0;
    // The wait is over: the lock was had, or the save gave up.
    virtual void WaitOver() = 0;
};

// The view saves report their waits to (none until a program sets one: the
// save then waits without a word). Returns the one it replaced.
SaveWaitView* SetSaveWaitView(SaveWaitView* view);

// A modal Qt box with the text, a bar of the time waited and a busy cursor
// (defined in tesmora_platform_qt; SafeApplication sets it). Clicks on the
// windows meanwhile are not taken.
class QtSaveWaitView : public SaveWaitView {
public:
    QtSaveWaitView();
    ~QtSaveWaitView() override;
    void Waiting(const std::string& text, std::chrono::milliseconds waited,
                 std::chrono::milliseconds limit) override;
    void WaitOver() override;

private:
    struct Shown;
    Shown* shown_ = nullptr;
};

// What a save that waits is shown; why it gave up.
std::string SaveWaitText(const std::string& folder, std::chrono::milliseconds limit);
std::string SaveBusyText(const std::string& folder, std::chrono::milliseconds limit);

// How long saves wait from now on (kSaveLockWait unless set): for tests
// that must see a save give up. Returns the wait it replaced.
std::chrono::milliseconds SetSaveLockWait(std::chrono::milliseconds wait);

class SaveLock {
public:
    // Takes the lock for a save of `path`, waiting while another save holds
    // it, at most `wait` (that set by SetSaveLockWait when not given).
    explicit SaveLock(const std::string& path, std::optional<std::chrono::milliseconds> wait = std::nullopt);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // False when the lock could not be had: another save held it for the
    // whole wait, or there is none to be had here. The save must not go
    // on; why() says why (to follow "不能保存…：<file>" on a line of its
    // own): that nothing was written and the user's changes are still in
    // the window.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    // Whether the lock is held (false also where the save goes on without).
    bool held() const { return fd_ >= 0; }
    // Lets go of the lock while the user is asked something.
    void Unlock();
    // Takes it again after Unlock; false (and ok() false) when it cannot.
    bool Relock();

private:
    bool Take();

    std::string folder_;
    std::chrono::milliseconds wait_;
    int fd_ = -1; // holds the lock
    std::optional<HeldForOthers> held_for_others_;
    bool ok_ = true;
    std::string why_;
};

// A question of a save that holds `lock`, asked with the lock let go. The
// answer, or DismissAnswer when the lock could not be taken again
// afterwards (lock.ok() false).
int AskUnlocked(SaveLock& lock, const std::string& text, const std::string& caption, AskButtons buttons);

// For a save that holds `lock`: the save may go ahead when the file did not
// change since `known`; otherwise the user is asked (ChangedOnDiskQuestion)
// with the lock let go, and on "是" the save may go on only when, locked
// again, the file is still the one asked about, else the user is asked
// about the newer save. False for "否", and when the lock could not be
// taken again (lock.ok() false).
bool MayReplace(const KnownFile& known, const std::string& path, SaveLock& lock);

} // namespace tesmora::platform
