#include "platform/SaveLock.h"

#include "platform/CodePage.h"
#include "platform/FileResult.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

using std::chrono::milliseconds;

std::atomic<SaveWaitView*> gWaitView{nullptr};
std::atomic<milliseconds::rep> gWait{kSaveLockWait.count()};

// The folder the save of `path` renames its new file in: links of the name
// and of its folders followed as far as they lead to something.
std::string FolderOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        real = fs::path(path);
    fs::path folder = real.parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// Whole seconds, at least one, as the texts say a wait.
std::string Seconds(milliseconds wait)
{
    return std::to_string(std::max<milliseconds::rep>(1, (wait.count() + 999) / 1000));
}

// Whether everyone who may make files in the folder (write in it and pass
// through it) may also list it, as its permission bits `mode` say. A folder
// with an access list is not judged by its bits: the list may let a user
// write in it who may not list it.
bool WritersMayList(const std::string& folder, mode_t mode)
{
    if (::getxattr(folder.c_str(), "system.posix_acl_access", nullptr, 0) >= 0)
        return false;
    for (const int shift : {6, 3, 0}) {
        const unsigned bits = (mode >> shift) & 7u;
        if ((bits & 3u) == 3u && !(bits & 4u))
            return false;
    }
    return true;
}

// Why a file could not be made in the folder, where the save meets it too
// (it needs a new file there as well) and says so itself.
bool SaveFailsAnyway(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT ||
           error == ENOENT || error == ENOTDIR;
}

// Makes the lock file `lock` whole: a temporary beside it, readable by all,
// is linked under its name only where no file has that name yet (so that a
// lock file another save holds is never replaced); on a file system
// without links it is made under the name, where none has it, and its mode
// set at once. 0, or why it could not be made.
int MakeLockFile(const std::string& lock)
{
    std::string temp = lock + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fchmod(fd, 0444) == 0 ? 0 : errno;
    ::close(fd);
    if (error == 0 && ::link(temp.c_str(), lock.c_str()) != 0 && errno != EEXIST) {
        error = errno;
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            const int made = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0444);
            error = made >= 0 || errno == EEXIST ? 0 : errno;
            if (made >= 0) {
                ::fchmod(made, 0444);
                ::close(made);
            }
        }
    }
    ::unlink(temp.c_str());
    return error;
}

std::string NoLockText(const std::string& folder, const std::string& reason)
{
    return "不能在文件夹“" + ShownName(folder) + "”中取得保存用的锁（" + reason +
           "），所以这次没有保存，文件中什么也没有写入：不然同时保存的另一个窗口的修改可能会丢失。"
           "您的修改仍在这个窗口中，可以另存到别的文件夹。";
}

enum class Opened {
    Lock,    // `fd` is what the lock holds
    GoOn,    // no lock to be had, and the save goes on without
    Refused, // no lock to be had: the save must not go on (`why`)
};

// Opens what the lock of the folder holds (see SaveLock.h): the folder, or
// its lock file, made when missing (`lock_file` then names it).
Opened OpenLockObject(const std::string& folder, int& fd, std::string& lock_file, std::string& why)
{
    lock_file.clear();
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Opened::GoOn; // no folder: the save finds its own fault
    if (WritersMayList(folder, st.st_mode)) {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            return Opened::Lock;
        const int error = errno;
        // Whom the bits do not let list the folder they do not let write
        // in it either: the save says so itself.
        if (error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR)
            return Opened::GoOn;
        why = NoLockText(folder, SystemErrorText(error));
        return Opened::Refused;
    }
    const std::string lock = folder + "/" + kSaveLockFileName;
    for (int made = 0;; ++made) {
        fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat ls{};
            if (::fstat(fd, &ls) == 0 && S_ISREG(ls.st_mode)) {
                lock_file = lock;
                return Opened::Lock;
            }
            ::close(fd);
            fd = -1;
            why = NoLockText(folder, std::string("锁文件“") + kSaveLockFileName + "”不是一个普通的文件");
            return Opened::Refused;
        }
        const int error = errno;
        if (error != ENOENT || made == 3) {
            why = NoLockText(folder, std::string("锁文件“") + kSaveLockFileName + "”：" +
                                         (error == ELOOP ? std::string("这是一个链接") : SystemErrorText(error)));
            return Opened::Refused;
        }
        if (const int failed = MakeLockFile(lock); failed != 0) {
            if (SaveFailsAnyway(failed))
                return Opened::GoOn;
            why = NoLockText(folder, std::string("不能建立锁文件“") + kSaveLockFileName + "”：" +
                                         SystemErrorText(failed));
            return Opened::Refused;
        }
    }
}

// Whether the lock file held through `fd` is still the one of that name
// (nobody removed or replaced it meanwhile).
bool StillThere(int fd, const std::string& lock_file)
{
    struct stat held{}, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(lock_file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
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

std::string SaveWaitText(const std::string& folder, std::chrono::milliseconds limit)
{
    return "另一个窗口正在文件夹“" + ShownName(folder) + "”中保存文件。\n这个窗口等它保存完就保存，最多等" +
           Seconds(limit) + "秒……";
}

std::string SaveBusyText(const std::string& folder, std::chrono::milliseconds limit)
{
    return "另一个窗口正在文件夹“" + ShownName(folder) + "”中保存文件，等了" + Seconds(limit) +
           "秒还没有完成，所以这次没有保存，文件中什么也没有写入。您的修改仍在这个窗口中，请稍后再保存。";
}

SaveLock::SaveLock(const std::string& path, std::optional<std::chrono::milliseconds> wait)
    : folder_(FolderOf(path)), wait_(wait ? *wait : milliseconds(gWait.load()))
{
    ok_ = Take();
}

SaveLock::~SaveLock()
{
    Unlock();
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
    ok_ = Take();
    return ok_;
}

bool SaveLock::Take()
{
    why_.clear();
    const auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::microseconds(200);
    SaveWaitView* shown = nullptr; // told of the wait
    int fd = -1;
    std::string lock_file;
    auto done = [&](bool ok) {
        if (fd >= 0 && fd != fd_)
            ::close(fd);
        if (shown)
            shown->WaitOver();
        return ok;
    };
    for (;;) {
        if (fd < 0) {
            switch (OpenLockObject(folder_, fd, lock_file, why_)) {
            case Opened::Lock: break;
            case Opened::GoOn: return done(true);
            case Opened::Refused: return done(false);
            }
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!lock_file.empty() && !StillThere(fd, lock_file)) {
                ::close(fd); // another lock file stands there now: that one
                fd = -1;
                continue;
            }
            fd_ = fd;
            held_for_others_.emplace();
            return done(true);
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        // flock fails for no other reason than that another holds the lock
        // or that the file system offers no such lock there (EINVAL, ENOLCK,
        // EBADF on a network file system that locks only files open for
        // writing): the save goes on as it would without one.
        if (error != EWOULDBLOCK)
            return done(true);
        const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited >= wait_) {
            why_ = SaveBusyText(folder_, wait_);
            return done(false);
        }
        if (!shown)
            shown = gWaitView.load();
        if (shown)
            shown->Waiting(SaveWaitText(folder_, wait_), waited, wait_);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20'000));
    }
}

bool MayReplace(const KnownFile& known, const std::string& path, SaveLock& lock)
{
    if (!known.ChangedOnDisk(path))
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

int AskUnlocked(SaveLock& lock, const std::string& text, const std::string& caption, AskButtons buttons)
{
    lock.Unlock();
    const int answer = CurrentMessageSink().Ask(text, caption, buttons);
    return lock.Relock() ? answer : DismissAnswer(buttons);
}

} // namespace tesmora::platform
