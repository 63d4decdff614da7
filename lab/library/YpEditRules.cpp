/*
 * Holds the reagent editor's state and carries out its commands. FormShow clones the laboratory's
 * table into work_; adding, changing, deleting and sorting alter only that clone, and
 * rebuild_list() then derives the grid from it and the current filter. Selecting a row copies its
 * cells into the edit row and notes the name in shown_, which later decides whether a rebuild may
 * overwrite the edit row. Saving hands work_ to commit_yp_table.
 */
#include "lab/library/YpEditRules.h"

#include "lab/library/LibraryCommit.h"
#include "lab/sim/LibraryText.h"
#include "lab/sim/ReagentNames.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

const char* const kYpFilterCaptions[kYpFilters] = {"显示所有药品", "显示所有固体", "显示所有液体",
                                                    "显示所有气体", "显示所有溶质", "显示所有离子"};

namespace {

// The state suffix each filter lists; the first lists every reagent.
const char* const kFilterSuffix[kYpFilters] = {nullptr, kSolid, kLiquid, kGas, kDissolved, kIon};
// Indicators are allowed as names but have no filter of their own, so they are listed only under
// filter 0.
const char* const kNamingSuffixes[] = {kSolid, kLiquid, kGas, kDissolved, kIndicator, kIon};
const char* const kHeader[] = {"序号", "药品名称", "分子量", "化合价", "20℃时溶解度", "颜色值"};

bool naming_suffix(std::string_view state)
{
    for (const char* s : kNamingSuffixes)
        if (state == s)
            return true;
    return false;
}

} // namespace

YpEditRules::YpEditRules(Laboratory& lab) : lab_(lab) {}

void YpEditRules::FormShow(const std::string& program_dir)
{
    // The folder is set before the reload, so the reload already works with the new app_dir. The
    // clone comes after it, so that editing starts from the refreshed table.
    if (!program_dir.empty())
        lab_.app_dir = program_dir;
    reload_yp_lib_if_changed(lab_);
    work_ = lab_.lib.allyp.clone();
    filter = 0;
    rebuild_list();
    StringGrid1.select(1);
    show_selected_row();
}

void YpEditRules::StringGrid1SelectCell(int row)
{
    StringGrid1.select(row);
    // The row is read back from the grid, so the cells below come from the row it really selected,
    // whatever was asked for.
    const int r = StringGrid1.row();
    Edit1 = StringGrid1.cell(1, r);
    Edit2 = StringGrid1.cell(2, r);
    Edit3 = StringGrid1.cell(3, r);
    Edit4 = StringGrid1.cell(4, r);
    // The colour travels through the grid as decimal text; a cell that does not read as an integer
    // gives white.
    const std::optional<int> c = read_int(StringGrid1.cell(5, r));
    swatch = c ? *c : kWhite;
    shown_ = Edit1;
}

void YpEditRules::show_selected_row()
{
    // Row 0 is the heading, so a selected row of 0 means that no reagent is listed.
    if (StringGrid1.row() > 0)
        StringGrid1SelectCell(StringGrid1.row());
    else
        SpeedButton1Click();
}

void YpEditRules::keep_edit_row_selected()
{
    if (shown_.empty())
        return; // the edit row holds what the user typed: it stays
    // When the name is still listed, only the selection moves and the edit row is not refilled. A
    // molar mass typed but not yet applied therefore survives a sort or a filter change. If the
    // new filter hides the reagent, the row now selected replaces the edit row.
    if (!StringGrid1.select_text(1, shown_))
        show_selected_row();
}

void YpEditRules::SpeedButton1Click()
{
    // An empty shown_ tells keep_edit_row_selected() to leave the edit row alone, so what is typed
    // after clearing survives a rebuild. The grid's selection is not changed here.
    shown_.clear();
    Edit1.clear();
    Edit2.clear();
    Edit3.clear();
    Edit4.clear();
    swatch = kWhite;
}

void YpEditRules::RadioButton1Click(int checked)
{
    // filter indexes kFilterSuffix, so a number outside 0 to 5 is ignored and the list is rebuilt
    // with the old filter.
    if (checked >= 0 && checked < kYpFilters)
        filter = checked;
    rebuild_list();
    keep_edit_row_selected();
}

bool YpEditRules::passes(const YAOPIN& y) const
{
    const char* suffix = kFilterSuffix[filter];
    return suffix == nullptr || yp_state_view(y.name) == suffix;
}

void YpEditRules::rebuild_list()
{
    // The reagents are counted first because the grid must have its rows before cells are set.
    // Three matches give 4 rows: the heading in row 0 and the reagents in rows 1 to 3.
    int listed = 0;
    for (const YAOPIN& y : work_)
        listed += passes(y) ? 1 : 0;
    StringGrid1.set_row_count(listed + 1);
    StringGrid1.clear_cells();
    for (int c = 0; c < 6; ++c)
        StringGrid1.set_cell(c, 0, kHeader[c]);
    int row = 1;
    for (const YAOPIN& y : work_) {
        if (!passes(y))
            continue;
        // This is the position in the filtered list, not the table index. Only under filter 0 is
        // it always the index plus one.
        StringGrid1.set_cell(0, row, std::to_string(row));
        StringGrid1.set_cell(1, row, y.name);
        StringGrid1.set_cell(2, row, real_text(y.mol_mass));
        StringGrid1.set_cell(3, row, real_text(y.valence));
        StringGrid1.set_cell(4, row, real_text(y.solubility));
        StringGrid1.set_cell(5, row, platform::FormatInt(y.color));
        ++row;
    }
    StringGrid1.select(StringGrid1.row());
}

void YpEditRules::BitBtn7Click()
{
    if (Edit1.empty())
        return;
    const int i = find_yp_prefix(work_, Edit1);
    if (i < 0) {
        say("没有查找到此种药品。");
        return;
    }
    // The filter must be 0 here: with the whole table listed in order, index i stands in row i +
    // 1, so index 4 is row 5. A search without a match returns earlier and leaves the filter and
    // the list as they were.
    filter = 0;
    rebuild_list();
    StringGrid1SelectCell(i + 1);
}

bool YpEditRules::check_entry()
{
    // Clears the focus left by an earlier failure. The checks for empty fields name no control;
    // the name checks below send the user to Edit1.
    focus.clear();
    if (Edit1.empty()) {
        say("请输入药品名称");
        return false;
    }
    if (Edit2.empty()) {
        say("请输入分子量");
        return false;
    }
    if (Edit3.empty()) {
        say("请输入化合价");
        return false;
    }
    if (Edit4.empty()) {
        say("请输入此药品在20℃时的溶解度。没有溶解度的药品请输入0");
        return false;
    }
    if (!naming_suffix(yp_state_view(Edit1))) {
        say(kMsgYpNamingRule);
        focus = "Edit1";
        return false;
    }
    std::string bytes;
    if (!platform::Utf8ToCp936(Edit1, bytes)) {
        say("药品名称中有不能保存到药品库文件中的字符，请重新输入。");
        focus = "Edit1";
        return false;
    }
    // The limit counts bytes in code page 936, not in the UTF-8 held by Edit1. "NaCl(固体)" is 12
    // bytes in UTF-8 but 10 after conversion.
    if (static_cast<int>(bytes.size()) > kYpNameMaxBytes) {
        say("药品名称太长，最多99个字节（一个汉字占两个字节），请重新输入。");
        focus = "Edit1";
        return false;
    }
    return true;
}

// Call it after check_entry(), which clears focus. The molar mass must be above zero, the
// solubility may be zero, and the valence may have either sign. The outputs are written only when
// all three numbers pass, so a failure leaves the caller's values untouched.
bool YpEditRules::read_numbers(double& mol_mass, double& valence, double& solubility)
{
    const std::optional<double> m = read_real(Edit2);
    if (!m) {
        say("请输入一个实数");
        focus = "Edit2";
        return false;
    }
    if (*m <= 0) {
        say("分子量必须是大于零的实数，请重新输入。");
        focus = "Edit2";
        return false;
    }
    const std::optional<double> v = read_real(Edit3);
    if (!v) {
        say("请输入一个实数");
        focus = "Edit3";
        return false;
    }
    const std::optional<double> s = read_real(Edit4);
    if (!s) {
        say("请输入一个实数");
        focus = "Edit4";
        return false;
    }
    if (*s < 0) {
        say("溶解度不能小于零，请重新输入。");
        focus = "Edit4";
        return false;
    }
    mol_mass = *m;
    valence = *v;
    solubility = *s;
    return true;
}

void YpEditRules::fill(YAOPIN& y, double mol_mass, double valence, double solubility) const
{
    y.flag = 1;
    // The key is built from the name, so the two have to be set together whenever a reagent is
    // renamed.
    y.key_name = get_yp_formula(Edit1) + get_yp_state(Edit1);
    y.name = Edit1;
    y.mol_mass = mol_mass;
    y.valence = valence;
    y.solubility = solubility;
    y.color = swatch;
}

void YpEditRules::BitBtn4Click()
{
    if (work_.full()) {
        say("药品库中已经有5000种药品，不能再添加。");
        return;
    }
    if (!check_entry())
        return;
    // Names must stay unique because grid rows are matched to reagents by name alone.
    if (work_.find(Edit1) >= 0) {
        say("您输入的药品名称与药品库中的药品名称有重复，请检查输入是否正确。");
        focus = "Edit1";
        return;
    }
    double m = 0, v = 0, s = 0;
    if (!read_numbers(m, v, s))
        return;
    auto y = std::make_unique<YAOPIN>();
    fill(*y, m, v, s);
    work_.append(std::move(y));
    rebuild_list();
    // The current filter may hide the new reagent and leave only the heading; then there is no row
    // to select.
    if (StringGrid1.row_count() > 1)
        StringGrid1SelectCell(StringGrid1.row_count() - 1);
    say("添加完成。");
}

void YpEditRules::BitBtn5Click()
{
    if (!check_entry())
        return;
    const int selected = StringGrid1.row();
    const std::string old_name = StringGrid1.cell(1, selected);
    // An unchanged name would find the reagent itself, so the duplicate check applies only to a
    // new name.
    if (Edit1 != old_name && work_.find(Edit1) >= 0) {
        say("您输入的药品名称与药品库中的药品名称有重复，请检查输入是否正确。");
        focus = "Edit1";
        return;
    }
    // If the selected row names no reagent, the entry is added instead. BitBtn4Click runs its own
    // checks from the start.
    const int i = work_.find(old_name);
    if (i < 0) {
        BitBtn4Click();
        return;
    }
    double m = 0, v = 0, s = 0;
    if (!read_numbers(m, v, s))
        return;
    fill(work_[i], m, v, s);
    // fill() may have changed the name in place, so the index is rebuilt before anything searches
    // by name again.
    work_.reindex();
    rebuild_list();
    StringGrid1SelectCell(selected);
    say("修改完成。");
}

void YpEditRules::BitBtn6Click()
{
    // The question names the reagent it deletes: the one of the selected row.
    const int i = work_.find(StringGrid1.cell(1, StringGrid1.row()));
    if (i < 0)
        return;
    // Nothing is changed until the user agrees. The name is taken from work_ while entry i still
    // exists.
    if (!confirm("您确定要删除药品“" + work_[i].name + "”吗?"))
        return;
    work_.remove(i);
    rebuild_list();
    show_selected_row(); // the reagent that took the deleted one's row
    say("删除完成。");
}

void YpEditRules::BitBtn8Click()
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(work_.count()));
    for (const YAOPIN& y : work_)
        names.push_back(y.name);
    // The order is worked out from names collected in table order, so work_ must not change
    // between the loop and this call.
    work_.reorder(exchange_sort_order(sort_keys(names)));
    say("排序完成。");
    rebuild_list();
    keep_edit_row_selected();
}

bool YpEditRules::BitBtn1Click()
{
    // After a failed save the list, the edit row and the dialog stay as they are.
    if (!commit_yp_table(lab_, work_))
        return false;
    rebuild_list(); // what another window saved may have come in
    keep_edit_row_selected();
    say("保存完成。");
    return true;
}

bool YpEditRules::BitBtn3Click()
{
    return commit_yp_table(lab_, work_);
}

bool YpEditRules::unsaved() const
{
    return differs(work_, lab_.lib.allyp);
}

bool YpEditRules::FormCloseQuery()
{
    // Saving from the question uses BitBtn3Click, which shows no "保存完成。" and does not rebuild a
    // list that is about to close.
    return library_close_query(unsaved(), [this] { return BitBtn3Click(); });
}

} // namespace tesmora::lab
