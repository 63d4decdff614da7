// A text document of lines ("string list") as the suite's files store them:
// CR LF line ends, code page 936 on disk, UTF-8 in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::platform {

enum class TextStatus { Ok, CannotRead, CannotWrite, CannotConvert };

// The parts of the messages that say where and why a file could not be read
// or written, in the programs' language: "第 12 行", "甲烷.mq3，第 12 行",
// and what a system error number means ("文件或文件夹不存在").
std::string LineText(size_t line);
std::string AtLine(const std::string& fileName, size_t line);
std::string SystemErrorText(int error);
// A text as a message quotes it: at most 40 bytes, cut before a whole
// character, "…" when cut.
std::string ShortText(std::string_view text);

// Why a file could not be read (None when it was, or when the fault was in
// its text rather than in the file).
enum class FileProblem { None, Missing, CannotOpen, NotRegular, TooLarge };

struct TextResult {
    TextStatus status = TextStatus::Ok;
    std::string detail; // file name and what went wrong, for the caller's message
    FileProblem problem = FileProblem::None;
    int error = 0; // the system's error number behind Missing or CannotOpen
    bool ok() const { return status == TextStatus::Ok; }
};

// The most any file of the programs may hold before it is refused unread.
inline constexpr uint64_t kMaxFileBytes = 64ull << 20;

// Converts between UTF-8 and code page 936 (GBK). False when a character
// cannot be represented / the bytes are not valid in the source encoding.
bool Utf8ToCp936(const std::string& utf8, std::string& out);
bool Cp936ToUtf8(const std::string& cp936, std::string& out);
// UTF-8 to code page 936 where each character code page 936 cannot hold is
// written as the text `replace` gives for its code point. False (with `out`
// empty) only when `utf8` is not valid UTF-8.
bool Utf8ToCp936Replacing(std::string_view utf8, std::string& out,
                          const std::function<std::string(char32_t)>& replace);

class TextLines {
public:
    std::vector<std::string> lines; // UTF-8, without line ends

    void Add(std::string line) { lines.push_back(std::move(line)); }

    // Whole text with CR LF after every line, converted to code page 936.
    // A character code page 936 cannot hold is CannotConvert naming the line;
    // it is never dropped or replaced.
    TextResult ToBytes(std::string& out) const;
    // Splits code-page-936 bytes at CR LF or bare LF and converts to UTF-8.
    // A last line without a line end is still a line; a lone CR stays in its
    // line. "" gives no lines, "a\r\nb\r\n" and "a\r\nb" give "a", "b", and
    // "a\r\n\r\n" gives "a", "". Bytes that are not valid code page 936
    // are an error naming the line (and `out` is left empty).
    static TextResult FromBytes(const std::string& bytes, TextLines& out);

    // Reads a file (through ReadFileBytes); accepts CR LF and bare LF.
    static TextResult Load(const std::string& path, TextLines& out, uint64_t max_bytes = kMaxFileBytes);
    // Writes a temporary file beside the target and renames it over the
    // target, so a failed save never leaves a half-written file.
    TextResult Save(const std::string& path) const;
};

// Reads a whole file as it is. Every file the programs read comes through
// here: only a regular file is read, after following links (a FIFO, a device
// or a folder is refused without waiting on it), and only when it holds at
// most `max_bytes`, so that no file in its place can hold a window or fill
// the memory. Otherwise CannotRead naming the file, with `problem` (and for
// Missing and CannotOpen the system's `error`) saying why; `bytes` is then
// empty.
TextResult ReadFileBytes(const std::string& path, std::string& bytes, uint64_t max_bytes = kMaxFileBytes);
// The same checks without reading: Ok when ReadFileBytes would read the
// file, else its refusal. For a file that another reader opens after this
// (the database engine, the desktop's browser), which must not meet a FIFO
// or a device in its place.
TextResult CheckReadableFile(const std::string& path, uint64_t max_bytes = kMaxFileBytes);
// Why a file was refused, without its name ("这是一个文件夹", "文件大于
// 16 MB", the system's reason ...): the part of `detail` after the path.
std::string RefusalReason(const std::string& path, const TextResult& r);

// Writes bytes to path through a temporary file in the same folder and a
// rename; on failure the old file is untouched and the temporary removed.
// The data is flushed to disk before the rename. The new file gets `mode`.
TextResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// The lines of a text in code page 936 taken one after the other, without
// holding them all: a plain ASCII line is a view into the bytes, any other is
// converted into one reused buffer (valid until the next line is taken).
// Lines end as FromBytes ends them. Check the bytes first: a text that
// FromBytes refuses must not be read this way.
class ByteLines {
public:
    // What FromBytes says of the bytes, without keeping any line: Ok, or the
    // same error naming the same line.
    static TextResult Check(const std::string& bytes);

    // The bytes must stay as they are while the lines are taken.
    explicit ByteLines(const std::string& bytes);
    ~ByteLines();
    ByteLines(const ByteLines&) = delete;
    ByteLines& operator=(const ByteLines&) = delete;

    // The next line; false after the last one.
    bool Next(std::string_view& line);
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
    std::string converted_;
    void* converter_ = nullptr; // made when the first line needs it
};

// Several files that belong together (an export's data file and its page):
// each is written to a temporary file beside its target first, and only when
// all of them are complete are they renamed into place. A failure to write
// leaves every target as it was and removes the temporaries.
struct FileToWrite {
    std::string path;
    std::string bytes;
    unsigned mode = 0644;
};
TextResult WriteFilesTogether(const std::vector<FileToWrite>& files);

// Walks a running line index and converts lines. The first failure sticks:
// later reads return false too, and error() names the file and line (1-based).
// A missing line, or a line that is not a whole number in range (ReadInt) or
// a number (ReadFloat/ReadDouble, see ParseReal), is a failure, and the
// output argument is left as it was.
class LineReader {
public:
    LineReader(const std::vector<std::string>& lines, std::string fileName);
    // Takes the lines one by one from `lines` (checked with ByteLines::Check).
    LineReader(ByteLines& lines, std::string fileName);

    bool ReadInt(int32_t& out);
    bool ReadFloat(float& out);
    bool ReadDouble(double& out);
    bool ReadString(std::string& out);

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    size_t position() const { return pos_; } // index of the next line
    bool atEnd() const { return stream_ ? stream_->AtEnd() : pos_ >= lines_->size(); }

private:
    bool Next(std::string_view& line);
    void Fail(const std::string& what);

    const std::vector<std::string>* lines_ = nullptr;
    ByteLines* stream_ = nullptr;
    std::string fileName_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace tesmora::platform
