// What the simulation step derives once and keeps: indices over the reagent
// and equation libraries, and per object what its last equation search saw.
// Nothing here is stored in a document; everything is rebuilt on demand, so
// dropping it at any moment only costs time.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// Which library a derived index was built from.
struct LibStamp {
    uint32_t revision = 0;
    int yp_count = -1;
    int fcs_count = -1;
    bool operator==(const LibStamp&) const = default;
};
LibStamp lib_stamp(const ChemLibrary& lib);

// Partner forms of one reagent's formula, as library positions or -1.
enum PartnerForm { kPartnerSolid = 0, kPartnerDissolved = 1, kPartnerGas = 2 };

struct LibIndex {
    LibStamp stamp;
    // Per reagent: its "(固体)", "(溶解)" and "(气体)" forms.
    std::vector<std::array<int, 3>> partner;
    // Per species name: the library equations that can qualify in the
    // automatic search through it, ascending: those naming it among their
    // reactants, and the reversible ones naming it among their products.
    std::unordered_map<std::string, std::vector<int>, NameHash, std::equal_to<>> by_species;
    // Equations that qualify whatever the species list holds (an empty
    // reactant side; a reversible one with an empty product side).
    std::vector<int> always;
};

// Counts kept for the tests: the most halving iterations one reversible
// equation took in one call, and how many calls ended by the cap.
struct ReactStats {
    int most_iterations = 0;
    int capped = 0;
};

class LabSimState final : public LabSimCache {
public:
    LibIndex index;
    bool in_step = false;
    uint64_t run_serial = 1; // counts runs; per-run memories compare against it
    ReactStats stats;
    std::vector<int> candidates; // scratch of the search
};

// The search inputs of one object as its last search saw them.
struct SearchInputs {
    LibStamp stamp;
    int32_t lizi_fcs = 0;
    int32_t heated = 0;
    double wendu = 0;
    std::vector<std::string> names; // species, then each listed equation's reactants and products
    std::vector<int32_t> counts;    // species count, list count, then each listed equation's side counts
};

class RqSimState final : public RqSimCache {
public:
    // The last search appended nothing and found no fault: a search over
    // the same inputs would do the same.
    bool search_idle = false;
    SearchInputs inputs;
    // Listed equations whose condition has already reported a bad
    // temperature in run `warned_run`.
    uint64_t warned_run = 0;
    std::bitset<kRqFcsMax> warned;
};

// The laboratory's state, created on first use; the library index is
// rebuilt when the library changed since it was built.
LabSimState& lab_sim_state(Laboratory& lab);
const LibIndex& lib_index(Laboratory& lab);
RqSimState& rq_sim_state(RONGQI& r);

// Whether the object's search inputs equal `in`, and taking them.
bool same_search_inputs(const SearchInputs& in, const RONGQI& r, const LibStamp& stamp);
void take_search_inputs(SearchInputs& in, const RONGQI& r, const LibStamp& stamp);

} // namespace tesmora::lab
