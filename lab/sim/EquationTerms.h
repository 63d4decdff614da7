// An equation's sides read once into terms: each species a side names, once,
// with the coefficient it takes there. A side that names a species twice
// ("X + X", as a teacher may write it) gives one term with the coefficients
// added ("2X"), so that whatever reads an equation through its terms (the
// step, the search's presence and identity tests, the settling of an
// indicator's ions) takes it as the equation written with a coefficient.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lab/sim/Records.h"

namespace tesmora::lab {

struct ChemLibrary;

struct Term {
    std::string name;
    // The sum of the coefficients above 0 the side gives the name; 0 when
    // it gives it none above 0: the species is named (it must be there)
    // but takes no part.
    double coef = 0;
    // The species' position in the library the terms were read against
    // (equation_terms with a library), -1 when it holds none of that name
    // or they were read without one.
    int yp = -1;
};

// A side's terms in the order their names first occur.
struct SideTerms {
    int n = 0;
    std::array<Term, kFcsSideMax> term;
};

struct EquationTerms {
    SideTerms reactants, products;
};

// The first `count` (at most 10) names and coefficients of a side.
SideTerms side_terms(const std::array<std::string, kFcsSideMax>& names, const std::array<int32_t, kFcsSideMax>& xs,
                     int32_t count);
EquationTerms equation_terms(const FANGCHENGSHI& f);
// The same, each term with its species' position in library `lib`.
EquationTerms equation_terms(const FANGCHENGSHI& f, const ChemLibrary& lib);

// Whether every term of `side` is a species object r holds (whatever its
// amount) or one of `more`.
bool side_present(const RONGQI& r, const SideTerms& side, const std::vector<std::string>& more = {});

// Whether an equation of terms `a` counts as equation `b` listed already:
// each side of a names nothing that the same side of b does not (b may name
// more; the coefficients do not matter).
bool lists_as(const EquationTerms& a, const EquationTerms& b);

} // namespace tesmora::lab
