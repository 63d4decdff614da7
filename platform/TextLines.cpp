// Text documents of lines: code page 936 on disk, UTF-8 in memory, CR LF
// line ends, and saves that never leave a half-written file behind.
#include "platform/TextLines.h"

#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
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

// The same where a lone CR ends a line too.
void LineAtAnyEnd(const std::string& bytes, size_t start, size_t& end, size_t& next)
{
    const char* data = bytes.data();
    end = start;
    while (end < bytes.size() && data[end] != '\r' && data[end] != '\n')
        ++end;
    next = end;
    if (next < bytes.size())
        next += data[next] == '\r' && next + 1 < bytes.size() && data[next + 1] == '\n' ? 2 : 1;
}

void LineAt(const std::string& bytes, size_t start, size_t& end, size_t& next, LineEnds ends)
{
    if (ends == LineEnds::AnyCrOrLf)
        LineAtAnyEnd(bytes, start, end, next);
    else
        LineAt(bytes, start, end, next);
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

ByteLines::ByteLines(const std::string& bytes, LineEnds ends) : bytes_(bytes), ends_(ends) {}

ByteLines::~ByteLines() { delete static_cast<Converter*>(converter_); }

bool ByteLines::Next(std::string_view& line)
{
    if (AtEnd())
        return false;
    size_t end = 0, next = 0;
    LineAt(bytes_, pos_, end, next, ends_);
    const char* data = bytes_.data() + pos_;
    const size_t size = end - pos_;
    pos_ = next;
    ++taken_;
    if (IsAscii(data, size)) {
        line = std::string_view(data, size);
        return true;
    }
    if (!converter_)
        converter_ = new Converter("UTF-8", kDiskEncoding);
    if (!static_cast<Converter*>(converter_)->Convert(data, size, converted_)) {
        converted_.clear();
        if (first_bad_ == 0)
            first_bad_ = taken_;
    }
    line = converted_;
    return true;
}

size_t ByteLines::FirstBadLineLeft() const
{
    Converter conv("UTF-8", kDiskEncoding);
    std::string converted;
    size_t lineNo = taken_;
    for (size_t start = pos_; start < bytes_.size();) {
        size_t end = 0, next = 0;
        LineAt(bytes_, start, end, next, ends_);
        ++lineNo;
        if (!IsAscii(bytes_.data() + start, end - start) &&
            !conv.Convert(bytes_.data() + start, end - start, converted))
            return lineNo;
        start = next;
    }
    return 0;
}

namespace {

TextResult Refused(const std::string& path, FileProblem problem, int err, const std::string& why)
{
    TextResult r{TextStatus::CannotRead, path + "：" + why};
    r.problem = problem;
    r.error = err;
    r.reason = why;
    return r;
}

std::string TooLargeText(uint64_t max_bytes)
{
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
        const int err = errno;
        return Refused(path, err == ENOENT ? FileProblem::Missing : FileProblem::CannotOpen, err, ErrnoText(err));
    }
    const auto refuse = [&](FileProblem problem, int err, const std::string& why) {
        ::close(fd);
        fd = -1;
        return Refused(path, problem, err, why);
    };
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return refuse(FileProblem::CannotOpen, errno, ErrnoText(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(FileProblem::NotRegular, 0, S_ISDIR(st.st_mode) ? "这是一个文件夹" : "不是一个普通的文件");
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
    if (size > 0)
        bytes.reserve(static_cast<size_t>(size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refuse(FileProblem::CannotOpen, errno, ErrnoText(errno));
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<size_t>(n) > max_bytes) // it grew while it was read
            return refuse(FileProblem::TooLarge, 0, TooLargeText(max_bytes));
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return {};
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

namespace {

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
