/*
 * Passes species amounts to experiment variables and back as text. put_rq_vars writes the
 * chemistry out; get_rq_vars reads it in, checks that a vessel can hold the result and recomputes
 * the vessels. Bindings are names looked up at each pass, so rename_bl must carry a new name into
 * them or the link is lost. A bad value leaves the amount as it was and is reported to the caller,
 * who can word it with bad_binding_message.
 */
#include "lab/sim/Binding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "lab/sim/AddAmounts.h"
#include "lab/sim/Amounts.h"
#include "lab/sim/SettledIons.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

bl* bound_variable(Experiment& exp, const std::string& name)
{
    // An empty name means unbound. A name no variable has gives nullptr too, so callers handle
    // both alike.
    if (name.empty())
        return nullptr;
    const int v = find_bl(exp.allbl, name);
    return v >= 0 ? &exp.allbl.items[static_cast<size_t>(v)] : nullptr;
}

void set_both(bl& var, double value)
{
    var.current = platform::FormatReal(value);
    var.initial = var.current;
}

} // namespace

void put_rq_vars(Experiment& exp)
{
    // The clock goes into the current value alone; the initial value of variable 0 stays. This
    // needs at least one variable in the table.
    exp.allbl.items[0].current = platform::FormatReal(exp.sim_time);
    for (const RONGQI& r : exp.myrq) {
        for (int k = 0; k < species_count(r); ++k) {
            const size_t kk = static_cast<size_t>(k);
            if (bl* v = bound_variable(exp, r.yp_mol_bl[kk]))
                set_both(*v, r.yp_mol[kk]);
            // Written after the amount, so the mass stays when both are bound to one variable.
            if (bl* v = bound_variable(exp, r.yp_g_bl[kk]))
                set_both(*v, r.yp_g[kk]);
        }
    }
}

std::string bad_binding_message(const BadBinding& b)
{
    if (!b.fault.empty())
        return "变量“" + b.name + "”的值“" + b.text + "”不能用：" + b.fault + "，实验已停止。";
    return "变量“" + b.name + "”的值“" + b.text + "”不是一个数，实验已停止。";
}

VarReadReport get_rq_vars(Laboratory& lab, Recompute recompute)
{
    Experiment& exp = lab.exp;
    VarReadReport rep;
    // The number in a bound variable, or nothing (noting the first fault).
    auto read = [&rep](const bl& var) -> std::optional<double> {
        const std::optional<double> v = platform::ParseReal(var.current);
        // Infinity and NaN are turned away here, before they reach the arithmetic.
        if (v && std::isfinite(*v))
            return v;
        // ok doubles as the latch: once false, later faults no longer replace the first.
        if (rep.ok) {
            rep.ok = false;
            rep.first = BadBinding{var.name, var.current, {}};
        }
        return std::nullopt;
    };
    // The amount when a vessel can hold it (noting the first that it cannot).
    auto holdable = [&rep, &lab](const bl& var, const std::string& species, double mol) -> std::optional<double> {
        // Mol, mass and volume are tested together, since an acceptable mol can still weigh too
        // much: 2e7 mol at 58.5 g/mol is 1.17e9 g, over the limit of 1e9.
        const std::string fault = amount_limit_fault(species, amounts_of(lab.lib, species, mol));
        if (fault.empty())
            return mol;
        if (rep.ok) {
            rep.ok = false;
            rep.first = BadBinding{var.name, var.current, fault};
        }
        return std::nullopt;
    };
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        RONGQI& r = exp.myrq[i];
        bool changed = false;
        for (int k = 0; k < species_count(r); ++k) {
            const size_t kk = static_cast<size_t>(k);
            const double before = r.yp_mol[kk];
            if (const bl* v = bound_variable(exp, r.yp_mol_bl[kk]))
                if (const std::optional<double> mol = read(*v))
                    if (const std::optional<double> ok = holdable(*v, r.yp_name[kk], std::max(0.0, *mol)))
                        r.yp_mol[kk] = *ok;
            // Read after the amount binding, so a usable mass wins when both are bound: 5.85 g at
            // 58.5 g/mol sets 0.1 mol. yp_g itself is left to calc_rq.
            if (const bl* v = bound_variable(exp, r.yp_g_bl[kk])) {
                // Read before the reagent is looked up, so text that is no number is reported even
                // for a reagent the library lacks.
                const std::optional<double> g = read(*v);
                const int y = find_yp(lab.lib, r.yp_name[kk]);
                if (g && y >= 0 && lab.lib.allyp[y].mol_mass > 0)
                    if (const std::optional<double> ok =
                            holdable(*v, r.yp_name[kk], std::max(0.0, *g / lab.lib.allyp[y].mol_mass)))
                        r.yp_mol[kk] = *ok;
            }
            // A program that puts an indicator into a vessel turns its ionic
            // reactions on, as the add-reagent dialog does.
            indicator_turns_ions_on(r, r.yp_name[kk], before, r.yp_mol[kk]);
            // Bit for bit: an amount written back unchanged changes nothing.
            changed = changed || std::memcmp(&before, &r.yp_mol[kk], sizeof before) != 0;
        }
        // Waits until all species of the vessel are read, so the phase totals are computed once
        // from the complete set.
        if (recompute == Recompute::Changed && changed && has_amounts(r.kind))
            calc_rq(lab, i);
    }
    if (recompute == Recompute::All)
        calc_all_rq(lab);
    return rep;
}

// Changes references only; the entry in exp.allbl keeps its name here.
void rename_bl(Experiment& exp, const std::string& old_name, const std::string& new_name, int bindings)
{
    if (old_name.empty())
        return;
    const std::string series_name = new_name.empty() ? std::string(kNoVariable) : new_name;
    for (FUN_GRAPH& g : exp.myfun_graph) {
        // The first unused graph ends the search, so graphs in use must stand together at the
        // front of the table.
        if (g.used == 0)
            break;
        for (int s = 0; s < kFunGraphSeries; ++s) {
            if (g.x_var[static_cast<size_t>(s)] == old_name)
                g.x_var[static_cast<size_t>(s)] = series_name;
            if (g.y_var[static_cast<size_t>(s)] == old_name)
                g.y_var[static_cast<size_t>(s)] = series_name;
        }
    }
    if (bindings != 1)
        return;
    for (RONGQI& r : exp.myrq) {
        for (int k = 0; k < species_count(r); ++k) {
            const size_t kk = static_cast<size_t>(k);
            // Takes new_name, not series_name: an empty string is what bound_variable treats as
            // unbound, while the placeholder would be looked up as a variable.
            if (r.yp_g_bl[kk] == old_name)
                r.yp_g_bl[kk] = new_name;
            if (r.yp_mol_bl[kk] == old_name)
                r.yp_mol_bl[kk] = new_name;
        }
    }
}

} // namespace tesmora::lab
