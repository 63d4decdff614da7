#include "lab/sim/SettledIons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
constexpr int kBisections = 200;
// Less than this many mol counts as none of a species.
constexpr double kTrace = 1e-10;

// The copy of the vessel's species that the equilibria settle on.
struct Species {
    std::string name;
    double mol = 0;
    YpPhase phase = YpPhase::Other;
};

struct Term {
    int species = 0;
    double coef = 0;
};

struct Equilibrium {
    std::vector<Term> reactants, products;
    bool reversible = false;
    bool water = false; // the water ionisation
    double balance = 0;
};

class Settling {
public:
    explicit Settling(const RONGQI& o)
    {
        for (int k = 0; k < species_count(o); ++k) {
            const size_t kk = static_cast<size_t>(k);
            species_.push_back({o.yp_name[kk], o.yp_mol[kk], yp_phase(o.yp_name[kk])});
            // The volumes of the phases stay as they are: an ion adds none,
            // and what the water ionisation moves is far below a millilitre.
            switch (species_.back().phase) {
            case YpPhase::Liquid:
                liquid_ml_ += o.yp_ml[kk];
                break;
            case YpPhase::Gas:
                gas_ml_ += o.yp_ml[kk];
                break;
            case YpPhase::Solid:
                solid_ml_ += o.yp_ml[kk];
                break;
            default:
                break;
            }
        }
    }

    bool holds(const std::string& name) const { return find(name) >= 0; }

    // The equation, its missing species added with no amount (as a run
    // completes the species of its equations before the first step).
    void add(const FANGCHENGSHI& f)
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
                out.push_back({species_index(names[jj]), static_cast<double>(coefs[jj])});
            }
        };
        side(f.fyw, f.fyw_xs, f.fyw_count, e.reactants);
        side(f.scw, f.scw_xs, f.scw_count, e.products);
        if (!e.reactants.empty() || !e.products.empty())
            equations_.push_back(std::move(e));
    }

    bool empty() const { return equations_.empty(); }

    void settle()
    {
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool moved = false;
            // The water ionisation last, as a run settles it, so that its
            // ions are the water's for what the other equations left.
            for (const bool water : {false, true})
                for (const Equilibrium& e : equations_)
                    if (e.water == water)
                        moved = apply(e) || moved;
            if (!moved)
                break;
        }
    }

    double mol(const std::string& name) const
    {
        const int k = find(name);
        return k < 0 ? 0.0 : species_[static_cast<size_t>(k)].mol;
    }

private:
    int find(const std::string& name) const
    {
        for (size_t k = 0; k < species_.size(); ++k)
            if (species_[k].name == name)
                return static_cast<int>(k);
        return -1;
    }
    int species_index(const std::string& name)
    {
        const int k = find(name);
        if (k >= 0)
            return k;
        species_.push_back({name, 0.0, yp_phase(name)});
        return static_cast<int>(species_.size()) - 1;
    }

    // The volume a species' concentration is taken in, as the run takes it.
    double volume_of(YpPhase ph) const
    {
        switch (ph) {
        case YpPhase::Liquid:
        case YpPhase::Dissolved:
        case YpPhase::Ion:
            return liquid_ml_;
        case YpPhase::Gas:
            return gas_ml_;
        case YpPhase::Solid:
            return solid_ml_;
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

    // log(products' quotient / reactants' quotient) after the extent x.
    double log_quotient(const Equilibrium& e, double x) const
    {
        double q = 0;
        auto add = [&](const std::vector<Term>& side, double sign) {
            for (const Term& t : side) {
                const Species& s = species_[static_cast<size_t>(t.species)];
                const double v = volume_of(s.phase);
                const double n = s.mol + sign * t.coef * x;
                const double c = v > 1e-10 && n > 0 ? n / v * 1000 : 0.0;
                q += (sign > 0 ? t.coef : -t.coef) * (c > 0 ? std::log(c) : -kInf);
            }
        };
        add(e.products, 1);
        add(e.reactants, -1);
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
            // The quotient grows with the extent: the root lies between the
            // side that runs out of reactants and the one that runs out of
            // products.
            for (int it = 0; it < kBisections; ++it) {
                const double mid = lo + (hi - lo) * 0.5;
                if (!(mid > lo && mid < hi))
                    break;
                const double g = log_quotient(e, mid) - target;
                if (std::isnan(g))
                    return false;
                if (g < 0)
                    lo = mid;
                else
                    hi = mid;
            }
            x = lo + (hi - lo) * 0.5;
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
    std::vector<Equilibrium> equations_;
    double liquid_ml_ = 0, gas_ml_ = 0, solid_ml_ = 0;
};

bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the kept result was worked out from what the vessel and the
// library hold now.
bool still_settled(const SettledIons& m, const Laboratory& lab, const RONGQI& o)
{
    if (!m.valid || !(m.stamp == lib_stamp(lab.lib)) || m.smart_fcs != o.smart_fcs || m.lizi_fcs != o.lizi_fcs ||
        m.heated != o.heated || !same_bits(m.wendu, o.wendu))
        return false;
    const size_t n = static_cast<size_t>(species_count(o));
    if (m.names.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k)
        if (m.names[k] != o.yp_name[k] || !same_bits(m.mol[k], o.yp_mol[k]) || !same_bits(m.ml[k], o.yp_ml[k]))
            return false;
    const size_t f = static_cast<size_t>(equation_count(o.fcs_count));
    if (m.listed.size() != f)
        return false;
    for (size_t e = 0; e < f; ++e)
        if (!(m.listed[e] == o.fcs[e]))
            return false;
    return true;
}

void keep_settled(SettledIons& m, const Laboratory& lab, const RONGQI& o, bool found, double h_mol)
{
    m.valid = true;
    m.stamp = lib_stamp(lab.lib);
    m.smart_fcs = o.smart_fcs;
    m.lizi_fcs = o.lizi_fcs;
    m.heated = o.heated;
    m.wendu = o.wendu;
    const size_t n = static_cast<size_t>(species_count(o));
    m.names.assign(o.yp_name.begin(), o.yp_name.begin() + static_cast<std::ptrdiff_t>(n));
    m.mol.assign(o.yp_mol.begin(), o.yp_mol.begin() + static_cast<std::ptrdiff_t>(n));
    m.ml.assign(o.yp_ml.begin(), o.yp_ml.begin() + static_cast<std::ptrdiff_t>(n));
    const size_t f = static_cast<size_t>(equation_count(o.fcs_count));
    m.listed.assign(o.fcs.begin(), o.fcs.begin() + static_cast<std::ptrdiff_t>(f));
    m.found = found;
    m.h_mol = h_mol;
    ++m.solved;
}

bool takes_part(const FANGCHENGSHI& f)
{
    return is_dissociation(f) || is_reversible_water_ionisation(f) || is_solution_equilibrium(f);
}

bool all_held(const Settling& s, const std::array<std::string, kFcsSideMax>& names, int n)
{
    for (int j = 0; j < std::clamp(n, 0, kFcsSideMax); ++j)
        if (!s.holds(names[static_cast<size_t>(j)]))
            return false;
    return true;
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

namespace {

// The settling itself; false when no equilibrium applies.
bool settle_hydrogen_ions(const Laboratory& lab, const RONGQI& o, double& mol)
{
    Settling s(o);
    // The listed equations whose condition passes, as each step applies them.
    const int listed = equation_count(o.fcs_count);
    for (int e = 0; e < listed; ++e) {
        const FANGCHENGSHI& f = o.fcs[static_cast<size_t>(e)];
        if (takes_part(f) && test_condition_token(f.condition, o, false) == CondResult::Pass)
            s.add(f);
    }
    // The library's that the automatic search would list, and its
    // hydrolysis, which no search lists: present in the vessel (through the
    // species found so far), allowed by the ionic option, their condition
    // met and not listed yet.
    {
        const ChemLibrary& lib = lab.lib;
        std::vector<char> taken(static_cast<size_t>(lib.allfcs_count()), 0);
        for (bool found = true; found;) {
            found = false;
            for (int k = 0; k < lib.allfcs_count(); ++k) {
                const FANGCHENGSHI& f = lib.allfcs[k];
                if (taken[static_cast<size_t>(k)] || !takes_part(f) || (o.smart_fcs != 1 && !is_hydrolysis(f)))
                    continue;
                if (o.lizi_fcs == 0 && f.type == kTypeIonic)
                    continue;
                const bool present = all_held(s, f.fyw, f.fyw_count) ||
                                     (f.mode == kModeReversible && all_held(s, f.scw, f.scw_count));
                if (!present || test_search_condition(f.condition, o) != CondResult::Pass)
                    continue;
                bool listed_already = false;
                for (int e = 0; e < listed && !listed_already; ++e)
                    listed_already = same_fcs(o.fcs[static_cast<size_t>(e)], f) == 1;
                taken[static_cast<size_t>(k)] = 1;
                if (listed_already)
                    continue;
                s.add(f);
                found = true;
            }
        }
    }
    if (s.empty())
        return false;
    s.settle();
    mol = s.mol(kHydrogenIonName);
    return true;
}

} // namespace

bool settled_hydrogen_ions(const Laboratory& lab, const RONGQI& o, double& mol)
{
    SettledIons& m = rq_sim_state(o).settled;
    if (!still_settled(m, lab, o)) {
        double h = 0;
        const bool found = settle_hydrogen_ions(lab, o, h);
        keep_settled(m, lab, o, found, h);
    }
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
