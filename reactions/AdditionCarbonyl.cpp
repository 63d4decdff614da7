// Addition across a double bond from a record to an oxygen held as a slot
// (a carbonyl group). The oxygen becomes a hydroxyl record and the carbon
// gets a new neighbour; apart from the oxygen no atom moves.
//
// Simple carbonyl (the carbon carries only this double bond): the carbon turns
// tetrahedral. One of its two other neighbours, the pivot, fixes the new
// bonds: both stand at 109.5 degrees from it, 120 degrees apart about it.
// Cumulated carbonyl (a carbon that keeps a second double bond, C=C=O or
// O=C=O): the two new bonds are placed trigonally about the remaining double
// bond.
#include "reactions/AdditionBranches.h"

#include "molecule/Attach.h"
#include "molecule/Geometry.h"
#include "reactions/AdditionPlane.h"
#include "reactions/BranchMoves.h"

namespace tesmora {

namespace {

constexpr float kAngle109_5 = 1.9111356f;
constexpr float kAngle11 = 0.19198622f;
constexpr float kHydrogenLength = 10.7f;

// Pivot table of the simple carbonyl: for the oxygen's slot and the empty
// slot, the two other slots as first and second candidate.
struct PivotRow {
    int oxygen, empty, first, second;
};
constexpr PivotRow kPivotTable[] = {
    {1, 4, 3, 2}, {1, 3, 4, 2}, {1, 2, 3, 4}, {2, 4, 3, 1}, {2, 3, 4, 1}, {2, 1, 3, 4},
    {3, 4, 1, 2}, {3, 1, 4, 2}, {3, 2, 1, 4}, {4, 1, 3, 2}, {4, 3, 1, 2}, {4, 2, 3, 1},
};

// Element and bond length of the carbon's new atom, by kind 1..6 (a hydroxyl
// group is first placed as a hydrogen 10.7 away).
struct CarbonAtom {
    int element;
    float length;
};
constexpr CarbonAtom kCarbonAtom[7] = {{0, 0},           {kHydrogen, 10.7f}, {kChlorine, 17.6f}, {kBromine, 19.4f},
                                             {kChlorine, 17.6f}, {kBromine, 19.4f}, {kHydrogen, 10.7f}};

bool IsLight(const NeighbourSlot& slot)
{
    return slot.neighbourName[0] == 'H' || slot.neighbourName[0] == 'X';
}

// The name and bond name the carbon's new atom takes: H1 with B1, in halogen
// form for a chlorine or bromine.
void NameCarbonAtom(const AdditionWork& work, NeighbourSlot& slot, int element)
{
    CopyName(slot.neighbourName, element == kHydrogen ? work.h1 : HalogenForm(work.h1, element));
    CopyName(slot.bondName, work.b1);
}

// Turns slot `slotNumber` of atom A, which holds a hydrogen, into a hydroxyl
// group whose oxygen record is appended: the slot is made the only marked one
// of atom A, as the hydroxyl operation expects. The checks before the first
// change make sure the record and its serials fit.
void AppendHydroxylAt(AdditionWork& work, int slotNumber)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    for (NeighbourSlot& slot : atomA.slots)
        slot.marks[0] = 0;
    atomA.slots[slotNumber - 1].marks[0] = 1;
    const int newIndex = molecule.recordCount;
    if (AttachHydroxyl(molecule.records, newIndex, work.a.record, work.moleculeNumber(), molecule.recordCount))
        molecule.recordCount = newIndex + 1;
}

// Cl-Cl and Br-Br: the hydrogen of the oxygen record appended last becomes
// the halogen (16.3 or 17.8 from the oxygen).
void HalogenOnLastOxygen(AdditionWork& work)
{
    if (work.kind != kAddClCl && work.kind != kAddBrBr)
        return;
    Molecule& molecule = work.molecule();
    const int last = molecule.recordCount - 1;
    molecule.records[last].slots[1].marks[0] = 1;
    AttachHalogen(molecule.records, last, last, work.moleculeNumber(), molecule.recordCount,
                  work.kind == kAddClCl ? kHalogenCl : kHalogenBr);
}

// The carbonyl oxygen in slot a becomes a hydroxyl oxygen 14.21 from the
// carbon along `direction`: it is presented as a hydrogen 10.7 along it
// (element 1, first letter 'H', single bond) and turned back into the oxygen
// with its record.
void OxygenBecomesHydroxyl(AdditionWork& work, Vec3 direction)
{
    AtomRecord& atomA = work.atomA();
    NeighbourSlot& slot = work.bondSlot(work.a);
    slot.element = kHydrogen;
    slot.bondOrder = kSingle;
    slot.direction = direction;
    slot.neighbourPosition = atomA.position + kHydrogenLength * direction;
    slot.neighbourName[0] = 'H';
    AppendHydroxylAt(work, work.a.slot);
    HalogenOnLastOxygen(work);
}

bool AddAcrossSimpleCarbonyl(AdditionWork& work)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    const int a = work.a.slot;

    // Nitro and sulfo groups keep their N=O and S=O bonds.
    if (atomA.name[0] == 'N' || atomA.name[0] == 'S')
        return false;

    // Besides the oxygen the carbon holds two neighbours and one empty slot.
    int empty = 0, emptyCount = 0, occupiedCount = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        if (s == a)
            continue;
        if (atomA.slots[s - 1].element == kEmpty) {
            empty = s;
            ++emptyCount;
        } else {
            ++occupiedCount;
        }
    }
    if (emptyCount != 1 || occupiedCount != 2)
        return false;
    // One oxygen record (two with H-OH); the new hydrogen names take H1 and
    // the hydroxyl hydrogens the serials after it.
    const bool hydroxyl = work.kind == kAddHOH;
    if (!AdditionHasRoom(work, hydroxyl ? 2 : 1, hydroxyl ? 3 : 2))
        return false;

    int first = 0, second = 0;
    for (const PivotRow& row : kPivotTable)
        if (row.oxygen == a && row.empty == empty) {
            first = row.first;
            second = row.second;
        }
    const bool firstHeavy = !IsLight(atomA.slots[first - 1]);
    const bool secondHeavy = !IsLight(atomA.slots[second - 1]);
    // The heavy one of the two; the second when both are heavy, the first
    // when both are light.
    const int pivot = firstHeavy && !secondHeavy ? first : (secondHeavy ? second : first);
    const int partner = pivot == first ? second : first;

    // From here on the addition runs to its end.
    const Vec3 c = atomA.position;
    const Vec3 pivotPoint = atomA.slots[pivot - 1].neighbourPosition;
    const Vec3 u = atomA.slots[pivot - 1].direction;
    const Vec3 partnerPoint = atomA.slots[partner - 1].neighbourPosition;
    const Vec3 n = SteadyPlaneNormal(pivotPoint, c, partnerPoint);
    const Vec3 p1 = RotateAboutAxis(c, n, pivotPoint, kAngle109_5);
    const Vec3 p2 = RotateAboutAxis(c, u, p1, kAngle120);
    const Vec3 p3 = RotateAboutAxis(c, u, p1, -kAngle120);
    NeighbourSlot& oxygen = work.bondSlot(work.a);
    NeighbourSlot& added = atomA.slots[empty - 1];
    oxygen.bondOrder = kSingle;
    const Vec3 oxygenDirection = UnitOr(p2 - c, oxygen.direction);
    const Vec3 addedDirection = UnitOr(p3 - c, added.direction);

    // The carbon's new atom, in the empty slot.
    const CarbonAtom atom = kCarbonAtom[work.kind];
    added.element = atom.element;
    added.bondOrder = kSingle;
    added.direction = addedDirection;
    added.neighbourPosition = c + atom.length * addedDirection;
    NameCarbonAtom(work, added, atom.element);
    if (hydroxyl)
        AppendHydroxylAt(work, empty);

    // The oxygen keeps its name and its bond name.
    OxygenBecomesHydroxyl(work, oxygenDirection);

    // Every slot that names the carbon points at it.
    for (int r = 0; r < molecule.recordCount; ++r) {
        AtomRecord& record = molecule.records[r];
        for (NeighbourSlot& slot : record.slots) {
            if (!SameName(slot.neighbourName, atomA.name))
                continue;
            slot.neighbourPosition = c;
            slot.direction = UnitOr(c - record.position, slot.direction, 0.00001f);
        }
    }
    return true;
}

bool AddAcrossCumulatedCarbonyl(AdditionWork& work)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    const int a = work.a.slot;

    // The second double bond (slot d) and the two empty slots; the new atom
    // takes the lower-numbered one.
    int d = 0, e1 = 0, emptyCount = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        if (s == a)
            continue;
        const NeighbourSlot& slot = atomA.slots[s - 1];
        if (slot.element == kEmpty) {
            if (++emptyCount == 1)
                e1 = s;
        } else if (slot.bondOrder == kDouble) {
            d = s;
        }
    }
    if (d == 0 || emptyCount != 2)
        return false;
    // One oxygen record (two with H-OH). Serials: H1, the name of the new
    // hydroxyl oxygen and its hydrogen, and with H-OH the hydrogen of the
    // carbon's hydroxyl group before them.
    const bool hydroxyl = work.kind == kAddHOH;
    if (!AdditionHasRoom(work, hydroxyl ? 2 : 1, hydroxyl ? 4 : 3))
        return false;

    // From here on the addition runs to its end.
    const NeighbourSlot& far = atomA.slots[d - 1];
    const bool farOxygen = far.neighbourName[0] == 'O';
    const Vec3 c = atomA.position;
    const Vec3 farPoint = far.neighbourPosition;
    const Vec3 ud = far.direction;
    // A reference point on the far side: a singly bonded neighbour of the
    // atom that ends the cumulated chain, or a fixed point for O=C=O.
    Vec3 reference{1.0f, 0.0f, 1.0f};
    if (!farOxygen)
        ConjugationDirection(molecule, work.a.record, d, reference);
    const Vec3 n = SteadyPlaneNormal(reference, farPoint, c);

    const float length = kCarbonAtom[work.kind].length;
    Vec3 q = RotateAboutAxis(c, n, c + length * ud, kAngle120);
    if (farOxygen)
        q = RotateAboutAxis(c, ud, q, kAngle11);
    const Vec3 qOxygen = RotateAboutAxis(c, n, c + kHydrogenLength * ud, -kAngle120);

    NeighbourSlot& added = atomA.slots[e1 - 1];
    const int element = kCarbonAtom[work.kind].element;
    added.element = element;
    added.bondOrder = kSingle;
    added.direction = UnitOr(q - c, added.direction);
    added.neighbourPosition = q;
    NameCarbonAtom(work, added, element);
    if (hydroxyl)
        AppendHydroxylAt(work, e1);

    // The oxygen gets a new name and bond name: those of the serial after the
    // molecule's largest at this point, which is H2's unless the carbon's
    // hydroxyl group has just taken H2's serial for its hydrogen.
    const Serial serial =
        NextSerial(LargestSerial(molecule.records, molecule.recordCount)).value_or(SerialOfName(work.h2.text));
    const NameText name = MakeAtomName('H', work.moleculeNumber(), serial);
    const NameText bond = MakeBondName(serial, work.moleculeNumber());
    NeighbourSlot& oxygen = work.bondSlot(work.a);
    CopyName(oxygen.neighbourName, name);
    CopyName(oxygen.bondName, bond);
    OxygenBecomesHydroxyl(work, UnitOr(qOxygen - c, oxygen.direction));
    return true;
}

} // namespace

bool AddAcrossCarbonyl(AdditionWork& work)
{
    if (work.kind < kAddHH || work.kind > kAddHOH)
        return false;
    // The oxygen must be held as slot a of atom A only, and atom A must be an
    // atom that can carry a hydroxyl group.
    if (work.endCount != 1 || work.a.record < 0)
        return false;
    const AtomRecord& atomA = work.atomA();
    const NeighbourSlot& oxygen = work.bondSlot(work.a);
    if (oxygen.element != kOxygen || oxygen.bondOrder != kDouble || RecordElementCode(atomA) == 0)
        return false;
    if (DoubleBondCount(atomA) == 2 && atomA.name[0] == 'C')
        return AddAcrossCumulatedCarbonyl(work);
    return AddAcrossSimpleCarbonyl(work);
}

} // namespace tesmora
