/*
 * Backs the program editor and the variable editor with plain strings, grids and lines that a
 * window can show and hand back. Both controllers work directly on the tables of
 * runner_.lab().exp. FormShow holds the run and loads the table into the grid and the lines or
 * fields; the buttons that store something check their input first, so a refusal leaves the table
 * as it was; FormClose lets the run go again. Grid rows are one ahead of table indexes because row
 * 0 carries the headers, so reaching a variable from a row subtracts one.
 */
#include "lab/script/Editors.h"

#include <algorithm>

#include "lab/sim/Binding.h"
#include "platform/Messages.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

void tell(const std::string& text)
{
    platform::CurrentMessageSink().Info(text, "");
}

namespace {

// The stored count is clamped before it serves as a bound or an index: a negative count reads as
// an empty table, a too large one as kBlMax.
int variable_count(const bl_table& t) { return std::clamp(t.count, 0, kBlMax); }

// The headers, then one row per variable: its index, its name, the two texts
// `middle` picks, its type and its value type.
template <class Middle>
std::vector<GridRow> variable_rows(const bl_table& t, const GridRow& headers, Middle middle)
{
    std::vector<GridRow> rows(1, headers);
    for (int i = 0; i < variable_count(t); ++i) {
        const bl& v = t.items[static_cast<size_t>(i)];
        auto [a, b] = middle(v);
        // StringGrid1Click relies on this column order when it copies columns 1 to 3 back into the
        // edit fields.
        rows.push_back(GridRow{std::to_string(i), v.name, a, b, std::to_string(v.var_type), std::to_string(v.value_type)});
    }
    return rows;
}

} // namespace

// Blank lines in the middle are kept: "a\n\nb\n" gives "a", "" and "b". After the last break start
// equals the text's size, which ends the loop without a further line.
std::vector<std::string> split_memo_text(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Undoes split_memo_text except for a break at the very end: "a\n" splits into one line and comes
// back as "a".
std::string join_memo_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i];
    }
    return text;
}

// Runs the conversion to code page 936 and drops its result, so the answer is exactly what that
// conversion accepts.
bool savable_text(std::string_view text)
{
    std::string scratch;
    return platform::Utf8ToCp936(std::string(text), scratch);
}

std::string unsavable_text_message(const std::string& what)
{
    return "“" + what + "”中有不能保存到文件里的字符。";
}

// --- Program editor ---------------------------------------------------------

const std::vector<std::string>& GcFormController::math_functions()
{
    static const std::vector<std::string> items = {"cos()", "arccos()", "sin()", "arcsin()", "tan()",
                                                   "arctan()", "exp()", "fabs()", "log()", "log10()",
                                                   "sqrt()", "pow(,)", "signum()"};
    return items;
}

const std::vector<std::string>& GcFormController::statements()
{
    static const std::vector<std::string> items = {"简单发声", "播放声音(相对目录下的声音文件名)",
                                                   "打开(网址或相对目录下要打开的文件名)", "重新运行", "暂停",
                                                   "停止", "退出"};
    return items;
}

std::string GcFormController::SpeedButton1Click()
{
    return "判断1:如果(    )则执行\n" + std::string(22, ' ') + "\n结束判断1\n";
}

std::string GcFormController::SpeedButton3Click()
{
    return "循环1:当(     )成立\n" + std::string(19, ' ') + "\n结束循环1\n";
}

std::string GcFormController::ComboBox1Click(const std::string& item)
{
    return item + "\n";
}

std::string GcFormController::ComboBox2Click(const std::string& item)
{
    return item + "\n";
}

// The bound is the table's present count, not the grid's size, so a grid filled earlier cannot
// lead past the variables. The header row and rows past the end give an empty name.
std::string GcFormController::StringGrid1SelectCell(int row) const
{
    const bl_table& t = runner_.lab().exp.allbl;
    if (row < 1 || row > variable_count(t))
        return {};
    return t.items[static_cast<size_t>(row - 1)].name;
}

void GcFormController::fill_grid()
{
    grid = variable_rows(runner_.lab().exp.allbl, {"编号", "名称", "说明", "当前值", "类型", "值类型"},
                         [](const bl& v) { return std::pair(v.description, v.current); });
}

void GcFormController::FormShow()
{
    // A second showing without a close between keeps the hold already taken.
    if (!hold_)
        hold_.emplace(runner_);
    fill_grid();
    lines.clear();
    const cx_table& programs = runner_.lab().exp.allcx;
    // An index outside the table leaves the editor empty; SpeedButton4Click makes the same test
    // before it stores.
    if (cx_index >= 0 && cx_index < kCxMax && static_cast<size_t>(cx_index) < programs.items.size()) {
        const cx& p = programs.items[static_cast<size_t>(cx_index)];
        const int n = std::clamp(p.line_count, 0, kCxLines);
        lines.assign(p.line.begin(), p.line.begin() + n);
    }
    caption = "程序编辑器";
    caption += cx_index == 0 ? "-系统时钟事件" : "-动态标签点击事件";
    // FormClose empties err_text, so a failure's text stands in the caption for one showing and
    // has to be set before FormShow.
    caption += err_text;
    stop_run = 0;
}

// Both checks go over the whole memo before the first line is copied, so a refused program is not
// half replaced. A memo of exactly kCxLines lines still passes.
bool GcFormController::SpeedButton4Click(const std::vector<std::string>& memo)
{
    if (memo.size() > static_cast<size_t>(kCxLines)) {
        tell(kMsgProgramTooLong);
        return false;
    }
    for (size_t i = 0; i < memo.size(); ++i) {
        if (!savable_text(memo[i])) {
            tell(unsavable_text_message("程序第" + std::to_string(i + 1) + "行"));
            return false;
        }
    }
    cx_table& programs = runner_.lab().exp.allcx;
    if (cx_index >= 0 && cx_index < kCxMax && static_cast<size_t>(cx_index) < programs.items.size()) {
        cx& p = programs.items[static_cast<size_t>(cx_index)];
        // The copy fits because the size was checked against kCxLines above. The new line_count is
        // what hides old lines past the end.
        std::copy(memo.begin(), memo.end(), p.line.begin());
        p.line_count = static_cast<int32_t>(memo.size());
    }
    stop_run = 0;
    return true;
}

void GcFormController::SpeedButton5Click()
{
    stop_run = 0;
}

void GcFormController::SpeedButton2Click()
{
    stop_run = 1;
    runner_.host().stop();
}

// The controller outlives each showing, so the hold is dropped here and not left to the
// destructor; otherwise the run would stay held after the editor closed.
void GcFormController::FormClose()
{
    err_text.clear();
    hold_.reset();
}

// --- Variable editor --------------------------------------------------------

void BlFormController::fill_grid()
{
    grid = variable_rows(runner_.lab().exp.allbl, {"编号", "名称", "初始值", "说明", "变量类型", "值类型"},
                         [](const bl& v) { return std::pair(v.initial, v.description); });
    // A deletion can leave the selection past the end: with five variables and row 5 selected, one
    // deletion leaves five grid rows and the selection moves to row 4. An empty table gives row 1,
    // where modify_enabled is false.
    selected_row = std::clamp(selected_row, 1, std::max(1, static_cast<int>(grid.size()) - 1));
}

void BlFormController::FormShow()
{
    if (!hold_)
        hold_.emplace(runner_);
    // Set before fill_grid, which merely clamps the row and would keep the one from the last
    // showing.
    selected_row = 1;
    fill_grid();
    Edit1.clear();
    Edit2.clear();
    Edit3.clear();
}

void BlFormController::FormClose()
{
    hold_.reset();
}

void BlFormController::StringGrid1Click(int row)
{
    if (row < 1 || row >= static_cast<int>(grid.size()))
        return;
    selected_row = row;
    const GridRow& r = grid[static_cast<size_t>(row)];
    // Columns 2 and 3 are the initial value and the description in this editor's grid; the program
    // editor puts other texts there.
    Edit1 = r[1];
    Edit2 = r[2];
    Edit3 = r[3];
}

BlFormController::Field BlFormController::savable_fields()
{
    const struct {
        const std::string& text;
        const char* what;
        Field field;
    } fields[] = {{Edit1, "变量名称", Field::Name}, {Edit2, "初始值", Field::Value}, {Edit3, "说明", Field::Description}};
    // Stops at the first text that cannot be stored, so one message is shown and its field gets
    // the focus.
    for (const auto& f : fields) {
        if (!savable_text(f.text)) {
            tell(unsavable_text_message(f.what));
            return f.field;
        }
    }
    return Field::None;
}

// The checks stop at the first refusal and leave the fields as typed, so the user can correct
// them.
BlFormController::Field BlFormController::SpeedButton1Click()
{
    bl_table& t = runner_.lab().exp.allbl;
    if (Edit1.empty()) {
        tell(kMsgEnterName);
        return Field::Name;
    }
    if (variable_name_has_blank(Edit1)) {
        tell(kMsgVariableNameBlank);
        return Field::Name;
    }
    if (!is_number_text(Edit2)) {
        tell(kMsgBadValue);
        return Field::Value;
    }
    if (find_bl(t, Edit1) >= 0) {
        tell(kMsgNameTakenOnAdd);
        return Field::Name;
    }
    if (const Field f = savable_fields(); f != Field::None)
        return f;
    bl v;
    // A fresh bl knows nothing of the slot it will fill, so `kept` is carried over from the first
    // slot past the variables in use. A full table has no such slot, hence the test.
    if (variable_count(t) < kBlMax)
        v.kept = t.items[static_cast<size_t>(variable_count(t))].kept;
    v.name = Edit1;
    v.description = Edit3;
    v.initial = Edit2;
    v.current = Edit2;
    // If the table does not take the variable, the fields keep their text and no message is shown
    // here.
    if (add_bl(t, v) < 0)
        return Field::None;
    fill_grid();
    Edit1.clear();
    Edit2.clear();
    Edit3.clear();
    return Field::None;
}

BlFormController::Field BlFormController::SpeedButton4Click()
{
    if (!modify_enabled())
        return Field::None;
    Experiment& exp = runner_.lab().exp;
    bl_table& t = exp.allbl;
    const int index = selected_row - 1;
    // modify_enabled checks the lower bound alone, so the upper one is tested here.
    if (index >= variable_count(t))
        return Field::None;
    if (Edit1.empty()) {
        tell(kMsgEnterName);
        return Field::Name;
    }
    // A name kept from an older document may hold a blank; a new one may not.
    if (variable_name_has_blank(Edit1) && Edit1 != t.items[static_cast<size_t>(index)].name) {
        tell(kMsgVariableNameBlank);
        return Field::Name;
    }
    if (Edit2.empty()) {
        tell(kMsgEnterValue);
        return Field::Value;
    }
    if (!is_number_text(Edit2)) {
        tell(kMsgBadValue);
        return Field::Value;
    }
    // The entry being changed is left out of the search, so its value or description can change
    // while its name stays.
    for (int i = 0; i < variable_count(t); ++i) {
        if (i != index && t.items[static_cast<size_t>(i)].name == Edit1) {
            tell(kMsgNameTakenOnChange);
            return Field::Name;
        }
    }
    if (const Field f = savable_fields(); f != Field::None)
        return f;
    bl& v = t.items[static_cast<size_t>(index)];
    // A copy, because v.name is overwritten below and rename_bl still needs the old name to find
    // where it is used.
    const std::string old_name = v.name;
    v.initial = Edit2;
    // A change also sets the current value back to the initial one. Members without a field, such
    // as `kept`, stay because the entry is edited in place.
    v.current = Edit2;
    v.name = Edit1;
    v.description = Edit3;
    rename_bl(exp, old_name, Edit1, 1);
    fill_grid();
    Edit1.clear();
    Edit2.clear();
    Edit3.clear();
    return Field::None;
}

void BlFormController::SpeedButton2Click()
{
    if (!modify_enabled())
        return;
    Experiment& exp = runner_.lab().exp;
    const int index = selected_row - 1;
    if (index >= variable_count(exp.allbl))
        return;
    // Copied out before the entry is deleted, since rename_bl needs the name afterwards. The empty
    // new name passes the deletion on to the places that used the variable.
    const std::string name = exp.allbl.items[static_cast<size_t>(index)].name;
    delete_bl(exp.allbl, index);
    rename_bl(exp, name, std::string(), 1);
    fill_grid();
}

} // namespace tesmora::lab
