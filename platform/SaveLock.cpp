#include "platform/SaveLock.h"

#include "platform/CodePage.h"
#include "platform/FileResult.h"
#include "platform/Paths.h"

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

// The extended attribute that holds a file's access list, beside its
// permission bits. Anyone who may pass through its folder may read it.
constexpr const char* kAccessList = "system.posix_acl_access";

// Whether everyone who may make files in the folder (write in it and pass
// through it) may also list it, as its permission bits `mode` say. A folder
// with an access list is not judged by its bits: the list may let a user
// write in it who may not list it.
bool WritersMayList(const std::string& folder, mode_t mode)
{
    if (::getxattr(folder.c_str(), kAccessList, nullptr, 0) >= 0)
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

// The mode of a lock file: readable by everybody (each saver opens it to
// lock it), written by nobody.
constexpr mode_t kLockFileMode = 0444;

// Whether what stands under the name `name` (its lstat `st`) is a lock file
// as MakeLockFile makes them: a plain file of the lock file's mode, with no
// other link and no access list (which could keep some users out). Anything
// else (a link, a folder, a FIFO, a device, a file of another mode, one
// linked elsewhere too) another user may have put there: it is no lock
// file. Every saver judges alike, from what he may see without opening it,
// whoever he is (root too: a file of mode 0000 is no lock file, though root
// could open it).
bool IsLockFile(const std::string& name, const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & 07777) == kLockFileMode && st.st_nlink == 1 &&
           ::lgetxattr(name.c_str(), kAccessList, nullptr, 0) < 0;
}

// Gives the new lock file open as `fd` the lock file's mode, and no access
// list (one the folder's default list gave it). 0, or why not.
int MakeLockMode(int fd)
{
    ::fremovexattr(fd, kAccessList); // none, or none to be had there: as well
    return ::fchmod(fd, kLockFileMode) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Makes the lock file `lock` whole: a temporary beside it, of the lock
// file's mode, is given its name only where no file has that name yet (so
// that a lock file another save holds is never replaced), by a rename that
// refuses to replace, else by a link (which shows two links for a moment,
// when another save would pass the lock file over); on a file system with
// neither it is made under the name, where none has it, and its mode set at
// once. 0 (also where another save made it meanwhile), or why it could not
// be made.
int MakeLockFile(const std::string& lock)
{
    std::string temp = lock + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = MakeLockMode(fd);
    ::close(fd);
    bool renamed = false;
    if (error == 0) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, lock.c_str(), RENAME_NOREPLACE) == 0)
            renamed = true;
        else if (errno != EINVAL && errno != ENOSYS)
            error = errno == EEXIST ? 0 : errno;
        else if (::link(temp.c_str(), lock.c_str()) != 0 && errno != EEXIST)
            error = errno;
    }
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
        const int made = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
        error = made >= 0 || errno == EEXIST ? 0 : errno;
        if (made >= 0) {
            MakeLockMode(made);
            ::close(made);
        }
    }
    if (!renamed)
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
    Passed,  // the name has something else: the next one
    GoOn,    // no lock to be had, and the save goes on without
    Refused, // no lock to be had: the save must not go on (`why`)
};

// How often a name is looked at again when what stands there changes
// between the look and the open, before it is passed over.
constexpr int kLockFileLooks = 4;

// Opens the lock file of the folder under the name `name`, made when
// nothing has that name: Lock, or Passed where something else stands there.
Opened OpenLockFile(const std::string& folder, const std::string& name, int& fd, std::string& why)
{
    const std::string lock = folder + "/" + name;
    for (int look = 0; look < kLockFileLooks; ++look) {
        struct stat seen{};
        if (::lstat(lock.c_str(), &seen) != 0) {
            if (const int error = errno; error != ENOENT) {
                if (SaveFailsAnyway(error))
                    return Opened::GoOn;
                why = NoLockText(folder, "锁文件“" + name + "”：" + SystemErrorText(error));
                return Opened::Refused;
            }
            if (const int failed = MakeLockFile(lock); failed != 0) {
                if (SaveFailsAnyway(failed))
                    return Opened::GoOn;
                why = NoLockText(folder, "不能建立锁文件“" + name + "”：" + SystemErrorText(failed));
                return Opened::Refused;
            }
            continue; // made (by this save or another): looked at again
        }
        if (!IsLockFile(lock, seen))
            return Opened::Passed;
        // Opened only where it is what was judged; a FIFO or device put
        // there meanwhile does not hold the open up.
        fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ELOOP || error == ENXIO)
                continue; // changed since the look
            if (error == EACCES || error == EPERM)
                return Opened::Passed; // something the look cannot see keeps this user out
            why = NoLockText(folder, "锁文件“" + name + "”：" + SystemErrorText(error));
            return Opened::Refused;
        }
        struct stat opened{};
        if (::fstat(fd, &opened) == 0 && SameFile(opened, seen) && IsLockFile(lock, opened))
            return Opened::Lock;
        ::close(fd);
        fd = -1;
    }
    return Opened::Passed; // it keeps changing
}

// Every name of the folder's lock file has something else (another user
// put it there): the user's saves into the folder take turns on a lock file
// of his own, in his private folder, named for the folder. Saves of other
// users do not wait for them then, but no save is stopped.
Opened OpenOwnLock(const struct stat& folder, int& fd, std::string& lock_file)
{
    const std::string dir = PrivateTempDir();
    if (dir.empty())
        return Opened::GoOn;
    const std::string name =
        dir + "save-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) + ".lock";
    fd = ::open(name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Opened::GoOn;
    lock_file = name;
    return Opened::Lock;
}

// Opens what the lock of the folder holds (see SaveLock.h): the folder, or
// its lock file, made when missing (`lock_file` then names it, and
// `shared` says whether it is the folder's rather than the user's own).
Opened OpenLockObject(const std::string& folder, int& fd, std::string& lock_file, bool& shared, std::string& why)
{
    lock_file.clear();
    shared = false;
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
    for (int n = 1; n <= kSaveLockNames; ++n) {
        const std::string name = SaveLockFileName(n);
        const Opened opened = OpenLockFile(folder, name, fd, why);
        if (opened == Opened::Passed)
            continue;
        if (opened == Opened::Lock) {
            lock_file = folder + "/" + name;
            shared = true;
        }
        return opened;
    }
    return OpenOwnLock(st, fd, lock_file);
}

// Whether the lock file held through `fd` is still the one of that name
// (nobody removed or replaced it meanwhile), and, for the folder's lock
// file, still one (nobody changed its mode).
bool StillThere(int fd, const std::string& lock_file, bool shared)
{
    struct stat held{}, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(lock_file.c_str(), &named) == 0 && SameFile(held, named) &&
           (!shared || IsLockFile(lock_file, named));
}

} // namespace

std::string SaveLockFileName(int n)
{
    return n <= 1 ? std::string(kSaveLockFileName) : ".~tesmora-save." + std::to_string(n) + ".lock";
}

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
    bool shared = false; // lock_file is the folder's
    int changes = 0;     // times the lock file changed once locked
    auto done = [&](bool ok) {
        if (fd >= 0 && fd != fd_)
            ::close(fd);
        if (shown)
            shown->WaitOver();
        return ok;
    };
    for (;;) {
        if (fd < 0) {
            switch (OpenLockObject(folder_, fd, lock_file, shared, why_)) {
            case Opened::Lock: break;
            case Opened::Passed: // not given back
            case Opened::GoOn: return done(true);
            case Opened::Refused: return done(false);
            }
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (lock_file.empty() || StillThere(fd, lock_file, shared)) {
                fd_ = fd;
                held_for_others_.emplace();
                return done(true);
            }
            // Another lock file stands there now, or none: looked for again
            // at once, and, where it keeps changing, within the wait.
            ::close(fd);
            fd = -1;
            if (++changes < kLockFileLooks)
                continue;
        } else {
            const int error = errno;
            if (error == EINTR)
                continue;
            // flock fails for no other reason than that another holds the
            // lock or that the file system offers no such lock there
            // (EINVAL, ENOLCK, EBADF on a network file system that locks only
            // files open for writing): the save goes on as it would without
            // one.
            if (error != EWOULDBLOCK)
                return done(true);
        }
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
