// Addition across a triple bond: the bond becomes a double bond 13.3 long,
// both linear ends become trigonal, and the two added atoms (like the two
// substituents the triple bond carried) end up trans to each other. Atom A
// and its substituent stay; atom B moves, and a substituent record of B moves
// with it, with everything behind it.
#include "reactions/AdditionBranches.h"

#include "molecule/Geometry.h"
#include "reactions/BranchMoves.h"

#include <algorithm>

namespace tesmora {

namespace {

// A linear end: its one substituent slot and the slot its added atom takes.
struct LinearEnd {
    BondEnd end;
    int substituent = 0;
    int free = 0;
};

// False unless exactly one of the three slots besides the bond slot is
// occupied.
bool ReadLinearEnd(const AtomRecord& record, const BondEnd& end, LinearEnd& out)
{
    int occupied = 0;
    out.end = end;
    out.substituent = 0;
    out.free = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        if (s == end.slot)
            continue;
        if (record.slots[s - 1].element != kEmpty) {
            ++occupied;
            out.substituent = s;
        }
    }
    if (occupied != 1)
        return false;
    for (int s = 1; s <= kSlotsPerRecord && out.free == 0; ++s)
        if (s != end.slot && s != out.substituent)
            out.free = s;
    return true;
}

// The axis of the 120-degree turn at atom A: perpendicular to v, with fixed
// choices along +y, +x and +z (and along -y, where the general formula gives
// no axis).
Vec3 TurnAxis(Vec3 v)
{
    constexpr float kSame = 0.000001f;
    if (NearlyEqual(v, Vec3{0, 1, 0}, kSame))
        return {1, 0, 0};
    if (NearlyEqual(v, Vec3{1, 0, 0}, kSame))
        return {0, 1, 0};
    if (NearlyEqual(v, Vec3{0, 0, 1}, kSame))
        return {1, 0, 0};
    const Vec3 n{-v.z, 0, v.x};
    if (!(Length(n) > kSame))
        return {1, 0, 0};
    return n;
}

} // namespace

bool AddAcrossTripleBond(AdditionWork& work)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    AtomRecord& atomB = work.atomB();
    LinearEnd endA, endB;
    if (!ReadLinearEnd(atomA, work.a, endA) || !ReadLinearEnd(atomB, work.b, endB))
        return false;
    const NeighbourSlot& subB = atomB.slots[endB.substituent - 1];
    const int subRecord = FindRecordNamed(molecule, subB.neighbourName);
    if (subRecord >= 0 && (subRecord == work.a.record || subRecord == work.b.record ||
                           BackSlot(molecule.records[subRecord], subB.bondName) == 0))
        return false;
    if (!AdditionHasRoom(work, 0, 2) || !HydroxylFits(work, atomB))
        return false;

    // Atom A: the added atom's direction, 120 degrees from the substituent in
    // the plane through A perpendicular to the turn axis.
    NeighbourSlot& bondA = atomA.slots[work.a.slot - 1];
    NeighbourSlot& subA = atomA.slots[endA.substituent - 1];
    NeighbourSlot& freeA = atomA.slots[endA.free - 1];
    bondA.bondOrder = kDouble;
    const Vec3 u = bondA.direction;
    const Vec3 s = subA.direction;
    const Vec3 ps = subA.neighbourPosition;
    const Vec3 pa = atomA.position;
    const Vec3 axis = TurnAxis(work.a.slot == 2 ? s : u);
    const Vec3 q = RotateAboutAxis(pa, axis, ps, -kAngle120);
    freeA.direction = UnitOr(q - pa, freeA.direction);

    // Atom B moves onto the third trigonal direction at A, 13.3 away.
    atomB.slots[work.b.slot - 1].bondOrder = kDouble;
    const Vec3 c = 0.5f * (q + ps);
    const Vec3 oldB = atomB.position;
    const Vec3 pb = pa + 13.3f * UnitOr(pa - c, u);
    atomB.position = pb;
    NeighbourSlot& subSlotB = atomB.slots[endB.substituent - 1];
    if (work.b.slot == 2)
        subSlotB.direction = -s;
    atomB.slots[endB.free - 1].direction = -freeA.direction;

    // B's substituent follows at its bond length: 10.7 for a hydrogen, 15.3
    // for a carbon, its present distance for anything else.
    const Vec3 d = subSlotB.direction;
    float length = Length(subSlotB.neighbourPosition - oldB);
    if (subSlotB.element == kHydrogen)
        length = 10.7f;
    else if (subSlotB.element == kCarbon)
        length = 15.3f;
    const Vec3 subPosition = pb + length * d;
    subSlotB.neighbourPosition = subPosition;
    if (subRecord >= 0) {
        AtomRecord& sub = molecule.records[subRecord];
        int wayBack = 0;
        for (int k = 1; k <= kSlotsPerRecord; ++k)
            if (SameName(sub.slots[k - 1].bondName, subSlotB.bondName)) {
                sub.slots[k - 1].neighbourPosition = pb;
                wayBack = k;
            }
        ClearVisitedMarks(molecule);
        MoveBranch(work.table, work.moleculeIndex, subRecord, wayBack, subPosition - sub.position);
        ClearVisitedMarks(molecule);
    }

    // Every slot that names A or B holds its position and points at it.
    const int count = std::min(molecule.recordCount, kMaxRecords);
    for (int r = 0; r < count; ++r) {
        AtomRecord& record = molecule.records[r];
        for (NeighbourSlot& slot : record.slots) {
            Vec3 target;
            if (SameName(slot.neighbourName, atomA.name))
                target = pa;
            else if (SameName(slot.neighbourName, atomB.name))
                target = pb;
            else
                continue;
            slot.neighbourPosition = target;
            slot.direction = UnitOr(target - record.position, slot.direction, 0.00001f);
        }
    }

    PlaceAddedAtom(work, work.a, false, endA.free, freeA.direction);
    PlaceAddedAtom(work, work.b, true, endB.free, atomB.slots[endB.free - 1].direction);

    for (int r = 0; r < std::min(molecule.recordCount, kMaxRecords); ++r)
        PointSlotsAtNeighbours(molecule.records[r], 0.000001f);
    return true;
}

} // namespace tesmora
