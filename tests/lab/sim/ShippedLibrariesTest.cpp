// The reagent and equation libraries reactbench ships: they read without a
// word, are in the writers' own form, and hold sound chemistry: known
// species, balanced equations, molar masses that fit the formulas,
// solubilities that agree between the forms of one substance.
#include "lab/sim/Amounts.h"
#include "lab/tools/EquationSource.h"
#include "lab/sim/LibraryText.h"
#include "lab/sim/Heating.h"
#include "lab/sim/Library.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/IonPairs.h"
#include "lab/sim/SettledIons.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"
#include "support/TestFiles.h"
#include "support/TextFileLines.h"
#include "Formulas.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace tesmora {
namespace {

using namespace lab;
using labkit::AtomicWeights;
using labkit::IsAscii;
using labkit::SpeciesAtomsWithWater;

const std::string kResDir = std::string(TESMORA_SHIPPED_DATA_DIR) + "/res";
// The solubility the reagent library gives a liquid that mixes with water in
// any ratio (g per 100 g of water).
constexpr double kMiscible = 1000000;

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

// The equation library is what its source makes (the equations of
// data/reactbench/source and the molecular forms derived from the ionic
// ones, by reactbench_equations): a hand edit of either side fails here.
TEST_F(LabShippedLibraries, TheEquationLibraryIsWhatItsSourceMakes)
{
    SourceFaults faults;
    ChemLibrary made;
    ASSERT_TRUE(load_yp_lib(made, kResDir + "/allyp.txt").empty());
    ASSERT_TRUE(make_equation_library(made, std::string(TESMORA_SHIPPED_DATA_DIR) + "/source", faults))
        << ::testing::PrintToString(faults.lines);
    test::ScratchDir dir("madefcs");
    ASSERT_TRUE(save_fcs_lib(made, dir / "allfcs.txt").ok);
    const std::string shipped = test::ReadBytes(kResDir + "/allfcs.txt");
    const std::string written = test::ReadBytes(dir / "allfcs.txt");
    if (written != shipped) {
        // Name the first equation that differs.
        for (int i = 0; i < std::min(made.allfcs_count(), lib.allfcs_count()); ++i)
            if (!(made.allfcs[i] == lib.allfcs[i])) {
                ADD_FAILURE() << "first difference at " << lib.allfcs[i].name << ": shipped "
                              << equation_text(lib.allfcs[i]) << ", made " << equation_text(made.allfcs[i]);
                break;
            }
        FAIL() << "res/allfcs.txt is not what reactbench_equations writes of data/reactbench/source ("
               << made.allfcs_count() << " equations made, " << lib.allfcs_count() << " shipped)";
    }
}

// The colour strengths shipped beside the libraries read without a word,
// in code page 936 with CR LF ends, and each names a coloured solute or
// ion of the reagent library once.
TEST_F(LabShippedLibraries, ColourStrengthsNameColouredSolutesOfTheLibrary)
{
    const std::string path = kResDir + "/ypyanse.txt";
    const LibReport r = load_color_strengths(lib, path);
    EXPECT_TRUE(r.ok && r.empty()) << ::testing::PrintToString(r.messages);
    EXPECT_GE(lib.strengths.full.size(), 20u);
    const std::string bytes = test::ReadBytes(path);
    size_t named = 0;
    for (const std::string& line : test::LinesOf(bytes)) {
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        ++named;
        const std::string name = line.substr(0, line.find(' '));
        const int y = find_yp(lib, name);
        ASSERT_GE(y, 0) << name;
        const YpPhase phase = yp_phase(name);
        EXPECT_TRUE(phase == YpPhase::Dissolved || phase == YpPhase::Ion) << name;
        EXPECT_NE(lib.allyp[y].color, 0) << name << ": a colourless solute has no colour to show";
    }
    EXPECT_EQ(named, lib.strengths.full.size()) << "no name twice";
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "CR LF line ends";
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
        if (phase == YpPhase::Solid || phase == YpPhase::Liquid) {
            EXPECT_GT(y.density, 0.5);
        }
        if (phase == YpPhase::Gas) {
            EXPECT_TRUE(y.density > 0.00001 && y.density < 0.01);
        }
        std::map<std::string, double> atoms;
        int charge = 0;
        if (SpeciesAtomsWithWater(y.name, atoms, charge)) {
            double m = 0;
            for (const auto& [el, n] : atoms)
                m += AtomicWeights().at(el) * n;
            EXPECT_NEAR(y.mol_mass, m, 0.05);
            EXPECT_EQ(y.valence, charge);
        } else {
            EXPECT_FALSE(IsAscii(get_yp_formula(y.name))) << "formula not understood";
            EXPECT_GT(y.mol_mass, 0);
        }
        // Liquids that mix with water in any ratio say so with one large
        // solubility.
        if (y.remark.find("任意比") != std::string::npos) {
            EXPECT_EQ(y.solubility, kMiscible);
        }
        // A soluble solid dissolves into its dissolved form.
        if (phase == YpPhase::Solid && y.solubility > 0) {
            EXPECT_GE(find_yp(lib, get_yp_formula(y.name) + kDissolved), 0) << "soluble without a dissolved form";
        }
        // A dissolved form has the solubility of its solid, else of its gas,
        // since crystallisation reads the dissolved form's.
        if (phase == YpPhase::Dissolved) {
            const std::string formula = get_yp_formula(y.name);
            int partner = find_yp(lib, formula + kSolid);
            if (partner < 0)
                partner = find_yp(lib, formula + kGas);
            if (partner >= 0) {
                EXPECT_EQ(y.solubility, lib.allyp[partner].solubility);
            }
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
    // One millilitre of a concentrated acid holds what the bottle's acid
    // does (mol per litre).
    const std::pair<const char*, double> concentrated[] = {{"HCl(液体)", 12}, {"HNO3(液体)", 15}, {"H2SO4(液体)", 18.4}};
    for (const auto& [name, molar] : concentrated) {
        const YAOPIN& y = lib.allyp[find_yp(lib, name)];
        EXPECT_NEAR(y.density / y.mol_mass * 1000, molar, 0.03 * molar) << name;
    }
    const YAOPIN& air = lib.allyp[find_yp(lib, "惰性气体(气体)")];
    EXPECT_EQ(air.mol_mass, 29);
    const YAOPIN& nacl = lib.allyp[find_yp(lib, "NaCl(固体)")];
    EXPECT_EQ(nacl.solubility, 36);
}

// A liquid that mixes with water in any ratio and has a dissolved form is
// taken into the water as that form by an equation of the library, which
// the step applies and an indicator reads (takes_into_water): glacial
// acetic acid poured into water is vinegar, concentrated nitric acid dilute
// nitric acid; concentrated sulfuric acid once it is dilute (浓度<8), so
// that its own reactions keep it while it is concentrated. A liquid without
// a dissolved form (alcohol) stays a liquid of the one liquid.
TEST_F(LabShippedLibraries, ALiquidThatMixesWithWaterIsTakenIntoItAsItsDissolvedForm)
{
    int liquids = 0;
    for (const YAOPIN& y : lib.allyp) {
        if (yp_phase(y.name) != YpPhase::Liquid || y.name == kWaterName || y.solubility != kMiscible ||
            find_yp(lib, get_yp_formula(y.name) + kDissolved) < 0)
            continue;
        SCOPED_TRACE(y.name);
        ++liquids;
        bool taken = false;
        for (const FANGCHENGSHI& f : lib.allfcs) {
            const EquationTerms terms = equation_terms(f);
            for (int j = 0; j < terms.reactants.n; ++j)
                taken = taken || (takes_into_water(terms) && terms.reactants.term[static_cast<size_t>(j)].name == y.name);
        }
        EXPECT_TRUE(taken);
    }
    EXPECT_EQ(liquids, 3) << "concentrated sulfuric and nitric acid, glacial acetic acid";
}

TEST_F(LabShippedLibraries, EquationsBalanceAndNameKnownReagents)
{
    int waterIonisation = 0;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        SCOPED_TRACE(f.name);
        std::map<std::string, double> atoms; // reactants' less products'
        int charge = 0;
        bool ionic = false;
        // A dye (an indicator and what bleaching leaves of it) has no
        // formula: an equation naming one balances in mass instead.
        bool by_mass = false;
        double mass = 0;
        auto tally = [&](const std::string& name, int coef, int sign) {
            const int y = find_yp(lib, name);
            ASSERT_GE(y, 0) << name << " is no reagent";
            EXPECT_GT(coef, 0);
            mass += sign * lib.allyp[y].mol_mass * coef;
            std::map<std::string, double> a;
            int q = 0;
            if (!SpeciesAtomsWithWater(name, a, q)) {
                EXPECT_FALSE(IsAscii(get_yp_formula(name))) << name << ": formula not understood";
                by_mass = true;
            }
            for (const auto& [el, n] : a)
                atoms[el] += sign * n * coef;
            charge += sign * q * coef;
            ionic = ionic || get_yp_state(name) == kIon;
        };
        for (int j = 0; j < f.fyw_count; ++j)
            tally(f.fyw[j], f.fyw_xs[j], 1);
        for (int j = 0; j < f.scw_count; ++j)
            tally(f.scw[j], f.scw_xs[j], -1);
        if (by_mass) {
            EXPECT_NEAR(mass, 0, 0.05) << "masses do not balance";
        } else {
            for (const auto& [el, n] : atoms)
                EXPECT_NEAR(n, 0, 1e-9) << el << ": atoms do not balance";
        }
        EXPECT_EQ(charge, 0) << "charges do not balance";
        EXPECT_EQ(f.type, ionic ? "离子" : "普通");
        EXPECT_GT(f.speed, 0);
        EXPECT_TRUE(f.balance >= 0 && f.balance <= 100);
        EXPECT_TRUE(f.mode == "单向" || f.mode == "可逆");
        // A dissociation (one dissolved species into ions) is one-way for a
        // strong electrolyte; only a weak one keeps an equilibrium, whose
        // constant is small (the largest, sulfurous acid's first, is 0.017).
        bool ions_only = f.scw_count > 0;
        for (int j = 0; j < f.scw_count; ++j)
            ions_only = ions_only && get_yp_state(f.scw[j]) == kIon;
        if (f.fyw_count == 1 && get_yp_state(f.fyw[0]) == kDissolved && ions_only && f.mode == "可逆") {
            EXPECT_LT(f.balance, 0.05) << "a strong electrolyte stored as an equilibrium";
        }
        if (f.extra[2] == "水的电离") {
            ++waterIonisation;
            EXPECT_EQ(f.mode, "可逆");
            // Kw over the concentration of water, in the step's own units.
            EXPECT_NEAR(f.balance, 1e-14 / (1000 / 18.02), 0.05e-16);
        }
    }
    EXPECT_EQ(waterIonisation, 1);
}

// Heat is a temperature. "加热" asks only for a lit lamp, so a reaction that
// takes place because it is hot names the temperature it needs instead
// ("温度>220"): every decomposition (one substance apart from what stays,
// as a catalyst does), every oxidation by oxygen and every reaction of dry
// solids and gases that is heated. A lamp's "加热" stays for reactions in
// solution, which a lit lamp warms. A reaction of a liquid or in solution
// asks for no more than a heated liquid reaches (it is held at the boil).
// Only what needs a kiln's heat, which no spirit lamp gives, names a
// temperature above the one a lamp gives a dry vessel, so that it never
// runs on a lamp.
// The steps test a condition of several words only in the search, unless
// it names a concentration ("浓度>8") or what must be absent ("无NO3-"),
// when they test it word by word; no other condition has more than one
// word.
TEST_F(LabShippedLibraries, HeatedReactionsNameTheTemperatureTheyNeed)
{
    const std::set<std::string> kiln = {"1CaCO3(固体) == 1CaO(固体) + 1CO2(气体)"};
    int temperatures = 0;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        SCOPED_TRACE(f.name + ": " + f.condition);
        const CondTokens t = split_condition(f.condition);
        if (t.count > 1) {
            EXPECT_TRUE(names_concentration(f.condition) || names_absence(f.condition))
                << "a condition of several words";
        }
        int kept = 0; // reactants that are not products as well
        bool oxygen = false, dry = true;
        for (int j = 0; j < f.fyw_count; ++j) {
            bool catalyst = false;
            for (int p = 0; p < f.scw_count; ++p)
                catalyst = catalyst || f.scw[p] == f.fyw[j];
            kept += !catalyst;
            oxygen = oxygen || f.fyw[j] == "O2(气体)";
            const YpPhase ph = yp_phase(f.fyw[j]);
            dry = dry && (ph == YpPhase::Solid || ph == YpPhase::Gas);
        }
        // A vessel without water heats as a dry one, and a liquid reaches
        // its own boiling point.
        bool no_water = false;
        for (int k = 0; k < t.count; ++k)
            no_water = no_water || t.token[static_cast<size_t>(k)] == "无H2O(液体)";
        const bool boils = f.fyw_count == 1 && f.scw_count == 1 && yp_phase(f.fyw[0]) == YpPhase::Liquid &&
                           yp_phase(f.scw[0]) == YpPhase::Gas && get_yp_formula(f.fyw[0]) == get_yp_formula(f.scw[0]);
        for (int k = 0; k < t.count; ++k) {
            const std::string_view w = t.token[static_cast<size_t>(k)];
            if (w == "加热" || w == "加强热" || w == "高温") {
                EXPECT_FALSE(kept == 1) << "a decomposition heated without a temperature";
                EXPECT_FALSE(oxygen) << "an oxidation heated without a temperature";
                EXPECT_FALSE(dry) << "dry substances heated without a temperature";
            }
            if (w.starts_with("温度>")) {
                ++temperatures;
                const double x = platform::ParseReal(w.substr(std::strlen("温度>"))).value_or(-1);
                if (kiln.count(equation_text(f))) {
                    EXPECT_GT(x, kMaxDryTemperature) << "a lamp never heats a vessel so hot";
                } else {
                    EXPECT_TRUE(x >= 20 &&
                                x <= (dry || no_water || boils ? kMaxDryTemperature : kMaxLiquidTemperature))
                        << "a heated vessel reaches it";
                }
            }
        }
    }
    EXPECT_GE(temperatures, 15);
}

// The acids as the libraries hold them:
// - 浓盐酸 "HCl(液体)" and 浓硝酸 "HNO3(液体)" are the acid with its water
//   (CarriedWater); in a vessel they turn at once into the dissolved acid
//   and that water ("2HCl(液体) => 2HCl(溶解) + 7H2O(液体)"), so that they
//   react as the acid does and a diluted one is the dilute acid.
// - 浓硫酸 "H2SO4(液体)", nearly pure, stays a liquid of its own until water
//   brings it below 8 mol/l ("浓度<8"); its own reactions name it.
// - What only a concentrated acid does names the dissolved acid (or its
//   hydrogen ion) with "浓度>8", what only a dilute one does "浓度<8".
// - Hydrogen comes from a metal and hydrogen ions only with the anion of
//   hydrochloric or sulfuric acid among the reactants, so that nitric acid,
//   which oxidises metals, never gives hydrogen, as ions or not. (Hydrogen
//   iodide heated without water, its ions alone, gives hydrogen and
//   iodine: no metal.)
TEST_F(LabShippedLibraries, NitricAcidNeverGivesHydrogen)
{
    for (const FANGCHENGSHI& f : lib.allfcs) {
        bool hydrogen = false;
        for (int p = 0; p < f.scw_count; ++p)
            hydrogen = hydrogen || f.scw[p] == "H2(气体)";
        if (!hydrogen)
            continue;
        SCOPED_TRACE(f.name);
        bool hydrogen_ion = false, anion = false, metal = false;
        for (int j = 0; j < f.fyw_count; ++j) {
            const std::string& r = f.fyw[j];
            EXPECT_TRUE(r != "HNO3(溶解)" && r != "HNO3(液体)" && r != "NO3-(离子)") << r;
            hydrogen_ion = hydrogen_ion || r == "H+(离子)";
            anion = anion || r == "Cl-(离子)" || r == "SO42-(离子)";
            // An element of one or two letters, solid, and no nonmetal.
            const std::string e = get_yp_formula(r);
            metal = metal || (yp_phase(r) == YpPhase::Solid && !e.empty() && e.size() <= 2 &&
                              std::isupper(static_cast<unsigned char>(e[0])) &&
                              (e.size() == 1 || std::islower(static_cast<unsigned char>(e[1]))) &&
                              e != "C" && e != "S" && e != "P" && e != "Si");
        }
        if (hydrogen_ion && metal) {
            EXPECT_TRUE(anion) << "hydrogen ions without the anion of their acid";
        }
    }
    // Each concentrated acid that carries water turns into its dilute acid.
    for (const char* acid : {"HCl(液体)", "HNO3(液体)"}) {
        int dilutions = 0;
        for (const FANGCHENGSHI& f : lib.allfcs)
            dilutions += f.fyw_count == 1 && f.fyw[0] == acid && f.condition.empty() &&
                         f.scw[0] == get_yp_formula(acid) + kDissolved;
        EXPECT_EQ(dilutions, 1) << acid;
    }
}

// Without an indicator the ionic option is off, and only molecular
// equations run: every pair of reagents that the ionic equations make react
// has a molecular equation of its own, asking no more of the vessel than
// the ionic one does (the laboratory-wide check that they react alike is
// lab_sim_ion_pairs_tests), but for a pair whose reaction leaves ions that
// make no salt of the library: without ions the two stay the salts they
// came from.
TEST_F(LabShippedLibraries, EveryPairTheIonicEquationsMakeReactHasItsMolecularEquation)
{
    const std::vector<IonPair> pairs = derive_ion_pairs(lib);
    EXPECT_GT(pairs.size(), 300u);
    for (const IonPair& p : pairs) {
        FANGCHENGSHI derived;
        std::string fault;
        if (molecular_for(lib, p) < 0 && !derive_molecular_form(lib, p, derived, fault) && fault == kLeftUnsalted)
            continue;
        EXPECT_GE(molecular_for(lib, p), 0)
            << p.first << " + " << p.second << (p.requirement.empty() ? "" : " (" + p.requirement + ")") << " by "
            << lib.allfcs[p.ionic[0]].name;
    }
    // The course's ion tests among them.
    auto has = [&](const char* a, const char* b) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const IonPair& p) {
            return (p.first == a && p.second == b) || (p.first == b && p.second == a);
        });
    };
    EXPECT_TRUE(has("AgNO3(溶解)", "NH4Cl(溶解)"));
    EXPECT_TRUE(has("BaCl2(溶解)", "K2SO4(溶解)"));
    EXPECT_TRUE(has("Fe2(SO4)3(溶解)", "KSCN(溶解)"));
    EXPECT_TRUE(has("Zn(固体)", "CuCl2(溶解)"));
    EXPECT_TRUE(has("H2SO4(溶解)", "NaAlO2(溶解)"));
}

// A listed equation keeps every library equation that it counts as the
// same out of an object's automatic search; no shipped equation may hide
// another that way.
TEST_F(LabShippedLibraries, NoEquationHidesAnother)
{
    for (int a = 0; a < lib.allfcs_count(); ++a)
        for (int b = 0; b < lib.allfcs_count(); ++b)
            if (a != b) {
                EXPECT_EQ(same_fcs(lib.allfcs[a], lib.allfcs[b]), 0) << a << " hides " << b;
            }
}

} // namespace
} // namespace tesmora
