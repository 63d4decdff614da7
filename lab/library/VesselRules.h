// The vessel-properties dialog ("容器属性") without its window, with the
// dialogs it opens: the species variables dialog and the equation search
// and add dialogs.
//
// The dialog works on copies: `form4_rq`, a copy by value of the selected
// apparatus object, and `form4_allbl`, a copy of the experiment's
// variables. Every page and every dialog it opens changes only these, and
// curve series that a variable's new name should reach are queued; only
// "确定" writes the copies back and renames the series. Opened while the
// experiment runs or is paused, the dialog only shows: "确定" and every
// editing command do nothing, and the run loop rewrites its two grids from
// the live object after every step (refresh_from_live).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lab/draw/TextMeasurer.h"
#include "lab/library/DialogKit.h"
#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The symbol buttons of the label memo: caption and inserted text.
struct LabelSymbol {
    const char* control;
    const char* caption;
    const char* inserted;
};
inline constexpr int kLabelSymbols = 12;
extern const LabelSymbol kLabelSymbolButtons[kLabelSymbols];

// Index of the variable named `name` in a working variable table, scanning
// while below the count and stopping at the first empty name; -1 if absent.
int find_form4_bl(const bl_table& table, const std::string& name);
// Removes the variable at `index` (-1 does nothing); the later ones move down.
void delete_form4_bl(bl_table& table, int index);

class VesselRules {
public:
    explicit VesselRules(Laboratory& lab);

    Laboratory& lab() { return lab_; }

    RONGQI form4_rq;
    bl_table form4_allbl;
    // Series renames to apply on "确定": (old name, new name), in order.
    std::vector<std::pair<std::string, std::string>> curve_renames;
    // False when the dialog was opened during a run: it only shows.
    bool editing = true;
    std::string focus;

    // Species page. StringGrid1: "序号", "药品名称", "物质的量(mol)", "质量(g)".
    StringGrid StringGrid1{4, 2};
    std::string Edit1, Edit2, Edit3; // name, mol, g
    bool mass_entry = false;          // RadioButton2 "质量" checked

    // Equation page. StringGrid2: "序号", "方程式".
    StringGrid StringGrid2{2, 2};
    // Heat (hidden), condition, speed, equilibrium degree, mode.
    std::string Edit4, Edit5, Edit6, Edit7, Edit8;

    // Settings page.
    bool CheckBox1 = false; // 智能处理反应
    bool CheckBox2 = false; // 考虑离子反应
    bool CheckBox3 = false; // 计算物质的溶解与析出
    int TrackBar1 = 0;      // reaction speed, 0 .. 20
    std::vector<std::string> Memo1; // the label's lines
    LabFont FontDialog1;            // the label font as chosen

    // What the window opens: the add-reagent dialog with target 1, the
    // species variables dialog, the equation search and add dialogs, and
    // the font dialog (which changes FontDialog1 when confirmed).
    std::function<void()> show_add_reagent;
    std::function<void()> show_species_variables;
    std::function<void()> show_fcs_search;
    std::function<void()> show_fcs_add;
    std::function<void()> choose_font;

    // The dialog is shown for the object at sel_index.
    void FormShow();
    // The dialog closes, whichever way.
    void FormClose();
    // "确定": true when the dialog closes; the label is measured with `m`.
    bool BitBtn1Click(TextMeasurer& m);
    // "取消".
    void BitBtn2Click();

    void BitBtn3Click();  // 添加
    void BitBtn4Click();  // 修改
    void BitBtn5Click();  // 删除
    void BitBtn10Click(); // 全部删除
    void BitBtn8Click();  // 定义变量
    void StringGrid1SelectCell(int row);
    void RadioButton1Click() { mass_entry = false; }
    void RadioButton2Click() { mass_entry = true; }
    // CheckBox2 is enabled while CheckBox1 is checked.
    bool CheckBox2Enabled() const { return CheckBox1; }
    void BitBtn13Click();

    // The grid read back into the working copy's species.
    void read_back();

    // Equation page.
    void StringGrid2SelectCell(int row);
    void StringGrid2RowMoved(int from, int to);
    void BitBtn7Click();  // 修改 (the details)
    void BitBtn9Click();  // 删除
    void BitBtn12Click(); // 全部删除
    void BitBtn6Click();  // 自动搜索
    void BitBtn11Click(); // 添加
    // "复制方程式": the text for the clipboard, nothing for a row without
    // an equation.
    std::optional<std::string> Button1Click() const;
    // Row count, texts, row 1 selected and its details.
    void refresh_fcs_page();

    // The run loop's refresh while the dialog is shown: both grids and the
    // details of the selected equation from the live object. Reads nothing
    // back.
    void refresh_from_live();

private:
    void rebuild_fcs_list();
    void detail_fill(int row);
    // The details of the equation in grid row `row` of `rq`; empty when the
    // row holds none.
    void details_of(const RONGQI& rq, int row);
    void show_details(const FANGCHENGSHI& f);
    int selected_species() const { return StringGrid1.row() - 1; }

    Laboratory& lab_;
    int sel_index_ = -1;
};

// The species variables dialog ("为实验数据定义变量") for the species of the
// vessel dialog's selected row.
class SubBlRules {
public:
    explicit SubBlRules(VesselRules& form4) : form4_(form4) {}

    std::string Label5; // the species
    std::string Edit1;  // variable of the amount in mol
    std::string Edit2;  // variable of the mass in g
    std::string focus;

    void FormShow();
    // "确定": true when the dialog closes. Both names are checked before
    // either binding changes.
    bool BitBtn1Click();

private:
    VesselRules& form4_;
    int species_ = 0;
    std::string old_mol_, old_g_;
};

// Appending a library equation to a vessel's own list.
enum class FcsAppend { Appended, AlreadyListed, ListFull };
FcsAppend append_fcs_copy(RONGQI& rq, const FANGCHENGSHI& f);

inline constexpr const char* kMsgFcsListFull = "容器中的方程式已满（50个），不能再添加。";

// The equation search dialog ("搜索方程式").
class FcsSearchRules {
public:
    bool CheckBox1 = false;    // 考虑离子反应
    bool CheckBox2 = false;    // 考虑扩展方程式
    bool RadioButton2 = false; // 根据反应物和生成物搜索 (else 根据反应物搜索)

    // "搜索": appends every qualifying library equation the list lacks,
    // refreshes the equation page, and says how many a full list left out.
    // Answers the number appended.
    int BitBtn1Click(VesselRules& form4);
};

// The equation add dialog ("添加方程式"): the whole library, one row each.
class FcsAddRules {
public:
    StringGrid StringGrid1{2, 2}; // "序号", "名称"

    void FormShow(const ChemLibrary& lib);
    // "添加": appends the selected row's equation; a full list is said.
    void BitBtn1Click(VesselRules& form4);

private:
    const ChemLibrary* lib_ = nullptr;
};

} // namespace tesmora::lab
