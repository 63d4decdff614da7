/*
 * Computes the conditions and arithmetic of a program from their text. A condition is split at its
 * connectives, each part at its comparison operator, and each side goes to eval_expr, which pastes
 * the variables' current values into the text. calc_tokens then breaks that text into a flat token
 * table and folds it back from the end until token 0 holds the result. set_table has to come first
 * for variables to be found. The pasted text and the token table are members reused by each
 * evaluation, so one Evaluator handles one expression at a time.
 */
#include "lab/script/Evaluator.h"

#include <cmath>

#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

struct FunctionName {
    std::string_view name;
    int32_t code;
};

// The splitter tests the names in this order; a longer name that begins
// with a shorter one comes first where both exist ("log10" before "log").
constexpr FunctionName kSplitOrder[] = {
    {"cos", kFnCos},     {"acos", kFnAcos},   {"arccos", kFnAcos}, {"sin", kFnSin},       {"asin", kFnAsin},
    {"arcsin", kFnAsin}, {"tan", kFnTan},     {"tg", kFnTan},      {"atan", kFnAtan},     {"arctan", kFnAtan},
    {"signum", kFnSignum}, {"fd", kFnSignum}, {"exp", kFnExp},     {"fabs", kFnAbs},      {"abs", kFnAbs},
    {"log10", kFnLog10}, {"log", kFnLog},     {"sqrt", kFnSqrt},   {"pow", kFnPow},
};

// The names the variable scan passes over, in its order. "pd" is reserved
// although no function of that name exists.
constexpr std::string_view kScanOrder[] = {
    "cos", "acos", "arccos", "sin",  "asin", "arcsin", "tan", "tg",   "atan", "arctan",
    "signum", "fd", "pd",    "exp",  "fabs", "abs",    "log", "log10", "sqrt", "pow",
};

// A variable name runs up to one of these (or the end).
bool ends_name(char c)
{
    // Digits and "." do not end a name, so "x1+2" yields the name "x1".
    switch (c) {
    case '>': case '<': case '=': case ',': case '+': case '-': case '*': case '/':
    case '(': case ')': case ' ':
        return true;
    default:
        return false;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The deepest level of parentheses in the text.
int nesting(std::string_view s)
{
    // Measures depth and does not check balance: "((a)+(b))" gives 2, and a stray ")" just lowers
    // the count.
    int depth = 0, deepest = 0;
    for (char c : s) {
        if (c == '(') {
            if (++depth > deepest)
                deepest = depth;
        } else if (c == ')') {
            --depth;
        }
    }
    return deepest;
}

// Index of the ")" that closes the "(" at s[0], or npos.
size_t closing_paren(std::string_view s)
{
    // The caller has seen "(" at s[0], so depth is 1 after the first round and its return to 0
    // marks the partner.
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Applies the function of a group's first token to its value; false when the
// argument is outside the function's domain.
bool apply_function(int32_t code, double& v)
{
    switch (code) {
    // Angles are in radians, here and in the inverse functions.
    case kFnCos: v = std::cos(v); break;
    case kFnSin: v = std::sin(v); break;
    case kFnExp: v = std::exp(v); break;
    case kFnAbs: v = std::fabs(v); break;
    case kFnLog:
        if (v <= 0)
            return false;
        v = std::log(v);
        break;
    case kFnLog10:
        if (v <= 0)
            return false;
        v = std::log10(v);
        break;
    case kFnSqrt:
        if (v <= 0)
            return false;
        v = std::sqrt(v);
        break;
    case kFnAcos:
        if (std::fabs(v) > 1)
            return false;
        v = std::acos(v);
        break;
    case kFnAsin:
        if (std::fabs(v) > 1)
            return false;
        v = std::asin(v);
        break;
    case kFnTan: v = std::tan(v); break;
    case kFnAtan: v = std::atan(v); break;
    case kFnSignum: v = v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); break;
    default: break; // '+', '*' and pow's first argument
    }
    // Results too large for a double are refused as well, for example exp(1000).
    return std::isfinite(v);
}

// Parentheses are ignored here, so a hit tells condition to look closer and not yet that there is
// something to split.
bool contains_connective(std::string_view s)
{
    return s.find("和") != std::string_view::npos || s.find("或") != std::string_view::npos;
}

// A value pasted into an expression can itself hold a name (the "E15" of
// "1E15"); a variable whose value names itself would paste without end. No
// expression that fits the token table needs this many pastes.
constexpr int kPasteMax = 2 * kTokenMax;

} // namespace

std::optional<double> number_text_value(std::string_view text)
{
    const std::optional<double> v = platform::ParseReal(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::string_view strip_outer_parens(std::string_view s)
{
    // "((a)+(b))" loses its outer pair and becomes "(a)+(b)"; there the first "(" closes at index
    // 2, not at the end, so the loop stops. The result is a view into the caller's text.
    while (s.size() >= 2 && s.front() == '(' && closing_paren(s) == s.size() - 1)
        s = s.substr(1, s.size() - 2);
    return s;
}

void Evaluator::set_table(const bl_table& table)
{
    // Only the address is kept, so the table must outlive its use here. Current values are read at
    // evaluation time, but names are indexed now: after variables are added, renamed or deleted,
    // set_table has to be called again.
    table_ = &table;
    names_.clear();
    const int n = table.count < kBlMax ? table.count : kBlMax;
    for (int i = 0; i < n; ++i) {
        const std::string& name = table.items[static_cast<size_t>(i)].name;
        // The first empty name ends the list, even when the count goes further.
        if (name.empty())
            break;
        // Of two variables with the same name the earlier one is kept.
        names_.try_emplace(name, i);
    }
}

int Evaluator::index_of(std::string_view name) const
{
    const auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
}

// Answers 1 for true, 0 for false and -1 when the text cannot be evaluated. The nesting limit
// keeps the recursion in condition shallow.
int Evaluator::eval_condition(std::string_view text)
{
    if (nesting(text) > kNestingMax)
        return -1;
    return condition(text, 0);
}

int Evaluator::condition(std::string_view text, int depth)
{
    if (depth > kNestingMax)
        return -1;
    const std::string_view s = strip_outer_parens(text);
    if (!contains_connective(s))
        return eval_compare(s);

    // Split at every "和" and "或" outside all parentheses and combine the
    // parts from left to right as they come; every part is evaluated.
    constexpr std::string_view kAnd = "和", kOr = "或";
    // Starting from 1 with a pending "和" makes the first part's value the first result. The
    // connectives have equal rank: "1=1或1=1和1=2" is (true or true) and false, so 0.
    int result = 1;
    int parts = 0;
    bool pending_and = true;
    size_t start = 0;
    int level = 0;
    // A part that cannot be evaluated makes the whole condition -1, even if the other parts would
    // already decide it.
    auto take = [&](std::string_view part) {
        const int r = condition(part, depth + 1);
        if (r >= 0)
            result = pending_and ? (result && r) : (result || r);
        ++parts;
        return r >= 0;
    };
    for (size_t p = 0; p < s.size();) {
        const char c = s[p];
        if (c == '(' || c == ')') {
            level += c == '(' ? 1 : -1;
            ++p;
            continue;
        }
        const std::string_view rest = s.substr(p);
        const bool is_and = rest.starts_with(kAnd);
        if (level == 0 && (is_and || rest.starts_with(kOr))) {
            if (!take(s.substr(start, p - start)))
                return -1;
            pending_and = is_and;
            // Both connectives take three bytes in UTF-8, so one size serves for either.
            p += kAnd.size();
            start = p;
            continue;
        }
        ++p;
    }
    // Connectives only inside parentheses: the text is one comparison.
    if (parts == 0)
        return eval_compare(s);
    // The text after the last connective. If it is empty, no comparison operator is found in it
    // and the condition answers -1.
    return take(s.substr(start)) ? result : -1;
}

int Evaluator::eval_compare(std::string_view text)
{
    const std::string_view s = strip_outer_parens(text);
    enum class Op { Gt, Lt, Ge, Le, Ne, Eq };
    Op op{};
    size_t at = std::string_view::npos, len = 0;
    // The first operator from the left splits the text. The two-character forms are tested first,
    // or ">=" would be taken as ">" with "=" left on the right side.
    for (size_t p = 0; p < s.size() && at == std::string_view::npos; ++p) {
        const char c = s[p];
        const bool eq_next = p + 1 < s.size() && s[p + 1] == '=';
        if ((c == '>' || c == '<' || c == '!') && eq_next) {
            op = c == '>' ? Op::Ge : (c == '<' ? Op::Le : Op::Ne);
            at = p;
            len = 2;
        } else if (c == '>' || c == '<' || c == '=') {
            op = c == '>' ? Op::Gt : (c == '<' ? Op::Lt : Op::Eq);
            at = p;
            len = 1;
        }
    }
    if (at == std::string_view::npos)
        return -1;
    double a = 0, b = 0;
    // The left value is stored in a before the right side reuses the shared text and token table.
    if (!eval_expr(s.substr(0, at), a) || !eval_expr(s.substr(at + len), b))
        return -1;
    switch (op) {
    case Op::Gt: return a > b;
    case Op::Lt: return a < b;
    case Op::Ge: return a >= b;
    case Op::Le: return a <= b;
    case Op::Ne: return a != b;
    // Equality allows for rounding while "!=" compares exactly, so 1.005 and 1 satisfy both.
    case Op::Eq: return std::fabs(a - b) < 0.01;
    }
    return -1;
}

bool Evaluator::eval_expr(std::string_view text, double& value)
{
    // Names are replaced in a private copy, since the caller's text must stay as it is for the
    // next run of the statement.
    pasted_.assign(text);
    int pastes = 0;
    size_t j = 0;
    while (j < pasted_.size()) {
        const char c = pasted_[j];
        // The exponent of a number written with its sign: "2e+3".
        if ((c == 'e' || c == 'E') && j > 0 && is_digit(pasted_[j - 1]) && j + 1 < pasted_.size() &&
            (pasted_[j + 1] == '+' || pasted_[j + 1] == '-')) {
            ++j;
            continue;
        }
        if (is_digit(c) || c == '.' || ends_name(c)) {
            ++j;
            continue;
        }
        // The view is made anew in each round because a replacement may move the string's storage.
        const std::string_view here = std::string_view(pasted_).substr(j);
        bool function = false;
        for (std::string_view f : kScanOrder) {
            if (here.starts_with(f)) {
                // For "log10(" the entry "log" matches first and the step of four lands on the
                // "0", which is passed over as a digit.
                j += f.size() + 1; // the name and the "(" after it
                function = true;
                break;
            }
        }
        if (function)
            continue;

        size_t end = j;
        while (end < pasted_.size() && !ends_name(pasted_[end]))
            ++end;
        // Without a table no name is known, and an unknown name fails the whole expression.
        const int k = table_ ? index_of(std::string_view(pasted_).substr(j, end - j)) : -1;
        if (k < 0 || ++pastes > kPasteMax)
            return false;
        const std::string& current = table_->items[static_cast<size_t>(k)].current;
        const std::optional<double> v = number_text_value(current);
        // A value that is no number, or is nearly zero, counts as 0. A negative one gets
        // parentheses and a leading 0: with x at -3, "2*x" becomes "2*(0-3)", whereas "2*-3" would
        // be split at the minus.
        if (!v || std::fabs(*v) < 1e-20)
            pasted_.replace(j, end - j, "0.0");
        else if (*v < 0)
            pasted_.replace(j, end - j, "(0" + current + ")");
        else
            pasted_.replace(j, end - j, current);
        ++j; // on inside the pasted value
    }
    return calc_tokens(pasted_, value);
}

bool Evaluator::add_child(int parent, int32_t op, std::string_view text)
{
    if (zx_.token_count >= kTokenMax) {
        failed_ = true;
        return false;
    }
    token& t = tokens_[static_cast<size_t>(zx_.token_count++)];
    t.parent = parent;
    // The caller raises group_count_ before adding the first child, so the children of one split
    // share a group.
    t.group = group_count_ - 1;
    t.op = op;
    t.text.assign(text);
    return true;
}

// Works breadth first: split_token appends children at the end and the loop reaches them later.
// Children therefore stand behind their parent, and the tokens of a group stand side by side,
// which calc_tokens depends on.
void Evaluator::parse_expr(std::string_view text)
{
    failed_ = false;
    zx_.token_count = 0;
    group_count_ = 0;
    token& root = tokens_[0];
    root.parent = 0;
    root.group = 0;
    root.op = '+';
    root.text.assign(text);
    zx_.token_count = 1;
    group_count_ = 1;
    for (int i = 0; i < zx_.token_count && !failed_; ++i)
        split_token(i);
}

bool Evaluator::split_token(int t)
{
    token& tok = tokens_[static_cast<size_t>(t)];
    {
        // inner points into tok.text, so it is copied to a new string before the text is replaced.
        const std::string_view inner = strip_outer_parens(tok.text);
        if (inner.size() != tok.text.size())
            tok.text = std::string(inner);
    }
    // The view stays good during the split, since children are written to later slots.
    const std::string_view s = tok.text;

    // Splits at the operators of one precedence level outside parentheses.
    auto split_at = [&](char a, char b, int32_t first_op, bool exponent_rule) {
        int depth = 0;
        bool any = false;
        size_t start = 0;
        int32_t op = first_op;
        for (size_t p = 0; p < s.size(); ++p) {
            const char c = s[p];
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (depth == 0 && (c == a || c == b) &&
                       !(exponent_rule && p > 0 && (s[p - 1] == 'e' || s[p - 1] == 'E'))) {
                // The group is opened at the first operator found; a text without one adds nothing
                // and can be tried at the next level.
                if (!any) {
                    ++group_count_;
                    any = true;
                }
                if (!add_child(t, op, s.substr(start, p - start)))
                    return true;
                // Each child carries the operator in front of it: "a-b" gives "a" with first_op
                // and "b" with "-". A leading sign makes an empty first child, which counts as 0.
                op = c;
                start = p + 1;
            }
        }
        if (any)
            add_child(t, op, s.substr(start));
        return any;
    };
    // Groups made later are computed earlier, so the weakest operators are split first and
    // products end up deeper than the sums around them.
    if (split_at('+', '-', '+', true) || split_at('*', '/', '*', false))
        return true;

    for (const FunctionName& f : kSplitOrder) {
        if (!s.starts_with(f.name))
            continue;
        const size_t skip = f.name.size() + 1;
        // The size is tested first, so the character after the name can be read. "cos()" passes
        // with an empty argument, which counts as 0 and gives 1.
        if (s.size() < skip + 1 || s[f.name.size()] != '(' || s.back() != ')') {
            failed_ = true; // a function name without its "(...)"
            return false;
        }
        const std::string_view inner = s.substr(skip, s.size() - skip - 1);
        ++group_count_;
        if (f.code == kFnPow) {
            const size_t comma = inner.find(',');
            if (comma == std::string_view::npos) {
                failed_ = true;
                return false;
            }
            // Both arguments carry kFnPow: the first is the group's starting value and the second
            // is applied to it as the exponent.
            return add_child(t, kFnPow, inner.substr(0, comma)) && add_child(t, kFnPow, inner.substr(comma + 1));
        }
        return add_child(t, f.code, inner);
    }
    return false;
}

bool Evaluator::calc_tokens(std::string_view text, double& value)
{
    if (nesting(text) > kNestingMax)
        return false;
    parse_expr(text);
    if (failed_)
        return false;

    // Walks back group by group, so a token's children are computed before the token is used.
    // "1+2*3" gives tokens 1 "1", 2 "2*3", 3 "2" and 4 "3"; tokens 3 and 4 make 6, which replaces
    // the text of token 2, and then 1 and 6 make 7 in token 0.
    int i = zx_.token_count - 1;
    while (i > 0) {
        const int32_t group = tokens_[static_cast<size_t>(i)].group;
        const int last = i;
        while (i > 0 && tokens_[static_cast<size_t>(i)].group == group)
            --i;
        const token& head = tokens_[static_cast<size_t>(i + 1)];
        double v = 0;
        // An empty first token is 0, so "-3+5" is computed as 0-3+5.
        if (!head.text.empty()) {
            const std::optional<double> n = number_text_value(head.text);
            if (!n)
                return false;
            v = *n;
        }
        if (!apply_function(head.op, v))
            return false;
        // Folding goes from left to right, so "8/4/2" is 1 and not 4.
        for (int j = i + 2; j <= last; ++j) {
            const token& t = tokens_[static_cast<size_t>(j)];
            const std::optional<double> w = number_text_value(t.text);
            if (!w) {
                // The token that is no number is shown to the user; a bad first token of a group
                // fails without a message.
                platform::CurrentMessageSink().Info(t.text, "");
                return false;
            }
            switch (t.op) {
            case '+': v += *w; break;
            case '-': v -= *w; break;
            case '*': v *= *w; break;
            case '/': v /= *w; break;
            case kFnPow: {
                const double n = std::trunc(*w);
                v = std::fabs(*w - n) < 1e-20 ? std::pow(v, n) : std::pow(v, *w);
                break;
            }
            default: break;
            }
            // Catches division by zero and a negative base with a fractional exponent, which give
            // an infinity or a NaN.
            if (!std::isfinite(v))
                return false;
        }
        // The result goes back as text and is parsed again by the parent's group. A minus sign
        // does no harm in it, because all splitting is over.
        tokens_[static_cast<size_t>(head.parent)].text = platform::FormatReal(v);
    }
    // For a single number the loop above does not run and token 0 still holds the text itself.
    // value is written on success only.
    const std::optional<double> result = number_text_value(tokens_[0].text);
    if (!result)
        return false;
    value = *result;
    return true;
}

} // namespace tesmora::lab
