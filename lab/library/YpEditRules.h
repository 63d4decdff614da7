// The reagent library editor ("药品编辑器") without its window: the list of
// reagents under one of six state filters, the edit row, and the commands
// of its buttons. It edits a copy of the laboratory's reagent table; only a
// successful "保存" or "确定" makes the copy the laboratory's table and its
// file. "取消" and the close box ask "保存修改吗？" first when the copy holds
// changes that were not saved.
//
// The list is a view: a row is tied to its reagent only by the name in its
// second cell, and every command finds the reagent by that name.
#pragma once

#include <string>

#include "lab/library/DialogKit.h"
#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The six filters of the list, in the order of their radio buttons.
inline constexpr int kYpFilters = 6;

// A reagent name that breaks the naming rule, with the rule.
inline constexpr const char* kMsgYpNamingRule =
    "您输入的药品名称不符合Tesmora的命名规范：药品名称是化学式后面紧跟(固体)、(液体)、(气体)、(溶解)、(离子)"
    "中的一个（指示剂用(指示剂)），例如“NaCl(固体)”、“Cu2+(离子)”。请重新输入。";
extern const char* const kYpFilterCaptions[kYpFilters];

class YpEditRules {
public:
    explicit YpEditRules(Laboratory& lab);

    // The working copy of the reagent table.
    const YpTable& table() const { return work_; }

    // StringGrid1: "序号", "药品名称", "分子量", "化合价", "20℃时溶解度", "颜色值".
    StringGrid StringGrid1{6, 1};
    // The checked radio button, 0 "显示所有药品" .. 5 "显示所有离子".
    int filter = 0;
    // The edit row: name, molar mass, valence, solubility and the swatch.
    std::string Edit1, Edit2, Edit3, Edit4;
    TColor swatch = kWhite;
    // The control that a failed check gives the focus to ("Edit1" ...).
    std::string focus;

    // The dialog is shown: the program folder becomes the laboratory's
    // (empty keeps it), the working copy is taken, all reagents are listed
    // and the edit row shows row 1.
    void FormShow(const std::string& program_dir);
    // A list row is selected (or clicked again): the edit row shows it.
    void StringGrid1SelectCell(int row);
    // The colour chosen with the swatch's colour dialog.
    void Shape1MouseUp(TColor chosen) { swatch = chosen; }
    // Empties the edit row; the swatch turns white.
    void SpeedButton1Click();
    // A filter's radio button: the list is rebuilt for it.
    void RadioButton1Click(int checked);
    // "名称查询": finds the first reagent whose name begins with Edit1.
    void BitBtn7Click();
    // "添加", "修改", "删除", "按字母排序".
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn8Click();
    // "保存": saves and says "保存完成。"; true when the file was written.
    bool BitBtn1Click();
    // "确定": saves; true when the dialog may close.
    bool BitBtn3Click();
    // The table differs from the laboratory's (what the last save wrote).
    bool unsaved() const;
    // Closing without "确定" (the close box, "取消", Esc): with unsaved
    // changes "保存修改吗？" asks first; true when the dialog may close.
    bool FormCloseQuery();

private:
    void rebuild_list();
    // After the list was rebuilt: the selected row is the reagent the edit
    // row shows, when that one is listed; else the row now selected fills
    // the edit row (an empty list empties it). "修改" changes the reagent of
    // the selected row, so the two never part.
    void keep_edit_row_selected();
    // The selected row fills the edit row; with no row it is emptied.
    void show_selected_row();
    bool passes(const YAOPIN& y) const;
    // Checks 1 to 5 of Add and the name's size; false after a message.
    bool check_entry();
    // The three numbers of the edit row, converted and checked.
    bool read_numbers(double& mol_mass, double& valence, double& solubility);
    void fill(YAOPIN& y, double mol_mass, double valence, double solubility) const;

    Laboratory& lab_;
    YpTable work_;
    // The name of the reagent whose row last filled the edit row; empty
    // after "清空".
    std::string shown_;
};

} // namespace tesmora::lab
