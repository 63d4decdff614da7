// The three paths of the elimination engine that rewrite the model: the
// carbonyl at a hydroxyl, the C=C double bond and the C#C triple bond.
#include "reactions/EliminationSteps.h"

#include "reactions/BranchMoves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesmora::elimination {

namespace {


// Lengths in 0.1 angstrom.
constexpr double kCarbonylLength = 12.09;     // C=O
constexpr double kConstructionLength = 10.7;  // reference points along a slot; C-H
constexpr double kDoubleBondLength = 13.3;    // the new C=C
constexpr double kTripleBondLength = 12.01;   // the new C#C

// Turn of the two heavy neighbours of a new ketone carbon.
constexpr float kKetoneTurn = 0.7389724f;
// The aldehyde directions: the C=O turned from the reference by -122.5
// degrees, the kept substituent by 118.9 degrees and lifted by 15.7 degrees.
constexpr float kAldehydeOxygenTurn = -2.1380284f;
constexpr float kAldehydeKeptTurn = 2.0751965f;
constexpr float kAldehydeKeptLift = 0.27401668f;
// A substituent within this angle (radians) of the straight line keeps its
// place beside a new triple bond.
constexpr double kStraightTolerance = 0.5;

// The normal of the plane through three points as PlaneNormal gives it, or
// nothing when the plane is undefined: PlaneNormal leaves the normal
// unnormalised (near zero) exactly when the points (nearly) lie on a line.
std::optional<Vec3> UnitPlaneNormal(Vec3 p1, Vec3 p2, Vec3 p3)
{
    const Vec3 n = PlaneNormal(p1, p2, p3);
    if (!(Length(n) > 0.5f))
        return std::nullopt;
    return n;
}

// A neighbour that is neither empty nor a hydrogen or halogen.
bool IsHeavyNeighbour(const NeighbourSlot& slot)
{
    const char c = slot.neighbourName[0];
    return c != 0 && c != 'H' && c != 'X';
}

// ---- The carbon end of a C-OH bond -----------------------------------------

enum class CarbonOutcome { Refused, Ketone, Cumulated, Unchanged };

// A neighbour that keeps a carbon with a double bond from forming the
// carbonyl: C, N or S, or an oxygen whose record carries no hydrogen (an
// oxygen without a record counts as such).
bool IsBlocking(const Molecule& molecule, const NeighbourSlot& slot)
{
    const char c = slot.neighbourName[0];
    if (c == 'C' || c == 'N' || c == 'S')
        return true;
    if (c != 'O')
        return false;
    const int oxygen = FindRecordNamed(molecule, slot.neighbourName);
    return oxygen < 0 || !CarriesHydrogen(molecule.records[oxygen]);
}

bool CarbonPassesChecks(const Molecule& molecule, const AtomRecord& carbon)
{
    for (int j = 0; j < kSlotsPerRecord; ++j) {
        if (carbon.slots[j].bondOrder != kDouble)
            continue;
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (s != j && IsBlocking(molecule, carbon.slots[s]))
                return false;
    }
    for (const NeighbourSlot& slot : carbon.slots)
        if (slot.bondOrder == kTriple)
            return false;
    return true;
}

// The carbon end: a ketone or a cumulated C=O is made here; a carbon with no
// double bond and at most one other heavy neighbour is left to the oxygen end.
CarbonOutcome RewriteCarbonEnd(EliminationBond& bond, int carbonIndex, int k, int oxygenIndex)
{
    MoleculeTable& table = bond.table;
    Molecule& molecule = bond.molecule();
    AtomRecord& carbon = molecule.records[carbonIndex];
    AtomRecord& oxygen = molecule.records[oxygenIndex];

    int heavySlots[kSlotsPerRecord] = {};
    int h = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        const NeighbourSlot& slot = carbon.slots[s - 1];
        if (s != k && IsHeavyNeighbour(slot) && slot.bondOrder != kDouble)
            heavySlots[h++] = s;
    }
    if (h >= 3)
        return CarbonOutcome::Refused;

    NeighbourSlot& bondSlot = carbon.slots[k - 1];
    if (h == 2) {
        // Ketone: the two heavy neighbours turn about the normal of the plane
        // of the new oxygen, the carbon and the midpoint of their reference
        // points.
        const Vec3 c = carbon.position;
        const Vec3 newOxygen = Along(c, kCarbonylLength, bondSlot.direction);
        const Vec3 p1 = Along(c, kConstructionLength, carbon.slots[heavySlots[0] - 1].direction);
        const Vec3 p2 = Along(c, kConstructionLength, carbon.slots[heavySlots[1] - 1].direction);
        const Vec3 m = (p1 + p2) * 0.5f;
        const auto n = UnitPlaneNormal(newOxygen, c, m);
        if (!n)
            return CarbonOutcome::Refused;

        DeleteReactionRecord(oxygen, true);
        bondSlot.element = kOxygen;
        bondSlot.bondOrder = kDouble;
        bondSlot.neighbourPosition = newOxygen;
        for (int s = 1; s <= kSlotsPerRecord; ++s) {
            NeighbourSlot& slot = carbon.slots[s - 1];
            if (s != k && (slot.neighbourName[0] == 'H' || slot.neighbourName[0] == 'X')) {
                EmptyReactionSlot(slot, false);
                break;
            }
        }
        RotateBranch(table, bond.moleculeIndex, carbonIndex, k, *n, kKetoneTurn, c);
        return CarbonOutcome::Ketone;
    }

    int d = 0, j = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s)
        if (carbon.slots[s - 1].bondOrder == kDouble) {
            ++d;
            j = s;
        }
    if (d >= 2)
        return CarbonOutcome::Refused;
    if (d == 0)
        return CarbonOutcome::Unchanged;

    // Cumulated C=O: the oxygen stands opposite the existing double bond and
    // the carbon's two other neighbours leave (a hydroxyl with its record).
    const Vec3 opposite = -carbon.slots[j - 1].direction;
    const Vec3 newOxygen = Along(carbon.position, kCarbonylLength, opposite);
    DeleteReactionRecord(oxygen, true);
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        if (s == j || s == k)
            continue;
        NeighbourSlot& slot = carbon.slots[s - 1];
        if (slot.neighbourName[0] != 0) {
            const int count = RecordsInUse(molecule);
            for (int r = 0; r < count; ++r)
                if (r != carbonIndex && SameName(molecule.records[r].name, slot.neighbourName))
                    DeleteReactionRecord(molecule.records[r], true);
        }
        EmptyReactionSlot(slot, true);
    }
    bondSlot.element = kOxygen;
    bondSlot.bondOrder = kDouble;
    bondSlot.direction = opposite;
    bondSlot.neighbourPosition = newOxygen;
    return CarbonOutcome::Cumulated;
}

// ---- The oxygen end: the aldehyde ------------------------------------------

// The reference slot of the other end for its bond slot k: the first heavy
// neighbour in the listed order, else the fallback.
int ReferenceSlot(const AtomRecord& record, int k)
{
    static constexpr int kTried[4][3] = {{3, 4, 2}, {3, 4, 1}, {1, 4, 2}, {3, 1, 2}};
    static constexpr int kFallback[4] = {2, 1, 1, 1};
    for (int s : kTried[k - 1])
        if (IsHeavyNeighbour(record.slots[s - 1]))
            return s;
    return kFallback[k - 1];
}

struct KeptHalogen {
    int element;
    char symbol[2];
    double length;
};

const KeptHalogen* HalogenByElement(int element)
{
    static constexpr KeptHalogen kHalogens[] = {
        {kFluorine, {'F', ' '}, 13.9},
        {kChlorine, {'C', 'l'}, 17.6},
        {kBromine, {'B', 'r'}, 19.4},
        {kIodine, {'I', ' '}, 21.4},
    };
    for (const KeptHalogen& h : kHalogens)
        if (h.element == element)
            return &h;
    return nullptr;
}

// Removes the hydroxyl oxygen `oxygenIndex`, makes slot k of the other end a
// C=O (or N=O, S=O) oxygen and the other end trigonal: the lower slot of the
// pair beside the reference keeps one substituent, the higher one is emptied.
bool FormAldehydeAtOxygenEnd(EliminationBond& bond, int oxygenIndex, int otherIndex, int k)
{
    Molecule& molecule = bond.molecule();
    AtomRecord& oxygen = molecule.records[oxygenIndex];
    AtomRecord& other = molecule.records[otherIndex];

    const int reference = ReferenceSlot(other, k);
    int pair[2] = {};
    int n = 0;
    for (int s = 1; s <= kSlotsPerRecord; ++s)
        if (s != k && s != reference)
            pair[n++] = s;
    NeighbourSlot& kept = other.slots[pair[0] - 1];
    NeighbourSlot& dropped = other.slots[pair[1] - 1];
    // A pair slot that names an atom record would leave that record bonded on
    // its own side only. The kept slot's substituent keeps the slot's names;
    // an emptied slot still holds them behind its first character, but a slot
    // that never held an atom has none to give.
    if (FindRecordNamed(molecule, kept.neighbourName) >= 0 || FindRecordNamed(molecule, dropped.neighbourName) >= 0)
        return false;
    if (kept.neighbourName[1] == 0 || kept.bondName[1] == 0)
        return false;

    const Vec3 o = oxygen.position;
    const Vec3 x = other.position;
    const Vec3 r = other.slots[reference - 1].neighbourPosition;
    const auto normal = UnitOf(Cross(r - o, x - o));
    if (!normal)
        return false;
    const auto dO = UnitOf(RotateAboutDirection(*normal, x, r, kAldehydeOxygenTurn) - x);
    const auto d1 = UnitOf(RotateAboutDirection(*normal, x, r, kAldehydeKeptTurn) - x);
    const auto u = UnitOf(r - x);
    if (!dO || !d1 || !u)
        return false;
    const auto dH = UnitOf(RotateVector(*u, x, *d1, kAldehydeKeptLift));
    if (!dH)
        return false;

    // What the kept slot becomes: a hydrogen, unless both slots of the pair
    // hold halogens, when the lighter of the two stays.
    int keptElement = kHydrogen;
    const KeptHalogen* halogen = nullptr;
    if (kept.neighbourName[0] == 'X' && dropped.neighbourName[0] == 'X') {
        keptElement = std::min(kept.element, dropped.element);
        halogen = HalogenByElement(keptElement);
        if (!halogen)
            return false;
    }

    DeleteReactionRecord(oxygen, true);

    NeighbourSlot& bondSlot = other.slots[k - 1];
    bondSlot.element = kOxygen;
    bondSlot.bondOrder = kDouble;
    bondSlot.neighbourName[0] = 'O';
    bondSlot.direction = *dO;
    bondSlot.neighbourPosition = Along(x, kCarbonylLength, *dO);

    kept.element = keptElement;
    kept.bondOrder = kSingle;
    if (kept.bondName[0] == 0)
        kept.bondName[0] = 'B';
    kept.direction = *dH;
    if (halogen) {
        kept.neighbourName[0] = 'X';
        kept.neighbourName[7] = halogen->symbol[0];
        kept.neighbourName[8] = halogen->symbol[1];
        kept.neighbourPosition = Along(x, halogen->length, *dH);
    } else {
        kept.neighbourName[0] = 'H';
        kept.neighbourPosition = Along(x, kConstructionLength, *dH);
    }

    EmptyReactionSlot(dropped, true);
    return true;
}

// ---- The C=C double bond ----------------------------------------------------

// The slots that stay and the slot that leaves at one end.
struct EndChoice {
    int leave = 0;
    int stay[2] = {};
};

// H-H on a single bond: the first hydrogen in the end's list leaves.
std::optional<EndChoice> HydrogenLeaving(const EliminationSlotInfo& info, int end, int bondSlot)
{
    static constexpr int kTried[4][3] = {{3, 2, 4}, {3, 1, 4}, {1, 2, 4}, {3, 2, 1}};
    for (int s : kTried[bondSlot - 1]) {
        if (info.classOf(end, s) != kClassHydrogen)
            continue;
        EndChoice choice;
        choice.leave = s;
        int n = 0;
        for (int t = 1; t <= kSlotsPerRecord; ++t)
            if (t != bondSlot && t != s)
                choice.stay[n++] = t;
        return choice;
    }
    return std::nullopt;
}

// One end has class `one` and the other class `other` (either way round).
bool EndsPair(const EliminationSlotInfo& info, int one, int other)
{
    return (info.endHas(kA, one) && info.endHas(kB, other)) || (info.endHas(kA, other) && info.endHas(kB, one));
}

// Empties a leaving slot; with H-OH a leaving hydroxyl takes its record.
void RemoveLeaving(EliminationBond& bond, int end, int record, int slot)
{
    EmptyReactionSlot(bond.slot(record, slot), false);
    const EliminationSlotEntry& entry = bond.info.at(end, slot);
    if (bond.kind == kEliminateHOH && entry.slotClass == kClassHydroxyl) {
        const int oxygen = entry.hydroxylRecord;
        if (oxygen >= 0 && oxygen < RecordsInUse(bond.molecule()))
            DeleteReactionRecord(bond.record(oxygen), false);
    }
}

} // namespace

bool EliminateAtOxygen(EliminationBond& bond)
{
    Molecule& molecule = bond.molecule();
    const AtomRecord& a = bond.record(bond.a);
    const AtomRecord& b = bond.record(bond.b);

    // Two hydroxyl oxygens: each takes the other's record away with its own.
    if (a.name[0] == 'O' && b.name[0] == 'O') {
        DeleteReactionRecord(bond.record(bond.a), true);
        DeleteReactionRecord(bond.record(bond.b), true);
        return true;
    }

    if (a.name[0] == 'C' || b.name[0] == 'C') {
        const bool carbonIsA = a.name[0] == 'C';
        const int carbon = carbonIsA ? bond.a : bond.b;
        const int k = carbonIsA ? bond.aSlot : bond.bSlot;
        const int oxygen = carbonIsA ? bond.b : bond.a;
        if (!CarbonPassesChecks(molecule, molecule.records[carbon]))
            return false;
        switch (RewriteCarbonEnd(bond, carbon, k, oxygen)) {
        case CarbonOutcome::Refused: return false;
        case CarbonOutcome::Ketone:
        case CarbonOutcome::Cumulated: return true;
        case CarbonOutcome::Unchanged: break;
        }
    }

    if (a.name[0] == 'O')
        return FormAldehydeAtOxygenEnd(bond, bond.a, bond.b, bond.bSlot);
    return FormAldehydeAtOxygenEnd(bond, bond.b, bond.a, bond.aSlot);
}

bool FormDoubleBond(EliminationBond& bond)
{
    const EliminationSlotInfo& info = bond.info;
    EndChoice endA, endB;
    switch (bond.kind) {
    case kEliminateHH: {
        const auto leaveA = HydrogenLeaving(info, kA, bond.aSlot);
        const auto leaveB = HydrogenLeaving(info, kB, bond.bSlot);
        if (!leaveA || !leaveB)
            return false;
        endA = *leaveA;
        endB = *leaveB;
        break;
    }
    case kEliminateHX:
    case kEliminateHOH: {
        const int leaving = bond.kind == kEliminateHX ? kClassHalogen : kClassHydroxyl;
        if (!EndsPair(info, kClassHydrogen, leaving))
            return false;
        const auto pair = PickLeavingPair(info, bond.kind);
        if (!pair)
            return false;
        endA = {pair->aLeave, {pair->aStay1, pair->aStay2}};
        endB = {pair->bLeave, {pair->bStay1, pair->bStay2}};
        break;
    }
    default:
        return false;
    }

    MoleculeTable& table = bond.table;
    AtomRecord& a = bond.record(bond.a);
    AtomRecord& b = bond.record(bond.b);
    const Vec3 pa = a.position;
    const Vec3 pb = b.position;
    auto reference = [&](const AtomRecord& record, int slot) {
        return Along(record.position, kConstructionLength, record.slots[slot - 1].direction);
    };
    const Vec3 pA = reference(a, endA.stay[0]);
    const Vec3 qA = reference(a, endA.stay[1]);
    const Vec3 pB = reference(b, endB.stay[0]);
    const Vec3 qB = reference(b, endB.stay[1]);

    // All of the new geometry that does not depend on the turn, before the
    // first change.
    const float theta = DihedralAngle(pA, qA, pa, pb, pB, qB);
    const auto u = UnitOf(pa - pb);
    const Vec3 m = (pA + qA) * 0.5f;
    const auto w = UnitOf(pa - m);
    if (!u || !w || !std::isfinite(theta))
        return false;
    const Vec3 newB = Along(pa, kDoubleBondLength, *w);

    // B's side turns about the bond so that its substituents face away from
    // A's, then moves to the new bond length along w.
    RotateBranch(table, bond.moleculeIndex, bond.b, bond.bSlot, *u, theta, pb);
    ClearVisitedMarks(table);
    const Vec3 turnedB = b.position;
    MoveAtomBranch(table, bond.moleculeIndex, bond.b, bond.bSlot, newB - turnedB);
    b.position = newB;
    // A's slot follows B, so the bond is drawn to B's new place even where
    // the scene has no atom spheres to copy back.
    bond.slot(bond.a, bond.aSlot).neighbourPosition = newB;

    bond.slot(bond.a, bond.aSlot).bondOrder = kDouble;
    bond.slot(bond.b, bond.bSlot).bondOrder = kDouble;
    RemoveLeaving(bond, kA, bond.a, endA.leave);
    RemoveLeaving(bond, kB, bond.b, endB.leave);
    return true;
}

// ---- The C#C triple bond ----------------------------------------------------

bool FormTripleBond(EliminationBond& bond)
{
    if (bond.bondOrder != kDouble)
        return false;
    AtomRecord& a = bond.record(bond.a);
    AtomRecord& b = bond.record(bond.b);
    if (a.name[0] != 'C' || b.name[0] != 'C')
        return false;
    for (const auto& [record, bondSlot] : {std::pair{&a, bond.aSlot}, std::pair{&b, bond.bSlot}})
        for (int s = 1; s <= kSlotsPerRecord; ++s)
            if (s != bondSlot && record->slots[s - 1].bondOrder == kDouble)
                return false;

    EliminationSlotInfo& info = bond.info;
    ClassifyBondEnd(bond.table, bond.moleculeIndex, bond.a, bond.aSlot, kA, info);
    ClassifyBondEnd(bond.table, bond.moleculeIndex, bond.b, bond.bSlot, kB, info);
    for (int end : {kA, kB}) {
        int heavy = 0;
        for (int s = 1; s <= kSlotsPerRecord; ++s)
            heavy += info.classOf(end, s) == kClassHeavy;
        if (heavy >= 2)
            return false;
    }
    if (!info.endHas(kA, kClassHydrogen) && !info.endHas(kB, kClassHydrogen))
        return false;

    auto leavingGate = [&](int leaving) {
        if (!info.endHas(kA, leaving) && !info.endHas(kB, leaving))
            return false;
        if (info.endHas(kA, leaving) && !info.endHas(kB, kClassHydrogen))
            return false;
        if (info.endHas(kB, leaving) && !info.endHas(kA, kClassHydrogen))
            return false;
        return true;
    };
    switch (bond.kind) {
    case kEliminateHH:
        if (!info.endHas(kA, kClassHydrogen) || !info.endHas(kB, kClassHydrogen))
            return false;
        break;
    case kEliminateHX:
        if (!leavingGate(kClassHalogen))
            return false;
        break;
    case kEliminateHOH:
        if (!leavingGate(kClassHydroxyl))
            return false;
        break;
    default:
        return false;
    }

    const auto pair = PickHhPair(info, bond.kind);
    if (!pair)
        return false;

    // The new geometry, before anything moves.
    const Vec3 dA = bond.slot(bond.a, pair->aStay).direction;
    const Vec3 dB = bond.slot(bond.b, pair->bStay).direction;
    const Vec3 p = bond.slot(bond.b, pair->bStay).neighbourPosition;
    const float theta = AngleBetween(dA, dB);
    const Vec3 pa = a.position;
    const Vec3 newB = Along(pa, -kTripleBondLength, dA);
    if (!UnitOf(newB - pa) || !std::isfinite(theta))
        return false;
    // B's staying substituent is turned onto the line unless it lies within
    // the tolerance of it already, or the plane of the turn is undefined.
    const bool straighten = std::fabs(double(theta) - std::numbers::pi) > kStraightTolerance;
    const auto normal = UnitPlaneNormal(newB, pa, p);
    const bool turn = straighten && normal.has_value();
    const float angle = float(double(theta) - std::numbers::pi);

    MoleculeTable& table = bond.table;
    MoveAtomBranch(table, bond.moleculeIndex, bond.b, bond.bSlot, newB - b.position);
    b.position = newB;
    bond.slot(bond.a, bond.aSlot).neighbourPosition = newB;
    ClearVisitedMarks(table);
    if (turn)
        RotateBranch(table, bond.moleculeIndex, bond.b, bond.bSlot, *normal, angle, newB);

    RemoveLeaving(bond, kA, bond.a, pair->aLeave);
    RemoveLeaving(bond, kB, bond.b, pair->bLeave);
    bond.slot(bond.a, bond.aSlot).bondOrder = kTriple;
    bond.slot(bond.b, bond.bSlot).bondOrder = kTriple;
    return true;
}

} // namespace tesmora::elimination
