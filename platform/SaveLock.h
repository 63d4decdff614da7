// Two windows (two programs) that save one file at the same instant: each
// save checks whether another window saved the file since it was read, then
// writes a new file and renames it into place. A save holds a SaveLock from
// that check to the rename, so that another save of the file cannot land in
// between: the later save sees the earlier one and merges with it or asks.
//
// The lock is an advisory lock (flock) on the file being saved itself: the
// file its name leads to, its links followed as the writers follow them
// (SaveTarget, FileWrite.h). Every user who saves the file locks that same
// file, whoever he is, and nobody can put anything in its place for some
// saves and not for others: once a save has the lock it checks that the
// name still leads to the file it locked, and where another save's rename
// put a new file there meanwhile, it locks that one. The file is opened
// without waiting and only where it is a regular file (a FIFO, a folder or a
// device under its name is no file a save replaces: the save says so
// itself), for reading, or for writing where reading is not allowed or the
// file system locks only files open for writing (some network file
// systems). Nothing is left among the user's files, and saves of other
// files of the folder do not wait.
//
// Where no file has the name yet there is nothing to lock: the save makes
// the file by a rename that refuses to replace, and where another save made
// it meanwhile, this one takes its lock and merges with it or asks, as with
// any file saved since it was read (Appeared). Right before the rename the
// writer looks at the file again (PlacingFor): where the name no longer
// leads to the file locked, as it was when locked (a program that takes no
// lock replaced or wrote it), nothing is written (TextStatus::Moved), and
// the save takes the lock of what is there now (Retake) and looks at it
// anew.
//
// Anyone who may read the file may hold a lock on it from outside (advisory
// locks cannot stop him), but someone who may not write the file cannot keep
// its writers from saving it. Where the system tells who holds the lock
// (/proc/locks names the holding process, its status its user and groups)
// and none of them may write the file, the save does not wait for them: it
// goes on without the lock, and the look right before the rename guards what
// another save wrote meanwhile. A holder who may write it (another window's
// save, or a program of a user who may write it) is waited for: the save
// shows that it waits (SaveWaitView) and gives up after kSaveLockWait,
// saying that the file is locked. Where the holder cannot be told (the
// system does not list him, his status cannot be read, an access list may
// let him write), the user is asked after the wait whether to save anyway
// (SaveAnywayQuestion): "是" goes on without the lock, as above, for the rest
// of the save; "否" writes nothing and says nothing more (ok() false, why()
// empty). Where no lock can be had (the system fails to look at or open the
// file for a reason that would not stop the save itself, such as a read
// error), the save is not done, and why() says so; only where the file
// system offers no locks at all (flock answers that it cannot lock there),
// or where the save cannot be done anyway (a missing folder, something that
// is not a regular file, a file the user may not write: the save says why
// itself), does the save go on without one.
//
// A save never holds the lock while it asks the user or shows him anything:
// the lock counts itself held for others (HeldForOthers, Messages.h) and a
// box shown meanwhile is a fault of the program. The question is asked with
// the lock let go (Unlock, Relock, AskUnlocked), and the save checks again
// afterwards whether another window saved meanwhile.
#pragma once

#include "platform/FileResult.h"
#include "platform/FileStamp.h"
#include "platform/Messages.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tesmora::platform {

// How long a save waits for the lock of its file.
inline constexpr std::chrono::milliseconds kSaveLockWait{30'000};

// What a window shows while one of its saves waits for the lock of its file.
// The current view is told at once when the wait begins and then every few
// hundredths of a second until it is over; each call keeps the window
// painted, but takes none of its commands.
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

// What a save of `file` that waits is shown; why it gave up; what it asks
// when it cannot tell whether the holder may write the file.
std::string SaveWaitText(const std::string& file, std::chrono::milliseconds limit);
std::string SaveBusyText(const std::string& file, std::chrono::milliseconds limit);
std::string SaveAnywayQuestion(const std::string& file, std::chrono::milliseconds limit);
inline constexpr const char* kSaveAnywayCaption = "文件被锁住了";

// How long saves wait from now on (kSaveLockWait unless set): for tests
// that must see a save give up. Returns the wait it replaced.
std::chrono::milliseconds SetSaveLockWait(std::chrono::milliseconds wait);

class SaveLock {
public:
    // Takes the lock for a save of `path`, waiting while another holds it,
    // at most `wait` (that set by SetSaveLockWait when not given).
    explicit SaveLock(const std::string& path, std::optional<std::chrono::milliseconds> wait = std::nullopt);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // False when the lock could not be had: it was held for the whole wait,
    // or there is none to be had here. The save must not go on; why() says
    // why (to follow "不能保存…：<file>" on a line of its own): that nothing
    // was written and the user's changes are still in the window. Empty
    // where the user chose not to save anyway: nothing more is said then.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    // Whether the lock is held (false also where the save goes on without,
    // as past a holder who may not write the file, and where no file has
    // the name).
    bool held() const { return fd_ >= 0; }
    // Whether the file is there now and was not when this save first looked:
    // another save made it meanwhile.
    bool Appeared() const { return new_at_first_ && looked_ && stamp_.exists; }
    // Lets go of the lock while the user is asked something.
    void Unlock();
    // Takes it again after Unlock; false (and ok() false) when it cannot.
    bool Relock();
    // Takes the lock of what the name holds now, after the writer found the
    // file changed since the lock was taken (TextStatus::Moved). A file that
    // keeps changing for longer than the wait stops the save: false, and
    // ok() false.
    bool Retake();

    // For the writers (FileWrite.h), right before the new file of a save of
    // `path` (as its caller named it; `target` with its links followed)
    // takes its place, by what the lock of that save in this thread found:
    // replace the file (also where no lock of this thread looked at it), make
    // it where no file has the name, or nothing, since the file changed.
    enum class Placing { Replace, AsNew, Moved };
    static Placing PlacingFor(const std::string& path, const std::string& target);

private:
    bool Take(std::chrono::steady_clock::time_point start);

    std::string path_;   // as the caller named it
    std::string target_; // its links followed, at the last look
    std::chrono::milliseconds wait_;
    int fd_ = -1; // holds the lock
    std::optional<HeldForOthers> held_for_others_;
    bool ok_ = true;
    std::string why_;
    bool looked_ = false; // the last look saw the file as `stamp_` (none: not there)
    FileStamp stamp_;
    bool new_at_first_ = false; // the first look found no file
    // The user agreed to save without waiting for a holder who cannot be
    // told: not waited for again during this save.
    bool anyway_ = false;
    // When the writer first found the file changed (Retake).
    std::optional<std::chrono::steady_clock::time_point> moving_since_;
};

// A question of a save that holds `lock`, asked with the lock let go. The
// answer, or DismissAnswer when the lock could not be taken again
// afterwards (lock.ok() false).
int AskUnlocked(SaveLock& lock, const std::string& text, const std::string& caption, AskButtons buttons);

// For a save that holds `lock`: the save may go ahead when the file did not
// change since `known` and did not appear since the lock's first look;
// otherwise the user is asked (ChangedOnDiskQuestion) with the lock let go,
// and on "是" the save may go on only when, locked again, the file is still
// the one asked about, else the user is asked about the newer save. False
// for "否", and when the lock could not be taken again (lock.ok() false).
bool MayReplace(const KnownFile& known, const std::string& path, SaveLock& lock);

// A save of `path` under `lock` that writes with `write` (a writer of
// FileWrite.h) where MayReplace lets it, and where the writer finds the file
// changed since the look (TextStatus::Moved), takes the lock again and goes
// again. The writer's result; none where nothing was written: for "否"
// (lock.ok() true), or for want of the lock (lock.ok() false, why()).
std::optional<TextResult> WriteIfMayReplace(const KnownFile& known, const std::string& path, SaveLock& lock,
                                            const std::function<TextResult()>& write);

} // namespace tesmora::platform
