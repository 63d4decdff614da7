/*
 * Checks where each attached group puts its atoms, how it names and bonds them, and when it
 * refuses. Most tests build a reference site, run one operation through CallAsDispatcher and read
 * the result from both ends of the new bond: slot 1 of the site, and slot 1 of the record added
 * behind it. The others go through MoleculeWorkbench, so that a group meets a ring, a triple bond
 * or a halogen left by an earlier attach. Expected positions are literal coordinates, so a changed
 * bond length, angle or reference direction shows up as a moved atom.
 */
#include "AttachTestSupport.h"

namespace tesmora {
namespace {

using namespace attachtest;

// ---- Aldehyde, amino, nitro --------------------------------------------------

// The site at the origin, target along +y, reference direction +x.
TEST(MoleculeAttachTerminalPair, PlacesBothTerminalAtoms)
{
    // Positions are absolute, so a bond length comes out only after subtracting the centre: the
    // aldehyde oxygen lies (10.197, 6.496, 0) from its carbon, a length of 12.1. Slot numbers in
    // the field names count from 1, so slot3 is compared with slots[2].
    struct Case {
        const char* what;
        AttachOperation operation;
        int element;
        const char* name;
        Vec3 centre;
        const char* slot3Name;
        int slot3Order;
        Vec3 slot3;
        const char* slot2Name;
        int slot2Order;
        Vec3 slot2;
        double angle; // between the two terminal atoms
    };
    // In each row slot 3 takes the serial AAF and stays in the plane of the bond and the reference
    // direction (z is 0), while slot 2 takes AAG and is turned out of that plane towards -z. The
    // aldehyde puts slot 3 on the reference side (+x), the amino and nitro groups on the opposite
    // side.
    const Case cases[] = {
        {"aldehyde", &AttachAldehyde, kCarbon, "C1AAB", {0, 15.3f, 0}, "O1AAF", kDouble, {10.197f, 21.796f, 0}, "H1AAG",
         kSingle, {-9.347f, 20.660f, -2.627f}, 116.82},
        {"amino", &AttachAmino, kNitrogen, "N1AAB", {0, 14.7f, 0}, "H1AAF", kSingle, {-9.554f, 18.272f, 0}, "H1AAG",
         kSingle, {3.779f, 18.272f, -8.775f}, 102.97},
        {"nitro", &AttachNitro, kNitrogen, "N1AAB", {0, 14.7f, 0}, "O1AAF", kDouble, {-11.432f, 21.300f, 0}, "O1AAG",
         kDouble, {10.882f, 21.200f, -3.683f}, 117.89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Molecule m;
        MakeReferenceSite(m);
        ASSERT_TRUE(CallAsDispatcher(c.operation, m, 1, 0));

        // The site's slot and the new record describe the same bond from its two ends, so name,
        // position and bond name must agree in both. The new atom takes over the serial AAB and
        // the bond keeps its name BDAAA1, so neither uses up a new serial.
        const NeighbourSlot& target = m.records[0].slots[0];
        EXPECT_EQ(target.element, c.element);
        EXPECT_EQ(Name(target.neighbourName), c.name);
        EXPECT_EQ(Name(target.bondName), "BDAAA1");
        EXPECT_EQ(target.bondOrder, kSingle);
        EXPECT_TRUE(Near3(target.neighbourPosition, c.centre));
        // The mark that selected this slot as the target has to be gone after a successful attach,
        // or a later attach at this site would find it again.
        EXPECT_EQ(target.marks[0], 0);

        const AtomRecord& added = m.records[1];
        EXPECT_EQ(added.index, 1);
        EXPECT_EQ(Name(added.name), c.name);
        EXPECT_TRUE(Near3(added.position, c.centre));
        EXPECT_EQ(added.slots[0].element, kCarbon);
        EXPECT_EQ(Name(added.slots[0].neighbourName), "C1AAA");
        EXPECT_EQ(Name(added.slots[0].bondName), "BDAAA1");
        EXPECT_TRUE(Near3(added.slots[0].direction, {0, -1, 0}));

        const NeighbourSlot& s3 = added.slots[2];
        const NeighbourSlot& s2 = added.slots[1];
        EXPECT_EQ(Name(s3.neighbourName), c.slot3Name);
        EXPECT_EQ(Name(s3.bondName), "BDAAF1");
        EXPECT_EQ(s3.bondOrder, c.slot3Order);
        EXPECT_TRUE(Near3(s3.neighbourPosition, c.slot3));
        EXPECT_EQ(Name(s2.neighbourName), c.slot2Name);
        EXPECT_EQ(Name(s2.bondName), "BDAAG1");
        EXPECT_EQ(s2.bondOrder, c.slot2Order);
        EXPECT_TRUE(Near3(s2.neighbourPosition, c.slot2));
        // Directions are stored beside positions, so they are checked on their own. For the amino
        // group the offsets (-9.554, 3.572, 0) and (3.779, 3.572, -8.775), each 10.2 long, give a
        // cosine of -23.35 / 104.04 = -0.224, which is 102.97 degrees.
        EXPECT_NEAR(AngleDeg(s3.direction, s2.direction), c.angle, 0.01);
        EXPECT_EQ(added.slots[3].element, kEmpty);
    }
}

// Only the back link's element tells the site apart: the group's place is
// the same on C, O, N and S sites.
TEST(MoleculeAttachTerminalPair, SiteElementChangesOnlyTheBackLink)
{
    // The carbon site is the baseline that every other site is compared with, byte for byte.
    Molecule carbonSite;
    MakeReferenceSite(carbonSite);
    ASSERT_TRUE(CallAsDispatcher(&AttachAmino, carbonSite, 1, 0));
    const struct {
        char letter;
        int code;
    } sites[] = {{'O', kOxygen}, {'N', kNitrogen}, {'S', kSulfur}};
    for (const auto& site : sites) {
        SCOPED_TRACE(site.letter);
        Molecule m;
        MakeReferenceSite(m, site.letter);
        ASSERT_TRUE(CallAsDispatcher(&AttachAmino, m, 1, 0));
        EXPECT_EQ(m.records[1].slots[0].element, site.code);
        // Three bytes may differ from the baseline: the back link's element, the first letter of
        // the site's name and that same letter in the back link's copy of the name. Once they are
        // set back to carbon, any remaining difference means that the site's element leaked into
        // the geometry or the serials.
        m.records[1].slots[0].element = kCarbon;
        m.records[0].name[0] = 'C';
        m.records[1].slots[0].neighbourName[0] = 'C';
        EXPECT_TRUE(testkit::SameBytes(m, carbonSite));
    }
}

// A site with a triple bond elsewhere builds in a plane parallel to z.
TEST(MoleculeAttachTerminalPair, TripleBondSiteBuildsParallelToZ)
{
    // The aldehyde goes on after the ethynyl group, so its carbon is record 2: the methane carbon
    // is record 0 and the ethynyl group adds one record.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupEthynyl, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupAldehyde, "H1AAH"));
    const AtomRecord& added = bench.record(n, 2);
    // The normal is perpendicular to both z and the new bond, so a zero dot product puts slot 3 in
    // the plane that those two span.
    const Vec3 normal = UnitOrZero(Cross({0, 0, 1}, added.slots[0].direction));
    EXPECT_NEAR(Dot(added.slots[2].direction, normal), 0, 1e-5);
}

TEST(MoleculeAttachTerminalPair, NamesKeepTheHalogenAndCarryTheSerial)
{
    // Only the first letter of a replaced halogen's name changes; the serial and the "--Cl" behind
    // it stay, and the new record carries the same full name.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupCl, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupAldehyde, "X1AAB--Cl"));
    EXPECT_EQ(Name(bench.record(n, 1).name), "C1AAB--Cl");

    Molecule m;
    MakeReferenceSite(m);
    // New serials follow the highest one in use, wherever it stands. With AAY in slot 4 the first
    // oxygen gets AAZ, and the second carries over to ABA.
    SetName(m.records[0].slots[3].neighbourName, "H1AAY");
    ASSERT_TRUE(CallAsDispatcher(&AttachNitro, m, 1, 0));
    EXPECT_EQ(Name(m.records[1].slots[2].neighbourName), "O1AAZ");
    EXPECT_EQ(Name(m.records[1].slots[1].neighbourName), "O1ABA");
    EXPECT_EQ(Name(m.records[1].slots[1].bondName), "BDABA1");
}

// ---- Benzene ring ------------------------------------------------------------

TEST(MoleculeAttachPhenyl, BuildsTheHexagonOnTheReferencePlane)
{
    Molecule m;
    MakeReferenceSite(m);
    ASSERT_TRUE(CallAsDispatcher(&AttachPhenyl, m, 1, 0));
    EXPECT_EQ(Name(m.records[0].slots[0].neighbourName), "C1AAB*");
    EXPECT_EQ(Name(m.records[0].slots[0].bondName), "BDAAA1");
    EXPECT_EQ(m.records[0].slots[0].element, kCarbon);

    // Going round from the carbon bonded to the site, the hexagon has side 14 and its centre at
    // (0, 28, 0), so the first carbon is at y = 14 and the fourth, opposite it, at y = 42.
    const Vec3 carbons[6] = {{0, 14, 0},          {-12.124f, 21, 0}, {-12.124f, 35, 0},
                             {0, 42, 0},          {12.124f, 35, 0},  {12.124f, 21, 0}};
    // Each hydrogen lies 10.7 outside its carbon on the line from the ring centre, at radius 24.7.
    // The first entry is empty because that carbon holds the site instead of a hydrogen.
    const Vec3 hydrogens[6] = {{},
                               {-21.391f, 15.65f, 0},
                               {-21.391f, 40.35f, 0},
                               {0, 52.7f, 0},
                               {21.391f, 40.35f, 0},
                               {21.391f, 15.65f, 0}};
    // Bond orders of slot 1 and slot 2 of each ring carbon.
    const int orders[6][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 1}, {1, 2}, {2, 1}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        const AtomRecord& c = m.records[1 + k];
        EXPECT_EQ(c.index, 1 + k);
        EXPECT_EQ(c.slotCount, 4);
        EXPECT_EQ(c.name[5], '*');
        EXPECT_TRUE(Near3(c.position, carbons[k]));
        EXPECT_EQ(c.slots[0].bondOrder, orders[k][0]);
        EXPECT_EQ(c.slots[1].bondOrder, orders[k][1]);
        EXPECT_EQ(c.slots[1].element, kCarbon);
        EXPECT_EQ(c.slots[3].element, kEmpty);
        for (const NeighbourSlot& slot : c.slots)
            EXPECT_EQ(slot.marks[1], 0);
        // The first carbon has its own slot layout: slot 1 leads to the site, slot 2 closes the
        // ring to carbon 6 and slot 3 is the double bond to carbon 2. The other five use slot 1
        // for the previous carbon, slot 2 for the next and slot 3 for the hydrogen.
        if (k == 0) {
            EXPECT_EQ(c.slots[2].bondOrder, kDouble);
            EXPECT_TRUE(Near3(c.slots[2].neighbourPosition, carbons[1]));
            EXPECT_TRUE(Near3(c.slots[1].neighbourPosition, carbons[5]));
            continue;
        }
        EXPECT_EQ(c.slots[2].element, kHydrogen);
        EXPECT_TRUE(Near3(c.slots[2].neighbourPosition, hydrogens[k]));
        EXPECT_TRUE(Near3(c.slots[0].neighbourPosition, carbons[k - 1]));
        EXPECT_TRUE(Near3(c.slots[1].neighbourPosition, carbons[(k + 1) % 6]));
    }
}

// Eleven serials from AAU on, carrying from AAZ to ABA on the way.
TEST(MoleculeAttachPhenyl, NamesTheRingFromElevenSerials)
{
    Molecule m;
    MakeReferenceSite(m);
    SetName(m.records[0].slots[3].neighbourName, "H1AAT");
    ASSERT_TRUE(CallAsDispatcher(&AttachPhenyl, m, 1, 0));
    struct Expected {
        const char* name;
        const char* toPrevious; // slot 1's bond
        const char* toNext;     // slot 2's bond
        const char* hydrogen;   // slot 3
        const char* hydrogenBond;
    };
    // A ring bond shares the serial of the carbon it leads to, except the closing bond between
    // carbons 1 and 6, which takes AAV for itself. Five carbons, five hydrogens and that bond make
    // the eleven serials. In the first row the hydrogen columns hold carbon 2 and its bond.
    const Expected expected[6] = {
        {"C1AAB*", "BDAAA1", "BDAAV1*", "C1AAU*", "BDAAU1*"},
        {"C1AAU*", "BDAAU1*", "BDAAX1*", "H1AAW", "BDAAW1"},
        {"C1AAX*", "BDAAX1*", "BDAAZ1*", "H1AAY", "BDAAY1"},
        {"C1AAZ*", "BDAAZ1*", "BDABB1*", "H1ABA", "BDABA1"},
        {"C1ABB*", "BDABB1*", "BDABD1*", "H1ABC", "BDABC1"},
        {"C1ABD*", "BDABD1*", "BDAAV1*", "H1ABE", "BDABE1"},
    };
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        const AtomRecord& c = m.records[1 + k];
        EXPECT_EQ(Name(c.name), expected[k].name);
        EXPECT_EQ(Name(c.slots[0].bondName), expected[k].toPrevious);
        EXPECT_EQ(Name(c.slots[1].bondName), expected[k].toNext);
        EXPECT_EQ(Name(c.slots[2].neighbourName), expected[k].hydrogen);
        EXPECT_EQ(Name(c.slots[2].bondName), expected[k].hydrogenBond);
        const int next = k == 0 ? 5 : (k + 1) % 6; // ring carbon 1's slot 2 leads to ring carbon 6
        EXPECT_EQ(Name(c.slots[1].neighbourName), Name(m.records[1 + next].name));
    }
}

TEST(MoleculeAttachPhenyl, RingSiteStarsTheConnectingBond)
{
    // The site is a ring carbon here, so the bond between the two rings ends in a star as well, at
    // both ends. The second ring starts at record 6, behind the six records of the first.
    MoleculeWorkbench bench;
    const int n = bench.PlaceBenzene(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupBenzene, "H1AAG"));
    EXPECT_EQ(Name(bench.record(n, 0).slots[1].bondName), "BDAAC1*");
    EXPECT_EQ(Name(bench.record(n, 6).slots[0].bondName), "BDAAC1*");
    EXPECT_EQ(Name(bench.record(n, 6).name), "C1AAG*");
    // Record 9 is the far carbon of the new ring, 42 beyond the site at (0, -14, 0).
    EXPECT_TRUE(Near3(bench.record(n, 9).position, {0, -14 - 42, 0}));

    // A halogen's name keeps its symbol behind the ring carbon's star.
    const int c = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(c, kGroupCl, "H2AAB"));
    ASSERT_TRUE(bench.Attach(c, kGroupBenzene, "X2AAB--Cl"));
    // The star goes into the sixth character and so replaces the first dash of "--Cl". The bond to
    // a methane carbon gets no star.
    EXPECT_EQ(Name(bench.record(c, 1).name), "C2AAB*-Cl");
    EXPECT_EQ(Name(bench.record(c, 1).slots[0].bondName), "BDAAA2");
}

// ---- Sulfo and cyano -----------------------------------------------------------

TEST(MoleculeAttachSulfo, PlacesTheSulfurOxygensAndHydrogen)
{
    Molecule m;
    MakeReferenceSite(m);
    ASSERT_TRUE(CallAsDispatcher(&AttachSulfo, m, 1, 0));
    EXPECT_EQ(m.records[0].slots[0].element, kSulfur);
    EXPECT_EQ(Name(m.records[0].slots[0].neighbourName), "S1AAB");

    const AtomRecord& sulfur = m.records[1];
    EXPECT_EQ(Name(sulfur.name), "S1AAB");
    EXPECT_TRUE(Near3(sulfur.position, {0, 17.8f, 0}));
    EXPECT_EQ(sulfur.slots[0].element, kCarbon);
    EXPECT_EQ(Name(sulfur.slots[0].bondName), "BDAAA1");
    struct Expected {
        int slot;
        const char* name;
        const char* bond;
        int order;
        Vec3 at;
    };
    // The three oxygens stand 120 degrees apart around the bond axis, starting on the reference
    // side. The doubly bonded ones are 14.5 from the sulfur and the singly bonded one 16.6, yet
    // all three make the same angle with the back link.
    const Expected oxygens[3] = {{3, "O1AAF", "BDAAF1", kDouble, {14.005f, 21.557f, 0}},
                                 {4, "O1AAG", "BDAAG1", kDouble, {-7.002f, 21.557f, -12.129f}},
                                 {2, "O1AAH", "BDAAH1", kSingle, {-8.017f, 22.101f, 13.885f}}};
    for (const Expected& o : oxygens) {
        const NeighbourSlot& slot = sulfur.slots[o.slot - 1];
        EXPECT_EQ(slot.element, kOxygen);
        EXPECT_EQ(Name(slot.neighbourName), o.name);
        EXPECT_EQ(Name(slot.bondName), o.bond);
        EXPECT_EQ(slot.bondOrder, o.order);
        EXPECT_TRUE(Near3(slot.neighbourPosition, o.at)) << o.name;
        EXPECT_NEAR(AngleDeg(slot.direction, sulfur.slots[0].direction), 105.02, 0.01);
    }

    // Only the singly bonded oxygen becomes a record of its own, since it has a hydrogen to hold.
    // That is why this group adds two records.
    const AtomRecord& oxygen = m.records[2];
    EXPECT_EQ(oxygen.index, 2);
    EXPECT_EQ(Name(oxygen.name), "O1AAH");
    EXPECT_TRUE(Near3(oxygen.position, {-8.017f, 22.101f, 13.885f}));
    EXPECT_EQ(oxygen.slots[0].element, kSulfur);
    EXPECT_EQ(Name(oxygen.slots[0].neighbourName), "S1AAB");
    EXPECT_EQ(Name(oxygen.slots[0].bondName), "BDAAH1");
    EXPECT_EQ(Name(oxygen.slots[1].neighbourName), "H1AAI");
    EXPECT_EQ(Name(oxygen.slots[1].bondName), "BDAAI1");
    EXPECT_TRUE(Near3(oxygen.slots[1].neighbourPosition, {-8.385f, 31.492f, 14.523f}));
    EXPECT_NEAR(AngleDeg(oxygen.slots[1].direction, oxygen.slots[0].direction), 109.5, 0.01);
    EXPECT_EQ(oxygen.slots[2].element, kEmpty);
    EXPECT_EQ(oxygen.slots[3].element, kEmpty);
}

TEST(MoleculeAttachCyano, LiesInLineAtTheSiteLength)
{
    // Only the bond to the site depends on its element. The nitrogen always follows 11.6 further
    // along the same line, so on a carbon site it ends up at 15.3 + 11.6 = 26.9.
    const struct {
        char letter;
        int code;
        float length;
    } cases[] = {{'C', kCarbon, 15.3f}, {'N', kNitrogen, 14.7f}, {'O', kOxygen, 14.0f}, {'S', kSulfur, 17.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        Molecule m;
        MakeReferenceSite(m, c.letter);
        ASSERT_TRUE(CallAsDispatcher(&AttachCyano, m, 1, 0));
        EXPECT_EQ(m.records[0].slots[0].element, kCarbon);
        const AtomRecord& carbon = m.records[1];
        EXPECT_EQ(Name(carbon.name), "C1AAB");
        EXPECT_TRUE(Near3(carbon.position, {0, c.length, 0}));
        EXPECT_EQ(carbon.slots[0].element, c.code);
        EXPECT_EQ(carbon.slots[1].element, kNitrogen);
        EXPECT_EQ(carbon.slots[1].bondOrder, kTriple);
        EXPECT_EQ(Name(carbon.slots[1].neighbourName), "N1AAF");
        EXPECT_EQ(Name(carbon.slots[1].bondName), "BDAAF1");
        EXPECT_TRUE(Near3(carbon.slots[1].neighbourPosition, {0, c.length + 11.6f, 0}));
        EXPECT_EQ(carbon.slots[2].element, kEmpty);
        EXPECT_EQ(carbon.slots[3].element, kEmpty);
    }
}

TEST(MoleculeAttachSulfoCyano, HalogenNamesKeepTheirSymbol)
{
    // The second halogen goes on after the sulfo group has added records 1 and 2, so the cyano
    // carbon is record 3.
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupBr, "H1AAB"));
    ASSERT_TRUE(bench.Attach(n, kGroupSulfo, "X1AAB--Br"));
    EXPECT_EQ(Name(bench.record(n, 1).name), "S1AAB--Br");
    ASSERT_TRUE(bench.Attach(n, kGroupCl, "H1AAC"));
    ASSERT_TRUE(bench.Attach(n, kGroupCyano, "X1AAC--Cl"));
    EXPECT_EQ(Name(bench.record(n, 3).name), "C1AAC--Cl");
}

// ---- Refusals ------------------------------------------------------------------

TEST(MoleculeAttachGroups, RefusalsChangeNothing)
{
    const struct {
        const char* what;
        AttachOperation operation;
        int recordsAdded;
    } groups[] = {
        {"methyl", &AttachCarbon, 1},   {"aldehyde", &AttachAldehyde, 1}, {"amino", &AttachAmino, 1},
        {"nitro", &AttachNitro, 1},     {"phenyl", &AttachPhenyl, 6},     {"sulfo", &AttachSulfo, 2},
        {"cyano", &AttachCyano, 1},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.what);
        auto m = std::make_unique<Molecule>();

        MakeReferenceSite(*m);
        m->records[0].slots[0].marks[0] = 0;
        EXPECT_TRUE(RefusedUnchanged(g.operation, *m, 1, 0)) << "no marked slot";

        // The new records would reach past the table by one.
        MakeReferenceSite(*m);
        // For the phenyl group this gives a count of 95, whose six records would need indexes 95
        // to 100. With one record fewer they take 94 to 99 and fit.
        m->recordCount = kMaxRecords + 1 - g.recordsAdded;
        EXPECT_TRUE(RefusedUnchanged(g.operation, *m, 1, 0)) << "records do not fit";
        m->recordCount = kMaxRecords - g.recordsAdded;
        EXPECT_TRUE(CallAsDispatcher(g.operation, *m, 1, 0)) << "records just fit";

        // The marked slot holds no atom.
        MakeReferenceSite(*m);
        EmptySlot(m->records[0].slots[0]);
        // The mark is set after emptying, so it stands whatever emptying does to the slot's marks.
        m->records[0].slots[0].marks[0] = 1;
        EXPECT_TRUE(RefusedUnchanged(g.operation, *m, 1, 0)) << "marked empty slot";

        MakeReferenceSite(*m);
        // ZZZ is the last serial, and each group in the list needs at least one new one.
        SetName(m->records[0].slots[3].neighbourName, "H1ZZZ");
        EXPECT_TRUE(RefusedUnchanged(g.operation, *m, 1, 0)) << "serials used up";
    }

    auto m = std::make_unique<Molecule>();
    MakeReferenceSite(*m, 'P');
    EXPECT_TRUE(RefusedUnchanged(&AttachCyano, *m, 1, 0)) << "cyano on a site that is not C, N, O or S";
}

} // namespace
} // namespace tesmora
