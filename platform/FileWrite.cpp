#include "platform/FileWrite.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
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

// How following the links of a name to the file a save replaces went.
enum class Followed { Ok, Broken, Untrusted };

// A link may be followed when it lies outside a shared sticky folder (one
// anybody may write in, like /tmp), or was made by this user or by the
// folder's owner: in such a folder anyone may plant a link under the name a
// user is about to save, to send the save into another file the user may
// write. The kernel refuses such links on the same terms where that is
// switched on; a save refuses them wherever it runs.
bool MayFollowLink(const std::string& link, const struct stat& linkStat)
{
    const uid_t uid = ::geteuid();
    if (linkStat.st_uid == uid)
        return true;
    struct stat folder{};
    if (::stat(DirectoryOf(link).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == folder.st_uid;
}

// Follows the links that the last part of `path` names, to the file a save
// must replace, checking every link on the way; Broken (with the reason in
// `err`) for a loop or a link that cannot be read.
Followed FollowLinks(const std::string& path, std::string& target, int& err)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return Followed::Ok;
        if (!MayFollowLink(target, st))
            return Followed::Untrusted;
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
        if (n < 0 || static_cast<size_t>(n) >= to.size()) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return Followed::Broken;
        }
        to.resize(static_cast<size_t>(n));
        target = !to.empty() && to[0] == '/' ? to : DirectoryOf(target) + "/" + to;
    }
    err = ELOOP;
    return Followed::Broken;
}

// What a save puts between the file's name and the six letters and digits of
// its temporary: ".lesson.cem~tesmora-save~Ab3dE9". Nobody gives a file of
// their own such a name, so the clean-up of interrupted saves never takes a
// user's hidden file (".lesson.cem.backup", ".lesson.cem.Ab3dE9").
constexpr std::string_view kTemporaryMarker = "~tesmora-save~";

bool IsSaveTemporaryOf(const std::string& base, const char* name)
{
    // "." + base + marker + the six characters mkstemp puts in place of XXXXXX.
    const std::string_view n(name);
    const size_t stem = 1 + base.size() + kTemporaryMarker.size();
    if (n.size() != stem + 6 || n[0] != '.' || n.substr(1, base.size()) != base ||
        n.substr(1 + base.size(), kTemporaryMarker.size()) != kTemporaryMarker)
        return false;
    for (const char c : n.substr(stem))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool InGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// Whether the file's permission bits let this user write it. The kernel lets
// root write any file, and a save replaces a file by a rename that needs only
// the folder's permission; a file that is marked read-only for this user is
// still never replaced, by root neither (for root: when nobody may write it).
bool WriteBitsAllow(const struct stat& st)
{
    const uid_t uid = ::geteuid();
    if (uid == 0)
        return (st.st_mode & 0222) != 0;
    if (uid == st.st_uid)
        return (st.st_mode & S_IWUSR) != 0;
    if (InGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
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
    TextResult r{TextStatus::CannotWrite, {}};
    r.error = err;
    r.reason = what + (err ? "：" + ErrnoText(err) : std::string());
    r.detail = path + "：" + r.reason;
    return r;
}

// Finds what the save replaces and the mode the new file gets.
TextResult PrepareTarget(SavePart& part)
{
    const std::string& path = part.path;
    if (path.empty() || path.back() == '/')
        return CannotWrite(path, "不是文件名");
    int err = 0;
    switch (FollowLinks(path, part.target, err)) {
    case Followed::Ok: break;
    case Followed::Broken: return CannotWrite(path, "无法找到链接所指的文件", err);
    case Followed::Untrusted: return CannotWrite(path, kUntrustedLinkText);
    }
    struct stat st{};
    if (::stat(part.target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return CannotWrite(path, S_ISDIR(st.st_mode) ? "这是一个文件夹" : "不是一个普通的文件");
        if (!WriteBitsAllow(st))
            return CannotWrite(path, kReadOnlyFileText);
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
    std::string tmpl =
        DirectoryOf(part.target) + "/." + BaseNameOf(part.target) + std::string(kTemporaryMarker) + "XXXXXX";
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
    if (path.empty() || path.back() == '/' || FollowLinks(path, target, err) != Followed::Ok)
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
