#include "molecule/AttachGroups.h"

#include "molecule/Attach.h"
#include "molecule/Geometry.h"

namespace tesmora {

namespace {

// What the entry of every group here finds out before it changes anything.
struct Site {
    int target = -1;    // index 0..3 of the marked slot
    Vec3 reference{};   // the common rules' reference direction
    Serial serials[11]; // the new serials, in order
};

// The common entry: the records fit, the marked slot holds a hydrogen or a
// halogen and `serialCount` new serials exist.
bool Prepare(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount,
             int recordsAdded, int serialCount, Site& out)
{
    if (!AttachIndexesFit(newIndex, siteIndex, moleculeNumber, recordCount, recordsAdded))
        return false;
    out.target = FindMarkedSlot(records[siteIndex]);
    if (out.target < 0 || !IsReplaceableAtom(records[siteIndex].slots[out.target]))
        return false;
    if (!TakeNewSerials(records, recordCount, serialCount, out.serials))
        return false;
    out.reference = ReferenceDirection(records[siteIndex], out.target);
    return true;
}

// The common exit of a group built in records newIndex .. newIndex+count-1.
void Finish(RecordArray& records, int newIndex, int count, int siteIndex)
{
    ClearSlotTargetMarks(records[siteIndex]);
    for (int r = newIndex; r < newIndex + count; ++r)
        ClearSlotTargetMarks(records[r]);
}

// ---- Aldehyde, amino, nitro ------------------------------------------------

// A central atom with two terminal atoms, placed by two turns in the plane of
// the bond and the reference direction, the second then twisted about the
// bond.
struct TerminalPairGroup {
    int element;  // written into the target slot
    char letter;  // of the new record's name
    float toSite; // site to the new atom
    struct Terminal {
        int element;
        int bondOrder;
        char letter;
        float length;
        float turn; // in the plane, about the plane's normal
    } slot3, slot2;
    float twist; // of slot 2 about the bond
};

constexpr TerminalPairGroup kAldehyde{
    kCarbon, 'C', 15.3f, {kOxygen, kDouble, 'O', 12.09f, -2.1380284f}, {kHydrogen, kSingle, 'H', 11.09f, 2.0751965f},
    0.27401668f};
constexpr TerminalPairGroup kAmino{
    kNitrogen, 'N', 14.7f, {kHydrogen, kSingle, 'H', 10.2f, 1.9285889f}, {kHydrogen, kSingle, 'H', 10.2f, -1.9285889f},
    -1.1641346f};
constexpr TerminalPairGroup kNitro{
    kNitrogen, 'N', 14.7f, {kOxygen, kDouble, 'O', 13.2f, 2.0943952f}, {kOxygen, kDouble, 'O', 13.2f, -2.0856686f},
    -0.32637656f};

bool AttachTerminalPair(const TerminalPairGroup& group, RecordArray& records, int newIndex, int siteIndex,
                        int moleculeNumber, int recordCount)
{
    Site site;
    if (!Prepare(records, newIndex, siteIndex, moleculeNumber, recordCount, 1, 2, site))
        return false;
    const AtomRecord& from = records[siteIndex];
    AtomRecord& added = records[newIndex];
    added = AtomRecord{};
    JoinFirstAtom(records, newIndex, siteIndex, site.target, group.element, group.letter, group.toSite,
                  RecordElementCode(from));

    const Vec3 p = added.position;
    const Vec3 d = added.slots[0].direction;
    const Vec3 n = PlaneAxis(site.reference, d);

    const Vec3 u = UnitOrZero(RotateAboutDirection(n, p, from.position, group.slot3.turn) - p);
    FillSlot(added.slots[2], group.slot3.element, MakeAtomName(group.slot3.letter, moleculeNumber, site.serials[0]).view(),
             p + group.slot3.length * u, group.slot3.bondOrder, MakeBondName(site.serials[0], moleculeNumber).view(), u);

    const Vec3 v = UnitOrZero(RotateAboutDirection(n, p, from.position, group.slot2.turn) - p);
    const Vec3 w = UnitOrZero(RotateVector(d, p, v, group.twist));
    FillSlot(added.slots[1], group.slot2.element, MakeAtomName(group.slot2.letter, moleculeNumber, site.serials[1]).view(),
             p + group.slot2.length * w, group.slot2.bondOrder, MakeBondName(site.serials[1], moleculeNumber).view(), w);

    EmptySlot(added.slots[3]);
    StampNewRecord(added, newIndex);
    Finish(records, newIndex, 1, siteIndex);
    return true;
}

} // namespace

bool AttachAldehyde(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    return AttachTerminalPair(kAldehyde, records, newIndex, siteIndex, moleculeNumber, recordCount);
}

bool AttachAmino(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    return AttachTerminalPair(kAmino, records, newIndex, siteIndex, moleculeNumber, recordCount);
}

bool AttachNitro(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    return AttachTerminalPair(kNitro, records, newIndex, siteIndex, moleculeNumber, recordCount);
}

// ---- Benzene ring ----------------------------------------------------------

bool AttachPhenyl(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    constexpr float kRingBond = 14.0f;
    constexpr float kTurn120 = 2.0943952f;
    constexpr float kTurn240 = 4.1887903f;

    Site site;
    if (!Prepare(records, newIndex, siteIndex, moleculeNumber, recordCount, 6, 11, site))
        return false;
    AtomRecord& from = records[siteIndex];

    // Serials 1 to 11 name, in turn: ring carbon 2 and its ring bond to ring
    // carbon 1, the bond from ring carbon 1 to 6, then for ring carbons 2 to 5
    // the hydrogen and its bond followed by the next ring carbon and the ring
    // bond to it, and last ring carbon 6's hydrogen.
    const Serial* s = site.serials;
    auto ringCarbon = [&](int k) { return MakeAtomName('C', moleculeNumber, s[k == 2 ? 0 : 2 * k - 3], true); };
    auto hydrogenSerial = [&](int k) { return s[2 * k - 2]; };

    for (int r = 0; r < 6; ++r) {
        records[newIndex + r] = AtomRecord{};
        records[newIndex + r].index = newIndex + r;
        records[newIndex + r].slotCount = kSlotsPerRecord;
    }

    // Ring carbon 1 in place of the target: a ring carbon's name, and a ring
    // bond's name when the site is a ring carbon too.
    NeighbourSlot& target = from.slots[site.target];
    target.neighbourName[5] = '*';
    if (from.name[5] == '*')
        target.bondName[6] = '*';
    JoinFirstAtom(records, newIndex, siteIndex, site.target, kCarbon, 'C', kRingBond, RecordElementCode(from));

    AtomRecord& first = records[newIndex];
    const Vec3 p1 = first.position;
    // The normal of the ring's plane.
    const Vec3 n = PlaneAxis(site.reference, first.slots[0].direction);
    {
        const Vec3 u = UnitOrZero(RotateAboutDirection(n, p1, from.position, kTurn120) - p1);
        FillSlot(first.slots[2], kCarbon, ringCarbon(2).view(), p1 + kRingBond * u, kDouble,
                 MakeBondName(s[0], moleculeNumber, true).view(), u);
        const Vec3 v = UnitOrZero(RotateAboutDirection(n, p1, from.position, -kTurn120) - p1);
        FillSlot(first.slots[1], kCarbon, ringCarbon(6).view(), p1 + kRingBond * v, kSingle,
                 MakeBondName(s[1], moleculeNumber, true).view(), v);
    }

    // Ring carbons 2 to 6, each reached from the one before it.
    for (int k = 2; k <= 6; ++k) {
        const AtomRecord& before = records[newIndex + k - 2];
        const NeighbourSlot& reaching = before.slots[k == 2 ? 2 : 1];
        AtomRecord& carbon = records[newIndex + k - 1];
        const Vec3 pk = reaching.neighbourPosition;
        carbon.position = pk;
        CopyName(carbon.name, reaching.neighbourName);
        FillSlot(carbon.slots[0], kCarbon, NameView(before.name), before.position, reaching.bondOrder, NameView(reaching.bondName),
                 -reaching.direction);

        const Vec3 h = UnitOrZero(RotateAboutDirection(n, pk, before.position, kTurn120) - pk);
        FillSlot(carbon.slots[2], kHydrogen, MakeAtomName('H', moleculeNumber, hydrogenSerial(k)).view(),
                 pk + kCarbonHydrogen * h, kSingle, MakeBondName(hydrogenSerial(k), moleculeNumber).view(), h);

        if (k < 6) {
            const Vec3 u = UnitOrZero(RotateAboutDirection(n, pk, before.position, kTurn240) - pk);
            const Serial& next = s[2 * k - 1];
            FillSlot(carbon.slots[1], kCarbon, ringCarbon(k + 1).view(), pk + kRingBond * u,
                     (k == 3 || k == 5) ? kDouble : kSingle, MakeBondName(next, moleculeNumber, true).view(), u);
        } else {
            // Ring carbon 6 closes the ring on ring carbon 1.
            FillSlot(carbon.slots[1], kCarbon, NameView(first.name), p1, kSingle, NameView(first.slots[1].bondName),
                     -first.slots[1].direction);
        }
    }

    Finish(records, newIndex, 6, siteIndex);
    return true;
}

// ---- Sulfo and cyano -------------------------------------------------------

bool AttachSulfo(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    Site site;
    if (!Prepare(records, newIndex, siteIndex, moleculeNumber, recordCount, 2, 4, site))
        return false;
    const Serial* s = site.serials;
    AtomRecord& from = records[siteIndex];
    AtomRecord& sulfur = records[newIndex];
    AtomRecord& oxygen = records[newIndex + 1];
    sulfur = AtomRecord{};
    oxygen = AtomRecord{};

    NeighbourSlot& target = from.slots[site.target];
    const Vec3 e = target.direction;
    JoinFirstAtom(records, newIndex, siteIndex, site.target, kSulfur, 'S', 17.8f, RecordElementCode(from));
    target.bondOrder = kSingle;

    // The three oxygens on a cone about the bond, 105 degrees from the site.
    const Vec3 ps = sulfur.position;
    const std::array<Vec3, 3> cone = ThreePointsAroundAxis(e, ps + 4.3f * e, 16.03f);
    struct OxygenSlot {
        int slot;
        float length;
        int bondOrder;
    };
    static constexpr OxygenSlot kOxygens[3] = {{2, 14.5f, kDouble}, {3, 14.5f, kDouble}, {1, 16.6f, kSingle}};
    for (int i = 0; i < 3; ++i) {
        const Vec3 u = UnitOrZero(cone[i] - ps);
        FillSlot(sulfur.slots[kOxygens[i].slot], kOxygen, MakeAtomName('O', moleculeNumber, s[i]).view(),
                 ps + kOxygens[i].length * u, kOxygens[i].bondOrder, MakeBondName(s[i], moleculeNumber).view(), u);
    }

    // The hydroxyl oxygen's record and its hydrogen, in the plane of the site,
    // the sulfur and the oxygen, away from the site.
    const NeighbourSlot& toOxygen = sulfur.slots[1];
    const Vec3 po = toOxygen.neighbourPosition;
    CopyName(oxygen.name, toOxygen.neighbourName);
    oxygen.position = po;
    oxygen.slotCount = kSlotsPerRecord;
    FillSlot(oxygen.slots[0], kSulfur, NameView(sulfur.name), ps, kSingle, NameView(toOxygen.bondName), -toOxygen.direction);
    const Vec3 n = PlaneAxis(sulfur.slots[0].direction, toOxygen.direction);
    const Vec3 h = UnitOrZero(RotateAboutDirection(n, po, ps, -1.9111356f) - po);
    FillSlot(oxygen.slots[1], kHydrogen, MakeAtomName('H', moleculeNumber, s[3]).view(), po + 9.42f * h, kSingle,
             MakeBondName(s[3], moleculeNumber).view(), h);

    StampNewRecord(sulfur, newIndex);
    StampNewRecord(oxygen, newIndex + 1);
    Finish(records, newIndex, 2, siteIndex);
    return true;
}

bool AttachCyano(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    Site site;
    if (!Prepare(records, newIndex, siteIndex, moleculeNumber, recordCount, 1, 1, site))
        return false;
    AtomRecord& from = records[siteIndex];
    float toSite = 0;
    switch (from.name[0]) {
    case 'C': toSite = 15.3f; break;
    case 'N': toSite = 14.7f; break;
    case 'O': toSite = 14.0f; break;
    case 'S': toSite = 17.8f; break;
    default: return false;
    }
    AtomRecord& carbon = records[newIndex];
    carbon = AtomRecord{};
    NeighbourSlot& target = from.slots[site.target];
    const Vec3 e = target.direction;
    JoinFirstAtom(records, newIndex, siteIndex, site.target, kCarbon, 'C', toSite, RecordElementCode(from));
    target.bondOrder = kSingle;
    FillSlot(carbon.slots[1], kNitrogen, MakeAtomName('N', moleculeNumber, site.serials[0]).view(),
             carbon.position + 11.6f * e, kTriple, MakeBondName(site.serials[0], moleculeNumber).view(), e);
    StampNewRecord(carbon, newIndex);
    Finish(records, newIndex, 1, siteIndex);
    return true;
}

} // namespace tesmora
