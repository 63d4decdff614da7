// The reactions a secondary-school course shows, each run in a new vessel
// on the shipped libraries: the default options (ionic reactions off), or
// the ionic option on for the ionic form, a lamp under the vessel where the
// reaction needs heat. The vessel is stoppered so that the gases stay to be
// counted. Each reaction must have gone by the amounts of its equation
// within the time given; the reactions a course shows not to happen must
// leave every amount as it was.
#include "lab/sim/Amounts.h"
#include "lab/sim/Heating.h"
#include "lab/sim/IonPairs.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/LiquidColumn.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"
#include "lab/sim/SolidLayer.h"
#include "lab/sim/Transfers.h"
#include "platform/Messages.h"
#include "LabKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;

using labkit::kWaterMolarMass;

// Forms in which a product may be found once the vessel has settled: a gas
// partly dissolved (carbon dioxide also as carbonic acid, and in an acidic
// ionic vessel a little as hydrogencarbonate), a salt partly crystallised.
const std::vector<std::string> kCO2 = {"CO2(气体)", "CO2(溶解)", "H2CO3(溶解)", "HCO3-(离子)"};
const std::vector<std::string> kNH3 = {"NH3(气体)", "NH3(溶解)", "NH3·H2O(溶解)"};
const std::vector<std::string> kWater = {"H2O(液体)", "H2O(气体)"};
// Chlorine in water partly becomes hypochlorous acid; sulfur dioxide
// sulfurous acid.
const std::vector<std::string> kCl2 = {"Cl2(气体)", "Cl2(溶解)", "HClO(溶解)"};
const std::vector<std::string> kSO2 = {"SO2(气体)", "SO2(溶解)", "H2SO3(溶解)", "HSO3-(离子)"};
// The share of dissolved sulfur dioxide that is sulfurous acid: the
// equilibrium's 0.18 times water's 1000 / 18.02 mol/L, about ten in eleven.
constexpr double kSulfurousShare = 0.18 * 1000 / 18.02 / (1 + 0.18 * 1000 / 18.02);

struct Amount {
    std::vector<std::string> names; // summed
    double mol;
    std::vector<std::string> less = {}; // taken off the sum
};

Amount A(const char* name, double mol) { return {{name}, mol}; }
// The forms and one more species.
std::vector<std::string> Plus(std::vector<std::string> names, const char* more)
{
    names.emplace_back(more);
    return names;
}
Amount A(std::vector<std::string> names, double mol) { return {std::move(names), mol}; }
// A salt that may have crystallised out of little water, or a precipitate
// of which a little stays dissolved (magnesium hydroxide).
Amount Salt(const std::string& formula, double mol) { return {{formula + "(溶解)", formula + "(固体)"}, mol}; }

// kOpen leaves the beaker without its stopper.
enum Opt { kPlain = 0, kIonic = 1, kHeat = 2, kOpen = 4 };

struct Case {
    const char* reaction; // as the course writes it
    int options;
    double water_ml;
    std::vector<std::pair<const char*, double>> put; // mol
    double seconds;
    std::vector<Amount> expect; // after `seconds`; empty: nothing may change
    double start_c = kRoomTemperature;
};

// Water gives the ionic vessel its own H+ and OH- (about 1e-9 mol here),
// so amounts are compared to a millionth of a mole.
constexpr double kTolerance = 1e-6;

// What must not happen must not happen later either: such a case runs
// until its vessel settles, within this many seconds.
constexpr double kUntilSettled = 0;
constexpr double kLongestSettling = 180;

// The table is written in parts, one function each, joined in their order:
// a single initializer of all the cases kept the compiler busy for minutes
// in the sanitized build.
template <class... Part>
std::vector<Case> Joined(Part... parts)
{
    std::vector<Case> all;
    (std::ranges::move(parts(), std::back_inserter(all)), ...);
    return all;
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = Joined([] { return std::vector<Case>{
        // Metals with dilute acids; iron gives iron(II).
        {"Zn + 2HCl == ZnCl2 + H2", kPlain, 20, {{"Zn(固体)", 0.005}, {"HCl(溶解)", 0.02}}, 19,
         {A("ZnCl2(溶解)", 0.005), A("H2(气体)", 0.005), A("Zn(固体)", 0), A("HCl(溶解)", 0.01)}},
        {"Fe + 2HCl == FeCl2 + H2", kPlain, 20, {{"Fe(固体)", 0.005}, {"HCl(溶解)", 0.02}}, 37,
         {A("FeCl2(溶解)", 0.005), A("H2(气体)", 0.005), A("Fe(固体)", 0), A("FeCl3(溶解)", 0)}},
        {"Mg + 2HCl == MgCl2 + H2", kPlain, 20, {{"Mg(固体)", 0.005}, {"HCl(溶解)", 0.02}}, 6,
         {A("MgCl2(溶解)", 0.005), A("H2(气体)", 0.005), A("Mg(固体)", 0)}},
        {"2Al + 6HCl == 2AlCl3 + 3H2", kPlain, 20, {{"Al(固体)", 0.004}, {"HCl(溶解)", 0.02}}, 30,
         {A("AlCl3(溶解)", 0.004), A("H2(气体)", 0.006), A("Al(固体)", 0), A("HCl(溶解)", 0.008)}},
        {"Zn + H2SO4 == ZnSO4 + H2", kPlain, 20, {{"Zn(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, 19,
         {A("ZnSO4(溶解)", 0.005), A("H2(气体)", 0.005), A("H2SO4(溶解)", 0.005)}},
        {"Fe + H2SO4 == FeSO4 + H2", kPlain, 20, {{"Fe(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, 37,
         {A("FeSO4(溶解)", 0.005), A("H2(气体)", 0.005)}},
        {"Mg + H2SO4 == MgSO4 + H2", kPlain, 20, {{"Mg(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, 6,
         {A("MgSO4(溶解)", 0.005), A("H2(气体)", 0.005)}},
        {"2Al + 3H2SO4 == Al2(SO4)3 + 3H2", kPlain, 20, {{"Al(固体)", 0.004}, {"H2SO4(溶解)", 0.01}}, 30,
         {A("Al2(SO4)3(溶解)", 0.002), A("H2(气体)", 0.006), A("H2SO4(溶解)", 0.004)}},
        {"Zn + 2H+ == Zn2+ + H2", kIonic, 20, {{"Zn(固体)", 0.005}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 19,
         {A("Zn2+(离子)", 0.005), A("H2(气体)", 0.005), A("H+(离子)", 0.01)}},
        {"Fe + 2H+ == Fe2+ + H2", kIonic, 20, {{"Fe(固体)", 0.005}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 37,
         {A("Fe2+(离子)", 0.005), A("H2(气体)", 0.005), A("Fe3+(离子)", 0)}},
        {"Mg + 2H+ == Mg2+ + H2", kIonic, 20, {{"Mg(固体)", 0.005}, {"H+(离子)", 0.02}, {"SO42-(离子)", 0.01}}, 6,
         {A("Mg2+(离子)", 0.005), A("H2(气体)", 0.005)}},
        {"2Al + 6H+ == 2Al3+ + 3H2", kIonic, 20, {{"Al(固体)", 0.004}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 30,
         {A("Al3+(离子)", 0.004), A("H2(气体)", 0.006), A("H+(离子)", 0.008)}},
        // Magnesium and zinc in acetic acid, a weak acid: hydrogen too, at
        // about a tenth of their pace in hydrochloric acid
        // (MetalsGiveHydrogenMoreSlowlyInAceticAcidThanInHydrochloricAcid).
        {"Mg + 2CH3COOH == (CH3COO)2Mg + H2", kPlain, 20, {{"Mg(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 8,
         {A("(CH3COO)2Mg(溶解)", 0.002), A("H2(气体)", 0.002), A("Mg(固体)", 0), A("CH3COOH(溶解)", 0.016)}},
        {"Zn + 2CH3COOH == (CH3COO)2Zn + H2", kPlain, 20, {{"Zn(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 80,
         {A("(CH3COO)2Zn(溶解)", 0.002), A("H2(气体)", 0.002), A("Zn(固体)", 0)}},
        {"Mg + 2CH3COOH == Mg2+ + 2CH3COO- + H2", kIonic, 20, {{"Mg(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 8,
         {A("Mg2+(离子)", 0.002), A("H2(气体)", 0.002), A({"CH3COOH(溶解)", "CH3COO-(离子)"}, 0.02)}},
        {"Zn + 2CH3COOH == Zn2+ + 2CH3COO- + H2", kIonic, 20, {{"Zn(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 80,
         {A("Zn2+(离子)", 0.002), A("H2(气体)", 0.002), A("Zn(固体)", 0)}},

        // Metals with salt solutions.
        {"Fe + CuSO4 == FeSO4 + Cu", kPlain, 20, {{"Fe(固体)", 0.01}, {"CuSO4(溶解)", 0.005}}, 28,
         {A("FeSO4(溶解)", 0.005), A("Cu(固体)", 0.005), A("Fe(固体)", 0.005)}},
        {"Zn + CuSO4 == ZnSO4 + Cu", kPlain, 20, {{"Zn(固体)", 0.01}, {"CuSO4(溶解)", 0.005}}, 19,
         {A("ZnSO4(溶解)", 0.005), A("Cu(固体)", 0.005), A("CuSO4(溶解)", 0)}},
        {"Zn + FeSO4 == ZnSO4 + Fe", kPlain, 20, {{"Zn(固体)", 0.01}, {"FeSO4(溶解)", 0.005}}, 28,
         {A("ZnSO4(溶解)", 0.005), A("Fe(固体)", 0.005), A("Zn(固体)", 0.005)}},
        {"Mg + CuSO4 == MgSO4 + Cu", kPlain, 20, {{"Mg(固体)", 0.01}, {"CuSO4(溶解)", 0.005}}, 11,
         {A("MgSO4(溶解)", 0.005), A("Cu(固体)", 0.005)}},
        {"Cu + 2AgNO3 == Cu(NO3)2 + 2Ag", kPlain, 20, {{"Cu(固体)", 0.005}, {"AgNO3(溶解)", 0.004}}, 22,
         {A("Cu(NO3)2(溶解)", 0.002), A("Ag(固体)", 0.004), A("Cu(固体)", 0.003), A("AgNO3(溶解)", 0)}},
        {"2Al + 3CuSO4 == Al2(SO4)3 + 3Cu", kPlain, 20, {{"Al(固体)", 0.004}, {"CuSO4(溶解)", 0.003}}, 22,
         {A("Al2(SO4)3(溶解)", 0.001), A("Cu(固体)", 0.003), A("Al(固体)", 0.002)}},
        {"Fe + Cu2+ == Fe2+ + Cu", kIonic, 20, {{"Fe(固体)", 0.01}, {"Cu2+(离子)", 0.005}, {"SO42-(离子)", 0.005}}, 28,
         {A("Fe2+(离子)", 0.005), A("Cu(固体)", 0.005)}},
        {"Zn + Cu2+ == Zn2+ + Cu", kIonic, 20, {{"Zn(固体)", 0.01}, {"Cu2+(离子)", 0.005}, {"SO42-(离子)", 0.005}}, 19,
         {A("Zn2+(离子)", 0.005), A("Cu(固体)", 0.005), A("Cu2+(离子)", 0)}},
        {"Zn + Fe2+ == Zn2+ + Fe", kIonic, 20, {{"Zn(固体)", 0.01}, {"Fe2+(离子)", 0.005}, {"SO42-(离子)", 0.005}}, 28,
         {A("Zn2+(离子)", 0.005), A("Fe(固体)", 0.005)}},
        {"Mg + Cu2+ == Mg2+ + Cu", kIonic, 20, {{"Mg(固体)", 0.01}, {"Cu2+(离子)", 0.005}, {"SO42-(离子)", 0.005}}, 11,
         {A("Mg2+(离子)", 0.005), A("Cu(固体)", 0.005)}},
        {"Cu + 2Ag+ == Cu2+ + 2Ag", kIonic, 20, {{"Cu(固体)", 0.005}, {"Ag+(离子)", 0.004}, {"NO3-(离子)", 0.004}}, 22,
         {A("Cu2+(离子)", 0.002), A("Ag(固体)", 0.004), A("Ag+(离子)", 0)}},
        {"2Al + 3Cu2+ == 2Al3+ + 3Cu", kIonic, 20, {{"Al(固体)", 0.004}, {"Cu2+(离子)", 0.003}, {"SO42-(离子)", 0.003}},
         22, {A("Al3+(离子)", 0.002), A("Cu(固体)", 0.003)}},

        // Oxides with acids: rust removal, black copper oxide dissolving.
        {"CuO + 2HCl == CuCl2 + H2O", kPlain, 20, {{"CuO(固体)", 0.005}, {"HCl(溶解)", 0.02}}, 22,
         {A("CuCl2(溶解)", 0.005), A("CuO(固体)", 0), A("HCl(溶解)", 0.01)}},
        {"CuO + H2SO4 == CuSO4 + H2O", kPlain, 20, {{"CuO(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, 22,
         {A("CuSO4(溶解)", 0.005), A("CuO(固体)", 0)}},
        {"Fe2O3 + 6HCl == 2FeCl3 + 3H2O", kPlain, 20, {{"Fe2O3(固体)", 0.002}, {"HCl(溶解)", 0.02}}, 11,
         {A("FeCl3(溶解)", 0.004), A("Fe2O3(固体)", 0), A("HCl(溶解)", 0.008)}},
        {"Fe2O3 + 3H2SO4 == Fe2(SO4)3 + 3H2O", kPlain, 20, {{"Fe2O3(固体)", 0.002}, {"H2SO4(溶解)", 0.01}}, 11,
         {A("Fe2(SO4)3(溶解)", 0.002), A("H2SO4(溶解)", 0.004)}},
        {"MgO + 2HCl == MgCl2 + H2O", kPlain, 20, {{"MgO(固体)", 0.005}, {"HCl(溶解)", 0.02}}, 14,
         {A("MgCl2(溶解)", 0.005), A("MgO(固体)", 0)}},
        {"MgO + H2SO4 == MgSO4 + H2O", kPlain, 20, {{"MgO(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, 14,
         {A("MgSO4(溶解)", 0.005)}},
        {"CaO + 2HCl == CaCl2 + H2O", kPlain, 20, {{"CaO(固体)", 0.005}, {"HCl(溶解)", 0.02}}, 3,
         {A("CaCl2(溶解)", 0.005), A("CaO(固体)", 0), Salt("Ca(OH)2", 0)}},
        {"CaO + H2SO4 == CaSO4 + H2O", kPlain, 20, {{"CaO(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, 3,
         {Salt("CaSO4", 0.005), A("CaO(固体)", 0), Salt("Ca(OH)2", 0)}},
        {"CuO + 2H+ == Cu2+ + H2O", kIonic, 20, {{"CuO(固体)", 0.005}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 22,
         {A("Cu2+(离子)", 0.005), A("H+(离子)", 0.01)}},
        {"Fe2O3 + 6H+ == 2Fe3+ + 3H2O", kIonic, 20, {{"Fe2O3(固体)", 0.002}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}},
         11, {A("Fe3+(离子)", 0.004), A("H+(离子)", 0.008)}},
        {"MgO + 2H+ == Mg2+ + H2O", kIonic, 20, {{"MgO(固体)", 0.005}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 14,
         {A("Mg2+(离子)", 0.005)}},
        {"CaO + 2H+ == Ca2+ + H2O", kIonic, 20, {{"CaO(固体)", 0.005}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 3,
         {A("Ca2+(离子)", 0.005), A("H+(离子)", 0.01), A("CaO(固体)", 0)}},

        // Carbonates and hydrogencarbonates with the four acids.
        {"Na2CO3 + 2HCl == 2NaCl + H2O + CO2", kPlain, 20, {{"Na2CO3(溶解)", 0.004}, {"HCl(溶解)", 0.02}}, 2,
         {A("NaCl(溶解)", 0.008), A(kCO2, 0.004), A("HCl(溶解)", 0.012)}},
        {"Na2CO3 + H2SO4 == Na2SO4 + H2O + CO2", kPlain, 20, {{"Na2CO3(溶解)", 0.004}, {"H2SO4(溶解)", 0.01}}, 2,
         {A("Na2SO4(溶解)", 0.004), A(kCO2, 0.004)}},
        {"Na2CO3 + 2HNO3 == 2NaNO3 + H2O + CO2", kPlain, 20, {{"Na2CO3(溶解)", 0.004}, {"HNO3(溶解)", 0.02}}, 2,
         {A("NaNO3(溶解)", 0.008), A(kCO2, 0.004)}},
        {"Na2CO3 + 2CH3COOH == 2CH3COONa + H2O + CO2", kPlain, 20,
         {{"Na2CO3(溶解)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 2, {A("CH3COONa(溶解)", 0.008), A(kCO2, 0.004)}},
        {"NaHCO3 + HCl == NaCl + H2O + CO2", kPlain, 20, {{"NaHCO3(溶解)", 0.004}, {"HCl(溶解)", 0.02}}, 2,
         {A("NaCl(溶解)", 0.004), A(kCO2, 0.004), A("NaHCO3(溶解)", 0)}},
        {"2NaHCO3 + H2SO4 == Na2SO4 + 2H2O + 2CO2", kPlain, 20, {{"NaHCO3(溶解)", 0.004}, {"H2SO4(溶解)", 0.01}}, 2,
         {A("Na2SO4(溶解)", 0.002), A(kCO2, 0.004)}},
        {"NaHCO3 + HNO3 == NaNO3 + H2O + CO2", kPlain, 20, {{"NaHCO3(溶解)", 0.004}, {"HNO3(溶解)", 0.02}}, 2,
         {A("NaNO3(溶解)", 0.004), A(kCO2, 0.004)}},
        {"NaHCO3 + CH3COOH == CH3COONa + H2O + CO2", kPlain, 20, {{"NaHCO3(溶解)", 0.004}, {"CH3COOH(溶解)", 0.02}},
         2, {A("CH3COONa(溶解)", 0.004), A(kCO2, 0.004)}},
        {"CaCO3 + 2HCl == CaCl2 + H2O + CO2", kPlain, 20, {{"CaCO3(固体)", 0.004}, {"HCl(溶解)", 0.02}}, 15,
         {A("CaCl2(溶解)", 0.004), A(kCO2, 0.004), A("CaCO3(固体)", 0), A("Ca(HCO3)2(溶解)", 0)}},
        // (A little marble: the calcium sulfate stays dissolved and does not
        // cover it.)
        {"CaCO3 + H2SO4 == CaSO4 + H2O + CO2", kPlain, 20, {{"CaCO3(固体)", 0.0002}, {"H2SO4(溶解)", 0.01}}, 12,
         {Salt("CaSO4", 0.0002), A(kCO2, 0.0002), A("CaCO3(固体)", 0), A("CaSO4(固体)", 0)}},
        {"CaCO3 + 2HNO3 == Ca(NO3)2 + H2O + CO2", kPlain, 20, {{"CaCO3(固体)", 0.004}, {"HNO3(溶解)", 0.02}}, 15,
         {A("Ca(NO3)2(溶解)", 0.004), A(kCO2, 0.004)}},
        {"CaCO3 + 2CH3COOH == (CH3COO)2Ca + H2O + CO2", kPlain, 20,
         {{"CaCO3(固体)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 41, {A("(CH3COO)2Ca(溶解)", 0.004), A(kCO2, 0.004)}},
        {"K2CO3 + 2HCl == 2KCl + H2O + CO2", kPlain, 20, {{"K2CO3(溶解)", 0.004}, {"HCl(溶解)", 0.02}}, 2,
         {A("KCl(溶解)", 0.008), A(kCO2, 0.004)}},
        {"K2CO3 + H2SO4 == K2SO4 + H2O + CO2", kPlain, 20, {{"K2CO3(溶解)", 0.004}, {"H2SO4(溶解)", 0.01}}, 2,
         {A("K2SO4(溶解)", 0.004), A(kCO2, 0.004)}},
        {"K2CO3 + 2HNO3 == 2KNO3 + H2O + CO2", kPlain, 20, {{"K2CO3(溶解)", 0.004}, {"HNO3(溶解)", 0.02}}, 2,
         {A("KNO3(溶解)", 0.008), A(kCO2, 0.004)}},
        {"K2CO3 + 2CH3COOH == 2CH3COOK + H2O + CO2", kPlain, 20, {{"K2CO3(溶解)", 0.004}, {"CH3COOH(溶解)", 0.02}},
         2, {A("CH3COOK(溶解)", 0.008), A(kCO2, 0.004)}},
        {"CO32- + 2H+ == H2O + CO2", kIonic, 20,
         {{"Na+(离子)", 0.008}, {"CO32-(离子)", 0.004}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 2,
         {A(kCO2, 0.004), A("CO32-(离子)", 0), A("H+(离子)", 0.012)}},
        {"HCO3- + H+ == H2O + CO2", kIonic, 20,
         {{"Na+(离子)", 0.004}, {"HCO3-(离子)", 0.004}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}}, 2,
         {A(kCO2, 0.004), A("HCO3-(离子)", 0)}},
        {"CaCO3 + 2H+ == Ca2+ + H2O + CO2", kIonic, 20, {{"CaCO3(固体)", 0.004}, {"H+(离子)", 0.02}, {"Cl-(离子)", 0.02}},
         14, {A("Ca2+(离子)", 0.004), A(kCO2, 0.004), A("CaCO3(固体)", 0)}},
        {"CO32- + 2CH3COOH == 2CH3COO- + H2O + CO2", kIonic, 20,
         {{"Na+(离子)", 0.008}, {"CO32-(离子)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 2,
         {A(kCO2, 0.004), A("CO32-(离子)", 0), A({"CH3COOH(溶解)", "CH3COO-(离子)"}, 0.02)}},
        {"HCO3- + CH3COOH == CH3COO- + H2O + CO2", kIonic, 20,
         {{"Na+(离子)", 0.004}, {"HCO3-(离子)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 2,
         {A(kCO2, 0.004), A({"CH3COOH(溶解)", "CH3COO-(离子)"}, 0.02)}},
        {"CaCO3 + 2CH3COOH == Ca2+ + 2CH3COO- + H2O + CO2", kIonic, 20,
         {{"CaCO3(固体)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 41, {A("Ca2+(离子)", 0.004), A(kCO2, 0.004)}},
    }; }, [] { return std::vector<Case>{
        // Neutralisations.
        {"HCl + NaOH == NaCl + H2O", kPlain, 20, {{"HCl(溶解)", 0.01}, {"NaOH(溶解)", 0.004}}, 1,
         {A("NaCl(溶解)", 0.004), A("HCl(溶解)", 0.006), A("NaOH(溶解)", 0)}},
        {"H2SO4 + 2NaOH == Na2SO4 + 2H2O", kPlain, 20, {{"H2SO4(溶解)", 0.01}, {"NaOH(溶解)", 0.004}}, 1,
         {A("Na2SO4(溶解)", 0.002), A("H2SO4(溶解)", 0.008)}},
        {"HNO3 + NaOH == NaNO3 + H2O", kPlain, 20, {{"HNO3(溶解)", 0.01}, {"NaOH(溶解)", 0.004}}, 1,
         {A("NaNO3(溶解)", 0.004)}},
        {"HCl + KOH == KCl + H2O", kPlain, 20, {{"HCl(溶解)", 0.01}, {"KOH(溶解)", 0.004}}, 1, {A("KCl(溶解)", 0.004)}},
        {"H2SO4 + 2KOH == K2SO4 + 2H2O", kPlain, 20, {{"H2SO4(溶解)", 0.01}, {"KOH(溶解)", 0.004}}, 1,
         {A("K2SO4(溶解)", 0.002), A("KOH(溶解)", 0)}},
        {"HNO3 + KOH == KNO3 + H2O", kPlain, 20, {{"HNO3(溶解)", 0.01}, {"KOH(溶解)", 0.004}}, 1,
         {A("KNO3(溶解)", 0.004)}},
        {"2HCl + Ca(OH)2 == CaCl2 + 2H2O", kPlain, 50, {{"HCl(溶解)", 0.002}, {"Ca(OH)2(溶解)", 0.0005}}, 1,
         {A("CaCl2(溶解)", 0.0005), A("HCl(溶解)", 0.001)}},
        {"H2SO4 + Ca(OH)2 == CaSO4 + 2H2O", kPlain, 50, {{"H2SO4(溶解)", 0.002}, {"Ca(OH)2(溶解)", 0.0005}}, 1,
         {Salt("CaSO4", 0.0005), A("Ca(OH)2(溶解)", 0)}},
        {"2HNO3 + Ca(OH)2 == Ca(NO3)2 + 2H2O", kPlain, 50, {{"HNO3(溶解)", 0.002}, {"Ca(OH)2(溶解)", 0.0005}}, 1,
         {A("Ca(NO3)2(溶解)", 0.0005)}},
        {"H+ + OH- == H2O", kIonic, 20,
         {{"H+(离子)", 0.01}, {"Cl-(离子)", 0.01}, {"Na+(离子)", 0.004}, {"OH-(离子)", 0.004}}, 1,
         {A("H+(离子)", 0.006), A("OH-(离子)", 0)}},

        // Precipitations.
        {"AgNO3 + NaCl == AgCl + NaNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"NaCl(溶解)", 0.004}}, 1,
         {A("AgCl(固体)", 0.002), A("NaNO3(溶解)", 0.002), A("NaCl(溶解)", 0.002)}},
        {"AgNO3 + KCl == AgCl + KNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"KCl(溶解)", 0.004}}, 1,
         {A("AgCl(固体)", 0.002), A("KNO3(溶解)", 0.002)}},
        {"AgNO3 + HCl == AgCl + HNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"HCl(溶解)", 0.004}}, 1,
         {A("AgCl(固体)", 0.002), A("HNO3(溶解)", 0.002)}},
        {"BaCl2 + Na2SO4 == BaSO4 + 2NaCl", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"Na2SO4(溶解)", 0.004}}, 1,
         {A("BaSO4(固体)", 0.002), A("NaCl(溶解)", 0.004)}},
        {"BaCl2 + H2SO4 == BaSO4 + 2HCl", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"H2SO4(溶解)", 0.004}}, 1,
         {A("BaSO4(固体)", 0.002), A("HCl(溶解)", 0.004)}},
        {"BaCl2 + Na2CO3 == BaCO3 + 2NaCl", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.004}}, 1,
         {A("BaCO3(固体)", 0.002), A("NaCl(溶解)", 0.004)}},
        {"CuSO4 + 2NaOH == Cu(OH)2 + Na2SO4", kPlain, 20, {{"CuSO4(溶解)", 0.002}, {"NaOH(溶解)", 0.008}}, 1,
         {A("Cu(OH)2(固体)", 0.002), A("Na2SO4(溶解)", 0.002), A("NaOH(溶解)", 0.004)}},
        {"CuSO4 + 2KOH == Cu(OH)2 + K2SO4", kPlain, 20, {{"CuSO4(溶解)", 0.002}, {"KOH(溶解)", 0.008}}, 1,
         {A("Cu(OH)2(固体)", 0.002), A("K2SO4(溶解)", 0.002)}},
        {"FeCl3 + 3NaOH == Fe(OH)3 + 3NaCl", kPlain, 20, {{"FeCl3(溶解)", 0.002}, {"NaOH(溶解)", 0.008}}, 1,
         {A("Fe(OH)3(固体)", 0.002), A("NaCl(溶解)", 0.006)}},
        {"FeCl3 + 3KOH == Fe(OH)3 + 3KCl", kPlain, 20, {{"FeCl3(溶解)", 0.002}, {"KOH(溶解)", 0.008}}, 1,
         {A("Fe(OH)3(固体)", 0.002), A("KCl(溶解)", 0.006)}},
        {"MgCl2 + 2NaOH == Mg(OH)2 + 2NaCl", kPlain, 20, {{"MgCl2(溶解)", 0.002}, {"NaOH(溶解)", 0.008}}, 1,
         {Salt("Mg(OH)2", 0.002), A("NaCl(溶解)", 0.004)}},
        {"CaCl2 + Na2CO3 == CaCO3 + 2NaCl", kPlain, 20, {{"CaCl2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.004}}, 1,
         {A("CaCO3(固体)", 0.002), A("NaCl(溶解)", 0.004)}},
        {"Ca(OH)2 + Na2CO3 == CaCO3 + 2NaOH", kPlain, 50, {{"Ca(OH)2(溶解)", 0.0005}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("CaCO3(固体)", 0.0005), A("NaOH(溶解)", 0.001)}},
        {"CO2 + Ca(OH)2 == CaCO3 + H2O", kPlain, 50, {{"Ca(OH)2(溶解)", 0.0005}, {"CO2(气体)", 0.0004}}, 2,
         {A("CaCO3(固体)", 0.0004), A("Ca(OH)2(溶解)", 0.0001), A(kCO2, 0)}},
        {"Ag+ + Cl- == AgCl", kIonic, 20,
         {{"Ag+(离子)", 0.002}, {"NO3-(离子)", 0.002}, {"Na+(离子)", 0.004}, {"Cl-(离子)", 0.004}}, 1,
         {A("AgCl(固体)", 0.002), A("Cl-(离子)", 0.002)}},
        {"Ba2+ + SO42- == BaSO4", kIonic, 20,
         {{"Ba2+(离子)", 0.002}, {"Cl-(离子)", 0.004}, {"Na+(离子)", 0.008}, {"SO42-(离子)", 0.004}}, 1,
         {A("BaSO4(固体)", 0.002), A("SO42-(离子)", 0.002)}},
        {"Ba2+ + CO32- == BaCO3", kIonic, 20,
         {{"Ba2+(离子)", 0.002}, {"Cl-(离子)", 0.004}, {"Na+(离子)", 0.008}, {"CO32-(离子)", 0.004}}, 1,
         {A("BaCO3(固体)", 0.002)}},
        {"Cu2+ + 2OH- == Cu(OH)2", kIonic, 20,
         {{"Cu2+(离子)", 0.002}, {"SO42-(离子)", 0.002}, {"Na+(离子)", 0.008}, {"OH-(离子)", 0.008}}, 1,
         {A("Cu(OH)2(固体)", 0.002), A("OH-(离子)", 0.004)}},
        {"Fe3+ + 3OH- == Fe(OH)3", kIonic, 20,
         {{"Fe3+(离子)", 0.002}, {"Cl-(离子)", 0.006}, {"K+(离子)", 0.008}, {"OH-(离子)", 0.008}}, 1,
         {A("Fe(OH)3(固体)", 0.002), A("OH-(离子)", 0.002)}},
        {"Mg2+ + 2OH- == Mg(OH)2", kIonic, 20,
         {{"Mg2+(离子)", 0.002}, {"Cl-(离子)", 0.004}, {"Na+(离子)", 0.008}, {"OH-(离子)", 0.008}}, 1,
         {Salt("Mg(OH)2", 0.002)}},
        {"Ca2+ + CO32- == CaCO3", kIonic, 20,
         {{"Ca2+(离子)", 0.002}, {"Cl-(离子)", 0.004}, {"Na+(离子)", 0.008}, {"CO32-(离子)", 0.004}}, 1,
         {A("CaCO3(固体)", 0.002)}},
        {"Ca2+ + 2OH- + CO2 == CaCO3 + H2O", kIonic, 50,
         {{"Ca2+(离子)", 0.0005}, {"OH-(离子)", 0.001}, {"CO2(气体)", 0.0004}}, 2,
         {A("CaCO3(固体)", 0.0004), A("Ca2+(离子)", 0.0001), A(kCO2, 0)}},

        // Heating with the lamp.
        {"2Cu + O2 == 2CuO (heated)", kHeat, 0, {{"Cu(固体)", 0.004}, {"O2(气体)", 0.001}}, 18,
         {A("CuO(固体)", 0.002), A("Cu(固体)", 0.002), A("O2(气体)", 0)}},
        {"Cu(OH)2 == CuO + H2O (heated)", kHeat, 5, {{"Cu(OH)2(固体)", 0.002}}, 21,
         {A("CuO(固体)", 0.002), A(kWater, 5 / kWaterMolarMass + 0.002)}},
        {"2Fe(OH)3 == Fe2O3 + 3H2O (heated)", kHeat, 0, {{"Fe(OH)3(固体)", 0.002}}, 18,
         {A("Fe2O3(固体)", 0.001), A(kWater, 0.003), A("Fe(OH)3(固体)", 0)}},
        {"NH4Cl == NH3 + HCl (heated)", kHeat, 0, {{"NH4Cl(固体)", 0.002}}, 15,
         {A("NH3(气体)", 0.002), A("HCl(气体)", 0.002), A("NH4Cl(固体)", 0)}},
        {"NH4Cl + NaOH == NaCl + NH3 + H2O (heated)", kHeat, 5, {{"NH4Cl(溶解)", 0.002}, {"NaOH(溶解)", 0.004}}, 3,
         {A("NaCl(溶解)", 0.002), A(kNH3, 0.002), A("NaOH(溶解)", 0.002), A("NH4Cl(溶解)", 0)}},
        {"NH4+ + OH- == NH3 + H2O (heated)", kIonic | kHeat, 5,
         {{"NH4+(离子)", 0.002}, {"Cl-(离子)", 0.002}, {"Na+(离子)", 0.004}, {"OH-(离子)", 0.004}}, 3,
         {A(kNH3, 0.002), A("NH4+(离子)", 0), A("OH-(离子)", 0.002)}},
        {"2KMnO4 == K2MnO4 + MnO2 + O2 (heated)", kHeat, 0, {{"KMnO4(固体)", 0.004}}, 16,
         {A("K2MnO4(固体)", 0.002), A("MnO2(固体)", 0.002), A("O2(气体)", 0.002)}},
        {"2KClO3 == 2KCl + 3O2 (MnO2, heated)", kHeat, 0, {{"KClO3(固体)", 0.004}, {"MnO2(固体)", 0.001}}, 16,
         {A("KCl(固体)", 0.004), A("O2(气体)", 0.006), A("MnO2(固体)", 0.001)}},
        // Limestone decomposes at a kiln's 900 °C, which no lamp gives a vessel
        // (ASpiritLampDoesNotDecomposeLimestone); a vessel brought so hot
        // cools by 5 °C a second without one.
        {"CaCO3 == CaO + CO2 (a kiln's 900 °C)", kPlain, 0, {{"CaCO3(固体)", 0.001}}, 6,
         {A("CaO(固体)", 0.001), A("CO2(气体)", 0.001), A("CaCO3(固体)", 0)}, 900},
        {"H2 + CuO == Cu + H2O (heated)", kHeat, 0, {{"H2(气体)", 0.003}, {"CuO(固体)", 0.002}}, 13,
         {A("Cu(固体)", 0.002), A(kWater, 0.002), A("H2(气体)", 0.001)}},
        {"C + 2CuO == 2Cu + CO2 (high temperature)", kHeat, 0, {{"C(固体)", 0.001}, {"CuO(固体)", 0.004}}, 17,
         {A("Cu(固体)", 0.002), A("CO2(气体)", 0.001), A("CuO(固体)", 0.002)}},
        {"CO + CuO == Cu + CO2 (heated)", kHeat, 0, {{"CO(气体)", 0.003}, {"CuO(固体)", 0.002}}, 13,
         {A("Cu(固体)", 0.002), A("CO2(气体)", 0.002), A("CO(气体)", 0.001)}},
        {"3H2 + Fe2O3 == 2Fe + 3H2O (high temperature)", kHeat, 0, {{"H2(气体)", 0.006}, {"Fe2O3(固体)", 0.001}}, 14,
         {A("Fe(固体)", 0.002), A(kWater, 0.003), A("H2(气体)", 0.003)}},
        {"3C + 2Fe2O3 == 4Fe + 3CO2 (high temperature)", kHeat, 0, {{"C(固体)", 0.003}, {"Fe2O3(固体)", 0.004}}, 20,
         {A("Fe(固体)", 0.004), A("CO2(气体)", 0.003), A("Fe2O3(固体)", 0.002)}},
        {"3CO + Fe2O3 == 2Fe + 3CO2 (high temperature)", kHeat, 0, {{"CO(气体)", 0.006}, {"Fe2O3(固体)", 0.001}}, 16,
         {A("Fe(固体)", 0.002), A("CO2(气体)", 0.003), A("CO(气体)", 0.003)}},
        {"2NaHCO3 == Na2CO3 + H2O + CO2 (heated)", kHeat, 0, {{"NaHCO3(固体)", 0.004}}, 14,
         {A("Na2CO3(固体)", 0.002), A(kWater, 0.002), A("CO2(气体)", 0.002), A("NaHCO3(固体)", 0)}},
        {"Cu2(OH)2CO3 == 2CuO + H2O + CO2 (heated)", kHeat, 0, {{"Cu2(OH)2CO3(固体)", 0.002}}, 12,
         {A("CuO(固体)", 0.004), A(kWater, 0.002), A("CO2(气体)", 0.002), A("Cu2(OH)2CO3(固体)", 0)}},
        {"2NH4Cl + Ca(OH)2 == CaCl2 + 2NH3 + 2H2O (heated)", kHeat, 0,
         {{"NH4Cl(固体)", 0.004}, {"Ca(OH)2(固体)", 0.002}}, 6,
         {A("CaCl2(固体)", 0.002), A("NH3(气体)", 0.004), A(kWater, 0.004), A("NH4Cl(固体)", 0)}},
        {"steam condenses below 100 °C", kPlain, 0, {{"H2O(气体)", 0.01}}, 1,
         {A("H2O(液体)", 0.01), A("H2O(气体)", 0)}},
        // A lamp boils off about a thousandth of a mole of water a second.
        {"boiling water", kHeat, 20, {}, 10,
         {A("H2O(液体)", 20 / kWaterMolarMass - 0.01)}, 100},
        // Magnesium in boiling water; its hydroxide dissolves a little
        // (MagnesiumInBoilingWaterTurnsPhenolphthaleinPink).
        {"Mg + 2H2O == Mg(OH)2 + H2 (boiling water)", kHeat, 20, {{"Mg(固体)", 0.002}}, 20,
         {A("H2(气体)", 0.001), A("Mg(固体)", 0.001), Salt("Mg(OH)2", 0.001)}, 100},
        // Iron(III) chloride solution dropped into boiling water: the
        // red-brown colloid, of which long boiling coagulates a little in
        // the meantime (IronChlorideInBoilingWaterIsARedBrownColloid).
        {"FeCl3 + 3H2O == Fe(OH)3 (colloid) + 3HCl (in boiling water)", kHeat, 20, {{"FeCl3(溶解)", 0.0005}}, 10,
         {A({"Fe(OH)3胶体(溶解)", "Fe(OH)3沉淀(固体)"}, 0.0005), A("FeCl3(溶解)", 0), A("HCl(溶解)", 0.0015)}, 100},
        {"Fe3+ + 3H2O == Fe(OH)3 (colloid) + 3H+ (in boiling water)", kIonic | kHeat, 20, {{"FeCl3(溶解)", 0.0005}}, 10,
         {A({"Fe(OH)3胶体(溶解)", "Fe(OH)3沉淀(固体)"}, 0.0005), A("Fe3+(离子)", 0), A("H+(离子)", 0.0015)}, 100},
    }; }, [] { return std::vector<Case>{
        // Gases with solutions.
        {"CO2 + 2NaOH == Na2CO3 + H2O", kPlain, 20, {{"CO2(气体)", 0.002}, {"NaOH(溶解)", 0.008}}, 1,
         {A("Na2CO3(溶解)", 0.002), A("NaOH(溶解)", 0.004), A(kCO2, 0)}},
        {"SO2 + 2NaOH == Na2SO3 + H2O", kPlain, 20, {{"SO2(气体)", 0.002}, {"NaOH(溶解)", 0.008}}, 1,
         {A("Na2SO3(溶解)", 0.002), A({"SO2(气体)", "SO2(溶解)"}, 0)}},
        // Slow on purpose: the milk of the limewater clears only after a while.
        {"CaCO3 + CO2 + H2O == Ca(HCO3)2", kPlain, 20, {{"CaCO3(固体)", 0.0001}, {"CO2(气体)", 0.004}}, 15,
         {A("Ca(HCO3)2(溶解)", 0.0001), A("CaCO3(固体)", 0), A(kCO2, 0.0039)}},
        {"NH3 + H2O == NH3·H2O (weak)", kPlain, 20, {{"NH3(气体)", 0.002}}, 1,
         {A(kNH3, 0.002), A("NH3(气体)", 0), A("NH3·H2O(溶解)", 0.000993)}}, // about half as the hydrate
        {"NH3·H2O == NH4+ + OH- (weak)", kIonic, 20, {{"NH3(气体)", 0.002}}, 1,
         {A({"NH3(溶解)", "NH3·H2O(溶解)", "NH4+(离子)"}, 0.002), // x² / (c - x) = Kb = 1.8e-5: pH 11.12
          A("NH4+(离子)", (std::sqrt(1.8e-5 * 1.8e-5 + 4 * 1.8e-5 * 0.1) - 1.8e-5) / 2 * 0.02)}},
        {"HCl gas into water", kPlain, 20, {{"HCl(气体)", 0.002}}, 1, {A("HCl(溶解)", 0.002), A("HCl(气体)", 0)}},
        {"HCl gas into water, as ions", kIonic, 20, {{"HCl(气体)", 0.002}}, 1,
         {A("H+(离子)", 0.002), A("Cl-(离子)", 0.002), A({"HCl(气体)", "HCl(溶解)"}, 0)}},
        {"CO2 + 2OH- == CO32- + H2O", kIonic, 20, {{"CO2(气体)", 0.002}, {"Na+(离子)", 0.008}, {"OH-(离子)", 0.008}},
         1, {A("CO32-(离子)", 0.002), A("OH-(离子)", 0.004)}},
        {"SO2 + 2OH- == SO32- + H2O", kIonic, 20, {{"SO2(气体)", 0.002}, {"Na+(离子)", 0.008}, {"OH-(离子)", 0.008}},
         1, {A("SO32-(离子)", 0.002), A("OH-(离子)", 0.004)}},
        {"CaCO3 + CO2 + H2O == Ca2+ + 2HCO3-", kIonic, 20, {{"CaCO3(固体)", 0.0001}, {"CO2(气体)", 0.004}}, 15,
         {A("Ca2+(离子)", 0.0001), A("CaCO3(固体)", 0)}},

        // Chlorine from concentrated hydrochloric acid only, once it is hot
        // (90 °C after 14 s on the lamp). The acid's own water and the water
        // formed dilute it as it reacts; boiling drives some of it off.
        {"MnO2 + 4HCl(conc) == MnCl2 + Cl2 + 2H2O (heated)", kHeat, 0,
         {{"MnO2(固体)", 0.002}, {"HCl(液体)", 0.04}}, 40,
         {Salt("MnCl2", 0.002), A(kCl2, 0.002), {{"HCl(溶解)", "HCl(气体)"}, 0.032, {"HClO(溶解)"}},
          A("HCl(液体)", 0), A("MnO2(固体)", 0)}},
        // (What chlorine water makes of the dissolved chlorine counts with it.)
        {"MnO2 + 4HCl(12 mol/L) == MnCl2 + Cl2 + 2H2O (heated)", kHeat, 10,
         {{"MnO2(固体)", 0.002}, {"HCl(溶解)", 0.12}}, 40,
         {Salt("MnCl2", 0.002), A(kCl2, 0.002), {{"HCl(溶解)", "HCl(气体)"}, 0.112, {"HClO(溶解)"}}}},
        {"MnO2 + 4H+ + 2Cl- == Mn2+ + Cl2 + 2H2O (conc, heated)", kIonic | kHeat, 0,
         {{"MnO2(固体)", 0.002}, {"HCl(液体)", 0.04}}, 40,
         {A("Mn2+(离子)", 0.002), A(kCl2, 0.002), {{"H+(离子)", "HCl(溶解)", "HCl(气体)"}, 0.032, {"HClO(溶解)"}},
          {{"Cl-(离子)", "HCl(溶解)", "HCl(气体)"}, 0.036, {"HClO(溶解)"}}, A("MnO2(固体)", 0)}},
        {"MnO2 + 4HCl(conc), cold: nothing", kPlain, 0, {{"MnO2(固体)", 0.002}, {"HCl(液体)", 0.04}}, 3,
         {A("MnO2(固体)", 0.002), A({"Cl2(气体)", "Cl2(溶解)"}, 0), A("HCl(溶解)", 0.04)}},

        // Concentrated acids are their acids with their water: they react as
        // the acid does, and diluted they are the dilute acid.
        {"Zn + 2HCl(conc) == ZnCl2 + H2", kPlain, 0, {{"Zn(固体)", 0.005}, {"HCl(液体)", 0.02}}, 19,
         {Salt("ZnCl2", 0.005), A("H2(气体)", 0.005), A("HCl(溶解)", 0.01), A("HCl(液体)", 0)}},
        {"CaCO3 + 2HCl(conc) == CaCl2 + H2O + CO2", kPlain, 0, {{"CaCO3(固体)", 0.004}, {"HCl(液体)", 0.02}}, 15,
         {Salt("CaCl2", 0.004), A(kCO2, 0.004), A("HCl(溶解)", 0.012), A("CaCO3(固体)", 0)}},
        {"NaOH + HCl(conc) == NaCl + H2O", kPlain, 20, {{"NaOH(溶解)", 0.004}, {"HCl(液体)", 0.01}}, 1,
         {A("NaCl(溶解)", 0.004), A("HCl(溶解)", 0.006), A("NaOH(溶解)", 0)}},
        {"HCl(conc) into water == dilute HCl", kPlain, 20, {{"HCl(液体)", 0.01}}, 1,
         {A("HCl(溶解)", 0.01), A("HCl(液体)", 0), A("H2O(液体)", 20 / kWaterMolarMass + 0.035)}},
        {"H2SO4(conc) into water, then Zn == ZnSO4 + H2", kPlain, 20, {{"H2SO4(液体)", 0.01}, {"Zn(固体)", 0.005}}, 19,
         {A("ZnSO4(溶解)", 0.005), A("H2(气体)", 0.005), A("H2SO4(溶解)", 0.005), A("H2SO4(液体)", 0)}},
        {"Cu + 2H2SO4(conc) == CuSO4 + SO2 + 2H2O (heated)", kHeat, 0, {{"Cu(固体)", 0.002}, {"H2SO4(液体)", 0.01}}, 40,
         {Salt("CuSO4", 0.002), A(kSO2, 0.002), A("H2SO4(液体)", 0.006), A("Cu(固体)", 0)}},

        // Nitric acid oxidises copper: nitrogen monoxide from the dilute acid,
        // nitrogen dioxide from the concentrated one.
        {"3Cu + 8HNO3 == 3Cu(NO3)2 + 2NO + 4H2O", kPlain, 20, {{"Cu(固体)", 0.003}, {"HNO3(溶解)", 0.02}}, 22,
         {A("Cu(NO3)2(溶解)", 0.003), A("NO(气体)", 0.002), A("HNO3(溶解)", 0.012), A("Cu(固体)", 0),
          A("NO2(气体)", 0), A("H2(气体)", 0)}},
        {"3Cu + 8H+ + 2NO3- == 3Cu2+ + 2NO + 4H2O", kIonic, 20, {{"Cu(固体)", 0.003}, {"HNO3(溶解)", 0.02}}, 22,
         {A("Cu2+(离子)", 0.003), A("NO(气体)", 0.002), A("H+(离子)", 0.012), A("NO3-(离子)", 0.018),
          A("NO2(气体)", 0), A("H2(气体)", 0)}},
        {"Cu + 4HNO3(conc) == Cu(NO3)2 + 2NO2 + 2H2O", kPlain, 0, {{"Cu(固体)", 0.002}, {"HNO3(液体)", 0.04}}, 6,
         {Salt("Cu(NO3)2", 0.002), A("NO2(气体)", 0.004), A("HNO3(溶解)", 0.032), A("Cu(固体)", 0),
          A("NO(气体)", 0), A("H2(气体)", 0)}},
        {"Cu + 4H+ + 2NO3- == Cu2+ + 2NO2 + 2H2O (conc)", kIonic, 0, {{"Cu(固体)", 0.002}, {"HNO3(液体)", 0.04}}, 6,
         {A("Cu2+(离子)", 0.002), A("NO2(气体)", 0.004), A("H+(离子)", 0.032), A("NO3-(离子)", 0.036),
          A("NO(气体)", 0), A("H2(气体)", 0)}},
        {"2NO + O2 == 2NO2", kPlain, 0, {{"NO(气体)", 0.002}, {"O2(气体)", 0.002}}, 1,
         {A("NO2(气体)", 0.002), A("NO(气体)", 0), A("O2(气体)", 0.001)}},

        // Bases and carbonates dissolve in acids.
        {"Cu(OH)2 + 2HCl == CuCl2 + 2H2O", kPlain, 20, {{"Cu(OH)2(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 6,
         {A("CuCl2(溶解)", 0.002), A("Cu(OH)2(固体)", 0), A("HCl(溶解)", 0.006)}},
        {"Cu(OH)2 + H2SO4 == CuSO4 + 2H2O", kPlain, 20, {{"Cu(OH)2(固体)", 0.002}, {"H2SO4(溶解)", 0.005}}, 6,
         {A("CuSO4(溶解)", 0.002), A("Cu(OH)2(固体)", 0), A("H2SO4(溶解)", 0.003)}},
        {"Fe(OH)3 + 3HCl == FeCl3 + 3H2O", kPlain, 20, {{"Fe(OH)3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 6,
         {A("FeCl3(溶解)", 0.002), A("Fe(OH)3(固体)", 0), A("HCl(溶解)", 0.004)}},
        {"2Fe(OH)3 + 3H2SO4 == Fe2(SO4)3 + 6H2O", kPlain, 20, {{"Fe(OH)3(固体)", 0.002}, {"H2SO4(溶解)", 0.005}}, 6,
         {A("Fe2(SO4)3(溶解)", 0.001), A("Fe(OH)3(固体)", 0), A("H2SO4(溶解)", 0.002)}},
        {"Mg(OH)2 + 2HCl == MgCl2 + 2H2O", kPlain, 20, {{"Mg(OH)2(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 6,
         {A("MgCl2(溶解)", 0.002), A("Mg(OH)2(固体)", 0), A("HCl(溶解)", 0.006)}},
        {"Mg(OH)2 + H2SO4 == MgSO4 + 2H2O", kPlain, 20, {{"Mg(OH)2(固体)", 0.002}, {"H2SO4(溶解)", 0.005}}, 6,
         {A("MgSO4(溶解)", 0.002), A("Mg(OH)2(固体)", 0), A("H2SO4(溶解)", 0.003)}},
        {"BaCO3 + 2HCl == BaCl2 + H2O + CO2", kPlain, 20, {{"BaCO3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {A("BaCl2(溶解)", 0.002), A(kCO2, 0.002), A("BaCO3(固体)", 0), A("HCl(溶解)", 0.006)}},
        {"Cu2(OH)2CO3 + 4HCl == 2CuCl2 + 3H2O + CO2", kPlain, 20,
         {{"Cu2(OH)2CO3(固体)", 0.001}, {"HCl(溶解)", 0.01}}, 4,
         {A("CuCl2(溶解)", 0.002), A(kCO2, 0.001), A("Cu2(OH)2CO3(固体)", 0), A("HCl(溶解)", 0.006)}},
        {"Cu(OH)2 + 2H+ == Cu2+ + 2H2O", kIonic, 20, {{"Cu(OH)2(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 6,
         {A("Cu2+(离子)", 0.002), A("Cu(OH)2(固体)", 0), A("H+(离子)", 0.006)}},
        {"Fe(OH)3 + 3H+ == Fe3+ + 3H2O", kIonic, 20, {{"Fe(OH)3(固体)", 0.002}, {"H2SO4(溶解)", 0.005}}, 6,
         {A("Fe3+(离子)", 0.002), A("Fe(OH)3(固体)", 0), A("H+(离子)", 0.004)}},
        {"Mg(OH)2 + 2H+ == Mg2+ + 2H2O", kIonic, 20, {{"Mg(OH)2(固体)", 0.002}, {"HNO3(溶解)", 0.01}}, 6,
         {A("Mg2+(离子)", 0.002), A("Mg(OH)2(固体)", 0), A("H+(离子)", 0.006)}},
        {"BaCO3 + 2H+ == Ba2+ + H2O + CO2", kIonic, 20, {{"BaCO3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {A("Ba2+(离子)", 0.002), A(kCO2, 0.002), A("BaCO3(固体)", 0)}},
    }; }, [] { return std::vector<Case>{
        // Precipitations with the other soluble salts.
        {"CuSO4 + BaCl2 == BaSO4 + CuCl2", kPlain, 20, {{"CuSO4(溶解)", 0.002}, {"BaCl2(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("CuCl2(溶解)", 0.002), A("BaCl2(溶解)", 0.001), A("CuSO4(溶解)", 0)}},
        {"2AgNO3 + CaCl2 == 2AgCl + Ca(NO3)2", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"CaCl2(溶解)", 0.002}}, 1,
         {A("AgCl(固体)", 0.002), A("Ca(NO3)2(溶解)", 0.001), A("CaCl2(溶解)", 0.001), A("AgNO3(溶解)", 0)}},
        {"CuCl2 + 2NaOH == Cu(OH)2 + 2NaCl", kPlain, 20, {{"CuCl2(溶解)", 0.002}, {"NaOH(溶解)", 0.008}}, 1,
         {A("Cu(OH)2(固体)", 0.002), A("NaCl(溶解)", 0.004), A("NaOH(溶解)", 0.004)}},
        {"K2CO3 + CaCl2 == CaCO3 + 2KCl", kPlain, 20, {{"K2CO3(溶解)", 0.002}, {"CaCl2(溶解)", 0.003}}, 1,
         {A("CaCO3(固体)", 0.002), A("KCl(溶解)", 0.004), A("CaCl2(溶解)", 0.001)}},
        {"CuSO4 + Ca(OH)2 == Cu(OH)2 + CaSO4", kPlain, 50, {{"CuSO4(溶解)", 0.002}, {"Ca(OH)2(溶解)", 0.0005}}, 1,
         {A("Cu(OH)2(固体)", 0.0005), Salt("CaSO4", 0.0005), A("CuSO4(溶解)", 0.0015), A("Ca(OH)2(溶解)", 0)}},
        {"Fe + CuCl2 == FeCl2 + Cu", kPlain, 20, {{"Fe(固体)", 0.01}, {"CuCl2(溶解)", 0.005}}, 28,
         {A("FeCl2(溶解)", 0.005), A("Cu(固体)", 0.005), A("Fe(固体)", 0.005)}},

        // A salt crystallises as its solution boils dry, with ions as without.
        {"NaCl solution boiled dry", kHeat, 0.2, {{"NaCl(溶解)", 0.001}}, 14,
         {A("NaCl(固体)", 0.001), A("NaCl(溶解)", 0), A("H2O(液体)", 0)}, 100},
        {"NaCl solution boiled dry, as ions", kIonic | kHeat, 0.2, {{"NaCl(溶解)", 0.001}}, 14,
         {A("NaCl(固体)", 0.001), A("Na+(离子)", 0), A("Cl-(离子)", 0), A("H2O(液体)", 0)}, 100},
        // The bromides, sulfides and sulfites the library holds: hydrobromic
        // acid reacts as hydrochloric acid does, zinc and silver ions
        // precipitate as their sulfides, and a solution boiled dry leaves
        // the salt, not its ions.
        {"CaCO3 + 2HBr == CaBr2 + H2O + CO2", kPlain, 20, {{"CaCO3(固体)", 0.004}, {"HBr(溶解)", 0.02}}, 15,
         {A("CaBr2(溶解)", 0.004), A(kCO2, 0.004), A("CaCO3(固体)", 0)}},
        {"Mg(OH)2 + 2HBr == MgBr2 + 2H2O", kPlain, 20, {{"Mg(OH)2(固体)", 0.002}, {"HBr(溶解)", 0.01}}, 6,
         {A("MgBr2(溶解)", 0.002), A("Mg(OH)2(固体)", 0), A("HBr(溶解)", 0.006)}},
        {"ZnSO4 + Na2S == ZnS + Na2SO4", kPlain, 20, {{"ZnSO4(溶解)", 0.002}, {"Na2S(溶解)", 0.002}}, 1,
         {A("ZnS(固体)", 0.002), A("Na2SO4(溶解)", 0.002)}},
        {"Zn2+ + S2- == ZnS", kIonic, 20, {{"ZnSO4(溶解)", 0.002}, {"Na2S(溶解)", 0.002}}, 1,
         {A("ZnS(固体)", 0.002), A("Zn2+(离子)", 0)}},
        {"2AgNO3 + Na2S == Ag2S + 2NaNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"Na2S(溶解)", 0.002}}, 1,
         {A("Ag2S(固体)", 0.001), A("NaNO3(溶解)", 0.002), A("AgNO3(溶解)", 0)}},
        // Iron(II) carbonate precipitates as manganese(II) carbonate does;
        // copper(II) ions and aluminate ions hydrolyse each other as the
        // magnesium and iron(II) ions do; barium iodide with iron(III)
        // sulfate gives barium sulfate, and the iron(III) ions oxidise
        // iodide ions to iodine.
        {"FeSO4 + Na2CO3 == FeCO3 + Na2SO4", kPlain, 20, {{"FeSO4(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("FeCO3(固体)", 0.002), A("Na2SO4(溶解)", 0.002)}},
        {"Fe2+ + CO32- == FeCO3", kIonic, 20, {{"FeSO4(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("FeCO3(固体)", 0.002), A("Fe2+(离子)", 0)}},
        {"Cu2+ + 2AlO2- + 4H2O == Cu(OH)2 + 2Al(OH)3", kIonic, 20, {{"CuSO4(溶解)", 0.001}, {"NaAlO2(溶解)", 0.002}},
         1, {A("Cu(OH)2(固体)", 0.001), A("Al(OH)3(固体)", 0.002)}},
        {"BaI2 + Fe2(SO4)3 == BaSO4 + 2FeSO4 + I2", kPlain, 20, {{"BaI2(溶解)", 0.001}, {"Fe2(SO4)3(溶解)", 0.001}}, 10,
         {A("BaSO4(固体)", 0.001), A("FeSO4(溶解)", 0.002), A({"I2(溶解)", "I2(固体)"}, 0.001)}},
        {"CaBr2 solution boiled dry, as ions", kIonic | kHeat, 0.2, {{"CaBr2(溶解)", 0.001}}, 14,
         {A("CaBr2(固体)", 0.001), A("Ca2+(离子)", 0), A("Br-(离子)", 0), A("H2O(液体)", 0)}, 100},
        {"NaCl beyond its solubility, as ions", kIonic, 1, {{"NaCl(固体)", 0.02}}, 2,
         {A("NaCl(固体)", 0.02 - 0.36 / 58.44), A("Na+(离子)", 0.36 / 58.44),
          A("Cl-(离子)", 0.36 / 58.44)}},

        // What does not happen.
        {"Fe + ZnSO4: nothing", kPlain, 20, {{"Fe(固体)", 0.005}, {"ZnSO4(溶解)", 0.005}}, kUntilSettled, {}},

        // Heating: hard water, carbonic acid, ammonia water, carbon and
        // the iron ores at a high temperature.
        {"Ca(HCO3)2 == CaCO3 + H2O + CO2 (boiled)", kHeat, 20, {{"Ca(HCO3)2(溶解)", 0.001}}, 20,
         {A("CaCO3(固体)", 0.001), A(kCO2, 0.001), A("Ca(HCO3)2(溶解)", 0)}},
        {"Ca2+ + 2HCO3- == CaCO3 + H2O + CO2 (boiled)", kIonic | kHeat, 20,
         {{"Ca2+(离子)", 0.001}, {"HCO3-(离子)", 0.002}}, 20,
         {A("CaCO3(固体)", 0.001), A("Ca2+(离子)", 0), A(kCO2, 0.001)}},
        {"H2CO3 == H2O + CO2 (heated)", kHeat, 20, {{"CO2(溶解)", 0.0005}}, 18,
         {A("CO2(气体)", 0.0005), A({"CO2(溶解)", "H2CO3(溶解)"}, 0)}},
        {"H2CO3 == H2O + CO2 (heated), as ions", kIonic | kHeat, 20, {{"CO2(溶解)", 0.0005}}, 18,
         {A("CO2(气体)", 0.0005), A({"CO2(溶解)", "H2CO3(溶解)", "HCO3-(离子)"}, 0)}},
        {"C + CO2 == 2CO (high temperature)", kHeat, 0, {{"C(固体)", 0.001}, {"CO2(气体)", 0.002}}, 19,
         {A("CO(气体)", 0.002), A("C(固体)", 0), A("CO2(气体)", 0.001)}},
        {"Fe3O4 + 4CO == 3Fe + 4CO2 (high temperature)", kHeat, 0, {{"Fe3O4(固体)", 0.001}, {"CO(气体)", 0.005}}, 19,
         {A("Fe(固体)", 0.003), A("CO2(气体)", 0.004), A("CO(气体)", 0.001)}},
        {"NH3·H2O == NH3 + H2O (heated)", kHeat, 20, {{"NH3·H2O(溶解)", 0.002}}, 18,
         {A("NH3(气体)", 0.002), A({"NH3(溶解)", "NH3·H2O(溶解)"}, 0)}},
        {"NH3·H2O == NH3 + H2O (heated), as ions", kIonic | kHeat, 20, {{"NH3·H2O(溶解)", 0.002}}, 18,
         {A("NH3(气体)", 0.002), A({"NH3(溶解)", "NH3·H2O(溶解)", "NH4+(离子)"}, 0)}},
        {"C + 2H2SO4(conc) == CO2 + 2SO2 + 2H2O (heated)", kHeat, 0, {{"C(固体)", 0.001}, {"H2SO4(液体)", 0.004}}, 19,
         {A(kCO2, 0.001), A(kSO2, 0.002), A("C(固体)", 0), A("H2SO4(液体)", 0.002)}},

        // The compulsory course: sodium carbonate and hydrogencarbonate,
        // iron(III) and iron(II), iron with steam.
        {"Na2CO3 + CO2 + H2O == 2NaHCO3", kPlain, 20, {{"Na2CO3(溶解)", 0.002}, {"CO2(气体)", 0.003}}, 3,
         {Salt("NaHCO3", 0.004), A("Na2CO3(溶解)", 0), A(kCO2, 0.001)}},
        {"CO32- + CO2 + H2O == 2HCO3-", kIonic, 20,
         {{"Na+(离子)", 0.004}, {"CO32-(离子)", 0.002}, {"CO2(气体)", 0.003}}, 3,
         {A("HCO3-(离子)", 0.004), A("CO32-(离子)", 0), A(kCO2, 0.005)}}, // the hydrogencarbonate counted with it
        {"NaHCO3 + NaOH == Na2CO3 + H2O", kPlain, 20, {{"NaHCO3(溶解)", 0.002}, {"NaOH(溶解)", 0.003}}, 1,
         {A("Na2CO3(溶解)", 0.002), A("NaOH(溶解)", 0.001), A("NaHCO3(溶解)", 0)}},
        {"HCO3- + OH- == CO32- + H2O", kIonic, 20,
         {{"Na+(离子)", 0.005}, {"HCO3-(离子)", 0.002}, {"OH-(离子)", 0.003}}, 1,
         {A("CO32-(离子)", 0.002), A("OH-(离子)", 0.001)}},
        {"Fe + 2FeCl3 == 3FeCl2", kPlain, 20, {{"Fe(固体)", 0.005}, {"FeCl3(溶解)", 0.004}}, 15,
         {A("FeCl2(溶解)", 0.006), A("Fe(固体)", 0.003), A("FeCl3(溶解)", 0)}},
        {"Fe + 2Fe3+ == 3Fe2+", kIonic, 20, {{"Fe(固体)", 0.005}, {"Fe3+(离子)", 0.004}, {"Cl-(离子)", 0.012}}, 15,
         {A("Fe2+(离子)", 0.006), A("Fe(固体)", 0.003), A("Fe3+(离子)", 0)}},
        {"Cu + 2FeCl3 == 2FeCl2 + CuCl2", kPlain, 20, {{"Cu(固体)", 0.005}, {"FeCl3(溶解)", 0.004}}, 22,
         {A("FeCl2(溶解)", 0.004), A("CuCl2(溶解)", 0.002), A("Cu(固体)", 0.003), A("FeCl3(溶解)", 0)}},
        {"Cu + 2Fe3+ == 2Fe2+ + Cu2+", kIonic, 20, {{"Cu(固体)", 0.005}, {"Fe3+(离子)", 0.004}, {"Cl-(离子)", 0.012}}, 22,
         {A("Fe2+(离子)", 0.004), A("Cu2+(离子)", 0.002), A("Fe3+(离子)", 0)}},
        {"2FeCl2 + Cl2 == 2FeCl3", kPlain, 20, {{"FeCl2(溶解)", 0.004}, {"Cl2(气体)", 0.001}}, 1,
         {A("FeCl3(溶解)", 0.002), A("FeCl2(溶解)", 0.002), A(kCl2, 0)}},
        {"2Fe2+ + Cl2 == 2Fe3+ + 2Cl-", kIonic, 20, {{"Fe2+(离子)", 0.004}, {"Cl-(离子)", 0.008}, {"Cl2(气体)", 0.001}},
         1, {A("Fe3+(离子)", 0.002), A("Cl-(离子)", 0.010), A(kCl2, 0)}},
        // Steam passing over red-hot iron: the steam is more than twice the
        // hydrogen it leaves (HydrogenOverHotIronOxideLeavesIron).
        {"3Fe + 4H2O(g) == Fe3O4 + 4H2 (red heat, steam passing)", kHeat, 0,
         {{"Fe(固体)", 0.003}, {"H2O(气体)", 0.02}}, 22,
         {A("Fe3O4(固体)", 0.001), A("H2(气体)", 0.004), A("Fe(固体)", 0), A("H2O(气体)", 0.016)}, 760},

        // Sodium and sodium peroxide.
        {"2Na + 2H2O == 2NaOH + H2", kPlain, 20, {{"Na(固体)", 0.004}}, 11,
         {A("NaOH(溶解)", 0.004), A("H2(气体)", 0.002), A("Na(固体)", 0)}},
        {"2Na + 2H2O == 2Na+ + 2OH- + H2", kIonic, 20, {{"Na(固体)", 0.004}}, 11,
         {A("Na+(离子)", 0.004), A("OH-(离子)", 0.004), A("H2(气体)", 0.002)}},
        {"2Na + O2 == Na2O2 (heated)", kHeat, 0, {{"Na(固体)", 0.004}, {"O2(气体)", 0.003}}, 14,
         {A("Na2O2(固体)", 0.002), A("Na(固体)", 0), A("O2(气体)", 0.001)}},
        {"2Na2O2 + 2H2O == 4NaOH + O2", kPlain, 20, {{"Na2O2(固体)", 0.002}}, 5,
         {A("NaOH(溶解)", 0.004), A("O2(气体)", 0.001), A("Na2O2(固体)", 0)}},
        {"2Na2O2 + 2H2O == 4Na+ + 4OH- + O2", kIonic, 20, {{"Na2O2(固体)", 0.002}}, 5,
         {A("Na+(离子)", 0.004), A("OH-(离子)", 0.004), A("O2(气体)", 0.001)}},
        {"2Na2O2 + 2CO2 == 2Na2CO3 + O2", kPlain, 0, {{"Na2O2(固体)", 0.002}, {"CO2(气体)", 0.003}}, 6,
         {A("Na2CO3(固体)", 0.002), A("O2(气体)", 0.001), A("CO2(气体)", 0.001)}},
    }; }, [] { return std::vector<Case>{
        // Nitrogen and hydrogen over hot iron: the equilibrium, 0.4 %
        // ammonia in the 250 ml of air.
        {"N2 + 3H2 <=> 2NH3 (iron, high temperature)", kHeat, 0,
         {{"N2(气体)", 0.001}, {"H2(气体)", 0.003}, {"Fe(固体)", 0.001}}, 3,
         {A("NH3(气体)", 5.1e-6), A("N2(气体)", 0.001 - 2.55e-6), A("Fe(固体)", 0.001)}, 450},

        // Iron(II) hydroxide: white, then red-brown with oxygen.
        {"FeSO4 + 2NaOH == Fe(OH)2 + Na2SO4", kPlain, 20, {{"FeSO4(溶解)", 0.002}, {"NaOH(溶解)", 0.006}}, 1,
         {A("Fe(OH)2(固体)", 0.002), A("Na2SO4(溶解)", 0.002), A("NaOH(溶解)", 0.002)}},
        {"FeCl2 + 2NaOH == Fe(OH)2 + 2NaCl", kPlain, 20, {{"FeCl2(溶解)", 0.002}, {"NaOH(溶解)", 0.006}}, 1,
         {A("Fe(OH)2(固体)", 0.002), A("NaCl(溶解)", 0.004)}},
        {"Fe2+ + 2OH- == Fe(OH)2", kIonic, 20,
         {{"Fe2+(离子)", 0.002}, {"SO42-(离子)", 0.002}, {"Na+(离子)", 0.006}, {"OH-(离子)", 0.006}}, 1,
         {A("Fe(OH)2(固体)", 0.002), A("OH-(离子)", 0.002)}},
        {"4Fe(OH)2 + O2 + 2H2O == 4Fe(OH)3", kPlain, 20, {{"Fe(OH)2(固体)", 0.001}, {"O2(气体)", 0.001}}, 12,
         {A("Fe(OH)3(固体)", 0.001), A("Fe(OH)2(固体)", 0), A("O2(气体)", 0.00075)}},
        {"Fe(OH)2 + 2HCl == FeCl2 + 2H2O", kPlain, 20, {{"Fe(OH)2(固体)", 0.002}, {"HCl(溶解)", 0.006}}, 6,
         {A("FeCl2(溶解)", 0.002), A("HCl(溶解)", 0.002), A("Fe(OH)2(固体)", 0)}},
        {"Fe(OH)2 + 2H+ == Fe2+ + 2H2O", kIonic, 20, {{"Fe(OH)2(固体)", 0.002}, {"H+(离子)", 0.006}, {"Cl-(离子)", 0.006}},
         6, {A("Fe2+(离子)", 0.002), A("H+(离子)", 0.002)}},

        // Aluminium hydroxide and oxide dissolve in acid and in alkali.
        {"AlCl3 + 3NaOH == Al(OH)3 + 3NaCl", kPlain, 20, {{"AlCl3(溶解)", 0.002}, {"NaOH(溶解)", 0.006}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("NaCl(溶解)", 0.006), A("NaAlO2(溶解)", 0)}},
        {"Al(OH)3 + NaOH == NaAlO2 + 2H2O (excess alkali)", kPlain, 20, {{"AlCl3(溶解)", 0.001}, {"NaOH(溶解)", 0.006}},
         3, {A("NaAlO2(溶解)", 0.001), A("Al(OH)3(固体)", 0), A("NaCl(溶解)", 0.003), A("NaOH(溶解)", 0.002)}},
        {"Al3+ + 3OH- == Al(OH)3", kIonic, 20,
         {{"Al3+(离子)", 0.002}, {"Cl-(离子)", 0.006}, {"Na+(离子)", 0.006}, {"OH-(离子)", 0.006}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("AlO2-(离子)", 0)}},
        {"Al(OH)3 + OH- == AlO2- + 2H2O (excess alkali)", kIonic, 20,
         {{"Al3+(离子)", 0.001}, {"Cl-(离子)", 0.003}, {"Na+(离子)", 0.006}, {"OH-(离子)", 0.006}}, 3,
         {A("AlO2-(离子)", 0.001), A("Al(OH)3(固体)", 0), A("OH-(离子)", 0.002)}},
        {"AlCl3 + 3NH3·H2O == Al(OH)3 + 3NH4Cl", kPlain, 20, {{"AlCl3(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.004}}, 3,
         {A("Al(OH)3(固体)", 0.001), A("NH4Cl(溶解)", 0.003), A(kNH3, 0.001)}},
        {"Al3+ + 3NH3·H2O == Al(OH)3 + 3NH4+", kIonic, 20,
         {{"Al3+(离子)", 0.001}, {"Cl-(离子)", 0.003}, {"NH3·H2O(溶解)", 0.004}}, 3,
         {A("Al(OH)3(固体)", 0.001), A({"NH4+(离子)", "NH3(溶解)", "NH3·H2O(溶解)"}, 0.004)}},
        {"Al(OH)3 + 3HCl == AlCl3 + 3H2O", kPlain, 20, {{"Al(OH)3(固体)", 0.002}, {"HCl(溶解)", 0.008}}, 6,
         {A("AlCl3(溶解)", 0.002), A("HCl(溶解)", 0.002), A("Al(OH)3(固体)", 0)}},
        {"Al(OH)3 + 3H+ == Al3+ + 3H2O", kIonic, 20, {{"Al(OH)3(固体)", 0.002}, {"H+(离子)", 0.008}, {"Cl-(离子)", 0.008}},
         6, {A("Al3+(离子)", 0.002), A("H+(离子)", 0.002)}},
        {"Al(OH)3 + NaOH == NaAlO2 + 2H2O", kPlain, 20, {{"Al(OH)3(固体)", 0.002}, {"NaOH(溶解)", 0.003}}, 6,
         {A("NaAlO2(溶解)", 0.002), A("NaOH(溶解)", 0.001), A("Al(OH)3(固体)", 0)}},
        {"Al(OH)3 + OH- == AlO2- + 2H2O", kIonic, 20, {{"Al(OH)3(固体)", 0.002}, {"Na+(离子)", 0.004}, {"OH-(离子)", 0.004}},
         6, {A("AlO2-(离子)", 0.002), A("OH-(离子)", 0.002), A("Al(OH)3(固体)", 0)}},
        {"Al2O3 + 6HCl == 2AlCl3 + 3H2O", kPlain, 20, {{"Al2O3(固体)", 0.001}, {"HCl(溶解)", 0.008}}, 6,
         {A("AlCl3(溶解)", 0.002), A("HCl(溶解)", 0.002), A("Al2O3(固体)", 0)}},
        {"Al2O3 + 6H+ == 2Al3+ + 3H2O", kIonic, 20, {{"Al2O3(固体)", 0.001}, {"H+(离子)", 0.008}, {"Cl-(离子)", 0.008}},
         6, {A("Al3+(离子)", 0.002), A("H+(离子)", 0.002)}},
        {"Al2O3 + 2NaOH == 2NaAlO2 + H2O", kPlain, 20, {{"Al2O3(固体)", 0.001}, {"NaOH(溶解)", 0.003}}, 6,
         {A("NaAlO2(溶解)", 0.002), A("NaOH(溶解)", 0.001), A("Al2O3(固体)", 0)}},
        {"Al2O3 + 2OH- == 2AlO2- + H2O", kIonic, 20, {{"Al2O3(固体)", 0.001}, {"Na+(离子)", 0.004}, {"OH-(离子)", 0.004}},
         7, {A("AlO2-(离子)", 0.002), A("OH-(离子)", 0.002), A("Al(OH)3(固体)", 0)}},
        {"2Al(OH)3 == Al2O3 + 3H2O (heated)", kHeat, 0, {{"Al(OH)3(固体)", 0.002}}, 12,
         {A("Al2O3(固体)", 0.001), A(kWater, 0.003), A("Al(OH)3(固体)", 0)}},
        {"NaAlO2 + HCl + H2O == Al(OH)3 + NaCl", kPlain, 20, {{"NaAlO2(溶解)", 0.002}, {"HCl(溶解)", 0.002}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("NaCl(溶解)", 0.002), A("NaAlO2(溶解)", 0)}},
        {"AlO2- + H+ + H2O == Al(OH)3", kIonic, 20,
         {{"Na+(离子)", 0.002}, {"AlO2-(离子)", 0.002}, {"H+(离子)", 0.002}, {"Cl-(离子)", 0.002}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("AlO2-(离子)", 0)}},
        {"2Al + 2NaOH + 2H2O == 2NaAlO2 + 3H2", kPlain, 20, {{"Al(固体)", 0.002}, {"NaOH(溶解)", 0.004}}, 15,
         {A("NaAlO2(溶解)", 0.002), A("H2(气体)", 0.003), A("Al(固体)", 0)}},
        {"2Al + 2OH- + 2H2O == 2AlO2- + 3H2", kIonic, 20, {{"Al(固体)", 0.002}, {"Na+(离子)", 0.004}, {"OH-(离子)", 0.004}},
         17, {A("AlO2-(离子)", 0.002), A("H2(气体)", 0.003), A("Al(固体)", 0)}},

        // Chlorine with alkali; hypochlorite with acids.
        {"Cl2 + 2NaOH == NaCl + NaClO + H2O", kPlain, 20, {{"Cl2(气体)", 0.001}, {"NaOH(溶解)", 0.004}}, 1,
         {A("NaCl(溶解)", 0.001), A("NaClO(溶解)", 0.001), A("NaOH(溶解)", 0.002), A(kCl2, 0)}},
        {"Cl2 + 2OH- == Cl- + ClO- + H2O", kIonic, 20, {{"Cl2(气体)", 0.001}, {"Na+(离子)", 0.004}, {"OH-(离子)", 0.004}},
         1, {A("Cl-(离子)", 0.001), A({"ClO-(离子)", "HClO(溶解)"}, 0.001), A(kCl2, 0)}},
        {"HClO + NaOH == NaClO + H2O", kPlain, 20, {{"HClO(溶解)", 0.001}, {"NaOH(溶解)", 0.003}}, 1,
         {A("NaClO(溶解)", 0.001), A("NaOH(溶解)", 0.002)}},
        {"NaClO + 2HCl == NaCl + Cl2 + H2O", kPlain, 20, {{"NaClO(溶解)", 0.001}, {"HCl(溶解)", 0.004}}, 3,
         {A("NaCl(溶解)", 0.001), A(kCl2, 0.001), A("NaClO(溶解)", 0)}},
        {"NaClO + CO2 + H2O == NaHCO3 + HClO", kPlain, 20, {{"NaClO(溶解)", 0.001}, {"CO2(气体)", 0.002}}, 2,
         {A("NaHCO3(溶解)", 0.001), A("HClO(溶解)", 0.001), A(kCO2, 0.001)}},

        // Thiocyanate turns iron(III) blood red; chlorine frees iodine.
        {"FeCl3 + 3KSCN == Fe(SCN)3 + 3KCl", kPlain, 20, {{"FeCl3(溶解)", 0.001}, {"KSCN(溶解)", 0.004}}, 1,
         {A("Fe(SCN)3(溶解)", 0.001), A("KCl(溶解)", 0.003), A("KSCN(溶解)", 0.001)}},
        {"Fe3+ + 3SCN- == Fe(SCN)3", kIonic, 20,
         {{"Fe3+(离子)", 0.001}, {"Cl-(离子)", 0.003}, {"K+(离子)", 0.004}, {"SCN-(离子)", 0.004}}, 1,
         {A("Fe(SCN)3(溶解)", 0.001), A("SCN-(离子)", 0.001)}},
        // The iodine stays dissolved in the iodide left (as triiodide).
        {"Cl2 + 2KI == 2KCl + I2", kPlain, 20, {{"KI(溶解)", 0.002}, {"Cl2(气体)", 0.0005}}, 1,
         {A("KCl(溶解)", 0.001), A({"I2(溶解)", "I2(固体)", "KI3(溶解)"}, 0.0005), A({"KI(溶解)", "KI3(溶解)"}, 0.001),
          A(kCl2, 0)}},
        {"Cl2 + 2I- == 2Cl- + I2", kIonic, 20, {{"K+(离子)", 0.002}, {"I-(离子)", 0.002}, {"Cl2(气体)", 0.0005}}, 1,
         {A("Cl-(离子)", 0.001), A({"I2(溶解)", "I2(固体)", "I3-(离子)"}, 0.0005), A({"I-(离子)", "I3-(离子)"}, 0.001)}},
    }; }, [] { return std::vector<Case>{
        // Ammonium salts with alkali on heating; ammonium hydrogencarbonate
        // decomposes.
        {"(NH4)2SO4 + 2NaOH == Na2SO4 + 2NH3 + 2H2O (heated)", kHeat, 20,
         {{"(NH4)2SO4(溶解)", 0.001}, {"NaOH(溶解)", 0.003}}, 12,
         {A("Na2SO4(溶解)", 0.001), A(kNH3, 0.002), A("NaOH(溶解)", 0.001), A("(NH4)2SO4(溶解)", 0)}},
        {"NH4HCO3 + 2NaOH == Na2CO3 + NH3 + 2H2O (heated)", kHeat, 20,
         {{"NH4HCO3(溶解)", 0.001}, {"NaOH(溶解)", 0.003}}, 12,
         {A("Na2CO3(溶解)", 0.001), A(kNH3, 0.001), A("NaOH(溶解)", 0.001), A("NH4HCO3(溶解)", 0)}},
        // (The water it makes only moistens it: the tube heats on as a dry
        // one, and the salt goes at its own pace.)
        {"NH4HCO3 == NH3 + H2O + CO2 (heated)", kHeat, 0, {{"NH4HCO3(固体)", 0.002}}, 8,
         {A(kNH3, 0.002), A(kCO2, 0.002), A({"H2O(液体)", "H2O(气体)", "NH3·H2O(溶解)"}, 0.002),
          A("NH4HCO3(固体)", 0)}},

        // Barium nitrate and barium hydroxide.
        {"Ba(NO3)2 + Na2SO4 == BaSO4 + 2NaNO3", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"Na2SO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("NaNO3(溶解)", 0.004), A("Na2SO4(溶解)", 0.001)}},
        {"Ba(NO3)2 + H2SO4 == BaSO4 + 2HNO3", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"H2SO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("HNO3(溶解)", 0.004)}},
        {"Ba(NO3)2 + K2SO4 == BaSO4 + 2KNO3", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"K2SO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("KNO3(溶解)", 0.004)}},
        {"Ba(NO3)2 + CuSO4 == BaSO4 + Cu(NO3)2", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"CuSO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("Cu(NO3)2(溶解)", 0.002)}},
        {"Ba(NO3)2 + Na2CO3 == BaCO3 + 2NaNO3", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.003}}, 1,
         {A("BaCO3(固体)", 0.002), A("NaNO3(溶解)", 0.004)}},
        {"Ba(NO3)2 + K2CO3 == BaCO3 + 2KNO3", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"K2CO3(溶解)", 0.003}}, 1,
         {A("BaCO3(固体)", 0.002), A("KNO3(溶解)", 0.004)}},
        {"Ba(NO3)2 == Ba2+ + 2NO3- (then BaSO4)", kIonic, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"Na2SO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("NO3-(离子)", 0.004), A("Ba2+(离子)", 0)}},
        {"Ba(OH)2 + H2SO4 == BaSO4 + 2H2O", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"H2SO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("H2SO4(溶解)", 0.001), A("Ba(OH)2(溶解)", 0)}},
        {"Ba(OH)2 + 2HCl == BaCl2 + 2H2O", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"HCl(溶解)", 0.005}}, 1,
         {A("BaCl2(溶解)", 0.002), A("HCl(溶解)", 0.001)}},
        {"Ba(OH)2 + 2HNO3 == Ba(NO3)2 + 2H2O", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"HNO3(溶解)", 0.005}}, 1,
         {A("Ba(NO3)2(溶解)", 0.002), A("HNO3(溶解)", 0.001)}},
        {"Ba(OH)2 + CO2 == BaCO3 + H2O", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"CO2(气体)", 0.001}}, 1,
         {A("BaCO3(固体)", 0.001), A("Ba(OH)2(溶解)", 0.001), A(kCO2, 0)}},
        {"Ba(OH)2 + Na2SO4 == BaSO4 + 2NaOH", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"Na2SO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("NaOH(溶解)", 0.004)}},
        {"Ba(OH)2 + CuSO4 == BaSO4 + Cu(OH)2", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"CuSO4(溶解)", 0.003}}, 1,
         {A("BaSO4(固体)", 0.002), A("Cu(OH)2(固体)", 0.002), A("CuSO4(溶解)", 0.001)}},
        {"Ba(OH)2 + Na2CO3 == BaCO3 + 2NaOH", kPlain, 20, {{"Ba(OH)2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.003}}, 1,
         {A("BaCO3(固体)", 0.002), A("NaOH(溶解)", 0.004)}},
        {"Ba2+ + 2OH- + 2H+ + SO42- == BaSO4 + 2H2O", kIonic, 20, {{"Ba(OH)2(溶解)", 0.002}, {"H2SO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("Ba2+(离子)", 0), A("SO42-(离子)", 0), A("H+(离子)", 0)}},

        // Sulfur trioxide; sulfurous acid.
        {"SO3 + H2O == H2SO4", kPlain, 20, {{"SO3(液体)", 0.002}}, 2, {A("H2SO4(溶解)", 0.002), A("SO3(液体)", 0)}},
        {"SO3 + 2NaOH == Na2SO4 + H2O", kPlain, 20, {{"SO3(液体)", 0.002}, {"NaOH(溶解)", 0.006}}, 2,
         {A("Na2SO4(溶解)", 0.002), A("NaOH(溶解)", 0.002), A("SO3(液体)", 0)}},
        {"SO3 + 2OH- == SO42- + H2O", kIonic, 20, {{"SO3(液体)", 0.002}, {"Na+(离子)", 0.006}, {"OH-(离子)", 0.006}}, 2,
         {A("SO42-(离子)", 0.002), A("OH-(离子)", 0.002)}},
        {"SO3 + CaO == CaSO4", kPlain, 0, {{"SO3(液体)", 0.002}, {"CaO(固体)", 0.003}}, 8,
         {A("CaSO4(固体)", 0.002), A("CaO(固体)", 0.001), A("SO3(液体)", 0)}},
        {"SO2 + H2O <=> H2SO3", kPlain, 20, {{"SO2(气体)", 0.002}}, 1,
         {A(kSO2, 0.002), A("SO2(气体)", 0), A("H2SO3(溶解)", 0.002 * kSulfurousShare)}},
        {"H2SO3 + 2NaOH == Na2SO3 + 2H2O", kPlain, 20, {{"H2SO3(溶解)", 0.001}, {"NaOH(溶解)", 0.004}}, 2,
         {A("Na2SO3(溶解)", 0.001), A("NaOH(溶解)", 0.002), A(kSO2, 0)}},
        {"HSO3- + OH- == SO32- + H2O", kIonic, 20,
         {{"Na+(离子)", 0.003}, {"HSO3-(离子)", 0.001}, {"OH-(离子)", 0.002}}, 1,
         {A("SO32-(离子)", 0.001), A("OH-(离子)", 0.001), A(kSO2, 0)}},

        // Zinc and iron with silver nitrate.
        {"Zn + 2AgNO3 == Zn(NO3)2 + 2Ag", kPlain, 20, {{"Zn(固体)", 0.005}, {"AgNO3(溶解)", 0.004}}, 8,
         {A("Zn(NO3)2(溶解)", 0.002), A("Ag(固体)", 0.004), A("Zn(固体)", 0.003), A("AgNO3(溶解)", 0)}},
        {"Fe + 2AgNO3 == Fe(NO3)2 + 2Ag", kPlain, 20, {{"Fe(固体)", 0.005}, {"AgNO3(溶解)", 0.004}}, 11,
         {A("Fe(NO3)2(溶解)", 0.002), A("Ag(固体)", 0.004), A("Fe(固体)", 0.003), A("AgNO3(溶解)", 0)}},
        {"Zn + 2Ag+ == Zn2+ + 2Ag", kIonic, 20, {{"Zn(固体)", 0.005}, {"Ag+(离子)", 0.004}, {"NO3-(离子)", 0.004}}, 8,
         {A("Zn2+(离子)", 0.002), A("Ag(固体)", 0.004), A("Ag+(离子)", 0)}},
        {"Fe + 2Ag+ == Fe2+ + 2Ag", kIonic, 20, {{"Fe(固体)", 0.005}, {"Ag+(离子)", 0.004}, {"NO3-(离子)", 0.004}}, 11,
         {A("Fe2+(离子)", 0.002), A("Ag(固体)", 0.004), A("Ag+(离子)", 0)}},

        // What does not happen: without heat, without iron, without oxygen,
        // with iron(II) or with a metal too noble.
        {"Ca(HCO3)2 unheated: nothing", kPlain, 20, {{"Ca(HCO3)2(溶解)", 0.001}}, kUntilSettled, {}},
        {"NH4HCO3 unheated: nothing", kPlain, 0, {{"NH4HCO3(固体)", 0.002}}, kUntilSettled, {}},
        {"(NH4)2SO4 + 2NaOH == Na2SO4 + 2NH3·H2O (unheated)", kPlain, 20, {{"(NH4)2SO4(溶解)", 0.001}, {"NaOH(溶解)", 0.003}},
         1, {A("Na2SO4(溶解)", 0.001), A(kNH3, 0.002), A("NH3(气体)", 0), A("NaOH(溶解)", 0.001), A("(NH4)2SO4(溶解)", 0)}},
        {"C + CO2 at 300 °C: nothing", kHeat, 0, {{"C(固体)", 0.001}, {"CO2(气体)", 0.002}}, 5, {}},
        {"N2 + H2 hot without iron: nothing", kHeat, 0, {{"N2(气体)", 0.001}, {"H2(气体)", 0.003}}, 3, {}, 450},
        {"Fe(OH)2 without oxygen: nothing", kPlain, 20, {{"Fe(OH)2(固体)", 0.002}}, kUntilSettled, {}},
        {"KSCN + FeCl2: nothing", kPlain, 20, {{"FeCl2(溶解)", 0.001}, {"KSCN(溶解)", 0.004}}, kUntilSettled, {}},
        {"Cu + FeCl2: nothing", kPlain, 20, {{"Cu(固体)", 0.005}, {"FeCl2(溶解)", 0.004}}, kUntilSettled, {}},
        {"Ag + FeCl3: nothing", kPlain, 20, {{"Ag(固体)", 0.005}, {"FeCl3(溶解)", 0.004}}, kUntilSettled, {}},
        {"Al(OH)3 + ammonia water: nothing", kPlain, 20, {{"Al(OH)3(固体)", 0.002}, {"NH3·H2O(溶解)", 0.004}}, 3,
         {A("Al(OH)3(固体)", 0.002), A({"NH3(溶解)", "NH3·H2O(溶解)"}, 0.004), A("NaAlO2(溶解)", 0)}},
    }; }, [] { return std::vector<Case>{
        // The ion tests need no indicator: salts, acids and bases whose ions
        // the ionic equations precipitate react as well without them.
        {"AgNO3 + NH4Cl == AgCl + NH4NO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"NH4Cl(溶解)", 0.002}}, 1,
         {A("AgCl(固体)", 0.002), A("NH4NO3(溶解)", 0.002), A("AgNO3(溶解)", 0)}},
        {"2AgNO3 + MgCl2 == 2AgCl + Mg(NO3)2", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"MgCl2(溶解)", 0.001}}, 1,
         {A("AgCl(固体)", 0.002), A("Mg(NO3)2(溶解)", 0.001)}},
        {"3AgNO3 + FeCl3 == 3AgCl + Fe(NO3)3", kPlain, 20, {{"AgNO3(溶解)", 0.003}, {"FeCl3(溶解)", 0.001}}, 1,
         {A("AgCl(固体)", 0.003), A("Fe(NO3)3(溶解)", 0.001)}},
        {"2AgNO3 + ZnCl2 == 2AgCl + Zn(NO3)2", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"ZnCl2(溶解)", 0.001}}, 1,
         {A("AgCl(固体)", 0.002), A("Zn(NO3)2(溶解)", 0.001)}},
        {"2AgNO3 + BaCl2 == 2AgCl + Ba(NO3)2", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"BaCl2(溶解)", 0.001}}, 1,
         {A("AgCl(固体)", 0.002), A("Ba(NO3)2(溶解)", 0.001)}},
        {"2AgNO3 + CuCl2 == 2AgCl + Cu(NO3)2", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"CuCl2(溶解)", 0.001}}, 1,
         {A("AgCl(固体)", 0.002), A("Cu(NO3)2(溶解)", 0.001)}},
        {"3AgNO3 + AlCl3 == 3AgCl + Al(NO3)3", kPlain, 20, {{"AgNO3(溶解)", 0.003}, {"AlCl3(溶解)", 0.001}}, 1,
         {A("AgCl(固体)", 0.003), A("Al(NO3)3(溶解)", 0.001)}},
        {"BaCl2 + K2SO4 == BaSO4 + 2KCl", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"K2SO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("KCl(溶解)", 0.004)}},
        {"BaCl2 + MgSO4 == BaSO4 + MgCl2", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"MgSO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("MgCl2(溶解)", 0.002)}},
        {"BaCl2 + ZnSO4 == BaSO4 + ZnCl2", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"ZnSO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("ZnCl2(溶解)", 0.002)}},
        {"BaCl2 + FeSO4 == BaSO4 + FeCl2", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"FeSO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("FeCl2(溶解)", 0.002)}},
        {"3BaCl2 + Fe2(SO4)3 == 3BaSO4 + 2FeCl3", kPlain, 20, {{"BaCl2(溶解)", 0.003}, {"Fe2(SO4)3(溶解)", 0.001}}, 1,
         {A("BaSO4(固体)", 0.003), A("FeCl3(溶解)", 0.002)}},
        {"BaCl2 + (NH4)2SO4 == BaSO4 + 2NH4Cl", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"(NH4)2SO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("NH4Cl(溶解)", 0.004)}},
        {"Ba(NO3)2 + MgSO4 == BaSO4 + Mg(NO3)2", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"MgSO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("Mg(NO3)2(溶解)", 0.002)}},
        {"Ba(NO3)2 + ZnSO4 == BaSO4 + Zn(NO3)2", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"ZnSO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("Zn(NO3)2(溶解)", 0.002)}},
        {"Ba(NO3)2 + FeSO4 == BaSO4 + Fe(NO3)2", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"FeSO4(溶解)", 0.002}}, 1,
         {A("BaSO4(固体)", 0.002), A("Fe(NO3)2(溶解)", 0.002)}},
        {"3Ba(NO3)2 + Fe2(SO4)3 == 3BaSO4 + 2Fe(NO3)3", kPlain, 20,
         {{"Ba(NO3)2(溶解)", 0.003}, {"Fe2(SO4)3(溶解)", 0.001}}, 1, {A("BaSO4(固体)", 0.003), A("Fe(NO3)3(溶解)", 0.002)}},
        {"Ba(NO3)2 + (NH4)2SO4 == BaSO4 + 2NH4NO3", kPlain, 20, {{"Ba(NO3)2(溶解)", 0.002}, {"(NH4)2SO4(溶解)", 0.002}},
         1, {A("BaSO4(固体)", 0.002), A("NH4NO3(溶解)", 0.004)}},
        {"MgSO4 + 2NaOH == Mg(OH)2 + Na2SO4", kPlain, 20, {{"MgSO4(溶解)", 0.002}, {"NaOH(溶解)", 0.004}}, 1,
         {Salt("Mg(OH)2", 0.002), A("Na2SO4(溶解)", 0.002), A("NaOH(溶解)", 0)}},
        {"Fe2(SO4)3 + 6NaOH == 2Fe(OH)3 + 3Na2SO4", kPlain, 20, {{"Fe2(SO4)3(溶解)", 0.001}, {"NaOH(溶解)", 0.006}}, 1,
         {A("Fe(OH)3(固体)", 0.002), A("Na2SO4(溶解)", 0.003)}},
        {"Cu(NO3)2 + 2NaOH == Cu(OH)2 + 2NaNO3", kPlain, 20, {{"Cu(NO3)2(溶解)", 0.002}, {"NaOH(溶解)", 0.004}}, 1,
         {A("Cu(OH)2(固体)", 0.002), A("NaNO3(溶解)", 0.004)}},
        {"2FeCl3 + 3Ca(OH)2 == 2Fe(OH)3 + 3CaCl2", kPlain, 50, {{"FeCl3(溶解)", 0.0004}, {"Ca(OH)2(溶解)", 0.0006}}, 1,
         {A("Fe(OH)3(固体)", 0.0004), A("CaCl2(溶解)", 0.0006), A("Ca(OH)2(溶解)", 0)}},
        {"MgCl2 + Ca(OH)2 == Mg(OH)2 + CaCl2", kPlain, 50, {{"MgCl2(溶解)", 0.0005}, {"Ca(OH)2(溶解)", 0.0005}}, 1,
         {Salt("Mg(OH)2", 0.0005), A("CaCl2(溶解)", 0.0005)}},
        {"CuCl2 + Ca(OH)2 == Cu(OH)2 + CaCl2", kPlain, 50, {{"CuCl2(溶解)", 0.0005}, {"Ca(OH)2(溶解)", 0.0005}}, 1,
         {A("Cu(OH)2(固体)", 0.0005), A("CaCl2(溶解)", 0.0005)}},
        {"Al2(SO4)3 + 6NaOH == 2Al(OH)3 + 3Na2SO4", kPlain, 20, {{"Al2(SO4)3(溶解)", 0.001}, {"NaOH(溶解)", 0.006}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("Na2SO4(溶解)", 0.003), A("NaAlO2(溶解)", 0)}},
        {"Fe2(SO4)3 + 6KSCN == 2Fe(SCN)3 + 3K2SO4", kPlain, 20, {{"Fe2(SO4)3(溶解)", 0.001}, {"KSCN(溶解)", 0.006}}, 1,
         {A("Fe(SCN)3(溶解)", 0.002), A("K2SO4(溶解)", 0.003)}},
        {"2NaAlO2 + H2SO4 + 2H2O == 2Al(OH)3 + Na2SO4", kPlain, 20, {{"NaAlO2(溶解)", 0.002}, {"H2SO4(溶解)", 0.001}},
         1, {A("Al(OH)3(固体)", 0.002), A("Na2SO4(溶解)", 0.001)}},
        {"NaAlO2 + HNO3 + H2O == Al(OH)3 + NaNO3", kPlain, 20, {{"NaAlO2(溶解)", 0.002}, {"HNO3(溶解)", 0.002}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("NaNO3(溶解)", 0.002)}},
        {"NH4HCO3 + HCl == NH4Cl + H2O + CO2", kPlain, 20, {{"NH4HCO3(溶解)", 0.002}, {"HCl(溶解)", 0.004}}, 2,
         {A(kCO2, 0.002), A("NH4Cl(溶解)", 0.002), A("HCl(溶解)", 0.002)}},
        {"2NH4HCO3 + H2SO4 == (NH4)2SO4 + 2H2O + 2CO2", kPlain, 20, {{"NH4HCO3(溶解)", 0.002}, {"H2SO4(溶解)", 0.002}},
         2, {A(kCO2, 0.002), A("(NH4)2SO4(溶解)", 0.001), A("H2SO4(溶解)", 0.001)}},
        {"NH4HCO3 + HNO3 == NH4NO3 + H2O + CO2", kPlain, 20, {{"NH4HCO3(溶解)", 0.002}, {"HNO3(溶解)", 0.004}}, 2,
         {A(kCO2, 0.002), A("NH4NO3(溶解)", 0.002)}},
        {"Fe + Fe2(SO4)3 == 3FeSO4", kPlain, 20, {{"Fe(固体)", 0.002}, {"Fe2(SO4)3(溶解)", 0.001}}, 10,
         {A("FeSO4(溶解)", 0.003), A("Fe(固体)", 0.001), A("Fe2(SO4)3(溶解)", 0)}},
        {"Cu + Fe2(SO4)3 == CuSO4 + 2FeSO4", kPlain, 20, {{"Cu(固体)", 0.002}, {"Fe2(SO4)3(溶解)", 0.001}}, 10,
         {A("CuSO4(溶解)", 0.001), A("FeSO4(溶解)", 0.002), A("Cu(固体)", 0.001)}},
        {"Zn + CuCl2 == ZnCl2 + Cu", kPlain, 20, {{"Zn(固体)", 0.002}, {"CuCl2(溶解)", 0.001}}, 6,
         {A("ZnCl2(溶解)", 0.001), A("Cu(固体)", 0.001), A("CuCl2(溶解)", 0)}},
        {"Mg + CuCl2 == MgCl2 + Cu", kPlain, 20, {{"Mg(固体)", 0.002}, {"CuCl2(溶解)", 0.001}}, 3,
         {A("MgCl2(溶解)", 0.001), A("Cu(固体)", 0.001)}},
        {"2Al + 3CuCl2 == 2AlCl3 + 3Cu", kPlain, 20, {{"Al(固体)", 0.002}, {"CuCl2(溶解)", 0.0015}}, 10,
         {A("AlCl3(溶解)", 0.001), A("Cu(固体)", 0.0015), A("Al(固体)", 0.001)}},
        {"Zn + FeCl2 == ZnCl2 + Fe", kPlain, 20, {{"Zn(固体)", 0.002}, {"FeCl2(溶解)", 0.001}}, 6,
         {A("ZnCl2(溶解)", 0.001), A("Fe(固体)", 0.001)}},
        {"Fe + Cu(NO3)2 == Fe(NO3)2 + Cu", kPlain, 20, {{"Fe(固体)", 0.002}, {"Cu(NO3)2(溶解)", 0.001}}, 10,
         {A("Fe(NO3)2(溶解)", 0.001), A("Cu(固体)", 0.001)}},
        {"CuO + 2HNO3 == Cu(NO3)2 + H2O", kPlain, 20, {{"CuO(固体)", 0.001}, {"HNO3(溶解)", 0.004}}, 6,
         {A("Cu(NO3)2(溶解)", 0.001), A("CuO(固体)", 0)}},
        {"Fe(OH)3 + 3HNO3 == Fe(NO3)3 + 3H2O", kPlain, 20, {{"Fe(OH)3(固体)", 0.001}, {"HNO3(溶解)", 0.004}}, 6,
         {A("Fe(NO3)3(溶解)", 0.001), A("Fe(OH)3(固体)", 0)}},
        {"Al(OH)3 + 3HNO3 == Al(NO3)3 + 3H2O", kPlain, 20, {{"Al(OH)3(固体)", 0.001}, {"HNO3(溶解)", 0.004}}, 6,
         {A("Al(NO3)3(溶解)", 0.001), A("Al(OH)3(固体)", 0)}},
        // Ammonia water, a weak base, precipitates the hydroxides, with ions
        // as without.
        {"Al2(SO4)3 + 6NH3·H2O == 2Al(OH)3 + 3(NH4)2SO4", kPlain, 20,
         {{"Al2(SO4)3(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.008}}, 2,
         {A("Al(OH)3(固体)", 0.002), A("(NH4)2SO4(溶解)", 0.003)}},
        {"Al2(SO4)3 + 6NH3·H2O == 2Al(OH)3 + 3(NH4)2SO4, as ions", kIonic, 20,
         {{"Al2(SO4)3(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.008}}, 2, {A("Al(OH)3(固体)", 0.002)}},
        {"FeCl3 + 3NH3·H2O == Fe(OH)3 + 3NH4Cl", kPlain, 20, {{"FeCl3(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.004}}, 2,
         {A("Fe(OH)3(固体)", 0.001), A("NH4Cl(溶解)", 0.003)}},
        {"Fe3+ + 3NH3·H2O == Fe(OH)3 + 3NH4+", kIonic, 20, {{"FeCl3(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.004}}, 2,
         {A("Fe(OH)3(固体)", 0.001), A("Fe3+(离子)", 0)}},
        {"MgCl2 + 2NH3·H2O == Mg(OH)2 + 2NH4Cl", kPlain, 20, {{"MgCl2(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.003}}, 2,
         {Salt("Mg(OH)2", 0.001), A("NH4Cl(溶解)", 0.002)}},
    }; }, [] { return std::vector<Case>{
        // Nitric acid oxidises metals: nitrogen monoxide from the dilute acid,
        // nitrogen dioxide from the concentrated one, never hydrogen.
        {"3Zn + 8HNO3 == 3Zn(NO3)2 + 2NO + 4H2O", kPlain, 20, {{"Zn(固体)", 0.003}, {"HNO3(溶解)", 0.02}}, 12,
         {A("Zn(NO3)2(溶解)", 0.003), A("NO(气体)", 0.002), A("HNO3(溶解)", 0.012), A("Zn(固体)", 0),
          A("NO2(气体)", 0), A("H2(气体)", 0)}},
        {"3Zn + 8H+ + 2NO3- == 3Zn2+ + 2NO + 4H2O", kIonic, 20, {{"Zn(固体)", 0.003}, {"HNO3(溶解)", 0.02}}, 12,
         {A("Zn2+(离子)", 0.003), A("NO(气体)", 0.002), A("H+(离子)", 0.012), A("NO3-(离子)", 0.018),
          A("H2(气体)", 0)}},
        {"3Mg + 8HNO3 == 3Mg(NO3)2 + 2NO + 4H2O", kPlain, 20, {{"Mg(固体)", 0.003}, {"HNO3(溶解)", 0.02}}, 5,
         {A("Mg(NO3)2(溶解)", 0.003), A("NO(气体)", 0.002), A("Mg(固体)", 0), A("H2(气体)", 0)}},
        {"3Mg + 8H+ + 2NO3- == 3Mg2+ + 2NO + 4H2O", kIonic, 20, {{"Mg(固体)", 0.003}, {"HNO3(溶解)", 0.02}}, 5,
         {A("Mg2+(离子)", 0.003), A("NO(气体)", 0.002), A("H2(气体)", 0)}},
        {"Fe + 4HNO3 == Fe(NO3)3 + NO + 2H2O", kPlain, 20, {{"Fe(固体)", 0.002}, {"HNO3(溶解)", 0.02}}, 15,
         {A("Fe(NO3)3(溶解)", 0.002), A("NO(气体)", 0.002), A("HNO3(溶解)", 0.012), A("Fe(固体)", 0),
          A("Fe(NO3)2(溶解)", 0), A("H2(气体)", 0)}},
        {"Fe + 4H+ + NO3- == Fe3+ + NO + 2H2O", kIonic, 20, {{"Fe(固体)", 0.002}, {"HNO3(溶解)", 0.02}}, 15,
         {A("Fe3+(离子)", 0.002), A("NO(气体)", 0.002), A("Fe2+(离子)", 0), A("H2(气体)", 0)}},
        {"Al + 4HNO3 == Al(NO3)3 + NO + 2H2O", kPlain, 20, {{"Al(固体)", 0.002}, {"HNO3(溶解)", 0.02}}, 15,
         {A("Al(NO3)3(溶解)", 0.002), A("NO(气体)", 0.002), A("Al(固体)", 0), A("H2(气体)", 0)}},
        {"Al + 4H+ + NO3- == Al3+ + NO + 2H2O", kIonic, 20, {{"Al(固体)", 0.002}, {"HNO3(溶解)", 0.02}}, 15,
         {A("Al3+(离子)", 0.002), A("NO(气体)", 0.002), A("H2(气体)", 0)}},
        {"3Ag + 4HNO3 == 3AgNO3 + NO + 2H2O", kPlain, 20, {{"Ag(固体)", 0.0015}, {"HNO3(溶解)", 0.02}}, 12,
         {A("AgNO3(溶解)", 0.0015), A("NO(气体)", 0.0005), A("Ag(固体)", 0), A("H2(气体)", 0)}},
        {"Zn + 4HNO3(conc) == Zn(NO3)2 + 2NO2 + 2H2O", kPlain, 0, {{"Zn(固体)", 0.002}, {"HNO3(液体)", 0.04}}, 10,
         {Salt("Zn(NO3)2", 0.002), A("NO2(气体)", 0.004), A("HNO3(溶解)", 0.032), A("NO(气体)", 0), A("H2(气体)", 0)}},
        {"Mg + 4H+ + 2NO3- == Mg2+ + 2NO2 + 2H2O (conc)", kIonic, 0, {{"Mg(固体)", 0.002}, {"HNO3(液体)", 0.04}}, 5,
         {A("Mg2+(离子)", 0.002), A("NO2(气体)", 0.004), A("NO(气体)", 0), A("H2(气体)", 0)}},
        {"Ag + 2HNO3(conc) == AgNO3 + NO2 + H2O", kPlain, 0, {{"Ag(固体)", 0.0015}, {"HNO3(液体)", 0.04}}, 15,
         {Salt("AgNO3", 0.0015), A("NO2(气体)", 0.0015), A("NO(气体)", 0), A("Ag(固体)", 0)}},
        {"3Fe(OH)2 + 10HNO3 == 3Fe(NO3)3 + NO + 8H2O", kPlain, 20, {{"Fe(OH)2(固体)", 0.0015}, {"HNO3(溶解)", 0.02}},
         12, {A("Fe(NO3)3(溶解)", 0.0015), A("NO(气体)", 0.0005), A("Fe(NO3)2(溶解)", 0)}},
        {"3Fe(OH)2 + 10H+ + NO3- == 3Fe3+ + NO + 8H2O", kIonic, 20, {{"Fe(OH)2(固体)", 0.0015}, {"HNO3(溶解)", 0.02}},
         12, {A("Fe3+(离子)", 0.0015), A("NO(气体)", 0.0005), A("Fe2+(离子)", 0)}},

        // Calcium sulfate hardly dissolves: from strong solutions it
        // precipitates, with ions as without (0.04 g stay in 20 ml).
        {"CaCl2 + Na2SO4 == CaSO4 + 2NaCl", kPlain, 20, {{"CaCl2(溶解)", 0.01}, {"Na2SO4(溶解)", 0.01}}, 1,
         {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("NaCl(溶解)", 0.02)}},
        {"Ca2+ + SO42- == CaSO4 (beyond its solubility)", kIonic, 20, {{"CaCl2(溶解)", 0.01}, {"Na2SO4(溶解)", 0.01}},
         1, {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("Ca2+(离子)", 0.04 / 136.14)}},

        // The ammonia preparation gives ammonia only: what hydrogen chloride
        // the hot ammonium chloride gives off, the slaked lime takes up.
        {"2NH4Cl + Ca(OH)2 == CaCl2 + 2NH3 + 2H2O, to the end (heated)", kHeat, 0,
         {{"NH4Cl(固体)", 0.02}, {"Ca(OH)2(固体)", 0.01}}, 150,
         {A("NH3(气体)", 0.02), A("HCl(气体)", 0), A("NH4Cl(固体)", 0), A("CaCl2(固体)", 0.01)}},

        // Iodine dissolves in iodide solution, brown, and stays dissolved.
        {"I2 + KI == KI3", kPlain, 20, {{"KI(溶解)", 0.002}, {"I2(固体)", 0.0005}}, 5,
         {A("KI3(溶解)", 0.0005), A("I2(固体)", 0), A("KI(溶解)", 0.0015)}},
        {"I2 + I- == I3-", kIonic, 20, {{"KI(溶解)", 0.002}, {"I2(固体)", 0.0005}}, 5,
         {A("I3-(离子)", 0.0005), A("I2(固体)", 0), A("I-(离子)", 0.0015)}},
        {"Cl2 + 2KI in 5 ml: no solid iodine", kPlain, 5, {{"KI(溶解)", 0.002}, {"Cl2(气体)", 0.0005}}, 2,
         {A("I2(固体)", 0), A("KI3(溶解)", 0.0005), A("KCl(溶解)", 0.001)}},
        {"Cl2 + 2KI3 == 2KCl + 3I2 (more chlorine)", kPlain, 20, {{"KI(溶解)", 0.002}, {"Cl2(气体)", 0.001}}, 2,
         {A({"I2(溶解)", "I2(固体)"}, 0.001), A({"KI(溶解)", "KI3(溶解)"}, 0), A("KCl(溶解)", 0.002)}},
        // Starch turns blue with iodine, whatever form it is in.
        {"starch + I2 (iodine water)", kPlain, 20, {{"淀粉(溶解)", 0.0001}, {"I2(溶解)", 0.00002}}, 1,
         {A("淀粉碘(溶解)", 0.00002), A("I2(溶解)", 0)}},
        {"starch + KI3", kPlain, 20, {{"KI(溶解)", 0.002}, {"I2(固体)", 0.0005}, {"淀粉(溶解)", 0.0001}}, 5,
         {A("淀粉碘(溶解)", 0.0001), A("淀粉(溶解)", 0)}},
        {"starch + I3-", kIonic, 20, {{"KI(溶解)", 0.002}, {"I2(固体)", 0.0005}, {"淀粉(溶解)", 0.0001}}, 5,
         {A("淀粉碘(溶解)", 0.0001), A("淀粉(溶解)", 0)}},

        // More of the course.
        {"3NO2 + H2O == 2HNO3 + NO", kPlain, 20, {{"NO2(气体)", 0.003}}, 2,
         {A("HNO3(溶解)", 0.002), A("NO(气体)", 0.001), A("NO2(气体)", 0)}},
        {"3NO2 + H2O == 2H+ + 2NO3- + NO", kIonic, 20, {{"NO2(气体)", 0.003}}, 2,
         {A("H+(离子)", 0.002), A("NO3-(离子)", 0.002), A("NO(气体)", 0.001), A("NO2(气体)", 0)}},
        // Fertiliser test: ground with slaked lime, an ammonium salt smells
        // of ammonia without heating.
        // (What the water formed dissolves of the two reacts as well; of
        // the sulfate, calcium sulfate crystallises out of it.)
        {"2NH4Cl + Ca(OH)2 ground: ammonia", kPlain, 0, {{"NH4Cl(固体)", 0.002}, {"Ca(OH)2(固体)", 0.002}}, 10,
         {A(kNH3, 0.0004166), A({"NH4Cl(固体)", "NH4Cl(溶解)"}, 0.0015834)}},
        {"(NH4)2SO4 + Ca(OH)2 ground: ammonia", kPlain, 0, {{"(NH4)2SO4(固体)", 0.002}, {"Ca(OH)2(固体)", 0.002}}, 10,
         {A(kNH3, 0.0004228)}},
        {"2NH4NO3 + Ca(OH)2 ground: ammonia", kPlain, 0, {{"NH4NO3(固体)", 0.002}, {"Ca(OH)2(固体)", 0.002}}, 10,
         {A(kNH3, 0.0004166)}},
        {"(NH4)2SO4 + Ca(OH)2 == CaSO4 + 2NH3 + 2H2O (heated)", kHeat, 0,
         {{"(NH4)2SO4(固体)", 0.002}, {"Ca(OH)2(固体)", 0.002}}, 20,
         {A(kNH3, 0.004), A("CaSO4(固体)", 0.002), A("(NH4)2SO4(固体)", 0)}},
        // Any ammonium salt heated or ground with any solid alkali gives
        // ammonia; what hydrogen chloride the hot ammonium chloride gives
        // off, sodium hydroxide takes up.
        {"NH4Cl + NaOH(s) == NaCl + NH3 + H2O (1 g each, heated)", kHeat, 0,
         {{"NH4Cl(固体)", 0.0187}, {"NaOH(固体)", 0.025}}, 30,
         {A(kNH3, 0.0187), A("HCl(气体)", 0), A("NH4Cl(固体)", 0), Salt("NaCl", 0.0187), Salt("NaOH", 0.0063)}},
        {"NH4Cl + NaOH(s) == NaCl + NH3 + H2O (1 g each, heated), with ions", kIonic | kHeat, 0,
         {{"NH4Cl(固体)", 0.0187}, {"NaOH(固体)", 0.025}}, 30,
         {A(kNH3, 0.0187), A("HCl(气体)", 0), A("NH4Cl(固体)", 0), Salt("NaCl", 0.0187)}},
        {"(NH4)2SO4 + 2NaOH(s) == Na2SO4 + 2NH3 + 2H2O (heated)", kHeat, 0,
         {{"(NH4)2SO4(固体)", 0.005}, {"NaOH(固体)", 0.02}}, 30,
         {A(kNH3, 0.01), Salt("Na2SO4", 0.005), Salt("NaOH", 0.01), A("(NH4)2SO4(固体)", 0)}},
        {"2NH4NO3 + Ca(OH)2 == Ca(NO3)2 + 2NH3 + 2H2O (heated)", kHeat, 0,
         {{"NH4NO3(固体)", 0.01}, {"Ca(OH)2(固体)", 0.01}}, 30,
         {A(kNH3, 0.01), Salt("Ca(NO3)2", 0.005), Salt("Ca(OH)2", 0.005), A("NH4NO3(固体)", 0)}},
        {"NH4Cl + NaOH(s) ground: ammonia", kPlain, 0, {{"NH4Cl(固体)", 0.002}, {"NaOH(固体)", 0.002}}, 5,
         {A(kNH3, 0.002), A({"NH4Cl(固体)", "NH4Cl(溶解)"}, 0), Salt("NaCl", 0.002)}},
        {"NH4Cl + NaOH(s) ground: ammonia, with ions", kIonic, 0, {{"NH4Cl(固体)", 0.002}, {"NaOH(固体)", 0.002}}, 5,
         {A(kNH3, 0.002), A({"NH4Cl(固体)", "NH4Cl(溶解)", "NH4+(离子)"}, 0)}},
        {"Ba(OH)2 + 2NH4Cl == BaCl2 + 2NH3 + 2H2O (heated)", kHeat, 20,
         {{"Ba(OH)2(溶解)", 0.001}, {"NH4Cl(溶解)", 0.002}}, 20, {A(kNH3, 0.002), A("BaCl2(溶解)", 0.001)}},
        {"NH4NO3 + NaOH == NaNO3 + NH3 + H2O (heated)", kHeat, 20, {{"NH4NO3(溶解)", 0.002}, {"NaOH(溶解)", 0.003}}, 20,
         {A(kNH3, 0.002), A("NaNO3(溶解)", 0.002), A("NH4NO3(溶解)", 0)}},
        {"NaAlO2 + CO2 + 2H2O == Al(OH)3 + NaHCO3", kPlain, 20, {{"NaAlO2(溶解)", 0.002}, {"CO2(气体)", 0.003}}, 2,
         {A("Al(OH)3(固体)", 0.002), A("NaHCO3(溶解)", 0.002), A(kCO2, 0.001)}},
        {"AlO2- + CO2 + 2H2O == Al(OH)3 + HCO3-", kIonic, 20, {{"NaAlO2(溶解)", 0.002}, {"CO2(气体)", 0.003}}, 2,
         {A("Al(OH)3(固体)", 0.002), A(kCO2, 0.003)}},
        {"2FeCl3 + 2KI == 2FeCl2 + 2KCl + I2", kPlain, 20, {{"FeCl3(溶解)", 0.002}, {"KI(溶解)", 0.002}}, 1,
         {A("FeCl2(溶解)", 0.002), A("KCl(溶解)", 0.002), Salt("I2", 0.001), A("FeCl3(溶解)", 0)}},
        {"2Fe3+ + 2I- == 2Fe2+ + I2", kIonic, 20, {{"FeCl3(溶解)", 0.002}, {"KI(溶解)", 0.002}}, 1,
         {A("Fe2+(离子)", 0.002), Salt("I2", 0.001), A("Fe3+(离子)", 0)}},
        {"SO2 + Ca(OH)2 == CaSO3 + H2O", kPlain, 50, {{"Ca(OH)2(溶解)", 0.0005}, {"SO2(气体)", 0.0004}}, 2,
         {Salt("CaSO3", 0.0004), A("Ca(OH)2(溶解)", 0.0001), A(kSO2, 0)}},
        {"4Na + O2 == 2Na2O", kPlain, 0, {{"Na(固体)", 0.002}, {"O2(气体)", 0.001}}, 12,
         {A("Na2O(固体)", 0.001), A("O2(气体)", 0.0005), A("Na(固体)", 0)}},
        {"Na2O + H2O == 2NaOH", kPlain, 20, {{"Na2O(固体)", 0.001}}, 3, {A("NaOH(溶解)", 0.002), A("Na2O(固体)", 0)}},
        {"Na2S + CuSO4 == CuS + Na2SO4", kPlain, 20, {{"Na2S(溶解)", 0.001}, {"CuSO4(溶解)", 0.001}}, 1,
         {A("CuS(固体)", 0.001), A("Na2SO4(溶解)", 0.001)}},
        {"S2- + Cu2+ == CuS", kIonic, 20, {{"Na2S(溶解)", 0.001}, {"CuSO4(溶解)", 0.001}}, 1,
         {A("CuS(固体)", 0.001), A("Cu2+(离子)", 0)}},
        {"H2S + CuSO4 == CuS + H2SO4", kPlain, 20, {{"H2S(气体)", 0.001}, {"CuSO4(溶解)", 0.002}}, 2,
         {A("CuS(固体)", 0.001), A("H2SO4(溶解)", 0.001), A("CuSO4(溶解)", 0.001)}},
        {"Na2S + 2HCl == 2NaCl + H2S", kPlain, 20, {{"Na2S(溶解)", 0.001}, {"HCl(溶解)", 0.004}}, 2,
         {A({"H2S(气体)", "H2S(溶解)"}, 0.001), A("NaCl(溶解)", 0.002)}},
        // Iron(II) sulfide in dilute acid, the preparation of hydrogen sulfide.
        {"FeS + 2HCl == FeCl2 + H2S", kPlain, 10, {{"FeS(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {A("FeCl2(溶解)", 0.002), A({"H2S(气体)", "H2S(溶解)"}, 0.002), A("FeS(固体)", 0), A("HCl(溶解)", 0.006)}},
        {"FeS + H2SO4 == FeSO4 + H2S", kPlain, 10, {{"FeS(固体)", 0.002}, {"H2SO4(溶解)", 0.005}}, 8,
         {A("FeSO4(溶解)", 0.002), A({"H2S(气体)", "H2S(溶解)"}, 0.002), A("FeS(固体)", 0)}},
        {"FeS + 2H+ == Fe2+ + H2S", kIonic, 10, {{"FeS(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {A("Fe2+(离子)", 0.002), A({"H2S(气体)", "H2S(溶解)", "HS-(离子)"}, 0.002), A("FeS(固体)", 0)}},
        {"MgCO3 + 2HCl == MgCl2 + H2O + CO2", kPlain, 20, {{"MgCO3(固体)", 0.001}, {"HCl(溶解)", 0.004}}, 6,
         {A("MgCl2(溶解)", 0.001), A(kCO2, 0.001), A("MgCO3(固体)", 0)}},
        {"MgCO3 == MgO + CO2 (heated)", kHeat, 0, {{"MgCO3(固体)", 0.002}}, 16,
         {A("MgO(固体)", 0.002), A("CO2(气体)", 0.002), A("MgCO3(固体)", 0)}},
        {"Ca(ClO)2 + CO2 + H2O == CaCO3 + 2HClO", kPlain, 20, {{"Ca(ClO)2(溶解)", 0.001}, {"CO2(气体)", 0.001}}, 2,
         {A("CaCO3(固体)", 0.001), A("HClO(溶解)", 0.002), A(kCO2, 0)}},
        {"2Cl2 + 2Ca(OH)2 == CaCl2 + Ca(ClO)2 + 2H2O", kPlain, 50, {{"Ca(OH)2(溶解)", 0.001}, {"Cl2(气体)", 0.001}}, 1,
         {A("CaCl2(溶解)", 0.0005), A("Ca(ClO)2(溶解)", 0.0005), A(kCl2, 0)}},
        {"Cu2O + H2SO4 == CuSO4 + Cu + H2O", kPlain, 20, {{"Cu2O(固体)", 0.001}, {"H2SO4(溶解)", 0.002}}, 6,
         {A("CuSO4(溶解)", 0.001), A("Cu(固体)", 0.001), A("Cu2O(固体)", 0)}},
        {"H2 + Cu2O == 2Cu + H2O (heated)", kHeat, 0, {{"H2(气体)", 0.002}, {"Cu2O(固体)", 0.001}}, 12,
         {A("Cu(固体)", 0.002), A(kWater, 0.001), A("Cu2O(固体)", 0)}},
        {"Br2 + SO2 + 2H2O == H2SO4 + 2HBr", kPlain, 20, {{"Br2(溶解)", 0.0005}, {"SO2(气体)", 0.001}}, 2,
         {A("H2SO4(溶解)", 0.0005), A("HBr(溶解)", 0.001), A("Br2(溶解)", 0), A(kSO2, 0.0005)}},
        {"Br2 + SO2 + 2H2O == 4H+ + SO42- + 2Br-", kIonic, 20, {{"Br2(溶解)", 0.0005}, {"SO2(气体)", 0.001}}, 2,
         {A("SO42-(离子)", 0.0005), A("Br-(离子)", 0.001), A("Br2(溶解)", 0)}},
    }; }, [] { return std::vector<Case>{
        // Sulfites with acids give sulfur dioxide, with ions as without: the
        // preparation from the solid and concentrated sulfuric acid, the
        // solution with the dilute acids; barium and calcium sulfite, which
        // barium and calcium salts precipitate, dissolve in hydrochloric acid
        // (a trace of the sulfite dissolves as such); dilute nitric acid turns
        // them into the sulfate.
        {"Na2SO3 + H2SO4(conc) == Na2SO4 + SO2 + H2O", kPlain, 0, {{"Na2SO3(固体)", 0.002}, {"H2SO4(液体)", 0.01}}, 10,
         {Salt("Na2SO4", 0.002), A(kSO2, 0.002), Salt("Na2SO3", 0), A("H2SO4(液体)", 0.008)}},
        {"Na2SO3 + H2SO4(conc) == Na2SO4 + SO2 + H2O, with ions", kIonic, 0,
         {{"Na2SO3(固体)", 0.002}, {"H2SO4(液体)", 0.01}}, 20,
         {A(kSO2, 0.002), {{"Na2SO3(固体)", "Na2SO3(溶解)", "SO32-(离子)"}, 0}, A("H2SO4(液体)", 0.008)}},
        {"Na2SO3 + H2SO4 == Na2SO4 + SO2 + H2O", kPlain, 20, {{"Na2SO3(溶解)", 0.002}, {"H2SO4(溶解)", 0.01}}, 2,
         {A("Na2SO4(溶解)", 0.002), A(kSO2, 0.002), A("Na2SO3(溶解)", 0), A("H2SO4(溶解)", 0.008)}},
        {"Na2SO3 + 2HCl == 2NaCl + SO2 + H2O", kPlain, 20, {{"Na2SO3(溶解)", 0.002}, {"HCl(溶解)", 0.01}}, 2,
         {A("NaCl(溶解)", 0.004), A(kSO2, 0.002), A("Na2SO3(溶解)", 0), A("HCl(溶解)", 0.006)}},
        {"SO32- + 2H+ == SO2 + H2O", kIonic, 20, {{"Na2SO3(溶解)", 0.002}, {"HCl(溶解)", 0.01}}, 2,
         {A(kSO2, 0.002), A("SO32-(离子)", 0)}},
        {"BaSO3 + 2HCl == BaCl2 + SO2 + H2O", kPlain, 20, {{"BaSO3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {{{"BaCl2(溶解)", "BaSO3(溶解)"}, 0.002}, A(Plus(kSO2, "BaSO3(溶解)"), 0.002), A("BaSO3(固体)", 0)}},
        {"BaSO3 + 2H+ == Ba2+ + SO2 + H2O", kIonic, 20, {{"BaSO3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {{{"Ba2+(离子)", "BaSO3(溶解)"}, 0.002}, A("BaSO3(固体)", 0)}},
        {"CaSO3 + 2HCl == CaCl2 + SO2 + H2O", kPlain, 20, {{"CaSO3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {{{"CaCl2(溶解)", "CaSO3(溶解)"}, 0.002}, A(Plus(kSO2, "CaSO3(溶解)"), 0.002), A("CaSO3(固体)", 0)}},
        {"CaSO3 + 2H+ == Ca2+ + SO2 + H2O", kIonic, 20, {{"CaSO3(固体)", 0.002}, {"HCl(溶解)", 0.01}}, 8,
         {{{"Ca2+(离子)", "CaSO3(溶解)"}, 0.002}, A("CaSO3(固体)", 0)}},
        {"BaCl2 + Na2SO3 == BaSO3 + 2NaCl", kPlain, 20, {{"BaCl2(溶解)", 0.002}, {"Na2SO3(溶解)", 0.003}}, 1,
         {A("BaSO3(固体)", 0.002 - 0.0011 * 0.2 / 217.39), A("NaCl(溶解)", 0.004), A("Na2SO3(溶解)", 0.001)}},
        {"Ba2+ + SO32- == BaSO3", kIonic, 20, {{"BaCl2(溶解)", 0.002}, {"Na2SO3(溶解)", 0.003}}, 1,
         {A("BaSO3(固体)", 0.002 - 0.0011 * 0.2 / 217.39)}},
        {"CaCl2 + Na2SO3 == CaSO3 + 2NaCl", kPlain, 20, {{"CaCl2(溶解)", 0.002}, {"Na2SO3(溶解)", 0.003}}, 1,
         {A("CaSO3(固体)", 0.002 - 0.0043 * 0.2 / 120.14), A("NaCl(溶解)", 0.004)}},
        {"Ca2+ + SO32- == CaSO3", kIonic, 20, {{"CaCl2(溶解)", 0.002}, {"Na2SO3(溶解)", 0.003}}, 1,
         {A("CaSO3(固体)", 0.002 - 0.0043 * 0.2 / 120.14)}},
        {"3BaSO3 + 2HNO3 == 3BaSO4 + 2NO + H2O", kPlain, 20, {{"BaSO3(固体)", 0.0015}, {"HNO3(溶解)", 0.01}}, 4,
         {A({"BaSO4(固体)", "BaSO3(溶解)"}, 0.0015), A("NO(气体)", 0.001), A(kSO2, 0), A("BaSO3(固体)", 0)}},
        {"3BaSO3 + 2H+ + 2NO3- == 3BaSO4 + 2NO + H2O", kIonic, 20, {{"BaSO3(固体)", 0.0015}, {"HNO3(溶解)", 0.01}}, 4,
         {A({"BaSO4(固体)", "BaSO3(溶解)"}, 0.0015), A("NO(气体)", 0.001), A(kSO2, 0), A("BaSO3(固体)", 0)}},

        // Nitrate in dilute hydrochloric or sulfuric acid is nitric acid,
        // with ions as without: metals give nitrogen monoxide, no hydrogen,
        // and copper dissolves; what nitrate is left over as a salt of the
        // metal still acts with the acid left.
        {"3Cu + 4H2SO4 + 2KNO3 == 3CuSO4 + K2SO4 + 2NO + 4H2O", kPlain, 20,
         {{"Cu(固体)", 0.003}, {"H2SO4(溶解)", 0.01}, {"KNO3(溶解)", 0.004}}, 22,
         {A("CuSO4(溶解)", 0.003), A("K2SO4(溶解)", 0.001), A("NO(气体)", 0.002), A("Cu(固体)", 0), A("H2(气体)", 0)}},
        {"3Cu + 8H+ + 2NO3- == 3Cu2+ + 2NO + 4H2O (H2SO4, KNO3)", kIonic, 20,
         {{"Cu(固体)", 0.003}, {"H2SO4(溶解)", 0.01}, {"KNO3(溶解)", 0.004}}, 22,
         {A("Cu2+(离子)", 0.003), A("NO(气体)", 0.002), A("Cu(固体)", 0), A("H2(气体)", 0)}},
        {"3Zn + 8HCl + 2KNO3 == 3ZnCl2 + 2KCl + 2NO + 4H2O", kPlain, 20,
         {{"Zn(固体)", 0.005}, {"HCl(溶解)", 0.02}, {"KNO3(溶解)", 0.005}}, 19,
         {A("ZnCl2(溶解)", 0.005), A("NO(气体)", 0.005 * 2 / 3), A("Zn(固体)", 0), A("H2(气体)", 0)}},
        {"3Zn + 8H+ + 2NO3- == 3Zn2+ + 2NO + 4H2O (HCl, KNO3)", kIonic, 20,
         {{"Zn(固体)", 0.005}, {"HCl(溶解)", 0.02}, {"KNO3(溶解)", 0.005}}, 19,
         {A("Zn2+(离子)", 0.005), A("NO(气体)", 0.005 * 2 / 3), A("Zn(固体)", 0), A("H2(气体)", 0)}},
        {"2Fe + 4H2SO4 + 2NaNO3 == Fe2(SO4)3 + Na2SO4 + 2NO + 4H2O", kPlain, 20,
         {{"Fe(固体)", 0.002}, {"H2SO4(溶解)", 0.01}, {"NaNO3(溶解)", 0.004}}, 16,
         {A("Fe2(SO4)3(溶解)", 0.001), A("NO(气体)", 0.002), A("Fe(固体)", 0), A("H2(气体)", 0)}},
        {"Fe + 4H+ + NO3- == Fe3+ + NO + 2H2O (H2SO4, NaNO3)", kIonic, 20,
         {{"Fe(固体)", 0.002}, {"H2SO4(溶解)", 0.01}, {"NaNO3(溶解)", 0.004}}, 16,
         {A("Fe3+(离子)", 0.002), A("NO(气体)", 0.002), A("Fe(固体)", 0), A("H2(气体)", 0)}},
        {"Fe + HNO3 in H2SO4: the iron(III) nitrate left is nitric acid too", kPlain, 20,
         {{"Fe(固体)", 0.003}, {"HNO3(溶解)", 0.004}, {"H2SO4(溶解)", 0.01}}, 25,
         {{{"Fe(NO3)3(溶解)", "Fe2(SO4)3(溶解)", "Fe2(SO4)3(溶解)"}, 0.003}, // two iron in Fe2(SO4)3
          A("NO(气体)", 0.003), A("Fe(固体)", 0),
          A("FeSO4(溶解)", 0), A("H2(气体)", 0)}},
        {"Fe + 4H+ + NO3- == Fe3+ + NO + 2H2O (HNO3 in H2SO4)", kIonic, 20,
         {{"Fe(固体)", 0.003}, {"HNO3(溶解)", 0.004}, {"H2SO4(溶解)", 0.01}}, 25,
         {A("Fe3+(离子)", 0.003), A("NO(气体)", 0.003), A("Fe(固体)", 0), A("Fe2+(离子)", 0), A("H2(气体)", 0)}},
        // Hydrogen once the nitrate is used up, with ions as without.
        {"Fe + H2SO4 + a little NaNO3: NO, then H2", kPlain, 20,
         {{"Fe(固体)", 0.005}, {"H2SO4(溶解)", 0.01}, {"NaNO3(溶解)", 0.002}}, 40,
         {A("NO(气体)", 0.002), A("H2(气体)", 0.002), A("FeSO4(溶解)", 0.005), A("Fe(固体)", 0)}},
        {"Fe + H2SO4 + a little NaNO3: NO, then H2, with ions", kIonic, 20,
         {{"Fe(固体)", 0.005}, {"H2SO4(溶解)", 0.01}, {"NaNO3(溶解)", 0.002}}, 40,
         {A("NO(气体)", 0.002), A("H2(气体)", 0.002), A("Fe2+(离子)", 0.005), A("Fe(固体)", 0)}},

        // Halogens: chlorine frees bromine, bromine frees iodine.
        {"Cl2 + 2KBr == 2KCl + Br2", kPlain, 20, {{"KBr(溶解)", 0.002}, {"Cl2(气体)", 0.0005}}, 1,
         {A("KCl(溶解)", 0.001), A("Br2(溶解)", 0.0005), A("KBr(溶解)", 0.001), A(kCl2, 0)}},
        {"Cl2 (chlorine water) + 2NaBr == 2NaCl + Br2", kPlain, 20, {{"NaBr(溶解)", 0.002}, {"Cl2(溶解)", 0.0005}}, 1,
         {A("NaCl(溶解)", 0.001), A("Br2(溶解)", 0.0005), A("NaBr(溶解)", 0.001), A(kCl2, 0)}},
        {"Cl2 + 2Br- == 2Cl- + Br2", kIonic, 20, {{"KBr(溶解)", 0.002}, {"Cl2(气体)", 0.0005}}, 1,
         {A("Br2(溶解)", 0.0005), A("Br-(离子)", 0.001), A(kCl2, 0)}},
        {"Br2 + 2KI == 2KBr + I2", kPlain, 20, {{"KI(溶解)", 0.002}, {"Br2(溶解)", 0.0005}}, 1,
         {A("KBr(溶解)", 0.001), A({"I2(溶解)", "I2(固体)", "KI3(溶解)"}, 0.0005), A({"KI(溶解)", "KI3(溶解)"}, 0.001),
          A("Br2(溶解)", 0)}},
        {"Br2 + 2I- == 2Br- + I2", kIonic, 20, {{"KI(溶解)", 0.002}, {"Br2(溶解)", 0.0005}}, 1,
         {A("Br-(离子)", 0.001), A({"I2(溶解)", "I2(固体)", "I3-(离子)"}, 0.0005), A("Br2(溶解)", 0)}},
        {"Br2 + 2KI3 == 2KBr + 3I2 (more bromine)", kPlain, 20, {{"KI(溶解)", 0.002}, {"Br2(溶解)", 0.001}}, 2,
         {A({"I2(溶解)", "I2(固体)"}, 0.001), A({"KI(溶解)", "KI3(溶解)"}, 0), A("KBr(溶解)", 0.002)}},
        // Silver bromide and iodide (they stay in dilute nitric acid:
        // SilverHalidesStayInDiluteAcid).
        {"AgNO3 + KBr == AgBr + KNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"KBr(溶解)", 0.003}}, 1,
         {A("AgBr(固体)", 0.002), A("KNO3(溶解)", 0.002), A("KBr(溶解)", 0.001), A("AgNO3(溶解)", 0)}},
        {"AgNO3 + NaBr == AgBr + NaNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"NaBr(溶解)", 0.003}}, 1,
         {A("AgBr(固体)", 0.002), A("NaNO3(溶解)", 0.002), A("NaBr(溶解)", 0.001)}},
        {"AgNO3 + KI == AgI + KNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"KI(溶解)", 0.003}}, 1,
         {A("AgI(固体)", 0.002), A("KNO3(溶解)", 0.002), A("KI(溶解)", 0.001), A("AgNO3(溶解)", 0)}},
        {"Ag+ + Br- == AgBr", kIonic, 20, {{"AgNO3(溶解)", 0.002}, {"NaBr(溶解)", 0.003}}, 1,
         {A("AgBr(固体)", 0.002), A("Br-(离子)", 0.001), A("Ag+(离子)", 0)}},
        {"Ag+ + I- == AgI", kIonic, 20, {{"AgNO3(溶解)", 0.002}, {"KI(溶解)", 0.003}}, 1,
         {A("AgI(固体)", 0.002), A("I-(离子)", 0.001), A("Ag+(离子)", 0)}},
    }; }, [] { return std::vector<Case>{
        // Metals heated in chlorine, iron with sulfur: a lamp's heat, since
        // "点燃" never runs. Iron gives iron(III) chloride, in excess too.
        {"2Na + Cl2 == 2NaCl (heated)", kHeat, 0, {{"Na(固体)", 0.002}, {"Cl2(气体)", 0.002}}, 10,
         {A("NaCl(固体)", 0.002), A("Na(固体)", 0), A("Cl2(气体)", 0.001)}},
        {"2Fe + 3Cl2 == 2FeCl3 (heated)", kHeat, 0, {{"Fe(固体)", 0.002}, {"Cl2(气体)", 0.004}}, 18,
         {A("FeCl3(固体)", 0.002), A("Fe(固体)", 0), A("Cl2(气体)", 0.001), Salt("FeCl2", 0)}},
        {"2Fe + 3Cl2 == 2FeCl3, iron in excess (heated)", kHeat, 0, {{"Fe(固体)", 0.004}, {"Cl2(气体)", 0.003}}, 60,
         {A("FeCl3(固体)", 0.002), A("Fe(固体)", 0.002), A("Cl2(气体)", 0), Salt("FeCl2", 0)}},
        {"Cu + Cl2 == CuCl2 (heated)", kHeat, 0, {{"Cu(固体)", 0.002}, {"Cl2(气体)", 0.003}}, 18,
         {A("CuCl2(固体)", 0.002), A("Cu(固体)", 0), A("Cl2(气体)", 0.001)}},
        {"Fe + S == FeS (heated)", kHeat, 0, {{"Fe(固体)", 0.002}, {"S(固体)", 0.003}}, 18,
         {A("FeS(固体)", 0.002), A("Fe(固体)", 0), A("S(固体)", 0.001)}},

        // Sulfur dioxide with hydrogen sulfide, with chlorine water, with
        // acidified permanganate (SulfurDioxideDecoloursAcidifiedPermanganate).
        {"SO2 + 2H2S == 3S + 2H2O", kPlain, 0, {{"SO2(气体)", 0.001}, {"H2S(气体)", 0.002}}, 1,
         {A("S(固体)", 0.003), A("H2O(液体)", 0.002), A("SO2(气体)", 0), A("H2S(气体)", 0)}},
        {"SO2 + 2H2S == 3S + 2H2O, in water", kPlain, 20, {{"SO2(气体)", 0.001}, {"H2S(气体)", 0.003}}, 2,
         {A("S(固体)", 0.003), A({"H2S(气体)", "H2S(溶解)"}, 0.001), A(kSO2, 0)}},
        {"SO2 + Cl2 + 2H2O == H2SO4 + 2HCl, then BaCl2 gives BaSO4", kPlain, 20,
         {{"SO2(气体)", 0.0005}, {"Cl2(气体)", 0.0005}, {"BaCl2(溶解)", 0.001}}, 3,
         {A("BaSO4(固体)", 0.0005), A("HCl(溶解)", 0.002), A("BaCl2(溶解)", 0.0005), A(kSO2, 0), A(kCl2, 0)}},
        {"SO2 + Cl2 + 2H2O == 4H+ + SO42- + 2Cl-, then Ba2+ gives BaSO4", kIonic, 20,
         {{"SO2(气体)", 0.0005}, {"Cl2(气体)", 0.0005}, {"BaCl2(溶解)", 0.001}}, 3,
         {A("BaSO4(固体)", 0.0005), A("H+(离子)", 0.002), A("Ba2+(离子)", 0.0005), A(kSO2, 0), A(kCl2, 0)}},
        {"5SO2 + 2KMnO4 + 2H2O == K2SO4 + 2MnSO4 + 2H2SO4", kPlain, 20,
         {{"KMnO4(溶解)", 0.0002}, {"H2SO4(溶解)", 0.001}, {"SO2(气体)", 0.001}}, 2,
         {A("KMnO4(溶解)", 0), A("MnSO4(溶解)", 0.0002), A("K2SO4(溶解)", 0.0001), A("H2SO4(溶解)", 0.0012),
          A(kSO2, 0.0005)}},
        {"5SO2 + 2MnO4- + 2H2O == 5SO42- + 2Mn2+ + 4H+", kIonic, 20,
         {{"KMnO4(溶解)", 0.0002}, {"H2SO4(溶解)", 0.001}, {"SO2(气体)", 0.001}}, 2,
         {A("MnO4-(离子)", 0), A("Mn2+(离子)", 0.0002), A("SO42-(离子)", 0.0015), A(kSO2, 0.0005)}},

        // Concentrated nitric acid decomposes on heating, nothing of it
        // left once the tube is dry.
        {"4HNO3(conc) == 4NO2 + O2 + 2H2O (heated)", kHeat, 0, {{"HNO3(液体)", 0.01}}, 60,
         {A("NO2(气体)", 0.01), A("O2(气体)", 0.0025), A({"HNO3(溶解)", "HNO3(液体)"}, 0), A("NO(气体)", 0)}},
        {"4H+ + 4NO3- == 4NO2 + O2 + 2H2O (conc, heated)", kIonic | kHeat, 0, {{"HNO3(液体)", 0.01}}, 60,
         {A("NO2(气体)", 0.01), A("O2(气体)", 0.0025), A({"H+(离子)", "HNO3(溶解)"}, 0), A("NO3-(离子)", 0)}},

        // Silver carbonate and silver oxide precipitate, and dissolve in
        // dilute nitric acid (the chloride test adds it for that).
        {"2AgNO3 + Na2CO3 == Ag2CO3 + 2NaNO3", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("Ag2CO3(固体)", 0.001), A("NaNO3(溶解)", 0.002), A("Na2CO3(溶解)", 0.001), A("AgNO3(溶解)", 0)}},
        {"2Ag+ + CO32- == Ag2CO3", kIonic, 20, {{"AgNO3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("Ag2CO3(固体)", 0.001), A("Ag+(离子)", 0)}},
        {"Ag2CO3 + 2HNO3 == 2AgNO3 + H2O + CO2", kPlain, 20, {{"Ag2CO3(固体)", 0.001}, {"HNO3(溶解)", 0.01}}, 8,
         {A("AgNO3(溶解)", 0.002), A(kCO2, 0.001), A("Ag2CO3(固体)", 0), A("HNO3(溶解)", 0.008)}},
        {"Ag2CO3 + 2H+ == 2Ag+ + H2O + CO2", kIonic, 20, {{"Ag2CO3(固体)", 0.001}, {"HNO3(溶解)", 0.01}}, 8,
         {A("Ag+(离子)", 0.002), A(kCO2, 0.001), A("Ag2CO3(固体)", 0)}},
        {"Ag2CO3 + 2HCl == 2AgCl + H2O + CO2", kPlain, 20, {{"Ag2CO3(固体)", 0.001}, {"HCl(溶解)", 0.01}}, 8,
         {A("AgCl(固体)", 0.002), A(kCO2, 0.001), A("Ag2CO3(固体)", 0)}},
        {"2AgNO3 + 2NaOH == Ag2O + 2NaNO3 + H2O", kPlain, 20, {{"AgNO3(溶解)", 0.002}, {"NaOH(溶解)", 0.004}}, 1,
         {A("Ag2O(固体)", 0.001), A("NaNO3(溶解)", 0.002), A("NaOH(溶解)", 0.002), A("AgNO3(溶解)", 0)}},
        {"2Ag+ + 2OH- == Ag2O + H2O", kIonic, 20, {{"AgNO3(溶解)", 0.002}, {"NaOH(溶解)", 0.004}}, 1,
         {A("Ag2O(固体)", 0.001), A("OH-(离子)", 0.002), A("Ag+(离子)", 0)}},
        {"Ag2O + 2HNO3 == 2AgNO3 + H2O", kPlain, 20, {{"Ag2O(固体)", 0.001}, {"HNO3(溶解)", 0.01}}, 8,
         {A("AgNO3(溶解)", 0.002), A("Ag2O(固体)", 0)}},
        {"Ag2O + 2H+ == 2Ag+ + H2O", kIonic, 20, {{"Ag2O(固体)", 0.001}, {"HNO3(溶解)", 0.01}}, 8,
         {A("Ag+(离子)", 0.002), A("Ag2O(固体)", 0)}},

        // Basic copper carbonate, magnesium carbonate; iron(III) and
        // aluminium salts with carbonates give the hydroxide and carbon
        // dioxide (the foam extinguisher).
        {"2CuSO4 + 2Na2CO3 + H2O == Cu2(OH)2CO3 + 2Na2SO4 + CO2", kPlain, 20,
         {{"CuSO4(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("Cu2(OH)2CO3(固体)", 0.001), A("Na2SO4(溶解)", 0.002), A(kCO2, 0.001), A("CuSO4(溶解)", 0)}},
        {"2Cu2+ + 2CO32- + H2O == Cu2(OH)2CO3 + CO2", kIonic, 20, {{"CuSO4(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("Cu2(OH)2CO3(固体)", 0.001), A(kCO2, 0.001)}},
        {"MgCl2 + Na2CO3 == MgCO3 + 2NaCl", kPlain, 20, {{"MgCl2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("MgCO3(固体)", 0.002 - 0.039 * 0.2 / 84.31), Salt("MgCO3", 0.002), A("NaCl(溶解)", 0.004)}},
        {"Mg2+ + CO32- == MgCO3", kIonic, 20, {{"MgCl2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.002}}, 1,
         {A("MgCO3(固体)", 0.002 - 0.039 * 0.2 / 84.31), Salt("MgCO3", 0.002)}},
        {"2FeCl3 + 3Na2CO3 + 3H2O == 2Fe(OH)3 + 6NaCl + 3CO2", kPlain, 20,
         {{"FeCl3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.003}}, 1,
         {A("Fe(OH)3(固体)", 0.002), A("NaCl(溶解)", 0.006), A(kCO2, 0.003), A("FeCl3(溶解)", 0)}},
        // (Carbonic acid takes a little of the carbonate: a little more of it.)
        {"2Fe3+ + 3CO32- + 3H2O == 2Fe(OH)3 + 3CO2", kIonic, 20, {{"FeCl3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.0036}}, 1,
         {A("Fe(OH)3(固体)", 0.002), A("Fe3+(离子)", 0)}},
        {"AlCl3 + 3NaHCO3 == Al(OH)3 + 3NaCl + 3CO2", kPlain, 20, {{"AlCl3(溶解)", 0.001}, {"NaHCO3(溶解)", 0.003}},
         1, {A("Al(OH)3(固体)", 0.001), A("NaCl(溶解)", 0.003), A(kCO2, 0.003), A("AlCl3(溶解)", 0)}},
        {"Al2(SO4)3 + 6NaHCO3 == 2Al(OH)3 + 3Na2SO4 + 6CO2 (foam extinguisher)", kPlain, 20,
         {{"Al2(SO4)3(溶解)", 0.001}, {"NaHCO3(溶解)", 0.006}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("Na2SO4(溶解)", 0.003), A(kCO2, 0.006)}},
        {"Al3+ + 3HCO3- == Al(OH)3 + 3CO2", kIonic, 20, {{"AlCl3(溶解)", 0.001}, {"NaHCO3(溶解)", 0.003}}, 1,
         {A("Al(OH)3(固体)", 0.001), A(kCO2, 0.003)}},
        // The same with carbonate and sulfide; iron(III) with
        // hydrogencarbonate. An indicator (the ionic option) leaves no
        // aluminium ion beside the carbonate.
        {"2AlCl3 + 3Na2CO3 + 3H2O == 2Al(OH)3 + 6NaCl + 3CO2", kPlain, 20,
         {{"AlCl3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.003}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("NaCl(溶解)", 0.006), A(kCO2, 0.003), A("AlCl3(溶解)", 0), A("Na2CO3(溶解)", 0)}},
        {"2Al3+ + 3CO32- + 3H2O == 2Al(OH)3 + 3CO2 (with litmus)", kIonic, 20,
         {{"AlCl3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.003}, {"石蕊(指示剂)", 3e-6}}, 1,
         {A("Al(OH)3(固体)", 0.002), A(kCO2, 0.003), A("Al3+(离子)", 0), A("CO32-(离子)", 0)}},
        {"Al2(SO4)3 + 3Na2CO3 + 3H2O == 2Al(OH)3 + 3Na2SO4 + 3CO2", kPlain, 20,
         {{"Al2(SO4)3(溶解)", 0.001}, {"Na2CO3(溶解)", 0.003}}, 1,
         {A("Al(OH)3(固体)", 0.002), A("Na2SO4(溶解)", 0.003), A(kCO2, 0.003)}},
        {"2Al3+ + 3CO32- + 3H2O == 2Al(OH)3 + 3CO2 (Al2(SO4)3)", kIonic, 20,
         {{"Al2(SO4)3(溶解)", 0.001}, {"Na2CO3(溶解)", 0.003}}, 1,
         {A("Al(OH)3(固体)", 0.002), A(kCO2, 0.003), A("Al3+(离子)", 0)}},
        {"FeCl3 + 3NaHCO3 == Fe(OH)3 + 3NaCl + 3CO2", kPlain, 20, {{"FeCl3(溶解)", 0.001}, {"NaHCO3(溶解)", 0.003}}, 1,
         {A("Fe(OH)3(固体)", 0.001), A("NaCl(溶解)", 0.003), A(kCO2, 0.003), A("FeCl3(溶解)", 0)}},
        {"Fe3+ + 3HCO3- == Fe(OH)3 + 3CO2", kIonic, 20, {{"FeCl3(溶解)", 0.001}, {"NaHCO3(溶解)", 0.003}}, 1,
         {A("Fe(OH)3(固体)", 0.001), A(kCO2, 0.003), A("Fe3+(离子)", 0)}},
        {"2AlCl3 + 3Na2S + 6H2O == 2Al(OH)3 + 6NaCl + 3H2S", kPlain, 20, {{"AlCl3(溶解)", 0.002}, {"Na2S(溶解)", 0.003}},
         1, {A("Al(OH)3(固体)", 0.002), A("NaCl(溶解)", 0.006), A({"H2S(气体)", "H2S(溶解)"}, 0.003), A("Na2S(溶解)", 0)}},
        {"2Al3+ + 3S2- + 6H2O == 2Al(OH)3 + 3H2S", kIonic, 20, {{"AlCl3(溶解)", 0.002}, {"Na2S(溶解)", 0.003}}, 1,
         {A({"Al(OH)3(固体)", "Al3+(离子)"}, 0.002), A({"H2S(气体)", "H2S(溶解)", "HS-(离子)"}, 0.003),
          A("S2-(离子)", 0)}},
    }; }, [] { return std::vector<Case>{
        // Calcium sulfate and calcium hydroxide hardly dissolve: from strong
        // solutions they precipitate, with ions as without.
        {"CaCl2 + MgSO4 == CaSO4 + MgCl2", kPlain, 20, {{"CaCl2(溶解)", 0.01}, {"MgSO4(溶解)", 0.01}}, 1,
         {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("MgCl2(溶解)", 0.01)}},
        {"CaCl2 + CuSO4 == CaSO4 + CuCl2", kPlain, 20, {{"CaCl2(溶解)", 0.01}, {"CuSO4(溶解)", 0.01}}, 1,
         {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("CuCl2(溶解)", 0.01)}},
        {"CaCl2 + ZnSO4 == CaSO4 + ZnCl2", kPlain, 20, {{"CaCl2(溶解)", 0.01}, {"ZnSO4(溶解)", 0.01}}, 1,
         {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("ZnCl2(溶解)", 0.01)}},
        {"CaCl2 + FeSO4 == CaSO4 + FeCl2", kPlain, 20, {{"CaCl2(溶解)", 0.01}, {"FeSO4(溶解)", 0.01}}, 1,
         {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("FeCl2(溶解)", 0.01)}},
        {"Ca2+ + SO42- == CaSO4 (CaCl2 + MgSO4, beyond its solubility)", kIonic, 20,
         {{"CaCl2(溶解)", 0.01}, {"MgSO4(溶解)", 0.01}}, 1,
         {A("CaSO4(固体)", 0.01 - 0.04 / 136.14), A("Ca2+(离子)", 0.04 / 136.14)}},
        {"CaCl2 + 2NaOH == Ca(OH)2 + 2NaCl (1 mol/L)", kPlain, 20, {{"CaCl2(溶解)", 0.02}, {"NaOH(溶解)", 0.04}}, 1,
         {A("Ca(OH)2(固体)", 0.02 - 0.034 / 74.09), A("NaCl(溶解)", 0.04), A("NaOH(溶解)", 0)}},
        {"Ca2+ + 2OH- == Ca(OH)2 (1 mol/L, beyond its solubility)", kIonic, 20,
         {{"CaCl2(溶解)", 0.02}, {"NaOH(溶解)", 0.04}}, 1,
         {A("Ca(OH)2(固体)", 0.02 - 0.034 / 74.09), A("Ca2+(离子)", 0.034 / 74.09)}},

        // Potassium in water, faster than sodium
        // (PotassiumFloatsAndFizzesFasterThanSodium).
        {"2K + 2H2O == 2KOH + H2", kPlain, 20, {{"K(固体)", 0.004}}, 4,
         {A("KOH(溶解)", 0.004), A("H2(气体)", 0.002), A("K(固体)", 0)}},
        {"2K + 2H2O == 2K+ + 2OH- + H2", kIonic, 20, {{"K(固体)", 0.004}}, 4,
         {A("K+(离子)", 0.004), A("OH-(离子)", 0.004), A("H2(气体)", 0.002), A("K(固体)", 0)}},

        // What the library records: magnesium carbonate dissolves a little
        // (0.039 g in 100 g of water), ammonium acetate much (148 g);
        // hydrobromic acid and potassium chlorate are strong electrolytes.
        {"MgCO3 in water: 0.039 g per 100 g", kPlain, 20, {{"MgCO3(固体)", 0.001}}, 1,
         {A("MgCO3(溶解)", 0.039 * 0.2 / 84.31), A("MgCO3(固体)", 0.001 - 0.039 * 0.2 / 84.31)}},
        {"CH3COONH4 in water: 148 g per 100 g", kPlain, 1, {{"CH3COONH4(固体)", 0.05}}, 2,
         {A("CH3COONH4(溶解)", 1.48 / 77.08), A("CH3COONH4(固体)", 0.05 - 1.48 / 77.08)}},
        {"HBr == H+ + Br-", kIonic, 20, {{"HBr(溶解)", 0.002}}, 1,
         {A("H+(离子)", 0.002), A("Br-(离子)", 0.002), A("HBr(溶解)", 0)}},
        {"KClO3 == K+ + ClO3-", kIonic, 20, {{"KClO3(溶解)", 0.002}}, 1,
         {A("K+(离子)", 0.002), A("ClO3-(离子)", 0.002), A("KClO3(溶解)", 0)}},
    }; }, [] {
        // Vinegar (1 mol/L acetic acid, 5 ml) dissolves scale and the
        // hydroxides and basic oxides of the course, and barium and
        // magnesium carbonate, with ions as without (rust takes hours:
        // RustDissolvesInVinegarOnlyOverHours).
        std::vector<Case> v;
        struct Solid {
            const char* reaction;
            const char* solid;
            double mol;
            const char* salt; // dissolved
            double salt_mol;
            const char* ion;
            double seconds;
        } const solids[] = {
            {"Mg(OH)2 + 2CH3COOH == (CH3COO)2Mg + 2H2O", "Mg(OH)2(固体)", 0.001, "(CH3COO)2Mg(溶解)", 0.001, "Mg2+(离子)", 5},
            {"Zn(OH)2 + 2CH3COOH == (CH3COO)2Zn + 2H2O", "Zn(OH)2(固体)", 0.001, "(CH3COO)2Zn(溶解)", 0.001, "Zn2+(离子)", 6},
            {"Al(OH)3 + 3CH3COOH == (CH3COO)3Al + 3H2O", "Al(OH)3(固体)", 0.001, "(CH3COO)3Al(溶解)", 0.001, "Al3+(离子)", 5},
            {"Fe(OH)3 + 3CH3COOH == (CH3COO)3Fe + 3H2O", "Fe(OH)3(固体)", 0.001, "(CH3COO)3Fe(溶解)", 0.001, "Fe3+(离子)", 5},
            {"MgO + 2CH3COOH == (CH3COO)2Mg + H2O", "MgO(固体)", 0.001, "(CH3COO)2Mg(溶解)", 0.001, "Mg2+(离子)", 8},
            {"CuO + 2CH3COOH == (CH3COO)2Cu + H2O", "CuO(固体)", 0.001, "(CH3COO)2Cu(溶解)", 0.001, "Cu2+(离子)", 12},
            {"BaCO3 + 2CH3COOH == (CH3COO)2Ba + H2O + CO2", "BaCO3(固体)", 0.001, "(CH3COO)2Ba(溶解)", 0.001, "Ba2+(离子)", 14},
            {"MgCO3 + 2CH3COOH == (CH3COO)2Mg + H2O + CO2", "MgCO3(固体)", 0.001, "(CH3COO)2Mg(溶解)", 0.001, "Mg2+(离子)", 14},
            {"Al2O3 + 6CH3COOH == 2(CH3COO)3Al + 3H2O", "Al2O3(固体)", 0.0005, "(CH3COO)3Al(溶解)", 0.001, "Al3+(离子)", 8},
            {"Cu2(OH)2CO3 + 4CH3COOH == 2(CH3COO)2Cu + 3H2O + CO2", "Cu2(OH)2CO3(固体)", 0.0005, "(CH3COO)2Cu(溶解)", 0.001,
             "Cu2+(离子)", 14},
        };
        for (const Solid& c : solids)
            for (const int options : {kPlain, kIonic})
                v.push_back({c.reaction, options, 5, {{c.solid, c.mol}, {"CH3COOH(溶解)", 0.005}}, c.seconds,
                             {Salt(get_yp_formula(c.solid), 0), A(options == kIonic ? c.ion : c.salt, c.salt_mol)}});
        v.insert(v.end(), {
            // Acetic acid with the salts of weaker acids: the weaker acid,
            // or the acid salt of sulfurous acid, stronger than acetic acid.
            {"Na2S + 2CH3COOH == 2CH3COONa + H2S", kPlain, 5, {{"Na2S(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 2,
             {A({"H2S(气体)", "H2S(溶解)"}, 0.001), A("CH3COONa(溶解)", 0.002), A({"Na2S(溶解)", "NaHS(溶解)"}, 0)}},
            {"S2- + 2CH3COOH == 2CH3COO- + H2S", kIonic, 5, {{"Na2S(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 2,
             {A({"H2S(气体)", "H2S(溶解)", "HS-(离子)"}, 0.001), A("S2-(离子)", 0)}},
            {"Na2SO3 + CH3COOH == CH3COONa + NaHSO3", kPlain, 5, {{"Na2SO3(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 2,
             {A("NaHSO3(溶解)", 0.001), A("Na2SO3(溶解)", 0), A(kSO2, 0)}},
            {"SO32- + CH3COOH == CH3COO- + HSO3-", kIonic, 5, {{"Na2SO3(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 2,
             {A({"HSO3-(离子)", "H2SO3(溶解)", "SO2(溶解)"}, 0.001), A("SO32-(离子)", 0), A("SO2(气体)", 0)}},
            {"NaClO + CH3COOH == CH3COONa + HClO", kPlain, 5, {{"NaClO(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 1,
             {A("HClO(溶解)", 0.001), A("NaClO(溶解)", 0)}},
            {"ClO- + CH3COOH == CH3COO- + HClO", kIonic, 5, {{"NaClO(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 1,
             {A({"HClO(溶解)", "ClO-(离子)"}, 0.001), A("ClO-(离子)", 0)}},
            {"NaAlO2 + 4CH3COOH == (CH3COO)3Al + CH3COONa + 2H2O", kPlain, 5,
             {{"NaAlO2(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 5,
             {A("(CH3COO)3Al(溶解)", 0.001), A("Al(OH)3(固体)", 0), A("CH3COONa(溶解)", 0.001)}},
            {"AlO2- + 4CH3COOH == Al3+ + 4CH3COO- + 2H2O", kIonic, 5, {{"NaAlO2(溶解)", 0.001}, {"CH3COOH(溶解)", 0.005}}, 5,
             {A("Al3+(离子)", 0.001), A("Al(OH)3(固体)", 0), A("AlO2-(离子)", 0)}},
            // Calcium sulfite, a solid, goes as its sulfite ion does: to the
            // hydrogensulfite, in both modes.
            {"2CaSO3 + 2CH3COOH == (CH3COO)2Ca + Ca(HSO3)2", kPlain, 5, {{"CaSO3(固体)", 0.001}, {"CH3COOH(溶解)", 0.005}},
             14, {A("CaSO3(固体)", 0), A("Ca(HSO3)2(溶解)", 0.0005), A("SO2(气体)", 0)}},
            {"CaSO3 + CH3COOH == Ca2+ + CH3COO- + HSO3-", kIonic, 5, {{"CaSO3(固体)", 0.001}, {"CH3COOH(溶解)", 0.005}},
             14, {A("CaSO3(固体)", 0), A({"HSO3-(离子)", "H2SO3(溶解)", "SO2(溶解)"}, 0.001), A("SO2(气体)", 0)}},
            // Sulfurous acid is stronger than carbonic acid: sulfur dioxide led
            // through sodium hydrogencarbonate solution leaves it as carbon
            // dioxide (how carbon dioxide is freed of it), and sulfurous acid
            // drives it out of sodium carbonate; hydrogen sulfide, weaker,
            // takes sodium carbonate to the hydrogencarbonate only.
            {"SO2 + NaHCO3 == NaHSO3 + CO2", kPlain, 20, {{"SO2(气体)", 0.001}, {"NaHCO3(溶解)", 0.003}}, 3,
             {A(kSO2, 0), A({"CO2(气体)", "CO2(溶解)", "H2CO3(溶解)"}, 0.001), A("NaHSO3(溶解)", 0.001),
              A("NaHCO3(溶解)", 0.002)}},
            {"SO2 + HCO3- == HSO3- + CO2", kIonic, 20, {{"SO2(气体)", 0.001}, {"NaHCO3(溶解)", 0.003}}, 3,
             {A({"SO2(气体)", "SO2(溶解)", "H2SO3(溶解)"}, 0), A({"CO2(气体)", "CO2(溶解)", "H2CO3(溶解)"}, 0.001),
              A("HSO3-(离子)", 0.001)}},
            {"2H2SO3 + Na2CO3 == 2NaHSO3 + H2O + CO2 (SO2 water)", kPlain, 20,
             {{"SO2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.001}}, 3,
             {A(kCO2, 0.001), A("NaHSO3(溶解)", 0.002), A("Na2CO3(溶解)", 0)}},
            {"2H2SO3 + CO32- == 2HSO3- + H2O + CO2 (SO2 water)", kIonic, 20,
             {{"SO2(溶解)", 0.002}, {"Na2CO3(溶解)", 0.001}}, 3,
             {A(kCO2, 0.001), A("CO32-(离子)", 0)}},
            {"H2S + Na2CO3 == NaHS + NaHCO3 (H2S water)", kPlain, 20, {{"H2S(溶解)", 0.001}, {"Na2CO3(溶解)", 0.001}}, 2,
             {A("NaHS(溶解)", 0.001), A("NaHCO3(溶解)", 0.001), A("Na2CO3(溶解)", 0), A({"H2S(气体)", "H2S(溶解)"}, 0)}},
            {"H2S + CO32- == HS- + HCO3- (H2S water)", kIonic, 20, {{"H2S(溶解)", 0.001}, {"Na2CO3(溶解)", 0.001}}, 2,
             {A("HS-(离子)", 0.001), A("HCO3-(离子)", 0.001), A("CO32-(离子)", 0)}},
            // A strong acid or base makes the weak one of its salt in the
            // cold, without ions too; with too little acid or base a salt of
            // a dibasic acid is the acid salt.
            {"CH3COONa + HCl == CH3COOH + NaCl", kPlain, 20, {{"CH3COONa(溶解)", 0.002}, {"HCl(溶解)", 0.002}}, 1,
             {A("CH3COOH(溶解)", 0.002), A("NaCl(溶解)", 0.002), A("CH3COONa(溶解)", 0)}},
            {"2CH3COONa + H2SO4 == 2CH3COOH + Na2SO4", kPlain, 20, {{"CH3COONa(溶解)", 0.002}, {"H2SO4(溶解)", 0.001}}, 1,
             {A("CH3COOH(溶解)", 0.002), A("Na2SO4(溶解)", 0.001), A("CH3COONa(溶解)", 0)}},
            {"NH4Cl + NaOH == NaCl + NH3·H2O (unheated)", kPlain, 20, {{"NH4Cl(溶解)", 0.002}, {"NaOH(溶解)", 0.002}}, 1,
             {A(kNH3, 0.002), A("NH3(气体)", 0), A("NaCl(溶解)", 0.002), A("NH4Cl(溶解)", 0)}},
            {"Na2SO3 + HCl == NaHSO3 + NaCl", kPlain, 20, {{"Na2SO3(溶解)", 0.002}, {"HCl(溶解)", 0.002}}, 2,
             {A("NaHSO3(溶解)", 0.002), A("NaCl(溶解)", 0.002), A("Na2SO3(溶解)", 0), A(kSO2, 0)}},
            {"SO32- + H+ == HSO3-", kIonic, 20, {{"Na2SO3(溶解)", 0.002}, {"HCl(溶解)", 0.002}}, 2,
             {A("HSO3-(离子)", 0.002), A("SO32-(离子)", 0), A({"SO2(气体)", "SO2(溶解)"}, 0)}},
            {"H2SO3 + NaOH == NaHSO3 + H2O", kPlain, 20, {{"H2SO3(溶解)", 0.001}, {"NaOH(溶解)", 0.001}}, 1,
             {A("NaHSO3(溶解)", 0.001), A("Na2SO3(溶解)", 0), A({"H2SO3(溶解)", "SO2(溶解)"}, 0)}},
            {"H2SO3 + OH- == HSO3- + H2O", kIonic, 20, {{"H2SO3(溶解)", 0.001}, {"NaOH(溶解)", 0.001}}, 1,
             {A("HSO3-(离子)", 0.001), A("SO32-(离子)", 0)}},
            {"H2S + NaOH == NaHS + H2O", kPlain, 20, {{"H2S(溶解)", 0.001}, {"NaOH(溶解)", 0.001}}, 1,
             {A("NaHS(溶解)", 0.001), A("Na2S(溶解)", 0), A({"H2S(溶解)", "H2S(气体)"}, 0)}},
            {"H2S + OH- == HS- + H2O", kIonic, 20, {{"H2S(溶解)", 0.001}, {"NaOH(溶解)", 0.001}}, 1,
             {A("HS-(离子)", 0.001), A("S2-(离子)", 0)}},
            {"NaHSO3 + NaOH == Na2SO3 + H2O", kPlain, 20, {{"NaHSO3(溶解)", 0.001}, {"NaOH(溶解)", 0.002}}, 1,
             {A("Na2SO3(溶解)", 0.001), A("NaOH(溶解)", 0.001)}},
            {"NaHS + HCl == NaCl + H2S", kPlain, 20, {{"NaHS(溶解)", 0.001}, {"HCl(溶解)", 0.002}}, 1,
             {A({"H2S(气体)", "H2S(溶解)"}, 0.001), A("NaCl(溶解)", 0.001), A("NaHS(溶解)", 0)}},
            // Concentrated ammonium chloride solution dissolves magnesium
            // hydroxide; magnesium gives hydrogen and ammonia in it; copper
            // sulfate and sodium hydrogencarbonate give blue-green basic copper
            // carbonate and carbon dioxide.
            {"Mg(OH)2 + 2NH4Cl == MgCl2 + 2NH3·H2O", kPlain, 5, {{"Mg(OH)2(固体)", 0.001}, {"NH4Cl(溶解)", 0.005}}, 8,
             {Salt("Mg(OH)2", 0), A("MgCl2(溶解)", 0.001)}},
            {"Mg(OH)2 + 2NH4+ == Mg2+ + 2NH3·H2O", kIonic, 5, {{"Mg(OH)2(固体)", 0.001}, {"NH4Cl(溶解)", 0.005}}, 8,
             {Salt("Mg(OH)2", 0), A("Mg2+(离子)", 0.001)}},
            {"Mg + 2NH4Cl == MgCl2 + 2NH3 + H2", kPlain, 10, {{"Mg(固体)", 0.001}, {"NH4Cl(溶解)", 0.01}}, 6,
             {A("H2(气体)", 0.001), A(kNH3, 0.002), A("MgCl2(溶解)", 0.001), A("Mg(固体)", 0), Salt("Mg(OH)2", 0)}},
            {"Mg + 2NH4+ == Mg2+ + 2NH3 + H2", kIonic, 10, {{"Mg(固体)", 0.001}, {"NH4Cl(溶解)", 0.01}}, 6,
             {A("H2(气体)", 0.001), A("Mg2+(离子)", 0.001), A("Mg(固体)", 0), Salt("Mg(OH)2", 0)}},
            {"2CuSO4 + 4NaHCO3 == Cu2(OH)2CO3 + 2Na2SO4 + 3CO2 + H2O", kPlain, 20,
             {{"CuSO4(溶解)", 0.002}, {"NaHCO3(溶解)", 0.004}}, 1,
             {A("Cu2(OH)2CO3(固体)", 0.001), A(kCO2, 0.003), A("Na2SO4(溶解)", 0.002), A("CuSO4(溶解)", 0)}},
            {"2Cu2+ + 4HCO3- == Cu2(OH)2CO3 + 3CO2 + H2O", kIonic, 20, {{"CuSO4(溶解)", 0.002}, {"NaHCO3(溶解)", 0.004}},
             1, {A("Cu2(OH)2CO3(固体)", 0.001), A("Cu2+(离子)", 0)}},
        });
        // Iron(III) hydroxide colloid, as made from 0.0005 mol of iron(III)
        // chloride in 20 ml of boiling water (the hydrochloric acid it
        // leaves beside it): sulfates, chlorides and alkalis coagulate it
        // into the red-brown precipitate, which the colloid's own dilute
        // acid does not dissolve, with ions as without.
        const std::vector<std::pair<const char*, double>> colloid = {{"Fe(OH)3胶体(溶解)", 0.0005},
                                                                     {"HCl(溶解)", 0.0015}};
        for (const auto& [salt, mol] :
             {std::pair{"Na2SO4(溶解)", 0.001}, std::pair{"NaCl(溶解)", 0.006}, std::pair{"NaOH(溶解)", 0.003},
              std::pair{"K2SO4(溶解)", 0.001}, std::pair{"MgSO4(溶解)", 0.001}, std::pair{"(NH4)2SO4(溶解)", 0.001},
              std::pair{"CuSO4(溶解)", 0.001}, std::pair{"CaCl2(溶解)", 0.003}, std::pair{"KNO3(溶解)", 0.006},
              std::pair{"Ba(OH)2(溶解)", 0.002}})
            for (const int options : {kPlain, kIonic}) {
                std::vector<std::pair<const char*, double>> put = colloid;
                put.emplace_back(salt, mol);
                v.push_back({"Fe(OH)3 colloid coagulated by electrolyte", options, 20, put, 5,
                             {A("Fe(OH)3沉淀(固体)", 0.0005), A("Fe(OH)3胶体(溶解)", 0)}});
            }
        std::vector<std::pair<const char*, double>> excess_acid = {{"Fe(OH)3胶体(溶解)", 0.0005}, {"HCl(溶解)", 0.0115}};
        v.push_back({"Fe(OH)3 colloid coagulated and dissolved by excess HCl", kPlain, 20, excess_acid, 10,
                     {A("FeCl3(溶解)", 0.0005), A({"Fe(OH)3沉淀(固体)", "Fe(OH)3胶体(溶解)"}, 0), A("HCl(溶解)", 0.01)}});
        v.push_back({"Fe(OH)3 colloid coagulated and dissolved by excess H+", kIonic, 20, excess_acid, 10,
                     {A("Fe3+(离子)", 0.0005), A({"Fe(OH)3沉淀(固体)", "Fe(OH)3胶体(溶解)"}, 0), A("H+(离子)", 0.01)}});
        // Iron(III) hydroxide in a little more dilute acid than it takes
        // dissolves wholly, with ions as without.
        for (const auto& [acid, mol, salt, ion] :
             {std::tuple{"HCl(溶解)", 0.0035, "FeCl3(溶解)", 0.001}, std::tuple{"H2SO4(溶解)", 0.002, "Fe2(SO4)3(溶解)", 0.0005},
              std::tuple{"HNO3(溶解)", 0.0035, "Fe(NO3)3(溶解)", 0.001}})
            for (const int options : {kPlain, kIonic})
                v.push_back({"Fe(OH)3 in a small excess of dilute acid", options, 20, {{"Fe(OH)3(固体)", 0.001}, {acid, mol}}, 8,
                             {A("Fe(OH)3(固体)", 0),
                              options == kIonic ? A("Fe3+(离子)", 0.001) : A(salt, ion)}});
        // However little acid is left over once it has dissolved (0.01 to
        // 0.05 mol/L in 20 ml), iron(III) hydroxide in hydrochloric acid is
        // a yellow solution within seconds, as in 1 mol/L acid.
        for (const double excess : {0.01, 0.02, 0.05})
            for (const int options : {kPlain, kIonic})
                v.push_back({"Fe(OH)3 + 3HCl == FeCl3 + 3H2O, dilute acid left", options, 20,
                             {{"Fe(OH)3(固体)", 0.0002}, {"HCl(溶解)", 0.0006 + excess * 0.02}}, 3,
                             {A("Fe(OH)3(固体)", 0), A(options == kIonic ? "Fe3+(离子)" : "FeCl3(溶解)", 0.0002),
                              A(options == kIonic ? "H+(离子)" : "HCl(溶解)", excess * 0.02)}});
        v.insert(v.end(), {
            // Hydrogensulfides give copper sulfide as the sulfide does;
            // dilute nitric acid oxidises hydrogensulfites and
            // hydrogensulfides as it does their normal salts, and sulfur
            // dioxide in barium nitrate solution gives barium sulfate.
            {"2NaHS + CuSO4 == CuS + Na2SO4 + H2S", kPlain, 20, {{"NaHS(溶解)", 0.002}, {"CuSO4(溶解)", 0.001}}, 1,
             {A("CuS(固体)", 0.001), A("Na2SO4(溶解)", 0.001), A("CuSO4(溶解)", 0), A({"H2S(溶解)", "H2S(气体)"}, 0.001)}},
            {"HS- + Cu2+ == CuS + H+", kIonic, 20, {{"NaHS(溶解)", 0.002}, {"CuSO4(溶解)", 0.001}}, 1,
             {A("CuS(固体)", 0.001), A("Cu2+(离子)", 0)}},
            {"Cu(NO3)2 + NaHS == CuS + NaNO3 + HNO3", kPlain, 20, {{"NaHS(溶解)", 0.001}, {"Cu(NO3)2(溶解)", 0.002}}, 1,
             {A("CuS(固体)", 0.001), A("NaHS(溶解)", 0)}},
            {"6NaHSO3 + 4HNO3 == 3Na2SO4 + 3H2SO4 + 4NO + 2H2O", kPlain, 20, {{"NaHSO3(溶解)", 0.001}, {"HNO3(溶解)", 0.004}},
             2, {A("NO(气体)", 0.001 * 2 / 3), A("NaHSO3(溶解)", 0), A(kSO2, 0), A("Na2SO4(溶解)", 0.0005)}},
            {"3H2SO3 + 2NO3- == 3SO42- + 2NO + 4H+ + H2O (NaHSO3)", kIonic, 20,
             {{"NaHSO3(溶解)", 0.001}, {"HNO3(溶解)", 0.004}}, 2,
             {A("NO(气体)", 0.001 * 2 / 3), A("SO42-(离子)", 0.001), A(kSO2, 0)}},
            {"5HNO3 + 3NaHS == 3S + 2NO + 3NaNO3 + 4H2O", kPlain, 20, {{"NaHS(溶解)", 0.001}, {"HNO3(溶解)", 0.004}}, 2,
             {A("S(固体)", 0.001), A("NO(气体)", 0.001 * 2 / 3), A({"H2S(溶解)", "H2S(气体)"}, 0)}},
            {"3H2S + 2H+ + 2NO3- == 3S + 2NO + 4H2O (NaHS)", kIonic, 20, {{"NaHS(溶解)", 0.001}, {"HNO3(溶解)", 0.004}}, 2,
             {A("S(固体)", 0.001), A("NO(气体)", 0.001 * 2 / 3), A({"H2S(溶解)", "H2S(气体)", "HS-(离子)"}, 0)}},
            {"3SO2 + 2H2O + Ba(NO3)2 == BaSO4 + 2NO + 2H2SO4 (the acid takes the barium left)", kPlain, 20, {{"SO2(气体)", 0.0015}, {"Ba(NO3)2(溶解)", 0.001}}, 3,
             {A("BaSO4(固体)", 0.001), A("NO(气体)", 0.001), A(kSO2, 0)}},
            {"3H2SO3 + 2NO3- == 3SO42- + 2NO + 4H+ + H2O, Ba2+ + SO42- == BaSO4", kIonic, 20,
             {{"SO2(气体)", 0.0015}, {"Ba(NO3)2(溶解)", 0.001}}, 3,
             {A("BaSO4(固体)", 0.001), A("NO(气体)", 0.001), A(kSO2, 0)}},
            // Sulfur dioxide in excess clears the limewater it clouded, as
            // carbon dioxide does; ammonia water takes up carbon dioxide as
            // ammonium hydrogencarbonate.
            {"CaSO3 + SO2 + H2O == Ca(HSO3)2", kPlain, 20, {{"SO2(气体)", 0.003}, {"Ca(OH)2(溶解)", 0.0005}}, 30,
             {Salt("CaSO3", 0), A("Ca(HSO3)2(溶解)", 0.0005)}},
            {"CaSO3 + H2SO3 == Ca2+ + 2HSO3-", kIonic, 20, {{"SO2(气体)", 0.003}, {"Ca(OH)2(溶解)", 0.0005}}, 30,
             {Salt("CaSO3", 0), A("Ca2+(离子)", 0.0005)}},
            {"CO2 + NH3·H2O == NH4HCO3", kPlain, 20, {{"CO2(气体)", 0.002}, {"NH3·H2O(溶解)", 0.002}}, 2,
             {A("NH4HCO3(溶解)", 0.002), A(kNH3, 0)}},
            {"CO2 + NH3·H2O == NH4+ + HCO3-", kIonic, 20, {{"CO2(气体)", 0.002}, {"NH3·H2O(溶解)", 0.002}}, 2,
             {A("NH4+(离子)", 0.002), A("HCO3-(离子)", 0.002), A(kNH3, 0)}},
        });
        return v;
    }, [] {
        // Redox before exchange: hypochlorite takes sulfur(IV) to sulfate and
        // sulfide to sulfur, iron(III) takes sulfur dioxide and the
        // hydrogensulfite to sulfate and hydrogen sulfide, the
        // hydrogensulfide and the sulfide to sulfur, bromine water and
        // hydrogen peroxide the hydrogensulfite; calcium hypochlorite gives
        // no calcium sulfite with a sulfite. Acid salts meet the bases;
        // course preparations: hydrogen chloride from salt and concentrated
        // sulfuric acid, sodium hydrogencarbonate from ammonia brine, sulfur
        // from sulfur dioxide and sodium sulfide, acid sulfites that heating
        // decomposes. Each with ions as without.
        const std::vector<std::string> chloride = {"NaCl(溶解)", "HCl(溶解)", "CaCl2(溶解)", "Cl-(离子)"};
        const std::vector<std::string> sulfate = {"Na2SO4(溶解)", "H2SO4(溶解)", "CaSO4(溶解)", "CaSO4(固体)",
                                                  "FeSO4(溶解)", "SO42-(离子)"};
        const std::vector<std::string> hypochlorite = {"NaClO(溶解)", "Ca(ClO)2(溶解)", "HClO(溶解)", "ClO-(离子)"};
        const std::vector<std::string> sulfur4 = {"Na2SO3(溶解)", "NaHSO3(溶解)", "SO32-(离子)", "HSO3-(离子)",
                                                  "H2SO3(溶解)", "SO2(溶解)", "SO2(气体)", "CaSO3(固体)"};
        const std::vector<std::string> sulfide = {"Na2S(溶解)", "NaHS(溶解)", "S2-(离子)", "HS-(离子)", "H2S(溶解)",
                                                  "H2S(气体)"};
        const std::vector<std::string> iron2 = {"FeCl2(溶解)", "FeSO4(溶解)", "Fe2+(离子)"};
        const std::vector<std::string> iron3 = {"FeCl3(溶解)", "Fe3+(离子)"};
        struct Redox {
            const char* reaction;
            std::vector<std::pair<const char*, double>> put;
            std::vector<Amount> expect;
        } const redox[] = {
            {"ClO- + SO32- == Cl- + SO42-", {{"NaClO(溶解)", 0.001}, {"Na2SO3(溶解)", 0.001}},
             {A(chloride, 0.001), A(sulfate, 0.001), A(hypochlorite, 0), A(sulfur4, 0)}},
            {"ClO- + HSO3- == Cl- + SO42- + H+", {{"NaClO(溶解)", 0.001}, {"NaHSO3(溶解)", 0.001}},
             {A(chloride, 0.001), A(sulfate, 0.001), A(hypochlorite, 0), A(sulfur4, 0)}},
            {"ClO- + H2SO3 == Cl- + SO42- + 2H+ (SO2 water)",
             {{"NaClO(溶解)", 0.001}, {"SO2(溶解)", 0.0001}, {"H2SO3(溶解)", 0.0009}},
             {A(chloride, 0.001), A(sulfate, 0.001), A(hypochlorite, 0), A(sulfur4, 0)}},
            {"ClO- + H2S == Cl- + S + H2O", {{"NaClO(溶解)", 0.001}, {"H2S(溶解)", 0.001}},
             {A("S(固体)", 0.001), A(chloride, 0.001), A(hypochlorite, 0), A(sulfide, 0)}},
            {"ClO- + S2- + H2O == Cl- + S + 2OH-", {{"NaClO(溶解)", 0.001}, {"Na2S(溶解)", 0.001}},
             {A("S(固体)", 0.001), A(chloride, 0.001), A(hypochlorite, 0), A(sulfide, 0)}},
            {"Ca(ClO)2 + 2Na2SO3 == CaSO4 + 2NaCl + Na2SO4, no CaSO3",
             {{"Ca(ClO)2(溶解)", 0.0005}, {"Na2SO3(溶解)", 0.001}},
             {A(chloride, 0.001), A(sulfate, 0.001), A(hypochlorite, 0), A(sulfur4, 0)}},
            {"2Fe3+ + SO2 + 2H2O == 2Fe2+ + SO42- + 4H+ (SO2 water)",
             {{"FeCl3(溶解)", 0.002}, {"SO2(溶解)", 0.0001}, {"H2SO3(溶解)", 0.0009}},
             {A(iron2, 0.002), A(iron3, 0), A(sulfur4, 0)}},
            {"2Fe3+ + HSO3- + H2O == 2Fe2+ + SO42- + 3H+", {{"FeCl3(溶解)", 0.002}, {"NaHSO3(溶解)", 0.001}},
             {A(iron2, 0.002), A(iron3, 0), A(sulfur4, 0)}},
            {"2Fe3+ + H2S == 2Fe2+ + S + 2H+", {{"FeCl3(溶解)", 0.002}, {"H2S(溶解)", 0.001}},
             {A("S(固体)", 0.001), A(iron2, 0.002), A(iron3, 0), A(sulfide, 0)}},
            {"2Fe3+ + HS- == 2Fe2+ + S + H+", {{"FeCl3(溶解)", 0.002}, {"NaHS(溶解)", 0.001}},
             {A("S(固体)", 0.001), A(iron2, 0.002), A(iron3, 0), A(sulfide, 0)}},
            {"2Fe3+ + S2- == 2Fe2+ + S", {{"FeCl3(溶解)", 0.002}, {"Na2S(溶解)", 0.001}},
             {A("S(固体)", 0.001), A(iron2, 0.002), A(iron3, 0), A(sulfide, 0)}},
            {"2Fe3+ + H2S == 2Fe2+ + S + 2H+ (Fe2(SO4)3)", {{"Fe2(SO4)3(溶解)", 0.001}, {"H2S(溶解)", 0.001}},
             {A("S(固体)", 0.001), A(iron2, 0.002), A({"Fe2(SO4)3(溶解)", "Fe3+(离子)"}, 0), A(sulfide, 0)}},
            {"Br2 + HSO3- + H2O == 2Br- + SO42- + 3H+", {{"Br2(溶解)", 0.001}, {"NaHSO3(溶解)", 0.001}},
             {A({"NaBr(溶解)", "HBr(溶解)", "Br-(离子)"}, 0.002), A(sulfate, 0.001), A("Br2(溶解)", 0), A(sulfur4, 0)}},
            {"H2O2 + HSO3- == SO42- + H+ + H2O", {{"H2O2(溶解)", 0.001}, {"NaHSO3(溶解)", 0.001}},
             {A(sulfate, 0.001), A("H2O2(溶解)", 0), A(sulfur4, 0)}},
        };
        std::vector<Case> v;
        for (const Redox& r : redox)
            for (const int options : {kPlain, kIonic})
                v.push_back({r.reaction, options, 20, r.put, 2, r.expect});
        const std::vector<std::string> calcium_sulfite = {"CaSO3(固体)", "CaSO3(溶解)", "Ca2+(离子)"};
        struct Both {
            const char* reaction;
            int options;
            double water_ml;
            std::vector<std::pair<const char*, double>> put;
            double seconds;
            std::vector<Amount> expect;
            double start_c = kRoomTemperature;
        } const both[] = {
            {"H2SO3 + Ca(OH)2 == CaSO3 + 2H2O, no Ca(OH)2 beside Ca(HSO3)2", kPlain, 10,
             {{"H2SO3(溶解)", 0.001}, {"Ca(OH)2(溶解)", 0.001}}, 10,
             {Salt("Ca(OH)2", 0), A("Ca(HSO3)2(溶解)", 0), A(calcium_sulfite, 0.001)}},
            {"Ca(HSO3)2 + Ca(OH)2 == 2CaSO3 + 2H2O", kPlain, 20, {{"Ca(HSO3)2(溶解)", 0.001}, {"Ca(OH)2(溶解)", 0.001}},
             5, {Salt("Ca(OH)2", 0), A("Ca(HSO3)2(溶解)", 0), A(calcium_sulfite, 0.002)}},
            {"2NaCl + H2SO4(conc.) == Na2SO4 + 2HCl, heated", kHeat, 0, {{"NaCl(固体)", 0.01}, {"H2SO4(液体)", 0.01}}, 60,
             {A("HCl(气体)", 0.01), A("NaCl(固体)", 0), A("Na2SO4(固体)", 0.005)}},
            // What the water holds of sodium hydrogencarbonate, 9.6 g in
            // 100 g, stays dissolved.
            {"NaCl + NH3 + CO2 + H2O == NaHCO3 + NH4Cl (ammonia brine)", kPlain, 10,
             {{"NaCl(溶解)", 0.06}, {"NH3·H2O(溶解)", 0.05}, {"CO2(气体)", 0.06}}, 20,
             {A("NaHCO3(固体)", 0.05 - 0.96 / 84.01), A({"NaHCO3(溶解)", "HCO3-(离子)"}, 0.96 / 84.01),
              A("NH4HCO3(固体)", 0), A({"NH4Cl(溶解)", "NH4+(离子)"}, 0.05)}},
            // Boiled, the ammonium and the hydrogencarbonate leave as ammonia
            // and carbon dioxide whichever salts hold them, the sodium
            // hydrogencarbonate and ammonium chloride of ammonia brine too;
            // cold they stay.
            {"NaCl + NH4HCO3 boiled == NaCl + NH3 + CO2 + H2O", kHeat, 20,
             {{"NaCl(溶解)", 0.002}, {"NH4HCO3(溶解)", 0.002}}, 30,
             {A("NH3(气体)", 0.002), A("CO2(气体)", 0.002), A({"NaCl(溶解)", "Na+(离子)"}, 0.002),
              A({"NaHCO3(溶解)", "NH4HCO3(溶解)", "HCO3-(离子)"}, 0), A({"NH4Cl(溶解)", "NH4+(离子)"}, 0)}},
            {"NaHCO3 + NH4Cl boiled == NaCl + NH3 + CO2 + H2O", kHeat, 20,
             {{"NaHCO3(溶解)", 0.002}, {"NH4Cl(溶解)", 0.002}}, 30,
             {A("NH3(气体)", 0.002), A("CO2(气体)", 0.002), A({"NaCl(溶解)", "Na+(离子)"}, 0.002)}},
            {"2KHCO3 + (NH4)2SO4 boiled == K2SO4 + 2NH3 + 2CO2 + 2H2O", kHeat, 20,
             {{"KHCO3(溶解)", 0.002}, {"(NH4)2SO4(溶解)", 0.001}}, 30,
             {A("NH3(气体)", 0.002), A("CO2(气体)", 0.002), A({"K2SO4(溶解)", "SO42-(离子)"}, 0.001)}},
            {"NaCl + NH4HCO3 cold: no NH3, no CO2", kPlain, 20, {{"NaCl(溶解)", 0.002}, {"NH4HCO3(溶解)", 0.002}}, 30,
             {A("NH3(气体)", 0), A("CO2(气体)", 0)}},
            {"3SO2 + 2Na2S == 3S + 2Na2SO3", kPlain, 20, {{"Na2S(溶解)", 0.001}, {"SO2(气体)", 0.002}}, 10,
             {A("S(固体)", 0.0015), A(sulfide, 0)}},
            {"Ca(HSO3)2 == CaSO3 + SO2 + H2O, boiled", kHeat, 20, {{"Ca(HSO3)2(溶解)", 0.001}}, 60,
             {A(calcium_sulfite, 0.001), A("SO2(气体)", 0.001), A("Ca(HSO3)2(溶解)", 0)}, 90},
            {"2NaHSO3 == Na2SO3 + SO2 + H2O, heated", kHeat, 0, {{"NaHSO3(固体)", 0.002}}, 30,
             {A("Na2SO3(固体)", 0.001), A("SO2(气体)", 0.001), A("NaHSO3(固体)", 0)}},
        };
        for (const Both& c : both)
            for (const int ions : {0, static_cast<int>(kIonic)})
                v.push_back({c.reaction, c.options | ions, c.water_ml, c.put, c.seconds, c.expect, c.start_c});
        // A strong base takes the hydrogensulfite's hydrogen before the
        // ammonium's: what it leaves of the acid salt is sulfite, and only
        // the base beyond that frees ammonia, with ions as without.
        const std::vector<std::string> sulfite = {"Na2SO3(溶解)", "K2SO3(溶解)", "(NH4)2SO3(溶解)", "SO32-(离子)"};
        const std::vector<std::string> hydrogensulfite = {"NH4HSO3(溶解)", "NaHSO3(溶解)", "KHSO3(溶解)",
                                                          "HSO3-(离子)"};
        const std::vector<std::string> ammonia = Plus(kNH3, "NH4+(离子)");
        struct Base {
            const char* reaction;
            const char* base;
            double base_mol; // with 0.001 mol NH4HSO3
            std::vector<Amount> expect;
        } const bases[] = {
            {"2NH4HSO3 + NaOH (acid salt to spare)", "NaOH(溶解)", 0.0005,
             {A(hydrogensulfite, 0.0005), A(sulfite, 0.0005), A(kNH3, 0)}},
            {"2NH4HSO3 + 2NaOH == Na2SO3 + (NH4)2SO3 + 2H2O", "NaOH(溶解)", 0.001,
             {A(hydrogensulfite, 0), A(sulfite, 0.001), A(kNH3, 0)}},
            {"2NH4HSO3 + 2KOH == K2SO3 + (NH4)2SO3 + 2H2O", "KOH(溶解)", 0.001,
             {A(hydrogensulfite, 0), A(sulfite, 0.001), A(kNH3, 0)}},
            {"NH4HSO3 + 2NaOH == Na2SO3 + NH3·H2O + H2O, both modes", "NaOH(溶解)", 0.002,
             {A(hydrogensulfite, 0), A(sulfite, 0.001), A(ammonia, 0.001), A("NaOH(溶解)", 0)}},
            {"NH4HSO3 + 3NaOH (base to spare)", "NaOH(溶解)", 0.003,
             {A(hydrogensulfite, 0), A(sulfite, 0.001), A(ammonia, 0.001), A({"NaOH(溶解)", "OH-(离子)"}, 0.001)}},
        };
        for (const Base& c : bases)
            for (const int ions : {0, static_cast<int>(kIonic)})
                v.push_back({c.reaction, ions, 20, {{"NH4HSO3(溶解)", 0.001}, {c.base, c.base_mol}}, 2, c.expect});
        // Ammonium hydrogensulfite, known in solution only, with the alkalis.
        v.push_back({"NH4HSO3 + 2NaOH == Na2SO3 + NH3·H2O + H2O", kPlain, 20,
                     {{"NH4HSO3(溶解)", 0.001}, {"NaOH(溶解)", 0.002}}, 1,
                     {A("Na2SO3(溶解)", 0.001), A(kNH3, 0.001), A("NH4HSO3(溶解)", 0)}});
        return v;
    });
    return cases;
}

// A new 250 ml beaker, 60 x 60 pixels at (100, 240), stoppered (unless
// kOpen), with the
// given water and species, at the given temperature; a lit lamp right under
// it when the reaction is heated. Runs in steps of 0.1 s.
class NewVessel {
protected:
    NewVessel() : scoped_(sink)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
    }
    double Mol(const RONGQI& r, const std::string& name) const
    {
        const int k = find_rq_yp(r, name);
        return k < 0 ? 0.0 : r.yp_mol[static_cast<size_t>(k)];
    }
    int Fill(int options, double water_ml, const std::vector<std::pair<const char*, double>>& put,
             double start_c = kRoomTemperature)
    {
        const int b = labkit::AddBenchBeaker(lab.exp, RQ_SB, 250);
        RONGQI& r = lab.exp.myrq[b];
        r.capped = (options & kOpen) ? 0 : 1;
        r.wendu = start_c;
        EXPECT_EQ(r.smart_fcs, 1);
        EXPECT_EQ(r.rongjie, 1);
        EXPECT_EQ(r.lizi_fcs, 0);
        if (options & kIonic)
            r.lizi_fcs = 1;
        if (water_ml > 0)
            r.yp_mol[static_cast<size_t>(append_rq_yp(r, "H2O(液体)"))] = water_ml / kWaterMolarMass;
        for (const auto& [name, mol] : put) {
            EXPECT_GE(find_yp(lab.lib, name), 0) << name;
            r.yp_mol[static_cast<size_t>(append_rq_yp(r, name))] = mol;
        }
        if (options & kHeat)
            labkit::AddLampUnderBenchBeaker(lab.exp);
        return b;
    }
    // Object b made a 20 ml test tube, its picture 20 x 100 in the beaker's
    // place; a lamp Fill put under the beaker is moved down under the tube's
    // bottom.
    void MakeTestTube(int b)
    {
        RONGQI& tube = lab.exp.myrq[b];
        tube.kind = RQ_SG;
        tube.variant = 0;
        tube.capacity = 20;
        tube.pic_w = 20;
        tube.pic_h = 100;
        for (RONGQI& lamp : lab.exp.myrq)
            if (lamp.kind == RQ_JIUJD)
                lamp.y = 315;
    }
    // More of species `name` in object b (appended when it has none), as a
    // class adds a reagent to a running vessel: the add dialog then works
    // out the bench again, the liquid's colour with it.
    void Add(int b, const char* name, double mol)
    {
        RONGQI& r = lab.exp.myrq[b];
        int k = find_rq_yp(r, name);
        if (k < 0)
            k = append_rq_yp(r, name);
        r.yp_mol[static_cast<size_t>(k)] += mol;
        lab_prepare(lab, {});
    }
    // Starts the run and steps it: no box may show.
    void RunFor(double seconds)
    {
        lab_begin_run(lab, {});
        Step(seconds);
        ASSERT_EQ(lab.exp.run_state, kRunning);
        EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
    }
    // Starts the run and steps it until object b settles: no box may show.
    void RunUntilSettled(int b)
    {
        lab_begin_run(lab, {});
        EXPECT_TRUE(StepUntilSettled(b)) << "does not settle within " << kLongestSettling << " s";
        ASSERT_EQ(lab.exp.run_state, kRunning);
        EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
    }
    // Steps a started run on; the result: the gas that rose as bubbles in
    // object `bubbling` meanwhile (0 without one).
    double Step(double seconds, int bubbling = -1)
    {
        const int steps = static_cast<int>(std::lround(seconds / 0.1));
        double bubbled = 0;
        for (int s = 0; s < steps; ++s) {
            lab_step(lab, 0.1, {});
            if (bubbling >= 0)
                bubbled += lab.exp.myrq[bubbling].qiti_new;
        }
        return bubbled;
    }
    // Steps a started run until nothing in object b changes over two
    // seconds (no amount by more than a millionth of itself and 1e-12 mol),
    // for at most kLongestSettling seconds; false when it never settles.
    bool StepUntilSettled(int b)
    {
        auto amounts = [&] {
            const RONGQI& o = lab.exp.myrq[b];
            return std::vector<double>(o.yp_mol.begin(), o.yp_mol.begin() + o.yp_count);
        };
        std::vector<double> last = amounts();
        for (double t = 0; t < kLongestSettling; t += 2) {
            Step(2);
            const std::vector<double> now = amounts();
            bool same = now.size() == last.size();
            for (size_t k = 0; same && k < now.size(); ++k)
                same = std::fabs(now[k] - last[k]) <= 1e-12 + 1e-6 * std::fabs(last[k]);
            if (same)
                return true;
            last = now;
        }
        return false;
    }
    // pH of object b's water by its hydrogen ions.
    double Ph(int b) const
    {
        const RONGQI& o = lab.exp.myrq[b];
        return -std::log10(Mol(o, "H+(离子)") / (Mol(o, "H2O(液体)") * kWaterMolarMass) * 1000);
    }

    platform::RecordingMessageSink sink;
    Laboratory lab;

private:
    platform::ScopedMessageSink scoped_;
};

class SchoolCourse : public NewVessel, public ::testing::TestWithParam<size_t> {};

TEST_P(SchoolCourse, RunsInANewVesselByItsEquation)
{
    const Case& c = Cases()[GetParam()];
    SCOPED_TRACE(c.reaction);
    // A reaction a class watches is over within a few minutes at most: a
    // solid takes of the order of ten seconds to two minutes.
    ASSERT_LE(c.seconds, 180);
    const int b = Fill(c.options, c.water_ml, c.put, c.start_c);
    std::vector<std::pair<std::string, double>> before;
    const RONGQI& r = lab.exp.myrq[b];
    for (int k = 0; k < r.yp_count; ++k)
        before.emplace_back(r.yp_name[static_cast<size_t>(k)], r.yp_mol[static_cast<size_t>(k)]);

    if (c.seconds == kUntilSettled)
        RunUntilSettled(b);
    else
        RunFor(c.seconds);
    const RONGQI& o = lab.exp.myrq[b];
    if (c.options & kHeat) {
        EXPECT_EQ(o.heated, 1);
    }

    if (c.expect.empty()) {
        for (const auto& [name, mol] : before)
            EXPECT_NEAR(Mol(o, name), mol, 1e-12) << name;
        for (int k = static_cast<int>(before.size()); k < o.yp_count; ++k) {
            const std::string& name = o.yp_name[static_cast<size_t>(k)];
            if (name != kInertGasName) {
                EXPECT_NEAR(o.yp_mol[static_cast<size_t>(k)], 0, 1e-12) << name << " formed";
            }
        }
        return;
    }
    for (const Amount& a : c.expect) {
        double sum = 0;
        std::string names;
        for (const std::string& n : a.names) {
            sum += Mol(o, n);
            names += n + " ";
        }
        for (const std::string& n : a.less) {
            sum -= Mol(o, n);
            names += "- " + n + " ";
        }
        EXPECT_NEAR(sum, a.mol, kTolerance) << names;
    }
}

std::string CaseName(const ::testing::TestParamInfo<size_t>& info)
{
    return "case" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SchoolCourse, ::testing::Range<size_t>(0, Cases().size()), CaseName);

// What a class must never see. Each case runs without and with the ionic
// option (an indicator turns it on); the species named stay at the amount
// they started with (0 for a product).
struct Never {
    std::string what;
    int options;
    double water_ml;
    std::vector<std::pair<const char*, double>> put; // mol
    double seconds; // kUntilSettled, or the time before which it must not happen
    std::vector<const char*> kept;
    double start_c = kRoomTemperature;
};

const std::vector<Never>& NeverCases()
{
    static const std::vector<Never> cases = [] {
        std::vector<Never> v = {
            {"Cu + dilute HCl", kPlain, 20, {{"Cu(固体)", 0.005}, {"HCl(溶解)", 0.02}}, kUntilSettled, {"Cu(固体)", "H2(气体)"}},
            {"Cu + dilute H2SO4", kPlain, 20, {{"Cu(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, kUntilSettled, {"Cu(固体)", "H2(气体)"}},
            {"Ag + dilute HCl", kPlain, 20, {{"Ag(固体)", 0.005}, {"HCl(溶解)", 0.02}}, kUntilSettled, {"Ag(固体)", "H2(气体)"}},
            {"Ag + dilute H2SO4", kPlain, 20, {{"Ag(固体)", 0.005}, {"H2SO4(溶解)", 0.01}}, kUntilSettled, {"Ag(固体)", "H2(气体)"}},
            {"MnO2 + dilute HCl, heated", kHeat, 20, {{"MnO2(固体)", 0.002}, {"HCl(溶解)", 0.02}},
             kUntilSettled, {"MnO2(固体)", "Cl2(气体)", "Cl2(溶解)"}},
            // 0.36 % hydrochloric acid, whatever bottle it came from.
            {"MnO2 + concentrated HCl diluted in 100 ml, heated", kHeat, 100,
             {{"MnO2(固体)", 0.002}, {"HCl(液体)", 0.01}}, kUntilSettled, {"MnO2(固体)", "Cl2(气体)", "Cl2(溶解)"}},
            // Heating that has not yet brought the temperature a reaction needs.
            {"KMnO4 at 45 °C", kHeat, 0, {{"KMnO4(固体)", 0.004}}, 0.5, {"KMnO4(固体)", "O2(气体)"}},
            {"Cu + O2 at 70 °C", kHeat, 0, {{"Cu(固体)", 0.004}, {"O2(气体)", 0.001}}, 1, {"Cu(固体)", "CuO(固体)"}},
            // (A minute of the four its water boils for.)
            {"a boiling Fe(OH)3 suspension", kHeat, 5, {{"Fe(OH)3(固体)", 0.002}}, 60,
             {"Fe(OH)3(固体)", "Fe2O3(固体)"}, 95},
            {"CaCO3 at 500 °C", kHeat, 0, {{"CaCO3(固体)", 0.002}}, 9.6, {"CaCO3(固体)", "CaO(固体)"}},
            // The iron that hydrogen gives from its oxide stays iron in the
            // steam it makes until the iron is red-hot.
            {"Fe + steam at 700 °C", kHeat, 0, {{"Fe(固体)", 0.003}, {"H2O(气体)", 0.004}}, 0.5,
             {"Fe(固体)", "Fe3O4(固体)", "H2(气体)"}, 700},
            // A lamp just lit has not yet made the acid hot; concentrated
            // sulfuric acid poured into water is dilute.
            {"Cu + concentrated H2SO4, the lamp just lit", kHeat, 0, {{"Cu(固体)", 0.002}, {"H2SO4(液体)", 0.01}}, 0.3,
             {"Cu(固体)", "SO2(气体)"}},
            {"MnO2 + concentrated HCl, the lamp just lit", kHeat, 0, {{"MnO2(固体)", 0.002}, {"HCl(液体)", 0.04}}, 0.3,
             {"MnO2(固体)", "Cl2(气体)", "Cl2(溶解)"}},
            {"Cu + concentrated H2SO4 poured into 20 ml of water, heated", kHeat, 20,
             {{"Cu(固体)", 0.002}, {"H2SO4(液体)", 0.01}}, 20, {"Cu(固体)", "SO2(气体)", "SO2(溶解)"}},
            // Iron and aluminium are passive in cold concentrated nitric acid.
            {"Fe + cold concentrated HNO3", kPlain, 0, {{"Fe(固体)", 0.002}, {"HNO3(液体)", 0.04}},
             kUntilSettled, {"Fe(固体)", "NO(气体)", "NO2(气体)", "H2(气体)"}},
            {"Al + cold concentrated HNO3", kPlain, 0, {{"Al(固体)", 0.002}, {"HNO3(液体)", 0.04}},
             kUntilSettled, {"Al(固体)", "NO(气体)", "NO2(气体)", "H2(气体)"}},
            // Over concentrated nitric acid nitrogen dioxide stays.
            {"NO2 over concentrated HNO3", kPlain, 0, {{"NO2(气体)", 0.002}, {"HNO3(液体)", 0.04}},
             kUntilSettled, {"NO2(气体)", "NO(气体)"}},
        };
        // Whatever else is dissolved, no metal gives hydrogen while nitric
        // acid is there.
        for (const char* metal : {"Zn(固体)", "Fe(固体)", "Mg(固体)", "Al(固体)"}) {
            v.push_back({std::string(metal) + " + dilute HNO3 + NaCl", kPlain, 20,
                         {{metal, 0.005}, {"HNO3(溶解)", 0.02}, {"NaCl(溶解)", 0.02}}, kUntilSettled, {"H2(气体)"}});
        }
        v.push_back({"Zn + dilute HNO3 + Na2SO4", kPlain, 20,
                     {{"Zn(固体)", 0.005}, {"HNO3(溶解)", 0.02}, {"Na2SO4(溶解)", 0.01}}, kUntilSettled, {"H2(气体)"}});
        v.push_back({"Zn + dilute HCl + HNO3", kPlain, 20, {{"Zn(固体)", 0.005}, {"HCl(溶解)", 0.02}, {"HNO3(溶解)", 0.005}},
                     kUntilSettled, {"H2(气体)"}});
        v.push_back({"Zn + dilute HCl + concentrated HNO3", kPlain, 20,
                     {{"Zn(固体)", 0.005}, {"HCl(溶解)", 0.02}, {"HNO3(液体)", 0.005}}, kUntilSettled, {"H2(气体)"}});
        // Magnesium in cold water gives no hydrogen to see; iron(III)
        // chloride in cold water no colloid; ammonium chloride heated with
        // sodium hydroxide no hydrogen chloride; iron(II) sulfide in nitric
        // acid no hydrogen sulfide.
        v.push_back({"Mg + cold water", kPlain, 20, {{"Mg(固体)", 0.002}}, kUntilSettled, {"Mg(固体)", "H2(气体)"}});
        v.push_back({"FeCl3 in cold water", kPlain, 20, {{"FeCl3(溶解)", 0.0005}}, kUntilSettled,
                     {"Fe(OH)3胶体(溶解)", "Fe(OH)3沉淀(固体)"}});
        // Acid holds its hydrolysis back: iron(III) chloride boiled in 0.1 or
        // 1 mol/L hydrochloric acid, or in 0.1 mol/L nitric acid, stays a
        // yellow solution.
        for (const auto& [acid, mol] : {std::pair{"HCl(溶解)", 0.002}, std::pair{"HCl(溶解)", 0.02},
                                        std::pair{"HNO3(溶解)", 0.002}})
            v.push_back({std::string("FeCl3 boiled in ") + acid + " " + std::to_string(mol), kHeat, 20,
                         {{"FeCl3(溶解)", 0.0005}, {acid, mol}}, 30, {"Fe(OH)3胶体(溶解)", "Fe(OH)3沉淀(固体)"}, 100});
        v.push_back({"NH4Cl + NaOH(s), heated", kHeat, 0, {{"NH4Cl(固体)", 0.0187}, {"NaOH(固体)", 0.025}}, 40,
                     {"HCl(气体)"}});
        // Weak acids that a salt's acid does not displace: carbon dioxide in
        // calcium chloride, sulfur dioxide in barium chloride and a
        // hydrogensulfite with barium chloride give no precipitate, dilute
        // sodium hydrogencarbonate none with calcium chloride; nitrate
        // without a strong acid leaves a hydrogensulfite, and acetic acid
        // frees no sulfur dioxide from it.
        v.push_back({"CO2 + CaCl2", kPlain, 20, {{"CO2(气体)", 0.002}, {"CaCl2(溶解)", 0.002}}, kUntilSettled,
                     {"CaCO3(固体)", "Ca(HCO3)2(溶解)"}});
        v.push_back({"SO2 + BaCl2", kPlain, 20, {{"SO2(气体)", 0.002}, {"BaCl2(溶解)", 0.002}}, kUntilSettled,
                     {"BaSO3(固体)", "BaSO4(固体)"}});
        v.push_back({"NaHSO3 + BaCl2", kPlain, 20, {{"NaHSO3(溶解)", 0.001}, {"BaCl2(溶解)", 0.001}}, kUntilSettled,
                     {"BaSO3(固体)", "SO2(气体)"}});
        v.push_back({"dilute NaHCO3 + CaCl2", kPlain, 20, {{"NaHCO3(溶解)", 0.001}, {"CaCl2(溶解)", 0.001}}, kUntilSettled,
                     {"CaCO3(固体)", "CO2(气体)"}});
        v.push_back({"NaHSO3 + KNO3", kPlain, 20, {{"NaHSO3(溶解)", 0.001}, {"KNO3(溶解)", 0.002}}, kUntilSettled,
                     {"NO(气体)", "Na2SO4(溶解)", "SO42-(离子)"}});
        v.push_back({"NaHSO3 + CH3COOH", kPlain, 20, {{"NaHSO3(溶解)", 0.002}, {"CH3COOH(溶解)", 0.01}}, kUntilSettled,
                     {"SO2(气体)"}});
        v.push_back({"FeS + dilute HNO3", kPlain, 20, {{"FeS(固体)", 0.002}, {"HNO3(溶解)", 0.02}}, kUntilSettled,
                     {"H2S(气体)", "H2S(溶解)"}});
        // Nitric acid never gives hydrogen with a metal, dilute or concentrated.
        for (const char* metal : {"Zn(固体)", "Fe(固体)", "Mg(固体)", "Al(固体)", "Cu(固体)", "Ag(固体)"}) {
            v.push_back({std::string(metal) + " + dilute HNO3", kPlain, 20, {{metal, 0.005}, {"HNO3(溶解)", 0.02}},
                         kUntilSettled, {"H2(气体)"}});
            v.push_back({std::string(metal) + " + concentrated HNO3", kPlain, 0, {{metal, 0.002}, {"HNO3(液体)", 0.04}},
                         kUntilSettled, {"H2(气体)"}});
        }
        // Nitrate in dilute hydrochloric or sulfuric acid is nitric acid, as
        // long as it lasts: its salt gives no hydrogen with a metal, and
        // neither does the salt that nitric acid leaves with the metal.
        v.push_back({"Zn + dilute HCl + KNO3", kPlain, 20,
                     {{"Zn(固体)", 0.005}, {"HCl(溶解)", 0.02}, {"KNO3(溶解)", 0.005}}, kUntilSettled, {"H2(气体)"}});
        v.push_back({"Fe + dilute H2SO4 + NaNO3", kPlain, 20,
                     {{"Fe(固体)", 0.005}, {"H2SO4(溶解)", 0.01}, {"NaNO3(溶解)", 0.005}}, kUntilSettled, {"H2(气体)"}});
        v.push_back({"Fe + dilute HNO3 + H2SO4", kPlain, 20,
                     {{"Fe(固体)", 0.005}, {"HNO3(溶解)", 0.005}, {"H2SO4(溶解)", 0.01}}, kUntilSettled, {"H2(气体)"}});
        // A sulfite in acid gives sulfur dioxide, never the sulfate that
        // barium chloride would show as a false sulfate test.
        v.push_back({"Na2SO3 + BaCl2 + dilute HCl", kPlain, 20,
                     {{"Na2SO3(溶解)", 0.001}, {"HCl(溶解)", 0.004}, {"BaCl2(溶解)", 0.002}}, kUntilSettled,
                     {"BaSO4(固体)"}});
        // The precipitates of the sulfate and chloride tests stay in acid.
        for (const char* solid : {"BaSO4(固体)", "AgCl(固体)"})
            for (const char* acid : {"HCl(溶解)", "H2SO4(溶解)", "HNO3(溶解)"})
                v.push_back({std::string(solid) + " in " + acid, kPlain, 20, {{solid, 0.002}, {acid, 0.02}}, kUntilSettled, {solid}});
        // Marble covered with calcium sulfate stays in any acid, as the
        // hydrogen ions' own equation says.
        for (const char* acid : {"HCl(溶解)", "HNO3(溶解)", "CH3COOH(溶解)"})
            v.push_back({std::string("marble covered with CaSO4 in ") + acid, kPlain, 20,
                         {{"CaCO3(固体)", 0.002}, {"CaSO4(固体)", 0.002}, {acid, 0.02}}, kUntilSettled,
                         {"CaCO3(固体)", "CO2(气体)"}});
        return v;
    }();
    return cases;
}

class SchoolCourseNever : public NewVessel, public ::testing::TestWithParam<std::tuple<size_t, bool>> {};

TEST_P(SchoolCourseNever, LeavesWhatMustNotHappenUndone)
{
    const auto [index, ionic] = GetParam();
    const Never& c = NeverCases()[index];
    SCOPED_TRACE(c.what + (ionic ? ", ionic" : ""));
    const int b = Fill(c.options | (ionic ? kIonic : 0), c.water_ml, c.put, c.start_c);
    std::vector<double> start;
    for (const char* name : c.kept)
        start.push_back(Mol(lab.exp.myrq[b], name));
    if (c.seconds == kUntilSettled)
        RunUntilSettled(b);
    else
        RunFor(c.seconds);
    for (size_t k = 0; k < c.kept.size(); ++k)
        EXPECT_NEAR(Mol(lab.exp.myrq[b], c.kept[k]), start[k], 1e-12) << c.kept[k];
}

INSTANTIATE_TEST_SUITE_P(Shipped, SchoolCourseNever,
                         ::testing::Combine(::testing::Range<size_t>(0, NeverCases().size()), ::testing::Bool()),
                         [](const auto& info) {
                             return "case" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_ionic" : "_plain");
                         });

// Copper heated in a closed vessel: what the oxygen and copper lose, the
// copper oxide gains; the mass of the vessel's contents stays the same.
class SchoolCourseCopper : public NewVessel, public ::testing::Test {};

TEST_F(SchoolCourseCopper, CopperHeatedInAClosedVesselKeepsItsMass)
{
    const int b = Fill(kHeat, 0, {{"Cu(固体)", 0.004}, {"O2(气体)", 0.001}});
    auto mass = [&] {
        double m = 0;
        const RONGQI& o = lab.exp.myrq[b];
        for (const char* n : {"Cu(固体)", "O2(气体)", "CuO(固体)"})
            m += Mol(o, n) * lab.lib.allyp[find_yp(lab.lib, n)].mol_mass;
        return m;
    };
    const double m0 = mass();
    lab_begin_run(lab, {});
    for (int s = 0; s < 160; ++s) { // 300 °C after 5.6 s, then 10 s
        lab_step(lab, 0.1, {});
        EXPECT_NEAR(mass(), m0, 1e-12) << s;
    }
    EXPECT_NEAR(Mol(lab.exp.myrq[b], "CuO(固体)"), 0.002, 1e-12);
}

// What a class watches the indicators and precipitates do.
TEST_F(SchoolCourse, LitmusTurnsRedInCarbonicAcidAndBackWhenItIsBoiled)
{
    const int b = Fill(kIonic | kHeat, 20, {{"CO2(溶解)", 0.0005}, {"石蕊(指示剂)", 3e-6}});
    lab_begin_run(lab, {});
    Step(1);
    EXPECT_LT(Ph(b), 5);
    EXPECT_EQ(calc_liquid_color(lab, b, 1), rgb(255, 127, 127)); // red over water
    Step(17);
    EXPECT_EQ(lab.exp.myrq[b].wendu, 100);
    EXPECT_GT(Ph(b), 6.5);
    EXPECT_EQ(calc_liquid_color(lab, b, 1), rgb(195, 127, 195)); // purple again
}

// The salt of a weak acid or of a weak base is not neutral: at 0.1 mol/L
// its indicator shows its pH, the same colour while stopped as while it
// runs.
TEST_F(SchoolCourse, SaltSolutionsShowTheirPhStoppedAndRunning)
{
    const TColor red = rgb(255, 127, 127), blue = rgb(162, 167, 217), purple = rgb(195, 127, 195);
    const TColor pink = rgb(240, 127, 157), light_pink = rgb(240, 182, 240);
    // What litmus blends a coloured solution with below pH 5.
    const TColor litmus_red = rgb(220, 50, 50);
    struct Case {
        const char* salt;
        const char* indicator;
        double ph_from, ph_to;
        TColor shows; // over water; over a coloured solution, what blends with its colour
        bool coloured = false;
    } const cases[] = {
        {"Na2CO3(溶解)", "酚酞(指示剂)", 11.4, 11.9, pink},
        {"Na2CO3(溶解)", "石蕊(指示剂)", 11.4, 11.9, blue},
        {"K2CO3(溶解)", "酚酞(指示剂)", 11.4, 11.9, pink},
        {"Na2S(溶解)", "酚酞(指示剂)", 12.5, 13.1, pink},
        {"CH3COONa(溶解)", "石蕊(指示剂)", 8.6, 9.1, blue},
        {"CH3COONa(溶解)", "酚酞(指示剂)", 8.6, 9.1, light_pink},
        {"NaHCO3(溶解)", "酚酞(指示剂)", 8.0, 8.6, light_pink},
        {"NaHCO3(溶解)", "石蕊(指示剂)", 8.0, 8.6, blue},
        {"CuSO4(溶解)", "石蕊(指示剂)", 3.5, 4.5, litmus_red, true},
        {"FeCl3(溶解)", "石蕊(指示剂)", 1.7, 2.5, litmus_red, true},
        {"AlCl3(溶解)", "石蕊(指示剂)", 2.7, 3.3, red},
        {"AlCl3(溶解)", "甲基橙(指示剂)", 2.7, 3.3, red},
        {"NaCl(溶解)", "石蕊(指示剂)", 6.9, 7.1, purple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.salt) + " with " + c.indicator);
        TColor expected = c.shows;
        if (c.coloured) {
            clear_lab(lab);
            const int plain = Fill(kIonic, 20, {{c.salt, 0.002}});
            calc_all_rq(lab);
            const TColor own = calc_liquid_color(lab, plain, 1);
            expected = rgb((color_r(own) + color_r(c.shows)) / 2, (color_g(own) + color_g(c.shows)) / 2,
                           (color_b(own) + color_b(c.shows)) / 2);
        }
        clear_lab(lab);
        const int b = Fill(kIonic, 20, {{c.salt, 0.002}, {c.indicator, 3e-6}});
        calc_all_rq(lab);
        const TColor stopped = calc_liquid_color(lab, b, 1);
        EXPECT_EQ(stopped, expected);
        const double ph = shown_ph(lab, b);
        EXPECT_GT(ph, c.ph_from);
        EXPECT_LT(ph, c.ph_to);
        lab_begin_run(lab, {});
        for (const double seconds : {0.1, 0.9, 9.0}) {
            Step(seconds);
            // (A coloured salt at the concentration of its full colour is
            // drawn as its ions within a rounding.)
            EXPECT_LE(labkit::ChannelGap(calc_liquid_color(lab, b, 1), stopped), c.coloured ? 1 : 0) << "running";
            EXPECT_NEAR(shown_ph(lab, b), ph, 0.01);
        }
    }
}

// The test for sulfate: hydrochloric acid first turns a sulfite into sulfur
// dioxide, so that barium chloride then shows nothing, with ions as
// without; without the acid it precipitates the sulfite.
TEST_F(SchoolCourse, HydrochloricAcidFirstLeavesASulfiteNoFalseSulfate)
{
    for (const int options : {kPlain, kIonic}) {
        for (const bool acid : {true, false}) {
            SCOPED_TRACE(std::string(options == kIonic ? "ionic" : "plain") + (acid ? ", acid first" : ", no acid"));
            clear_lab(lab);
            const int b = Fill(options, 20, {{"Na2SO3(溶解)", 0.001}, {"HCl(溶解)", acid ? 0.004 : 0.0}});
            lab_begin_run(lab, {});
            Step(5);
            Add(b, "BaCl2(溶解)", 0.002);
            const RONGQI& r = lab.exp.myrq[b];
            ASSERT_TRUE(StepUntilSettled(b));
            EXPECT_NEAR(Mol(r, "BaSO4(固体)"), 0, 1e-12) << "no sulfate";
            if (acid) {
                EXPECT_LT(Mol(r, "BaSO3(固体)"), 1e-9);
                double so2 = 0;
                for (const std::string& n : kSO2)
                    so2 += Mol(r, n);
                EXPECT_NEAR(so2, 0.001, kTolerance);
            } else {
                EXPECT_NEAR(Mol(r, "BaSO3(固体)"), 0.001 - 0.0011 * 0.2 / 217.39, kTolerance) << "less what dissolves";
            }
        }
    }
}

// Chlorine water: the hydrochloric acid in it turns litmus red at once,
// the hypochlorous acid bleaches it within seconds.
TEST_F(SchoolCourse, ChlorineWaterTurnsLitmusRedAndThenBleachesIt)
{
    const int b = Fill(kIonic, 20, {{"Cl2(溶解)", 0.001}, {"石蕊(指示剂)", 3e-6}});
    lab_begin_run(lab, {});
    Step(0.5);
    const RONGQI& o = lab.exp.myrq[b];
    EXPECT_LT(Ph(b), 5);
    EXPECT_GT(Mol(o, "石蕊(指示剂)"), 2e-6);
    const TColor red = calc_liquid_color(lab, b, 1);
    Step(10);
    EXPECT_LT(Mol(o, "石蕊(指示剂)"), 1e-10);
    EXPECT_NEAR(Mol(o, "褪色石蕊(溶解)"), 3e-6, 1e-12);
    const TColor bleached = calc_liquid_color(lab, b, 1);
    EXPECT_GT(color_r(red), color_r(bleached) - 40);
    EXPECT_LT(color_g(red) + 60, color_g(bleached)); // the red is gone
}

// Sulfur dioxide water turns litmus red; sodium in water turns
// phenolphthalein pink.
TEST_F(SchoolCourse, AcidAndAlkaliFromTheNewReagentsTurnTheIndicators)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> put;
        double seconds, ph_from, ph_to;
        TColor color; // over water
    } const cases[] = {
        {"SO2 water", {{"SO2(气体)", 0.002}, {"石蕊(指示剂)", 3e-6}}, 1, 0, 3, rgb(255, 127, 127)},
        {"Na in water", {{"Na(固体)", 0.004}, {"酚酞(指示剂)", 3e-6}}, 3, 12, 14, rgb(240, 127, 157)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_lab(lab);
        const int b = Fill(kIonic, 20, c.put);
        lab_begin_run(lab, {});
        Step(c.seconds);
        EXPECT_GT(Ph(b), c.ph_from);
        EXPECT_LT(Ph(b), c.ph_to);
        EXPECT_EQ(calc_liquid_color(lab, b, 1), c.color);
    }
}

// A weak acid or base is neutralised as the textbook's ionic equation
// writes it, the weak electrolyte whole (CH3COOH + OH- == CH3COO- + H2O,
// NH3·H2O + H+ == NH4+ + H2O): within a second, with ions (litmus in the
// vessel) as without; a solid hydroxide dissolves in acetic acid at the
// pace it dissolves in a strong acid.
TEST_F(SchoolCourse, WeakAcidsAndBasesAreNeutralisedInBothModes)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> put;
        double seconds;
        std::vector<std::string> left; // what must be used up, summed (at most 1 % left)
        double put_left;                // mol of it put in
        std::vector<std::string> made;  // the salt, in its forms, summed (at least 99 %)
        double made_mol;
    } const cases[] = {
        {"CH3COOH + NaOH", {{"CH3COOH(溶解)", 0.001}, {"NaOH(溶解)", 0.001}}, 1, {"CH3COOH(溶解)"}, 0.001,
         {"CH3COONa(溶解)", "CH3COO-(离子)"}, 0.001},
        {"NH3·H2O + HCl", {{"NH3·H2O(溶解)", 0.001}, {"HCl(溶解)", 0.001}}, 1, {"NH3·H2O(溶解)", "NH3(溶解)", "NH3(气体)"},
         0.001, {"NH4Cl(溶解)", "NH4+(离子)"}, 0.001},
        {"HClO + NaOH", {{"HClO(溶解)", 0.001}, {"NaOH(溶解)", 0.001}}, 1, {"HClO(溶解)"}, 0.001,
         {"NaClO(溶解)", "ClO-(离子)"}, 0.001},
        {"H2S + 2NaOH", {{"H2S(溶解)", 0.001}, {"NaOH(溶解)", 0.002}}, 1, {"H2S(溶解)", "HS-(离子)"}, 0.001,
         {"Na2S(溶解)", "S2-(离子)"}, 0.001},
        {"CH3COOH + NH3·H2O", {{"CH3COOH(溶解)", 0.001}, {"NH3·H2O(溶解)", 0.001}}, 1,
         {"CH3COOH(溶解)", "NH3·H2O(溶解)", "NH3(溶解)"}, 0.002, {"CH3COONH4(溶解)", "CH3COO-(离子)"}, 0.001},
        {"2CH3COOH + Cu(OH)2", {{"CH3COOH(溶解)", 0.002}, {"Cu(OH)2(固体)", 0.0005}}, 3, {"Cu(OH)2(固体)"}, 0.0005,
         {"(CH3COO)2Cu(溶解)", "Cu2+(离子)"}, 0.0005},
    };
    for (const Case& c : cases) {
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(c.what) + (options == kIonic ? ", with litmus" : ", without ions"));
            clear_lab(lab);
            std::vector<std::pair<const char*, double>> put = c.put;
            if (options == kIonic)
                put.emplace_back("石蕊(指示剂)", 3e-6);
            const int b = Fill(options, 10, put);
            RunFor(c.seconds);
            const RONGQI& o = lab.exp.myrq[b];
            double left = 0, made = 0;
            for (const std::string& n : c.left)
                left += Mol(o, n);
            for (const std::string& n : c.made)
                made += Mol(o, n);
            EXPECT_LT(left, 0.01 * c.put_left) << "left";
            EXPECT_GT(made, 0.99 * c.made_mol) << "made";
        }
    }
}

// The acetate that acetic acid and sodium hydroxide leave is weakly basic:
// magnesium chloride added 20 s later precipitates nothing, and litmus
// stays blue (pH about 8.9).
TEST_F(SchoolCourse, NeutralisedAceticAcidLeavesNoAcidToCloudMagnesiumChloride)
{
    const int b = Fill(kIonic, 10, {{"CH3COOH(溶解)", 0.001}, {"NaOH(溶解)", 0.001}, {"石蕊(指示剂)", 3e-6}});
    lab_begin_run(lab, {});
    Step(20);
    Add(b, "MgCl2(溶解)", 0.0005);
    Step(100);
    EXPECT_LT(Mol(lab.exp.myrq[b], "Mg(OH)2(固体)"), 1e-9) << "nothing falls";
    EXPECT_NEAR(shown_ph(lab, b), 8.9, 0.1);
    EXPECT_EQ(calc_liquid_color(lab, b, 1), rgb(162, 167, 217)) << "litmus blue";
}

// Acid added to a running flask of sodium hydroxide with phenolphthalein
// neutralises it: the flask's indicator, worked out as the acid comes in,
// does not keep the search from finding the acid's reactions.
TEST_F(SchoolCourse, AcidAddedToARunningFlaskWithAnIndicatorReacts)
{
    const int b = Fill(kIonic, 20, {{"NaOH(溶解)", 0.002}, {"酚酞(指示剂)", 3e-6}});
    lab_begin_run(lab, {});
    Step(1);
    ASSERT_GT(shown_ph(lab, b), 10);
    Add(b, "HCl(溶解)", 0.003);
    Step(2);
    const RONGQI& o = lab.exp.myrq[b];
    EXPECT_LT(Mol(o, "OH-(离子)"), 1e-9);
    EXPECT_LT(shown_ph(lab, b), 3);
}

// The equilibrium constant of the library's equation `text` ("A + B == C",
// as the source writes it, without coefficients).
double Constant(const ChemLibrary& lib, const std::string& text)
{
    auto names = [](std::string side) {
        std::vector<std::string> out;
        for (size_t at = 0;;) {
            const size_t next = side.find(" + ", at);
            out.push_back(side.substr(at, next == std::string::npos ? std::string::npos : next - at));
            if (next == std::string::npos)
                return out;
            at = next + 3;
        }
    };
    const size_t bar = text.find(" == ");
    const std::vector<std::string> reactants = names(text.substr(0, bar)), products = names(text.substr(bar + 4));
    for (const FANGCHENGSHI& f : lib.allfcs) {
        if (f.mode != kModeReversible || f.fyw_count != static_cast<int>(reactants.size()) ||
            f.scw_count != static_cast<int>(products.size()))
            continue;
        bool same = true;
        for (size_t j = 0; j < reactants.size(); ++j)
            same = same && f.fyw[j] == reactants[j];
        for (size_t j = 0; j < products.size(); ++j)
            same = same && f.scw[j] == products[j];
        if (same)
            return f.balance;
    }
    ADD_FAILURE() << "no equation " << text;
    return 1;
}

// The pH at which `excess`, a function of the hydrogen ions in mol/L that
// grows with them (the positive charge less the negative), is 0.
template <class F>
double PhWhereBalanced(F excess)
{
    double lo = -16, hi = 1; // log10 of the hydrogen ions
    for (int k = 0; k < 200; ++k) {
        const double mid = (lo + hi) / 2;
        (excess(std::pow(10.0, mid)) > 0 ? hi : lo) = mid;
    }
    return -(lo + hi) / 2;
}

// What an indicator reads is the equilibrium of the library's own
// constants, exactly: worked out here from the constants as the shipped
// library gives them (each, as the library writes it, over concentrations
// in mol/L that count the water's own, 1000 / 18.02 mol/L) and the charge
// balance, for salts of weak acids and bases at several concentrations and
// a buffer. Hydrogencarbonate at 0.001 to 0.01 mol/L is then pH 8.3: the
// textbook's pale pink of phenolphthalein, litmus blue.
TEST_F(SchoolCourse, IndicatorsReadTheExactEquilibriumOfTheLibrarysConstants)
{
    const ChemLibrary& lib = lab.lib;
    const YAOPIN& water = lib.allyp[find_yp(lib, "H2O(液体)")];
    const double w = 1000 * water.density / water.mol_mass;
    const double kw = Constant(lib, "H2O(液体) == H+(离子) + OH-(离子)") * w;
    // Carbonic acid: the share of dissolved carbon dioxide hydrated, its
    // first dissociation, and the second from the carbonate's hydrolysis.
    const double hydrated = Constant(lib, "CO2(溶解) + H2O(液体) == H2CO3(溶解)") * w;
    const double ka1 = Constant(lib, "H2CO3(溶解) == H+(离子) + HCO3-(离子)");
    const double ka2 = kw / (Constant(lib, "CO32-(离子) + H2O(液体) == HCO3-(离子) + OH-(离子)") * w);
    const double ka_acetic = Constant(lib, "CH3COOH(溶解) == H+(离子) + CH3COO-(离子)");
    const double kb_ammonia = Constant(lib, "NH3·H2O(溶解) == NH4+(离子) + OH-(离子)");
    const double ammonia_hydrated = Constant(lib, "NH3(溶解) + H2O(液体) == NH3·H2O(溶解)") * w;
    // Positive charge less negative, at hydrogen ions h (mol/L), of a
    // solution of sodium `na` and carbon `carbon`; of acetate; of ammonium
    // and chloride.
    auto carbonate = [&](double na, double carbon) {
        return [=](double h) {
            const double share = 1 + h / ka1 * (1 + 1 / hydrated) + ka2 / h; // per mol/L of HCO3-
            const double hco3 = carbon / share;
            return na + h - hco3 * (1 + 2 * ka2 / h) - kw / h;
        };
    };
    auto acetate = [&](double c) {
        return [=](double h) { return c + h - c / (1 + h / ka_acetic) - kw / h; };
    };
    auto ammonium = [&](double nitrogen, double chloride) {
        return [=](double h) {
            const double oh = kw / h;
            const double nh4 = nitrogen / (1 + oh / kb_ammonia * (1 + 1 / ammonia_hydrated));
            return nh4 + h - chloride - oh;
        };
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> put; // mol/L
        double ph;
    } const cases[] = {
        {"NaHCO3 0.001 mol/L", {{"NaHCO3(溶解)", 0.001}}, PhWhereBalanced(carbonate(0.001, 0.001))},
        {"NaHCO3 0.01 mol/L", {{"NaHCO3(溶解)", 0.01}}, PhWhereBalanced(carbonate(0.01, 0.01))},
        {"NaHCO3 0.1 mol/L", {{"NaHCO3(溶解)", 0.1}}, PhWhereBalanced(carbonate(0.1, 0.1))},
        {"Na2CO3 0.01 mol/L", {{"Na2CO3(溶解)", 0.01}}, PhWhereBalanced(carbonate(0.02, 0.01))},
        {"Na2CO3 0.1 mol/L", {{"Na2CO3(溶解)", 0.1}}, PhWhereBalanced(carbonate(0.2, 0.1))},
        {"NH4Cl 0.1 mol/L", {{"NH4Cl(溶解)", 0.1}}, PhWhereBalanced(ammonium(0.1, 0.1))},
        {"CH3COONa 0.1 mol/L", {{"CH3COONa(溶解)", 0.1}}, PhWhereBalanced(acetate(0.1))},
        {"NH3·H2O 0.1 + NH4Cl 0.1 mol/L", {{"NH3·H2O(溶解)", 0.1}, {"NH4Cl(溶解)", 0.1}},
         PhWhereBalanced(ammonium(0.2, 0.1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_lab(lab);
        std::vector<std::pair<const char*, double>> put = {{"酚酞(指示剂)", 3e-6}};
        for (const auto& [name, per_litre] : c.put)
            put.emplace_back(name, per_litre * 0.02);
        const int b = Fill(kIonic, 20, put);
        calc_all_rq(lab);
        EXPECT_NEAR(shown_ph(lab, b), c.ph, 0.002) << "stopped";
        lab_begin_run(lab, {});
        Step(1);
        EXPECT_NEAR(shown_ph(lab, b), c.ph, 0.002) << "running";
    }
    // The textbook's colours of sodium hydrogencarbonate solution.
    for (const double per_litre : {0.001, 0.01}) {
        for (const auto& [indicator, shows] : {std::pair{"酚酞(指示剂)", rgb(240, 182, 240)},
                                               std::pair{"石蕊(指示剂)", rgb(162, 167, 217)}}) {
            SCOPED_TRACE(std::string(indicator) + " in NaHCO3 " + std::to_string(per_litre) + " mol/L");
            clear_lab(lab);
            const int b = Fill(kIonic, 20, {{"NaHCO3(溶解)", per_litre * 0.02}, {indicator, 3e-6}});
            calc_all_rq(lab);
            EXPECT_NEAR(shown_ph(lab, b), 8.3, 0.06);
            EXPECT_EQ(calc_liquid_color(lab, b, 1), shows);
        }
    }
}

// Whatever solutes of the library a class mixes with an indicator, their
// ions settle within the settling's bounds to the one equilibrium of the
// library's constants: the same whether the vessel holds the salts, acids
// and bases or already their ions.
TEST_F(SchoolCourse, AnyTwoSolutesSettleToOneEquilibrium)
{
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> solutes;
    const auto sources = ion_sources(lab.lib);
    for (const FANGCHENGSHI& f : lab.lib.allfcs) {
        if (f.mode != kModeOneWay || !splits_into_ions(f, equation_terms(f)) || !sources.count(f.fyw[0]))
            continue;
        std::vector<std::pair<std::string, double>> ions;
        for (int p = 0; p < f.scw_count; ++p)
            ions.emplace_back(f.scw[static_cast<size_t>(p)],
                              static_cast<double>(f.scw_xs[static_cast<size_t>(p)]) / f.fyw_xs[0]);
        solutes.emplace_back(f.fyw[0], std::move(ions));
    }
    // The weak acids and bases, and the gases that make them, as they are.
    for (const char* weak : {"CH3COOH(溶解)", "NH3·H2O(溶解)", "NH3(溶解)", "H2S(溶解)", "HClO(溶解)", "CO2(溶解)",
                             "SO2(溶解)", "Cl2(溶解)", "H2CO3(溶解)", "H2SO3(溶解)"})
        solutes.push_back({weak, {{weak, 1.0}}});
    ASSERT_GT(solutes.size(), 60u);
    int mixed = 0;
    for (size_t i = 0; i < solutes.size(); ++i) {
        for (size_t j = i; j < solutes.size(); ++j) {
            SCOPED_TRACE(solutes[i].first + " + " + solutes[j].first);
            clear_lab(lab);
            const int as_solutes =
                i == j ? Fill(kIonic, 20, {{solutes[i].first.c_str(), 0.0017}, {"酚酞(指示剂)", 3e-6}})
                       : Fill(kIonic, 20,
                              {{solutes[i].first.c_str(), 0.001}, {solutes[j].first.c_str(), 0.0007}, {"酚酞(指示剂)", 3e-6}});
            const int as_ions = Fill(kIonic, 20, {{"酚酞(指示剂)", 3e-6}});
            for (const auto& [solute, mol] : {std::pair{i, 0.001}, std::pair{j, 0.0007}})
                for (const auto& [ion, per_mol] : solutes[solute].second)
                    Add(as_ions, ion.c_str(), per_mol * mol);
            calc_all_rq(lab);
            const double ph = shown_ph(lab, as_solutes);
            EXPECT_TRUE(ph > -1 && ph < 15) << ph;
            EXPECT_NEAR(shown_ph(lab, as_ions), ph, 1e-6);
            ++mixed;
        }
    }
    EXPECT_EQ(lab_sim_state(lab).stats.unsettled, 0) << "of " << mixed << " pairs";
}

// A trace of a component far below what the others hold (carbonate left
// at about 1e-101 mol once barium carbonate has precipitated) settles in
// every step of a run as it does stopped: the indicator never shows a
// settling that did not converge.
TEST_F(SchoolCourse, ATraceOfCarbonateBesideBariumHydroxideSettlesInEveryStep)
{
    const int b = Fill(kIonic, 100,
                       {{"Ba(OH)2(溶解)", 0.001493}, {"H2CO3(溶解)", 4e-6}, {"Na2SO3(溶解)", 0.000358}, {"酚酞(指示剂)", 3e-6}});
    calc_all_rq(lab);
    const double stopped = shown_ph(lab, b);
    EXPECT_GT(stopped, 11);
    lab_begin_run(lab, {});
    for (int step = 0; step < 50; ++step) {
        lab_step(lab, 0.1, {});
        const double ph = shown_ph(lab, b);
        EXPECT_TRUE(ph > 11 && ph < 12.5) << "step " << step << ": pH " << ph;
    }
    EXPECT_EQ(lab_sim_state(lab).stats.unsettled, 0);
}

// A vessel whose list is full of other equations takes no more, so that a
// run never dissociates its acetic acid: the indicator shows what the run
// applies, stopped and running alike, not what the search would have
// listed had there been room.
TEST_F(SchoolCourse, AFullEquationListLeavesTheIndicatorWithWhatTheRunApplies)
{
    const std::vector<std::string> vinegar = {"H2O(液体)", "CH3COOH(溶解)", "H+(离子)", "OH-(离子)", "CH3COO-(离子)"};
    auto names_vinegar = [&](const FANGCHENGSHI& f) {
        for (const auto* side : {&f.fyw, &f.scw})
            for (const std::string& name : *side)
                if (std::find(vinegar.begin(), vinegar.end(), name) != vinegar.end())
                    return true;
        return false;
    };
    const TColor litmus_purple = rgb(195, 127, 195), litmus_red = rgb(255, 127, 127);
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full list" : "an empty list");
        clear_lab(lab);
        const int b = Fill(kIonic, 20, {{"CH3COOH(溶解)", 0.02}, {"石蕊(指示剂)", 3e-6}});
        RONGQI& r = lab.exp.myrq[b];
        for (int f = 0; full && r.fcs_count < kRqFcsMax && f < lab.lib.allfcs_count(); ++f)
            if (!names_vinegar(lab.lib.allfcs[f]))
                r.fcs[static_cast<size_t>(r.fcs_count++)] = lab.lib.allfcs[f];
        changed_setting(r);
        ASSERT_EQ(r.fcs_count, full ? kRqFcsMax : 0);
        calc_all_rq(lab);
        const TColor shows = full ? litmus_purple : litmus_red;
        EXPECT_EQ(calc_liquid_color(lab, b, 1), shows) << "stopped";
        lab_begin_run(lab, {});
        Step(2);
        EXPECT_EQ(Mol(lab.exp.myrq[b], "CH3COO-(离子)") > 1e-6, !full) << "the run dissociates the acid";
        EXPECT_EQ(calc_liquid_color(lab, b, 1), shows) << "running";
        if (full) {
            EXPECT_NEAR(shown_ph(lab, b), 7, 1e-9);
        }
    }
}

// The indicator of a flask warming over the lamp shows its pink without its
// ions being settled again in every step: nothing in its equations reads
// the heat, and its amounts stay as they were.
TEST_F(SchoolCourse, AWarmingFlasksIndicatorIsNotSettledAgainInEveryStep)
{
    const int b = Fill(kIonic | kHeat, 20, {{"NaOH(溶解)", 0.002}, {"酚酞(指示剂)", 3e-6}});
    lab_begin_run(lab, {});
    Step(1);
    const RONGQI& o = lab.exp.myrq[b];
    const double warm = o.wendu;
    const int solved = rq_sim_state(o).settled.solved;
    Step(4);
    EXPECT_GT(o.wendu, warm + 15) << "it warms";
    EXPECT_LE(rq_sim_state(o).settled.solved, solved + 1) << "40 steps, the ions settled once at most";
    EXPECT_EQ(calc_liquid_color(lab, b, 1), rgb(240, 127, 157));
}

// A gas dissolves up to its solubility, counted with the forms it takes in
// the water: sulfur dioxide with its sulfurous acid (11.3 g in 100 g of
// water, 40 volumes), ammonia with its hydrate. More of it stays gas, with
// ions as without.
TEST_F(SchoolCourse, AGasDissolvesNoMoreThanItsSolubilityWithItsHydratedForms)
{
    struct Case {
        const char* gas;
        double water_ml, mol;
        std::vector<std::string> held; // the dissolved gas and its hydrated forms
    } const cases[] = {
        {"SO2", 1, 0.005, {"SO2(溶解)", "H2SO3(溶解)"}},
        {"NH3", 0.2, 0.01, {"NH3(溶解)", "NH3·H2O(溶解)"}},
    };
    for (const Case& c : cases) {
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(c.gas) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const std::string gas = std::string(c.gas) + "(气体)";
            const int b = Fill(options, c.water_ml, {{gas.c_str(), c.mol}});
            RunFor(5);
            const RONGQI& o = lab.exp.myrq[b];
            const YAOPIN& dissolved = lab.lib.allyp[find_yp(lab.lib, std::string(c.gas) + "(溶解)")];
            const double water_g = Mol(o, "H2O(液体)") * kWaterMolarMass;
            double held = 0;
            for (const std::string& n : c.held)
                held += Mol(o, n);
            EXPECT_NEAR(held * dissolved.mol_mass, 0.01 * dissolved.solubility * water_g, 1e-6 * dissolved.mol_mass);
            EXPECT_GT(Mol(o, gas), 0.5 * c.mol) << "most of it stays gas";
        }
    }
}

// The textbook preparation: sodium sulfite with 70 % sulfuric acid gives
// sulfur dioxide gas, with ions as without; the acid's little water holds
// only a little of it.
TEST_F(SchoolCourse, SodiumSulfiteAndSeventyPercentSulfuricAcidGiveSulfurDioxide)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        // 0.98 g of acid with 0.42 g of water.
        const int b = Fill(options, 0.42, {{"Na2SO3(固体)", 0.005}, {"H2SO4(液体)", 0.01}});
        RunFor(20);
        const RONGQI& o = lab.exp.myrq[b];
        EXPECT_LT(Mol(o, "Na2SO3(固体)"), 1e-9);
        EXPECT_GT(Mol(o, "SO2(气体)"), 0.004);
    }
}

// The preparation as a class makes it: 1 g of sodium sulfite with 5 ml of
// 70 % sulfuric acid, entered in the add dialog as 11.5 mol/L (5 g of
// water holding 0.0575 mol of acid). So strong an acid holds little of the
// gas: most of the sulfur dioxide leaves as gas within half a minute, and
// it forms in the liquid, so it bubbles.
TEST_F(SchoolCourse, SodiumSulfiteInSulfuricAcidFromTheDialogGivesSulfurDioxideGas)
{
    const double sulfite = 1.0 / 126.04;
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options, 5, {{"Na2SO3(固体)", sulfite}, {"H2SO4(溶解)", 0.0575}});
        lab_begin_run(lab, {});
        const double bubbled = Step(30, b);
        const RONGQI& o = lab.exp.myrq[b];
        double sulfur = 0;
        for (const std::string& n : kSO2)
            sulfur += Mol(o, n);
        EXPECT_NEAR(sulfur, sulfite, kTolerance) << "the sulfite has reacted";
        EXPECT_GT(Mol(o, "SO2(气体)"), 0.6 * sulfite) << "most of it is gas";
        EXPECT_GT(bubbled, 0.6 * sulfite) << "formed in the liquid, it bubbles";
        EXPECT_TRUE(sink.texts().empty());
    }
}

// A dissolved gas that the water holds partly as a hydrated form leaves it
// when boiled: SO2 water, as soda water and ammonia water, loses its gas in
// two minutes over a lamp, with ions or without, and bubbles as it goes.
// Cold, each keeps all of it and stands still, though its equilibria with
// ions form and take back a little of the gas in every step; boiled
// hydrochloric acid keeps its acid.
TEST_F(SchoolCourse, BoiledWaterLosesTheGasItHoldsAsItsHydratedForm)
{
    struct Case {
        const char* put;
        double mol; // in 10 ml of water, below the gas's solubility
        const char* gas;
        std::vector<std::string> held; // the dissolved forms, ions included
        bool boils_off;
    } const cases[] = {
        {"SO2(溶解)", 0.001, "SO2(气体)", {"SO2(溶解)", "H2SO3(溶解)", "HSO3-(离子)"}, true},
        {"H2SO3(溶解)", 0.001, "SO2(气体)", {"SO2(溶解)", "H2SO3(溶解)", "HSO3-(离子)"}, true},
        {"CO2(溶解)", 0.0002, "CO2(气体)", {"CO2(溶解)", "H2CO3(溶解)", "HCO3-(离子)"}, true},
        {"NH3·H2O(溶解)", 0.001, "NH3(气体)", {"NH3(溶解)", "NH3·H2O(溶解)", "NH4+(离子)"}, true},
        {"HCl(溶解)", 0.001, "HCl(气体)", {"HCl(溶解)", "Cl-(离子)"}, false},
    };
    for (const Case& c : cases)
        for (const int options : {kPlain, kIonic})
            for (const bool heated : {false, true}) {
                SCOPED_TRACE(std::string(c.put) + (options == kIonic ? ", ionic" : "") + (heated ? ", boiled" : ", cold"));
                clear_lab(lab);
                const int b = Fill(options | (heated ? kHeat : 0), 10, {{c.put, c.mol}});
                lab_begin_run(lab, {});
                const double bubbled = Step(120, b);
                const RONGQI& o = lab.exp.myrq[b];
                double held = 0;
                for (const std::string& n : c.held)
                    held += Mol(o, n);
                if (heated && c.boils_off) {
                    EXPECT_EQ(o.wendu, 100.0);
                    EXPECT_LT(held, 0.01 * c.mol) << "all but a hundredth of it has gone";
                    EXPECT_NEAR(Mol(o, c.gas), c.mol - held, 1e-9);
                    EXPECT_GT(bubbled, 0.99 * c.mol);
                } else {
                    EXPECT_NEAR(held, c.mol, 1e-9) << "it keeps all of it";
                    EXPECT_EQ(Mol(o, c.gas), 0.0) << "none leaves";
                    if (!heated) {
                        EXPECT_EQ(bubbled, 0.0) << "no bubble";
                    }
                }
                EXPECT_TRUE(sink.texts().empty());
            }
}

// Aluminium chloride and sodium carbonate: with an indicator the
// aluminium hydroxide falls and the carbon dioxide leaves; no alkaline
// carbonate is left beside the aluminium to show.
TEST_F(SchoolCourse, AluminiumChlorideAndSodaLeaveNoAlkaliToShow)
{
    const int b = Fill(kIonic, 20, {{"AlCl3(溶解)", 0.002}, {"Na2CO3(溶解)", 0.003}, {"石蕊(指示剂)", 3e-6}});
    RunFor(1);
    EXPECT_LT(shown_ph(lab, b), 7);
    EXPECT_NE(calc_liquid_color(lab, b, 1), rgb(162, 167, 217)) << "not blue";
}

// Magnesium and zinc give hydrogen in acetic acid more slowly than in
// hydrochloric acid of the same concentration (1 mol/L), with ions as
// without, and all of it in the end.
TEST_F(SchoolCourse, MetalsGiveHydrogenMoreSlowlyInAceticAcidThanInHydrochloricAcid)
{
    struct Metal {
        const char* name;
        double early, late; // seconds
    } const metals[] = {{"Mg(固体)", 0.5, 10}, {"Zn(固体)", 3, 80}};
    for (const Metal& m : metals) {
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(m.name) + (options == kIonic ? ", ionic" : ""));
            double early[2] = {0, 0};
            int k = 0;
            for (const char* acid : {"HCl(溶解)", "CH3COOH(溶解)"}) {
                clear_lab(lab);
                const int b = Fill(options, 20, {{m.name, 0.002}, {acid, 0.02}});
                RunFor(m.early);
                early[k] = Mol(lab.exp.myrq[b], "H2(气体)");
                Step(m.late - m.early);
                EXPECT_NEAR(Mol(lab.exp.myrq[b], "H2(气体)"), 0.002, 1e-9) << acid;
                ++k;
            }
            EXPECT_GT(early[1], 0) << "acetic acid gives hydrogen";
            EXPECT_LT(early[1], 0.5 * early[0]) << "more slowly";
        }
    }
}

// Weak and strong acids, dilute and glacial, with metals, carbonates and
// bases, with ions as without. Glacial acetic acid poured into water mixes
// with it at once and then is vinegar: no separate liquid is left, the
// liquid shows the water's colour, and it gives hydrogen with a metal,
// carbon dioxide with a carbonate and is neutralised by a base. At one
// concentration (1 mol/L) a metal gives hydrogen in acetic acid at a small
// fraction of its pace in hydrochloric or sulfuric acid: at most a third of
// the gas rises as bubbles in the same time. Vinegar on a carbonate fizzes
// within seconds. An indicator reads the acid that is in the solution, the
// same before the run as while it runs (a run turns ions on with an
// indicator, so its rows read it with ions on). Glacial acetic acid
// without water, and alcohol, which has no dissolved form, stay liquids.
TEST_F(SchoolCourse, WeakAndStrongAcidsDiluteAndGlacial)
{
    constexpr double kNone = -1;
    const std::vector<std::string> kAcetic = {"CH3COOH(液体)", "CH3COOH(溶解)"};
    struct Row {
        const char* what;
        double water_ml;
        std::vector<std::pair<const char*, double>> put; // mol
        double seconds;
        std::vector<Amount> expect; // after `seconds`
        double fizz = 0;                  // at least this gas rises as bubbles meanwhile (mol)
        const char* slower_than = nullptr; // at most a third of that row's bubbles meanwhile
        double ph_from = kNone, ph_to = kNone; // with ions, stopped and at the end
        bool water_colour = false; // the liquid is the colour of water
    };
    const Amount no_liquid_acid = A("CH3COOH(液体)", 0);
    const std::vector<Row> rows = {
        // Metals, 0.002 mol in 20 ml of acid at 1 mol/L, while the strong
        // acid still reacts. (The library has no iron acetate: iron stays
        // in acetic acid.)
        {"Zn + HCl", 20, {{"Zn(固体)", 0.002}, {"HCl(溶解)", 0.02}}, 3, {}, 5e-4},
        {"Zn + H2SO4", 20, {{"Zn(固体)", 0.002}, {"H2SO4(溶解)", 0.02}}, 3, {}, 5e-4},
        {"Zn + CH3COOH", 20, {{"Zn(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 3, {}, 1e-5, "Zn + HCl"},
        {"Zn + glacial CH3COOH", 20, {{"Zn(固体)", 0.002}, {"CH3COOH(液体)", 0.02}}, 3, {no_liquid_acid}, 1e-5,
         "Zn + H2SO4"},
        {"Mg + HCl", 20, {{"Mg(固体)", 0.002}, {"HCl(溶解)", 0.02}}, 0.5, {}, 5e-4},
        {"Mg + H2SO4", 20, {{"Mg(固体)", 0.002}, {"H2SO4(溶解)", 0.02}}, 0.5, {}, 5e-4},
        {"Mg + CH3COOH", 20, {{"Mg(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 0.5, {}, 1e-5, "Mg + HCl"},
        {"Mg + glacial CH3COOH", 20, {{"Mg(固体)", 0.002}, {"CH3COOH(液体)", 0.02}}, 0.5, {no_liquid_acid}, 1e-5,
         "Mg + H2SO4"},
        {"Fe + HCl", 20, {{"Fe(固体)", 0.002}, {"HCl(溶解)", 0.02}}, 3, {}, 2e-4},
        {"Fe + CH3COOH", 20, {{"Fe(固体)", 0.002}, {"CH3COOH(溶解)", 0.02}}, 3, {}, 0, "Fe + HCl"},
        // Carbonates with vinegar and with glacial acetic acid in water.
        {"Na2CO3 + CH3COOH", 20, {{"Na2CO3(溶解)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 2, {A(kCO2, 0.004)}, 1e-3},
        {"Na2CO3 + glacial CH3COOH", 20, {{"Na2CO3(溶解)", 0.004}, {"CH3COOH(液体)", 0.02}}, 2,
         {A(kCO2, 0.004), no_liquid_acid}, 1e-3},
        {"NaHCO3 + CH3COOH", 20, {{"NaHCO3(溶解)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 2, {A(kCO2, 0.004)}, 1e-3},
        {"NaHCO3 + glacial CH3COOH", 20, {{"NaHCO3(溶解)", 0.004}, {"CH3COOH(液体)", 0.02}}, 2,
         {A(kCO2, 0.004), no_liquid_acid}, 1e-3},
        {"CaCO3 + CH3COOH", 20, {{"CaCO3(固体)", 0.004}, {"CH3COOH(溶解)", 0.02}}, 3, {}, 2e-4},
        {"CaCO3 + glacial CH3COOH", 20, {{"CaCO3(固体)", 0.004}, {"CH3COOH(液体)", 0.02}}, 3, {no_liquid_acid},
         2e-4},
        // Bases and indicators: acetic acid neutralised, or left over; a
        // concentrated strong acid poured into water beside them.
        {"glacial CH3COOH + NaOH in excess", 10,
         {{"CH3COOH(液体)", 0.02}, {"NaOH(溶解)", 0.03}, {"酚酞(指示剂)", 3e-6}}, 1,
         {A(kAcetic, 0), A({"CH3COONa(溶解)", "CH3COO-(离子)"}, 0.02)}, 0, nullptr, 10, 14},
        {"glacial CH3COOH + NH3·H2O in excess", 10,
         {{"CH3COOH(液体)", 0.02}, {"NH3·H2O(溶解)", 0.03}, {"酚酞(指示剂)", 3e-6}}, 1, {A(kAcetic, 0)}, 0, nullptr, 8,
         10},
        {"glacial CH3COOH in excess + NaOH", 10,
         {{"CH3COOH(液体)", 0.03}, {"NaOH(溶解)", 0.02}, {"酚酞(指示剂)", 3e-6}}, 1,
         {A({"CH3COONa(溶解)", "CH3COO-(离子)"}, 0.02), no_liquid_acid}, 0, nullptr, 4.5, 5.5},
        {"CH3COOH + NaOH in excess", 10, {{"CH3COOH(溶解)", 0.02}, {"NaOH(溶解)", 0.03}, {"酚酞(指示剂)", 3e-6}}, 1,
         {A(kAcetic, 0)}, 0, nullptr, 10, 14},
        {"concentrated HCl + NaOH in excess", 10,
         {{"HCl(液体)", 0.02}, {"NaOH(溶解)", 0.03}, {"酚酞(指示剂)", 3e-6}}, 1,
         {A({"HCl(液体)", "HCl(溶解)"}, 0)}, 0, nullptr, 10, 14},
        {"glacial CH3COOH + litmus", 10, {{"CH3COOH(液体)", 0.02}, {"石蕊(指示剂)", 3e-6}}, 1,
         {no_liquid_acid, A({"CH3COOH(溶解)", "CH3COO-(离子)"}, 0.02)}, 0, nullptr, 2, 2.5},
        {"98 % H2SO4 + litmus", 10, {{"H2SO4(液体)", 0.02}, {"石蕊(指示剂)", 3e-6}}, 1,
         {A("H2SO4(液体)", 0)}, 0, nullptr, -0.7, -0.5},
        // The liquids alone.
        {"glacial CH3COOH into water", 10, {{"CH3COOH(液体)", 0.02}}, 1,
         {no_liquid_acid, A({"CH3COOH(溶解)", "CH3COO-(离子)"}, 0.02)}, 0, nullptr, kNone, kNone, true},
        {"glacial CH3COOH without water", 0, {{"CH3COOH(液体)", 0.02}}, 1, {A("CH3COOH(液体)", 0.02)}},
        {"alcohol into water", 10, {{"C2H5OH(液体)", 0.02}}, 1, {A("C2H5OH(液体)", 0.02)}},
    };
    for (const int options : {kPlain, kIonic}) {
        std::map<std::string, double> bubbled;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options, row.water_ml, row.put);
            calc_all_rq(lab);
            const bool reads = options == kIonic && row.ph_from != kNone;
            if (reads) {
                EXPECT_GE(shown_ph(lab, b), row.ph_from) << "stopped";
                EXPECT_LT(shown_ph(lab, b), row.ph_to) << "stopped";
            }
            lab_begin_run(lab, {});
            const double gas = Step(row.seconds, b);
            bubbled[row.what] = gas;
            const RONGQI& o = lab.exp.myrq[b];
            for (const Amount& a : row.expect) {
                double sum = 0;
                for (const std::string& n : a.names)
                    sum += Mol(o, n);
                EXPECT_NEAR(sum, a.mol, kTolerance) << a.names.front();
            }
            EXPECT_GE(gas, row.fizz) << "gas risen as bubbles";
            if (row.slower_than) {
                EXPECT_LE(gas, bubbled.at(row.slower_than) / 3) << "against " << row.slower_than;
            }
            if (reads) {
                EXPECT_GE(shown_ph(lab, b), row.ph_from) << "running";
                EXPECT_LT(shown_ph(lab, b), row.ph_to) << "running";
            }
            if (row.water_colour) {
                EXPECT_EQ(calc_liquid_color(lab, b, 1), lab.water_color);
            }
            EXPECT_TRUE(sink.texts().empty());
        }
    }
}

// Magnesium in cold water hardly reacts: phenolphthalein stays
// colourless. In boiling water it gives hydrogen, and the little of its
// hydroxide that dissolves turns phenolphthalein pink.
// Rust in vinegar (1 mol/L acetic acid) takes hours: after a minute nearly
// all of it is there, though some has dissolved. With ions as without.
TEST_F(SchoolCourse, RustDissolvesInVinegarOnlyOverHours)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options, 5, {{"Fe2O3(固体)", 0.0005}, {"CH3COOH(溶解)", 0.005}});
        RunFor(60);
        const RONGQI& o = lab.exp.myrq[b];
        EXPECT_GT(Mol(o, "Fe2O3(固体)"), 0.98 * 0.0005);
        EXPECT_GT(Mol(o, "(CH3COO)3Fe(溶解)") + Mol(o, "Fe3+(离子)"), 1e-6) << "it does dissolve, slowly";
    }
}

TEST_F(SchoolCourse, MagnesiumInBoilingWaterTurnsPhenolphthaleinPink)
{
    const TColor pink = rgb(240, 127, 157);
    int b = Fill(kIonic, 20, {{"Mg(固体)", 0.002}, {"酚酞(指示剂)", 3e-6}});
    RunFor(30);
    EXPECT_EQ(Mol(lab.exp.myrq[b], "H2(气体)"), 0);
    EXPECT_EQ(calc_liquid_color(lab, b, 1), lab.water_color) << "colourless";
    clear_lab(lab);
    b = Fill(kIonic | kHeat, 20, {{"Mg(固体)", 0.002}, {"酚酞(指示剂)", 3e-6}}, 100);
    RunFor(10);
    EXPECT_GT(Mol(lab.exp.myrq[b], "H2(气体)"), 0.0004);
    EXPECT_GT(shown_ph(lab, b), 10);
    EXPECT_EQ(calc_liquid_color(lab, b, 1), pink);
}

// Iron(III) chloride dropped into boiling water gives the colloid, a
// clear red-brown liquid (its boiling coagulates no more than a trace of it
// meanwhile), with ions as without; in cold water it stays a yellow
// solution.
TEST_F(SchoolCourse, IronChlorideInBoilingWaterIsARedBrownColloid)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        int b = Fill(options, 20, {{"FeCl3(溶解)", 0.0005}});
        RunFor(10);
        const TColor yellow = calc_liquid_color(lab, b, 1);
        clear_lab(lab);
        b = Fill(options | kHeat, 20, {{"FeCl3(溶解)", 0.0005}}, 100);
        RunFor(10);
        const RONGQI& o = lab.exp.myrq[b];
        EXPECT_NEAR(Mol(o, "Fe(OH)3胶体(溶解)") + Mol(o, "Fe(OH)3沉淀(固体)"), 0.0005, 1e-9);
        EXPECT_LT(Mol(o, "Fe(OH)3沉淀(固体)"), 0.03 * 0.0005) << "at most a trace of precipitate from the boiling";
        const TColor colloid = calc_liquid_color(lab, b, 1);
        EXPECT_GT(color_r(colloid), color_g(colloid) + 40) << "red-brown";
        EXPECT_GT(color_g(colloid), color_b(colloid));
        EXPECT_LT(color_g(colloid) + 30, color_g(yellow)) << "not the yellow of the solution";
    }
}

// Iron(III) hydroxide colloid (as made from 0.0005 mol of iron(III)
// chloride in 20 ml of water, beside the acid that leaves): dilute sulfuric
// acid in excess first coagulates it into the red-brown precipitate, then
// dissolves that to a yellow solution; boiled in an open beaker it stays a
// colloid for minutes and coagulates once boiling has concentrated it,
// the acid it was made with, however concentrated, never more than its
// own; standing, it stays a clear red-brown liquid. With ions as without.
TEST_F(SchoolCourse, TheColloidIsCoagulatedByAcidAndByLongBoilingAndTheAcidDissolvesIt)
{
    const std::vector<std::pair<const char*, double>> colloid = {{"Fe(OH)3胶体(溶解)", 0.0005}, {"HCl(溶解)", 0.0015}};
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        int b = Fill(options, 20, colloid);
        RunFor(120);
        EXPECT_EQ(Mol(lab.exp.myrq[b], "Fe(OH)3沉淀(固体)"), 0) << "a colloid standing stays one";
        const TColor sol = calc_liquid_color(lab, b, 1);

        clear_lab(lab);
        std::vector<std::pair<const char*, double>> put = colloid;
        put.emplace_back("H2SO4(溶解)", 0.003);
        b = Fill(options, 20, put);
        RunFor(0.3);
        const RONGQI& o = lab.exp.myrq[b];
        EXPECT_GT(Mol(o, "Fe(OH)3沉淀(固体)"), 0.0001) << "first a precipitate";
        Step(10);
        EXPECT_LT(Mol(o, "Fe(OH)3沉淀(固体)") + Mol(o, "Fe(OH)3胶体(溶解)"), 1e-9) << "then it dissolves";
        const double iron = Mol(o, "FeCl3(溶解)") + 2 * Mol(o, "Fe2(SO4)3(溶解)") + Mol(o, "Fe3+(离子)");
        EXPECT_NEAR(iron, 0.0005, 1e-9);
        const TColor yellow = calc_liquid_color(lab, b, 1);
        EXPECT_GT(color_g(yellow), color_g(sol) + 30) << "yellow, not the red-brown of the colloid";
        EXPECT_GT(color_r(yellow), color_b(yellow) + 60);

        // (In 50 ml of water, of which 44 minutes' boiling leave a
        // twentieth.)
        clear_lab(lab);
        b = Fill(options | kHeat, 50, colloid, 100);
        lab.exp.myrq[b].capped = 0;
        RunFor(180);
        EXPECT_EQ(Mol(lab.exp.myrq[b], "Fe(OH)3沉淀(固体)"), 0) << "three minutes' boiling";
        Step(41 * 60);
        EXPECT_GT(Mol(lab.exp.myrq[b], "Fe(OH)3沉淀(固体)"), 0.7 * 0.0005) << "boiled down";
    }
}

// The colloid as a class makes it: 1 ml of 1 mol/L iron(III) chloride
// solution into 30 ml of boiling water, the hydrochloric acid of its
// hydrolysis beside it. Sodium sulfate (0.5 mol/L, 2 ml) or sodium chloride
// (1 mol/L, 10 ml) coagulates it into a red-brown precipitate that clouds
// the liquid and stays, boiled on for two minutes and cooled: the colloid's
// own acid does not take it back. Boiled on for 25 minutes without a salt
// in the open beaker, it has boiled down to a few millilitres and most of
// the colloid has coagulated as well: its acid, which the steam leaves in
// the water while it is dilute, concentrates with it and still does not
// take it back; it stays as the beaker cools. With ions as without.
TEST_F(SchoolCourse, TheCoagulatedColloidStaysAPrecipitateBesideItsOwnAcid)
{
    const char* kPrecipitate = "Fe(OH)3沉淀(固体)";
    const int library_precipitate = find_yp(lab.lib, kPrecipitate);
    ASSERT_GE(library_precipitate, 0);
    const TColor red_brown = lab.lib.allyp[library_precipitate].color;
    EXPECT_GT(color_r(red_brown), color_g(red_brown) + 40);
    EXPECT_GT(color_g(red_brown), color_b(red_brown));
    struct Coagulant {
        const char* salt; // nullptr: boiling alone, in the open beaker
        double mol, ml, seconds;
        double coagulated; // the share of the colloid coagulated at least
    } const coagulants[] = {
        {"Na2SO4(溶解)", 0.001, 2, 120, 0.99}, {"NaCl(溶解)", 0.01, 10, 120, 0.99}, {nullptr, 0, 0, 25 * 60, 0.7}};
    for (const Coagulant& c : coagulants)
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(c.salt ? c.salt : "boiled") + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | kHeat, 31, {{"FeCl3(溶解)", 0.001}}, 100);
            if (!c.salt)
                lab.exp.myrq[b].capped = 0;
            const int lamp = lab.exp.myrq_count() - 1;
            RunFor(30);
            const RONGQI& o = lab.exp.myrq[b];
            auto dissolved_iron = [&] { return Mol(o, "FeCl3(溶解)") + Mol(o, "Fe3+(离子)"); };
            const double colloid = Mol(o, "Fe(OH)3胶体(溶解)");
            ASSERT_GT(colloid, 0.0007) << "the colloid";
            EXPECT_GT(Mol(o, "HCl(溶解)") + Mol(o, "H+(离子)"), 2 * colloid) << "its acid beside it";
            const double left = dissolved_iron();
            LiquidCloud cloud;
            if (liquid_cloud(lab, o, o.all_yeti_ml, cloud)) {
                EXPECT_LT(cloud.share, 0.2) << "a clear liquid, its boiling coagulating a trace";
            }

            if (c.salt) {
                Add(b, "H2O(液体)", c.ml / kWaterMolarMass);
                Add(b, c.salt, c.mol);
            }
            Step(c.seconds - (c.salt ? 0 : 30));
            auto stays = [&](const char* when) {
                SCOPED_TRACE(when);
                EXPECT_LT(Mol(o, "Fe(OH)3胶体(溶解)"), (1 - c.coagulated) * colloid) << "coagulated";
                EXPECT_GT(Mol(o, kPrecipitate), (c.coagulated - 0.01) * colloid) << "a precipitate";
                EXPECT_LE(dissolved_iron(), left + 1e-9) << "not taken back by the acid";
                ASSERT_TRUE(liquid_cloud(lab, o, o.all_yeti_ml, cloud)) << "the precipitate shows";
                EXPECT_EQ(cloud.color, red_brown);
                EXPECT_GT(cloud.share, 0.5);
            };
            stays("boiling");
            lab.exp.myrq[lamp].x += 300; // taken away
            Step(30);
            EXPECT_LT(o.wendu, 25);
            stays("cooled");
            EXPECT_TRUE(sink.texts().empty());
        }
}

// What a class sees of a liquid: the hue of its colour, the water's
// colour counting as colourless.
enum class Shows { Colourless, Yellow, RedBrown, Other };
const char* ShowsName(Shows s)
{
    switch (s) {
    case Shows::Colourless:
        return "colourless";
    case Shows::Yellow:
        return "yellow";
    case Shows::RedBrown:
        return "red-brown";
    default:
        return "another colour";
    }
}
Shows LiquidShows(TColor c, TColor water)
{
    const int r = color_r(c), g = color_g(c), b = color_b(c);
    const int most = std::max({r, g, b}), least = std::min({r, g, b});
    if (labkit::ChannelGap(c, water) <= 10 || most == b || most == least)
        return Shows::Colourless;
    if (most != r)
        return Shows::Other;
    // The hue in degrees from red (0) to yellow (60).
    const double hue = 60.0 * (g - b) / (most - least);
    if (hue >= 0 && hue < 28)
        return Shows::RedBrown;
    if (hue >= 30 && hue <= 65)
        return Shows::Yellow;
    return Shows::Other;
}

// Iron(III) salts, the hydroxide colloid boiling makes of them and the
// precipitate it coagulates into, as a class meets them: made and boiled
// briefly or long, with their own acid or acid added, hot and cold, with
// the lamp under them and taken away, in an open or stoppered beaker and
// in a test tube, with ions as without. Each row starts from the vessel as
// a class makes it and says, after each phase, what the picture shows (the
// liquid's colour and whether a red-brown precipitate clouds it) and where
// the iron is (as solid: the coagulated precipitate and the hydroxide; as
// colloid; dissolved: the rest).
// - Boiling makes the colloid of an iron(III) salt where the liquid lets it
//   stand as one, and the hydrochloric acid of the hydrolysis leaves an
//   open vessel with the steam; a stoppered vessel keeps it. Boiling
//   coagulates the colloid only once it has boiled the sol down, and what
//   it coagulated stays when the beaker cools.
// - Strong acid beyond the colloid's own takes the precipitate back to a
//   yellow solution, hot as cold; weak acids leave the hydroxide alone.
// - Boiling turns part of any iron(III) salt solution into the colloid,
//   the more of it the more dilute the salt (its own acid holds the rest
//   back), and the salt the colloid is made of does not coagulate it: the
//   colour deepens, the liquid stays clear.
TEST_F(SchoolCourse, IronThreeSaltsTheirColloidAndItsPrecipitateHotAndCold)
{
    const TColor red_brown = lab.lib.allyp[find_yp(lab.lib, "Fe(OH)3沉淀(固体)")].color;
    struct Range {
        double lo = 0, hi = 1;
    };
    struct Look {
        Shows liquid;
        Range cloud; // the share of the liquid a red-brown precipitate clouds
        Range solid = {}, colloid = {}, dissolved = {}; // shares of the iron
        double acid = 0;       // at least this much hydrochloric acid (mol)
        bool keeps = false;    // no less solid than at the last look
        double chloride = 0;   // at least this much chloride in any form (mol)
    };
    struct Phase {
        std::vector<std::pair<const char*, double>> add; // mol, as the phase starts
        bool lamp;                                        // under the vessel, or taken away
        double seconds;
        std::optional<Look> look;
    };
    enum Vessel { kOpenBeaker, kStopperedBeaker, kTube };
    struct Row {
        const char* what;
        Vessel vessel;
        double water_ml;
        double iron; // mol
        std::vector<Phase> phases;
    };
    const Range clear = {0, 0.05}, clouded = {0.5, 1};
    const Phase boil_water = {{}, true, 20, {}};
    const Look sol = {Shows::RedBrown, clear, {0, 0.001}, {0.99, 1}, {0, 0.01}};
    const Look yellow = {Shows::Yellow, clear, {0, 0.001}, {0, 0.001}, {0.99, 1}};
    // Part of the iron turned into the colloid, no precipitate.
    const Look deeper = {Shows::Yellow, clear, {0, 0.001}, {0.1, 0.6}, {0.4, 0.9}};
    // Acid just added: the colloid has coagulated, and the acid dissolves
    // the precipitate.
    const Look first = {Shows::Yellow, {0.2, 1}, {0.1, 1}, {0, 0.001}};
    const std::vector<std::pair<const char*, double>> textbook = {{"FeCl3(溶解)", 0.0002}};
    // 1 ml of 1 mol/L iron(III) chloride solution.
    const std::vector<std::pair<const char*, double>> one_ml = {{"FeCl3(溶解)", 0.001},
                                                                {"H2O(液体)", 1 / kWaterMolarMass}};
    const Row rows[] = {
        // The colloid made the textbook way stays a clear red-brown liquid
        // over minutes of boiling; acid added with the lamp burning or taken
        // away first coagulates it into the red-brown precipitate, then
        // dissolves that to a yellow solution.
        {"FeCl3 into boiling water, boiled 3 minutes", kOpenBeaker, 20, 0.0002,
         {boil_water, {textbook, true, 60, sol}, {{}, true, 120, sol}}},
        {"its colloid and hot HCl", kOpenBeaker, 20, 0.0002,
         {boil_water,
          {textbook, true, 60, sol},
          {{{"HCl(溶解)", 0.004}}, true, 0.2, first},
          {{}, true, 60, yellow}}},
        {"its colloid and hot H2SO4", kOpenBeaker, 20, 0.0002,
         {boil_water,
          {textbook, true, 60, sol},
          {{{"H2SO4(溶解)", 0.002}}, true, 0.2, first},
          {{}, true, 60, yellow}}},
        {"its colloid and HCl, the lamp taken away", kOpenBeaker, 20, 0.0002,
         {boil_water, {textbook, true, 60, sol}, {{{"HCl(溶解)", 0.004}}, false, 60, yellow}}},
        // 1 ml of 1 mol/L iron(III) chloride into 30 ml of boiling water:
        // the colloid beside the acid of its hydrolysis.
        {"1 ml FeCl3 into 30 ml boiling water", kStopperedBeaker, 30, 0.001,
         {boil_water,
          {one_ml, true, 120, Look{Shows::RedBrown, clear, {0, 0.001}, {0.8, 1}, {0, 0.2}, 0.0024}},
          {{}, false, 120, Look{Shows::RedBrown, clear, {0, 0.001}, {0.8, 1}, {0, 0.2}, 0.0024}}}},
        {"the same, coagulated by Na2SO4 in the open beaker", kOpenBeaker, 30, 0.001,
         {boil_water,
          {one_ml, true, 30, {}},
          {{{"Na2SO4(溶解)", 0.001}, {"H2O(液体)", 2 / kWaterMolarMass}}, true, 120,
           Look{Shows::Yellow, clouded, {0.8, 1}, {0, 0.01}}},
          {{}, false, 60, Look{Shows::Yellow, clouded, {0.8, 1}, {0, 0.01}, {}, 0, true}}}},
        // Boiled long, open as stoppered, the sol boils down and most of
        // it coagulates; its own acid, which the steam of a dilute acid
        // leaves in the water, concentrates with it and holds part of the
        // salt back, but never takes back what coagulated, which stays as
        // the beaker cools.
        {"1 ml FeCl3 into 30 ml boiling water, boiled 25 minutes", kOpenBeaker, 30, 0.001,
         {boil_water,
          {one_ml, true, 25 * 60, Look{Shows::RedBrown, clouded, {0.6, 1}, {0, 0.4}, {0, 0.3}}},
          {{}, false, 120, Look{Shows::RedBrown, clouded, {0.6, 1}, {0, 0.4}, {0, 0.3}, 0, true}}}},
        {"the same, stoppered", kStopperedBeaker, 30, 0.001,
         {boil_water,
          {one_ml, true, 25 * 60, Look{Shows::RedBrown, clouded, {0.6, 1}, {0, 0.4}, {0, 0.3}}},
          {{}, false, 120, Look{Shows::RedBrown, clouded, {0.6, 1}, {0, 0.4}, {0, 0.3}, 0, true, 0.003 - 1e-9}}}},
        // So does the sol of iron(III) acetate beside its own acetic acid.
        {"(CH3COO)3Fe into boiling water, boiled 14 minutes", kOpenBeaker, 20, 0.0004,
         {boil_water,
          {{{"(CH3COO)3Fe(溶解)", 0.0004}}, true, 14 * 60, Look{Shows::RedBrown, clouded, {0.4, 1}, {0, 0.6}, {0, 0.01}}},
          {{}, false, 120, Look{Shows::RedBrown, clouded, {0.4, 1}, {0, 0.6}, {0, 0.01}, 0, true}}}},
        // Dilute hydrochloric acid boiled two minutes keeps most of its acid
        // in the open, all of it stoppered.
        {"0.1 mol/L HCl boiled 2 minutes", kOpenBeaker, 10, 0,
         {{{{"HCl(溶解)", 0.001}}, true, 120, Look{Shows::Colourless, clear, {}, {}, {}, 0.0005}}}},
        {"0.05 mol/L HCl boiled 2 minutes", kOpenBeaker, 20, 0,
         {{{{"HCl(溶解)", 0.001}}, true, 120, Look{Shows::Colourless, clear, {}, {}, {}, 0.00075}}}},
        {"the same, stoppered", kStopperedBeaker, 20, 0,
         {{{{"HCl(溶解)", 0.001}}, true, 120, Look{Shows::Colourless, clear, {}, {}, {}, 0.001 - 1e-9}}}},
        // Iron(III) salt solutions boiled: the colour of dilute iron(III)
        // chloride and sulfate deepens to the colloid's; 0.1 mol/L iron(III)
        // chloride turns in part, a deeper yellow, still clear.
        {"0.01 mol/L FeCl3 heated and boiled", kOpenBeaker, 20, 0.0002, {{textbook, true, 120, sol}}},
        {"0.1 mol/L FeCl3 heated and boiled", kOpenBeaker, 20, 0.002,
         {{{{"FeCl3(溶解)", 0.002}}, true, 120, deeper}}},
        {"0.005 mol/L Fe2(SO4)3 heated and boiled", kOpenBeaker, 20, 0.0002,
         {{{{"Fe2(SO4)3(溶解)", 0.0001}}, true, 120, sol}, {{}, true, 480, sol}}},
        {"FeCl3 in cold water", kOpenBeaker, 20, 0.0005, {{{{"FeCl3(溶解)", 0.0005}}, false, 120, yellow}}},
        // The colloid made in a test tube: two drops of 1 mol/L iron(III)
        // chloride into 5 ml of boiling water, or half a millilitre, whose
        // own acid holds most of it back, while the little water the tube
        // boils down coagulates some of the colloid it makes.
        {"FeCl3 into a test tube of boiling water", kTube, 5, 0.0001,
         {boil_water, {{{"FeCl3(溶解)", 0.0001}}, true, 120, sol}}},
        {"more FeCl3 into a test tube of boiling water", kTube, 5, 0.0005,
         {boil_water, {{{"FeCl3(溶解)", 0.0005}}, true, 120, Look{Shows::Yellow, {0, 1}, {0, 0.2}, {0.05, 0.6}, {0.4, 0.95}}}}},
        // Iron(III) hydroxide that no colloid coagulated: dilute acid takes
        // it within seconds, hot as cold (hot, acid that also holds back the
        // hydrolysis); hydrogen sulfide water and hypochlorous acid do not.
        {"Fe(OH)3 in 0.01 mol/L excess HCl", kOpenBeaker, 20, 0.0002,
         {{{{"Fe(OH)3(固体)", 0.0002}, {"HCl(溶解)", 0.0008}}, false, 3, yellow}}},
        {"Fe(OH)3 in boiling 0.1 mol/L excess HCl", kOpenBeaker, 20, 0.0002,
         {boil_water, {{{"Fe(OH)3(固体)", 0.0002}, {"HCl(溶解)", 0.0026}}, true, 3, yellow}}},
        {"Fe(OH)3 in H2S water", kStopperedBeaker, 20, 0.001,
         {{{{"Fe(OH)3(固体)", 0.001}, {"H2S(溶解)", 0.002}}, false, 120,
           Look{Shows::Colourless, clear, {0.999, 1}, {0, 0}, {0, 0.001}}}}},
        {"Fe(OH)3 in hypochlorous acid", kStopperedBeaker, 20, 0.001,
         {{{{"Fe(OH)3(固体)", 0.001}, {"HClO(溶解)", 0.002}}, false, 120,
           Look{Shows::Colourless, clear, {0.999, 1}, {0, 0}, {0, 0.001}}}}},
    };
    for (const Row& row : rows)
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(row.what) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | kHeat, row.water_ml, {});
            const int lamp = lab.exp.myrq_count() - 1;
            lab.exp.myrq[b].capped = row.vessel == kStopperedBeaker ? 1 : 0;
            if (row.vessel == kTube)
                MakeTestTube(b);
            const RONGQI& o = lab.exp.myrq[b];
            auto mol = [&](std::initializer_list<const char*> names) {
                double sum = 0;
                for (const char* n : names)
                    sum += Mol(o, n);
                return sum;
            };
            double last_solid = 0;
            bool running = false;
            for (size_t p = 0; p < row.phases.size(); ++p) {
                const Phase& phase = row.phases[p];
                SCOPED_TRACE("phase " + std::to_string(p + 1));
                lab.exp.myrq[lamp].x = phase.lamp ? 100 : 400;
                for (const auto& [name, n] : phase.add)
                    Add(b, name, n);
                if (running) {
                    Step(phase.seconds);
                } else {
                    RunFor(phase.seconds);
                    running = true;
                }
                if (!phase.look)
                    continue;
                const Look& look = *phase.look;
                const double solid = mol({"Fe(OH)3沉淀(固体)", "Fe(OH)3(固体)"});
                const double colloid = Mol(o, "Fe(OH)3胶体(溶解)");
                if (row.iron > 0) {
                    const double dissolved = row.iron - solid - colloid;
                    EXPECT_GE(solid, look.solid.lo * row.iron) << "solid";
                    EXPECT_LE(solid, look.solid.hi * row.iron + 1e-9) << "solid";
                    EXPECT_GE(colloid, look.colloid.lo * row.iron) << "colloid";
                    EXPECT_LE(colloid, look.colloid.hi * row.iron + 1e-9) << "colloid";
                    EXPECT_GE(dissolved, look.dissolved.lo * row.iron - 1e-9) << "dissolved";
                    EXPECT_LE(dissolved, look.dissolved.hi * row.iron + 1e-9) << "dissolved";
                }
                if (look.keeps) {
                    EXPECT_GE(solid, last_solid - 1e-9) << "the solid stays";
                }
                last_solid = solid;
                EXPECT_GE(mol({"HCl(溶解)", "H+(离子)"}), look.acid) << "the acid";
                const double chloride =
                    mol({"HCl(溶解)", "HCl(气体)", "Cl-(离子)"}) + 3 * Mol(o, "FeCl3(溶解)");
                EXPECT_GE(chloride, look.chloride) << "the chloride";
                const TColor liquid = calc_liquid_color(lab, b, 1);
                EXPECT_EQ(std::string(ShowsName(LiquidShows(liquid, lab.water_color))), ShowsName(look.liquid))
                    << color_r(liquid) << "," << color_g(liquid) << "," << color_b(liquid);
                LiquidCloud cloud;
                if (!liquid_cloud(lab, o, o.all_yeti_ml, cloud))
                    cloud.share = 0;
                EXPECT_GE(cloud.share, look.cloud.lo) << "the cloud";
                EXPECT_LE(cloud.share, look.cloud.hi) << "the cloud";
                if (cloud.share > clear.hi) {
                    EXPECT_EQ(cloud.color, red_brown);
                }
            }
            EXPECT_TRUE(sink.texts().empty());
        }
}

// Nothing dissolved stands in a vessel without water: what the water held
// crystallises as its solid, leaves as its gas, or (the iron(III)
// hydroxide colloid, which has neither) dries to the solid the library
// makes of it, the coagulated precipitate. The test-tube sol boiled dry,
// and iron(III) chloride solution boiled dry and heated on to 800 °C, with
// ions as without.
TEST_F(SchoolCourse, AVesselWithoutWaterHoldsNothingDissolved)
{
    struct Row {
        const char* what;
        bool tube;
        double water_ml;
        double iron; // mol of FeCl3
        double seconds;
    } const rows[] = {
        {"the test-tube sol boiled dry", true, 5, 0.0001, 400},
        {"0.05 mol/L FeCl3 boiled dry and heated on", false, 20, 0.001, 1500},
    };
    for (const Row& row : rows)
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(row.what) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | kHeat | kOpen, row.water_ml, {{"FeCl3(溶解)", row.iron}});
            if (row.tube)
                MakeTestTube(b);
            lab_begin_run(lab, {});
            const RONGQI& o = lab.exp.myrq[b];
            double t = 0;
            while (Mol(o, "H2O(液体)") > 0 && t < row.seconds) {
                Step(10);
                t += 10;
            }
            ASSERT_EQ(Mol(o, "H2O(液体)"), 0) << "boiled dry";
            Step(60);
            for (int k = 0; k < o.yp_count; ++k) {
                const std::string& name = o.yp_name[static_cast<size_t>(k)];
                const YpPhase ph = yp_phase(name);
                if (ph == YpPhase::Dissolved || ph == YpPhase::Ion) {
                    EXPECT_EQ(o.yp_mol[static_cast<size_t>(k)], 0) << name;
                }
            }
            const double solid_iron = Mol(o, "Fe(OH)3沉淀(固体)") + Mol(o, "Fe(OH)3(固体)") +
                                      2 * Mol(o, "Fe2O3(固体)") + Mol(o, "FeCl3(固体)");
            EXPECT_NEAR(solid_iron, row.iron, 1e-9) << "all the iron as solids";
            EXPECT_GT(o.wendu, 100) << "a dry vessel heats on";
            EXPECT_TRUE(sink.texts().empty());
        }
}

// Without water nothing stays dissolved, for every dissolved reagent of
// the library, with ions as without: boiled dry (1 ml of a 0.1 mol/L
// solution in the open beaker) and heated on to 800 °C, each has become
// its solid, decomposed or left as a gas, as the library's own equations
// say, and no liquid water is left: a vessel that hot holds none. So with
// strong solutions whose last water only moistens their crystals (1 mol/L
// sodium sulfate or potassium nitrate, 20 ml), from the moment the dish
// reaches 800 °C. Each leaves the same solids in both modes: iron(III)
// and aluminium acetate hydrolyse as they dry, as the chloride and the
// nitrate do, and end as the oxide, ammonium acetate leaves nothing; so
// with an acid beside a salt: sodium chloride boiled dry with dilute
// sulfuric acid leaves sodium sulfate, hydrogen chloride and the acid's
// fumes leaving; the acetates of iron(III) beside hydrochloric or nitric
// acid, iron(III) salts beside acetic acid and ammonium acetate beside
// hydrochloric acid end alike.
// A long table whose rows run in kShards shards, which ctest runs side by
// side: shard GetParam() takes every kShards-th row from its own.
template <size_t Shards>
class ShardedCourse : public NewVessel, public ::testing::TestWithParam<size_t> {
public:
    static constexpr size_t kShards = Shards;
};
using SchoolCourseBoiledDry = ShardedCourse<6>;

TEST_P(SchoolCourseBoiledDry, EveryDissolvedReagentBoiledDryLeavesNothingDissolvedAndNoWater)
{
    struct Row {
        std::string what;
        double water_ml;
        std::vector<std::pair<std::string, double>> put;
    };
    std::vector<Row> rows;
    for (const YAOPIN& y : lab.lib.allyp)
        if (yp_phase(y.name) == YpPhase::Dissolved)
            rows.push_back({y.name, 1, {{y.name, 0.0001}}});
    ASSERT_GT(rows.size(), 100u);
    rows.push_back({"1 mol/L Na2SO4", 20, {{"Na2SO4(溶解)", 0.02}}});
    rows.push_back({"1 mol/L KNO3", 20, {{"KNO3(溶解)", 0.02}}});
    rows.push_back({"0.1 mol/L NaCl and H2SO4", 20, {{"NaCl(溶解)", 0.002}, {"H2SO4(溶解)", 0.002}}});
    rows.push_back({"(CH3COO)3Fe and HCl", 1, {{"(CH3COO)3Fe(溶解)", 0.0001}, {"HCl(溶解)", 0.0001}}});
    rows.push_back({"(CH3COO)3Fe and HNO3", 1, {{"(CH3COO)3Fe(溶解)", 0.0001}, {"HNO3(溶解)", 0.0001}}});
    rows.push_back({"FeCl3 and CH3COOH", 1, {{"FeCl3(溶解)", 0.0001}, {"CH3COOH(溶解)", 0.0001}}});
    rows.push_back({"Fe2(SO4)3 and CH3COOH", 1, {{"Fe2(SO4)3(溶解)", 0.0001}, {"CH3COOH(溶解)", 0.0001}}});
    rows.push_back({"CH3COONH4 and HCl", 1, {{"CH3COONH4(溶解)", 0.0001}, {"HCl(溶解)", 0.0001}}});
    for (size_t r = GetParam(); r < rows.size(); r += kShards) {
        const Row& row = rows[r];
        std::map<std::string, double> solids[2];
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(row.what + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | kHeat | kOpen, row.water_ml, {});
            for (const auto& [name, mol] : row.put)
                lab.exp.myrq[b].yp_mol[static_cast<size_t>(append_rq_yp(lab.exp.myrq[b], name))] = mol;
            const RONGQI& o = lab.exp.myrq[b];
            lab_begin_run(lab, {});
            auto nothing_dissolved = [&](const char* when) {
                SCOPED_TRACE(when);
                for (int k = 0; k < o.yp_count; ++k) {
                    const std::string& name = o.yp_name[static_cast<size_t>(k)];
                    const YpPhase ph = yp_phase(name);
                    if (ph == YpPhase::Dissolved || ph == YpPhase::Ion || name == "H2O(液体)") {
                        EXPECT_EQ(o.yp_mol[static_cast<size_t>(k)], 0) << name;
                    }
                }
            };
            double t = 0;
            while (o.wendu < kMaxDryTemperature && t < 3000) {
                lab_step(lab, 0.1, {});
                t += 0.1;
            }
            ASSERT_EQ(o.wendu, kMaxDryTemperature);
            nothing_dissolved("as it reaches 800 °C");
            Step(60);
            nothing_dissolved("and a minute on");
            for (int k = 0; k < o.yp_count; ++k)
                if (yp_phase(o.yp_name[static_cast<size_t>(k)]) == YpPhase::Solid)
                    solids[options == kIonic ? 1 : 0][o.yp_name[static_cast<size_t>(k)]] +=
                        o.yp_mol[static_cast<size_t>(k)];
            EXPECT_TRUE(sink.texts().empty());
        }
        if (row.what == "0.1 mol/L NaCl and H2SO4") {
            EXPECT_NEAR(solids[0]["Na2SO4(固体)"], 0.001, 1e-9);
        }
        if (row.what == "(CH3COO)3Fe(溶解)" || row.what == "(CH3COO)3Al(溶解)") {
            EXPECT_NEAR(2 * (solids[0]["Fe2O3(固体)"] + solids[0]["Al2O3(固体)"]), 0.0001, 1e-6) << "the oxide";
        }
        if (row.what == "CH3COONH4(溶解)") {
            for (const auto& [name, mol] : solids[0])
                EXPECT_LT(mol, 1e-9) << name << ": nothing left";
        }
        SCOPED_TRACE(row.what);
        double put = 0;
        for (const auto& [name, mol] : row.put)
            put += mol;
        for (const auto& [plain, ionic] : {std::pair{0, 1}, std::pair{1, 0}})
            for (const auto& [name, mol] : solids[plain])
                EXPECT_NEAR(solids[ionic][name], mol, 0.01 * put) << name << ": the same with ions as without";
    }
}
INSTANTIATE_TEST_SUITE_P(Shards, SchoolCourseBoiledDry, ::testing::Range<size_t>(0, SchoolCourseBoiledDry::kShards));

// A substance becomes its gas at its own boiling point, by the library's
// equation at the temperature it names, and a liquid without water is
// still a liquid. Cold, with ions as without, none of these gives its gas:
// concentrated sulfuric acid with ethanol and glacial acetic acid (the
// ester's preparation), open or stoppered; sulfuric acid or hydrogen
// peroxide alone in a dry test tube; bromine in ethanol. Heated alone in a
// test tube, concentrated sulfuric acid and glacial acetic acid warm past
// 100 °C, give no gas below their boiling points (338 °C, 118 °C) and are
// never hotter than them while any of the liquid is left.
TEST_F(SchoolCourse, NothingLiquidOrDissolvedBecomesItsGasBelowItsBoilingPoint)
{
    struct Row {
        const char* what;
        bool open, heated;
        std::vector<std::pair<const char*, double>> put;
        const char* formula; // what stays a liquid or dissolved
        double mol;
        double boils; // its boiling point, for the heated rows
    } const rows[] = {
        {"the ester's mixture", true, false,
         {{"H2SO4(液体)", 0.001}, {"C2H5OH(液体)", 0.01}, {"CH3COOH(液体)", 0.01}}, "H2SO4", 0.001, 0},
        {"concentrated sulfuric acid and ethanol, stoppered", false, false,
         {{"H2SO4(液体)", 0.005}, {"C2H5OH(液体)", 0.02}}, "H2SO4", 0.005, 0},
        {"sulfuric acid alone", true, false, {{"H2SO4(溶解)", 0.001}}, "H2SO4", 0.001, 0},
        {"hydrogen peroxide alone", true, false, {{"H2O2(溶解)", 0.001}}, "H2O2", 0.001, 0},
        {"bromine in ethanol", true, false, {{"Br2(溶解)", 0.0005}, {"C2H5OH(液体)", 0.02}}, "Br2", 0.0005, 0},
        {"concentrated sulfuric acid heated", true, true, {{"H2SO4(液体)", 0.001}}, "H2SO4", 0.001, 338},
        {"glacial acetic acid heated", true, true, {{"CH3COOH(液体)", 0.005}}, "CH3COOH", 0.005, 118},
    };
    for (const Row& row : rows)
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(row.what) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | (row.open ? kOpen : 0) | (row.heated ? kHeat : 0), 0, row.put);
            MakeTestTube(b);
            const RONGQI& o = lab.exp.myrq[b];
            const std::string gas = std::string(row.formula) + "(气体)";
            // The substance as a liquid or dissolved, and as the ions it
            // gives.
            auto kept = [&] {
                double n = Mol(o, std::string(row.formula) + "(液体)") + Mol(o, std::string(row.formula) + "(溶解)");
                if (std::string(row.formula) == "H2SO4")
                    n += Mol(o, "SO42-(离子)");
                return n;
            };
            lab_begin_run(lab, {});
            bool boiled = false;
            for (int s = 0; s < (row.heated ? 1200 : 300); ++s) {
                const double before = o.wendu;
                lab_step(lab, 0.1, {});
                if (!row.heated || o.wendu < row.boils - 1e-9) {
                    ASSERT_EQ(Mol(o, gas), 0) << "at " << o.wendu << " °C";
                    ASSERT_NEAR(kept(), row.mol, 1e-9) << "at " << o.wendu << " °C";
                }
                if (row.heated && kept() > 1e-9) {
                    ASSERT_LE(o.wendu, row.boils) << "a liquid no hotter than its boiling point";
                }
                boiled = boiled || (before > 100 && Mol(o, gas) > 0);
            }
            if (row.heated) {
                EXPECT_TRUE(boiled) << "warmed past 100 °C and boiled";
                EXPECT_LT(kept(), 1e-9) << "boiled off";
            }
            EXPECT_TRUE(sink.texts().empty());
        }
}

// Where the library gives a solid a solubility, it dissolves as that says,
// and so does what a dish boiled dry leaves: each solid record that a
// dried solution leaves, put into 20 ml of water at a quarter of what the
// water holds of it, dissolves within ten seconds, with ions as without;
// and manganese(II) sulfate solution boiled dry, then given water again,
// dissolves again.
TEST_F(SchoolCourse, WhatADishBoiledDryLeavesDissolvesAgainAsItsSolubilitySays)
{
    const char* const solids[] = {"MnSO4(固体)", "K2S(固体)", "CaS(固体)", "BaS(固体)", "(CH3COO)2Cu(固体)",
                                  "(CH3COO)2Ba(固体)", "(CH3COO)3Al(固体)", "(CH3COO)3Fe(固体)", "Ca(AlO2)2(固体)",
                                  "Ba(AlO2)2(固体)", "Fe(SCN)3(固体)", "品红(固体)", "淀粉(固体)", "褪色品红(固体)",
                                  "褪色石蕊(固体)", "褪色甲基橙(固体)", "褪色酚酞(固体)"};
    for (const char* name : solids)
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(name) + (options == kIonic ? ", ionic" : ""));
            const YAOPIN& y = lab.lib.allyp[find_yp(lab.lib, name)];
            ASSERT_GT(y.solubility, 0) << "a solubility of its own";
            clear_lab(lab);
            const double mol = 0.25 * 0.01 * 20 * y.solubility / y.mol_mass;
            const int b = Fill(options, 20, {{name, mol}});
            RunFor(10);
            EXPECT_LT(Mol(lab.exp.myrq[b], name), 1e-3 * mol) << "dissolved";
        }
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "MnSO4 boiled dry, ionic" : "MnSO4 boiled dry");
        clear_lab(lab);
        const int b = Fill(options | kHeat | kOpen, 5, {{"MnSO4(溶解)", 0.001}});
        const RONGQI& o = lab.exp.myrq[b];
        lab_begin_run(lab, {});
        for (int s = 0; s < 3000 && o.all_yeti_ml > 0.001; ++s)
            lab_step(lab, 0.1, {});
        ASSERT_NEAR(Mol(o, "MnSO4(固体)"), 0.001, 1e-9) << "boiled dry";
        // The lamp capped and the dish cooled, water is poured in.
        lab.exp.myrq[b + 1].capped = 1;
        lab.exp.myrq[b].wendu = kRoomTemperature;
        Add(b, "H2O(液体)", 5 / kWaterMolarMass);
        Step(10);
        EXPECT_LT(Mol(o, "MnSO4(固体)"), 1e-9) << "dissolved again";
        EXPECT_TRUE(sink.texts().empty());
    }
}

// Without water, solids and gases still react as the library's equations
// say: ammonium hydrogen carbonate and sodium hydroxide heated in a
// stoppered test tube lying over the lamp give sodium carbonate, the
// carbon dioxide of the bicarbonate's own decomposition taken up by the
// hot alkali, with ions as without. And every solid decomposes at its own
// temperature, however many equations the vessel has listed: ammonium
// chloride crystallised beside sodium hypochlorite and carbon dioxide and
// heated on gives off ammonia and hydrogen chloride.
TEST_F(SchoolCourse, WithoutWaterSolidsAndGasesStillReactAndEachSolidDecomposes)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options | kHeat, 0, {{"NH4HCO3(固体)", 0.002}, {"NaOH(固体)", 0.004}});
        RONGQI& tube = lab.exp.myrq[b];
        tube.kind = RQ_SG;
        tube.variant = 97; // lying, its hot spot 15 to the left of its centre
        tube.capacity = 20;
        tube.pic_w = 100;
        tube.pic_h = 20;
        RONGQI& lamp = lab.exp.myrq[b + 1];
        lamp.x = 85;
        lamp.y = 280;
        RunFor(300);
        const RONGQI& o = lab.exp.myrq[b];
        EXPECT_EQ(o.heated, 1);
        EXPECT_NEAR(o.wendu, kMaxDryTemperature, 1e-9);
        EXPECT_NEAR(Mol(o, "Na2CO3(固体)"), 0.002, 1e-9);
        EXPECT_LT(Mol(o, "NaOH(固体)") + Mol(o, "NaHCO3(固体)") + Mol(o, "CO2(气体)"), 1e-9);
        EXPECT_NEAR(Mol(o, "NH3(气体)"), 0.002, 1e-9);
    }
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "NH4Cl, ionic" : "NH4Cl");
        clear_lab(lab);
        const int b = Fill(options | kHeat | kOpen, 2,
                           {{"NH4Cl(溶解)", 0.002}, {"NaClO(溶解)", 0.001}, {"CO2(溶解)", 0.001}});
        const RONGQI& o = lab.exp.myrq[b];
        lab_begin_run(lab, {});
        double t = 0;
        while (o.wendu < kMaxDryTemperature && t < 600) {
            lab_step(lab, 0.1, {});
            t += 0.1;
        }
        Step(60);
        EXPECT_LT(Mol(o, "NH4Cl(固体)"), 1e-9) << "decomposed";
        EXPECT_LT(Mol(o, "NaHCO3(固体)"), 1e-9) << "decomposed";
        EXPECT_TRUE(sink.texts().empty());
    }
}

// Salts dried out of a mixture keep their partners where the ions would
// otherwise make no salt of the library: sodium hydrogen sulfide and
// ammonium chloride, barium chloride and potassium triiodide, copper(II)
// sulfate and potassium triiodide boiled dry in an open dish and heated
// on; where the library holds the salts the ions exchange into, they make
// them (iron(II) chloride and potassium acetate give iron(II) acetate
// beside potassium chloride, sodium nitrate and potassium iodide the least
// soluble potassium nitrate and sodium iodide, potassium iodide and
// magnesium sulfate the least soluble potassium sulfate and magnesium
// iodide, zinc and manganese(II) sulfate with a sulfite
// the sparingly soluble zinc and manganese(II) sulfites, manganese(II)
// chloride and potassium iodide manganese(II) iodide beside potassium
// chloride). Ions that react in water leave what they make: manganese(II)
// hydroxide and carbonate, heated, manganese(II) oxide; magnesium and
// iron(II) ions with aluminate ions both hydroxides, the aluminium
// hydroxide heated to aluminium oxide; copper(II) ions reduced by excess
// sulfite copper(I) oxide. With the ionic option off no ion
// appears at any step; above 150 °C the dish holds nothing dissolved and
// no ion, with it on as off; and each salt that stays dry is the one it
// came as, or the one made, with ions as without.
using SchoolCourseMixturesDry = ShardedCourse<3>;

TEST_P(SchoolCourseMixturesDry, MixturesBoiledDryKeepTheirSaltsWhereTheIonsWouldMakeNone)
{
    struct Row {
        std::vector<std::pair<const char*, double>> put;
        std::vector<const char*> stay; // solids, at the amounts put
        std::vector<std::pair<const char*, double>> made = {}; // solids, mol
    } const rows[] = {
        {{{"FeCl2(溶解)", 0.0002}, {"CH3COOK(溶解)", 0.0002}},
         {},
         {{"(CH3COO)2Fe(固体)", 0.0001}, {"KCl(固体)", 0.0002}, {"FeCl2(固体)", 0.0001}}},
        {{{"NaHS(溶解)", 0.0002}, {"NH4Cl(溶解)", 0.0002}}, {"NaHS(固体)"}},
        {{{"NaNO3(溶解)", 0.0002}, {"KI(溶解)", 0.0002}}, {}, {{"KNO3(固体)", 0.0002}, {"NaI(固体)", 0.0002}}},
        {{{"KI(溶解)", 0.0003}, {"MgSO4(溶解)", 0.00016}},
         {},
         {{"K2SO4(固体)", 0.00015}, {"MgI2(固体)", 0.00015}, {"MgSO4(固体)", 0.00001}}},
        {{{"BaCl2(溶解)", 0.0001}, {"KI3(溶解)", 0.00023}}, {"BaCl2(固体)"}},
        {{{"MnSO4(溶解)", 0.0002}, {"Na2SO3(溶解)", 0.0002}}, {}, {{"MnSO3(固体)", 0.0002}, {"Na2SO4(固体)", 0.0002}}},
        {{{"MnCl2(溶解)", 0.0002}, {"KI(溶解)", 0.0004}}, {}, {{"MnI2(固体)", 0.0002}, {"KCl(固体)", 0.0004}}},
        {{{"MnSO4(溶解)", 0.0001}, {"Ba(OH)2(溶解)", 0.0001}}, {}, {{"MnO(固体)", 0.0001}, {"BaSO4(固体)", 0.0001}}},
        {{{"MnCl2(溶解)", 0.0002}, {"Na2CO3(溶解)", 0.0002}}, {}, {{"MnO(固体)", 0.0002}, {"NaCl(固体)", 0.0004}}},
        {{{"CuSO4(溶解)", 0.0002}, {"Na2SO3(溶解)", 0.0005}}, {}, {{"Cu2O(固体)", 0.0001}, {"Na2SO4(固体)", 0.0003}}},
        {{{"MgSO4(溶解)", 0.0001}, {"NaAlO2(溶解)", 0.0002}},
         {},
         {{"Mg(OH)2(固体)", 0.0001}, {"Al2O3(固体)", 0.0001}, {"Na2SO4(固体)", 0.0001}}},
        {{{"FeSO4(溶解)", 0.0001}, {"NaAlO2(溶解)", 0.0002}},
         {},
         {{"Fe(OH)2(固体)", 0.0001}, {"Al2O3(固体)", 0.0001}, {"Na2SO4(固体)", 0.0001}}},
        {{{"ZnSO4(溶解)", 0.0002}, {"K2SO3(溶解)", 0.0002}}, {}, {{"ZnSO3(固体)", 0.0002}, {"K2SO4(固体)", 0.0002}}},
        {{{"CuSO4(溶解)", 0.0002}, {"KI3(溶解)", 0.0002}}, {"CuSO4(固体)"}},
    };
    for (size_t r = GetParam(); r < std::size(rows); r += kShards)
        for (const int options : {kPlain, kIonic}) {
            const Row& row = rows[r];
            std::string what = row.put[0].first + std::string(" and ") + row.put[1].first;
            SCOPED_TRACE(what + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | kHeat | kOpen, 2, row.put);
            const RONGQI& o = lab.exp.myrq[b];
            lab_begin_run(lab, {});
            double t = 0;
            while ((o.wendu < kMaxDryTemperature || t < 400) && t < 600) {
                lab_step(lab, 0.1, {});
                t += 0.1;
                for (int k = 0; k < o.yp_count; ++k) {
                    const std::string& name = o.yp_name[static_cast<size_t>(k)];
                    const YpPhase ph = yp_phase(name);
                    const double mol = o.yp_mol[static_cast<size_t>(k)];
                    if (options == kPlain && ph == YpPhase::Ion) {
                        ASSERT_EQ(mol, 0) << name << " at " << t << " s";
                    }
                    if (o.wendu > 150 && (ph == YpPhase::Ion || ph == YpPhase::Dissolved)) {
                        ASSERT_EQ(mol, 0) << name << " at " << o.wendu << " °C";
                    }
                }
            }
            ASSERT_EQ(o.wendu, kMaxDryTemperature);
            for (const char* solid : row.stay) {
                const char* formula_of = solid;
                double put = 0;
                for (const auto& [name, mol] : row.put)
                    if (get_yp_formula(name) == get_yp_formula(formula_of))
                        put = mol;
                EXPECT_NEAR(Mol(o, solid), put, 1e-9) << solid;
            }
            for (const auto& [solid, mol] : row.made)
                EXPECT_NEAR(Mol(o, solid), mol, 1e-9) << solid;
            EXPECT_TRUE(sink.texts().empty());
        }
}
INSTANTIATE_TEST_SUITE_P(Shards, SchoolCourseMixturesDry, ::testing::Range<size_t>(0, SchoolCourseMixturesDry::kShards));

// Ions left without water that make no salt of the library decompose as
// that salt would: ammonium and hydrogen sulfide or sulfide ions give
// ammonia and hydrogen sulfide, aluminium ions with hydrogen sulfite or
// sulfite ions hydrolyse together to aluminium hydroxide (heated on, the
// oxide) and sulfur dioxide, copper(II) and sulfite ions give copper(II)
// oxide and sulfur dioxide, zinc and carbonate ions zinc oxide and carbon
// dioxide, silver and aluminate ions silver oxide and aluminium oxide,
// copper(II) and iodide ions copper(I) iodide and iodine, hydrogen and
// iodide ions hydrogen and iodine. Ions put in a stoppered dry beaker and
// heated to 800 °C: above 150 °C none is left.
TEST_F(SchoolCourse, DryIonsThatMakeNoSaltOfTheLibraryDecomposeAsThatSaltWould)
{
    struct Row {
        std::vector<std::pair<const char*, double>> put;
        std::vector<std::pair<const char*, double>> made; // mol
    } const rows[] = {
        {{{"NH4+(离子)", 0.0002}, {"HS-(离子)", 0.0002}}, {{"NH3(气体)", 0.0002}, {"H2S(气体)", 0.0002}}},
        {{{"NH4+(离子)", 0.0004}, {"S2-(离子)", 0.0002}}, {{"NH3(气体)", 0.0004}, {"H2S(气体)", 0.0002}}},
        {{{"Al3+(离子)", 0.0001}, {"HSO3-(离子)", 0.0003}}, {{"Al2O3(固体)", 0.00005}, {"SO2(气体)", 0.0003}}},
        {{{"Al3+(离子)", 0.0002}, {"SO32-(离子)", 0.0003}}, {{"Al2O3(固体)", 0.0001}, {"SO2(气体)", 0.0003}}},
        {{{"Cu2+(离子)", 0.0002}, {"SO32-(离子)", 0.0002}}, {{"CuO(固体)", 0.0002}, {"SO2(气体)", 0.0002}}},
        {{{"Ag+(离子)", 0.0004}, {"SO32-(离子)", 0.0002}}, {{"Ag2O(固体)", 0.0002}, {"SO2(气体)", 0.0002}}},
        {{{"Zn2+(离子)", 0.0002}, {"CO32-(离子)", 0.0002}}, {{"ZnO(固体)", 0.0002}, {"CO2(气体)", 0.0002}}},
        {{{"Ag+(离子)", 0.0002}, {"AlO2-(离子)", 0.0002}}, {{"Ag2O(固体)", 0.0001}, {"Al2O3(固体)", 0.0001}}},
        {{{"Cu2+(离子)", 0.0002}, {"I-(离子)", 0.0004}}, {{"CuI(固体)", 0.0002}, {"I2(固体)", 0.0001}}},
        {{{"H+(离子)", 0.0002}, {"I-(离子)", 0.0002}}, {{"H2(气体)", 0.0001}, {"I2(固体)", 0.0001}}},
        // Two ions whose salt is known only dry make it as the water goes.
        {{{"Fe2+(离子)", 0.0002}, {"S2-(离子)", 0.0002}}, {{"FeS(固体)", 0.0002}}},
        {{{"Mg2+(离子)", 0.0002}, {"S2-(离子)", 0.0002}}, {{"MgS(固体)", 0.0002}}},
        {{{"Al3+(离子)", 0.0002}, {"S2-(离子)", 0.0003}}, {{"Al2S3(固体)", 0.0001}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.put[0].first + std::string(" and ") + row.put[1].first);
        clear_lab(lab);
        const int b = Fill(kIonic | kHeat, 0, row.put);
        const RONGQI& o = lab.exp.myrq[b];
        lab_begin_run(lab, {});
        for (int s = 0; s < 3000 && o.wendu < kMaxDryTemperature; ++s) {
            lab_step(lab, 0.1, {});
            for (int k = 0; k < o.yp_count; ++k)
                if (o.wendu > 150 && yp_phase(o.yp_name[static_cast<size_t>(k)]) == YpPhase::Ion) {
                    ASSERT_EQ(o.yp_mol[static_cast<size_t>(k)], 0) << o.yp_name[static_cast<size_t>(k)];
                }
        }
        ASSERT_EQ(o.wendu, kMaxDryTemperature);
        Step(60);
        for (const auto& [name, mol] : row.made)
            EXPECT_NEAR(Mol(o, name), mol, 1e-9) << name;
        EXPECT_TRUE(sink.texts().empty());
    }
}

// A dissolved gas leaves by its own solubility after the reactions it
// takes part in have had their turn: bromine dropped into potassium
// triiodide solution oxidises it, however concentrated the solution (one
// that leaves no water for a gas, 0.06 mol in 16 ml, and one that leaves it
// all, 0.01 mol), with ions as without; none of it leaves as its gas.
TEST_F(SchoolCourse, AGasLeavesAfterTheReactionsItTakesPartIn)
{
    for (const double ki3 : {0.01, 0.06})
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::to_string(ki3) + " mol KI3" + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options, 16, {{"KI3(溶解)", ki3}, {"Br2(溶解)", 0.0001}});
            RunFor(5);
            const RONGQI& o = lab.exp.myrq[b];
            EXPECT_EQ(Mol(o, "Br2(气体)"), 0);
            EXPECT_NEAR(Mol(o, "KBr(溶解)") + Mol(o, "Br-(离子)"), 0.0002, 1e-9);
        }
}

// Concentrated nitric acid heated in an open test tube decomposes,
// 4HNO3 =△= 4NO2↑ + O2↑ + 2H2O. Its steam takes the acid at about its own
// concentration (it stands at its azeotrope) and the acid thinned by its
// decomposition gets stronger again as it boils, so the brown gas shows for
// as long as the acid boils, and the dry tube does not end holding
// colourless nitrogen monoxide only. With ions as without.
TEST_F(SchoolCourse, ConcentratedNitricAcidHeatedInAnOpenTubeGivesBrownGasForAsLongAsItBoils)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        // 5 ml of the library's concentrated acid (68 %, 1.41 g/ml).
        const int b = Fill(options | kHeat | kOpen, 0, {{"HNO3(液体)", 5 * 1.41 / 93.04}});
        MakeTestTube(b);
        const RONGQI& o = lab.exp.myrq[b];
        lab_begin_run(lab, {});
        int boiling = 0, colourless = 0;
        for (int s = 0; s < 600 && o.wendu < kMaxDryTemperature; ++s) {
            Step(1);
            if (o.wendu >= kMaxLiquidTemperature && o.all_yeti_ml > 0.001) {
                ++boiling;
                colourless += Mol(o, "NO2(气体)") < 2e-5; // less than half a millilitre of the brown gas
            }
        }
        EXPECT_GT(boiling, 60) << "it boils for minutes";
        EXPECT_EQ(colourless, 0) << "seconds of boiling without the brown gas, of " << boiling;
        EXPECT_EQ(o.all_yeti_ml, 0) << "boiled dry";
        EXPECT_GT(Mol(o, "NO2(气体)"), 0) << "not nitrogen monoxide only";
        EXPECT_TRUE(sink.texts().empty());
    }
}

// A volatile acid or a dissolved gas and the steam, as a class boils them:
// alone, beside neutral salts, beside a strong acid, dilute and
// concentrated, open and stoppered, boiled briefly, down or dry; with ions
// as without, alike.
// - A dissolved gas (hydrogen sulfide) leaves boiling water beside any
//   neutral salt as it leaves it alone: only a strong acid's hydrogen ions
//   hold anions back. In the preparation, iron(II) sulfide and dilute
//   sulfuric acid let it go as hydrochloric acid does. Chlorine leaves
//   boiling chlorine water as hydrogen sulfide does; stoppered, both stay.
// - A dilute acid below its azeotrope gets more concentrated as it boils:
//   the steam is mostly water (1 mol/L nitric or hydrochloric acid boiled
//   down to half its volume reads about 2 mol/L). Sodium chloride beside
//   nitric or sulfuric acid keeps its chloride as it boils.
// - Whatever the steam takes and whatever is left is the same with ions as
//   without: the same ions boiled dry end alike whichever salt and acid
//   they came as (hydrochloric acid, the more volatile, leaves, sodium
//   nitrate stays), and iron(III) nitrate boiled down holds the same sol.
TEST_F(SchoolCourse, TheSteamTakesVolatileAcidsAndDissolvedGasesAlikeWithIonsAndWithout)
{
    enum Vessel { kOpenBeaker, kStopperedBeaker, kOpenTube };
    enum Until { kSeconds, kHalfTheWater, kTwoMlOfWater, kDry };
    struct Share {
        std::vector<std::string> names; // summed
        double of;                      // mol they are a share of; 0: mol/L of the water they read
        double lo, hi;
    };
    struct Row {
        const char* what;
        Vessel vessel;
        double water_ml;
        std::vector<std::pair<const char*, double>> put;
        double start_c;
        Until until;
        double seconds; // of kSeconds; what runs on after kDry
        std::vector<Share> shares;
    };
    const std::vector<std::string> h2s = {"H2S(溶解)", "HS-(离子)"};
    const std::vector<std::string> chloride = {"NaCl(溶解)", "NaCl(固体)", "HCl(溶解)", "Cl-(离子)", "FeCl3(溶解)",
                                               "CuCl2(溶解)"};
    const std::vector<std::string> nitric = {"HNO3(溶解)", "H+(离子)"};
    const std::vector<std::string> hydrochloric = {"HCl(溶解)", "H+(离子)"};
    const Share most_h2s_gone = {h2s, 0.001, 0.1, 0.35};
    // Chlorine's atoms in the water and its gas.
    const std::vector<std::string> chlorine = {"Cl2(溶解)", "Cl2(溶解)", "Cl2(气体)", "Cl2(气体)", "HCl(溶解)",
                                              "HClO(溶解)", "Cl-(离子)", "ClO-(离子)"};
    // FeCl3 counts its chloride three times, CuCl2 twice: see below.
    const Row rows[] = {
        {"H2S water boiled 10 minutes", kOpenBeaker, 20, {{"H2S(溶解)", 0.001}}, 100, kSeconds, 600, {most_h2s_gone}},
        {"the same beside NaCl", kOpenBeaker, 20, {{"H2S(溶解)", 0.001}, {"NaCl(溶解)", 0.002}}, 100, kSeconds, 600,
         {most_h2s_gone}},
        {"the same beside Na2SO4", kOpenBeaker, 20, {{"H2S(溶解)", 0.001}, {"Na2SO4(溶解)", 0.002}}, 100, kSeconds, 600,
         {most_h2s_gone}},
        {"the same beside K2SO4", kOpenBeaker, 20, {{"H2S(溶解)", 0.001}, {"K2SO4(溶解)", 0.002}}, 100, kSeconds, 600,
         {most_h2s_gone}},
        {"the same beside MgSO4", kOpenBeaker, 20, {{"H2S(溶解)", 0.001}, {"MgSO4(溶解)", 0.002}}, 100, kSeconds, 600,
         {most_h2s_gone}},
        {"H2S water boiled stoppered", kStopperedBeaker, 20, {{"H2S(溶解)", 0.001}}, 100, kSeconds, 600,
         {{h2s, 0.001, 0.999, 1 + 1e-9}}},
        {"chlorine water boiled 10 minutes", kOpenBeaker, 20, {{"Cl2(溶解)", 0.001}}, 100, kSeconds, 600,
         {{{"Cl2(溶解)"}, 0.001, 0.1, 0.35}}},
        {"chlorine water boiled stoppered", kStopperedBeaker, 20, {{"Cl2(溶解)", 0.001}}, 100, kSeconds, 600,
         {{chlorine, 0.002, 0.999, 1 + 1e-9}}},
        {"FeS and dilute H2SO4 warmed a minute", kOpenBeaker, 10, {{"FeS(固体)", 0.002}, {"H2SO4(溶解)", 0.005}},
         kRoomTemperature, kSeconds, 60, {{h2s, 0.002, 0.3, 0.42}}},
        {"FeS and dilute HCl warmed a minute", kOpenBeaker, 10, {{"FeS(固体)", 0.002}, {"HCl(溶解)", 0.01}},
         kRoomTemperature, kSeconds, 60, {{h2s, 0.002, 0.3, 0.42}}},
        {"1 mol/L HNO3 boiled down to half", kOpenBeaker, 20, {{"HNO3(溶解)", 0.02}}, kRoomTemperature, kHalfTheWater, 0,
         {{nitric, 0, 1.9, 2.05}}},
        {"1 mol/L HCl boiled down to half", kOpenBeaker, 20, {{"HCl(溶解)", 0.02}}, kRoomTemperature, kHalfTheWater, 0,
         {{hydrochloric, 0, 1.85, 2.05}}},
        {"1 mol/L HNO3 boiled 2 minutes in a test tube", kOpenTube, 5, {{"HNO3(溶解)", 0.005}}, kRoomTemperature,
         kSeconds, 120, {{nitric, 0.005, 0.95, 1 + 1e-9}}},
        {"1 mol/L HCl boiled 2 minutes in a test tube", kOpenTube, 5, {{"HCl(溶解)", 0.005}}, kRoomTemperature,
         kSeconds, 120, {{hydrochloric, 0.005, 0.95, 1 + 1e-9}}},
        {"0.002 mol/L HCl boiled 10 minutes", kOpenBeaker, 20, {{"HCl(溶解)", 0.00004}}, kRoomTemperature, kSeconds,
         616, {{chloride, 0.00004, 0.999, 1 + 1e-9}}},
        {"NaCl and HNO3 boiled 10 minutes", kOpenBeaker, 20, {{"NaCl(溶解)", 0.00004}, {"HNO3(溶解)", 0.00004}},
         kRoomTemperature, kSeconds, 616, {{chloride, 0.00004, 0.999, 1 + 1e-9}}},
        {"NaCl and H2SO4 boiled 10 minutes", kOpenBeaker, 20, {{"NaCl(溶解)", 0.00004}, {"H2SO4(溶解)", 0.00004}},
         kRoomTemperature, kSeconds, 616, {{chloride, 0.00004, 1 - 1e-9, 1 + 1e-9}}},
        {"HNO3 beside FeCl3 boiled a minute", kOpenBeaker, 20, {{"FeCl3(溶解)", 0.002}, {"HNO3(溶解)", 0.004}}, 100,
         kSeconds, 60, {{{"HCl(溶解)", "Cl-(离子)", "FeCl3(溶解)", "FeCl3(溶解)", "FeCl3(溶解)"}, 0.006, 0.999, 1 + 1e-9}}},
        {"HNO3 beside CuCl2 boiled a minute", kOpenBeaker, 20, {{"CuCl2(溶解)", 0.002}, {"HNO3(溶解)", 0.004}}, 100,
         kSeconds, 60, {{{"HCl(溶解)", "Cl-(离子)", "CuCl2(溶解)", "CuCl2(溶解)"}, 0.004, 0.999, 1 + 1e-9}}},
        {"0.1 mol/L HCl and NaNO3 boiled dry", kOpenBeaker, 20, {{"HCl(溶解)", 0.002}, {"NaNO3(溶解)", 0.002}},
         kRoomTemperature, kDry, 60, {{{"NaNO3(固体)"}, 0.002, 0.8, 1 + 1e-9}}},
        {"0.1 mol/L NaCl and HNO3 boiled dry", kOpenBeaker, 20, {{"NaCl(溶解)", 0.002}, {"HNO3(溶解)", 0.002}},
         kRoomTemperature, kDry, 60, {{{"NaNO3(固体)"}, 0.002, 0.8, 1 + 1e-9}}},
        {"1 mol/L Fe(NO3)3 boiled down to 2 ml", kOpenBeaker, 10, {{"Fe(NO3)3(溶解)", 0.01}}, kRoomTemperature,
         kTwoMlOfWater, 0,
         {{{"Fe(OH)3胶体(溶解)"}, 0.01, 0.1, 1}, {{"Fe(OH)3沉淀(固体)", "Fe(OH)3(固体)"}, 0.01, 0, 0.05}}},
        {"0.5 mol/L Fe(NO3)3 boiled down to 2 ml", kOpenBeaker, 10, {{"Fe(NO3)3(溶解)", 0.005}}, kRoomTemperature,
         kTwoMlOfWater, 0,
         {{{"Fe(OH)3胶体(溶解)"}, 0.005, 0, 1}, {{"Fe(OH)3沉淀(固体)", "Fe(OH)3(固体)"}, 0.005, 0, 0.05}}},
    };
    for (const Row& row : rows) {
        std::vector<double> seen[2];
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(row.what) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options | kHeat, row.water_ml, row.put, row.start_c);
            lab.exp.myrq[b].capped = row.vessel == kStopperedBeaker ? 1 : 0;
            if (row.vessel == kOpenTube)
                MakeTestTube(b);
            const RONGQI& o = lab.exp.myrq[b];
            lab_begin_run(lab, {});
            const double water = Mol(o, "H2O(液体)");
            double t = 0;
            auto run_while = [&](auto&& going, double limit) {
                while (going() && t < limit) {
                    lab_step(lab, 0.1, {});
                    t += 0.1;
                }
            };
            switch (row.until) {
            case kSeconds:
                Step(row.seconds);
                break;
            case kHalfTheWater:
                run_while([&] { return Mol(o, "H2O(液体)") > 0.5 * water; }, 3000);
                break;
            case kTwoMlOfWater:
                run_while([&] { return Mol(o, "H2O(液体)") * kWaterMolarMass > 2; }, 3000);
                break;
            case kDry:
                run_while([&] { return o.all_yeti_ml > 0.001; }, 3000);
                ASSERT_LE(o.all_yeti_ml, 0.001) << "boiled dry";
                Step(row.seconds);
                break;
            }
            for (const Share& share : row.shares) {
                double sum = 0;
                for (const std::string& name : share.names)
                    sum += Mol(o, name);
                const double value = share.of > 0 ? sum / share.of : sum / (Mol(o, "H2O(液体)") * kWaterMolarMass) * 1000;
                EXPECT_GE(value, share.lo) << share.names[0];
                EXPECT_LE(value, share.hi) << share.names[0];
                seen[options == kIonic ? 1 : 0].push_back(value);
            }
            EXPECT_TRUE(sink.texts().empty());
        }
        for (size_t k = 0; k < seen[0].size() && k < seen[1].size(); ++k)
            EXPECT_NEAR(seen[0][k], seen[1][k], 0.02 * std::max(1.0, std::fabs(seen[0][k])))
                << row.what << ": the same with ions as without";
    }
}

// Acetic acid and sodium sulfide: the sulfide is gone within two seconds,
// so that an indicator never reads the acid beside it; litmus turns red
// with the acid in excess, blue with the sulfide in excess. Sodium
// hypochlorite with carbon dioxide gives hypochlorous acid, with ions as
// without.
TEST_F(SchoolCourse, AWeakAcidLeavesNoSaltOfAWeakerAcidBesideIt)
{
    const TColor red = rgb(255, 127, 127), blue = rgb(162, 167, 217);
    for (const auto& [acid, shows] : {std::pair{0.01, red}, std::pair{0.001, blue}}) {
        SCOPED_TRACE(acid);
        clear_lab(lab);
        const int b = Fill(kIonic, 5, {{"Na2S(溶解)", 0.002}, {"CH3COOH(溶解)", acid}, {"石蕊(指示剂)", 3e-6}});
        RunFor(2);
        const RONGQI& o = lab.exp.myrq[b];
        if (acid > 0.004) {
            EXPECT_LT(Mol(o, "S2-(离子)") + Mol(o, "HS-(离子)"), 1e-6) << "no sulfide beside the acid";
            EXPECT_LT(shown_ph(lab, b), 5.5);
        } else {
            EXPECT_LT(Mol(o, "CH3COOH(溶解)"), 1e-9) << "no acid beside the sulfide";
            EXPECT_GT(shown_ph(lab, b), 8);
        }
        EXPECT_EQ(calc_liquid_color(lab, b, 1), shows);
    }
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options, 20, {{"NaClO(溶解)", 0.001}, {"CO2(气体)", 0.002}});
        RunFor(2);
        EXPECT_GT(Mol(lab.exp.myrq[b], "HClO(溶解)"), 0.0008);
    }
}

// Limewater in a test tube clouded by a little acid clears when more of the
// acid takes the precipitate back into solution, whatever takes it: the
// cloud the liquid is drawn with goes with the precipitate, with ions as
// without.
TEST_F(SchoolCourse, ACloudLeavesWithThePrecipitateThatDissolves)
{
    struct Case {
        const char* acid;
        double first, more; // mol, the second added while it runs
        const char* solid;
    } const cases[] = {
        {"H2SO3(溶解)", 0.0001, 0.0002, "CaSO3(固体)"},
        {"CO2(气体)", 0.0001, 0.004, "CaCO3(固体)"},
    };
    for (const Case& c : cases)
        for (const int options : {kPlain, kIonic}) {
            SCOPED_TRACE(std::string(c.acid) + (options == kIonic ? ", ionic" : ""));
            clear_lab(lab);
            const int b = Fill(options, 10, {{"Ca(OH)2(溶解)", 0.0001}, {c.acid, c.first}});
            MakeTestTube(b);
            auto cloud = [&] {
                const RONGQI& o = lab.exp.myrq[b];
                LiquidCloud shown;
                return liquid_cloud(lab, o, o.all_yeti_ml, shown) ? shown.share : 0.0;
            };
            RunFor(10);
            EXPECT_GT(Mol(lab.exp.myrq[b], c.solid), 5e-5);
            EXPECT_GT(cloud(), 0.5) << "milky";
            Add(b, c.acid, c.more);
            Step(60);
            const RONGQI& o = lab.exp.myrq[b];
            EXPECT_LT(Mol(o, c.solid), 1e-9);
            EXPECT_EQ(cloud(), 0.0) << "clear again";
            EXPECT_LE(o.guti_all[static_cast<size_t>(find_rq_yp(o, c.solid))], Mol(o, c.solid));
            EXPECT_TRUE(sink.texts().empty());
        }
}

// A liquid that is mostly acid shows the acid colour: concentrated
// sulfuric acid alone, and what is left of it once heated copper has taken
// some; and no indicator reads a pH beyond what the vessel's own hydrogen
// and hydroxide ions allow, at any step.
TEST_F(SchoolCourse, ConcentratedSulfuricAcidTurnsLitmusRed)
{
    struct Case {
        const char* what;
        int options;
        std::vector<std::pair<const char*, double>> put;
        double seconds;
    } const cases[] = {
        {"H2SO4(液体) alone", kPlain, {{"H2SO4(液体)", 0.004}}, 5},
        {"Cu + H2SO4(液体), heated", kHeat, {{"Cu(固体)", 0.001}, {"H2SO4(液体)", 0.004}}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_lab(lab);
        std::vector<std::pair<const char*, double>> put = c.put;
        put.emplace_back("石蕊(指示剂)", 3e-6);
        const int b = Fill(c.options | kIonic, 0, put);
        lab_begin_run(lab, {});
        for (double t = 0; t < c.seconds; t += 1) {
            Step(1);
            const double ph = shown_ph(lab, b);
            EXPECT_LT(ph, 5) << t << " s";
        }
        // Litmus's red blended into the acid's own colour.
        RONGQI& o = lab.exp.myrq[b];
        const size_t litmus = static_cast<size_t>(find_rq_yp(o, "石蕊(指示剂)"));
        o.yp_mol[litmus] = 0;
        const TColor own = calc_liquid_color(lab, b, 1);
        o.yp_mol[litmus] = 3e-6;
        EXPECT_EQ(calc_liquid_color(lab, b, 1),
                  rgb((color_r(own) + 220) / 2, (color_g(own) + 50) / 2, (color_b(own) + 50) / 2));
        EXPECT_TRUE(sink.texts().empty());
    }
}

// Concentrated (98 %) sulfuric acid and water poured into each other, the
// water into the acid or the acid into the water, in a beaker and in a test
// tube, drop by drop or in a stream, and dilute sulfuric acid boiled down
// to dryness: at no step does an indicator show an acid stronger than the
// concentrated acid itself, whose hydrogen ions are in the liquid the acid
// and the water make together (at most two per molecule of the pure acid,
// mol per litre of it). With ions on, litmus reads acid once the acid has
// met the water, and while the boiled acid has water.
TEST_F(SchoolCourse, ConcentratedSulfuricAcidAndWaterShowNoStrongerAcidThanTheAcid)
{
    const YAOPIN& acid = lab.lib.allyp[find_yp(lab.lib, "H2SO4(液体)")];
    const double strongest = -std::log10(2 * acid.density / acid.mol_mass * 1000);
    struct Vessel {
        const char* what;
        int kind;
        double capacity;
    } const vessels[] = {{"beaker", RQ_SB, 100}, {"test tube", RQ_SG, 20}};
    for (const bool water_into_acid : {true, false})
        for (const Vessel& v : vessels)
            for (const double ml_per_step : {0.02, 0.5})
                for (const int options : {kPlain, kIonic}) {
                    SCOPED_TRACE(std::string(water_into_acid ? "water into the acid, " : "the acid into water, ") +
                                 v.what + ", " + std::to_string(ml_per_step) + " ml a step" +
                                 (options == kIonic ? ", ionic" : ""));
                    clear_lab(lab);
                    const int to = labkit::AddVessel(lab.exp, v.kind, v.capacity);
                    const int from = labkit::AddVessel(lab.exp, RQ_SB, 100);
                    auto put = [&](int i, const char* name, double mol) {
                        RONGQI& r = lab.exp.myrq[i];
                        r.lizi_fcs = options;
                        r.yp_mol[static_cast<size_t>(append_rq_yp(r, name))] = mol;
                    };
                    // 0.02 mol of the acid is 1.07 ml; 10 ml of water.
                    put(water_into_acid ? to : from, "H2SO4(液体)", 0.02);
                    put(water_into_acid ? from : to, "H2O(液体)", 10 / kWaterMolarMass);
                    put(to, "石蕊(指示剂)", 3e-6);
                    calc_all_rq(lab);
                    lab_begin_run(lab, {});
                    double least = shown_ph(lab, to);
                    for (int step = 0; step < 120; ++step) {
                        pour_liquid(lab, from, to, ml_per_step);
                        lab_step(lab, 0.1, {});
                        const double ph = shown_ph(lab, to);
                        least = std::min(least, ph);
                        if (options == kIonic && (water_into_acid || step > 0)) {
                            EXPECT_LT(ph, 5) << step;
                        }
                    }
                    EXPECT_GE(least, strongest - 1e-9);
                    EXPECT_TRUE(sink.texts().empty());
                }
    // 5 ml of 1 mol/L acid boiled in an open beaker until no water is left.
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(std::string("boiled down") + (options == kIonic ? ", ionic" : ""));
        clear_lab(lab);
        const int b = Fill(options | kHeat, 5, {{"H2SO4(溶解)", 0.005}, {"石蕊(指示剂)", 3e-6}});
        lab.exp.myrq[b].capped = 0;
        lab_begin_run(lab, {});
        double least = shown_ph(lab, b);
        for (int step = 0; step < 6000 && Mol(lab.exp.myrq[b], "H2O(液体)") > 0; ++step) {
            Step(0.1);
            const double ph = shown_ph(lab, b);
            least = std::min(least, ph);
            if (options == kIonic && Mol(lab.exp.myrq[b], "H2O(液体)") > 0) {
                EXPECT_LT(ph, 5) << step;
            }
        }
        EXPECT_EQ(Mol(lab.exp.myrq[b], "H2O(液体)"), 0) << "boiled dry";
        EXPECT_GE(least, strongest - 1e-9);
        EXPECT_TRUE(sink.texts().empty());
    }
}

// A still solution does not fizz: copper sulfate in soda water and calcium
// hypochlorite under carbon dioxide (with carbon dioxide to spare or just
// enough), stoppered or open, half a minute after they were made, send up
// no bubble, though in every step a one-way reaction forms a little gas
// from a trace that their equilibria keep (a precipitate from the trace of
// hydrogencarbonate, which the acid takes back; the calcium carbonate that
// a weak acid's trace of hydrogen ions takes as hypochlorite forms it again
// from the gas, or from what the water dissolved of it). Without carbon
// dioxide to spare the calcium carbonate stays, a white cloud in the
// liquid. A metal or a marble that
// gives its gas slowly in a weak or dilute acid keeps bubbling meanwhile.
TEST_F(SchoolCourse, AStillSolutionDoesNotFizzButSlowGasBubbles)
{
    struct Case {
        const char* what;
        double water_ml;
        std::vector<std::pair<const char*, double>> put;
        bool fizzes;
        double carbonate = 0; // mol of calcium carbonate that stays, clouding the liquid
    } const cases[] = {
        {"CuSO4 + soda water", 20, {{"CuSO4(溶解)", 0.002}, {"CO2(溶解)", 0.0005}}, false},
        // (The carbon dioxide to spare slowly dissolves the carbonate.)
        {"Ca(ClO)2 + CO2 to spare", 20, {{"Ca(ClO)2(溶解)", 0.001}, {"CO2(气体)", 0.003}}, false},
        {"Ca(ClO)2 + CO2 just enough", 20, {{"Ca(ClO)2(溶解)", 0.0005}, {"CO2(气体)", 0.0005}}, false, 0.0005},
        {"Zn + CH3COOH", 20, {{"Zn(固体)", 0.01}, {"CH3COOH(溶解)", 0.04}}, true},
        {"CaCO3 + dilute HCl", 100, {{"CaCO3(固体)", 0.05}, {"HCl(溶解)", 0.05}}, true},
    };
    for (const Case& c : cases)
        for (const int options : {int{kPlain}, int{kIonic}, kPlain | kOpen, kIonic | kOpen}) {
            SCOPED_TRACE(std::string(c.what) + ((options & kIonic) ? ", ionic" : "") +
                         ((options & kOpen) ? ", open" : ", stoppered"));
            clear_lab(lab);
            const int b = Fill(options, c.water_ml, c.put);
            RunFor(30);
            const double bubbled = Step(30, b);
            if (c.fizzes) {
                // (Zinc gives 3e-5 mol of hydrogen a second in acetic acid.)
                EXPECT_GT(bubbled, 5e-4);
            } else {
                EXPECT_EQ(bubbled, 0.0) << "no bubble";
            }
            if (c.carbonate > 0) {
                const RONGQI& o = lab.exp.myrq[b];
                EXPECT_NEAR(Mol(o, "CaCO3(固体)"), c.carbonate, 0.001 * c.carbonate);
                LiquidCloud cloud;
                ASSERT_TRUE(liquid_cloud(lab, o, o.all_yeti_ml, cloud));
                EXPECT_EQ(cloud.color, shown_on_white(lab.lib.allyp[find_yp(lab.lib, "CaCO3(固体)")].color));
                EXPECT_GT(cloud.share, 0.1) << "a white cloud";
            }
            EXPECT_TRUE(sink.texts().empty());
        }
}

// White iron(II) hydroxide clouds the liquid pale; with oxygen the cloud
// turns red-brown.
TEST_F(SchoolCourse, IronTwoHydroxideTurnsRedBrownWithOxygen)
{
    const int b = Fill(kPlain, 20, {{"FeSO4(溶解)", 0.001}, {"NaOH(溶解)", 0.002}, {"O2(气体)", 0.001}});
    lab_begin_run(lab, {});
    Step(0.5);
    const RONGQI& o = lab.exp.myrq[b];
    LiquidCloud cloud;
    ASSERT_TRUE(liquid_cloud(lab, o, o.all_yeti_ml, cloud));
    EXPECT_GT(std::min({color_r(cloud.color), color_g(cloud.color), color_b(cloud.color)}), 170);
    Step(12);
    EXPECT_NEAR(Mol(o, "Fe(OH)3(固体)"), 0.001, 1e-9);
    ASSERT_TRUE(liquid_cloud(lab, o, o.all_yeti_ml, cloud));
    EXPECT_EQ(cloud.color, lab.lib.allyp[find_yp(lab.lib, "Fe(OH)3(固体)")].color);
}

// Marble in dilute sulfuric acid: a little gas, then the calcium sulfate,
// which hardly dissolves, covers the marble and the reaction stops with
// most of the marble and of the acid left, with ions as without.
TEST_F(SchoolCourse, MarbleInSulfuricAcidStopsOnceCalciumSulfateCoversIt)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options, 30, {{"CaCO3(固体)", 0.05}, {"H2SO4(溶解)", 0.03}});
        lab_begin_run(lab, {});
        Step(60);
        const RONGQI& o = lab.exp.myrq[b];
        double co2 = 0;
        for (const std::string& n : kCO2)
            co2 += Mol(o, n);
        EXPECT_GT(co2, 0.0002);
        EXPECT_LT(co2, 0.001) << "a little gas";
        EXPECT_GT(Mol(o, "CaSO4(固体)"), 0);
        EXPECT_GT(Mol(o, "CaCO3(固体)"), 0.049) << "most of the marble left";
        EXPECT_GT(Mol(o, "H2SO4(溶解)") + Mol(o, "SO42-(离子)"), 0.025) << "and most of the acid";
        const double marble = Mol(o, "CaCO3(固体)");
        Step(60);
        EXPECT_EQ(Mol(o, "CaCO3(固体)"), marble) << "it has stopped";
    }
}

// A reaction runs at one pace whatever the ions option: a little marble in
// dilute acid is used up as fast without an indicator as with one.
TEST_F(SchoolCourse, MarbleDissolvesAtOnePaceWithIonsOrWithout)
{
    for (const char* acid : {"HCl(溶解)", "H2SO4(溶解)"}) {
        SCOPED_TRACE(acid);
        double used[2] = {0, 0};
        for (const int options : {kPlain, kIonic}) {
            clear_lab(lab);
            const int b = Fill(options, 20, {{"CaCO3(固体)", 0.0002}, {acid, 0.01}});
            RunFor(0.5);
            used[options] = 0.0002 - Mol(lab.exp.myrq[b], "CaCO3(固体)");
        }
        EXPECT_GT(used[kPlain], 0);
        EXPECT_NEAR(used[kPlain], used[kIonic], 0.05 * used[kIonic]);
    }
}

// Sodium and its oxides in water are used up as fast with an indicator (the
// ionic option on) as without one.
TEST_F(SchoolCourse, SolidsInWaterReactAtOnePaceWithAnIndicator)
{
    const std::vector<std::pair<const char*, double>> cases = {{"Na(固体)", 0.004}, {"Na2O2(固体)", 0.002},
                                                               {"Na2O(固体)", 0.002}};
    for (const auto& [solid, mol] : cases) {
        SCOPED_TRACE(solid);
        double used[2] = {0, 0};
        for (const int options : {kPlain, kIonic}) {
            clear_lab(lab);
            const int b = Fill(options, 20, {{solid, mol}});
            RunFor(1);
            used[options] = mol - Mol(lab.exp.myrq[b], solid);
        }
        EXPECT_GT(used[kPlain], 0);
        EXPECT_NEAR(used[kPlain], used[kIonic], 0.05 * used[kIonic]);
    }
}

// Manganese dioxide in excess with concentrated hydrochloric acid on the
// lamp: the acid reacts only while it is concentrated, and the boiling that
// takes its water away drives hydrogen chloride off with it, so the
// reaction stops with acid left (all of it would give 0.01 mol chlorine).
TEST_F(SchoolCourse, ManganeseDioxideInExcessLeavesTheDilutedAcid)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options | kHeat, 0, {{"MnO2(固体)", 0.02}, {"HCl(液体)", 0.04}});
        const RONGQI& o = lab.exp.myrq[b];
        auto chlorine = [&] { return Mol(o, "Cl2(气体)") + Mol(o, "Cl2(溶解)") + Mol(o, "HClO(溶解)"); };
        lab_begin_run(lab, {});
        Step(100);
        const double cl2 = chlorine();
        EXPECT_GT(cl2, 0.001);
        EXPECT_LT(cl2, 0.008);
        Step(40);
        EXPECT_NEAR(chlorine(), cl2, 1e-9) << "it has stopped";
        Step(40); // 180 s
        EXPECT_GT(Mol(o, "HCl(溶解)") + Mol(o, "HCl(气体)") + Mol(o, "H+(离子)"), 0.01) << "acid left";
        EXPECT_GT(Mol(o, "MnO2(固体)"), 0.012);
    }
}

// Sulfur dioxide bleaches magenta until it is heated; hypochlorous acid
// bleaches it for good.
TEST_F(SchoolCourse, MagentaIsBleachedBySulfurDioxideUntilHeatedAndByHypochlorousAcidForGood)
{
    struct Case {
        const char* what;
        int options;
        const char* bleach;
        const char* bleached;
        double magenta_after; // mol of magenta after 30 s
    } const cases[] = {
        {"SO2, cold", kPlain, "SO2(气体)", "无色品红(溶解)", 0},
        {"SO2, heated", kHeat, "SO2(气体)", "无色品红(溶解)", 1e-4},
        {"HClO, cold", kPlain, "HClO(溶解)", "褪色品红(溶解)", 0},
        {"HClO, heated", kHeat, "HClO(溶解)", "褪色品红(溶解)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_lab(lab);
        const int b = Fill(c.options, 20, {{"品红(溶解)", 1e-4}, {c.bleach, 0.001}});
        const RONGQI& o = lab.exp.myrq[b];
        lab_begin_run(lab, {});
        Step(2);
        EXPECT_NEAR(Mol(o, c.bleached), 1e-4, 1e-9) << "bleached at once";
        Step(28);
        EXPECT_NEAR(Mol(o, "品红(溶解)"), c.magenta_after, 1e-9);
    }
}

// Vessels of other kinds over the lamp, and runs that go on until the
// vessel settles: nothing in it changes for ten seconds.
class SettlingVessel : public NewVessel, public ::testing::Test {
protected:
    // A stoppered vessel of `kind` whose picture is w x h pixels, placed
    // where the lamp at (100, 300) heats it when `heated`.
    int Place(int kind, double capacity, int w, int h, int options, double water_ml,
              const std::vector<std::pair<const char*, double>>& put)
    {
        const int b = Fill(options, water_ml, put);
        RONGQI& r = lab.exp.myrq[b];
        r.kind = kind;
        r.variant = 0;
        r.capacity = capacity;
        r.pic_w = w;
        r.pic_h = h;
        // The bottom 18 pixels above the top of the flame (y 288).
        r.y = 288 - 18 - h / 2;
        return b;
    }
    // Runs until object b settles, at most `most` seconds; the seconds it
    // took, or a failure when it did not settle.
    double RunUntilSettled(int b, double most = 180)
    {
        lab_begin_run(lab, {});
        std::vector<double> last;
        double last_c = -1, still = 0;
        for (double t = 1; t <= most; t += 1) {
            Step(1);
            const RONGQI& o = lab.exp.myrq[b];
            std::vector<double> now(o.yp_mol.begin(), o.yp_mol.begin() + o.yp_count);
            bool same = now.size() == last.size() && o.wendu == last_c;
            for (size_t k = 0; same && k < now.size(); ++k)
                same = std::fabs(now[k] - last[k]) <= 1e-12;
            still = same ? still + 1 : 0;
            if (still >= 10) {
                EXPECT_EQ(lab.exp.run_state, kRunning);
                EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
                return t;
            }
            last = std::move(now);
            last_c = o.wendu;
        }
        ADD_FAILURE() << "the vessel has not settled in " << most << " s";
        return most;
    }
};

// A spirit lamp heats a dry test tube to 800 °C; limestone needs a kiln's
// 800 to 900 °C, and stays limestone however long the lamp burns.
TEST_F(SettlingVessel, ASpiritLampDoesNotDecomposeLimestone)
{
    const int b = Place(RQ_SG, 100, 16, 96, kHeat, 0, {{"CaCO3(固体)", 0.002}});
    RunUntilSettled(b);
    const RONGQI& o = lab.exp.myrq[b];
    EXPECT_EQ(o.heated, 1);
    EXPECT_EQ(o.wendu, 800.0) << "as hot as a lamp makes it";
    EXPECT_EQ(Mol(o, "CaCO3(固体)"), 0.002);
    EXPECT_EQ(Mol(o, "CaO(固体)"), 0.0);
    EXPECT_EQ(Mol(o, "CO2(气体)"), 0.0);
}

// Hydrogen over iron oxide in the hard glass tube on the lamp gives iron,
// and while hydrogen is there, iron is what stays: the steam it makes does
// not turn the hot iron into Fe3O4, neither with hydrogen passing (in
// excess) nor from the three parts of hydrogen the oxide takes alone.
TEST_F(SettlingVessel, HydrogenOverHotIronOxideLeavesIron)
{
    for (const double h2 : {0.01, 0.006}) {
        SCOPED_TRACE(h2);
        clear_lab(lab);
        const int b = Place(RQ_BLG, 100, 108, 16, kHeat, 0, {{"H2(气体)", h2}, {"Fe2O3(固体)", 0.001}});
        RunUntilSettled(b);
        const RONGQI& o = lab.exp.myrq[b];
        EXPECT_EQ(o.heated, 1);
        EXPECT_EQ(o.wendu, 800.0);
        EXPECT_NEAR(Mol(o, "Fe(固体)"), 0.002, 1e-12);
        EXPECT_NEAR(Mol(o, "Fe3O4(固体)"), 0, 1e-12);
        EXPECT_NEAR(Mol(o, "Fe2O3(固体)"), 0, 1e-12);
        EXPECT_NEAR(Mol(o, "H2O(气体)"), 0.003, 1e-12);
        EXPECT_NEAR(Mol(o, "H2(气体)"), h2 - 0.003, 1e-12);
    }
}

// Ground in a dry vessel, ammonium chloride and a base give ammonia that a
// class smells: the few drops of water the reaction makes only moisten the
// solids, and most of the ammonia is gas (what the salt and the base
// dissolve in that water gives ammonia water, which keeps some of it).
TEST_F(SettlingVessel, GroundAmmoniumSaltsGiveAmmoniaGas)
{
    for (const char* base : {"Ca(OH)2(固体)", "Ba(OH)2(固体)"}) {
        SCOPED_TRACE(base);
        clear_lab(lab);
        const int b = Fill(kPlain, 0, {{"NH4Cl(固体)", 0.002}, {base, 0.001}});
        RunUntilSettled(b);
        const RONGQI& o = lab.exp.myrq[b];
        double ammonia = 0;
        for (const std::string& n : kNH3)
            ammonia += Mol(o, n);
        const double water_ml = Mol(o, "H2O(液体)") * kWaterMolarMass;
        EXPECT_GT(water_ml, 0.02);
        EXPECT_LT(water_ml, 0.04) << "the reaction's own water";
        EXPECT_GT(ammonia, 0.0015);
        EXPECT_GT(Mol(o, "NH3(气体)"), 0.6 * ammonia) << "most of it gas";
    }
}

// Water standing over marble chips in a test tube (3 ml over 10 g, whose
// gaps hold 2.5 ml) is water, not moisture: over the lamp it boils at
// 100 °C until it has boiled away, as it does alone.
TEST_F(SettlingVessel, WaterOverMarbleChipsBoilsAtAHundredDegrees)
{
    const int b = Place(RQ_SG, 100, 16, 96, kHeat, 3, {{"CaCO3(固体)", 0.1}});
    lab_begin_run(lab, {});
    Step(30);
    const RONGQI& o = lab.exp.myrq[b];
    EXPECT_EQ(o.heated, 1);
    EXPECT_EQ(o.wendu, 100.0);
    EXPECT_GT(Mol(o, "H2O(液体)") * kWaterMolarMass, 2.5);
}

// Copper burning in chlorine gives anhydrous copper(II) chloride, a
// brown-yellow solid.
TEST_F(SettlingVessel, CopperBurningInChlorineGivesBrownYellowCopperChloride)
{
    const int b = Fill(kHeat, 0, {{"Cu(固体)", 0.002}, {"Cl2(气体)", 0.003}});
    RunUntilSettled(b);
    ASSERT_NEAR(Mol(lab.exp.myrq[b], "CuCl2(固体)"), 0.002, 1e-12);
    const TColor c = calc_solid_color(lab, b, 1);
    EXPECT_GT(color_r(c), color_g(c)) << "brown-yellow";
    EXPECT_GT(color_g(c), color_b(c) + 40);
    EXPECT_GT(color_r(c), color_b(c) + 80);
}

// The activity series: 0.3 g of magnesium, zinc and iron in 20 ml of
// 1 mol/L sulfuric acid. Magnesium is clearly the most vigorous (its
// hydrogen comes fastest, and it is gone in less than half the time of the
// zinc), then zinc, then iron.
TEST_F(SettlingVessel, TheActivitySeriesIsSeenInSulfuricAcid)
{
    struct Metal {
        const char* name;
        double molar_mass;
        double first_second = 0; // mol of hydrogen
        double gone = 0;         // s
    } metals[] = {{"Mg(固体)", 24.305}, {"Zn(固体)", 65.38}, {"Fe(固体)", 55.845}};
    for (Metal& m : metals) {
        SCOPED_TRACE(m.name);
        clear_lab(lab);
        const int b = Fill(kPlain, 20, {{m.name, 0.3 / m.molar_mass}, {"H2SO4(溶解)", 0.02}});
        lab_begin_run(lab, {});
        Step(1);
        m.first_second = Mol(lab.exp.myrq[b], "H2(气体)");
        for (double t = 1.1; t < 120 && !m.gone; t += 0.1) {
            Step(0.1);
            if (Mol(lab.exp.myrq[b], m.name) < 1e-10)
                m.gone = t;
        }
        ASSERT_GT(m.gone, 0);
        EXPECT_NEAR(Mol(lab.exp.myrq[b], "H2(气体)"), 0.3 / m.molar_mass, 1e-9);
    }
    const Metal &mg = metals[0], &zn = metals[1], &fe = metals[2];
    EXPECT_GT(mg.first_second, 3 * zn.first_second);
    EXPECT_GT(zn.first_second, fe.first_second);
    EXPECT_LT(mg.gone, 0.5 * zn.gone);
    EXPECT_LT(zn.gone, 0.5 * fe.gone);
}

// Potassium floats on water as sodium does, fizzes, and is gone sooner.
TEST_F(SettlingVessel, PotassiumFloatsAndFizzesFasterThanSodium)
{
    const double water_density = lab.lib.allyp[find_yp(lab.lib, "H2O(液体)")].density;
    double gone[2] = {0, 0};
    int i = 0;
    for (const char* metal : {"K(固体)", "Na(固体)"}) {
        SCOPED_TRACE(metal);
        const int y = find_yp(lab.lib, metal);
        ASSERT_GE(y, 0);
        EXPECT_LT(lab.lib.allyp[y].density, water_density) << "it floats";
        clear_lab(lab);
        const int b = Fill(kPlain, 20, {{metal, 0.004}});
        lab_begin_run(lab, {});
        Step(0.1);
        EXPECT_GT(lab.exp.myrq[b].qiti_new, 0) << "hydrogen bubbles";
        for (double t = 0.1; t < 60 && !gone[i]; t += 0.1) {
            Step(0.1);
            if (Mol(lab.exp.myrq[b], metal) < 1e-10)
                gone[i] = t + 0.1;
        }
        EXPECT_GT(gone[i], 0);
        ++i;
    }
    EXPECT_LT(gone[0], 0.5 * gone[1]);
}

// Acidified potassium permanganate, purple, loses its colour in sulfur
// dioxide, with ions as without.
TEST_F(SettlingVessel, SulfurDioxideDecoloursAcidifiedPermanganate)
{
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "plain");
        clear_lab(lab);
        const int b = Fill(options, 20, {{"KMnO4(溶解)", 0.0002}, {"H2SO4(溶解)", 0.001}});
        lab_begin_run(lab, {});
        Step(0.5);
        const TColor purple = calc_liquid_color(lab, b, 1);
        EXPECT_LT(color_g(purple) + 80, std::min(color_r(purple), color_b(purple))) << "purple";
        RONGQI& r = lab.exp.myrq[b];
        r.yp_mol[static_cast<size_t>(append_rq_yp(r, "SO2(气体)"))] = 0.001;
        Step(2);
        const TColor after = calc_liquid_color(lab, b, 1);
        EXPECT_GT(std::min({color_r(after), color_g(after), color_b(after)}), 200) << "colourless";
        EXPECT_LT(std::abs(color_r(after) - color_g(after)), 30);
    }
}

// Silver bromide and silver iodide stay in dilute acid, nitric acid too,
// however long they stand, with ions as without.
TEST_F(SettlingVessel, SilverHalidesStayInDiluteAcid)
{
    for (const char* solid : {"AgBr(固体)", "AgI(固体)"})
        for (const char* acid : {"HNO3(溶解)", "HCl(溶解)", "H2SO4(溶解)"})
            for (const int options : {kPlain, kIonic}) {
                SCOPED_TRACE(std::string(solid) + " in " + acid + (options == kIonic ? ", ionic" : ""));
                clear_lab(lab);
                const int b = Fill(options, 20, {{solid, 0.002}, {acid, 0.02}});
                RunUntilSettled(b);
                EXPECT_EQ(Mol(lab.exp.myrq[b], solid), 0.002);
            }
}

// The reagents as the library records them: sulfur trioxide, which melts
// at 16.8 °C, is a liquid at 20 °C; magnesium carbonate and ammonium
// acetate have their solubilities, ammonium acetate its solid.
TEST_F(SettlingVessel, TheLibraryRecordsTheReagentsAsTheyAreAt20Degrees)
{
    EXPECT_GE(find_yp(lab.lib, "SO3(液体)"), 0);
    EXPECT_LT(find_yp(lab.lib, "SO3(固体)"), 0);
    const std::pair<const char*, double> solubility[] = {
        {"MgCO3(固体)", 0.039}, {"MgCO3(溶解)", 0.039}, {"CH3COONH4(固体)", 148}, {"CH3COONH4(溶解)", 148}};
    for (const auto& [name, g] : solubility) {
        const int y = find_yp(lab.lib, name);
        ASSERT_GE(y, 0) << name;
        EXPECT_EQ(lab.lib.allyp[y].solubility, g) << name;
    }
}


// Salts of iron(III) and aluminium on the lamp, from drops in boiling water
// to a dish boiled dry, as 盐类水解的应用 teaches them. Heat drives the
// hydrolysis, acid holds it back (its own at 0.08 mol/L of hydrogen ions,
// acid put in beforehand once it passes 0.01 mol/L), and the
// steam of the open beaker, mostly water while the acid is dilute, carries
// hydrochloric and nitric acid off as the last water goes, but not
// sulfuric acid. So a brief boil turns part of any iron(III) salt into the
// red-brown colloid, the more of it the more dilute the salt, and the salt
// it is made of does not coagulate it; boiling down, the acid it keeps
// holds the hydrolysis back; boiled dry, the chloride and the nitrate
// leave the hydroxide, heated on the oxide, while a sulfate leaves the
// sulfate. Sodium chloride and sulfate are the controls. Concentrations
// just either side of each level the library keeps, and of the levels it
// no longer keeps, are among the rows. With ions as without, alike.
enum class Family { IronVolatile, IronSulfate, Aluminium, Control };
struct LampRow {
    const char* salt;
    Family family;
    double c;  // mol/L in the water
    double ml; // water
    double acid = 0; // HCl added, mol/L
};
std::vector<LampRow> LampRows()
{
    std::vector<LampRow> rows;
    const std::pair<const char*, Family> salts[] = {{"FeCl3(溶解)", Family::IronVolatile},
                                                    {"Fe(NO3)3(溶解)", Family::IronVolatile},
                                                    {"AlCl3(溶解)", Family::Aluminium},
                                                    {"Fe2(SO4)3(溶解)", Family::IronSulfate}};
    for (const auto& [salt, family] : salts)
        for (const double c : {0.01, 0.05, 0.1, 0.5})
            for (const double ml : {20.0, 10.0})
                rows.push_back({salt, family, c, ml});
    // Either side of the chloride and sulfate levels at which the salts used
    // not to hydrolyse at all.
    for (const double c : {0.066, 0.067})
        rows.push_back({"FeCl3(溶解)", Family::IronVolatile, c, 20});
    for (const double c : {0.0032, 0.0034})
        rows.push_back({"Fe2(SO4)3(溶解)", Family::IronSulfate, c, 20});
    // Either side of the acid put in beforehand that holds the hydrolysis
    // back.
    for (const double acid : {0.009, 0.011})
        rows.push_back({"FeCl3(溶解)", Family::IronVolatile, 0.01, 20, acid});
    for (const char* control : {"NaCl(溶解)", "Na2SO4(溶解)"})
        for (const double c : {0.1, 0.5})
            rows.push_back({control, Family::Control, c, 20});
    return rows;
}
std::string LampRowName(const ::testing::TestParamInfo<size_t>& info)
{
    const LampRow row = LampRows()[info.param];
    std::string name;
    const std::string salt(row.salt);
    for (const char ch : salt.substr(0, salt.rfind('(')))
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    char rest[64];
    std::snprintf(rest, sizeof rest, "_%gM_%gml%s", row.c, row.ml, row.acid > 0 ? "_acid" : "");
    for (char* p = rest; *p; ++p)
        if (*p == '.')
            *p = 'p';
    return name + rest + (row.acid > 0 ? std::to_string(static_cast<int>(row.acid * 1000 + 0.5)) : "");
}

class SaltsOnTheLamp : public NewVessel, public ::testing::TestWithParam<size_t> {
protected:
    // Where the metal of the row's salt is, as shares of it.
    struct Where {
        double precipitate = 0, colloid = 0, oxide = 0, salt_solid = 0, dissolved_species = 0;
    };
    Where Look(const RONGQI& o, const LampRow& row, double metal) const
    {
        Where w;
        const bool aluminium = row.family == Family::Aluminium;
        w.precipitate = aluminium ? Mol(o, "Al(OH)3(固体)")
                                  : Mol(o, "Fe(OH)3沉淀(固体)") + Mol(o, "Fe(OH)3(固体)");
        w.colloid = Mol(o, "Fe(OH)3胶体(溶解)");
        w.oxide = 2 * (aluminium ? Mol(o, "Al2O3(固体)") : Mol(o, "Fe2O3(固体)"));
        const std::string formula = std::string(row.salt).substr(0, std::string(row.salt).rfind('('));
        const double per_salt = row.family == Family::IronSulfate ? 2 : 1;
        w.salt_solid = per_salt * Mol(o, formula + "(固体)");
        for (double* share : {&w.precipitate, &w.colloid, &w.oxide, &w.salt_solid})
            *share /= metal;
        for (int k = 0; k < o.yp_count; ++k) {
            const std::string& n = o.yp_name[static_cast<size_t>(k)];
            if (n.ends_with("(溶解)") || n.ends_with("(离子)"))
                w.dissolved_species += o.yp_mol[static_cast<size_t>(k)];
        }
        return w;
    }
    static double Cloud(const Laboratory& lab, const RONGQI& o)
    {
        LiquidCloud cloud;
        return liquid_cloud(lab, o, o.all_yeti_ml, cloud) ? cloud.share : 0;
    }
};

TEST_P(SaltsOnTheLamp, BriefBoilingDeepensBoilingDownHydrolysesBoilingDryLeavesTheHydroxideOrTheSulfate)
{
    const LampRow row = LampRows()[GetParam()];
    const bool iron = row.family == Family::IronVolatile || row.family == Family::IronSulfate;
    const double per_salt = row.family == Family::IronSulfate ? 2 : 1;
    const double salt_mol = row.c * row.ml / 1000, metal = per_salt * salt_mol;
    std::vector<Where> seen[2];
    for (const int options : {kPlain, kIonic}) {
        SCOPED_TRACE(options == kIonic ? "ionic" : "without ions");
        clear_lab(lab);
        std::vector<std::pair<const char*, double>> put = {{row.salt, salt_mol}};
        if (row.acid > 0)
            put.emplace_back("HCl(溶解)", row.acid * row.ml / 1000);
        const int b = Fill(options | kHeat | kOpen, row.ml, put);
        const RONGQI& o = lab.exp.myrq[b];
        lab_begin_run(lab, {});
        const double water = Mol(o, "H2O(液体)");
        const Shows cold = LiquidShows(calc_liquid_color(lab, b, 1), lab.water_color);
        double t = 0;
        auto run_while = [&](auto&& going, double limit) {
            while (going() && t < limit) {
                lab_step(lab, 0.1, {});
                t += 0.1;
            }
        };
        // Brief boiling: a minute at the boil.
        run_while([&] { return o.wendu < 100; }, 600);
        const double boiled_at = t;
        run_while([&] { return true; }, boiled_at + 60);
        Where brief = Look(o, row, metal);
        const Shows hot = LiquidShows(calc_liquid_color(lab, b, 1), lab.water_color);
        {
            SCOPED_TRACE("boiled briefly");
            EXPECT_EQ(brief.precipitate, 0) << "no precipitate";
            EXPECT_LT(Cloud(lab, o), 0.05) << "a clear liquid";
            if (iron && row.acid < 0.01) {
                EXPECT_GT(brief.colloid, 0.01) << "the colour deepens with the colloid";
                EXPECT_NE(hot, Shows::Colourless);
            } else if (iron) {
                EXPECT_EQ(brief.colloid, 0) << "the acid holds the hydrolysis back";
                EXPECT_EQ(std::string(ShowsName(hot)), ShowsName(cold));
            } else {
                EXPECT_EQ(std::string(ShowsName(hot)), ShowsName(Shows::Colourless));
            }
        }
        // Boiled down to a quarter of its water.
        run_while([&] { return Mol(o, "H2O(液体)") > 0.25 * water; }, 4000);
        Where quarter = Look(o, row, metal);
        if (iron) {
            SCOPED_TRACE("boiled down to a quarter");
            if (row.family == Family::IronVolatile) {
                EXPECT_LE(quarter.precipitate + quarter.colloid, brief.precipitate + brief.colloid + 1e-6)
                    << "the acid the steam leaves in the water holds the hydrolysis back";
            }
            if (row.acid > 0 && row.acid < 0.01) {
                // The acid put in beforehand, boiled down with the water,
                // passes the sol's own by 0.01 mol/L and coagulates it all.
                EXPECT_GT(quarter.precipitate, 0.99) << "coagulated by the acid boiled down";
            } else {
                EXPECT_NE(LiquidShows(calc_liquid_color(lab, b, 1), lab.water_color), Shows::Colourless)
                    << "no precipitate over a colourless liquid";
            }
        }
        // Boiled dry, and heated on for five minutes.
        run_while([&] { return o.all_yeti_ml > 0.001; }, 5000);
        ASSERT_LE(o.all_yeti_ml, 0.001) << "boiled dry";
        run_while([&] { return true; }, t + 300);
        Where dry = Look(o, row, metal);
        {
            SCOPED_TRACE("boiled dry and heated on");
            EXPECT_LT(dry.dissolved_species, 1e-9) << "nothing dissolved without water";
            EXPECT_EQ(dry.colloid, 0);
            switch (row.family) {
            case Family::IronVolatile:
            case Family::Aluminium:
                // (Aluminium chloride, colourless, does not hydrolyse visibly
                // before it dries.) The crystals hydrolyse with the water
                // they come out of, the last drop's with its steam.
                EXPECT_GT(dry.oxide, 0.97) << "the acid left with the steam: the oxide";
                EXPECT_LT(dry.salt_solid, 0.03);
                break;
            case Family::IronSulfate:
                // The sulfuric acid of its hydrolysis, which the steam leaves
                // in the water, fumes as the dish dries and takes back the
                // iron the sol and its precipitate held.
                EXPECT_GT(dry.salt_solid, 0.99) << "the salt";
                EXPECT_LT(dry.oxide, 0.01);
                break;
            case Family::Control:
                EXPECT_NEAR(dry.salt_solid, 1, 1e-6) << "the salt";
                EXPECT_LT(dry.oxide, 1e-9);
                break;
            }
        }
        seen[options == kIonic ? 1 : 0] = {brief, quarter, dry};
        EXPECT_TRUE(sink.texts().empty());
    }
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("stage " + std::to_string(k + 1) + ": with ions as without");
        EXPECT_NEAR(seen[1][k].precipitate, seen[0][k].precipitate, 0.02);
        EXPECT_NEAR(seen[1][k].colloid, seen[0][k].colloid, 0.02);
        EXPECT_NEAR(seen[1][k].oxide, seen[0][k].oxide, 0.02);
        EXPECT_NEAR(seen[1][k].salt_solid, seen[0][k].salt_solid, 0.02);
    }
}
INSTANTIATE_TEST_SUITE_P(Rows, SaltsOnTheLamp, ::testing::Range<size_t>(0, LampRows().size()), LampRowName);

// No fixed trace survives drying: of iron(III) and aluminium chloride
// boiled dry and heated to 800 °C nothing is left as the salt, however
// little of it there is and whatever the step's length: the crystals of the
// last drop hydrolyse with its water too. With ions as without.
TEST_F(SchoolCourse, NoTraceOfTheChlorideSurvivesDryingWhateverTheAmountOrTheStep)
{
    const struct Row {
        const char* salt;
        double c, ml;
    } rows[] = {{"FeCl3(溶解)", 0.1, 20}, {"FeCl3(溶解)", 0.005, 5}, {"AlCl3(溶解)", 0.01, 5}, {"AlCl3(溶解)", 0.005, 5}};
    for (const Row& row : rows)
        for (const double dt : {0.1, 0.5, 2.0})
            for (const int options : {kPlain, kIonic}) {
                SCOPED_TRACE(std::string(row.salt) + " " + std::to_string(row.c) + " mol/L in " +
                             std::to_string(row.ml) + " ml, steps of " + std::to_string(dt) + " s" +
                             (options == kIonic ? ", ionic" : ""));
                clear_lab(lab);
                const double mol = row.c * row.ml / 1000;
                const int b = Fill(options | kHeat | kOpen, row.ml, {{row.salt, mol}});
                const RONGQI& o = lab.exp.myrq[b];
                lab_begin_run(lab, {});
                for (double t = 0; t < 3000 && o.wendu < kMaxDryTemperature; t += dt)
                    lab_step(lab, dt, {});
                for (int s = 0; s < 60 / dt; ++s)
                    lab_step(lab, dt, {});
                const std::string formula = get_yp_formula(row.salt);
                const double salt = Mol(o, formula + "(固体)") + Mol(o, row.salt);
                EXPECT_LT(salt / mol, 0.005) << "left as the salt";
                EXPECT_NEAR(2 * Mol(o, formula.substr(0, 2) + "2O3(固体)"), mol, 0.005 * mol) << "the oxide";
                EXPECT_TRUE(sink.texts().empty());
            }
}

// The sol and what is put to it, judged by what the beaker holds. Drops of
// any iron(III) salt in boiling water give the clear red-brown sol; so does
// the sol a class buys, in cold water. A salt coagulates either once its
// sulfate passes 0.01 mol/L, or its chloride or bromide 0.2 mol/L. Acid is
// the sol's own where it is three hydrogen ions per iron of the sol and of
// its precipitate, as the salt's hydrolysis leaves it, or up to 0.01 mol/L
// more: beside its own acid the sol stands, also a sulfate sol whose
// sulfate is above the sulfate's level. Other acid is foreign: what passes
// the sol's own, or, where the beaker holds less than the sol's own and no
// iron(III) salt (the sol bought holds no acid), all of it. Foreign strong
// acid above 0.01 mol/L coagulates the sol, and once the acid beyond the
// sol's own passes 0.08 mol/L it dissolves the precipitate to a yellow
// solution; less never takes any of it back. Just either side of each
// level the sol stays or coagulates, the precipitate stays or dissolves.
// Dropped in, whichever strong acid first coagulates the sol into a
// precipitate that shows for a drop or more, then dissolves it. With ions
// as without.
TEST_F(SchoolCourse, TheSolMadeOrBoughtMeetsSaltsAndAcidsByWhatTheBeakerHolds)
{
    // The sol as a class has it: drops of a salt in 20 ml of boiling water
    // (0.0002 mol of iron), or the sol bought, in cold water.
    const struct Sol {
        const char* what;
        const char* reagent;
        double mol, ml;
        bool made; // in boiling water, from the salt
    } sols[] = {
        {"FeCl3 drops", "FeCl3(溶解)", 0.0002, 20, true},
        {"Fe(NO3)3 drops", "Fe(NO3)3(溶解)", 0.0002, 20, true},
        {"Fe2(SO4)3 drops", "Fe2(SO4)3(溶解)", 0.0001, 20, true},
        {"0.1 mol/L sol bought", "Fe(OH)3胶体(溶解)", 0.001, 10, false},
        {"0.01 mol/L sol bought", "Fe(OH)3胶体(溶解)", 0.0001, 10, false},
        {"0.002 mol/L sol bought", "Fe(OH)3胶体(溶解)", 0.00004, 20, false},
        {"0.05 mol/L sol bought", "Fe(OH)3胶体(溶解)", 0.001, 20, false},
    };
    // What the species that give an ion count (the ion's level), the
    // hydrogen ions, and the hydrogen ions beyond the sol's own; no species:
    // the mol/L of what is added.
    struct Reads {
        const char* species[7];
        double counts[7];
    };
    const Reads as_added = {};
    const Reads chloride = {{"NaCl(溶解)", "Cl-(离子)", "HCl(溶解)", "FeCl3(溶解)"}, {1, 1, 1, 3}};
    const Reads bromide = {{"KBr(溶解)", "Br-(离子)"}, {1, 1}};
    const Reads sulfate = {{"Na2SO4(溶解)", "SO42-(离子)", "H2SO4(溶解)", "Fe2(SO4)3(溶解)"}, {1, 1, 1, 3}};
    const Reads acid = {{"H+(离子)", "HCl(溶解)", "HNO3(溶解)", "HBr(溶解)", "H2SO4(溶解)"}, {1, 1, 1, 1, 2}};
    const Reads beyond_own = {{"H+(离子)", "HCl(溶解)", "HNO3(溶解)", "HBr(溶解)", "H2SO4(溶解)", "Fe(OH)3胶体(溶解)",
                               "Fe(OH)3沉淀(固体)"},
                              {1, 1, 1, 1, 2, -3, -3}};
    // What the class sees after the addition: the sol; the sol coagulated
    // into a precipitate that shows at once and stays, or shows at once and
    // the acid dissolves within seconds, or either.
    enum class Sees { Sol, Precipitate, Dissolves, Coagulates };
    // Dropped in: 0.2 ml of the acid every 5 s; the precipitate holds the
    // iron by drop `precipitate_by` at the latest and for at least `shown`
    // drops, and by drop `dissolved_by` the acid has dissolved it.
    struct Dropwise {
        double mol_per_l = 0;
        int precipitate_by, shown, dissolved_by;
    };
    const struct After {
        const char* what; // nullptr: the sol alone
        const char* sol;  // what the sol is (Sol::what)
        const char* added;
        double level; // mol/L that `reads` reads, once added
        Reads reads;
        Sees sees;
        Dropwise dropwise = {};
        // (The library has no iron(III) bromide: without ions, hydrobromic
        // acid alone takes no iron up.)
        bool with_ions_only = false;
    } afters[] = {
        {nullptr, nullptr, nullptr, 0, {}, Sees::Sol},
        // Salts, at their levels: whatever gives the anion counts, the
        // sol's own acid and salt too.
        {"chloride just below its level", "FeCl3 drops", "NaCl(溶解)", 0.19, chloride, Sees::Sol},
        {"chloride just above its level", "FeCl3 drops", "NaCl(溶解)", 0.21, chloride, Sees::Precipitate},
        {"bromide just below its level", "FeCl3 drops", "KBr(溶解)", 0.19, bromide, Sees::Sol},
        {"bromide just above its level", "FeCl3 drops", "KBr(溶解)", 0.21, bromide, Sees::Precipitate},
        {"sulfate just below its level", "FeCl3 drops", "Na2SO4(溶解)", 0.009, sulfate, Sees::Sol},
        {"sulfate just above its level", "FeCl3 drops", "Na2SO4(溶解)", 0.011, sulfate, Sees::Precipitate},
        {"sulfate just below its level", "0.01 mol/L sol bought", "Na2SO4(溶解)", 0.009, as_added, Sees::Sol},
        {"0.011 mol/L sulfate", "0.01 mol/L sol bought", "Na2SO4(溶解)", 0.011, as_added, Sees::Precipitate},
        {"0.1 mol/L sulfate", "0.1 mol/L sol bought", "Na2SO4(溶解)", 0.1, as_added, Sees::Precipitate},
        // Acid beyond the sol's own, at the foreign level.
        {"sulfuric acid just short of foreign", "FeCl3 drops", "H2SO4(溶解)", 0.009, beyond_own, Sees::Sol},
        {"sulfuric acid just foreign", "FeCl3 drops", "H2SO4(溶解)", 0.011, beyond_own, Sees::Precipitate},
        {"hydrochloric acid just short of foreign", "FeCl3 drops", "HCl(溶解)", 0.009, beyond_own, Sees::Sol},
        {"hydrochloric acid just foreign", "FeCl3 drops", "HCl(溶解)", 0.011, beyond_own, Sees::Precipitate},
        {"hydrobromic acid just short of foreign", "FeCl3 drops", "HBr(溶解)", 0.009, beyond_own, Sees::Sol},
        {"hydrobromic acid just foreign", "FeCl3 drops", "HBr(溶解)", 0.011, beyond_own, Sees::Precipitate},
        {"nitric acid just short of foreign", "Fe(NO3)3 drops", "HNO3(溶解)", 0.009, beyond_own, Sees::Sol},
        {"nitric acid just foreign", "Fe(NO3)3 drops", "HNO3(溶解)", 0.011, beyond_own, Sees::Precipitate},
        // The sol of the sulfate holds sulfate above its level, beside its
        // own acid.
        {"acid just short of foreign beside the sulfate sol", "Fe2(SO4)3 drops", "HCl(溶解)", 0.009, beyond_own,
         Sees::Sol},
        {"acid just foreign beside the sulfate sol", "Fe2(SO4)3 drops", "HCl(溶解)", 0.011, beyond_own,
         Sees::Precipitate},
        {"0.02 mol/L sulfuric acid", "FeCl3 drops", "H2SO4(溶解)", 0.02, sulfate, Sees::Precipitate},
        {"0.05 mol/L sulfuric acid", "FeCl3 drops", "H2SO4(溶解)", 0.05, sulfate, Sees::Coagulates},
        {"0.07 mol/L sulfuric acid", "FeCl3 drops", "H2SO4(溶解)", 0.07, sulfate, Sees::Dissolves},
        // Once the sol has coagulated, the acid beyond its own is what the
        // precipitate leaves of the acid it takes.
        {"acid just short of dissolving the precipitate", "FeCl3 drops", "HCl(溶解)", 0.07, beyond_own,
         Sees::Precipitate},
        {"acid just enough to dissolve the precipitate", "FeCl3 drops", "HCl(溶解)", 0.09, beyond_own,
         Sees::Dissolves},
        // The sol bought holds no acid: what is added is foreign, short of
        // the sol's own as beyond it; only acid that passes the sol's own
        // by 0.08 mol/L dissolves the precipitate.
        {"0.1 mol/L sulfuric acid", "0.1 mol/L sol bought", "H2SO4(溶解)", 0.1, as_added, Sees::Precipitate},
        {"0.2 mol/L hydrochloric acid", "0.1 mol/L sol bought", "HCl(溶解)", 0.2, as_added, Sees::Precipitate},
        {"0.2 mol/L nitric acid", "0.1 mol/L sol bought", "HNO3(溶解)", 0.2, as_added, Sees::Precipitate},
        {"0.2 mol/L hydrobromic acid", "0.1 mol/L sol bought", "HBr(溶解)", 0.2, as_added, Sees::Precipitate},
        {"0.2 mol/L sulfuric acid", "0.1 mol/L sol bought", "H2SO4(溶解)", 0.2, as_added, Sees::Dissolves},
        {"0.011 mol/L sulfuric acid", "0.01 mol/L sol bought", "H2SO4(溶解)", 0.011, as_added, Sees::Precipitate},
        {"acid just short of foreign", "0.01 mol/L sol bought", "HCl(溶解)", 0.009, acid, Sees::Sol},
        {"acid just foreign", "0.01 mol/L sol bought", "HCl(溶解)", 0.011, acid, Sees::Precipitate},
        {"0.005 mol/L hydrobromic acid", "0.01 mol/L sol bought", "HBr(溶解)", 0.005, as_added, Sees::Sol},
        {"0.02 mol/L hydrobromic acid", "0.01 mol/L sol bought", "HBr(溶解)", 0.02, as_added, Sees::Precipitate},
        {"1 mol/L hydrobromic acid", "0.01 mol/L sol bought", "HBr(溶解)", 1, as_added, Sees::Dissolves, {}, true},
        // Sulfuric acid up to the sol's own, and up to 0.01 mol/L more, is
        // what the sol of iron(III) sulfate holds: the beaker holds that
        // sol, and the sol stays.
        {"sulfuric acid well short of the sol's own", "0.1 mol/L sol bought", "H2SO4(溶解)", -0.0015, beyond_own,
         Sees::Precipitate},
        {"sulfuric acid just short of the sol's own", "0.1 mol/L sol bought", "H2SO4(溶解)", -0.0005, beyond_own,
         Sees::Sol},
        {"sulfuric acid just short of foreign", "0.1 mol/L sol bought", "H2SO4(溶解)", 0.009, beyond_own, Sees::Sol},
        {"sulfuric acid just foreign", "0.1 mol/L sol bought", "H2SO4(溶解)", 0.011, beyond_own, Sees::Precipitate},
        {"acid just short of dissolving the precipitate", "0.1 mol/L sol bought", "H2SO4(溶解)", 0.07, beyond_own,
         Sees::Precipitate},
        {"acid just enough to dissolve the precipitate", "0.1 mol/L sol bought", "H2SO4(溶解)", 0.09, beyond_own,
         Sees::Dissolves},
        // Dropped in.
        {"1 mol/L sulfuric acid dropped in", "FeCl3 drops", "H2SO4(溶解)", 0, {}, Sees::Dissolves, {1, 2, 3, 12}},
        {"1 mol/L hydrochloric acid dropped in", "FeCl3 drops", "HCl(溶解)", 0, {}, Sees::Dissolves, {1, 10, 2, 20}},
        {"2 mol/L hydrochloric acid dropped in", "FeCl3 drops", "HCl(溶解)", 0, {}, Sees::Dissolves, {2, 6, 1, 12}},
        {"1 mol/L hydrobromic acid dropped in", "FeCl3 drops", "HBr(溶解)", 0, {}, Sees::Dissolves, {1, 10, 2, 20}},
        {"1 mol/L nitric acid dropped in", "Fe(NO3)3 drops", "HNO3(溶解)", 0, {}, Sees::Dissolves, {1, 10, 2, 20}},
        {"1 mol/L sulfuric acid dropped in", "0.002 mol/L sol bought", "H2SO4(溶解)", 0, {}, Sees::Dissolves,
         {1, 2, 2, 10}},
        {"1 mol/L hydrochloric acid dropped in", "0.002 mol/L sol bought", "HCl(溶解)", 0, {}, Sees::Dissolves,
         {1, 3, 2, 15}},
        {"1 mol/L nitric acid dropped in", "0.002 mol/L sol bought", "HNO3(溶解)", 0, {}, Sees::Dissolves,
         {1, 3, 2, 15}},
        {"1 mol/L sulfuric acid dropped in", "0.05 mol/L sol bought", "H2SO4(溶解)", 0, {}, Sees::Dissolves,
         {1, 2, 2, 20}},
        {"1 mol/L hydrochloric acid dropped in", "0.05 mol/L sol bought", "HCl(溶解)", 0, {}, Sees::Dissolves,
         {1, 3, 2, 35}},
        {"1 mol/L nitric acid dropped in", "0.05 mol/L sol bought", "HNO3(溶解)", 0, {}, Sees::Dissolves,
         {1, 3, 2, 35}},
    };
    const TColor red_brown = lab.lib.allyp[find_yp(lab.lib, "Fe(OH)3沉淀(固体)")].color;
    for (const Sol& s : sols)
        for (const After& after : afters) {
            if (after.what && std::string(s.what) != after.sol)
                continue;
            for (const int options : {kPlain, kIonic}) {
                if (after.with_ions_only && options != kIonic)
                    continue;
                SCOPED_TRACE(std::string(s.what) + ", " + (after.what ? after.what : "the sol") +
                             (options == kIonic ? ", ionic" : ""));
                clear_lab(lab);
                const int b = Fill(options | (s.made ? kHeat | kOpen : 0), s.ml, {});
                const RONGQI& o = lab.exp.myrq[b];
                RunFor(s.made ? 20 : 0.1);
                Add(b, s.reagent, s.mol);
                Step(s.made ? 60 : 1);
                const double iron = std::string(s.reagent) == "Fe2(SO4)3(溶解)" ? 2 * s.mol : s.mol;
                EXPECT_GT(Mol(o, "Fe(OH)3胶体(溶解)"), 0.99 * iron) << "the sol";
                EXPECT_EQ(Mol(o, "Fe(OH)3沉淀(固体)"), 0);
                EXPECT_EQ(std::string(ShowsName(LiquidShows(calc_liquid_color(lab, b, 1), lab.water_color))),
                          ShowsName(Shows::RedBrown));
                if (!after.what)
                    continue;
                const double sol = Mol(o, "Fe(OH)3胶体(溶解)");
                auto precipitate = [&] { return Mol(o, "Fe(OH)3沉淀(固体)"); };
                auto dissolved = [&] { return sol - Mol(o, "Fe(OH)3胶体(溶解)") - precipitate(); };
                auto clouded = [&] {
                    LiquidCloud cloud;
                    return liquid_cloud(lab, o, o.all_yeti_ml, cloud) && cloud.color == red_brown && cloud.share > 0.2;
                };
                // The yellow of the iron(III) salt the acid makes (at 0.002
                // mol/L, all but colourless: no longer the red-brown sol).
                auto shows_yellow = [&] {
                    const Shows shows = LiquidShows(calc_liquid_color(lab, b, 1), lab.water_color);
                    if (iron / s.ml * 1000 > 0.005) {
                        EXPECT_EQ(std::string(ShowsName(shows)), ShowsName(Shows::Yellow));
                    } else {
                        EXPECT_NE(std::string(ShowsName(shows)), ShowsName(Shows::RedBrown));
                    }
                };
                if (after.dropwise.mol_per_l > 0) {
                    const Dropwise& w = after.dropwise;
                    int first = 0, shown = 0, clear_at = 0;
                    for (int drop = 1; drop <= w.dissolved_by && clear_at == 0; ++drop) {
                        Add(b, after.added, w.mol_per_l * 0.0002);
                        Add(b, "H2O(液体)", 0.2 / kWaterMolarMass);
                        Step(5);
                        if (precipitate() > 0.9 * sol) {
                            EXPECT_TRUE(clouded()) << "drop " << drop << ": the precipitate shows";
                            first = first ? first : drop;
                            ++shown;
                        } else if (dissolved() > 0.99 * sol) {
                            clear_at = drop;
                        }
                        if (!first) {
                            EXPECT_LT(dissolved(), 0.01 * sol) << "drop " << drop << ": nothing dissolved before";
                        }
                    }
                    EXPECT_GE(first, 1) << "a precipitate first";
                    EXPECT_LE(first, w.precipitate_by);
                    EXPECT_GE(shown, w.shown) << "for several drops";
                    EXPECT_GT(clear_at, 0) << "then it dissolves";
                    shows_yellow();
                    continue;
                }
                const Reads& r = after.reads;
                auto level = [&] {
                    if (!r.species[0])
                        return Mol(o, after.added) / o.all_yeti_ml * 1000;
                    double n = 0;
                    for (size_t k = 0; k < std::size(r.species); ++k)
                        if (r.species[k])
                            n += r.counts[k] * Mol(o, r.species[k]);
                    return n / o.all_yeti_ml * 1000;
                };
                double per_added = 1; // of what `reads` reads, per mol added
                for (size_t k = 0; k < std::size(r.species); ++k)
                    if (r.species[k] && std::string(r.species[k]) == after.added)
                        per_added = r.counts[k];
                Add(b, after.added, (after.level - level()) / per_added * o.all_yeti_ml / 1000);
                ASSERT_NEAR(level(), after.level, 1e-6);
                Step(0.2);
                if (after.sees != Sees::Sol) {
                    EXPECT_LT(Mol(o, "Fe(OH)3胶体(溶解)"), 0.01 * sol) << "coagulated";
                    EXPECT_TRUE(clouded()) << "the precipitate shows";
                }
                Step(9.8);
                switch (after.sees) {
                case Sees::Sol:
                    EXPECT_GT(Mol(o, "Fe(OH)3胶体(溶解)"), 0.99 * sol) << "the sol stays";
                    break;
                case Sees::Precipitate:
                    EXPECT_GT(precipitate(), 0.99 * sol) << "the precipitate stays";
                    break;
                case Sees::Dissolves:
                    EXPECT_GT(dissolved(), 0.99 * sol) << "the acid dissolves it";
                    shows_yellow();
                    break;
                case Sees::Coagulates:
                    EXPECT_LT(Mol(o, "Fe(OH)3胶体(溶解)"), 0.01 * sol) << "no sol comes back";
                    break;
                }
            }
        }
}

} // namespace
} // namespace tesmora

