// Deleting a carbon: refusals, the repair of every partner, the names the new
// hydrogens receive, and the all-or-nothing behaviour. Molecules are built
// through the attach dispatcher as a user would build them; layouts that the
// builder cannot make are written as literal records.
#include "molecule/DeleteCarbon.h"

#include "MoleculeTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tesmora {
namespace {

using testkit::AllFinite;
using testkit::AngleDeg;
using testkit::Consistent;
using testkit::MoleculeWorkbench;
using testkit::SameBytes;
using testkit::SlotRef;

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

float Distance(Vec3 a, Vec3 b) { return Length(a - b); }

std::string Name(const char* field) { return std::string(NameView(field)); }

class MoleculeDeleteCarbonTest : public ::testing::Test {
protected:
    Molecule& M(int n = 1) { return bench.molecule(n); }
    AtomRecord& R(int index, int n = 1) { return M(n).records[index]; }
    NeighbourSlot& S(int index, int slot1Based, int n = 1) { return R(index, n).slots[slot1Based - 1]; }

    // Attaches a group in place of the named terminal atom; the build itself
    // must succeed.
    void Add(GroupKind group, const char* at, int n = 1) { ASSERT_TRUE(bench.Attach(n, group, at)) << at; }

    // Deletes the record and checks what every accepted deletion must leave:
    // the record cleared in place, the count kept, no slot naming the vanished
    // carbon, the molecule consistent.
    ::testing::AssertionResult Deletes(int index, int n = 1)
    {
        Molecule& m = M(n);
        const int count = m.recordCount;
        const std::string name = Name(m.records[index].name);
        const AtomRecord before = m.records[index];
        if (!DeleteCarbon(m.records, index, count))
            return ::testing::AssertionFailure() << "deleting " << name << " was refused";
        const AtomRecord& del = m.records[index];
        if (m.recordCount != count || del.index != -1 || del.name[0] != 0 || del.slotCount != before.slotCount ||
            std::memcmp(del.marks, before.marks, 4) != 0)
            return ::testing::AssertionFailure() << "record of " << name << " not cleared in place";
        for (const NeighbourSlot& s : del.slots)
            if (s.element != kEmpty || s.bondOrder != kNoBond || s.neighbourName[0] != 0 || s.bondName[0] != 0 ||
                !(s.direction == Vec3{}) || !(s.neighbourPosition == Vec3{}))
                return ::testing::AssertionFailure() << "a slot of " << name << " not cleared";
        for (int r = 0; r < count; ++r)
            for (const NeighbourSlot& s : m.records[r].slots)
                if (SameName(s.neighbourName, name))
                    return ::testing::AssertionFailure() << "record " << r << " still names " << name;
        if (!AllFinite(m))
            return ::testing::AssertionFailure() << "non-finite coordinates after deleting " << name;
        return Consistent(m, n);
    }

    // The deletion answers false and leaves the molecule byte-identical.
    ::testing::AssertionResult Refuses(int index, int n = 1)
    {
        auto before = std::make_unique<Molecule>(M(n));
        if (DeleteCarbon(M(n).records, index, M(n).recordCount))
            return ::testing::AssertionFailure() << "deleting record " << index << " was accepted";
        if (!SameBytes(*before, M(n)))
            return ::testing::AssertionFailure() << "a refused deletion changed the molecule";
        return ::testing::AssertionSuccess();
    }

    // A hydrogen slot: element, names, position on its direction at `length`.
    void ExpectHydrogen(int record, int slot1Based, const char* name, const char* bond, float length, int n = 1)
    {
        const NeighbourSlot& s = S(record, slot1Based, n);
        SCOPED_TRACE("record " + std::to_string(record) + " slot " + std::to_string(slot1Based));
        EXPECT_EQ(s.element, kHydrogen);
        EXPECT_EQ(s.bondOrder, kSingle);
        if (name) {
            EXPECT_EQ(Name(s.neighbourName), name);
        }
        if (bond) {
            EXPECT_EQ(Name(s.bondName), bond);
        }
        EXPECT_NEAR(Distance(s.neighbourPosition, R(record, n).position), length, 2e-3);
        EXPECT_NEAR(Length(s.direction), 1.0f, 1e-5);
        const Vec3 along = R(record, n).position + Distance(s.neighbourPosition, R(record, n).position) * s.direction;
        EXPECT_NEAR(Distance(along, s.neighbourPosition), 0.0f, 2e-3);
    }

    MoleculeWorkbench bench;
};

// Writes literal records for layouts that the builder cannot make.
struct Sketch {
    Molecule& m;
    int n;

    int Record(const char* letterAndSerial, Vec3 position)
    {
        const int i = m.recordCount++;
        AtomRecord& r = m.records[i];
        r = AtomRecord{};
        r.index = i;
        r.slotCount = 4;
        r.name[0] = letterAndSerial[0];
        r.name[1] = MoleculeDigit(n);
        std::memcpy(r.name + 2, letterAndSerial + 1, 3);
        r.position = position;
        return i;
    }
    // A bond between two records, in the given slots (0-based).
    void Link(int a, int sa, int b, int sb, int order, const char* serial)
    {
        const Vec3 d = UnitOrZero(m.records[b].position - m.records[a].position);
        const NameText bond = MakeBondName(MakeSerial(serial), n);
        FillSlot(m.records[a].slots[sa], RecordElementCode(m.records[b]), m.records[b].name, m.records[b].position,
                 order, bond.text, d);
        FillSlot(m.records[b].slots[sb], RecordElementCode(m.records[a]), m.records[a].name, m.records[a].position,
                 order, bond.text, -d);
    }
    // A terminal atom of the record, `length` along `direction`.
    void Tip(int a, int s, int element, const char* serial, Vec3 direction, float length, int order = kSingle)
    {
        const Vec3 d = UnitOrZero(direction);
        NameText name = MakeAtomName(ElementLetter(element), n, MakeSerial(serial));
        if (element != kHydrogen && ElementLetter(element) == 'X')
            std::memcpy(name.text + 5, "--Cl", 4);
        FillSlot(m.records[a].slots[s], element, name.text, m.records[a].position + length * d, order,
                 MakeBondName(MakeSerial(serial), n).text, d);
    }
};

// ---- Refusals and the entry -------------------------------------------------------

TEST_F(MoleculeDeleteCarbonTest, RefusalsLeaveTheMoleculeByteIdentical)
{
    // Molecule 1: methanol; molecule 2: benzene; molecule 3: a methane whose
    // slot 4 was emptied (three single bonds and an empty slot).
    bench.PlaceMethane(0, 0);
    Add(kGroupHydroxyl, "H1AAE");
    bench.PlaceBenzene(60, 0);
    bench.PlaceMethane(-60, 0);
    EmptySlot(S(0, 4, 3));

    struct Case {
        const char* what;
        int molecule;
        int index;
    } cases[] = {
        {"oxygen record", 1, 1},
        {"negative index", 1, -1},
        {"index equal to the count", 1, 2},
        {"index beyond the count", 1, 7},
        {"index beyond the table", 1, kMaxRecords},
        {"aromatic ring carbon", 2, 0},
        {"another ring carbon", 2, 4},
        {"carbon that fits no case", 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Refuses(c.index, c.molecule)) << c.what;
}

TEST_F(MoleculeDeleteCarbonTest, NitrogenAndSulfurRecordsAreRefused)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupAmino, "H1AAB");
    Add(kGroupSulfo, "H1AAC");
    for (int index : {1, 2, 3}) // N, S, and the sulfo group's O
        EXPECT_TRUE(Refuses(index)) << Name(R(index).name);
}

TEST_F(MoleculeDeleteCarbonTest, LoneMethaneIsClearedAndDeletingAgainChangesNothing)
{
    bench.PlaceMethane(3, 4, 5);
    R(0).marks[1] = 1;
    S(0, 2).marks[1] = 1;
    ASSERT_TRUE(Deletes(0));
    EXPECT_EQ(M().recordCount, 1);
    EXPECT_EQ(R(0).marks[1], 1);
    EXPECT_EQ(S(0, 2).marks[1], 1);
    EXPECT_TRUE(R(0).position == Vec3{});

    const auto cleared = std::make_unique<Molecule>(M());
    EXPECT_TRUE(DeleteCarbon(M().records, 0, M().recordCount));
    EXPECT_TRUE(SameBytes(*cleared, M()));
}

// ---- The saturated carbon ----------------------------------------------------------

// The partner's slot becomes a hydrogen named after the carbon, on the old
// bond line, at the X-H length of the partner's element; the bond keeps its
// name.
TEST_F(MoleculeDeleteCarbonTest, SaturatedCarbonLeavesHydrogenAtPartnersLength)
{
    struct Case {
        GroupKind group;
        char letter;
        float length;
    } cases[] = {
        {kGroupMethyl, 'C', 10.7f},
        {kGroupHydroxyl, 'O', 9.42f},
        {kGroupAmino, 'N', 10.2f},
        {kGroupSulfo, 'S', 13.46f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        bench = MoleculeWorkbench();
        bench.PlaceMethane(0, 0);
        Add(c.group, "H1AAB");
        ASSERT_EQ(R(1).name[0], c.letter);
        const NeighbourSlot link = S(1, 1);
        ASSERT_TRUE(Deletes(0));
        ExpectHydrogen(1, 1, "H1AAA", "BDAAA1", c.length);
        EXPECT_TRUE(S(1, 1).direction == link.direction);
    }
}

TEST_F(MoleculeDeleteCarbonTest, PartnerInSlotThreeHasOnlyThatSlotRewritten)
{
    // Ethane drawn by hand with the C-C bond in slot 3 of both carbons.
    bench.table().moleculeCount = 1;
    Sketch k{M(), 1};
    const int a = k.Record("CAAA", {0, 0, 0});
    const int b = k.Record("CAAB", {15.3f, 0, 0});
    k.Tip(a, 0, kHydrogen, "AAC", {-1, 0, 0}, 10.7f);
    k.Tip(a, 1, kHydrogen, "AAD", {0, 1, 0}, 10.7f);
    k.Tip(a, 3, kHydrogen, "AAE", {0, -1, 0}, 10.7f);
    k.Link(a, 2, b, 2, kSingle, "AAF");
    k.Tip(b, 0, kHydrogen, "AAG", {1, 0, 0}, 10.7f);
    k.Tip(b, 1, kHydrogen, "AAH", {0, 1, 0}, 10.7f);
    k.Tip(b, 3, kHydrogen, "AAI", {0, -1, 0}, 10.7f);
    ASSERT_TRUE(Consistent(M(), 1));
    const AtomRecord before = R(b);
    ASSERT_TRUE(Deletes(a));
    ExpectHydrogen(b, 3, "H1AAA", "BDAAF1", 10.7f);
    for (int s : {0, 1, 3})
        EXPECT_TRUE(SameBytes(R(b).slots[s], before.slots[s]));
    EXPECT_TRUE(R(b).position == before.position);
}

// Several single-bond partners: the first keeps the carbon's name, each later
// one takes a fresh serial; the bonds keep their names.
TEST_F(MoleculeDeleteCarbonTest, SeveralSingleBondPartnersGetDistinctHydrogens)
{
    struct Case {
        const char* what;
        std::vector<std::pair<GroupKind, const char*>> build;
        int deleted;
    } cases[] = {
        {"propane middle carbon", {{kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAB"}}, 0},
        {"carbon between a methyl and a hydroxyl", {{kGroupMethyl, "H1AAC"}, {kGroupHydroxyl, "H1AAB"}}, 0},
        {"ketone carbon", {{kGroupAldehyde, "H1AAB"}, {kGroupMethyl, "H1AAG"}}, 1},
        {"carboxyl carbon", {{kGroupAldehyde, "H1AAB"}, {kGroupHydroxyl, "H1AAG"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench = MoleculeWorkbench();
        bench.PlaceMethane(0, 0);
        for (const auto& [group, at] : c.build)
            Add(group, at);
        const std::string carbon = Name(R(c.deleted).name);
        std::vector<SlotRef> partners;
        std::vector<std::string> bonds;
        for (int r = 0; r < M().recordCount; ++r)
            for (int s = 0; s < 4; ++s)
                if (SameName(R(r).slots[s].neighbourName, carbon)) {
                    partners.push_back({r, s});
                    bonds.push_back(Name(R(r).slots[s].bondName));
                }
        ASSERT_EQ(partners.size(), 2u);
        const Serial largest = LargestSerial(M().records, M().recordCount);
        ASSERT_TRUE(Deletes(c.deleted));

        const NeighbourSlot& first = S(partners[0].record, partners[0].slot + 1);
        const NeighbourSlot& second = S(partners[1].record, partners[1].slot + 1);
        EXPECT_EQ(Name(first.neighbourName), "H" + carbon.substr(1));
        EXPECT_EQ(Name(second.neighbourName), Name(MakeAtomName('H', 1, *NextSerial(largest)).text));
        EXPECT_EQ(Name(first.bondName), bonds[0]);
        EXPECT_EQ(Name(second.bondName), bonds[1]);
        // A single-bond partner across the double-bond case gets 10.7 whatever
        // its element; the saturated case uses the element's own length.
        const bool unsaturated = c.deleted == 1;
        const float secondLength = R(partners[1].record).name[0] == 'O' && !unsaturated ? 9.42f : 10.7f;
        ExpectHydrogen(partners[0].record, partners[0].slot + 1, nullptr, nullptr, 10.7f);
        ExpectHydrogen(partners[1].record, partners[1].slot + 1, nullptr, nullptr, secondLength);
    }
}

// ---- The terminal =CH2 carbon -------------------------------------------------------

TEST_F(MoleculeDeleteCarbonTest, EtheneLeavesMethaneInFixedOrientation)
{
    for (int deleted : {0, 1}) {
        SCOPED_TRACE(deleted);
        bench = MoleculeWorkbench();
        bench.PlaceMethane(2, 3, 4);
        Add(kGroupVinyl, "H1AAB");
        const int other = 1 - deleted;
        const Serial largest = LargestSerial(M().records, M().recordCount);
        std::set<std::string> oldHydrogens;
        for (const NeighbourSlot& s : R(other).slots)
            if (s.element == kHydrogen)
                oldHydrogens.insert(Name(s.neighbourName));
        ASSERT_TRUE(Deletes(deleted));

        Serial serial = largest;
        std::string names[4];
        for (std::string& name : names) {
            serial = *NextSerial(serial);
            name = Name(MakeAtomName('H', 1, serial).text);
        }
        // Batch names 1 to 4 go to slots 1, 3, 4, 2.
        const std::string expected[4] = {names[0], names[3], names[1], names[2]};
        for (int s = 1; s <= 4; ++s) {
            ExpectHydrogen(other, s, expected[s - 1].c_str(), nullptr, 10.7f);
            EXPECT_EQ(oldHydrogens.count(Name(S(other, s).neighbourName)), 0u);
        }
        EXPECT_NEAR(S(other, 1).direction.y, 1.0f, 1e-6);
        EXPECT_NEAR(S(other, 3).direction.x, -0.94264f, 1e-4);
        EXPECT_NEAR(S(other, 2).direction.z, 0.81635f, 1e-4);
        EXPECT_NEAR(S(other, 4).direction.z, -0.81635f, 1e-4);
    }
}

TEST_F(MoleculeDeleteCarbonTest, PropeneTerminalCarbonLeavesMethylNamedAfterIt)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupVinyl, "H1AAF"); // on the methyl carbon: CH3-CH=CH2
    const int middle = 1;
    const int terminal = 2;
    ASSERT_EQ(S(terminal, 1).bondOrder, kDouble);
    const NeighbourSlot kept = S(middle, 1);
    const NeighbourSlot h3 = S(terminal, 3);
    const NeighbourSlot h2 = S(terminal, 2);
    const std::string doubleBond = Name(S(terminal, 1).bondName);
    ASSERT_TRUE(Deletes(terminal));

    EXPECT_TRUE(SameBytes(S(middle, 1), kept));
    ExpectHydrogen(middle, 3, Name(h3.neighbourName).c_str(), Name(h3.bondName).c_str(), 10.7f);
    ExpectHydrogen(middle, 4, Name(h2.neighbourName).c_str(), Name(h2.bondName).c_str(), 10.7f);
    ExpectHydrogen(middle, 2, "H1AAH", doubleBond.c_str(), 10.7f);
    for (int s : {2, 3, 4})
        EXPECT_NEAR(AngleDeg(S(middle, s).direction, kept.direction), 109.5, 0.01);
    EXPECT_NEAR(AngleDeg(S(middle, 2).direction - kept.direction * Dot(S(middle, 2).direction, kept.direction),
                             S(middle, 3).direction - kept.direction * Dot(S(middle, 3).direction, kept.direction)),
                120.0, 0.01);
}

TEST_F(MoleculeDeleteCarbonTest, MethylpropeneTerminalCarbonLeavesTwoHydrogensBetweenMethyls)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupMethyl, "H1AAB");
    Add(kGroupVinyl, "H1AAD"); // on the middle carbon of propane
    const int terminal = M().recordCount - 1;
    ASSERT_EQ(S(terminal, 1).bondOrder, kDouble);
    const NeighbourSlot h3 = S(terminal, 3);
    const NeighbourSlot h2 = S(terminal, 2);
    ASSERT_TRUE(Deletes(terminal));

    std::vector<int> hydrogens;
    for (int s = 0; s < 4; ++s)
        if (R(0).slots[s].element == kHydrogen)
            hydrogens.push_back(s);
    ASSERT_EQ(hydrogens.size(), 2u);
    const NeighbourSlot& plus = R(0).slots[hydrogens[0]];
    const NeighbourSlot& minus = R(0).slots[hydrogens[1]];
    EXPECT_EQ(Name(plus.neighbourName), Name(h3.neighbourName));
    EXPECT_EQ(Name(minus.neighbourName), Name(h2.neighbourName));
    EXPECT_EQ(Name(plus.bondName), Name(h3.bondName));
    EXPECT_NEAR(Distance(plus.neighbourPosition, R(0).position), 10.30f, 0.01);
    EXPECT_NEAR(Distance(minus.neighbourPosition, R(0).position), 10.30f, 0.01);
    EXPECT_NEAR(AngleDeg(plus.direction, minus.direction), 106.3, 0.1);
}

// A =CH2 carbon whose double bond is not in slot 1: names come from its actual
// hydrogens and from the slot that names the partner.
TEST_F(MoleculeDeleteCarbonTest, TerminalCarbonWithOtherLayoutNamesFromItsOwnSlots)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupVinyl, "H1AAC"); // the methane's slot 2 becomes the double bond
    ASSERT_EQ(S(0, 2).bondOrder, kDouble);
    const int far = 1;
    Add(kGroupMethyl, Name(S(far, 2).neighbourName).c_str());
    const std::string h3 = Name(S(0, 3).neighbourName);
    const std::string h1 = Name(S(0, 1).neighbourName);
    const std::string doubleBond = Name(S(0, 2).bondName);
    const std::string partner = Name(R(far).name);
    ASSERT_TRUE(Deletes(0));

    // The kept bond is in slot 2: the fan's points go to slots 1, 4 and 3.
    ASSERT_EQ(S(far, 2).element, kCarbon);
    ExpectHydrogen(far, 1, h3.c_str(), nullptr, 10.7f);
    ExpectHydrogen(far, 4, h1.c_str(), nullptr, 10.7f);
    ExpectHydrogen(far, 3, "H1AAA", doubleBond.c_str(), 10.7f);
    for (int s = 1; s <= 4; ++s)
        EXPECT_NE(Name(S(far, s).neighbourName), "H" + partner.substr(1));
}

// ---- Unsaturated carbons: partners that keep hydrogens -----------------------------

TEST_F(MoleculeDeleteCarbonTest, PropeneMiddleCarbon)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupVinyl, "H1AAF");
    const std::string bond = Name(S(0, 2).bondName);
    const Vec3 dir = S(0, 2).direction;
    ASSERT_TRUE(Deletes(1));
    ExpectHydrogen(0, 2, "H1AAC", bond.c_str(), 10.7f);
    EXPECT_TRUE(S(0, 2).direction == dir);
    for (int s = 1; s <= 4; ++s)
        ExpectHydrogen(2, s, nullptr, nullptr, 10.7f);
    EXPECT_NEAR(S(2, 1).direction.y, 1.0f, 1e-6);
}

TEST_F(MoleculeDeleteCarbonTest, ButeneInnerCarbonLeavesMethylOnFarSide)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupVinyl, "H1AAF");
    Add(kGroupMethyl, Name(S(2, 2).neighbourName).c_str()); // CH3-CH=CH-CH3
    const int farInner = 2;
    const int ccSlot = 2; // the far inner carbon's new methyl
    ASSERT_GT(S(farInner, ccSlot).element, 5);
    const NeighbourSlot cc = S(farInner, ccSlot);
    const Serial largest = LargestSerial(M().records, M().recordCount);
    ASSERT_TRUE(Deletes(1));

    ExpectHydrogen(0, 2, "H1AAC", nullptr, 10.7f);
    EXPECT_TRUE(SameBytes(S(farInner, ccSlot), cc));
    // The heavy neighbour is in slot 2: the three points and the batch's
    // first to third names go to slots 1, 4 and 3.
    Serial serial = largest;
    for (int s : {1, 4, 3}) {
        serial = *NextSerial(serial);
        ExpectHydrogen(farInner, s, Name(MakeAtomName('H', 1, serial).text).c_str(),
                       Name(MakeBondName(serial, 1).text).c_str(), 10.704f);
        EXPECT_NEAR(AngleDeg(S(farInner, s).direction, cc.direction), 109.49, 0.02);
    }
}

TEST_F(MoleculeDeleteCarbonTest, AldehydeCarbonLeavesHydrogenOnItsCarrier)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupAldehyde, "H1AAB");
    const auto carrierBefore = R(0);
    ASSERT_TRUE(Deletes(1));
    ExpectHydrogen(0, 1, "H1AAB", "BDAAA1", 10.7f);
    for (int s : {1, 2, 3})
        EXPECT_TRUE(SameBytes(R(0).slots[s], carrierBefore.slots[s]));
}

TEST_F(MoleculeDeleteCarbonTest, CumulatedMiddleCarbonLeavesTwoMethanesWithDistinctNames)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupVinyl, "H1AAB");
    Add(kGroupVinyl, Name(S(1, 2).neighbourName).c_str()); // CH2=C=CH2
    ASSERT_EQ(S(1, 1).bondOrder, kDouble);
    ASSERT_EQ(S(1, 2).bondOrder, kDouble);
    const Serial largest = LargestSerial(M().records, M().recordCount);
    ASSERT_TRUE(Deletes(1));
    Serial s = largest;
    for (int record : {0, 2}) {
        std::string names[4];
        for (std::string& name : names) {
            s = *NextSerial(s);
            name = Name(MakeAtomName('H', 1, s).text);
        }
        ExpectHydrogen(record, 1, names[0].c_str(), nullptr, 10.7f);
        ExpectHydrogen(record, 3, names[1].c_str(), nullptr, 10.7f);
        ExpectHydrogen(record, 4, names[2].c_str(), nullptr, 10.7f);
        ExpectHydrogen(record, 2, names[3].c_str(), nullptr, 10.7f);
    }
}

// ---- Unsaturated carbons: double-bond partners without hydrogens --------------------

TEST_F(MoleculeDeleteCarbonTest, PartnerWithTwoHeavySinglesBecomesSaturated)
{
    // C(a)(b)=CH-Cl drawn by hand with the two heavy bonds of the partner at
    // the given angle: the new hydrogens' distance and spread follow from it.
    // Slots (1-based) of the link to the deleted carbon and of the two
    // chlorines; where H+ with the first names and H- with the second go.
    struct Case {
        double angle;
        float distance;
        double spread;
        int link, cl1, cl2, plus, minus;
    } cases[] = {
        {109.47, 10.3012f, 106.33, 1, 3, 4, 1, 2},
        {120.0, 9.772f, 101.61, 1, 3, 4, 1, 2},
        {90.0, 10.7057f, 109.54, 1, 3, 4, 1, 2},
        {120.0, 9.772f, 101.61, 3, 4, 2, 1, 3}, // slot 1 left over: H+ there
        {120.0, 9.772f, 101.61, 2, 3, 1, 2, 4}, // slot 1 kept: H+ into slot k
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, link in slot " << c.link);
        bench = MoleculeWorkbench();
        bench.table().moleculeCount = 1;
        Sketch k{M(), 1};
        const double half = c.angle / 2 / kDegrees;
        const int p = k.Record("CAAA", {0, 0, 0});
        const int d = k.Record("CAAB", {0, 13.4f, 0});
        k.Link(p, c.link - 1, d, 0, kDouble, "AAC");
        k.Tip(p, c.cl1 - 1, kChlorine, "AAD", {float(std::sin(half)), float(-std::cos(half)), 0}, 17.6f);
        k.Tip(p, c.cl2 - 1, kChlorine, "AAE", {float(-std::sin(half)), float(-std::cos(half)), 0}, 17.6f);
        k.Tip(d, 1, kHydrogen, "AAF", {0.866f, 0.5f, 0}, 10.7f);
        k.Tip(d, 2, kChlorine, "AAG", {-0.866f, 0.5f, 0}, 17.6f);
        ASSERT_TRUE(Consistent(M(), 1));
        const Serial largest = LargestSerial(M().records, M().recordCount);
        ASSERT_TRUE(Deletes(d));

        const Serial s1 = *NextSerial(largest);
        const Serial s2 = *NextSerial(s1);
        ExpectHydrogen(p, c.plus, Name(MakeAtomName('H', 1, s1).text).c_str(),
                       Name(MakeBondName(s1, 1).text).c_str(), c.distance);
        ExpectHydrogen(p, c.minus, Name(MakeAtomName('H', 1, s2).text).c_str(),
                       Name(MakeBondName(s2, 1).text).c_str(), c.distance);
        EXPECT_NEAR(AngleDeg(S(p, c.plus).direction, S(p, c.minus).direction), c.spread, 0.02);
        // H+ lies on the side of d_b x d_a, the pair taken in the order
        // tried (the first chlorine is the pair's first slot in every case).
        EXPECT_GT(Dot(S(p, c.plus).neighbourPosition, Cross(S(p, c.cl2).direction, S(p, c.cl1).direction)), 0);
    }
}

TEST_F(MoleculeDeleteCarbonTest, MethylbuteneInnerCarbonSaturatesTheDimethylPartner)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupMethyl, "H1AAB");
    Add(kGroupVinyl, "H1AAD"); // (CH3)2C=CH2
    const int terminal = M().recordCount - 1;
    Add(kGroupMethyl, Name(S(terminal, 2).neighbourName).c_str()); // (CH3)2C=CH-CH3
    ASSERT_TRUE(Deletes(terminal));
    int hydrogens = 0;
    for (int s = 1; s <= 4; ++s)
        if (S(0, s).element == kHydrogen) {
            ++hydrogens;
            EXPECT_NEAR(Distance(S(0, s).neighbourPosition, R(0).position), 10.30f, 0.01);
        }
    EXPECT_EQ(hydrogens, 2);
}

// The allene rows: the cumulated partner keeps its other double bond and
// becomes =CH2 with hydrogens along directions taken over from the deleted
// carbon (rows 2, 3) or from the far end of the chain (row 4).
TEST_F(MoleculeDeleteCarbonTest, CumulatedPartnerBecomesTerminalMethylene)
{
    enum Row { kRow2, kRow3, kRow4 };
    for (Row row : {kRow2, kRow3, kRow4}) {
        SCOPED_TRACE(int(row) + 2);
        bench = MoleculeWorkbench();
        bench.PlaceMethane(0, 0);
        Add(kGroupVinyl, "H1AAB");
        Add(kGroupVinyl, Name(S(1, 2).neighbourName).c_str()); // CH2=C=CH2, records 0, 1, 2
        const int end = 2;
        if (row == kRow2) {
            Add(kGroupMethyl, Name(S(end, 2).neighbourName).c_str()); // CH2=C=CH-CH3
        } else if (row == kRow3) {
            Add(kGroupMethyl, Name(S(end, 2).neighbourName).c_str());
            Add(kGroupMethyl, Name(S(end, 3).neighbourName).c_str()); // CH2=C=C(CH3)2
        } else {
            Add(kGroupVinyl, Name(S(end, 2).neighbourName).c_str()); // CH2=C=C=CH2
        }
        const int deleted = end;
        const int partner = 1;
        const AtomRecord del = R(deleted);
        const AtomRecord far = R(0); // the partner's other double bond leads here
        const NeighbourSlot otherDouble = S(partner, 1);
        ASSERT_EQ(otherDouble.bondOrder, kDouble);
        ASSERT_TRUE(Deletes(deleted));

        Vec3 e1{}, e2{};
        if (row == kRow2) {
            for (const NeighbourSlot& s : del.slots) {
                if (s.element == kCarbon && s.bondOrder == kSingle)
                    e1 = s.direction;
                if (s.element == kHydrogen)
                    e2 = s.direction;
            }
        } else if (row == kRow3) {
            std::vector<Vec3> singles;
            for (int s : {0, 2, 3, 1})
                if (del.slots[s].bondOrder == kSingle)
                    singles.push_back(del.slots[s].direction);
            ASSERT_EQ(singles.size(), 2u);
            e1 = singles[0];
            e2 = singles[1];
        } else {
            std::vector<Vec3> singles;
            for (int s : {0, 2, 3, 1})
                if (far.slots[s].bondOrder == kSingle)
                    singles.push_back(-far.slots[s].direction);
            ASSERT_EQ(singles.size(), 2u);
            e1 = singles[0];
            e2 = singles[1];
        }
        // Slot k (2) takes e1, the first free slot of the fill order (3) e2,
        // slot 4 is cleared; the other double bond stays.
        EXPECT_TRUE(SameBytes(S(partner, 1), otherDouble));
        ExpectHydrogen(partner, 2, nullptr, nullptr, 10.7f);
        ExpectHydrogen(partner, 3, nullptr, nullptr, 10.7f);
        EXPECT_TRUE(NearlyEqual(S(partner, 2).direction, e1, 1e-6f));
        EXPECT_TRUE(NearlyEqual(S(partner, 3).direction, e2, 1e-6f));
        EXPECT_EQ(S(partner, 4).element, kEmpty);
    }
}

// ---- Triple bonds -------------------------------------------------------------

TEST_F(MoleculeDeleteCarbonTest, OuterEthynylCarbonLeavesMethylOnR)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupEthynyl, "H1AAF"); // CH3-C#CH
    ASSERT_EQ(Name(LargestSerial(M().records, M().recordCount).text), "AAK");
    const int inner = 1;
    const int outer = 2;
    int kept = -1;
    for (int s = 0; s < 4; ++s)
        if (R(inner).slots[s].bondOrder == kSingle && R(inner).slots[s].element == kCarbon)
            kept = s;
    ASSERT_GE(kept, 0);
    const NeighbourSlot keptSlot = R(inner).slots[kept];
    ASSERT_TRUE(Deletes(outer));

    EXPECT_TRUE(SameBytes(R(inner).slots[kept], keptSlot));
    for (int s = 0; s < 4; ++s) {
        if (s != kept) {
            EXPECT_NEAR(AngleDeg(R(inner).slots[s].direction, keptSlot.direction), 109.5, 0.01);
        }
    }
    // The triple bond was in slot 2 and the kept bond in slot 1: hydrogen 1
    // takes slot 2, hydrogens 2 and 3 slots 4 and 3.
    ASSERT_EQ(kept, 0);
    ExpectHydrogen(inner, 2, "H1AAL", "BDAAL1", 10.7f);
    ExpectHydrogen(inner, 4, "H1AAM", "BDAAM1", 10.7f);
    ExpectHydrogen(inner, 3, "H1AAN", "BDAAN1", 10.7f);
}

TEST_F(MoleculeDeleteCarbonTest, InnerEthynylCarbonLeavesHydrogenOnRAndMethaneOutside)
{
    bench.PlaceMethane(0, 0);
    Add(kGroupMethyl, "H1AAC");
    Add(kGroupEthynyl, "H1AAF");
    const int r = 0;
    const NeighbourSlot link = S(r, 2);
    int ownH = -1;
    for (int s = 0; s < 4; ++s)
        if (R(2).slots[s].element == kHydrogen)
            ownH = s;
    ASSERT_GE(ownH, 0);
    const NeighbourSlot outerH = R(2).slots[ownH];
    ASSERT_TRUE(Deletes(1));
    ExpectHydrogen(r, 2, "H1AAC", Name(link.bondName).c_str(), 10.7f);
    EXPECT_TRUE(SameBytes(R(2).slots[ownH], outerH));
    for (int s = 1; s <= 4; ++s)
        ExpectHydrogen(2, s, nullptr, nullptr, 10.7f);
}

TEST_F(MoleculeDeleteCarbonTest, AcetyleneAndCyanoCarbon)
{
    // Acetylene: the other carbon becomes a methane; its own hydrogen keeps
    // its name and place.
    bench.PlaceMethane(0, 0);
    Add(kGroupEthynyl, "H1AAB");
    int ownH = -1;
    for (int s = 0; s < 4; ++s)
        if (R(1).slots[s].element == kHydrogen)
            ownH = s;
    ASSERT_GE(ownH, 0);
    const NeighbourSlot h = R(1).slots[ownH];
    ASSERT_TRUE(Deletes(0));
    EXPECT_TRUE(SameBytes(R(1).slots[ownH], h));
    for (int s = 1; s <= 4; ++s)
        ExpectHydrogen(1, s, nullptr, nullptr, 10.7f);

    // The cyano carbon: only its carrier changes; the nitrogen vanishes.
    bench.PlaceMethane(60, 0);
    Add(kGroupCyano, "H2AAB", 2);
    ASSERT_TRUE(Deletes(1, 2));
    ExpectHydrogen(0, 1, "H2AAB", "BDAAA2", 10.7f, 2);
    for (int r = 0; r < M(2).recordCount; ++r)
        for (const NeighbourSlot& s : R(r, 2).slots)
            EXPECT_NE(s.element, kNitrogen);
}

// ---- All or nothing -------------------------------------------------------------

TEST_F(MoleculeDeleteCarbonTest, UnhandledPartnerOrExhaustedSerialsRefuseTheWholeDeletion)
{
    // Allene's terminal carbon: its partner has two double bonds and no rule
    // repairs it, so the deletion is refused.
    bench.PlaceMethane(0, 0);
    Add(kGroupVinyl, "H1AAB");
    Add(kGroupVinyl, Name(S(1, 2).neighbourName).c_str());
    EXPECT_TRUE(Refuses(0));
    EXPECT_TRUE(Refuses(2));

    // Ethene whose serials are exhausted: the methane rule needs new names.
    bench.PlaceMethane(60, 0);
    Add(kGroupVinyl, "H2AAB", 2);
    std::memcpy(S(1, 2, 2).neighbourName + 2, "ZZZ", 3);
    EXPECT_TRUE(Refuses(0, 2));

    // A triple partner without a remaining single bond keeps its bond to the
    // vanished atom: refused.
    bench.PlaceMethane(-60, 0);
    Add(kGroupEthynyl, "H3AAB", 3);
    for (NeighbourSlot& s : R(1, 3).slots)
        if (s.element == kHydrogen)
            EmptySlot(s);
    EXPECT_TRUE(Refuses(0, 3));

    // A butatriene whose far end is bent off the chain's line: no record
    // supplies the directions for the inner partner's hydrogens.
    bench.PlaceMethane(0, 60);
    Add(kGroupVinyl, "H4AAB", 4);
    Add(kGroupVinyl, Name(S(1, 2, 4).neighbourName).c_str(), 4);
    Add(kGroupVinyl, Name(S(2, 2, 4).neighbourName).c_str(), 4);
    ASSERT_TRUE(DeleteCarbon(std::make_unique<Molecule>(M(4))->records, 2, M(4).recordCount));
    S(0, 1, 4).direction = UnitOrZero(S(0, 1, 4).direction + Vec3{0, 0, 0.05f});
    EXPECT_TRUE(Refuses(2, 4));
}

TEST_F(MoleculeDeleteCarbonTest, RepairNeverBreaksABondToAnotherRecord)
{
    // A double-bond partner with two hydrogens and, wrongly, a third bond to
    // another record: the methane rule would wipe that bond, so the deletion
    // is refused.
    bench.table().moleculeCount = 1;
    Sketch k{M(), 1};
    const int d = k.Record("CAAA", {0, 0, 0});
    const int p = k.Record("CAAB", {0, 13.4f, 0});
    const int q = k.Record("CAAC", {0, 28.7f, 0});
    k.Link(d, 0, p, 0, kDouble, "AAD");
    k.Tip(d, 1, kChlorine, "AAE", {0.866f, -0.5f, 0}, 17.6f);
    k.Tip(d, 2, kHydrogen, "AAF", {-0.866f, -0.5f, 0}, 10.7f);
    k.Tip(p, 1, kHydrogen, "AAG", {0.866f, 0.5f, 0}, 10.7f);
    k.Tip(p, 2, kHydrogen, "AAH", {-0.866f, 0.5f, 0}, 10.7f);
    k.Link(p, 3, q, 0, kSingle, "AAC");
    std::string why;
    ASSERT_FALSE(CheckMoleculeInvariants(M(), 1, &why));
    EXPECT_NE(why.find("has 5 bonds"), std::string::npos) << why; // the only fault
    EXPECT_TRUE(Refuses(d));
}

// Deleting any carbon of molecules a user builds either succeeds with a
// consistent molecule or is refused without a trace.
TEST_F(MoleculeDeleteCarbonTest, EveryCarbonOfBuiltMoleculesDeletesCleanly)
{
    struct Build {
        const char* what;
        std::vector<std::pair<GroupKind, const char*>> steps;
    } builds[] = {
        {"propane", {{kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAB"}}},
        {"butene", {{kGroupMethyl, "H1AAC"}, {kGroupVinyl, "H1AAF"}, {kGroupMethyl, "H1AAK"}}},
        {"propyne", {{kGroupMethyl, "H1AAC"}, {kGroupEthynyl, "H1AAF"}}},
        {"acetic acid", {{kGroupAldehyde, "H1AAB"}, {kGroupHydroxyl, "H1AAG"}}},
        {"nitrile", {{kGroupMethyl, "H1AAC"}, {kGroupCyano, "H1AAF"}}},
        {"toluene", {{kGroupBenzene, "H1AAB"}}},
        {"chloroethanol", {{kGroupMethyl, "H1AAC"}, {kGroupCl, "H1AAF"}, {kGroupHydroxyl, "H1AAB"}}},
    };
    for (const Build& b : builds) {
        bench = MoleculeWorkbench();
        bench.PlaceMethane(0, 0);
        for (const auto& [group, at] : b.steps)
            Add(group, at);
        auto built = std::make_unique<Molecule>(M());
        for (int r = 0; r < built->recordCount; ++r) {
            SCOPED_TRACE(std::string(b.what) + " record " + std::to_string(r));
            M() = *built;
            auto before = std::make_unique<Molecule>(M());
            const bool ok = DeleteCarbon(M().records, r, M().recordCount);
            if (!ok) {
                EXPECT_TRUE(SameBytes(*before, M()));
                continue;
            }
            M() = *before;
            EXPECT_TRUE(Deletes(r));
        }
    }
}

} // namespace
} // namespace tesmora
