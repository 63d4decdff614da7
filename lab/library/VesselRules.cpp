/*
 * Applies the edits of the vessel dialog, and of the variables, search and add dialogs it opens,
 * to private copies of one vessel and of the variable table. FormShow comes first: it takes the
 * copies and fills grids and fields from them. When a species is changed or deleted the grid leads
 * and read_back copies it into the vessel copy; on the equation page the copy leads and the grid
 * is rebuilt from it. The opened dialogs reach the same copies through a VesselRules reference.
 * BitBtn1Click hands over vessel, variables and queued series renames, in that order, while
 * BitBtn2Click only closes. During a run refresh_from_live fills both grids from the live vessel
 * instead.
 */
#include "lab/library/VesselRules.h"

#include <algorithm>
#include <cmath>

#include "lab/sim/AddAmounts.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/Binding.h"
#include "lab/sim/LibraryText.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

// Caption and inserted text are the same except for SpeedButton10, which inserts a pair of braces.
// The table must keep kLabelSymbols entries: a shorter list still compiles but leaves null
// pointers at the end.
const LabelSymbol kLabelSymbolButtons[kLabelSymbols] = {
    {"SpeedButton11", "·", "·"}, {"SpeedButton6", "↑", "↑"}, {"SpeedButton7", "↓", "↓"},
    {"SpeedButton12", "═", "═"}, {"SpeedButton9", "→", "→"}, {"SpeedButton8", "△", "△"},
    {"SpeedButton1", "±", "±"},  {"SpeedButton2", "℃", "℃"}, {"SpeedButton3", "α", "α"},
    {"SpeedButton4", "β", "β"},  {"SpeedButton5", "γ", "γ"}, {"SpeedButton10", "变量", "{}"},
};

namespace {

// The position in this array is the grid column, so columns 1, 2 and 3 must stay name, mol and
// mass, as the cell calls below assume.
const char* const kSpeciesHeader[] = {"序号", "药品名称", "物质的量(mol)", "质量(g)"};
constexpr int kRunDigits = 4; // what the run loop writes into the grids

// Moves the per-species values of species k+1 .. n-1 down one place and
// empties the last: the volumes, bindings and precipitate that go with
// each species.
void close_species_gap(RONGQI& r, int k, int n)
{
    // With n = 4 and k = 1, slot 2 moves to 1 and slot 3 to 2, then slot 3 is emptied below. Names
    // and amounts are not moved here, because read_back rewrites those from the grid.
    for (int j = k; j + 1 < n; ++j) {
        const size_t a = static_cast<size_t>(j), b = a + 1;
        r.yp_ml[a] = r.yp_ml[b];
        r.yp_mol_bl[a] = std::move(r.yp_mol_bl[b]);
        r.yp_g_bl[a] = std::move(r.yp_g_bl[b]);
        r.guti_all[a] = r.guti_all[b];
        r.guti_new[a] = r.guti_new[b];
    }
    // The last slot is emptied even when nothing moved, as when the last species itself is
    // removed. Otherwise a species added later in that slot would inherit the old volume and
    // variable bindings.
    if (n > 0) {
        const size_t last = static_cast<size_t>(n - 1);
        r.yp_ml[last] = 0;
        r.yp_mol_bl[last].clear();
        r.yp_g_bl[last].clear();
        r.guti_all[last] = 0;
        r.guti_new[last] = 0;
    }
}

void drop_variable(bl_table& t, const std::string& name)
{
    // An empty name means the species has no variable bound, so there is nothing to look up.
    if (!name.empty())
        delete_form4_bl(t, find_form4_bl(t, name));
}

} // namespace

int find_form4_bl(const bl_table& table, const std::string& name)
{
    return find_bl(table, name);
}

void delete_form4_bl(bl_table& table, int index)
{
    delete_bl(table, index);
}

VesselRules::VesselRules(Laboratory& lab) : lab_(lab) {}

void VesselRules::FormShow()
{
    lab_.form4_shown = 1;
    // The index is remembered here, and BitBtn1Click writes back to this object even if the
    // selection has changed by then.
    sel_index_ = lab_.exp.sel_index;
    if (lab_.exp.myrq.valid(sel_index_))
        form4_rq = lab_.exp.myrq[sel_index_];
    else
        form4_rq = RONGQI{};
    ZHU_SHI_S& label = form4_rq.label;
    // A label without text gets a default place, centred under the picture: a width of 80 and a
    // height of 60 give x = -40 and y = 35. This touches only the copy, so cancelling leaves the
    // object's label as it was.
    if (label.lines.empty()) {
        label.x = -(form4_rq.pic_w / 2);
        label.y = form4_rq.pic_h / 2 + 5;
        label.set_font(lab_.annotation_font);
    }
    form4_allbl = lab_.exp.allbl;
    // Renames queued in an earlier showing that was cancelled must not be applied by this one.
    curve_renames.clear();

    Edit1.clear();
    Edit2.clear();
    Edit3.clear();
    const int n = species_count(form4_rq);
    // The grid keeps the header and at least one data row, so an empty vessel still has row 1 to
    // select. Three species give four rows.
    StringGrid1.set_row_count(std::max(2, n + 1));
    StringGrid1.clear_cells();
    for (int c = 0; c < 4; ++c)
        StringGrid1.set_cell(c, 0, kSpeciesHeader[c]);
    for (int r = 1; r < StringGrid1.row_count(); ++r)
        StringGrid1.set_cell(0, r, std::to_string(r));
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        StringGrid1.set_cell(1, k + 1, form4_rq.yp_name[kk]);
        StringGrid1.set_cell(2, k + 1, real_text(form4_rq.yp_mol[kk]));
        StringGrid1.set_cell(3, k + 1, real_text(form4_rq.yp_g[kk]));
    }
    // Selecting row 1 also loads Edit1 to Edit3, so it has to follow the filling of the cells.
    StringGrid1SelectCell(1);
    mass_entry = false;

    refresh_fcs_page();

    CheckBox1 = form4_rq.smart_fcs == 1;
    CheckBox2 = form4_rq.lizi_fcs == 1;
    CheckBox3 = form4_rq.rongjie == 1;
    // The stored speed is brought into the slider's range, so a value of 25 shows as 20 and is
    // saved as 20 on confirmation.
    TrackBar1 = std::clamp(form4_rq.speed, 0, 20);
    Memo1 = label.lines;
    FontDialog1 = label.font();

    // Fixed once per showing: the commands test this flag and not the run state itself.
    editing = lab_.exp.run_state == kStopped;
    focus.clear();
}

void VesselRules::FormClose()
{
    lab_.form4_shown = 0;
}

bool VesselRules::BitBtn1Click(TextMeasurer& m)
{
    // Answering false keeps the dialog open, so while it only shows, it is left through
    // BitBtn2Click.
    if (!editing)
        return false;
    // The grid is read once more so that the vessel stored below matches what the species page
    // shows.
    read_back();
    form4_rq.smart_fcs = CheckBox1 ? 1 : 0;
    form4_rq.lizi_fcs = CheckBox2 ? 1 : 0;
    form4_rq.rongjie = CheckBox3 ? 1 : 0;
    form4_rq.speed = TrackBar1;
    ZHU_SHI_S& label = form4_rq.label;
    label.set_font(FontDialog1);
    label.lines = Memo1;
    // The label box is as wide as its widest line in the newly chosen font; with no lines the
    // width is 0.
    int widest = 0;
    for (const std::string& line : label.lines)
        widest = std::max(widest, std::abs(m.text_width(FontDialog1, line)));
    label.w = widest;
    // The line height is the font height plus a tenth, and fabs lets a negative font height work
    // too. Three lines at height -16 give 52.8, cut to 52.
    label.h = static_cast<int32_t>(
        std::trunc(std::fabs(static_cast<double>(label.lines.size()) * FontDialog1.height * 1.1)));
    if (lab_.exp.myrq.valid(sel_index_)) {
        lab_.exp.myrq[sel_index_] = form4_rq;
        changed_setting(lab_.exp.myrq[sel_index_]); // its species, equations or options may have changed
    }
    // The variable table replaces the experiment's before the renames run. The renames are applied
    // in the order they were queued, so a variable renamed from a to b and then from b to c ends
    // at c.
    lab_.exp.allbl = form4_allbl;
    for (const auto& [old_name, new_name] : curve_renames)
        rename_bl(lab_.exp, old_name, new_name, 0);
    curve_renames.clear();
    FormClose();
    return true;
}

void VesselRules::BitBtn2Click()
{
    FormClose();
}

// Rebuilds names, amounts and yp_count from the grid, stopping at the first row without a name, so
// the species must stand in the grid without gaps. Volumes and variable bindings are left alone;
// whoever removes a row must move those too, as BitBtn5Click does with close_species_gap.
void VesselRules::read_back()
{
    const int old = species_count(form4_rq);
    // The old entries are wiped first, so that a shorter grid leaves no stale names or amounts
    // behind the new count.
    for (int k = 0; k < old; ++k) {
        const size_t kk = static_cast<size_t>(k);
        form4_rq.yp_name[kk].clear();
        form4_rq.yp_mol[kk] = 0;
        form4_rq.yp_g[kk] = 0;
    }
    form4_rq.yp_count = 0;
    for (int r = 1; r <= kRqYpMax; ++r) {
        const std::string& name = StringGrid1.cell(1, r);
        if (name.empty())
            break;
        const size_t k = static_cast<size_t>(form4_rq.yp_count++);
        form4_rq.yp_name[k] = name;
        // Text that does not read as a number counts as 0 here; no message is given.
        form4_rq.yp_mol[k] = read_real(StringGrid1.cell(2, r)).value_or(0.0);
        form4_rq.yp_g[k] = read_real(StringGrid1.cell(3, r)).value_or(0.0);
    }
}

void VesselRules::BitBtn3Click()
{
    if (!editing)
        return;
    if (show_add_reagent)
        show_add_reagent();
    // The opened dialog has returned by now, so rows it changed in the grid reach the working
    // copy.
    read_back();
}

// Checks the edit fields in full before it writes the selected row, so a refusal leaves grid and
// copy unchanged. The order is known species, readable and non-negative amount, no duplicate,
// usable molar mass, amount limit and finally the room in the vessel.
void VesselRules::BitBtn4Click()
{
    if (!editing)
        return;
    focus.clear();
    // Shows the message and names the control that should get the focus. It returns nothing, so a
    // check can end the command with a single return statement.
    auto refuse = [&](const std::string& text, const char* control) {
        say(text);
        focus = control;
    };
    const int yp = find_yp(lab_.lib, Edit1);
    if (yp < 0)
        return refuse("在药品库中没有这种药品，请检查输入的药品名称是否正确。", "Edit1");
    const char* field = mass_entry ? "Edit3" : "Edit2";
    const std::optional<double> amount = read_real(mass_entry ? Edit3 : Edit2);
    if (!amount)
        return refuse("请输入一个实数", field);
    if (*amount < 0)
        return refuse(mass_entry ? "药品的质量不能为负数" : "药品的mol量不能为负数", field);
    const int row = StringGrid1.row();
    for (int r = 1; r <= kRqYpMax; ++r) {
        const std::string& name = StringGrid1.cell(1, r);
        if (name.empty())
            break;
        // The selected row is left out of the comparison, since changing only the amount keeps its
        // name.
        if (r != row && name == Edit1)
            return refuse("容器中已经存在这种药品。", "Edit1");
    }
    const double M = lab_.lib.allyp[yp].mol_mass;
    // The mass is divided by M just below, so a zero, negative or NaN molar mass has to stop here.
    // Entry in mol does not divide and passes.
    if (mass_entry && !(M > 0))
        return refuse(amount_fault_message(AmountFault::MolarMass, Edit1), field);
    // With a molar mass of 18, a mass entry of 9 gives 0.5 mol, and an entry of 0.5 mol gives 9 g
    // further down. The typed quantity is kept as it is and only the other one is computed.
    const double mol = mass_entry ? *amount / M : *amount;
    const YpAmount now = amounts_of(lab_.lib, Edit1, mol);
    if (const std::string fault = amount_limit_fault(Edit1, now); !fault.empty())
        return refuse(fault + "。", field);
    // The ml that the species of a grid row takes in the vessel.
    auto row_ml = [this](int r) {
        const std::string& name = StringGrid1.cell(1, r);
        return name.empty() ? 0.0
                            : condensed_ml(name, amounts_of(lab_.lib, name, read_real(StringGrid1.cell(2, r)).value_or(0.0)));
    };
    double others_ml = 0;
    for (int r = 1; r <= kRqYpMax && !StringGrid1.cell(1, r).empty(); ++r)
        if (r != row)
            others_ml += row_ml(r);
    // A change that does not add to what fills the vessel is always taken.
    const double old_ml = row_ml(row);
    // With a capacity of 100 ml and 90 ml taken by the other species, cutting this row from 40 to
    // 30 ml is accepted although the total is still 120, whereas raising it from 5 to 20 ml is
    // refused.
    const double new_ml = condensed_ml(Edit1, now);
    if (const std::string over = overflow_message(others_ml, new_ml, form4_rq.capacity);
        !over.empty() && new_ml > old_ml)
        return refuse(over, field);
    const double g = mass_entry ? *amount : M * *amount;
    StringGrid1.set_cell(1, row, Edit1);
    StringGrid1.set_cell(2, row, real_text(mol));
    StringGrid1.set_cell(3, row, real_text(g));
    Edit2 = StringGrid1.cell(2, row);
    Edit3 = StringGrid1.cell(3, row);
    // The copy takes its amounts from the grid text just written, so it holds the values as
    // real_text printed them, not the doubles computed above.
    read_back();
}

void VesselRules::BitBtn5Click()
{
    if (!editing)
        return;
    const int r = StringGrid1.row();
    const int k = r - 1;
    const int n = species_count(form4_rq);
    if (k >= 0 && k < n) {
        // Both variables are dropped while slot k still holds their names; close_species_gap
        // overwrites that slot next.
        drop_variable(form4_allbl, form4_rq.yp_mol_bl[static_cast<size_t>(k)]);
        drop_variable(form4_allbl, form4_rq.yp_g_bl[static_cast<size_t>(k)]);
        close_species_gap(form4_rq, k, n);
    }
    const int rows = StringGrid1.row_count();
    // Columns 1 to 3 move up one row while the numbers in column 0 stay. The last pass reads one
    // row past the end, so the grid must answer such a row with empty text.
    for (int rr = r; rr < rows; ++rr)
        for (int c = 1; c <= 3; ++c)
            StringGrid1.set_cell(c, rr, StringGrid1.cell(c, rr + 1));
    if (rows > 2)
        StringGrid1.set_row_count(rows - 1);
    read_back();
}

void VesselRules::BitBtn10Click()
{
    if (!editing)
        return;
    const int n = species_count(form4_rq);
    // Variables are removed from the working table along with the bindings that name them, so no
    // entry is left for a species that is gone.
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        drop_variable(form4_allbl, form4_rq.yp_mol_bl[kk]);
        drop_variable(form4_allbl, form4_rq.yp_g_bl[kk]);
        form4_rq.yp_mol_bl[kk].clear();
        form4_rq.yp_g_bl[kk].clear();
        form4_rq.yp_name[kk].clear();
        form4_rq.yp_mol[kk] = 0;
        form4_rq.yp_g[kk] = 0;
    }
    form4_rq.yp_count = 0;
    StringGrid1.set_row_count(2);
    StringGrid1.clear_row(1);
}

void VesselRules::BitBtn8Click()
{
    // The variables dialog looks its species up by the name in the selected row, so a blank row
    // must not open it. Its own commands do not test the editing flag, which makes this the place
    // that keeps it closed during a run.
    if (!editing || StringGrid1.cell(1, StringGrid1.row()).empty())
        return;
    if (show_species_variables)
        show_species_variables();
}

void VesselRules::StringGrid1SelectCell(int row)
{
    StringGrid1.select(row);
    // The row is read back from the grid instead of using the argument, so the fields follow the
    // row the grid has really settled on.
    const int r = StringGrid1.row();
    Edit1 = StringGrid1.cell(1, r);
    Edit2 = StringGrid1.cell(2, r);
    Edit3 = StringGrid1.cell(3, r);
}

void VesselRules::BitBtn13Click()
{
    if (choose_font)
        choose_font();
}

// --- Equation page ----------------------------------------------------------

void VesselRules::rebuild_fcs_list()
{
    const int rows = StringGrid2.row_count();
    // Each data row is blanked before the texts are written, so rows beyond the equation count
    // show a number and no equation. The row count itself is left to the caller.
    for (int r = 1; r < rows; ++r) {
        StringGrid2.set_cell(0, r, std::to_string(r));
        StringGrid2.set_cell(1, r, "");
    }
    StringGrid2.set_cell(0, 0, "序号");
    StringGrid2.set_cell(1, 0, "方程式");
    const int n = equation_count(form4_rq.fcs_count);
    for (int k = 0; k < n; ++k)
        StringGrid2.set_cell(1, k + 1, equation_text(form4_rq.fcs[static_cast<size_t>(k)]));
}

void VesselRules::show_details(const FANGCHENGSHI& f)
{
    Edit4 = real_text(f.heat);
    Edit5 = f.condition;
    Edit6 = real_text(f.speed);
    Edit7 = real_text(f.balance);
    Edit8 = f.mode;
}

void VesselRules::detail_fill(int row) { details_of(form4_rq, row); }

void VesselRules::details_of(const RONGQI& rq, int row)
{
    const int k = row - 1;
    // Row r shows equation r - 1. The header row and the blank row of an empty list fall outside
    // the range and clear the fields.
    if (k >= 0 && k < equation_count(rq.fcs_count)) {
        show_details(rq.fcs[static_cast<size_t>(k)]);
    } else {
        Edit4.clear();
        Edit5.clear();
        Edit6.clear();
        Edit7.clear();
        Edit8.clear();
    }
}

void VesselRules::refresh_fcs_page()
{
    StringGrid2.set_row_count(std::max(2, equation_count(form4_rq.fcs_count) + 1));
    rebuild_fcs_list();
    StringGrid2SelectCell(1);
}

void VesselRules::StringGrid2SelectCell(int row)
{
    StringGrid2.select(row);
    detail_fill(StringGrid2.row());
}

void VesselRules::StringGrid2RowMoved(int from, int to)
{
    if (!editing)
        return;
    const int n = equation_count(form4_rq.fcs_count);
    // The two equations trade places and those between them stay: moving row 1 to row 3 of A, B, C
    // gives C, B, A. The page is refreshed even when nothing is swapped, so the grid again shows
    // the order of the copy.
    if (from >= 1 && from <= n && to >= 1 && to <= n && from != to)
        std::swap(form4_rq.fcs[static_cast<size_t>(from - 1)], form4_rq.fcs[static_cast<size_t>(to - 1)]);
    refresh_fcs_page();
}

// Writes the detail fields into the selected equation of the working copy. All numbers are parsed
// and checked first, so a refused field leaves the equation as it was; condition and mode are
// taken as typed.
void VesselRules::BitBtn7Click()
{
    if (!editing)
        return;
    const int k = StringGrid2.row() - 1;
    if (k < 0 || k >= equation_count(form4_rq.fcs_count))
        return;
    focus.clear();
    auto refuse = [&](const char* text, const char* control) {
        say(text);
        focus = control;
    };
    if (Edit6.empty())
        return refuse("请输入反应速度。", "Edit6");
    const std::optional<double> speed = read_real(Edit6);
    if (!speed)
        return refuse("反应速度必须是大于零的实数，请重新输入。", "Edit6");
    if (*speed <= 0)
        return refuse("反应速度必须大于零，请重新输入。", "Edit6");
    // The heat field is hidden: left empty it means no heat.
    const std::optional<double> heat = Edit4.empty() ? std::optional<double>(0.0) : read_real(Edit4);
    if (!heat)
        return refuse("反应热必须是个实数，请重新输入。", "Edit4");
    if (Edit7.empty())
        return refuse("请输入反应平衡度。", "Edit7");
    const std::optional<double> balance = read_real(Edit7);
    // Both ends of the range are allowed, so 0 and 100 pass while 100.5 is refused.
    if (!balance || *balance < 0 || *balance > 100)
        return refuse("反应平衡度是[0,100]之间的实数，请重新输入。", "Edit7");
    FANGCHENGSHI& f = form4_rq.fcs[static_cast<size_t>(k)];
    f.heat = *heat;
    f.condition = Edit5;
    f.speed = *speed;
    f.balance = *balance;
    f.mode = Edit8;
}

void VesselRules::BitBtn9Click()
{
    if (!editing)
        return;
    const int r = StringGrid2.row();
    const int n = equation_count(form4_rq.fcs_count);
    if (!StringGrid2.cell(1, r).empty() && r - 1 < n) {
        // Removing row 2 of four equations moves index 2 to 1 and index 3 to 2, then resets index
        // 3. The count drops last because the loop and the reset rely on the old n.
        for (int k = r - 1; k + 1 < n; ++k)
            form4_rq.fcs[static_cast<size_t>(k)] = std::move(form4_rq.fcs[static_cast<size_t>(k + 1)]);
        form4_rq.fcs[static_cast<size_t>(n - 1)] = FANGCHENGSHI{};
        form4_rq.fcs_count = n - 1;
    }
    rebuild_fcs_list();
    StringGrid2SelectCell(r);
    if (StringGrid2.row_count() > 2)
        StringGrid2.set_row_count(StringGrid2.row_count() - 1);
}

void VesselRules::BitBtn12Click()
{
    if (!editing)
        return;
    // Only the count is reset. The old entries stay in the array but are not read, since the loops
    // here stop at the count, and append_fcs_copy overwrites a slot whole.
    form4_rq.fcs_count = 0;
    StringGrid2.set_row_count(2);
    StringGrid2.clear_row(1);
}

void VesselRules::BitBtn6Click()
{
    if (editing && show_fcs_search)
        show_fcs_search();
}

void VesselRules::BitBtn11Click()
{
    if (editing && show_fcs_add)
        show_fcs_add();
}

// Does not test the editing flag, because copying changes nothing and is also useful during a run.
std::optional<std::string> VesselRules::Button1Click() const
{
    const int k = StringGrid2.row() - 1;
    if (k < 0 || k >= equation_count(form4_rq.fcs_count))
        return std::nullopt;
    return equation_copy_text(form4_rq.fcs[static_cast<size_t>(k)]);
}

void VesselRules::refresh_from_live()
{
    const int i = lab_.exp.sel_index;
    if (lab_.form4_shown != 1 || !lab_.exp.myrq.valid(i) || !has_amounts(lab_.exp.myrq[i].kind))
        return;
    const RONGQI& live = lab_.exp.myrq[i];
    // In show-only mode the copy follows the live vessel, so selecting a row or copying an
    // equation between two refreshes works on current data.
    if (!editing)
        form4_rq = live;
    const int n = species_count(live);
    StringGrid1.set_row_count(std::max(2, n + 1));
    // Rows are emptied before filling, because species can vanish during a run and their old texts
    // would otherwise stay.
    for (int r = 1; r < StringGrid1.row_count(); ++r)
        StringGrid1.clear_row(r);
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        StringGrid1.set_cell(0, k + 1, std::to_string(k + 1));
        StringGrid1.set_cell(1, k + 1, live.yp_name[kk]);
        StringGrid1.set_cell(2, k + 1, platform::FormatRealDigits(live.yp_mol[kk], kRunDigits));
        StringGrid1.set_cell(3, k + 1, platform::FormatRealDigits(live.yp_g[kk], kRunDigits));
    }
    const int m = equation_count(live.fcs_count);
    StringGrid2.set_row_count(std::max(2, m + 1));
    for (int r = 1; r < StringGrid2.row_count(); ++r) {
        StringGrid2.set_cell(0, r, std::to_string(r));
        StringGrid2.set_cell(1, r, r <= m ? equation_text(live.fcs[static_cast<size_t>(r - 1)]) : std::string());
    }
    // The details follow the current row; with no equation left they are
    // emptied, not left showing the last one.
    details_of(live, StringGrid2.row());
}

// --- Species variables ----------------------------------------------------------

void SubBlRules::FormShow()
{
    const StringGrid& g = form4_.StringGrid1;
    Label5 = g.cell(1, g.row());
    species_ = std::max(0, find_rq_yp(form4_.form4_rq, Label5));
    // The names are kept as separate copies: BitBtn1Click overwrites the binding first and then
    // still needs the old name to find the table entry.
    old_mol_ = form4_.form4_rq.yp_mol_bl[static_cast<size_t>(species_)];
    old_g_ = form4_.form4_rq.yp_g_bl[static_cast<size_t>(species_)];
    Edit1 = old_mol_;
    Edit2 = old_g_;
    focus.clear();
}

bool SubBlRules::BitBtn1Click()
{
    focus.clear();
    // Two empty names are allowed and mean that neither quantity has a variable.
    if (!Edit1.empty() && Edit1 == Edit2) {
        say("变量名称不能同名,请重新输入。");
        focus = "Edit1";
        return false;
    }
    bl_table& table = form4_.form4_allbl;
    RONGQI& rq = form4_.form4_rq;
    const size_t k = static_cast<size_t>(species_);
    struct Step {
        const std::string& now;
        const std::string& old;
        std::string& binding;
        const char* description;
        const char* control;
    };
    // The steps hold references, so assigning to binding changes the vessel copy directly. Each
    // step pairs a field with its former name and its slot in the species.
    const Step steps[2] = {{Edit1, old_mol_, rq.yp_mol_bl[k], " 的摩尔量", "Edit1"},
                           {Edit2, old_g_, rq.yp_g_bl[k], " 的质量", "Edit2"}};

    // Both steps are checked before either changes anything.
    int net = 0;
    // A new name is compared with the working table as it stands before any change. Exchanging the
    // mol and mass names is therefore refused, as each is still in use. Here net collects the
    // change in the number of variables: -1 for a cleared name, 0 for a rename and +1 for a new
    // one.
    for (const Step& s : steps) {
        if (s.now.empty()) {
            if (!s.old.empty() && find_form4_bl(table, s.old) >= 0)
                --net;
        } else if (s.now != s.old) {
            if (variable_name_has_blank(s.now)) {
                say(kMsgVariableNameBlank);
                focus = s.control;
                return false;
            }
            if (find_form4_bl(table, s.now) >= 0) {
                say("已经有此名称的变量,请用另外一个名称。");
                focus = s.control;
                return false;
            }
            if (s.old.empty() || find_form4_bl(table, s.old) < 0)
                ++net;
        }
    }
    if (table.count + net > kBlMax) {
        say(kMsgVariablesFull);
        return false;
    }

    auto append = [&](const Step& s) {
        bl& v = table.items[static_cast<size_t>(table.count)];
        v.var_type = 1;
        v.value_type = 0;
        v.name = s.now;
        v.description = "药品" + Label5 + s.description;
        ++table.count;
    };
    for (const Step& s : steps) {
        if (s.now.empty()) {
            if (s.old.empty())
                continue;
            s.binding.clear();
            delete_form4_bl(table, find_form4_bl(table, s.old));
            // An empty new name is queued for a variable that was removed, so the experiment's
            // series hear of it only on confirmation.
            form4_.curve_renames.emplace_back(s.old, "");
        } else if (s.old.empty()) {
            s.binding = s.now;
            append(s);
        } else if (s.now != s.old) {
            s.binding = s.now;
            const int i = find_form4_bl(table, s.old);
            // Renaming in place keeps the variable's position and its other fields; only an entry
            // missing from the table is appended anew.
            if (i >= 0)
                table.items[static_cast<size_t>(i)].name = s.now;
            else
                append(s);
            form4_.curve_renames.emplace_back(s.old, s.now);
        }
    }
    return true;
}

// --- Equation search and add ------------------------------------------------------

FcsAppend append_fcs_copy(RONGQI& rq, const FANGCHENGSHI& f)
{
    const int n = equation_count(rq.fcs_count);
    // Duplicates are looked for before the room is checked, so an equation already in a full list
    // answers AlreadyListed and the search does not count it as left out.
    for (int k = 0; k < n; ++k)
        if (same_fcs(rq.fcs[static_cast<size_t>(k)], f))
            return FcsAppend::AlreadyListed;
    if (n >= kRqFcsMax)
        return FcsAppend::ListFull;
    rq.fcs[static_cast<size_t>(n)] = f;
    rq.fcs_count = n + 1;
    changed_setting(rq);
    return FcsAppend::Appended;
}

namespace {

// Every name of the side, looked up in order, is among the species.
bool held(const RONGQI& rq, const std::array<std::string, kFcsSideMax>& names, int32_t count)
{
    // A side without names counts as held, since no name is missing.
    const int n = side_count(count);
    for (int j = 0; j < n; ++j)
        if (find_rq_yp(rq, names[static_cast<size_t>(j)]) < 0)
            return false;
    return true;
}

} // namespace

int FcsSearchRules::BitBtn1Click(VesselRules& form4)
{
    RONGQI& rq = form4.form4_rq;
    int appended = 0, left_out = 0;
    // The whole library is scanned even once the list is full, because the message at the end
    // needs the number of matches that found no room.
    for (const FANGCHENGSHI& f : form4.lab().lib.allfcs) {
        if (!CheckBox1 && f.type == kTypeIonic)
            continue;
        if (!CheckBox2 && f.type == kTypeExtended)
            continue;
        // All reactants must be in the vessel; with RadioButton2 all products must be there as
        // well. A vessel holding A and B finds A + B → C by reactants alone, but with products
        // included only once C is present too.
        if (!held(rq, f.fyw, f.fyw_count) || (RadioButton2 && !held(rq, f.scw, f.scw_count)))
            continue;
        switch (append_fcs_copy(rq, f)) {
        case FcsAppend::Appended:
            ++appended;
            break;
        case FcsAppend::ListFull:
            ++left_out;
            break;
        case FcsAppend::AlreadyListed:
            break;
        }
    }
    form4.refresh_fcs_page();
    if (left_out > 0)
        say("容器中的方程式已满（50个），还有" + std::to_string(left_out) + "个找到的方程式没有添加。");
    return appended;
}

void FcsAddRules::FormShow(const ChemLibrary& lib)
{
    // Only a pointer is kept, so the library must outlive the use of this dialog, and its order
    // must not change while the grid is shown, since row r stands for equation r - 1.
    lib_ = &lib;
    const int n = lib.allfcs_count();
    StringGrid1.set_row_count(n + 1);
    StringGrid1.clear_cells();
    StringGrid1.set_cell(0, 0, "序号");
    StringGrid1.set_cell(1, 0, "名称");
    for (int i = 0; i < n; ++i) {
        StringGrid1.set_cell(0, i + 1, std::to_string(i + 1));
        StringGrid1.set_cell(1, i + 1, equation_text(lib.allfcs[i]));
    }
    StringGrid1.select(1);
}

void FcsAddRules::BitBtn1Click(VesselRules& form4)
{
    const int i = StringGrid1.row() - 1;
    // Covers a call before FormShow, when no library is set, and a row with no equation behind it,
    // as with an empty library.
    if (lib_ == nullptr || !lib_->allfcs.valid(i))
        return;
    // Only a full list is reported. An equation that is already listed is passed over without a
    // message.
    if (append_fcs_copy(form4.form4_rq, lib_->allfcs[i]) == FcsAppend::ListFull)
        say(kMsgFcsListFull);
    form4.refresh_fcs_page();
}

} // namespace tesmora::lab
