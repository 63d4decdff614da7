// How far equations move the species they name: their sides as positions
// among some list of amounts; the one rule by which a one-way equation
// runs, which the reaction step (over an object's amounts, a step's extent
// at a time) and the settling of an indicator's ions (over a copy of them,
// as far as its reactants go) share; and the solver that brings equilibria
// together to their degrees, which the settling uses and which is tested
// alone.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/Records.h"

namespace tesmora::lab {

// One term of a side that takes part (coefficient above 0): its position
// among the amounts, its coefficient and its state; and, where the
// reaction step reads it, the gas it is or holds in the water (the
// library position of the gas's "(气体)" form, or -1) with the mol of that
// gas a mol of it holds there (1 for the dissolved form, as much as a
// hydrated form holds, 0 for the gas itself). (Laid out in 24 bytes: the
// step walks many sides.)
struct SideEntry {
    SideEntry() = default;
    SideEntry(int pos_, double coef_, YpPhase phase_, int gas_ = -1, float held_ = 0)
        : pos(pos_), held(held_), coef(coef_), phase(phase_), gas(gas_)
    {
    }
    int pos = 0;
    float held = 0;
    double coef = 0;
    YpPhase phase = YpPhase::Other;
    int gas = -1;
    bool operator==(const SideEntry&) const = default;
};
static_assert(sizeof(SideEntry) <= 24);

// A side's terms that take part, at most kFcsSideMax.
struct ResolvedSide {
    int n = 0;
    std::array<SideEntry, kFcsSideMax> entry{};

    const SideEntry* begin() const { return entry.data(); }
    const SideEntry* end() const { return entry.data() + n; }
    bool empty() const { return n == 0; }
    void push_back(const SideEntry& e) { entry[static_cast<size_t>(n++)] = e; }
    bool operator==(const ResolvedSide& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }
};

// Smallest amount / coefficient over a side of the amounts `at` (at(pos)
// the amount at a position); +inf for a side without terms.
template <class At>
double least_ratio(const ResolvedSide& s, const At& at)
{
    double m = std::numeric_limits<double>::infinity();
    for (const SideEntry& t : s)
        m = std::min(m, at(t.pos) / t.coef);
    return m;
}

// The extent by which a one-way equation of reactants `r` runs in a step
// of extent xi (mol per unit of coefficient; infinite: as far as its
// reactants go): xi when every reactant holds its coefficient times xi,
// else the least amount / coefficient, so that the limiting reactant is
// used up. 0 where that is not above 0 (a reactant none or less is left
// of) or is no finite number: then it does not run.
template <class At>
double one_way_extent(const ResolvedSide& r, double xi, const At& at)
{
    bool enough = true;
    for (const SideEntry& t : r)
        enough = enough && !(at(t.pos) < t.coef * xi);
    const double ext = enough ? xi : least_ratio(r, at);
    return ext > 0 && std::isfinite(ext) ? ext : 0.0;
}

// Runs a one-way equation of reactants `r` and products `p` over the
// amounts `at` (at(pos) a reference to the amount at a position) by
// one_way_extent: each reactant loses its coefficient times the extent
// (then taken(entry, d) with what it lost), and after them each product
// gains as much (then formed(entry, d)). The extent it ran, 0 for none.
template <class At, class Taken, class Formed>
double run_one_way(const ResolvedSide& r, const ResolvedSide& p, double xi, const At& at, Taken&& taken,
                   Formed&& formed)
{
    const double ext = one_way_extent(r, xi, at);
    if (!(ext > 0))
        return 0;
    for (const SideEntry& t : r) {
        const double d = t.coef * ext;
        at(t.pos) -= d;
        taken(t, d);
    }
    for (const SideEntry& t : p) {
        const double d = t.coef * ext;
        at(t.pos) += d;
        formed(t, d);
    }
    return ext;
}

// An equation among the species of an equilibrium (positions among their
// amounts): at its degree, of natural logarithm `log_balance`, once
// settled; a one-way one first runs as far as its reactants go. Only those
// in solution settle.
struct EquilibriumEquation {
    ResolvedSide reactants, products;
    double log_balance = 0;
    bool one_way = false;
    bool ionic = false;
    bool in_solution = true; // every species it names is in solution
    bool operator==(const EquilibriumEquation&) const = default;
};
using EquationsPtr = std::shared_ptr<const std::vector<EquilibriumEquation>>;

// The equilibrium that settle_equilibria solves, as the make-up below,
// and the amounts it last settled to.
//
// The equations in solution settle together. Their species are written in
// some of them, the components (those a vessel holds most of): each other
// species is formed from the components by the equations, so that at
// equilibrium
//     ln n_s = sum over the components c of a[s][c] ln n_c + b_s,
// and the amounts the equations move leave each component's total T_c =
// sum over s of a[s][c] n_s as it was. The logarithms x of the components'
// amounts at equilibrium are the one point where the convex function
//     phi(x) = sum over s of n_s(x) - sum over c of T_c x_c
// is least (its gradient is what each total misses by); Newton's steps,
// halved while they do not lower phi and followed out while it falls on,
// find it from any start (with the species that hold most at the point
// reached taken as the components again where the first ones became
// traces). An equation that follows from the others (hydrolysis beside a
// weak acid's dissociation and the water's) adds nothing and is left out.
struct EquilibriumWork {
    // What the make-up was worked out for: the equations, and which of the
    // species can be there at all.
    EquationsPtr of;
    std::vector<char> present;
    // The make-up: the species that take part (positions among
    // the amounts), the equations that settle them (positions among the
    // equations),
    // their components and the rest, a per species row of m, and per other
    // species how b follows from the equations' constants.
    std::vector<int> species;
    std::vector<int> equations;
    std::vector<char> component;
    std::vector<double> nu; // species x equations: coefficient, products +
    int m = 0, r = 0;
    std::vector<double> a;     // species x m
    std::vector<double> b_map; // species x r (0 for a component)
    std::vector<int> component_species; // per component, its row in `species`
    // The components were chosen at a point a settling reached, not by the
    // amounts as they stood.
    bool rebased = false;
    // ln mol of each of the species at the last equilibrium (NaN
    // where none); the next settling may start there.
    std::vector<double> last_log;
    // What a settling works with, kept so that the next one needs no new
    // memory.
    struct Scratch {
        std::vector<char> present, in_water;
        std::vector<double> kappa, b, total, logs, amounts, kept_logs, kept_amounts;
        std::vector<double> x, warm, grad, hess, step, scale, along, weight, start;
    } scratch;
};

// Settles `equations` over the amounts `mol` of species of phases `phase`
// in a vessel of phases `v`: the one-way ones first, each as far as its
// reactants go (run_one_way), then the equilibria in solution together, to
// their degrees over concentrations (quotient_term), the totals they
// conserve kept. Starts where `work` last settled the same equations, else
// from the amounts as they stand, and where that does not converge from
// each end of the equilibria's reach (each run as far as it goes forwards,
// or backwards): every start is bounded. False when none converged: the
// amounts are then no equilibrium and may miss what the equations
// conserve. `work` keeps the make-up and where it ended for the next time.
bool settle_equilibria(const EquationsPtr& equations, const std::vector<YpPhase>& phase, const Phases& v,
                       std::vector<double>& mol, EquilibriumWork& work);

} // namespace tesmora::lab
