#include "lab/sim/EquationExtent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tesmora::lab {

namespace {

// The settling's bounds: at most this many Newton steps, each halved at
// most this many times, none moving a logarithm of an amount by more than
// kLongestStep unless the minimum along it lies farther: then it follows
// the step out, by doubling, no farther than kFarthestStep. A settling that
// starts from where the last one ended takes a few steps, and is given up
// after kMostWarmSteps for a start from the amounts as they stand or from
// the components' totals, whichever fits better.
constexpr int kMostSteps = 200;
constexpr int kMostWarmSteps = 40;
constexpr int kStepsPerBasis = 25;
constexpr int kMostHalvings = 60;
constexpr double kLongestStep = 8;
constexpr double kFarthestStep = 1500;
// Settled: every balance holds to this share of what its species hold; and
// where the rounding of the numbers stops the steps first, to this one.
constexpr double kBalanced = 1e-12;
constexpr double kRoundedBalance = 1e-9;

using Equation = EquilibriumEquation;

// The amounts (and phases) of the species the equations settle.
class Equilibria {
public:
    Equilibria(const std::vector<YpPhase>& phase, std::vector<double>& mol) : mol_(mol), phase_(phase) {}
    bool settle(const EquationsPtr& kept, const Phases& v, EquilibriumWork& w);

private:
    // The make-up of the equations over the species that can be there, its
    // components those with the most of `weight` (per species).
    void make_up(const EquationsPtr& kept, const std::vector<char>& present, const std::vector<double>& weight,
                 EquilibriumWork& w) const;

    std::vector<double>& mol_;
    const std::vector<YpPhase>& phase_;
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

void Equilibria::make_up(const EquationsPtr& kept, const std::vector<char>& present,
                         const std::vector<double>& weight, EquilibriumWork& w) const
{
    const std::vector<Equation>& equations = *kept;
    w.of = kept;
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
    std::vector<int> row_of(mol_.size(), -1);
    std::vector<std::vector<double>> columns;
    std::vector<size_t> tried;
    for (const int group : {0, 1, 2})
        for (size_t e = 0; e < equations.size(); ++e) {
            const Equation& q = equations[e];
            if ((q.one_way ? 0 : q.ionic ? 1 : 2) == group)
                tried.push_back(e);
        }
    {
        std::vector<std::vector<double>> basis;
        for (const size_t e : tried) {
            const Equation& q = equations[e];
            if (!q.in_solution)
                continue;
            bool there = true;
            for (const auto* side : {&q.reactants, &q.products})
                for (const SideEntry& t : *side)
                    there = there && present[static_cast<size_t>(t.pos)];
            if (!there)
                continue;
            std::vector<double> col(mol_.size(), 0.0);
            for (const SideEntry& t : q.reactants)
                col[static_cast<size_t>(t.pos)] -= t.coef;
            for (const SideEntry& t : q.products)
                col[static_cast<size_t>(t.pos)] += t.coef;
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
        return weight[static_cast<size_t>(w.species[static_cast<size_t>(x)])] >
               weight[static_cast<size_t>(w.species[static_cast<size_t>(y)])];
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

bool Equilibria::settle(const EquationsPtr& kept, const Phases& v, EquilibriumWork& w)
{
    const std::vector<Equation>& equations = *kept;
    EquilibriumWork::Scratch& z = w.scratch;
    // The one-way equations first, each as far as its reactants go, as a
    // run's first pass takes them: they are over once they have run, and
    // the equilibria start from what they leave.
    {
        auto at = [this](int k) -> double& { return mol_[static_cast<size_t>(k)]; };
        auto nothing = [](const SideEntry&, double) {};
        for (const Equation& e : equations)
            if (e.one_way)
                run_one_way(e.reactants, e.products, std::numeric_limits<double>::infinity(), at, nothing, nothing);
    }
    // Which species can be there: those that are, and those the equations
    // in solution form from them (a reversible one both ways); none in a
    // phase without volume.
    const double ln_per_mol = std::log(quotient_term(YpPhase::Liquid, v).per_mol);
    std::vector<char>& present = z.present;
    std::vector<char>& in_water = z.in_water;
    in_water.assign(mol_.size(), 0);
    present.assign(mol_.size(), 0);
    const bool liquid = quotient_term(YpPhase::Liquid, v).per_mol > 0;
    for (size_t k = 0; k < mol_.size(); ++k) {
        in_water[k] = liquid && in_solution(phase_[k]);
        present[k] = mol_[k] > 0 && in_water[k];
    }
    for (bool grew = true; grew;) {
        grew = false;
        auto all = [&](const ResolvedSide& side) {
            for (const SideEntry& t : side)
                if (!present[static_cast<size_t>(t.pos)])
                    return false;
            return true;
        };
        auto mark = [&](const ResolvedSide& side) {
            for (const SideEntry& t : side) {
                const size_t k = static_cast<size_t>(t.pos);
                if (!present[k] && in_water[k]) {
                    present[k] = 1;
                    grew = true;
                }
            }
        };
        for (const Equation& e : equations) {
            if (!e.in_solution)
                continue;
            if (all(e.reactants))
                mark(e.products);
            if (!e.one_way && all(e.products))
                mark(e.reactants);
        }
    }
    std::vector<double>& weight = z.weight;
    weight.resize(mol_.size());
    for (size_t k = 0; k < mol_.size(); ++k)
        weight[k] = mol_[k];
    if (w.of != kept || w.present != present) {
        make_up(kept, present, weight, w);
        w.rebased = false;
    }
    if (w.last_log.size() != mol_.size())
        w.last_log.assign(mol_.size(), std::numeric_limits<double>::quiet_NaN());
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
        double k = equations[static_cast<size_t>(w.equations[j])].log_balance;
        for (int s = 0; s < ns; ++s)
            k -= w.nu[static_cast<size_t>(s) * r + j] * ln_per_mol;
        kappa[j] = k;
    }
    // b of each species and the components' totals over the make-up's
    // components.
    std::vector<double>& b = z.b;
    std::vector<double>& total = z.total;
    auto over_components = [&] {
        b.assign(static_cast<size_t>(ns), 0.0);
        total.assign(m, 0.0);
        for (int s = 0; s < ns; ++s) {
            const size_t ss = static_cast<size_t>(s);
            for (size_t j = 0; j < r; ++j)
                b[ss] += w.b_map[ss * r + j] * kappa[j];
            const double n = std::max(0.0, mol_[static_cast<size_t>(w.species[ss])]);
            for (size_t c = 0; c < m; ++c)
                total[c] += w.a[ss * m + c] * n;
        }
    };
    over_components();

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
    std::vector<double>& scale = z.scale;
    std::vector<double>& along = z.along;
    grad.assign(m, 0.0);
    hess.assign(m * m, 0.0);
    step.assign(m, 0.0);
    scale.assign(m, 0.0);
    along.assign(static_cast<size_t>(ns), 0.0);
    // The gradient at the amounts phi last worked out: what each
    // component's total misses by. Returns the largest share of what its
    // species hold by which one misses.
    auto gradient = [&] {
        double worst = 0;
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
            worst = std::max(worst, held > 0 ? std::fabs(g) / held : std::fabs(g) > 0 ? 1.0 : 0.0);
        }
        return worst;
    };
    // Newton's steps from x, at most `most` of them; whether they settled
    // the balances.
    //
    // A step is judged by how much it lowers phi, worked out as the sum of
    // what it changes of each species and total (not as the difference of
    // phi before and after, in which a component whose amounts are a trace
    // far below the others' would be lost to the rounding of theirs).
    auto newton = [&](std::vector<double>& x, int most) {
        if (!std::isfinite(phi(x)))
            return false;
        const std::vector<double>& from_logs = z.kept_logs;
        const std::vector<double>& from = z.kept_amounts;
        double total_along = 0;
        // phi at x + t step less phi at x, the species' logarithms and
        // amounts there; `noise` its rounding, `slope_at` phi's slope along
        // the step there.
        double slope = 0, slope_at = 0;
        auto lowered = [&](double t, double& noise) {
            double d = 0, size = 0;
            slope_at = slope;
            for (int s = 0; s < ns; ++s) {
                const size_t ss = static_cast<size_t>(s);
                const double dy = t * along[ss];
                logs[ss] = from_logs[ss] + dy;
                const double e = from[ss] * std::expm1(dy);
                // (A small change from what it was; else anew, so that a
                // trace far below keeps its digits.)
                amounts[ss] = std::fabs(dy) < 0.5 ? from[ss] + e : std::exp(logs[ss]);
                d += e;
                size += std::fabs(e);
                slope_at += along[ss] * e;
            }
            d -= t * total_along;
            size += std::fabs(t * total_along);
            noise = 8 * std::numeric_limits<double>::epsilon() * size;
            return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
        };
        double worst = std::numeric_limits<double>::infinity(); // the largest share a balance misses by
        for (int it = 0; it < most; ++it) {
            worst = gradient();
            if (worst <= kBalanced)
                break;
            if (it + 1 == most)
                worst = std::numeric_limits<double>::infinity();
            std::fill(hess.begin(), hess.end(), 0.0);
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
            z.kept_logs = logs;
            z.kept_amounts = amounts;
            double t = 0;
            bool moved = false;
            // The Newton step; where the rounding of a matrix far from
            // balanced spoils it (it does not lower phi), the gradient's,
            // scaled alike, which always does.
            for (const bool newtons : {true, false}) {
                if (newtons && !solved)
                    continue;
                for (size_t c = 0; c < m; ++c)
                    step[c] = newtons ? step[c] * scale[c] : -grad[c] * scale[c] * scale[c];
                double longest = 0;
                slope = 0;
                total_along = 0;
                for (size_t c = 0; c < m; ++c) {
                    longest = std::max(longest, std::fabs(step[c]));
                    slope += grad[c] * step[c];
                    total_along += total[c] * step[c];
                }
                if (!(longest > 0) || !(slope < 0))
                    continue;
                for (int s = 0; s < ns; ++s) {
                    const size_t ss = static_cast<size_t>(s);
                    double y = 0;
                    for (size_t c = 0; c < m; ++c)
                        y += w.a[ss * m + c] * step[c];
                    along[ss] = y;
                }
                // Halved while it does not lower phi (within the rounding
                // of what it changes, which near the end is all a step
                // changes).
                t = longest > kLongestStep ? kLongestStep / longest : 1.0;
                double noise = 0, d = 0;
                int h = 0;
                for (; h < kMostHalvings; ++h, t *= 0.5) {
                    d = lowered(t, noise);
                    if (d <= 1e-4 * t * slope + noise) {
                        moved = true;
                        break;
                    }
                }
                if (!moved)
                    continue;
                // Taken whole, and phi still falls steeply at its end: the
                // least of phi along the step lies farther (a component many
                // decades from its total: Newton's step takes an amount one
                // decade down at a time, kLongestStep up). Doubled while phi
                // falls on, then halved back towards where it stops falling,
                // to within a decade.
                if (h == 0 && slope_at < 0.25 * slope) {
                    double lo = t, d_lo = d, hi = lo;
                    while (2 * lo * longest <= kFarthestStep) {
                        const double d2 = lowered(2 * lo, noise);
                        hi = 2 * lo;
                        if (!(d2 < d_lo))
                            break;
                        lo = hi;
                        d_lo = d2;
                        if (!(slope_at < 0))
                            break;
                    }
                    while (hi > lo && (hi - lo) * longest > 1) {
                        const double mid = 0.5 * (lo + hi);
                        const double dm = lowered(mid, noise);
                        if (dm < d_lo && slope_at < 0) {
                            lo = mid;
                            d_lo = dm;
                        } else {
                            hi = mid;
                        }
                    }
                    t = lo;
                    lowered(t, noise);
                }
                break;
            }
            if (!moved) {
                logs.swap(z.kept_logs);
                amounts.swap(z.kept_amounts);
                break;
            }
            bool same = true;
            for (size_t c = 0; c < m; ++c) {
                const double next = x[c] + t * step[c];
                same = same && next == x[c];
                x[c] = next;
            }
            if (same)
                break;
        }
        // (Where Newton's steps no longer lower phi, phi's rounding is all
        // that is left: the balances hold to far better than an indicator
        // reads.)
        return worst <= kRoundedBalance;
    };
    // From where the last settling ended; failing that (or without it),
    // from the amounts as they stand or from the totals, whichever phi
    // finds lower.
    std::vector<double>& x = z.x;
    x.assign(m, 0.0);
    bool has_warm = true;
    for (size_t c = 0; c < m; ++c) {
        x[c] = w.last_log[static_cast<size_t>(w.species[static_cast<size_t>(w.component_species[c])])];
        has_warm = has_warm && std::isfinite(x[c]);
    }
    bool converged = has_warm && newton(x, kMostWarmSteps);
    // A start afresh from amounts `from` (per species of the settling, the
    // same totals as the vessel's): its components those it holds most of,
    // its point the one that gives these amounts best.
    std::vector<double>& start = z.start;
    auto afresh = [&](const std::vector<double>& from, bool as_they_stand) {
        if (!as_they_stand || w.rebased) {
            for (size_t k = 0; k < mol_.size(); ++k)
                weight[k] = from[k];
            make_up(kept, present, weight, w);
            w.rebased = !as_they_stand;
            over_components();
        }
        // The start that gives the species' amounts best: the least squares
        // of the logarithms (a species there is none of, as a trillionth of
        // all there is, counting little).
        double all = 0;
        for (int s = 0; s < ns; ++s)
            all += std::max(0.0, from[static_cast<size_t>(w.species[static_cast<size_t>(s)])]);
        std::fill(hess.begin(), hess.end(), 0.0);
        std::fill(x.begin(), x.end(), 0.0);
        for (int s = 0; s < ns; ++s) {
            const size_t ss = static_cast<size_t>(s);
            const double n = from[static_cast<size_t>(w.species[ss])];
            const double weight = n > 0 ? 1.0 : 1e-3;
            const double target = std::log(n > 0 ? n : 1e-12 * all) - b[ss];
            const double* row = &w.a[ss * m];
            for (size_t c = 0; c < m; ++c) {
                x[c] += weight * row[c] * target;
                for (size_t d = 0; d < m; ++d)
                    hess[c * m + d] += weight * row[c] * row[d];
            }
        }
        // (No component holds more than there is of all the species.)
        const bool fitted = solve_linear(hess, x, w.m);
        for (double& xc : x)
            xc = std::min(xc, std::log(all));
        // Or each component holding its own total where that is above 0
        // (so that one whose total is a trace far below the rest starts
        // there), else its own amount.
        std::vector<double>& own = z.warm;
        own.assign(m, 0.0);
        for (size_t c = 0; c < m; ++c) {
            const double n = from[static_cast<size_t>(w.species[static_cast<size_t>(w.component_species[c])])];
            own[c] = std::log(total[c] > 0 ? total[c] : std::max(n, 1e-12 * all));
        }
        if (!fitted || !(phi(x) <= phi(own)))
            x.swap(own);
        // Where the equilibrium lies far from the start, the components
        // chosen by it may be traces there, whose logarithms Newton's steps
        // move slowly: every kStepsPerBasis steps the species with the most
        // at the point reached become the components (the point stays where
        // it is: the equilibria hold at every point the steps reach, only
        // the totals are missed).
        bool done_well = false;
        for (int done = 0; done < kMostSteps && !done_well; done += kStepsPerBasis) {
            if (done > 0) {
                for (int s = 0; s < ns; ++s)
                    weight[static_cast<size_t>(w.species[static_cast<size_t>(s)])] = amounts[static_cast<size_t>(s)];
                const std::vector<char> was = w.component;
                make_up(kept, present, weight, w);
                if (w.component != was) {
                    w.rebased = true;
                    over_components();
                    for (size_t c = 0; c < m; ++c)
                        x[c] = logs[static_cast<size_t>(w.component_species[c])];
                }
            }
            done_well = newton(x, std::min(kStepsPerBasis, kMostSteps - done));
        }
        return done_well;
    };
    // Afresh from the amounts as they stand (so that it goes the same way
    // whatever went before); failing that, from the two ends of the
    // equilibria's reach: each of them in turn run as far as it goes
    // forwards (run_one_way, the rule of the step), or backwards. Each start
    // is bounded, and the equilibrium is the same from any of them.
    if (!converged) {
        start.resize(mol_.size());
        for (size_t k = 0; k < mol_.size(); ++k)
            start[k] = mol_[k];
        converged = afresh(start, true);
    }
    for (const bool forwards : {true, false}) {
        if (converged)
            break;
        for (size_t k = 0; k < mol_.size(); ++k)
            start[k] = std::max(0.0, mol_[k]);
        auto at = [&](int k) -> double& { return start[static_cast<size_t>(k)]; };
        auto nothing = [](const SideEntry&, double) {};
        for (const int e : w.equations) {
            const Equation& q = equations[static_cast<size_t>(e)];
            run_one_way(forwards ? q.reactants : q.products, forwards ? q.products : q.reactants,
                             std::numeric_limits<double>::infinity(), at, nothing, nothing);
        }
        converged = afresh(start, false);
    }
    for (int s = 0; s < ns; ++s) {
        const size_t k = static_cast<size_t>(w.species[static_cast<size_t>(s)]);
        mol_[k] = amounts[static_cast<size_t>(s)];
        w.last_log[k] = converged ? logs[static_cast<size_t>(s)] : std::numeric_limits<double>::quiet_NaN();
    }
    return converged;
}

} // namespace

bool settle_equilibria(const EquationsPtr& equations, const std::vector<YpPhase>& phase, const Phases& v,
                       std::vector<double>& mol, EquilibriumWork& work)
{
    if (!equations || phase.size() != mol.size())
        return false;
    return Equilibria(phase, mol).settle(equations, v, work);
}

} // namespace tesmora::lab
