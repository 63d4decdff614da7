// The pairs of reagents that react through the library's ionic equations,
// derived from the library itself. With the ionic option on, a dissolved
// salt, acid or base is the ions of its dissociation; two such reagents
// whose ions together are what an ionic equation takes react with each
// other, and so does a reagent that is no salt (a metal, an oxide, a gas)
// with a salt whose ions an ionic equation takes with it (an equation that
// gives back every ion it takes, unchanged, makes no pair). With the option
// off only molecular equations run, so each such pair needs one of its own:
// the equation library's maker derives it (MolecularForms.h) unless the
// source writes it by hand.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/EquationTerms.h"
#include "lab/sim/Library.h"

namespace tesmora::lab {

struct IonPair {
    // A reagent that is no salt (the equation's one other reactant) comes
    // first; two salts in the order of their names.
    std::string first, second;
    // The equation's condition without its absences ("无NO3-"): what the
    // reaction asks of the vessel, "" for nothing.
    std::string requirement;
    std::vector<int> ionic; // the library positions of the equations that make the pair react
};

// The words of a condition other than absences, blank-separated.
std::string condition_requirement(std::string_view condition);
// What a condition's absence words name ("无NO3-" names "NO3-").
std::vector<std::string> condition_absences(std::string_view condition);
// Whether a condition asks for no liquid water ("无H2O(液体)"): what the
// ions left in a dried vessel become, no reaction in solution, so no pair's.
bool runs_only_without_water(std::string_view condition);

// Whether equation f of terms `terms` (equation_terms(f)) is a
// dissociation: one dissolved species into ions only.
bool splits_into_ions(const FANGCHENGSHI& f, const EquationTerms& terms);

// The dissolved reagents a vessel can be given as such, with the ions of
// their one-way dissociation: those whose dissolved form states a
// solubility of its own, a salt's solid at least kLeastBottledSolubility g
// in 100 g of water. A dissolved form that only reactions make (solubility
// 0, whatever it leaves as where no water holds it) is no reagent a teacher
// mixes, nor is the saturated solution of a salt that hardly dissolves.
inline constexpr double kLeastBottledSolubility = 0.1;
std::map<std::string, std::set<std::string>> ion_sources(const ChemLibrary& lib);

// Every pair, in the order of (first, second, requirement).
std::vector<IonPair> derive_ion_pairs(const ChemLibrary& lib);

// The library's molecular equations of a pair: not ionic, their reactants
// (water aside) exactly the two.
std::vector<int> molecular_equations(const ChemLibrary& lib, const std::string& a, const std::string& b);

// The molecular equation that stands for a pair's ionic reaction: one
// asking what the ionic one asks, else one asking nothing; -1 for none.
int molecular_for(const ChemLibrary& lib, const IonPair& p);

} // namespace tesmora::lab
