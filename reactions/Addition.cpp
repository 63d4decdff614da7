// The frame of the addition engine (bond search, refusals, new names,
// dispatch), the cleavage of a single bond, and the pieces the branches share.
#include "reactions/AdditionBranches.h"

#include "molecule/Attach.h"
#include "molecule/Geometry.h"
#include "reactions/BranchMoves.h"

#include <algorithm>

namespace tesmora {

namespace {

bool LiveRecord(const Molecule& molecule, int r) { return molecule.records[r].index == r; }

// How many serials follow `largest`, up to `limit`.
int SerialsAfter(Serial largest, int limit)
{
    int n = 0;
    while (n < limit) {
        const std::optional<Serial> next = NextSerial(largest);
        if (!next)
            break;
        largest = *next;
        ++n;
    }
    return n;
}

} // namespace

// ---- Frame ---------------------------------------------------------------------

namespace {

bool RunAddition(MoleculeTable& table, std::string_view bondName, int kind, SceneStore* scene)
{
    if (kind < kCleave || kind > kAddHOH)
        return false;
    const std::string_view name = bondName.substr(0, std::min(bondName.find('\0'), size_t(kNameBytesUsed)));
    // Ring bonds never react.
    if (name.size() > 6 && name[6] == '*')
        return false;
    // The molecule digit at position 5 must name a molecule in use; a
    // library-structure stick has none.
    if (name.size() < 6)
        return false;
    const int m = name[5] - '1';
    if (m < 0 || m >= std::clamp(table.moleculeCount, 0, kMaxMolecules))
        return false;

    AdditionWork work{table};
    work.moleculeIndex = m;
    work.kind = kind;
    work.scene = scene;
    Molecule& molecule = table.molecules[m];
    const int count = RecordsInUse(molecule);

    // Bond search: every slot of every record that carries the name.
    for (int r = 0; r < count; ++r) {
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            const NeighbourSlot& slot = molecule.records[r].slots[s];
            // An emptied slot may still hold the name of the bond it lost.
            if (slot.element == kEmpty || !SameName(slot.bondName, name))
                continue;
            ++work.endCount;
            if (work.endCount == 1)
                work.a = {r, s + 1};
            else if (work.endCount == 2)
                work.b = {r, s + 1};
            work.bondOrder = slot.bondOrder;
            if (slot.bondOrder == kDouble && slot.element == kOxygen)
                work.carbonylBond = true;
        }
    }
    if (work.endCount == 0 || work.endCount > 2)
        return false;
    if (!work.carbonylBond && work.endCount < 2)
        return false;
    if (!LiveRecord(molecule, work.a.record))
        return false;
    if (!work.carbonylBond && (!LiveRecord(molecule, work.b.record) || work.a.record == work.b.record))
        return false;

    // New names, after the largest serial among the molecule's slot names.
    const Serial largest = LargestSerial(molecule.records, count);
    work.serialsLeft = SerialsAfter(largest, AdditionWork::kSerialsLooked);
    if (work.serialsLeft < 2)
        return false;
    const Serial s1 = *NextSerial(largest);
    const Serial s2 = *NextSerial(s1);
    work.h1 = MakeAtomName('H', work.moleculeNumber(), s1);
    work.h2 = MakeAtomName('H', work.moleculeNumber(), s2);
    work.b1 = MakeBondName(s1, work.moleculeNumber());
    work.b2 = MakeBondName(s2, work.moleculeNumber());

    // Dispatch by bond order and kind.
    if (work.carbonylBond)
        return AddAcrossCarbonyl(work);
    switch (work.bondOrder) {
    case kSingle:
        return kind == kCleave && CleaveSingleBond(work);
    case kDouble:
        if (kind == kCleave)
            return false;
        if (DoubleBondCount(work.atomA()) >= 2 || DoubleBondCount(work.atomB()) >= 2)
            return AddAtCumulatedDoubleBond(work);
        return AddAcrossIsolatedDoubleBond(work);
    case kTriple:
        return kind != kCleave && AddAcrossTripleBond(work);
    default:
        return false;
    }
}

} // namespace

bool AdditionReaction(MoleculeTable& table, std::string_view bondName, int kind, SceneStore* scene)
{
    const bool changed = RunAddition(table, bondName, kind, scene);
    // The walks' visited marks share a byte with the target marks: none is
    // left behind for a later attach to take.
    ClearVisitedMarks(table);
    return changed;
}

// ---- Cleavage ------------------------------------------------------------------

bool CleaveSingleBond(AdditionWork& work)
{
    constexpr float kHydrogenLength = 10.7f;
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    AtomRecord& atomB = work.atomB();
    const Vec3 pa = atomA.position;
    const Vec3 pb = atomB.position;

    // A's fragment moves one bond length further from B: the distance
    // between the two ends doubles. The visited marks start clear.
    ClearVisitedMarks(molecule);
    MoveBranchWithObjects(work.table, work.moleculeIndex, work.a.record, work.a.slot, pa - pb, work.scene);
    ClearVisitedMarks(molecule);

    // Both freed slots become hydrogens along the old bond line, each facing
    // the other fragment.
    NeighbourSlot& slotA = work.bondSlot(work.a);
    NeighbourSlot& slotB = work.bondSlot(work.b);
    const Vec3 towardsB = UnitOr(slotA.neighbourPosition - atomA.position, slotA.direction);
    const Vec3 towardsA = UnitOr(slotB.neighbourPosition - pb, slotB.direction);

    slotA.element = kHydrogen;
    slotA.direction = towardsB;
    slotA.neighbourPosition = atomA.position + kHydrogenLength * towardsB;
    CopyName(slotA.neighbourName, work.h1);
    CopyName(slotA.bondName, work.b1);

    slotB.element = kHydrogen;
    slotB.direction = towardsA;
    slotB.neighbourPosition = pb + kHydrogenLength * towardsA;
    CopyName(slotB.neighbourName, work.h2);
    CopyName(slotB.bondName, work.b2);
    return true;
}

// ---- Shared pieces ---------------------------------------------------------------

int DoubleBondCount(const AtomRecord& record)
{
    int n = 0;
    for (const NeighbourSlot& slot : record.slots)
        if (slot.bondOrder == kDouble)
            ++n;
    return n;
}

bool AdditionHasRoom(const AdditionWork& work, int newRecords, int serials)
{
    const int count = work.molecule().recordCount;
    return count >= 0 && count + newRecords <= kMaxRecords && work.serialsLeft >= serials;
}

bool HydroxylFits(const AdditionWork& work, const AtomRecord& carrier)
{
    if (work.kind != kAddHOH)
        return true;
    const char letter = carrier.name[0];
    return AdditionHasRoom(work, 1, 3) && (letter == 'C' || letter == 'N' || letter == 'O' || letter == 'S');
}

NameText HalogenForm(const NameText& hydrogenName, int element)
{
    NameText name = hydrogenName;
    name.text[0] = 'X';
    name.text[5] = '-';
    name.text[6] = '-';
    name.text[7] = element == kBromine ? 'B' : 'C';
    name.text[8] = element == kBromine ? 'r' : 'l';
    name.text[9] = 0;
    return name;
}

int BackSlot(const AtomRecord& record, const char* bondName)
{
    if (bondName[0] == 0)
        return 0;
    int back = 0;
    for (int s = 0; s < kSlotsPerRecord; ++s)
        if (SameName(record.slots[s].bondName, bondName))
            back = s + 1;
    return back;
}

Vec3 UnitOr(Vec3 v, Vec3 previous, float threshold)
{
    const float length = Length(v);
    if (!(length > threshold))
        return previous;
    return Vec3{v.x / length, v.y / length, v.z / length};
}

void PointSlotsAtNeighbours(AtomRecord& record, float threshold)
{
    for (NeighbourSlot& slot : record.slots)
        slot.direction = UnitOr(slot.neighbourPosition - record.position, slot.direction, threshold);
}

void PlaceAddedAtom(AdditionWork& work, const BondEnd& end, bool endB, int slotNumber, Vec3 direction)
{
    // Element and length of the added atom on each end, by kind (1..6).
    struct Added {
        int element;
        float length;
    };
    static constexpr Added kOnA[7] = {{0, 0},          {kHydrogen, 10.7f}, {kHydrogen, 10.7f}, {kHydrogen, 10.7f},
                                      {kChlorine, 17.6f}, {kBromine, 19.4f}, {kHydrogen, 10.7f}};
    static constexpr Added kOnB[7] = {{0, 0},           {kHydrogen, 10.7f}, {kChlorine, 17.6f}, {kBromine, 19.4f},
                                      {kChlorine, 17.6f}, {kBromine, 19.4f}, {kHydrogen, 10.7f}};
    if (work.kind < kAddHH || work.kind > kAddHOH || slotNumber < 1 || slotNumber > kSlotsPerRecord)
        return;
    const Added added = endB ? kOnB[work.kind] : kOnA[work.kind];
    const NameText& hydrogen = endB ? work.h2 : work.h1;
    const NameText name = added.element == kHydrogen ? hydrogen : HalogenForm(hydrogen, added.element);
    AtomRecord& record = work.record(end);
    NeighbourSlot& slot = record.slots[slotNumber - 1];
    slot.element = added.element;
    slot.bondOrder = kSingle;
    slot.direction = direction;
    slot.neighbourPosition = record.position + added.length * direction;
    CopyName(slot.neighbourName, name);
    CopyName(slot.bondName, endB ? work.b2 : work.b1);

    if (endB && work.kind == kAddHOH) {
        // The hydrogen becomes the bond to a new hydroxyl oxygen record.
        Molecule& molecule = work.molecule();
        for (NeighbourSlot& s : record.slots)
            s.marks[0] = 0;
        slot.marks[0] = 1;
        const int newIndex = molecule.recordCount;
        if (AttachHydroxyl(molecule.records, newIndex, end.record, work.moleculeNumber(), molecule.recordCount))
            molecule.recordCount = newIndex + 1;
    }
}

void CompleteDoubleBondAddition(AdditionWork& work, Vec3 nA, Vec3 nB)
{
    Molecule& molecule = work.molecule();
    AtomRecord& atomA = work.atomA();
    AtomRecord& atomB = work.atomB();

    // The single bond is 2.1 longer than the double bond was: A's side moves
    // away from B along the bond.
    const Vec3 shift = -2.1f * work.bondSlot(work.a).direction;
    work.bondSlot(work.b).neighbourPosition = atomA.position + shift;
    ClearVisitedMarks(molecule);
    MoveAtomBranch(work.table, work.moleculeIndex, work.a.record, work.a.slot, shift);
    ClearVisitedMarks(molecule);

    auto firstEmpty = [](const AtomRecord& record) {
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (record.slots[s].element == kEmpty)
                return s + 1;
        return 0;
    };
    if (const int s = firstEmpty(atomA))
        PlaceAddedAtom(work, work.a, false, s, nA);
    if (const int s = firstEmpty(atomB))
        PlaceAddedAtom(work, work.b, true, s, nB);

    PointSlotsAtNeighbours(atomA, 0.0001f);
    PointSlotsAtNeighbours(atomB, 0.0001f);
    RefreshBondDirections(work.table);
}

} // namespace tesmora
