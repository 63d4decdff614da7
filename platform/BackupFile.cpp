#include "platform/BackupFile.h"

#include "platform/FileWrite.h"
#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

TextResult CannotWriteBackup(const std::string& name, const std::string& what, int err, std::string& kept)
{
    kept = name;
    TextResult r{TextStatus::CannotWrite, {}};
    r.error = err;
    r.reason = what + (err ? "：" + SystemErrorText(err) : std::string());
    r.detail = name + "：" + r.reason;
    return r;
}

bool NameTaken(const std::string& name)
{
    struct stat st{};
    return ::lstat(name.c_str(), &st) == 0;
}

// Gives the complete temporary the name `name` unless something has it:
// 0, EEXIST when the name is taken, or the system's error.
int LinkWithoutReplacing(const std::string& temp, const std::string& name)
{
    if (::link(temp.c_str(), name.c_str()) == 0)
        return 0;
    const int err = errno;
    if (err == EEXIST)
        return EEXIST;
    // A file system without hard links (a USB stick's): a rename that
    // refuses to replace, where the system has one.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (NameTaken(name))
        return EEXIST;
    return ::rename(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::string BackupName(const std::string& path, int n)
{
    return n <= 1 ? path + ".bak" : path + "." + std::to_string(n) + ".bak";
}

TextResult WriteBackup(const std::string& path, const std::string& bytes, std::string& kept)
{
    kept.clear();
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    struct stat original{};
    const mode_t mode = ::stat(path.c_str(), &original) == 0 ? (original.st_mode & 0777)
                                                              : static_cast<mode_t>(UserFileMode());
    for (int n = 1; n <= kBackupNames; ++n) {
        const std::string name = BackupName(path, n);
        if (NameTaken(name))
            continue;
        // Written whole beside its name first, so that no half backup is
        // ever found under it.
        std::string temp = folder + "/." + std::filesystem::path(name).filename().string() + ".tmp-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return CannotWriteBackup(name, "无法建立文件", errno, kept);
        const char* failed = nullptr;
        if (::fchmod(fd, mode) != 0)
            failed = "无法设置权限";
        else if (!WriteAll(fd, bytes.data(), bytes.size()))
            failed = "无法写入";
        else if (::fsync(fd) != 0)
            failed = "无法写到磁盘上";
        int err = errno;
        if (::close(fd) != 0 && !failed) {
            failed = "无法写入";
            err = errno;
        }
        if (failed) {
            ::unlink(temp.c_str());
            return CannotWriteBackup(name, failed, err, kept);
        }
        err = LinkWithoutReplacing(temp, name);
        ::unlink(temp.c_str()); // gone already when it was renamed
        if (err == EEXIST)
            continue; // made by someone else just now: the next name
        if (err != 0)
            return CannotWriteBackup(name, "无法建立文件", err, kept);
        kept = name;
        return {};
    }
    return CannotWriteBackup(BackupName(path, kBackupNames), "备份文件太多，请删除一些旧的备份", 0, kept);
}

} // namespace tesmora::platform
