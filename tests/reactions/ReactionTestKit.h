// Helpers of the reaction tests: molecules built as a user builds them (the
// structure engine's workbench), lookups by name, angles and distances, and a
// check that every slot still agrees with the records it names.
#pragma once

#include "molecule/Geometry.h"
#include "molecule/MoleculeTestKit.h"
#include "molecule/Names.h"
#include "reactions/Addition.h"
#include "reactions/BranchMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora::reactkit {

using testkit::AngleDeg;
using testkit::Consistent;
using testkit::MoleculeWorkbench;
using testkit::Near3;
using testkit::SameBytes;
using testkit::Str;

constexpr float kTol = 1e-3f;
constexpr double kAngleTol = 1e-3; // degrees

inline float Dist(Vec3 a, Vec3 b) { return Length(a - b); }

// The slot (record, slot index 0..3) of the molecule whose neighbour name is
// `name` and whose element is not 0.
inline testkit::SlotRef SlotNaming(const Molecule& m, std::string_view name)
{
    for (int r = 0; r < m.recordCount; ++r)
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (m.records[r].slots[s].element != kEmpty && SameName(m.records[r].slots[s].neighbourName, name))
                return {r, s};
    return {};
}

// The slots (record, slot index) that carry a bond name.
inline std::vector<testkit::SlotRef> SlotsOfBond(const Molecule& m, std::string_view bond)
{
    std::vector<testkit::SlotRef> out;
    for (int r = 0; r < m.recordCount; ++r)
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (m.records[r].slots[s].element != kEmpty && SameName(m.records[r].slots[s].bondName, bond))
                out.push_back({r, s});
    return out;
}

// Every occupied slot that names a live record holds that record's position,
// and every occupied slot's direction is the unit vector to its neighbour.
inline ::testing::AssertionResult SlotsAgree(const Molecule& m)
{
    for (int r = 0; r < m.recordCount; ++r) {
        const AtomRecord& rec = m.records[r];
        if (rec.index == -1)
            continue;
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            const NeighbourSlot& slot = rec.slots[s];
            if (slot.element == kEmpty)
                continue;
            for (int j = 0; j < m.recordCount; ++j)
                if (m.records[j].index != -1 && SameName(m.records[j].name, slot.neighbourName) &&
                    !Near3(slot.neighbourPosition, m.records[j].position))
                    return ::testing::AssertionFailure()
                           << Str(rec.name) << " slot " << s + 1 << " holds a stale position of " << Str(slot.neighbourName);
            const Vec3 want = UnitOrZero(slot.neighbourPosition - rec.position);
            if (!Near3(slot.direction, want))
                return ::testing::AssertionFailure() << Str(rec.name) << " slot " << s + 1 << " direction is stale";
        }
    }
    return ::testing::AssertionSuccess();
}

// Runs the addition on molecule n as the reaction command does (every
// direction refreshed afterwards) and checks the molecule before and after:
// consistent, finite, and every slot agreeing with the records it names.
inline bool React(MoleculeTable& table, int n, std::string_view bond, int kind)
{
    EXPECT_TRUE(Consistent(table.molecules[n - 1], n)) << "before the reaction";
    const bool changed = AdditionReaction(table, bond, kind);
    RefreshBondDirections(table);
    const Molecule& m = table.molecules[n - 1];
    EXPECT_TRUE(Consistent(m, n));
    EXPECT_TRUE(testkit::AllFinite(m));
    EXPECT_TRUE(SlotsAgree(m));
    return changed;
}

// Every atom of a molecule (records and terminal slots) by name, with its
// position: records first, then terminal atoms from the slots.
struct NamedPoint {
    std::string name;
    Vec3 p;
};
inline std::vector<NamedPoint> AllAtoms(const Molecule& m)
{
    std::vector<NamedPoint> out;
    auto known = [&](std::string_view n) {
        for (const NamedPoint& a : out)
            if (a.name == n)
                return true;
        return false;
    };
    for (int r = 0; r < m.recordCount; ++r)
        if (m.records[r].index != -1)
            out.push_back({Str(m.records[r].name), m.records[r].position});
    for (int r = 0; r < m.recordCount; ++r)
        for (const NeighbourSlot& s : m.records[r].slots)
            if (s.element != kEmpty && !known(NameView(s.neighbourName)))
                out.push_back({Str(s.neighbourName), s.neighbourPosition});
    return out;
}

inline Vec3 PositionOf(const std::vector<NamedPoint>& atoms, std::string_view name)
{
    for (const NamedPoint& a : atoms)
        if (a.name == name)
            return a.p;
    ADD_FAILURE() << "no atom " << name;
    return {};
}

// Ethene, propene and ethyne come from a methane and a carbon group, as the
// user makes them.
// An atom or bond name of molecule n: "H" + digit + serial, "BD" + serial + digit.
inline std::string AtomName(char letter, int n, std::string_view serial)
{
    return std::string(1, letter) + char('0' + n) + std::string(serial);
}
inline std::string BondName(int n, std::string_view serial) { return "BD" + std::string(serial) + char('0' + n); }

inline int MethaneWith(MoleculeWorkbench& bench, GroupKind group, float x = 0, float y = 0)
{
    const int n = bench.PlaceMethane(x, y);
    EXPECT_TRUE(bench.Attach(n, group, AtomName('H', n, "AAB")));
    return n;
}
inline int Ethane(MoleculeWorkbench& bench, float x = 0, float y = 0) { return MethaneWith(bench, kGroupMethyl, x, y); }
inline int Ethene(MoleculeWorkbench& bench, float x = 0, float y = 0) { return MethaneWith(bench, kGroupVinyl, x, y); }
inline int Ethyne(MoleculeWorkbench& bench, float x = 0, float y = 0) { return MethaneWith(bench, kGroupEthynyl, x, y); }

} // namespace tesmora::reactkit
