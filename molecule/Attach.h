// Attaching a group in place of a picked hydrogen (or halogen): the rules all
// attach operations share, the hydroxyl and halogen operations, and the
// dispatcher that the main window calls for a group tool.
//
// The picking code sets the target mark (marks[0] = 1) on the picked slot of
// the site record. An attach operation replaces the atom of that slot by the
// group's first atom, fills the group's new records from `newIndex` on, and
// answers whether it did so. Operations never change recordCount: the caller
// counts the new records after a true answer. The hydroxyl and halogen
// operations change nothing when they refuse.
#pragma once

#include "molecule/Geometry.h"
#include "molecule/Names.h"

namespace tesmora {

// Signature of every attach operation (arguments in this order).
using AttachOperation = bool (*)(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber,
                                 int recordCount);

// ---- Rules shared by the attach operations ---------------------------------

// The entry check of an operation that adds `recordsAdded` records from
// `newIndex` on: the molecule number is 1..10, recordCount lies in 0..100,
// the site is a counted record (0 <= siteIndex < recordCount), and the new
// records lie after the counted ones and inside the table
// (recordCount <= newIndex and newIndex + recordsAdded <= 100).
bool AttachIndexesFit(int newIndex, int siteIndex, int moleculeNumber, int recordCount, int recordsAdded);

// The slot order in which the common rules look for the target slot.
inline constexpr int kTargetScanOrder[4] = {0, 1, 2, 3};

// The index (0..3) of the first slot, in the given order of slot indexes
// (0..3), whose target mark is 1; -1 when none is marked.
int FindMarkedSlot(const AtomRecord& site, const int* slotOrder, int orderLength);
inline int FindMarkedSlot(const AtomRecord& site) { return FindMarkedSlot(site, kTargetScanOrder, 4); }

// What an attach may replace: a hydrogen or a halogen. A mark on any other
// slot (an empty one, a bond to a record, a terminal oxygen or nitrogen) is
// no target.
bool IsReplaceableAtom(const NeighbourSlot& slot);

// The reference direction R for a target slot (index 0..3): the direction of
// the last heavy (element > 1) slot among the other three in the order
// target 1: 3,4,2; target 2: 3,4,1; target 3: 1,4,2; target 4: 3,1,2, or of
// the default slot (slot 1 for target 2, slot 2 otherwise) when none is heavy;
// (0, 0, 1) when another slot holds a triple bond.
Vec3 ReferenceDirection(const AtomRecord& site, int targetSlot);

// Rule 2: the new record's index, its sphere flag 0, the stick flag of its
// slot 1 set and those of slots 2 to 4 cleared.
void StampNewRecord(AtomRecord& record, int newIndex);

// Rule 3b and 3c: the target slot becomes the group's first atom (element,
// first letter of the name; the rest of the name, the direction, bond order
// and bond name stay) at site position + bondLength x direction, and the new
// record takes its name and position, slotCount 4 and slot 1 as the link back
// to the site (backLinkElement, the site's name and position, order 1, the
// target's bond name, the reversed direction). Other slots of the new record
// are not touched.
void JoinFirstAtom(RecordArray& records, int newIndex, int siteIndex, int targetSlot, int element, char letter,
                   float bondLength, int backLinkElement);

// Rule 5: clears the target marks (marks[0]) of the record's four slots.
void ClearSlotTargetMarks(AtomRecord& record);

// Clears the target mark of every slot of the counted records.
void ClearTargetMarks(Molecule& molecule);
void ClearTargetMarks(MoleculeTable& table);


// ---- Operations ------------------------------------------------------------

// Replaces the first marked slot of the site (slots 1 to 4) by a hydroxyl
// oxygen (14.21 from C, 13.16 from N, 16.93 from S, 14.74 from O) and fills
// the oxygen's record at newIndex: slot 1 the site, slot 2 its hydrogen 9.42
// away at 107 degrees from the bond, in the plane of the bond and the
// reference direction on the side away from it; slots 3 and 4 empty. Answers
// false, changing nothing, when the indexes do not fit, no slot is marked (or
// the first marked one is empty), the site is not C, N, O or S, or no new
// serial is left.
bool AttachHydroxyl(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

// Turns the first marked hydrogen of the site (C: slots 1-4, N: 1-3, O: 1-2,
// S: 1) into a halogen of HalogenKind 1..4 named X<digit><serial>--<symbol>;
// on a ring carbon's hydrogen chlorine, bromine and iodine tilt out of the
// ring plane ('*' at position 8). Adds no record: the record at newIndex is
// only stamped (index and scene flags) when the answer is true and it lies
// inside the table. Target marks are left as they are. Answers false,
// changing nothing, when no marked hydrogen is found where the site's element
// is searched, or the arguments are out of range.
bool AttachHalogen(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount,
                   int halogenKind);

// ---- The attach dispatcher -------------------------------------------------

// What the dispatcher does for one group tool.
struct AttachGroupEntry {
    GroupKind group;
    AttachOperation operation; // nullptr: the group cannot be attached yet
    int presetBondOrder;       // written into slot 1 of the first new record
    int recordsAdded;          // counted after a true answer
};

// The entry of a group kind, or nullptr for kGroupNone and unknown kinds.
const AttachGroupEntry* FindAttachGroup(GroupKind group);

// Attaches `group` to the marked slot of record siteIndex of the molecule
// (number 1..10), as the main window's group tools do: checks that the new
// records fit in the table (answers false, changing nothing, when they do
// not), ignores the marks of the site's slots that hold neither a hydrogen
// nor a halogen (a stale mark is never a target), zero-fills the new records, presets slot 1's bond order of the first one, runs
// the group's operation with newIndex = recordCount and, after a true answer,
// adds the group's records to recordCount and clears the molecule's target
// marks. After a false answer the caller shows "这是一个无效的连接"; in either
// case it then re-centres the molecules, clears all target marks and rebuilds
// the scene.
bool AttachGroup(Molecule& molecule, int moleculeNumber, GroupKind group, int siteIndex);

} // namespace tesmora
