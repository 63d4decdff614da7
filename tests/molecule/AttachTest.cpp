/*
 * Checks how attaching a group replaces a marked hydrogen or halogen, with the hydroxyl group and
 * the halogens in detail and the rest through the shared dispatcher. A test marks a slot
 * (marks[0]) or lets the workbench choose it; AttachGroup looks up the group's table entry and
 * runs its operation on the site record, and a success leaves no mark behind. The hydroxyl group
 * adds a record and uses up a serial, while a halogen rewrites only the slot, so the two behave
 * differently at the limits. Refusals are tested by comparing bytes before and after the call.
 */
#include "molecule/MoleculeTestKit.h"

#include <cmath>
#include <cstring>

namespace tesmora {
namespace {

using testkit::AngleDeg;
using testkit::Consistent;
using testkit::MoleculeWorkbench;
using testkit::Near3;
using testkit::SameBytes;
using testkit::SlotRef;

constexpr double kDegree = 3.14159265358979 / 180;

// Looks only at counted records, because bytes past recordCount may be stale.
bool AnyTargetMark(const Molecule& m)
{
    for (int r = 0; r < m.recordCount; ++r)
        for (const NeighbourSlot& slot : m.records[r].slots)
            if (slot.marks[0])
                return true;
    return false;
}

TEST(MoleculeAttach, ReferenceDirection)
{
    // Slot directions told apart by axis: slot 1 +x, slot 2 +y, slot 3 +z,
    // slot 4 -x.
    const Vec3 dirs[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    // The four directions are distinct, so the returned vector tells which slot was picked.
    struct Case {
        const char* what;
        int heavy[4];  // element of slots 1..4
        int orders[4]; // bond order of slots 1..4
        int target;    // slot index 0..3
        Vec3 expected;
    };
    // Three rules show in the rows. A triple bond in a slot other than the target gives (0, 0, 1),
    // even when a heavy neighbour is present. Otherwise a heavy neighbour wins, and with several
    // the last one searched: slot 4 for targets 1 and 2, but slot 1 rather than 3 for target 4.
    // With hydrogens alone it is slot 2, or slot 1 when slot 2 is the target. Elements are atomic
    // numbers, with 0 for an empty slot.
    const Case cases[] = {
        {"all hydrogen, target 1: slot 2", {1, 1, 1, 1}, {1, 1, 1, 1}, 0, dirs[1]},
        {"all hydrogen, target 2: slot 1", {1, 1, 1, 1}, {1, 1, 1, 1}, 1, dirs[0]},
        {"all hydrogen, target 3: slot 2", {1, 1, 1, 1}, {1, 1, 1, 1}, 2, dirs[1]},
        {"all hydrogen, target 4: slot 2", {1, 1, 1, 1}, {1, 1, 1, 1}, 3, dirs[1]},
        {"heavy 3 and 4, target 1: last is 4", {1, 1, 6, 8}, {1, 1, 1, 1}, 0, dirs[3]},
        {"heavy 3 and 4, target 2: last is 4", {1, 1, 6, 8}, {1, 1, 1, 1}, 1, dirs[3]},
        {"heavy 1 and 3, target 4: last is 1", {6, 1, 6, 1}, {1, 1, 1, 1}, 3, dirs[0]},
        {"heavy 1, target 3", {6, 1, 1, 1}, {1, 1, 1, 1}, 2, dirs[0]},
        {"empty slot is not heavy", {1, 1, 0, 1}, {1, 1, 0, 1}, 3, dirs[1]},
        {"triple bond in another slot", {6, 1, 1, 1}, {3, 1, 1, 1}, 1, {0, 0, 1}},
        {"triple bond of the target itself", {6, 1, 1, 1}, {3, 1, 1, 1}, 0, dirs[1]},
    };
    for (const Case& c : cases) {
        AtomRecord site{};
        for (int s = 0; s < 4; ++s) {
            site.slots[s].element = c.heavy[s];
            site.slots[s].bondOrder = c.orders[s];
            site.slots[s].direction = dirs[s];
        }
        EXPECT_TRUE(Near3(ReferenceDirection(site, c.target), c.expected, 1e-6f)) << c.what;
    }
}

// ---- Hydroxyl ----------------------------------------------------------------

TEST(MoleculeAttachHydroxyl, OnAMethaneHydrogen)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, SlotRef{0, 3})); // H1AAE
    const Molecule& m = bench.molecule(n);
    EXPECT_EQ(m.recordCount, 2);

    // This is the direction of the methane's fourth hydrogen. The carbon is at the origin, so the
    // oxygen lands at 14.21 times this vector.
    const Vec3 d4{0.471321f, -0.333807f, -0.816351f};
    const NeighbourSlot& target = m.records[0].slots[3];
    EXPECT_EQ(target.element, kOxygen);
    // The oxygen takes over the serial AAE of the hydrogen it replaces, and the bond keeps its
    // name. Only the new hydrogen and its bond need a fresh serial, AAF.
    EXPECT_EQ(NameView(target.neighbourName), "O1AAE");
    EXPECT_EQ(NameView(target.bondName), "BDAAD1");
    EXPECT_EQ(target.bondOrder, 1);
    EXPECT_TRUE(Near3(target.neighbourPosition, 14.21f * d4));
    EXPECT_TRUE(Near3(target.direction, d4, 1e-5f));

    const AtomRecord& o = m.records[1];
    EXPECT_EQ(o.index, 1);
    EXPECT_EQ(o.slotCount, 4);
    EXPECT_EQ(NameView(o.name), "O1AAE");
    EXPECT_TRUE(Near3(o.position, 14.21f * d4));
    EXPECT_EQ(o.slots[0].element, kCarbon);
    EXPECT_EQ(NameView(o.slots[0].neighbourName), "C1AAA");
    EXPECT_EQ(NameView(o.slots[0].bondName), "BDAAD1");
    EXPECT_EQ(o.slots[0].bondOrder, 1);
    EXPECT_TRUE(Near3(o.slots[0].direction, -d4, 1e-5f));
    EXPECT_EQ(o.slots[1].element, kHydrogen);
    EXPECT_EQ(NameView(o.slots[1].neighbourName), "H1AAF");
    EXPECT_EQ(NameView(o.slots[1].bondName), "BDAAF1");
    for (int s : {2, 3}) {
        EXPECT_EQ(o.slots[s].element, kEmpty);
        EXPECT_EQ(o.slots[s].bondOrder, kNoBond);
        EXPECT_EQ(NameView(o.slots[s].neighbourName), "");
        EXPECT_EQ(NameView(o.slots[s].bondName), "");
    }

    // The hydrogen: 9.42 from the oxygen, C-O-H 107 degrees, in the plane of
    // the C-O bond and H1AAC (the reference), on the side away from H1AAC.
    const Vec3 u = -d4;
    const Vec3 r{0.471321f, -0.333807f, 0.816351f};
    // Taking away the part of r along u leaves what is perpendicular to the bond, and the minus
    // sign turns it away from H1AAC. Both u and w are unit vectors at right angles, so the sum
    // below has length 1.
    const Vec3 w = UnitOrZero(-(r - Dot(r, u) * u));
    // The angle is measured from u, which points back to the carbon. The cosine of 107 degrees is
    // about -0.292, so the hydrogen leans slightly away from the carbon.
    const Vec3 h = float(std::cos(107 * kDegree)) * u + float(std::sin(107 * kDegree)) * w;
    EXPECT_TRUE(Near3(o.slots[1].direction, h));
    EXPECT_TRUE(Near3(o.slots[1].neighbourPosition, o.position + 9.42f * h));
    EXPECT_NEAR(Length(o.slots[1].neighbourPosition - o.position), 9.42, 1e-3);
    EXPECT_NEAR(AngleDeg(m.records[0].position - o.position, o.slots[1].neighbourPosition - o.position), 107, 1e-3);

    // Scene flags of the new record: its sphere and the stick from its far
    // ends are to be built; the shared bond is drawn from the site's end.
    EXPECT_EQ(o.marks[0], 0);
    EXPECT_EQ(o.slots[0].marks[1], 1);
    EXPECT_EQ(o.slots[1].marks[1], 0);
    EXPECT_FALSE(AnyTargetMark(m));
}

TEST(MoleculeAttachHydroxyl, ReplacedHalogenKeepsItsSuffix)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupCl, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "X1AAB--Cl"));
    const Molecule& m = bench.molecule(n);
    // The halogen's symbol stays in the name although the atom is now an oxygen, so the element
    // has to be read from the element field and not from the name.
    EXPECT_EQ(NameView(m.records[0].slots[0].neighbourName), "O1AAB--Cl");
    EXPECT_EQ(NameView(m.records[1].name), "O1AAB--Cl");
    EXPECT_EQ(m.records[0].slots[0].element, kOxygen);
    EXPECT_NEAR(Length(m.records[1].position), 14.21, 1e-3);
    // The chlorine took no serial of its own, so the next free one is still AAF.
    EXPECT_EQ(NameView(m.records[1].slots[1].neighbourName), "H1AAF");
}

TEST(MoleculeAttachHydroxyl, BondLengthAndBackLinkBySiteElement)
{
    struct Case {
        char letter;
        bool attaches;
        float length;
        int backLink;
    };
    const Case cases[] = {
        {'C', true, 14.21f, kCarbon}, {'N', true, 13.16f, kNitrogen}, {'S', true, 16.93f, kSulfur},
        {'O', true, 14.74f, kOxygen}, {'Q', false, 0, 0},
    };
    for (const Case& c : cases) {
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(5, 5);
        bench.record(n, 0).name[0] = c.letter; // a lone record may take any letter
        // The copy is taken before the mark is set, so the mark has to be cleared again before the
        // comparison on a refusal.
        const Molecule before = bench.molecule(n);
        bench.record(n, 0).slots[1].marks[0] = 1;
        const bool ok = AttachGroup(bench.molecule(n), n, kGroupHydroxyl, 0);
        EXPECT_EQ(ok, c.attaches) << c.letter;
        if (!ok) {
            bench.record(n, 0).slots[1].marks[0] = 0;
            // Only the site record is compared, since a refused attempt may leave bytes in the
            // record at recordCount.
            EXPECT_TRUE(SameBytes(bench.record(n, 0), before.records[0])) << c.letter;
            EXPECT_EQ(bench.molecule(n).recordCount, 1);
            continue;
        }
        const AtomRecord& o = bench.record(n, 1);
        EXPECT_NEAR(Length(o.position - Vec3{5, 5, 0}), c.length, 1e-4) << c.letter;
        EXPECT_EQ(o.slots[0].element, c.backLink) << c.letter;
        EXPECT_TRUE(Consistent(bench.molecule(n), n));
    }
}

// Ethyne along a chosen axis: C1AAA at the origin, C1AAB at 12.1 along the
// axis, each with one hydrogen on the far side; built by hand because the
// ethynyl group is another operation.
void MakeEthyne(Molecule& m, Vec3 axis)
{
    // Resetting the whole molecule first leaves slots 3 and 4 of both carbons empty.
    m = Molecule{};
    m.recordCount = 2;
    const Vec3 b = 12.1f * axis;
    for (int r = 0; r < 2; ++r) {
        AtomRecord& rec = m.records[r];
        rec.index = r;
        rec.slotCount = 4;
        // The outward direction is away from the other carbon: the hydrogen lies along it and the
        // triple bond against it.
        const Vec3 out = r == 0 ? -axis : axis;
        rec.position = r == 0 ? Vec3{} : b;
        SetName(rec.name, r == 0 ? "C1AAA" : "C1AAB");
        FillSlot(rec.slots[0], kCarbon, r == 0 ? "C1AAB" : "C1AAA", r == 0 ? b : Vec3{}, kTriple, "BDAAA1", -out);
        FillSlot(rec.slots[1], kHydrogen, r == 0 ? "H1AAC" : "H1AAD", rec.position + 10.7f * out, kSingle,
                 r == 0 ? "BDAAB1" : "BDAAC1", out);
    }
}

TEST(MoleculeAttachHydroxyl, TripleBondAndUndefinedPlane)
{
    // Beside a triple bond the reference is (0, 0, 1): the hydrogen leaves the
    // x axis downwards in the x-z plane. Along z that reference is parallel
    // to the bond and a fallback axis builds the group all the same.
    struct Case {
        Vec3 axis;
        bool checkSide;
    };
    const Case cases[] = {{{1, 0, 0}, true}, {{0, 0, 1}, false}, {{0, 0, -1}, false}};
    for (const Case& c : cases) {
        MoleculeWorkbench bench;
        Molecule& m = bench.molecule(1);
        // No Place call runs here, so the molecule has to be counted by hand.
        bench.table().moleculeCount = 1;
        MakeEthyne(m, c.axis);
        ASSERT_TRUE(Consistent(m, 1));
        // Slot 2 of the first carbon is its hydrogen, on the side opposite to the axis. The ethyne
        // has two records, so the oxygen becomes record 2.
        ASSERT_TRUE(bench.Attach(1, kGroupHydroxyl, SlotRef{0, 1}));
        const AtomRecord& o = m.records[2];
        const Vec3 oh = o.slots[1].neighbourPosition - o.position;
        EXPECT_NEAR(Length(oh), 9.42, 1e-3);
        EXPECT_NEAR(AngleDeg(m.records[0].position - o.position, oh), 107, 1e-3);
        EXPECT_NEAR(Length(o.position), 14.21, 1e-3);
        // For the x axis the O-H vector is 9.42 * (cos 107, 0, -sin 107), about (-2.75, 0, -9.01).
        // Along z the side depends on the fallback axis, so only lengths and the angle are
        // checked.
        if (c.checkSide) {
            EXPECT_NEAR(oh.y, 0, 1e-4);
            EXPECT_LT(oh.z, -1);
        }
    }
}

// ---- Halogens ------------------------------------------------------------------

TEST(MoleculeAttachHalogen, NamesPositionsAndRingTilt)
{
    enum Start { Methane, Benzene, Methanol };
    struct Case {
        Start start;
        GroupKind group;
        const char* hydrogen;
        const char* name;
        int element;
        float length;
        bool checkPosition;
        Vec3 position;
    };
    // Names are nine characters long, with a space behind a one-letter symbol. On a ring, chlorine
    // and bromine are tilted and a star replaces the last character, so "--Cl" becomes "--C*";
    // fluorine stays in the plane and keeps its plain name. The tilted chlorine is (0, -16.208,
    // -6.860) from its carbon at (0, -14, 0): still 17.6 long, but 22.94 degrees out of the plane.
    const Case cases[] = {
        {Methane, kGroupCl, "H1AAB", "X1AAB--Cl", kChlorine, 17.6f, true, {0, 17.6f, 0}},
        {Methane, kGroupF, "H1AAD", "X1AAD--F ", kFluorine, 13.9f, false, {}},
        {Methane, kGroupI, "H1AAE", "X1AAE--I ", kIodine, 21.4f, false, {}},
        {Benzene, kGroupF, "H1AAG", "X1AAG--F ", kFluorine, 13.9f, true, {0, -27.9f, 0}},
        {Benzene, kGroupCl, "H1AAG", "X1AAG--C*", kChlorine, 17.6f, true, {0, -30.208f, -6.860f}},
        {Benzene, kGroupBr, "H1AAJ", "X1AAJ--B*", kBromine, 19.4f, false, {}},
        {Methanol, kGroupBr, "H1AAF", "X1AAF--Br", kBromine, 17.8f, false, {}},
    };
    for (const Case& c : cases) {
        MoleculeWorkbench bench;
        int n = c.start == Benzene ? bench.PlaceBenzene(0, 0) : bench.PlaceMethane(0, 0);
        if (c.start == Methanol) {
            ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAB"));
        }
        const int count = bench.molecule(n).recordCount;
        // The slot is looked up before the attach, because the hydrogen's name is gone afterwards.
        const std::optional<SlotRef> at = bench.FindNeighbour(n, c.hydrogen);
        ASSERT_TRUE(at);
        // This has to be a copy, since the attach overwrites the slot and the old bond name and
        // direction are needed below.
        const NeighbourSlot before = bench.Slot(n, *at);
        ASSERT_TRUE(bench.Attach(n, c.group, *at)) << c.name;
        // A halogen ends its bond and needs no record of its own.
        EXPECT_EQ(bench.molecule(n).recordCount, count);

        const NeighbourSlot& slot = bench.Slot(n, *at);
        const AtomRecord& site = bench.record(n, at->record);
        EXPECT_EQ(NameView(slot.neighbourName), c.name);
        EXPECT_EQ(slot.element, c.element);
        EXPECT_TRUE(SameName(slot.bondName, before.bondName));
        EXPECT_EQ(slot.bondOrder, kSingle);
        EXPECT_NEAR(Length(slot.neighbourPosition - site.position), c.length, 1e-3) << c.name;
        EXPECT_TRUE(Near3(slot.direction, UnitOrZero(slot.neighbourPosition - site.position))) << c.name;
        if (c.checkPosition) {
            EXPECT_TRUE(Near3(slot.neighbourPosition, c.position)) << c.name;
        }
        if (c.name[8] == '*') {
            // Out of the ring plane by the tilt angle, still perpendicular to
            // the in-plane direction of the old bond's neighbour.
            const double tilt = c.element == kChlorine ? 22.94 : 25.52;
            EXPECT_NEAR(AngleDeg(slot.direction, before.direction), tilt, 1e-2) << c.name;
            EXPECT_LT(slot.neighbourPosition.z, 0);
        } else {
            EXPECT_TRUE(Near3(slot.direction, before.direction, 1e-6f)) << c.name;
        }
    }
}

TEST(MoleculeAttachHalogen, RefusesWhatItMayNotReplace)
{
    // A marked halogen, a hydrogen that the site's element does not search, or
    // no mark at all: false, and the site record is unchanged.
    struct Case {
        const char* what;
        char siteLetter;
        int markedSlot; // -1: none
        bool halogenFirst;
    };
    // The slots searched depend on the site's letter: slot 4 is out of reach on a nitrogen, slot 3
    // on an oxygen and slot 2 on a sulfur, even when a marked hydrogen sits there. An unknown
    // letter has no slots to search at all.
    const Case cases[] = {
        {"marked halogen", 'C', 0, true},
        {"nothing marked", 'C', -1, false},
        {"slot 4 of a nitrogen", 'N', 3, false},
        {"slot 3 of an oxygen", 'O', 2, false},
        {"slot 2 of a sulfur", 'S', 1, false},
        {"unknown site letter", 'Q', 0, false},
    };
    for (const Case& c : cases) {
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(0, 0);
        if (c.halogenFirst) {
            ASSERT_TRUE(bench.Attach(n, kGroupCl, SlotRef{0, 0}));
        }
        // The letter is changed only after the chlorine is on, so that the first attach still sees
        // a carbon.
        bench.record(n, 0).name[0] = c.siteLetter;
        if (c.markedSlot >= 0)
            bench.record(n, 0).slots[c.markedSlot].marks[0] = 1;
        // The copy includes the mark, so a refusal must leave the mark in place too.
        const Molecule before = bench.molecule(n);
        EXPECT_FALSE(AttachGroup(bench.molecule(n), n, kGroupBr, 0)) << c.what;
        EXPECT_TRUE(SameBytes(bench.molecule(n), before)) << c.what;
    }

    // The slots that a nitrogen does search are found.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    bench.record(n, 0).name[0] = 'N';
    // Slot 3 is the last one in the table's nitrogen case that is still within reach. The methane
    // is at the origin, so the length of the position is the bond length.
    bench.record(n, 0).slots[2].marks[0] = 1;
    ASSERT_TRUE(AttachGroup(bench.molecule(n), n, kGroupCl, 0));
    EXPECT_NEAR(Length(bench.record(n, 0).slots[2].neighbourPosition), 16.7, 1e-3);
}

TEST(MoleculeAttachHalogen, OnTheOxygenAsTheReactionsCallIt)
{
    // The reactions mark the hydroxyl hydrogen and pass the oxygen record as
    // both the record to stamp and the site; the mark stays for the caller.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAC"));
    Molecule& m = bench.molecule(n);
    AtomRecord& o = m.records[1];
    // These flags start out nonzero so that the resets checked below can be seen.
    o.marks[0] = 1; // drawn already
    o.slots[0].marks[1] = 1;
    o.slots[1].marks[0] = 1;
    // Called directly, with index 1 both as the record to stamp and as the site. AttachGroup is
    // not involved, so nothing clears the target mark.
    ASSERT_TRUE(AttachHalogen(m.records, 1, 1, n, m.recordCount, kHalogenCl));
    EXPECT_EQ(NameView(o.slots[1].neighbourName), "X1AAF--Cl");
    EXPECT_NEAR(Length(o.slots[1].neighbourPosition - o.position), 16.3, 1e-3);
    EXPECT_EQ(o.index, 1);
    EXPECT_EQ(o.marks[0], 0);
    EXPECT_EQ(o.slots[0].marks[1], 0);
    EXPECT_EQ(o.slots[1].marks[0], 1);
    EXPECT_TRUE(Consistent(m, n));
}

// ---- Target marks --------------------------------------------------------------

TEST(MoleculeAttach, SeveralMarksUseTheFirstAndClearAll)
{
    struct Case {
        GroupKind group;
        const char* replacedName; // what slot 2 (the first marked) becomes
    };
    const Case cases[] = {{kGroupHydroxyl, "O1AAC"}, {kGroupI, "X1AAC--I "}};
    for (const Case& c : cases) {
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(0, 0);
        AtomRecord& site = bench.record(n, 0);
        // The later slot is marked first, to show that slot order decides and not the order of
        // marking.
        site.slots[3].marks[0] = 1;
        site.slots[1].marks[0] = 1;
        ASSERT_TRUE(AttachGroup(bench.molecule(n), n, c.group, 0));
        EXPECT_EQ(NameView(site.slots[1].neighbourName), c.replacedName);
        EXPECT_EQ(NameView(site.slots[3].neighbourName), "H1AAE");
        // The unused mark on slot 4 must go as well, or the next attach here would replace that
        // hydrogen unasked.
        EXPECT_FALSE(AnyTargetMark(bench.molecule(n)));
        EXPECT_TRUE(Consistent(bench.molecule(n), n));
    }
}

TEST(MoleculeAttach, NoMarkedAtomIsRefused)
{
    // Nothing marked, or only the empty fourth slot of a ring carbon: every
    // group's attach answers false and the molecule stays as it was.
    for (bool markEmptySlot : {false, true}) {
        MoleculeWorkbench bench;
        const int n = bench.PlaceBenzene(0, 0);
        Molecule& m = bench.molecule(n);
        if (markEmptySlot)
            m.records[2].slots[3].marks[0] = 1;
        // Taken after marking, so a refusal has to keep the mark on the empty slot. The direct
        // calls below pass 6 as the new index and the count, which fits a benzene, and so it is
        // the missing target that refuses them.
        const Molecule before = m;
        EXPECT_FALSE(AttachHydroxyl(m.records, 6, 2, n, 6));
        EXPECT_FALSE(AttachHalogen(m.records, 6, 2, n, 6, kHalogenCl));
        for (int g = kGroupMethyl; g <= kGroupCyano; ++g)
            EXPECT_FALSE(AttachGroup(m, n, GroupKind(g), 2)) << g;
        EXPECT_TRUE(SameBytes(m, before));
    }
}

// ---- Limits --------------------------------------------------------------------

TEST(MoleculeAttach, FullMoleculeRefusesNewRecordsButTakesAHalogen)
{
    // A methane with a chain of 99 oxygens, each hydroxyl put in place of the
    // hydrogen of the one before: 100 records.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, SlotRef{0, 0}));
    // Each pass replaces the hydrogen in slot 2 of the newest oxygen, so the chain grows by one
    // record and one serial until the table is full.
    while (bench.molecule(n).recordCount < kMaxRecords) {
        const int last = bench.molecule(n).recordCount - 1;
        ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, SlotRef{last, 1})) << last;
    }
    Molecule& m = bench.molecule(n);
    ASSERT_EQ(m.recordCount, 100);
    const SlotRef lastHydrogen{99, 1};
    bench.Slot(n, lastHydrogen).marks[0] = 1;

    // The whole table is copied, mark included, so a write into any other molecule would show up
    // too.
    const auto before = std::make_unique<MoleculeTable>(bench.table());
    for (int g = kGroupMethyl; g <= kGroupCyano; ++g) {
        const AttachGroupEntry* entry = FindAttachGroup(GroupKind(g));
        ASSERT_NE(entry, nullptr);
        // Groups that add no record are the halogens, which a full molecule still accepts.
        if (entry->recordsAdded == 0)
            continue;
        EXPECT_FALSE(AttachGroup(m, n, GroupKind(g), 99)) << g;
        EXPECT_TRUE(SameBytes(bench.table(), *before)) << g;
    }
    EXPECT_FALSE(AttachHydroxyl(m.records, 100, 99, n, 100));
    EXPECT_FALSE(AttachHydroxyl(m.records, 99, 98, n, 99)); // would overwrite a counted record
    EXPECT_TRUE(SameBytes(bench.table(), *before));

    // A halogen adds no record and writes nothing past the last one.
    ASSERT_TRUE(AttachGroup(m, n, kGroupBr, 99));
    EXPECT_EQ(m.recordCount, 100);
    EXPECT_EQ(NameView(bench.Slot(n, lastHydrogen).neighbourName)[0], 'X');
    // Molecule numbers start at 1 and the array at 0, hence the minus one.
    for (int other = 2; other <= kMaxMolecules; ++other)
        EXPECT_TRUE(SameBytes(bench.molecule(other), before->molecules[other - 1])) << other;
    EXPECT_EQ(bench.table().moleculeCount, before->moleculeCount);
    EXPECT_TRUE(Consistent(m, n));
}

TEST(MoleculeAttach, ExhaustedSerialsRefuseWithoutChange)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    // Raising the highest serial to ZZY leaves exactly one, ZZZ, and the hydroxyl hydrogen takes
    // it.
    SetName(bench.record(n, 0).slots[3].neighbourName, "H1ZZY");
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAB"));
    EXPECT_EQ(NameView(bench.record(n, 1).slots[1].neighbourName), "H1ZZZ");
    EXPECT_EQ(NameView(bench.record(n, 1).slots[1].bondName), "BDZZZ1");

    AtomRecord& site = bench.record(n, 0);
    // The target is valid and there is room for a record, so the lack of a serial is the only
    // ground for refusing.
    site.slots[1].marks[0] = 1;
    const auto before = std::make_unique<MoleculeTable>(bench.table());
    EXPECT_FALSE(AttachGroup(bench.molecule(n), n, kGroupHydroxyl, 0));
    EXPECT_TRUE(SameBytes(bench.table(), *before));
    EXPECT_FALSE(AttachHydroxyl(bench.molecule(n).records, 2, 0, n, 2));
    EXPECT_TRUE(SameBytes(bench.table(), *before));
    // A halogen takes no serial.
    EXPECT_TRUE(AttachGroup(bench.molecule(n), n, kGroupCl, 0));
    EXPECT_TRUE(Consistent(bench.molecule(n), n));
}

// ---- Dispatcher ----------------------------------------------------------------

TEST(MoleculeAttach, DispatcherTable)
{
    struct Case {
        GroupKind group;
        int preset;
        int added;
    };
    // Vinyl and ethynyl preset a double and a triple bond, the others a single one. The last
    // number is how many records the group needs: six for the benzene ring, two for the sulfo
    // group, none for a halogen.
    const Case cases[] = {
        {kGroupMethyl, 1, 1},   {kGroupVinyl, 2, 1},  {kGroupEthynyl, 3, 1}, {kGroupHydroxyl, 1, 1},
        {kGroupAldehyde, 1, 1}, {kGroupAmino, 1, 1},  {kGroupNitro, 1, 1},   {kGroupBenzene, 1, 6},
        {kGroupSulfo, 1, 2},    {kGroupF, 1, 0},      {kGroupCl, 1, 0},      {kGroupBr, 1, 0},
        {kGroupI, 1, 0},        {kGroupCyano, 1, 1},
    };
    for (const Case& c : cases) {
        const AttachGroupEntry* entry = FindAttachGroup(c.group);
        ASSERT_NE(entry, nullptr) << int(c.group);
        EXPECT_EQ(entry->presetBondOrder, c.preset) << int(c.group);
        EXPECT_EQ(entry->recordsAdded, c.added) << int(c.group);
    }
    // Values outside the table give a null pointer, so a caller has to test the result before
    // using it.
    EXPECT_EQ(FindAttachGroup(kGroupNone), nullptr);
    EXPECT_EQ(FindAttachGroup(GroupKind(15)), nullptr);
}

TEST(MoleculeAttach, DispatcherStartsNewRecordsClean)
{
    // Stale bytes in the record at recordCount, as a refused attempt may leave
    // them, never reach the counted record.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    Molecule& m = bench.molecule(n);
    // Filling the next free record with a nonzero pattern makes any byte that the attach fails to
    // set stand out.
    std::memset(static_cast<void*>(&m.records[1]), 0xAB, sizeof(AtomRecord));
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAD"));
    const AtomRecord& o = m.records[1];
    for (int s : {2, 3})
        EXPECT_TRUE(SameBytes(o.slots[s], NeighbourSlot{})) << s;
    // The name O1AAD is far shorter than this, so these bytes lie behind its end. Byte comparisons
    // of whole molecules depend on such tails being zero.
    EXPECT_EQ(o.name[10], 0);
    EXPECT_EQ(o.name[11], 0);
    EXPECT_EQ(o.slots[1].bondName[10], 0);
    const uint8_t recordMarks[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(o.marks, recordMarks, 4), 0);
}

TEST(MoleculeAttach, DispatcherRefusesBadSitesWithoutChange)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAB"));
    Molecule& m = bench.molecule(n);
    // With a marked hydrogen on record 1, a halogen would succeed there, so each refusal below
    // comes from the one bad argument.
    m.records[1].slots[1].marks[0] = 1;
    struct Case {
        const char* what;
        int moleculeNumber;
        GroupKind group;
        int site;
    };
    // The molecule has two records, so site 2 is the first index past the count. Molecule numbers
    // run from 1 to 10, which makes 0 and 11 the nearest bad ones.
    const Case cases[] = {
        {"no group", n, kGroupNone, 1},          {"unknown group", n, GroupKind(99), 1},
        {"site beyond the count", n, kGroupCl, 2}, {"negative site", n, kGroupCl, -1},
        {"molecule number 0", 0, kGroupCl, 1},   {"molecule number 11", 11, kGroupHydroxyl, 1},
    };
    for (const Case& c : cases) {
        const Molecule before = m;
        EXPECT_FALSE(AttachGroup(m, c.moleculeNumber, c.group, c.site)) << c.what;
        EXPECT_TRUE(SameBytes(m, before)) << c.what;
    }
    // A deleted record is no site.
    m.records[1].index = -1;
    const Molecule before = m;
    EXPECT_FALSE(AttachGroup(m, n, kGroupCl, 1));
    EXPECT_TRUE(SameBytes(m, before));
}

TEST(MoleculeAttach, IndexesFit)
{
    struct Case {
        int newIndex, siteIndex, moleculeNumber, recordCount, added;
        bool fits;
    };
    // The new index must equal the count, the site must be a counted record, the molecule number
    // must be 1 to 10 and count plus added at most 100. So 94 + 6 fits and 95 + 6 does not, and a
    // full molecule fits when nothing is added. New index 2 with a count of 3 fails because it
    // would overwrite a record in use.
    const Case cases[] = {
        {1, 0, 1, 1, 1, true},     {99, 98, 1, 99, 1, true},  {100, 99, 1, 100, 1, false},
        {94, 0, 1, 94, 6, true},   {95, 0, 1, 95, 6, false},  {99, 0, 1, 99, 2, false},
        {100, 99, 10, 100, 0, true}, {3, 3, 1, 3, 1, false}, {2, 0, 1, 3, 1, false},
        {1, 0, 0, 1, 1, false},    {1, 0, 11, 1, 1, false},   {1, 1, 1, 1, 1, false},
        {1, -1, 1, 1, 1, false},   {102, 0, 1, 101, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachIndexesFit(c.newIndex, c.siteIndex, c.moleculeNumber, c.recordCount, c.added), c.fits)
            << c.newIndex << " " << c.siteIndex << " " << c.moleculeNumber << " " << c.recordCount << " " << c.added;
}

} // namespace
} // namespace tesmora
