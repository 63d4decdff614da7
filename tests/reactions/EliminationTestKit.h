// Helpers of the elimination tests: molecules made the way a user makes them
// (methane or benzene, groups attached to hydrogens, carbons deleted), bond
// lookups by atom names, and the checks every elimination must keep.
#pragma once

#include "molecule/DeleteCarbon.h"
#include "molecule/Geometry.h"
#include "molecule/MoleculeTestKit.h"
#include "molecule/Names.h"
#include "reactions/BranchMoves.h"
#include "reactions/Elimination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace tesmora::elimkit {

using testkit::AngleDeg;
using testkit::Consistent;
using testkit::MoleculeWorkbench;
using testkit::Near3;
using testkit::SameBytes;
using testkit::Str;

inline double Degrees(double radians) { return radians * 180.0 / 3.14159265358979323846; }

// ---- Molecules as the user makes them ---------------------------------------
// Every builder places molecule 1 at the origin and answers the bench.

// A methane with groups attached in turn, each to the hydrogen of that name.
struct Step {
    GroupKind group;
    const char* at; // neighbour name of the slot the group replaces
};
inline void Make(MoleculeWorkbench& bench, std::initializer_list<Step> steps)
{
    const int n = bench.PlaceMethane(0, 0);
    for (const Step& s : steps)
        ASSERT_TRUE(bench.Attach(n, s.group, s.at)) << "attaching to " << s.at;
}

// Deletes the carbon of record `record` of molecule 1, as the delete tool does.
inline void DeleteCarbonRecord(MoleculeWorkbench& bench, int record)
{
    Molecule& m = bench.molecule(1);
    ASSERT_TRUE(DeleteCarbon(m.records, record, m.recordCount));
    ASSERT_TRUE(Consistent(m, 1));
}

// CH3-CH3: C1AAA (bond in slot 1, H in 2..4) and C1AAB (bond in slot 1).
inline void Ethane(MoleculeWorkbench& bench) { Make(bench, {{kGroupMethyl, "H1AAB"}}); }
// CH2=CH2: C1AAA and C1AAB, each with the bond in slot 1, H in 2 and 3.
inline void Ethylene(MoleculeWorkbench& bench) { Make(bench, {{kGroupVinyl, "H1AAB"}}); }
// CH3-CH2-OH: the oxygen O1AAC sits in slot 2 of C1AAA.
inline void Ethanol(MoleculeWorkbench& bench) { Make(bench, {{kGroupMethyl, "H1AAB"}, {kGroupHydroxyl, "H1AAC"}}); }
// CH3-OH: the oxygen O1AAB in slot 1 of C1AAA, H in 2..4.
inline void Methanol(MoleculeWorkbench& bench) { Make(bench, {{kGroupHydroxyl, "H1AAB"}}); }
// (CH3)2CH-OH: methyls in slots 1 and 2 of C1AAA, the oxygen in slot 3.
inline void Propan2ol(MoleculeWorkbench& bench)
{
    Make(bench, {{kGroupMethyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupHydroxyl, "H1AAD"}});
}
// CH2=CH-OH: the oxygen O1AAC in slot 2 of C1AAA (the methane's carbon
// becomes the first carbon of the double bond).
inline void VinylAlcohol(MoleculeWorkbench& bench) { Make(bench, {{kGroupVinyl, "H1AAB"}, {kGroupHydroxyl, "H1AAC"}}); }

// The bond name between two records (the slot of `from` that names `to`).
inline std::string BondBetween(const Molecule& m, std::string_view from, std::string_view to)
{
    for (int r = 0; r < m.recordCount; ++r) {
        if (!SameName(m.records[r].name, from))
            continue;
        for (const NeighbourSlot& s : m.records[r].slots)
            if (s.element != kEmpty && SameName(s.neighbourName, to))
                return Str(s.bondName);
    }
    ADD_FAILURE() << "no bond " << from << " - " << to;
    return {};
}

// The live record of that name, or -1.
inline int RecordNamed(const Molecule& m, std::string_view name)
{
    for (int r = 0; r < m.recordCount; ++r)
        if (m.records[r].index != -1 && SameName(m.records[r].name, name))
            return r;
    return -1;
}

// Occupied slots of a record whose neighbour begins with `letter`.
inline int CountNeighbours(const AtomRecord& record, char letter)
{
    int n = 0;
    for (const NeighbourSlot& s : record.slots)
        if (s.element != kEmpty && s.neighbourName[0] == letter)
            ++n;
    return n;
}

// Every occupied slot of a live record that names a live record holds that
// record's position, and its direction is the unit vector towards the
// neighbour position it stores.
inline ::testing::AssertionResult SlotsPointAtNeighbours(const MoleculeTable& table)
{
    for (int mi = 0; mi < table.moleculeCount; ++mi) {
        const Molecule& m = table.molecules[mi];
        for (int r = 0; r < m.recordCount; ++r) {
            const AtomRecord& rec = m.records[r];
            if (rec.index == -1)
                continue;
            for (int s = 0; s < kSlotsPerRecord; ++s) {
                const NeighbourSlot& slot = rec.slots[s];
                if (slot.element == kEmpty)
                    continue;
                const int other = RecordNamed(m, NameView(slot.neighbourName));
                if (other >= 0 && !Near3(slot.neighbourPosition, m.records[other].position))
                    return ::testing::AssertionFailure() << Str(rec.name) << " slot " << s + 1
                                                         << " holds a stale position of " << Str(slot.neighbourName);
                const Vec3 towards = slot.neighbourPosition - rec.position;
                const float length = Length(towards);
                if (!(std::fabs(Length(slot.direction) - 1.0f) < 1e-4f) ||
                    !Near3(slot.direction, towards * (1.0f / length), 1e-4f))
                    return ::testing::AssertionFailure() << Str(rec.name) << " slot " << s + 1
                                                         << " direction is not the unit vector to its neighbour";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs the engine as the command does around it: visited marks cleared
// before, directions refreshed after. With no sphere positions copied back,
// this is the copy-back of a scene without atom spheres: every slot that names
// a moved record must already hold its new position. Checks the molecule's
// invariants afterwards.
inline bool Eliminate(MoleculeWorkbench& bench, std::string_view bond, int kind, EliminationSlotInfo* infoOut = nullptr)
{
    EliminationSlotInfo info;
    ClearVisitedMarks(bench.molecule(1));
    const bool changed = EliminationReaction(bench.table(), bond, kind, info);
    RefreshBondDirections(bench.table());
    EXPECT_TRUE(Consistent(bench.molecule(1), 1));
    EXPECT_TRUE(testkit::AllFinite(bench.molecule(1)));
    EXPECT_TRUE(SlotsPointAtNeighbours(bench.table()));
    if (infoOut)
        *infoOut = info;
    return changed;
}

} // namespace tesmora::elimkit
