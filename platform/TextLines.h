// A text document of lines ("string list") as the suite's files store them:
// CR LF line ends, code page 936 on disk, UTF-8 in memory.
#pragma once

#include "platform/CodePage.h"
#include "platform/FileRead.h"
#include "platform/FileResult.h"
#include "platform/FileWrite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::platform {

// The parts of the messages that say where a text could not be read, in
// the programs' language: "第 12 行", "甲烷.mq3，第 12 行".
std::string LineText(size_t line);
std::string AtLine(const std::string& fileName, size_t line);
// A text as a message quotes it: at most 40 bytes, cut before a whole
// character, "…" when cut.
std::string ShortText(std::string_view text);

class TextLines {
public:
    std::vector<std::string> lines; // UTF-8, without line ends

    void Add(std::string line) { lines.push_back(std::move(line)); }

    // Whole text with CR LF after every line, converted to code page 936.
    // A character code page 936 cannot hold is CannotConvert naming the line;
    // it is never dropped or replaced.
    TextResult ToBytes(std::string& out) const;
    // Writes a temporary file beside the target and renames it over the
    // target, so a failed save never leaves a half-written file.
    TextResult Save(const std::string& path) const;
};

// Where lines end: at CR LF or a bare LF (a lone CR stays in its line), or at
// a lone CR too.
enum class LineEnds { CrLfOrLf, AnyCrOrLf };

// The one rule by which the suite's text files are split into lines. The line
// that starts at `start` ends at `end` (before its line end), and the next
// one starts at `next`. A last line needs no line end, and an empty piece
// after the last line end is no line: "" is no lines, "a\r\nb\r\n" and
// "a\r\nb" are "a" and "b", and "a\r\n\r\n" is "a" and "". Splitting
// before converting is safe: in code page 936 the bytes CR and LF never occur
// inside a double-byte character.
struct LineSpan {
    size_t end;
    size_t next;
};
LineSpan LineAt(std::string_view bytes, size_t start, LineEnds ends = LineEnds::CrLfOrLf);
// The number of lines the rule makes of the bytes.
size_t LineCount(std::string_view bytes, LineEnds ends = LineEnds::CrLfOrLf);

// The lines of a text in code page 936 taken one after the other, without
// holding them all: a plain ASCII line is a view into the bytes, any other is
// converted into one reused buffer (valid until the next line is taken).
// Lines end as LineAt ends them. A line that is not code page 936 is taken as
// an empty line, marked by LastLineBad() and counted in FirstBadLine(): check
// the bytes first, or ask after the lines were taken (and FirstBadLineLeft()
// for the rest).
class ByteLines {
public:
    // Whether every line of the bytes (split at CR LF or a bare LF) is code
    // page 936 text, without keeping any line: Ok, or CannotConvert naming
    // the first line that is not.
    static TextResult Check(const std::string& bytes);

    // The bytes must stay as they are while the lines are taken.
    explicit ByteLines(const std::string& bytes, LineEnds ends = LineEnds::CrLfOrLf);
    ~ByteLines();
    ByteLines(const ByteLines&) = delete;
    ByteLines& operator=(const ByteLines&) = delete;

    // The next line; false after the last one.
    bool Next(std::string_view& line);
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // Whether the line taken last was not code page 936 (and so was given as
    // an empty line).
    bool LastLineBad() const { return last_bad_; }
    // The number (from 1) of the first line taken that is not code page 936;
    // 0 while there is none.
    size_t FirstBadLine() const { return first_bad_; }
    // The same for the lines not taken yet, found without taking them.
    size_t FirstBadLineLeft() const;

private:
    const std::string& bytes_;
    LineEnds ends_;
    size_t pos_ = 0;
    size_t taken_ = 0;
    size_t first_bad_ = 0;
    bool last_bad_ = false;
    std::string converted_;
    void* converter_ = nullptr; // made when the first line needs it
};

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
