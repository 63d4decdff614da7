/*
 * Holds the state and database work of four entry forms apart from their widgets: element texts,
 * chemicals, building links and managing links. In the first two, a lookup fills the fields, keeps
 * a snapshot to detect edits and sets the caption, by which the store command later chooses insert
 * or update. The link builder turns the entries picked in two lists into typed ends and writes
 * them to linkslib; the link manager loads, renames and deletes rows of that table. Writes run
 * through RunWrite, whose status decides how the models change their own state.
 */
#include "reference/DataEntry.h"

#include "platform/NumberText.h"
#include "reference/Controllers.h"
#include "reference/ElementGrid.h"
#include "reference/Writes.h"

#include <algorithm>

namespace tesmora::reference {

// ---- Element texts ----

void EleInfoEntryModel::FillElementCombo(db::Connection& db)
{
    // The index is reset together with the list, so that a position in the former items is not
    // applied to the new ones.
    items.clear();
    itemIndex = -1;
    db::Query q(db);
    q.SetSql("select elenum,eletitle from elements order by elenum");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        items.push_back(q.Field("elenum") + ";" + q.Field("eletitle"));
}

void EleInfoEntryModel::ClearElementFields()
{
    for (const Field& f : Fields())
        (this->*f.text).clear();
    MarkUnchanged();
}

// One shared table of labels and member pointers, built on the first call. Clearing, snapshots,
// comparison and the PageText check loop over it, so a field added here joins them at once;
// ComboBox1Change and Store name their columns singly and need it added too.
const std::vector<EleInfoEntryModel::Field>& EleInfoEntryModel::Fields()
{
    static const std::vector<Field> fields = {
        {"描述", &EleInfoEntryModel::Memo4},   {"元素来源", &EleInfoEntryModel::Memo1},
        {"元素用途", &EleInfoEntryModel::Memo2}, {"发现人", &EleInfoEntryModel::Edit1},
        {"发现时间", &EleInfoEntryModel::Edit2}, {"发现过程", &EleInfoEntryModel::Memo3},
        {"命名由来", &EleInfoEntryModel::Edit3}};
    return fields;
}

void EleInfoEntryModel::MarkUnchanged()
{
    shown_.clear();
    for (const Field& f : Fields())
        shown_.push_back(this->*f.text);
}

std::vector<std::string> EleInfoEntryModel::ChangedFields() const
{
    std::vector<std::string> changed;
    // shown_ runs parallel to Fields(). Before the first MarkUnchanged it is empty and a missing
    // entry counts as an empty text, so typing only Edit1 into a new model reports just 发现人.
    for (size_t i = 0; i < Fields().size(); ++i)
        if (this->*Fields()[i].text != (i < shown_.size() ? shown_[i] : std::string()))
            changed.push_back(Fields()[i].label);
    return changed;
}

void EleInfoEntryModel::DiscardChanges()
{
    for (size_t i = 0; i < Fields().size(); ++i)
        this->*Fields()[i].text = i < shown_.size() ? shown_[i] : std::string();
}

void EleInfoEntryModel::ResetElementEntry(db::Connection& db)
{
    FillElementCombo(db);
    ClearElementFields();
}

std::string EleInfoEntryModel::LeadingKey(const std::string& item)
{
    const size_t semicolon = item.find(';');
    return semicolon == std::string::npos ? std::string() : item.substr(0, semicolon);
}

std::string EleInfoEntryModel::text() const
{
    return itemIndex >= 0 && itemIndex < static_cast<int>(items.size()) ? items[static_cast<size_t>(itemIndex)]
                                                                        : std::string();
}

namespace {
// Binds a key that parses as a number as an integer, so "26" goes in as 26, and any other key as
// text. Lookup and store share this and so address a row by the same value.
void SetElementKey(db::Query& q, const std::string& key)
{
    if (const std::optional<int32_t> n = platform::ParseInt(key))
        q.SetParam("elenum", int64_t{*n});
    else
        q.SetParam("elenum", key);
}
} // namespace

void EleInfoEntryModel::ComboBox1Change(db::Connection& db)
{
    const std::string key = LeadingKey(text());
    if (key.empty())
        return;
    db::Query q(db);
    q.SetSql("select * from eleinfo where elenum=:elenum");
    SetElementKey(q, key);
    q.Open();
    if (q.RecordCount() < 1) {
        caption = kAddCaption;
        MarkUnchanged();
        return;
    }
    caption = kModifyCaption;
    // The columns do not follow the members' numbering: Memo4 is describe1, Memo1 is source and
    // Memo3 is howtofind. Store has to write them back by the same pairing, or texts would change
    // places.
    Memo4 = q.Field("describe1");
    Memo1 = q.Field("source");
    Memo2 = q.Field("use");
    Edit1 = q.Field("finder");
    Edit2 = q.Field("findtime");
    Memo3 = q.Field("howtofind");
    Edit3 = q.Field("nameby");
    MarkUnchanged();
}

StoreResult EleInfoEntryModel::Button1Click(db::Connection& db)
{
    // The follower is worked out first but used only after success, so a refused or failed store
    // stays on its item. With three items, index 1 leads to 2, while index 2 leads to 3, which is
    // out of range and becomes -1.
    const int next = itemIndex + 1;
    const StoreResult result = Store(db);
    if (result != StoreResult::Stored)
        return result;
    // Emptied before the next lookup, because ComboBox1Change leaves the fields alone when the
    // element has no row; the stored element's texts would otherwise appear under the next one.
    ClearElementFields();
    itemIndex = next < static_cast<int>(items.size()) ? next : -1;
    ComboBox1Change(db);
    return result;
}

StoreResult EleInfoEntryModel::Store(db::Connection& db)
{
    if (text().empty()) {
        SayError("请先选择一个元素！");
        return StoreResult::Refused;
    }
    const std::string key = LeadingKey(text());
    ValueCheck check;
    check.Chars("发现人", Edit1, 80).Chars("发现时间", Edit2, 40).Chars("发现过程", Memo3, 255).Chars("命名由来", Edit3, 80);
    for (const Field& f : Fields())
        check.PageText(f.label, this->*f.text);
    if (!check.SayIfBad())
        return StoreResult::Failed;
    // The caption is more than a label: it decides which statement runs, so whatever changes it
    // also changes the kind of write.
    const bool insert = caption == kAddCaption;
    const WriteStatus status = RunWrite(db, [&] {
        db::Query q(db);
        if (insert) {
            q.SetSql("insert into eleinfo (elenum,finder,findtime,howtofind,nameby,describe1,source,use)");
            q.AddLine("VALUES(:elenum,:finder,:findtime,:howtofind,:nameby,:describe1,:source,:use)");
        } else {
            q.SetSql("update eleinfo");
            q.AddLine("set finder=:finder, findtime=:findtime, howtofind=:howtofind,");
            q.AddLine("nameby=:nameby, describe1=:describe1, source=:source, use=:use");
            q.AddLine("where elenum=:elenum");
        }
        SetElementKey(q, key);
        q.SetParam("finder", Edit1);
        q.SetParam("findtime", Edit2);
        q.SetParam("howtofind", Memo3);
        q.SetParam("nameby", Edit3);
        q.SetParam("describe1", Memo4);
        q.SetParam("source", Memo1);
        q.SetParam("use", Memo2);
        return q.ExecSql() > 0;
    });
    // The row vanished after it was looked up. With the caption switched to add, the next click
    // inserts the texts, which are still in the fields.
    if (status == WriteStatus::Gone) {
        caption = kAddCaption;
        SayError(db::ElementNumberText(key) + "的资料记录已不在资料库中（可能被另一个程序删除）；再次点击“添加”可重新加入。");
    }
    if (status != WriteStatus::Committed)
        return StoreResult::Failed;
    caption = kAddCaption;
    MarkUnchanged();
    return StoreResult::Stored;
}

// ---- Chemicals ----

void ChemInfoEntryModel::ClearChemicalFields()
{
    Edit1.clear();
    Edit2.clear();
    Memo1.clear();
    shownName_.clear();
    MarkUnchanged({}, {});
}

void ChemInfoEntryModel::MarkUnchanged(const std::string& mf, const std::string& info)
{
    shownMf_ = mf;
    shownInfo_ = info;
}

std::vector<std::string> ChemInfoEntryModel::ChangedFields() const
{
    std::vector<std::string> changed;
    // Edit1 is not compared, as it is the key that finds the row and not one of the columns the
    // update sets.
    if (Edit2 != shownMf_)
        changed.push_back("分子表达式");
    if (Memo1 != shownInfo_)
        changed.push_back("药品资料");
    return changed;
}

void ChemInfoEntryModel::DiscardChanges()
{
    Edit2 = shownMf_;
    Memo1 = shownInfo_;
}

bool ChemInfoEntryModel::Exists(db::Connection& db, const std::string& name)
{
    db::Query q(db);
    q.SetSql("select chemname from chemicals where chemname=:chemname");
    q.SetParam("chemname", name);
    q.Open();
    return q.RecordCount() > 0;
}

void ChemInfoEntryModel::Edit1Exit(db::Connection& db)
{
    if (Edit1.empty()) {
        ClearChemicalFields();
        caption = kAddCaption;
        return;
    }
    db::Query q(db);
    q.SetSql("select * from chemicals where chemname=:chemname");
    q.SetParam("chemname", Edit1);
    q.Open();
    // Set before the row count is tested, so shownName() also follows a name that has no row yet.
    shownName_ = Edit1;
    if (q.RecordCount() < 1) {
        // Nothing is stored under the name yet: whatever the fields hold
        // is still to be stored.
        caption = kAddCaption;
        MarkUnchanged({}, {});
        return;
    }
    caption = kModifyCaption;
    Memo1 = q.Field("cheminfo");
    Edit2 = q.Field("mf");
    MarkUnchanged(Edit2, Memo1);
}

StoreResult ChemInfoEntryModel::StoreAs(db::Connection& db, const std::string& name)
{
    // Sets the mode along with the name, because Button1Click goes by the caption, which may still
    // belong to another name. An empty name skips the query and is refused there.
    Edit1 = name;
    caption = !name.empty() && Exists(db, name) ? kModifyCaption : kAddCaption;
    return Button1Click(db);
}

StoreResult ChemInfoEntryModel::Button1Click(db::Connection& db)
{
    if (Edit1.empty()) {
        SayError("请先输入化学药品！");
        return StoreResult::Refused;
    }
    ValueCheck check;
    check.Bytes("化学药品名", Edit1, 80).Chars("分子表达式", Edit2, 255);
    check.PageText("化学药品名", Edit1).PageText("分子表达式", Edit2).PageText("药品资料", Memo1);
    if (!check.SayIfBad())
        return StoreResult::Failed;
    const bool insert = caption == kAddCaption;
    const WriteStatus status = RunWrite(db, [&] {
        db::Query q(db);
        if (insert) {
            q.SetSql("insert into chemicals (chemname,mf,cheminfo)");
            q.AddLine("VALUES(:chemname,:mf,:cheminfo)");
        } else {
            q.SetSql("update chemicals");
            q.AddLine("set mf=:mf, cheminfo=:cheminfo");
            q.AddLine("where chemname=:chemname");
        }
        q.SetParam("chemname", Edit1);
        q.SetParam("mf", Edit2);
        q.SetParam("cheminfo", Memo1);
        return q.ExecSql() > 0;
    });
    if (status == WriteStatus::Gone) {
        caption = kAddCaption;
        SayError("“" + Edit1 + "”已不在资料库中（可能被另一个程序删除）；再次点击“添加”可重新加入。");
    }
    if (status != WriteStatus::Committed)
        return StoreResult::Failed;
    caption = kAddCaption;
    ClearChemicalFields();
    return StoreResult::Stored;
}

// ---- Link builder ----

void LinkBuilderModel::InitLinkEntry(db::Connection& db)
{
    leftKind = kElementListKind;
    rightKind = kChemicalListKind;
    FillLinkGrids(db);
    busy = false;
}

void LinkBuilderModel::FillLinkGrids(db::Connection& db)
{
    // Any kind but the element list is filled with chemicals here, while SelectedEnd returns an
    // empty end for a kind it does not know. The rows start again at the first entry, or at -1 for
    // an empty list.
    leftCells = leftKind == kElementListKind ? FillElementGrid(db) : FillChemicalGrid(db);
    rightCells = rightKind == kElementListKind ? FillElementGrid(db) : FillChemicalGrid(db);
    leftRow = leftCells.empty() ? -1 : 0;
    rightRow = rightCells.empty() ? -1 : 0;
}

std::vector<std::string> LinkBuilderModel::FillElementGrid(db::Connection& db)
{
    std::vector<std::string> cells;
    db::Query q(db);
    q.SetSql("select * from elements where id<=:last order by id");
    q.SetParam("last", int64_t{kLastElement});
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        cells.push_back(db::ElementNumberText(q.Field("elenum")) + q.Field("eletitle"));
    return cells;
}

std::vector<std::string> LinkBuilderModel::FillChemicalGrid(db::Connection& db)
{
    std::vector<std::string> cells;
    db::Query q(db);
    q.SetSql("select chemname from chemicals");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        cells.push_back(q.Field("chemname"));
    db::SortNamesCp936(cells);
    if (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

std::string LinkBuilderModel::ItemLinkValue(const std::string& cell)
{
    // "第26号元素铁" gives "26". The search for 号 starts behind the whole of 第, which takes several
    // bytes, and if either mark is missing the result is empty.
    const size_t first = cell.find("第");
    if (first == std::string::npos)
        return {};
    const size_t start = first + std::string("第").size();
    const size_t end = cell.find("号", start);
    return end == std::string::npos ? std::string() : cell.substr(start, end - start);
}

LinkEnd LinkBuilderModel::SelectedEnd(bool left) const
{
    const std::string& kind = left ? leftKind : rightKind;
    const std::vector<std::string>& cells = left ? leftCells : rightCells;
    const int row = left ? leftRow : rightRow;
    // A row out of range gives an empty cell, yet a known kind still fills in table and field. The
    // element value is then "<Int;>" instead of, say, "<Int;26>", so callers must look at the
    // value too.
    const std::string cell =
        row >= 0 && row < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(row)] : std::string();
    if (kind == kElementListKind)
        return {"elements", "elenum", "<Int;" + ItemLinkValue(cell) + ">"};
    if (kind == kChemicalListKind)
        return {"chemicals", "chemname", db::ChemicalLinkValue(cell)};
    return {};
}

int LinkBuilderModel::LinkExists(db::Connection& db, const LinkEnd& master, const LinkEnd& slave)
{
    // Direction counts: a link stored from right to left is a different row and does not match a
    // query for left to right.
    db::Query q(db);
    q.SetSql("select * from linkslib where mastertable=:mastertable"
             " and masterfield=:masterfield and mastervalue=:mastervalue"
             " and slavertable=:slavertable and slaverfield=:slaverfield"
             " and slavervalue=:slavervalue");
    q.SetParam("mastertable", master.table);
    q.SetParam("masterfield", master.field);
    q.SetParam("mastervalue", master.value);
    q.SetParam("slavertable", slave.table);
    q.SetParam("slaverfield", slave.field);
    q.SetParam("slavervalue", slave.value);
    q.Open();
    return q.RecordCount();
}

void LinkBuilderModel::InsertLink(db::Connection& db, const std::string& name, const LinkEnd& master,
                                  const LinkEnd& slave)
{
    db::Query q(db);
    q.SetSql("insert into linkslib (linkname,mastertable,masterfield,mastervalue,slavertable,slaverfield,slavervalue)"
             " VALUES(:linkname,:mastertable,:masterfield,:mastervalue,:slavertable,:slaverfield,:slavervalue)");
    q.SetParam("linkname", name);
    q.SetParam("mastertable", master.table);
    q.SetParam("masterfield", master.field);
    q.SetParam("mastervalue", master.value);
    q.SetParam("slavertable", slave.table);
    q.SetParam("slaverfield", slave.field);
    q.SetParam("slavervalue", slave.value);
    q.ExecSql();
}

void LinkBuilderModel::CheckSelectedLink(db::Connection& db)
{
    const int count = LinkExists(db, SelectedEnd(true), SelectedEnd(false));
    status = count == 0 ? std::string("没有建立链接！") : "已建立" + std::to_string(count) + "条链接！";
}

bool LinkBuilderModel::SpeedButton1Click(db::Connection& db) { return MakeLinks(db, false); }
bool LinkBuilderModel::SpeedButton2Click(db::Connection& db) { return MakeLinks(db, true); }

bool LinkBuilderModel::MakeLinks(db::Connection& db, bool twoWay)
{
    // These refusals show no message. A two-way link needs the bar, since it separates the names
    // of its two directions.
    if (busy || leftKind.empty() || rightKind.empty() || linkName.empty())
        return false;
    const size_t bar = linkName.find('|');
    if (twoWay && bar == std::string::npos)
        return false;
    // Entered after the silent refusals, which so leave busy alone; the scope lasts through the
    // write and the later returns.
    BusyScope scope(busy);
    const LinkEnd left = SelectedEnd(true), right = SelectedEnd(false);
    // A link needs an entry at both ends: a kind typed by hand or an empty
    // list names none.
    const auto named = [](const LinkEnd& end) {
        // Asks for at least one character between the semicolon and the closing bracket. In
        // "<Int;26>" the semicolon is at 4, and 6 is less than the size 8; in "<Int;>" 6 is not
        // less than 6, so the end is refused.
        return !end.table.empty() && end.value.find(';') + 2 < end.value.size();
    };
    if (!named(left) || !named(right)) {
        SayError("请先在两边的列表中各选中一项，再建立链接。");
        return false;
    }
    // The first bar splits the names: "含有|属于" gives 含有 forward and 属于 in reverse, and a further
    // bar stays in the reverse name. A one-way link keeps the text whole.
    const std::string forward = twoWay ? linkName.substr(0, bar) : linkName;
    const std::string reverse = twoWay ? linkName.substr(bar + 1) : std::string();
    ValueCheck check;
    check.Chars("链接名称", forward, 20).Chars("链接名称", reverse, 20);
    check.Chars("被链接字", left.value, 100).Chars("链接字", right.value, 100);
    if (!check.SayIfBad())
        return false;
    // The second insert swaps the ends as well as the name, making each direction a row of its
    // own. Both belong in this one RunWrite call so that they stand or fall together.
    const WriteStatus status = RunWrite(db, [&] {
        InsertLink(db, forward, left, right);
        if (twoWay)
            InsertLink(db, reverse, right, left);
        return true;
    });
    if (status != WriteStatus::Committed)
        return false;
    linkName.clear();
    return true;
}

void LinkBuilderModel::SetLinkNames(const std::vector<std::string>& lines)
{
    linkNames.clear();
    for (const std::string& line : lines)
        if (!line.empty())
            linkNames.push_back(line);
}

// ---- Link manager ----

void LinksManagerModel::Open(db::Connection& db)
{
    rows.clear();
    db::Query q(db);
    // The filter has to equal the whole link name; part of a name finds nothing.
    if (filter.empty()) {
        q.SetSql("select * from linkslib order by id");
    } else {
        q.SetSql("select * from linkslib where linkname=:linkname order by id");
        q.SetParam("linkname", filter);
    }
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        db::LinkRec r;
        r.id = platform::ParseInt(q.Field("id")).value_or(0);
        r.linkname = q.Field("linkname");
        r.mastertable = q.Field("mastertable");
        r.masterfield = q.Field("masterfield");
        r.mastervalue = q.Field("mastervalue");
        r.slavertable = q.Field("slavertable");
        r.slaverfield = q.Field("slaverfield");
        r.slavervalue = q.Field("slavervalue");
        rows.push_back(std::move(r));
    }
    // Keeps the position across a reload where it can. With current 4 in five rows, deleting the
    // last one leaves four, and the clamp gives 3. An empty list is handled apart, since its upper
    // bound would be -1, below the lower bound 0.
    current = rows.empty() ? -1 : std::clamp(current, 0, static_cast<int>(rows.size()) - 1);
}

void LinksManagerModel::DBGrid1DblClick()
{
    if (current >= 0 && current < static_cast<int>(rows.size()))
        edit1 = rows[static_cast<size_t>(current)].linkname;
}

bool LinksManagerModel::Button1Click(db::Connection& db) { return ChangeCurrent(db, false); }
bool LinksManagerModel::Button2Click(db::Connection& db) { return ChangeCurrent(db, true); }

bool LinksManagerModel::ChangeCurrent(db::Connection& db, bool remove)
{
    if (current < 0 || current >= static_cast<int>(rows.size()))
        return false;
    if (!remove && !ValueCheck().Chars("链接名称", edit1, 20).SayIfBad())
        return false;
    const int32_t id = rows[static_cast<size_t>(current)].id;
    const WriteStatus status = RunWrite(
        db,
        [&] {
            db::Query q(db);
            if (remove) {
                q.SetSql("delete from linkslib where id=:id");
            } else {
                q.SetSql("update linkslib set linkname=:linkname where id=:id");
                q.SetParam("linkname", edit1);
            }
            q.SetParam("id", int64_t{id});
            return q.ExecSql() > 0;
        },
        remove ? "删除" : "保存");
    // A failed write leaves the list as it was. Otherwise it is reloaded, even when the row turned
    // out to be missing, but only a committed write returns true. Under a filter, a renamed row
    // drops out of the list unless its new name equals the filter.
    if (status == WriteStatus::Failed)
        return false;
    if (status == WriteStatus::Gone)
        SayError("这条链接已不在资料库中（可能被另一个程序删除），列表已重新载入。");
    Open(db);
    return status == WriteStatus::Committed;
}

void LinksManagerModel::Button3Click(db::Connection& db)
{
    // The filter stays in force for the reloads after a rename or delete, until the next call
    // here. Open turns the 0 into -1 when nothing matches.
    filter = edit1;
    current = 0;
    Open(db);
}

} // namespace tesmora::reference
