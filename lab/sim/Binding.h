// Species amounts bound to experiment variables. A species' amount (mol)
// and its mass (g) can each be bound to a variable by name; values pass as
// text with 15 significant digits, so programs, labels and curves see the
// chemistry and a program can set an amount.
#pragma once

#include <string>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// Writes the clock into variable 0 and every bound amount and mass into
// both the current and the initial value of its variable. Bindings to
// names that are no variable are passed over; when several species are
// bound to one variable, the last one visited sets it.
void put_rq_vars(Experiment& exp);

// A bound variable whose current value is not a finite number, or gives
// an amount beyond what a vessel can hold (`fault` says which).
struct BadBinding {
    std::string name;
    std::string text;
    std::string fault; // empty for a value that is no number
};
struct VarReadReport {
    bool ok = true;
    BadBinding first; // the first such binding met
};
// "变量“<name>”的值“<text>”不是一个数，实验已停止。", or for an amount
// beyond the limit "变量“<name>”的值“<text>”不能用：药品“X”的…，实验已停止。"
std::string bad_binding_message(const BadBinding& b);

// Reads every bound variable back into its species' amount (a mass through
// the library's molar mass; a negative value becomes 0), then recomputes
// every vessel, or with Recompute::Changed only those whose amounts the
// variables changed (for a caller that has just recomputed them all). A value
// that is not a finite number, a value whose amount, mass or volume is not
// finite or beyond kAmountLimit, and a mass binding of a reagent the library
// lacks or whose molar mass is not above 0, are passed over; the first value
// that is no number or too large is reported.
enum class Recompute { All, Changed };
VarReadReport get_rq_vars(Laboratory& lab, Recompute recompute = Recompute::All);

// Gives variable `old_name` the name `new_name` in the curve series (an
// empty new name becomes "数值0") and, when `bindings` is 1, in the species
// bindings (an empty new name unbinds). An empty old name changes nothing.
void rename_bl(Experiment& exp, const std::string& old_name, const std::string& new_name, int bindings);

} // namespace tesmora::lab
