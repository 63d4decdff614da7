/*
 * Edits stored texts in the database through an abstract document, without touching widgets. One
 * model serves three tables that differ only in the entry TableOf returns; the other edits rows of
 * eleinfo. Both follow the same path: a selection sets the record and the field index, a load puts
 * the column's HTML into the document, and a save reads it back, checks it and writes it inside
 * RunWrite. The record and field must be set before a load or save, because both read them from
 * the model's members.
 */
#include "reference/FieldEditors.h"

#include "reference/Controllers.h"
#include "reference/HtmlBody.h"
#include "reference/Writes.h"

#include <algorithm>

namespace tesmora::reference {

namespace {

// The table, key and column names are pasted into SQL text, since identifiers cannot be bound as
// parameters. They must stay fixed literals and never come from user input.
struct EditorTable {
    const char* table;
    const char* key;
    const char* label1;
    const char* label2;
    const char* label3;
    std::vector<EditorField> fields;
};

const EditorTable& TableOf(EditorKind kind)
{
    static const EditorTable chemicals{"chemicals", "chemname", "药品名称", "可选药品", "可选内容条目",
                                       {{"药品分子式", "mf", 255}, {"药品别名", "popularname", 0}, {"药品描述", "describe1", 0}}};
    static const EditorTable concepts{"concepts", "conceptname", "概念名称", "可选概念", "",
                                      {{"概念内容", "conceptcontent", 0}}};
    static const EditorTable chemists{"chemics", "chemicname", "化学家姓名", "可选化学家", "可选内容条目",
                                      {{"化学家外文名", "flname", 255},
                                       {"化学家国籍/朝代", "nationality", 255},
                                       {"化学家生平", "alllife", 0}}};
    switch (kind) {
    case EditorKind::Chemicals: return chemicals;
    case EditorKind::Concepts: return concepts;
    case EditorKind::Chemists:
    default: return chemists;
    }
}

// The keys compare without regard to ASCII letter case, as the list's
// search does.
bool SameName(const std::string& a, const std::string& b)
{
    // The size test comes first because this form of std::equal reads as many bytes of b as a has.
    // Bytes other than A-Z must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return fold(x) == fold(y);
           });
}

// Resets a flag to `value` on every exit.
class RestoreFlag {
public:
    // Construction leaves the flag as it is; only the destructor writes it. The caller sets the
    // temporary value itself, and the flag must outlive this object.
    RestoreFlag(bool& flag, bool value) : flag_(flag), value_(value) {}
    ~RestoreFlag() { flag_ = value_; }
    RestoreFlag(const RestoreFlag&) = delete;
    RestoreFlag& operator=(const RestoreFlag&) = delete;

private:
    bool& flag_;
    bool value_;
};

} // namespace

FieldEditorModel::FieldEditorModel(EditorKind kind) : kind_(kind) {}

const char* FieldEditorModel::Label1Caption() const { return TableOf(kind_).label1; }
const char* FieldEditorModel::Label2Caption() const { return TableOf(kind_).label2; }
const char* FieldEditorModel::Label3Caption() const { return TableOf(kind_).label3; }
const std::vector<EditorField>& FieldEditorModel::Fields() const { return TableOf(kind_).fields; }

void FieldEditorModel::FillNameList(db::Connection& db, const std::string& filter)
{
    const EditorTable& t = TableOf(kind_);
    items.clear();
    db::Query q(db);
    q.SetSql(std::string("select ") + t.key + " from " + t.table + " where " + t.key + " like :" + t.key +
             db::kLikeEscape);
    // The parameter carries the key column's name. An empty filter leaves just the closing
    // wildcard, so the whole list is shown.
    q.SetParam(t.key, db::LikeLiteral(filter) + "%");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        items.push_back(q.Field(t.key));
    // In the name lists' order, so that a record added later stands in its place.
    db::SortNamesCp936(items);
}

void FieldEditorModel::Edit1Change(db::Connection& db, const std::string& text)
{
    edit1 = text;
    if (FilterEnabled)
        FillNameList(db, edit1);
}

void FieldEditorModel::ListBox1Click(db::Connection& db, EditorDocument& doc, int index)
{
    FilterEnabled = false;
    // While the click is handled, a text change reported through Edit1Change only stores the text
    // and does not query the list again, which would narrow it to the clicked name. The guard
    // turns filtering back on even when the load throws.
    RestoreFlag enable(FilterEnabled, true);
    if (!items.empty() && index >= 0 && index < static_cast<int>(items.size()))
        edit1 = items[static_cast<size_t>(index)];
    // An index outside the list keeps the name already in the box, and the load still runs for it.
    LoadFieldValue(db, doc);
}

void FieldEditorModel::ListBox2Click(db::Connection& db, EditorDocument& doc, int index)
{
    // Stored unchecked, because FieldColumnOfItem does the range test; with -1 the load finds no
    // column and leaves the document alone.
    fieldIndex = index;
    LoadFieldValue(db, doc);
}

std::string FieldEditorModel::FieldColumnOfItem() const
{
    const std::vector<EditorField>& fields = Fields();
    if (!HasFieldList())
        return fields.front().column;
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(fields.size()))
        return {};
    return fields[static_cast<size_t>(fieldIndex)].column;
}

void FieldEditorModel::LoadFieldValue(db::Connection& db, EditorDocument& doc)
{
    // Putting text into a document may lead back here, so a nested call returns before it can
    // start a second query.
    if (Loading)
        return;
    BusyScope loading(Loading);
    // This comes before the field test, so an empty name list clears the document even when no
    // field is selected.
    if (items.empty()) {
        doc.PutBodyInnerHtml("");
        return;
    }
    const std::string column = FieldColumnOfItem();
    if (column.empty())
        return;
    const EditorTable& t = TableOf(kind_);
    db::Query q(db);
    q.SetSql("select " + column + " from " + t.table);
    q.AddLine(std::string("where ") + t.key + "=:" + t.key);
    q.SetParam(t.key, edit1);
    q.Open();
    // When no record has exactly this name, the document keeps its text.
    if (q.RecordCount() > 0)
        doc.PutBodyInnerHtml(q.Field(column));
}

bool FieldEditorModel::Save(db::Connection& db, const EditorDocument& doc)
{
    if (edit1.empty())
        return false;
    const std::string column = FieldColumnOfItem();
    if (column.empty())
        return false;
    const EditorTable& t = TableOf(kind_);
    // The result can be dereferenced without an end test because the column was taken from this
    // same field list.
    const EditorField& field = *std::find_if(t.fields.begin(), t.fields.end(),
                                             [&](const EditorField& f) { return column == f.column; });
    // The name list, not a query, decides between insert and update. Typing filters the list by
    // the same text and a click takes a name from it, so items must be current when a save starts.
    const bool present = std::any_of(items.begin(), items.end(), [&](const std::string& n) { return SameName(n, edit1); });
    // Converted once, so that the text checked for length is the very text that is written.
    const std::string html = StoredBodyHtml(doc.BodyInnerHtml());
    ValueCheck check;
    check.Bytes(t.label1, edit1, kNameBoxBytes).PageText(t.label1, edit1);
    // A width of 0 marks a long text and skips the length check; it must not be passed on as a
    // limit of 0 characters.
    if (field.maxChars > 0)
        check.Chars(field.item, html, field.maxChars);
    check.PageText(field.item, html);
    if (!check.SayIfBad())
        return false;
    const WriteStatus status = RunWrite(db, [&] {
        db::Query q(db);
        if (!present) {
            q.SetSql(std::string("insert into ") + t.table + " (" + t.key + "," + column + ")");
            q.AddLine("VALUES(:newval1,:newval2)");
            q.SetParam("newval1", edit1);
            q.SetParam("newval2", html);
            q.ExecSql();
            return true;
        }
        q.SetSql(std::string("update ") + t.table + " set " + column + "=:newval1 where " + t.key + "=:indexval");
        q.SetParam("newval1", html);
        q.SetParam("indexval", edit1);
        // Zero rows means the listed record no longer exists, and false reports that to RunWrite.
        return q.ExecSql() > 0;
    });
    if (status == WriteStatus::Gone)
        SayError("“" + edit1 + "”已不在资料库中（可能被另一个程序删除），名称列表已重新载入；再次保存将把它作为新记录加入。");
    // The list must be read again whenever it disagrees with the table. After an insert the new
    // name is in it, so the next save updates; after a vanished record the name is gone, so the
    // next save inserts.
    if (status == WriteStatus::Gone || (status == WriteStatus::Committed && !present))
        FillNameList(db, edit1);
    return status == WriteStatus::Committed;
}

// ---- The element editor ----

const std::vector<EditorField>& EleModiModel::Fields()
{
    // fieldIndex counts into this list, so its order is the order of the items shown: index 2 is
    // howtofind with 255 characters.
    static const std::vector<EditorField> fields{
        {"元素发现人", "finder", 80},      {"元素发现时间", "findtime", 40}, {"元素发现过程", "howtofind", 255},
        {"元素命名由来", "nameby", 80},    {"元素描述", "describe1", 0},    {"元素来源", "source", 0},
        {"元素用途", "use", 0},            {"元素辅助资料", "excontent", 0}};
    return fields;
}

std::string ElementUpdateSql(const std::string& column)
{
    // For finder this gives "update eleinfo\n set finder=:finder\n where elenum=:elenum", so Save
    // must bind the text under the column's own name.
    return "update eleinfo\n set " + column + "=:" + column + "\n where elenum=:elenum";
}

void EleModiModel::EditElement(db::Connection& db, EditorDocument& doc, int n)
{
    // Returning early keeps text being edited from being overwritten when the same element is
    // announced again.
    if (n == editelenum)
        return;
    editelenum = n;
    db::Query q(db);
    db::EleInfo info;
    // Without a stored record the header is the number text alone.
    header = db::ElementNumberText(std::to_string(n)) + (db::GetEleInfo(q, n, info) ? info.eletitle : std::string());
    LoadSelectedField(db, doc);
}

void EleModiModel::LoadSelectedField(db::Connection& db, EditorDocument& doc)
{
    if (editelenum == 0 || fieldIndex < 0 || fieldIndex >= static_cast<int>(Fields().size()))
        return;
    LoadFieldValue(db, doc, Fields()[static_cast<size_t>(fieldIndex)].column);
}

void EleModiModel::LoadFieldValue(db::Connection& db, EditorDocument& doc, const std::string& column)
{
    db::Query q(db);
    q.SetSql("select " + column + " from eleinfo where elenum=:elenum");
    q.SetParam("elenum", int64_t{editelenum});
    q.Open();
    if (q.RecordCount() > 0)
        doc.PutBodyInnerHtml(q.Field(column));
}

bool EleModiModel::Save(db::Connection& db, const EditorDocument& doc)
{
    if (editelenum == 0 || fieldIndex < 0 || fieldIndex >= static_cast<int>(Fields().size()))
        return false;
    const EditorField& field = Fields()[static_cast<size_t>(fieldIndex)];
    const std::string html = StoredBodyHtml(doc.BodyInnerHtml());
    ValueCheck check;
    if (field.maxChars > 0)
        check.Chars(field.item, html, field.maxChars);
    if (!check.PageText(field.item, html).SayIfBad())
        return false;
    const WriteStatus status = RunWrite(db, [&] {
        db::Query q(db);
        q.SetSql(ElementUpdateSql(field.column));
        q.SetParam("elenum", int64_t{editelenum});
        q.SetParam(field.column, html);
        // There is no insert here: an element without a row matches nothing, and the user is told
        // to add its record first.
        return q.ExecSql() > 0;
    });
    if (status == WriteStatus::Gone)
        SayError(db::ElementNumberText(std::to_string(editelenum)) +
                 "还没有资料记录，修改未保存。请先在“数据录入”中添加该元素的资料。");
    return status == WriteStatus::Committed;
}

} // namespace tesmora::reference
