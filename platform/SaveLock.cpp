#include "platform/SaveLock.h"

#include "platform/CodePage.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <linux/capability.h>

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
    Busy,     // another holds the lock (`stamp` is the file, `holders` says who)
    Changed,  // what the name holds changed while it was looked at
};

// The whole of a small file of the system (/proc), read with plain calls;
// none when it cannot be read.
std::optional<std::string> SystemFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0 ? std::optional<std::string>(text) : std::nullopt;
        }
        text.append(buf, static_cast<size_t>(n));
    }
}

// The value of the line of /proc/<pid>/status that begins with `key`, as
// words.
std::vector<std::string> StatusWords(const std::string& status, const std::string& key)
{
    std::vector<std::string> words;
    for (size_t at = 0; at < status.size();) {
        const size_t end = std::min(status.find('\n', at), status.size());
        if (status.compare(at, key.size(), key) == 0) {
            std::istringstream line(status.substr(at + key.size(), end - at - key.size()));
            for (std::string w; line >> w;)
                words.push_back(w);
            break;
        }
        at = end + 1;
    }
    return words;
}

// Who may write the file `st` of the process `pid` holds a lock of: Writer,
// Reader (it may only read it), or Unknown where that cannot be told (its
// credentials cannot be read, or an access list on the file may let it).
enum class Holder { Writer, Reader, Unknown };

Holder JudgeHolder(long pid, const struct stat& st, bool access_list)
{
    if (pid <= 0)
        return Holder::Unknown; // a holder this process cannot see
    const std::optional<std::string> status = SystemFile("/proc/" + std::to_string(pid) + "/status");
    if (!status)
        return Holder::Unknown;
    // Real, effective, saved and file system ids: files are judged by the last.
    const std::vector<std::string> uids = StatusWords(*status, "Uid:"), gids = StatusWords(*status, "Gid:"),
                                   groups = StatusWords(*status, "Groups:"), caps = StatusWords(*status, "CapEff:");
    if (uids.size() < 4 || gids.size() < 4 || caps.empty())
        return Holder::Unknown;
    try {
        const unsigned long uid = std::stoul(uids[3]);
        // Root, one who may override file permissions, and the file's owner
        // (who may make it writable) may write it.
        if (uid == 0 || (std::stoull(caps[0], nullptr, 16) >> CAP_DAC_OVERRIDE) & 1 || uid == st.st_uid)
            return Holder::Writer;
        // An access list may give him the right by a name of his own or of a
        // group, within the mask where the group's bits stand; only where
        // neither the mask nor everybody else may write does it tell.
        if (access_list)
            return (st.st_mode & (S_IWGRP | S_IWOTH)) ? Holder::Unknown : Holder::Reader;
        bool in_group = std::stoul(gids[3]) == st.st_gid;
        for (const std::string& g : groups)
            in_group = in_group || std::stoul(g) == st.st_gid;
        return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) ? Holder::Writer : Holder::Reader;
    } catch (const std::exception&) {
        return Holder::Unknown;
    }
}

// Who holds the locks that keep a save from locking the file `st` (open as
// `fd`): any of them a Writer, else Unknown where any of them cannot be
// judged or the system does not list them here (no /proc, a holder in
// another process namespace), else Reader: none of them may write the file.
Holder Holders(int fd, const struct stat& st)
{
    const std::optional<std::string> locks = SystemFile("/proc/locks");
    if (!locks)
        return Holder::Unknown;
    const bool access_list = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a lock waited for
    // has "->" before its kind. Locks of fcntl (POSIX, OFDLCK) do not keep
    // a save from its flock.
    std::istringstream lines(*locks);
    bool any = false, unknown = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, pid, where;
        words >> number >> kind;
        if (kind == "->")
            continue;
        words >> mode >> access >> pid >> where;
        if (where != file || kind == "POSIX" || kind == "OFDLCK")
            continue;
        any = true;
        long holder = 0;
        try {
            holder = std::stol(pid);
        } catch (const std::exception&) {
        }
        switch (JudgeHolder(holder, st, access_list)) {
        case Holder::Writer: return Holder::Writer;
        case Holder::Unknown: unknown = true; break;
        case Holder::Reader: break;
        }
    }
    return !any || unknown ? Holder::Unknown : Holder::Reader;
}

// One look at the file a save of `path` replaces (`target`, its links
// followed), and a try to lock it without waiting.
Looked LookAndLock(const std::string& path, std::string& target, int& fd, FileStamp& stamp, std::string& why,
                   Holder& holders)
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
        if (error == EWOULDBLOCK)
            holders = Holders(fd, opened);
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
    if (error == EWOULDBLOCK) {
        // A lease: the open waits for its holder, who owns the file (or may
        // override its permissions).
        holders = Holder::Writer;
        return Looked::Busy;
    }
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

std::string SaveAnywayQuestion(const std::string& file, std::chrono::milliseconds limit)
{
    return "文件“" + ShownName(file) + "”被锁住了（另一个窗口正在保存它，或者别的程序锁住了它），等了" +
           Seconds(limit) +
           "秒还没有解锁。\n\n"
           "是：不再等待，现在保存；另一个窗口或程序在这期间保存的内容不会被不声不响地替换。\n"
           "否：这次不保存，文件中什么也没有写入，您的修改仍在这个窗口中。";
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
        Holder holders = Holder::Unknown;
        const Looked looked = LookAndLock(path_, target_, fd, stamp, why_, holders);
        // Someone who may not write the file cannot keep its writers from
        // saving it: his lock is not waited for, nor, once the user agreed
        // to save anyway, one whose holder cannot be told. The look right
        // before the rename still guards what another save wrote.
        const bool pass = looked == Looked::Busy &&
                          (holders == Holder::Reader || (holders == Holder::Unknown && anyway_));
        switch (pass ? Looked::Unlocked : looked) {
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
        if (waited >= wait_ && looked == Looked::Busy && holders == Holder::Unknown) {
            // Whoever holds it may be one who may only read the file: the
            // user decides, once the wait is no longer shown.
            done(true);
            shown = nullptr;
            if (CurrentMessageSink().Ask(SaveAnywayQuestion(path_, wait_), kSaveAnywayCaption, AskButtons::YesNo) !=
                Answer::Yes) {
                why_.clear(); // nothing more to say
                return false;
            }
            anyway_ = true;
            start = Clock::now();
            continue;
        }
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
