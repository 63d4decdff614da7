#include "reactions/BranchMoves.h"

#include "ReactionTestKit.h"

#include <cstring>

namespace tesmora {
namespace {

using namespace reactkit;

// The slot number (1..4) of record r whose neighbour is `name`.
int SlotTo(const AtomRecord& record, std::string_view name)
{
    for (int s = 0; s < kSlotsPerRecord; ++s)
        if (SameName(record.slots[s].neighbourName, name))
            return s + 1;
    return 0;
}

// C1AAA-C1AAB with a phenyl ring on C1AAB: the branch of C1AAB, entered from
// C1AAA, holds the ring and all its hydrogens.
struct PhenylBranch {
    MoleculeWorkbench bench;
    int n = 0;
    PhenylBranch()
    {
        n = Ethane(bench);
        EXPECT_TRUE(bench.Attach(n, kGroupBenzene, "H1AAF"));
    }
    Molecule& molecule() { return bench.molecule(n); }
    int entry() { return SlotTo(molecule().records[1], "C1AAA"); }
};

TEST(ReactionBranchMoves, MoveAtomBranchMovesTheAtomAndItsHydrogensOnly)
{
    MoleculeWorkbench bench;
    const int n = Ethane(bench);
    Molecule& m = bench.molecule(n);
    const Molecule before = m;
    const int entry = SlotTo(m.records[1], "C1AAA");
    ASSERT_NE(entry, 0);
    const Vec3 offset{1, -2, 3};

    MoveAtomBranch(bench.table(), n - 1, 1, entry, offset);

    EXPECT_TRUE(Near3(m.records[1].position, before.records[1].position + offset));
    for (int s = 0; s < kSlotsPerRecord; ++s) {
        const Vec3 want = before.records[1].slots[s].neighbourPosition + (s + 1 == entry ? Vec3{} : offset);
        EXPECT_TRUE(Near3(m.records[1].slots[s].neighbourPosition, want)) << "slot " << s + 1;
        EXPECT_EQ(m.records[1].slots[s].marks[0], 1);
    }
    // The atom behind the entry slot, and its stored position of the moved
    // atom, stay where they were.
    EXPECT_TRUE(SameBytes(m.records[0], before.records[0]));

    // Without clearing the marks a second call does nothing.
    const Molecule afterFirst = m;
    MoveAtomBranch(bench.table(), n - 1, 1, entry, offset);
    EXPECT_TRUE(SameBytes(m, afterFirst));

    // Arguments outside the model do nothing either.
    ClearVisitedMarks(m);
    const Molecule cleared = m;
    for (int bad : {0, 5})
        MoveAtomBranch(bench.table(), n - 1, 1, bad, offset);
    MoveAtomBranch(bench.table(), n - 1, 2, entry, offset);
    MoveAtomBranch(bench.table(), n, 1, entry, offset);
    EXPECT_TRUE(SameBytes(m, cleared));
}

TEST(ReactionBranchMoves, PhenylBranchMovesEveryAtomOnce)
{
    PhenylBranch ph;
    Molecule& m = ph.molecule();
    const Molecule before = m;
    const Vec3 offset{0.5f, 4, -2};

    MoveAtomBranch(ph.bench.table(), ph.n - 1, 1, ph.entry(), offset);

    EXPECT_TRUE(SameBytes(m.records[0], before.records[0]));
    for (int r = 1; r < m.recordCount; ++r) {
        EXPECT_TRUE(Near3(m.records[r].position, before.records[r].position + offset)) << "record " << r;
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            const bool stays = r == 1 && s + 1 == ph.entry();
            const Vec3 want = before.records[r].slots[s].neighbourPosition + (stays ? Vec3{} : offset);
            EXPECT_TRUE(Near3(m.records[r].slots[s].neighbourPosition, want)) << "record " << r << " slot " << s + 1;
        }
    }
}

TEST(ReactionBranchMoves, RotateBranchTurnsAPhenylBranchRigidly)
{
    for (const float angle : {0.9f, 0.0f}) {
        SCOPED_TRACE(angle);
        PhenylBranch ph;
        Molecule& m = ph.molecule();
        const std::vector<NamedPoint> before = AllAtoms(m);
        const Vec3 axisPoint = m.records[0].position;
        const Vec3 axis = UnitOrZero(Vec3{0.3f, 0.4f, 0.866f});

        RotateBranch(ph.bench.table(), ph.n - 1, 1, ph.entry(), axis, angle, axisPoint);

        // The methyl side stays; every atom of the branch is turned exactly
        // once from where it stood, so all distances are kept.
        const std::vector<NamedPoint> after = AllAtoms(m);
        ASSERT_EQ(after.size(), before.size());
        const std::vector<std::string> staying = {"C1AAA", "H1AAC", "H1AAD", "H1AAE"};
        for (const NamedPoint& a : before) {
            const bool stays = std::find(staying.begin(), staying.end(), a.name) != staying.end();
            const Vec3 want = stays ? a.p : RotateAboutAxis(axisPoint, axis, a.p, angle);
            EXPECT_TRUE(Near3(PositionOf(after, a.name), want)) << a.name;
        }
        auto moving = [&](const NamedPoint& a) {
            return std::find(staying.begin(), staying.end(), a.name) == staying.end();
        };
        for (size_t i = 0; i < before.size(); ++i) {
            for (size_t j = i + 1; j < before.size(); ++j) {
                if (moving(before[i]) != moving(before[j]))
                    continue;
                EXPECT_NEAR(Dist(after[i].p, after[j].p), Dist(before[i].p, before[j].p), kTol)
                    << before[i].name << "-" << before[j].name;
            }
        }
        // Every slot that names a turned record holds its new position, ring
        // closures and the slot behind the entry included.
        RefreshBondDirections(ph.bench.table());
        EXPECT_TRUE(SlotsAgree(m));
        EXPECT_TRUE(Consistent(m, ph.n));
        for (int r = 1; r < m.recordCount; ++r)
            for (const NeighbourSlot& s : m.records[r].slots)
                EXPECT_EQ(s.marks[0], 1) << "record " << r;
    }
}

// Cumulated double bonds in a ring of three records, as a damaged file could
// hold them: each record double-bonded to the other two.
void CumulatedRing(Molecule& m)
{
    m = Molecule{};
    m.recordCount = 3;
    const char* names[3] = {"C1AAA", "C1AAB", "C1AAC"};
    const char* bonds[3][3] = {{nullptr, "BDAAA1", "BDAAB1"}, {"BDAAA1", nullptr, "BDAAC1"}, {"BDAAB1", "BDAAC1", nullptr}};
    for (int r = 0; r < 3; ++r) {
        m.records[r].index = r;
        m.records[r].slotCount = 4;
        std::strcpy(m.records[r].name, names[r]);
        int s = 0;
        for (int o = 0; o < 3; ++o)
            if (o != r)
                FillSlot(m.records[r].slots[s++], kCarbon, names[o], Vec3{float(o), 0, 0}, kDouble, bonds[r][o],
                         Vec3{1, 0, 0});
    }
}

TEST(ReactionBranchMoves, ConjugationDirectionFindsTheReferencePoint)
{
    const Vec3 preset{1, 0, 1};
    const Vec3 fixed{0.5f, 0, 0.5f};
    struct Case {
        const char* what;
        GroupKind group;       // on the methane's H1AAB
        GroupKind second;      // then on H1AAC (none: nothing)
        int record;
        const char* through;   // neighbour of the slot looked through
        const char* expected;  // a neighbour name of the far record, or null for `fixedOrPreset`
        bool fixedPoint;
    };
    const Case cases[] = {
        {"ethene, through the double bond", kGroupVinyl, kGroupNone, 0, "C1AAB", "H1AAH", false},
        {"ethane, through a single bond", kGroupMethyl, kGroupNone, 0, "C1AAB", nullptr, true},
        {"ethyne, far atom with a triple bond", kGroupEthynyl, kGroupNone, 0, "C1AAB", nullptr, true},
        {"allene, from an end over the centre", kGroupVinyl, kGroupVinyl, 1, "C1AAA", "H1AAK", false},
        {"towards a hydrogen (no record)", kGroupVinyl, kGroupNone, 0, "H1AAC", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoleculeWorkbench bench;
        const int n = bench.PlaceMethane(0, 0);
        ASSERT_TRUE(bench.Attach(n, c.group, "H1AAB"));
        if (c.second != kGroupNone) {
            ASSERT_TRUE(bench.Attach(n, c.second, "H1AAC"));
        }
        const Molecule& m = bench.molecule(n);
        const int slot = SlotTo(m.records[c.record], c.through);
        ASSERT_NE(slot, 0);
        Vec3 point = preset;
        ConjugationDirection(m, c.record, slot, point);
        if (c.expected) {
            const testkit::SlotRef at = SlotNaming(m, c.expected);
            EXPECT_TRUE(Near3(point, m.records[at.record].slots[at.slot].neighbourPosition));
        } else {
            EXPECT_TRUE(Near3(point, c.fixedPoint ? fixed : preset));
        }
        for (int bad : {0, 5}) {
            Vec3 untouched = preset;
            ConjugationDirection(m, c.record, bad, untouched);
            EXPECT_TRUE(Near3(untouched, preset));
        }
    }

    // A ring of cumulated double bonds ends after as many steps as there are
    // records and leaves the point as it was.
    auto ring = std::make_unique<Molecule>();
    CumulatedRing(*ring);
    Vec3 point = preset;
    ConjugationDirection(*ring, 0, 1, point);
    EXPECT_TRUE(Near3(point, preset));
}

TEST(ReactionBranchMoves, RefreshBondDirectionsKeepsDirectionsOfCoincidentNeighbours)
{
    MoleculeWorkbench bench;
    const int n = Ethane(bench);
    Molecule& m = bench.molecule(n);
    const Vec3 marker{0.6f, 0.8f, 0};
    // A stale direction, a neighbour on the atom, and one 0.00005 away.
    m.records[0].slots[1].direction = marker;
    m.records[0].slots[2].neighbourPosition = m.records[0].position;
    m.records[0].slots[2].direction = marker;
    m.records[1].slots[1].neighbourPosition = m.records[1].position + Vec3{0.00005f, 0, 0};
    m.records[1].slots[1].direction = marker;

    RefreshBondDirections(bench.table());

    EXPECT_TRUE(Near3(m.records[0].slots[1].direction,
                      UnitOrZero(m.records[0].slots[1].neighbourPosition - m.records[0].position)));
    EXPECT_TRUE(Near3(m.records[0].slots[2].direction, marker));
    EXPECT_TRUE(Near3(m.records[1].slots[1].direction, marker));
    EXPECT_TRUE(Near3(m.records[0].slots[0].direction, Vec3{0, 1, 0}));
}

} // namespace
} // namespace tesmora
