/*
 * Turns the choice and amount on one of six reagent pages into mol, g and ml and adds them to a
 * vessel or to another dialog's grid. FormShow sorts the library into the page grids; selecting a
 * row or finding a name fills the page's name, which BitBtn1Click then reads. Adding runs in a
 * fixed order: look up the reagent, read and check the number, convert it, test the target with
 * room_for and fits, and only then deliver. A refusal on the way therefore leaves the target
 * unchanged, shows a message in most cases and may name the field to correct in focus. The target
 * is chosen by add_yp_target together with form4, and room_for, fits and deliver must all make
 * that choice alike.
 */
#include "lab/library/AddYpRules.h"

#include <algorithm>
#include <cmath>

#include "lab/library/VesselRules.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LibraryText.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SettledIons.h"

namespace tesmora::lab {

namespace {

constexpr const char* kMsgNotInLibrary = "在药品库中没有这种药品，请检查您的输入是否正确。";
constexpr const char* kMsgNotReal = "您输入的不是一个有效的实数,请重新输入。";
constexpr const char* kMsgFull = "容器中的药品已满。";
constexpr const char* kMsgNoVolume = "体积为0，没有加入药品，请输入大于0的体积。";
constexpr const char* kSolution = "(溶液)";

// The entries stand in the order of the AddYpPage values, because a page number is used both as an
// index here and as that enum. Within a page, the position of a field is the number kept in
// checked and the index into amount, so reordering fields changes what a radio button means.
const std::array<AddYpPageInfo, kAddYpPages> kPages = {{
    {"固体", "StringGrid1", "Edit12",
     {{"RadioButton1", "物质的量", "Edit1", AddYpEntry::Mol, "mol"},
      {"RadioButton2", "质量", "Edit2", AddYpEntry::Mass, "g"}}},
    {"液体", "StringGrid2", "Edit13",
     {{"RadioButton3", "物质的量", "Edit3", AddYpEntry::Mol, "mol"},
      {"RadioButton4", "质量", "Edit4", AddYpEntry::Mass, "g"},
      {"RadioButton5", "体积", "Edit5", AddYpEntry::Volume, "ml"}}},
    {"气体", "StringGrid3", "Edit14",
     {{"RadioButton6", "物质的量", "Edit6", AddYpEntry::Mol, "mol"},
      {"RadioButton7", "质量", "Edit7", AddYpEntry::Mass, "g"}}},
    {"溶质", "StringGrid4", "Edit15",
     {{"RadioButton8", "物质的量", "Edit8", AddYpEntry::Mol, "mol"},
      {"RadioButton9", "质量", "Edit9", AddYpEntry::Mass, "g"}}},
    {"溶液", "StringGrid6", "Edit17", {{"RadioButton12", "体积", "Edit18", AddYpEntry::Volume, "ml"}}},
    {"离子", "StringGrid5", "Edit16",
     {{"RadioButton10", "物质的量", "Edit10", AddYpEntry::Mol, "mol"},
      {"RadioButton11", "质量", "Edit11", AddYpEntry::Mass, "g"}}},
}};

// The state suffixes a page lists and looks names up with.
std::vector<std::string_view> page_suffixes(int page)
{
    switch (static_cast<AddYpPage>(page)) {
    case AddYpPage::Solid:
        return {kSolid};
    case AddYpPage::Liquid:
        return {kLiquid};
    case AddYpPage::Gas:
        return {kGas};
    case AddYpPage::Solute:
    case AddYpPage::Solution:
        // The order counts: find_button keeps the last match, so the suffix named second takes
        // precedence.
        return {kDissolved, kIndicator};
    case AddYpPage::Ion:
        return {kIon};
    }
    return {};
}

bool is_solution(int page)
{
    return page == static_cast<int>(AddYpPage::Solution);
}

const char* negative_text(AddYpEntry e)
{
    switch (e) {
    case AddYpEntry::Mol:
        return "药品的mol量不能为负数";
    case AddYpEntry::Mass:
        return "药品的质量不能为负数";
    case AddYpEntry::Volume:
        break;
    }
    return "药品的体积不能为负数";
}

} // namespace

const AddYpPageInfo& add_yp_page_info(int page)
{
    // A page number out of range gives the nearest page: -1 reads entry 0, and 9 reads entry 5.
    return kPages[static_cast<size_t>(std::clamp(page, 0, kAddYpPages - 1))];
}

AddYpRules::AddYpRules(Laboratory& lab) : lab_(lab)
{
    // A default that the owner may replace; deliver calls it after changing a workbench vessel.
    prepar = [this] { lab_prepare(lab_); };
    // Gives each page one amount string per field. FormShow only refills these strings, so the
    // size set here holds for the indexing by checked and for the fields the form binds.
    for (int p = 0; p < kAddYpPages; ++p)
        pages[static_cast<size_t>(p)].amount.assign(kPages[static_cast<size_t>(p)].fields.size(), "0");
}

void AddYpRules::FormShow()
{
    // One pass over the library sorts the reagents to their pages.
    std::array<std::vector<int>, kAddYpPages> listed;
    const int n = lab_.lib.allyp_count();
    for (int i = 0; i < n; ++i) {
        // A reagent can be listed on more than one page: the solute and solution pages take the
        // same suffixes, so a dissolved species gets a row on both.
        const std::string_view state = yp_state_view(lab_.lib.allyp[i].name);
        for (int p = 0; p < kAddYpPages; ++p)
            for (std::string_view s : page_suffixes(p))
                if (state == s)
                    listed[static_cast<size_t>(p)].push_back(i);
    }
    for (int p = 0; p < kAddYpPages; ++p) {
        AddYpPageState& page = pages[static_cast<size_t>(p)];
        const std::vector<int>& rows = listed[static_cast<size_t>(p)];
        StringGrid& g = page.grid;
        // One row more than the reagents, for the header. Resizing also moves the selection into
        // range: if row 8 was selected and the library now gives 5 reagents, there are 6 rows and
        // row 5 is selected.
        g.set_row_count(static_cast<int>(rows.size()) + 1);
        g.set_cell(0, 0, "");
        g.set_cell(1, 0, "名称");
        g.set_cell(2, 0, is_solution(p) ? "溶质分子量" : "分子量");
        for (size_t k = 0; k < rows.size(); ++k) {
            const YAOPIN& y = lab_.lib.allyp[rows[k]];
            const int r = static_cast<int>(k) + 1;
            g.set_cell(0, r, std::to_string(r));
            // On the solution page the grid shows the bare formula with the solution mark, which
            // is not the library name; add_solution goes back to the formula and puts a state
            // suffix on it.
            g.set_cell(1, r, is_solution(p) ? get_yp_formula(y.name) + kSolution : y.name);
            g.set_cell(2, r, real_text(y.mol_mass));
        }
        g.select(g.row());
        std::fill(page.amount.begin(), page.amount.end(), "0");
        page.name = g.cell(1, g.row());
    }
    Edit19 = "0.1";
    focus.clear();
}

void AddYpRules::select_row(int page, int row)
{
    if (page < 0 || page >= kAddYpPages)
        return;
    AddYpPageState& p = pages[static_cast<size_t>(page)];
    p.grid.select(row);
    // Reads the row the grid settled on, not the argument, since select() moves a row outside the
    // data to the nearest one.
    p.name = p.grid.cell(1, p.grid.row());
}

int AddYpRules::find_yp_symbol(const std::string& name, const std::string& suffix) const
{
    return lab::find_yp_symbol(lab_.lib.allyp, name, suffix);
}

void AddYpRules::find_button(int page)
{
    if (page < 0 || page >= kAddYpPages)
        return;
    AddYpPageState& p = pages[static_cast<size_t>(page)];
    std::string found;
    for (std::string_view s : page_suffixes(page)) {
        const int i = find_yp_symbol(p.name, std::string(s));
        if (i >= 0)
            found = lab_.lib.allyp[i].name; // the indicator, when there is one, wins
    }
    // The typed name and the selection stay as they were when nothing is found, so the user can
    // correct the text.
    if (found.empty()) {
        say("在药品库中没有查找到可以对应的药品。");
        return;
    }
    // Replaces the typed text with exactly the form that FormShow put into the grid, which is what
    // lets select_text match the row by plain comparison.
    p.name = is_solution(page) ? get_yp_formula(found) + kSolution : found;
    p.grid.select_text(1, p.name);
}

// Writes out only on success. On failure it has already shown the message and set focus, so
// callers just return.
bool AddYpRules::amount_of(const std::string& text, const char* control, const char* bad_text, double& out)
{
    const std::optional<double> v = read_real(text);
    if (!v) {
        say(bad_text);
        focus = control;
        return false;
    }
    out = *v;
    return true;
}

void AddYpRules::BitBtn1Click()
{
    // Drops the field named by an earlier refusal, which would otherwise take the focus again
    // after a successful add.
    focus.clear();
    if (is_solution(active))
        add_solution();
    else
        add_one();
}

void AddYpRules::add_one()
{
    const AddYpPageInfo& info = add_yp_page_info(active);
    AddYpPageState& page = pages[static_cast<size_t>(std::clamp(active, 0, kAddYpPages - 1))];
    const std::string name = page.name;
    const int yp = find_yp(lab_.lib, name);
    if (yp < 0) {
        say(kMsgNotInLibrary);
        return;
    }
    // Keeps the index inside this page's fields: with two fields, a checked of 2 or more uses
    // field 1.
    const size_t f = static_cast<size_t>(std::clamp(page.checked, 0, static_cast<int>(info.fields.size()) - 1));
    const AddYpField& field = info.fields[f];
    double value = 0;
    if (!amount_of(page.amount[f], field.control, kMsgNotReal, value))
        return;
    // Zero is refused for a volume but passes here for mol and mass; a negative value is refused
    // for all three.
    if (value < 0 || (value == 0 && field.entry == AddYpEntry::Volume)) {
        say(value < 0 ? negative_text(field.entry) : kMsgNoVolume);
        focus = field.control;
        return;
    }
    YpAmount a;
    const AmountFault fault = yp_amounts(static_cast<AddYpPage>(active), field.entry, value, lab_.lib.allyp[yp], a);
    if (fault != AmountFault::None) {
        say(amount_fault_message(fault, name));
        return;
    }
    // The species count is tested first, and the short circuit means a full target is reported
    // without a second message from fits.
    if (!room_for({name}) || !fits({{name, a}}))
        return;
    deliver(name, a);
}

void AddYpRules::add_solution()
{
    const std::string formula = get_yp_formula(pages[static_cast<size_t>(AddYpPage::Solution)].name);
    // The dissolved form is preferred, and the indicator form is tried only when the library lacks
    // the first. This is the reverse of find_button, where the indicator wins.
    std::string solute = formula + kDissolved;
    if (find_yp(lab_.lib, solute) < 0)
        solute = formula + kIndicator;
    const int s = find_yp(lab_.lib, solute);
    if (s < 0) {
        say(kMsgNotInLibrary);
        return;
    }
    // A solution is delivered as two species, water and solute, so the library must hold both.
    const int w = find_yp(lab_.lib, kWaterName);
    if (w < 0) {
        say(std::string("药品库中没有“") + kWaterName + "”，不能配制溶液。");
        return;
    }
    double c = 0, v = 0;
    if (!amount_of(Edit19, "Edit19", "您输入的不是一个有效的实数,请重新输入", c))
        return;
    // A concentration of 0 passes this check, whereas the volume below must be greater than 0.
    if (c < 0) {
        say("溶液的浓度不能为负数");
        focus = "Edit19";
        return;
    }
    if (!amount_of(pages[static_cast<size_t>(AddYpPage::Solution)].amount[0], "Edit18", kMsgNotReal, v))
        return;
    if (!(v > 0)) {
        say(v < 0 ? negative_text(AddYpEntry::Volume) : kMsgNoVolume);
        focus = "Edit18";
        return;
    }
    SolutionAmounts amounts;
    if (const AmountFault fault = solution_amounts(v, c, lab_.lib.allyp[w], lab_.lib.allyp[s], amounts);
        fault != AmountFault::None) {
        say(amount_fault_message(fault, kWaterName));
        return;
    }
    // Both species are tested together before either is delivered, so water cannot go in without
    // its solute. If neither is present and only one place is left, fresh is 2 and the whole
    // solution is refused.
    if (!room_for({kWaterName, solute}) || !fits({{kWaterName, amounts.water}, {solute, amounts.solute}}))
        return;
    deliver(kWaterName, amounts.water);
    deliver(solute, amounts.solute);
}

// Counts the species held and those among the names that are new to the target. Only new ones need
// a place, so a target already holding kRqYpMax species still accepts more of one it has, while a
// single new name is refused.
bool AddYpRules::room_for(const std::vector<std::string>& names)
{
    int held = 0;
    int fresh = 0;
    if (add_yp_target == 1 && form4 != nullptr) {
        const StringGrid& g = form4->StringGrid1;
        std::vector<std::string> rows;
        // The list ends at the first row without a name; fits and deliver stop at the same place.
        for (int r = 1; r < g.row_count() && !g.cell(1, r).empty(); ++r)
            rows.push_back(g.cell(1, r));
        held = static_cast<int>(rows.size());
        for (const std::string& n : names)
            fresh += std::find(rows.begin(), rows.end(), n) == rows.end() ? 1 : 0;
    } else {
        const int i = lab_.exp.sel_index;
        // Without a valid selected vessel the add ends here with no message.
        if (!lab_.exp.myrq.valid(i))
            return false;
        const RONGQI& o = lab_.exp.myrq[i];
        held = species_count(o);
        for (const std::string& n : names)
            fresh += find_rq_yp(o, n) < 0 ? 1 : 0;
    }
    if (fresh > 0 && held + fresh > kRqYpMax) {
        say(kMsgFull);
        return false;
    }
    return true;
}

bool AddYpRules::fits(const std::vector<std::pair<std::string, YpAmount>>& adds)
{
    // What the target holds: its species' amounts in mol and its capacity.
    std::vector<std::pair<std::string, double>> held;
    double capacity = 0;
    if (add_yp_target == 1 && form4 != nullptr) {
        const StringGrid& g = form4->StringGrid1;
        // A mol cell that does not read as a number counts as 0.
        for (int r = 1; r < g.row_count() && !g.cell(1, r).empty(); ++r)
            held.emplace_back(g.cell(1, r), read_real(g.cell(2, r)).value_or(0.0));
        capacity = form4->form4_rq.capacity;
    } else {
        const int i = lab_.exp.sel_index;
        if (!lab_.exp.myrq.valid(i))
            return false;
        const RONGQI& o = lab_.exp.myrq[i];
        for (int k = 0; k < species_count(o); ++k)
            held.emplace_back(o.yp_name[static_cast<size_t>(k)], o.yp_mol[static_cast<size_t>(k)]);
        capacity = o.capacity;
    }
    auto refuse = [this](const std::string& fault) {
        say(fault + "，不能加入。");
        focus = amount_control();
        return false;
    };
    // Volumes held are worked out again from the mol amounts, so both targets are measured in the
    // same way.
    double held_ml = 0;
    for (const auto& [name, mol] : held)
        held_ml += condensed_ml(name, amounts_of(lab_.lib, name, mol));
    double added_ml = 0;
    for (const auto& [name, a] : adds) {
        // Tested before the sum, because one infinite or NaN amount would make added_ml useless
        // for the overflow comparison.
        if (!std::isfinite(a.mol) || !std::isfinite(a.g) || !std::isfinite(a.ml))
            return refuse(amount_limit_fault(name, a));
        added_ml += condensed_ml(name, a);
    }
    // The vessel would overflow: said before any limit, as the user sees it.
    if (const std::string over = overflow_message(held_ml, added_ml, capacity); !over.empty()) {
        say(over);
        focus = amount_control();
        return false;
    }
    // Each species is tested twice: the added amount alone, then the total it would reach. With 2
    // mol held and 3 mol added, the second test converts 5 mol afresh, so it judges the g and ml
    // that belong to the total.
    for (const auto& [name, a] : adds) {
        double before = 0;
        for (const auto& [n, mol] : held)
            if (n == name) {
                before = mol;
                break;
            }
        if (const std::string fault = amount_limit_fault(name, a); !fault.empty())
            return refuse(fault);
        if (const std::string fault = amount_limit_fault(name, amounts_of(lab_.lib, name, before + a.mol));
            !fault.empty())
            return refuse(fault);
    }
    return true;
}

// On the solution page the only table field is the volume, so a refusal by fits points to Edit18
// and not to the concentration.
std::string AddYpRules::amount_control() const
{
    const AddYpPageInfo& info = add_yp_page_info(active);
    if (info.fields.empty())
        return {};
    const AddYpPageState& page = pages[static_cast<size_t>(std::clamp(active, 0, kAddYpPages - 1))];
    return info.fields[static_cast<size_t>(std::clamp(page.checked, 0, static_cast<int>(info.fields.size()) - 1))]
        .control;
}

// Adds to the row or entry of the same name if there is one and otherwise makes a new one. It
// tests no limits itself, so room_for and fits must have passed first.
void AddYpRules::deliver(const std::string& name, const YpAmount& a)
{
    if (add_yp_target == 1 && form4 != nullptr) {
        StringGrid& g = form4->StringGrid1;
        for (int r = 1; r < g.row_count() && !g.cell(1, r).empty(); ++r) {
            if (g.cell(1, r) != name)
                continue;
            const double before = read_real(g.cell(2, r)).value_or(0.0);
            // CheckBox2 is only ever set by a delivery, not cleared.
            if (gives_indicator(name, before, before + a.mol))
                form4->CheckBox2 = true;
            g.set_cell(2, r, real_text(before + a.mol));
            g.set_cell(3, r, real_text(read_real(g.cell(3, r)).value_or(0.0) + a.g));
            return;
        }
        // A blank last row is reused; the grid grows only when that row has a name. A grid with
        // just its titled header goes from 1 row to 2, and the species lands in row 1.
        if (!g.cell(1, g.row_count() - 1).empty())
            g.set_row_count(g.row_count() + 1);
        const int k = g.row_count() - 1;
        g.set_cell(0, k, std::to_string(k));
        g.set_cell(1, k, name);
        g.set_cell(2, k, real_text(a.mol));
        g.set_cell(3, k, real_text(a.g));
        if (gives_indicator(name, 0.0, a.mol))
            form4->CheckBox2 = true;
        // Called last, when all cells of the new row are filled.
        form4->StringGrid1SelectCell(k);
        return;
    }
    const int i = lab_.exp.sel_index;
    if (!lab_.exp.myrq.valid(i))
        return;
    RONGQI& o = lab_.exp.myrq[i];
    int j = find_rq_yp(o, name);
    if (j < 0)
        j = append_rq_yp(o, name);
    // If no entry could be appended, nothing is added and prepar is not run.
    if (j < 0)
        return;
    const size_t k = static_cast<size_t>(j);
    // Kept before the addition, since the indicator step below needs the amount on both sides of
    // the change.
    const double before = o.yp_mol[k];
    o.yp_mol[k] += a.mol;
    o.yp_g[k] += a.g;
    o.yp_ml[k] += a.ml;
    indicator_turns_ions_on(o, name, before, o.yp_mol[k]);
    // An empty std::function would throw when called. For a solution this runs twice, after the
    // water and again after the solute.
    if (prepar)
        prepar();
}

} // namespace tesmora::lab
