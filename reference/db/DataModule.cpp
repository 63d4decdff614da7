/*
 * Opens the reference database and supplies the lookups and text forms built on it. The module
 * owns the connection, while the lookups work on a query or connection that the caller passes in
 * and answer false when no row matches. LinkValueDisplayText takes apart the typed values that
 * ElementLinkValue and ChemicalLinkValue put together.
 */
#include "reference/db/DataModule.h"

#include "platform/TextLines.h"

#include <algorithm>

namespace tesmora::reference::db {

TDataModule1::TDataModule1(std::string connectstr, std::string password)
    : connectstr_(std::move(connectstr)), password_(std::move(password))
{
}

bool TDataModule1::DataModuleCreate()
{
    // The engine reads the file as it needs it: no bound on its size.
    fileCheck_ = platform::CheckReadableFile(connectstr_, UINT64_MAX);
    // A refusal here fills error_ but not lastError_, which is set only when opening the
    // connection throws. Either failure drops the connection, so ADOConnection1 must not be used
    // after a false answer.
    if (!fileCheck_.ok()) {
        connection_.reset();
        error_ = fileCheck_.detail;
        return false;
    }
    try {
        connection_ = Connection::OpenExisting(connectstr_);
        return true;
    } catch (const DbError& e) {
        connection_.reset();
        error_ = e.what();
        lastError_ = e;
        return false;
    }
}

bool GetEleInfo(Query& query, int32_t elenum, EleInfo& info)
{
    query.Clear();
    query.AddLine(std::string("select elements.*,eleinfo.finder,eleinfo.findtime,eleinfo.howtofind,") +
                  "eleinfo.describe1,eleinfo.source,eleinfo.use,eleinfo.excontent from " +
                  "elements,eleinfo where elements.elenum=:elenum and elements.elenum=eleinfo.elenum");
    query.SetParam("elenum", int64_t{elenum});
    query.Open();
    if (query.RecordCount() < 1)
        return false;
    query.First();
    // Fields are gathered in a local record and moved out at the end, so an exception while
    // reading leaves info as it was.
    EleInfo read;
    read.elenum = elenum;
    read.elesymbol = query.Field("elesymbol");
    read.eletitle = query.Field("eletitle");
    read.elewt = query.Field("elewt");
    read.eletype = query.Field("eletype");
    read.finder = query.Field("finder");
    read.findtime = query.Field("findtime");
    read.howtofind = query.Field("howtofind");
    read.describe1 = query.Field("describe1");
    read.source = query.Field("source");
    read.use = query.Field("use");
    read.excontent = query.Field("excontent");
    info = std::move(read);
    return true;
}

std::string GetID(int32_t value, int32_t width)
{
    std::string text = std::to_string(value);
    // With width 3, 7 becomes 007 and 1234 stays whole. The signed comparison makes a zero or
    // negative width pad nothing.
    if (static_cast<int64_t>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

std::string ElementNumberText(const std::string& number) { return "第" + number + "号元素"; }

std::string LinkValueDisplayText(const std::string& value, const std::string& table)
{
    const size_t semicolon = value.find(';');
    const size_t start = semicolon == std::string::npos ? 0 : semicolon + 1;
    // For <Int;12> start is 5 and the length 8 - 5 - 1 = 2, giving 12. Without a semicolon only
    // the last character goes. The size test keeps the unsigned length from wrapping when nothing
    // follows start.
    std::string text = value.size() > start ? value.substr(start, value.size() - start - 1) : std::string();
    if (table == "elements")
        text = ElementNumberText(text);
    return text;
}

std::string ElementLinkValue(int32_t elenum) { return "<Int;" + std::to_string(elenum) + ">"; }
std::string ChemicalLinkValue(const std::string& chemname) { return "<String;" + chemname + ">"; }

bool GetLinkRecord(Connection& connection, int32_t id, LinkRec& record)
{
    Query q(connection);
    q.SetSql("select * from linkslib where id=:id");
    q.SetParam("id", int64_t{id});
    q.Open();
    if (q.RecordCount() < 1)
        return false;
    // Filled in place, but only once a row is known to exist, so a false answer leaves record
    // unchanged.
    record.id = id;
    record.linkname = q.Field("linkname");
    record.mastertable = q.Field("mastertable");
    record.masterfield = q.Field("masterfield");
    record.mastervalue = q.Field("mastervalue");
    record.slavertable = q.Field("slavertable");
    record.slaverfield = q.Field("slaverfield");
    record.slavervalue = q.Field("slavervalue");
    return true;
}

void SortNamesCp936(std::vector<std::string>& names)
{
    auto key = [](const std::string& name) {
        std::string bytes;
        // A name that code page 936 cannot hold is sorted by its UTF-8 bytes instead.
        if (!platform::Utf8ToCp936(name, bytes))
            bytes = name;
        for (char& c : bytes)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return bytes;
    };
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // The key is complete before the pair's constructor moves the name away, so key still reads
    // the whole text.
    for (auto& n : names)
        keyed.emplace_back(key(n), std::move(n));
    // Bytes compare as unsigned because a signed char would put Chinese lead bytes before ASCII.
    // Names that differ only in ASCII case have equal keys and keep their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
    });
    names.clear();
    for (auto& [k, n] : keyed)
        names.push_back(std::move(n));
}

} // namespace tesmora::reference::db
