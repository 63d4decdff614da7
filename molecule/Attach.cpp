/*
 * An attach turns the atom held in a marked slot of the site record into something else, and both
 * operations here follow the same path: check the arguments, find the marked slot, then write.
 * Every refusal comes before the first write, so a false answer leaves the records as they were.
 * The hydroxyl needs a record of its own for the oxygen, so JoinFirstAtom writes both ends of the
 * new bond and the hydrogen goes into a slot of that record. A halogen stays a mere slot of the
 * site, which is rewritten in place.
 */
#include "molecule/Attach.h"

#include <algorithm>
#include <cstring>

namespace tesmora {

bool AttachIndexesFit(int newIndex, int siteIndex, int moleculeNumber, int recordCount, int recordsAdded)
{
    if (moleculeNumber < 1 || moleculeNumber > kMaxMolecules)
        return false;
    if (recordCount < 0 || recordCount > kMaxRecords || recordsAdded < 0)
        return false;
    if (siteIndex < 0 || siteIndex >= recordCount)
        return false;
    // Subtracting on the right keeps a large newIndex from overflowing a sum. With a table of 100
    // and one record to add, newIndex 99 passes and 100 fails; a full molecule fails as well,
    // since newIndex would have to be both at least 100 and at most 99.
    return newIndex >= recordCount && newIndex <= kMaxRecords - recordsAdded;
}

int FindMarkedSlot(const AtomRecord& site, const int* slotOrder, int orderLength)
{
    for (int i = 0; i < orderLength; ++i) {
        const int s = slotOrder[i];
        // The range test comes first, so an order entry outside 0..3 is skipped and never used as
        // an index.
        if (s >= 0 && s < kSlotsPerRecord && site.slots[s].marks[0] == 1)
            return s;
    }
    return -1;
}

// The element code decides, not the neighbour's name, where the halogens share the letter X.
bool IsReplaceableAtom(const NeighbourSlot& slot)
{
    switch (slot.element) {
    case kHydrogen: case kFluorine: case kChlorine: case kBromine: case kIodine:
        return true;
    default:
        return false;
    }
}

Vec3 ReferenceDirection(const AtomRecord& site, int targetSlot)
{
    struct Others {
        int slots[3];
        int defaultSlot;
    };
    // Indexes here count from 0, and the row is chosen by the target slot, which is left out of
    // its own row.
    static constexpr Others kOthers[4] = {
        {{2, 3, 1}, 1},
        {{2, 3, 0}, 0},
        {{0, 3, 1}, 1},
        {{2, 0, 1}, 1},
    };
    const Others& o = kOthers[std::clamp(targetSlot, 0, 3)];
    Vec3 r = site.slots[o.defaultSlot].direction;
    bool triple = false;
    // The loop has no early exit, so the last heavy slot wins: for target 0 with slots 2 and 1
    // both heavy, the direction of slot 1 is returned. Halogens count as heavy here.
    for (int s : o.slots) {
        if (site.slots[s].element > kHydrogen)
            r = site.slots[s].direction;
        triple = triple || site.slots[s].bondOrder == kTriple;
    }
    if (triple)
        r = {0, 0, 1};
    return r;
}

void StampNewRecord(AtomRecord& record, int newIndex)
{
    record.index = newIndex;
    record.marks[0] = 0;
    record.slots[0].marks[1] = 1;
    for (int s = 1; s < kSlotsPerRecord; ++s)
        record.slots[s].marks[1] = 0;
}

void JoinFirstAtom(RecordArray& records, int newIndex, int siteIndex, int targetSlot, int element, char letter,
                   float bondLength, int backLinkElement)
{
    // Only the first character of the slot's name changes, so the digit and serial of the replaced
    // atom carry over into the new record's name. The slot must therefore be finished before the
    // record copies from it. With the site at the origin, direction (1, 0, 0) and length 14.21,
    // the new atom lies at (14.21, 0, 0) and its slot 0 points back along (-1, 0, 0).
    AtomRecord& site = records[siteIndex];
    NeighbourSlot& target = site.slots[targetSlot];
    target.element = element;
    target.neighbourName[0] = letter;
    target.neighbourPosition = site.position + bondLength * target.direction;

    AtomRecord& added = records[newIndex];
    CopyName(added.name, target.neighbourName);
    added.position = target.neighbourPosition;
    added.slotCount = kSlotsPerRecord;
    NeighbourSlot& back = added.slots[0];
    back.element = backLinkElement;
    CopyName(back.neighbourName, site.name);
    back.neighbourPosition = site.position;
    back.bondOrder = kSingle;
    CopyName(back.bondName, target.bondName);
    back.direction = -target.direction;
}

void ClearSlotTargetMarks(AtomRecord& record)
{
    for (NeighbourSlot& slot : record.slots)
        slot.marks[0] = 0;
}

void ClearTargetMarks(Molecule& molecule)
{
    // The clamp keeps the loop inside the record array even when the stored count is out of range.
    const int count = std::clamp(molecule.recordCount, 0, kMaxRecords);
    for (int r = 0; r < count; ++r)
        ClearSlotTargetMarks(molecule.records[r]);
}

void ClearTargetMarks(MoleculeTable& table)
{
    for (Molecule& molecule : table.molecules)
        ClearTargetMarks(molecule);
}

// ---- Hydroxyl --------------------------------------------------------------

bool AttachHydroxyl(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    if (!AttachIndexesFit(newIndex, siteIndex, moleculeNumber, recordCount, 1))
        return false;
    AtomRecord& site = records[siteIndex];
    const int target = FindMarkedSlot(site);
    if (target < 0 || !IsReplaceableAtom(site.slots[target]))
        return false; // nothing marked, or a mark on a slot without H or X
    float length = 0;
    switch (site.name[0]) {
    case 'C': length = 14.21f; break;
    case 'N': length = 13.16f; break;
    case 'S': length = 16.93f; break;
    case 'O': length = 14.74f; break;
    default: return false;
    }
    Serial serial;
    // This is the last step that can refuse, so it has to stay ahead of the reset of the new
    // record below.
    if (!TakeNewSerials(records, recordCount, 1, &serial))
        return false;
    const NameText hydrogen = MakeAtomName('H', moleculeNumber, serial);
    const NameText bond = MakeBondName(serial, moleculeNumber);
    const Vec3 reference = ReferenceDirection(site, target);

    AtomRecord& oxygen = records[newIndex];
    // The reset must precede JoinFirstAtom, which fills only slot 0 and the record's own fields.
    // It also drops any bond order preset in slot 0; the join then writes a single bond there.
    oxygen = AtomRecord{};
    JoinFirstAtom(records, newIndex, siteIndex, target, kOxygen, 'O', length, RecordElementCode(site));

    // The hydrogen: the site turned by 107 degrees about the normal of the
    // plane of the bond and R, seen from the oxygen.
    const Vec3 u = oxygen.slots[0].direction;
    const Vec3 n = PlaneAxis(reference, u);
    const Vec3 p = RotateAboutDirection(n, oxygen.position, site.position, 1.8675023f);
    // The turned point p is as far from the oxygen as the site is, 14.21 for a carbon, so only its
    // direction is kept and the hydrogen is placed at 9.42 along it.
    const Vec3 h = UnitOrZero(p - oxygen.position);
    FillSlot(oxygen.slots[1], kHydrogen, hydrogen.view(), oxygen.position + 9.42f * h, kSingle, bond.view(), h);
    EmptySlot(oxygen.slots[2]);
    EmptySlot(oxygen.slots[3]);
    StampNewRecord(oxygen, newIndex);

    ClearSlotTargetMarks(site);
    ClearSlotTargetMarks(oxygen);
    return true;
}

// ---- Halogen ---------------------------------------------------------------

bool AttachHalogen(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount,
                   int halogenKind)
{
    (void)moleculeNumber; // the halogen keeps the hydrogen's digit and serial
    // The kind is checked first because kind - 1 later indexes the length, code, symbol and tilt
    // tables.
    if (halogenKind < kHalogenF || halogenKind > kHalogenI)
        return false;
    if (siteIndex < 0 || siteIndex >= std::min(recordCount, kMaxRecords))
        return false;
    AtomRecord& site = records[siteIndex];

    struct SiteRule {
        char letter;
        int slotsSearched;
        float lengths[4]; // F, Cl, Br, I
    };
    // Each row gives the site's letter, how many slots from 0 on are searched, and the bond
    // lengths by halogen. Bromine (kind 3) on nitrogen takes entry 2, which is 18.2.
    static constexpr SiteRule kRules[4] = {
        {'C', 4, {13.9f, 17.6f, 19.4f, 21.4f}},
        {'N', 3, {14.0f, 16.7f, 18.2f, 20.1f}},
        {'O', 2, {13.6f, 16.3f, 17.8f, 19.7f}},
        {'S', 1, {17.4f, 20.1f, 21.6f, 23.5f}},
    };
    const SiteRule* rule = nullptr;
    for (const SiteRule& r : kRules)
        if (r.letter == site.name[0])
            rule = &r;
    if (!rule)
        return false;
    int target = -1;
    // A marked slot without a hydrogen is passed over and the search goes on, whereas the hydroxyl
    // refuses when its first marked slot does not fit.
    for (int s = 0; s < rule->slotsSearched && target < 0; ++s)
        if (site.slots[s].marks[0] == 1 && site.slots[s].element == kHydrogen)
            target = s;
    if (target < 0)
        return false;

    // The record at newIndex is only stamped; for the dispatcher's call it lies
    // outside the molecule (and on a full molecule outside the table).
    if (newIndex >= 0 && newIndex < kMaxRecords) {
        AtomRecord& stamped = records[newIndex];
        stamped.index = newIndex;
        stamped.marks[0] = 0;
        // All four stick flags are cleared, unlike in StampNewRecord, because no bond starts from
        // this record.
        for (NeighbourSlot& slot : stamped.slots)
            slot.marks[1] = 0;
    }

    static constexpr int kCodes[4] = {kFluorine, kChlorine, kBromine, kIodine};
    static constexpr char kSymbols[4][2] = {{'F', ' '}, {'C', 'l'}, {'B', 'r'}, {'I', ' '}};
    const int k = halogenKind - 1;
    const float length = rule->lengths[k];
    NeighbourSlot& slot = site.slots[target];
    slot.element = kCodes[k];
    // Characters 1 to 4 are left alone, so the name still carries the hydrogen's digit and serial;
    // the zero at 9 ends it after the two-character symbol.
    slot.neighbourName[0] = 'X';
    slot.neighbourName[5] = '-';
    slot.neighbourName[6] = '-';
    slot.neighbourName[7] = kSymbols[k][0];
    slot.neighbourName[8] = kSymbols[k][1];
    slot.neighbourName[9] = 0;
    slot.neighbourPosition = site.position + length * slot.direction;

    // A heavier halogen in place of a ring carbon's hydrogen leaves the ring
    // plane by its tilt angle.
    const bool ringHydrogen = (target == 1 && site.slots[2].bondName[6] == '*') ||
                              (target == 2 && site.slots[1].bondName[6] == '*');
    if (site.name[0] == 'C' && halogenKind != kHalogenF && ringHydrogen) {
        static constexpr float kTilt[4] = {0.0f, 0.40037853f, 0.44540802f, 0.4537856f};
        // The star overwrites the symbol's second character, so chlorine's name ends in "--C*" and
        // bromine's in "--B*"; the slot's element code still tells which halogen it is.
        slot.neighbourName[8] = '*';
        const Vec3 ringNormal = PlaneAxis(site.slots[0].direction, slot.direction);
        // A quarter turn about the ring normal gives the direction in the ring plane at right
        // angles to the bond. Turning the halogen about that axis lifts it out of the plane
        // without changing the bond length: chlorine at 17.6, tilted by 0.400 radians, ends about
        // 6.86 above the plane and 16.21 along the old bond.
        const Vec3 p = RotateAboutDirection(ringNormal, site.position, slot.neighbourPosition, 1.5707964f);
        const Vec3 inPlane = UnitOrZero(p - site.position);
        const Vec3 q = RotateAboutDirection(inPlane, site.position, slot.neighbourPosition, kTilt[k]);
        slot.neighbourPosition = q;
        // The direction is taken again from the tilted position, so that position and direction
        // still describe the same bond.
        slot.direction = UnitOrZero(q - site.position);
    }
    return true;
}

} // namespace tesmora
