// The experiment's variables and programs: the variable table `allbl`, the
// program table `allcx` and the interpreter state `zx`. Both tables belong
// to the experiment (the document stores them); the interpreter and the
// editors that use them live with the programs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/Kinds.h"

namespace tesmora::lab {

inline constexpr const char* kClockVarName = "t";
inline constexpr const char* kClockVarDescription = "时间变量";
inline constexpr const char* kMsgVariablesFull = "您已经使用完了300个变量。";
// Programs drop every blank of a line before they read it, so a variable
// whose name holds a blank could never be used by one.
inline constexpr const char* kMsgVariableNameBlank =
    "变量名称中不能有空格：程序执行时会去掉一行中所有的空格，名称中有空格的变量在程序中永远用不到。请重新输入。";
inline bool variable_name_has_blank(std::string_view name) { return name.find(' ') != std::string_view::npos; }

// One variable. Values are decimal text in the C convention.
struct bl {
    int32_t kept = 0;       // carried by the document, read by nothing
    int32_t var_type = 0;   // 0 from the variable editor, 1 made for a species' amount or mass
    int32_t value_type = 0;
    std::string name;
    std::string description;
    std::string current = "0";
    std::string initial = "0";
};

// The variable table: entries 0..count-1 in use, entry 0 the clock "t".
struct bl_table {
    int32_t count = 0;
    std::array<bl, kBlMax> items;
};

// One program: the line count, three ints kept by the document, 500 lines.
struct cx {
    int32_t line_count = 0;
    std::array<int32_t, 3> extra{};
    std::array<std::string, kCxLines> line;
};

// The program table: program 0 is the clock program, program k the click
// program of the button object in slot k - 1.
struct cx_table {
    int32_t count = 0;
    std::vector<cx> items = std::vector<cx>(kCxMax);
};

// Error codes of the interpreter state.
inline constexpr int kZxStatementFailed = 1;
inline constexpr int kZxAssignFailed = 5;
inline constexpr int kZxIfConditionInvalid = 30;
inline constexpr int kZxIfWithoutEnd = 31;
inline constexpr int kZxLoopConditionInvalid = 40;
inline constexpr int kZxLoopWithoutEnd = 41;
inline constexpr int kZxSoundUntitled = 100;

// The interpreter state.
struct zx {
    int32_t error = 0;
    int32_t program = 0;
    int32_t line = 0;
    int32_t token_count = 0;
};

// Empties the name and description of all 300 variables and sets both value
// texts to "0" (the three ints stay); then variable 0 is the clock "t",
// "时间变量", and the count is 1.
void init_allbl(bl_table& table);

// Index of the first variable named `name` among 0..count-1, or -1. The scan
// stops with -1 at the first variable whose name is empty.
int find_bl(const bl_table& table, std::string_view name);

// Appends a variable and returns its index. At 300 variables it shows
// "您已经使用完了300个变量。" and returns -1.
int add_bl(bl_table& table, const bl& var);

// Removes variable `index` (-1 or an index outside the table does nothing):
// the later ones move down and the count falls by one. The vacated last slot
// is emptied as init_allbl leaves it.
void delete_bl(bl_table& table, int index);

// Count 1, every program's line count 0, and program 0's first kept int 3.
// The lines themselves stay (a line count of 0 hides them).
void clear_allcx(cx_table& table);

// Removes program `index` (an index outside 0..count-1 does nothing): the
// later programs move down, the count falls by one, and the vacated slot is
// emptied so that a new button starts with an empty program.
void delete_cx(cx_table& table, int index);

// The text with every "{name}" replaced, braces included, by that variable's
// current value in the C general notation with `digits` significant digits.
// A current value that is no number counts as 0. When a name between braces
// names no variable, the text comes back exactly as given. A "{" without a
// later "}" is plain text.
std::string str_bl_to_str(const bl_table& table, int digits, std::string_view text);

} // namespace tesmora::lab
