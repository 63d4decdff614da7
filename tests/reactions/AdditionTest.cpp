/*
 * Exercises AdditionReaction, which cleaves a single carbon-carbon bond or adds H-H, H-Cl, H-Br,
 * Cl-Cl, Br-Br or H-OH across a multiple one. The tests build a small molecule in a
 * MoleculeWorkbench, name one bond, run a reaction kind, then read the molecule's records and
 * slots back. Carbons and oxygens have records of their own, while hydrogens and halogens exist
 * only in the slots of the atom they hang on. New atoms take the serials that follow the largest
 * one in the molecule, the first going to the end in record 0. Successful reactions mostly go
 * through React, which also checks the model; refusals and the coincident-ends case call the
 * reaction directly.
 */
#include "reactions/Addition.h"

#include "reactions/BranchMoves.h"

#include "ReactionTestKit.h"

#include <cstring>
#include <functional>

namespace tesmora {
namespace {

using namespace reactkit;

// Renames the terminal atom `from` to serial `serial` (its bond keeps its
// name): a molecule whose largest serial is `serial`.
void RenameTerminal(Molecule& m, std::string_view from, std::string_view serial)
{
    const testkit::SlotRef at = SlotNaming(m, from);
    // Stops before a negative record number is used as an index. A failed ASSERT leaves only this
    // helper, so the calling test carries on with the old name.
    ASSERT_GE(at.record, 0) << from;
    char* name = m.records[at.record].slots[at.slot].neighbourName;
    // Overwrites characters 2 to 4 and nothing else: H1AAH with serial AAZ becomes H1AAZ, keeping
    // the element letter, the molecule digit and the terminator. The serial must therefore be at
    // least three characters long.
    std::memcpy(name + 2, serial.data(), 3);
}

// Applies the reaction and checks the molecule keeps the model's invariants.
bool React(MoleculeWorkbench& bench, int n, std::string_view bond, int kind)
{
    // The bond name alone tells the reaction which molecule to change; n only selects the one
    // checked below, so the two have to agree.
    const bool changed = AdditionReaction(bench.table(), bond, kind);
    // Runs before the consistency check, since the reaction has moved atoms that the bond
    // directions depend on. The checks are EXPECTs, so the result still reaches the caller when
    // one fails.
    RefreshBondDirections(bench.table());
    EXPECT_TRUE(Consistent(bench.molecule(n), n));
    EXPECT_TRUE(testkit::AllFinite(bench.molecule(n)));
    return changed;
}

// ---- Cleavage ------------------------------------------------------------------

TEST(ReactionAddition, CleavingEthaneSeparatesTwoMethylFragments)
{
    // The first and the tenth molecule (digit ':').
    for (const int wanted : {1, 10}) {
        // The digit in a name is the character '0' plus the molecule number, so molecule 10 is
        // written with ':', the character after '9'.
        SCOPED_TRACE(wanted);
        MoleculeWorkbench bench;
        // For 10, nine methanes at x = -40 to -360 take the numbers 1 to 9, which leaves 10 for
        // the ethane. For 1 the loop does nothing.
        for (int k = 1; k < wanted; ++k)
            bench.PlaceMethane(float(-40 * k), 0);
        const int n = Ethane(bench, 0, 0);
        ASSERT_EQ(n, wanted);
        Molecule& m = bench.molecule(n);
        // Taken before the reaction because m refers to the live table, whose positions change
        // under it.
        const std::vector<NamedPoint> before = AllAtoms(m);
        const Vec3 pa = m.records[0].position, pb = m.records[1].position;

        ASSERT_TRUE(React(bench, n, BondName(n, "AAA"), kCleave));

        EXPECT_EQ(m.recordCount, 2);
        // The C-C bond was 15.3 long. Moving the first carbon by pa - pb doubles the gap to 30.6,
        // while the second carbon stays where it was.
        EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 30.6f, kTol);
        EXPECT_TRUE(Near3(m.records[1].position, pb));
        EXPECT_TRUE(Near3(m.records[0].position, pa + (pa - pb)));
        // The new hydrogens, named after the largest serial (AAH), stand at
        // 10.7 on the side facing the other fragment.
        struct NewH {
            int record;
            const char* serial;
            int other;
        };
        // Slot 0 held the cleaved C-C bond at both carbons and now holds the new hydrogen, so no
        // other slot has to be free.
        for (const NewH& h : {NewH{0, "AAI", 1}, NewH{1, "AAJ", 0}}) {
            const NeighbourSlot& s = m.records[h.record].slots[0];
            EXPECT_EQ(Str(s.neighbourName), AtomName('H', n, h.serial));
            EXPECT_EQ(Str(s.bondName), BondName(n, h.serial));
            EXPECT_EQ(s.element, kHydrogen);
            EXPECT_EQ(s.bondOrder, kSingle);
            const Vec3 c = m.records[h.record].position;
            EXPECT_NEAR(Dist(s.neighbourPosition, c), 10.7f, kTol);
            // An angle of 0 at the carbon means that the hydrogen and the other carbon lie in the
            // same direction from it.
            EXPECT_NEAR(AngleDeg(s.neighbourPosition, c, m.records[h.other].position), 0.0, kAngleTol);
        }
        // The first fragment moved rigidly with its carbon.
        const std::vector<NamedPoint> after = AllAtoms(m);
        // These three hydrogens belong to the first carbon. They must shift by the same vector as
        // the carbon, or the methyl group would be torn apart.
        for (const char* serial : {"AAC", "AAD", "AAE"})
            EXPECT_TRUE(Near3(PositionOf(after, AtomName('H', n, serial)),
                              PositionOf(before, AtomName('H', n, serial)) + (pa - pb)));
        EXPECT_TRUE(SlotsAgree(m));
    }
}

// Serials count like a number with 26 letters as digits: after AAZ comes ABA, and after AZZ both
// lower letters wrap to give BAA. Renaming one hydrogen is enough to set the starting point,
// because the reaction continues from the largest serial it finds. The new bond names must carry
// the same serials as the new atoms.
TEST(ReactionAddition, NewSerialsCarryIntoTheLetterBefore)
{
    struct Case {
        const char* largest;
        const char* h1;
        const char* h2;
    };
    for (const Case& c : {Case{"AAZ", "ABA", "ABB"}, Case{"AZZ", "BAA", "BAB"}}) {
        SCOPED_TRACE(c.largest);
        MoleculeWorkbench bench;
        const int n = Ethane(bench);
        RenameTerminal(bench.molecule(n), "H1AAH", c.largest);
        ASSERT_TRUE(React(bench, n, "BDAAA1", kCleave));
        const Molecule& m = bench.molecule(n);
        EXPECT_EQ(Str(m.records[0].slots[0].neighbourName), AtomName('H', 1, c.h1));
        EXPECT_EQ(Str(m.records[0].slots[0].bondName), BondName(1, c.h1));
        EXPECT_EQ(Str(m.records[1].slots[0].neighbourName), AtomName('H', 1, c.h2));
        EXPECT_EQ(Str(m.records[1].slots[0].bondName), BondName(1, c.h2));
    }
}

// ---- Refusals ------------------------------------------------------------------

TEST(ReactionAddition, RefusedReactionsLeaveTheTableByteIdentical)
{
    // One refused situation: build makes the molecule in a fresh workbench, and the kinds listed
    // are tried on it one at a time, so no kind sees what an earlier one did.
    struct Case {
        const char* what;
        std::function<int(MoleculeWorkbench&)> build; // answers the molecule number
        std::string bond;
        std::vector<int> kinds;
    };
    const std::vector<int> allKinds = {kCleave, kAddHH, kAddHCl, kAddHBr, kAddClCl, kAddBrBr, kAddHOH};
    const std::vector<Case> cases = {
        {"a C-H stick", [](MoleculeWorkbench& b) { return Ethane(b); }, "BDAAB1", allKinds},
        {"cleaving a double bond", [](MoleculeWorkbench& b) { return Ethene(b); }, "BDAAA1", {kCleave}},
        {"cleaving a triple bond", [](MoleculeWorkbench& b) { return Ethyne(b); }, "BDAAA1", {kCleave}},
        {"additions to a single bond", [](MoleculeWorkbench& b) { return Ethane(b); }, "BDAAA1",
         {kAddHH, kAddHCl, kAddHBr, kAddClCl, kAddBrBr, kAddHOH}},
        {"a benzene ring bond", [](MoleculeWorkbench& b) { return b.PlaceBenzene(0, 0); },
         "", allKinds}, // the name is read from the ring below
        {"a library stick", [](MoleculeWorkbench& b) { return Ethane(b); }, "C-C", allKinds},
        {"a digit of no molecule in use", [](MoleculeWorkbench& b) { return Ethane(b); }, "BDAAA2", allKinds},
        {"a digit below '1'", [](MoleculeWorkbench& b) { return Ethane(b); }, "BDAAA0", allKinds},
        {"an unknown kind", [](MoleculeWorkbench& b) { return Ethene(b); }, "BDAAA1", {7, -1}},
        {"a bond name in three slots",
         [](MoleculeWorkbench& b) {
             const int n = Ethene(b);
             // Ethene's two ends already carry BDAAA1, so this third slot leaves the name without
             // a unique pair of ends.
             std::strcpy(b.record(n, 0).slots[1].bondName, "BDAAA1");
             return n;
         },
         "BDAAA1", allKinds},
        {"a bond end in a deleted record",
         [](MoleculeWorkbench& b) {
             const int n = Ethene(b);
             // An index of -1 marks the record as deleted, though its slots still name the bond.
             b.record(n, 1).index = -1;
             return n;
         },
         "BDAAA1", allKinds},
        {"no serial after ZZZ",
         [](MoleculeWorkbench& b) {
             const int n = Ethane(b);
             // Cleavage needs two new serials. After ZZY only ZZZ is left, so the first hydrogen
             // could be named but not the second; the refusal has to come before anything is
             // written.
             RenameTerminal(b.molecule(n), "H1AAH", "ZZY");
             return n;
         },
         "BDAAA1", {kCleave}},
        {"no serial left for the hydroxyl hydrogen",
         [](MoleculeWorkbench& b) {
             const int n = Ethene(b);
             // H-OH uses three serials: one for the hydrogen, one for the oxygen and one for the
             // hydroxyl hydrogen. After ZZX there are only ZZY and ZZZ.
             RenameTerminal(b.molecule(n), "H1AAH", "ZZX");
             return n;
         },
         "BDAAA1", {kAddHOH}},
        {"a double-bond end without an empty slot",
         [](MoleculeWorkbench& b) {
             const int n = Ethene(b);
             // Slot 3 is the free place where the new atom would go. With it filled, the first
             // carbon has nowhere to take a fourth neighbour.
             NeighbourSlot& s = b.record(n, 0).slots[3];
             FillSlot(s, kHydrogen, "H1AAX", Vec3{0, -10.7f, 0}, kSingle, "BDAAX1", Vec3{0, -1, 0});
             return n;
         },
         "BDAAA1", {kAddHH, kAddHOH}},
        {"a triple-bond end with two substituents",
         [](MoleculeWorkbench& b) {
             const int n = Ethyne(b);
             // Gives the second carbon a substituent besides its hydrogen. An addition leaves a
             // flat end with three neighbours, so there is room for only one old substituent next
             // to the new atom.
             NeighbourSlot& s = b.record(n, 1).slots[2];
             FillSlot(s, kHydrogen, "H1AAX", Vec3{10.7f, 12.1f, 0}, kSingle, "BDAAX1", Vec3{1, 0, 0});
             return n;
         },
         "BDAAA1", {kAddHH, kAddBrBr}},
    };
    for (const Case& c : cases) {
        for (const int kind : c.kinds) {
            SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(kind));
            MoleculeWorkbench bench;
            const int n = c.build(bench);
            std::string bond = c.bond;
            if (bond.empty()) {
                // Ring bonds carry a '*' at index 6, right after the molecule digit, as in BDAAA1
                // followed by '*'. If several slots match, the last one is used; which ring bond
                // it is does not matter here.
                for (const NeighbourSlot& s : bench.record(n, 0).slots)
                    if (s.bondName[6] == '*')
                        bond = Str(s.bondName);
                ASSERT_FALSE(bond.empty());
            }
            // Copied after build, so the damage done on purpose is part of the expected state. The
            // reaction is then called directly, because React would also refresh the bond
            // directions and check the consistency of models that are deliberately broken.
            const auto before = std::make_unique<MoleculeTable>(bench.table());
            EXPECT_FALSE(AdditionReaction(bench.table(), bond, kind));
            EXPECT_TRUE(SameBytes(bench.table(), *before));
        }
    }
}

// H-OH is the one addition that appends a record, so it must be refused when the molecule already
// has kMaxRecords. H-Br only fills slots, so it still works on the same full molecule and the
// count stays the same.
TEST(ReactionAddition, HydroxylRecordThatWouldNotFitIsRefused)
{
    // Ethene grown to 100 records by a chain of methyl groups.
    MoleculeWorkbench bench;
    const int n = Ethene(bench);
    std::string site = "H1AAF";
    while (bench.molecule(n).recordCount < kMaxRecords) {
        // The count before attaching is also the index the new methyl carbon gets, which is how
        // the loop below finds it. A failed Attach ends the test here; otherwise the count would
        // stop growing and the loop would not end.
        const int before = bench.molecule(n).recordCount;
        ASSERT_TRUE(bench.Attach(n, kGroupMethyl, site)) << site;
        // The next site: a hydrogen of the carbon just added.
        for (const NeighbourSlot& s : bench.record(n, before).slots)
            if (s.element == kHydrogen)
                site = Str(s.neighbourName);
    }
    const auto snapshot = std::make_unique<MoleculeTable>(bench.table());
    EXPECT_FALSE(AdditionReaction(bench.table(), "BDAAA1", kAddHOH));
    EXPECT_TRUE(SameBytes(bench.table(), *snapshot));
    // Kinds that add no record still react.
    EXPECT_TRUE(React(bench, n, "BDAAA1", kAddHBr));
    EXPECT_EQ(bench.molecule(n).recordCount, kMaxRecords);
}

// ---- Isolated double bond ---------------------------------------------------------

// At each carbon the bond to the other carbon makes 109.5 degrees with each of
// its three other bonds.
void ExpectTetrahedralEnds(const Molecule& m, int a, int b)
{
    // Looks at both ends in turn, with the other end as the reference point for the angles.
    for (const int r : {a, b}) {
        const AtomRecord& rec = m.records[r];
        const Vec3 other = m.records[r == a ? b : a].position;
        int checked = 0;
        for (const NeighbourSlot& s : rec.slots) {
            // Leaves out the bond between the two ends by comparing positions, so it works
            // whichever slot holds that bond.
            if (s.element == kEmpty || Near3(s.neighbourPosition, other))
                continue;
            EXPECT_NEAR(AngleDeg(other, rec.position, s.neighbourPosition), 109.5, kAngleTol) << Str(s.neighbourName);
            ++checked;
        }
        // Without this count, a carbon that had lost a substituent would pass, since empty slots
        // are skipped without a check.
        EXPECT_EQ(checked, 3) << Str(rec.name);
    }
}

TEST(ReactionAddition, HydrogenAcrossEtheneGivesTetrahedralEthane)
{
    MoleculeWorkbench bench;
    const int n = Ethene(bench);
    ASSERT_TRUE(React(bench, n, "BDAAA1", kAddHH));
    const Molecule& m = bench.molecule(n);

    EXPECT_EQ(m.recordCount, 2);
    // The bond is lengthened by 2.1 rather than set to a fixed length. That is why ethene ends at
    // 15.5, while the double bond made from ethyne, 13.3 long, ends at 15.4.
    EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 15.5f, kTol);
    EXPECT_EQ(m.records[0].slots[0].bondOrder, kSingle);
    EXPECT_EQ(m.records[1].slots[0].bondOrder, kSingle);
    ExpectTetrahedralEnds(m, 0, 1);
    // Ethene's largest serial is AAH: H1 = AAI on atom A, H2 = AAJ on atom B.
    const testkit::SlotRef h1 = SlotNaming(m, "H1AAI"), h2 = SlotNaming(m, "H1AAJ");
    EXPECT_EQ(h1.record, 0);
    EXPECT_EQ(h2.record, 1);
    // A new atom and its bond share one serial: H1AAI hangs on BDAAI1.
    EXPECT_EQ(Str(m.records[0].slots[h1.slot].bondName), "BDAAI1");
    EXPECT_EQ(Str(m.records[1].slots[h2.slot].bondName), "BDAAJ1");
    EXPECT_TRUE(SlotsAgree(m));
}

TEST(ReactionAddition, HalogenAdditionsAcrossEthene)
{
    // What one carbon must have gained: the element, its bond length and its full name. Halogen
    // names start with X and end in the element symbol, as in X1AAJ--Cl.
    struct Side {
        int element;
        float length;
        const char* name;
    };
    struct Case {
        int kind;
        Side a, b;
    };
    // Side a belongs to record 0 and side b to record 1. In the mixed additions the hydrogen
    // therefore goes to the first carbon and the halogen to the second.
    const Case cases[] = {
        {kAddHCl, {kHydrogen, 10.7f, "H1AAI"}, {kChlorine, 17.6f, "X1AAJ--Cl"}},
        {kAddHBr, {kHydrogen, 10.7f, "H1AAI"}, {kBromine, 19.4f, "X1AAJ--Br"}},
        {kAddClCl, {kChlorine, 17.6f, "X1AAI--Cl"}, {kChlorine, 17.6f, "X1AAJ--Cl"}},
        {kAddBrBr, {kBromine, 19.4f, "X1AAI--Br"}, {kBromine, 19.4f, "X1AAJ--Br"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MoleculeWorkbench bench;
        const int n = Ethene(bench);
        ASSERT_TRUE(React(bench, n, "BDAAA1", c.kind));
        const Molecule& m = bench.molecule(n);
        EXPECT_EQ(m.recordCount, 2);
        EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 15.5f, kTol);
        int record = 0;
        for (const Side& side : {c.a, c.b}) {
            const testkit::SlotRef at = SlotNaming(m, side.name);
            // Confirms the record before at.slot is used, because a slot number means something
            // only within the record it was found in.
            ASSERT_EQ(at.record, record) << side.name;
            const NeighbourSlot& s = m.records[record].slots[at.slot];
            EXPECT_EQ(s.element, side.element);
            EXPECT_EQ(s.bondOrder, kSingle);
            EXPECT_NEAR(Dist(s.neighbourPosition, m.records[record].position), side.length, kTol);
            ++record;
        }
        ExpectTetrahedralEnds(m, 0, 1);
    }
}

TEST(ReactionAddition, WaterAcrossEtheneAppendsAHydroxylRecord)
{
    MoleculeWorkbench bench;
    const int n = Ethene(bench);
    ASSERT_TRUE(React(bench, n, "BDAAA1", kAddHOH));
    const Molecule& m = bench.molecule(n);

    ASSERT_EQ(m.recordCount, 3);
    // The oxygen has two neighbours, so it needs a record of its own, appended after the two
    // carbons. Slot 0 points back to the carbon under the bond name the carbon uses, and slot 1
    // holds the hydroxyl hydrogen.
    const AtomRecord& oxygen = m.records[2];
    EXPECT_EQ(oxygen.index, 2);
    EXPECT_EQ(Str(oxygen.name), "O1AAJ");
    EXPECT_NEAR(Dist(oxygen.position, m.records[1].position), 14.21f, kTol);
    EXPECT_EQ(Str(oxygen.slots[0].neighbourName), "C1AAB");
    EXPECT_EQ(Str(oxygen.slots[0].bondName), "BDAAJ1");
    EXPECT_EQ(oxygen.slots[1].element, kHydrogen);
    EXPECT_EQ(Str(oxygen.slots[1].neighbourName), "H1AAK");
    EXPECT_NEAR(Dist(oxygen.slots[1].neighbourPosition, oxygen.position), 9.42f, kTol);
    EXPECT_EQ(SlotNaming(m, "H1AAI").record, 0);
    ExpectTetrahedralEnds(m, 0, 1);
    EXPECT_TRUE(SlotsAgree(m));
}

TEST(ReactionAddition, SubstituentBranchesTurnRigidly)
{
    // Propene's methyl record and a styrene's phenyl ring (C=C outside the
    // ring) keep their inner geometry, and their distance to the end atom
    // that carries them, while that end becomes tetrahedral.
    for (const GroupKind group : {kGroupMethyl, kGroupBenzene}) {
        SCOPED_TRACE(int(group));
        MoleculeWorkbench bench;
        const int n = Ethene(bench);
        ASSERT_TRUE(bench.Attach(n, group, "H1AAF"));
        const Molecule& m = bench.molecule(n);
        // The carrying carbon, the group's records and their terminal atoms.
        std::vector<std::string> atoms = {"C1AAB"};
        // Records 0 and 1 are the ethene carbons, so the group starts at 2. The names are
        // collected before the reaction, which keeps the newly added hydrogens out of the
        // comparison.
        for (int r = 2; r < m.recordCount; ++r) {
            atoms.push_back(Str(m.records[r].name));
            for (const NeighbourSlot& s : m.records[r].slots)
                if (s.element == kHydrogen)
                    atoms.push_back(Str(s.neighbourName));
        }
        const std::vector<NamedPoint> before = AllAtoms(m);

        ASSERT_TRUE(React(bench, n, "BDAAA1", kAddHH));

        EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 15.5f, kTol);
        ExpectTetrahedralEnds(m, 0, 1);
        const std::vector<NamedPoint> after = AllAtoms(m);
        // Comparing the distance of each pair before and after shows rigid motion without knowing
        // the turn itself. For methyl that is five atoms, the carrying carbon included, and so ten
        // pairs.
        for (size_t i = 0; i < atoms.size(); ++i)
            for (size_t j = i + 1; j < atoms.size(); ++j)
                EXPECT_NEAR(Dist(PositionOf(after, atoms[i]), PositionOf(after, atoms[j])),
                            Dist(PositionOf(before, atoms[i]), PositionOf(before, atoms[j])), kTol)
                    << atoms[i] << "-" << atoms[j];
        EXPECT_TRUE(SlotsAgree(m));
    }
}

// ---- Triple bond -------------------------------------------------------------------

TEST(ReactionAddition, HydrogenAcrossEthyneGivesPlanarTransEthene)
{
    // The triple bond along +y in slot 1 of the first end (the methane's
    // upper hydrogen), and along a slanted direction in slot 2 (a lower one):
    // a fixed turn axis and one made from the substituent's direction.
    struct Case {
        // The methane hydrogen that the ethynyl group replaces. Its bond keeps its name and
        // becomes the triple bond: H1AAB hangs on BDAAA1, and H1AAC on BDAAB1.
        const char* site;
        const char* bond;
        const char* oldA; // the first end's hydrogen
    };
    for (const Case& c : {Case{"H1AAB", "BDAAA1", "H1AAC"}, Case{"H1AAC", "BDAAB1", "H1AAB"}}) {
        SCOPED_TRACE(c.site);
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(0, 0);
        ASSERT_TRUE(bench.Attach(n, kGroupEthynyl, c.site));
        ASSERT_TRUE(React(bench, n, c.bond, kAddHH));
        const Molecule& m = bench.molecule(n);
        const AtomRecord& a = m.records[0];
        const AtomRecord& b = m.records[1];

        EXPECT_EQ(m.recordCount, 2);
        // The bond order is stored once at each end, so both copies have to change from triple to
        // double.
        for (const testkit::SlotRef& end : SlotsOfBond(m, c.bond))
            EXPECT_EQ(m.records[end.record].slots[end.slot].bondOrder, kDouble);
        EXPECT_NEAR(Dist(a.position, b.position), 13.3f, kTol);
        // Ethyne's largest serial is AAH.
        const Vec3 newA = a.slots[SlotNaming(m, "H1AAI").slot].neighbourPosition;
        const Vec3 newB = b.slots[SlotNaming(m, "H1AAJ").slot].neighbourPosition;
        EXPECT_EQ(SlotNaming(m, "H1AAI").record, 0);
        EXPECT_EQ(SlotNaming(m, "H1AAJ").record, 1);
        const Vec3 oldA = a.slots[SlotNaming(m, c.oldA).slot].neighbourPosition;
        const Vec3 oldB = b.slots[SlotNaming(m, "H1AAH").slot].neighbourPosition;
        for (const auto& [h, centre] : {std::pair{newA, a.position}, std::pair{oldA, a.position},
                                        std::pair{newB, b.position}, std::pair{oldB, b.position}})
            EXPECT_NEAR(Dist(h, centre), 10.7f, kTol);
        // 120 degrees at both carbons.
        EXPECT_NEAR(AngleDeg(newA, a.position, oldA), 120.0, kAngleTol);
        EXPECT_NEAR(AngleDeg(newA, a.position, b.position), 120.0, kAngleTol);
        EXPECT_NEAR(AngleDeg(oldA, a.position, b.position), 120.0, kAngleTol);
        EXPECT_NEAR(AngleDeg(newB, b.position, oldB), 120.0, kAngleTol);
        EXPECT_NEAR(AngleDeg(newB, b.position, a.position), 120.0, kAngleTol);
        // Planar: every atom within 1e-3 of the plane of the carbons and newA.
        const Vec3 normal = UnitOrZero(Cross(b.position - a.position, newA - a.position));
        for (const Vec3 p : {oldA, newB, oldB})
            EXPECT_NEAR(Dot(p - a.position, normal), 0.0f, kTol);
        // Trans: the two new hydrogens on opposite sides of the C=C axis.
        const Vec3 axis = UnitOrZero(b.position - a.position);
        // Removes the part of the offset that runs along the C=C axis and keeps the sideways part.
        // With the axis along +y, a hydrogen 10.7 away at 120 degrees sits about 9.27 to one side;
        // its trans partner sits 9.27 to the other, and the dot product is about -86. A cis pair
        // would give +86.
        auto across = [&](Vec3 p, Vec3 c) {
            const Vec3 v = p - c;
            return v - Dot(v, axis) * axis;
        };
        EXPECT_LT(Dot(across(newA, a.position), across(newB, b.position)), 0.0f);
        EXPECT_LT(Dot(across(oldA, a.position), across(oldB, b.position)), 0.0f);
        EXPECT_TRUE(SlotsAgree(m));
    }
}

TEST(ReactionAddition, TwoAdditionsAcrossEthyneGiveEthane)
{
    // The double bond a triple-bond addition leaves is 13.3 long; the next
    // addition lengthens it by 2.1 to 15.4 and makes both ends tetrahedral.
    MoleculeWorkbench bench;
    const int n = Ethyne(bench);
    ASSERT_TRUE(React(bench, n, "BDAAA1", kAddHH));
    // The bond keeps its name when it turns from triple to double, so the same name can be used
    // again.
    ASSERT_TRUE(React(bench, n, "BDAAA1", kAddHH));
    const Molecule& m = bench.molecule(n);
    EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 15.4f, kTol);
    EXPECT_EQ(m.records[0].slots[0].bondOrder, kSingle);
    ExpectTetrahedralEnds(m, 0, 1);
    // Numbering goes on from the first addition, which used AAI and AAJ, so the second pair is AAK
    // and AAL.
    for (const char* h : {"H1AAK", "H1AAL"})
        EXPECT_GE(SlotNaming(m, h).record, 0) << h;
    EXPECT_TRUE(SlotsAgree(m));
}

TEST(ReactionAddition, TripleBondEndsKeepOtherSubstituentsAndTakeAHydroxyl)
{
    // A chlorine on the second end keeps its own bond length when the end
    // moves; H-OH puts a hydroxyl record on the second end.
    MoleculeWorkbench bench;
    const int n = Ethyne(bench);
    ASSERT_TRUE(bench.Attach(n, kGroupCl, "H1AAH"));
    ASSERT_TRUE(React(bench, n, "BDAAA1", kAddHOH));
    const Molecule& m = bench.molecule(n);

    EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 13.3f, kTol);
    // The chlorine took over the serial of the hydrogen it replaced. AAH is therefore still the
    // largest serial, and the new atoms start at AAI.
    const testkit::SlotRef cl = SlotNaming(m, "X1AAH--Cl");
    ASSERT_EQ(cl.record, 1);
    EXPECT_NEAR(Dist(m.records[1].slots[cl.slot].neighbourPosition, m.records[1].position), 17.6f, kTol);
    EXPECT_EQ(SlotNaming(m, "H1AAI").record, 0);
    ASSERT_EQ(m.recordCount, 3);
    EXPECT_EQ(Str(m.records[2].name), "O1AAJ");
    EXPECT_NEAR(Dist(m.records[2].position, m.records[1].position), 14.21f, kTol);
    EXPECT_NEAR(AngleDeg(m.records[2].position, m.records[1].position, m.records[0].position), 120.0, kAngleTol);
    EXPECT_TRUE(SlotsAgree(m));
}

TEST(ReactionAddition, CleavingCoincidentEndsKeepsThePreviousDirections)
{
    // A damaged model whose two bond ends lie on one point: the new hydrogens
    // go along the stored bond directions instead of nowhere.
    MoleculeWorkbench bench;
    const int n = Ethane(bench);
    Molecule& m = bench.molecule(n);
    // Read before the ends are made to coincide. This stored direction, from the first carbon to
    // the second, is the only trace left of where the bond pointed.
    const Vec3 up = m.records[0].slots[0].direction;
    // The position of the second carbon and the copies of both ends in the slots are changed
    // together, so the model agrees that the ends share one point.
    m.records[1].position = m.records[0].position;
    m.records[0].slots[0].neighbourPosition = m.records[0].position;
    m.records[1].slots[0].neighbourPosition = m.records[0].position;

    // Called without React, so the directions are not refreshed and the damaged model is not put
    // through the consistency check.
    ASSERT_TRUE(AdditionReaction(bench.table(), "BDAAA1", kCleave));

    EXPECT_TRUE(testkit::AllFinite(m));
    EXPECT_TRUE(Near3(m.records[0].slots[0].neighbourPosition, m.records[0].position + 10.7f * up));
    // The second carbon uses the opposite direction, so the two hydrogens point away from each
    // other even though their carbons coincide.
    EXPECT_TRUE(Near3(m.records[1].slots[0].neighbourPosition, m.records[1].position - 10.7f * up));
}

TEST(ReactionAddition, BromineAcrossPropyneMovesAMethylOnTheSecondEnd)
{
    struct Case {
        const char* site; // the ethyne hydrogen the methyl replaces
        int methylOn;     // record of the carbon carrying it
    };
    for (const Case& c : {Case{"H1AAH", 1}, Case{"H1AAC", 0}}) {
        SCOPED_TRACE(c.site);
        MoleculeWorkbench bench;
        const int n = Ethyne(bench);
        ASSERT_TRUE(bench.Attach(n, kGroupMethyl, c.site));
        const Molecule& m = bench.molecule(n);
        // Skips the leading H1 of the site: the methyl carbon takes the serial of the hydrogen it
        // replaces, so H1AAH gives C1AAH.
        const std::string methyl = "C1" + std::string(c.site + 2);
        const std::vector<NamedPoint> before = AllAtoms(m);

        ASSERT_TRUE(React(bench, n, "BDAAA1", kAddBrBr));

        const std::vector<NamedPoint> after = AllAtoms(m);
        const int r = bench.FindRecord(n, methyl);
        ASSERT_EQ(r, 2);
        EXPECT_NEAR(Dist(m.records[r].position, m.records[c.methylOn].position), 15.3f, kTol);
        // The first end keeps its old substituent in place. A methyl on the second end has to
        // travel with that carbon, so its position is not compared there, only its bond length and
        // shape.
        if (c.methylOn == 0) {
            EXPECT_TRUE(Near3(m.records[r].position, PositionOf(before, methyl)));
        }
        // The methyl group keeps its shape.
        for (const NeighbourSlot& h : m.records[r].slots) {
            if (h.element == kHydrogen) {
                EXPECT_NEAR(Dist(h.neighbourPosition, m.records[r].position),
                            Dist(PositionOf(before, Str(h.neighbourName)), PositionOf(before, methyl)), kTol);
            }
        }
        // Both bromines 19.4 from their carbons, trans to each other.
        Vec3 br[2];
        for (int e = 0; e < 2; ++e) {
            // The methyl group brought three hydrogens, AAI to AAK, so the bromines get AAL on the
            // first carbon and AAM on the second.
            const testkit::SlotRef at = SlotNaming(m, e == 0 ? "X1AAL--Br" : "X1AAM--Br");
            ASSERT_EQ(at.record, e);
            br[e] = m.records[e].slots[at.slot].neighbourPosition;
            EXPECT_NEAR(Dist(br[e], m.records[e].position), 19.4f, kTol);
        }
        // The limit is exactly the cis distance: at 120 degrees each bromine reaches 9.7 beyond
        // its carbon along the axis, so a cis pair is 13.3 + 19.4 = 32.7 apart. A trans pair is
        // also about 33.6 apart sideways, which makes roughly 46.9.
        EXPECT_GT(Dist(br[0], br[1]), Dist(m.records[0].position, m.records[1].position) + 19.4f);
        EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 13.3f, kTol);
        EXPECT_TRUE(SlotsAgree(m));
        (void)after;
    }
}

} // namespace
} // namespace tesmora
