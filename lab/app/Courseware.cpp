/*
 * Exports an experiment as a pair of files: a binary data file and an HTML page whose script gives
 * an embedded object the name of that data file. write_courseware checks the typed sizes and the
 * document length, builds both files in memory and passes them to a single write call. The page
 * names the data file without its folder, and courseware_page_path puts the page in that same
 * folder. Text enters the page through HTML or script escaping, except the width and height, which
 * go in raw and depend on the size checks having passed.
 */
#include "lab/app/Courseware.h"
#include "platform/CodePage.h"

#include <utility>

#include "lab/app/ExperimentDocument.h"
#include "platform/HtmlText.h"
#include "platform/LittleEndian.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

namespace {

// Only s is folded to lower case, and only its ASCII letters, so a suffix containing a capital can
// never match.
bool ends_with_no_case(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size())
        return false;
    s.remove_prefix(s.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// An empty result means the text is accepted. Signs, blanks and decimal points are refused as not
// an integer, while leading zeros pass.
std::string size_error(std::string_view text, int max, const char* range_message)
{
    if (text.empty())
        return kMsgNotAnInteger;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return kMsgNotAnInteger;
        // Accumulation stops once the value exceeds max, so a long run of digits cannot overflow,
        // yet the loop still examines the remaining characters. With a max of 2000, "200199" stops
        // at 2001 and gets the range message, while "200199x" is reported as not an integer.
        if (v <= max)
            v = v * 10 + (c - '0');
    }
    return v < kCoursewareSizeMin || v > max ? range_message : "";
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string courseware_intro(const std::vector<std::string>& lines)
{
    std::string s;
    // Lines are joined with no separator, so a blank between two words split across lines has to
    // be in the text itself.
    for (const std::string& l : lines)
        s += l;
    return s;
}

std::string courseware_width_error(std::string_view text)
{
    return size_error(text, kCoursewareWidthMax, kMsgCoursewareWidth);
}

std::string courseware_height_error(std::string_view text)
{
    return size_error(text, kCoursewareHeightMax, kMsgCoursewareHeight);
}

// Makes text fit for a quoted script string inside an HTML page. UTF-8 bytes from 0x80 up pass
// through unchanged, apart from the two line separators handled below.
std::string script_string_escape(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '"' || c == '\'') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
            // A \x escape takes exactly two hex digits, so the text after it is not absorbed: "<b"
            // becomes \x3Cb. Escaping the angle brackets keeps a name containing "</script>" from
            // closing the script element early.
            s += "\\x";
            s += kHex[c >> 4];
            s += kHex[c & 0xF];
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line in older script engines.
            s += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the other two bytes of the three-byte sequence, with the loop's own increment
            // accounting for the first.
            i += 2;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

// Needs a document whose length fits in 32 bits, since the cast does not check. A 100-byte
// document gives 120 bytes: its length at 0, the text at 4, pic_style at 104 and the settings
// words at 108, 112 and 116. Unlike the player trailer, this stores the picture style and not the
// pack.
std::string nem_file_bytes(std::string_view document, int32_t pic_style, const ExportWords& words)
{
    std::string out;
    out.reserve(document.size() + 20);
    platform::AppendLe32(out, static_cast<uint32_t>(document.size()));
    out.append(document);
    platform::AppendLe32(out, static_cast<uint32_t>(pic_style));
    platform::AppendLe32(out, static_cast<uint32_t>(words.export_with_toolbar));
    platform::AppendLe32(out, static_cast<uint32_t>(words.export_reserved));
    platform::AppendLe32(out, static_cast<uint32_t>(words.export_settings_ok));
    return out;
}

std::vector<std::string> courseware_page_lines(const CoursewarePage& page, std::string_view clsid,
                                               std::string_view data_file_name)
{
    const std::string title = platform::EscapeHtml(page.title);
    return {
        "<HTML>",
        "<title>" + title + "</title>",
        "<H1 align=\"center\">" + title + "</H1>",
        "<p>" + platform::EscapeHtml(page.intro),
        "<P>",
        "<p>" + platform::EscapeHtml(page.author),
        "<P>",
        "<OBJECT",
        "  id=\"qelm1\"",
        "    classid=\"clsid:" + platform::EscapeHtml(clsid) + "\"",
        "    width=" + page.width,
        "    height=" + page.height,
        "    align=center",
        "    hspace=0",
        "    vspace=0",
        "></OBJECT>",
        "<script>",
        "    qelm1.caption=location.href",
        "    qelm1.filename=\"" + script_string_escape(data_file_name) + "\"",
        "</script>",
        "</HTML>",
    };
}

std::string courseware_data_path(const std::string& chosen)
{
    // A name already ending in the extension, in whatever letter case, is kept as typed and gets
    // no second one.
    return ends_with_no_case(chosen, kCoursewareExtension) ? chosen : chosen + kCoursewareExtension;
}

std::string courseware_page_path(const std::string& data_path)
{
    // The cut of 4 bytes has to equal the length of kCoursewareExtension. A path without the
    // extension is used whole.
    const std::string stem = ends_with_no_case(data_path, kCoursewareExtension)
                                 ? data_path.substr(0, data_path.size() - 4)
                                 : data_path;
    return stem + kCoursewarePageExtension;
}

CoursewareOutcome write_courseware(std::string_view document, int32_t pic_style, const ExportWords& words,
                                   const CoursewarePage& page, std::string_view clsid, const std::string& data_path)
{
    CoursewareOutcome res;
    const std::string page_path = courseware_page_path(data_path);
    // The message starts out as the failure text, to which the refusals below can append a reason.
    // Success replaces it entirely.
    res.message = kMsgCannotWriteCourseware + platform::ShownName(data_path);
    // The sizes go into the page as typed: only whole numbers in range.
    if (const std::string e = courseware_width_error(page.width); !e.empty()) {
        res.message += "\n" + e;
        res.detail = "width \"" + page.width + "\" refused";
        return res;
    }
    if (const std::string e = courseware_height_error(page.height); !e.empty()) {
        res.message += "\n" + e;
        res.detail = "height \"" + page.height + "\" refused";
        return res;
    }
    // Guards the 32-bit length field that nem_file_bytes fills.
    if (document.size() > 0xFFFFFFFFu) {
        res.detail = "the document is larger than 4 GB";
        return res;
    }
    std::string page_bytes;
    // The page is built before the write call, so a failure here returns with neither file
    // written.
    const DocResult pr = document_bytes(courseware_page_lines(page, clsid, base_name(data_path)), page_bytes);
    if (!pr.ok()) {
        res.message += "\n" + pr.message;
        res.detail = page_path + ": " + pr.detail;
        return res;
    }
    const platform::TextResult w = platform::WriteFilesTogether({
        {data_path, nem_file_bytes(document, pic_style, words)},
        {page_path, std::move(page_bytes)},
    });
    // Searching backwards from position 0 can match only at the very start, so a page path
    // appearing later in the detail does not count.
    if (!w.ok()) {
        // Why, as a save says it; the page is named when it was the page.
        const bool page_failed = w.detail.rfind(page_path + "：", 0) == 0;
        res.message += "\n" + (page_failed ? page_path + "：" : std::string()) +
                       platform::RefusalReason(page_failed ? page_path : data_path, w) + "。";
        res.detail = w.detail;
        return res;
    }
    res.ok = true;
    res.message = std::string(kMsgCoursewareDone) + "\n" + kMsgCoursewareViewerNote;
    res.detail.clear();
    return res;
}

} // namespace tesmora::lab
