// The data-entry dialog's frames without their widgets: the texts of an
// element (TeleinfoFrame), chemicals (TcheminfoFrame), the link builder
// (Tele2chemFrame) and the link manager (TlinksmanagerFrame).
#pragma once

#include "reference/db/DataModule.h"

#include <string>
#include <vector>

namespace tesmora::reference {

inline constexpr const char* kAddCaption = "添加";
inline constexpr const char* kModifyCaption = "修改";

// What a store command did.
enum class StoreResult {
    Refused, // a required choice or name is missing (said), or nothing to do
    Stored,
    Failed // the database did not take it (said); the fields keep their texts
};

// TeleinfoFrame: discovery and description texts of an element.
class EleInfoEntryModel {
public:
    std::vector<std::string> items; // "1;氢", … in element number order
    int itemIndex = -1;             // the item shown, -1 none
    // Edit1 发现人, Edit2 发现时间, Edit3 命名由来, Memo1 元素来源,
    // Memo2 元素用途, Memo3 发现过程, Memo4 描述.
    std::string Edit1, Edit2, Edit3, Memo1, Memo2, Memo3, Memo4;
    std::string caption = kAddCaption; // Button1: the store's mode

    void FillElementCombo(db::Connection& db);
    void ClearElementFields();
    void ResetElementEntry(db::Connection& db);
    // The text of an item before its first ";" ("" when it has none).
    static std::string LeadingKey(const std::string& item);
    std::string text() const;

    // Shows the element of the chosen item: "修改" and its texts when it has
    // a row, else "添加" with the fields as they are.
    void ComboBox1Change(db::Connection& db);
    // Stores the texts ("请先选择一个元素！" without an element), then shows
    // the next element of the list (none after the last).
    StoreResult Button1Click(db::Connection& db);
    // Stores the texts of the element shown and stays on it.
    StoreResult Store(db::Connection& db);

    // The labels of the fields whose texts differ from those last shown,
    // stored or cleared (none: nothing would be lost).
    std::vector<std::string> ChangedFields() const;
    // Puts the texts last shown back.
    void DiscardChanges();

private:
    // The fields with their labels, in the order the dialog shows them.
    struct Field {
        const char* label;
        std::string EleInfoEntryModel::*text;
    };
    static const std::vector<Field>& Fields();
    void MarkUnchanged();
    std::vector<std::string> shown_;
};

// TcheminfoFrame: a chemical's name, formula and information text.
class ChemInfoEntryModel {
public:
    std::string Edit1, Edit2, Memo1; // chemname, mf, cheminfo
    std::string caption = kAddCaption;

    void ClearChemicalFields();
    // Leaving the name box: looks the name up ("修改" and its texts when
    // the chemical exists).
    void Edit1Exit(db::Connection& db);
    // Stores ("请先输入化学药品！" without a name) and empties the fields.
    StoreResult Button1Click(db::Connection& db);
    // Stores the formula and text under `name`, adding or changing as its
    // row calls for, and empties the fields.
    StoreResult StoreAs(db::Connection& db, const std::string& name);
    static bool Exists(db::Connection& db, const std::string& name);

    // The labels of the formula and text when they differ from those last
    // looked up, stored or cleared (a name that is not stored yet has
    // none).
    std::vector<std::string> ChangedFields() const;
    void DiscardChanges();
    // The name whose texts were looked up last ("" none).
    const std::string& shownName() const { return shownName_; }

private:
    void MarkUnchanged(const std::string& mf, const std::string& info);
    std::string shownName_, shownMf_, shownInfo_;
};

// ---- Links ----

inline constexpr const char* kElementListKind = "化学元素列表";
inline constexpr const char* kChemicalListKind = "化学药品列表";
inline constexpr const char* kDefaultLinkName = "相关化合物";

// One end of a link: table, key column and typed link value.
struct LinkEnd {
    std::string table, field, value;
};

// Tele2chemFrame: one-way and two-way links between the entry chosen on the
// left and the one chosen on the right.
class LinkBuilderModel {
public:
    std::string leftKind, rightKind;                // ComboBox2, ComboBox3
    std::vector<std::string> leftCells, rightCells; // StringGrid1, StringGrid2
    int leftRow = -1, rightRow = -1;
    std::string linkName;                                    // ComboBox1's text
    std::vector<std::string> linkNames{kDefaultLinkName};    // ComboBox1's items
    std::string status;                                      // StatusBar1
    bool busy = false;

    // Elements on the left, chemicals on the right, both lists filled.
    void InitLinkEntry(db::Connection& db);
    void FillLinkGrids(db::Connection& db);
    // "第26号元素铁", … for the elements 1 to 118 in `id` order.
    static std::vector<std::string> FillElementGrid(db::Connection& db);
    // The chemicals' names in name order.
    static std::vector<std::string> FillChemicalGrid(db::Connection& db);
    // The element number in an element cell: the text between its first "第"
    // and the "号" after it.
    static std::string ItemLinkValue(const std::string& cell);
    // The entry chosen on one side (empty table when none).
    LinkEnd SelectedEnd(bool left) const;
    // The number of links with exactly these ends.
    static int LinkExists(db::Connection& db, const LinkEnd& master, const LinkEnd& slave);
    // Inserts one link row (inside the caller's transaction).
    static void InsertLink(db::Connection& db, const std::string& name, const LinkEnd& master, const LinkEnd& slave);
    // "没有建立链接！" or "已建立n条链接！" for the two chosen entries.
    void CheckSelectedLink(db::Connection& db);
    // SpeedButton1Click: a one-way link; SpeedButton2Click: a two-way link
    // named "forward|reverse", both rows or none. True when written (the
    // link name is then emptied).
    bool SpeedButton1Click(db::Connection& db);
    bool SpeedButton2Click(db::Connection& db);
    // The common link names from the memo of Tlinksname: every non-empty line.
    void SetLinkNames(const std::vector<std::string>& lines);

private:
    bool MakeLinks(db::Connection& db, bool twoWay);
};

// TlinksmanagerFrame over the data module's `links`.
class LinksManagerModel {
public:
    std::vector<db::LinkRec> rows; // the links shown
    int current = -1;              // the grid's current row
    std::string edit1;             // 链接名称
    std::string filter;            // the name filtered for ("" all)

    // Closes and opens `links` with the filter in force.
    void Open(db::Connection& db);
    // DBGrid1DblClick: the current row's name into the box.
    void DBGrid1DblClick();
    // Rename, delete (no question), filter by the box's name.
    bool Button1Click(db::Connection& db);
    bool Button2Click(db::Connection& db);
    void Button3Click(db::Connection& db);

private:
    bool ChangeCurrent(db::Connection& db, bool remove);
};

} // namespace tesmora::reference
