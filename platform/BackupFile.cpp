#include "platform/BackupFile.h"

#include "platform/CodePage.h"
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
    r.detail = ShownName(name) + "：" + r.reason;
    return r;
}

bool NameTaken(const std::string& name)
{
    struct stat st{};
    return ::lstat(name.c_str(), &st) == 0;
}

// Writes the whole backup into `fd` and closes it: nullptr, or what failed
// (with errno telling why).
const char* WriteAndClose(int fd, mode_t mode, const std::string& bytes)
{
    const char* failed = nullptr;
    if (::fchmod(fd, mode) != 0)
        failed = "无法设置权限";
    else if (!WriteAll(fd, bytes.data(), bytes.size()))
        failed = "无法写入";
    else if (::fsync(fd) != 0)
        failed = "无法写到磁盘上";
    const int err = errno;
    if (::close(fd) != 0 && !failed)
        return "无法写入";
    errno = err;
    return failed;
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
        if (const char* failed = WriteAndClose(fd, mode, bytes)) {
            const int err = errno;
            ::unlink(temp.c_str());
            return CannotWriteBackup(name, failed, err, kept);
        }
        int left = 0;
        int err = RenameWithoutReplacing(temp, name, &left);
        // Gone already when it has the name, unless its removal failed then:
        // tried once more, and where it stays, said.
        if (::unlink(temp.c_str()) == 0 || errno == ENOENT)
            left = 0;
        else if (left != 0)
            left = errno;
        if (err == ENOTSUP) {
            // Neither works there (some network file systems): the backup is
            // made under its name by a create that fails when a file has the
            // name, and written there; one that fails half-way goes again.
            const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (out < 0) {
                err = errno;
            } else if (const char* failed = WriteAndClose(out, mode, bytes)) {
                err = errno;
                ::unlink(name.c_str());
                return CannotWriteBackup(name, failed, err, kept);
            } else {
                err = 0;
            }
        }
        if (err == EEXIST)
            continue; // made by someone else just now: the next name
        if (err != 0)
            return CannotWriteBackup(name, "无法建立文件", err, kept);
        kept = name;
        TextResult done;
        if (left != 0)
            done.left_names.push_back({name, temp, left});
        return done;
    }
    // Every name is taken: none of them is the backup that failed.
    TextResult r = CannotWriteBackup({}, {}, 0, kept);
    const std::string name = target.filename().string();
    r.reason = "备份文件“" + ShownName(BackupName(name, 1)) + "”到“" + ShownName(BackupName(name, kBackupNames)) +
               "”都已经存在，请删除一些旧的备份";
    r.detail = ShownName(path) + "：" + r.reason;
    return r;
}

} // namespace tesmora::platform
