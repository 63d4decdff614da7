// Addition across a double bond at an atom that carries a second double bond:
// the central carbon of an allene (C=C=C), the carbon of a ketene (C=C=O) or
// the inner carbons of a longer cumulated chain (C=C=C=C). Such an end is
// linear before the reaction and trigonal afterwards, keeping its other double
// bond; an end with only the reacting double bond turns from trigonal to
// tetrahedral. The branch bends what has to bend, works out the two directions
// of the added atoms and hands over to the double-bond completion.
//
// Every turn within the plane of the reacting bond is about N, the normal of
// the plane through the two ends and a reference point on the far side of the
// cumulated chain (a singly bonded neighbour of the atom that ends it).
#include "reactions/AdditionBranches.h"

#include "molecule/Geometry.h"
#include "reactions/AdditionPlane.h"
#include "reactions/BranchMoves.h"

namespace tesmora {

namespace {

constexpr float kAngle11_9 = 0.20769419f;
constexpr float kAngle57_5 = 1.0035644f;
constexpr float kAngle61_4 = 1.0716321f;
constexpr float kAngle118_9 = 2.0751965f;
constexpr double kBendLimit = 2.0943951023931953; // 120 degrees

bool HasEmptySlot(const AtomRecord& record)
{
    for (const NeighbourSlot& slot : record.slots)
        if (slot.element == kEmpty)
            return true;
    return false;
}

// What stands behind a slot: a record entered through its back slot, or an
// atom held only as the slot. A hydrogen or halogen ('H', 'X') is always
// terminal, and so is a neighbour whose name no record of the molecule bears.
struct Behind {
    int record = -1;
    int backSlot = 0;
    bool terminal() const { return record < 0; }
};

// False when the slot names a record that holds no slot back to it: such a
// group cannot be turned as a whole.
bool FindBehind(const Molecule& molecule, const NeighbourSlot& slot, Behind& out)
{
    out = Behind{};
    if (slot.neighbourName[0] == 'H' || slot.neighbourName[0] == 'X')
        return true;
    const int record = FindRecordNamed(molecule, slot.neighbourName);
    if (record < 0)
        return true;
    out.record = record;
    out.backSlot = BackSlot(molecule.records[record], slot.bondName);
    return out.backSlot != 0;
}

bool IsSubstituent(const NeighbourSlot& slot)
{
    return slot.element != kEmpty && slot.bondOrder == kSingle;
}

// The slot (1..4) of `record` other than `bondSlot` holding a double bond to a
// terminal oxygen; 0 when none.
int KeteneOxygenSlot(const Molecule& molecule, const AtomRecord& record, int bondSlot)
{
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        const NeighbourSlot& slot = record.slots[s - 1];
        if (s != bondSlot && slot.bondOrder == kDouble && slot.neighbourName[0] == 'O' &&
            FindRecordNamed(molecule, slot.neighbourName) < 0)
            return s;
    }
    return 0;
}

// The first slot (1..4) of `record` other than `bondSlot` with a double bond;
// 0 when none.
int OtherDoubleBondSlot(const AtomRecord& record, int bondSlot)
{
    for (int s = 1; s <= kSlotsPerRecord; ++s)
        if (s != bondSlot && record.slots[s - 1].bondOrder == kDouble)
            return s;
    return 0;
}

// The trigonal end T of a bond with one cumulated end: its substituents must
// each be turnable, and one of them in slots 1 to 3 is twisted.
bool CheckTrigonalEnd(const Molecule& molecule, const AtomRecord& t)
{
    bool twisted = false;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        const NeighbourSlot& slot = t.slots[s - 1];
        if (!IsSubstituent(slot))
            continue;
        Behind behind;
        if (!FindBehind(molecule, slot, behind))
            return false;
        if (s <= 3)
            twisted = true;
    }
    return twisted;
}

// Point p turned about the line through `point` along `axis`.
Vec3 Turn(Vec3 point, Vec3 axis, float angle, Vec3 p)
{
    return RotateAboutAxis(point, axis, p, angle);
}

// Brings the substituents of the trigonal end T from 120 to 109.5 degrees
// against D (T's bond direction, towards the cumulated end) by a bend of
// 10.5 degrees about N, whose sense is kept from one substituent to the next
// unless it would open the angle; the first substituent in slots 1 to 3 is
// then twisted by +60 degrees about D, and T's new direction lies -60 degrees
// about D from its bent place. A substituent record turns with everything
// behind it. Answers T's new direction.
Vec3 TurnSubstituents(AdditionWork& work, const BondEnd& end, Vec3 n, Vec3 d)
{
    Molecule& molecule = work.molecule();
    AtomRecord& t = work.record(end);
    const Vec3 c = t.position;
    float theta = kAngle10_5;
    Vec3 newDirection = -d;
    bool twistDone = false;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        NeighbourSlot& slot = t.slots[s - 1];
        if (!IsSubstituent(slot))
            continue;
        const Vec3 p = slot.neighbourPosition;
        Vec3 q = Turn(c, n, theta, p);
        if (double(AngleBetween(d, UnitOr(q - c, Vec3{}))) > kBendLimit) {
            theta = -theta;
            q = Turn(c, n, theta, p);
        }
        const bool twist = !twistDone && s <= 3;
        if (twist) {
            twistDone = true;
            newDirection = UnitOr(Turn(c, d, -kAngle60, q) - c, newDirection);
        }

        Behind behind;
        FindBehind(molecule, slot, behind);
        if (behind.terminal()) {
            const Vec3 placed = twist ? Turn(c, d, kAngle60, q) : q;
            slot.neighbourPosition = placed;
            slot.direction = UnitOr(placed - c, slot.direction);
            continue;
        }
        RotateBranch(work.table, work.moleculeIndex, behind.record, behind.backSlot, n, theta, c);
        ClearVisitedMarks(molecule);
        if (twist) {
            RotateBranch(work.table, work.moleculeIndex, behind.record, behind.backSlot, d, kAngle60, c);
            ClearVisitedMarks(molecule);
        }
    }
    return newDirection;
}

// Both ends linear: the chain is bent by 60 degrees at atom A and by 60
// degrees the other way at atom B, into a zigzag in one plane.
void CumuleneCentre(AdditionWork& work, int otherOfB, const Behind& behindOther)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    AtomRecord& atomB = work.atomB();

    // The walk from atom A through atom B goes on along the chain; when it ends
    // at a terminal oxygen the preset point stays, and a preset on the bond line
    // is replaced by a perpendicular axis.
    Vec3 reference{1.0f, 0.0f, 1.0f};
    ConjugationDirection(molecule, work.a.record, work.a.slot, reference);
    const Vec3 a = atomA.position;
    const Vec3 n = SteadyPlaneNormal(reference, a, atomB.position);

    // Atom B and everything behind it turn +60 degrees about atom A.
    ClearVisitedMarks(molecule);
    RotateBranch(work.table, work.moleculeIndex, work.b.record, work.b.slot, n, kAngle60, a);
    ClearVisitedMarks(molecule);
    RefreshBondDirections(work.table);

    NeighbourSlot& slotA = work.bondSlot(work.a);
    slotA.bondOrder = kSingle;
    const Vec3 nA = UnitOr(Turn(a, n, -kAngle120, slotA.neighbourPosition) - a, slotA.direction);

    NeighbourSlot& slotB = work.bondSlot(work.b);
    slotB.bondOrder = kSingle;
    const Vec3 b = atomB.position;
    NeighbourSlot& other = atomB.slots[otherOfB - 1];
    Vec3 nB;
    if (behindOther.terminal() && other.neighbourName[0] == 'O') {
        // A terminal oxygen is bent towards atom A's side; B's new direction
        // lies beyond its old place, tilted out of the plane.
        const Vec3 o = other.neighbourPosition;
        const Vec3 bent = Turn(b, n, -kAngle57_5, o);
        other.neighbourPosition = bent;
        other.direction = UnitOr(bent - b, other.direction);
        nB = UnitOr(Turn(b, slotB.direction, kAngle11_9, Turn(b, n, kAngle61_4, o)) - b, slotB.direction);
    } else {
        // The record behind the other double bond (with its side) turns -60
        // degrees about atom B; an atom held only as the slot turns alone.
        if (behindOther.terminal()) {
            const Vec3 turned = Turn(b, n, -kAngle60, other.neighbourPosition);
            other.neighbourPosition = turned;
            other.direction = UnitOr(turned - b, other.direction);
        } else {
            RotateBranch(work.table, work.moleculeIndex, behindOther.record, behindOther.backSlot, n, -kAngle60, b);
            ClearVisitedMarks(molecule);
        }
        nB = UnitOr(Turn(b, n, -kAngle120, a) - b, slotB.direction);
    }
    CompleteDoubleBondAddition(work, nA, nB);
}

// One end linear (L) with a ketene oxygen, the other trigonal (T). Neither L
// nor T moves here: the oxygen is bent to 122.5 degrees from T, and L's new
// direction stands 118.6 degrees from T, tilted out of the plane.
void KeteneEnd(AdditionWork& work, const BondEnd& l, const BondEnd& t, bool lIsA, int oxygenSlot)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomL = work.record(l);
    const Vec3 d = work.bondSlot(t).direction;
    Vec3 reference{1.0f, 0.0f, 1.0f};
    ConjugationDirection(molecule, l.record, l.slot, reference);
    const Vec3 n = SteadyPlaneNormal(reference, work.atomA().position, work.atomB().position);

    const Vec3 cl = atomL.position;
    NeighbourSlot& oxygen = atomL.slots[oxygenSlot - 1];
    const Vec3 bent = Turn(cl, n, kAngle57_5, oxygen.neighbourPosition);
    oxygen.neighbourPosition = bent;
    oxygen.direction = UnitOr(bent - cl, oxygen.direction);
    const Vec3 nL = UnitOr(Turn(cl, d, kAngle11_9, Turn(cl, n, -kAngle118_9, bent)) - cl, -d);

    ClearVisitedMarks(molecule);
    const Vec3 nT = TurnSubstituents(work, t, n, d);
    work.bondSlot(work.a).bondOrder = kSingle;
    work.bondSlot(work.b).bondOrder = kSingle;
    CompleteDoubleBondAddition(work, lIsA ? nL : nT, lIsA ? nT : nL);
}

// One end linear (L) between T and another record: T's side turns +60
// degrees about L, so that L's three neighbours end 120 degrees apart, and T
// turns tetrahedral.
void AlleneEnd(AdditionWork& work, const BondEnd& l, const BondEnd& t, bool lIsA)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomL = work.record(l);
    AtomRecord& atomT = work.record(t);
    Vec3 reference{1.0f, 0.0f, 1.0f};
    ConjugationDirection(molecule, l.record, l.slot, reference);
    const Vec3 cl = atomL.position;
    const Vec3 n = SteadyPlaneNormal(reference, cl, atomT.position);

    ClearVisitedMarks(molecule);
    RotateBranch(work.table, work.moleculeIndex, t.record, t.slot, n, kAngle60, cl);
    ClearVisitedMarks(molecule);
    RefreshBondDirections(work.table);

    NeighbourSlot& slotL = work.bondSlot(l);
    slotL.bondOrder = kSingle;
    const Vec3 nL = UnitOr(Turn(cl, n, -kAngle120, slotL.neighbourPosition) - cl, slotL.direction);
    const Vec3 d = work.bondSlot(t).direction;
    const Vec3 nT = TurnSubstituents(work, t, n, d);
    work.bondSlot(t).bondOrder = kSingle;
    CompleteDoubleBondAddition(work, lIsA ? nL : nT, lIsA ? nT : nL);
}

} // namespace

bool AddAtCumulatedDoubleBond(AdditionWork& work)
{
    if (work.kind < kAddHH || work.kind > kAddHOH || work.endCount != 2)
        return false;
    Molecule& molecule = work.molecule();
    const AtomRecord& atomA = work.atomA();
    const AtomRecord& atomB = work.atomB();
    const int doublesA = DoubleBondCount(atomA);
    const int doublesB = DoubleBondCount(atomB);
    if (doublesA < 2 && doublesB < 2)
        return false;

    // Checks before the first change: both ends take an added atom, the names
    // (and with H-OH the oxygen record on atom B) fit.
    if (!HasEmptySlot(atomA) || !HasEmptySlot(atomB))
        return false;
    if (!AdditionHasRoom(work, 0, 2) || !HydroxylFits(work, atomB))
        return false;

    if (doublesA >= 2 && doublesB >= 2) {
        const int other = OtherDoubleBondSlot(atomB, work.b.slot);
        Behind behind;
        if (other == 0 || !FindBehind(molecule, atomB.slots[other - 1], behind))
            return false;
        CumuleneCentre(work, other, behind);
        return true;
    }

    const bool lIsA = doublesA >= 2;
    const BondEnd l = lIsA ? work.a : work.b;
    const BondEnd t = lIsA ? work.b : work.a;
    if (!CheckTrigonalEnd(molecule, work.record(t)))
        return false;
    const int oxygenSlot = KeteneOxygenSlot(molecule, work.record(l), l.slot);
    if (oxygenSlot != 0)
        KeteneEnd(work, l, t, lIsA, oxygenSlot);
    else
        AlleneEnd(work, l, t, lIsA);
    return true;
}

} // namespace tesmora
