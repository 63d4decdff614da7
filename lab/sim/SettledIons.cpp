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

// The settling's bounds: at most this many Newton steps, each halved at
// most this many times, none moving a logarithm of an amount by more than
// kLongestStep. A settling that starts from where the last one ended takes
// a few steps, and is given up after kMostWarmSteps for a start from the
// amounts as they stand, each equation first brought to its own degree
// (kWarmUpSweeps sweeps of one after another, kMostBisections steps each),
// from which some tens of steps settle them together.
constexpr int kMostSteps = 200;
constexpr int kMostWarmSteps = 40;
constexpr int kMostHalvings = 60;
constexpr double kLongestStep = 8;
constexpr int kWarmUpSweeps = 8;
constexpr int kMostBisections = 100;
// Settled: every balance holds to this share of what its species hold; and
// where the rounding of the numbers stops the steps first, to this one.
constexpr double kBalanced = 1e-12;
constexpr double kRoundedBalance = 1e-9;

} // namespace

// What the settling of a vessel takes besides the vessel's own species,
// worked out from its setting (SimCache.h): the species its equations add,
// with no amount, after the vessel's; the equations over both, in the order
// they were found; which of the vessel's species their amounts count (those
// an equation names, and the hydrogen ions); and whether a condition among
// them reads the amounts (an absence, a concentration), so that the amounts
// decide which equations there are, or the heating or the temperature, so
// that these do.
struct SettledPlan {
    struct Term {
        int species = 0; // position among the settling's species
        double coef = 0;
    };
    struct Equation {
        std::vector<Term> reactants, products;
        double log_balance = 0; // of its equilibrium degree; a one-way equation's kOneWayLogBalance
        bool one_way = false;
        bool ionic = false;
        bool in_solution = true; // each of its species is "(液体)", "(溶解)" or "(离子)"
    };
    std::vector<std::string> added;
    std::vector<YpPhase> added_phase;
    std::vector<Equation> equations;
    std::vector<char> moved;
    bool amounts = false;
    bool warmth = false;
};

// The equilibrium that a settling solves, as the make-up below, and the
// amounts it last settled to.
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
// halved while they do not lower phi, find it from any start. An equation
// that follows from the others (hydrolysis beside a weak acid's
// dissociation and the water's) adds nothing and is left out.
struct SettledWork {
    // What the make-up was worked out for: the plan, and which of the
    // settling's species can be there at all.
    std::shared_ptr<const SettledPlan> plan;
    std::vector<char> present;
    // The make-up: the species that take part (positions among the
    // settling's), the equations that settle them (positions in the plan),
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
    // ln mol of each of the settling's species at the last equilibrium (NaN
    // where none); the next settling may start there.
    std::vector<double> last_log;
    // What a settling works with, kept so that the next one needs no new
    // memory.
    struct Scratch {
        std::vector<char> present, in_water;
        std::vector<double> kappa, b, total, logs, amounts, kept_logs, kept_amounts;
        std::vector<double> x, warm, grad, hess, step, trial, scale;
    } scratch;
};

namespace {

using Term = SettledPlan::Term;
using Equation = SettledPlan::Equation;

// The copy of the vessel's species that the equilibria settle on (their
// names those of the vessel, of the equations or of the plan, which outlive
// it).
struct Species {
    std::string_view name;
    double mol = 0;
    YpPhase phase = YpPhase::Other;
};

class Settling {
public:
    Settling(const Laboratory& lab, const RONGQI& o)
    {
        SpeciesInfos slots;
        const int n = species_infos(lab, o, slots);
        for (int k = 0; k < n; ++k) {
            const size_t kk = static_cast<size_t>(k);
            species_.push_back({o.yp_name[kk], o.yp_mol[kk], slots[kk].phase});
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
    double mol(std::string_view name) const
    {
        const int k = find(name);
        return k < 0 ? 0.0 : species_[static_cast<size_t>(k)].mol;
    }

    // Settles the plan's equations over the phases v, starting where `work`
    // last settled when that is nearer.
    // False when it did not converge within its bounds (which it always
    // does: the tests count the settlings that did not).
    bool settle(const std::shared_ptr<const SettledPlan>& plan, const Phases& v, SettledWork& work);

private:
    // The one-way equations first, each as far as its reactants go, as a
    // run's first pass takes them: they are over once they have run, and
    // the equilibria start from what they leave.
    void run_one_way(const SettledPlan& plan)
    {
        for (const Equation& e : plan.equations) {
            if (!e.one_way)
                continue;
            double x = std::numeric_limits<double>::infinity();
            for (const Term& t : e.reactants)
                x = std::min(x, std::max(0.0, species_[static_cast<size_t>(t.species)].mol) / t.coef);
            if (!(x > 0) || !std::isfinite(x))
                continue;
            for (const Term& t : e.reactants)
                species_[static_cast<size_t>(t.species)].mol -= t.coef * x;
            for (const Term& t : e.products)
                species_[static_cast<size_t>(t.species)].mol += t.coef * x;
        }
    }
    void make_up(const std::shared_ptr<const SettledPlan>& kept, const std::vector<char>& present,
                 SettledWork& w) const;
    void settle_alone(const Equation& e, double ln_per_mol);

    std::vector<Species> species_;
};

// Gaussian elimination keeps the rows (or columns) that add to what those
// kept before span: a vector whose remainder is below this share of its
// own size adds nothing.
constexpr double kDependent = 1e-9;

// Adds vector v (of length n) to the orthonormal `basis` when it is
// independent of it; true when it was.
bool add_independent(std::vector<std::vector<double>>& basis, std::vector<double> v)
{
    double size = 0;
    for (const double x : v)
        size += x * x;
    size = std::sqrt(size);
    if (!(size > 0))
        return false;
    for (int pass = 0; pass < 2; ++pass) // twice, for the rounding
        for (const std::vector<double>& e : basis) {
            double dot = 0;
            for (size_t k = 0; k < v.size(); ++k)
                dot += v[k] * e[k];
            for (size_t k = 0; k < v.size(); ++k)
                v[k] -= dot * e[k];
        }
    double rest = 0;
    for (const double x : v)
        rest += x * x;
    rest = std::sqrt(rest);
    if (!(rest > kDependent * size))
        return false;
    for (double& x : v)
        x /= rest;
    basis.push_back(std::move(v));
    return true;
}

// Solves the n x n system m y = rhs in place by elimination with partial
// pivoting (m is row-major and is overwritten); false when m is singular.
bool solve_linear(std::vector<double>& m, std::vector<double>& rhs, int n)
{
    const size_t nn = static_cast<size_t>(n);
    for (size_t col = 0; col < nn; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < nn; ++row)
            if (std::fabs(m[row * nn + col]) > std::fabs(m[pivot * nn + col]))
                pivot = row;
        if (!(std::fabs(m[pivot * nn + col]) > 1e-14))
            return false;
        if (pivot != col) {
            for (size_t k = 0; k < nn; ++k)
                std::swap(m[pivot * nn + k], m[col * nn + k]);
            std::swap(rhs[pivot], rhs[col]);
        }
        for (size_t row = col + 1; row < nn; ++row) {
            const double f = m[row * nn + col] / m[col * nn + col];
            if (f == 0)
                continue;
            for (size_t k = col; k < nn; ++k)
                m[row * nn + k] -= f * m[col * nn + k];
            rhs[row] -= f * rhs[col];
        }
    }
    for (size_t col = nn; col-- > 0;) {
        double s = rhs[col];
        for (size_t k = col + 1; k < nn; ++k)
            s -= m[col * nn + k] * rhs[k];
        rhs[col] = s / m[col * nn + col];
    }
    return true;
}

void Settling::make_up(const std::shared_ptr<const SettledPlan>& kept, const std::vector<char>& present,
                       SettledWork& w) const
{
    const SettledPlan& plan = *kept;
    w.plan = kept;
    w.present = present;
    w.species.clear();
    w.equations.clear();
    // The equations in solution whose species can all be there, those that
    // follow from the ones before them left out: the one-way equations
    // first (a strong electrolyte is all ions), then the ionic equilibria,
    // then the molecular ones, each in the plan's order. (The molecular form
    // of an equilibrium that the ions have one of, chlorine's in water
    // giving hydrochloric acid, is what it is without ions: with them, the
    // ionic form says it.)
    std::vector<int> row_of(species_.size(), -1);
    std::vector<std::vector<double>> columns;
    std::vector<size_t> tried;
    for (const int group : {0, 1, 2})
        for (size_t e = 0; e < plan.equations.size(); ++e) {
            const Equation& q = plan.equations[e];
            if ((q.one_way ? 0 : q.ionic ? 1 : 2) == group)
                tried.push_back(e);
        }
    {
        std::vector<std::vector<double>> basis;
        for (const size_t e : tried) {
            const Equation& q = plan.equations[e];
            if (!q.in_solution)
                continue;
            bool there = true;
            for (const auto* side : {&q.reactants, &q.products})
                for (const Term& t : *side)
                    there = there && present[static_cast<size_t>(t.species)];
            if (!there)
                continue;
            std::vector<double> col(species_.size(), 0.0);
            for (const Term& t : q.reactants)
                col[static_cast<size_t>(t.species)] -= t.coef;
            for (const Term& t : q.products)
                col[static_cast<size_t>(t.species)] += t.coef;
            if (!add_independent(basis, col))
                continue;
            w.equations.push_back(static_cast<int>(e));
            columns.push_back(std::move(col));
        }
    }
    for (const std::vector<double>& col : columns)
        for (size_t k = 0; k < col.size(); ++k)
            if (col[k] != 0 && row_of[k] < 0) {
                row_of[k] = static_cast<int>(w.species.size());
                w.species.push_back(static_cast<int>(k));
            }
    const int ns = static_cast<int>(w.species.size());
    w.r = static_cast<int>(w.equations.size());
    w.m = ns - w.r;
    const size_t r = static_cast<size_t>(w.r);
    w.nu.assign(static_cast<size_t>(ns) * r, 0.0);
    for (size_t j = 0; j < r; ++j)
        for (int s = 0; s < ns; ++s)
            w.nu[static_cast<size_t>(s) * r + j] = columns[j][static_cast<size_t>(w.species[static_cast<size_t>(s)])];
    // The components: the species with the most of an amount (the one-way
    // equations having run) that no equation forms from each other, so that
    // each other species is formed from them: a species joins them while
    // the others' rows still take in every equation.
    std::vector<int> order(static_cast<size_t>(ns));
    for (int s = 0; s < ns; ++s)
        order[static_cast<size_t>(s)] = s;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return species_[static_cast<size_t>(w.species[static_cast<size_t>(x)])].mol >
               species_[static_cast<size_t>(w.species[static_cast<size_t>(y)])].mol;
    });
    w.component.assign(static_cast<size_t>(ns), 0);
    auto others_take_every_equation = [&] {
        std::vector<std::vector<double>> basis;
        for (int s = 0; s < ns && basis.size() < r; ++s)
            if (!w.component[static_cast<size_t>(s)])
                add_independent(basis, std::vector<double>(
                                           w.nu.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(s) * r),
                                           w.nu.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(s + 1) * r)));
        return basis.size() == r;
    };
    int components = 0;
    for (const int s : order) {
        if (components == w.m)
            break;
        w.component[static_cast<size_t>(s)] = 1;
        if (others_take_every_equation())
            ++components;
        else
            w.component[static_cast<size_t>(s)] = 0;
    }
    std::vector<int> secondary;
    for (int s = 0; s < ns; ++s)
        if (!w.component[static_cast<size_t>(s)])
            secondary.push_back(s);
    w.component_species.clear();
    std::vector<int> column_of(static_cast<size_t>(ns), -1);
    for (int s = 0; s < ns; ++s)
        if (w.component[static_cast<size_t>(s)]) {
            column_of[static_cast<size_t>(s)] = static_cast<int>(w.component_species.size());
            w.component_species.push_back(s);
        }
    const size_t m = static_cast<size_t>(w.m);
    w.a.assign(static_cast<size_t>(ns) * m, 0.0);
    w.b_map.assign(static_cast<size_t>(ns) * r, 0.0);
    for (int s = 0; s < ns; ++s)
        if (w.component[static_cast<size_t>(s)])
            w.a[static_cast<size_t>(s) * m + static_cast<size_t>(column_of[static_cast<size_t>(s)])] = 1;
    if (r == 0 || secondary.size() != r)
        return;
    // At equilibrium, for each equation j: sum over s of nu[s][j] ln n_s =
    // kappa_j. With S the others' rows and C the components', ln n_S =
    // S^-T (kappa - C^T x): row i of S^-T is what b of the i-th other
    // species takes of each kappa, and -S^-T C^T its a.
    std::vector<double> st(r * r); // S^T: row j, column i
    for (size_t i = 0; i < r; ++i)
        for (size_t j = 0; j < r; ++j)
            st[j * r + i] = w.nu[static_cast<size_t>(secondary[i]) * r + j];
    for (size_t j = 0; j < r; ++j) {
        // Column j of S^-T: S^T y = e_j.
        std::vector<double> y(r, 0.0), sj = st;
        y[j] = 1;
        if (!solve_linear(sj, y, w.r)) {
            w.r = 0; // cannot happen: the rows were chosen independent
            return;
        }
        for (size_t i = 0; i < r; ++i)
            w.b_map[static_cast<size_t>(secondary[i]) * r + j] = y[i];
    }
    for (size_t i = 0; i < r; ++i) {
        const size_t s = static_cast<size_t>(secondary[i]);
        for (const int c : w.component_species) {
            double sum = 0;
            for (size_t j = 0; j < r; ++j)
                sum += w.b_map[s * r + j] * w.nu[static_cast<size_t>(c) * r + j];
            w.a[s * m + static_cast<size_t>(column_of[static_cast<size_t>(c)])] = -sum;
        }
    }
}

// Brings equation e alone to its degree, the others' species as they
// stand: Newton's steps on the extent's place in its bracket (between the
// side that runs out of reactants and the one that runs out of products),
// u = log((x - lo) / (hi - x)), in which the log quotient runs nearly
// straight out to both ends, halving what is left of the bracket where a
// step would leave it.
void Settling::settle_alone(const Equation& e, double ln_per_mol)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double hi = kInf, lo = -kInf, net = 0;
    for (const Term& t : e.reactants) {
        hi = std::min(hi, std::max(0.0, species_[static_cast<size_t>(t.species)].mol) / t.coef);
        net -= t.coef;
    }
    for (const Term& t : e.products) {
        lo = std::max(lo, -std::max(0.0, species_[static_cast<size_t>(t.species)].mol) / t.coef);
        net += t.coef;
    }
    if (!std::isfinite(hi) || !std::isfinite(lo) || !(hi > lo))
        return;
    // The log quotient over amounts at extent x, less its degree's.
    const double target = e.log_balance - net * ln_per_mol;
    auto gap = [&](double x, double& slope) {
        double g = -target;
        slope = 0;
        for (const auto& [terms, sign] : {std::pair{&e.products, 1.0}, std::pair{&e.reactants, -1.0}})
            for (const Term& t : *terms) {
                const double n = species_[static_cast<size_t>(t.species)].mol + sign * t.coef * x;
                g += sign * t.coef * std::log(std::max(n, 0.0));
                slope += t.coef * t.coef / n;
            }
        return g;
    };
    const double width = hi - lo;
    auto extent = [&](double u) {
        return u < 0 ? lo + width / (1 + std::exp(-u)) : hi - width / (1 + std::exp(u));
    };
    double u = lo < 0 && 0 < hi ? std::log(-lo / hi) : 0.0, below = -kInf, above = kInf;
    double x = extent(u);
    for (int it = 0; it < kMostBisections; ++it) {
        double slope = 0;
        const double g = gap(x, slope);
        if (std::isnan(g) || g == 0)
            break;
        (g < 0 ? below : above) = u;
        double next = u - g / (slope * (x - lo) * (hi - x) / width);
        if (!(next > below && next < above))
            next = std::isfinite(below) && std::isfinite(above) ? below + (above - below) * 0.5
                                                                  : u + (g < 0 ? 1.0 : -1.0);
        if (!(next > below && next < above) || next == u)
            break; // the bracket is down to neighbouring numbers
        const double to = extent(next);
        const bool done = std::fabs(to - x) <= 1e-15 * std::fabs(to);
        u = next;
        x = to;
        if (done)
            break;
    }
    if (!std::isfinite(x))
        return;
    for (const Term& t : e.reactants)
        species_[static_cast<size_t>(t.species)].mol -= t.coef * x;
    for (const Term& t : e.products)
        species_[static_cast<size_t>(t.species)].mol += t.coef * x;
}

bool Settling::settle(const std::shared_ptr<const SettledPlan>& kept, const Phases& v, SettledWork& w)
{
    const SettledPlan& plan = *kept;
    SettledWork::Scratch& z = w.scratch;
    run_one_way(plan);
    // Which species can be there: those that are, and those the equations
    // in solution form from them (a reversible one both ways); none in a
    // phase without volume.
    const double ln_per_mol = std::log(quotient_term(YpPhase::Liquid, v).per_mol);
    std::vector<char>& present = z.present;
    std::vector<char>& in_water = z.in_water;
    in_water.assign(species_.size(), 0);
    present.assign(species_.size(), 0);
    for (size_t k = 0; k < species_.size(); ++k) {
        in_water[k] = quotient_term(species_[k].phase, v).per_mol > 0;
        present[k] = species_[k].mol > 0 && in_water[k];
    }
    for (bool grew = true; grew;) {
        grew = false;
        auto all = [&](const std::vector<Term>& side) {
            for (const Term& t : side)
                if (!present[static_cast<size_t>(t.species)])
                    return false;
            return true;
        };
        auto mark = [&](const std::vector<Term>& side) {
            for (const Term& t : side) {
                const size_t k = static_cast<size_t>(t.species);
                if (!present[k] && in_water[k]) {
                    present[k] = 1;
                    grew = true;
                }
            }
        };
        for (const Equation& e : plan.equations) {
            if (!e.in_solution)
                continue;
            if (all(e.reactants))
                mark(e.products);
            if (!e.one_way && all(e.products))
                mark(e.reactants);
        }
    }
    if (w.plan != kept || w.present != present)
        make_up(kept, present, w);
    if (w.last_log.size() != species_.size())
        w.last_log.assign(species_.size(), std::numeric_limits<double>::quiet_NaN());
    const int ns = static_cast<int>(w.species.size());
    const size_t m = static_cast<size_t>(w.m), r = static_cast<size_t>(w.r);
    if (r == 0 || m == 0)
        return true;

    // b of each species from the equations' degrees over concentrations:
    // kappa_j, the logarithm of the degree over amounts (every species in
    // solution has its concentration in the liquid).
    std::vector<double>& kappa = z.kappa;
    kappa.assign(r, 0.0);
    for (size_t j = 0; j < r; ++j) {
        double k = plan.equations[static_cast<size_t>(w.equations[j])].log_balance;
        for (int s = 0; s < ns; ++s)
            k -= w.nu[static_cast<size_t>(s) * r + j] * ln_per_mol;
        kappa[j] = k;
    }
    std::vector<double>& b = z.b;
    std::vector<double>& total = z.total;
    b.assign(static_cast<size_t>(ns), 0.0);
    total.assign(m, 0.0);
    for (int s = 0; s < ns; ++s) {
        const size_t ss = static_cast<size_t>(s);
        for (size_t j = 0; j < r; ++j)
            b[ss] += w.b_map[ss * r + j] * kappa[j];
        const double n = std::max(0.0, species_[static_cast<size_t>(w.species[ss])].mol);
        for (size_t c = 0; c < m; ++c)
            total[c] += w.a[ss * m + c] * n;
    }

    std::vector<double>& logs = z.logs;
    std::vector<double>& amounts = z.amounts;
    logs.assign(static_cast<size_t>(ns), 0.0);
    amounts.assign(static_cast<size_t>(ns), 0.0);
    // phi at x, with the species' logarithms and amounts there.
    auto phi = [&](const std::vector<double>& x) {
        double sum = 0;
        for (int s = 0; s < ns; ++s) {
            const size_t ss = static_cast<size_t>(s);
            double y = b[ss];
            for (size_t c = 0; c < m; ++c)
                y += w.a[ss * m + c] * x[c];
            logs[ss] = y;
            amounts[ss] = std::exp(y);
            sum += amounts[ss];
        }
        for (size_t c = 0; c < m; ++c)
            sum -= total[c] * x[c];
        return std::isfinite(sum) ? sum : std::numeric_limits<double>::infinity();
    };
    std::vector<double>& grad = z.grad;
    std::vector<double>& hess = z.hess;
    std::vector<double>& step = z.step;
    std::vector<double>& trial = z.trial;
    std::vector<double>& scale = z.scale;
    grad.assign(m, 0.0);
    hess.assign(m * m, 0.0);
    step.assign(m, 0.0);
    trial.assign(m, 0.0);
    scale.assign(m, 0.0);
    // Newton's steps from x, at most `most` of them; whether they settled
    // the balances.
    auto newton = [&](std::vector<double>& x, int most) {
        double f = phi(x);
        double worst = std::numeric_limits<double>::infinity(); // the largest share a balance misses by
        for (int it = 0; it < most && std::isfinite(f); ++it) {
            // The gradient: what each component's total misses by; settled
            // when that is a negligible share of what its species hold.
            bool settled = true;
            worst = 0;
            std::fill(hess.begin(), hess.end(), 0.0);
            for (size_t c = 0; c < m; ++c) {
                double g = -total[c], held = 0;
                for (int s = 0; s < ns; ++s) {
                    const double a = w.a[static_cast<size_t>(s) * m + c];
                    if (a == 0)
                        continue;
                    g += a * amounts[static_cast<size_t>(s)];
                    held += std::fabs(a) * amounts[static_cast<size_t>(s)];
                }
                grad[c] = g;
                settled = settled && std::fabs(g) <= kBalanced * held;
                worst = std::max(worst, held > 0 ? std::fabs(g) / held : std::fabs(g) > 0 ? 1.0 : 0.0);
            }
            if (settled)
                break;
            if (it + 1 == most)
                worst = std::numeric_limits<double>::infinity();
            for (int s = 0; s < ns; ++s) {
                const double n = amounts[static_cast<size_t>(s)];
                const double* row = &w.a[static_cast<size_t>(s) * m];
                for (size_t c = 0; c < m; ++c) {
                    if (row[c] == 0)
                        continue;
                    for (size_t d = c; d < m; ++d)
                        hess[c * m + d] += row[c] * row[d] * n;
                }
            }
            for (size_t c = 0; c < m; ++c)
                for (size_t d = 0; d < c; ++d)
                    hess[c * m + d] = hess[d * m + c];
            // The Newton step, scaled by the diagonal so that the
            // components' very different amounts do not matter.
            for (size_t c = 0; c < m; ++c)
                scale[c] = hess[c * m + c] > 0 ? 1 / std::sqrt(hess[c * m + c]) : 1.0;
            for (size_t c = 0; c < m; ++c) {
                step[c] = -grad[c] * scale[c];
                for (size_t d = 0; d < m; ++d)
                    hess[c * m + d] *= scale[c] * scale[d];
            }
            const bool solved = solve_linear(hess, step, w.m);
            double ft = f;
            bool moved = false;
            double sum_n = 0;
            for (const double n : amounts)
                sum_n += n;
            const double rounding = 8 * std::numeric_limits<double>::epsilon() * (std::fabs(f) + sum_n);
            z.kept_logs = logs;
            z.kept_amounts = amounts;
            // The Newton step; where the rounding of a matrix far from
            // balanced spoils it (it does not lower phi), the gradient's,
            // scaled alike, which always does.
            for (const bool newtons : {true, false}) {
                if (newtons && !solved)
                    continue;
                for (size_t c = 0; c < m; ++c)
                    step[c] = newtons ? step[c] * scale[c] : -grad[c] * scale[c] * scale[c];
                double longest = 0, slope = 0;
                for (size_t c = 0; c < m; ++c) {
                    longest = std::max(longest, std::fabs(step[c]));
                    slope += grad[c] * step[c];
                }
                if (!(longest > 0) || !(slope < 0))
                    continue;
                // Halved while it does not lower phi (within the rounding
                // of phi's own size, which near the end is all a step
                // changes).
                double t = longest > kLongestStep ? kLongestStep / longest : 1.0;
                for (int h = 0; h < kMostHalvings && !moved; ++h, t *= 0.5) {
                    for (size_t c = 0; c < m; ++c)
                        trial[c] = x[c] + t * step[c];
                    ft = phi(trial);
                    moved = ft <= f + 1e-4 * t * slope + rounding;
                }
                if (moved)
                    break;
            }
            if (!moved) {
                logs.swap(z.kept_logs);
                amounts.swap(z.kept_amounts);
                break;
            }
            bool same = true;
            for (size_t c = 0; c < m; ++c)
                same = same && trial[c] == x[c];
            x.swap(trial);
            f = ft;
            if (same)
                break;
        }
        // (Where Newton's steps no longer lower phi, phi's rounding is all
        // that is left: the balances hold to far better than an indicator
        // reads.)
        return worst <= kRoundedBalance;
    };
    // From where the last settling ended; failing that (or without it),
    // from the amounts as they stand once each equation has been brought to
    // its own degree.
    std::vector<double>& x = z.x;
    x.assign(m, 0.0);
    bool has_warm = true;
    for (size_t c = 0; c < m; ++c) {
        x[c] = w.last_log[static_cast<size_t>(w.species[static_cast<size_t>(w.component_species[c])])];
        has_warm = has_warm && std::isfinite(x[c]);
    }
    bool converged = has_warm && newton(x, kMostWarmSteps);
    if (!converged) {
        for (int sweep = 0; sweep < kWarmUpSweeps; ++sweep)
            for (const int e : w.equations)
                settle_alone(plan.equations[static_cast<size_t>(e)], ln_per_mol);
        // The start that gives the species' amounts as they now stand
        // best: the least squares of the logarithms (a species there is
        // none of, as a trillionth of all there is, counting little).
        double all = 0;
        for (int s = 0; s < ns; ++s)
            all += std::max(0.0, species_[static_cast<size_t>(w.species[static_cast<size_t>(s)])].mol);
        std::fill(hess.begin(), hess.end(), 0.0);
        std::fill(x.begin(), x.end(), 0.0);
        for (int s = 0; s < ns; ++s) {
            const size_t ss = static_cast<size_t>(s);
            const double n = species_[static_cast<size_t>(w.species[ss])].mol;
            const double weight = n > 0 ? 1.0 : 1e-3;
            const double target = std::log(n > 0 ? n : 1e-12 * all) - b[ss];
            const double* row = &w.a[ss * m];
            for (size_t c = 0; c < m; ++c) {
                x[c] += weight * row[c] * target;
                for (size_t d = 0; d < m; ++d)
                    hess[c * m + d] += weight * row[c] * row[d];
            }
        }
        // Or the components' own amounts, whichever lies lower.
        std::vector<double>& own = z.warm;
        own.assign(m, 0.0);
        for (size_t c = 0; c < m; ++c)
            own[c] = std::log(std::max(
                species_[static_cast<size_t>(w.species[static_cast<size_t>(w.component_species[c])])].mol,
                1e-12 * all));
        // (No component holds more than there is of all the species.)
        const bool fitted = solve_linear(hess, x, w.m);
        for (double& xc : x)
            xc = std::min(xc, std::log(all));
        if (!fitted || !(phi(x) <= phi(own)))
            x.swap(own);
        converged = newton(x, kMostSteps);
    }
    for (int s = 0; s < ns; ++s) {
        const size_t k = static_cast<size_t>(w.species[static_cast<size_t>(s)]);
        species_[k].mol = amounts[static_cast<size_t>(s)];
        w.last_log[k] = converged ? logs[static_cast<size_t>(s)] : std::numeric_limits<double>::quiet_NaN();
    }
    if (!converged)
        return false;
    return true;
}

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

// Whether the kept result was worked out for what object o's settling
// reads now but its amounts and volumes: the library, and the object's
// revision (its species names, listed equations and options). (The
// sanitized test build checks that the revision stands for the same.)
bool same_setting(const SettledIons& m, const Laboratory& lab, const RONGQI& o)
{
    if (!m.plan || !(m.stamp == lib_stamp(lab.lib)) || m.revision != o.revision ||
        m.mol.size() != static_cast<size_t>(species_count(o)))
        return false;
#ifndef NDEBUG
    bool same = m.smart_fcs == o.smart_fcs && m.lizi_fcs == o.lizi_fcs &&
                m.listed.size() == static_cast<size_t>(equation_count(o.fcs_count));
    for (size_t k = 0; same && k < m.names.size(); ++k)
        same = m.names[k] == o.yp_name[k];
    for (size_t e = 0; same && e < m.listed.size(); ++e)
        same = m.listed[e] == o.fcs[e];
    assert(same && "a vessel's species, equations or options changed without a new revision");
#endif
    return true;
}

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
    Equation e;
    e.one_way = f.mode != kModeReversible && !is_reversible_water_ionisation(f);
    e.ionic = f.type == kTypeIonic;
    e.log_balance = e.one_way ? kOneWayLogBalance : std::log(f.balance);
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
            e.in_solution = e.in_solution && in_solution(yp_phase(names[jj]));
            out.push_back({k, static_cast<double>(coefs[jj])});
        }
    };
    side(f.fyw, f.fyw_xs, f.fyw_count, e.reactants);
    side(f.scw, f.scw_xs, f.scw_count, e.products);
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
    auto all_in_solution = [](const auto& names, int n) {
        for (int j = 0; j < std::clamp(n, 0, kFcsSideMax); ++j)
            if (!in_solution(yp_phase(names[static_cast<size_t>(j)])))
                return false;
        return true;
    };
    return all_in_solution(f.fyw, f.fyw_count) && all_in_solution(f.scw, f.scw_count);
}

bool is_hydrolysis(const FANGCHENGSHI& f)
{
    return f.extra[2] == kHydrolysisTag && f.mode == kModeReversible;
}

bool settles_ions(const FANGCHENGSHI& f)
{
    return (is_dissociation(f) && f.mode != kModeReversible) || is_reversible_water_ionisation(f) ||
           is_solution_equilibrium(f);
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
// condition met as the search meets it, and not listed yet. These are found
// through the species the settling holds, by the library index's settling
// index.
std::shared_ptr<const SettledPlan> make_plan(const Laboratory& lab, const RONGQI& o, const Phases& v, Settling& s)
{
    auto p = std::make_shared<SettledPlan>();
    const LibIndex& idx = lib_index(lab);
    const RqSimState& rs = rq_layout(o);
    // A condition that reads the amounts (an absence, a concentration)
    // hangs on every amount, one that reads the heating or the temperature
    // on these.
    auto tested = [&](const StepCondition& c) {
        p->amounts = p->amounts || reads_amounts(c);
        p->warmth = p->warmth || reads_temperature(c);
    };
    // (Only equations that settle ions can be the library's own listed
    // already.)
    std::vector<const FANGCHENGSHI*> listed;
    for (int e = 0; e < equation_count(o.fcs_count); ++e) {
        const FANGCHENGSHI& f = o.fcs[static_cast<size_t>(e)];
        if (!settles_ions(f))
            continue;
        listed.push_back(&f);
        const ListedEquation& l = rs.listed[static_cast<size_t>(e)];
        tested(l.condition);
        if (test_listed_condition(l, o, v.liquid, idx.ion_carriers) == CondResult::Pass)
            add_equation(s, *p, f);
    }
    const ChemLibrary& lib = lab.lib;
    const SettlingIndex& si = idx.settling;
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
            tested(idx.conditions[static_cast<size_t>(k)].tokens);
            if (test_library_condition(lab, idx, o, k) != CondResult::Pass)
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
    p->moved.assign(vessel, p->amounts ? 1 : 0);
    auto mark = [&](int k) {
        if (k >= 0 && static_cast<size_t>(k) < vessel)
            p->moved[static_cast<size_t>(k)] = 1;
    };
    for (const Equation& e : p->equations) {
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
    const Phases v = phase_totals(lab, o);
    const bool setting = same_setting(m, lab, o);
    // The heating and the temperature matter only to a plan whose
    // conditions read them.
    const bool warmth = setting && (!m.plan->warmth || (m.heated == o.heated && same_bits(m.wendu, o.wendu)));
    if (setting && warmth && same_amounts(m, o, v)) {
        mol = m.h_mol;
        return m.found;
    }
    Settling s(lab, o);
    std::shared_ptr<const SettledPlan> plan;
    if (setting && warmth && !m.plan->amounts) {
        // Only the amounts, or the heating and temperature that no
        // condition reads, changed: the same equations.
        plan = m.plan;
        for (size_t k = 0; k < plan->added.size(); ++k)
            s.add_species(plan->added[k], plan->added_phase[k]);
    } else {
        plan = make_plan(lab, o, v, s);
    }
    if (!m.work)
        m.work = std::make_shared<SettledWork>();
    if (plan != m.plan)
        m.work->last_log.clear();
    const bool found = !plan->equations.empty();
    if (found && !s.settle(plan, v, *m.work))
        ++lab_sim_state(lab).stats.unsettled;
    const double h = found ? s.mol(kHydrogenIonName) : 0.0;
    const size_t n = static_cast<size_t>(species_count(o));
    if (!setting) {
        m.stamp = lib_stamp(lab.lib);
        m.revision = o.revision;
        m.smart_fcs = o.smart_fcs;
        m.lizi_fcs = o.lizi_fcs;
        m.names.assign(o.yp_name.begin(), o.yp_name.begin() + static_cast<std::ptrdiff_t>(n));
        m.water = -1;
        for (size_t k = 0; k < n && m.water < 0; ++k)
            if (m.names[k] == kWaterName)
                m.water = static_cast<int>(k);
        const size_t f = static_cast<size_t>(equation_count(o.fcs_count));
        m.listed.assign(o.fcs.begin(), o.fcs.begin() + static_cast<std::ptrdiff_t>(f));
    }
    m.heated = o.heated;
    m.wendu = o.wendu;
    m.plan = std::move(plan);
    m.mol.assign(o.yp_mol.begin(), o.yp_mol.begin() + static_cast<std::ptrdiff_t>(n));
    m.volumes = v;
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
