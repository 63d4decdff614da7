#include "platform/SaveLock.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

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

} // namespace

SaveLock::SaveLock(const std::string& path, std::chrono::milliseconds wait) : folder_(FolderOf(path)), wait_(wait)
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
    fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return true; // no lock to be had here: the save goes on without
    const auto deadline = std::chrono::steady_clock::now() + wait_;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_for_others_.emplace();
            return true;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            Unlock();
            // Another save kept it all the while; any other failure is a
            // file system without such locks.
            return error != EWOULDBLOCK;
        }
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
