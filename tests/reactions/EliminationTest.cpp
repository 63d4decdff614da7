// The elimination engine on molecules made as a user makes them: what it
// refuses, how it classifies the slots of the bond atoms, which neighbours
// leave, and the geometry of the new C=O, C=C and C#C bonds.
#include "EliminationTestKit.h"

#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace tesmora {
namespace {

using namespace elimkit;

// Refusal cases that must fail whatever leaves are run against this whole list, so a kind that is
// not in it is not covered by those cases.
constexpr int kAllKinds[] = {kEliminateHH, kEliminateHX, kEliminateHOH, kDehydrogenateHydroxyl};

// ---- Refusals --------------------------------------------------------------

// Builds a molecule and answers the name of the bond to react on.
using Builder = std::function<std::string(MoleculeWorkbench&)>;

// Runs the maker first and only then searches molecule 1, because the two atom names exist only
// once the model is built. The maker is a plain function pointer, so kit functions such as Ethane
// can be passed by name.
std::string Built(MoleculeWorkbench& bench, void (*make)(MoleculeWorkbench&), const char* from, const char* to)
{
    make(bench);
    return BondBetween(bench.molecule(1), from, to);
}

// C-NH-NH2, its records' element letters replaced by `first` and `second`
// (the entry tells the elements by that letter alone).
std::string HeteroBond(MoleculeWorkbench& bench, char first, char second)
{
    Make(bench, {{kGroupAmino, "H1AAB"}, {kGroupAmino, "H1AAG"}});
    Molecule& m = bench.molecule(1);
    // The bond is looked up while both records still carry their N names. After the next two lines
    // "N1AAB" may read "S1AAB", and a search by atom name would miss it. The bond name itself is
    // not touched by the renaming.
    const std::string bond = BondBetween(m, "N1AAB", "N1AAG");
    m.records[RecordNamed(m, "N1AAB")].name[0] = first;
    // This search still succeeds because the line above renamed only the other record. The
    // neighbour names held in the slots keep their old letter.
    m.records[RecordNamed(m, "N1AAG")].name[0] = second;
    return bond;
}

// One molecule and the kinds that must fail on it. A kind left out of a row is not tested there
// and may well succeed: ethane's C-C row omits kEliminateHH, which gives ethene in a later test.
struct RefusalCase {
    const char* what;
    Builder build;
    std::vector<int> kinds;
};

// Each pairing of case and kind gets a new workbench and a new build, so one call cannot influence
// the next. The molecule is compared as raw bytes, so a change that is made and only partly undone
// fails as well.
TEST(EliminationEntry, RefusedEliminationsLeaveTheTableByteIdentical)
{
    const std::vector<int> all(std::begin(kAllKinds), std::end(kAllKinds));
    const RefusalCase cases[] = {
        {"benzene ring bond",
         [](MoleculeWorkbench& b) {
             b.PlaceBenzene(0, 0);
             return Str(b.molecule(1).records[0].slots[0].bondName);
         },
         all},
        {"C-H stick", [](MoleculeWorkbench& b) { return Built(b, Ethane, "C1AAA", "H1AAC"); }, all},
        {"C#C triple bond",
         [](MoleculeWorkbench& b) {
             Make(b, {{kGroupEthynyl, "H1AAB"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         all},
        {"N-N", [](MoleculeWorkbench& b) { return HeteroBond(b, 'N', 'N'); }, all},
        {"N-S", [](MoleculeWorkbench& b) { return HeteroBond(b, 'N', 'S'); }, all},
        {"S-S", [](MoleculeWorkbench& b) { return HeteroBond(b, 'S', 'S'); }, all},
        {"alcohol C-O with H-X and H-OH", [](MoleculeWorkbench& b) { return Built(b, Ethanol, "C1AAA", "O1AAC"); },
         {kEliminateHX, kEliminateHOH}},
        {"ether C-O",
         [](MoleculeWorkbench& b) {
             // The hydroxyl placed at H1AAB becomes O1AAB with the hydrogen H1AAF, and the methyl
             // then takes that hydrogen's place. The oxygen ends up between two carbons with no
             // hydrogen to give up.
             Make(b, {{kGroupHydroxyl, "H1AAB"}, {kGroupMethyl, "H1AAF"}});
             return BondBetween(b.molecule(1), "C1AAA", "O1AAB");
         },
         all},
        {"tertiary alcohol",
         [](MoleculeWorkbench& b) {
             // H1AAB to H1AAE are the four hydrogens of the first carbon, and all of them are
             // replaced here. The carbon has none left to lose, which a new C=O would need.
             Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"},
                      {kGroupHydroxyl, "H1AAE"}});
             return BondBetween(b.molecule(1), "C1AAA", "O1AAE");
         },
         {kEliminateHH, kDehydrogenateHydroxyl}},
        {"phenol (a double bond and carbon neighbours)",
         [](MoleculeWorkbench& b) {
             b.PlaceBenzene(0, 0);
             // EXPECT is used because the lambda returns a string, and the ASSERT macros work only
             // in functions returning void. A failed attachment is reported, but the build goes
             // on.
             EXPECT_TRUE(b.Attach(1, kGroupHydroxyl, "H1AAG"));
             return BondBetween(b.molecule(1), "C1AAA*", "O1AAG");
         },
         {kEliminateHH, kDehydrogenateHydroxyl}},
        {"sulfonic acid S-OH (the sulfur's carbon would be cut off)",
         [](MoleculeWorkbench& b) {
             Make(b, {{kGroupSulfo, "H1AAB"}});
             return BondBetween(b.molecule(1), "S1AAB", "O1AAH");
         },
         {kEliminateHH, kDehydrogenateHydroxyl}},
        {"ethane without a halogen or hydroxyl, and the dehydrogenation",
         [](MoleculeWorkbench& b) { return Built(b, Ethane, "C1AAA", "C1AAB"); },
         {kEliminateHX, kEliminateHOH, kDehydrogenateHydroxyl}},
        {"1,1,1-trichloroethane H-H (one carbon has no hydrogen)",
         [](MoleculeWorkbench& b) {
             // The methyl and three chlorines use up the hydrogens of C1AAA, while C1AAB keeps
             // three. H-H needs one from each end. The same molecule does lose H-X in a later
             // test, so only the H-H kind is listed.
             Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupCl, "H1AAC"}, {kGroupCl, "H1AAD"}, {kGroupCl, "H1AAE"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         {kEliminateHH}},
        {"2-methylpropene (an end with two carbon groups)",
         [](MoleculeWorkbench& b) {
             // The vinyl step turns the first carbon into one end of a C=C bond, which leaves it
             // H1AAC and H1AAD. Methyls replace both, so that end has nothing that could leave.
             Make(b, {{kGroupVinyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         all},
        {"dehydrogenation on C=C", [](MoleculeWorkbench& b) { return Built(b, Ethylene, "C1AAA", "C1AAB"); },
         {kDehydrogenateHydroxyl}},
        {"CHCl=CCl2 with H-X",
         [](MoleculeWorkbench& b) {
             // H1AAC and H1AAD sit on the first carbon, H1AAF on the second. The second carbon
             // still has a hydrogen facing two chlorines, and the refusal is expected all the
             // same; counting atoms alone would not predict it.
             Make(b, {{kGroupVinyl, "H1AAB"}, {kGroupCl, "H1AAC"}, {kGroupCl, "H1AAD"}, {kGroupCl, "H1AAF"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         {kEliminateHX}},
        {"both carbons at one point (no bond direction)",
         [](MoleculeWorkbench& b) {
             Ethane(b);
             AtomRecord& far = b.molecule(1).records[1];
             // Adding a position's own negative gives zero, so the second carbon lands on the
             // origin, where the first carbon stands.
             const Vec3 shift = -far.position;
             far.position = far.position + shift;
             for (NeighbourSlot& s : far.slots)
                 s.neighbourPosition = s.neighbourPosition + shift;
             // The first carbon holds its own copy of this neighbour's position, and moving the
             // record does not update it. It is set by hand so that record and slot agree that the
             // bond has no length.
             b.molecule(1).records[0].slots[0].neighbourPosition = far.position;
             return std::string("BDAAA1");
         },
         {kEliminateHH}},
    };
    for (const RefusalCase& c : cases) {
        for (int kind : c.kinds) {
            SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(kind));
            MoleculeWorkbench bench;
            const std::string bond = c.build(bench);
            // The visited marks are part of the bytes compared below. Clearing them before the
            // snapshot gives both sides the same starting state, so marks left over from building
            // cannot show up as a change of the molecule.
            ClearVisitedMarks(bench.molecule(1));
            // The whole table is copied, not just molecule 1, so damage outside the molecule is
            // noticed too. The copy is held on the heap to keep it off the test's stack.
            const auto before = std::make_unique<MoleculeTable>(bench.table());
            EliminationSlotInfo info;
            EXPECT_FALSE(EliminationReaction(bench.table(), bond, kind, info));
            EXPECT_TRUE(SameBytes(*before, bench.table()));
        }
    }
}

// Bonds of molecule 1 end in the digit 1, as in BDAAA1. The list tries a number that is not in
// use, characters beside and beyond the digits (':' follows '9' in ASCII), a name one character
// short and an empty one. "Lib-bond-1" ends in a valid digit but does not have the form of a bond
// name.
TEST(EliminationEntry, NamesWithoutAMoleculeInUseAreRefused)
{
    // Molecule 1 holds ethane; a library stick or a damaged name names no
    // molecule in use. A stale classification is cleared all the same.
    // A library structure's sticks carry one byte, the structure's number.
    for (const char* name : {"BDAAA2", "BDAAA:", "BDAAA0", "BDAAA\x7f", "BDAA", "", "\x01", "Lib-bond-1"}) {
        SCOPED_TRACE(name);
        MoleculeWorkbench bench;
        Ethane(bench);
        const auto before = std::make_unique<MoleculeTable>(bench.table());
        EliminationSlotInfo info;
        // Plants an old entry on purpose. With a freshly made info the final comparison would hold
        // even if the call never touched it.
        info.at(EliminationSlotInfo::kEndA, 2).slotClass = kClassHydrogen;
        EXPECT_FALSE(EliminationReaction(bench.table(), name, kEliminateHH, info));
        EXPECT_TRUE(SameBytes(*before, bench.table()));
        EXPECT_EQ(info, EliminationSlotInfo{});
    }
}

// ---- Classification ----------------------------------------------------------

// One end's entries as three strings of four digits, slots 1 to 4.
struct EndEntries {
    // In the rows below, 9 marks the slot of the reacting bond itself, 1 a hydrogen, 2 a halogen,
    // 3 a hydroxyl and 4 another neighbour such as an ether oxygen. In the pair table further
    // down, 0 stands for a slot that takes no part.
    const char* classes;
    // The halogen kind stands at the same place as its class 2: the chlorines below read 2 and the
    // bromine reads 3.
    const char* halogens;
    // Holds the zero-based index of the oxygen's record. Ethanol's oxygen is records[2], so its
    // carbon reads "0200". With one digit for each slot, a row can only describe an index up to 9.
    const char* hydroxyls;
};

// In the rows below `a` is the end at C1AAA and `b` the other atom of the bond, so swapping the
// two strings would fail for an unsymmetrical molecule.
struct ClassCase {
    const char* what;
    Builder build;
    EndEntries a, b;
};

TEST(EliminationClassification, SlotClassesOfTheBondAtoms)
{
    // The dehydrogenation classifies a C-C single bond and changes nothing,
    // so the classes can be read without a change of the model.
    constexpr EndEntries kZero{"0000", "0000", "0000"};
    const ClassCase cases[] = {
        {"ethane", [](MoleculeWorkbench& b) { return Built(b, Ethane, "C1AAA", "C1AAB"); },
         {"9111", "0000", "0000"}, {"9111", "0000", "0000"}},
        {"bromoethane",
         [](MoleculeWorkbench& b) {
             // H1AAF belongs to the newly attached methyl carbon and lies in its third slot. The
             // bromine therefore shows on the B end, as class 2 in "9121" and kind 3 in "0030".
             Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupBr, "H1AAF"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         {"9111", "0000", "0000"}, {"9121", "0030", "0000"}},
        {"ethanol", [](MoleculeWorkbench& b) { return Built(b, Ethanol, "C1AAA", "C1AAB"); },
         {"9311", "0000", "0200"}, {"9111", "0000", "0000"}},
        {"next to an ether oxygen",
         [](MoleculeWorkbench& b) {
             // The first methyl uses up the names H1AAF to H1AAH, so the hydroxyl's hydrogen is
             // H1AAI. Replacing it turns the alcohol into an ether, and slot 2 of C1AAA reads 4
             // where ethanol has 3.
             Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupHydroxyl, "H1AAC"}, {kGroupMethyl, "H1AAI"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         {"9411", "0000", "0000"}, {"9111", "0000", "0000"}},
        {"hexachloroethane: classified, no hydrogen",
         [](MoleculeWorkbench& b) {
             Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupCl, "H1AAC"}, {kGroupCl, "H1AAD"}, {kGroupCl, "H1AAE"},
                      {kGroupCl, "H1AAF"}, {kGroupCl, "H1AAG"}, {kGroupCl, "H1AAH"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         {"9222", "0222", "0000"}, {"9222", "0222", "0000"}},
        {"propene C-C (a double bond on one end)",
         [](MoleculeWorkbench& b) {
             // Only one end carries the double bond, yet both ends must read zero although the
             // methyl carbon has three hydrogens. One unsuitable end voids the entries of the
             // other.
             Make(b, {{kGroupVinyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAC");
         },
         kZero, kZero},
        {"toluene ring-methyl",
         [](MoleculeWorkbench& b) {
             b.PlaceBenzene(0, 0);
             EXPECT_TRUE(b.Attach(1, kGroupMethyl, "H1AAG"));
             return BondBetween(b.molecule(1), "C1AAA*", "C1AAG");
         },
         kZero, kZero},
        {"neopentane (no H, X or O on the centre)",
         [](MoleculeWorkbench& b) {
             // The outer methyl carbon would classify well by itself. Its entries must still be
             // zero, because the centre has four carbon neighbours and nothing that could leave.
             Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupMethyl, "H1AAC"}, {kGroupMethyl, "H1AAD"},
                      {kGroupMethyl, "H1AAE"}});
             return BondBetween(b.molecule(1), "C1AAA", "C1AAB");
         },
         kZero, kZero},
        {"C-N", [](MoleculeWorkbench& b) {
             Make(b, {{kGroupAmino, "H1AAB"}});
             return BondBetween(b.molecule(1), "C1AAA", "N1AAB");
         },
         kZero, kZero},
    };
    auto expectEnd = [](const EliminationSlotInfo& info, int end, const EndEntries& want) {
        for (int s = 1; s <= kSlotsPerRecord; ++s) {
            SCOPED_TRACE("end " + std::to_string(end) + " slot " + std::to_string(s));
            // Slots count from 1 and characters from 0, hence the s - 1, and subtracting '0' turns
            // a digit into its value. For ethanol's A end at slot 2, '3' gives class 3 and '2'
            // gives record 2.
            EXPECT_EQ(info.at(end, s).slotClass, want.classes[s - 1] - '0');
            EXPECT_EQ(info.at(end, s).halogenKind, want.halogens[s - 1] - '0');
            EXPECT_EQ(info.at(end, s).hydroxylRecord, want.hydroxyls[s - 1] - '0');
        }
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.what);
        MoleculeWorkbench bench;
        const std::string bond = c.build(bench);
        const auto before = std::make_unique<MoleculeTable>(bench.table());
        EliminationSlotInfo info;
        // False is the expected answer even for the rows with non-zero entries. A refused reaction
        // may still hand back a classification, so callers cannot take filled entries as a sign of
        // success.
        EXPECT_FALSE(EliminationReaction(bench.table(), bond, kDehydrogenateHydroxyl, info));
        EXPECT_TRUE(SameBytes(*before, bench.table()));
        expectEnd(info, EliminationSlotInfo::kEndA, c.a);
        expectEnd(info, EliminationSlotInfo::kEndB, c.b);
    }
}

// ---- Leaving-pair choice -----------------------------------------------------

EliminationSlotInfo InfoOf(const char* classesA, const char* halogensA, const char* classesB, const char* halogensB)
{
    // Builds a classification by hand, so the pair choice can be tested without a molecule. Each
    // string needs a digit for every slot, because the loop reads all of them without checking the
    // length.
    EliminationSlotInfo info;
    for (int s = 1; s <= kSlotsPerRecord; ++s) {
        // The hydroxyl record stays 0 even where the class is 3. The expected pairs below are
        // therefore found from the classes and the halogen kinds alone.
        info.at(EliminationSlotInfo::kEndA, s) = {classesA[s - 1] - '0', halogensA[s - 1] - '0', 0};
        info.at(EliminationSlotInfo::kEndB, s) = {classesB[s - 1] - '0', halogensB[s - 1] - '0', 0};
    }
    return info;
}

struct PairCase {
    const char* what;
    bool doubleBond; // PickHhPair, else PickLeavingPair
    int kind;
    const char *classesA, *halogensA, *classesB, *halogensB;
    // Single bond: aLeave, aStay1, aStay2, bLeave, bStay1, bStay2.
    // Double bond: aLeave, aStay, bLeave, bStay. All 0: no pair.
    int want[6];
};

TEST(EliminationPairChoice, WorkedExamples)
{
    // Take "chlorine before bromine": A has chlorine (2) in slot 3, B has bromine (3) in slot 2.
    // Chlorine leaves A, so slots 2 and 4 stay. B gives a hydrogen, and of slots 3 and 4 the last
    // one goes. Rows such as "1913" put the bond's 9 elsewhere, so the choice must not assume that
    // the bond is in slot 1.
    const PairCase cases[] = {
        {"H-X, all keys equal: the last pair", false, kEliminateHX, "9111", "0000", "9112", "0003", {4, 2, 3, 4, 2, 3}},
        {"H-X, chlorine before bromine", false, kEliminateHX, "9121", "0020", "9211", "0300", {3, 2, 4, 4, 2, 3}},
        {"H-OH, substituted order on B", false, kEliminateHOH, "1913", "0000", "1191", "0000", {4, 1, 3, 2, 1, 4}},
        {"H-OH beside halogens", false, kEliminateHOH, "9231", "0200", "9211", "0300", {3, 2, 4, 3, 2, 4}},
        {"H-H on a double bond", true, kEliminateHH, "1190", "0000", "1190", "0000", {1, 2, 1, 2}},
        {"H-X on a double bond", true, kEliminateHX, "9104", "0000", "9210", "0200", {2, 4, 2, 3}},
        {"H-X without a hydrogen-halogen pair", false, kEliminateHX, "9111", "0000", "9444", "0000", {}},
        {"H-OH on a double bond without a hydroxyl", true, kEliminateHOH, "9110", "0000", "9120", "0000", {}},
        {"dehydrogenation has no pair on a double bond", true, kDehydrogenateHydroxyl, "9110", "0000", "9110", "0000",
         {}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EliminationSlotInfo info = InfoOf(c.classesA, c.halogensA, c.classesB, c.halogensB);
        // Slot numbers start at 1, so a 0 cannot be a real answer. An empty pair of braces in a
        // row fills `want` with zeros and so means that no pair is expected.
        const bool none = c.want[0] == 0;
        if (c.doubleBond) {
            const auto pair = PickHhPair(info, c.kind);
            ASSERT_EQ(pair.has_value(), !none);
            if (pair) {
                // The table lists the slots end by end, but HhPair takes both leaving slots first
                // and then both staying ones. The row {2, 4, 2, 3} becomes HhPair{2, 2, 4, 3};
                // copying it in table order would compare the wrong fields.
                EXPECT_EQ(*pair, (HhPair{c.want[0], c.want[2], c.want[1], c.want[3]}));
            }
        } else {
            const auto pair = PickLeavingPair(info, c.kind);
            ASSERT_EQ(pair.has_value(), !none);
            if (pair) {
                EXPECT_EQ(*pair, (LeavingPair{c.want[0], c.want[1], c.want[2], c.want[3], c.want[4], c.want[5]}));
            }
        }
    }
}

// ---- C=C from a single bond --------------------------------------------------

TEST(EliminationDoubleBond, EthaneHHGivesEtheneAt13_3OnTheRayFromTheMidpointThroughA)
{
    MoleculeWorkbench bench;
    Ethane(bench);
    Molecule& m = bench.molecule(1);
    // `a` and `b` refer to the live records and show the new state once the reaction has run.
    // Whatever is needed from before is copied by value into `pa` and `mid`.
    const AtomRecord& a = m.records[0];
    const AtomRecord& b = m.records[1];
    const Vec3 pa = a.position;
    // A's staying hydrogens (slots 2 and 4) stand 10.7 from A.
    const Vec3 mid = (a.slots[1].neighbourPosition + a.slots[3].neighbourPosition) * 0.5f;

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHH));

    // The tolerance is zero because A is the fixed end of the reaction. It must not be moved at
    // all, not even by a rounding error.
    EXPECT_TRUE(Near3(a.position, pa, 0));
    EXPECT_NEAR(Length(b.position - pa), 13.3f, 1e-4f);
    // The midpoint of the two staying hydrogens lies on one side of A, and the vector from it to A
    // points to the other. The new bond continues that line, which puts B opposite the pair.
    const Vec3 ray = UnitOrZero(pa - mid);
    EXPECT_TRUE(Near3(UnitOrZero(b.position - pa), ray, 1e-5f));
    EXPECT_EQ(a.slots[0].bondOrder, kDouble);
    EXPECT_EQ(b.slots[0].bondOrder, kDouble);
    EXPECT_EQ(Str(a.slots[0].bondName), "BDAAA1");
    // The first hydrogen in the end's order leaves: slot 3 of each carbon.
    EXPECT_EQ(a.slots[2].element, kEmpty);
    EXPECT_EQ(b.slots[2].element, kEmpty);
    EXPECT_EQ(CountNeighbours(a, 'H'), 2);
    EXPECT_EQ(CountNeighbours(b, 'H'), 2);
    // B's side moved rigidly, and its substituents' midpoint was turned into
    // the plane of A, B and A's midpoint, across the bond.
    const Vec3 midB = (b.slots[1].neighbourPosition + b.slots[3].neighbourPosition) * 0.5f;
    EXPECT_NEAR(Length(b.slots[1].neighbourPosition - b.position), 10.7f, 1e-3f);
    const Vec3 normal = UnitOrZero(Cross(mid - pa, b.position - pa));
    EXPECT_NEAR(Dot(normal, midB - b.position), 0.0f, 1e-3f);
    // `mid - pa` points from A away from B. A negative product means that B's two hydrogens point
    // away from A instead of folding back over the bond.
    EXPECT_LT(Dot(midB - b.position, mid - pa), 0.0f);
}

TEST(EliminationDoubleBond, TrichloroethaneHXRemovesOneChlorineAndOneHydrogen)
{
    MoleculeWorkbench bench;
    Make(bench, {{kGroupMethyl, "H1AAB"}, {kGroupCl, "H1AAC"}, {kGroupCl, "H1AAD"}, {kGroupCl, "H1AAE"}});
    Molecule& m = bench.molecule(1);

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHX));

    const AtomRecord& a = m.records[0];
    const AtomRecord& b = m.records[1];
    // Halogen atoms have names starting with X whatever their element, so this letter counts the
    // chlorines.
    EXPECT_EQ(CountNeighbours(a, 'X'), 2);
    EXPECT_EQ(CountNeighbours(b, 'H'), 2);
    // Of equal pairs the last one leaves: slot 4 of each end.
    EXPECT_EQ(a.slots[3].element, kEmpty);
    EXPECT_EQ(b.slots[3].element, kEmpty);
    EXPECT_EQ(a.slots[0].bondOrder, kDouble);
    EXPECT_NEAR(Length(b.position - a.position), 13.3f, 1e-4f);
}

TEST(EliminationDoubleBond, EthanolHOHDeletesTheOxygenRecord)
{
    MoleculeWorkbench bench;
    Ethanol(bench);
    Molecule& m = bench.molecule(1);

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHOH));

    // The oxygen's record is blanked in place and not taken out, so the count stays at two carbons
    // plus one hole. Later records keep their indices this way, and code that walks the records
    // must expect an index of -1.
    EXPECT_EQ(m.recordCount, 3);
    const AtomRecord& oxygen = m.records[2];
    EXPECT_EQ(oxygen.index, -1);
    EXPECT_EQ(oxygen.name[0], 0);
    for (const NeighbourSlot& s : oxygen.slots) {
        EXPECT_EQ(s.element, kEmpty);
        // Only the first byte is checked, since a zero there already makes the name empty. The
        // bytes behind it may survive, and a later test relies on that in an emptied slot.
        EXPECT_EQ(s.neighbourName[0], 0);
        EXPECT_EQ(s.bondName[0], 0);
    }
    // The hydroxyl leaves carbon A (slot 2), a hydrogen carbon B (slot 2).
    EXPECT_EQ(m.records[0].slots[1].element, kEmpty);
    // Which of several hydrogens leaves depends on the reaction and the neighbours: slot 3 for H-H
    // on ethane, slot 4 for H-X on trichloroethane and slot 2 here.
    EXPECT_EQ(m.records[1].slots[1].element, kEmpty);
    EXPECT_EQ(CountNeighbours(m.records[0], 'H'), 2);
    EXPECT_EQ(CountNeighbours(m.records[1], 'H'), 2);
    EXPECT_EQ(m.records[0].slots[0].bondOrder, kDouble);
}

// ---- C#C from a double bond --------------------------------------------------

// The position of the one occupied slot of a record other than `bondSlot`.
Vec3 OnlySubstituent(const AtomRecord& record, int bondSlot)
{
    int found = 0;
    Vec3 p{};
    for (int s = 1; s <= kSlotsPerRecord; ++s)
        if (s != bondSlot && record.slots[s - 1].element != kEmpty) {
            ++found;
            p = record.slots[s - 1].neighbourPosition;
        }
    // A wrong count is reported, but the function still returns, with the last position found or
    // the zero vector. An angle failure right after this one is then only a consequence.
    EXPECT_EQ(found, 1) << Str(record.name);
    return p;
}

TEST(EliminationTripleBond, DoubleBondsGiveLinearTripleBonds)
{
    struct Case {
        const char* what;
        // The steps live as long as `cases`, because the table is brace-initialised in place.
        // Copying a Case to something that outlives the table would leave its list pointing at
        // dead elements.
        std::initializer_list<Step> steps;
        int kind;
        int aLeft, bLeft; // the slots that lose their neighbour
    };
    const Case cases[] = {
        // The last hydrogen in the substituted order leaves each end; the
        // remaining hydrogens stood cis and are turned onto the line.
        {"ethylene H-H", {{kGroupVinyl, "H1AAB"}}, kEliminateHH, 3, 3},
        // The chlorine leaves A and a hydrogen B; the remaining hydrogens stood
        // trans, so nothing is turned.
        {"vinyl chloride H-X", {{kGroupVinyl, "H1AAB"}, {kGroupCl, "H1AAC"}}, kEliminateHX, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoleculeWorkbench bench;
        Make(bench, c.steps);
        Molecule& m = bench.molecule(1);
        const AtomRecord& a = m.records[0];
        const AtomRecord& b = m.records[1];
        const Vec3 pa = a.position;

        ASSERT_TRUE(Eliminate(bench, "BDAAA1", c.kind));

        EXPECT_EQ(a.slots[0].bondOrder, kTriple);
        EXPECT_EQ(b.slots[0].bondOrder, kTriple);
        EXPECT_EQ(Str(b.slots[0].bondName), "BDAAA1");
        EXPECT_TRUE(Near3(a.position, pa, 0));
        EXPECT_NEAR(Length(b.position - a.position), 12.01f, 1e-4f);
        EXPECT_EQ(a.slots[c.aLeft - 1].element, kEmpty);
        EXPECT_EQ(b.slots[c.bLeft - 1].element, kEmpty);
        // The middle argument is the corner of the angle. This line checks A's end and the next
        // one B's, and only both together prove that all four atoms lie on one line.
        EXPECT_NEAR(AngleDeg(OnlySubstituent(a, 1), a.position, b.position), 180.0, 0.05);
        EXPECT_NEAR(AngleDeg(a.position, b.position, OnlySubstituent(b, 1)), 180.0, 0.05);
    }
}

TEST(EliminationTripleBond, BIsPlacedOppositeAsStayingSubstituentWhereverItWas)
{
    // Ethylene turned rigidly so that A's staying hydrogen points along
    // (-0.5, 0.8660254, 0) from A at the origin: (x, y, z) -> (-x, -z, -y).
    // B's side is then pushed somewhere else: its place does not matter.
    MoleculeWorkbench bench;
    Ethylene(bench);
    Molecule& m = bench.molecule(1);
    // Applied twice this gives the starting point back, and its determinant is +1, so it is a half
    // turn and not a mirror image. Distances, angles and handedness are kept.
    auto turn = [](Vec3& v) { v = Vec3{-v.x, -v.z, -v.y}; };
    for (int r = 0; r < m.recordCount; ++r) {
        turn(m.records[r].position);
        for (NeighbourSlot& s : m.records[r].slots) {
            // The slots hold their own copies of positions and directions. Turning only the
            // records would leave A's hydrogen pointing the old way.
            turn(s.neighbourPosition);
            turn(s.direction);
        }
    }
    MoveBranchWithObjects(bench.table(), 0, 1, 1, {3, -2, 5});
    // Pushing B's side away changed the line between A and B, so the stored directions are worked
    // out again before the reaction reads them.
    RefreshBondDirections(bench.table());
    ASSERT_TRUE(Near3(m.records[0].slots[1].direction, {-0.5f, 0.8660254f, 0}, 1e-5f));
    // The turned direction is right to within 1e-5. It is replaced by the exact numbers so that
    // its rounding, multiplied by the bond length, does not use up the tolerance of the result.
    m.records[0].slots[1].direction = {-0.5f, 0.8660254f, 0};

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHH));

    // With A at the origin, B lands at minus 12.01 times the hydrogen's direction: 12.01 * 0.5 =
    // 6.005 and -12.01 * 0.8660254 = -10.400965. The push by {3, -2, 5} must leave no trace in
    // this.
    EXPECT_TRUE(Near3(m.records[1].position, {6.005f, -10.400965f, 0}, 1e-5f));
    EXPECT_TRUE(Near3(m.records[0].slots[0].neighbourPosition, m.records[1].position, 0));
}

TEST(EliminationTripleBond, AnUndefinedTurnPlaneSkipsTheTurn)
{
    // Ethylene whose B-side hydrogen is stored on the line through A and B's
    // new place: the plane of the straightening turn is undefined, so B's side
    // only moves.
    MoleculeWorkbench bench;
    Ethylene(bench);
    Molecule& m = bench.molecule(1);
    const Vec3 dA = m.records[0].slots[1].direction;
    NeighbourSlot& staying = m.records[1].slots[1];
    // B will be placed 12.01 from A along minus dA. At 20 along the same line this hydrogen lies
    // beyond that point, so A, the new B and the hydrogen are collinear and span no plane.
    staying.neighbourPosition = m.records[0].position - dA * 20.0f;
    const Vec3 p = staying.neighbourPosition;
    const Vec3 b = m.records[1].position;

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHH));

    const Vec3 newB = m.records[0].position - dA * 12.01f;
    EXPECT_TRUE(Near3(m.records[1].position, newB, 1e-4f));
    // `newB - b` is the shift of B itself. The hydrogen must follow by exactly that much, so any
    // turn added to the shift would show here.
    EXPECT_TRUE(Near3(staying.neighbourPosition, p + (newB - b), 1e-4f));
}

TEST(EliminationTripleBond, VinylAlcoholHOHRemovesTheHydroxylRecord)
{
    MoleculeWorkbench bench;
    VinylAlcohol(bench);
    Molecule& m = bench.molecule(1);
    const int count = m.recordCount;
    // The index is taken before the reaction because the record's name is wiped with it. A search
    // afterwards would answer -1.
    const int oxygen = RecordNamed(m, "O1AAC");
    ASSERT_GE(oxygen, 0);

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHOH));

    EXPECT_EQ(m.recordCount, count);
    EXPECT_EQ(m.records[oxygen].index, -1);
    EXPECT_EQ(m.records[oxygen].name[0], 0);
    EXPECT_EQ(CountNeighbours(m.records[oxygen], 'H'), 0);
    EXPECT_EQ(m.records[0].slots[0].bondOrder, kTriple);
    EXPECT_EQ(CountNeighbours(m.records[0], 'O'), 0);
    EXPECT_EQ(CountNeighbours(m.records[0], 'H'), 1);
    EXPECT_EQ(CountNeighbours(m.records[1], 'H'), 1);
    // Slot 2 of the carbon held the hydroxyl, so the hydrogen that remains is in slot 3.
    EXPECT_NEAR(AngleDeg(m.records[0].slots[2].neighbourPosition, m.records[0].position, m.records[1].position),
                180.0, 0.05);
}

// ---- C=O at a hydroxyl -------------------------------------------------------

// The signed angle (radians) by which `before` turns into `after` about the
// unit axis n; both are vectors from a point on the axis.
double TurnAbout(Vec3 n, Vec3 before, Vec3 after)
{
    // Removes the part along the axis, which a rotation leaves alone, so that only the turn within
    // the plane is measured.
    auto flat = [&](Vec3 v) { return v - n * Dot(n, v); };
    const Vec3 u = flat(before), w = flat(after);
    // The cross product gives the sine with its sign and the dot product the cosine, both scaled
    // by the same lengths, so nothing has to be normalised. With n = (0, 0, 1), going from (1, 0,
    // 0) to (0, 1, 0) gives atan2(1, 0), a quarter turn. A vector parallel to the axis would give
    // 0.
    return std::atan2(double(Dot(n, Cross(u, w))), double(Dot(u, w)));
}

TEST(EliminationCarbonyl, Propan2olGivesAKetoneWithBothMethylsTurned)
{
    for (int kind : {kEliminateHH, kDehydrogenateHydroxyl}) {
        SCOPED_TRACE(kind);
        MoleculeWorkbench bench;
        Propan2ol(bench);
        Molecule& m = bench.molecule(1);
        const AtomRecord& c = m.records[0];
        const int oxygen = RecordNamed(m, "O1AAD");
        ASSERT_GE(oxygen, 0);
        const int count = m.recordCount;
        // Before: the new oxygen's place, the methyls' reference midpoint and
        // the axis of the turn.
        const Vec3 pc = c.position;
        // The new oxygen stays on the old C-O line and only its distance changes. The direction is
        // read now because `c` is a live record that the reaction rewrites.
        const Vec3 newOxygen = pc + c.slots[2].direction * 12.09f;
        // Both methyl carbons are first brought to the same distance, 10.7, along their bonds. The
        // midpoint then depends on the two directions only and not on the real C-C lengths.
        const Vec3 mid = (pc + c.slots[0].direction * 10.7f + pc + c.slots[1].direction * 10.7f) * 0.5f;
        const Vec3 n = PlaneNormal(newOxygen, pc, mid);
        const Vec3 methyl1 = c.slots[0].neighbourPosition, methyl2 = c.slots[1].neighbourPosition;
        const Vec3 methylH = m.records[1].slots[1].neighbourPosition;

        ASSERT_TRUE(Eliminate(bench, BondBetween(m, "C1AAA", "O1AAD"), kind));

        EXPECT_EQ(m.recordCount, count);
        EXPECT_EQ(m.records[oxygen].index, -1);
        EXPECT_EQ(m.records[oxygen].name[0], 0);
        // A double-bonded oxygen has no record of its own. It lives on as a slot of the carbon
        // under its old name, in the way hydrogens are stored, so the slot still reads O1AAD while
        // the record with that name is gone.
        const NeighbourSlot& o = c.slots[2];
        EXPECT_EQ(o.element, kOxygen);
        EXPECT_EQ(o.bondOrder, kDouble);
        EXPECT_EQ(Str(o.neighbourName), "O1AAD");
        EXPECT_TRUE(Near3(o.neighbourPosition, newOxygen, 1e-4f));
        EXPECT_EQ(c.slots[3].element, kEmpty); // the carbon's hydrogen left
        EXPECT_TRUE(Near3(c.position, pc, 1e-4f));
        for (const auto& [before, slot] : {std::pair{methyl1, 0}, std::pair{methyl2, 1}}) {
            const Vec3 after = c.slots[slot].neighbourPosition;
            // About 42.3 degrees. Both methyls must show the same sign and size, which means they
            // turn together as one rigid side and do not close up on each other.
            EXPECT_NEAR(TurnAbout(n, before - pc, after - pc), 0.7389724, 1e-5);
            // A pure rotation keeps the distance along its axis. This catches a sideways shift,
            // which TurnAbout cannot see because it flattens that part away.
            EXPECT_NEAR(Dot(n, after - pc), Dot(n, before - pc), 1e-4f);
        }
        // The methyl's hydrogens turn with it.
        EXPECT_NEAR(TurnAbout(n, methylH - pc, m.records[1].slots[1].neighbourPosition - pc), 0.7389724, 1e-5);
    }
}

TEST(EliminationCarbonyl, AnEnolGivesACollinearKetene)
{
    struct Case {
        const char* what;
        std::initializer_list<Step> steps;
        std::vector<const char*> oxygensGone;
    };
    const Case cases[] = {
        // The carbon's hydrogen (slot 3) leaves with its slot.
        {"vinyl alcohol", {{kGroupVinyl, "H1AAB"}, {kGroupHydroxyl, "H1AAC"}}, {"O1AAC"}},
        // The second hydroxyl (slot 3) leaves with its record.
        {"ethene-1,1-diol", {{kGroupVinyl, "H1AAB"}, {kGroupHydroxyl, "H1AAC"}, {kGroupHydroxyl, "H1AAD"}},
         {"O1AAC", "O1AAD"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MoleculeWorkbench bench;
        Make(bench, k.steps);
        Molecule& m = bench.molecule(1);
        const auto before = std::make_unique<MoleculeTable>(bench.table());
        const AtomRecord& c = m.records[0];

        ASSERT_TRUE(Eliminate(bench, BondBetween(m, "C1AAA", "O1AAC"), kDehydrogenateHydroxyl));

        // The live records have lost their names, so the index comes from the snapshot. That works
        // because deleted records stay as holes and the indices do not change.
        for (const char* gone : k.oxygensGone)
            EXPECT_EQ(m.records[RecordNamed(before->molecules[0], gone)].index, -1) << gone;
        const NeighbourSlot& o = c.slots[1];
        EXPECT_EQ(o.element, kOxygen);
        EXPECT_EQ(o.bondOrder, kDouble);
        EXPECT_EQ(Str(o.neighbourName), "O1AAC");
        EXPECT_NEAR(Length(o.neighbourPosition - c.position), 12.09f, 1e-4f);
        // The oxygen is placed straight opposite the other carbon, so C, C and O form one line,
        // unlike the bent carbonyls of the other tests.
        EXPECT_NEAR(AngleDeg(m.records[1].position, c.position, o.neighbourPosition), 180.0, 0.01);
        EXPECT_EQ(c.slots[2].element, kEmpty);
        EXPECT_EQ(c.slots[2].bondOrder, kNoBond);
        EXPECT_EQ(c.slots[3].element, kEmpty);
        // No atom moved.
        EXPECT_TRUE(Near3(c.position, before->molecules[0].records[0].position, 0));
        EXPECT_TRUE(Near3(m.records[1].position, before->molecules[0].records[1].position, 0));
    }
}

// ---- The aldehyde at the oxygen end ------------------------------------------

struct AldehydeCase {
    const char* what;
    void (*make)(MoleculeWorkbench&);
    const char* oxygen;
    // Slot numbers of the carbon, counted from 1. The reference is the neighbour that stays fixed
    // and from which the new angles are measured: a hydrogen for methanol, the other carbon for
    // ethanol. The kept slot gets a re-placed hydrogen and the dropped one is emptied.
    int bondSlot, referenceSlot, keptSlot, droppedSlot;
};

TEST(EliminationAldehyde, PrimaryAlcoholsGiveAldehydes)
{
    const AldehydeCase cases[] = {
        {"methanol", Methanol, "O1AAB", 1, 2, 3, 4},
        {"ethanol", Ethanol, "O1AAC", 2, 1, 3, 4},
    };
    for (const AldehydeCase& c : cases) {
        for (int kind : {kEliminateHH, kDehydrogenateHydroxyl}) {
            SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(kind));
            MoleculeWorkbench bench;
            c.make(bench);
            Molecule& m = bench.molecule(1);
            const auto before = std::make_unique<MoleculeTable>(bench.table());
            const int oxygen = RecordNamed(m, c.oxygen);
            const AtomRecord& x = m.records[0];
            // Copied by value, since `x` is a live record. It serves as the fixed arm of both
            // angles and, at the end, as proof that the reference did not move.
            const Vec3 reference = x.slots[c.referenceSlot - 1].neighbourPosition;
            const std::string keptName = Str(x.slots[c.keptSlot - 1].neighbourName);

            ASSERT_TRUE(Eliminate(bench, BondBetween(m, "C1AAA", c.oxygen), kind));

            EXPECT_EQ(m.records[oxygen].index, -1);
            EXPECT_EQ(m.recordCount, before->molecules[0].recordCount);
            const NeighbourSlot& o = x.slots[c.bondSlot - 1];
            EXPECT_EQ(o.element, kOxygen);
            EXPECT_EQ(o.bondOrder, kDouble);
            EXPECT_EQ(Str(o.neighbourName), c.oxygen);
            EXPECT_NEAR(Length(o.neighbourPosition - x.position), 12.09f, 1e-4f);
            EXPECT_NEAR(AngleDeg(reference, x.position, o.neighbourPosition), 122.5, 1e-3);
            const NeighbourSlot& kept = x.slots[c.keptSlot - 1];
            EXPECT_EQ(kept.element, kHydrogen);
            EXPECT_EQ(Str(kept.neighbourName), keptName);
            EXPECT_NEAR(Length(kept.neighbourPosition - x.position), 10.7f, 1e-4f);
            // The hydrogen is set anew from the reference, at 118.9 degrees and 10.7 away, so its
            // old place does not count. Its name must survive the move.
            EXPECT_NEAR(AngleDeg(reference, x.position, kept.neighbourPosition), 118.9, 1e-3);
            EXPECT_EQ(x.slots[c.droppedSlot - 1].element, kEmpty);
            EXPECT_EQ(x.slots[c.droppedSlot - 1].bondOrder, kNoBond);
            // No atom moves: the carbon, the reference and every other record.
            for (int r = 0; r < m.recordCount; ++r)
                EXPECT_TRUE(Near3(m.records[r].position, before->molecules[0].records[r].position, 0));
            EXPECT_TRUE(Near3(x.slots[c.referenceSlot - 1].neighbourPosition, reference, 0));
        }
    }
}

TEST(EliminationAldehyde, GeometryOfTheWorkedExample)
{
    // Methanol re-drawn with the carbon at the origin, its oxygen at
    // (14.21, 0, 0) and the reference hydrogen (slot 2) 15.3 away at 109.5
    // degrees in the x-y plane.
    MoleculeWorkbench bench;
    Methanol(bench);
    Molecule& m = bench.molecule(1);
    AtomRecord& x = m.records[0];
    AtomRecord& o = m.records[1];
    const double angle = 109.5 * std::numbers::pi / 180.0;
    const Vec3 shift = Vec3{14.21f, 0, 0} - o.position;
    o.position = o.position + shift;
    // Only the oxygen's hydrogen follows the shift. The slot pointing back to the carbon is left
    // alone, because the carbon does not move.
    for (NeighbourSlot& s : o.slots)
        if (s.element != kEmpty && s.neighbourName[0] == 'H')
            s.neighbourPosition = s.neighbourPosition + shift;
    x.slots[0].neighbourPosition = o.position;
    x.slots[1].neighbourPosition = {float(15.3 * std::cos(angle)), float(15.3 * std::sin(angle)), 0};
    // The positions were written by hand, so the stored bond directions still belong to the old
    // drawing until this call.
    RefreshBondDirections(bench.table());

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHH));

    // The reference lies at 109.5 degrees in the plane and the oxygen at 122.5 degrees from it,
    // which is -13 degrees. At length 12.09 that gives 12.09 * cos 13 = 11.78 and -12.09 * sin 13
    // = -2.72.
    EXPECT_TRUE(Near3(x.slots[0].neighbourPosition, {11.78f, -2.72f, 0}, 0.01f));
    // The length is the usual 10.7 and the angle to the reference 118.9 degrees. The z of 2.53
    // shows that the kept hydrogen does not lie in the plane of the other three atoms.
    EXPECT_TRUE(Near3(x.slots[2].neighbourPosition, {-6.77f, -7.88f, 2.53f}, 0.01f));
    EXPECT_EQ(x.slots[3].element, kEmpty);
}

TEST(EliminationAldehyde, HalogensOfThePairLeaveTheLighterOneOrAHydrogen)
{
    // Methanol with halogens in its pair slots 3 (kept) and 4 (dropped).
    struct Case {
        // A hydrogen in either slot wins over a halogen, and of two halogens the lighter one
        // stays. The survivor ends up in slot 3 even when it came from slot 4, as the fluorine of
        // the Br/F row does.
        GroupKind kept, dropped; // kGroupNone: the hydrogen stays
        int element;
        const char* symbol;      // name positions 7 and 8
        float length;
    };
    const Case cases[] = {
        {kGroupNone, kGroupCl, kHydrogen, nullptr, 10.7f},
        {kGroupCl, kGroupNone, kHydrogen, nullptr, 10.7f},
        {kGroupCl, kGroupBr, kChlorine, "Cl", 17.6f},
        {kGroupBr, kGroupF, kFluorine, "F ", 13.9f},
        {kGroupI, kGroupI, kIodine, "I ", 21.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kept) + "/" + std::to_string(c.dropped));
        MoleculeWorkbench bench;
        Methanol(bench);
        if (c.kept != kGroupNone) {
            ASSERT_TRUE(bench.Attach(1, c.kept, "H1AAD"));
        }
        if (c.dropped != kGroupNone) {
            // SlotRef counts from zero, so {0, 3} is slot 4 of the first record, the dropped one.
            // The kept slot above is addressed by its hydrogen's name.
            ASSERT_TRUE(bench.Attach(1, c.dropped, testkit::SlotRef{0, 3}));
        }
        Molecule& m = bench.molecule(1);

        ASSERT_TRUE(Eliminate(bench, "BDAAA1", kEliminateHH));

        const NeighbourSlot& kept = m.records[0].slots[2];
        EXPECT_EQ(kept.element, c.element);
        EXPECT_EQ(kept.neighbourName[0], c.symbol ? 'X' : 'H');
        // The number and letters belong to the slot and not to the atom that moves in. Only the
        // first character changes between H and X, so the name continues as 1AAD in each row.
        EXPECT_EQ(std::string(kept.neighbourName + 1, 4), "1AAD");
        if (c.symbol) {
            EXPECT_EQ(std::string(kept.neighbourName + 7, 2), c.symbol);
        }
        // The length follows the element that stays. A hydrogen that takes over from a chlorine
        // must come back to 10.7 and not keep the chlorine's longer bond.
        EXPECT_NEAR(Length(kept.neighbourPosition - m.records[0].position), c.length, 1e-4f);
        EXPECT_EQ(m.records[0].slots[3].element, kEmpty);
    }
}

TEST(EliminationAldehyde, AnEmptiedKeptSlotTakesItsOldNamesBack)
{
    // Methanol whose slot-3 hydrogen has been emptied: the kept slot gets a
    // hydrogen under the names the slot still holds behind its first byte.
    MoleculeWorkbench bench;
    Methanol(bench);
    Molecule& m = bench.molecule(1);
    NeighbourSlot& kept = m.records[0].slots[2];
    kept.element = kEmpty;
    // Clearing the first byte empties the name but leaves "1AAD" behind it, and the bond name
    // likewise keeps "DAAC1". Putting H and B back in front restores H1AAD and BDAAC1, as checked
    // below.
    kept.neighbourName[0] = 0;
    kept.bondName[0] = 0;

    ASSERT_TRUE(Eliminate(bench, "BDAAA1", kDehydrogenateHydroxyl));

    EXPECT_EQ(kept.element, kHydrogen);
    EXPECT_EQ(Str(kept.neighbourName), "H1AAD");
    EXPECT_EQ(Str(kept.bondName), "BDAAC1");
}

TEST(EliminationAldehyde, NitrogenEndGivesANitrosoGroup)
{
    // CH3-NH-OH: the nitrogen keeps its carbon (the reference) and one
    // hydrogen, the oxygen becomes N=O.
    MoleculeWorkbench bench;
    Make(bench, {{kGroupAmino, "H1AAB"}, {kGroupHydroxyl, "H1AAG"}});
    Molecule& m = bench.molecule(1);
    const int nitrogen = RecordNamed(m, "N1AAB");

    ASSERT_TRUE(Eliminate(bench, BondBetween(m, "N1AAB", "O1AAG"), kDehydrogenateHydroxyl));

    const AtomRecord& n = m.records[nitrogen];
    // The search covers the records' own names and answers -1 when none fits. The oxygen is still
    // there as a slot of the nitrogen, which the last count checks.
    EXPECT_EQ(RecordNamed(m, "O1AAG"), -1);
    EXPECT_EQ(CountNeighbours(n, 'C'), 1);
    EXPECT_EQ(CountNeighbours(n, 'H'), 1);
    EXPECT_EQ(CountNeighbours(n, 'O'), 1);
}

TEST(EliminationAldehyde, HydrogenPeroxideLosesBothRecords)
{
    // H-O-O-H: a methanol with a hydroxyl on its oxygen, the carbon deleted.
    MoleculeWorkbench bench;
    // The second hydroxyl replaces H1AAF, the hydrogen of the first, so O1AAB and O1AAF become
    // neighbours. Deleting the carbon, record 0, then leaves only the O-O pair with its hydrogens.
    Make(bench, {{kGroupHydroxyl, "H1AAB"}, {kGroupHydroxyl, "H1AAF"}});
    DeleteCarbonRecord(bench, 0);
    Molecule& m = bench.molecule(1);
    const std::string bond = BondBetween(m, "O1AAB", "O1AAF");
    const int count = m.recordCount;

    ASSERT_TRUE(Eliminate(bench, bond, kEliminateHH));

    // The molecule ends up without any atom, yet its record count is unchanged. A count above zero
    // therefore does not mean that a molecule still holds something.
    EXPECT_EQ(m.recordCount, count);
    for (int r = 0; r < m.recordCount; ++r) {
        EXPECT_EQ(m.records[r].index, -1);
        for (const NeighbourSlot& s : m.records[r].slots)
            EXPECT_EQ(s.element, kEmpty);
    }
}

} // namespace
} // namespace tesmora
