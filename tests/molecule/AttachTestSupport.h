// Helpers of the group attach tests: vector comparisons, direct calls of an
// operation the way the dispatcher makes them, refusals that must leave every
// byte of the molecule alone, hand-made site records and molecular formulas.
#pragma once

#include "molecule/AttachCarbon.h"
#include "molecule/AttachGroups.h"
#include "molecule/MoleculeTestKit.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace tesmora::attachtest {

using testkit::MoleculeWorkbench;
using testkit::AngleDeg;
using testkit::Near3;
using testkit::SlotRef;

inline std::string Name(const char* field) { return std::string(NameView(field)); }

// Presets slot 1's bond order of the record at recordCount and runs the
// operation with newIndex = recordCount, as the dispatcher does (without its
// zero-filling, so leftovers would show).
inline bool CallAsDispatcher(AttachOperation operation, Molecule& m, int moleculeNumber, int siteIndex,
                             int presetOrder = kSingle)
{
    if (m.recordCount < kMaxRecords)
        m.records[m.recordCount].slots[0].bondOrder = presetOrder;
    return operation(m.records, m.recordCount, siteIndex, moleculeNumber, m.recordCount);
}

// Expects the operation to refuse and leave every byte of the molecule as it
// was (the preset bond order is written before the snapshot).
inline ::testing::AssertionResult RefusedUnchanged(AttachOperation operation, Molecule& m, int moleculeNumber,
                                                   int siteIndex, int presetOrder = kSingle)
{
    if (m.recordCount < kMaxRecords)
        m.records[m.recordCount].slots[0].bondOrder = presetOrder;
    const auto before = std::make_unique<Molecule>(m);
    if (operation(m.records, m.recordCount, siteIndex, moleculeNumber, m.recordCount))
        return ::testing::AssertionFailure() << "the operation answered true";
    if (!testkit::SameBytes(*before, m))
        return ::testing::AssertionFailure() << "the refused operation changed the molecule";
    return ::testing::AssertionSuccess();
}

// A slot filled by hand for placing tests.
inline void SetSlot(NeighbourSlot& slot, int element, std::string_view name, std::string_view bond, Vec3 at, Vec3 direction,
                    int order = kSingle)
{
    FillSlot(slot, element, name, at + 10.0f * direction, order, bond, direction);
}

// Molecule 1 with one hand-made record C1AAA at the origin: slot 1 the
// hydrogen H1AAB along +y (marked), slot 2 a carbon neighbour along +x (the
// reference direction of target slot 1), slots 3 and 4 hydrogens H1AAD and
// H1AAE. Its largest serial is AAE.
inline void MakeReferenceSite(Molecule& m, char siteLetter = 'C')
{
    m = Molecule{};
    m.recordCount = 1;
    AtomRecord& site = m.records[0];
    site.index = 0;
    site.slotCount = 4;
    SetName(site.name, "C1AAA");
    site.name[0] = siteLetter;
    SetSlot(site.slots[0], kHydrogen, "H1AAB", "BDAAA1", {}, {0, 1, 0});
    SetSlot(site.slots[1], kCarbon, "C1AAC", "BDAAB1", {}, {1, 0, 0});
    SetSlot(site.slots[2], kHydrogen, "H1AAD", "BDAAC1", {}, {-0.5f, -0.5f, 0.70710678f});
    SetSlot(site.slots[3], kHydrogen, "H1AAE", "BDAAD1", {}, {-0.5f, -0.5f, -0.70710678f});
    site.slots[0].marks[0] = 1;
}

// Atoms of each element (by element code) in the live records of a molecule:
// the records themselves and the terminal atoms of their slots.
inline std::map<int, int> Formula(const Molecule& m)
{
    std::map<int, int> atoms;
    auto isRecord = [&](const char* name) {
        for (int r = 0; r < m.recordCount; ++r)
            if (m.records[r].index != -1 && SameName(m.records[r].name, name))
                return true;
        return false;
    };
    for (int r = 0; r < m.recordCount; ++r) {
        const AtomRecord& rec = m.records[r];
        if (rec.index == -1)
            continue;
        ++atoms[RecordElementCode(rec)];
        for (const NeighbourSlot& slot : rec.slots)
            if (slot.element != kEmpty && !isRecord(slot.neighbourName))
                ++atoms[slot.element];
    }
    return atoms;
}

} // namespace tesmora::attachtest
