// What the simulation step derives once and keeps: indices over the reagent
// and equation libraries, and per object its species' library records, its
// equation list resolved against its species, and what its last equation
// search saw. Nothing here is stored in a document; everything is checked
// against the records it was derived from and rebuilt on demand, so
// dropping it at any moment only costs time.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lab/sim/EquationExtent.h"
#include "lab/sim/EquationTerms.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/Receivers.h"

namespace tesmora::lab {

// Which library a derived index was built from.
struct LibStamp {
    uint32_t revision = 0;
    int yp_count = -1;
    int fcs_count = -1;
    bool operator==(const LibStamp&) const = default;
};
inline LibStamp lib_stamp(const ChemLibrary& lib)
{
    return LibStamp{lib.revision, lib.allyp_count(), lib.allfcs_count()};
}

// Partner forms of one reagent's formula, as library positions or -1.
enum PartnerForm { kPartnerSolid = 0, kPartnerDissolved = 1, kPartnerGas = 2, kPartnerLiquid = 3 };

// What ions form when they leave the water: a salt (or an acid) whose
// library dissociation "S(溶解) => ions" gives its dissolved form, with the
// ions per mol of it and the form it leaves the water in: its solid, else
// its own liquid (a liquid of its own, at the same molar mass: sulfuric
// acid), else its gas (-1: none).
struct IonSalt {
    int dissolved = -1;
    int form = -1;
    int n = 0; // ions
    std::array<int, kFcsSideMax> ion{};
    std::array<double, kFcsSideMax> per_mol{};
    // Its dissociation runs one way (a strong electrolyte); a weak one
    // stands at its degree, the water holding it as its molecules.
    bool strong = false;
    // The hydrogen ions a mol of it gives: an acid's, 0 for a salt.
    double hydrogen = 0;
    // A strong acid that leaves boiling water as its gas: the concentration
    // (mol/L, as a condition reads it) from which the library lets the
    // boiling acid give off its gas ("HCl(溶解) == HCl(气体)" with
    // "温度>99 浓度>6"), the acid's constant-boiling concentration; 0 for
    // any other.
    double steam_level = 0;
};

// A hydrated form of a dissolved gas: what its library hydration
// "X(溶解) + H2O(液体) <=> Y(溶解)" makes of it, with the mol of the gas
// and of the water each mol of it holds.
struct Hydrate {
    int form = -1;
    double per_mol = 1;
    double water = 1;
};

// What a species becomes by a library equation, per mol of it: the
// species the equation's net change makes, with the mol of each.
struct MadeOf {
    int equation = -1; // none
    std::vector<std::pair<int, double>> made;
};

struct LibIndex {
    LibStamp stamp;
    int water = -1; // "H2O(液体)"
    int hydrogen = -1; // "H+(离子)"
    int hydroxide = -1; // "OH-(离子)"
    // Per reagent: its "(固体)", "(溶解)", "(气体)" and "(液体)" forms.
    std::vector<std::array<int, 4>> partner;
    // Per species name: the library equations that can qualify in the
    // automatic search (search_pass) only while it is held, ascending: each
    // equation under one of its reactants, and a "可逆" one also under one
    // of its products (the species of the side fewest equations name).
    std::unordered_map<std::string, std::vector<int>, NameHash, std::equal_to<>> by_species;
    // Equations that qualify whatever the species list holds (an empty
    // reactant side; a "可逆" one with an empty product side).
    std::vector<int> always;
    // Per equation: its terms, what the search reads of its sides (with
    // their species' library positions);
    std::vector<EquationTerms> terms;
    // its condition as the search tests it; whether it is a
    // hydrolysis (kHydrolysisTag), which no search lists; whether it takes
    // part in settling an indicator's ions (settles_ions).
    std::vector<SearchCondition> conditions;
    std::vector<char> hydrolysis;
    std::vector<char> settles;
    // What an absence of an ion also names (Reaction.h).
    IonCarriers ion_carriers;
    // The salts ions form, the least soluble first (then in library
    // order), and per reagent the one whose dissolved form it is, or -1.
    std::vector<IonSalt> ion_salts;
    std::vector<int> salt_of;
    // Every dissociation of a dissolved species into ions (those of
    // ion_salts and those with no form to leave the water in), and per
    // reagent the one of its dissolved form, or -1.
    std::vector<IonSalt> dissociations;
    std::vector<int> dissociation_of;
    // The strong acids that do not leave boiling water (no steam_level:
    // sulfuric acid): their hydrogen ions stay with their own anions when
    // the steam takes the volatile acids. And the strong acids that do,
    // the most volatile (the lowest steam_level) first.
    std::vector<IonSalt> fixed_acids;
    std::vector<IonSalt> volatile_acids;
    // Per reagent: whether it is a dissolved gas that the water holds as
    // its molecules, neither as ions of a strong electrolyte nor in
    // hydrated forms, and whose gas is no liquid's vapour (hydrogen
    // sulfide, chlorine), which the steam takes as it is.
    std::vector<char> molecular_gas;
    // Per reagent: whether it is the dissolved form of a substance that is
    // a liquid of its own (the library holds its "(液体)" form at the same
    // molar mass: sulfuric acid, acetic acid), which mixes with the water
    // whatever else the water holds; its gas is its vapour.
    std::vector<char> pure_liquid;
    // Per reagent: the temperature at which the library lets it boil, by a
    // one-way equation that takes it alone to its own gas under "温度>",
    // the lowest of them; 0 where the library names none. For a liquid, its
    // boiling point ("H2SO4(液体) == H2SO4(气体)" under "温度>338"); for a
    // dissolved substance, where it leaves the liquid it is in as its gas
    // (bromine at 59 °C, "Br2(溶解) == Br2(气体)" under "温度>59 无H2O(液体)";
    // the acids that the steam takes from 99 °C, carbon dioxide from 50 °C),
    // and boils_dry says whether that equation asks for no water: where the
    // library says that the substance boils without water.
    std::vector<double> boils_at;
    std::vector<char> boils_dry;
    // Per solid: the library's decompositions of it, the one-way molecular
    // equations that take it alone ("NH4Cl(固体) == NH3(气体) + HCl(气体)"
    // under "温度>340"), ascending. Per liquid: the equation that takes it
    // alone to its own gas at its boiling point ("H2SO4(液体) ==
    // H2SO4(气体)" under "温度>338", water's under "温度>100").
    std::vector<std::vector<int>> decompositions;
    // The one-way equations of ions alone that run only without water
    // ("2HSO3-(离子) == SO32-(离子) + SO2(气体) + H2O(气体)" under
    // "无H2O(液体)"), ascending.
    std::vector<int> dry_ion_equations;
    // Per ion: its charge, the library's 化合价 of its record.
    std::vector<double> charge;
    // The dissociations in the order in which ions left without water pair
    // off as the species they give: the acids that leave boiling water,
    // the most volatile first; the precipitates that two ions make at once
    // by an equation of the library (their species the solid itself); the
    // salts with a solid or a gas, the least soluble first; the other
    // acids; the rest.
    std::vector<IonSalt> dry_pairs;
    // Per reagent: what a dissolved species that has no solid or gas form
    // of its own becomes where no water holds it, by the first one-way
    // library equation that, taken as its net change, consumes it and
    // nothing else, with no other reactant but water (no catalyst), and is
    // no dissociation into ions (the colloid dried gives the coagulated
    // precipitate; hydrogen peroxide dried decomposes at its boiling
    // point).
    std::vector<MadeOf> dry_form;
    // Per solid that a dissolved salt crystallises as: what a mol of its
    // crystals and `water` mol of the water they come out of make, by the
    // first one-way library equation that takes the two alone
    // ("FeCl3(固体) + 3H2O(液体) == Fe(OH)3(固体) + 3HCl(气体)").
    struct CrystalWater {
        MadeOf made;
        double water = 0;
    };
    std::vector<CrystalWater> crystal_hydrolysis;
    // Per reagent: the salts (positions in ion_salts, ascending) it is an
    // ion of.
    std::vector<std::vector<int>> salts_with_ion;
    // The most ml a gram of a salt's solid form fills (that of the lightest
    // salt), 0 for none.
    double salt_ml_per_g = 0;
    // Per dissolved gas: its hydrated forms, which hold it in the water as
    // it does and count with it against its solubility.
    std::vector<std::vector<Hydrate>> hydrates;
    // Per reagent: the gas it is or holds in the water (the position of the
    // gas's "(气体)" form, or -1), and the mol of that gas a mol of it holds
    // there: 1 for the gas's dissolved form, a hydrated form's per_mol, 0
    // for the gas itself.
    std::vector<std::pair<int, float>> held_gas;
    // Per reagent: the hydrogen ions a mol of it gives as a liquid strong
    // acid (its dissolved form's dissociation, which runs one way), 0 for
    // any other.
    std::vector<double> acid_h;
    // The least room (ml) a mol of hydrogen ions takes in a liquid strong
    // acid, pure: that of the most concentrated; 0 without one.
    double acid_room = 0;
};

// Counts kept for the tests: the most halving iterations one reversible
// equation took in one call, and how many calls ended by the cap; the
// settlings of an indicator's ions that did not converge.
struct ReactStats {
    int most_iterations = 0;
    int capped = 0;
    int unsettled = 0;
};

class LabSimState final : public LabSimCache {
public:
    LibIndex index;
    bool in_step = false;
    // The number of the step that runs (while in_step), counting the steps.
    uint64_t step_number = 0;
    uint64_t run_serial = 1; // counts runs; per-run memories compare against it
    // The runs in which the gas stages last reported too many tubes and a
    // negative gas total (each shows once per run).
    uint64_t tubes_warned_run = 0;
    uint64_t gas_warned_run = 0;
    ReactStats stats;
    SearchFound found;     // what the step's search found
    ReceiverPlaces places; // scratch of the flows
};

// One species of an object as the step reads it: its library position (or
// -1) and its state, kept while its name stays.
struct SpeciesSlot {
    std::string name;
    int yp = -2; // -2: not looked up yet
    YpPhase phase = YpPhase::Other;
    bool indicator = false; // is_indicator(name)
    // In solution: the concentration from which it shows its colour in full.
    double color_full = kDefaultColorFull;
};

// One equation of an object's list as the passes apply it.
struct ListedEquation {
    EquationTerms terms;
    bool complete = false; // every species it names is in the object's list
    // Its terms that take part, as positions in the object's list.
    ResolvedSide reactants, products;
    // Its passes (equation_passes), none for a hydrolysis.
    bool one_way_pass = false;
    bool reversible_pass = false;
    bool water_pass = false;
    // It takes part in settling an indicator's ions (settles_ions).
    bool settles = false;
    StepCondition condition; // parse_equation_condition
};

// The hydrogen ions a vessel's indicators read (SettledIons.h), with what
// they were worked out from, kept in the state of the object's layout (a
// new layout makes them stale): the plan of the settling (SettledIons.cpp),
// which holds while the conditions it was found under give the same (as
// last tested at `heated`, `wendu` and `tested_mol`); and the amounts of
// the species it counts and the volumes of the phases it last settled.
// Kept until any of it changes by more than an indicator could show; while
// only amounts change, the plan is kept. The work of the settling (its
// equilibrium's make-up and the amounts it last settled to, where the next
// settling starts) goes with it. A settling that did not converge leaves no
// ions (the amounts as they stand decide) and is tried again in the next
// step.
struct SettledPlan;
struct SettledWork;
struct SettledIons {
    bool fresh = false; // the plan was worked out for the object's layout
    std::shared_ptr<const SettledPlan> plan; // null until worked out
    int32_t heated = 0;
    double wendu = 0;
    std::vector<double> tested_mol;
    std::vector<double> mol;
    int water = -1; // the water among the vessel's species, or -1
    Phases volumes;
    bool found = false;       // some equilibrium applies, and it settled
    bool failed = false;      // it did not settle
    uint64_t failed_step = 0; // the step in which it did not
    double h_mol = 0;
    int solved = 0; // times worked out (the tests count them)
    std::shared_ptr<SettledWork> work;
};

class RqSimState final : public RqSimCache {
public:
    LibStamp species_stamp;
    std::vector<SpeciesSlot> species;
    // The first `trusted` slots were checked against the object's names in
    // step `trusted_step` (species_infos).
    uint64_t trusted_step = 0;
    int trusted = 0;

    // The layout: the object's revision and the library it was derived
    // for, and its equation list resolved against its species.
    bool has_layout = false;
    uint64_t layout_revision = 0;
    LibStamp layout_stamp;
    std::vector<ListedEquation> listed;
#ifndef NDEBUG
    // What the revision stood for, which the sanitized test build checks.
    std::vector<std::string> names;
    std::vector<FANGCHENGSHI> equations;
    int32_t smart_fcs = 0, lizi_fcs = 0;
#endif

    // The last search of this layout appended nothing and found no fault:
    // a search would do the same while the heating and the temperature
    // stay, or while no equation it held back by its condition passes.
    bool search_idle = false;
    int32_t search_heated = 0;
    double search_wendu = 0;
    std::vector<int> held_back;
    bool held_back_by_amounts = false; // one of them names a concentration or an absence

    SettledIons settled;

    // Listed equations whose condition has already reported a bad
    // temperature in run `warned_run`.
    uint64_t warned_run = 0;
    std::bitset<kRqFcsMax> warned;
};

// The laboratory's state, created on first use; the library index is
// rebuilt when the library changed since it was built.
LabSimState& lab_sim_state(const Laboratory& lab);
const LibIndex& lib_index(const Laboratory& lab);
RqSimState& rq_sim_state(const RONGQI& r);

// Species k of object r (0 <= k < its count): library position and state.
const SpeciesSlot& species_slot_lookup(const Laboratory& lab, const RONGQI& r, int k);
[[gnu::always_inline]] inline const SpeciesSlot& species_slot(const Laboratory& lab, const RONGQI& r, int k)
{
    // The usual case, inline: the slot is there and its name unchanged.
    if (r.sim_cache) {
        const RqSimState& s = static_cast<const RqSimState&>(*r.sim_cache);
        const size_t kk = static_cast<size_t>(k);
        if (kk < s.species.size() && s.species[kk].yp != -2 && s.species_stamp == lib_stamp(lab.lib) &&
            same_name(s.species[kk].name, r.yp_name[kk]))
            return s.species[kk];
    }
    return species_slot_lookup(lab, r, k);
}

// What a pass over all of an object's species reads of each: its library
// position, state and whether it is an indicator. (Left uninitialised: a
// pass fills the entries it reads.)
struct SpeciesInfo {
    int yp;
    YpPhase phase;
    bool indicator;
};
using SpeciesInfos = std::array<SpeciesInfo, kRqYpMax>;
// Fills out[first .. count - 1] for object r's species as species_slot gives
// them, the library checked once; the object's species count. Within one
// simulation step the names are checked once: a step renames no species of
// an object (it only appends them), so what was checked earlier in the same
// step still holds. (The sanitized test build checks that it does.)
int species_infos(const Laboratory& lab, const RONGQI& r, SpeciesInfos& out, int first = 0);

// Whether reagent y is a liquid strong acid (LibIndex::acid_h).
inline bool is_liquid_acid(const LibIndex& idx, int y)
{
    return y >= 0 && static_cast<size_t>(y) < idx.acid_h.size() && idx.acid_h[static_cast<size_t>(y)] > 0;
}
// The hydrogen ions that the liquid acids among the first n species give,
// the species' library positions `slots` and their amounts `mol` (mol).
double liquid_acid_hydrogen(const LibIndex& idx, const SpeciesInfos& slots, int n, const double* mol);

// Whether state s holds the layout object r has: derived for the revision
// r carries (its species names, listed equations and options) and the
// library as it is. Deriving it again resolves the list afresh, and what
// was worked out for the layout before (the search's memory, the settled
// ions' plan) no longer holds. (The sanitized test build checks that an
// object that keeps its revision keeps what the revision stood for.)
bool same_layout(const Laboratory& lab, const RqSimState& s, const RONGQI& r);
void derive_layout(const Laboratory& lab, RqSimState& s, const RONGQI& r);
// Object r's state with its layout as the object has it now.
RqSimState& rq_layout(const Laboratory& lab, const RONGQI& r);
#ifndef NDEBUG
// Whether object r still has what its revision stood for when the layout of
// s was derived: its species names, its listed equations, whole, and its
// two equation options (what same_layout checks).
bool revision_holds(const RqSimState& s, const RONGQI& r);
#endif

} // namespace tesmora::lab
