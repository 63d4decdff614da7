// The working state EliminationReaction hands to its paths, and the small
// pieces they share. Slot numbers are 1 to 4 throughout.
//
// Each path makes all of its checks and computes all of its new geometry
// before its first change of the model (there is no undo), and answers
// whether it changed the model.
#pragma once

#include "reactions/Elimination.h"

#include "molecule/Geometry.h"
#include "molecule/Names.h"

namespace tesmora::elimination {

// The two ends of the bond in the slot tables.
inline constexpr int kA = EliminationSlotInfo::kEndA;
inline constexpr int kB = EliminationSlotInfo::kEndB;

// The bond as the lookup found it: end A is the first record, in record
// order, whose slot carries the bond name, end B the second.
struct EliminationBond {
    MoleculeTable& table;
    int moleculeIndex = 0;
    int a = -1, aSlot = 0;
    int b = -1, bSlot = 0;
    int bondOrder = 0;
    int kind = kEliminationNone;
    EliminationSlotInfo& info;

    Molecule& molecule() { return table.molecules[moleculeIndex]; }
    const Molecule& molecule() const { return table.molecules[moleculeIndex]; }
    AtomRecord& record(int r) { return molecule().records[r]; }
    NeighbourSlot& slot(int r, int s) { return molecule().records[r].slots[s - 1]; }
};

// True when one of the record's slots names a hydrogen.
bool CarriesHydrogen(const AtomRecord& record);

// Emptying a slot: element 0, the first characters of the neighbour and bond
// names NUL; the bond order too when `clearBondOrder`. Positions, direction
// and marks stay.
void EmptyReactionSlot(NeighbourSlot& slot, bool clearBondOrder);

// Deleting a record: index -1, the first character of its name NUL, its four
// slots emptied as above. It keeps its place; the count does not change.
void DeleteReactionRecord(AtomRecord& record, bool clearBondOrders);

// p + length * d, worked in double and stored as float.
Vec3 Along(Vec3 p, double length, Vec3 d);

// v / |v| when |v| is at least 1e-6; nothing otherwise.
std::optional<Vec3> UnitOf(Vec3 v);

// The paths.
// A single bond between a carbon and a hydroxyl oxygen, or between a
// hydroxyl oxygen and N, S or another hydroxyl oxygen.
bool EliminateAtOxygen(EliminationBond& bond);
// A single bond between two carbons, after the classification.
bool FormDoubleBond(EliminationBond& bond);
// A double bond between two carbons (checks and classification included).
bool FormTripleBond(EliminationBond& bond);

} // namespace tesmora::elimination
