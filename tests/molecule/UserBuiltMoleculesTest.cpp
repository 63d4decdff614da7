// Molecules built only through the attach dispatcher, step by step as a user
// builds them with the group tools; the workbench checks the consistency of
// the molecule after every step.
#include "AttachTestSupport.h"

#include <vector>

namespace tesmora {
namespace {

using namespace attachtest;

// The pick is by name, so the atom must already exist when the step runs, either from the start
// molecule or from an earlier step.
struct Step {
    GroupKind group;
    const char* at; // the picked hydrogen or halogen
};

// The formula covers the whole molecule after the last step, start atoms included.
struct Recipe {
    const char* name;
    bool startWithBenzene;
    std::vector<Step> steps;
    std::map<int, int> formula; // element code -> atoms
};

// Elements with a zero count are left out, because map equality treats an entry of 0 as different
// from no entry. F(1, 3, 0, 0, 0, 1) gives three entries: carbon 1, hydrogen 3, chlorine 1.
std::map<int, int> F(int c, int h, int n = 0, int o = 0, int s = 0, int cl = 0)
{
    std::map<int, int> f;
    // The first pair fixes the element type of the list; the bare braces after it are converted to
    // that type.
    for (auto [code, count] : {std::pair{kCarbon, c}, {kHydrogen, h}, {kNitrogen, n}, {kOxygen, o}, {kSulfur, s},
                               {kChlorine, cl}})
        if (count)
            f[code] = count;
    return f;
}

TEST(MoleculeUserBuilt, EveryStepKeepsTheMoleculeConsistent)
{
    // A new methane's serials end at AAE, so H1AAF in propane exists only after the first methyl,
    // and reordering steps breaks the picks. The formulas show what a group adds: a methyl brings
    // CH2 net (CH4 to C2H6), a vinyl one carbon and no net hydrogen (C2H6 to C3H6).
    // Chloroacetylene picks the chlorine itself, yet its formula still counts one chlorine.
    const Recipe recipes[] = {
        {"ethane", false, {{kGroupMethyl, "H1AAC"}}, F(2, 6)},
        {"propane", false, {{kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAF"}}, F(3, 8)},
        {"propene", false, {{kGroupVinyl, "H1AAB"}, {kGroupMethyl, "H1AAH"}}, F(3, 6)},
        {"but-2-ene", false, {{kGroupVinyl, "H1AAB"}, {kGroupMethyl, "H1AAH"}, {kGroupMethyl, "H1AAC"}}, F(4, 8)},
        {"propyne", false, {{kGroupEthynyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}}, F(3, 4)},
        {"allene", false, {{kGroupVinyl, "H1AAB"}, {kGroupVinyl, "H1AAH"}}, F(3, 4)},
        {"chloromethane", false, {{kGroupCl, "H1AAB"}}, F(1, 3, 0, 0, 0, 1)},
        {"acetaldehyde", false, {{kGroupAldehyde, "H1AAB"}}, F(2, 4, 0, 1)},
        {"acetic acid", false, {{kGroupAldehyde, "H1AAB"}, {kGroupHydroxyl, "H1AAG"}}, F(2, 4, 0, 2)},
        {"acetone", false, {{kGroupAldehyde, "H1AAB"}, {kGroupMethyl, "H1AAG"}}, F(3, 6, 0, 1)},
        {"methylamine", false, {{kGroupAmino, "H1AAB"}}, F(1, 5, 1)},
        {"methanol", false, {{kGroupHydroxyl, "H1AAB"}}, F(1, 4, 0, 1)},
        {"biphenyl", true, {{kGroupBenzene, "H1AAG"}}, F(12, 10)},
        {"toluene", true, {{kGroupMethyl, "H1AAG"}}, F(7, 8)},
        {"styrene", false, {{kGroupVinyl, "H1AAB"}, {kGroupBenzene, "H1AAF"}}, F(8, 8)},
        {"phenylacetylene", false, {{kGroupEthynyl, "H1AAB"}, {kGroupBenzene, "H1AAH"}}, F(8, 6)},
        {"propene from ethane", false, {{kGroupMethyl, "H1AAC"}, {kGroupVinyl, "H1AAF"}}, F(3, 6)},
        {"isobutene", false, {{kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"}, {kGroupVinyl, "H1AAB"}}, F(4, 8)},
        {"neopentane",
         false,
         {{kGroupMethyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"}, {kGroupMethyl, "H1AAE"}},
         F(5, 12)},
        {"dimethyl ether", false, {{kGroupHydroxyl, "H1AAB"}, {kGroupMethyl, "H1AAF"}}, F(2, 6, 0, 1)},
        {"dimethylamine", false, {{kGroupAmino, "H1AAB"}, {kGroupMethyl, "H1AAF"}}, F(2, 7, 1)},
        {"nitromethane", false, {{kGroupNitro, "H1AAB"}}, F(1, 3, 1, 2)},
        {"acetonitrile", false, {{kGroupCyano, "H1AAB"}}, F(2, 3, 1)},
        {"methanesulfonic acid", false, {{kGroupSulfo, "H1AAB"}}, F(1, 4, 0, 3, 1)},
        {"chloroacetylene", false, {{kGroupCl, "H1AAB"}, {kGroupEthynyl, "X1AAB--Cl"}}, F(2, 1, 0, 0, 0, 1)},
    };
    for (const Recipe& recipe : recipes) {
        SCOPED_TRACE(recipe.name);
        MoleculeWorkbench bench;
        const int n = recipe.startWithBenzene ? bench.PlaceBenzene(0, 0) : bench.PlaceMethane(0, 0);
        // A failed step ends the whole test, since later picks rely on the names it would have
        // created; the trace tells which recipe it was.
        for (const Step& step : recipe.steps)
            ASSERT_TRUE(bench.Attach(n, step.group, step.at)) << "attaching group " << int(step.group) << " at "
                                                              << step.at;
        EXPECT_EQ(Formula(bench.molecule(n)), recipe.formula);
    }
}

// Refused attaches through the dispatcher count nothing and leave the counted
// molecule as it was; a molecule near the 100 records takes only what fits.
TEST(MoleculeUserBuilt, RefusedGroupsAddNoPhantomRecords)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceBenzene(0, 0);
    Molecule& m = bench.molecule(n);
    // Taken before the first pick, so the copy has no target mark set.
    const auto before = std::make_unique<Molecule>(m);
    EXPECT_FALSE(bench.Attach(n, kGroupVinyl, "H1AAG"));
    EXPECT_FALSE(bench.Attach(n, kGroupEthynyl, "H1AAG"));
    EXPECT_EQ(m.recordCount, 6);
    // Equality also needs the mark that Attach set on the picked slot to be cleared again. Only
    // the six counted records are compared, not the storage behind them.
    EXPECT_EQ(std::memcmp(before->records, m.records, sizeof(AtomRecord) * 6), 0);

    // A chain of methyl groups up to 95 records: a ring (6) no longer fits.
    ASSERT_TRUE(bench.Attach(n, kGroupMethyl, SlotRef{5, 1}));
    // Each methyl adds one record and the next one is attached to that newest record: 7 after the
    // first, then 88 more to reach 95. A refused attach leaves the test through the assertion, so
    // the loop cannot spin on an unchanged count.
    while (m.recordCount < 95)
        ASSERT_TRUE(bench.Attach(n, kGroupMethyl, SlotRef{m.recordCount - 1, 2}));
    const auto full = std::make_unique<Molecule>(m);
    // 95 + 6 = 101 exceeds the 100 records, and here the whole molecule must stay the same byte
    // for byte, uncounted storage included.
    EXPECT_FALSE(bench.Attach(n, kGroupBenzene, SlotRef{94, 2}));
    EXPECT_TRUE(testkit::SameBytes(*full, m));
    // Three different slots of the last chain carbon are used, and the three groups together take
    // the count from 95 to 99.
    ASSERT_TRUE(bench.Attach(n, kGroupSulfo, SlotRef{94, 2}));
    ASSERT_TRUE(bench.Attach(n, kGroupCyano, SlotRef{94, 3}));
    ASSERT_TRUE(bench.Attach(n, kGroupAmino, SlotRef{94, 1}));
    EXPECT_EQ(m.recordCount, 99);
    // One record is left: too little for another sulfo group, enough for the nitro group on the
    // same slot. The refusal must therefore leave that slot usable.
    EXPECT_FALSE(bench.Attach(n, kGroupSulfo, SlotRef{93, 3}));
    ASSERT_TRUE(bench.Attach(n, kGroupNitro, SlotRef{93, 3}));
    EXPECT_EQ(m.recordCount, 100);
    // With all 100 records in use even a group of one record is refused, and the count stays put.
    EXPECT_FALSE(bench.Attach(n, kGroupMethyl, SlotRef{93, 1}));
    EXPECT_EQ(m.recordCount, 100);
}

} // namespace
} // namespace tesmora
