#include "reference/Pages.h"

#include "platform/HtmlText.h"
#include "platform/Paths.h"
#include "platform/TextLines.h"

#include <cerrno>
#include <filesystem>
#include <iconv.h>
#include <sys/stat.h>

namespace tesmora::reference {

namespace {
constexpr const char* CRLF = "\r\n";

std::string Head(const std::string& programDir)
{
    return std::string("<html>") + CRLF + "<body background='" + EscapeHtml(programDir) + "background.bmp'>" +
           "<font size=3>" + CRLF;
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
    return platform::EscapeHtml(text);
}

std::string ElementPageHtml(const db::EleInfo& e, const std::string& programDir)
{
    const std::string in4 = GetNEmpty(4);
    std::string p = Head(programDir);
    p += std::string(CRLF) + "<b>元素序号：</b>" + std::to_string(e.elenum) + "<br><br>";
    p += std::string(CRLF) + "<b>元素符号：</b>" + EscapeHtml(e.elesymbol) + "<br><br>";
    p += std::string(CRLF) + "<b>元素名称：</b>" + EscapeHtml(e.eletitle) + "<br><br>";
    p += std::string(CRLF) + "<b>元素原子量：</b>" + EscapeHtml(e.elewt) + "<br><br>";
    p += std::string(CRLF) + "<b>元素类型：</b>" + EscapeHtml(e.eletype) + "<br><br>" + CRLF;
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
    std::string p = Head(programDir);
    // A chemical without a formula shows its name alone.
    p += std::string(CRLF) + "<b>化学品名称：</b>" + EscapeHtml(name) + (row.mf.empty() ? "" : " (" + row.mf + ")") +
         "<br><br>";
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

bool PageBytes(const std::string& html, std::string& bytes)
{
    bytes.clear();
    if (platform::Utf8ToCp936(html, bytes))
        return true;
    const iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string out(html.size() * 2 + 16, '\0');
    size_t used = 0;
    char* src = const_cast<char*>(html.data());
    size_t srcLeft = html.size();
    bool ok = true;
    while (ok && srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // A character code page 936 cannot hold: its character reference.
        const auto* p = reinterpret_cast<const unsigned char*>(src);
        const size_t len = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] < 0xE0 ? 2 : 0;
        if (errno != EILSEQ || len == 0 || len > srcLeft) {
            ok = false;
            break;
        }
        char32_t code = p[0] & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (size_t i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                ok = false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (!ok)
            break;
        const std::string ref = "&#" + std::to_string(static_cast<unsigned long>(code)) + ";";
        if (out.size() - used < ref.size())
            out.resize(out.size() * 2 + ref.size());
        out.replace(used, ref.size(), ref);
        used += ref.size();
        src += len;
        srcLeft -= len;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(used);
    bytes = std::move(out);
    return true;
}

bool WritePageFile(const std::string& path, const std::string& html, std::string* error)
{
    std::string bytes;
    if (!PageBytes(html, bytes)) {
        if (error)
            *error = "the page is not valid UTF-8 text";
        return false;
    }
    const platform::TextResult r = platform::WriteFileAtomically(path, bytes, 0600);
    if (!r.ok() && error)
        *error = r.detail;
    return r.ok();
}

PageDirectory::PageDirectory(const std::string& parent)
{
    std::string base = parent.empty() ? platform::PrivateTempDir() : parent;
    if (base.empty())
        return;
    if (base.back() != '/')
        base += '/';
    std::string pattern = base + "chemtemp-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    ::chmod(pattern.c_str(), 0700);
    path_ = pattern;
    ok_ = platform::WriteFileAtomically(emptyFile(), "<html></html>", 0600).ok();
}

PageDirectory::~PageDirectory()
{
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool PageDirectory::WritePage(const std::string& html)
{
    error_.clear();
    if (!ok_) {
        error_ = "no page folder";
        return false;
    }
    return WritePageFile(pageFile(), html, &error_);
}

} // namespace tesmora::reference
