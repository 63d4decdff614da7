// How far an equation moves the species it names: its sides as positions
// among some list of amounts, and the one rule by which a one-way equation
// runs, which the reaction step (over an object's amounts, a step's extent
// at a time) and the settling of an indicator's ions (over a copy of them,
// as far as its reactants go) share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/Records.h"

namespace tesmora::lab {

// One term of a side that takes part (coefficient above 0): its position
// among the amounts, its coefficient and its state.
struct SideEntry {
    int pos = 0;
    double coef = 0;
    YpPhase phase = YpPhase::Other;
    bool operator==(const SideEntry&) const = default;
};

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

} // namespace tesmora::lab
