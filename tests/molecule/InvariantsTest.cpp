/*
 * Tests the consistency check on molecules built by the workbench. The first test proves that an
 * intact molecule passes, then damages a fresh copy for each table entry and expects a refusal
 * with a reason. The second edits a molecule in place to show that a deleted record is skipped
 * once its former partner no longer refers to it.
 */
#include "molecule/MoleculeTestKit.h"

#include <cstring>
#include <functional>

namespace tesmora {
namespace {

using testkit::MoleculeWorkbench;

TEST(MoleculeInvariants, EachBrokenRuleIsFound)
{
    // Phenol: six ring records and the oxygen record 6 bonded to record 0.
    MoleculeWorkbench bench;
    const int n = bench.PlaceBenzene(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAG"));
    ASSERT_EQ(bench.molecule(n).recordCount, 7);
    // The intact molecule has to pass first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(CheckMoleculeInvariants(bench.molecule(n), n));
    EXPECT_FALSE(CheckMoleculeInvariants(bench.molecule(n), 2)); // wrong digit everywhere

    struct Case {
        const char* what;
        std::function<void(Molecule&)> damage;
    };
    // Each entry makes one small change to valid data. A ring carbon has orders 1 + 2 + 1 = 4, so
    // emptying its hydrogen slot leaves 3 and doubling that bond makes 5. An index of -1 is an
    // error here because the neighbours still list the atom as a carbon.
    const Case cases[] = {
        {"bond names of the two ends differ", [](Molecule& m) { m.records[6].slots[0].bondName[4] = 'Z'; }},
        {"bond orders of the two ends differ", [](Molecule& m) { m.records[1].slots[0].bondOrder = 1; }},
        {"directions not opposite", [](Molecule& m) { m.records[6].slots[0].direction.x += 0.1f; }},
        {"back link names another record", [](Molecule& m) { SetName(m.records[6].slots[0].neighbourName, "C1AAB*"); }},
        {"terminal atom name used twice", [](Molecule& m) { SetName(m.records[2].slots[1].neighbourName, "H1AAH"); }},
        {"terminal bond name used twice", [](Molecule& m) { SetName(m.records[2].slots[1].bondName, "BDAAE1"); }},
        {"two records of one name", [](Molecule& m) { SetName(m.records[3].name, "C1AAC*"); }},
        {"neighbour without the digit", [](Molecule& m) { m.records[4].slots[1].neighbourName[1] = '2'; }},
        {"bond serial above the largest atom serial", [](Molecule& m) { SetName(m.records[4].slots[1].bondName, "BDZZZ1"); }},
        {"record index not its position", [](Molecule& m) { m.records[5].index = 4; }},
        {"carbon without a record", [](Molecule& m) { m.records[1].index = -1; }},
        {"record count out of range", [](Molecule& m) { m.recordCount = 101; }},
        {"bond order out of range", [](Molecule& m) { m.records[0].slots[1].bondOrder = 0; }},
        {"carbon short of a bond", [](Molecule& m) { m.records[2].slots[1].element = kEmpty; }},
        {"carbon with a bond too many", [](Molecule& m) { m.records[2].slots[1].bondOrder = 2; }},
        {"hydrogen with a double bond", [](Molecule& m) { m.records[6].slots[1].bondOrder = 2; }},
    };
    for (const Case& c : cases) {
        // Working on a copy keeps one entry's damage out of the next.
        Molecule copy = bench.molecule(n);
        c.damage(copy);
        // Declared inside the loop, so a reason left by an earlier case can't satisfy the check.
        std::string why;
        EXPECT_FALSE(CheckMoleculeInvariants(copy, n, &why)) << c.what;
        // Any text will do; it is not compared with the label.
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(MoleculeInvariants, DeletedRecordsAreNotExamined)
{
    MoleculeWorkbench bench;
    const int n = bench.PlaceMethane(0, 0);
    ASSERT_TRUE(bench.Attach(n, kGroupHydroxyl, "H1AAB"));
    Molecule& m = bench.molecule(n);
    // A deleted oxygen whose partner has been given a hydrogen again.
    m.records[1].index = -1;
    ClearName(m.records[1].name);
    // The carbon's slot that led to the oxygen. Both its element and the first letter of the
    // neighbour name must change, or the slot would still describe an oxygen.
    NeighbourSlot& slot = m.records[0].slots[0];
    slot.element = kHydrogen;
    slot.neighbourName[0] = 'H';
    std::string why;
    // A failure prints the reason, which tells which rule still looked at the deleted record.
    EXPECT_TRUE(CheckMoleculeInvariants(m, n, &why)) << why;
}

} // namespace
} // namespace tesmora
