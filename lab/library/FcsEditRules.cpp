/*
 * Edits a clone of the laboratory's equation table, held in work_, and gives it back only through
 * commit_fcs_table. FormShow must run first, since it makes the clone and numbers origin_. Every
 * list is a filtered view of work_ that carries each equation's position in its third column, and
 * commands find their equation by that number, not by the row. Typed text enters work_ only after
 * checked_equation has accepted it. Adding, deleting and sorting change work_ and origin_ in step,
 * because a commit reads the two side by side.
 */
#include "lab/library/FcsEditRules.h"

#include "lab/library/LibraryCommit.h"

#include <numeric>

namespace tesmora::lab {

namespace {

const char* const kListHeader[] = {"序号", "名称", "方程式"};

// A side's typed names, rows 1 to 10.
SpeciesRows typed_names(const StringGrid& g)
{
    // Grid row 1 goes to index 0, because row 0 holds the captions.
    SpeciesRows rows;
    for (int r = 1; r <= kFcsSideMax; ++r)
        rows[static_cast<size_t>(r - 1)] = g.cell(1, r);
    return rows;
}

// 1 when every name typed down to the first row with an empty coefficient
// or name is among the first n names.
int typed_among(const StringGrid& g, const std::array<std::string, kFcsSideMax>& names, int32_t n)
{
    // Only the first side_count(n) names take part; what lies beyond them in the array is not
    // compared.
    const int side = side_count(n);
    for (int r = 1; r <= kFcsSideMax; ++r) {
        const std::string& coef = g.cell(0, r);
        const std::string& name = g.cell(1, r);
        // A blank first row ends the loop before any name is tested, so an empty grid gives 1 and
        // matches every equation.
        if (coef.empty() || name.empty())
            break;
        // Neither order nor coefficient matters: typed B, A matches an equation holding A, B, C,
        // while typed A, D does not.
        bool found = false;
        for (int k = 0; k < side && !found; ++k)
            found = names[static_cast<size_t>(k)] == name;
        if (!found)
            return -1;
    }
    return 1;
}

} // namespace

FcsEditRules::FcsEditRules(Laboratory& lab) : lab_(lab)
{
    StringGrid2.set_cell(0, 0, "反应系数");
    StringGrid2.set_cell(1, 0, "反应物");
    StringGrid3.set_cell(0, 0, "反应系数");
    StringGrid3.set_cell(1, 0, "生成物");
    StringGrid2.select(1);
    StringGrid3.select(1);
}

// An empty program_dir leaves the laboratory's directory as it is.
void FcsEditRules::FormShow(const std::string& program_dir)
{
    if (!program_dir.empty())
        lab_.app_dir = program_dir;
    reload_fcs_lib_if_changed(lab_);
    // The clone is taken after the reload, so that the positions in origin_ refer to the table now
    // in the laboratory.
    work_ = lab_.lib.allfcs.clone();
    origin_.resize(static_cast<size_t>(work_.count()));
    // With three equations origin_ becomes 0, 1, 2: at first each copy has the position of its
    // source.
    std::iota(origin_.begin(), origin_.end(), 0);
    select_active = 1;
    list_mode = 0;
    shown_ = -1;
    list_all();
    if (work_.count() > 0)
        StringGrid1SelectCell(1);
}

// Calls keep exactly once for each equation, in rising position; species_query depends on that.
// Only the grid changes here, and filling the edit area is left to the caller.
void FcsEditRules::list_where(const std::function<bool(const FANGCHENGSHI&)>& keep, bool keep_a_row)
{
    std::vector<int> listed;
    for (int i = 0; i < work_.count(); ++i)
        if (keep(work_[i]))
            listed.push_back(i);
    const int rows = static_cast<int>(listed.size()) + 1;
    // Row 0 is the caption, so a count of 2 leaves one blank row when a query finds nothing.
    StringGrid1.set_row_count(keep_a_row && rows < 2 ? 2 : rows);
    StringGrid1.clear_cells();
    for (int c = 0; c < 3; ++c)
        StringGrid1.set_cell(c, 0, kListHeader[c]);
    // If positions 2 and 7 are kept, row 1 gets number 1 with position 2, and row 2 gets number 2
    // with position 7.
    for (size_t k = 0; k < listed.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        StringGrid1.set_cell(0, row, std::to_string(row));
        StringGrid1.set_cell(1, row, equation_text(work_[listed[k]]));
        StringGrid1.set_cell(2, row, std::to_string(listed[k]));
    }
    // This selects in the grid alone, without StringGrid1SelectCell, so text the user has typed is
    // not overwritten by a rebuild.
    StringGrid1.select(StringGrid1.row());
}

void FcsEditRules::list_all()
{
    list_where([](const FANGCHENGSHI&) { return true; }, false);
}

void FcsEditRules::list_for_mode()
{
    if (list_mode == 1)
        list_where([](const FANGCHENGSHI& f) { return f.type == kTypeIonic; }, false);
    else if (list_mode == 2)
        list_where([](const FANGCHENGSHI& f) { return f.mode == kModeReversible; }, false);
    else
        list_all();
}

// The number is checked against work_ before use, so a cell without a valid position gives -1
// instead of a bad index.
int FcsEditRules::selected_position() const
{
    const std::optional<int> p = read_int(StringGrid1.cell(2, StringGrid1.row()));
    return p && work_.valid(*p) ? *p : -1;
}

void FcsEditRules::clear_edit_area()
{
    for (int r = 1; r <= kFcsSideMax; ++r) {
        StringGrid2.clear_row(r);
        StringGrid3.clear_row(r);
    }
    Edit1.clear();
    Edit2.clear();
    Edit3.clear();
    ComboBox1.clear();
    Edit5.clear();
    ComboBox2.clear();
}

// The grid's selection moves in any case; while select_active is 0 the edit area and shown_ stay
// as they were.
void FcsEditRules::StringGrid1SelectCell(int row)
{
    StringGrid1.select(row);
    if (select_active == 0)
        return;
    // Clearing comes first, or an equation with two reactants shown after one with four would keep
    // the old rows 3 and 4.
    clear_edit_area();
    const int p = selected_position();
    // Set even when p is -1, so shown_ does not go on naming an equation that has just been
    // cleared away.
    shown_ = p;
    if (p < 0)
        return;
    const FANGCHENGSHI& f = work_[p];
    for (int k = 0; k < side_count(f.fyw_count); ++k) {
        StringGrid2.set_cell(0, k + 1, std::to_string(f.fyw_xs[static_cast<size_t>(k)]));
        StringGrid2.set_cell(1, k + 1, f.fyw[static_cast<size_t>(k)]);
    }
    for (int k = 0; k < side_count(f.scw_count); ++k) {
        StringGrid3.set_cell(0, k + 1, std::to_string(f.scw_xs[static_cast<size_t>(k)]));
        StringGrid3.set_cell(1, k + 1, f.scw[static_cast<size_t>(k)]);
    }
    Edit1 = f.condition;
    Edit2 = real_text(f.speed);
    Edit3 = real_text(f.heat);
    ComboBox1 = f.mode;
    Edit5 = real_text(f.balance);
    ComboBox2 = f.type;
}

void FcsEditRules::keep_edit_area_selected()
{
    if (shown_ < 0)
        return; // the edit area holds what the user typed: it stays
    // The search uses the position, which names one equation even where two have the same text.
    // Only when the filter hides it does the current row replace the edit area's content.
    if (!StringGrid1.select_text(2, std::to_string(shown_)))
        StringGrid1SelectCell(StringGrid1.row());
}

void FcsEditRules::BitBtn9Click()
{
    // The mode is stored as well as used, because modifying and saving rebuild the list later
    // through list_for_mode.
    list_mode = 0;
    list_all();
    keep_edit_area_selected();
}

void FcsEditRules::BitBtn13Click()
{
    list_mode = 1;
    list_for_mode();
    keep_edit_area_selected();
}

void FcsEditRules::BitBtn14Click()
{
    list_mode = 2;
    list_for_mode();
    keep_edit_area_selected();
}

// The caller must pass a valid position; i is not checked here.
int FcsEditRules::m_find_fyw(int i) const
{
    return typed_among(StringGrid2, work_[i].fyw, work_[i].fyw_count);
}

int FcsEditRules::m_find_scw(int i) const
{
    return typed_among(StringGrid3, work_[i].scw, work_[i].scw_count);
}

void FcsEditRules::species_query(bool reactants, bool products)
{
    list_mode = 0;
    select_active = 0;
    // The answers are worked out beforehand by position, because the filter passed to list_where
    // receives an equation without its index.
    std::vector<int> hits;
    for (int i = 0; i < work_.count(); ++i)
        hits.push_back((!reactants || m_find_fyw(i) == 1) && (!products || m_find_scw(i) == 1) ? 1 : 0);
    int k = 0;
    // k counts the calls, so the nth call must be for position n. A filter called twice or out of
    // order would read another equation's answer.
    list_where([&](const FANGCHENGSHI&) { return hits[static_cast<size_t>(k++)] == 1; }, true);
    select_active = 1;
}

void FcsEditRules::BitBtn10Click()
{
    species_query(true, false);
}

void FcsEditRules::BitBtn11Click()
{
    species_query(false, true);
}

void FcsEditRules::BitBtn12Click()
{
    species_query(true, true);
}

void FcsEditRules::BitBtn7Click()
{
    if (open_yp_editor)
        open_yp_editor();
    // Done even without an editor callback. read_side looks species up in lab_.lib, so reagents
    // added meanwhile must be there before the next check.
    reload_yp_lib(lab_);
}

// A skip of -1 leaves nothing out; BitBtn5Click passes the position it replaces, so an equation is
// not reported as a duplicate of itself.
int FcsEditRules::find_chong_fu(int skip) const
{
    return lab::find_chong_fu(work_, typed_names(StringGrid2), typed_names(StringGrid3), skip);
}

// Fills one side of f and stops at the first bad row with a message and the grid to focus. After a
// refusal f is half filled, and checked_equation drops it.
bool FcsEditRules::read_side(const StringGrid& grid, bool reactants, FANGCHENGSHI& f)
{
    const char* focus_name = reactants ? "StringGrid2" : "StringGrid3";
    auto refuse = [&](const char* text) {
        say(text);
        focus = focus_name;
        return false;
    };
    int32_t& count = reactants ? f.fyw_count : f.scw_count;
    // The count is also the next free index, so it has to start at 0.
    count = 0;
    for (int r = 1; r <= kFcsSideMax; ++r) {
        const std::string& coef_text = grid.cell(0, r);
        // An empty coefficient ends the side, and rows below it are not read: "2", "1", "", "3"
        // gives a count of 2.
        if (coef_text.empty())
            break;
        const std::optional<int> coef = read_int(coef_text);
        if (!coef)
            return refuse(reactants ? "反应物的系数必须是整数，请检查输入是否正确。"
                                    : "生成物的系数必须是整数，请检查输入是否正确。");
        if (*coef < 1)
            return refuse(reactants ? "反应物的系数必须是大于零的整数，请检查输入是否正确。"
                                    : "生成物的系数必须是大于零的整数，请检查输入是否正确。");
        const std::string& name = grid.cell(1, r);
        if (name.empty())
            return refuse(reactants ? "请输入对应的反应物。" : "请输入对应的生成物。");
        if (find_yp(lab_.lib, name) < 0)
            return refuse("您输入的药品名称不存在，请检查输入是否正确。");
        // The count rises only after all checks of the row have passed. At most kFcsSideMax rows
        // are read, so k stays inside the arrays.
        const size_t k = static_cast<size_t>(count++);
        (reactants ? f.fyw : f.scw)[k] = name;
        (reactants ? f.fyw_xs : f.scw_xs)[k] = *coef;
    }
    return true;
}

std::optional<FANGCHENGSHI> FcsEditRules::checked_equation()
{
    // Otherwise the control named by an earlier refusal could take the focus after an input that
    // passes.
    focus.clear();
    FANGCHENGSHI f;
    if (!read_side(StringGrid2, true, f) || !read_side(StringGrid3, false, f))
        return std::nullopt;
    auto refuse = [&](const char* text, const char* control) {
        say(text);
        focus = control;
        return std::nullopt;
    };
    if (Edit2.empty())
        return refuse("请输入反应速度。", "Edit2");
    const std::optional<double> speed = read_real(Edit2);
    if (!speed)
        return refuse("反应速度必须是大于零的实数，请重新输入。", "Edit2");
    if (*speed <= 0)
        return refuse("反应速度必须大于零，请重新输入。", "Edit2");
    // The heat field is hidden: left empty it means no heat.
    const std::optional<double> heat = Edit3.empty() ? std::optional<double>(0.0) : read_real(Edit3);
    if (!heat)
        return refuse("反应热必须是个实数，请重新输入。", "Edit3");
    if (Edit5.empty())
        return refuse("请输入反应平衡度。", "Edit5");
    const std::optional<double> balance = read_real(Edit5);
    // Both ends are allowed: 0 and 100 pass, 100.5 is refused.
    if (!balance || *balance < 0 || *balance > 100)
        return refuse("反应平衡度是[0,100]之间的实数，请重新输入。", "Edit5");
    if (ComboBox1.empty())
        return refuse("请输入平衡方式。", "ComboBox1");
    if (ComboBox2.empty())
        return refuse("请输入方程式类型。", "ComboBox2");
    f.condition = Edit1;
    f.speed = *speed;
    f.heat = *heat;
    f.mode = ComboBox1;
    f.balance = *balance;
    f.type = ComboBox2;
    f.flag = 1;
    // name and extra are not set here, as the edit area has no field for them.
    return f;
}

void FcsEditRules::BitBtn4Click()
{
    if (work_.full()) {
        say("方程式库中已经有5000个方程式，不能再添加。");
        return;
    }
    std::optional<FANGCHENGSHI> f = checked_equation();
    if (!f)
        return;
    if (atoms_balance(*f) == false && !confirm(kMsgAtomsUnbalancedAdd))
        return;
    if (find_chong_fu(-1) >= 0 && !confirm("您输入的方程式可能与方程式库中的方程式重复，是否确定添加？"))
        return;
    work_.append(std::make_unique<FANGCHENGSHI>(std::move(*f)));
    // -1 marks an equation with no source in the laboratory's table; without this entry origin_
    // would be shorter than work_.
    origin_.push_back(-1);
    list_mode = 0;
    list_all();
    // Only the full list has the new equation in its last row for certain, since an ionic or
    // reversible filter might hide it.
    StringGrid1SelectCell(StringGrid1.row_count() - 1);
    say("添加完成。");
}

void FcsEditRules::BitBtn5Click()
{
    std::optional<FANGCHENGSHI> f = checked_equation();
    if (!f)
        return;
    const int p = selected_position();
    if (p < 0)
        return;
    if (atoms_balance(*f) == false && !confirm(kMsgAtomsUnbalancedModify))
        return;
    if (find_chong_fu(p) >= 0 && !confirm("您输入的方程式可能与方程式库中的方程式重复，是否确定修改？"))
        return;
    FANGCHENGSHI& e = work_[p];
    // Carried over from the old equation, or the assignment below would wipe them.
    f->name = e.name;
    f->extra = e.extra;
    e = std::move(*f);
    const int selected = StringGrid1.row();
    // The new type or mode may take the equation out of a filtered list; the edit area is then
    // filled from whatever the selected row holds.
    list_for_mode();
    StringGrid1SelectCell(selected);
    say("修改完成。");
}

void FcsEditRules::BitBtn6Click()
{
    // The question names the equation it deletes: the one of the selected row.
    const int p = selected_position();
    if (p < 0)
        return;
    if (!confirm("您确定要删除方程式“" + equation_text(work_[p]) + "”吗?"))
        return;
    work_.remove(p);
    // Erased at the same position, or each later equation would be paired with its neighbour's
    // origin.
    origin_.erase(origin_.begin() + p);
    list_mode = 0;
    list_all();
    // The equation after the deleted one moves up to position p, which is row p + 1 of the full
    // list: deleting position 3 selects row 4.
    StringGrid1SelectCell(p + 1);
    say("删除完成。");
}

void FcsEditRules::BitBtn8Click()
{
    // The first reactant is the sort key; an equation without reactants gets an empty one.
    std::vector<std::string> keys;
    keys.reserve(static_cast<size_t>(work_.count()));
    for (const FANGCHENGSHI& f : work_)
        keys.push_back(side_count(f.fyw_count) > 0 ? f.fyw[0] : std::string());
    const std::vector<int> order = exchange_sort_order(sort_keys(keys));
    work_.reorder(order);
    // order lists old positions in their new sequence. With order 2, 0, 1 an origin_ of 5, 6, -1
    // becomes -1, 5, 6.
    std::vector<int> moved;
    for (int i : order)
        moved.push_back(origin_[static_cast<size_t>(i)]);
    origin_ = std::move(moved);
    list_mode = 0;
    list_all();
    StringGrid1SelectCell(1);
    say("排序完成。");
}

bool FcsEditRules::BitBtn1Click()
{
    // Unknown species are reported one by one but do not stop the save.
    for (const FANGCHENGSHI& f : work_) {
        for (int k = 0; k < side_count(f.fyw_count); ++k)
            if (find_yp(lab_.lib, f.fyw[static_cast<size_t>(k)]) < 0)
                say("方程式中存在没有定义的药品名称: " + f.fyw[static_cast<size_t>(k)]);
        for (int k = 0; k < side_count(f.scw_count); ++k)
            if (find_yp(lab_.lib, f.scw[static_cast<size_t>(k)]) < 0)
                say("方程式中存在没有定义的药品名称: " + f.scw[static_cast<size_t>(k)]);
    }
    // The commit may merge into work_, so a copy from before is needed to notice it.
    const FcsTable before = work_.clone();
    std::vector<int> now_at;
    if (!commit_fcs_table(lab_, work_, origin_, &now_at))
        return false;
    if (differs(before, work_)) { // what another window saved came in
        // The edit area follows its equation to where the merge put it.
        const int shown = shown_ >= 0 && static_cast<size_t>(shown_) < now_at.size()
                              ? now_at[static_cast<size_t>(shown_)]
                              : -1;
        // The third column still holds positions from before the merge, so the list is rebuilt
        // before it is searched.
        list_for_mode();
        if (shown >= 0)
            StringGrid1.select_text(2, std::to_string(shown));
        StringGrid1SelectCell(StringGrid1.row());
    }
    say("保存完成。");
    return true;
}

bool FcsEditRules::BitBtn3Click()
{
    return commit_fcs_table(lab_, work_, origin_);
}

// Compares tables only: text typed in the edit area but not yet added or stored does not count as
// a change.
bool FcsEditRules::unsaved() const
{
    return differs(work_, lab_.lib.allfcs);
}

bool FcsEditRules::FormCloseQuery()
{
    return library_close_query(unsaved(), [this] { return BitBtn3Click(); });
}

} // namespace tesmora::lab
