/*
 * Writes the first records of a molecule from fixed tables of serials, offsets and directions
 * around a given point. Only carbons get records; a hydrogen exists just as a filled slot of its
 * carbon. The names are laid out by MakeAtomName and MakeBondName, so LargestSerial can read them
 * back and numbering goes on from there: the largest is AAE in methane and AAM in benzene.
 */
#include "molecule/NewMolecule.h"

#include "molecule/Geometry.h"

#include <cmath>
#include <cstring>

namespace tesmora {

namespace {

bool ValidMoleculeNumber(int n) { return n >= 1 && n <= kMaxMolecules; }

} // namespace

bool NewMethane(float x, float y, float z, RecordArray& records, int recordIndex, int moleculeNumber)
{
    if (recordIndex != 0 || !ValidMoleculeNumber(moleculeNumber))
        return false;
    // 19.5, 30 and 70.5 degrees.
    const double a = 0.34033920916666666;
    const double b = 0.5235987833333333;
    const double c = 1.2304571408333334;
    const double ch = 10.7;
    // Unit vectors from the carbon. 19.5 and 70.5 degrees add up to 90, so sin(a) equals cos(c)
    // and the three lower hydrogens share one height: y is about -0.334, or -3.57 once scaled by
    // 10.7.
    const Vec3 dirs[4] = {
        {0.0f, 1.0f, 0.0f},
        {float(std::sin(b) * std::cos(a)), float(-std::cos(c)), float(std::cos(b) * std::cos(a))},
        {float(-std::cos(a)), float(-std::sin(a)), 0.0f},
        {float(std::sin(b) * std::cos(a)), float(-std::cos(c)), float(-std::cos(b) * std::cos(a))},
    };
    const double offsets[4][3] = {
        {0, ch, 0},
        {ch * std::sin(b) * std::cos(a), -ch * std::cos(c), ch * std::cos(b) * std::cos(a)},
        {-ch * std::cos(a), -ch * std::sin(a), 0},
        {ch * std::sin(b) * std::cos(a), -ch * std::cos(c), -ch * std::cos(b) * std::cos(a)},
    };
    // The carbon takes AAA, so the hydrogens start at AAB; the bonds count separately from AAA.
    static const char* const kHydrogens[4] = {"AAB", "AAC", "AAD", "AAE"};
    static const char* const kBonds[4] = {"AAA", "AAB", "AAC", "AAD"};

    AtomRecord& rec = records[0];
    rec = AtomRecord{};
    rec.index = 0;
    rec.slotCount = kSlotsPerRecord;
    CopyName(rec.name, MakeAtomName('C', moleculeNumber, MakeSerial("AAA")));
    rec.position = {x, y, z};
    // The tables above have four rows indexed by slot, so kSlotsPerRecord must not exceed 4.
    for (int s = 0; s < kSlotsPerRecord; ++s) {
        const Vec3 at{float(x + offsets[s][0]), float(y + offsets[s][1]), float(z + offsets[s][2])};
        FillSlot(rec.slots[s], kHydrogen, MakeAtomName('H', moleculeNumber, MakeSerial(kHydrogens[s])), at, kSingle,
                 MakeBondName(MakeSerial(kBonds[s]), moleculeNumber), dirs[s]);
    }
    return true;
}

bool NewBenzene(float x, float y, int moleculeNumber, RecordArray& records)
{
    if (!ValidMoleculeNumber(moleculeNumber))
        return false;
    const float h = 0.866f; // the stored component, not cos 30 degrees
    struct RingAtom {
        const char* serial;
        float dx, dy;            // ring carbon from the centre
        const char* hydrogen;    // serial of its hydrogen
        float hx, hy;            // hydrogen from the centre
        Vec3 hydrogenDirection;
        const char* hydrogenBond;
        Vec3 toNext;             // direction towards the next ring carbon
        const char* nextBond;    // ring bond to the next carbon
        int nextOrder;
    };
    // The rows follow the ring, and each describes the bond to the next row. Orders alternate, so
    // each carbon gets one single and one double ring bond. A hydrogen lies 14.0 + 10.7 = 24.7
    // from the centre, which gives 24.7 * 0.866 = 21.39 sideways.
    const RingAtom ring[6] = {
        {"AAA", 0.0f, -14.0f, "AAG", 0.0f, -24.7f, {0, -1, 0}, "AAC", {-h, 0.5f, 0}, "AAA", kSingle},
        {"AAB", -12.124f, -7.0f, "AAH", -21.39f, -12.35f, {-h, -0.5f, 0}, "AAE", {0, 1, 0}, "AAD", kDouble},
        {"AAC", -12.124f, 7.0f, "AAI", -21.39f, 12.35f, {-h, 0.5f, 0}, "AAG", {h, 0.5f, 0}, "AAF", kSingle},
        {"AAD", 0.0f, 14.0f, "AAJ", 0.0f, 24.7f, {0, 1, 0}, "AAI", {h, -0.5f, 0}, "AAH", kDouble},
        {"AAE", 12.124f, 7.0f, "AAK", 21.39f, 12.35f, {h, 0.5f, 0}, "AAK", {0, -1, 0}, "AAJ", kSingle},
        {"AAF", 12.124f, -7.0f, "AAM", 21.39f, -12.35f, {h, -0.5f, 0}, "AAM", {-h, -0.5f, 0}, "AAB", kDouble},
    };
    auto carbonName = [&](int k) { return MakeAtomName('C', moleculeNumber, MakeSerial(ring[k].serial), true); };
    auto carbonPosition = [&](int k) { return Vec3{x + ring[k].dx, y + ring[k].dy, 0.0f}; };

    for (int k = 0; k < 6; ++k) {
        const int next = (k + 1) % 6;
        // Adding 5 steps back by one without a negative remainder: k = 0 gives 5.
        const int previous = (k + 5) % 6;
        const RingAtom& atom = ring[k];
        AtomRecord& rec = records[k];
        rec = AtomRecord{};
        rec.index = k;
        rec.slotCount = kSlotsPerRecord;
        CopyName(rec.name, carbonName(k));
        rec.position = carbonPosition(k);
        FillSlot(rec.slots[0], kCarbon, carbonName(next), carbonPosition(next), atom.nextOrder,
                 MakeBondName(MakeSerial(atom.nextBond), moleculeNumber, true), atom.toNext);
        FillSlot(rec.slots[1], kHydrogen, MakeAtomName('H', moleculeNumber, MakeSerial(atom.hydrogen)),
                 Vec3{x + atom.hx, y + atom.hy, 0.0f}, kSingle, MakeBondName(MakeSerial(atom.hydrogenBond), moleculeNumber),
                 atom.hydrogenDirection);
        const RingAtom& before = ring[previous];
        // The same bond seen from its other end: name and order come from the previous row, and
        // the direction is negated. For k = 0 in molecule 1 this is BDAAB1*, a double bond, just
        // as record 5 holds it in slot 0.
        FillSlot(rec.slots[2], kCarbon, carbonName(previous), carbonPosition(previous), before.nextOrder,
                 MakeBondName(MakeSerial(before.nextBond), moleculeNumber, true), -before.toNext);
        // Slot 4 stays empty.
    }
    return true;
}

} // namespace tesmora
