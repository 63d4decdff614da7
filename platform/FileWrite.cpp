#include "platform/FileWrite.h"

#include "platform/CodePage.h"
#include "platform/Digest.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/SaveLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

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

// How following the links of a path to the file a save replaces went.
enum class Followed { Ok, Broken, Untrusted };

// A link may be followed when it lies outside a shared sticky folder (one
// anybody may write in, like /tmp), or was made by this user or by the
// folder's owner: in such a folder anyone may plant a link under a name a
// user is about to save, or under a folder on its way, to send the save into
// another file the user may write. The kernel refuses such links on the same
// terms where that is switched on; a save refuses them wherever it runs.
// `folder` is the folder the link lies in, with no link on its own path.
bool MayFollowLink(const std::string& folder, const struct stat& linkStat)
{
    const uid_t uid = ::geteuid();
    if (linkStat.st_uid == uid)
        return true;
    struct stat st{};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &st) != 0)
        return false;
    const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == st.st_uid;
}

// Follows every link on `path`, its folders' as well as its own name's, to
// the file a save must replace, judging each link where it lies; `target`
// is then the absolute path with no link on it (a name that is not there yet
// at its end, or at the first part that is missing, stays as written: the
// save then makes the file or fails there). Broken, with the reason in
// `err`, for a loop or a link that cannot be read.
Followed FollowLinks(const std::string& path, std::string& target, int& err)
{
    std::string resolved; // absolute, no link on it, no '/' at its end ("" is the root)
    if (path.empty() || path[0] != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) {
            err = errno;
            return Followed::Broken;
        }
        resolved = cwd;
        std::free(cwd);
        if (resolved == "/")
            resolved.clear();
    }
    std::string rest = path; // what is still to be walked
    int hops = 0;
    for (;;) {
        const size_t start = rest.find_first_not_of('/');
        if (start == std::string::npos)
            break;
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string part = rest.substr(start, end - start);
        rest.erase(0, end);
        if (part == ".")
            continue;
        if (part == "..") {
            resolved.resize(std::min(resolved.rfind('/'), resolved.size()));
            continue;
        }
        const std::string next = resolved + "/" + part;
        struct stat st{};
        if (::lstat(next.c_str(), &st) != 0) {
            resolved = next;
            if (rest.find_first_not_of('/') != std::string::npos)
                resolved += rest;
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = next;
            continue;
        }
        if (++hops > 40) {
            err = ELOOP;
            return Followed::Broken;
        }
        if (!MayFollowLink(resolved, st))
            return Followed::Untrusted;
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(next.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<size_t>(n) >= to.size()) {
            err = n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG;
            return Followed::Broken;
        }
        to.resize(static_cast<size_t>(n));
        if (to[0] == '/')
            resolved.clear();
        rest = to + rest; // `rest` is empty or begins with '/'
    }
    target = resolved.empty() ? "/" : resolved;
    return Followed::Ok;
}

// Follows the links of the folders of `path` only: `target` is then the
// absolute path of its own name, with no link on its folders, and `entry`
// the status of that name itself (all zero when there is none). A link there
// (which a save replaces) is judged where it lies as a link followed is.
Followed FollowFolderLinks(const std::string& path, std::string& target, struct stat& entry, int& err)
{
    std::string folder;
    if (const Followed f = FollowLinks(DirectoryOf(path), folder, err); f != Followed::Ok)
        return f;
    target = (folder == "/" ? "" : folder) + "/" + BaseNameOf(path);
    if (::lstat(target.c_str(), &entry) != 0)
        entry = {};
    return S_ISLNK(entry.st_mode) && !MayFollowLink(folder, entry) ? Followed::Untrusted : Followed::Ok;
}

// Whether this user may rename a new file onto the folder entry `entry` (its
// status, links not followed) in `folder`: in a sticky folder (like /tmp, or
// a class's shared folder of mode 1777) the system lets only the owner of
// the entry or of the folder do so, and root. A save finds this out before it
// writes anything, not from the rename: a save of several files then changes
// none, and nothing asks about a save that cannot be done.
bool MayReplaceEntry(const std::string& folder, const struct stat& entry)
{
    const uid_t uid = ::geteuid();
    if (uid == 0 || entry.st_uid == uid)
        return true;
    struct stat st{};
    return ::stat(folder.c_str(), &st) != 0 || !(st.st_mode & S_ISVTX) || st.st_uid == uid;
}

constexpr const char* kCannotReplaceText = "无法替换原来的文件";

// What a save puts between the file's name and the six letters and digits of
// its temporary: ".lesson.cem~tesmora-save~Ab3dE9". Nobody gives a file of
// their own such a name, so the clean-up of interrupted saves never takes a
// user's hidden file (".lesson.cem.backup", ".lesson.cem.Ab3dE9").
constexpr std::string_view kTemporaryMarker = "~tesmora-save~";
constexpr size_t kRandomChars = 6; // what mkstemp puts in place of XXXXXX

// The longest name a folder entry may have there.
size_t NameMax(const std::string& folder)
{
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : 255;
}

// The name of a temporary of the file `base` less its random characters:
// "." + base + the marker. A name too long to take them (a name of 235 bytes
// or more, about 78 Chinese characters) is cut, at a whole character, and a
// fingerprint of the whole name follows the cut, so that the temporaries of
// two long names that begin alike stay apart: ".<cut>~1a2b3c4d~tesmora-save~".
std::string TemporaryStem(const std::string& base, size_t nameMax)
{
    const std::string marker(kTemporaryMarker);
    if (1 + base.size() + marker.size() + kRandomChars <= nameMax)
        return "." + base + marker;
    uint32_t hash = 2166136261u; // FNV-1a
    for (const unsigned char c : base)
        hash = (hash ^ c) * 16777619u;
    char print[16];
    std::snprintf(print, sizeof print, "~%08x", hash);
    const size_t room = nameMax - 1 - std::strlen(print) - marker.size() - kRandomChars;
    size_t keep = std::min(room, base.size());
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep; // not inside a character of UTF-8
    return "." + base.substr(0, keep) + print + marker;
}

bool IsSaveTemporary(const std::string& stem, const char* name)
{
    const std::string_view n(name);
    if (n.size() != stem.size() + kRandomChars || n.substr(0, stem.size()) != stem)
        return false;
    for (const char c : n.substr(stem.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Whether this user may write the file. The kernel lets root write any file,
// and a save replaces a file by a rename that needs only the folder's
// permission; a file that is marked read-only is still never replaced, by
// root neither: for root, when its permission bits let nobody write it. For
// any other user the system judges, access lists included.
bool MayWrite(const std::string& target, const struct stat& st)
{
    if (::geteuid() == 0)
        return (st.st_mode & 0222) != 0;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0)
        return true;
    // A read-only disk or a program that is running: the save itself says so.
    return errno != EACCES && errno != EPERM;
}

// One file of a save: where it goes and what it holds.
struct SavePart {
    SavePart(const std::string& p, std::string_view b, unsigned m, LinkAtName l = LinkAtName::Follow)
        : path(p), bytes(b), mode(m), link(l)
    {
    }
    const std::string& path;
    std::string_view bytes;
    unsigned mode;
    LinkAtName link;
    std::string target;    // `path` with its links followed
    std::string temp;      // the temporary beside the target, once made
    bool replaces = false; // a file is there: `old` is its status
    bool keepsPermissions = false; // the file keeps its mode and access list
    struct stat old{};
    std::optional<OwnerChange> ownerChange; // the saver could not keep the owner or group
    FileStamp written; // the temporary, complete, before its rename
    std::optional<LeftName> leftName; // the temporary's name stayed on the file put in place
};

TextResult CannotWrite(const std::string& path, const std::string& what, int err = 0)
{
    TextResult r{TextStatus::CannotWrite, {}};
    r.error = err;
    r.reason = what + (err ? "：" + SystemErrorText(err) : std::string());
    r.detail = ShownName(path) + "：" + r.reason;
    return r;
}

// Finds what the save replaces and the mode the new file gets.
TextResult PrepareTarget(SavePart& part)
{
    const std::string& path = part.path;
    if (path.empty() || path.back() == '/')
        return CannotWrite(path, "不是文件名");
    int err = 0;
    struct stat entry{};
    switch (part.link == LinkAtName::Replace ? FollowFolderLinks(path, part.target, entry, err)
                                             : FollowLinks(path, part.target, err)) {
    case Followed::Ok: break;
    case Followed::Broken: return CannotWrite(path, "无法找到链接所指的文件", err);
    case Followed::Untrusted: return CannotWrite(path, kUntrustedLinkText);
    }
    if (BaseNameOf(part.target).size() > NameMax(DirectoryOf(part.target)))
        return CannotWrite(path, SystemErrorText(ENAMETOOLONG));
    if (S_ISLNK(entry.st_mode)) { // nothing of the link or its file is kept
        if (!MayReplaceEntry(DirectoryOf(part.target), entry))
            return CannotWrite(path, kCannotReplaceText, EPERM);
        if (part.mode == kUsualFileMode)
            part.mode = UserFileMode();
        return {};
    }
    struct stat& st = part.old;
    part.replaces = ::stat(part.target.c_str(), &st) == 0;
    if (part.replaces) {
        if (!S_ISREG(st.st_mode))
            return CannotWrite(path, S_ISDIR(st.st_mode) ? "这是一个文件夹" : "不是一个普通的文件");
        if (!MayWrite(part.target, st))
            return CannotWrite(path, kReadOnlyFileText);
        if (!MayReplaceEntry(DirectoryOf(part.target), st))
            return CannotWrite(path, kCannotReplaceText, EPERM);
        if (part.mode == kUsualFileMode) {
            part.mode = st.st_mode & 0777;
            part.keepsPermissions = true;
        }
    } else if (part.mode == kUsualFileMode) {
        part.mode = UserFileMode();
    }
    return {};
}

// Gives the new file the owner and group of the file it replaces, as far as
// the system lets this user (root may give it to anybody; another user may
// keep himself as its owner and give it a group of his own); what could not
// be kept goes into `ownerChange`.
void KeepOwnerAndGroup(int fd, SavePart& part)
{
    const struct stat& old = part.old;
    struct stat now{};
    if (::fstat(fd, &now) != 0)
        return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid)
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fstat(fd, &now) != 0)
            return;
    }
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        part.ownerChange = OwnerChange{part.path, old.st_uid, old.st_gid, now.st_uid, now.st_gid};
}

// Gives the new file the access list of the file it replaces (or none, when
// that had none and the folder would give it one), so that the users it
// names may still write it.
void KeepAccessList(int fd, const SavePart& part)
{
    constexpr const char* kAccessList = "system.posix_acl_access";
    std::string list(256, '\0');
    ssize_t n = ::getxattr(part.target.c_str(), kAccessList, list.data(), list.size());
    if (n < 0 && errno == ERANGE) {
        n = ::getxattr(part.target.c_str(), kAccessList, nullptr, 0);
        list.resize(n > 0 ? static_cast<size_t>(n) : 0);
        n = n > 0 ? ::getxattr(part.target.c_str(), kAccessList, list.data(), list.size()) : -1;
    }
    if (n >= 0)
        ::fsetxattr(fd, kAccessList, list.data(), static_cast<size_t>(n), 0);
    else if (errno == ENODATA)
        ::fremovexattr(fd, kAccessList);
}

// Why a save cannot make the new file beside the old one. A save never
// writes over the file itself, which a crash, a kill or a full disk would
// leave half-written: it needs a folder it may write in.
TextResult CannotMakeFile(const SavePart& part, int err)
{
    if (err == EACCES || err == EPERM)
        return CannotWrite(part.path, "文件所在的文件夹“" + ShownName(DirectoryOf(part.target)) + "”不能写入；要保存，这个文件夹必须能写入，或者另存到别的文件夹");
    return CannotWrite(part.path, "无法写入", err);
}

// Whether the save of `part` would be refused, found without writing:
// PrepareTarget, and the folder must take the new file.
TextResult CheckPart(SavePart& part)
{
    TextResult r = PrepareTarget(part);
    if (r.ok() && ::faccessat(AT_FDCWD, DirectoryOf(part.target).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        r = CannotMakeFile(part, errno);
    return r;
}

// Writes the part into a fresh temporary beside its target, flushed to disk.
TextResult WriteTemporary(SavePart& part)
{
    // The temporary lives in the target's folder so that the rename is
    // atomic (same file system); mkstemp picks a fresh, unguessable name.
    const std::string folder = DirectoryOf(part.target);
    std::string tmpl = folder + "/" + TemporaryStem(BaseNameOf(part.target), NameMax(folder)) + "XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return CannotMakeFile(part, errno);
    part.temp = tmpl;
    const char* failed = nullptr;
    if (!WriteAll(fd, part.bytes.data(), part.bytes.size())) {
        failed = "无法写入";
    } else {
        // Owner and group first: a change of owner takes away set-id bits.
        if (part.replaces)
            KeepOwnerAndGroup(fd, part);
        if (::fchmod(fd, static_cast<mode_t>(part.mode & 07777)) != 0)
            failed = "无法设置权限";
        else if (part.keepsPermissions)
            KeepAccessList(fd, part);
        if (!failed && ::fsync(fd) != 0)
            failed = "无法写到磁盘上";
        // What the window that saves remembers: this file as it is now, not
        // what the path leads to after the rename, which may be another save
        // that landed in between.
        if (!failed) {
            part.written = StampOfOpenFile(fd);
            part.written.fingerprint = Fingerprint(part.bytes);
        }
    }
    const int err = errno;
    if (::close(fd) != 0 && !failed)
        return CannotWrite(part.path, "无法写入", errno);
    return failed ? CannotWrite(part.path, failed, err) : TextResult{};
}

// A save under a SaveLock met a file changed since the lock looked at it.
TextResult MovedMeanwhile(const std::string& path)
{
    TextResult r = CannotWrite(path, "文件在保存的同时被别的程序改动了");
    r.status = TextStatus::Moved;
    return r;
}

// Gives the part's temporary a name where none was when its save looked
// (SaveLock::Placing::AsNew): 0, EEXIST where a file has it now, or why not.
int PlaceAsNew(SavePart& p)
{
    int left = 0;
    const int err = RenameWithoutReplacing(p.temp, p.target, &left);
    if (err == 0 && left != 0)
        p.leftName = LeftName{p.path, p.temp, left};
    if (err != ENOTSUP)
        return err;
    // A file system with neither: looked at once more right before.
    struct stat st{};
    if (::lstat(p.target.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(p.temp.c_str(), p.target.c_str()) == 0 ? 0 : errno;
}

// Writes every part to its temporary, then renames them all into place; on a
// failure no target is changed (unless a rename failed part-way, when the
// ones before it stand) and no temporary is left. A target a save of this
// thread looked at under its SaveLock is looked at again right before: one
// that changed since is not replaced (TextStatus::Moved), and one that was
// not there then is made only where no file has its name yet.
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
    std::vector<SaveLock::Placing> placing;
    for (const SavePart& p : parts) {
        placing.push_back(SaveLock::PlacingFor(p.path, p.target));
        if (placing.back() == SaveLock::Placing::Moved) {
            removeTemps();
            return MovedMeanwhile(p.path);
        }
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        SavePart& p = parts[k];
        const bool as_new = placing[k] == SaveLock::Placing::AsNew;
        const int err = as_new ? PlaceAsNew(p) : ::rename(p.temp.c_str(), p.target.c_str()) == 0 ? 0 : errno;
        if (err != 0) {
            removeTemps();
            return as_new && err == EEXIST ? MovedMeanwhile(p.path) : CannotWrite(p.path, kCannotReplaceText, err);
        }
        p.temp.clear();
        // The rename moved the file's change time, so that the stamp taken
        // before it would make the window's next check read the whole file.
        // Where the name still leads to the very file written, as it was
        // written, its change time now is the one to remember. Another save
        // that landed in between left another file there: then the stamp
        // stays the temporary's, and that save is seen.
        if (const FileStamp now = StampOf(p.target); now.SameFileAs(p.written))
            p.written.changed_ns = now.changed_ns;
    }
    TextResult done;
    if (!parts.empty())
        done.stamp = parts.back().written;
    for (const SavePart& p : parts) {
        if (p.ownerChange)
            done.owner_changes.push_back(*p.ownerChange);
        if (p.leftName)
            done.left_names.push_back(*p.leftName);
        // Make the rename itself durable; a failure here loses nothing.
        const int dirFd = ::open(DirectoryOf(p.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        RemoveStaleSaveTemporaries(p.target);
    }
    return done;
}


} // namespace

void RemoveStaleSaveTemporaries(const std::string& path)
{
    constexpr time_t kQuietSeconds = 60;
    std::string target;
    int err = 0;
    if (path.empty() || path.back() == '/' || FollowLinks(path, target, err) != Followed::Ok)
        return;
    const std::string folder = DirectoryOf(target);
    const std::string stem = TemporaryStem(BaseNameOf(target), NameMax(folder));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsSaveTemporary(stem, e->d_name))
            continue;
        struct stat st{};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtime > now - kQuietSeconds)
            continue;
        ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

namespace {

// A user's or group's name, or its number when it has none.
std::string UserName(unsigned uid)
{
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

std::string GroupName(unsigned gid)
{
    std::vector<char> buf(16384);
    group gr{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &gr, buf.data(), buf.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

} // namespace

std::optional<unsigned> TakenFrom(const std::string& path)
{
    if (::geteuid() == 0)
        return std::nullopt; // root gives the new file to its owner
    SavePart part{path, {}, kUsualFileMode};
    if (!CheckPart(part).ok() || !part.replaces || part.old.st_uid == ::geteuid())
        return std::nullopt;
    return static_cast<unsigned>(part.old.st_uid);
}

bool MayTakeFile(const std::string& path, bool& asked)
{
    asked = false;
    const std::optional<unsigned> owner = TakenFrom(path);
    if (!owner)
        return true;
    asked = true;
    return CurrentMessageSink().Ask(TakeFileQuestion(path, *owner), kTakeFileCaption, AskButtons::YesNo) ==
           Answer::Yes;
}

std::string TakeFileQuestion(const std::string& path, unsigned owner)
{
    const std::string who = "用户“" + UserName(owner) + "”";
    return "文件“" + ShownName(path) + "”属于" + who + "。保存后这个文件将属于您，" + who +
           "将不能再修改它，除非文件的权限也允许他写入。\n\n"
           "是：保存，这个文件从此属于您。\n"
           "否：不保存，文件仍属于" + who + "。";
}

std::string OwnerChangeText(const TextResult& saved, bool taking_asked)
{
    std::string text;
    for (const OwnerChange& c : saved.owner_changes) {
        // Taking the file was asked about before the save; a change of its
        // group was not, and is said.
        const bool owner_said = c.owner != c.new_owner && !taking_asked;
        if (!owner_said && c.group == c.new_group)
            continue;
        const std::string owner = "用户“" + UserName(c.owner) + "”", group = "组“" + GroupName(c.group) + "”";
        const std::string newOwner = "用户“" + UserName(c.new_owner) + "”",
                          newGroup = "组“" + GroupName(c.new_group) + "”";
        if (!text.empty())
            text += "\n\n";
        text += "已保存：" + ShownName(c.path) + "\n";
        if (owner_said && c.group != c.new_group)
            text += "这个文件原来属于" + owner + "和" + group + "，现在属于保存它的您（" + newOwner + "）和" + newGroup + "。";
        else if (owner_said)
            text += "这个文件原来属于" + owner + "，现在属于保存它的您（" + newOwner + "）；它的" + group + "没有变。";
        else
            text += "这个文件原来属于" + group + "，现在属于" + newGroup + "。";
    }
    for (const LeftName& l : saved.left_names) {
        if (!text.empty())
            text += "\n\n";
        text += "已保存：" + ShownName(l.path) + "\n保存时用的临时文件“" + ShownName(l.left) + "”没能删除（" +
                SystemErrorText(l.error) + "）。它和保存好的文件是同一个文件的两个名字，可以删除它。";
    }
    return text;
}

void SayOwnerChange(const TextResult& saved, bool taking_asked)
{
    if (const std::string text = OwnerChangeText(saved, taking_asked); !text.empty())
        CurrentMessageSink().Info(text, "");
}

TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode, LinkAtName link)
{
    std::vector<SavePart> parts{SavePart{path, bytes, mode, link}};
    return SaveParts(parts);
}

TextResult CheckSave(const std::string& path, LinkAtName link)
{
    SavePart part{path, {}, kUsualFileMode, link};
    return CheckPart(part);
}

TextResult WriteFilesTogether(const std::vector<FileToWrite>& files)
{
    std::vector<SavePart> parts;
    parts.reserve(files.size());
    for (const FileToWrite& f : files)
        parts.emplace_back(f.path, f.bytes, f.mode);
    return SaveParts(parts);
}

std::optional<std::string> SaveTarget(const std::string& path)
{
    std::string target;
    int err = 0;
    if (path.empty() || path.back() == '/' || FollowLinks(path, target, err) != Followed::Ok)
        return std::nullopt;
    return target;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to, int* left)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without such a rename (some network file systems): a
    // link, which fails where the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The file is in place under its name; where `from` cannot be
        // removed, it stays a second name of it, and the caller says so.
        if (::unlink(from.c_str()) != 0 && errno != ENOENT && left)
            *left = errno;
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    return errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS ? ENOTSUP : errno;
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

} // namespace tesmora::platform
