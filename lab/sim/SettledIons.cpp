#include "lab/sim/SettledIons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lab/sim/Amounts.h"
#include "lab/sim/Library.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMaxSweeps = 40;
constexpr int kBisections = 200; // the most steps one equation takes
// A step this small a share of the extent ends them.
constexpr double kLastStep = 1e-15;
// Less than this many mol counts as none of a species.
constexpr double kTrace = 1e-10;
// A reversible equation whose log quotient is this close to its degree's
// is settled: moving it would change no amount by a noticeable share.
constexpr double kSettledQuotient = 1e-12;

// The copy of the vessel's species that the equilibria settle on (their
// names those of the vessel, of the equations or of the plan below, which
// outlive it).
struct Species {
    std::string_view name;
    double mol = 0;
    YpPhase phase = YpPhase::Other;
};

// The ml of the liquid, gas and solid phases.
using Volumes = std::array<double, 3>;

void add_volume(Volumes& v, YpPhase ph, double ml)
{
    switch (ph) {
    case YpPhase::Liquid:
        v[0] += ml;
        break;
    case YpPhase::Gas:
        v[1] += ml;
        break;
    case YpPhase::Solid:
        v[2] += ml;
        break;
    default:
        break;
    }
}

} // namespace

// What the settling of a vessel takes besides the vessel's own species,
// worked out from its setting (SimCache.h): the species its equations add,
// with no amount, after the vessel's; the equations over both, in the
// order they were found; which of the vessel's species their amounts
// count (those an equation names, and the hydrogen ions); and whether a
// condition among them asked for an absence, so that the amounts decide
// which equations there are, or for heat or a temperature, so that these
// do.
struct SettledPlan {
    struct Term {
        int species = 0; // position among the settling's species
        double coef = 0;
    };
    struct Equilibrium {
        std::vector<Term> reactants, products;
        bool reversible = false;
        bool water = false; // the water ionisation
        double balance = 0;
    };
    std::vector<std::string> added;
    std::vector<YpPhase> added_phase;
    std::vector<Equilibrium> equations;
    std::vector<char> moved;
    bool absences = false;
    bool warmth = false;
};

namespace {

using Term = SettledPlan::Term;
using Equilibrium = SettledPlan::Equilibrium;

class Settling {
public:
    explicit Settling(const RONGQI& o)
    {
        // The volumes of the phases stay as they are: an ion adds none,
        // and what the water ionisation moves is far below a millilitre.
        for (int k = 0; k < species_count(o); ++k) {
            const size_t kk = static_cast<size_t>(k);
            species_.push_back({o.yp_name[kk], o.yp_mol[kk], yp_phase(o.yp_name[kk])});
            add_volume(volumes_, species_.back().phase, o.yp_ml[kk]);
        }
    }

    // A species an equation names that the vessel lacks, with no amount
    // (as a run completes the species of its equations before the first
    // step); its position.
    int add_species(std::string_view name, YpPhase phase)
    {
        species_.push_back({name, 0.0, phase});
        return static_cast<int>(species_.size()) - 1;
    }
    int find(std::string_view name) const
    {
        for (size_t k = 0; k < species_.size(); ++k)
            if (species_[k].name == name)
                return static_cast<int>(k);
        return -1;
    }
    bool holds(std::string_view name) const { return find(name) >= 0; }
    size_t size() const { return species_.size(); }
    std::string_view name(size_t k) const { return species_[k].name; }
    const Volumes& volumes() const { return volumes_; }

    void settle(const std::vector<Equilibrium>& equations)
    {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool moved = false;
            // The water ionisation last, as a run settles it, so that its
            // ions are the water's for what the other equations left.
            for (const bool water : {false, true})
                for (const Equilibrium& e : equations)
                    if (e.water == water)
                        moved = apply(e) || moved;
            if (!moved)
                break;
        }
    }

    double mol(std::string_view name) const
    {
        const int k = find(name);
        return k < 0 ? 0.0 : species_[static_cast<size_t>(k)].mol;
    }

private:
    // The volume a species' concentration is taken in, as the run takes it.
    double volume_of(YpPhase ph) const
    {
        switch (ph) {
        case YpPhase::Liquid:
        case YpPhase::Dissolved:
        case YpPhase::Ion:
            return volumes_[0];
        case YpPhase::Gas:
            return volumes_[1];
        case YpPhase::Solid:
            return volumes_[2];
        default:
            return 0;
        }
    }

    // The largest extent a side allows (the least amount over coefficient).
    double room(const std::vector<Term>& side) const
    {
        double m = kInf;
        for (const Term& t : side)
            m = std::min(m, std::max(0.0, species_[static_cast<size_t>(t.species)].mol) / t.coef);
        return m;
    }

    // log(products' quotient / reactants' quotient) after the extent x, and
    // in `slope` its derivative by x (each amount n moved by c x adds c^2 / n).
    // The quotient is multiplied out and takes one logarithm, unless it
    // leaves the range of the numbers: then the sum of the terms' logarithms.
    double log_quotient(const Equilibrium& e, double x, double* slope = nullptr) const
    {
        double q = 1, dq = 0;
        bool none = false; // some concentration is 0
        auto each = [&](auto&& use) {
            auto side = [&](const std::vector<Term>& terms, double sign) {
                for (const Term& t : terms) {
                    const Species& s = species_[static_cast<size_t>(t.species)];
                    const double v = volume_of(s.phase);
                    const double n = s.mol + sign * t.coef * x;
                    use(t, sign, v > 1e-10 && n > 0 ? n / v * 1000 : 0.0, n);
                }
            };
            side(e.products, 1);
            side(e.reactants, -1);
        };
        each([&](const Term& t, double sign, double c, double n) {
            none = none || !(c > 0);
            const double p = t.coef == 1 ? c : std::pow(c, t.coef);
            q = sign > 0 ? q * p : q / p;
            dq += t.coef * t.coef / n;
        });
        if (slope)
            *slope = dq;
        if (none || (q > 0 && std::isfinite(q)))
            return none ? log_terms(e, x) : std::log(q);
        return log_terms(e, x);
    }
    double log_terms(const Equilibrium& e, double x) const
    {
        double q = 0;
        auto side = [&](const std::vector<Term>& terms, double sign) {
            for (const Term& t : terms) {
                const Species& s = species_[static_cast<size_t>(t.species)];
                const double v = volume_of(s.phase);
                const double n = s.mol + sign * t.coef * x;
                const double c = v > 1e-10 && n > 0 ? n / v * 1000 : 0.0;
                q += (sign > 0 ? t.coef : -t.coef) * (c > 0 ? std::log(c) : -kInf);
            }
        };
        side(e.products, 1);
        side(e.reactants, -1);
        return q;
    }
    void move(const Equilibrium& e, double x)
    {
        for (const Term& t : e.reactants)
            species_[static_cast<size_t>(t.species)].mol -= t.coef * x;
        for (const Term& t : e.products)
            species_[static_cast<size_t>(t.species)].mol += t.coef * x;
    }

    // Moves the equation to its end (a one-way equation) or its equilibrium
    // degree (a reversible one); true when that changed an amount by more
    // than a trace of itself.
    bool apply(const Equilibrium& e)
    {
        double hi = room(e.reactants);
        double lo = e.reversible ? -room(e.products) : 0.0;
        if (!std::isfinite(hi) || !std::isfinite(lo) || !(hi > lo))
            return false;
        double x = hi;
        if (e.reversible) {
            const double target = e.balance > 0 && std::isfinite(e.balance) ? std::log(e.balance) : -kInf;
            // At its equilibrium already, to far less than a noticeable
            // change of any amount: nothing to move.
            if (std::fabs(log_quotient(e, 0) - target) < kSettledQuotient)
                return false;
            // The quotient grows with the extent: the root lies between the
            // side that runs out of reactants and the one that runs out of
            // products. Newton's steps from where the amounts stand on the
            // extent's place in that bracket, u = log((x - lo) / (hi - x)),
            // in which the log quotient runs nearly straight out to both
            // ends (halving what is left of the bracket where a step would
            // leave it), until a step no longer changes the extent.
            const double width = hi - lo;
            auto extent = [&](double u) {
                return u < 0 ? lo + width / (1 + std::exp(-u)) : hi - width / (1 + std::exp(u));
            };
            double u = lo < 0 && 0 < hi ? std::log(-lo / hi) : 0.0, below = -kInf, above = kInf;
            x = extent(u);
            for (int it = 0; it < kBisections; ++it) {
                double slope = 0;
                const double g = log_quotient(e, x, &slope) - target;
                if (std::isnan(g))
                    return false;
                if (g == 0)
                    break;
                (g < 0 ? below : above) = u;
                double next = u - g / (slope * (x - lo) * (hi - x) / width);
                if (!(next > below && next < above))
                    next = std::isfinite(below) && std::isfinite(above) ? below + (above - below) * 0.5
                                                                          : u + (g < 0 ? 1.0 : -1.0);
                if (!(next > below && next < above) || next == u)
                    break; // the bracket is down to neighbouring numbers
                const double to = extent(next);
                const bool done = std::fabs(to - x) <= kLastStep * std::fabs(to);
                u = next;
                x = to;
                if (done)
                    break;
            }
        }
        if (x == 0)
            return false;
        bool noticeable = false;
        auto check = [&](const std::vector<Term>& side) {
            for (const Term& t : side) {
                const double n = std::fabs(species_[static_cast<size_t>(t.species)].mol);
                if (std::fabs(t.coef * x) > 1e-9 * n)
                    noticeable = true;
            }
        };
        check(e.reactants);
        check(e.products);
        move(e, x);
        return noticeable;
    }

    std::vector<Species> species_;
    Volumes volumes_{};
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

// Whether the kept result was worked out for the library, options, species
// names and listed equations the vessel has now: the settling then takes
// the same equations, unless a condition among them asks for heat or a
// temperature that changed, or for an absence.
bool same_setting(const SettledIons& m, const Laboratory& lab, const RONGQI& o)
{
    if (!m.plan || !(m.stamp == lib_stamp(lab.lib)) || m.smart_fcs != o.smart_fcs || m.lizi_fcs != o.lizi_fcs)
        return false;
    const size_t n = static_cast<size_t>(species_count(o));
    if (m.names.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (m.names[k] != o.yp_name[k])
            return false;
    const size_t f = static_cast<size_t>(equation_count(o.fcs_count));
    if (m.listed.size() != f)
        return false;
    for (size_t e = 0; e < f; ++e)
        if (!(m.listed[e] == o.fcs[e]))
            return false;
    return true;
}

// Whether, in the same setting, the amounts the settling counts and the
// volumes are what it was worked out from.
bool same_amounts(const SettledIons& m, const RONGQI& o)
{
    Volumes volumes{};
    for (size_t k = 0; k < m.names.size(); ++k) {
        const double share = m.names[k] == kWaterName ? kSolventShare : 1e-9;
        if (m.plan->moved[k] && !close_to(m.mol[k], o.yp_mol[k], share))
            return false;
        add_volume(volumes, yp_phase(m.names[k]), o.yp_ml[k]);
    }
    for (size_t p = 0; p < volumes.size(); ++p)
        if (!close_to(m.volumes[p], volumes[p], kSolventShare))
            return false;
    return true;
}

bool all_held(const Settling& s, const std::array<std::string, kFcsSideMax>& names, int n)
{
    for (int j = 0; j < std::clamp(n, 0, kFcsSideMax); ++j)
        if (!s.holds(names[static_cast<size_t>(j)]))
            return false;
    return true;
}

// Adds equation f to plan p over settling s, the species it names that s
// lacks to both.
void add_equation(Settling& s, SettledPlan& p, const FANGCHENGSHI& f)
{
    Equilibrium e;
    e.reversible = f.mode != kModeOneWay;
    e.water = is_reversible_water_ionisation(f);
    e.balance = f.balance;
    auto side = [&](const auto& names, const auto& coefs, int n, std::vector<Term>& out) {
        for (int j = 0; j < std::clamp(n, 0, kFcsSideMax); ++j) {
            const size_t jj = static_cast<size_t>(j);
            if (coefs[jj] <= 0)
                continue;
            int k = s.find(names[jj]);
            if (k < 0) {
                p.added.push_back(names[jj]);
                p.added_phase.push_back(yp_phase(names[jj]));
                k = s.add_species(names[jj], p.added_phase.back());
            }
            out.push_back({k, static_cast<double>(coefs[jj])});
        }
    };
    side(f.fyw, f.fyw_xs, f.fyw_count, e.reactants);
    side(f.scw, f.scw_xs, f.scw_count, e.products);
    if (!e.reactants.empty() || !e.products.empty())
        p.equations.push_back(std::move(e));
}

} // namespace

bool is_dissociation(const FANGCHENGSHI& f)
{
    return f.type == kTypeIonic && f.fyw_count == 1 && f.fyw_xs[0] > 0 && f.scw_count > 0 &&
           yp_phase(f.fyw[0]) == YpPhase::Dissolved;
}

bool is_reversible_water_ionisation(const FANGCHENGSHI& f)
{
    return f.extra[2] == kWaterIonisationTag && f.mode != kModeOneWay;
}

bool is_solution_equilibrium(const FANGCHENGSHI& f)
{
    if (f.mode != kModeReversible)
        return false;
    auto in_solution = [](const auto& names, int n) {
        for (int j = 0; j < std::clamp(n, 0, kFcsSideMax); ++j) {
            const YpPhase ph = yp_phase(names[static_cast<size_t>(j)]);
            if (ph != YpPhase::Liquid && ph != YpPhase::Dissolved && ph != YpPhase::Ion)
                return false;
        }
        return true;
    };
    return in_solution(f.fyw, f.fyw_count) && in_solution(f.scw, f.scw_count);
}

bool is_hydrolysis(const FANGCHENGSHI& f)
{
    return f.extra[2] == kHydrolysisTag && f.mode == kModeReversible;
}

bool settles_ions(const FANGCHENGSHI& f)
{
    return is_dissociation(f) || is_reversible_water_ionisation(f) || is_solution_equilibrium(f);
}

SettlingIndex settling_index(const ChemLibrary& lib)
{
    SettlingIndex out;
    for (int k = 0; k < lib.allfcs_count(); ++k) {
        const FANGCHENGSHI& f = lib.allfcs[k];
        if (!settles_ions(f))
            continue;
        const int c = static_cast<int>(out.equations.size());
        out.equations.push_back(k);
        const bool reversible = f.mode == kModeReversible;
        auto note = [&](const std::string& name) {
            std::vector<int>& list = out.by_species[name];
            if (list.empty() || list.back() != c)
                list.push_back(c);
        };
        const int reactants = std::clamp(f.fyw_count, 0, kFcsSideMax), products = std::clamp(f.scw_count, 0, kFcsSideMax);
        for (int j = 0; j < reactants; ++j)
            note(f.fyw[static_cast<size_t>(j)]);
        if (reversible)
            for (int j = 0; j < products; ++j)
                note(f.scw[static_cast<size_t>(j)]);
        if (reactants == 0 || (reversible && products == 0))
            out.always.push_back(c);
    }
    return out;
}

namespace {

// The plan of object o's settling over s, which holds the vessel's
// species: the listed equations whose condition passes, as each step
// applies them; and the library's that the automatic search would list,
// and its hydrolysis, which no search lists: present in the vessel
// (through the species found so far), allowed by the ionic option, their
// condition met and not listed yet. These are found through the species
// the settling holds, by the library index's settling index when it is
// built (as it is while a run steps).
std::shared_ptr<const SettledPlan> make_plan(const Laboratory& lab, const RONGQI& o, Settling& s)
{
    auto p = std::make_shared<SettledPlan>();
    // A condition that asks for the absence of a species hangs on every
    // amount (holds_named), one that asks for heat or a temperature on
    // these.
    auto tested = [&](const FANGCHENGSHI& f) {
        auto has = [&](const char* word) { return f.condition.find(word) != std::string::npos; };
        p->absences = p->absences || has(kCondAbsent);
        p->warmth = p->warmth || has(kCondHeat) || has(kCondStrongHeat) || has(kCondHighTemp) || has(kCondIgnite) ||
                    has(kCondAbove) || has(kCondBelow);
    };
    // (Only equations that settle ions can be the library's own listed
    // already.)
    std::vector<const FANGCHENGSHI*> listed;
    for (int e = 0; e < equation_count(o.fcs_count); ++e) {
        const FANGCHENGSHI& f = o.fcs[static_cast<size_t>(e)];
        if (!settles_ions(f))
            continue;
        listed.push_back(&f);
        tested(f);
        if (test_condition_token(f.condition, o, false) == CondResult::Pass)
            add_equation(s, *p, f);
    }
    const ChemLibrary& lib = lab.lib;
    const LibIndex* idx = built_lib_index(lab);
    SettlingIndex own;
    if (!idx)
        own = settling_index(lib);
    const SettlingIndex& si = idx ? idx->settling : own;
    // The equations that name a species the settling holds, in the
    // library's order, as a scan of the whole library would meet them.
    std::vector<char> taken(si.equations.size(), 0), named(si.equations.size(), 0);
    auto name = [&](std::string_view species) {
        if (const auto it = si.by_species.find(species); it != si.by_species.end())
            for (const int c : it->second)
                named[static_cast<size_t>(c)] = 1;
    };
    for (const int c : si.always)
        named[static_cast<size_t>(c)] = 1;
    for (size_t n = 0; n < s.size(); ++n)
        name(s.name(n));
    for (bool found = true; found;) {
        found = false;
        for (size_t cc = 0; cc < named.size(); ++cc) {
            if (!named[cc] || taken[cc])
                continue;
            const int k = si.equations[cc];
            const FANGCHENGSHI& f = lib.allfcs[k];
            if ((o.smart_fcs != 1 && !is_hydrolysis(f)) || (o.lizi_fcs == 0 && f.type == kTypeIonic))
                continue;
            const bool present = all_held(s, f.fyw, f.fyw_count) ||
                                 (f.mode == kModeReversible && all_held(s, f.scw, f.scw_count));
            if (!present)
                continue;
            tested(f);
            const CondResult cond = idx ? test_search_condition(idx->conditions[static_cast<size_t>(k)], o, 0.0)
                                        : test_search_condition(f.condition, o);
            if (cond != CondResult::Pass)
                continue;
            bool listed_already = false;
            for (size_t e = 0; e < listed.size() && !listed_already; ++e)
                listed_already = same_fcs(*listed[e], f) == 1;
            taken[cc] = 1;
            if (listed_already)
                continue;
            const size_t held = s.size();
            add_equation(s, *p, f);
            for (size_t n = held; n < s.size(); ++n)
                name(s.name(n));
            found = true;
        }
    }
    const size_t vessel = static_cast<size_t>(species_count(o));
    p->moved.assign(vessel, p->absences ? 1 : 0);
    auto mark = [&](int k) {
        if (k >= 0 && static_cast<size_t>(k) < vessel)
            p->moved[static_cast<size_t>(k)] = 1;
    };
    for (const Equilibrium& e : p->equations) {
        for (const Term& t : e.reactants)
            mark(t.species);
        for (const Term& t : e.products)
            mark(t.species);
    }
    mark(s.find(kHydrogenIonName));
    return p;
}

} // namespace

bool settled_hydrogen_ions(const Laboratory& lab, const RONGQI& o, double& mol)
{
    SettledIons& m = rq_sim_state(o).settled;
    const bool setting = same_setting(m, lab, o);
    const bool warmth = m.heated == o.heated && same_bits(m.wendu, o.wendu);
    if (setting && warmth && same_amounts(m, o)) {
        mol = m.h_mol;
        return m.found;
    }
    Settling s(o);
    std::shared_ptr<const SettledPlan> plan;
    if (setting && !m.plan->absences && (warmth || !m.plan->warmth)) {
        // Only the amounts or a temperature that no condition asks for
        // changed: the same equations.
        plan = m.plan;
        for (size_t k = 0; k < plan->added.size(); ++k)
            s.add_species(plan->added[k], plan->added_phase[k]);
    } else {
        plan = make_plan(lab, o, s);
    }
    const bool found = !plan->equations.empty();
    if (found)
        s.settle(plan->equations);
    const double h = found ? s.mol(kHydrogenIonName) : 0.0;
    const size_t n = static_cast<size_t>(species_count(o));
    if (!setting) {
        m.stamp = lib_stamp(lab.lib);
        m.smart_fcs = o.smart_fcs;
        m.lizi_fcs = o.lizi_fcs;
        m.names.assign(o.yp_name.begin(), o.yp_name.begin() + static_cast<std::ptrdiff_t>(n));
        const size_t f = static_cast<size_t>(equation_count(o.fcs_count));
        m.listed.assign(o.fcs.begin(), o.fcs.begin() + static_cast<std::ptrdiff_t>(f));
    }
    m.heated = o.heated;
    m.wendu = o.wendu;
    m.plan = std::move(plan);
    m.mol.assign(o.yp_mol.begin(), o.yp_mol.begin() + static_cast<std::ptrdiff_t>(n));
    m.volumes = s.volumes();
    m.found = found;
    m.h_mol = h;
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
