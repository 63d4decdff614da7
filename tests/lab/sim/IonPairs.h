// The pairs of reagents that react through the library's ionic equations,
// derived from the library itself. With the ionic option on, a dissolved
// salt, acid or base is the ions of its dissociation; two such reagents
// whose ions together are what an ionic equation takes react with each
// other, and so does a reagent that is no salt (a metal, an oxide, a gas)
// with a salt whose ions an ionic equation takes with it. With the option
// off only molecular equations run, so each such pair needs one of its own.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/Library.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"

namespace tesmora::labkit {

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
inline std::string Requirement(std::string_view condition)
{
    std::string out;
    const lab::CondTokens t = lab::split_condition(condition);
    for (int k = 0; k < t.count; ++k) {
        const std::string_view w = t.token[static_cast<size_t>(k)];
        if (w.empty() || lab::parse_condition_token(w).kind == lab::Condition::Kind::Absent)
            continue;
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

// What a condition's absence words name ("无NO3-" names "NO3-").
inline std::vector<std::string> Absences(std::string_view condition)
{
    std::vector<std::string> out;
    const lab::CondTokens t = lab::split_condition(condition);
    for (int k = 0; k < t.count; ++k)
        if (lab::Condition c = lab::parse_condition_token(t.token[static_cast<size_t>(k)]);
            c.kind == lab::Condition::Kind::Absent)
            out.push_back(std::move(c.absent));
    return out;
}

// The dissolved reagents a vessel can be given as such, with the ions of
// their one-way dissociation: those whose solid (at least 0.1 g in 100 g of
// water), liquid or gas form the library holds, and those known only in
// solution that state a solubility of their own. A dissolved form that only
// reactions make (solubility 0, no other form) is no reagent a teacher
// mixes, nor is the saturated solution of a salt that hardly dissolves.
inline std::map<std::string, std::set<std::string>> IonSources(const lab::ChemLibrary& lib)
{
    using namespace lab;
    std::map<std::string, std::set<std::string>> src;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        if (f.type != kTypeIonic || f.mode != kModeOneWay || f.fyw_count != 1 || f.fyw_xs[0] <= 0 ||
            f.scw_count < 1 || yp_phase(f.fyw[0]) != YpPhase::Dissolved || src.count(f.fyw[0]))
            continue;
        std::set<std::string> ions;
        for (int p = 0; p < f.scw_count; ++p)
            if (yp_phase(f.scw[static_cast<size_t>(p)]) == YpPhase::Ion)
                ions.insert(f.scw[static_cast<size_t>(p)]);
        if (static_cast<int>(ions.size()) != f.scw_count)
            continue;
        const std::string formula = get_yp_formula(f.fyw[0]);
        const int dissolved = find_yp(lib, f.fyw[0]);
        const int solid = find_yp(lib, formula + kSolid);
        const bool bottled = solid >= 0 ? lib.allyp[solid].solubility >= 0.1
                                        : find_yp(lib, formula + kLiquid) >= 0 || find_yp(lib, formula + kGas) >= 0 ||
                                              (dissolved >= 0 && lib.allyp[dissolved].solubility > 0);
        if (bottled)
            src[f.fyw[0]] = ions;
    }
    return src;
}

inline std::vector<IonPair> DeriveIonPairs(const lab::ChemLibrary& lib)
{
    using namespace lab;
    const auto src = IonSources(lib);
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<int>> found;
    for (int i = 0; i < lib.allfcs_count(); ++i) {
        const FANGCHENGSHI& f = lib.allfcs[i];
        if (f.type != kTypeIonic || f.mode != kModeOneWay || f.extra[2] == kWaterIonisationTag)
            continue;
        std::set<std::string> ions;
        std::vector<std::string> others;
        for (int j = 0; j < f.fyw_count; ++j) {
            const std::string& r = f.fyw[static_cast<size_t>(j)];
            if (yp_phase(r) == YpPhase::Ion)
                ions.insert(r);
            else if (r != kWaterName)
                others.push_back(r);
        }
        if (ions.empty() || others.size() > 1)
            continue;
        // The ions of one reagent by themselves: that reagent's own
        // dissociation or decomposition, no reaction of a pair.
        if (others.empty() && std::any_of(src.begin(), src.end(), [&](const auto& s) { return s.second == ions; }))
            continue;
        // A pair that brings what the condition says must be absent never
        // reacts by this equation.
        const std::vector<std::string> absent = Absences(f.condition);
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
        auto covers = [&](const std::set<std::string>& have) {
            return std::includes(have.begin(), have.end(), ions.begin(), ions.end());
        };
        const std::string req = Requirement(f.condition);
        auto note = [&](const std::string& a, const std::string& b) {
            if (!brings_absent(a) && !brings_absent(b))
                found[{a, b, req}].push_back(i);
        };
        if (others.empty()) {
            for (const auto& [a, ia] : src)
                for (const auto& [b, ib] : src) {
                    if (!(a < b) || covers(ia) || covers(ib))
                        continue;
                    std::set<std::string> both = ia;
                    both.insert(ib.begin(), ib.end());
                    if (covers(both))
                        note(a, b);
                }
        } else {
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

// The library's molecular equations of a pair: not ionic, their reactants
// (water aside) exactly the two.
inline std::vector<int> MolecularEquations(const lab::ChemLibrary& lib, const std::string& a, const std::string& b)
{
    using namespace lab;
    std::vector<int> out;
    for (int i = 0; i < lib.allfcs_count(); ++i) {
        const FANGCHENGSHI& f = lib.allfcs[i];
        if (f.type == kTypeIonic)
            continue;
        std::set<std::string> r;
        for (int j = 0; j < f.fyw_count; ++j)
            if (f.fyw[static_cast<size_t>(j)] != kWaterName)
                r.insert(f.fyw[static_cast<size_t>(j)]);
        if (r == std::set<std::string>{a, b})
            out.push_back(i);
    }
    return out;
}

// The molecular equation that stands for a pair's ionic reaction: one
// asking what the ionic one asks, else one asking nothing; -1 for none.
inline int MolecularFor(const lab::ChemLibrary& lib, const IonPair& p)
{
    int any = -1;
    for (const int i : MolecularEquations(lib, p.first, p.second)) {
        const std::string req = Requirement(lib.allfcs[i].condition);
        if (req == p.requirement)
            return i;
        if (req.empty() && any < 0)
            any = i;
    }
    return any;
}

} // namespace tesmora::labkit
