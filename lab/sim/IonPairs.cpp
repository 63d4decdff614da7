/*
 * Turns the library's ionic equations into pairs of reagents and looks up molecular equations for
 * them. Dissociation equations are read first, giving a map from each dissolved reagent to its set
 * of ions. derive_ion_pairs then takes the ionic equations one by one and searches that map for
 * reagents that supply the ions each one consumes. Conditions are split in two on the way:
 * absences rule pairs out, and the remaining words become part of a pair's key. molecular_for
 * compares that same text, so both sides must build it with condition_requirement. Nothing is
 * cached: every call scans the library again.
 */
#include "lab/sim/IonPairs.h"

#include <algorithm>
#include <tuple>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"

namespace tesmora::lab {

// Kept words stay in the order of the condition and are joined by one blank. The result is
// compared as plain text, so the same words in another order count as another requirement.
std::string condition_requirement(std::string_view condition)
{
    std::string out;
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k) {
        const std::string_view w = t.token[static_cast<size_t>(k)];
        if (w.empty() || parse_condition_token(w).kind == Condition::Kind::Absent)
            continue;
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

std::vector<std::string> condition_absences(std::string_view condition)
{
    std::vector<std::string> out;
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k)
        if (Condition c = parse_condition_token(t.token[static_cast<size_t>(k)]); c.kind == Condition::Kind::Absent)
            out.push_back(std::move(c.absent));
    return out;
}

bool runs_only_without_water(std::string_view condition)
{
    const std::vector<std::string> absent = condition_absences(condition);
    return std::find(absent.begin(), absent.end(), kWaterName) != absent.end();
}

bool splits_into_ions(const FANGCHENGSHI& f, const EquationTerms& terms)
{
    // The count is tested before term[0] is looked at. At least one product is required because
    // the loop below would accept an empty side.
    if (f.type != kTypeIonic || terms.reactants.n != 1 || terms.products.n < 1 ||
        yp_phase(terms.reactants.term[0].name) != YpPhase::Dissolved)
        return false;
    for (int p = 0; p < terms.products.n; ++p)
        if (yp_phase(terms.products.term[static_cast<size_t>(p)].name) != YpPhase::Ion)
            return false;
    return true;
}

std::map<std::string, std::set<std::string>> ion_sources(const ChemLibrary& lib)
{
    std::map<std::string, std::set<std::string>> src;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        const EquationTerms terms = equation_terms(f);
        const Term& salt = terms.reactants.term[0];
        // The first dissociation that yields a source wins; later ones for the same name are
        // skipped. The salt's fields are read only after splits_into_ions has confirmed a single
        // reactant.
        if (!splits_into_ions(f, terms) || f.mode != kModeOneWay || !(salt.coef > 0) || src.count(salt.name))
            continue;
        // Only the kinds of ions count, not their coefficients: a salt giving Ca2+ and 2 Cl- is
        // stored as {Ca2+, Cl-}.
        std::set<std::string> ions;
        for (int p = 0; p < terms.products.n; ++p)
            ions.insert(terms.products.term[static_cast<size_t>(p)].name);
        const std::string formula = get_yp_formula(salt.name);
        const int dissolved = find_yp(lib, salt.name);
        const int solid = find_yp(lib, formula + kSolid);
        // A reagent whose solid is not in the library passes on its dissolved form alone. With a
        // solid listed at 0.05 the test 0.05 >= 0.1 fails and the reagent is left out; at 36 it
        // stays.
        const bool bottled = dissolved >= 0 && lib.allyp[dissolved].solubility > 0 &&
                             (solid < 0 || lib.allyp[solid].solubility >= kLeastBottledSolubility);
        if (bottled)
            src[salt.name] = std::move(ions);
    }
    return src;
}

std::vector<IonPair> derive_ion_pairs(const ChemLibrary& lib)
{
    const auto src = ion_sources(lib);
    // Keyed by (first, second, requirement), so equations that differ only in their absences share
    // one entry. The map's order is the order of the result, and positions within an entry ascend
    // because i does.
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<int>> found;
    for (int i = 0; i < lib.allfcs_count(); ++i) {
        const FANGCHENGSHI& f = lib.allfcs[i];
        if (f.type != kTypeIonic || f.mode != kModeOneWay || f.extra[2] == kWaterIonisationTag ||
            runs_only_without_water(f.condition))
            continue;
        const EquationTerms terms = equation_terms(f);
        std::set<std::string> ions;
        std::vector<std::string> others;
        for (int j = 0; j < terms.reactants.n; ++j) {
            const std::string& r = terms.reactants.term[static_cast<size_t>(j)].name;
            if (yp_phase(r) == YpPhase::Ion)
                ions.insert(r);
            else if (r != kWaterName)
                others.push_back(r);
        }
        // A pair has two places and at least one must supply ions, so a second reactant that is
        // neither ion nor water rules the equation out. Later steps rely on ions not being empty.
        if (ions.empty() || others.size() > 1)
            continue;
        // Ions that the equation gives back as they were (an electrolyte
        // that coagulates a colloid) are what it needs of the vessel, not
        // what a reagent of a pair reacts with.
        const bool gives_back = std::all_of(ions.begin(), ions.end(), [&](const std::string& ion) {
            for (int p = 0; p < terms.products.n; ++p)
                if (terms.products.term[static_cast<size_t>(p)].name == ion)
                    return true;
            return false;
        });
        if (gives_back)
            continue;
        // The ions of one reagent by themselves: that reagent's own
        // dissociation or decomposition, no reaction of a pair.
        if (others.empty() && std::any_of(src.begin(), src.end(), [&](const auto& s) { return s.second == ions; }))
            continue;
        // A pair that brings what the condition says must be absent never
        // reacts by this equation.
        const std::vector<std::string> absent = condition_absences(f.condition);
        // A reagent brings itself and, if it is a source, its ions. One absent from src is checked
        // under its own name only.
        auto brings_absent = [&](const std::string& reagent) {
            std::vector<std::string> brought = {reagent};
            if (const auto it = src.find(reagent); it != src.end())
                brought.insert(brought.end(), it->second.begin(), it->second.end());
            for (const std::string& b : brought)
                for (const std::string& a : absent)
                    if (is_named(b, a))
                        return true;
            return false;
        };
        // std::includes needs both ranges sorted, which std::set guarantees.
        auto covers = [&](const std::set<std::string>& have) {
            return std::includes(have.begin(), have.end(), ions.begin(), ions.end());
        };
        const std::string req = condition_requirement(f.condition);
        auto note = [&](const std::string& a, const std::string& b) {
            if (!brings_absent(a) && !brings_absent(b))
                found[{a, b, req}].push_back(i);
        };
        if (others.empty()) {
            for (const auto& [a, ia] : src)
                for (const auto& [b, ib] : src) {
                    // a < b visits each pair once and never pairs a reagent with itself. A reagent
                    // that covers all the ions alone is skipped, as its partner would contribute
                    // nothing needed.
                    if (!(a < b) || covers(ia) || covers(ib))
                        continue;
                    // For Ag+ and Cl-, sources {Ag+, NO3-} and {Cl-, Na+} each lack one ion but
                    // together hold both, so they make a pair.
                    const bool both_cover =
                        std::all_of(ions.begin(), ions.end(), [&a_ions = ia, &b_ions = ib](const std::string& ion) {
                            return a_ions.count(ion) != 0 || b_ions.count(ion) != 0;
                        });
                    if (both_cover)
                        note(a, b);
                }
        } else {
            // The other reactant fills one place, so a single source must supply every ion: for a
            // metal with H+, each source containing H+ gives a pair, the metal first.
            for (const auto& [a, ia] : src)
                if (covers(ia))
                    note(others[0], a);
        }
    }
    std::vector<IonPair> pairs;
    for (const auto& [key, eqs] : found)
        pairs.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), eqs});
    return pairs;
}

std::vector<int> molecular_equations(const ChemLibrary& lib, const std::string& a, const std::string& b)
{
    std::vector<int> out;
    for (int i = 0; i < lib.allfcs_count(); ++i) {
        const FANGCHENGSHI& f = lib.allfcs[i];
        if (f.type == kTypeIonic)
            continue;
        // The reactants other than water, as a set, are {a, b}: each is a
        // or b, and both are there.
        bool only_pair = true, has_a = false, has_b = false;
        // Stops at the first foreign reactant. Water is passed over before the comparison, so a
        // pair that names water itself finds nothing.
        for (int j = 0; j < f.fyw_count && only_pair; ++j) {
            const std::string& r = f.fyw[static_cast<size_t>(j)];
            if (r == kWaterName)
                continue;
            const bool is_a = r == a, is_b = r == b;
            only_pair = is_a || is_b;
            has_a = has_a || is_a;
            has_b = has_b || is_b;
        }
        if (only_pair && has_a && has_b)
            out.push_back(i);
    }
    return out;
}

// An exact match returns at once, even after an equation without requirements was noted. For
// requirement "X", equations asking "" at 4 and "X" at 9 give 9; without the latter, 4; if the
// only one asks "Y", -1.
int molecular_for(const ChemLibrary& lib, const IonPair& p)
{
    int any = -1;
    for (const int i : molecular_equations(lib, p.first, p.second)) {
        const std::string req = condition_requirement(lib.allfcs[i].condition);
        if (req == p.requirement)
            return i;
        if (req.empty() && any < 0)
            any = i;
    }
    return any;
}

} // namespace tesmora::lab
