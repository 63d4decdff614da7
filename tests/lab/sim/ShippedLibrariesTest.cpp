// The reagent and equation libraries reactbench ships: they read without a
// word, are in the writers' own form, and hold sound chemistry: known
// species, balanced equations, molar masses that fit the formulas,
// solubilities that agree between the forms of one substance.
#include "lab/sim/Amounts.h"
#include "lab/sim/Library.h"
#include "lab/sim/ReagentNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace tesmora {
namespace {

using namespace lab;
using Atoms = std::map<std::string, int>;

const std::string kResDir = std::string(TESMORA_SHIPPED_DATA_DIR) + "/res";

const std::map<std::string, double>& AtomicWeights()
{
    static const std::map<std::string, double> w{
        {"H", 1.008},   {"C", 12.011}, {"N", 14.007}, {"O", 15.999}, {"Na", 22.990}, {"Mg", 24.305},
        {"Al", 26.982}, {"P", 30.974}, {"S", 32.06},  {"Cl", 35.45}, {"K", 39.098},  {"Ca", 40.078},
        {"Mn", 54.938}, {"Fe", 55.845}, {"Cu", 63.546}, {"Zn", 65.38}, {"Ag", 107.87}, {"Ba", 137.33}};
    return w;
}

// The ions the library ships, with their atoms and charge ("Fe3+" and
// "NH4+" cannot both be read by one rule).
const std::map<std::string, std::pair<std::string, int>>& IonTable()
{
    static const std::map<std::string, std::pair<std::string, int>> t{
        {"H+", {"H", 1}},         {"OH-", {"OH", -1}},       {"Na+", {"Na", 1}},     {"K+", {"K", 1}},
        {"Ca2+", {"Ca", 2}},      {"Cl-", {"Cl", -1}},       {"SO42-", {"SO4", -2}}, {"CO32-", {"CO3", -2}},
        {"NO3-", {"NO3", -1}},    {"Ag+", {"Ag", 1}},        {"Ba2+", {"Ba", 2}},    {"Cu2+", {"Cu", 2}},
        {"Fe3+", {"Fe", 3}},      {"Fe2+", {"Fe", 2}},       {"Zn2+", {"Zn", 2}},    {"Mg2+", {"Mg", 2}},
        {"NH4+", {"NH4", 1}},     {"CH3COO-", {"CH3COO", -1}}, {"MnO4-", {"MnO4", -1}}};
    return t;
}

// Atoms of a formula such as "Ca(OH)2" or "CH3COONa"; false for anything
// else (Chinese names, unknown elements).
bool ParseFormula(const std::string& f, size_t& i, Atoms& out, bool inner)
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
bool SpeciesAtoms(const std::string& name, Atoms& atoms, int& charge)
{
    std::string formula = get_yp_formula(name);
    charge = 0;
    if (get_yp_state(name) == kIon) {
        const auto it = IonTable().find(formula);
        if (it == IonTable().end())
            return false;
        formula = it->second.first;
        charge = it->second.second;
    }
    size_t i = 0;
    atoms.clear();
    return ParseFormula(formula, i, atoms, false);
}

bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

class LabShippedLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ypReport = load_yp_lib(lib, kResDir + "/allyp.txt");
        fcsReport = load_fcs_lib(lib, kResDir + "/allfcs.txt");
        ASSERT_GT(lib.allyp_count(), 0);
        ASSERT_GT(lib.allfcs_count(), 0);
    }
    ChemLibrary lib;
    LibReport ypReport, fcsReport;
};

TEST_F(LabShippedLibraries, ReadWithoutAReportAndAreInTheWritersForm)
{
    EXPECT_TRUE(ypReport.ok && ypReport.empty()) << ::testing::PrintToString(ypReport.messages);
    EXPECT_TRUE(fcsReport.ok && fcsReport.empty()) << ::testing::PrintToString(fcsReport.messages);
    test::ScratchDir dir("shippedlib");
    LibReport r = save_yp_lib(lib, dir / "allyp.txt");
    EXPECT_TRUE(r.ok && r.empty()) << ::testing::PrintToString(r.messages);
    r = save_fcs_lib(lib, dir / "allfcs.txt");
    EXPECT_TRUE(r.ok && r.empty());
    EXPECT_TRUE(test::ReadBytes(dir / "allyp.txt") == test::ReadBytes(kResDir + "/allyp.txt"));
    EXPECT_TRUE(test::ReadBytes(dir / "allfcs.txt") == test::ReadBytes(kResDir + "/allfcs.txt"));

    // The laboratory's start-up finds them under its program folder.
    Laboratory lab;
    lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
    EXPECT_TRUE(load_libraries(lab).empty());
    EXPECT_EQ(lab.water_color, lab.lib.allyp[find_yp(lab.lib, "H2O(液体)")].color);
}

TEST_F(LabShippedLibraries, ReagentsAreSound)
{
    std::set<std::string> seen;
    for (const YAOPIN& y : lib.allyp) {
        SCOPED_TRACE(y.name);
        EXPECT_TRUE(seen.insert(y.name).second) << "listed twice";
        EXPECT_EQ(y.key_name, y.name);
        EXPECT_NE(y.color, kWhite) << "pure white is the transparent colour";
        EXPECT_EQ(y.color & ~0xFFFFFF, 0);
        EXPECT_GE(y.solubility, 0);
        const YpPhase phase = yp_phase(y.name);
        EXPECT_NE(get_yp_state(y.name), "");
        if (phase == YpPhase::Solid || phase == YpPhase::Liquid)
            EXPECT_GT(y.density, 0.5);
        if (phase == YpPhase::Gas)
            EXPECT_TRUE(y.density > 0.00001 && y.density < 0.01);
        Atoms atoms;
        int charge = 0;
        if (IsAscii(get_yp_formula(y.name))) {
            ASSERT_TRUE(SpeciesAtoms(y.name, atoms, charge)) << "formula not understood";
            double m = 0;
            for (const auto& [el, n] : atoms)
                m += AtomicWeights().at(el) * n;
            EXPECT_NEAR(y.mol_mass, m, 0.1);
            EXPECT_EQ(y.valence, charge);
        } else {
            EXPECT_GT(y.mol_mass, 0);
        }
        // A dissolved form has the solubility of its solid, else of its gas,
        // since crystallisation reads the dissolved form's.
        if (phase == YpPhase::Dissolved) {
            const std::string formula = get_yp_formula(y.name);
            int partner = find_yp(lib, formula + kSolid);
            if (partner < 0)
                partner = find_yp(lib, formula + kGas);
            if (partner >= 0)
                EXPECT_EQ(y.solubility, lib.allyp[partner].solubility);
        }
    }
    for (const char* must : {"H2O(液体)", "H2O(气体)", "惰性气体(气体)", "H+(离子)", "OH-(离子)", "甲基橙(指示剂)",
                             "石蕊(指示剂)", "酚酞(指示剂)", "HCl(溶解)", "H2SO4(溶解)", "HNO3(溶解)",
                             "CH3COOH(溶解)", "NaOH(溶解)", "KOH(溶解)", "Ca(OH)2(溶解)", "NH3(溶解)",
                             "NaCl(固体)", "Na2CO3(固体)", "NaHCO3(固体)", "CaCO3(固体)", "CaCl2(固体)",
                             "CuSO4(固体)", "BaCl2(固体)", "AgNO3(固体)", "KMnO4(固体)", "KClO3(固体)",
                             "MnO2(固体)", "H2O2(溶解)", "H2(气体)", "O2(气体)", "CO2(气体)", "NH3(气体)",
                             "Cl2(气体)", "SO2(气体)", "HCl(气体)", "Zn(固体)", "Fe(固体)", "Cu(固体)", "Mg(固体)",
                             "CuO(固体)", "AgCl(固体)", "BaSO4(固体)", "Cu(OH)2(固体)", "Fe(OH)3(固体)"})
        EXPECT_GE(find_yp(lib, must), 0) << must;
    const YAOPIN& air = lib.allyp[find_yp(lib, "惰性气体(气体)")];
    EXPECT_EQ(air.mol_mass, 29);
    const YAOPIN& nacl = lib.allyp[find_yp(lib, "NaCl(固体)")];
    EXPECT_EQ(nacl.solubility, 36);
}

TEST_F(LabShippedLibraries, EquationsBalanceAndNameKnownReagents)
{
    int waterIonisation = 0;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        SCOPED_TRACE(f.name);
        Atoms left, right;
        int charge = 0;
        bool ionic = false;
        auto tally = [&](const std::string& name, int coef, Atoms& into, int sign) {
            EXPECT_GE(find_yp(lib, name), 0) << name << " is no reagent";
            EXPECT_GT(coef, 0);
            Atoms a;
            int q = 0;
            ASSERT_TRUE(SpeciesAtoms(name, a, q)) << name;
            for (const auto& [el, n] : a)
                into[el] += n * coef;
            charge += sign * q * coef;
            ionic = ionic || get_yp_state(name) == kIon;
        };
        for (int j = 0; j < f.fyw_count; ++j)
            tally(f.fyw[j], f.fyw_xs[j], left, 1);
        for (int j = 0; j < f.scw_count; ++j)
            tally(f.scw[j], f.scw_xs[j], right, -1);
        EXPECT_EQ(left, right) << "atoms do not balance";
        EXPECT_EQ(charge, 0) << "charges do not balance";
        EXPECT_EQ(f.type, ionic ? "离子" : "普通");
        EXPECT_GT(f.speed, 0);
        EXPECT_TRUE(f.balance >= 0 && f.balance <= 100);
        EXPECT_TRUE(f.mode == "单向" || f.mode == "可逆");
        if (f.extra[2] == "水的电离") {
            ++waterIonisation;
            EXPECT_EQ(f.mode, "可逆");
            // Kw over the concentration of water, in the step's own units.
            EXPECT_NEAR(f.balance, 1e-14 / (1000 / 18.02), 0.05e-16);
        }
    }
    EXPECT_EQ(waterIonisation, 1);
}

// A listed equation keeps every library equation that it counts as the
// same out of an object's automatic search; no shipped equation may hide
// another that way.
TEST_F(LabShippedLibraries, NoEquationHidesAnother)
{
    for (int a = 0; a < lib.allfcs_count(); ++a)
        for (int b = 0; b < lib.allfcs_count(); ++b)
            if (a != b)
                EXPECT_EQ(same_fcs(lib.allfcs[a], lib.allfcs[b]), 0) << a << " hides " << b;
}

} // namespace
} // namespace tesmora
