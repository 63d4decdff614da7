#include "molecule/MoleculeTestKit.h"

#include <cstring>

namespace tesmora {
namespace {

using testkit::MoleculeWorkbench;

TEST(MoleculeNames, NextSerialCarriesAndStopsAfterZZZ)
{
    struct Case {
        const char* serial;
        const char* next; // nullptr: no successor
    };
    const Case cases[] = {
        {"AAA", "AAB"}, {"AAE", "AAF"}, {"AAZ", "ABA"}, {"AZZ", "BAA"}, {"AZY", "AZZ"},
        {"ZZY", "ZZZ"}, {"ZZZ", nullptr}, {"", "AAA"},   {"AB", nullptr}, {"aBC", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Serial> next = NextSerial(MakeSerial(c.serial));
        if (c.next) {
            ASSERT_TRUE(next.has_value()) << c.serial;
            EXPECT_EQ(next->view(), c.next) << c.serial;
        } else {
            EXPECT_FALSE(next.has_value()) << c.serial;
        }
    }
}

TEST(MoleculeNames, NewMoleculesGiveTheNextNames)
{
    struct Case {
        bool benzene;
        int moleculeNumber;
        const char* largest;
        const char* nextHydrogen;
        const char* nextBond;
    };
    const Case cases[] = {
        {false, 3, "AAE", "H3AAF", "BDAAF3"},
        {true, 1, "AAM", "H1AAN", "BDAAN1"},
        {false, 10, "AAE", "H:AAF", "BDAAF:"},
    };
    for (const Case& c : cases) {
        MoleculeWorkbench bench;
        int n = 0;
        while (n < c.moleculeNumber)
            n = c.benzene ? bench.PlaceBenzene(0, 0) : bench.PlaceMethane(0, 0);
        const Molecule& m = bench.molecule(n);
        EXPECT_EQ(LargestSerial(m.records, m.recordCount).view(), c.largest);
        Serial next[2];
        ASSERT_TRUE(TakeNewSerials(m.records, m.recordCount, 2, next));
        EXPECT_EQ(MakeAtomName('H', n, next[0]).view(), c.nextHydrogen);
        EXPECT_EQ(MakeBondName(next[0], n).view(), c.nextBond);
        // No name of the molecule is the next one.
        for (int r = 0; r < m.recordCount; ++r)
            for (const NeighbourSlot& slot : m.records[r].slots) {
                EXPECT_FALSE(SameName(slot.neighbourName, c.nextHydrogen));
                EXPECT_FALSE(SameName(slot.bondName, c.nextBond));
            }
    }
}

TEST(MoleculeNames, MoleculeTenWritesColon)
{
    MoleculeWorkbench bench;
    int n = 0;
    while (n < 10)
        n = bench.PlaceMethane(0, 0);
    EXPECT_EQ(bench.PlaceMethane(0, 0), 0); // an eleventh is refused by the caller
    const AtomRecord& rec = bench.record(10, 0);
    EXPECT_EQ(NameView(rec.name), "C:AAA");
    EXPECT_EQ(NameView(rec.slots[0].neighbourName), "H:AAB");
    EXPECT_EQ(NameView(rec.slots[0].bondName), "BDAAA:");
}

TEST(MoleculeNames, LargestSerialScansEmptiedAndDeletedSlots)
{
    // A slot emptied by zeroing only its first character keeps its serial in
    // the scan; one whose name bytes were cleared does not. Deleted records
    // count like any other.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    Molecule& m = bench.molecule(n);
    NeighbourSlot& slot = m.records[0].slots[3];
    std::memcpy(slot.neighbourName, "H1AAZ", 5);
    EXPECT_EQ(LargestSerial(m.records, 1).view(), "AAZ");

    slot.element = 0;
    slot.bondOrder = 0;
    slot.neighbourName[0] = 0;
    EXPECT_EQ(LargestSerial(m.records, 1).view(), "AAZ");

    ClearName(slot.neighbourName);
    EXPECT_EQ(LargestSerial(m.records, 1).view(), "AAD");

    m.records[0].index = -1;
    EXPECT_EQ(LargestSerial(m.records, 1).view(), "AAD");

    // Records beyond the count are not scanned; an empty molecule has none.
    EXPECT_EQ(LargestSerial(m.records, 0).view(), "");
    EXPECT_EQ(LargestSerial(m.records, -5).view(), "");
}

TEST(MoleculeNames, TakeNewSerialsFailsWhenTheSpaceRunsOut)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    Molecule& m = bench.molecule(n);
    std::memcpy(m.records[0].slots[3].neighbourName + 2, "ZZX", 3);
    Serial out[3];
    ASSERT_TRUE(TakeNewSerials(m.records, 1, 2, out));
    EXPECT_EQ(out[0].view(), "ZZY");
    EXPECT_EQ(out[1].view(), "ZZZ");
    EXPECT_FALSE(TakeNewSerials(m.records, 1, 3, out));
    EXPECT_FALSE(TakeNewSerials(m.records, 1, 0, out));
}

TEST(MoleculeNames, NameHelpersUseTenBytes)
{
    EXPECT_EQ(MakeAtomName('C', 2, MakeSerial("ABC"), true).view(), "C2ABC*");
    EXPECT_EQ(MakeBondName(MakeSerial("AAB"), 1, true).view(), "BDAAB1*");
    EXPECT_TRUE(MakeSerial(std::string_view{}).empty()); // no bytes to copy from a null view

    char a[kNameSize], b[kNameSize];
    std::memset(a, 'q', sizeof a);
    std::memset(b, 'z', sizeof b);
    SetName(a, "X1AAB--Cl");
    EXPECT_EQ(NameView(a), "X1AAB--Cl");
    EXPECT_EQ(a[10], 'q'); // bytes 10 and 11 are not written
    EXPECT_EQ(a[11], 'q');
    // A field copy takes the ten bytes as they are, serial behind a zero
    // first character included; a name set from text is zero-padded.
    char emptied[kNameSize] = {0, '1', 'A', 'A', 'Z'};
    CopyName(a, emptied);
    EXPECT_EQ(SerialOfName(a).view(), "AAZ");
    EXPECT_EQ(a[10], 'q');
    SetName(a, "H1");
    EXPECT_EQ(std::memcmp(a, "H1\0\0\0\0\0\0\0\0qq", 12), 0);

    // Names compare as strings within the first ten bytes.
    std::memcpy(b, "H1AAB\0\0\0\0\0", 10);
    char c[kNameSize] = "H1AAB";
    EXPECT_TRUE(SameName(b, c));
    std::memset(a, 'x', sizeof a); // no terminator in the ten bytes
    std::memset(c, 'x', sizeof c);
    c[10] = 'y';
    EXPECT_TRUE(SameName(a, c));
    EXPECT_EQ(NameView(a).size(), 10u);
    EXPECT_EQ(SerialOfName(a).view(), "xxx");
}

} // namespace
} // namespace tesmora
