// The largest model the tables hold: ten molecules of 100 atom records
// (zig-zag carbon chains with hydrogens, every fifth C-C bond double) and
// four library structures of 2000 atoms and 2000 bonds. The speed goals are
// measured on it, and the tests that compare frames draw it.
#pragma once

#include "molecule/Geometry.h"
#include "molecule/LibraryStore.h"
#include "molecule/MoleculeTypes.h"
#include "molecule/Names.h"

#include <cstdio>
#include <memory>
#include <string>

namespace tesmora::largest {

inline Vec3 Unit(Vec3 v)
{
    const float l = Length(v);
    return l > 0 ? v * (1 / l) : Vec3{0, 0, 1};
}

// A slot of the record at `from` bonded to the atom at `at`, pointing at it.
inline void FillBond(NeighbourSlot& slot, int element, const char* name, Vec3 from, Vec3 at, int order, const char* bond)
{
    FillSlot(slot, element, name, at, order, bond, Unit(at - from));
}

// A zig-zag chain of 100 carbons with hydrogens on the free slots; every
// fifth C-C bond is double so that the multiple-bond paths are timed too.
inline void FillChain(Molecule& m, int number)
{
    const char digit = MoleculeDigit(number);
    auto carbon = [&](int i) {
        return Vec3{float(i) * 12.5f, (i % 2) * 8.0f, float(number) * 40.0f};
    };
    auto atomName = [&](char letter, int serial, char* out) {
        std::snprintf(out, 12, "%c%c%c%c%c", letter, digit, 'A' + serial / 676, 'A' + serial / 26 % 26, 'A' + serial % 26);
    };
    auto bondName = [&](int serial, char* out) {
        std::snprintf(out, 12, "BD%c%c%c%c", 'A' + serial / 676, 'A' + serial / 26 % 26, 'A' + serial % 26, digit);
    };
    m.recordCount = kMaxRecords;
    int serial = kMaxRecords;
    for (int i = 0; i < kMaxRecords; ++i) {
        AtomRecord& r = m.records[i];
        r = AtomRecord{};
        r.index = i;
        r.slotCount = kSlotsPerRecord;
        atomName('C', i, r.name);
        r.position = carbon(i);
        char name[12], bond[12];
        int slot = 0;
        if (i > 0) {
            atomName('C', i - 1, name);
            bondName(i - 1, bond);
            FillBond(r.slots[slot++], kCarbon, name, r.position, carbon(i - 1), (i - 1) % 5 == 0 ? kDouble : kSingle, bond);
        }
        if (i + 1 < kMaxRecords) {
            atomName('C', i + 1, name);
            bondName(i, bond);
            FillBond(r.slots[slot++], kCarbon, name, r.position, carbon(i + 1), i % 5 == 0 ? kDouble : kSingle, bond);
        }
        const int bondsUsed = ((i > 0 && (i - 1) % 5 == 0) ? 1 : 0) + (i % 5 == 0 ? 1 : 0);
        for (int h = 0; slot < kSlotsPerRecord - bondsUsed; ++h) {
            const Vec3 at{r.position.x, r.position.y + (i % 2 ? 10.7f : -10.7f), r.position.z + (h ? 5.0f : -5.0f)};
            atomName('H', serial, name);
            bondName(serial, bond);
            ++serial;
            FillBond(r.slots[slot++], kHydrogen, name, r.position, at, kSingle, bond);
        }
    }
}

inline void FillStructure(ShowStruct& s, int q)
{
    static const std::string kStructureName = "structure", kAtomName = "C", kBondName = "B";
    s.name = kStructureName;
    s.atomCount = kMaxLibraryItems;
    s.bondCount = kMaxLibraryItems;
    for (int a = 0; a < kMaxLibraryItems; ++a) {
        LibraryAtom& atom = s.atoms[a];
        atom.name = kAtomName;
        atom.spaceFillingRadius = 14.1f;
        atom.ballRadius = 3.5f;
        atom.x = float(a % 20) * 15.0f + q * 400.0f;
        atom.y = float(a / 20 % 10) * 15.0f;
        atom.z = float(a / 200) * 15.0f;
        atom.r = atom.g = atom.b = 0.5f;
        LibraryBond& bond = s.bonds[a];
        bond.name = kBondName;
        bond.x1 = atom.x;
        bond.y1 = atom.y;
        bond.z1 = atom.z;
        bond.x2 = atom.x + 15.0f;
        bond.y2 = atom.y;
        bond.z2 = atom.z;
        bond.r = bond.g = bond.b = 0.7f;
        bond.radius = 0.22f;
    }
}

struct LargestModel {
    std::unique_ptr<MoleculeTable> table = std::make_unique<MoleculeTable>();
    std::unique_ptr<LibraryStore> library = std::make_unique<LibraryStore>();
    LargestModel()
    {
        table->moleculeCount = kMaxMolecules;
        for (int n = 1; n <= kMaxMolecules; ++n)
            FillChain(table->molecules[n - 1], n);
        library->count = kMaxLibraryStructures;
        for (int q = 0; q < kMaxLibraryStructures; ++q)
            FillStructure(library->structures[q], q);
    }
};

} // namespace tesmora::largest
