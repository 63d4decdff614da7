/*
 * Checks what NewMethane and NewBenzene write into a molecule's records: names, bond orders,
 * positions and unit directions, held against tables of literal values. The workbench places each
 * molecule in a fresh table, so it gets number 1 and its names carry that digit. Expected
 * positions are offsets from the placement point, which lies off the origin in both placements. A
 * separate test calls the builders directly with arguments they must refuse and compares the
 * memory before and after.
 */
#include "molecule/MoleculeTestKit.h"

#include <cstring>

namespace tesmora {
namespace {

using testkit::MoleculeWorkbench;
using testkit::Near3;

TEST(MoleculeNewMethane, FillsRecordZeroWithATetrahedron)
{
    MoleculeWorkbench bench;
    // Three different coordinates, one of them negative, make a swapped axis or a lost sign show
    // up.
    const int n = bench.PlaceMethane(3, -4, 2);
    const AtomRecord& rec = bench.record(n, 0);
    EXPECT_EQ(rec.index, 0);
    EXPECT_EQ(rec.slotCount, 4);
    EXPECT_EQ(NameView(rec.name), "C1AAA");
    EXPECT_TRUE(Near3(rec.position, {3, -4, 2}, 1e-6f));
    EXPECT_EQ(rec.marks[0], 0);

    // Atoms and bonds count their serials separately: the carbon takes AAA, so each hydrogen is
    // one serial ahead of its bond. Every offset is 10.7 long; for the second, 25.43 + 12.76 +
    // 76.30 = 114.49, the square of 10.7.
    struct Expected {
        const char* name;
        const char* bond;
        Vec3 offset;
    };
    const Expected expected[4] = {
        {"H1AAB", "BDAAA1", {0, 10.7f, 0}},
        {"H1AAC", "BDAAB1", {5.04313f, -3.57173f, 8.73496f}},
        {"H1AAD", "BDAAC1", {-10.08626f, -3.57173f, 0}},
        {"H1AAE", "BDAAD1", {5.04313f, -3.57173f, -8.73496f}},
    };
    for (int s = 0; s < 4; ++s) {
        const NeighbourSlot& slot = rec.slots[s];
        EXPECT_EQ(slot.element, kHydrogen);
        EXPECT_EQ(slot.bondOrder, kSingle);
        EXPECT_EQ(NameView(slot.neighbourName), expected[s].name);
        EXPECT_EQ(NameView(slot.bondName), expected[s].bond);
        EXPECT_TRUE(Near3(slot.neighbourPosition - rec.position, expected[s].offset));
        EXPECT_TRUE(Near3(slot.direction, (1 / 10.7f) * expected[s].offset));
        EXPECT_EQ(slot.marks[0], 0);
        EXPECT_EQ(slot.marks[1], 0);
        // Pairs with the first slot give -3.57173 / 10.7 = -0.3338, the other pairs about -0.3329,
        // so the tolerance of 1e-3 is needed to cover both.
        for (int t = s + 1; t < 4; ++t)
            EXPECT_NEAR(Dot(slot.direction, rec.slots[t].direction), -0.3338f, 1e-3) << s << "," << t;
    }
}

TEST(MoleculeNewMethane, OtherRecordIndexWritesNothing)
{
    auto molecule = std::make_unique<Molecule>();
    // With a nonzero fill even a stray zero written by a refused call changes the bytes.
    std::memset(static_cast<void*>(molecule.get()), 0xAB, sizeof(Molecule));
    const auto before = std::make_unique<Molecule>(*molecule);
    // Each call has one bad argument: record index 1 instead of 0, molecule number 11 above the
    // ten, molecule number 0 below the first.
    EXPECT_FALSE(NewMethane(0, 0, 0, molecule->records, 1, 1));
    EXPECT_FALSE(NewMethane(0, 0, 0, molecule->records, 0, 11));
    EXPECT_FALSE(NewBenzene(0, 0, 0, molecule->records));
    EXPECT_TRUE(testkit::SameBytes(*molecule, *before));
}

TEST(MoleculeNewBenzene, RingNamesOrdersAndGeometry)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceBenzene(10, 20);
    struct Expected {
        const char* name;
        Vec3 offset;
        const char* hydrogen;
        Vec3 hydrogenOffset;
        const char* hydrogenBond;
        const char* nextBond;
        int nextOrder;
    };
    // Carbons lie 14 from the centre and hydrogens at 14 + 10.7 = 24.7. The hydrogen serials go
    // from AAK to AAM, without AAL. Bond serials do not follow the ring: BDAAB1* is the bond that
    // closes it.
    const Expected expected[6] = {
        {"C1AAA*", {0, -14, 0}, "H1AAG", {0, -24.7f, 0}, "BDAAC1", "BDAAA1*", 1},
        {"C1AAB*", {-12.124f, -7, 0}, "H1AAH", {-21.39f, -12.35f, 0}, "BDAAE1", "BDAAD1*", 2},
        {"C1AAC*", {-12.124f, 7, 0}, "H1AAI", {-21.39f, 12.35f, 0}, "BDAAG1", "BDAAF1*", 1},
        {"C1AAD*", {0, 14, 0}, "H1AAJ", {0, 24.7f, 0}, "BDAAI1", "BDAAH1*", 2},
        {"C1AAE*", {12.124f, 7, 0}, "H1AAK", {21.39f, 12.35f, 0}, "BDAAK1", "BDAAJ1*", 1},
        {"C1AAF*", {12.124f, -7, 0}, "H1AAM", {21.39f, -12.35f, 0}, "BDAAM1", "BDAAB1*", 2},
    };
    const Vec3 centre{10, 20, 0};
    for (int k = 0; k < 6; ++k) {
        const AtomRecord& rec = bench.record(n, k);
        const Expected& e = expected[k];
        const Expected& next = expected[(k + 1) % 6];
        // Adding 5 instead of subtracting 1 keeps the index from going negative: k = 0 gives 5.
        const Expected& previous = expected[(k + 5) % 6];
        EXPECT_EQ(rec.index, k);
        EXPECT_EQ(rec.slotCount, 4);
        EXPECT_EQ(NameView(rec.name), e.name);
        EXPECT_TRUE(Near3(rec.position, centre + e.offset));

        const NeighbourSlot& s1 = rec.slots[0];
        EXPECT_EQ(s1.element, kCarbon);
        EXPECT_EQ(NameView(s1.neighbourName), next.name);
        EXPECT_EQ(NameView(s1.bondName), e.nextBond);
        EXPECT_EQ(s1.bondOrder, e.nextOrder);
        EXPECT_TRUE(Near3(s1.direction, UnitOrZero(next.offset - e.offset)));

        const NeighbourSlot& s2 = rec.slots[1];
        EXPECT_EQ(s2.element, kHydrogen);
        EXPECT_EQ(NameView(s2.neighbourName), e.hydrogen);
        EXPECT_EQ(NameView(s2.bondName), e.hydrogenBond);
        EXPECT_TRUE(Near3(s2.neighbourPosition, centre + e.hydrogenOffset));

        // A ring bond is stored at both ends, so its name and order here must equal those in the
        // previous record's first slot.
        const NeighbourSlot& s3 = rec.slots[2];
        EXPECT_EQ(NameView(s3.neighbourName), previous.name);
        EXPECT_EQ(NameView(s3.bondName), previous.nextBond);
        EXPECT_EQ(s3.bondOrder, previous.nextOrder);

        // The fourth slot is empty although slotCount is 4, so the count does not tell how many
        // bonds an atom has.
        const NeighbourSlot& s4 = rec.slots[3];
        EXPECT_EQ(s4.element, kEmpty);
        EXPECT_EQ(s4.bondOrder, kNoBond);
        EXPECT_EQ(s4.neighbourName[0], 0);
        EXPECT_EQ(s4.bondName[0], 0);
    }
    // The ring-closing bond: double, one name in both slots.
    EXPECT_EQ(bench.record(n, 5).slots[0].bondOrder, 2);
    EXPECT_EQ(bench.record(n, 0).slots[2].bondOrder, 2);
    EXPECT_EQ(NameView(bench.record(n, 0).slots[2].bondName), "BDAAB1*");
    // The stored component 0.866 is the float nearest 0.866.
    EXPECT_EQ(bench.record(n, 0).slots[0].direction.x, -0.866f);
}

} // namespace
} // namespace tesmora
