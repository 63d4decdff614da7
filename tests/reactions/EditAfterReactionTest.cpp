// Editing a molecule after a reaction, as a user goes on in molforge: the
// slots an elimination empties and the marks a reaction walks with must not
// mislead a later delete or attach.
#include "EliminationTestKit.h"

#include "molecule/Attach.h"
#include "reactions/Addition.h"

namespace tesmora {
namespace {

using namespace elimkit;

// Ethyne made from a methane: vinyl on H1AAB, then "H-H" on the C=C bond.
void EthyneFromMethane(MoleculeWorkbench& bench)
{
    Ethylene(bench);
    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHH));
    ASSERT_EQ(bench.molecule(1).records[0].slots[0].bondOrder, kTriple);
}

bool AnyTargetMark(const Molecule& m)
{
    for (int r = 0; r < m.recordCount; ++r)
        for (const NeighbourSlot& s : m.records[r].slots)
            if (s.marks[0] != 0)
                return true;
    return false;
}

TEST(EditAfterElimination, DeletingACarbonOfAnEliminatedTripleBondLeavesAMethane)
{
    for (const int deleted : {0, 1}) {
        SCOPED_TRACE(deleted);
        MoleculeWorkbench bench;
        EthyneFromMethane(bench);
        Molecule& m = bench.molecule(1);
        const int kept = 1 - deleted;
        // The hydrogen the kept carbon holds before the deletion.
        NeighbourSlot oldHydrogen{};
        for (const NeighbourSlot& s : m.records[kept].slots)
            if (s.element == kHydrogen)
                oldHydrogen = s;
        ASSERT_NE(oldHydrogen.element, kEmpty);

        DeleteCarbonRecord(bench, deleted);

        const AtomRecord& carbon = m.records[kept];
        int hydrogens = 0;
        bool oldKept = false;
        for (const NeighbourSlot& s : carbon.slots) {
            hydrogens += s.element == kHydrogen ? 1 : 0;
            if (SameName(s.neighbourName, oldHydrogen.neighbourName)) {
                oldKept = true;
                EXPECT_TRUE(Near3(s.neighbourPosition, oldHydrogen.neighbourPosition, 0));
            }
            if (s.element == kHydrogen) {
                EXPECT_NEAR(Length(s.neighbourPosition - carbon.position), 10.7f, 1e-3f);
            }
        }
        EXPECT_EQ(hydrogens, 4);
        EXPECT_TRUE(oldKept) << "the kept hydrogen " << Str(oldHydrogen.neighbourName) << " was overwritten";

        // A later attach finds no hole to fill: a vinyl group goes onto a
        // hydrogen and every bond keeps its name.
        ASSERT_TRUE(bench.Attach(1, kGroupVinyl, Str(carbon.slots[2].neighbourName)));
    }
}

TEST(EditAfterReaction, ReactionsLeaveNoVisitedMarks)
{
    struct Case {
        const char* what;
        std::initializer_list<Step> steps;
        bool elimination;
        int kind;
        bool changes;
    };
    const Case cases[] = {
        {"ethane H-H elimination", {{kGroupMethyl, "H1AAB"}}, true, kEliminateHH, true},
        {"ethylene H-H elimination", {{kGroupVinyl, "H1AAB"}}, true, kEliminateHH, true},
        {"refused H-X elimination without a halogen", {{kGroupMethyl, "H1AAB"}}, true, kEliminateHX, false},
        {"ethylene H-Br addition", {{kGroupVinyl, "H1AAB"}}, false, kAddHBr, true},
        {"ethane cleavage", {{kGroupMethyl, "H1AAB"}}, false, kCleave, true},
        {"refused H-H addition to a single bond", {{kGroupMethyl, "H1AAB"}}, false, kAddHH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoleculeWorkbench bench;
        Make(bench, c.steps);
        EliminationSlotInfo info;
        const bool changed = c.elimination ? EliminationReaction(bench.table(), "BDAAA1", c.kind, info)
                                           : AdditionReaction(bench.table(), "BDAAA1", c.kind);
        EXPECT_EQ(changed, c.changes);
        EXPECT_FALSE(AnyTargetMark(bench.molecule(1)));
    }
}

TEST(EditAfterReaction, TheAttachDispatcherIgnoresMarksOnSlotsWithoutHydrogenOrHalogen)
{
    MoleculeWorkbench bench;
    Make(bench, {{kGroupMethyl, "H1AAB"}, {kGroupCl, "H1AAC"}});
    Molecule& m = bench.molecule(1);
    const Molecule before = m;
    // A stray mark on the C-C bond slot of record 0, before the picked slot.
    ASSERT_EQ(m.records[0].slots[0].element, kCarbon);

    // Alone, it is no target: the attach is refused and nothing changes.
    m.records[0].slots[0].marks[0] = 1;
    EXPECT_FALSE(AttachGroup(m, 1, kGroupMethyl, 0));
    m.records[0].slots[0].marks[0] = 0;
    EXPECT_TRUE(SameBytes(m, before));

    // Beside a picked hydrogen or halogen the attach goes there.
    for (const char* picked : {"H1AAD", "X1AAC--Cl"}) {
        SCOPED_TRACE(picked);
        MoleculeWorkbench b;
        Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupCl, "H1AAC"}});
        Molecule& mol = b.molecule(1);
        const testkit::SlotRef at = *b.FindNeighbour(1, picked);
        mol.records[0].slots[0].marks[0] = 1;
        mol.records[at.record].slots[at.slot].marks[0] = 1;
        ASSERT_TRUE(AttachGroup(mol, 1, kGroupMethyl, at.record));
        EXPECT_EQ(mol.recordCount, 3);
        EXPECT_EQ(mol.records[at.record].slots[at.slot].element, kCarbon);
        EXPECT_EQ(mol.records[0].slots[0].element, kCarbon);
        EXPECT_TRUE(Consistent(mol, 1));
    }
}

} // namespace
} // namespace tesmora
