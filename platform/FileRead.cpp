/*
 * Opens a file without waiting on it and judges it through the open descriptor, so the file
 * checked is the very file read. ReadFileBytes and CheckReadableFile both start with
 * OpenFileForReading; the first then reads to the end and completes the stamp, the second closes
 * at once. Refusals are built by Refused as shown name, full-width colon and reason, the form
 * RefusalReason takes apart.
 */
#include "platform/FileRead.h"

#include "platform/CodePage.h"
#include "platform/Digest.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

TextResult Refused(const std::string& path, FileProblem problem, int err, const std::string& why)
{
    TextResult r{TextStatus::CannotRead, ShownName(path) + "：" + why};
    r.problem = problem;
    r.error = err;
    r.reason = why;
    return r;
}

std::string TooLargeText(uint64_t max_bytes)
{
    // The shift rounds down: a limit of 1536 bytes is worded as 1 KB.
    if (max_bytes >= (1u << 20))
        return "文件大于 " + std::to_string(max_bytes >> 20) + " MB";
    if (max_bytes >= (1u << 10))
        return "文件大于 " + std::to_string(max_bytes >> 10) + " KB";
    return "文件大于 " + std::to_string(max_bytes) + " 字节";
}

} // namespace

TextResult OpenFileForReading(const std::string& path, int& fd, uint64_t& size, uint64_t max_bytes)
{
    size = 0;
    // Not blocking: a FIFO must not hold the program before it is refused.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Kept at once, since building the message may overwrite errno.
        const int err = errno;
        return Refused(path, err == ENOENT ? FileProblem::Missing : FileProblem::CannotOpen, err, SystemErrorText(err));
    }
    const auto refuse = [&](FileProblem problem, int err, const std::string& why) {
        ::close(fd);
        // Tells the caller there is nothing left to close; CheckReadableFile closes whatever is
        // not negative.
        fd = -1;
        return Refused(path, problem, err, why);
    };
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return refuse(FileProblem::CannotOpen, errno, SystemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(FileProblem::NotRegular, 0, S_ISDIR(st.st_mode) ? "这是一个文件夹" : "不是一个普通的文件");
    // A file of exactly max_bytes still passes.
    if (static_cast<uint64_t>(st.st_size) > max_bytes)
        return refuse(FileProblem::TooLarge, 0, TooLargeText(max_bytes));
    size = static_cast<uint64_t>(st.st_size);
    return {};
}

TextResult ReadFileBytes(const std::string& path, std::string& bytes, uint64_t max_bytes)
{
    bytes.clear();
    int fd = -1;
    uint64_t size = 0;
    TextResult opened = OpenFileForReading(path, fd, size, max_bytes);
    if (!opened.ok())
        return opened;
    const auto refuse = [&](FileProblem problem, int err, const std::string& why) {
        ::close(fd);
        bytes.clear();
        bytes.shrink_to_fit();
        return Refused(path, problem, err, why);
    };
    // The file as it was before it was read: a change during the read counts
    // as a change for a window that remembers it.
    opened.stamp = StampOfOpenFile(fd);
    // The size only saves reallocations; the loop below reads until read returns 0, whatever fstat
    // reported.
    if (size > 0)
        bytes.reserve(static_cast<size_t>(size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refuse(FileProblem::CannotOpen, errno, SystemErrorText(errno));
        }
        if (n == 0)
            break;
        // Tested before the append, so bytes never holds more than max_bytes even when the file
        // grows after the size check.
        if (bytes.size() + static_cast<size_t>(n) > max_bytes) // it grew while it was read
            return refuse(FileProblem::TooLarge, 0, TooLargeText(max_bytes));
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // Digests the bytes actually read, while the other stamp fields date from before the read.
    opened.stamp.fingerprint = Fingerprint(bytes);
    return opened;
}

TextResult CheckReadableFile(const std::string& path, uint64_t max_bytes)
{
    int fd = -1;
    uint64_t size = 0;
    TextResult r = OpenFileForReading(path, fd, size, max_bytes);
    if (fd >= 0)
        ::close(fd);
    return r;
}

std::string RefusalReason(const std::string& path, const TextResult& r)
{
    if (!r.reason.empty())
        return r.reason;
    const std::string prefix = ShownName(path) + "：";
    // rfind from position 0 matches only at the start, so a detail without this prefix is returned
    // whole.
    return r.detail.rfind(prefix, 0) == 0 ? r.detail.substr(prefix.size()) : r.detail;
}

} // namespace tesmora::platform
