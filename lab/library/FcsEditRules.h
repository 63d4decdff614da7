// The equation library editor ("方程式编辑器") without its window: the list of
// equations (all, ionic, reversible, or those holding typed species), the
// edit area with the two species grids and the parameters, and the
// commands of its buttons. It edits a copy of the laboratory's equation
// table; only a successful "保存" or "确定" makes the copy the laboratory's
// table and its file, and closing it with unsaved changes asks first.
// Species are checked against the laboratory's reagent table.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lab/library/DialogKit.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/LibraryText.h"

namespace tesmora::lab {

// Asked before an equation whose sides do not hold the same atoms is added
// or stored; the user decides.
inline constexpr const char* kMsgAtomsUnbalancedAdd = "方程式两边各元素的原子数不相等，仍然添加吗？";
inline constexpr const char* kMsgAtomsUnbalancedModify = "方程式两边各元素的原子数不相等，仍然修改吗？";

class FcsEditRules {
public:
    explicit FcsEditRules(Laboratory& lab);

    const FcsTable& table() const { return work_; }

    // StringGrid1: "序号", "名称" (the equation's text), "方程式" (its position).
    StringGrid StringGrid1{3, 1};
    // StringGrid2 and StringGrid3: coefficient and name of up to ten
    // reactants and products, typed by the user.
    StringGrid StringGrid2{2, kFcsSideMax + 1};
    StringGrid StringGrid3{2, kFcsSideMax + 1};
    // Condition, speed, heat (hidden), mode, equilibrium degree, type.
    std::string Edit1, Edit2, Edit3 = "0", ComboBox1 = kModeOneWay, Edit5, ComboBox2 = kTypeOrdinary;
    // 0 all equations or a species query, 1 ionic, 2 reversible.
    int list_mode = 0;
    // 0 while a species query rebuilds the list: selecting loads nothing.
    int select_active = 1;
    std::string focus;

    // Opens the reagent library editor ("打开药品编辑器"); set by the window.
    std::function<void()> open_yp_editor;

    void FormShow(const std::string& program_dir);
    void StringGrid1SelectCell(int row);
    void BitBtn9Click();  // 显示所有方程式
    void BitBtn13Click(); // 显示所有离子反应方程式
    void BitBtn14Click(); // 显示所有可逆反应方程式
    void BitBtn10Click(); // 根据反应物查询
    void BitBtn11Click(); // 根据生成物查询
    void BitBtn12Click(); // 根据反应物与生成物查询
    void BitBtn7Click();  // 打开药品编辑器, then the reagent library again
    void BitBtn4Click();  // 添加
    void BitBtn5Click();  // 修改
    void BitBtn6Click();  // 删除
    void BitBtn8Click();  // 按字母排序
    bool BitBtn1Click();  // 保存; true when written
    bool BitBtn3Click();  // 确定; true when the dialog may close
    // The table differs from the laboratory's (what the last save wrote).
    bool unsaved() const;
    // Closing without "确定" (the close box, "取消", Esc): with unsaved
    // changes "保存修改吗？" asks first; true when the dialog may close.
    bool FormCloseQuery();

    // 1 when every reactant (product) typed, down to the first row with an
    // empty coefficient or name, is among those of equation i; else -1.
    int m_find_fyw(int i) const;
    int m_find_scw(int i) const;
    // The first library equation but `skip` that the typed species
    // duplicate, or -1.
    int find_chong_fu(int skip) const;

private:
    void list_where(const std::function<bool(const FANGCHENGSHI&)>& keep, bool keep_a_row);
    // After a list button rebuilt the list: the selected row is the equation
    // the edit area shows, when that one is listed; else the row now
    // selected fills the edit area. "修改" replaces the equation of the
    // selected row, so the two never part.
    void keep_edit_area_selected();
    void list_all();
    void list_for_mode();
    void species_query(bool reactants, bool products);
    void clear_edit_area();
    // The edited equation after checks 1 to 6, or nothing after a message.
    std::optional<FANGCHENGSHI> checked_equation();
    bool read_side(const StringGrid& grid, bool reactants, FANGCHENGSHI& f);
    // The position in the selected row's third cell, or -1.
    int selected_position() const;

    Laboratory& lab_;
    FcsTable work_;
    // For each equation of work_, the position in the laboratory's table of
    // the one it was copied from, or -1 for one added here: a save that
    // meets another window's changes knows each equation by it.
    std::vector<int> origin_;
    // The position of the equation whose row last filled the edit area, or -1.
    int shown_ = -1;
};

} // namespace tesmora::lab
