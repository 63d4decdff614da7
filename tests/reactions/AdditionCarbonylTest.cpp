// Additions across a carbon-oxygen double bond: the simple carbonyl (the
// carbon turns tetrahedral about its pivot), the cumulated carbonyl (ketene,
// carbon dioxide), and the refusals.
#include "reactions/Addition.h"

#include "reactions/BranchMoves.h"

#include "LiteralMolecules.h"
#include "ReactionTestKit.h"

#include <functional>
#include <memory>

namespace tesmora {
namespace {

using namespace reactkit;
using literal::kCos60;
using literal::Ketene;
using literal::kSin60;
using literal::LiteralMolecule;

// The carbonyl carbon of the worked example, record 0 at the origin: the
// oxygen in slot 1, 12.09 along (-0.5, -0.866, 0) (serial AAB); a methyl
// carbon record in slot 2 at (15.3, 0, 0) (AAC, hydrogens AAD to AAF); a
// hydrogen in slot 3, 10.7 along (-0.5, 0.866, 0) (AAG); slot 4 empty.
void ExampleCarbonylAfter(MoleculeTable& table, std::string_view before, int n = 1)
{
    LiteralMolecule lit(table, n, before);
    const int c = lit.Record('C', {0, 0, 0});
    lit.Terminal(c, 1, kOxygen, {-kCos60, -kSin60, 0}, 12.09f, kDouble);
    lit.Methyl(c, 2, {1, 0, 0});
    lit.Terminal(c, 3, kHydrogen, {-kCos60, kSin60, 0}, 10.7f);
}
void ExampleCarbonyl(MoleculeTable& table, int n) { ExampleCarbonylAfter(table, "", n); }

// What each kind leaves on the carbon (slot 4) and on the oxygen.
struct KindResult {
    int kind;
    int carbonElement;
    float carbonLength;
    std::string carbonName; // neighbour name of slot 4
    int oxygenElement;      // the atom in the oxygen record's slot 2
    float oxygenLength;
    std::string oxygenPartner; // its name
    int recordsAdded;
};

TEST(ReactionCarbonylSimple, WorkedExampleTurnsTheCarbonTetrahedralAboutThePivot)
{
    const KindResult kinds[] = {
        {kAddHH, kHydrogen, 10.7f, "H1AAH", kHydrogen, 9.42f, "H1AAI", 1},
        {kAddHCl, kChlorine, 17.6f, "X1AAH--Cl", kHydrogen, 9.42f, "H1AAI", 1},
        {kAddHBr, kBromine, 19.4f, "X1AAH--Br", kHydrogen, 9.42f, "H1AAI", 1},
        {kAddClCl, kChlorine, 17.6f, "X1AAH--Cl", kChlorine, 16.3f, "X1AAI--Cl", 1},
        {kAddBrBr, kBromine, 19.4f, "X1AAH--Br", kBromine, 17.8f, "X1AAI--Br", 1},
        // The carbon's hydroxyl group takes AAH (its hydrogen AAI); the oxygen's
        // hydrogen then takes AAJ.
        {kAddHOH, kOxygen, 14.21f, "O1AAH", kHydrogen, 9.42f, "H1AAJ", 2},
    };
    const Vec3 oxygenDirection{-0.3338f, -0.4713f, 0.8164f};
    const Vec3 addedDirection{-0.3338f, -0.4713f, -0.8164f};
    for (const KindResult& k : kinds) {
        SCOPED_TRACE(k.kind);
        auto table = std::make_unique<MoleculeTable>();
        ExampleCarbonyl(*table, 1);
        Molecule& m = table->molecules[0];
        const Vec3 pivot = m.records[1].position;
        const NeighbourSlot partnerBefore = m.records[0].slots[2];

        ASSERT_TRUE(React(*table, 1, "BDAAB1", k.kind));

        const AtomRecord& c = m.records[0];
        EXPECT_EQ(m.recordCount, 2 + k.recordsAdded);
        // The pivot (the methyl carbon) and the partner (the hydrogen) stay.
        EXPECT_TRUE(Near3(m.records[1].position, pivot));
        EXPECT_TRUE(Near3(c.slots[1].neighbourPosition, pivot));
        EXPECT_TRUE(Near3(c.slots[2].neighbourPosition, partnerBefore.neighbourPosition));
        EXPECT_TRUE(Near3(c.position, Vec3{}));

        // The oxygen keeps its name and bond name, now singly bonded at 14.21.
        const NeighbourSlot& o = c.slots[0];
        EXPECT_EQ(o.element, kOxygen);
        EXPECT_EQ(o.bondOrder, kSingle);
        EXPECT_EQ(Str(o.neighbourName), "O1AAB");
        EXPECT_EQ(Str(o.bondName), "BDAAB1");
        EXPECT_TRUE(Near3(o.direction, oxygenDirection));
        EXPECT_NEAR(Dist(o.neighbourPosition, c.position), 14.21f, kTol);

        const NeighbourSlot& added = c.slots[3];
        EXPECT_EQ(added.element, k.carbonElement);
        EXPECT_EQ(added.bondOrder, kSingle);
        EXPECT_EQ(Str(added.neighbourName), k.carbonName);
        EXPECT_EQ(Str(added.bondName), "BDAAH1");
        EXPECT_TRUE(Near3(added.direction, addedDirection));
        EXPECT_NEAR(Dist(added.neighbourPosition, c.position), k.carbonLength, kTol);

        EXPECT_NEAR(AngleDeg(pivot, c.position, o.neighbourPosition), 109.5, 0.01);
        EXPECT_NEAR(AngleDeg(pivot, c.position, added.neighbourPosition), 109.5, 0.01);
        EXPECT_NEAR(AngleDeg(o.neighbourPosition, c.position, added.neighbourPosition), 109.44, 0.01);
        EXPECT_NEAR(AngleDeg(partnerBefore.neighbourPosition, c.position, o.neighbourPosition), 103.96, 0.01);
        EXPECT_NEAR(AngleDeg(partnerBefore.neighbourPosition, c.position, added.neighbourPosition), 103.96, 0.01);

        // The former carbonyl oxygen is the last record: bonded back to the
        // carbon, with its hydrogen or halogen.
        const AtomRecord& oxygen = m.records[m.recordCount - 1];
        EXPECT_EQ(Str(oxygen.name), "O1AAB");
        EXPECT_EQ(Str(oxygen.slots[0].neighbourName), "C1AAA");
        EXPECT_EQ(oxygen.slots[1].element, k.oxygenElement);
        EXPECT_EQ(Str(oxygen.slots[1].neighbourName), k.oxygenPartner);
        EXPECT_NEAR(Dist(oxygen.slots[1].neighbourPosition, oxygen.position), k.oxygenLength, kTol);
        if (k.kind == kAddHOH) {
            // The carbon's hydroxyl oxygen is the first record appended.
            EXPECT_EQ(Str(m.records[2].name), "O1AAH");
            EXPECT_EQ(Str(m.records[2].slots[0].neighbourName), "C1AAA");
        }
    }
}

// Acetaldehyde as the builder makes it (a methane with an aldehyde group):
// molecule n, the aldehyde carbon record 1 with its C=O bond name.
std::string Acetaldehyde(MoleculeWorkbench& bench, int& n)
{
    n = MethaneWith(bench, kGroupAldehyde);
    const AtomRecord& c = bench.record(n, 1);
    for (const NeighbourSlot& s : c.slots)
        if (s.element == kOxygen && s.bondOrder == kDouble)
            return Str(s.bondName);
    ADD_FAILURE() << "no C=O bond";
    return {};
}

TEST(ReactionCarbonylSimple, EveryKindOnAnAldehydeKeepsTheModelSound)
{
    // Kind, halogen expected on the oxygen (0: a hydrogen), records added.
    struct Case {
        int kind;
        int oxygenPartner;
        float oxygenLength;
        int recordsAdded;
    };
    const Case cases[] = {{kAddHH, kHydrogen, 9.42f, 1},  {kAddHCl, kHydrogen, 9.42f, 1},
                          {kAddHBr, kHydrogen, 9.42f, 1}, {kAddClCl, kChlorine, 16.3f, 1},
                          {kAddBrBr, kBromine, 17.8f, 1}, {kAddHOH, kHydrogen, 9.42f, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        MoleculeWorkbench bench;
        int n = 0;
        const std::string bond = Acetaldehyde(bench, n);
        Molecule& m = bench.molecule(n);
        const int before = m.recordCount;
        ASSERT_TRUE(React(bench.table(), n, bond, k.kind));
        EXPECT_EQ(m.recordCount, before + k.recordsAdded);

        // The carbon is tetrahedral: four neighbours, every angle near 109.5
        // (the pivot's exactly; the partner's at about 104 when the old angles
        // were 120).
        const AtomRecord& c = m.records[1];
        int occupied = 0;
        for (const NeighbourSlot& s : c.slots)
            occupied += s.element != kEmpty;
        EXPECT_EQ(occupied, 4);
        const int oxygenRecord = bench.FindRecord(n, Str(c.slots[2].neighbourName));
        ASSERT_GE(oxygenRecord, before);
        const AtomRecord& oxygen = m.records[oxygenRecord];
        EXPECT_EQ(oxygen.slots[1].element, k.oxygenPartner);
        EXPECT_NEAR(Dist(oxygen.slots[1].neighbourPosition, oxygen.position), k.oxygenLength, kTol);
        EXPECT_NEAR(Dist(oxygen.position, c.position), 14.21f, kTol);
        // The pivot is the methyl carbon in slot 1.
        EXPECT_NEAR(AngleDeg(m.records[0].position, c.position, oxygen.position), 109.5, 0.01);
        EXPECT_NEAR(AngleDeg(m.records[0].position, c.position, c.slots[3].neighbourPosition), 109.5, 0.01);
        if (k.kind == kAddHOH) {
            // Two hydroxyl groups on the carbon.
            EXPECT_EQ(c.slots[3].element, kOxygen);
            EXPECT_GE(bench.FindRecord(n, Str(c.slots[3].neighbourName)), before);
        }
    }
}

// Which neighbour is the pivot: for every row of the pivot table and every
// mix of light (hydrogen) and heavy (carbon record) candidates, the expected
// pivot is placed along +x and the partner at 120 degrees from it; the new
// bonds then make 109.5 degrees with the pivot and about 104 with the partner.
TEST(ReactionCarbonylSimple, PivotFollowsTheTableAndTheHeavyNeighbour)
{
    struct Row {
        int oxygen, empty, first, second;
    };
    const Row rows[] = {{1, 4, 3, 2}, {1, 3, 4, 2}, {1, 2, 3, 4}, {2, 4, 3, 1}, {2, 3, 4, 1}, {2, 1, 3, 4},
                        {3, 4, 1, 2}, {3, 1, 4, 2}, {3, 2, 1, 4}, {4, 1, 3, 2}, {4, 3, 1, 2}, {4, 2, 3, 1}};
    for (const Row& row : rows) {
        for (const bool firstHeavy : {false, true}) {
            for (const bool secondHeavy : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "oxygen " << row.oxygen << " empty " << row.empty << " heavy "
                                                  << firstHeavy << secondHeavy);
                const bool pivotIsFirst = firstHeavy != secondHeavy ? firstHeavy : !firstHeavy;
                const int pivot = pivotIsFirst ? row.first : row.second;
                const int partner = pivotIsFirst ? row.second : row.first;
                const bool pivotHeavy = pivotIsFirst ? firstHeavy : secondHeavy;
                const bool partnerHeavy = pivotIsFirst ? secondHeavy : firstHeavy;

                auto table = std::make_unique<MoleculeTable>();
                LiteralMolecule lit(*table, 1);
                const int c = lit.Record('C', {0, 0, 0});
                lit.Terminal(c, row.oxygen, kOxygen, {-kCos60, -kSin60, 0}, 12.09f, kDouble);
                const Vec3 pivotDirection{1, 0, 0}, partnerDirection{-kCos60, kSin60, 0};
                if (pivotHeavy)
                    lit.Methyl(c, pivot, pivotDirection);
                else
                    lit.Terminal(c, pivot, kHydrogen, pivotDirection, 10.7f);
                if (partnerHeavy)
                    lit.Methyl(c, partner, partnerDirection);
                else
                    lit.Terminal(c, partner, kHydrogen, partnerDirection, 10.7f);
                const std::string bond = Str(table->molecules[0].records[0].slots[row.oxygen - 1].bondName);

                ASSERT_TRUE(React(*table, 1, bond, kAddHH));
                const AtomRecord& rec = table->molecules[0].records[0];
                const Vec3 o = rec.slots[row.oxygen - 1].neighbourPosition;
                const Vec3 h = rec.slots[row.empty - 1].neighbourPosition;
                EXPECT_NEAR(AngleDeg(pivotDirection, Vec3{}, o), 109.5, 0.01);
                EXPECT_NEAR(AngleDeg(pivotDirection, Vec3{}, h), 109.5, 0.01);
                EXPECT_NEAR(AngleDeg(partnerDirection, Vec3{}, o), 103.96, 0.01);
                EXPECT_NEAR(AngleDeg(partnerDirection, Vec3{}, h), 103.96, 0.01);
            }
        }
    }
}

TEST(ReactionCarbonylCumulated, KeteneOxygenTurnsTrigonalBesideTheCarbonCarbonDoubleBond)
{
    for (const int kind : {int(kAddHH), int(kAddHCl), int(kAddBrBr), int(kAddHOH)}) {
        SCOPED_TRACE(kind);
        auto table = std::make_unique<MoleculeTable>();
        Ketene(*table, 1);
        Molecule& m = table->molecules[0];
        const Molecule before = m;

        ASSERT_TRUE(React(*table, 1, "BDAAE1", kind));
        EXPECT_EQ(m.recordCount, kind == kAddHOH ? 4 : 3);

        // The far carbon, its hydrogens and the C=C bond stay as they were.
        const AtomRecord& c = m.records[1];
        EXPECT_TRUE(Near3(m.records[0].position, before.records[0].position));
        EXPECT_TRUE(Near3(c.position, before.records[1].position));
        EXPECT_EQ(c.slots[0].bondOrder, kDouble);
        EXPECT_EQ(m.records[0].slots[0].bondOrder, kDouble);
        for (int s = 1; s < 3; ++s)
            EXPECT_TRUE(Near3(m.records[0].slots[s].neighbourPosition, before.records[0].slots[s].neighbourPosition));

        // The new atom takes the lower empty slot (3) and H1 (AAF); it stands
        // in the plane of the far carbon's substituents, 120 degrees from the
        // C=C bond, on the side of the far carbon's first hydrogen (+y).
        const NeighbourSlot& added = c.slots[2];
        EXPECT_EQ(Str(added.bondName), "BDAAF1");
        EXPECT_NEAR(added.neighbourPosition.z, 0.0f, kTol);
        EXPECT_GT(added.neighbourPosition.y, 0.0f);
        EXPECT_NEAR(AngleDeg(m.records[0].position, c.position, added.neighbourPosition), 120.0, 0.01);
        const float length = kind == kAddHOH ? 14.21f : kind == kAddBrBr ? 19.4f : kind == kAddHCl ? 17.6f : 10.7f;
        EXPECT_NEAR(Dist(added.neighbourPosition, c.position), length, kTol);

        // The oxygen, at -120 degrees, is a hydroxyl oxygen named after the next
        // free serial with the bond of the same serial: H2's serial (AAG) unless
        // the carbon's own hydroxyl hydrogen has just taken it (H-OH: AAH).
        const NeighbourSlot& o = c.slots[1];
        const std::string serial = kind == kAddHOH ? "AAH" : "AAG";
        EXPECT_EQ(o.element, kOxygen);
        EXPECT_EQ(o.bondOrder, kSingle);
        EXPECT_EQ(Str(o.neighbourName), "O1" + serial);
        EXPECT_EQ(Str(o.bondName), "BD" + serial + "1");
        EXPECT_NEAR(o.neighbourPosition.z, 0.0f, kTol);
        EXPECT_LT(o.neighbourPosition.y, 0.0f);
        EXPECT_NEAR(Dist(o.neighbourPosition, c.position), 14.21f, kTol);
        EXPECT_NEAR(AngleDeg(m.records[0].position, c.position, o.neighbourPosition), 120.0, 0.01);
        EXPECT_NEAR(AngleDeg(added.neighbourPosition, c.position, o.neighbourPosition), 120.0, 0.01);
        const AtomRecord& oxygen = m.records[m.recordCount - 1];
        EXPECT_EQ(Str(oxygen.name), "O1" + serial);
        EXPECT_EQ(oxygen.slots[1].element, kind == kAddBrBr ? kBromine : kHydrogen);
    }
}

// O=C=O with its axis along `axis` through the origin: the carbon (record 0)
// with the oxygens 11.6 away in slots 1 (AAB, bond BDAAB) and 2 (AAC).
void CarbonDioxide(MoleculeTable& table, int n, Vec3 axis)
{
    LiteralMolecule lit(table, n);
    const int c = lit.Record('C', {0, 0, 0});
    lit.Terminal(c, 1, kOxygen, -axis, 11.6f, kDouble);
    lit.Terminal(c, 2, kOxygen, axis, 11.6f, kDouble);
}

TEST(ReactionCarbonylCumulated, CarbonDioxideTiltsTheNewHydrogenOutOfThePlane)
{
    // Along x the reference point (1, 0, 1) fixes the plane; along (1, 0, 1)
    // it lies on the axis and a perpendicular plane stands in.
    for (const Vec3 axis : {Vec3{1, 0, 0}, Vec3{0.70710678f, 0, 0.70710678f}}) {
        SCOPED_TRACE(axis.z);
        auto table = std::make_unique<MoleculeTable>();
        CarbonDioxide(*table, 1, axis);
        Molecule& m = table->molecules[0];
        const Vec3 farOxygen = m.records[0].slots[1].neighbourPosition;

        ASSERT_TRUE(React(*table, 1, "BDAAB1", kAddHH));

        const AtomRecord& c = m.records[0];
        EXPECT_EQ(c.slots[1].bondOrder, kDouble);
        EXPECT_TRUE(Near3(c.slots[1].neighbourPosition, farOxygen));
        const Vec3 h = c.slots[2].neighbourPosition;
        const Vec3 o = c.slots[0].neighbourPosition;
        EXPECT_EQ(c.slots[2].element, kHydrogen);
        EXPECT_NEAR(Dist(h, c.position), 10.7f, kTol);
        EXPECT_NEAR(Dist(o, c.position), 14.21f, kTol);
        EXPECT_NEAR(AngleDeg(farOxygen, c.position, h), 120.0, 0.01);
        EXPECT_NEAR(AngleDeg(farOxygen, c.position, o), 120.0, 0.01);
        EXPECT_NEAR(AngleDeg(h, c.position, o), 119.09, 0.02);
    }
}

// Refused reactions change nothing, not a byte of the table.
TEST(ReactionCarbonyl, RefusalsLeaveTheTableByteIdentical)
{
    struct Case {
        const char* what;
        std::function<std::string(MoleculeWorkbench&)> build; // answers the bond name
        std::vector<int> kinds;
    };
    const std::vector<int> allKinds{kCleave, kAddHH, kAddHCl, kAddHBr, kAddClCl, kAddBrBr, kAddHOH};
    // The bond name of slot `s` (0..3) of record r of molecule 1.
    auto bondOf = [](MoleculeWorkbench& bench, int r, int s) { return Str(bench.record(1, r).slots[s].bondName); };
    // Fills molecule 1 up to `count` records with deleted ones.
    auto padTo = [](MoleculeWorkbench& bench, int count) {
        Molecule& m = bench.molecule(1);
        for (int r = m.recordCount; r < count; ++r)
            m.records[r].index = -1;
        m.recordCount = count;
    };
    const std::vector<Case> cases = {
        {"cleaving a C=O bond", [](MoleculeWorkbench& bench) { int n = 0; return Acetaldehyde(bench, n); }, {kCleave}},
        {"N=O of a nitro group",
         [&](MoleculeWorkbench& bench) {
             MethaneWith(bench, kGroupNitro);
             return bondOf(bench, 1, 2);
         },
         allKinds},
        {"S=O of a sulfo group",
         [&](MoleculeWorkbench& bench) {
             MethaneWith(bench, kGroupSulfo);
             for (const NeighbourSlot& s : bench.record(1, 1).slots)
                 if (s.element == kOxygen && s.bondOrder == kDouble)
                     return Str(s.bondName);
             return std::string();
         },
         allKinds},
        {"a carbonyl carbon with two empty slots",
         [](MoleculeWorkbench& bench) {
             LiteralMolecule lit(bench.table(), 1);
             const int c = lit.Record('C', {0, 0, 0});
             lit.Terminal(c, 1, kOxygen, {0, -1, 0}, 12.09f, kDouble);
             lit.Terminal(c, 2, kHydrogen, {1, 0, 0}, 10.7f);
             return std::string("BDAAB1");
         },
         allKinds},
        {"a carbonyl carbon without an empty slot",
         [](MoleculeWorkbench& bench) {
             LiteralMolecule lit(bench.table(), 1);
             const int c = lit.Record('C', {0, 0, 0});
             lit.Terminal(c, 1, kOxygen, {0, -1, 0}, 12.09f, kDouble);
             for (int s = 2; s <= 4; ++s)
                 lit.Terminal(c, s, kHydrogen, {float(s - 3), 1, 0.5f}, 10.7f);
             return std::string("BDAAB1");
         },
         allKinds},
        {"H-OH on an aldehyde with room for one record",
         [&](MoleculeWorkbench& bench) {
             int n = 0;
             const std::string bond = Acetaldehyde(bench, n);
             padTo(bench, 99);
             return bond;
         },
         {kAddHOH}},
        {"a ketene carbonyl with room for no record",
         [&](MoleculeWorkbench& bench) {
             Ketene(bench.table(), 1);
             padTo(bench, 100);
             return std::string("BDAAE1");
         },
         allKinds},
        {"H-OH on a ketene carbonyl with room for one record",
         [&](MoleculeWorkbench& bench) {
             Ketene(bench.table(), 1);
             padTo(bench, 99);
             return std::string("BDAAE1");
         },
         {kAddHOH}},
        {"a ketene carbonyl whose serials run out",
         // Largest serial ZZX (the oxygen): ZZY and ZZZ are left, one short of
         // the three a cumulated carbonyl names.
         [](MoleculeWorkbench& bench) {
             Ketene(bench.table(), 1, false, "ZZS");
             return std::string("BDZZX1");
         },
         allKinds},
        {"H-OH on a carbonyl whose serials run out",
         [](MoleculeWorkbench& bench) {
             ExampleCarbonylAfter(bench.table(), "ZZQ");
             return std::string("BDZZS1");
         },
         {kAddHOH}},
    };
    for (const Case& k : cases) {
        for (const int kind : k.kinds) {
            SCOPED_TRACE(::testing::Message() << k.what << ", kind " << kind);
            MoleculeWorkbench bench;
            const std::string bond = k.build(bench);
            ASSERT_FALSE(bond.empty());
            ASSERT_EQ(SlotsOfBond(bench.molecule(1), bond).size(), 1u);
            auto before = std::make_unique<MoleculeTable>(bench.table());
            EXPECT_FALSE(AdditionReaction(bench.table(), bond, kind));
            EXPECT_TRUE(SameBytes(bench.table(), *before));
        }
    }
}

// The pre-checks are exact: with room for one record and the serials of the
// simple case, the additions that need no more still run.
TEST(ReactionCarbonyl, AdditionsThatFitExactlyStillRun)
{
    {
        MoleculeWorkbench bench;
        int n = 0;
        const std::string bond = Acetaldehyde(bench, n);
        Molecule& m = bench.molecule(n);
        for (int r = m.recordCount; r < 99; ++r)
            m.records[r].index = -1;
        m.recordCount = 99;
        EXPECT_TRUE(React(bench.table(), n, bond, kAddHCl));
        EXPECT_EQ(m.recordCount, 100);
    }
    {
        // Largest serial ZZX: H1 is ZZY and the oxygen's hydrogen ZZZ.
        auto table = std::make_unique<MoleculeTable>();
        ExampleCarbonylAfter(*table, "ZZQ");
        ASSERT_TRUE(React(*table, 1, "BDZZS1", kAddHH));
        EXPECT_EQ(Str(table->molecules[0].records[0].slots[3].neighbourName), "H1ZZY");
        EXPECT_EQ(Str(table->molecules[0].records[2].slots[1].neighbourName), "H1ZZZ");
    }
}

} // namespace
} // namespace tesmora
