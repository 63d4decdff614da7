// The program editor and the variable editor without their windows.
//
// GcFormController is the long-lived program editor (`TGcForm`): it edits
// one program of the program table (the clock program or a button's click
// program), lists the variables above it, and makes the texts that its
// insert controls paste at the caret. "停止运行" also stops the run.
//
// BlFormController is the variable editor (`TBlForm`): it adds, changes and
// deletes the experiment's variables directly in the table; a change or a
// deletion follows the name into the curve series and species bindings.
//
// Both hold the run while they are shown (ProgramRunner::RunHold): a clock
// program that fails while an editor is open could not show the editor a
// second time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/script/Interpreter.h"

namespace tesmora::lab {

inline constexpr const char* kMsgProgramTooLong = "程序不能超过500行。";
inline constexpr const char* kMsgEnterName = "请输入名称";
inline constexpr const char* kMsgEnterValue = "请输入值";
inline constexpr const char* kMsgBadValue = "输入的初始值有误,请检查：初始值必须是一个数，例如2.5或-1E-3。";
inline constexpr const char* kMsgNameTakenOnAdd = "已经有此名称的变量,请用另外一个名称。";
inline constexpr const char* kMsgNameTakenOnChange = "已经有此名称的变量,请用另外一个名称";

// The lines of a memo's text: split at line breaks, a break at the very end
// ending the last line rather than starting an empty one. "" has no lines.
std::vector<std::string> split_memo_text(std::string_view text);
// The lines joined with a line break after each but the last.
std::string join_memo_lines(const std::vector<std::string>& lines);

// "“<what>”中有不能保存到文件里的字符。": text that code page 936, the
// documents' encoding, cannot hold.
std::string unsavable_text_message(const std::string& what);
// Whether the text can be stored in a document.
bool savable_text(std::string_view text);

// A message the program's dialogs show: an information box without a caption.
void tell(const std::string& text);

using GridRow = std::array<std::string, 6>;

class GcFormController {
public:
    explicit GcFormController(ProgramRunner& runner) : runner_(runner) {}

    int32_t cx_index = 0;  // the program edited: 0 the clock program, k button slot k - 1
    std::string err_text;  // after the caption; set by the failure handling
    uint8_t stop_run = 0;  // 1 after "停止运行"

    // Showing: the variable grid, the program's lines, the caption
    // ("程序编辑器", "-系统时钟事件" or "-动态标签点击事件", err_text); the
    // run is held until FormClose.
    void FormShow();
    // "确定" with the memo's lines: stores them as the program (lines past
    // the new count keep their old text). False, with a message, when there
    // are more than 500 lines or a line cannot be stored; the editor stays.
    bool SpeedButton4Click(const std::vector<std::string>& lines);
    // "取消".
    void SpeedButton5Click();
    // "停止运行": stop_run 1 and the stop command; nothing stored.
    void SpeedButton2Click();
    // Closing by any way: err_text emptied, the run no longer held.
    void FormClose();

    // The texts the insert controls paste (no clipboard involved).
    static std::string SpeedButton1Click(); // "判断": three template lines
    static std::string SpeedButton3Click(); // "循环"
    static std::string ComboBox1Click(const std::string& item); // the item and a line break
    static std::string ComboBox2Click(const std::string& item);
    // The bare name of the variable shown in grid row `row` (1 is variable 0).
    std::string StringGrid1SelectCell(int row) const;
    static const std::vector<std::string>& math_functions();
    static const std::vector<std::string>& statements();

    // Refills the grid from the table (after the variable editor).
    void fill_grid();

    // Row 0 holds the headers, row r variable r - 1.
    std::vector<GridRow> grid;
    std::vector<std::string> lines; // the program as shown
    std::string caption;

    ProgramRunner& runner() { return runner_; }

private:
    ProgramRunner& runner_;
    std::optional<ProgramRunner::RunHold> hold_;
};

class BlFormController {
public:
    explicit BlFormController(ProgramRunner& runner) : runner_(runner) {}

    // The field that takes the focus after a refusal.
    enum class Field { None, Name, Value, Description };

    std::string Edit1; // name
    std::string Edit2; // initial value
    std::string Edit3; // description
    int selected_row = 1;

    // Showing: the grid, empty fields, row 1 selected; the run is held until
    // FormClose.
    void FormShow();
    void FormClose();
    // The row's name, initial value and description into the fields.
    void StringGrid1Click(int row);
    // "修改" and "删除" apply from row 2 on: the clock variable stays.
    bool modify_enabled() const { return selected_row >= 2; }
    Field SpeedButton1Click(); // "添加"
    Field SpeedButton4Click(); // "修改"
    void SpeedButton2Click();  // "删除"

    // Row 0 holds the headers, row r variable r - 1.
    std::vector<GridRow> grid;

private:
    void fill_grid();
    Field savable_fields();

    ProgramRunner& runner_;
    std::optional<ProgramRunner::RunHold> hold_;
};

} // namespace tesmora::lab
