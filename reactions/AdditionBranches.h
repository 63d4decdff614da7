// The working state the addition engine hands to its branches, and the
// pieces the branches share. AdditionReaction finds the bond, makes the new
// names, refuses what the frame can tell and dispatches:
//
//   double bond to an oxygen held as a slot       -> AddAcrossCarbonyl
//   single bond, cleave                           -> CleaveSingleBond
//   double bond, an end with two double bonds     -> AddAtCumulatedDoubleBond
//   double bond, otherwise                        -> AddAcrossIsolatedDoubleBond
//   triple bond                                   -> AddAcrossTripleBond
//
// Each branch makes all of its own checks before its first change (the model
// has no undo) and answers whether it changed the model. Slot numbers are
// 1 to 4 throughout, as the reaction tables give them.
#pragma once

#include "reactions/Addition.h"

#include "molecule/Names.h"

namespace tesmora {

// One end of the reacting bond: the record that holds the bond and the number
// (1..4) of its slot that carries the bond name.
struct BondEnd {
    int record = -1;
    int slot = 0;
};

struct AdditionWork {
    explicit AdditionWork(MoleculeTable& t) : table(t) {}

    MoleculeTable& table;
    int moleculeIndex = 0; // 0-based; the molecule digit is '1' + index
    int kind = kCleave;    // AdditionKind
    BondEnd a;             // atom A: the first record, in record order, that holds the bond
    BondEnd b;             // atom B: the second one (record -1 for a bond held once)
    int endCount = 0;
    int bondOrder = 0;     // order of the last slot found
    bool carbonylBond = false;
    // New names: H1 and H2 take the two serials after the molecule's largest,
    // B1 and B2 the same serials as bonds.
    NameText h1, h2, b1, b2;
    // How many serials follow the molecule's largest (counting H1 and H2's),
    // up to kSerialsLooked: a branch that names more atoms than H1 and H2
    // (the hydrogen of a hydroxyl group takes one more) checks it first.
    int serialsLeft = 0;
    SceneStore* scene = nullptr;

    static constexpr int kSerialsLooked = 8;

    Molecule& molecule() const { return table.molecules[moleculeIndex]; }
    int moleculeNumber() const { return moleculeIndex + 1; }
    AtomRecord& record(const BondEnd& end) const { return molecule().records[end.record]; }
    NeighbourSlot& bondSlot(const BondEnd& end) const { return record(end).slots[end.slot - 1]; }
    AtomRecord& atomA() const { return record(a); }
    AtomRecord& atomB() const { return record(b); }
};

// ---- Branches -----------------------------------------------------------------

bool CleaveSingleBond(AdditionWork& work);
bool AddAcrossIsolatedDoubleBond(AdditionWork& work);
bool AddAcrossTripleBond(AdditionWork& work);
// Double bond from atom A to an oxygen held as slot a of A (a carbonyl).
bool AddAcrossCarbonyl(AdditionWork& work);
// Double bond where atom A or atom B carries a second double bond.
bool AddAtCumulatedDoubleBond(AdditionWork& work);

// ---- Shared pieces -------------------------------------------------------------

// How many of the record's slots hold a double bond.
int DoubleBondCount(const AtomRecord& record);

// True when the molecule can take `newRecords` more records and has
// `serials` serials left after its largest (H1 and H2 included).
bool AdditionHasRoom(const AdditionWork& work, int newRecords, int serials);

// The room the H-OH kind needs beyond H1 and H2 when its hydroxyl group goes
// on `carrier`: one record, one more serial (the hydroxyl hydrogen), and a
// carrier that is C, N, O or S. True for every other kind.
bool HydroxylFits(const AdditionWork& work, const AtomRecord& carrier);

// The halogen form of a new hydrogen name: 'X' in place of the 'H', "--" and
// the symbol ("Cl" or "Br") at positions 5 to 8.
NameText HalogenForm(const NameText& hydrogenName, int element);

// The highest-numbered slot (1..4) of `record` that carries `bondName`; 0 when
// none.
int BackSlot(const AtomRecord& record, const char* bondName);

// Unit vector of v, or `previous` when v is shorter than `threshold`.
Vec3 UnitOr(Vec3 v, Vec3 previous, float threshold = 0.0001f);

// Points every slot of the record at its stored neighbour position; a slot
// whose neighbour lies within `threshold` keeps its direction.
void PointSlotsAtNeighbours(AtomRecord& record, float threshold);

// Puts the added atom of one end of a multiple bond into slot `slotNumber` of
// `end`'s record, along `direction` (stored as the slot's direction), by the
// kind's table: on atom A H1 (or its halogen form) with bond B1, on atom B H2
// (or its halogen form) with bond B2. For H-OH atom B's hydrogen is turned
// into a hydroxyl group whose oxygen record is appended (recordCount grows by
// one). Callers check HydroxylFits first.
void PlaceAddedAtom(AdditionWork& work, const BondEnd& end, bool endB, int slotNumber, Vec3 direction);

// The last stage of an addition across a double bond, once both ends have
// bond order 1 and their substituents have been turned: atom A's side moves
// 2.1 further from atom B along the bond, the added atoms go into the first
// empty slot of each end along nA and nB, the directions of both ends are
// recomputed and then every direction of the table. An end without an empty
// slot gets no added atom.
void CompleteDoubleBondAddition(AdditionWork& work, Vec3 nA, Vec3 nB);

// Angles of the reactions, as the 32-bit floats the geometry is made with.
inline constexpr float kAngle10_5 = 0.18325958f;
inline constexpr float kAngle60 = 1.0471976f;
inline constexpr float kAngle120 = 2.0943952f;

} // namespace tesmora
