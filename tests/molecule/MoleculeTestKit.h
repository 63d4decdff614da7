// Builds molecules the way a user of the builder does: new molecules go into
// a MoleculeTable as the main window places them, groups are attached through
// the dispatcher on a marked slot, and every step is followed by the
// consistency check of the molecule. Shared by the engine's tests.
#pragma once

#include "molecule/Attach.h"
#include "molecule/Geometry.h"
#include "molecule/Invariants.h"
#include "molecule/Names.h"
#include "molecule/NewMolecule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tesmora::testkit {

// A name field as text, up to its first NUL (10 characters at most).
inline std::string Str(const char* field) { return std::string(NameView(field)); }

// gtest assertion: the two points agree in every coordinate within `tol`.
inline ::testing::AssertionResult Near3(Vec3 a, Vec3 b, float tol = 1e-3f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The angle between two directions in degrees.
inline double AngleDeg(Vec3 u, Vec3 v)
{
    const double c = double(Dot(u, v)) / (double(Length(u)) * double(Length(v)));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

// The angle p-centre-q in degrees.
inline double AngleDeg(Vec3 p, Vec3 centre, Vec3 q) { return AngleDeg(p - centre, q - centre); }

// gtest assertion: the molecule keeps the invariants of the model.
inline ::testing::AssertionResult Consistent(const Molecule& molecule, int moleculeNumber)
{
    std::string why;
    if (CheckMoleculeInvariants(molecule, moleculeNumber, &why))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "molecule " << moleculeNumber << ": " << why;
}

// True when every float of the molecule's counted records is finite.
inline bool AllFinite(const Molecule& molecule)
{
    auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (int r = 0; r < molecule.recordCount && r < kMaxRecords; ++r) {
        const AtomRecord& rec = molecule.records[r];
        if (!finite(rec.position))
            return false;
        for (const NeighbourSlot& slot : rec.slots)
            if (!finite(slot.neighbourPosition) || !finite(slot.direction))
                return false;
    }
    return true;
}

// A slot of a molecule: record index and slot index 0..3.
struct SlotRef {
    int record = -1;
    int slot = -1;
};

class MoleculeWorkbench {
public:
    MoleculeWorkbench() : table_(std::make_unique<MoleculeTable>()) {}

    MoleculeTable& table() { return *table_; }
    // Molecule by number, 1..10.
    Molecule& molecule(int number) { return table_->molecules[number - 1]; }
    AtomRecord& record(int number, int index) { return molecule(number).records[index]; }

    // Places a new methane as the methane tool does; answers its molecule
    // number, or 0 when ten molecules exist.
    int PlaceMethane(float x, float y, float z = 0)
    {
        const int n = NewMoleculeNumber();
        if (n == 0)
            return 0;
        molecule(n).recordCount = 1;
        EXPECT_TRUE(NewMethane(x, y, z, molecule(n).records, 0, n));
        EXPECT_TRUE(Consistent(molecule(n), n));
        return n;
    }

    // Places a new benzene ring as the benzene tool does.
    int PlaceBenzene(float x, float y)
    {
        const int n = NewMoleculeNumber();
        if (n == 0)
            return 0;
        molecule(n).recordCount = 6;
        EXPECT_TRUE(NewBenzene(x, y, n, molecule(n).records));
        EXPECT_TRUE(Consistent(molecule(n), n));
        return n;
    }

    // Picks the slot (record, slot index 0..3) as the picking code does, runs
    // the attach dispatcher for the group, clears every target mark as the
    // main window does afterwards and checks the molecule.
    bool Attach(int number, GroupKind group, SlotRef at)
    {
        Molecule& m = molecule(number);
        m.records[at.record].slots[at.slot].marks[0] = 1;
        const bool ok = AttachGroup(m, number, group, at.record);
        ClearTargetMarks(*table_);
        EXPECT_TRUE(Consistent(m, number)) << "after attaching group " << int(group);
        EXPECT_TRUE(AllFinite(m)) << "after attaching group " << int(group);
        return ok;
    }

    // Attaches in place of the terminal atom (or bond end) of that name.
    bool Attach(int number, GroupKind group, std::string_view neighbourName)
    {
        const std::optional<SlotRef> at = FindNeighbour(number, neighbourName);
        EXPECT_TRUE(at.has_value()) << "no slot names " << neighbourName;
        return at && Attach(number, group, *at);
    }

    // The first slot (records in order, slots 1 to 4) whose neighbour name is
    // `name`.
    std::optional<SlotRef> FindNeighbour(int number, std::string_view name)
    {
        Molecule& m = molecule(number);
        for (int r = 0; r < m.recordCount; ++r)
            for (int s = 0; s < kSlotsPerRecord; ++s)
                if (m.records[r].slots[s].element != kEmpty && SameName(m.records[r].slots[s].neighbourName, name))
                    return SlotRef{r, s};
        return std::nullopt;
    }

    NeighbourSlot& Slot(int number, SlotRef at) { return molecule(number).records[at.record].slots[at.slot]; }

    // The live record of that name, or -1.
    int FindRecord(int number, std::string_view name)
    {
        Molecule& m = molecule(number);
        for (int r = 0; r < m.recordCount; ++r)
            if (m.records[r].index != -1 && SameName(m.records[r].name, name))
                return r;
        return -1;
    }

private:
    int NewMoleculeNumber()
    {
        if (table_->moleculeCount >= kMaxMolecules)
            return 0;
        return ++table_->moleculeCount;
    }

    std::unique_ptr<MoleculeTable> table_;
};

// Byte-wise equality of two objects of the model.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace tesmora::testkit
