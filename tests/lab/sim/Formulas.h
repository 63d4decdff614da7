// Chemical formulas of the shipped reagents as the laboratory tests read
// them: atoms of a formula such as "Ca(OH)2", and the atoms and charge of a
// species name such as "SO42-(离子)".
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "lab/sim/ReagentNames.h"

namespace tesmora::labkit {

using Atoms = std::map<std::string, int>;

inline const std::map<std::string, double>& AtomicWeights()
{
    static const std::map<std::string, double> w{
        {"H", 1.008},   {"C", 12.011}, {"N", 14.007}, {"O", 15.999}, {"Na", 22.990}, {"Mg", 24.305},
        {"Al", 26.982}, {"P", 30.974}, {"S", 32.06},  {"Cl", 35.45}, {"K", 39.098},  {"Ca", 40.078},
        {"Mn", 54.938}, {"Fe", 55.845}, {"Cu", 63.546}, {"Zn", 65.38}, {"Ag", 107.87}, {"I", 126.904}, {"Ba", 137.33}, {"Br", 79.904}};
    return w;
}

// The ions the library ships, with their atoms and charge ("Fe3+" and
// "NH4+" cannot both be read by one rule).
inline const std::map<std::string, std::pair<std::string, int>>& IonTable()
{
    static const std::map<std::string, std::pair<std::string, int>> t{
        {"H+", {"H", 1}},         {"OH-", {"OH", -1}},       {"Na+", {"Na", 1}},     {"K+", {"K", 1}},
        {"Ca2+", {"Ca", 2}},      {"Cl-", {"Cl", -1}},       {"SO42-", {"SO4", -2}}, {"CO32-", {"CO3", -2}},
        {"NO3-", {"NO3", -1}},    {"Ag+", {"Ag", 1}},        {"Ba2+", {"Ba", 2}},    {"Cu2+", {"Cu", 2}},
        {"Fe3+", {"Fe", 3}},      {"Fe2+", {"Fe", 2}},       {"Zn2+", {"Zn", 2}},    {"Mg2+", {"Mg", 2}},
        {"NH4+", {"NH4", 1}},     {"CH3COO-", {"CH3COO", -1}}, {"MnO4-", {"MnO4", -1}}, {"Al3+", {"Al", 3}},
        {"HCO3-", {"HCO3", -1}},  {"SO32-", {"SO3", -2}},    {"MnO42-", {"MnO4", -2}}, {"AlO2-", {"AlO2", -1}},
        {"ClO-", {"ClO", -1}},    {"SCN-", {"SCN", -1}},     {"I-", {"I", -1}},      {"HSO3-", {"HSO3", -1}},
        {"Mn2+", {"Mn", 2}},      {"S2-", {"S", -2}},        {"HS-", {"HS", -1}},    {"I3-", {"I3", -1}},
        {"Br-", {"Br", -1}},      {"ClO3-", {"ClO3", -1}},   {"Cu(OH)+", {"Cu(OH)", 1}}, {"Fe(OH)2+", {"Fe(OH)", 2}},
        {"Al(OH)2+", {"Al(OH)", 2}}};
    return t;
}

// Atoms of a formula such as "Ca(OH)2" or "CH3COONa"; false for anything
// else (Chinese names, unknown elements).
inline bool ParseFormula(const std::string& f, size_t& i, Atoms& out, bool inner)
{
    while (i < f.size()) {
        Atoms part;
        if (f[i] == '(') {
            ++i;
            if (!ParseFormula(f, i, part, true) || i >= f.size() || f[i] != ')')
                return false;
            ++i;
        } else if (f[i] == ')') {
            return inner;
        } else if (std::isupper(static_cast<unsigned char>(f[i]))) {
            std::string el(1, f[i++]);
            if (i < f.size() && std::islower(static_cast<unsigned char>(f[i])))
                el += f[i++];
            if (!AtomicWeights().count(el))
                return false;
            part[el] = 1;
        } else {
            return false;
        }
        int n = 0;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
            n = n * 10 + (f[i++] - '0');
        for (const auto& [el, k] : part)
            out[el] += k * (n == 0 ? 1 : n);
    }
    return !inner;
}

// Atoms and charge of a species name; false when its formula is no formula.
// A hydrate such as "NH3·H2O" adds up its parts; a colloid ("Fe(OH)3胶体")
// and the precipitate it coagulates into ("Fe(OH)3沉淀") are its substance.
inline bool SpeciesAtoms(const std::string& name, Atoms& atoms, int& charge)
{
    std::string formula = lab::get_yp_formula(name);
    for (const std::string form : {"胶体", "沉淀"})
        if (formula.size() > form.size() && formula.ends_with(form))
            formula.resize(formula.size() - form.size());
    charge = 0;
    if (lab::get_yp_state(name) == lab::kIon) {
        const auto it = IonTable().find(formula);
        if (it == IonTable().end())
            return false;
        formula = it->second.first;
        charge = it->second.second;
    }
    atoms.clear();
    static const std::string kDot = "\u00B7";
    size_t from = 0;
    for (;;) {
        const size_t dot = formula.find(kDot, from);
        const std::string part = formula.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        size_t i = 0;
        if (part.empty() || !ParseFormula(part, i, atoms, false))
            return false;
        if (dot == std::string::npos)
            return true;
        from = dot + kDot.size();
    }
}

// A concentrated acid of the reagent library ("浓盐酸", "浓硝酸") is the acid
// with its water: per mol of acid its record holds this many mol of water
// too, so that its molar mass and density are the concentrated solution's.
inline double CarriedWater(const std::string& name)
{
    static const std::map<std::string, double> w{{"HCl(液体)", 3.5}, {"HNO3(液体)", 5.0 / 3}};
    const auto it = w.find(name);
    return it == w.end() ? 0.0 : it->second;
}

// Atoms of one mol of a species with the water it carries; false as
// SpeciesAtoms.
inline bool SpeciesAtomsWithWater(const std::string& name, std::map<std::string, double>& atoms, int& charge)
{
    Atoms a;
    if (!SpeciesAtoms(name, a, charge))
        return false;
    atoms.clear();
    for (const auto& [el, n] : a)
        atoms[el] += n;
    if (const double w = CarriedWater(name); w > 0) {
        atoms["H"] += 2 * w;
        atoms["O"] += w;
    }
    return true;
}

inline bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace tesmora::labkit
