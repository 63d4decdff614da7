// Text documents of lines: code page 936 on disk, UTF-8 in memory, CR LF
// line ends.
#include "platform/TextLines.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cstring>

namespace tesmora::platform {

std::string LineText(size_t line) { return "第 " + std::to_string(line) + " 行"; }

std::string AtLine(const std::string& fileName, size_t line) { return ShownName(fileName) + "，" + LineText(line); }

std::string ShortText(std::string_view text)
{
    constexpr size_t kMax = 40;
    if (text.size() <= kMax)
        return std::string(text);
    size_t cut = kMax;
    // A UTF-8 continuation byte has the form 10xxxxxx, so the cut moves back until it stands on
    // the first byte of a character. With 14 Chinese characters of 3 bytes each (42 bytes),
    // text[40] lies inside the character that starts at 39; the cut ends at 39, leaving 13 whole
    // characters before the "…".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

TextResult TextLines::ToBytes(std::string& out) const
{
    out.clear();
    TextConverter conv(kDiskEncoding, "UTF-8");
    if (!conv.valid())
        return {TextStatus::CannotConvert, "系统缺少代码页 936（GBK）的转换表"};
    std::string converted;
    for (size_t i = 0; i < lines.size(); ++i) {
        // ASCII has the same bytes in both encodings, so such a line is copied without going
        // through the converter.
        if (IsAscii(lines[i].data(), lines[i].size())) {
            out += lines[i];
            out += "\r\n";
            continue;
        }
        if (!conv.Convert(lines[i], converted)) {
            // Drops the lines converted so far, so a caller that gets CannotConvert finds `out`
            // empty, not holding the start of a document.
            out.clear();
            return {TextStatus::CannotConvert,
                    LineText(i + 1) + "含有代码页 936（GBK）无法表示的字符"};
        }
        out += converted;
        out += "\r\n";
    }
    return {};
}

LineSpan LineAt(std::string_view bytes, size_t start, LineEnds ends)
{
    const char* data = bytes.data();
    const size_t size = bytes.size();
    if (ends == LineEnds::CrLfOrLf) {
        // `start` must not be greater than the size. When it equals the size, the search covers
        // zero bytes, finds nothing and gives {size, size}.
        const void* found = std::memchr(data + start, '\n', size - start);
        if (!found)
            return {size, size};
        const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - data);
        // For "a\r\nb" from 0, the LF is at 2, so the line ends at 1 and the next starts at 3. The
        // test lf > start keeps a text that begins with LF from reading the byte before the
        // buffer.
        return {lf > start && data[lf - 1] == '\r' ? lf - 1 : lf, lf + 1};
    }
    size_t end = start;
    while (end < size && data[end] != '\r' && data[end] != '\n')
        ++end;
    if (end == size)
        return {size, size};
    // CR LF counts as one line end: "a\r\nb" gives {1, 3}, while "a\rb" gives {1, 2}. The size
    // test comes before the look at the following byte, since a CR may be the last byte of the
    // text.
    return {end, end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1)};
}

size_t LineCount(std::string_view bytes, LineEnds ends)
{
    size_t n = 0;
    // `next` is greater than `start` while start is inside the bytes, so the loop ends.
    // "a\r\nb\r\n" has starts 0 and 3; the next one is 6, the size, so the count is 2.
    for (size_t start = 0; start < bytes.size(); start = LineAt(bytes, start, ends).next)
        ++n;
    return n;
}

namespace {

TextResult NotCodePage936(size_t lineNo)
{
    return {TextStatus::CannotConvert, LineText(lineNo) + "不是有效的代码页 936（GBK）文本"};
}

} // namespace

TextResult ByteLines::Check(const std::string& bytes)
{
    TextConverter conv("UTF-8", kDiskEncoding);
    if (!conv.valid())
        return {TextStatus::CannotConvert, "系统缺少代码页 936（GBK）的转换表"};
    // Only the lines that hold a byte above 0x7F can fail: find those, and
    // count the line ends on the way to tell their numbers.
    const char* data = bytes.data();
    size_t lineNo = 1, counted = 0, start = 0;
    std::string converted;
    while (start < bytes.size()) {
        // Skips ahead over ASCII, eight bytes at a time where possible, and stops at the first
        // byte of 0x80 or more. Lines passed over on the way are not converted.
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
        // Goes back to the beginning of the line, because the converter needs the line whole.
        // `start` is itself the beginning of a line, so this does not return to lines already
        // checked.
        while (lineStart > 0 && data[lineStart - 1] != '\n')
            --lineStart;
        const LineSpan line = LineAt(bytes, lineStart);
        if (!conv.Convert(data + lineStart, line.end - lineStart, converted))
            return NotCodePage936(lineNo);
        // Counts on from `high`, so no LF is counted twice. In "ab\nc" plus a Chinese character
        // and CR LF, the first count makes lineNo 2, the number to report; this one makes it 3 for
        // the line after.
        lineNo += static_cast<size_t>(std::count(data + counted, data + line.next, '\n'));
        counted = line.next;
        start = line.next;
    }
    return {};
}

ByteLines::ByteLines(const std::string& bytes, LineEnds ends) : bytes_(bytes), ends_(ends) {}

// The member is a void*, so the cast is needed for the converter's destructor to run. Deleting
// null, when no line needed converting, does nothing.
ByteLines::~ByteLines() { delete static_cast<TextConverter*>(converter_); }

bool ByteLines::Next(std::string_view& line)
{
    if (AtEnd())
        return false;
    const LineSpan span = LineAt(bytes_, pos_, ends_);
    const char* data = bytes_.data() + pos_;
    const size_t size = span.end - pos_;
    // Position and count move on before the conversion, so a line that fails still has its number
    // and the next call goes on behind it.
    pos_ = span.next;
    ++taken_;
    last_bad_ = false;
    if (IsAscii(data, size)) {
        line = std::string_view(data, size);
        return true;
    }
    if (!converter_)
        converter_ = new TextConverter("UTF-8", kDiskEncoding);
    if (!static_cast<TextConverter*>(converter_)->Convert(data, size, converted_)) {
        converted_.clear();
        last_bad_ = true;
        if (first_bad_ == 0)
            first_bad_ = taken_;
    }
    line = converted_;
    return true;
}

// Works on a local position and its own converter, so the lines still to be taken and the buffer
// behind the current line stay untouched. Numbering goes on from taken_: after 5 lines taken, a
// bad line right behind them is reported as 6.
size_t ByteLines::FirstBadLineLeft() const
{
    TextConverter conv("UTF-8", kDiskEncoding);
    std::string converted;
    size_t lineNo = taken_;
    for (size_t start = pos_; start < bytes_.size();) {
        const LineSpan line = LineAt(bytes_, start, ends_);
        ++lineNo;
        if (!IsAscii(bytes_.data() + start, line.end - start) &&
            !conv.Convert(bytes_.data() + start, line.end - start, converted))
            return lineNo;
        start = line.next;
    }
    return 0;
}


TextResult TextLines::Save(const std::string& path) const
{
    std::string bytes;
    // The text is converted in full before the file is touched, so a character that cannot be
    // converted leaves an existing file as it was.
    TextResult r = ToBytes(bytes);
    if (!r.ok()) {
        r.detail = ShownName(path) + "：" + r.detail;
        return r;
    }
    return WriteFileAtomically(path, bytes);
}
// Each constructor sets one of lines_ and stream_, and the other stays null; atEnd() and Next()
// choose by stream_. The lines are pointed to, not copied, so they must outlive the reader.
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
    // The line is already consumed when parsing fails. Fail() therefore names this line, and the
    // error it sets makes the following reads return false.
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
    // Copies the text, since the view may point into the stream's conversion buffer, which the
    // next line overwrites.
    out.assign(line);
    return true;
}

} // namespace tesmora::platform
