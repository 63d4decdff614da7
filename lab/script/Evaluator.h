// The expression and condition evaluator of the experiment programs.
//
// Conditions are comparisons joined by "和" (and) and "或" (or), combined
// left to right with equal precedence. Expressions are arithmetic over reals
// and variable values with + - * /, parentheses and a fixed set of named
// functions. The evaluator works on text throughout: variable values are
// pasted into the expression as their stored text, the expression is split
// into a table of tokens, and each group of sibling tokens is computed from
// the end of the table backwards and written into its parent as text in the
// 15-digit general format. So «8/2/2» is 2, «2-3+4» is 3, and «(1/3)*3» is
// 0.999999999999999 while «1/3*3» is 1.
//
// Limits: 500 tokens and 200 nested levels of parentheses (and so of "和"
// and "或" inside them); past either an evaluation fails. Any operation or
// function whose result is not a finite number fails the evaluation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lab/sim/RecordTable.h"
#include "lab/sim/Variables.h"

namespace tesmora::lab {

inline constexpr int kTokenMax = 500;
inline constexpr int kNestingMax = 200;

// Function codes (`token::op` of a function's argument).
inline constexpr int32_t kFnCos = 150;
inline constexpr int32_t kFnSin = 151;
inline constexpr int32_t kFnExp = 152;
inline constexpr int32_t kFnAbs = 153;
inline constexpr int32_t kFnLog = 154;
inline constexpr int32_t kFnLog10 = 155;
inline constexpr int32_t kFnSqrt = 156;
inline constexpr int32_t kFnPow = 157;
inline constexpr int32_t kFnAcos = 160;
inline constexpr int32_t kFnAsin = 161;
inline constexpr int32_t kFnTan = 162;
inline constexpr int32_t kFnAtan = 163;
inline constexpr int32_t kFnSignum = 164;

// One entry of the token table: the text of a part of the expression, the
// token it was split from, the group of its siblings and the operator (or
// function code) that applies to it.
struct token {
    int32_t parent = 0;
    int32_t group = 0;
    int32_t op = 0;
    std::string text;
};

// The value of a number text in the C convention ("2.5", "-1E-5", "2e+3"),
// or nullopt: the empty text, anything that is no number, and the texts of
// infinities and NaN.
std::optional<double> number_text_value(std::string_view text);
inline bool is_number_text(std::string_view text) { return number_text_value(text).has_value(); }

// The text with every pair of parentheses that encloses all of it removed.
std::string_view strip_outer_parens(std::string_view text);

class Evaluator {
public:
    // `state` receives the token count of every evaluation.
    explicit Evaluator(zx& state) : zx_(state) {}
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // The variable table names resolve in (first match, the scan ending at
    // the first empty name, as find_bl does). The name index is rebuilt
    // here: call it again whenever the table may have changed.
    void set_table(const bl_table& table);

    // 1 true, 0 false, -1 the condition cannot be evaluated.
    int eval_condition(std::string_view text);
    int eval_compare(std::string_view text);
    // True with the value, false when the expression cannot be evaluated.
    bool eval_expr(std::string_view text, double& value);
    // An expression whose variables have already been replaced by values.
    bool calc_tokens(std::string_view text, double& value);
    // Fills the token table, splitting breadth first.
    void parse_expr(std::string_view text);
    // Splits one token into children; false when it is a leaf (or cannot be
    // split, which fails the evaluation).
    bool split_token(int t);

    // The index of the variable of that name in the table, or -1.
    int index_of(std::string_view name) const;

    int token_count() const { return zx_.token_count; }
    int group_count() const { return group_count_; }
    const token& tokens(int i) const { return tokens_[static_cast<size_t>(i)]; }

private:
    int condition(std::string_view text, int depth);
    bool add_child(int parent, int32_t op, std::string_view text);

    zx& zx_;
    const bl_table* table_ = nullptr;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> names_;
    std::array<token, kTokenMax> tokens_;
    int32_t group_count_ = 0;
    bool failed_ = false;   // the table overflowed or a function was malformed
    std::string pasted_;    // work buffer of eval_expr
};

} // namespace tesmora::lab
