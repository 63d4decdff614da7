// Program directory and the private temporary folder.
#include "platform/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

std::string ExecutablePath()
{
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string ProgramDir()
{
    std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return "./"; // no /proc: paths stay relative to the working folder
    return exe.substr(0, slash + 1);
}

namespace {

// A folder we may keep private files in: a real directory (not a symlink),
// owned by us, and closed to everybody else.
bool IsPrivateDir(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// A parent in which our own folder cannot be swapped by others: ours and
// not writable by group or others, or a sticky folder such as /tmp.
bool IsUsableParent(const std::string& path)
{
    struct stat st {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid == ::geteuid() && (st.st_mode & 022) == 0)
        return true;
    return (st.st_mode & S_ISVTX) != 0;
}

// Creates path with mode 0700, or accepts an existing one only when it is
// private. Never loosens or takes over a folder someone else prepared.
bool MakePrivateDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The umask may have cleared bits but never adds any; make it exact.
        ::chmod(path.c_str(), 0700);
        return IsPrivateDir(path);
    }
    return errno == EEXIST && IsPrivateDir(path);
}

std::string TrimSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::mutex gTempMutex;

// The fresh private folders this process made where no folder its user's
// programs share could be had (one for each temporary folder it was asked
// for, the latest last); removed with what is in them when the program ends,
// by the process that made them, not by a child forked from it.
struct FreshFolders {
    struct Made {
        std::string path;
        pid_t maker;
    };
    std::vector<Made> made;
    ~FreshFolders()
    {
        std::error_code ec;
        for (const Made& m : made)
            if (m.maker == ::getpid())
                std::filesystem::remove_all(m.path, ec);
    }
};
FreshFolders gFresh;

// The user's own cache folder ($XDG_CACHE_HOME, else ~/.cache, made where
// missing), where nobody else may put anything; empty when there is none
// to be had.
std::string UserCacheDir()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/')
        return IsUsableParent(TrimSlash(xdg)) ? TrimSlash(xdg) : std::string();
    const char* home = std::getenv("HOME");
    if (!home || *home != '/' || !IsUsableParent(TrimSlash(home)))
        return {};
    const std::string cache = TrimSlash(home) + "/.cache";
    ::mkdir(cache.c_str(), 0700); // or there already
    return IsUsableParent(cache) ? cache : std::string();
}

} // namespace

std::string PrivateTempDir()
{
    std::lock_guard<std::mutex> lock(gTempMutex);

    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        std::string base = TrimSlash(runtime);
        if (IsUsableParent(base)) {
            std::string dir = base + "/tesmora";
            if (MakePrivateDir(dir))
                return dir + "/";
        }
    }

    std::string tmpBase = "/tmp";
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir == '/' && IsUsableParent(TrimSlash(tmpdir)))
        tmpBase = TrimSlash(tmpdir);
    if (!IsUsableParent(tmpBase))
        return {};

    std::string dir = tmpBase + "/tesmora-" + std::to_string(::geteuid());
    if (MakePrivateDir(dir))
        return dir + "/";

    // The per-user name exists but is not ours or not private (another user
    // may have put something there): the user's own cache folder instead,
    // which all his programs share as well, and nothing is left in the
    // temporary folder.
    const std::string cache = UserCacheDir();
    if (!cache.empty() && MakePrivateDir(cache + "/tesmora"))
        return cache + "/tesmora/";

    // No cache folder to be had either (one others may write in, as a umask
    // of 002 leaves it, or no home of the user's own): a fresh folder of this
    // process in the temporary folder, which mkdtemp makes of mode 0700
    // under a name nobody had; in a sticky folder only its maker may rename
    // or remove it there.
    const std::string stem = dir + "-";
    for (auto it = gFresh.made.rbegin(); it != gFresh.made.rend(); ++it)
        if (it->maker == ::getpid() && it->path.size() == stem.size() + 6 && it->path.rfind(stem, 0) == 0 &&
            IsPrivateDir(it->path))
            return it->path + "/";
    std::string fresh = stem + "XXXXXX";
    if (::mkdtemp(fresh.data()) == nullptr)
        return {};
    gFresh.made.push_back({fresh, ::getpid()});
    return fresh + "/";
}

unsigned ProcessUmask()
{
    // Read without changing it where the kernel reports it; otherwise read by
    // setting it and putting it back at once.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<unsigned>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

unsigned UserFileMode() { return 0666u & ~ProcessUmask(); }

} // namespace tesmora::platform
