// The reaction step of one object: the automatic equation search and the
// application of the object's equation list (one-way equations, then the
// reversible ones driven towards their equilibrium degree, then the water
// ionisation). Only amounts in mol change; masses and volumes follow at the
// next calc_rq.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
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
// as one of it gives the ion). The level after the sign may add, joined by
// "+", so many times the concentration of other species, each a species
// name with its number in front ("浓度H+>0.01+3Fe(OH)3胶体(溶解)": the
// hydrogen ions pass three times the colloid's concentration by 0.01
// mol/L); such a species counts whatever its state, a solid too, per litre
// of the liquid. A level that is neither (a number that is none, "O.1"; a
// stray "+"; a state without a formula) is no level.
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
// "或" between tokens: the condition passes when the tokens before it all
// pass or the tokens after it do ("浓度H+>0.1 或 浓度OH->0.1"); a run of
// tokens between two "或" passes when each of its tokens passes, and one
// that is empty passes. A condition with "或" is tested token by token in
// every step, as one that names a concentration is.
inline constexpr const char* kCondOr = "或";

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
        ConcAbove, ConcBelow, NoConcentration, Absent, Or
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
    // The species whose concentrations, so many times each, add to the
    // level x of ConcAbove and ConcBelow.
    struct LevelTerm {
        double times = 1;
        std::string of;
    };
    std::vector<LevelTerm> level_terms;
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
// number gives NoNumber; a "浓度>" or "浓度<" likewise NoConcentration
// (unless its level is a finite number and species so many times, see
// kCondConcentration), and so does "浓度" and a name without a sign
// ("浓度H+=0.08"). "无"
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
// first that does not pass, then on from the next "或", if any.
CondResult test_search_condition(std::string_view condition, const RONGQI& o, double concentration = 0);

// Whether a condition names a concentration ("浓度>8", "浓度<8",
// "浓度H+<0.08").
bool names_concentration(std::string_view condition);
// Whether a condition holds a concentration token that names nothing, and
// so reads the equation's first reactant in solution ("浓度>8").
bool reads_first_reactant(std::string_view condition);
// Whether a condition names what the object must not hold ("无NO3-").
bool names_absence(std::string_view condition);
// Whether a condition joins runs of tokens with "或".
bool names_alternative(std::string_view condition);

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
// that must be absent, which change as the reaction runs, or that joins
// alternatives with "或", is tested token by token as the search tests it.
struct StepCondition {
    std::array<Condition, kMaxConditionTokens> token;
    int count = 0;
    bool by_tokens = false;
    // Of an equation's condition (parse_equation_condition): the species a
    // concentration token that names nothing reads (concentration_species),
    // by name; empty when no token reads one.
    std::string first_reactant;
};
// What the tokens of condition c read of the object, as bits: the amounts
// (a concentration, or an absence), the heating ("加热", "加强热", "高温"),
// the temperature ("加强热", "高温", "温度>", "温度<"); whether one reads
// the amounts.
enum : uint8_t { kReadsAmounts = 1, kReadsHeating = 2, kReadsTemperature = 4 };
uint8_t condition_reads(const StepCondition& c);
bool reads_amounts(const StepCondition& c);
StepCondition parse_step_condition(std::string_view condition);
// Equation e's condition as each step tests it, with what a concentration
// token that names nothing reads.
StepCondition parse_equation_condition(const FANGCHENGSHI& e);
CondResult test_step_condition(const StepCondition& c, const RONGQI& o, double concentration,
                               const IonCarriers* carriers = nullptr, double liquid_ml = 0);

// A library equation's condition as the search tests it, every token,
// parsed once: the search tests the equations an object holds back again
// whenever amounts change.
struct SearchCondition {
    StepCondition tokens;
    bool concentration = false; // a token names a concentration
    bool amounts = false;       // reads_amounts(tokens)
    uint8_t reads = 0;          // condition_reads(tokens)
};
SearchCondition parse_search_condition(const FANGCHENGSHI& e);
CondResult test_search_condition(const SearchCondition& c, const RONGQI& o, double concentration,
                                 const IonCarriers* carriers = nullptr, double liquid_ml = 0);

struct LibIndex;
struct SpeciesInfo;
using SpeciesInfos = std::array<SpeciesInfo, kRqYpMax>;
// The one test of an equation's condition `c` (parse_equation_condition,
// or a search's tokens) in object o, which the step, the search and the
// settling of the indicators' ions (SettledIons.h) share: its tokens in
// order, as the search (`in_search`) or a step tests them; a concentration
// that names nothing read from the species c.first_reactant, found by
// name, one that names what it reads from those species, each in the
// object's liquid of `liquid_ml`; an ion's absence seen through the salts
// that carry it.
CondResult test_equation_condition(const StepCondition& c, const RONGQI& o, bool in_search, double liquid_ml,
                                   const IonCarriers& carriers);
// Library equation f's condition as the automatic search tests it (the
// liquid's volume worked out only for a concentration).
CondResult test_library_condition(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, int f);

// The volumes (ml) of an object's liquid, gas and solid phases: the sums of
// the volumes of its "(液体)", "(气体)" and "(固体)" species as the last
// calc_rq left them (a reaction step changes amounts only, so they hold
// for all of it).
struct Phases {
    double liquid = 0, gas = 0, solid = 0;
};
Phases phase_totals(const Laboratory& lab, const RONGQI& o);
// The same from the object's n species as species_infos gives them.
Phases phase_totals(const SpeciesInfos& slots, int n, const RONGQI& o);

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

// Which passes of the step apply an equation, by its mode and tag: a mode
// other than "可逆" runs one way (the first pass), a mode other than "单向"
// is driven to its degree (the second pass, or the third for the water
// ionisation), so that a mode that is neither is applied by both and stands
// at its degree once it rests. A hydrolysis (kHydrolysisTag) is applied by
// none (`runs` false); the settling of an indicator's ions (SettledIons.h)
// takes it by its mode as the others.
struct Passes {
    bool one_way = false;     // the first pass
    bool reversible = false;  // the second
    bool water = false;       // the third
    bool runs = false;        // the step applies it at all
    // At rest it stands at its degree; otherwise it has run as far as its
    // reactants go.
    bool equilibrium() const { return reversible || water; }
};
Passes equation_passes(const FANGCHENGSHI& f);

// Whether every species equation f names is in solution (in_solution of
// its phase): a reaction within the liquid.
bool in_solution(const FANGCHENGSHI& f);

// The automatic equation search. One pass over the library, in library
// order, as a step makes it over object o: every library equation that is
// not listed yet, passes the ionic option, has its reactants (or, "可逆",
// its products) among the species names and meets its conditions as the
// search tests them is listed while the list holds fewer than 50, and the
// species it names that the object lacks are appended (its products, then
// its reactants) while the species list holds fewer than 100, also when
// the list was full. Species appended in a pass let later equations of the
// library qualify in the same pass. A condition whose number is no number
// ends the pass at once (`fault`).
//
// The pass changes nothing: it counts what it would append on top of what
// `found` holds already, so that the step appends it and the settling of an
// indicator's ions takes it without appending, and so that passes repeated
// on the same `found` give what the steps of a run would list over time.
// Besides the equations a search lists (`listable`, the step's), the pass
// can take the library's hydrolysis (`hydrolysis`), which no search lists
// but the settling takes: the same rules, without the cap of the list.
struct SearchFound {
    std::vector<int> equations;       // library positions, in the order taken
    int listed = 0;                   // of them, those the object's list takes (no hydrolysis)
    std::vector<std::string> species; // appended names, in order
    // The equations held back by their conditions alone, and whether one of
    // them reads the amounts (a concentration, an absence).
    std::vector<int> held_back;
    bool held_back_by_amounts = false;
    // The conditions it tested that read what may change (condition_reads),
    // with what each gave: while each gives the same, a pass over the same
    // layout finds the same.
    struct Check {
        int equation = 0;
        uint8_t reads = 0;
        CondResult result = CondResult::Pass;
    };
    std::vector<Check> checks;
    CondResult fault = CondResult::Pass;
    // Per library equation: a pass found it present and decided what
    // becomes of it (taken, held back, listed already, of the other mode).
    std::vector<char> decided;
    std::vector<uint64_t> candidates; // scratch of a pass: a bit per library equation
    // Scratch of a pass: a bit per library species the object holds or
    // `species` names.
    std::vector<uint64_t> held;
    // Empty again, keeping the memory.
    void clear();
};
// One pass over the library of `idx` (lib_index); true when it took an
// equation or a species.
bool search_pass(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, bool listable, bool hydrolysis,
                 SearchFound& found);

// The step's search of object i (whatever its smart_fcs): search_pass,
// with what it finds appended to the object. A condition that is no number
// shows its message, stops the run and returns false.
bool search_rq_fcs(Laboratory& lab, int i);

// What a reaction step did with gas: the mol of the gas in qiti_new that
// formed in the liquid itself, not from a solid reactant (a marble chip's
// gas rises from it as it forms), and the mol of gas its equations took.
// Per gas (the library position of its "(气体)" form), for the first few
// gases the step formed or held: the mol of it that the equations formed
// to bubble up, and what they put into the water in the forms that hold it
// there (its dissolved form, carbonic acid of carbon dioxide) less what
// they took of those forms.
struct GasFormed {
    double in_liquid = 0;
    double taken = 0;
    struct Tally {
        int gas = -1;
        double bubbled = 0;
        double held = 0;
    };
    std::array<Tally, 4> tally{};
    int tallied = 0;

    // Adds d mol to what gas g bubbled, or to what its held forms gained
    // (taken: d below 0); nothing once the tallies are full. (Out of the
    // step's usual path: most equations name no gas.)
    void add_bubbled(int g, double d);
    void add_held(int g, double d);
    // The gas the equations took back: what they took as gas, and of each
    // gas they formed to bubble up as much as they took net of the same gas
    // held in the water (the gas a solid gives that the liquid dissolved in
    // the step before and its reactions take up again).
    double taken_back() const
    {
        double back = taken;
        for (int k = 0; k < tallied; ++k) {
            const Tally& t = tally[static_cast<size_t>(k)];
            back += std::min(t.bubbled, std::max(0.0, -t.held));
        }
        return back;
    }
};
// One reaction step of object i: qiti_new := 0, the search while smart_fcs
// is 1, the three passes over its list, and guti_peak.
GasFormed react_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
