#include "lab/sim/SettledIons.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lab/sim/Amounts.h"
#include "lab/sim/EquationExtent.h"
#include "lab/sim/Library.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

// Less than this many mol counts as none of an indicator.
constexpr double kTrace = 1e-10;

// A one-way equation settles as an equilibrium this far towards its
// products (the natural logarithm of its degree, 1e20): of its reactants
// it leaves a negligible share, far below what an indicator reads.
constexpr double kOneWayLogBalance = 46;

} // namespace

// What the settling of a vessel takes besides the vessel's own species,
// worked out from its layout (SimCache.h): the species its equations add,
// with no amount, after the vessel's; the equations over both, in the order
// they were found; and which of the vessel's species their amounts count
// (those an equation names, and the hydrogen ions).
struct SettledPlan {
    using Equation = EquilibriumEquation;
    std::vector<std::string> added;
    std::vector<YpPhase> added_phase;
    std::vector<Equation> equations;
    std::vector<char> moved;
    bool operator==(const SettledPlan&) const = default;
};

// A condition that reads what may change (condition_reads), tested while a
// plan was found, with what it gave: a listed equation's as each step tests
// it, a library equation's as the search tests it (`search`) or, found,
// as each step would test it once listed. While each gives what it gave,
// the plan is found again as it is.
struct PlanCheck {
    enum class Of { Listed, Search, Applied };
    Of of = Of::Listed;
    int equation = 0; // in the object's list, or in the library
    uint8_t reads = 0;
    CondResult result = CondResult::Pass;
    StepCondition applied; // Applied: the condition as a step tests it
};

// What a settling keeps from one time to the next: the conditions its plan
// was found under, and the work of its equilibria (EquationExtent.h).
struct SettledWork {
    std::vector<PlanCheck> checks;
    EquilibriumWork eq;
};

namespace {

using Equation = SettledPlan::Equation;

// The copy of the vessel's species that the equilibria settle on (their
// names those of the vessel, of the equations or of the plan, which outlive
// it).
class Settling {
public:
    // The vessel's `n` species as `slots` tells their phases.
    Settling(const RONGQI& o, const SpeciesInfos& slots, int n)
    {
        for (int k = 0; k < n; ++k) {
            const size_t kk = static_cast<size_t>(k);
            add_species(o.yp_name[kk], slots[kk].phase);
            mol_.back() = o.yp_mol[kk];
        }
    }

    // A species an equation names that the vessel lacks, with no amount
    // (as a run completes the species of its equations before the first
    // step); its position.
    int add_species(std::string_view name, YpPhase phase)
    {
        names_.push_back(name);
        mol_.push_back(0.0);
        phase_.push_back(phase);
        return static_cast<int>(names_.size()) - 1;
    }
    int find(std::string_view name) const
    {
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name)
                return static_cast<int>(k);
        return -1;
    }
    double mol(std::string_view name) const
    {
        const int k = find(name);
        return k < 0 ? 0.0 : mol_[static_cast<size_t>(k)];
    }
    // The amounts, in the order of the species (the vessel's first).
    const double* amounts() const { return mol_.data(); }

    // Settles the plan's equations over the phases v (settle_equilibria),
    // starting where `work` last settled when that is nearer. False when it
    // did not converge within its bounds: the species' amounts are then no
    // equilibrium, and may not even keep the totals the equations conserve.
    bool settle(const std::shared_ptr<const SettledPlan>& plan, const Phases& v, SettledWork& work)
    {
        return settle_equilibria(std::shared_ptr<const std::vector<Equation>>(plan, &plan->equations), phase_, v,
                                 mol_, work.eq);
    }

private:
    std::vector<std::string_view> names_;
    std::vector<double> mol_;
    std::vector<YpPhase> phase_;
};

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether amount b is amount a but for what an indicator could not show:
// a billionth of it, or a trace far below the water's own ions.
bool close_to(double a, double b, double share = 1e-9)
{
    return same_bits(a, b) || std::fabs(a - b) <= share * std::fabs(a) + 1e-18;
}

// The share by which the water or a phase's volume may change before the
// ions are settled again: it moves every concentration, and the pH, by
// about as much, far below a shade of an indicator. (A run changes the
// water a little in every step: boiling, or any reaction that makes or
// takes water.)
constexpr double kSolventShare = 1e-5;

// Whether, in the same setting, the amounts the settling counts and the
// volumes are what it was worked out from.
bool same_amounts(const SettledIons& m, const RONGQI& o, const Phases& v)
{
    for (size_t k = 0; k < m.mol.size(); ++k) {
        const double share = static_cast<int>(k) == m.water ? kSolventShare : 1e-9;
        if (m.plan->moved[k] && !close_to(m.mol[k], o.yp_mol[k], share))
            return false;
    }
    return close_to(m.volumes.liquid, v.liquid, kSolventShare) && close_to(m.volumes.gas, v.gas, kSolventShare) &&
           close_to(m.volumes.solid, v.solid, kSolventShare);
}

// Adds equation f, of terms `terms`, to plan p over settling s, the
// species it names that s lacks to both.
void add_equation(Settling& s, SettledPlan& p, const FANGCHENGSHI& f, const EquationTerms& terms)
{
    Equation e;
    // By the step's passes: an equation they drive to its degree stands
    // there once it rests, also one that its mode runs one way too.
    e.one_way = !equation_passes(f).equilibrium();
    e.ionic = f.type == kTypeIonic;
    e.in_solution = in_solution(f);
    e.log_balance = e.one_way ? kOneWayLogBalance : std::log(f.balance);
    auto side = [&](const SideTerms& terms, ResolvedSide& out) {
        for (int j = 0; j < terms.n; ++j) {
            const lab::Term& t = terms.term[static_cast<size_t>(j)];
            if (!(t.coef > 0))
                continue;
            int k = s.find(t.name);
            if (k < 0) {
                p.added.push_back(t.name);
                p.added_phase.push_back(yp_phase(t.name));
                k = s.add_species(t.name, p.added_phase.back());
            }
            out.push_back({k, t.coef, yp_phase(t.name)});
        }
    };
    side(terms.reactants, e.reactants);
    side(terms.products, e.products);
    // An equilibrium of no degree (or of none that is a number) only runs
    // backwards, as far as its products go.
    if (!e.one_way && !(f.balance > 0)) {
        std::swap(e.reactants, e.products);
        e.one_way = true;
        e.log_balance = kOneWayLogBalance;
    }
    if (!std::isfinite(e.log_balance) && e.log_balance > 0) {
        e.one_way = true;
        e.log_balance = kOneWayLogBalance;
    }
    if (!std::isfinite(e.log_balance))
        return;
    if (!e.reactants.empty() || !e.products.empty())
        p.equations.push_back(std::move(e));
}

} // namespace

bool is_dissociation(const FANGCHENGSHI& f, const EquationTerms& terms)
{
    return f.type == kTypeIonic && terms.reactants.n == 1 && terms.reactants.term[0].coef > 0 &&
           terms.products.n > 0 && yp_phase(terms.reactants.term[0].name) == YpPhase::Dissolved;
}

bool takes_into_water(const EquationTerms& terms)
{
    // The one term of a side that is not water.
    auto only = [](const SideTerms& side, const Term*& term) {
        int n = 0;
        for (int j = 0; j < side.n; ++j) {
            const Term& t = side.term[static_cast<size_t>(j)];
            if (t.name == kWaterName)
                continue;
            term = &t;
            ++n;
        }
        return n == 1;
    };
    const Term* liquid = nullptr;
    const Term* dissolved = nullptr;
    return only(terms.reactants, liquid) && only(terms.products, dissolved) && liquid->coef > 0 &&
           liquid->coef == dissolved->coef && yp_phase(liquid->name) == YpPhase::Liquid &&
           dissolved->name == get_yp_formula(liquid->name) + kDissolved;
}

bool settles_ions(const FANGCHENGSHI& f, const EquationTerms& terms)
{
    const Passes p = equation_passes(f);
    return p.equilibrium() ? in_solution(f) : p.one_way && (is_dissociation(f, terms) || takes_into_water(terms));
}

namespace {

// The plan of object o's settling over s, which holds the vessel's
// species: of the equations a run applies to the vessel, those that settle
// ions (settles_ions), their condition tested as each step tests it. These
// are its listed equations; with the automatic search, what the step's
// search would list over the steps of a run (its passes repeated until one
// finds nothing, the 50 equations of a list counted); and, which no search
// lists, the library's hydrolysis. `checks` receives the conditions tested
// on the way that read what may change.
std::shared_ptr<const SettledPlan> make_plan(const Laboratory& lab, const LibIndex& idx, const RONGQI& o,
                                             const RqSimState& rs, const Phases& v, Settling& s,
                                             std::vector<PlanCheck>& checks)
{
    auto p = std::make_shared<SettledPlan>();
    checks.clear();
    for (int e = 0; e < static_cast<int>(rs.listed.size()); ++e) {
        const ListedEquation& l = rs.listed[static_cast<size_t>(e)];
        if (!l.settles)
            continue;
        const CondResult c = test_equation_condition(l.condition, o, false, v.liquid, idx.ion_carriers);
        if (const uint8_t reads = condition_reads(l.condition))
            checks.push_back({PlanCheck::Of::Listed, e, reads, c, {}});
        if (c == CondResult::Pass)
            add_equation(s, *p, o.fcs[static_cast<size_t>(e)], l.terms);
    }
    SearchFound found;
    while (search_pass(lab, idx, o, o.smart_fcs == 1, true, found) && !is_bad_number(found.fault)) {
    }
    for (const SearchFound::Check& c : found.checks)
        checks.push_back({PlanCheck::Of::Search, c.equation, c.reads, c.result, {}});
    for (const int f : found.equations) {
        if (!idx.settles[static_cast<size_t>(f)])
            continue;
        // Listed, it is applied as a step applies it.
        const FANGCHENGSHI& e = lab.lib.allfcs[f];
        PlanCheck check{PlanCheck::Of::Applied, f, 0, CondResult::Pass, parse_equation_condition(e)};
        check.result = test_equation_condition(check.applied, o, false, v.liquid, idx.ion_carriers);
        check.reads = condition_reads(check.applied);
        if (check.result == CondResult::Pass)
            add_equation(s, *p, e, idx.terms[static_cast<size_t>(f)]);
        if (check.reads)
            checks.push_back(std::move(check));
    }
    const size_t vessel = static_cast<size_t>(species_count(o));
    p->moved.assign(vessel, 0);
    auto mark = [&](int k) {
        if (k >= 0 && static_cast<size_t>(k) < vessel)
            p->moved[static_cast<size_t>(k)] = 1;
    };
    for (const Equation& e : p->equations) {
        for (const SideEntry& t : e.reactants)
            mark(t.pos);
        for (const SideEntry& t : e.products)
            mark(t.pos);
    }
    mark(s.find(kHydrogenIonName));
    // And the liquid acids, whose hydrogen ions count with the settled ones.
    for (size_t k = 0; k < vessel; ++k)
        if (is_liquid_acid(idx, species_slot(lab, o, static_cast<int>(k)).yp))
            mark(static_cast<int>(k));
    return p;
}

// Whether each of the checks that reads what `changed` names (kReadsAmounts
// ...) gives what it gave.
bool checks_hold(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, const RqSimState& rs,
                 const Phases& v, const std::vector<PlanCheck>& checks, uint8_t changed)
{
    for (const PlanCheck& c : checks) {
        if (!(c.reads & changed))
            continue;
        CondResult now = CondResult::Pass;
        switch (c.of) {
        case PlanCheck::Of::Listed:
            now = test_equation_condition(rs.listed[static_cast<size_t>(c.equation)].condition, o, false, v.liquid,
                                          idx.ion_carriers);
            break;
        case PlanCheck::Of::Search:
            now = test_library_condition(lab, idx, o, c.equation);
            break;
        case PlanCheck::Of::Applied: {
            now = test_equation_condition(c.applied, o, false, v.liquid, idx.ion_carriers);
            break;
        }
        }
        if (now != c.result)
            return false;
    }
    return true;
}

} // namespace

bool settled_hydrogen_ions(const Laboratory& lab, const RONGQI& o, double& mol)
{
    // What the settling reads of the vessel: its layout (the equations the
    // steps apply), its species and the library's index, each as they are.
    RqSimState& rs = rq_layout(lab, o);
    const LabSimState& st = lab_sim_state(lab);
    const LibIndex& idx = lib_index(lab);
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    const Phases v = phase_totals(slots, n, o);
    SettledIons& m = rs.settled;
    if (!m.work)
        m.work = std::make_shared<SettledWork>();
    SettledWork& w = *m.work;
    // The plan holds while the layout does and each condition it was found
    // under gives the same as then.
    const size_t count = static_cast<size_t>(n);
    bool plan_holds = m.fresh && m.plan;
    if (plan_holds) {
        uint8_t changed = 0;
        if (m.heated != o.heated)
            changed |= kReadsHeating;
        if (!same_bits(m.wendu, o.wendu))
            changed |= kReadsTemperature;
        if (m.tested_mol.size() != count || !std::equal(m.tested_mol.begin(), m.tested_mol.end(), o.yp_mol.begin(),
                                                         [](double a, double b) { return same_bits(a, b); }))
            changed |= kReadsAmounts;
        if (changed) {
            plan_holds = checks_hold(lab, idx, o, rs, v, w.checks, changed);
            if (plan_holds) {
                m.heated = o.heated;
                m.wendu = o.wendu;
                m.tested_mol.assign(o.yp_mol.begin(), o.yp_mol.begin() + n);
            }
        }
    }
    // What it settled to holds while, besides, nothing it counts has changed
    // by more than an indicator could show; after a settling that did not
    // converge, until the next step.
    auto result_holds = [&] {
        return m.mol.size() == count && same_amounts(m, o, v) && !(m.failed && m.failed_step != st.step_number);
    };
    if (plan_holds && result_holds()) {
        mol = m.h_mol;
        return m.found;
    }
    Settling s(o, slots, n);
    std::shared_ptr<const SettledPlan> plan;
    if (plan_holds) {
        plan = m.plan;
        for (size_t k = 0; k < plan->added.size(); ++k)
            s.add_species(plan->added[k], plan->added_phase[k]);
    } else {
        std::vector<PlanCheck> checks;
        plan = make_plan(lab, idx, o, rs, v, s, checks);
        w.checks = std::move(checks);
        m.fresh = true;
        m.heated = o.heated;
        m.wendu = o.wendu;
        m.tested_mol.assign(o.yp_mol.begin(), o.yp_mol.begin() + n);
        // The same equations as before keep their make-up, where the last
        // settling ended, and what it settled to while nothing it counts
        // has changed.
        if (m.plan && *plan == *m.plan) {
            plan = m.plan;
            if (result_holds()) {
                mol = m.h_mol;
                return m.found;
            }
        }
    }
    if (plan != m.plan)
        w.eq.last_log.clear();
    const bool applies = !plan->equations.empty();
    const bool settled = !applies || s.settle(plan, v, w);
    if (!settled)
        ++lab_sim_state(lab).stats.unsettled;
    m.plan = std::move(plan);
    m.mol.assign(o.yp_mol.begin(), o.yp_mol.begin() + n);
    m.water = -1;
    for (int k = 0; k < n && m.water < 0; ++k)
        if (o.yp_name[static_cast<size_t>(k)] == kWaterName)
            m.water = k;
    m.volumes = v;
    // One that did not settle shows nothing of itself: the amounts as they
    // stand decide until the next step tries again.
    m.failed = !settled;
    m.failed_step = st.step_number;
    m.found = applies && settled;
    m.h_mol = m.found ? s.mol(kHydrogenIonName) + liquid_acid_hydrogen(idx, slots, n, s.amounts()) : 0.0;
    ++m.solved;
    mol = m.h_mol;
    return m.found;
}

bool gives_indicator(std::string_view name, double before, double after)
{
    return !(before > kTrace) && after > kTrace && is_indicator(name);
}

bool indicator_turns_ions_on(RONGQI& r, std::string_view name, double before, double after)
{
    if (r.lizi_fcs == 1 || !gives_indicator(name, before, after))
        return false;
    r.lizi_fcs = 1;
    changed_setting(r);
    return true;
}

bool indicator_turns_ions_on(RONGQI& r)
{
    bool turned = false;
    for (int k = 0; k < species_count(r); ++k) {
        const size_t kk = static_cast<size_t>(k);
        turned = indicator_turns_ions_on(r, r.yp_name[kk], 0.0, r.yp_mol[kk]) || turned;
    }
    return turned;
}

} // namespace tesmora::lab
