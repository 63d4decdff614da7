#include "molecule/DeleteCarbon.h"

#include "molecule/Geometry.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace tesmora {
namespace {

// Slot indexes (0-based) in the order slot 1, slot 3, slot 4, slot 2.
constexpr int kScanOrder[4] = {0, 2, 3, 1};

// 70.5 degrees: a new hydrogen against the axis of the bond it is fanned
// around, so that it makes 109.5 degrees with that bond.
constexpr double kFanAngle = 1.2304571;
constexpr double kFanAngleExact = 1.2304571408333334;
// Cone of the methyl rule across a double bond: fixed radius.
constexpr float kMethylConeRadius = 10.0901f;
// Two hydrogens between two kept bonds: half of 109.5 degrees along the
// outward bisector, and the spread on either side of the plane of the bonds.
constexpr double kHalfTetrahedral = 0.9555677795833333;
constexpr float kSaturateSpread = 8.745f;

bool IsHeavySingle(const NeighbourSlot& s) { return IsHeavy(s) && s.bondOrder == kSingle; }
// A bond of that order. An empty slot is never a bond, whatever bond order it
// still carries (an elimination leaves the order in the slots it empties).
bool HoldsBond(const NeighbourSlot& s, int order) { return s.element != kEmpty && s.bondOrder == order; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A bond direction that can carry an atom: finite and not (nearly) zero.
bool Usable(Vec3 v) { return Finite(v) && Length(v) > 1e-4f; }

// `order` (slot indexes) with slot 1 standing in for slot k.
std::array<int, 3> Slot1StandsInFor(int k, std::array<int, 3> order)
{
    for (int& s : order)
        if (s == k)
            s = 0;
    return order;
}

// The other three slots of a record taken as slots 3, 4, 2, slot 1 standing in
// for slot k.
std::array<int, 3> PairOrder(int k) { return Slot1StandsInFor(k, {2, 3, 1}); }

// The other three slots taken as slots 2, 3, 4, slot 1 standing in for slot k.
std::array<int, 3> FillOrder(int k) { return Slot1StandsInFor(k, {1, 2, 3}); }

// The four hydrogen directions of a free methane in the fixed orientation,
// for slots 1 to 4.
std::array<Vec3, 4> MethaneDirections()
{
    const double a = 0.3403392; // 19.5 degrees
    const double b = 0.5235988; // 30 degrees
    const double c = 1.2304571; // 70.5 degrees
    const float sx = static_cast<float>(std::sin(b) * std::cos(a));
    const float sy = static_cast<float>(-std::cos(c));
    const float sz = static_cast<float>(std::cos(b) * std::cos(a));
    return {Vec3{0, 1, 0}, Vec3{sx, sy, sz},
            Vec3{static_cast<float>(-std::cos(a)), static_cast<float>(-std::sin(a)), 0}, Vec3{sx, sy, -sz}};
}

// Length of the new X-H bond of the saturated case by the partner's element
// letter; 0 for a letter that no record carries.
float SaturatedHydrogenLength(char letter)
{
    switch (letter) {
    case 'C': return kCarbonHydrogen;
    case 'O': return 9.42f;
    case 'N': return 10.2f;
    case 'S': return 13.46f;
    default: return 0;
    }
}

// A hydrogen name and its bond name.
struct NamePair {
    NameText atom;
    NameText bond;
};

// One deletion, worked on a copy of the molecule's records.
class Deletion {
public:
    Deletion(const RecordArray& records, int siteIndex, int recordCount)
        : count_(recordCount), site_(siteIndex)
    {
        std::memcpy(work_, records, sizeof(AtomRecord) * static_cast<size_t>(count_));
        CopyName(deleted_, records[siteIndex].name);
        moleculeNumber_ = deleted_[1] - '0';
    }

    const AtomRecord& Deleted() const { return work_[site_]; }

    void Saturated();
    void TerminalMethylene();
    void DoubleBond();
    void TripleBond();

    // Checks what the pass left, clears the deleted record and writes the
    // copy back. False (and nothing written) when the pass failed.
    bool Commit(RecordArray& records);

private:
    bool NamesDeleted(const NeighbourSlot& s) const { return SameName(s.neighbourName, deleted_); }
    void Fail() { failed_ = true; }

    // Serials.
    std::optional<Serial> FreshSerial();
    void StartRecord() { batchStale_ = true; }
    bool BatchNames(int i, NamePair& out);
    bool FreshNames(NamePair& out);
    bool HydrogenForDeleted(NameText& out);

    // Writing partner slots.
    bool MayOverwrite(int r, int s) const;
    void WriteHydrogen(int r, int s, Vec3 position, Vec3 direction, const NameText& atom, const NameText& bond);
    void WriteHydrogenAt(int r, int s, Vec3 point, bool keepPoint, const NamePair& names);
    void ClearSlot(int r, int s);
    void HydrogenAlongBond(int r, int s, float length, const NameText& name);

    // Rules.
    void SingleBondToHydrogen(int r, int k);
    void MethaneRule(int r);
    void MethylRule(int r, int k);
    void NoHydrogenPartner(int r, int k);
    bool TriplePartner(int r, int k);
    void SaturateBetween(int r, int a, int b, int plusSlot, int minusSlot, const NamePair& plus, const NamePair& minus);

    AtomRecord work_[kMaxRecords];
    int count_;
    int site_;
    char deleted_[kNameSize] = {};
    int moleculeNumber_ = 0;
    bool failed_ = false;
    bool deletedNameGiven_ = false;
    // The largest serial handed out by this deletion so far.
    Serial handedOut_;
    // The name batch of the record being examined.
    bool batchStale_ = true;
    std::optional<Serial> batch_[4];
};

std::optional<Serial> Deletion::FreshSerial()
{
    Serial largest = LargestSerial(work_, count_);
    if (std::strcmp(handedOut_.text, largest.text) > 0)
        largest = handedOut_;
    const std::optional<Serial> next = NextSerial(largest);
    if (next) {
        handedOut_ = *next;
        batchStale_ = true;
    }
    return next;
}

// The i-th names (0-based) of the record's name batch: four serials after the
// largest of the molecule as it stands, the deleted carbon's slots included.
// Built on first use within the record; a fresh serial handed out meanwhile
// marks it stale, so batch names never repeat a name already given.
bool Deletion::BatchNames(int i, NamePair& out)
{
    if (moleculeNumber_ < 1 || moleculeNumber_ > kMaxMolecules) {
        Fail();
        return false;
    }
    if (batchStale_) {
        Serial s = LargestSerial(work_, count_);
        if (std::strcmp(handedOut_.text, s.text) > 0)
            s = handedOut_;
        std::optional<Serial> next = s;
        for (std::optional<Serial>& entry : batch_) {
            next = next ? NextSerial(*next) : std::nullopt;
            entry = next;
        }
        batchStale_ = false;
    }
    if (!batch_[i]) {
        Fail();
        return false;
    }
    out.atom = MakeAtomName('H', moleculeNumber_, *batch_[i]);
    out.bond = MakeBondName(*batch_[i], moleculeNumber_);
    return true;
}

bool Deletion::FreshNames(NamePair& out)
{
    const std::optional<Serial> s = FreshSerial();
    if (!s || moleculeNumber_ < 1 || moleculeNumber_ > kMaxMolecules) {
        Fail();
        return false;
    }
    out.atom = MakeAtomName('H', moleculeNumber_, *s);
    out.bond = MakeBondName(*s, moleculeNumber_);
    return true;
}

// The hydrogen that takes the deleted carbon's place on a single bond: the
// carbon's name with 'H' as first letter for the first such hydrogen, a fresh
// serial for every later one.
bool Deletion::HydrogenForDeleted(NameText& out)
{
    if (!deletedNameGiven_) {
        deletedNameGiven_ = true;
        CopyName(out.text, deleted_);
        out.text[0] = 'H';
        return true;
    }
    NamePair fresh;
    if (!FreshNames(fresh))
        return false;
    out = fresh.atom;
    return true;
}

// A rule may rewrite a partner slot that holds a terminal atom, is empty, or
// names the deleted carbon; never one that holds a bond to another record.
bool Deletion::MayOverwrite(int r, int s) const
{
    const char* name = work_[r].slots[s].neighbourName;
    if (name[0] == 0 || SameName(name, deleted_))
        return true;
    for (int q = 0; q < count_; ++q)
        if (q != site_ && work_[q].index != -1 && SameName(work_[q].name, name))
            return false;
    return true;
}

void Deletion::WriteHydrogen(int r, int s, Vec3 position, Vec3 direction, const NameText& atom, const NameText& bond)
{
    if (!MayOverwrite(r, s) || !Finite(position) || !Usable(direction)) {
        Fail();
        return;
    }
    NeighbourSlot& slot = work_[r].slots[s];
    slot.element = kHydrogen;
    slot.bondOrder = kSingle;
    slot.neighbourPosition = position;
    slot.direction = direction;
    CopyName(slot.neighbourName, atom);
    CopyName(slot.bondName, bond);
}

// A new hydrogen towards `point`: placed exactly there when keepPoint, else
// 10.7 from the partner along the direction to it.
void Deletion::WriteHydrogenAt(int r, int s, Vec3 point, bool keepPoint, const NamePair& names)
{
    const Vec3 p = work_[r].position;
    const Vec3 d = UnitOrZero(point - p);
    WriteHydrogen(r, s, keepPoint ? point : p + kCarbonHydrogen * d, d, names.atom, names.bond);
}

void Deletion::ClearSlot(int r, int s)
{
    if (!MayOverwrite(r, s)) {
        Fail();
        return;
    }
    NeighbourSlot& slot = work_[r].slots[s];
    slot.element = kEmpty;
    slot.neighbourName[0] = 0;
    slot.bondOrder = kNoBond;
}

// ---- Single bonds ------------------------------------------------------------

// A slot that named the deleted carbon over a single bond becomes a hydrogen
// 10.7 along the same bond line; its bond keeps its name.
void Deletion::SingleBondToHydrogen(int r, int k)
{
    NameText name;
    if (HydrogenForDeleted(name))
        HydrogenAlongBond(r, k, kCarbonHydrogen, name);
}

// Slot s of record r becomes the hydrogen `name`, `length` along the slot's
// bond line; the bond keeps its name, order and direction. A point that is
// not finite fails the deletion instead.
void Deletion::HydrogenAlongBond(int r, int s, float length, const NameText& name)
{
    NeighbourSlot& slot = work_[r].slots[s];
    const Vec3 pos = work_[r].position + length * slot.direction;
    if (!Finite(pos)) {
        Fail();
        return;
    }
    slot.element = kHydrogen;
    CopyName(slot.neighbourName, name);
    slot.neighbourPosition = pos;
}

void Deletion::Saturated()
{
    for (int r = 0; r < count_ && !failed_; ++r) {
        AtomRecord& rec = work_[r];
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            if (!NamesDeleted(rec.slots[s]))
                continue;
            const float length = SaturatedHydrogenLength(rec.name[0]);
            NameText name;
            if (length == 0 || !HydrogenForDeleted(name)) {
                Fail();
                break;
            }
            HydrogenAlongBond(r, s, length, name);
            break; // only the first matching slot of a record
        }
    }
}

// ---- Shared constructions ------------------------------------------------------

// All four slots become hydrogens of a free methane in the fixed orientation,
// named by the batch: slots 1, 3, 4, 2 take the first to fourth names.
void Deletion::MethaneRule(int r)
{
    static constexpr int kNameOfSlot[4] = {0, 3, 1, 2};
    const std::array<Vec3, 4> dirs = MethaneDirections();
    NamePair names[4];
    for (int i = 0; i < 4; ++i)
        if (!BatchNames(i, names[i]))
            return;
    const Vec3 p = work_[r].position;
    for (int s = 0; s < kSlotsPerRecord; ++s) {
        const NamePair& n = names[kNameOfSlot[s]];
        WriteHydrogen(r, s, p + kCarbonHydrogen * dirs[s], dirs[s], n.atom, n.bond);
    }
}

// Two hydrogens in the plane that bisects the kept bonds of slots a and b:
// from the foot 6.175 out along the bisector, 8.745 times the bonds' normal
// on either side.
void Deletion::SaturateBetween(int r, int a, int b, int plusSlot, int minusSlot, const NamePair& plus,
                               const NamePair& minus)
{
    const AtomRecord& rec = work_[r];
    const Vec3 p = rec.position;
    const Vec3 n = Cross(rec.slots[b].direction, rec.slots[a].direction);
    const Vec3 u = UnitFromMidpoint(rec.slots[a].neighbourPosition, rec.slots[b].neighbourPosition, p);
    // Kept bonds on one line leave the two hydrogens on one point.
    if (!(Length(n) > 1e-3f) || !Usable(u)) {
        Fail();
        return;
    }
    const float foot = static_cast<float>(10.7 * std::cos(kHalfTetrahedral));
    const Vec3 f = p + foot * u;
    const Vec3 hPlus = f + kSaturateSpread * n;
    const Vec3 hMinus = f - kSaturateSpread * n;
    WriteHydrogenAt(r, plusSlot, hPlus, true, plus);
    WriteHydrogenAt(r, minusSlot, hMinus, true, minus);
}

// ---- Terminal =CH2 carbon ------------------------------------------------------

void Deletion::TerminalMethylene()
{
    const AtomRecord& del = Deleted();
    // The deleted carbon's own hydrogens, in the order slot 3, 2, 1, 4.
    static constexpr int kDonorOrder[4] = {2, 1, 0, 3};
    int donors[2] = {-1, -1};
    int donorCount = 0;
    for (int s : kDonorOrder)
        if (donorCount < 2 && del.slots[s].element == kHydrogen)
            donors[donorCount++] = s;

    for (int r = 0; r < count_ && !failed_; ++r) {
        StartRecord();
        AtomRecord& rec = work_[r];
        bool partner = false;
        for (const NeighbourSlot& s : rec.slots)
            partner = partner || NamesDeleted(s);
        if (!partner)
            continue;

        int h = 0;
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            if (rec.slots[s].element != kCarbon || rec.slots[s].bondOrder != kDouble)
                continue;
            for (int t = 0; t < kSlotsPerRecord; ++t)
                if (t != s && IsHeavy(rec.slots[t]))
                    ++h;
        }
        if (h == 0) {
            MethaneRule(r);
            continue;
        }
        int singles[2] = {-1, -1};
        int singleCount = 0;
        for (int s : kScanOrder)
            if (singleCount < 2 && IsHeavySingle(rec.slots[s]))
                singles[singleCount++] = s;
        if ((h == 1 && singleCount < 1) || (h == 2 && singleCount < 2) || h > 2)
            continue; // left unchanged; the final check refuses the deletion

        // Names taken over from the deleted carbon: its hydrogens, fresh
        // serials where it has fewer.
        NamePair fromHydrogen[2];
        for (int i = 0; i < 2; ++i) {
            if (donors[i] >= 0) {
                CopyName(fromHydrogen[i].atom.text, del.slots[donors[i]].neighbourName);
                CopyName(fromHydrogen[i].bond.text, del.slots[donors[i]].bondName);
            } else if (!FreshNames(fromHydrogen[i])) {
                return;
            }
        }

        if (h == 1) {
            // The fan of three around the kept bond.
            const int s = singles[0];
            const Vec3 d = rec.slots[s].direction;
            if (!Usable(d)) {
                Fail();
                return;
            }
            const Vec3 axis = -d;
            const Vec3 centre = rec.position + static_cast<float>(10.7 * std::cos(kFanAngle)) * axis;
            const std::array<Vec3, 3> q =
                ThreePointsAroundAxis(axis, centre, static_cast<float>(10.7 * std::sin(kFanAngle)));
            // Receiving slots of q0, q1, q2 by the kept slot.
            static constexpr int kFanSlots[4][3] = {{2, 3, 1}, {0, 3, 2}, {0, 3, 1}, {0, 2, 1}};
            NamePair third;
            if (!HydrogenForDeleted(third.atom))
                return;
            // The bond name of the vanished double bond: the deleted carbon's
            // slot that names this partner.
            int link = -1;
            for (int t : kScanOrder)
                if (link < 0 && SameName(del.slots[t].neighbourName, rec.name))
                    link = t;
            if (link >= 0) {
                CopyName(third.bond.text, del.slots[link].bondName);
            } else {
                NamePair fresh;
                if (!FreshNames(fresh))
                    return;
                third.bond = fresh.bond;
            }
            const NamePair* names[3] = {&fromHydrogen[0], &fromHydrogen[1], &third};
            for (int i = 0; i < 3; ++i)
                WriteHydrogenAt(r, kFanSlots[s][i], q[i], false, *names[i]);
        } else {
            // The saturating construction between the two kept bonds.
            const int i = singles[0];
            const int j = singles[1];
            int others[2];
            int n = 0;
            for (int s : kScanOrder)
                if (s != i && s != j)
                    others[n++] = s;
            SaturateBetween(r, i, j, others[0], others[1], fromHydrogen[0], fromHydrogen[1]);
        }
        return; // the pass ends after the fan or the saturating construction
    }
}

// ---- Double bond, at most one hydrogen -----------------------------------------

// A =CH- partner with one heavy neighbour becomes a methyl group on it: three
// hydrogens on the cone opposite that bond.
void Deletion::MethylRule(int r, int k)
{
    const AtomRecord& rec = work_[r];
    int heavy = -1;
    for (int s : PairOrder(k))
        if (heavy < 0 && IsHeavy(rec.slots[s]))
            heavy = s;
    if (heavy < 0)
        return; // left unchanged; the final check refuses the deletion
    const Vec3 u = rec.slots[heavy].direction;
    if (!Usable(u)) {
        Fail();
        return;
    }
    const Vec3 axis = -u;
    const Vec3 p = rec.position;
    const Vec3 centre = p + static_cast<float>(10.7 * std::cos(kFanAngle)) * axis;
    const std::array<Vec3, 3> q = ThreePointsAroundAxis(axis, centre, kMethylConeRadius);
    // The first point goes to slot 1, or to slot k when slot 1 holds the heavy
    // neighbour; the other two to the remaining slots in the order 4, 3, 2.
    int receiving[3];
    receiving[0] = heavy != 0 ? 0 : k;
    int n = 1;
    for (int s : {3, 2, 1})
        if (s != heavy && s != receiving[0])
            receiving[n++] = s;
    NamePair names[3];
    for (int i = 0; i < 3; ++i)
        if (!BatchNames(i, names[i]))
            return;
    for (int i = 0; i < 3; ++i)
        WriteHydrogenAt(r, receiving[i], q[i], true, names[i]);
}

// A partner across the double bond that carries no hydrogen besides.
void Deletion::NoHydrogenPartner(int r, int k)
{
    const AtomRecord& rec = work_[r];
    const AtomRecord& del = Deleted();
    const std::array<int, 3> o = PairOrder(k);

    // Two heavy single neighbours: it becomes a saturated CH2 between them.
    static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : kPairs) {
        const int a = o[pair[0]];
        const int b = o[pair[1]];
        if (!IsHeavySingle(rec.slots[a]) || !IsHeavySingle(rec.slots[b]))
            continue;
        const int leftover = o[3 - pair[0] - pair[1]];
        const int plusSlot = (k == 0 || leftover == 0) ? 0 : k;
        const int minusSlot = plusSlot == k ? leftover : k;
        NamePair plus, minus;
        if (!BatchNames(0, plus) || !BatchNames(1, minus))
            return;
        SaturateBetween(r, a, b, plusSlot, minusSlot, plus, minus);
        return;
    }

    int hydrogenCount = 0;
    int heavyCount = 0;
    for (const NeighbourSlot& s : del.slots) {
        hydrogenCount += s.element == kHydrogen ? 1 : 0;
        heavyCount += IsHeavy(s) ? 1 : 0;
    }

    // Otherwise a terminal =CH2 whose hydrogens point along bond directions
    // taken over from the deleted carbon or from the far end of the chain.
    Vec3 e1{}, e2{};
    bool searchFromSecond = true; // where the search for the other double bond starts
    if (hydrogenCount == 1) {
        searchFromSecond = false;
        int heavySingle = -1;
        for (int s : kScanOrder)
            if (IsHeavySingle(del.slots[s]))
                heavySingle = s;
        int hydrogen = -1;
        if (heavySingle >= 0)
            for (int s : PairOrder(heavySingle))
                if (del.slots[s].element == kHydrogen)
                    hydrogen = s;
        if (heavySingle < 0 || hydrogen < 0) {
            Fail();
            return;
        }
        e1 = del.slots[heavySingle].direction;
        e2 = del.slots[hydrogen].direction;
    } else if (hydrogenCount == 0 && heavyCount == 3) {
        static constexpr int kSinglePairs[6][2] = {{0, 2}, {0, 3}, {0, 1}, {2, 3}, {2, 1}, {3, 1}};
        int found = -1;
        for (int i = 0; i < 6; ++i)
            if (HoldsBond(del.slots[kSinglePairs[i][0]], kSingle) && HoldsBond(del.slots[kSinglePairs[i][1]], kSingle))
                found = i;
        if (found < 0) {
            Fail();
            return;
        }
        e1 = del.slots[kSinglePairs[found][0]].direction;
        e2 = del.slots[kSinglePairs[found][1]].direction;
    } else if (hydrogenCount == 0 && heavyCount == 2) {
        // The record at the far end of the partner's other double bond: its
        // bond points the same way as the partner's bond to the deleted carbon.
        const Vec3 dk = rec.slots[k].direction;
        int far = -1;
        for (int q = 0; q < count_ && far < 0; ++q)
            if (IsDoubleBondDirection(work_[q], dk))
                far = q;
        int first = -1;
        int last = -1;
        if (far >= 0) {
            for (int s : kScanOrder) {
                if (!HoldsBond(work_[far].slots[s], kSingle))
                    continue;
                if (first < 0)
                    first = s;
                else
                    last = s;
            }
        }
        if (first < 0 || last < 0) {
            Fail();
            return;
        }
        e1 = -work_[far].slots[first].direction;
        e2 = -work_[far].slots[last].direction;
    } else {
        return; // left unchanged; the final check refuses the deletion
    }
    if (!Usable(e1) || !Usable(e2)) {
        Fail();
        return;
    }

    NamePair firstNames, secondNames;
    if (!BatchNames(0, firstNames) || !BatchNames(1, secondNames))
        return;
    const Vec3 p = rec.position;
    const std::array<int, 3> f = FillOrder(k);
    int other = -1;
    const std::array<int, 3> search = searchFromSecond ? std::array<int, 3>{f[1], f[2], f[0]} : f;
    for (int s : search)
        if (other < 0 && HoldsBond(rec.slots[s], kDouble))
            other = s;
    WriteHydrogen(r, k, p + kCarbonHydrogen * e1, e1, firstNames.atom, firstNames.bond);
    if (other < 0)
        return; // no second double bond: only slot k changes
    int second = -1;
    for (int s : f) {
        if (s == other)
            continue;
        if (second < 0) {
            second = s;
            WriteHydrogen(r, s, p + kCarbonHydrogen * e2, e2, secondNames.atom, secondNames.bond);
        } else {
            ClearSlot(r, s);
        }
    }
}

void Deletion::DoubleBond()
{
    for (int r = 0; r < count_ && !failed_; ++r) {
        StartRecord();
        const AtomRecord before = work_[r];
        for (int k : kScanOrder) {
            if (failed_ || !NamesDeleted(work_[r].slots[k]))
                continue;
            const int order = work_[r].slots[k].bondOrder;
            if (order == kSingle) {
                SingleBondToHydrogen(r, k);
                continue;
            }
            if (order != kDouble)
                continue; // left unchanged; the final check refuses the deletion
            int hydrogens = 0;
            for (int s = 0; s < kSlotsPerRecord; ++s)
                if (s != k && before.slots[s].element == kHydrogen)
                    ++hydrogens;
            if (hydrogens == 2) {
                MethaneRule(r);
            } else if (hydrogens == 1) {
                MethylRule(r, k);
            } else if (hydrogens == 0) {
                NoHydrogenPartner(r, k);
                break; // the rule finishes this record
            }
        }
    }
}

// ---- Triple bond -------------------------------------------------------------

// The carbon across the triple bond becomes saturated: its remaining single
// bond stays and three hydrogens are fanned around it. False when the partner
// has no single bond left and the rule does not apply.
bool Deletion::TriplePartner(int r, int k)
{
    const AtomRecord& rec = work_[r];
    int j = -1;
    for (int s : PairOrder(k))
        if (j < 0 && HoldsBond(rec.slots[s], kSingle))
            j = s;
    if (j < 0)
        return false;
    const Vec3 a = rec.slots[j].direction;
    if (!Usable(a)) {
        Fail();
        return true;
    }
    const Vec3 p = rec.position;
    const Vec3 centre = p - static_cast<float>(10.7 * std::cos(kFanAngleExact)) * a;
    const std::array<Vec3, 3> q = ThreePointsAroundAxis(a, centre, static_cast<float>(10.7 * std::sin(kFanAngleExact)));
    // Hydrogen 1 to slot 1 (slot k when slot 1 holds the remaining bond),
    // hydrogens 2 and 3 to the other two slots, the higher-numbered first.
    int receiving[3];
    receiving[0] = j == 0 ? k : 0;
    int n = 1;
    for (int s : {3, 2, 1})
        if (s != j && s != receiving[0])
            receiving[n++] = s;
    NamePair names[3];
    for (int i = 0; i < 3; ++i)
        if (!BatchNames(i, names[i]))
            return true;
    for (int i = 0; i < 3; ++i)
        WriteHydrogenAt(r, receiving[i], q[i], true, names[i]);
    return true;
}

void Deletion::TripleBond()
{
    for (int r = 0; r < count_ && !failed_; ++r) {
        StartRecord();
        for (int k : kScanOrder) {
            if (failed_ || !NamesDeleted(work_[r].slots[k]))
                continue;
            const int order = work_[r].slots[k].bondOrder;
            if (order == kSingle)
                SingleBondToHydrogen(r, k);
            else if (order == kTriple && TriplePartner(r, k))
                break; // the partner is finished
        }
    }
}

bool Deletion::Commit(RecordArray& records)
{
    if (failed_)
        return false;
    // No record may keep a bond to the vanished atom.
    for (int r = 0; r < count_; ++r) {
        if (r == site_)
            continue;
        for (const NeighbourSlot& s : work_[r].slots)
            if (NamesDeleted(s))
                return false;
    }
    AtomRecord& del = work_[site_];
    ClearName(del.name);
    del.index = -1;
    del.position = Vec3{};
    for (NeighbourSlot& s : del.slots) {
        s.element = kEmpty;
        s.bondOrder = kNoBond;
        ClearName(s.neighbourName);
        ClearName(s.bondName);
        s.neighbourPosition = Vec3{};
        s.direction = Vec3{};
    }
    std::memcpy(records, work_, sizeof(AtomRecord) * static_cast<size_t>(count_));
    return true;
}

} // namespace

bool DeleteCarbon(RecordArray& records, int siteIndex, int recordCount)
{
    if (siteIndex < 0 || recordCount < 1 || recordCount > kMaxRecords || siteIndex >= recordCount)
        return false;
    const AtomRecord& site = records[siteIndex];
    if (site.index == -1)
        return true; // deleted before: nothing to do
    const char letter = site.name[0];
    if (site.name[5] == '*' || letter == 'S' || letter == 'N' || letter == 'O' || letter == 0)
        return false;

    bool allSingle = true;
    bool anyDouble = false;
    bool anyTriple = false;
    int hydrogens = 0;
    for (const NeighbourSlot& s : site.slots) {
        allSingle = allSingle && HoldsBond(s, kSingle);
        anyDouble = anyDouble || HoldsBond(s, kDouble);
        anyTriple = anyTriple || HoldsBond(s, kTriple);
        hydrogens += s.element == kHydrogen ? 1 : 0;
    }

    Deletion deletion(records, siteIndex, recordCount);
    if (allSingle) {
        deletion.Saturated();
    } else if (anyDouble) {
        if (hydrogens == 2)
            deletion.TerminalMethylene();
        else if (hydrogens < 2)
            deletion.DoubleBond();
        // Three or four hydrogens: no partner is repaired; the final check
        // refuses when one still names the carbon.
    } else if (anyTriple) {
        deletion.TripleBond();
    } else {
        return false; // a live record that fits none of the cases
    }
    return deletion.Commit(records);
}

} // namespace tesmora
