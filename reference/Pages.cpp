/*
 * Builds the pages as UTF-8 strings and puts them on disk. The page functions start with Head, add
 * their fields and close with Tail, except the link page, which writes its own end. WritePageBytes
 * converts the finished string and only then replaces the file, both for exported pages and for
 * the PageDirectory, which differ in permissions. A PageDirectory makes its folder when
 * constructed, refuses pages if that failed, and removes the folder when destroyed.
 */
#include "reference/Pages.h"

#include "platform/HtmlText.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"

#include <QStringDecoder>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace tesmora::reference {

namespace {
constexpr const char* CRLF = "\r\n";

bool IsUtf8(const std::string& text)
{
    // hasError speaks of what has been decoded so far, so decode has to run although its text is
    // not used.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !utf8.hasError();
}

// A file of the program folder as a page names it: its path, or, for a
// folder whose name is not UTF-8 (a Chinese name unpacked as code page 936
// bytes), a "file:" address with those bytes as %-escapes, since the page
// itself is UTF-8 text.
std::string ProgramFileAddress(const std::string& programDir, const std::string& name)
{
    // Escaped because the address ends up inside a quoted attribute. `name` is added as it stands
    // in both forms, so it must need no escaping.
    if (IsUtf8(programDir))
        return EscapeHtml(programDir) + name;
    static const char hex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : programDir) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("/-._~", static_cast<char>(c)))
            address += static_cast<char>(c);
        else
            address += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return address + name;
}

std::string Head(const std::string& programDir)
{
    // Opens html, body and font, which Tail closes in reverse order; a page that does not use Tail
    // must close them itself.
    return std::string("<html>") + CRLF + "<body background='" + ProgramFileAddress(programDir, "background.bmp") +
           "'>" + "<font size=3>" + CRLF;
}

std::string Tail() { return std::string(CRLF) + "</font>" + CRLF + "</body>" + CRLF + "</html>"; }
} // namespace

std::string GetNEmpty(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "&nbsp;";
    return s;
}

std::string EscapeHtml(const std::string& text)
{
    // The qualifier matters: without it the function would call itself without end.
    return platform::EscapeHtml(text);
}

std::string ElementPageHtml(const db::EleInfo& e, const std::string& programDir)
{
    // HTML folds ordinary blanks together, so the indent is made of non-breaking ones.
    const std::string in4 = GetNEmpty(4);
    std::string p = Head(programDir);
    p += std::string(CRLF) + "<b>元素序号：</b>" + std::to_string(e.elenum) + "<br><br>";
    p += std::string(CRLF) + "<b>元素符号：</b>" + EscapeHtml(e.elesymbol) + "<br><br>";
    p += std::string(CRLF) + "<b>元素名称：</b>" + EscapeHtml(e.eletitle) + "<br><br>";
    p += std::string(CRLF) + "<b>元素原子量：</b>" + EscapeHtml(e.elewt) + "<br><br>";
    p += std::string(CRLF) + "<b>元素类型：</b>" + EscapeHtml(e.eletype) + "<br><br>" + CRLF;
    // From here on the fields are stored HTML and go in unescaped; escaping them would show their
    // tags as text. The fields above are plain text.
    p += "<b>发现人：</b>" + e.finder + in4 + "<b>发现年代：</b>" + e.findtime + "<br><br>" + CRLF;
    p += std::string("<b>发现过程：</b><br>") + CRLF + in4 + e.howtofind + "<br>" + CRLF + "<br>" + CRLF;
    p += std::string("<b>元素描述：</b><br>") + CRLF + in4 + e.describe1 + "<br>" + CRLF + "<br>" + CRLF;
    p += std::string("<b>元素来源：</b><br>") + CRLF + in4 + e.source + "<br>" + CRLF + "<br>" + CRLF;
    p += std::string("<b>元素用途：</b><br>") + CRLF + in4 + e.use + "<br>" + CRLF + "<br>" + CRLF;
    p += std::string("<b>元素辅助资料：</b><br>") + CRLF + in4 + e.excontent + "<br>" + CRLF;
    return p + Tail();
}

std::string ChemicalPageHtml(const std::string& name, const ChemicalRow& row, const std::string& programDir)
{
    // The name is plain text and is escaped, while row.mf goes in as stored and so may carry its
    // own markup.
    std::string p = Head(programDir);
    // A chemical without a formula shows its name alone.
    p += std::string(CRLF) + "<b>化学品名称：</b>" + EscapeHtml(name) + (row.mf.empty() ? "" : " (" + row.mf + ")") +
         "<br><br>";
    // Without an alias the whole line goes, label included.
    if (!row.popularname.empty())
        p += std::string(CRLF) + "<b>化学品别名：</b>" + row.popularname + "<br><br>";
    p += std::string(CRLF) + "<b>化学品描述：</b>" + row.describe1;
    return p + Tail();
}

std::string ConceptPageHtml(const std::string& name, const std::string& conceptcontent, const std::string& programDir)
{
    std::string p = Head(programDir);
    p += std::string(CRLF) + "<b>概念名称：</b>" + EscapeHtml(name) + "<br><br>";
    p += std::string(CRLF) + "<b>概念定义：</b>" + conceptcontent;
    return p + Tail();
}

std::string ChemistPageHtml(const std::string& name, const ChemistRow& row, const std::string& programDir)
{
    std::string p = Head(programDir);
    p += std::string(CRLF) + "<b>化学家姓名：</b>" + EscapeHtml(name);
    // Tested so that a chemist without this field does not get an empty pair of brackets.
    if (!row.flname.empty())
        p += "(" + row.flname + ")";
    p += "<br><br>";
    p += std::string(CRLF) + "<b>国籍/朝代：</b>" + row.nationality + "<br><br>";
    p += std::string(CRLF) + "<b>化学家生平：</b><br><br>" + row.alllife;
    return p + Tail();
}

std::string LinkTargetPageHtml(const std::string& chemname, const std::string& mf, const std::string& cheminfo,
                               const std::string& programDir)
{
    std::string p = Head(programDir);
    p += std::string(CRLF) + "<b>药品名称：</b>" + EscapeHtml(chemname) + "<br><br>";
    p += std::string(CRLF) + "<b>药品化学式：</b>" + mf + "<br><br>";
    p += std::string(CRLF) + "<b>药品描述：</b>" + cheminfo;
    // The font element stays open, as on every link page.
    return p + "</body>" + CRLF + "</html>";
}

bool PageFileBytes(const std::string& html, std::string& bytes)
{
    // A character that code page 936 cannot hold goes in as a character
    // reference, which the page shows as that character.
    return platform::Utf8ToCp936Html(html, bytes);
}

namespace {
bool WritePageBytes(const std::string& path, const std::string& html, std::string* error, unsigned mode)
{
    std::string bytes;
    // Converted in full before the file is touched, so text that is not valid UTF-8 leaves the old
    // file as it was.
    if (!PageFileBytes(html, bytes)) {
        if (error)
            *error = "the page is not valid UTF-8 text";
        return false;
    }
    const platform::TextResult r = platform::WriteFileAtomically(path, bytes, mode);
    // `error` may be null and is written only on failure; a caller that keeps the string between
    // calls has to clear it first, as WritePage does.
    if (!r.ok() && error)
        *error = r.detail;
    return r.ok();
}
} // namespace

bool WritePageFile(const std::string& path, const std::string& html, std::string* error)
{
    return WritePageBytes(path, html, error, platform::UserFileMode());
}

platform::TextResult WritePageFileBytes(const std::string& path, const std::string& bytes, platform::LinkAtName link)
{
    return platform::WriteFileAtomically(path, bytes, platform::UserFileMode(), link);
}

PageDirectory::PageDirectory(const std::string& parent)
{
    // With no parent given and no private temporary folder to be had, the object stays without a
    // path and ok() is false.
    std::string base = parent.empty() ? platform::PrivateTempDir() : parent;
    if (base.empty())
        return;
    // back() needs a string that is not empty, which the return above ensures.
    if (base.back() != '/')
        base += '/';
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a string of its
    // own that can be changed.
    std::string pattern = base + "chemtemp-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    ::chmod(pattern.c_str(), 0700);
    // Set only once the folder exists, since the destructor removes whatever path_ names. It has
    // to come before the write below: emptyFile() is built from it, and the folder is then removed
    // even when that write fails.
    path_ = pattern;
    ok_ = platform::WriteFileAtomically(emptyFile(), "<html></html>", 0600).ok();
}

PageDirectory::~PageDirectory()
{
    if (path_.empty())
        return;
    std::error_code ec;
    // The error_code form does not throw when a file cannot be removed; an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(path_, ec);
}

bool PageDirectory::WritePage(const std::string& html)
{
    // A successful write leaves the string alone, so without this error() would still give the
    // message of an earlier failure.
    error_.clear();
    // When no folder was made path_ is empty, and pageFile() would name "/temp.htm" in the root
    // folder.
    if (!ok_) {
        error_ = "no page folder";
        return false;
    }
    // 0600 keeps the shown page to its user, unlike an exported page, which gets the user's usual
    // mode.
    return WritePageBytes(pageFile(), html, &error_, 0600);
}

} // namespace tesmora::reference
