// Text documents of lines: code page 936 on disk, UTF-8 in memory, CR LF
// line ends, and saves that never leave a half-written file behind.
#include "platform/TextLines.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::platform {

namespace {

// The length of the well-formed UTF-8 sequence at `p` (at most `n` bytes)
// and its code point; 0 when the bytes there are no such sequence.
size_t DecodeUtf8(const unsigned char* p, size_t n, char32_t& cp)
{
    if (n == 0)
        return 0;
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char c = p[i];
        if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF))
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return len;
}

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
        if (&in == &out) {
            const std::string copy = in;
            return Convert(copy.data(), copy.size(), out);
        }
        return Convert(in.data(), in.size(), out);
    }

    // Converts `size` bytes at `in` into `out`, whose storage is reused:
    // a caller that converts line after line into one string allocates
    // only when a line needs more room than any before. From UTF-8, with
    // `replace`, a character the target cannot hold is written as the text
    // `replace` gives for it instead of failing the conversion.
    bool Convert(const char* in, size_t size, std::string& out,
                 const std::function<std::string(char32_t)>* replace = nullptr)
    {
        out.clear();
        if (!valid())
            return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // initial shift state
        if (size == 0)
            return true;
        std::string& buf = out;
        buf.resize(std::max(buf.capacity(), size * 2 + 16));
        char* src = const_cast<char*>(in);
        size_t srcLeft = size;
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
                char32_t cp = 0;
                const size_t len =
                    replace && errno == EILSEQ ? DecodeUtf8(reinterpret_cast<const unsigned char*>(src), srcLeft, cp) : 0;
                if (len == 0) {
                    out.clear();
                    return false; // EILSEQ (bad or unrepresentable) or EINVAL (cut short)
                }
                const std::string text = (*replace)(cp);
                if (buf.size() - used < text.size())
                    buf.resize(buf.size() * 2 + text.size());
                buf.replace(used, text.size(), text);
                used += text.size();
                src += len;
                srcLeft -= len;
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
            if (errno != E2BIG) {
                out.clear();
                return false;
            }
            buf.resize(buf.size() * 2);
        }
        buf.resize(used);
        return true;
    }

private:
    iconv_t cd_;
};

constexpr const char* kDiskEncoding = "CP936";

// True when no byte of the range has its high bit set: plain ASCII, which
// reads the same in code page 936 and in UTF-8.
bool IsAscii(const char* p, size_t n)
{
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < n; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ull) == 0;
}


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

} // namespace

std::string LineText(size_t line) { return "第 " + std::to_string(line) + " 行"; }

std::string AtLine(const std::string& fileName, size_t line) { return fileName + "，" + LineText(line); }

std::string SystemErrorText(int error)
{
    switch (error) {
    case ENOENT: return "文件或文件夹不存在";
    case EACCES:
    case EPERM: return "没有访问权限";
    case EISDIR: return "这是一个文件夹";
    case ENOTDIR: return "路径中有一项不是文件夹";
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "超出了磁盘配额";
    case EROFS: return "磁盘是只读的";
    case ENAMETOOLONG: return "文件名太长";
    case EEXIST: return "文件已经存在";
    case ENOTEMPTY: return "文件夹不是空的";
    case EBUSY:
    case ETXTBSY: return "文件正在使用中";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EIO: return "读写设备时出错";
    case EFBIG: return "文件太大";
    case EINVAL: return "无效的参数";
    case ELOOP: return "符号链接太多，可能是一个循环的链接";
    default: return "系统错误 " + std::to_string(error) + "（" + std::strerror(error) + "）";
    }
}

std::string ShortText(std::string_view text)
{
    constexpr size_t kMax = 40;
    if (text.size() <= kMax)
        return std::string(text);
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

bool Utf8ToCp936(const std::string& utf8, std::string& out)
{
    Converter conv(kDiskEncoding, "UTF-8");
    return conv.Convert(utf8, out);
}

bool Utf8ToCp936Replacing(std::string_view utf8, std::string& out,
                          const std::function<std::string(char32_t)>& replace)
{
    Converter conv(kDiskEncoding, "UTF-8");
    return conv.Convert(utf8.data(), utf8.size(), out, &replace);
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
        return {TextStatus::CannotConvert, "系统缺少代码页 936（GBK）的转换表"};
    std::string converted;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsAscii(lines[i].data(), lines[i].size())) {
            out += lines[i];
            out += "\r\n";
            continue;
        }
        if (!conv.Convert(lines[i], converted)) {
            out.clear();
            return {TextStatus::CannotConvert,
                    LineText(i + 1) + "含有代码页 936（GBK）无法表示的字符"};
        }
        out += converted;
        out += "\r\n";
    }
    return {};
}

namespace {

// The end of the line that starts at `start` (before its CR LF or LF) and
// where the next one starts. Line ends are CR LF or a bare LF; a CR not
// followed by LF stays part of the line. The last line needs no line end.
// So "a\r\nb\r\n" and "a\r\nb" are both two lines, "a\r\n\r\n" is "a"
// and an empty line, and an empty input is no lines at all. Splitting
// before converting is safe: in code page 936 the bytes CR and LF never
// occur inside a double-byte character.
void LineAt(const std::string& bytes, size_t start, size_t& end, size_t& next)
{
    const char* data = bytes.data();
    const void* found = std::memchr(data + start, '\n', bytes.size() - start);
    const size_t lf = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : std::string::npos;
    end = lf == std::string::npos ? bytes.size() : lf;
    next = lf == std::string::npos ? bytes.size() : lf + 1;
    if (lf != std::string::npos && end > start && data[end - 1] == '\r')
        --end;
}

TextResult NotCodePage936(size_t lineNo)
{
    return {TextStatus::CannotConvert, LineText(lineNo) + "不是有效的代码页 936（GBK）文本"};
}

} // namespace

// A plain ASCII line is taken as it is; only the others go through iconv.
TextResult TextLines::FromBytes(const std::string& bytes, TextLines& out)
{
    out.lines.clear();
    Converter conv("UTF-8", kDiskEncoding);
    if (!conv.valid())
        return {TextStatus::CannotConvert, "系统缺少代码页 936（GBK）的转换表"};
    out.lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    const char* data = bytes.data();
    size_t start = 0;
    std::string converted;
    while (start < bytes.size()) {
        size_t end = 0, next = 0;
        LineAt(bytes, start, end, next);
        if (IsAscii(data + start, end - start)) {
            out.lines.emplace_back(data + start, end - start);
        } else if (conv.Convert(data + start, end - start, converted)) {
            out.lines.emplace_back(converted);
        } else {
            const size_t lineNo = out.lines.size() + 1;
            out.lines.clear();
            return NotCodePage936(lineNo);
        }
        start = next;
    }
    return {};
}

TextResult ByteLines::Check(const std::string& bytes)
{
    Converter conv("UTF-8", kDiskEncoding);
    if (!conv.valid())
        return {TextStatus::CannotConvert, "系统缺少代码页 936（GBK）的转换表"};
    // Only the lines that hold a byte above 0x7F can fail: find those, and
    // count the line ends on the way to tell their numbers.
    const char* data = bytes.data();
    size_t lineNo = 1, counted = 0, start = 0;
    std::string converted;
    while (start < bytes.size()) {
        size_t high = start;
        while (high < bytes.size() && static_cast<unsigned char>(data[high]) < 0x80) {
            if (high + 8 <= bytes.size() && IsAscii(data + high, 8))
                high += 8;
            else if (static_cast<unsigned char>(data[high]) < 0x80)
                ++high;
        }
        if (high >= bytes.size())
            break;
        // The line that holds it begins after the last line end before it.
        lineNo += static_cast<size_t>(std::count(data + counted, data + high, '\n'));
        counted = high;
        size_t lineStart = high;
        while (lineStart > 0 && data[lineStart - 1] != '\n')
            --lineStart;
        size_t end = 0, next = 0;
        LineAt(bytes, lineStart, end, next);
        if (!conv.Convert(data + lineStart, end - lineStart, converted))
            return NotCodePage936(lineNo);
        lineNo += static_cast<size_t>(std::count(data + counted, data + next, '\n'));
        counted = next;
        start = next;
    }
    return {};
}

ByteLines::ByteLines(const std::string& bytes) : bytes_(bytes) {}

ByteLines::~ByteLines() { delete static_cast<Converter*>(converter_); }

bool ByteLines::Next(std::string_view& line)
{
    if (AtEnd())
        return false;
    size_t end = 0, next = 0;
    LineAt(bytes_, pos_, end, next);
    const char* data = bytes_.data() + pos_;
    const size_t size = end - pos_;
    pos_ = next;
    if (IsAscii(data, size)) {
        line = std::string_view(data, size);
        return true;
    }
    if (!converter_)
        converter_ = new Converter("UTF-8", kDiskEncoding);
    if (!static_cast<Converter*>(converter_)->Convert(data, size, converted_))
        converted_.clear(); // Check refuses such text before it is read
    line = converted_;
    return true;
}

namespace {

TextResult Refusal(const std::string& path, FileProblem problem, int err, const std::string& why)
{
    TextResult r{TextStatus::CannotRead, path + "：" + why};
    r.problem = problem;
    r.error = err;
    return r;
}

std::string TooLargeText(uint64_t max_bytes) { return "文件大于 " + std::to_string(max_bytes >> 20) + " MB"; }

// Opens `path` for reading without waiting, and only a regular file of at
// most `max_bytes`: the open descriptor and its size, or -1 with `refused`
// saying why.
int OpenRegularFile(const std::string& path, uint64_t max_bytes, TextResult& refused, uint64_t& size)
{
    // Not blocking: a FIFO must not hold the program before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        refused = Refusal(path, err == ENOENT ? FileProblem::Missing : FileProblem::CannotOpen, err, ErrnoText(err));
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        refused = Refusal(path, FileProblem::CannotOpen, err, ErrnoText(err));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refused = Refusal(path, FileProblem::NotRegular, 0, S_ISDIR(st.st_mode) ? "这是一个文件夹" : "不是一个普通的文件");
        return -1;
    }
    if (static_cast<uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        refused = Refusal(path, FileProblem::TooLarge, 0, TooLargeText(max_bytes));
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

} // namespace

TextResult ReadFileBytes(const std::string& path, std::string& bytes, uint64_t max_bytes)
{
    bytes.clear();
    const auto refuse = [&](TextResult r) {
        bytes.clear();
        bytes.shrink_to_fit();
        return r;
    };
    TextResult refused;
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, max_bytes, refused, size);
    if (fd < 0)
        return refuse(refused);
    if (size > 0)
        bytes.reserve(static_cast<size_t>(size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return refuse(Refusal(path, FileProblem::CannotOpen, err, ErrnoText(err)));
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<size_t>(n) > max_bytes) { // it grew while it was read
            ::close(fd);
            return refuse(Refusal(path, FileProblem::TooLarge, 0, TooLargeText(max_bytes)));
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return {};
}

TextResult CheckReadableFile(const std::string& path, uint64_t max_bytes)
{
    TextResult refused;
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, max_bytes, refused, size);
    if (fd < 0)
        return refused;
    ::close(fd);
    return {};
}

std::string RefusalReason(const std::string& path, const TextResult& r)
{
    const std::string prefix = path + "：";
    return r.detail.rfind(prefix, 0) == 0 ? r.detail.substr(prefix.size()) : r.detail;
}

TextResult TextLines::Load(const std::string& path, TextLines& out, uint64_t max_bytes)
{
    out.lines.clear();
    std::string bytes;
    TextResult r = ReadFileBytes(path, bytes, max_bytes);
    if (!r.ok())
        return r;
    r = FromBytes(bytes, out);
    if (!r.ok())
        r.detail = path + "：" + r.detail;
    return r;
}

TextResult TextLines::Save(const std::string& path) const
{
    std::string bytes;
    TextResult r = ToBytes(bytes);
    if (!r.ok()) {
        r.detail = path + "：" + r.detail;
        return r;
    }
    return WriteFileAtomically(path, bytes);
}

TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    if (path.empty() || path.back() == '/')
        return {TextStatus::CannotWrite, path + "：不是文件名"};

    // The temporary lives in the target's folder so that the rename is
    // atomic (same file system); mkstemp picks a fresh, unguessable name.
    std::string tmpl = DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return {TextStatus::CannotWrite, path + "：无法创建临时文件：" + ErrnoText(errno)};

    auto fail = [&](const std::string& what, int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(tmpl.c_str());
        return TextResult{TextStatus::CannotWrite, path + "：" + what + "：" + ErrnoText(err)};
    };

    if (::fchmod(fd, static_cast<mode_t>(mode & 07777)) != 0)
        return fail("无法设置权限", errno);
    if (!WriteAll(fd, bytes.data(), bytes.size()))
        return fail("无法写入", errno);
    if (::fsync(fd) != 0)
        return fail("无法写到磁盘上", errno);
    int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0)
        return fail("无法写入", errno);
    if (::rename(tmpl.c_str(), path.c_str()) != 0)
        return fail("无法替换原来的文件", errno);

    // Make the rename itself durable; a failure here loses nothing.
    int dirFd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

TextResult WriteFilesTogether(const std::vector<FileToWrite>& files)
{
    std::vector<std::string> temps;
    auto fail = [&](const std::string& path, const std::string& what, int err) {
        for (const std::string& t : temps)
            ::unlink(t.c_str());
        return TextResult{TextStatus::CannotWrite, path + ": " + what + (err ? ": " + ErrnoText(err) : "")};
    };
    for (const FileToWrite& f : files) {
        if (f.path.empty() || f.path.back() == '/')
            return fail(f.path, "not a file name", 0);
        std::string tmpl = DirectoryOf(f.path) + "/." + BaseNameOf(f.path) + ".XXXXXX";
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(f.path, "cannot create a temporary file", errno);
        temps.push_back(tmpl);
        const bool written = ::fchmod(fd, static_cast<mode_t>(f.mode & 07777)) == 0 &&
                             WriteAll(fd, f.bytes.data(), f.bytes.size()) && ::fsync(fd) == 0;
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

LineReader::LineReader(const std::vector<std::string>& lines, std::string fileName)
    : lines_(&lines), fileName_(std::move(fileName))
{
}

LineReader::LineReader(ByteLines& lines, std::string fileName) : stream_(&lines), fileName_(std::move(fileName)) {}

bool LineReader::Next(std::string_view& line)
{
    if (failed())
        return false;
    if (atEnd()) {
        error_ = AtLine(fileName_, pos_ + 1) + "：缺少这一行（文件提前结束了）";
        return false;
    }
    ++pos_;
    if (stream_)
        return stream_->Next(line);
    line = (*lines_)[pos_ - 1];
    return true;
}

void LineReader::Fail(const std::string& what)
{
    if (failed())
        return;
    // Called after Next() has consumed the offending line, so pos_ is its
    // 1-based number.
    error_ = AtLine(fileName_, pos_) + "：" + what;
}

namespace {
std::string Quoted(std::string_view s) { return "“" + ShortText(s) + "”"; }
} // namespace

bool LineReader::ReadInt(int32_t& out)
{
    std::string_view line;
    if (!Next(line))
        return false;
    std::optional<int32_t> v = ParseInt(line);
    if (!v) {
        Fail(Quoted(line) + "不是整数");
        return false;
    }
    out = *v;
    return true;
}

bool LineReader::ReadFloat(float& out)
{
    std::string_view line;
    if (!Next(line))
        return false;
    std::optional<float> v = ParseFloat(line);
    if (!v) {
        Fail(Quoted(line) + "不是数字");
        return false;
    }
    out = *v;
    return true;
}

bool LineReader::ReadDouble(double& out)
{
    std::string_view line;
    if (!Next(line))
        return false;
    std::optional<double> v = ParseReal(line);
    if (!v) {
        Fail(Quoted(line) + "不是数字");
        return false;
    }
    out = *v;
    return true;
}

bool LineReader::ReadString(std::string& out)
{
    std::string_view line;
    if (!Next(line))
        return false;
    out.assign(line);
    return true;
}

} // namespace tesmora::platform
