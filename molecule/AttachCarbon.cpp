#include "molecule/AttachCarbon.h"

#include "molecule/Attach.h"
#include "molecule/Geometry.h"

#include <cmath>
#include <optional>
#include <utility>

namespace tesmora {

namespace {

// Slots are numbered 1 to 4 in the tables of this file; Slot() maps a slot
// number to its place in the record.
NeighbourSlot& Slot(AtomRecord& record, int number) { return record.slots[number - 1]; }
const NeighbourSlot& Slot(const AtomRecord& record, int number) { return record.slots[number - 1]; }

constexpr float kDoubleBond = 13.4f;
constexpr float kTripleBond = 12.1f;
constexpr float kTurn120 = 2.094395f;
constexpr float kTurn240 = 4.18879f;
constexpr float kTurn125 = 2.181662f;
constexpr float kFlatFrame = 0.86603f; // the flat layout's fixed constant

bool IsMarked(const NeighbourSlot& slot) { return slot.marks[0] == 1; }
bool NamesHydrogenOrHalogen(const NeighbourSlot& slot)
{
    return slot.neighbourName[0] == 'H' || slot.neighbourName[0] == 'X';
}
bool IsHydrogenOrHalogen(int element)
{
    return element == kHydrogen || element == kFluorine || element == kChlorine || element == kBromine ||
           element == kIodine;
}

bool AllSlots(const AtomRecord& record, bool (*test)(const NeighbourSlot&))
{
    for (const NeighbourSlot& slot : record.slots)
        if (!test(slot))
            return false;
    return true;
}
int CountSlots(const AtomRecord& record, bool (*test)(const NeighbourSlot&))
{
    int n = 0;
    for (const NeighbourSlot& slot : record.slots)
        n += test(slot) ? 1 : 0;
    return n;
}
bool HoldsHydrogen(const NeighbourSlot& slot) { return slot.element == kHydrogen; }
bool IsSingle(const NeighbourSlot& slot) { return slot.bondOrder == kSingle; }
bool IsDouble(const NeighbourSlot& slot) { return slot.bondOrder == kDouble; }
bool IsTriple(const NeighbourSlot& slot) { return slot.bondOrder == kTriple; }

// The double-bond group empties a slot by its element, bond order and the
// first character of its name; the serial behind it still counts.
void VacateSlot(NeighbourSlot& slot)
{
    slot.element = kEmpty;
    slot.neighbourName[0] = 0;
    slot.bondOrder = kNoBond;
}

// The triple-bond group clears a slot completely: names, places and mark.
void ClearSlot(NeighbourSlot& slot)
{
    slot.element = kEmpty;
    slot.bondOrder = kNoBond;
    ClearName(slot.neighbourName);
    ClearName(slot.bondName);
    slot.neighbourPosition = {0, 0, 0};
    slot.direction = {0, 0, 0};
    slot.marks[0] = 0;
}

// What one call works on: the site, the new record and the three new
// hydrogen and bond names (serials 1 to 3 after the molecule's largest).
struct CarbonJob {
    RecordArray& records;
    int newIndex;
    int siteIndex;
    int moleculeNumber;
    AtomRecord& site;
    AtomRecord& added;
    NameText hydrogen[3];
    NameText bond[3];
};

// A hydrogen of the new carbon in slot `slotNumber`, named with the k-th new
// names (1..3), 10.7 along the unit direction d.
void PutHydrogen(CarbonJob& job, int slotNumber, int k, Vec3 d)
{
    FillSlot(Slot(job.added, slotNumber), kHydrogen, job.hydrogen[k - 1].view(),
             job.added.position + kCarbonHydrogen * d, kSingle, job.bond[k - 1].view(), d);
}

// ---- Methyl ----------------------------------------------------------------

enum class Placing { Fan, Inverted, Mirrored };

struct MethylPlan {
    int target = 0;         // slot number 1..4
    float length = 15.3f;   // site to new carbon
    int backLink = kCarbon; // element of the new record's slot 1
    Placing placing = Placing::Fan;
    float fanRadius = 0;
    bool makeSingle = false; // the double-bond case rewrites the target's order
};

// The first slot among `order` that names a hydrogen or halogen and is marked.
int MarkedTerminal(const AtomRecord& site, std::initializer_list<int> order)
{
    for (int s : order)
        if (NamesHydrogenOrHalogen(Slot(site, s)) && IsMarked(Slot(site, s)))
            return s;
    return 0;
}

// The target mark a saturated site ends up with after the correction of a
// mark on a slot that holds neither a hydrogen nor a halogen: that slot loses
// it, and the last hydrogen among the other three (in the order of the table)
// takes it. Works on a copy of the marks; the record is left alone.
void CorrectMarks(const AtomRecord& site, bool marked[5])
{
    struct Retry {
        int wrong;
        int tried[3];
    };
    static constexpr Retry kRetries[4] = {{1, {3, 4, 2}}, {3, {1, 2, 4}}, {4, {1, 2, 3}}, {2, {1, 3, 4}}};
    for (const Retry& retry : kRetries) {
        if (!marked[retry.wrong] || IsHydrogenOrHalogen(Slot(site, retry.wrong).element))
            continue;
        marked[retry.wrong] = false;
        for (int i = 0; i < 3; ++i) {
            if (Slot(site, retry.tried[i]).element != kHydrogen)
                continue;
            for (int j = 0; j < 3; ++j)
                marked[retry.tried[j]] = (j == i);
        }
    }
}

// Chooses the site case of a methyl group; nothing when the site cannot take
// one (including the cases where no slot would be joined).
std::optional<MethylPlan> PlanMethyl(const AtomRecord& site)
{
    MethylPlan plan;
    plan.fanRadius = float(kCarbonHydrogen * std::sin(1.2304571408));

    // Nitrogen, sulfur and oxygen sites whose marked terminal lies where their
    // case looks; any other marked slot goes on to the carbon cases.
    const char letter = site.name[0];
    if (letter == 'N' && (plan.target = MarkedTerminal(site, {1, 2, 3}))) {
        plan.length = 14.2f;
        plan.backLink = kNitrogen;
        return plan;
    }
    if (letter == 'S' && (plan.target = MarkedTerminal(site, {1}))) {
        plan.length = 17.84f;
        plan.backLink = kSulfur;
        return plan;
    }
    if (letter == 'O' && (plan.target = MarkedTerminal(site, {1, 2}))) {
        plan.length = 14.2f;
        plan.backLink = kOxygen;
        return plan;
    }

    // Four hydrogens: the marked slot, whatever it names; staggered hydrogens.
    if (AllSlots(site, HoldsHydrogen)) {
        for (int s = 1; s <= 4 && !plan.target; ++s)
            if (IsMarked(Slot(site, s)))
                plan.target = s;
        if (!plan.target)
            return std::nullopt;
        plan.placing = Placing::Inverted;
        return plan;
    }

    // A triple bond: its one single-bonded hydrogen or halogen, marked or not.
    if (CountSlots(site, IsTriple) > 0) {
        if (CountSlots(site, NamesHydrogenOrHalogen) == 0)
            return std::nullopt;
        for (int s : {2, 3, 1, 4})
            if (!plan.target && IsSingle(Slot(site, s)) && NamesHydrogenOrHalogen(Slot(site, s)))
                plan.target = s;
        if (!plan.target)
            return std::nullopt;
        plan.placing = Placing::Mirrored;
        return plan;
    }

    // A double bond: one, at most two neighbours of carbon or heavier, and a
    // marked hydrogen or halogen; the hydrogens fan out a little wider.
    if (CountSlots(site, IsDouble) > 0) {
        if (CountSlots(site, IsDouble) > 1 || CountSlots(site, IsHeavy) > 2)
            return std::nullopt;
        for (int s : {1, 3, 4, 2}) {
            if (!IsMarked(Slot(site, s)))
                continue;
            if (!IsHydrogenOrHalogen(Slot(site, s).element))
                return std::nullopt;
            plan.target = s;
            plan.fanRadius = 10.0901f;
            plan.makeSingle = true;
            return plan;
        }
        return std::nullopt;
    }

    // Saturated: a mark on a heavy neighbour moves to a hydrogen first.
    if (AllSlots(site, IsSingle)) {
        if (CountSlots(site, NamesHydrogenOrHalogen) == 0)
            return std::nullopt;
        bool marked[5] = {false};
        for (int s = 1; s <= 4; ++s)
            marked[s] = IsMarked(Slot(site, s));
        CorrectMarks(site, marked);
        for (int s = 1; s <= 4 && !plan.target; ++s)
            if (marked[s] && NamesHydrogenOrHalogen(Slot(site, s)))
                plan.target = s;
        if (!plan.target)
            return std::nullopt;
        plan.placing = Placing::Inverted;
        return plan;
    }
    return std::nullopt;
}

// The saturated record before the new one with a bond pointing the same way
// as the new bond (the far end of a straight chain): its record index and the
// matched slot number, or nothing.
std::optional<std::pair<int, int>> FindFarEnd(const CarbonJob& job, Vec3 backLink)
{
    for (int r = 0; r < job.newIndex; ++r) {
        const AtomRecord& far = job.records[r];
        if (!AllSlots(far, IsSingle))
            continue;
        for (int s : {1, 3, 4, 2})
            if (IsOppositeDirection(Slot(far, s).direction, backLink))
                return std::pair{r, s};
    }
    return std::nullopt;
}

bool AttachMethyl(CarbonJob& job)
{
    const std::optional<MethylPlan> plan = PlanMethyl(job.site);
    if (!plan)
        return false;
    NeighbourSlot& target = Slot(job.site, plan->target);
    const std::optional<std::pair<int, int>> far =
        plan->placing == Placing::Mirrored ? FindFarEnd(job, -target.direction) : std::nullopt;

    JoinFirstAtom(job.records, job.newIndex, job.siteIndex, plan->target - 1, kCarbon, 'C', plan->length,
                  plan->backLink);
    if (plan->makeSingle)
        target.bondOrder = kSingle;

    // The hydrogens go to slots 3, 4 and 2 with the new names 1, 2 and 3.
    static constexpr int kHydrogenSlots[3] = {3, 4, 2};
    Vec3 directions[3];
    if (plan->placing == Placing::Inverted || far) {
        // Each hydrogen points against one bond of the site (staggered) or of
        // the far end of the chain, by the table of the replaced slot.
        static constexpr int kAgainstSite[5][3] = {{}, {4, 3, 2}, {4, 3, 1}, {4, 2, 1}, {2, 3, 1}};
        static constexpr int kAgainstFar[5][3] = {{}, {4, 3, 2}, {4, 3, 1}, {4, 1, 2}, {1, 3, 2}};
        const AtomRecord& from = far ? job.records[far->first] : job.site;
        const int* row = far ? kAgainstFar[far->second] : kAgainstSite[plan->target];
        for (int i = 0; i < 3; ++i)
            directions[i] = -Slot(from, row[i]).direction;
    } else {
        // A fan: 109.5 degrees from the bond to the site, 120 degrees apart.
        const Vec3 a = target.direction;
        const float beyond = float(kCarbonHydrogen * std::cos(1.2304571408));
        const std::array<Vec3, 3> points =
            ThreePointsAroundAxis(a, job.added.position + beyond * a, plan->fanRadius);
        for (int i = 0; i < 3; ++i)
            directions[i] = UnitOrZero(points[i] - job.added.position);
    }
    for (int i = 0; i < 3; ++i)
        PutHydrogen(job, kHydrogenSlots[i], i + 1, directions[i]);
    return true;
}

// ---- Vinyl and ethynyl -----------------------------------------------------

// The site slot that becomes the multiple bond to the new carbon: it takes
// the carbon's letter, element, order and place; its bond name stays, and the
// new record is filled with the link back to the site.
void JoinMultipleBond(CarbonJob& job, NeighbourSlot& carbon, Vec3 direction, float length, int order,
                      bool rewriteDigit)
{
    carbon.element = kCarbon;
    carbon.neighbourName[0] = 'C';
    if (rewriteDigit)
        carbon.neighbourName[1] = MoleculeDigit(job.moleculeNumber);
    carbon.bondOrder = order;
    carbon.direction = direction;
    carbon.neighbourPosition = job.site.position + length * direction;

    CopyName(job.added.name, carbon.neighbourName);
    job.added.position = carbon.neighbourPosition;
    job.added.slotCount = kSlotsPerRecord;
    FillSlot(Slot(job.added, 1), kCarbon, NameView(job.site.name), job.site.position, order, NameView(carbon.bondName), -direction);
}

// Four hydrogens: the site is laid out anew in a fixed frame in the x-z plane.
bool VinylOnFourHydrogens(CarbonJob& job)
{
    const int target = FindMarkedSlot(job.site) + 1;
    if (target == 0)
        return false;
    struct Layout {
        int carbon, towardsMinusZ, towardsPlusZ, emptied;
    };
    static constexpr Layout kLayouts[5] = {{}, {1, 2, 3, 4}, {2, 1, 3, 4}, {3, 2, 1, 4}, {1, 2, 3, 4}};
    const Layout& l = kLayouts[target];
    AtomRecord& site = job.site;

    const Vec3 minusZ{0.5f, 0, -kFlatFrame}, plusZ{0.5f, 0, kFlatFrame};
    Slot(site, l.towardsMinusZ).direction = minusZ;
    Slot(site, l.towardsMinusZ).neighbourPosition = site.position + kCarbonHydrogen * minusZ;
    Slot(site, l.towardsPlusZ).direction = plusZ;
    Slot(site, l.towardsPlusZ).neighbourPosition = site.position + kCarbonHydrogen * plusZ;
    VacateSlot(Slot(site, l.emptied));
    JoinMultipleBond(job, Slot(site, l.carbon), {-1, 0, 0}, kDoubleBond, kDouble, true);

    PutHydrogen(job, 2, 3, {-0.5f, 0, -kFlatFrame});
    PutHydrogen(job, 3, 1, {-0.5f, 0, kFlatFrame});
    VacateSlot(Slot(job.added, 4));
    return true;
}

// One heavy neighbour: the double bond goes into the plane of that neighbour
// and the picked hydrogen, 120 degrees from the neighbour on the hydrogen's
// side; one hydrogen stays, 120 degrees on the other side.
bool VinylOnOneNeighbour(CarbonJob& job)
{
    AtomRecord& site = job.site;
    int heavy = 0;
    for (int s : {1, 3, 4, 2})
        if (!heavy && IsHeavy(Slot(site, s)))
            heavy = s;
    const int target = FindMarkedSlot(site) + 1;
    // The picked slot fixes the plane: without one, or when it is the heavy
    // neighbour itself (a picked halogen) or lies along its bond, there is
    // no plane to build in.
    if (target == 0 || target == heavy)
        return false;
    const Vec3 d = Slot(site, heavy).direction;
    const Vec3 t = Slot(site, target).direction;
    const Vec3 n = Cross(d, t);
    if (!(Length(n) > 1e-4f * Length(d) * Length(t)))
        return false;

    struct Layout {
        int heavy, carbon, kept, emptied;
    };
    static constexpr Layout kLayouts[4] = {{1, 2, 3, 4}, {3, 2, 1, 4}, {4, 2, 1, 3}, {2, 1, 3, 4}};
    const Layout* l = nullptr;
    for (const Layout& candidate : kLayouts)
        if (candidate.heavy == heavy)
            l = &candidate;

    const Vec3 p = RotateVector(n, site.position, d, kTurn120);
    const Vec3 k = RotateVector(n, site.position, d, kTurn240);
    NeighbourSlot& kept = Slot(site, l->kept);
    kept.element = kHydrogen;
    kept.bondOrder = kSingle;
    kept.direction = k;
    kept.neighbourPosition = site.position + kCarbonHydrogen * k;
    VacateSlot(Slot(site, l->emptied));
    JoinMultipleBond(job, Slot(site, l->carbon), p, kDoubleBond, kDouble, false);

    const Vec3 b = -p;
    PutHydrogen(job, 3, 1, RotateVector(n, job.added.position, b, kTurn240));
    PutHydrogen(job, 2, 3, RotateVector(n, job.added.position, b, kTurn120));
    VacateSlot(Slot(job.added, 4));
    return true;
}

// Two heavy neighbours: the double bond goes into their plane, 125 degrees
// from the first of them and turned away from the other.
bool VinylOnTwoNeighbours(CarbonJob& job)
{
    AtomRecord& site = job.site;
    int first = 0, second = 0;
    for (int s : {1, 3, 4, 2}) {
        if (!IsHeavy(Slot(site, s)))
            continue;
        (first ? second : first) = s;
    }
    struct Layout {
        int first, second, carbon, emptied;
    };
    static constexpr Layout kLayouts[6] = {{1, 3, 2, 4}, {1, 4, 2, 3}, {1, 2, 3, 4},
                                           {3, 4, 2, 1}, {3, 2, 1, 4}, {4, 2, 1, 3}};
    const Layout* l = nullptr;
    for (const Layout& candidate : kLayouts)
        if (candidate.first == first && candidate.second == second)
            l = &candidate;
    if (!l)
        return false;

    const Vec3 d1 = Slot(site, first).direction;
    const Vec3 d2 = Slot(site, second).direction;
    // Two neighbours in one line leave the plane open; a fixed one is taken.
    const Vec3 n = PlaneAxis(d2, d1);
    const Vec3 q = RotateVector(n, site.position, d1, kTurn125);
    VacateSlot(Slot(site, l->emptied));
    JoinMultipleBond(job, Slot(site, l->carbon), q, kDoubleBond, kDouble, false);

    const Vec3 b = -q;
    PutHydrogen(job, 3, 1, RotateVector(n, job.added.position, b, kTurn120));
    PutHydrogen(job, 2, 3, RotateVector(n, job.added.position, b, kTurn240));
    return true;
}

// A =CH2 end (one double bond in slot d): the site becomes an allene centre
// with the new double bond straight opposite the old one; the new carbon's
// hydrogens are parallel to the site's former ones.
bool VinylOnTerminalDoubleBond(CarbonJob& job, int d)
{
    AtomRecord& site = job.site;
    auto hydrogenSlot = [&](int skipA, int skipB) {
        for (int s = 1; s <= 4; ++s)
            if (s != skipA && s != skipB && HoldsHydrogen(Slot(site, s)))
                return s;
        return 0;
    };
    // The carbon slot sits at a fixed place; when that place holds no
    // hydrogen the first hydrogen beside the double bond takes its role.
    int c = d == 2 ? 1 : 2;
    if (!HoldsHydrogen(Slot(site, c)))
        c = hydrogenSlot(d, d);
    if (c == 0)
        return false;
    // The second hydrogen direction: from the other former hydrogen, or, with
    // only one, its mirror image about the double bond.
    int other = (d == 1 || d == 2) ? 3 : 1;
    if (other == c || !HoldsHydrogen(Slot(site, other)))
        other = hydrogenSlot(d, c);
    const Vec3 h2 = Slot(site, c).direction;
    Vec3 h3;
    if (other) {
        h3 = Slot(site, other).direction;
    } else {
        const Vec3 axis = UnitOrZero(Slot(site, d).direction);
        h3 = 2.0f * Dot(h2, axis) * axis - h2;
    }

    for (int s = 1; s <= 4; ++s)
        if (s != d && s != c)
            VacateSlot(Slot(site, s));
    JoinMultipleBond(job, Slot(site, c), -Slot(site, d).direction, kDoubleBond, kDouble, false);

    PutHydrogen(job, 2, 3, h2);
    PutHydrogen(job, 3, 1, h3);
    VacateSlot(Slot(job.added, 4));
    return true;
}

bool AttachVinyl(CarbonJob& job)
{
    const AtomRecord& site = job.site;
    const char letter = site.name[0];
    if (letter == 'O' || letter == 'N' || letter == 'S')
        return false;
    if (AllSlots(site, HoldsHydrogen))
        return VinylOnFourHydrogens(job);
    if (AllSlots(site, IsSingle)) {
        const int heavy = CountSlots(site, IsHeavy);
        if (heavy >= 3)
            return false;
        if (heavy == 1)
            return VinylOnOneNeighbour(job);
        if (heavy == 2)
            return VinylOnTwoNeighbours(job);
    }
    // Without a double bond nothing can be built (a triple bond, or a site
    // that is neither saturated nor unsaturated).
    if (CountSlots(site, IsDouble) == 0)
        return false;
    for (const NeighbourSlot& slot : site.slots)
        if (slot.element == kOxygen)
            return false;
    if (CountSlots(site, IsDouble) > 1)
        return false;
    int d = 0;
    for (int s = 1; s <= 4; ++s)
        if (IsDouble(Slot(site, s)))
            d = s;
    for (int s = 1; s <= 4; ++s)
        if (s != d && IsHeavy(Slot(site, s)))
            return false;
    return VinylOnTerminalDoubleBond(job, d);
}

bool AttachEthynyl(CarbonJob& job)
{
    AtomRecord& site = job.site;
    const char letter = site.name[0];
    if (letter == 'O' || letter == 'N' || letter == 'S')
        return false;

    if (AllSlots(site, HoldsHydrogen)) {
        // The picked hydrogen becomes the carbon; one hydrogen stays, turned
        // straight away from it, and the other two are cleared.
        const int target = FindMarkedSlot(site) + 1;
        if (target == 0)
            return false;
        struct Layout {
            int kept, cleared[2];
        };
        static constexpr Layout kLayouts[5] = {{}, {2, {3, 4}}, {1, {3, 4}}, {2, {1, 4}}, {2, {1, 3}}};
        const Layout& l = kLayouts[target];
        const Vec3 along = Slot(site, target).direction;
        NeighbourSlot& kept = Slot(site, l.kept);
        kept.direction = -along;
        kept.neighbourPosition = site.position + kCarbonHydrogen * kept.direction;
        ClearSlot(Slot(site, l.cleared[0]));
        ClearSlot(Slot(site, l.cleared[1]));
        JoinMultipleBond(job, Slot(site, target), along, kTripleBond, kTriple, true);
        PutHydrogen(job, 2, 3, along); // straight on, in line with the site
        return true;
    }

    if (CountSlots(site, IsTriple) > 0 || CountSlots(site, IsDouble) > 0 || !AllSlots(site, IsSingle))
        return false;
    if (CountSlots(site, IsHeavy) != 1)
        return false;

    // One heavy neighbour: the chain runs straight on from it.
    struct Layout {
        int heavy, carbon, cleared[2];
    };
    static constexpr Layout kLayouts[4] = {{2, 1, {3, 4}}, {1, 2, {3, 4}}, {3, 2, {1, 4}}, {4, 2, {1, 3}}};
    const Layout* l = nullptr;
    for (const Layout& candidate : kLayouts)
        if (!l && IsHeavy(Slot(site, candidate.heavy)))
            l = &candidate;
    const Vec3 along = -Slot(site, l->heavy).direction;
    ClearSlot(Slot(site, l->cleared[0]));
    ClearSlot(Slot(site, l->cleared[1]));
    JoinMultipleBond(job, Slot(site, l->carbon), along, kTripleBond, kTriple, false);
    PutHydrogen(job, 2, 3, along);
    return true;
}

} // namespace

bool AttachCarbon(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    if (!AttachIndexesFit(newIndex, siteIndex, moleculeNumber, recordCount, 1))
        return false;
    const int order = records[newIndex].slots[0].bondOrder;
    if (order < kSingle || order > kTriple)
        return false;
    Serial serials[3];
    if (!TakeNewSerials(records, recordCount, 3, serials))
        return false;

    CarbonJob job{records, newIndex, siteIndex, moleculeNumber, records[siteIndex], records[newIndex], {}, {}};
    for (int k = 0; k < 3; ++k) {
        job.hydrogen[k] = MakeAtomName('H', moleculeNumber, serials[k]);
        job.bond[k] = MakeBondName(serials[k], moleculeNumber);
    }
    // Each group decides whether it can be built before it changes anything.
    const bool built = order == kSingle ? AttachMethyl(job) : order == kDouble ? AttachVinyl(job) : AttachEthynyl(job);
    if (!built)
        return false;
    StampNewRecord(job.added, newIndex);
    ClearSlotTargetMarks(job.site);
    ClearSlotTargetMarks(job.added);
    return true;
}

} // namespace tesmora
