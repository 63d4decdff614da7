// Text documents of lines: code page 936 on disk, UTF-8 in memory, CR LF
// line ends, and saves that never leave a half-written file behind.
#include "platform/TextLines.h"

#include "platform/NumberText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

// One iconv conversion direction, reused across the lines of a document.
// No //TRANSLIT or //IGNORE: a character that cannot be represented, and
// bytes that are not valid in the source encoding, are errors.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    bool Convert(const std::string& in, std::string& out)
    {
        out.clear();
        if (!valid())
            return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // initial shift state
        if (in.empty())
            return true;
        std::string buf(in.size() * 2 + 16, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        while (srcLeft > 0) {
            char* dst = buf.data() + used;
            size_t dstLeft = buf.size() - used;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = buf.size() - dstLeft;
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    buf.resize(buf.size() * 2);
                    continue;
                }
                return false; // EILSEQ (bad or unrepresentable) or EINVAL (cut short)
            }
        }
        // Flush any pending shift sequence (none for GBK, but cheap to do).
        for (;;) {
            char* dst = buf.data() + used;
            size_t dstLeft = buf.size() - used;
            size_t r = iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
            used = buf.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno != E2BIG)
                return false;
            buf.resize(buf.size() * 2);
        }
        buf.resize(used);
        out = std::move(buf);
        return true;
    }

private:
    iconv_t cd_;
};

constexpr const char* kDiskEncoding = "CP936";

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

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

} // namespace

bool Utf8ToCp936(const std::string& utf8, std::string& out)
{
    Converter conv(kDiskEncoding, "UTF-8");
    return conv.Convert(utf8, out);
}

bool Cp936ToUtf8(const std::string& cp936, std::string& out)
{
    Converter conv("UTF-8", kDiskEncoding);
    return conv.Convert(cp936, out);
}

TextResult TextLines::ToBytes(std::string& out) const
{
    out.clear();
    Converter conv(kDiskEncoding, "UTF-8");
    if (!conv.valid())
        return {TextStatus::CannotConvert, "no converter for code page 936"};
    std::string converted;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!conv.Convert(lines[i], converted)) {
            out.clear();
            return {TextStatus::CannotConvert,
                    "line " + std::to_string(i + 1) + " holds a character that code page 936 cannot represent"};
        }
        out += converted;
        out += "\r\n";
    }
    return {};
}

// Line ends are CR LF or a bare LF; a CR not followed by LF stays part of
// the line. The last line needs no line end. So "a\r\nb\r\n" and "a\r\nb"
// are both two lines, "a\r\n\r\n" is "a" and an empty line, and an empty
// input is no lines at all. Splitting before converting is safe: in code
// page 936 the bytes CR and LF never occur inside a double-byte character.
TextResult TextLines::FromBytes(const std::string& bytes, TextLines& out)
{
    out.lines.clear();
    Converter conv("UTF-8", kDiskEncoding);
    if (!conv.valid())
        return {TextStatus::CannotConvert, "no converter for code page 936"};
    size_t start = 0;
    std::string raw;
    std::string converted;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        size_t end = lf == std::string::npos ? bytes.size() : lf;
        size_t next = lf == std::string::npos ? bytes.size() : lf + 1;
        if (lf != std::string::npos && end > start && bytes[end - 1] == '\r')
            --end;
        raw.assign(bytes, start, end - start);
        if (!conv.Convert(raw, converted)) {
            const size_t lineNo = out.lines.size() + 1;
            out.lines.clear();
            return {TextStatus::CannotConvert,
                    "line " + std::to_string(lineNo) + " is not valid code page 936 text"};
        }
        out.lines.push_back(std::move(converted));
        converted.clear();
        start = next;
    }
    return {};
}

TextResult TextLines::Load(const std::string& path, TextLines& out)
{
    out.lines.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {TextStatus::CannotRead, path + ": " + ErrnoText(errno)};
    std::string bytes;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return {TextStatus::CannotRead, path + ": " + ErrnoText(err)};
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    TextResult r = FromBytes(bytes, out);
    if (!r.ok())
        r.detail = path + ": " + r.detail;
    return r;
}

TextResult TextLines::Save(const std::string& path) const
{
    std::string bytes;
    TextResult r = ToBytes(bytes);
    if (!r.ok()) {
        r.detail = path + ": " + r.detail;
        return r;
    }
    return WriteFileAtomically(path, bytes);
}

TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    if (path.empty() || path.back() == '/')
        return {TextStatus::CannotWrite, path + ": not a file name"};

    // The temporary lives in the target's folder so that the rename is
    // atomic (same file system); mkstemp picks a fresh, unguessable name.
    std::string tmpl = DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return {TextStatus::CannotWrite, path + ": cannot create a temporary file: " + ErrnoText(errno)};

    auto fail = [&](const std::string& what, int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmpl.c_str());
        return TextResult{TextStatus::CannotWrite, path + ": " + what + ": " + ErrnoText(err)};
    };

    if (::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0)
        return fail("cannot set permissions", errno);
    if (!WriteAll(fd, bytes.data(), bytes.size()))
        return fail("cannot write", errno);
    if (::fsync(fd) != 0)
        return fail("cannot flush to disk", errno);
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0)
        return fail("cannot write", errno);
    if (::rename(tmpl.c_str(), path.c_str()) != 0)
        return fail("cannot replace the file", errno);

    // Make the rename itself durable; a failure here loses nothing.
    int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

LineReader::LineReader(const std::vector<std::string>& lines, std::string fileName)
    : lines_(lines), fileName_(std::move(fileName))
{
}

const std::string* LineReader::Next()
{
    if (failed())
        return nullptr;
    if (pos_ >= lines_.size()) {
        error_ = fileName_ + ", line " + std::to_string(pos_ + 1) + ": missing (the file ends early)";
        return nullptr;
    }
    return &lines_[pos_++];
}

void LineReader::Fail(const std::string& what)
{
    if (failed())
        return;
    // Called after Next() has consumed the offending line, so pos_ is its
    // 1-based number.
    error_ = fileName_ + ", line " + std::to_string(pos_) + ": " + what;
}

namespace {
std::string Quoted(const std::string& s)
{
    constexpr size_t kMax = 40;
    return "\"" + (s.size() > kMax ? s.substr(0, kMax) + "..." : s) + "\"";
}
} // namespace

bool LineReader::ReadInt(int32_t& out)
{
    const std::string* line = Next();
    if (!line)
        return false;
    std::optional<int32_t> v = ParseInt(*line);
    if (!v) {
        Fail(Quoted(*line) + " is not an integer");
        return false;
    }
    out = *v;
    return true;
}

bool LineReader::ReadFloat(float& out)
{
    const std::string* line = Next();
    if (!line)
        return false;
    std::optional<float> v = ParseFloat(*line);
    if (!v) {
        Fail(Quoted(*line) + " is not a number");
        return false;
    }
    out = *v;
    return true;
}

bool LineReader::ReadDouble(double& out)
{
    const std::string* line = Next();
    if (!line)
        return false;
    std::optional<double> v = ParseReal(*line);
    if (!v) {
        Fail(Quoted(*line) + " is not a number");
        return false;
    }
    out = *v;
    return true;
}

bool LineReader::ReadString(std::string& out)
{
    const std::string* line = Next();
    if (!line)
        return false;
    out = *line;
    return true;
}

} // namespace tesmora::platform
