// Additions across a double bond at an atom that carries a second double
// bond: an allene end (propadiene), a ketene end, and the centre of a
// cumulene (butatriene, and a chain that ends in =O).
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

// The occupied slots (0..3) of a record.
std::vector<int> Occupied(const AtomRecord& r)
{
    std::vector<int> out;
    for (int s = 0; s < kSlotsPerRecord; ++s)
        if (r.slots[s].element != kEmpty)
            out.push_back(s);
    return out;
}

// The slot (0..3) of record r that names record `other`.
int SlotTo(const AtomRecord& r, const AtomRecord& other)
{
    for (int s = 0; s < kSlotsPerRecord; ++s)
        if (r.slots[s].element != kEmpty && SameName(r.slots[s].neighbourName, other.name))
            return s;
    ADD_FAILURE() << Str(r.name) << " does not name " << Str(other.name);
    return 0;
}

// A trigonal atom: exactly three neighbours, 120 degrees apart (so in one
// plane).
::testing::AssertionResult Trigonal(const AtomRecord& r)
{
    const std::vector<int> s = Occupied(r);
    if (s.size() != 3)
        return ::testing::AssertionFailure() << Str(r.name) << " has " << s.size() << " neighbours";
    for (int i = 0; i < 3; ++i) {
        const double angle =
            AngleDeg(r.slots[s[i]].neighbourPosition, r.position, r.slots[s[(i + 1) % 3]].neighbourPosition);
        if (std::fabs(angle - 120.0) > 0.05)
            return ::testing::AssertionFailure() << Str(r.name) << " angle " << angle;
    }
    return ::testing::AssertionSuccess();
}

// A tetrahedral atom as the additions make it: its three other bonds at 109.5
// degrees to the bond in `bondSlot`, and at about 109.4 to one another.
::testing::AssertionResult Tetrahedral(const AtomRecord& r, int bondSlot)
{
    const std::vector<int> s = Occupied(r);
    if (s.size() != 4)
        return ::testing::AssertionFailure() << Str(r.name) << " has " << s.size() << " neighbours";
    const Vec3 bond = r.slots[bondSlot].neighbourPosition;
    std::vector<Vec3> others;
    for (const int k : s)
        if (k != bondSlot)
            others.push_back(r.slots[k].neighbourPosition);
    for (size_t i = 0; i < others.size(); ++i) {
        const double toBond = AngleDeg(bond, r.position, others[i]);
        const double toNext = AngleDeg(others[i], r.position, others[(i + 1) % others.size()]);
        if (std::fabs(toBond - 109.5) > 0.05 || std::fabs(toNext - 109.44) > 0.1)
            return ::testing::AssertionFailure() << Str(r.name) << " angles " << toBond << ", " << toNext;
    }
    return ::testing::AssertionSuccess();
}

// ---- Allene end ------------------------------------------------------------------

// H2C=C=CH2 along x: the first CH2 (record 0, AAA) at (-13.4, 0, 0) bonded
// through slot 1, the central carbon (record 1, AAB) at the origin, the last
// CH2 (record 2, AAC) at (13.4, 0, 0). The first CH2's substituents stand at
// 120 degrees from the bond in the x-y plane, in slots `first` and `second`:
// hydrogens, or in `second` a methyl record or an oxygen held only as the
// slot (turned like a hydrogen); the last CH2's
// hydrogens (slots 2 and 3) in the x-z plane. Bonds BDAAB (first=centre) and
// BDAAC (centre=last) with the default serials; they start after `before`.
struct PropadieneLayout {
    int first = 2;
    int second = 3;
    bool methyl = false;
    bool oxygen = false; // a terminal oxygen (no record) in `second`
};

void Propadiene(MoleculeTable& table, int n, PropadieneLayout layout = {}, std::string_view before = "")
{
    LiteralMolecule lit(table, n, before);
    const int a = lit.Record('C', {-13.4f, 0, 0});
    const int c = lit.Record('C', {0, 0, 0});
    const int b = lit.Record('C', {13.4f, 0, 0});
    lit.Bond(a, 1, c, 1, kDouble);
    lit.Bond(c, 2, b, 1, kDouble);
    lit.Terminal(a, layout.first, kHydrogen, {-kCos60, kSin60, 0}, 10.7f);
    if (layout.methyl)
        lit.Methyl(a, layout.second, {-kCos60, -kSin60, 0});
    else if (layout.oxygen)
        lit.Terminal(a, layout.second, kOxygen, {-kCos60, -kSin60, 0}, 14.21f);
    else
        lit.Terminal(a, layout.second, kHydrogen, {-kCos60, -kSin60, 0}, 10.7f);
    lit.Terminal(b, 2, kHydrogen, {kCos60, 0, kSin60}, 10.7f);
    lit.Terminal(b, 3, kHydrogen, {kCos60, 0, -kSin60}, 10.7f);
}

TEST(ReactionCumulatedAllene, HydrogenAtAnAlleneEndMakesTheCentreTrigonal)
{
    struct Case {
        const char* what;
        PropadieneLayout layout;
        const char* bond;
        int t, l, far; // records: trigonal end, central carbon, its other partner
    };
    const Case cases[] = {
        {"first bond: the end is atom A", {}, "BDAAB1", 0, 1, 2},
        {"second bond: the centre is atom A", {}, "BDAAC1", 2, 1, 0},
        {"end substituents in slots 2 and 4", {2, 4, false}, "BDAAB1", 0, 1, 2},
        {"end carrying a methyl group", {2, 3, true}, "BDAAB1", 0, 1, 2},
        {"end carrying an oxygen without a record", {2, 3, false, true}, "BDAAB1", 0, 1, 2},
    };
    for (const Case& k : cases) {
        for (const int kind : {int(kAddHH), int(kAddHOH)}) {
            SCOPED_TRACE(::testing::Message() << k.what << ", kind " << kind);
            auto table = std::make_unique<MoleculeTable>();
            Propadiene(*table, 1, k.layout);
            Molecule& m = table->molecules[0];
            const Molecule before = m;

            ASSERT_TRUE(React(*table, 1, k.bond, kind));
            EXPECT_EQ(m.recordCount, before.recordCount + (kind == kAddHOH ? 1 : 0));

            const AtomRecord& t = m.records[k.t];
            const AtomRecord& l = m.records[k.l];
            const AtomRecord& far = m.records[k.far];
            // The reacting bond is single and 2.1 longer; the other double bond
            // keeps its order and length.
            EXPECT_EQ(t.slots[SlotTo(t, l)].bondOrder, kSingle);
            EXPECT_EQ(l.slots[SlotTo(l, t)].bondOrder, kSingle);
            EXPECT_NEAR(Dist(t.position, l.position), 15.5f, kTol);
            EXPECT_EQ(l.slots[SlotTo(l, far)].bondOrder, kDouble);
            EXPECT_EQ(far.slots[SlotTo(far, l)].bondOrder, kDouble);
            EXPECT_NEAR(Dist(far.position, l.position), 13.4f, kTol);

            EXPECT_TRUE(Trigonal(l));
            EXPECT_TRUE(Tetrahedral(t, SlotTo(t, l)));
            // Terminal substituents keep their distances; a methyl group turns
            // as a whole.
            for (const int s : Occupied(before.records[k.t])) {
                const NeighbourSlot& was = before.records[k.t].slots[s];
                if (was.element == kHydrogen || was.element == kOxygen) {
                    EXPECT_NEAR(Dist(t.slots[s].neighbourPosition, t.position),
                                Dist(was.neighbourPosition, before.records[k.t].position), kTol);
                }
            }
            if (k.layout.methyl) {
                const AtomRecord& methyl = m.records[3];
                const AtomRecord& methylBefore = before.records[3];
                EXPECT_NEAR(Dist(methyl.position, t.position), 15.3f, kTol);
                for (int s = 1; s < 4; ++s) {
                    EXPECT_NEAR(Dist(methyl.slots[s].neighbourPosition, methyl.position), 10.7f, kTol);
                    EXPECT_NEAR(Dist(methyl.slots[s].neighbourPosition, methyl.slots[s % 3 + 1].neighbourPosition),
                                Dist(methylBefore.slots[s].neighbourPosition,
                                     methylBefore.slots[s % 3 + 1].neighbourPosition),
                                kTol);
                }
            }
            if (k.layout.second == 4) {
                // The substituent in slot 2 is twisted out of the old plane
                // (x-y), the one in slot 4 only bent within it, and the new atom
                // stands on the other side.
                EXPECT_NEAR(t.slots[3].neighbourPosition.z, t.position.z, kTol);
                const float twisted = t.slots[1].neighbourPosition.z - t.position.z;
                const float added = t.slots[2].neighbourPosition.z - t.position.z;
                EXPECT_NEAR(std::fabs(twisted), 10.7f * 0.9426f * kSin60, 0.01f);
                EXPECT_LT(twisted * added, 0.0f);
            }
        }
    }
}

// ---- Ketene end ------------------------------------------------------------------

TEST(ReactionCumulatedKetene, KeteneOxygenBendsAndTheCarbonsStay)
{
    // The added atom on each end by kind: element and length (atom A first).
    struct Added {
        int kind;
        int elementA;
        float lengthA;
        int elementB;
        float lengthB;
    };
    const Added kinds[] = {
        {kAddHH, kHydrogen, 10.7f, kHydrogen, 10.7f},   {kAddHCl, kHydrogen, 10.7f, kChlorine, 17.6f},
        {kAddHBr, kHydrogen, 10.7f, kBromine, 19.4f},   {kAddClCl, kChlorine, 17.6f, kChlorine, 17.6f},
        {kAddBrBr, kBromine, 19.4f, kBromine, 19.4f},   {kAddHOH, kHydrogen, 10.7f, kOxygen, 14.21f},
    };
    for (const bool keteneFirst : {false, true}) {
        for (const Added& k : kinds) {
            SCOPED_TRACE(::testing::Message() << "ketene carbon first " << keteneFirst << ", kind " << k.kind);
            auto table = std::make_unique<MoleculeTable>();
            Ketene(*table, 1, keteneFirst);
            Molecule& m = table->molecules[0];
            const Molecule before = m;
            const int li = keteneFirst ? 0 : 1, ti = keteneFirst ? 1 : 0;

            ASSERT_TRUE(React(*table, 1, "BDAAB1", k.kind));
            EXPECT_EQ(m.recordCount, k.kind == kAddHOH ? 3 : 2);

            const AtomRecord& l = m.records[li];
            const AtomRecord& t = m.records[ti];
            // The branch moves neither carbon; the completion moves atom A's
            // side 2.1 away from atom B.
            const Vec3 aWas = before.records[0].position, bWas = before.records[1].position;
            EXPECT_TRUE(Near3(m.records[1].position, bWas));
            EXPECT_TRUE(Near3(m.records[0].position, aWas + 2.1f * UnitOrZero(aWas - bWas)));
            EXPECT_EQ(l.slots[0].bondOrder, kSingle);
            EXPECT_EQ(t.slots[0].bondOrder, kSingle);

            // The oxygen keeps its order and distance, at 122.5 degrees from T.
            const NeighbourSlot& o = l.slots[1];
            EXPECT_EQ(o.bondOrder, kDouble);
            EXPECT_EQ(Str(o.neighbourName), Str(before.records[li].slots[1].neighbourName));
            EXPECT_NEAR(Dist(o.neighbourPosition, l.position), 11.7f, kTol);
            EXPECT_NEAR(AngleDeg(t.position, l.position, o.neighbourPosition), 122.5, 0.01);
            // L's added atom: 118.6 degrees from T, about 117.9 from the oxygen.
            const NeighbourSlot& atL = l.slots[2];
            EXPECT_NEAR(AngleDeg(t.position, l.position, atL.neighbourPosition), 118.6, 0.01);
            EXPECT_NEAR(AngleDeg(o.neighbourPosition, l.position, atL.neighbourPosition), 117.9, 0.05);
            EXPECT_TRUE(Tetrahedral(t, 0));

            // Atom A takes H1 (AAF) with B1, atom B H2 (AAG) with B2.
            const AtomRecord& a = m.records[0];
            const AtomRecord& b = m.records[1];
            const NeighbourSlot& atA = a.slots[keteneFirst ? 2 : 3];
            const NeighbourSlot& atB = b.slots[keteneFirst ? 3 : 2];
            EXPECT_EQ(atA.element, k.elementA);
            EXPECT_EQ(atB.element, k.elementB);
            EXPECT_NEAR(Dist(atA.neighbourPosition, a.position), k.lengthA, kTol);
            EXPECT_NEAR(Dist(atB.neighbourPosition, b.position), k.lengthB, kTol);
            EXPECT_EQ(Str(atA.bondName), "BDAAF1");
            EXPECT_EQ(Str(atB.bondName), "BDAAG1");
        }
    }
}

// ---- Cumulene centre ----------------------------------------------------------------

// H2C=C=C=CH2 (or H2C=C=C=O when `oxo`) along `axis` from `origin`: carbons
// 13.4 apart (records 0 to 3, AAA to AAD; the last is an oxygen 11.7 from
// record 2 instead when `oxo`), the end hydrogens 120 degrees from the chain
// about `side`. The central bond is BDAAC.
void Butatriene(MoleculeTable& table, int n, bool oxo, Vec3 origin = {}, Vec3 axis = {1, 0, 0}, Vec3 side = {0, 1, 0})
{
    LiteralMolecule lit(table, n);
    const int c0 = lit.Record('C', origin);
    const int c1 = lit.Record('C', origin + 13.4f * axis);
    const int c2 = lit.Record('C', origin + 26.8f * axis);
    lit.Bond(c0, 1, c1, 1, kDouble);
    lit.Bond(c1, 2, c2, 1, kDouble);
    if (oxo) {
        lit.Terminal(c2, 2, kOxygen, axis, 11.7f, kDouble);
    } else {
        const int c3 = lit.Record('C', origin + 40.2f * axis);
        lit.Bond(c2, 2, c3, 1, kDouble);
        lit.Terminal(c3, 2, kHydrogen, kCos60 * axis + kSin60 * side, 10.7f);
        lit.Terminal(c3, 3, kHydrogen, kCos60 * axis - kSin60 * side, 10.7f);
    }
    lit.Terminal(c0, 2, kHydrogen, -kCos60 * axis + kSin60 * side, 10.7f);
    lit.Terminal(c0, 3, kHydrogen, -kCos60 * axis - kSin60 * side, 10.7f);
}

TEST(ReactionCumulatedCentre, ButatrieneCentreBendsIntoAPlanarZigzag)
{
    for (const int kind : {int(kAddHH), int(kAddHBr), int(kAddHOH)}) {
        SCOPED_TRACE(kind);
        auto table = std::make_unique<MoleculeTable>();
        Butatriene(*table, 1, false, {-20.1f, 3, 1}, {1, 0, 0}, {0, 0.6f, 0.8f});
        Molecule& m = table->molecules[0];

        ASSERT_TRUE(React(*table, 1, "BDAAC1", kind));
        EXPECT_EQ(m.recordCount, kind == kAddHOH ? 5 : 4);

        const Vec3 c0 = m.records[0].position, c1 = m.records[1].position;
        const Vec3 c2 = m.records[2].position, c3 = m.records[3].position;
        EXPECT_TRUE(Trigonal(m.records[1]));
        EXPECT_TRUE(Trigonal(m.records[2]));
        EXPECT_NEAR(AngleDeg(c0, c1, c2), 120.0, 0.01);
        EXPECT_NEAR(AngleDeg(c1, c2, c3), 120.0, 0.01);
        EXPECT_NEAR(Dist(c1, c2), 15.5f, kTol);
        // One plane, the outer carbons on opposite sides of the central bond.
        const Vec3 bond = UnitOrZero(c2 - c1);
        const Vec3 n0 = Cross(bond, c0 - c1), n3 = Cross(bond, c3 - c1);
        EXPECT_NEAR(Dot(UnitOrZero(n0), UnitOrZero(n3)), -1.0f, 1e-4f);
        // The central bond is single, the outer double bonds stay.
        EXPECT_EQ(m.records[1].slots[1].bondOrder, kSingle);
        EXPECT_EQ(m.records[2].slots[0].bondOrder, kSingle);
        EXPECT_EQ(m.records[0].slots[0].bondOrder, kDouble);
        EXPECT_EQ(m.records[1].slots[0].bondOrder, kDouble);
        EXPECT_EQ(m.records[2].slots[1].bondOrder, kDouble);
        EXPECT_EQ(m.records[3].slots[0].bondOrder, kDouble);
        EXPECT_NEAR(Dist(c0, c1), 13.4f, kTol);
        EXPECT_NEAR(Dist(c2, c3), 13.4f, kTol);
    }
}

// H2C=C=C=O, the central bond: the walk for the reference point ends at the
// oxygen, which has no record, so the preset point serves; placed on the
// chain's line the preset gives no plane and a perpendicular one stands in.
TEST(ReactionCumulatedCentre, ChainEndingInAnOxygenBendsTheOxygen)
{
    struct Placement {
        const char* what;
        Vec3 origin, axis, side;
    };
    const Placement placements[] = {
        {"off the preset point", {-20.1f, 3, 1}, {1, 0, 0}, {0, 1, 0}},
        {"through the preset point", {-9.0f, 0, -9.0f}, {0.70710678f, 0, 0.70710678f}, {0, 1, 0}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.what);
        auto table = std::make_unique<MoleculeTable>();
        Butatriene(*table, 1, true, p.origin, p.axis, p.side);
        Molecule& m = table->molecules[0];

        ASSERT_TRUE(React(*table, 1, "BDAAC1", kAddHH));

        const AtomRecord& a = m.records[1];
        const AtomRecord& b = m.records[2];
        EXPECT_TRUE(Trigonal(a));
        EXPECT_NEAR(Dist(a.position, b.position), 15.5f, kTol);
        const NeighbourSlot& o = b.slots[1];
        EXPECT_EQ(o.bondOrder, kDouble);
        EXPECT_NEAR(Dist(o.neighbourPosition, b.position), 11.7f, kTol);
        EXPECT_NEAR(AngleDeg(a.position, b.position, o.neighbourPosition), 122.5, 0.01);
        const Vec3 added = b.slots[2].neighbourPosition;
        EXPECT_NEAR(AngleDeg(a.position, b.position, added), 118.6, 0.01);
        EXPECT_NEAR(AngleDeg(o.neighbourPosition, b.position, added), 117.9, 0.05);
        EXPECT_NEAR(AngleDeg(m.records[0].position, a.position, b.position), 120.0, 0.01);
    }
}

// ---- Shared behaviour ----------------------------------------------------------------

// Nothing of one reaction carries over to the next: the same reaction on two
// identical molecules gives the same geometry.
TEST(ReactionCumulated, IdenticalMoleculesGiveIdenticalResults)
{
    struct Case {
        const char* what;
        std::function<void(MoleculeTable&, int)> build;
        const char* serial; // of the reacting bond
        int kind;
    };
    const Case cases[] = {
        {"propadiene", [](MoleculeTable& t, int n) { Propadiene(t, n); }, "AAB", kAddHCl},
        {"ketene", [](MoleculeTable& t, int n) { Ketene(t, n, false); }, "AAB", kAddHOH},
        {"butatriene", [](MoleculeTable& t, int n) { Butatriene(t, n, false); }, "AAC", kAddHH},
        {"ketene carbonyl", [](MoleculeTable& t, int n) { Ketene(t, n, false); }, "AAE", kAddHOH},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto table = std::make_unique<MoleculeTable>();
        k.build(*table, 1);
        k.build(*table, 2);
        ASSERT_TRUE(React(*table, 1, BondName(1, k.serial), k.kind));
        ASSERT_TRUE(React(*table, 2, BondName(2, k.serial), k.kind));
        const Molecule& first = table->molecules[0];
        const Molecule& second = table->molecules[1];
        ASSERT_EQ(first.recordCount, second.recordCount);
        for (int r = 0; r < first.recordCount; ++r) {
            EXPECT_EQ(first.records[r].position, second.records[r].position);
            for (int s = 0; s < kSlotsPerRecord; ++s) {
                EXPECT_EQ(first.records[r].slots[s].neighbourPosition, second.records[r].slots[s].neighbourPosition);
                EXPECT_EQ(first.records[r].slots[s].direction, second.records[r].slots[s].direction);
                EXPECT_EQ(first.records[r].slots[s].bondOrder, second.records[r].slots[s].bondOrder);
            }
        }
    }
}

TEST(ReactionCumulated, RefusalsLeaveTheTableByteIdentical)
{
    struct Case {
        const char* what;
        std::function<void(MoleculeTable&)> build;
        const char* bond;
        std::vector<int> kinds;
    };
    const std::vector<int> additions{kAddHH, kAddHCl, kAddHBr, kAddClCl, kAddBrBr, kAddHOH};
    auto pad = [](MoleculeTable& t, int count) {
        Molecule& m = t.molecules[0];
        for (int r = m.recordCount; r < count; ++r)
            m.records[r].index = -1;
        m.recordCount = count;
    };
    const std::vector<Case> cases = {
        {"cleaving a cumulated double bond", [](MoleculeTable& t) { Propadiene(t, 1); }, "BDAAB1", {kCleave}},
        {"an end with no substituent in slots 1 to 3",
         [](MoleculeTable& t) {
             LiteralMolecule lit(t, 1);
             const int a = lit.Record('C', {-13.4f, 0, 0});
             const int c = lit.Record('C', {0, 0, 0});
             const int b = lit.Record('C', {13.4f, 0, 0});
             lit.Bond(a, 1, c, 1, kDouble);
             lit.Bond(c, 2, b, 1, kDouble);
             lit.Terminal(a, 4, kHydrogen, {-kCos60, kSin60, 0}, 10.7f);
             lit.Terminal(b, 2, kHydrogen, {kCos60, 0, kSin60}, 10.7f);
             lit.Terminal(b, 3, kHydrogen, {kCos60, 0, -kSin60}, 10.7f);
         },
         "BDAAB1", additions},
        {"a linear end without an empty slot",
         [](MoleculeTable& t) {
             Propadiene(t, 1);
             // Two hydrogens, with fresh serials, fill the central carbon.
             AtomRecord& c = t.molecules[0].records[1];
             FillSlot(c.slots[2], kHydrogen, "H1AAH", {0, 10.7f, 0}, kSingle, "BDAAH1", {0, 1, 0});
             FillSlot(c.slots[3], kHydrogen, "H1AAI", {0, -10.7f, 0}, kSingle, "BDAAI1", {0, -1, 0});
         },
         "BDAAB1", additions},
        {"H-OH with no room for the oxygen record",
         [&](MoleculeTable& t) {
             Propadiene(t, 1);
             pad(t, 100);
         },
         "BDAAB1", {kAddHOH}},
        {"H-OH when the hydroxyl hydrogen's serial runs out",
         [](MoleculeTable& t) {
             // Seven atoms from ZZR on: the largest serial is ZZX.
             Propadiene(t, 1, {}, "ZZQ");
         },
         "BDZZS1", {kAddHOH}},
    };
    for (const Case& k : cases) {
        for (const int kind : k.kinds) {
            SCOPED_TRACE(::testing::Message() << k.what << ", kind " << kind);
            auto table = std::make_unique<MoleculeTable>();
            k.build(*table);
            ASSERT_EQ(SlotsOfBond(table->molecules[0], k.bond).size(), 2u);
            auto before = std::make_unique<MoleculeTable>(*table);
            EXPECT_FALSE(AdditionReaction(*table, k.bond, kind));
            EXPECT_TRUE(SameBytes(*table, *before));
        }
    }
}

} // namespace
} // namespace tesmora
