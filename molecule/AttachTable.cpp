// The group tools of the main window and the attach operation behind each.
// A group whose operation is not in the table yet (nullptr) is refused by the
// dispatcher like an attach that cannot be made.
#include "molecule/Attach.h"
#include "molecule/AttachCarbon.h"
#include "molecule/AttachGroups.h"

#include <algorithm>

namespace tesmora {

namespace {

template <int Kind>
bool AttachHalogenOfKind(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount)
{
    return AttachHalogen(records, newIndex, siteIndex, moleculeNumber, recordCount, Kind);
}

// group, operation, bond order preset in slot 1 of the first new record,
// records counted after a true answer.
constexpr AttachGroupEntry kAttachGroups[] = {
    {kGroupMethyl, &AttachCarbon, kSingle, 1},
    {kGroupVinyl, &AttachCarbon, kDouble, 1},
    {kGroupEthynyl, &AttachCarbon, kTriple, 1},
    {kGroupHydroxyl, &AttachHydroxyl, kSingle, 1},
    {kGroupAldehyde, &AttachAldehyde, kSingle, 1},
    {kGroupAmino, &AttachAmino, kSingle, 1},
    {kGroupNitro, &AttachNitro, kSingle, 1},
    {kGroupBenzene, &AttachPhenyl, kSingle, 6},
    {kGroupSulfo, &AttachSulfo, kSingle, 2},
    {kGroupF, &AttachHalogenOfKind<kHalogenF>, kSingle, 0},
    {kGroupCl, &AttachHalogenOfKind<kHalogenCl>, kSingle, 0},
    {kGroupBr, &AttachHalogenOfKind<kHalogenBr>, kSingle, 0},
    {kGroupI, &AttachHalogenOfKind<kHalogenI>, kSingle, 0},
    {kGroupCyano, &AttachCyano, kSingle, 1},
};

constexpr bool RecordsAddedWithinSix()
{
    for (const AttachGroupEntry& entry : kAttachGroups)
        if (entry.recordsAdded < 0 || entry.recordsAdded > 6)
            return false;
    return true;
}
static_assert(RecordsAddedWithinSix(), "the dispatcher prepares at most six new records");

} // namespace

const AttachGroupEntry* FindAttachGroup(GroupKind group)
{
    for (const AttachGroupEntry& entry : kAttachGroups)
        if (entry.group == group)
            return &entry;
    return nullptr;
}

bool AttachGroup(Molecule& molecule, int moleculeNumber, GroupKind group, int siteIndex)
{
    const AttachGroupEntry* entry = FindAttachGroup(group);
    if (!entry || !entry->operation)
        return false;
    const int count = molecule.recordCount;
    if (count < 0 || count > kMaxRecords || count + entry->recordsAdded > kMaxRecords)
        return false;
    if (moleculeNumber < 1 || moleculeNumber > kMaxMolecules)
        return false;
    if (siteIndex < 0 || siteIndex >= count || molecule.records[siteIndex].index == -1)
        return false;

    // Only a hydrogen or a halogen is a target: a mark left on any other slot
    // (a reaction's visited mark on a bond, say) is taken off for the call
    // and put back after a refusal.
    AtomRecord& site = molecule.records[siteIndex];
    uint8_t siteMarks[kSlotsPerRecord];
    for (int s = 0; s < kSlotsPerRecord; ++s) {
        NeighbourSlot& slot = site.slots[s];
        siteMarks[s] = slot.marks[0];
        if (slot.marks[0] == 1 && !IsReplaceableAtom(slot))
            slot.marks[0] = 0;
    }
    auto restoreSiteMarks = [&] {
        for (int s = 0; s < kSlotsPerRecord; ++s)
            site.slots[s].marks[0] = siteMarks[s];
    };

    // The new records start clean: nothing left by an earlier refused or
    // half-filled attempt can reach a record that gets counted. After a
    // refusal the uncounted records are put back as they were, so that a
    // refused attach leaves the molecule as it found it.
    constexpr int kMostRecordsAdded = 6;
    AtomRecord saved[kMostRecordsAdded];
    const int added = std::min(entry->recordsAdded, kMostRecordsAdded);
    for (int r = 0; r < added; ++r) {
        saved[r] = molecule.records[count + r];
        molecule.records[count + r] = AtomRecord{};
    }
    if (added > 0)
        molecule.records[count].slots[0].bondOrder = entry->presetBondOrder;

    if (!entry->operation(molecule.records, count, siteIndex, moleculeNumber, count)) {
        for (int r = 0; r < added; ++r)
            molecule.records[count + r] = saved[r];
        restoreSiteMarks();
        return false;
    }
    molecule.recordCount = count + entry->recordsAdded;
    ClearTargetMarks(molecule);
    return true;
}

} // namespace tesmora
