// Moving and turning one side of a molecule: the operations both reaction
// engines (additions and eliminations) use to give a bond a new length or an
// atom a new hybridisation, and the reference point for turning the
// substituents of an atom with two double bonds.
//
// A branch is a start record and everything reachable from it through its
// neighbour slots without going back through one chosen slot of the start
// record, the entry slot (the way back to the part that stays). The walk marks
// every slot of each record it works on (marks[0] of the slot, the visited
// mark) and skips a record whose three slots other than its entry slot are
// already marked, so each record of a branch is worked on exactly once, rings
// included. The operations never clear a mark: callers clear them
// (ClearVisitedMarks) before a walk and between two walks. Setting the marks
// of a record beforehand keeps a walk out of it.
//
// Slot numbers in this header are 1 to 4, as the reaction tables give them.
// Every operation works on the model's records, whatever the display model;
// none of them changes a slot direction (RefreshBondDirections does).
// An operation called with a molecule index outside the molecules in use, a
// record index outside the molecule's records or an entry slot outside 1..4
// does nothing.
#pragma once

#include "molecule/MoleculeTypes.h"

namespace tesmora {

class SceneStore;

// Moves the start record and its branch by `offset`: the start record's
// position and the neighbour positions of its three slots other than the
// entry slot, then every record behind it with MoveBranch. The atom behind the
// entry slot stays, and so does the position of the start atom stored in that
// atom's own slot: the caller puts it right.
void MoveAtomBranch(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 offset);

// The same move for a record inside a branch: its position and the neighbour
// positions of all four of its slots (the entry neighbour moves too), then the
// records behind it.
void MoveBranch(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 offset);

// Pushes the fragment of the start record away by `offset`, as the cleavage
// of a bond does: the branch moves as with MoveAtomBranch, and afterwards
// every slot of the molecule that names a moved record takes that record's new
// position, so the bond behind the entry slot ends at the moved start atom in
// both of its records. The atom behind the entry slot stays.
//
// When `scene` is given, the scene objects of the branch move too: every
// object whose name is a walked record's name or the neighbour or bond name of
// one of its three slots other than its entry slot, and whose selected flag is
// clear, is moved (a sphere its centre, a stick both ends; other kinds stay)
// and then flagged selected, the flag serving as its moved mark. The objects
// of the entry slot (the picked stick and the atom that stays) are not
// matched.
void MoveBranchWithObjects(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 offset,
                           SceneStore* scene = nullptr);

// Turns the start record and its branch rigidly by `angle` (radians,
// right-handed about `axisDirection`) about the line through `axisPoint`.
// Each atom of the branch is turned once from where it stood before the call:
// a record's position, then the neighbour positions of its three slots other
// than the entry slot. Every turned atom's new position is written into every
// slot of every molecule in use that names it, so the slot of the atom behind
// the entry slot that names the start atom follows it at once. Directions keep
// their old values.
void RotateBranch(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 axisDirection,
                  float angle, Vec3 axisPoint);

// The reference point for the plane in which an addition turns the
// substituents of an atom with two double bonds. Looks at the record L named
// by slot `slot` of record `recordIndex`:
// - L has two double bonds: goes on from L through the last of its
//   double-bond slots whose bond name differs from the slot it came through;
// - L has one double bond: `point` becomes the neighbour position of L's first
//   single-bond slot (unchanged when L has none);
// - L has no double bond: `point` becomes (0.5, 0, 0.5);
// - three or four double bonds, a slot outside 1..4, a name that no record of
//   the molecule bears: `point` is left unchanged.
// The walk along cumulated double bonds stops after as many steps as the
// molecule has records, leaving `point` unchanged, so a ring of double bonds in
// a read file cannot make it run forever. The caller presets `point`.
void ConjugationDirection(const Molecule& molecule, int recordIndex, int slot, Vec3& point);

// Clears the visited mark (marks[0]) of every slot of the molecule's records.
void ClearVisitedMarks(Molecule& molecule);
// The same for every molecule in use.
void ClearVisitedMarks(MoleculeTable& table);

// Points every slot of every record in use (deleted records and empty slots
// included) at its neighbour: direction := (neighbour position - position) /
// length when the length, as a 32-bit float, exceeds 0.0001; otherwise the
// slot keeps its previous direction.
void RefreshBondDirections(MoleculeTable& table);

} // namespace tesmora
