#include "lab/app/ExportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tesmora::lab {

namespace {

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

platform::TextResult write_files_together(const std::vector<ExportFile>& files)
{
    std::vector<std::string> temps;
    auto fail = [&](const std::string& path, const std::string& what, int err) {
        for (const std::string& t : temps)
            ::unlink(t.c_str());
        return platform::TextResult{platform::TextStatus::CannotWrite,
                                    path + ": " + what + (err ? std::string(": ") + std::strerror(err) : "")};
    };
    for (const ExportFile& f : files) {
        if (f.path.empty() || f.path.back() == '/')
            return fail(f.path, "not a file name", 0);
        std::string tmpl = folder_of(f.path) + "/." + base_of(f.path) + ".XXXXXX";
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(f.path, "cannot create a temporary file", errno);
        temps.push_back(tmpl);
        const bool written = ::fchmod(fd, static_cast<mode_t>(f.mode & 07777)) == 0 && write_all(fd, f.bytes) &&
                             ::fsync(fd) == 0;
        const int err = errno;
        if (::close(fd) != 0 || !written)
            return fail(f.path, "cannot write", written ? errno : err);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].c_str(), files[i].path.c_str()) != 0) {
            const int err = errno;
            temps.erase(temps.begin(), temps.begin() + static_cast<std::ptrdiff_t>(i));
            return fail(files[i].path, "cannot replace the file", err);
        }
    }
    return {};
}

bool path_exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace tesmora::lab
