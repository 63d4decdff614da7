#include "platform/FileStamp.h"

#include "platform/CodePage.h"
#include "platform/Digest.h"
#include "platform/FileRead.h"

#include <sys/stat.h>

namespace tesmora::platform {

namespace {

int64_t Nanoseconds(const struct timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileStamp StampOfStatus(const struct stat& st)
{
    FileStamp s;
    s.exists = true;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.modified_ns = Nanoseconds(st.st_mtim);
    s.changed_ns = Nanoseconds(st.st_ctim);
    return s;
}

} // namespace

FileStamp StampOf(const std::string& path)
{
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return StampOfStatus(st);
}

FileStamp StampOfOpenFile(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return {};
    return StampOfStatus(st);
}

void KnownFile::Remember(const std::string& path, const FileStamp& stamp)
{
    path_ = path;
    stamp_ = stamp;
}

bool KnownFile::ChangedOnDisk(const std::string& path) const
{
    if (path.empty() || path != path_)
        return false;
    const FileStamp now = StampOf(path);
    if (!now.exists)
        return false;
    if (!stamp_.exists)
        return true; // made since
    if (!now.SameFileAs(stamp_))
        return true;
    if (now.changed_ns == stamp_.changed_ns || !stamp_.fingerprint)
        return false;
    // Only the change time moved: a chmod, a chown or a rename, or bytes
    // written in place with the modification time put back. The bytes tell
    // (a file whose bytes were never read is judged by the rest alone).
    std::string bytes;
    return !ReadFileBytes(path, bytes).ok() || Fingerprint(bytes) != *stamp_.fingerprint;
}

KnownFile ChosenFile(const std::string& path)
{
    KnownFile chosen;
    chosen.Remember(path, StampOf(path));
    return chosen;
}

std::string ChangedOnDiskQuestion(const std::string& path)
{
    return "文件“" + ShownName(path) +
           "”在这个窗口读入或上次保存之后，已被另一个窗口或程序保存过。\n\n"
           "是：用这个窗口的内容替换它，那里保存的修改会丢失。\n"
           "否：不保存，保留那里保存的修改。";
}

} // namespace tesmora::platform
