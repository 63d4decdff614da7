/*
 * Attaches methyl, vinyl and ethynyl carbons to small molecules and compares the resulting atom
 * records with worked-out names, bond orders and geometry. A typical test places a methane or
 * benzene on a workbench, applies groups through Attach, and reads back both ends of the new bond:
 * the site's slot and slot 0 of the record appended for the carbon. Steps depend on their order,
 * because later ones address atoms by the names and record indices that earlier ones created. The
 * last test calls AttachCarbon directly on a table of sites it must refuse. Comments count slots
 * from 1, while the arrays are indexed from 0.
 */
#include "AttachTestSupport.h"

#include <functional>

namespace tesmora {
namespace {

using namespace attachtest;

// Unit vectors from a methane carbon to its slots 1 to 4, which hold H1AAB, H1AAC, H1AAD and
// H1AAE. Slot 1 makes 109.5 degrees with the others (cosine -0.333807), and slots 2 to 4 make
// about 109.44 degrees with each other.
const Vec3 kMethaneDirections[4] = {
    {0, 1, 0}, {0.471321f, -0.333807f, 0.816351f}, {-0.942641f, -0.333807f, 0}, {0.471321f, -0.333807f, -0.816351f}};

// ---- Methyl ------------------------------------------------------------------

TEST(MoleculeAttachMethyl, StaggeredOnMethane)
{
    MoleculeWorkbench bench;
    // A centre away from the origin separates absolute neighbour positions from relative
    // directions: a result that left out p would fail.
    const Vec3 p{2, 3, 4};
    const int n = bench.PlaceMethane(p.x, p.y, p.z);
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAC"));
    const Molecule& m = bench.molecule(n);
    ASSERT_EQ(m.recordCount, 2);

    const AtomRecord& site = m.records[0];
    // The carbon takes over the slot of the hydrogen it replaces and keeps its serial, so H1AAC in
    // slot 2 becomes C1AAC.
    const NeighbourSlot& joined = site.slots[1];
    EXPECT_EQ(joined.element, kCarbon);
    EXPECT_EQ(Name(joined.neighbourName), "C1AAC");
    EXPECT_EQ(Name(joined.bondName), "BDAAB1");
    EXPECT_EQ(joined.bondOrder, kSingle);

    const AtomRecord& added = m.records[1];
    EXPECT_EQ(added.index, 1);
    EXPECT_EQ(added.slotCount, 4);
    EXPECT_EQ(Name(added.name), "C1AAC");
    // The new carbon lies 15.3 along the old hydrogen direction: (2 + 7.211, 3 - 5.107, 4 +
    // 12.490) = (9.211, -2.107, 16.490).
    EXPECT_TRUE(Near3(added.position, p + 15.3f * kMethaneDirections[1]));
    EXPECT_EQ(added.marks[0], 0);
    EXPECT_EQ(added.slots[0].marks[1], 1);
    EXPECT_EQ(added.slots[0].element, kCarbon);
    EXPECT_EQ(Name(added.slots[0].neighbourName), "C1AAA");
    EXPECT_EQ(Name(added.slots[0].bondName), "BDAAB1");
    // Slot 0 of an added record is its link back to the site, so it shares the bond name and
    // points the opposite way.
    EXPECT_TRUE(Near3(added.slots[0].direction, -kMethaneDirections[1]));

    // Slots 3, 4 and 2 point against site slots 4, 3 and 1 (staggered ethane).
    struct Expected {
        // Counted from 1, like the field against; the loop subtracts 1 before indexing.
        int slot;
        const char* name;
        const char* bond;
        int against;
    };
    // Methane already uses serials AAA to AAE, so the new hydrogens start at AAF. They are
    // numbered in the order slot 3, slot 4, slot 2, which is why the letters do not follow the
    // slot order.
    const Expected expected[3] = {{3, "H1AAF", "BDAAF1", 4}, {4, "H1AAG", "BDAAG1", 3}, {2, "H1AAH", "BDAAH1", 1}};
    for (const Expected& e : expected) {
        const NeighbourSlot& h = added.slots[e.slot - 1];
        EXPECT_EQ(h.element, kHydrogen);
        EXPECT_EQ(h.bondOrder, kSingle);
        EXPECT_EQ(Name(h.neighbourName), e.name);
        EXPECT_EQ(Name(h.bondName), e.bond);
        EXPECT_TRUE(Near3(h.direction, -kMethaneDirections[e.against - 1])) << e.name;
        EXPECT_TRUE(Near3(h.neighbourPosition, added.position + 10.7f * h.direction)) << e.name;
        EXPECT_EQ(h.marks[1], 0);
    }
}

// The digit in a name is the character '0' plus the molecule number. Number 10 therefore gives
// ':', the character after '9' in ASCII, and it must appear in atom names and bond names alike.
TEST(MoleculeAttachMethyl, TenthMoleculeWritesColonDigit)
{
    MoleculeWorkbench bench;
    int n = 0;
    for (int i = 0; i < 10; ++i)
        n = bench.PlaceMethane(30.0f * i, 0);
    ASSERT_EQ(n, 10);
    // The lookup name has to use the colon too, since the hydrogens of molecule 10 were named with
    // it when they were placed.
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H:AAC"));
    const AtomRecord& added = bench.record(n, 1);
    EXPECT_EQ(Name(added.name), "C:AAC");
    EXPECT_EQ(Name(added.slots[2].neighbourName), "H:AAF");
    EXPECT_EQ(Name(added.slots[2].bondName), "BDAAF:");
    EXPECT_EQ(Name(added.slots[1].bondName), "BDAAH:");
}

// Nitrogen, oxygen and sulfur sites: the bond length, the back link's element
// and hydrogens fanned at 109.5 degrees from the new bond.
TEST(MoleculeAttachMethyl, HeteroatomSitesFanTheHydrogens)
{
    struct Case {
        const char* what;
        GroupKind firstGroup; // attached to H1AAB first (none: the site is record 0)
        // Zero leaves the name as it is.
        char renameSite;      // a letter written over record 0's own name
        const char* target;
        int site;
        float length;
        int backLink;
    };
    // The amino and hydroxyl rows attach that group first, so the site is the nitrogen or oxygen
    // in record 1. The sulfur row has no first group and uses record 0 itself.
    const Case cases[] = {
        {"amino nitrogen, slot 3", kGroupAmino, 0, "H1AAF", 1, 14.2f, kNitrogen},
        {"amino nitrogen, slot 2", kGroupAmino, 0, "H1AAG", 1, 14.2f, kNitrogen},
        {"hydroxyl oxygen", kGroupHydroxyl, 0, "H1AAF", 1, 14.2f, kOxygen},
        {"sulfur, slot 1", kGroupNone, 'S', "H1AAB", 0, 17.84f, kSulfur},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(0, 0);
        if (c.firstGroup != kGroupNone) {
            ASSERT_TRUE(bench.Attach(n, c.firstGroup, "H1AAB"));
        }
        // Writing 'S' over the first letter is enough to have the site handled as sulfur: the row
        // then expects length 17.84 and a kSulfur back link.
        if (c.renameSite)
            bench.record(n, 0).name[0] = c.renameSite;
        // The slot is looked up by name before attaching, because the hydrogen's name disappears
        // once the carbon replaces it.
        const std::optional<SlotRef> at = bench.FindNeighbour(n, c.target);
        ASSERT_TRUE(at && at->record == c.site);
        // Taken as a copy, since the slot belongs to the new carbon after the call and the check
        // below needs the direction the hydrogen had.
        const Vec3 along = bench.Slot(n, *at).direction;
        ASSERT_TRUE(bench.Attach(n, kGroupMethyl, *at));

        const Molecule& m = bench.molecule(n);
        const AtomRecord& added = m.records[m.recordCount - 1];
        EXPECT_EQ(added.name[0], 'C');
        EXPECT_EQ(added.slots[0].element, c.backLink);
        EXPECT_NEAR(Length(added.position - m.records[c.site].position), c.length, 1e-3);
        EXPECT_TRUE(Near3(added.position - m.records[c.site].position, c.length * along));
        for (int s : {1, 2, 3}) {
            const NeighbourSlot& h = added.slots[s];
            EXPECT_EQ(h.element, kHydrogen);
            EXPECT_NEAR(AngleDeg(h.direction, added.slots[0].direction), 109.5, 0.01);
            EXPECT_NEAR(Length(h.neighbourPosition - added.position), 10.7, 1e-3);
        }
        // Three hydrogens at 109.5 degrees from the bond and 120 degrees apart around it have a
        // mutual cosine of 0.1114 - 0.8886 / 2 = -0.3329, which is 109.44 degrees.
        EXPECT_NEAR(AngleDeg(added.slots[2].direction, added.slots[3].direction), 109.44, 0.05);
    }
}

TEST(MoleculeAttachMethyl, HalogenKeepsItsSuffixInTheCarbonName)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupCl, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "X1AAB--Cl"));
    EXPECT_EQ(Name(bench.record(n, 1).name), "C1AAB--Cl");
    EXPECT_EQ(Name(bench.record(n, 0).slots[0].neighbourName), "C1AAB--Cl");
    EXPECT_EQ(bench.record(n, 0).slots[0].element, kCarbon);
    EXPECT_TRUE(Near3(bench.record(n, 1).position, 15.3f * kMethaneDirections[0]));
}

// A ring carbon has one double bond: its hydrogens fan out with the wider
// radius 10.0901 about the new bond.
TEST(MoleculeAttachMethyl, RingCarbonTakesTheWideFan)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceBenzene(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAG"));
    // The six ring carbons fill records 0 to 5, so the methyl carbon is record 6.
    const AtomRecord& added = bench.record(n, 6);
    EXPECT_EQ(Name(added.name), "C1AAG");
    // Record 0 sits at y = -14 with its hydrogen pointing down, which puts the new carbon at y =
    // -29.3.
    EXPECT_TRUE(Near3(added.position, {0, -14 - 15.3f, 0}));
    EXPECT_EQ(bench.record(n, 0).slots[1].bondOrder, kSingle);
    // The angle 1.2304571408 is 70.5 degrees, so the axial part is 10.7 * 0.3338 = 3.572 and the
    // cosine comes to about 0.33369. The usual fan gives 0.33381, so the tolerance has to stay
    // well below 1e-4 to tell the two apart.
    const double axial = std::cos(std::atan2(10.0901, 10.7 * std::cos(1.2304571408)));
    for (int s : {1, 2, 3})
        EXPECT_NEAR(Dot(added.slots[s].direction, Vec3{0, -1, 0}), axial, 1e-5) << s;
}

TEST(MoleculeAttachMethyl, TripleBondSiteReplacesItsHydrogenWhateverIsMarked)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupEthynyl, "H1AAB"));
    // The picked slot is the triple bond itself; the single hydrogen goes.
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, SlotRef{0, 0}));
    // The hydrogen H1AAC in slot 2 was replaced, although slot 1 was the one picked, and the
    // triple bond to C1AAB is still in place.
    EXPECT_EQ(Name(bench.record(n, 0).slots[1].neighbourName), "C1AAC");
    EXPECT_EQ(Name(bench.record(n, 0).slots[0].neighbourName), "C1AAB");
}

// On the terminal hydrogen of propyne the new group mirrors the methyl group
// at the far end of the straight chain.
TEST(MoleculeAttachMethyl, PropyneEndMirrorsTheFarMethyl)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupEthynyl, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAC"));
    // Record 1 is the ethynyl carbon and record 2 the methyl on the other end, so the next
    // attachment becomes record 3.
    const AtomRecord& far = bench.record(n, 2);
    ASSERT_EQ(Name(far.name), "C1AAC");
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAH"));
    const AtomRecord& added = bench.record(n, 3);
    EXPECT_EQ(Name(added.name), "C1AAH");
    // Every new hydrogen is the negative of a far one, with slots 3 and 4 crossed over and slot 2
    // matched to slot 2.
    EXPECT_TRUE(Near3(added.slots[2].direction, -far.slots[3].direction));
    EXPECT_TRUE(Near3(added.slots[3].direction, -far.slots[2].direction));
    EXPECT_TRUE(Near3(added.slots[1].direction, -far.slots[1].direction));
}

// A saturated site whose mark lies on a carbon: the operation moves the mark
// to the last hydrogen of the correction order and the methyl replaces it.
// The dispatcher never passes such a mark on: alone, it is refused.
TEST(MoleculeAttachMethyl, MarkOnACarbonMovesToAHydrogen)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAC"));
    Molecule& m = bench.molecule(n);
    // Slot 2 holds the methyl carbon C1AAC at this point, so the mark does not lie on a hydrogen.
    m.records[0].slots[1].marks[0] = 1;
    // A full copy, so the refusal is compared byte for byte, including names and marks.
    const Molecule before = m;
    EXPECT_FALSE(AttachGroup(m, n, kGroupMethyl, 0));
    EXPECT_TRUE(testkit::SameBytes(m, before));

    // AttachCarbon reads the wanted bond order from slot 0 of the new record, so it has to be
    // written before the direct call.
    m.records[2].slots[0].bondOrder = kSingle; // the dispatcher's preset
    ASSERT_TRUE(AttachCarbon(m.records, 2, 0, n, 2));
    // AttachCarbon receives only the records array, so the caller raises the count, and does so
    // only after success. The consistency check below needs the new count.
    m.recordCount = 3;
    // Slots 1, 3 and 4 still held hydrogens; the last of the correction order is slot 4, so H1AAE
    // becomes the carbon.
    EXPECT_EQ(Name(bench.record(n, 0).slots[3].neighbourName), "C1AAE");
    EXPECT_EQ(Name(bench.record(n, 2).name), "C1AAE");
    EXPECT_TRUE(testkit::Consistent(m, n));
}

// ---- Vinyl ---------------------------------------------------------------------

// Target slot 1 and target slot 4 of a methane give the same ethene.
TEST(MoleculeAttachVinyl, MethaneBecomesEtheneInTheXzPlane)
{
    const Vec3 p{2, 3, 4};
    MoleculeWorkbench first, fourth;
    ASSERT_TRUE(first.Attach(first.PlaceMethane(p.x, p.y, p.z), kGroupVinyl, "H1AAB"));
    ASSERT_TRUE(fourth.Attach(fourth.PlaceMethane(p.x, p.y, p.z), kGroupVinyl, "H1AAE"));
    // Each workbench numbers its first molecule 1, so the names can match too and the whole
    // molecules can be compared byte for byte.
    EXPECT_TRUE(testkit::SameBytes(first.molecule(1), fourth.molecule(1)));

    const Molecule& m = first.molecule(1);
    ASSERT_EQ(m.recordCount, 2);
    const AtomRecord& site = m.records[0];
    EXPECT_EQ(Name(site.slots[0].neighbourName), "C1AAB");
    EXPECT_EQ(site.slots[0].bondOrder, kDouble);
    EXPECT_EQ(Name(site.slots[0].bondName), "BDAAA1");
    EXPECT_TRUE(Near3(site.slots[0].neighbourPosition, p + Vec3{-13.4f, 0, 0}));
    // The kept hydrogens move into the plane at 120 degrees: 10.7 * (0.5, 0, -0.86603) = (5.35, 0,
    // -9.2665).
    EXPECT_TRUE(Near3(site.slots[1].neighbourPosition, p + Vec3{5.35f, 0, -9.2665f}));
    EXPECT_TRUE(Near3(site.slots[2].neighbourPosition, p + Vec3{5.35f, 0, 9.2665f}));
    EXPECT_EQ(Name(site.slots[1].neighbourName), "H1AAC");
    EXPECT_EQ(site.slots[3].element, kEmpty);
    // The emptied slot keeps the serial of the hydrogen that vanished.
    EXPECT_EQ(std::string(site.slots[3].neighbourName + 1, 4), "1AAE");

    const AtomRecord& added = m.records[1];
    EXPECT_EQ(Name(added.name), "C1AAB");
    EXPECT_TRUE(Near3(added.position, p + Vec3{-13.4f, 0, 0}));
    EXPECT_EQ(Name(added.slots[0].neighbourName), "C1AAA");
    EXPECT_EQ(added.slots[0].bondOrder, kDouble);
    EXPECT_TRUE(Near3(added.slots[0].direction, {1, 0, 0}));
    // Slots 3 and 2 get the serials AAF and AAH, as in a methyl group. AAG, which a methyl gives
    // to slot 4, is skipped because slot 4 stays empty.
    EXPECT_EQ(Name(added.slots[1].neighbourName), "H1AAH");
    EXPECT_EQ(Name(added.slots[1].bondName), "BDAAH1");
    // The x offset adds the double bond and the hydrogen's share: -13.4 - 5.35 = -18.75.
    EXPECT_TRUE(Near3(added.slots[1].neighbourPosition, p + Vec3{-18.75f, 0, -9.2665f}));
    EXPECT_EQ(Name(added.slots[2].neighbourName), "H1AAF");
    EXPECT_EQ(Name(added.slots[2].bondName), "BDAAF1");
    EXPECT_TRUE(Near3(added.slots[2].neighbourPosition, p + Vec3{-18.75f, 0, 9.2665f}));
    EXPECT_EQ(added.slots[3].element, kEmpty);
}

// A second vinyl on either hydrogen of the =CH2 end makes it an allene centre.
TEST(MoleculeAttachVinyl, SecondVinylGivesAnAllene)
{
    // Both picks must give the same allene: the carbon goes to slot 2 as C1AAH even when H1AAF in
    // slot 3 was picked.
    for (const char* picked : {"H1AAH", "H1AAF"}) {
        SCOPED_TRACE(picked);
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(0, 0);
        ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAB"));
        const Vec3 centre = bench.record(n, 1).position;
        ASSERT_TRUE(bench.Attach(n, kGroupVinyl, picked));

        const AtomRecord& mid = bench.record(n, 1);
        EXPECT_EQ(Name(mid.slots[0].neighbourName), "C1AAA");
        EXPECT_EQ(mid.slots[0].bondOrder, kDouble);
        EXPECT_EQ(Name(mid.slots[1].neighbourName), "C1AAH");
        EXPECT_EQ(mid.slots[1].bondOrder, kDouble);
        EXPECT_TRUE(Near3(mid.slots[1].neighbourPosition, centre + Vec3{-13.4f, 0, 0}));
        EXPECT_EQ(mid.slots[2].element, kEmpty);
        EXPECT_EQ(mid.slots[3].element, kEmpty);

        const AtomRecord& end = bench.record(n, 2);
        EXPECT_EQ(Name(end.name), "C1AAH");
        // Numbering goes on after AAH: slot 3 gets AAI and slot 2 gets AAK, with AAJ skipped for
        // the empty slot 4.
        EXPECT_EQ(Name(end.slots[1].neighbourName), "H1AAK");
        EXPECT_TRUE(Near3(end.slots[1].direction, {-0.5f, 0, -0.86603f}));
        EXPECT_EQ(Name(end.slots[2].neighbourName), "H1AAI");
        EXPECT_TRUE(Near3(end.slots[2].direction, {-0.5f, 0, 0.86603f}));
        EXPECT_EQ(end.slots[3].element, kEmpty);
    }
}

TEST(MoleculeAttachVinyl, TerminalDoubleBondInSlotThree)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAD")); // the double bond goes into slot 3
    const AtomRecord& site = bench.record(n, 0);
    ASSERT_EQ(site.slots[2].bondOrder, kDouble);
    // Copies, because the attachment rewrites both slots. The old slot 2 direction is expected in
    // slot 2 of the new carbon and the old slot 1 direction in its slot 3.
    const Vec3 formerSlot2 = site.slots[1].direction, formerSlot1 = site.slots[0].direction;
    ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAB"));

    EXPECT_EQ(site.slots[2].bondOrder, kDouble);
    EXPECT_EQ(Name(site.slots[2].neighbourName), "C1AAD");
    EXPECT_EQ(site.slots[0].element, kEmpty);
    EXPECT_EQ(site.slots[3].element, kEmpty);
    // H1AAB was picked, yet the carbon takes the place and serial of H1AAC in slot 2, and the
    // picked slot 1 ends up empty.
    EXPECT_EQ(Name(site.slots[1].neighbourName), "C1AAC");
    EXPECT_EQ(site.slots[1].bondOrder, kDouble);
    EXPECT_TRUE(Near3(site.slots[1].neighbourPosition, {13.4f, 0, 0}));
    const AtomRecord& added = bench.record(n, 2);
    EXPECT_TRUE(Near3(added.slots[1].direction, formerSlot2));
    EXPECT_TRUE(Near3(added.slots[2].direction, formerSlot1));
}

// A =CH2 end whose usual carbon slot is empty: the first hydrogen beside the
// double bond becomes the carbon, and the other hydrogen gives the second
// direction.
TEST(MoleculeAttachVinyl, TerminalCarbonSlotWithoutHydrogenTakesTheFirstHydrogen)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAB"));
    AtomRecord& end = bench.record(n, 1);
    std::swap(end.slots[1], end.slots[3]); // slot 2 empty, H1AAH in slot 4
    // Saved before the call, which turns slot 3 into the carbon and empties slot 4; both
    // directions pass to the hydrogens of the new carbon.
    const Vec3 slot3 = end.slots[2].direction, slot4 = end.slots[3].direction;
    ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAF"));

    EXPECT_EQ(end.slots[1].element, kEmpty);
    EXPECT_EQ(Name(end.slots[2].neighbourName), "C1AAF");
    EXPECT_EQ(end.slots[2].bondOrder, kDouble);
    EXPECT_TRUE(Near3(end.slots[2].direction, {-1, 0, 0}));
    EXPECT_EQ(end.slots[3].element, kEmpty);
    const AtomRecord& added = bench.record(n, 2);
    EXPECT_EQ(Name(added.name), "C1AAF");
    EXPECT_TRUE(Near3(added.slots[1].direction, slot3));
    EXPECT_TRUE(Near3(added.slots[2].direction, slot4));
}

// One heavy neighbour: everything of the new double bond lies in the plane of
// the neighbour and the picked hydrogen.
TEST(MoleculeAttachVinyl, OneNeighbourBuildsInThePickedPlane)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAC"));
    // The site is the methyl carbon, whose only heavy neighbour is the methane carbon in slot 1.
    const AtomRecord& site = bench.record(n, 1);
    const Vec3 d = site.slots[0].direction;
    const Vec3 t = site.slots[3].direction; // H1AAG, picked; its slot is emptied
    ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAG"));

    const NeighbourSlot& carbon = site.slots[1];
    const NeighbourSlot& kept = site.slots[2];
    // The picked H1AAG only selects the plane and side. The carbon goes to slot 2 and takes its
    // serial from H1AAH, while slot 4 is emptied.
    EXPECT_EQ(Name(carbon.neighbourName), "C1AAH");
    EXPECT_EQ(carbon.bondOrder, kDouble);
    EXPECT_NEAR(Length(carbon.neighbourPosition - site.position), 13.4, 1e-3);
    EXPECT_NEAR(AngleDeg(carbon.direction, d), 120, 0.01);
    EXPECT_NEAR(AngleDeg(kept.direction, d), 120, 0.01);
    EXPECT_NEAR(AngleDeg(kept.direction, carbon.direction), 120, 0.01);
    // Of the two places at 120 degrees from the neighbour, the carbon must take the one nearer to
    // the picked hydrogen.
    EXPECT_GT(Dot(carbon.direction, t), Dot(kept.direction, t));
    EXPECT_EQ(site.slots[3].element, kEmpty);

    const AtomRecord& added = bench.record(n, 2);
    EXPECT_TRUE(Near3(added.slots[2].direction, -d));
    // Measured in the plane with d at 0 degrees, the carbon lies at 120, its back link at 300 and
    // its two hydrogens at 60 and 180.
    EXPECT_NEAR(AngleDeg(added.slots[1].direction, d), 60, 0.01);
    // The cross product cannot vanish, because d and t are about 109.5 degrees apart.
    const Vec3 normal = UnitOrZero(Cross(d, t));
    const Vec3 atoms[] = {bench.record(n, 0).position, site.position, kept.neighbourPosition, added.position,
                          added.slots[1].neighbourPosition, added.slots[2].neighbourPosition};
    for (const Vec3& a : atoms)
        EXPECT_NEAR(Dot(a - site.position, normal), 0, 1e-3);
}

TEST(MoleculeAttachVinyl, TwoNeighboursTurnAwayFromBoth)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAC"));
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, "H1AAD"));
    const AtomRecord& site = bench.record(n, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupVinyl, "H1AAE")); // the mark is not consulted

    // Heavy neighbours in slots 3 (first) and 2: the carbon goes to slot 1.
    const NeighbourSlot& carbon = site.slots[0];
    EXPECT_EQ(Name(carbon.neighbourName), "C1AAB");
    EXPECT_EQ(carbon.bondOrder, kDouble);
    EXPECT_NEAR(Length(carbon.neighbourPosition - site.position), 13.4, 1e-3);
    EXPECT_NEAR(AngleDeg(carbon.direction, site.slots[2].direction), 125, 0.01);
    // The two heavy neighbours keep their 109.44 degrees, so in a flat site 360 - 109.44 - 125
    // leaves about 125.56, within the 0.1 allowed.
    EXPECT_NEAR(AngleDeg(carbon.direction, site.slots[1].direction), 125.5, 0.1);
    EXPECT_EQ(site.slots[3].element, kEmpty);
    const AtomRecord& added = bench.record(n, 3);
    EXPECT_NEAR(AngleDeg(added.slots[1].direction, added.slots[0].direction), 120, 0.01);
    EXPECT_NEAR(AngleDeg(added.slots[2].direction, added.slots[0].direction), 120, 0.01);
}

// ---- Ethynyl -------------------------------------------------------------------

TEST(MoleculeAttachEthynyl, MethaneBecomesAStraightEthyne)
{
    const Vec3 p{1, -2, 3};
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(p.x, p.y, p.z);
    ASSERT_TRUE(bench.Attach(n, kGroupEthynyl, "H1AAB"));
    const AtomRecord& site = bench.record(n, 0);
    EXPECT_EQ(Name(site.slots[0].neighbourName), "C1AAB");
    EXPECT_EQ(site.slots[0].bondOrder, kTriple);
    EXPECT_EQ(Name(site.slots[0].bondName), "BDAAA1");
    EXPECT_TRUE(Near3(site.slots[0].neighbourPosition, p + Vec3{0, 12.1f, 0}));
    EXPECT_EQ(Name(site.slots[1].neighbourName), "H1AAC");
    // The remaining hydrogen leaves its tetrahedral direction and moves straight opposite the
    // triple bond.
    EXPECT_TRUE(Near3(site.slots[1].neighbourPosition, p + Vec3{0, -10.7f, 0}));
    for (int s : {2, 3}) {
        EXPECT_EQ(site.slots[s].element, kEmpty);
        // A cleared slot leaves no serial behind.
        EXPECT_EQ(std::string(site.slots[s].neighbourName, 10), std::string(10, '\0'));
    }
    const AtomRecord& added = bench.record(n, 1);
    EXPECT_EQ(added.slots[0].bondOrder, kTriple);
    EXPECT_EQ(Name(added.slots[1].neighbourName), "H1AAH");
    EXPECT_EQ(Name(added.slots[1].bondName), "BDAAH1");
    // Bond and hydrogen lie on one line, so the lengths add: 12.1 + 10.7 = 22.8.
    EXPECT_TRUE(Near3(added.slots[1].neighbourPosition, p + Vec3{0, 22.8f, 0}));
}

// Unlike a methyl, an ethynyl does not replace a picked halogen. The chlorine stays in slot 1,
// H1AAC gives its slot and serial to the carbon, and the chain runs straight away from the
// chlorine.
TEST(MoleculeAttachEthynyl, OnChloromethaneTheChlorineStays)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupCl, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupEthynyl, "X1AAB--Cl"));
    const AtomRecord& site = bench.record(n, 0);
    EXPECT_EQ(Name(site.slots[0].neighbourName), "X1AAB--Cl");
    EXPECT_EQ(Name(site.slots[1].neighbourName), "C1AAC");
    EXPECT_EQ(site.slots[1].bondOrder, kTriple);
    EXPECT_TRUE(Near3(site.slots[1].neighbourPosition, {0, -12.1f, 0}));
    EXPECT_EQ(site.slots[2].element, kEmpty);
    EXPECT_EQ(site.slots[3].element, kEmpty);
    EXPECT_TRUE(Near3(bench.record(n, 1).slots[1].neighbourPosition, {0, -22.8f, 0}));
}

// ---- Refusals ------------------------------------------------------------------

// Small molecules built as a user would, for the refusal table.
int Methane(MoleculeWorkbench& b) { return b.PlaceMethane(0, 0); }
// Builds on a new methane and returns the molecule's number. Each step names an atom that must
// exist by then, so the order of the list matters.
int Steps(MoleculeWorkbench& b, std::initializer_list<std::pair<GroupKind, const char*>> steps)
{
    const int n = b.PlaceMethane(0, 0);
    // EXPECT and not ASSERT, because googletest's ASSERT macros can only be used in functions that
    // return void. A failed step is reported and the remaining steps still run.
    for (const auto& [group, at] : steps)
        EXPECT_TRUE(b.Attach(n, group, at)) << at;
    return n;
}
int Ethene(MoleculeWorkbench& b) { return Steps(b, {{kGroupVinyl, "H1AAB"}}); }
int Allene(MoleculeWorkbench& b) { return Steps(b, {{kGroupVinyl, "H1AAB"}, {kGroupVinyl, "H1AAH"}}); }
int Propene(MoleculeWorkbench& b) { return Steps(b, {{kGroupVinyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}}); }
// Record 0 ends up with a double bond in slot 1, a carbon in slot 2 and a chlorine in slot 3, so
// it has no hydrogen left to replace.
int ChloroPropene(MoleculeWorkbench& b)
{
    return Steps(b, {{kGroupVinyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupCl, "H1AAD"}});
}
int Ethyne(MoleculeWorkbench& b) { return Steps(b, {{kGroupEthynyl, "H1AAB"}}); }
int Propyne(MoleculeWorkbench& b) { return Steps(b, {{kGroupEthynyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}}); }
int Propane(MoleculeWorkbench& b) { return Steps(b, {{kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"}}); }
int Isobutane(MoleculeWorkbench& b)
{
    return Steps(b, {{kGroupMethyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"}});
}
int Neopentane(MoleculeWorkbench& b)
{
    return Steps(b, {{kGroupMethyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"},
                     {kGroupMethyl, "H1AAE"}});
}
int Methanol(MoleculeWorkbench& b) { return Steps(b, {{kGroupHydroxyl, "H1AAB"}}); }
int Methylamine(MoleculeWorkbench& b) { return Steps(b, {{kGroupAmino, "H1AAB"}}); }
int Acetaldehyde(MoleculeWorkbench& b) { return Steps(b, {{kGroupAldehyde, "H1AAB"}}); }
int Chloromethane(MoleculeWorkbench& b) { return Steps(b, {{kGroupCl, "H1AAB"}}); }
int Benzene(MoleculeWorkbench& b) { return b.PlaceBenzene(0, 0); }
// A sulfur record with four hydrogens (a methane renamed S1AAA).
int SulfurSite(MoleculeWorkbench& b)
{
    const int n = Methane(b);
    b.record(n, 0).name[0] = 'S';
    return n;
}
// A =C end without hydrogens: ethene's CH2 with both hydrogens emptied.
int BareEtheneEnd(MoleculeWorkbench& b)
{
    const int n = Ethene(b);
    // Element and bond order are cleared together, so that neither field still describes a
    // hydrogen; the names are left in place.
    for (int s : {1, 2})
        b.record(n, 1).slots[s].element = kEmpty, b.record(n, 1).slots[s].bondOrder = kNoBond;
    return n;
}
// A methane carbon with one slot emptied (neither saturated nor unsaturated).
int MethaneWithAGap(MoleculeWorkbench& b)
{
    const int n = Methane(b);
    b.record(n, 0).slots[3].element = kEmpty;
    b.record(n, 0).slots[3].bondOrder = kNoBond;
    return n;
}

TEST(MoleculeAttachCarbon, RefusalsChangeNothing)
{
    struct Case {
        const char* what;
        std::function<int(MoleculeWorkbench&)> build;
        int site;
        int markedSlot; // 0..3, or -1 for no mark
        // The bond order written for the new bond, which selects the group: single for methyl,
        // double for vinyl, triple for ethynyl. The first two rows use 0 and 4, which select none.
        int preset;
    };
    // Many rows mark a real hydrogen so that the refusal comes from the site and not from the
    // mark. In the ethyne rows, slot index 1 holds H1AAC and the triple bond is the reason. An
    // unmarked methane is refused for all three groups.
    const Case cases[] = {
        {"preset order 0", Methane, 0, 0, 0},
        {"preset order 4", Methane, 0, 0, 4},
        {"methyl, four hydrogens, no mark", Methane, 0, -1, kSingle},
        {"methyl, two double bonds", Allene, 1, 2, kSingle},
        {"methyl, three heavy neighbours beside a double bond", ChloroPropene, 0, 2, kSingle},
        {"methyl, double bond, no mark", Ethene, 1, -1, kSingle},
        {"methyl, triple bond without hydrogen", Propyne, 0, 2, kSingle},
        {"methyl, saturated without hydrogen", Neopentane, 0, 0, kSingle},
        {"methyl, saturated, no mark", Propane, 0, -1, kSingle},
        {"methyl, oxygen with its mark on an empty slot", Methanol, 1, 2, kSingle},
        {"vinyl on an oxygen", Methanol, 1, 1, kDouble},
        {"vinyl on a nitrogen", Methylamine, 1, 1, kDouble},
        {"vinyl on a sulfur", SulfurSite, 0, 0, kDouble},
        {"vinyl, three heavy neighbours", Isobutane, 0, 3, kDouble},
        {"vinyl, triple bond", Ethyne, 0, 1, kDouble},
        {"vinyl beside a carbon-oxygen double bond", Acetaldehyde, 1, 1, kDouble},
        {"vinyl, two double bonds", Allene, 1, 2, kDouble},
        {"vinyl, middle carbon of propene", Propene, 0, 2, kDouble},
        {"vinyl, benzene ring hydrogen", Benzene, 0, 1, kDouble},
        {"vinyl on the halogen of chloromethane", Chloromethane, 0, 0, kDouble},
        {"vinyl, four hydrogens, no mark", Methane, 0, -1, kDouble},
        {"vinyl, one neighbour, no mark", Chloromethane, 0, -1, kDouble},
        {"vinyl, =C end without hydrogens", BareEtheneEnd, 1, 1, kDouble},
        {"vinyl, site with an empty slot", MethaneWithAGap, 0, 0, kDouble},
        {"ethynyl on an oxygen", Methanol, 1, 1, kTriple},
        {"ethynyl on a sulfur", SulfurSite, 0, 0, kTriple},
        {"ethynyl, triple bond", Ethyne, 0, 1, kTriple},
        {"ethynyl, double bond", Ethene, 1, 1, kTriple},
        {"ethynyl, benzene ring hydrogen", Benzene, 0, 1, kTriple},
        {"ethynyl, two carbon neighbours", Propane, 0, 0, kTriple},
        {"ethynyl, four hydrogens, no mark", Methane, 0, -1, kTriple},
        {"ethynyl, site with an empty slot", MethaneWithAGap, 0, 0, kTriple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new workbench for each row keeps marks and hand-edited slots out of the next case.
        MoleculeWorkbench bench;
        const int n = c.build(bench);
        // The mark is written straight into the slot, because a direct call to AttachCarbon has no
        // argument for the picked slot.
        if (c.markedSlot >= 0)
            bench.record(n, c.site).slots[c.markedSlot].marks[0] = 1;
        // Passing AttachCarbon itself tests its own checks, without the dispatcher that
        // Attach-style calls could be stopped by first.
        EXPECT_TRUE(RefusedUnchanged(&AttachCarbon, bench.molecule(n), n, c.site, c.preset));
    }
}

} // namespace
} // namespace tesmora
