/*
 * Folds the name and coefficient columns of an equation's sides into terms without repeated names.
 * side_terms does the folding for both forms of equation_terms, and the one given a library then
 * adds positions. side_present and lists_as work on the finished terms and compare names only.
 */
#include "lab/sim/EquationTerms.h"

#include <algorithm>
#include <initializer_list>

#include "lab/sim/Library.h"

namespace tesmora::lab {

SideTerms side_terms(const std::array<std::string, kFcsSideMax>& names, const std::array<int32_t, kFcsSideMax>& xs,
                     int32_t count)
{
    SideTerms s;
    for (int j = 0; j < side_count(count); ++j) {
        const size_t jj = static_cast<size_t>(j);
        const auto end = s.term.begin() + s.n;
        auto at = std::find_if(s.term.begin(), end, [&](const Term& t) { return t.name == names[jj]; });
        // `at` is now the next free slot: at most j terms exist before name j is read, so the slot
        // lies within the array.
        if (at == end) {
            at->name = names[jj];
            at->coef = 0;
            ++s.n;
        }
        // Coefficients 1 and 1 for one name add up to 2; 1 and 0 leave 1.
        if (xs[jj] > 0)
            at->coef += xs[jj];
    }
    return s;
}

EquationTerms equation_terms(const FANGCHENGSHI& f)
{
    return {side_terms(f.fyw, f.fyw_xs, f.fyw_count), side_terms(f.scw, f.scw_xs, f.scw_count)};
}

EquationTerms equation_terms(const FANGCHENGSHI& f, const ChemLibrary& lib)
{
    EquationTerms terms = equation_terms(f);
    for (SideTerms* side : {&terms.reactants, &terms.products})
        for (int j = 0; j < side->n; ++j) {
            Term& t = side->term[static_cast<size_t>(j)];
            t.yp = find_yp(lib, t.name);
        }
    return terms;
}

bool side_present(const RONGQI& r, const SideTerms& side, const std::vector<std::string>& more)
{
    // A side without terms counts as present.
    for (int j = 0; j < side.n; ++j) {
        const std::string& name = side.term[static_cast<size_t>(j)].name;
        if (find_rq_yp(r, name) < 0 && std::find(more.begin(), more.end(), name) == more.end())
            return false;
    }
    return true;
}

namespace {

bool names_within(const SideTerms& a, const SideTerms& b)
{
    const auto b_end = b.term.begin() + b.n;
    for (int j = 0; j < a.n; ++j) {
        const std::string& name = a.term[static_cast<size_t>(j)].name;
        if (std::none_of(b.term.begin(), b_end, [&](const Term& t) { return t.name == name; }))
            return false;
    }
    return true;
}

} // namespace

// The test runs one way: A + B = C counts as A + B = C + D, but not the reverse, because D has no
// match.
bool lists_as(const EquationTerms& a, const EquationTerms& b)
{
    return names_within(a.reactants, b.reactants) && names_within(a.products, b.products);
}

} // namespace tesmora::lab
