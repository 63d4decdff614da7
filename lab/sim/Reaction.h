// The reaction step of one object: the automatic equation search and the
// application of the object's equation list (one-way equations, then the
// reversible ones driven towards their equilibrium degree, then the water
// ionisation). Only amounts in mol change; masses and volumes follow at the
// next calc_rq.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lab/sim/Experiment.h"
#include "lab/sim/ReagentNames.h"

namespace tesmora::lab {

inline constexpr const char* kMsgTemperatureNotNumber = "反应条件中温度参数必须是一个实数";
inline constexpr const char* kMsgConcentrationNotNumber = "反应条件中浓度参数必须是一个实数";
inline constexpr const char* kCondHeat = "加热";
inline constexpr const char* kCondStrongHeat = "加强热";
inline constexpr const char* kCondHighTemp = "高温";
inline constexpr const char* kCondIgnite = "点燃";
inline constexpr const char* kCondAbove = "温度>";
inline constexpr const char* kCondBelow = "温度<";
// "浓度>8", "浓度<8": the concentration of the equation's first reactant in
// solution (concentration_species). "浓度" may name what it reads before
// its sign, as "无" does: a species name ("浓度HCl(溶解)<0.08"), a formula
// (every state of it in solution), or an ion's formula ("浓度H+<0.08": the
// ion and the dissolved species that give it, each counted as many times
// as one of it gives the ion).
inline constexpr const char* kCondConcentration = "浓度";
inline constexpr const char* kCondConcAbove = "浓度>";
inline constexpr const char* kCondConcBelow = "浓度<";
// "无" followed by a species name ("无NO3-(离子)") or a formula ("无HNO3",
// every state of it): fails while the object holds more than kAbsentTrace
// mol of such a species. The formula of an ion ("无NO3-") names the ion in
// every form, also the dissolved species that give it (IonCarriers), so
// that the molecular equations of a vessel without ions can ask for its
// absence; its species name ("无NO3-(离子)") names the ion alone.
inline constexpr const char* kCondAbsent = "无";
inline constexpr double kAbsentTrace = 1e-10;

// At most this many halving iterations for one reversible equation in one
// call; a few hundred settle any equation the library can hold.
inline constexpr int kMaxHalvingIterations = 10000;
inline constexpr int kMaxConditionTokens = 10;

// The factor of an object's speed slider s (0..20): s clamped to 1..19;
// 1 at 10, s - 9 above, 0.1 s below. The heating uses it too.
double speed_factor(int32_t s);

// NoNumber: a temperature that is no number; NoConcentration: a
// concentration that is no number.
enum class CondResult { Pass, Fail, NoNumber, NoConcentration };

inline bool is_bad_number(CondResult r)
{
    return r == CondResult::NoNumber || r == CondResult::NoConcentration;
}
// The message a bad number shows.
const char* bad_number_message(CondResult r);

// A condition token as read once: what it asks of the object.
struct Condition {
    enum class Kind {
        Pass, Fail, Heat, StrongHeat, HighTemp, Above, Below, NoNumber,
        ConcAbove, ConcBelow, NoConcentration, Absent
    };
    Condition() = default;
    Condition(Kind k, double value = 0) : kind(k), x(value) {}
    Kind kind = Kind::Pass;
    double x = 0; // the temperature of Above and Below, the concentration of ConcAbove and ConcBelow
    std::string absent; // what Absent names: a species name or a formula
    std::string absent_ion; // the ion's name ("NO3-(离子)") when Absent is an ion's formula, else empty
    // What ConcAbove and ConcBelow read when the token names it (a species
    // name or a formula; empty: the first reactant), and the ion's name
    // when that is an ion's formula.
    std::string of;
    std::string of_ion;
};
Condition parse_condition_token(std::string_view token);

// Per ion name ("NO3-(离子)"), the dissolved species that the library's
// one-way dissociations split into it ("HNO3(溶解)", "KNO3(溶解)" ...), in
// the order of their names, each with how many of the ion one of it gives
// (2 for "H2SO4(溶解)" and "H+(离子)").
struct IonCarrier {
    std::string name;
    double count = 1;
};
using IonCarriers = std::unordered_map<std::string, std::vector<IonCarrier>>;
IonCarriers ion_carriers(const ChemLibrary& lib);

// One condition token against the object's heating, temperature and
// species, and against `concentration` (what an unnamed concentration
// token reads, the first reactant's, concentration_species); a
// concentration token that names what it reads reads it in the object's
// liquid of `liquid_ml` (with `carriers`, an ion's formula also through
// the species that give the ion). The
// search (`in_search`) and the application differ only on "高温", which the
// application lets pass. A "温度>" or "温度<" whose rest is not a finite
// number gives NoNumber; a "浓度>" or "浓度<" likewise NoConcentration. "无"
// and a name fails while the object holds some of what the name names (see
// holds_named); "无" alone, or with a name the object has no species of
// ("无水"), passes; with `carriers`, "无" and an ion's formula also fails
// while the object holds one of the ion's carriers.
CondResult test_condition(const Condition& c, const RONGQI& o, bool in_search, double concentration = 0,
                          const IonCarriers* carriers = nullptr, double liquid_ml = 0);
CondResult test_condition_token(std::string_view token, const RONGQI& o, bool in_search, double concentration = 0);

// The search's tokens of a condition: blank-separated, at most 10; blanks
// before a token are skipped, and a blank at the end leaves a last, empty
// token. An empty condition has none.
struct CondTokens {
    std::array<std::string_view, kMaxConditionTokens> token;
    int count = 0;
};
CondTokens split_condition(std::string_view condition);

// The search's test of a whole condition: every token in order until the
// first that does not pass.
CondResult test_search_condition(std::string_view condition, const RONGQI& o, double concentration = 0);

// Whether a condition names a concentration ("浓度>8", "浓度<8",
// "浓度H+<0.08").
bool names_concentration(std::string_view condition);
// Whether a condition holds a concentration token that names nothing, and
// so reads the equation's first reactant in solution ("浓度>8").
bool reads_first_reactant(std::string_view condition);
// Whether a condition names what the object must not hold ("无NO3-").
bool names_absence(std::string_view condition);

// Whether object o holds more than kAbsentTrace mol of a species named
// `what` exactly ("NO3-(离子)"), or whose formula is `what` ("HNO3":
// "HNO3(溶解)", "HNO3(液体)" ...).
bool holds_named(const RONGQI& o, std::string_view what);
// Whether species `name` is what "无" and `what` names: the name itself, or
// a name whose formula is `what`.
bool is_named(std::string_view name, std::string_view what);

// The species whose concentration a concentration token of equation e
// reads: its first reactant in solution (a "(液体)", "(溶解)" or "(离子)"
// species) other than water, the solvent; for an equation whose only
// reactant in solution is water, its first product in solution other than
// water (what it makes of the water, "2HNO3(溶解)" of "3NO2 + H2O"). Null
// when it has none.
const std::string* concentration_species(const FANGCHENGSHI& e);
// What a concentration token reads: mol of a species per litre of the
// object's liquid of `liquid_ml` (the volumes of its "(液体)" species); 0
// for none; infinite for some in no liquid.
double concentration_in(double mol, double liquid_ml);

// The condition of a listed equation as each step tests it: the whole text
// as one token; but a condition that names a concentration or a species
// that must be absent, which change as the reaction runs, is tested token
// by token as the search tests it.
struct StepCondition {
    std::array<Condition, kMaxConditionTokens> token;
    int count = 0;
    bool by_tokens = false;
};
// Whether a token of condition c reads the heating or the temperature
// ("加热", "加强热", "高温", "温度>", "温度<"); whether one reads the
// amounts (a concentration, or an absence).
bool reads_temperature(const StepCondition& c);
bool reads_amounts(const StepCondition& c);
StepCondition parse_step_condition(std::string_view condition);
CondResult test_step_condition(const StepCondition& c, const RONGQI& o, double concentration,
                               const IonCarriers* carriers = nullptr, double liquid_ml = 0);

// A library equation's condition as the search tests it, every token,
// parsed once: the search tests the equations an object holds back again
// whenever amounts change.
struct SearchCondition {
    StepCondition tokens;
    bool concentration = false; // a token names a concentration
    bool amounts = false;       // reads_amounts(tokens)
    std::string concentration_of; // what a concentration token reads (concentration_species), or empty
};
SearchCondition parse_search_condition(const FANGCHENGSHI& e);
CondResult test_search_condition(const SearchCondition& c, const RONGQI& o, double concentration,
                                 const IonCarriers* carriers = nullptr, double liquid_ml = 0);

struct ListedEquation;
struct LibIndex;
// The two tests of an equation's condition in object o, which the step and
// the settling of the indicators' ions (SettledIons.h) share: a listed
// equation's as each step tests it (its StepCondition, a concentration it
// names read in the object's liquid of `liquid_ml`, an ion's absence seen
// through the salts that carry it); and library equation f's as the
// automatic search tests it.
CondResult test_listed_condition(const ListedEquation& l, const RONGQI& o, double liquid_ml,
                                 const IonCarriers& carriers);
CondResult test_library_condition(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, int f);

// The volumes (ml) of an object's liquid, gas and solid phases: the sums of
// the volumes of its "(液体)", "(气体)" and "(固体)" species as the last
// calc_rq left them (a reaction step changes amounts only, so they hold
// for all of it).
struct Phases {
    double liquid = 0, gas = 0, solid = 0;
};
Phases phase_totals(const Laboratory& lab, const RONGQI& o);

// How a species of state `ph` takes part in an equilibrium's quotient over
// the phases `v`. A solid takes part as a pure solid, whatever else is
// solid beside it: it counts 1, so that an equilibrium with solids (iron,
// its oxide, steam and hydrogen) is set by the other species alone; whether
// it can go on is the amounts' matter (a side whose solid is used up moves
// no further). Any other species by its concentration, mol per litre of its
// own phase (the liquid for "(液体)", "(溶解)" and "(离子)"): `per_mol`
// times its amount. A species in a phase of no volume (1e-10 ml or less),
// or of no named state, has concentration 0, so that such a side counts as
// absent. The step's reversible passes and the settling of the indicators'
// ions take every quotient from here.
struct QuotientTerm {
    bool pure = false;
    double per_mol = 0;
    double factor(double mol) const { return pure ? 1.0 : mol * per_mol; }
};
QuotientTerm quotient_term(YpPhase ph, const Phases& v);

// The automatic equation search of object i (whatever its smart_fcs): every
// library equation that is no hydrolysis (kHydrolysisTag), is not yet
// listed, passes the ionic option, has its reactants (or, reversible, its
// products) among the species names and meets its conditions is appended
// while the list holds fewer than 50, and the species it names are
// appended. A temperature condition that is no
// number shows "反应条件中温度参数必须是一个实数", stops the run and returns
// false at once.
bool search_rq_fcs(Laboratory& lab, int i);

// One reaction step of object i: qiti_new := 0, the search while smart_fcs
// is 1, the three passes over its list, and guti_peak.
void react_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
