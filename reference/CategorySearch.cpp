/*
 * Compares the search text with stored HTML row by row in code rather than in SQL. A range name is
 * turned into column names, FindStr runs the category's query and tests those columns in each row,
 * and a match becomes a display line. The later functions take such a line apart again, so the
 * prefixes that FindStr writes and those that HitPrefix returns have to stay equal. FileMatches
 * does the same kind of comparison for the text of a file.
 */
#include "reference/CategorySearch.h"

#include "platform/TextLines.h"
#include "reference/HtmlText.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace tesmora::reference {

namespace {

struct RangeRow {
    const char* name;
    std::vector<std::string> columns;
};

// The lists are built on first use and live to the end of the program, so the returned reference
// stays valid. The first row of each category repeats the columns of its other rows; a new column
// has to be entered in both places to be found by both ranges.
const std::vector<RangeRow>& Ranges(int category)
{
    static const std::vector<RangeRow> elements = {
        {"所有范围", {"elenum", "eletype", "findtime", "finder", "describe1", "source", "use", "excontent"}},
        {"元素序号", {"elenum"}},
        {"元素种类", {"eletype"}},
        {"元素发现时间", {"findtime"}},
        {"元素发现人", {"finder"}},
        {"元素描述", {"describe1"}},
        {"元素来源", {"source"}},
        {"元素用途", {"use"}},
        {"元素辅助资料", {"excontent"}},
    };
    static const std::vector<RangeRow> chemicals = {
        {"所有范围", {"chemname", "mf", "popularname", "describe1"}},
        {"化学品名称", {"chemname"}},
        {"化学品分子式", {"mf"}},
        {"化学品别名", {"popularname"}},
        {"化学品描述", {"describe1"}},
    };
    static const std::vector<RangeRow> concepts = {
        {"所有范围", {"conceptname", "conceptcontent"}},
        {"概念名称", {"conceptname"}},
        {"概念定义", {"conceptcontent"}},
    };
    static const std::vector<RangeRow> chemists = {
        {"所有范围", {"chemicname", "flname", "nationality", "alllife"}},
        {"化学家姓名", {"chemicname"}},
        {"化学家外文名", {"flname"}},
        {"化学家国籍/朝代", {"nationality"}},
        {"化学家生平", {"alllife"}},
    };
    static const std::vector<RangeRow> none;
    switch (category) {
    case kElements: return elements;
    case kChemicals: return chemicals;
    case kConcepts: return concepts;
    case kChemists: return chemists;
    default: return none;
    }
}

} // namespace

std::vector<std::string> RangeColumns(int category, const std::string& range)
{
    for (const RangeRow& r : Ranges(category))
        if (range == r.name)
            return r.columns;
    return {};
}

std::vector<std::string> RangeItems(int category)
{
    // The element search frame offers its ranges in its own order and
    // without "元素种类".
    if (category == kElements)
        return {"所有范围", "元素序号", "元素发现人", "元素发现时间", "元素描述", "元素来源", "元素用途", "元素辅助资料"};
    std::vector<std::string> items;
    for (const RangeRow& r : Ranges(category))
        items.push_back(r.name);
    return items;
}

std::string HitPrefix(int category)
{
    switch (category) {
    case kChemicals: return "化学品：";
    case kConcepts: return "概念名称：";
    case kChemists: return "化学家姓名：";
    default: return "";
    }
}

bool MatchFieldList(const db::Query& row, const std::string& text, bool exact, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (HtmlMatches(row.FieldRef(name), text, exact))
            return true;
    return false;
}

bool FindStr(db::Connection& connection, int category, const std::string& range, const std::string& text,
             bool exact, std::vector<std::string>& hitlist)
{
    db::Query q(connection);
    switch (category) {
    // The join leaves out an element that has no row in eleinfo.
    case kElements:
        q.AddLine("select elements.*,eleinfo.finder,eleinfo.findtime,");
        q.AddLine("eleinfo.howtofind,eleinfo.nameby,eleinfo.describe1,");
        q.AddLine("eleinfo.source,eleinfo.use,eleinfo.excontent");
        q.AddLine("from elements,eleinfo");
        q.AddLine("where elements.elenum=eleinfo.elenum order by elements.elenum");
        break;
    // The unsorted tables come in the order their rows were stored.
    case kChemicals: q.AddLine("select * from chemicals order by rowid"); break;
    case kConcepts: q.AddLine("select * from concepts order by rowid"); break;
    case kChemists: q.AddLine("select * from chemics order by rowid"); break;
    default: return !hitlist.empty();
    }
    // A range foreign to the category ends the search before a row is read; the answer then
    // depends only on lines that earlier calls left in the list.
    const std::vector<std::string> names = RangeColumns(category, range);
    if (names.empty())
        return !hitlist.empty();
    q.ForEachRow([&] {
        if (MatchFieldList(q, text, exact, names))
            switch (category) {
            case kElements:
                // The two characters around the number are the marks by which HitNumberOf finds it
                // again.
                hitlist.push_back("第" + q.Field("elenum") + "号元素：" + q.Field("elesymbol") + "[" +
                                  q.Field("eletitle") + "]");
                break;
            case kChemicals: hitlist.push_back("化学品：" + q.Field("chemname")); break;
            case kConcepts: hitlist.push_back("概念名称：" + q.Field("conceptname")); break;
            case kChemists: hitlist.push_back("化学家姓名：" + q.Field("chemicname")); break;
            }
        return true;
    });
    return !hitlist.empty();
}

std::string FoundText(size_t count) { return "找到" + std::to_string(count) + "条记录"; }

std::string HitNumberOf(const std::string& line)
{
    const size_t di = line.find("第");
    const size_t hao = line.find("号");
    // The first mark takes three bytes, so the second must stand at di + 4 or later, which refuses
    // an empty number. In "第26号元素" di is 0 and hao is 5, and the three-byte start and length 2
    // give "26". That the text between them is digits is not checked.
    if (di == std::string::npos || hao == std::string::npos || hao < di + std::string("第").size() + 1)
        return {};
    const size_t start = di + std::string("第").size();
    return line.substr(start, hao - start);
}

std::string StripHitPrefix(const std::string& line, const std::string& prefix)
{
    // An empty prefix, as elements have, is found at 0 and gives back the whole line.
    const size_t at = line.find(prefix);
    if (at != std::string::npos)
        return line.substr(at + prefix.size());
    // Without the prefix: drop (prefix length - 1) bytes of code page 936,
    // that is whole characters up to that many bytes.
    const size_t cut = Cp936Length(prefix) > 0 ? Cp936Length(prefix) - 1 : 0;
    // "化学品：" is 8 bytes long in code page 936, so cut is 7: three Chinese characters make 6, a
    // fourth would make 8 and stops the loop, with i at 9 in the UTF-8 text.
    size_t bytes = 0, i = 0;
    while (i < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const size_t width = c < 0x80 ? 1 : 2;
        if (bytes + width > cut)
            break;
        bytes += width;
        i += len;
    }
    return line.substr(i);
}

// Only the lead byte of each character is looked at; it gives both the width to count and the
// bytes to skip. "Fe[铁]" counts 6, though it has 7 bytes in UTF-8.
size_t Cp936Length(const std::string& utf8)
{
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            n += 1;
            i += 1;
        } else {
            n += 2;
            i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        }
    }
    return n;
}

std::string HitHint(const std::string& line) { return Cp936Length(line) < 42 ? std::string() : line; }

bool FileMatches(const std::string& path, const std::string& text, bool exact)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder name, as in "v1.2/readme", and the file
    // itself has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string ext = path.substr(dot);
    if (ext != ".htm" && ext != ".html" && ext != ".txt")
        return false;
    std::string bytes;
    // A file that is too large or cannot be read counts as no match, without a message.
    if (!platform::ReadFileBytes(path, bytes, kMaxMatchFileBytes).ok())
        return false;
    std::string utf8;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // fromRawData does not copy, so bytes has to stay unchanged until the decoding is done. UTF-8
    // is tried first because its strict byte patterns let other encodings show up as errors.
    const QString decoded = decoder.decode(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!decoder.hasError())
        utf8 = decoded.toStdString();
    else if (!platform::Cp936ToUtf8(bytes, utf8))
        return false;
    // A byte order mark is no text of the file and must not take part in the comparison.
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0)
        utf8.erase(0, 3);
    if (ext == ".txt")
        return TextMatches(utf8, text, exact);
    // A page: only what its body shows.
    HtmlText reader;
    return TextMatches(reader.visibleText(utf8), text, exact);
}

} // namespace tesmora::reference
