// Molecules the builder's tools cannot make (ketene, allenes, cumulenes,
// carbon dioxide, carbons with unusual slot layouts), written out as tables of
// records and slots. Names follow the model's scheme: every record and every
// terminal atom takes the next serial, a terminal atom's bond takes its atom's
// serial and a bond between two records the serial of the record it is added
// towards, so the molecules keep the model's invariants.
#pragma once

#include "molecule/Geometry.h"
#include "molecule/Names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tesmora::literal {

class LiteralMolecule {
public:
    // Starts molecule `number` (1..10) of `table` afresh and makes it the last
    // molecule in use. Serials start after `before` (the empty serial: AAA).
    LiteralMolecule(MoleculeTable& table, int number, std::string_view before = "")
        : molecule_(table.molecules[number - 1]), number_(number), next_(MakeSerial(before))
    {
        molecule_ = Molecule{};
        if (table.moleculeCount < number)
            table.moleculeCount = number;
    }

    // A record of element `letter` ('C', 'O', 'N', 'S') at `p`; answers its
    // index.
    int Record(char letter, Vec3 p)
    {
        const int r = molecule_.recordCount++;
        AtomRecord& rec = molecule_.records[r];
        rec.index = r;
        rec.slotCount = kSlotsPerRecord;
        const NameText name = MakeAtomName(letter, number_, Take());
        CopyName(rec.name, name);
        rec.position = p;
        return r;
    }

    // A bond of `order` between slot `s1` (1..4) of record r1 and slot `s2`
    // of record r2, named after r2.
    void Bond(int r1, int s1, int r2, int s2, int order)
    {
        AtomRecord& a = molecule_.records[r1];
        AtomRecord& b = molecule_.records[r2];
        const NameText bond = MakeBondName(SerialOfName(b.name), number_);
        const Vec3 d = UnitOrZero(b.position - a.position);
        FillSlot(a.slots[s1 - 1], RecordElementCode(b), NameView(b.name), b.position, order, bond.view(), d);
        FillSlot(b.slots[s2 - 1], RecordElementCode(a), NameView(a.name), a.position, order, bond.view(), -d);
    }

    // A terminal atom (held only as the slot) in slot `s` of record r, at
    // `length` along `direction` (made unit): hydrogen, oxygen or a halogen.
    void Terminal(int r, int s, int element, Vec3 direction, float length, int order = kSingle)
    {
        AtomRecord& rec = molecule_.records[r];
        const Serial serial = Take();
        NameText name = MakeAtomName(ElementLetter(element), number_, serial);
        if (element == kChlorine || element == kBromine) {
            name.text[5] = '-';
            name.text[6] = '-';
            name.text[7] = element == kChlorine ? 'C' : 'B';
            name.text[8] = element == kChlorine ? 'l' : 'r';
        }
        const Vec3 d = UnitOrZero(direction);
        FillSlot(rec.slots[s - 1], element, name.view(), rec.position + length * d, order,
                 MakeBondName(serial, number_).view(), d);
    }

    // A methyl-like carbon record bonded by a single bond from slot `s` of
    // record r at `length` along `direction`, with three hydrogens at 10.7 in
    // its slots 2 to 4; answers its index.
    int Methyl(int r, int s, Vec3 direction, float length = 15.3f)
    {
        const Vec3 d = UnitOrZero(direction);
        const int c = Record('C', molecule_.records[r].position + length * d);
        Bond(r, s, c, 1, kSingle);
        const Vec3 side = UnitOrZero(PlaneAxis(Vec3{0.3f, 0.7f, 0.2f}, d));
        for (int k = 0; k < 3; ++k) {
            const Vec3 around = RotateAboutAxis(Vec3{}, d, side, 2.0943952f * float(k));
            Terminal(c, 2 + k, kHydrogen, 0.34f * d + 0.94f * around, 10.7f);
        }
        return c;
    }

    Molecule& molecule() { return molecule_; }

private:
    Serial Take()
    {
        const std::optional<Serial> s = NextSerial(next_);
        EXPECT_TRUE(s.has_value());
        next_ = s.value_or(next_);
        return next_;
    }

    Molecule& molecule_;
    int number_;
    Serial next_;
};

constexpr float kCos60 = 0.5f;
constexpr float kSin60 = 0.8660254f;

// H2C=C=O: the CH2 carbon at (-13.4, 0, 0) with hydrogens in slots 2 and 3 in
// the x-y plane, the ketene carbon at the origin with its oxygen 11.7 along +x
// in slot 2. The CH2 carbon is record 0 (atom A) unless `keteneFirst` puts the
// ketene carbon there. Serials start after `before`; with the default ones the
// C=C bond is BDAAB (named after the record made second) and the C=O bond BDAAE.
inline void Ketene(MoleculeTable& table, int n, bool keteneFirst = false, std::string_view before = "")
{
    LiteralMolecule lit(table, n, before);
    int ch2 = 0, c = 0;
    if (keteneFirst) {
        c = lit.Record('C', {0, 0, 0});
        ch2 = lit.Record('C', {-13.4f, 0, 0});
        lit.Bond(c, 1, ch2, 1, kDouble);
    } else {
        ch2 = lit.Record('C', {-13.4f, 0, 0});
        c = lit.Record('C', {0, 0, 0});
        lit.Bond(ch2, 1, c, 1, kDouble);
    }
    lit.Terminal(ch2, 2, kHydrogen, {-kCos60, kSin60, 0}, 10.7f);
    lit.Terminal(ch2, 3, kHydrogen, {-kCos60, -kSin60, 0}, 10.7f);
    lit.Terminal(c, 2, kOxygen, {1, 0, 0}, 11.7f, kDouble);
}

} // namespace tesmora::literal
