#include "platform/FileWrite.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

std::string ErrnoText(int err) { return SystemErrorText(err); }

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Follows the links that the last part of `path` names, to the file a save
// must replace; false (with the reason in `err`) for a loop or a link that
// cannot be read.
bool FollowLinks(const std::string& path, std::string& target, int& err)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<size_t>(n) >= to.size()) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        to.resize(static_cast<size_t>(n));
        target = !to.empty() && to[0] == '/' ? to : DirectoryOf(target) + "/" + to;
    }
    err = ELOOP;
    return false;
}

bool IsSaveTemporaryOf(const std::string& base, const char* name)
{
    // "." + base + "." + the six characters mkstemp puts in place of XXXXXX.
    const size_t n = std::strlen(name);
    if (n != base.size() + 8 || name[0] != '.' || base.compare(0, base.size(), name + 1, base.size()) != 0 ||
        name[base.size() + 1] != '.')
        return false;
    for (size_t i = base.size() + 2; i < n; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// One file of a save: where it goes and what it holds.
struct SavePart {
    const std::string& path;
    std::string_view bytes;
    unsigned mode;
    std::string target; // `path` with its links followed
    std::string temp;   // the temporary beside the target, once made
};

TextResult CannotWrite(const std::string& path, const std::string& what, int err = 0)
{
    return {TextStatus::CannotWrite, path + "：" + what + (err ? "：" + ErrnoText(err) : std::string())};
}

// Finds what the save replaces and the mode the new file gets.
TextResult PrepareTarget(SavePart& part)
{
    const std::string& path = part.path;
    if (path.empty() || path.back() == '/')
        return {TextStatus::CannotWrite, path + "：不是文件名"};
    int err = 0;
    if (!FollowLinks(path, part.target, err))
        return CannotWrite(path, "无法找到链接所指的文件", err);
    struct stat st{};
    if (::stat(part.target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return CannotWrite(path, S_ISDIR(st.st_mode) ? "这是一个文件夹" : "不是一个普通的文件");
        if (part.mode == kUsualFileMode)
            part.mode = st.st_mode & 0777;
    } else if (part.mode == kUsualFileMode) {
        part.mode = UserFileMode();
    }
    return {};
}

// Writes the part into a fresh temporary beside its target, flushed to disk.
TextResult WriteTemporary(SavePart& part)
{
    // The temporary lives in the target's folder so that the rename is
    // atomic (same file system); mkstemp picks a fresh, unguessable name.
    std::string tmpl = DirectoryOf(part.target) + "/." + BaseNameOf(part.target) + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return CannotWrite(part.path, "无法创建临时文件", errno);
    part.temp = tmpl;
    const char* failed = nullptr;
    if (::fchmod(fd, static_cast<mode_t>(part.mode & 07777)) != 0)
        failed = "无法设置权限";
    else if (!WriteAll(fd, part.bytes.data(), part.bytes.size()))
        failed = "无法写入";
    else if (::fsync(fd) != 0)
        failed = "无法写到磁盘上";
    const int err = errno;
    if (::close(fd) != 0 && !failed)
        return CannotWrite(part.path, "无法写入", errno);
    return failed ? CannotWrite(part.path, failed, err) : TextResult{};
}

// Writes every part to its temporary, then renames them all into place; on a
// failure no target is changed (unless a rename failed part-way, when the
// ones before it stand) and no temporary is left.
TextResult SaveParts(std::vector<SavePart>& parts)
{
    const auto removeTemps = [&parts] {
        for (SavePart& p : parts)
            if (!p.temp.empty()) {
                ::unlink(p.temp.c_str());
                p.temp.clear();
            }
    };
    for (SavePart& p : parts) {
        TextResult r = PrepareTarget(p);
        if (r.ok())
            r = WriteTemporary(p);
        if (!r.ok()) {
            removeTemps();
            return r;
        }
    }
    for (SavePart& p : parts) {
        if (::rename(p.temp.c_str(), p.target.c_str()) != 0) {
            const int err = errno;
            removeTemps();
            return CannotWrite(p.path, "无法替换原来的文件", err);
        }
        p.temp.clear();
    }
    for (const SavePart& p : parts) {
        // Make the rename itself durable; a failure here loses nothing.
        const int dirFd = ::open(DirectoryOf(p.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        RemoveStaleSaveTemporaries(p.target);
    }
    return {};
}


} // namespace

void RemoveStaleSaveTemporaries(const std::string& path)
{
    constexpr time_t kQuietSeconds = 60;
    std::string target;
    int err = 0;
    if (path.empty() || path.back() == '/' || !FollowLinks(path, target, err))
        return;
    const std::string folder = DirectoryOf(target), base = BaseNameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsSaveTemporaryOf(base, e->d_name))
            continue;
        struct stat st{};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtime > now - kQuietSeconds)
            continue;
        ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    std::vector<SavePart> parts{SavePart{path, bytes, mode, {}, {}}};
    return SaveParts(parts);
}

TextResult WriteFilesTogether(const std::vector<FileToWrite>& files)
{
    std::vector<SavePart> parts;
    parts.reserve(files.size());
    for (const FileToWrite& f : files)
        parts.push_back(SavePart{f.path, f.bytes, f.mode, {}, {}});
    return SaveParts(parts);
}

} // namespace tesmora::platform
