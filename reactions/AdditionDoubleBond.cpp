// Addition across a double bond whose two end atoms carry no second double
// bond (ethene, propene): the bond becomes single and 2.1 longer, and each
// end turns from trigonal to tetrahedral around the new single bond.
#include "reactions/AdditionBranches.h"

#include "molecule/Geometry.h"
#include "reactions/BranchMoves.h"

namespace tesmora {

namespace {

// One of the two substituents of an end: its slot, and the record it names
// with the slot of that record leading back (0 for a terminal atom).
struct Substituent {
    int slot = 0;
    int record = -1;
    int backSlot = 0;
};

struct TrigonalEnd {
    BondEnd end;
    Vec3 c;         // the end atom's position
    Vec3 d;         // the bond slot's direction, towards the other end
    Substituent lower, upper;
    Vec3 pl, pu;    // reference points 10.7 along the substituents' directions
    Vec3 normal;    // of the plane through pl, c and pu
};

// Reads one end before anything changes. False when the end does not hold
// exactly one empty slot and two substituents besides its bond slot, or a
// substituent record has no slot back to the end atom.
bool ReadTrigonalEnd(const Molecule& molecule, const BondEnd& end, TrigonalEnd& out)
{
    const AtomRecord& record = molecule.records[end.record];
    int empty = 0;
    int occupied[2] = {};
    int occupiedCount = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        if (s == end.slot)
            continue;
        if (record.slots[s - 1].element == kEmpty) {
            ++empty;
        } else if (occupiedCount < 2) {
            occupied[occupiedCount++] = s;
        } else {
            return false;
        }
    }
    if (empty != 1 || occupiedCount != 2)
        return false;

    out.end = end;
    out.c = record.position;
    out.d = record.slots[end.slot - 1].direction;
    out.lower.slot = occupied[0];
    out.upper.slot = occupied[1];
    for (Substituent* sub : {&out.lower, &out.upper}) {
        const NeighbourSlot& slot = record.slots[sub->slot - 1];
        sub->record = FindRecordNamed(molecule, slot.neighbourName);
        if (sub->record >= 0) {
            sub->backSlot = BackSlot(molecule.records[sub->record], slot.bondName);
            if (sub->backSlot == 0)
                return false;
        }
    }
    constexpr float kReference = 10.7f;
    out.pl = out.c + kReference * record.slots[out.lower.slot - 1].direction;
    out.pu = out.c + kReference * record.slots[out.upper.slot - 1].direction;
    out.normal = PlaneNormal(out.pl, out.c, out.pu);
    return true;
}

// Turns one substituent: a record with its whole branch by RotateBranch, a
// terminal atom as its slot's neighbour position. `twist` adds the turn by
// +60 degrees about the bond after the tilt.
void TurnSubstituent(AdditionWork& work, TrigonalEnd& e, const Substituent& sub, float tilt, bool twist)
{
    Molecule& molecule = work.molecule();
    if (sub.record >= 0) {
        RotateBranch(work.table, work.moleculeIndex, sub.record, sub.backSlot, e.normal, tilt, e.c);
        ClearVisitedMarks(molecule);
        if (twist) {
            RotateBranch(work.table, work.moleculeIndex, sub.record, sub.backSlot, e.d, kAngle60, e.c);
            ClearVisitedMarks(molecule);
        }
        return;
    }
    NeighbourSlot& slot = work.record(e.end).slots[sub.slot - 1];
    Vec3 p = RotateAboutAxis(e.c, e.normal, slot.neighbourPosition, tilt);
    if (twist)
        p = RotateAboutAxis(e.c, e.d, p, kAngle60);
    slot.direction = UnitOr(p - e.c, slot.direction);
    slot.neighbourPosition = p;
}

// Tilts both substituents 10.5 degrees towards the bond, twists the lower one
// by 60 degrees about it, and answers the direction of the end's added atom.
Vec3 MakeTetrahedral(AdditionWork& work, TrigonalEnd& e)
{
    const Vec3 q = RotateAboutAxis(e.c, e.normal, e.pl, kAngle10_5);
    const float tilt = AngleBetween(e.d, UnitOr(q - e.c, Vec3{})) >= 2.094395102f ? -kAngle10_5 : kAngle10_5;
    const Vec3 tilted = RotateAboutAxis(e.c, e.normal, e.pl, tilt);
    const Vec3 added = UnitOr(RotateAboutAxis(e.c, e.d, tilted, -kAngle60) - e.c, e.d);
    TurnSubstituent(work, e, e.lower, tilt, true);
    TurnSubstituent(work, e, e.upper, -tilt, false);
    return added;
}

} // namespace

bool AddAcrossIsolatedDoubleBond(AdditionWork& work)
{
    Molecule& molecule = work.molecule();
    TrigonalEnd endA, endB;
    if (!ReadTrigonalEnd(molecule, work.a, endA) || !ReadTrigonalEnd(molecule, work.b, endB))
        return false;
    if (!AdditionHasRoom(work, 0, 2) || !HydroxylFits(work, work.atomB()))
        return false;

    // From here on the addition runs to its end.
    work.bondSlot(work.a).bondOrder = kSingle;
    work.bondSlot(work.b).bondOrder = kSingle;
    ClearVisitedMarks(molecule);
    const Vec3 nA = MakeTetrahedral(work, endA);
    const Vec3 nB = MakeTetrahedral(work, endB);
    CompleteDoubleBondAddition(work, nA, nB);
    return true;
}

} // namespace tesmora
