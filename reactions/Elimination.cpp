/*
 * Runs an elimination on one bond, which the menu command takes from the first selected stick. The
 * two records sharing the bond are found by its name; then a single bond goes on to become double,
 * a double bond to become triple, and a single bond with an oxygen end takes a path of its own.
 * Between two carbons, both ends are first classified slot by slot into an EliminationSlotInfo.
 * The leaving-pair functions choose from that table and the reaction kind alone, so it must be
 * filled before they are called.
 */
#include "reactions/Elimination.h"

#include "reactions/BranchMoves.h"
#include "reactions/EliminationSteps.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace tesmora {

namespace elimination {

bool CarriesHydrogen(const AtomRecord& record)
{
    for (const NeighbourSlot& slot : record.slots)
        if (slot.neighbourName[0] == 'H')
            return true;
    return false;
}

void EmptyReactionSlot(NeighbourSlot& slot, bool clearBondOrder)
{
    // The slot's direction and neighbour position are kept, and its bond order too unless
    // clearBondOrder is set.
    slot.element = kEmpty;
    slot.neighbourName[0] = 0;
    slot.bondName[0] = 0;
    if (clearBondOrder)
        slot.bondOrder = kNoBond;
}

void DeleteReactionRecord(AtomRecord& record, bool clearBondOrders)
{
    // The record keeps its place in the array and the record count does not change, so the indices
    // of other records stay valid. Without a name it is no longer entered by a branch walk.
    record.name[0] = 0;
    record.index = -1;
    for (NeighbourSlot& slot : record.slots)
        EmptyReactionSlot(slot, clearBondOrders);
}

Vec3 Along(Vec3 p, double length, Vec3 d)
{
    // The sum is formed in double and rounded once per coordinate. The result lies `length` away
    // only when d is a unit vector: 13.3 from (1, 0, 0) along (0, 1, 0) is (1, 13.3, 0).
    return {float(double(p.x) + length * double(d.x)), float(double(p.y) + length * double(d.y)),
            float(double(p.z) + length * double(d.z))};
}

std::optional<Vec3> UnitOf(Vec3 v)
{
    const double x = v.x, y = v.y, z = v.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length also gives nullopt.
    if (!(length >= 1e-6))
        return std::nullopt;
    return Vec3{float(x / length), float(y / length), float(z / length)};
}

namespace {


bool IsNitrogenOrSulfur(const AtomRecord& record) { return record.name[0] == 'N' || record.name[0] == 'S'; }

// The single-bond path between two non-oxygen ends: its checks, the
// classification and the check after it, then the double-bond formation.
bool EliminateOnSingleBond(EliminationBond& bond)
{
    const AtomRecord& a = bond.record(bond.a);
    const AtomRecord& b = bond.record(bond.b);
    // Bonds with an oxygen end have already been sent elsewhere, so this turns away, among others,
    // a nitrogen or sulfur bonded to carbon, which the earlier test for two such ends lets
    // through.
    if (a.name[0] != 'C' || b.name[0] != 'C')
        return false;
    const int ends[2][2] = {{bond.a, bond.aSlot}, {bond.b, bond.bSlot}};
    auto otherSlotHas = [&](int end, auto test) {
        const AtomRecord& record = bond.record(ends[end][0]);
        for (int s = 1; s <= kSlotsPerRecord; ++s)
            if (s != ends[end][1] && test(record.slots[s - 1]))
                return true;
        return false;
    };
    for (int end : {kA, kB})
        if (otherSlotHas(end, [](const NeighbourSlot& s) { return s.bondOrder == kTriple; }))
            return false;
    for (int end : {kA, kB})
        if (otherSlotHas(end, [](const NeighbourSlot& s) { return s.bondOrder == kDouble; }))
            return false;
    // This looks only at first letters, so an ether oxygen passes. The classification below tells
    // it from a hydroxyl group, and the test after that refuses a bond with no hydrogen on either
    // end, such as one with only halogens and carbons around it.
    for (int end : {kA, kB})
        if (!otherSlotHas(end, [](const NeighbourSlot& s) {
                const char c = s.neighbourName[0];
                return c == 'H' || c == 'X' || c == 'O';
            }))
            return false;

    ClassifyBondEnd(bond.table, bond.moleculeIndex, bond.a, bond.aSlot, kA, bond.info);
    ClassifyBondEnd(bond.table, bond.moleculeIndex, bond.b, bond.bSlot, kB, bond.info);
    if (!bond.info.endHas(kA, kClassHydrogen) && !bond.info.endHas(kB, kClassHydrogen))
        return false;
    return FormDoubleBond(bond);
}

} // namespace

} // namespace elimination

using namespace elimination;

bool EliminationSlotInfo::endHas(int end, int slotClass) const
{
    for (const EliminationSlotEntry& entry : ends[end])
        if (entry.slotClass == slotClass)
            return true;
    return false;
}

namespace {

bool RunElimination(MoleculeTable& table, std::string_view bondName, int kind, EliminationSlotInfo& info)
{
    // ClassifyBondEnd writes only the entries it recognises, so classes left by an earlier run
    // would otherwise count as candidates in this one.
    info.Clear();
    if (bondName.size() > kNameBytesUsed)
        bondName = bondName.substr(0, kNameBytesUsed);
    if (bondName.size() > 6 && bondName[6] == '*')
        return false;
    // The molecule digit must name a molecule in use; a library stick or a
    // damaged name names none.
    if (bondName.size() <= 5)
        return false;
    // '1' gives 0 and '3' gives 2. A character below '1' comes out negative and is refused by the
    // range test.
    const int moleculeIndex = bondName[5] - '1';
    if (moleculeIndex < 0 || moleculeIndex >= std::clamp(table.moleculeCount, 0, kMaxMolecules))
        return false;

    EliminationBond bond{table, moleculeIndex, -1, 0, -1, 0, 0, kind, info};
    const Molecule& molecule = bond.molecule();
    int matches = 0;
    // Records are scanned upwards, so end A is the one with the lower index. The scan stops at the
    // second match and does not look for a third.
    for (int r = 0; r < RecordsInUse(molecule) && matches < 2; ++r) {
        for (int s = 1; s <= kSlotsPerRecord && matches < 2; ++s) {
            const NeighbourSlot& slot = molecule.records[r].slots[s - 1];
            if (slot.bondName[0] == 0 || NameView(slot.bondName) != bondName)
                continue;
            ++matches;
            // Set at both matches, so end B's slot decides if the two records disagree.
            bond.bondOrder = slot.bondOrder;
            if (matches == 1) {
                bond.a = r;
                bond.aSlot = s;
            } else {
                bond.b = r;
                bond.bSlot = s;
            }
        }
    }
    // A bond stored twice in one record has no second end to work on.
    if (matches < 2 || bond.a == bond.b)
        return false;

    const AtomRecord& a = bond.record(bond.a);
    const AtomRecord& b = bond.record(bond.b);
    // A double bond leaves here at once, so the element tests below concern single bonds only.
    switch (bond.bondOrder) {
    case kSingle:
        break;
    case kDouble:
        return FormTripleBond(bond);
    default:
        return false;
    }

    if (IsNitrogenOrSulfur(a) && IsNitrogenOrSulfur(b))
        return false;
    // An oxygen end accepts two of the kinds, and each oxygen must carry its own hydrogen: C-O-H
    // passes, C-O-C does not, and O-O needs a hydrogen on both oxygens.
    if (a.name[0] == 'O' || b.name[0] == 'O') {
        if (kind != kDehydrogenateHydroxyl && kind != kEliminateHH)
            return false;
        if (a.name[0] == 'O' && !CarriesHydrogen(a))
            return false;
        if (b.name[0] == 'O' && !CarriesHydrogen(b))
            return false;
        return EliminateAtOxygen(bond);
    }
    return EliminateOnSingleBond(bond);
}

} // namespace

bool EliminationReaction(MoleculeTable& table, std::string_view bondName, int kind, EliminationSlotInfo& info)
{
    const bool changed = RunElimination(table, bondName, kind, info);
    // The walks' visited marks share a byte with the target marks: none is
    // left behind for a later attach to take.
    ClearVisitedMarks(table);
    return changed;
}

void ClassifyBondEnd(const MoleculeTable& table, int moleculeIndex, int recordIndex, int bondSlot, int end,
                     EliminationSlotInfo& info)
{
    if (moleculeIndex < 0 || moleculeIndex >= kMaxMolecules || end < 0 || end > 1 || bondSlot < 1 ||
        bondSlot > kSlotsPerRecord)
        return;
    const Molecule& molecule = table.molecules[moleculeIndex];
    if (recordIndex < 0 || recordIndex >= RecordsInUse(molecule))
        return;
    const AtomRecord& record = molecule.records[recordIndex];
    // With the bond in slot 1 and H, X and C names in slots 2 to 4, the classes become bond,
    // hydrogen, halogen and heavy. An empty slot keeps whatever its entry held, so the caller
    // clears the table first.
    info.at(end, bondSlot).slotClass = kClassBond;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        if (s == bondSlot)
            continue;
        const char* name = record.slots[s - 1].neighbourName;
        EliminationSlotEntry& entry = info.at(end, s);
        switch (name[0]) {
        case 'H':
            entry.slotClass = kClassHydrogen;
            break;
        case 'X':
            entry.slotClass = kClassHalogen;
            // The eighth character tells the halogens apart; C means chlorine here, though it
            // means carbon at the front of a name. Another letter leaves halogenKind as it was,
            // while the class is still halogen.
            switch (name[7]) {
            case 'F': entry.halogenKind = kHalogenF; break;
            case 'C': entry.halogenKind = kHalogenCl; break;
            case 'B': entry.halogenKind = kHalogenBr; break;
            case 'I': entry.halogenKind = kHalogenI; break;
            default: break;
            }
            break;
        case 'C':
        case 'N':
        case 'S':
            entry.slotClass = kClassHeavy;
            break;
        case 'O': {
            // An oxygen without a record of its own is a C=O oxygen: nothing
            // that could leave.
            const int oxygen = FindRecordNamed(molecule, name);
            if (oxygen < 0)
                break;
            if (CarriesHydrogen(molecule.records[oxygen])) {
                entry.slotClass = kClassHydroxyl;
                entry.hydroxylRecord = oxygen;
            } else {
                entry.slotClass = kClassHeavy;
            }
            break;
        }
        default:
            break;
        }
    }
}

// ---- Leaving-pair choice ---------------------------------------------------

std::optional<CandidateSlots> AscendingCandidates(int bondSlot)
{
    switch (bondSlot) {
    case 1: return CandidateSlots{2, 3, 4};
    case 2: return CandidateSlots{1, 3, 4};
    case 3: return CandidateSlots{1, 2, 4};
    case 4: return CandidateSlots{1, 2, 3};
    default: return std::nullopt;
    }
}

std::optional<CandidateSlots> SubstitutedCandidates(int bondSlot)
{
    if (bondSlot < 1 || bondSlot > kSlotsPerRecord)
        return std::nullopt;
    // Bond slot 3 gives 2, 1, 4 here but 1, 2, 4 from AscendingCandidates, and slot 4 gives 2, 3,
    // 1 against 1, 2, 3; slots 1 and 2 give the same list in both. The order matters because the
    // choice between equal candidates goes by position.
    CandidateSlots list{2, 3, 4};
    for (int& slot : list)
        if (slot == bondSlot)
            slot = 1;
    return list;
}

std::optional<PairChoice> PickHxPair(const int classesA[3], const int classesB[3], const int halogensA[3],
                                     const int halogensB[3])
{
    std::optional<PairChoice> best;
    int bestKey = 0;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            const bool qualifies = (classesA[j] == kClassHydrogen && classesB[k] == kClassHalogen) ||
                                   (classesA[j] == kClassHalogen && classesB[k] == kClassHydrogen);
            if (!qualifies)
                continue;
            // Say A holds H, H and a halogen of kind 2, and B holds H, a halogen of kind 1 and H,
            // with kind 0 for the hydrogens. Pair (0,1) sets the best key to 1, (1,1) replaces it
            // through <=, and (2,0) and (2,2) have key 2, so the answer is (1,1).
            const int key = halogensA[j] + halogensB[k];
            // The smallest key; the last pair among equal keys.
            if (!best || key <= bestKey) {
                best = PairChoice{j, k};
                bestKey = key;
            }
        }
    }
    return best;
}

std::optional<PairChoice> PickHohPair(const int classesA[3], const int classesB[3])
{
    // Unlike PickHxPair, this takes the first fitting pair. With A as H, OH, H and B as H, OH,
    // nothing, (0,0) fails and (0,1) is taken, though (1,0) would fit as well.
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            if ((classesA[j] == kClassHydrogen && classesB[k] == kClassHydroxyl) ||
                (classesA[j] == kClassHydroxyl && classesB[k] == kClassHydrogen))
                return PairChoice{j, k};
    return std::nullopt;
}

namespace {

// The bond slot of an end: its slot of class 9, or 0.
int BondSlotOf(const EliminationSlotInfo& info, int end)
{
    for (int s = 1; s <= kSlotsPerRecord; ++s)
        if (info.classOf(end, s) == kClassBond)
            return s;
    // A 0 makes both candidate functions answer nullopt, so an end that was not classified yields
    // no pair.
    return 0;
}

// The arrays run in step: index i stands for the slot numbered slots[i]. The pair choices are such
// indices, 0 to 2, and must be translated through slots before they are used as slot numbers.
struct CandidateList {
    CandidateSlots slots{};
    int classes[3] = {};
    int halogens[3] = {};
};

CandidateList ListCandidates(const EliminationSlotInfo& info, int end, const CandidateSlots& slots)
{
    CandidateList list;
    list.slots = slots;
    for (int i = 0; i < 3; ++i) {
        list.classes[i] = info.classOf(end, slots[i]);
        list.halogens[i] = info.at(end, slots[i]).halogenKind;
    }
    return list;
}

// An H-X or H-OH choice between the two ends: the candidate lists (end A
// ascending, end B substituted) and the pair PickHxPair or PickHohPair picks
// from them, j in A's list and k in B's. None for any other kind, when an end
// has no candidates or no pair exists.
struct MixedChoice {
    CandidateList a, b;
    int j = 0, k = 0;
};

std::optional<MixedChoice> ChooseMixedPair(const EliminationSlotInfo& info, int kind)
{
    // The same index can mean different slots at the two ends: with the bond in slot 3 at both,
    // index 0 is slot 1 at A but slot 2 at B. Giving both ends one order could change which atoms
    // leave.
    const auto slotsA = AscendingCandidates(BondSlotOf(info, kA));
    const auto slotsB = SubstitutedCandidates(BondSlotOf(info, kB));
    if (!slotsA || !slotsB)
        return std::nullopt;
    MixedChoice c{ListCandidates(info, kA, *slotsA), ListCandidates(info, kB, *slotsB)};
    std::optional<PairChoice> choice;
    if (kind == kEliminateHX)
        choice = PickHxPair(c.a.classes, c.b.classes, c.a.halogens, c.b.halogens);
    else if (kind == kEliminateHOH)
        choice = PickHohPair(c.a.classes, c.b.classes);
    if (!choice)
        return std::nullopt;
    c.j = choice->j;
    c.k = choice->k;
    return c;
}

// The later, in list order, of the candidates other than `leave` whose class
// is not 0; 0 when there is none.
int LaterOccupiedOther(const CandidateList& list, int leave)
{
    int stay = 0;
    // With slots 2, 1, 4 all occupied and leave = 1, stay becomes 2 and then 4, so the answer is
    // 4.
    for (int i = 0; i < 3; ++i)
        if (i != leave && list.classes[i] != kClassNothing)
            stay = list.slots[i];
    return stay;
}

} // namespace

std::optional<LeavingPair> PickLeavingPair(const EliminationSlotInfo& info, int kind)
{
    const auto choice = ChooseMixedPair(info, kind);
    if (!choice)
        return std::nullopt;
    const CandidateList& a = choice->a;
    const CandidateList& b = choice->b;
    auto others = [](const CandidateList& list, int leave, int& first, int& second) {
        // Leaving index 0 keeps 1 and 2, index 1 keeps 0 and 2, and index 2 keeps 0 and 1. The
        // kept slots may be empty, which PickHhPair does not allow for its single staying slot.
        first = list.slots[leave == 0 ? 1 : 0];
        second = list.slots[leave == 2 ? 1 : 2];
    };
    LeavingPair pair;
    pair.aLeave = a.slots[choice->j];
    others(a, choice->j, pair.aStay1, pair.aStay2);
    pair.bLeave = b.slots[choice->k];
    others(b, choice->k, pair.bStay1, pair.bStay2);
    return pair;
}

std::optional<HhPair> PickHhPair(const EliminationSlotInfo& info, int kind)
{
    HhPair pair;
    if (kind == kEliminateHH) {
        for (int end : {kA, kB}) {
            const auto slots = SubstitutedCandidates(BondSlotOf(info, end));
            if (!slots)
                return std::nullopt;
            const CandidateList list = ListCandidates(info, end, *slots);
            int leave = -1;
            // The loop runs on after a match, so the last hydrogen in the list leaves. With the
            // bond in slot 4 and three hydrogens the list is 2, 3, 1: slot 1 leaves and slot 3
            // stays.
            for (int i = 0; i < 3; ++i)
                if (list.classes[i] == kClassHydrogen)
                    leave = i;
            if (leave < 0)
                return std::nullopt;
            const int stay = LaterOccupiedOther(list, leave);
            if (stay == 0)
                return std::nullopt;
            (end == kA ? pair.aLeave : pair.bLeave) = list.slots[leave];
            (end == kA ? pair.aStay : pair.bStay) = stay;
        }
        return pair;
    }
    if (kind != kEliminateHX && kind != kEliminateHOH)
        return std::nullopt;
    const auto choice = ChooseMixedPair(info, kind);
    if (!choice)
        return std::nullopt;
    const CandidateList& a = choice->a;
    const CandidateList& b = choice->b;
    pair.aLeave = a.slots[choice->j];
    pair.aStay = LaterOccupiedOther(a, choice->j);
    pair.bLeave = b.slots[choice->k];
    pair.bStay = LaterOccupiedOther(b, choice->k);
    // An end with nothing left besides its leaving slot gives no pair at all, not a half-filled
    // one.
    if (pair.aStay == 0 || pair.bStay == 0)
        return std::nullopt;
    return pair;
}

// ---- The menu commands -----------------------------------------------------

void EliminationCommands::Run(EliminationKind kind)
{
    if (kind < kEliminateHH || kind > kDehydrogenateHydroxyl)
        return;
    // From here on the edit is counted and the scene rebuilt even when no stick is selected or the
    // reaction is refused.
    context_.editCount += 1;
    // Marks left from earlier work would make the branch walks pass over records, and those atoms
    // would stay behind.
    ClearVisitedMarks(context_.molecules);
    pendingElimination_ = kind;
    if (const TOGLObject* stick = FirstSelectedStick(context_.store))
        EliminationReaction(context_.molecules, stick->NameView(), pendingElimination_, slotInfo_);
    pendingElimination_ = kEliminationNone;
    context_.RebuildAndSync();
}

} // namespace tesmora
