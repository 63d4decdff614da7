#include "platform/SaveLock.h"

#include "platform/CodePage.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::atomic<SaveWaitView*> gWaitView{nullptr};
std::atomic<milliseconds::rep> gWait{kSaveLockWait.count()};

// The locks of the saves this thread is doing, the latest last.
thread_local std::vector<const SaveLock*> tSaves;

// Whole seconds, at least one, as the texts say a wait.
std::string Seconds(milliseconds wait)
{
    return std::to_string(std::max<milliseconds::rep>(1, (wait.count() + 999) / 1000));
}

// Why a file could not be looked at, where the save meets it too and says
// so itself.
bool SaveFailsAnyway(int error)
{
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG ||
           error == ELOOP;
}

std::string NoLockText(const std::string& file, const std::string& reason)
{
    return "不能锁住文件“" + ShownName(file) + "”来保存（" + reason +
           "），所以这次没有保存，文件中什么也没有写入：不然同时保存的另一个窗口的修改可能会丢失。"
           "您的修改仍在这个窗口中，可以另存到别的文件夹。";
}

constexpr const char* kKeepsChanging = "它一直在被别的程序改动";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Looked {
    Locked,   // `fd` holds the lock of the file, as `stamp` says it is
    Unlocked, // no file to lock (`stamp` says none), or no locks on its
              // file system (`stamp` is the file): the save goes on
    GoOn,     // the save cannot be done anyway and says why itself
    Refused,  // no lock to be had: the save must not go on (`why`)
    Busy,     // another holds the lock
    Changed,  // what the name holds changed while it was looked at
};

// One look at the file a save of `path` replaces (`target`, its links
// followed), and a try to lock it without waiting.
Looked LookAndLock(const std::string& path, std::string& target, int& fd, FileStamp& stamp, std::string& why)
{
    const std::optional<std::string> followed = SaveTarget(path);
    if (!followed)
        return Looked::GoOn; // a link the save may not follow, or a loop
    target = *followed;
    struct stat seen{};
    if (::lstat(target.c_str(), &seen) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            stamp = {}; // made by a rename that refuses to replace
            return Looked::Unlocked;
        }
        if (SaveFailsAnyway(error))
            return Looked::GoOn;
        why = NoLockText(path, SystemErrorText(error));
        return Looked::Refused;
    }
    if (!S_ISREG(seen.st_mode))
        return Looked::GoOn; // never replaced: the save says so
    int error = 0;
    for (const int access : {O_RDONLY, O_WRONLY}) {
        // Without waiting (a lease) and never a terminal of the program's;
        // what was looked at, and nothing put in its place since.
        fd = ::open(target.c_str(), access | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            if (error == EACCES || error == EPERM)
                continue;
            break;
        }
        struct stat opened{};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(opened, seen)) {
            ::close(fd);
            return Looked::Changed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Another save's rename may have put a new file under the name
            // since the look: that is the one to lock then.
            struct stat named{};
            if (SaveTarget(path) == target && ::lstat(target.c_str(), &named) == 0 && SameFile(named, opened)) {
                stamp = StampOfOpenFile(fd);
                return Looked::Locked;
            }
            ::close(fd);
            return Looked::Changed;
        }
        error = errno;
        stamp = StampOfOpenFile(fd);
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Looked::Busy;
        if (error == EINTR)
            return Looked::Changed;
        // EBADF: a file system that locks only files open for writing (a
        // network file system), so opened next. Otherwise flock fails for no
        // other reason than that the file system offers no such lock there
        // (EINVAL, ENOLCK).
        if (error != EBADF)
            return Looked::Unlocked;
    }
    if (error == EBADF)
        return Looked::Unlocked; // no locks there either way
    if (error == EACCES || error == EPERM || error == EROFS)
        return Looked::GoOn; // a file the user may not write: never replaced
    if (error == ENOENT || error == ELOOP || error == ENXIO || error == ENOTDIR || error == EINTR)
        return Looked::Changed;
    if (error == EWOULDBLOCK)
        return Looked::Busy; // a lease: the open waits for its holder
    why = NoLockText(path, SystemErrorText(error));
    return Looked::Refused;
}

} // namespace

SaveWaitView* SetSaveWaitView(SaveWaitView* view)
{
    return gWaitView.exchange(view);
}

std::chrono::milliseconds SetSaveLockWait(std::chrono::milliseconds wait)
{
    return milliseconds(gWait.exchange(wait.count()));
}

std::string SaveWaitText(const std::string& file, std::chrono::milliseconds limit)
{
    return "文件“" + ShownName(file) + "”被锁住了：另一个窗口正在保存它，或者别的程序锁住了它。\n"
           "这个窗口等它解锁就保存，最多等" + Seconds(limit) + "秒……";
}

std::string SaveBusyText(const std::string& file, std::chrono::milliseconds limit)
{
    return "文件“" + ShownName(file) + "”被锁住了（另一个窗口正在保存它，或者别的程序锁住了它），等了" +
           Seconds(limit) +
           "秒还没有解锁，所以这次没有保存，文件中什么也没有写入。您的修改仍在这个窗口中，请稍后再保存。";
}

SaveLock::SaveLock(const std::string& path, std::optional<std::chrono::milliseconds> wait)
    : path_(path), wait_(wait ? *wait : milliseconds(gWait.load()))
{
    tSaves.push_back(this);
    ok_ = Take(Clock::now());
    new_at_first_ = looked_ && !stamp_.exists;
}

SaveLock::~SaveLock()
{
    Unlock();
    tSaves.erase(std::find(tSaves.begin(), tSaves.end(), this));
}

void SaveLock::Unlock()
{
    if (fd_ >= 0)
        ::close(fd_); // lets go of the lock
    fd_ = -1;
    held_for_others_.reset();
}

bool SaveLock::Relock()
{
    Unlock();
    moving_since_.reset();
    ok_ = Take(Clock::now());
    return ok_;
}

bool SaveLock::Retake()
{
    Unlock();
    const auto now = Clock::now();
    if (!moving_since_)
        moving_since_ = now;
    if (now - *moving_since_ >= wait_) {
        looked_ = false;
        why_ = NoLockText(path_, kKeepsChanging);
        ok_ = false;
        return false;
    }
    ok_ = Take(*moving_since_);
    return ok_;
}

bool SaveLock::Take(Clock::time_point start)
{
    why_.clear();
    looked_ = false;
    auto pause = std::chrono::microseconds(200);
    SaveWaitView* shown = nullptr; // told of the wait
    auto done = [&](bool ok) {
        if (shown)
            shown->WaitOver();
        return ok;
    };
    for (;;) {
        int fd = -1;
        FileStamp stamp;
        const Looked looked = LookAndLock(path_, target_, fd, stamp, why_);
        switch (looked) {
        case Looked::Locked:
            fd_ = fd;
            held_for_others_.emplace();
            [[fallthrough]];
        case Looked::Unlocked:
            looked_ = true;
            stamp_ = stamp;
            return done(true);
        case Looked::GoOn: return done(true);
        case Looked::Refused: return done(false);
        case Looked::Busy:
        case Looked::Changed: break;
        }
        const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        if (waited >= wait_) {
            why_ = looked == Looked::Busy ? SaveBusyText(path_, wait_) : NoLockText(path_, kKeepsChanging);
            return done(false);
        }
        if (looked == Looked::Busy) {
            if (!shown)
                shown = gWaitView.load();
            if (shown)
                shown->Waiting(SaveWaitText(path_, wait_), waited, wait_);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20'000));
    }
}

SaveLock::Placing SaveLock::PlacingFor(const std::string& path, const std::string& target)
{
    for (auto it = tSaves.rbegin(); it != tSaves.rend(); ++it) {
        const SaveLock& lock = **it;
        if (!lock.looked_ || (lock.path_ != path && lock.target_ != target))
            continue;
        if (lock.target_ != target)
            return Placing::Moved; // the links of its name lead elsewhere now
        if (!lock.stamp_.exists)
            return Placing::AsNew;
        return StampOf(target) == lock.stamp_ ? Placing::Replace : Placing::Moved;
    }
    return Placing::Replace;
}

bool MayReplace(const KnownFile& known, const std::string& path, SaveLock& lock)
{
    if (!known.ChangedOnDisk(path) && !lock.Appeared())
        return true;
    for (;;) {
        const FileStamp asked = StampOf(path);
        if (AskUnlocked(lock, ChangedOnDiskQuestion(path), kChangedOnDiskCaption, AskButtons::YesNo) != Answer::Yes)
            return false;
        const FileStamp now = StampOf(path);
        if (!now.exists || now == asked)
            return true;
        // Another save landed while the user was asked: that one is asked
        // about now.
    }
}

std::optional<TextResult> WriteIfMayReplace(const KnownFile& known, const std::string& path, SaveLock& lock,
                                            const std::function<TextResult()>& write)
{
    for (;;) {
        if (!lock.ok() || !MayReplace(known, path, lock))
            return std::nullopt;
        TextResult written = write();
        if (written.status != TextStatus::Moved)
            return written;
        lock.Retake(); // another program changed the file since the look
    }
}

int AskUnlocked(SaveLock& lock, const std::string& text, const std::string& caption, AskButtons buttons)
{
    lock.Unlock();
    const int answer = CurrentMessageSink().Ask(text, caption, buttons);
    return lock.Relock() ? answer : DismissAnswer(buttons);
}

} // namespace tesmora::platform
