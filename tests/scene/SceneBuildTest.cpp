// The display-model builders on plain scene items: which objects and labels
// each display model makes for a molecule table and the library structures,
// in which order, with which shape, colour and name; the re-centring; and the
// rebuild sequence.
#include "scene/BuildSceneParts.h"
#include "scene/SceneBuildKit.h"

#include <set>

namespace tesmora {
namespace {

using namespace scenekit;
using testkit::SlotRef;

// Expectations that differ per model are picked by comparing with these constants.
// PhenylChainInEveryModel even relies on their numeric order: kSymbolModel and kWireframe must be
// the values for which `model >= kSymbolModel` holds, because those are the two models with a ring
// disk.
const int kAllModels[] = {kBallAndStick, kSpaceFilling, kSymbolModel, kWireframe};

// ---- Entry ----------------------------------------------------------------

TEST(SceneBuildEntry, NoMoleculesAndNoLibraryBuildNothing)
{
    // The flat style is switched on so that the symbol model has a label style to work with, and
    // an empty result comes from the missing input. RebuildScene is used because it covers both
    // the molecule table and the library; both the owning store and the scene's own lists must end
    // up empty.
    for (int model : kAllModels) {
        BuildEnv env;
        env.modelKind = model;
        env.symbolStyle.flat = true;
        RebuildScene(env.Context());
        EXPECT_TRUE(env.store.SceneObjects.empty()) << model;
        EXPECT_TRUE(env.store.FlatTexts.empty() && env.store.SolidTexts.empty()) << model;
        EXPECT_TRUE(env.scene.ObjectList.empty() && env.scene.FlatTextList.empty()) << model;
    }
}

TEST(SceneBuildEntry, MoreThanTenMoleculesBuildNothingAndMarkNothing)
{
    BuildEnv env;
    env.bench.PlaceMethane(0, 0);
    // Just the count changes. The methane still lies complete in molecule 1, so an empty scene
    // shows that the count alone stops the build before any record is read.
    env.table().moleculeCount = 11;
    BuildScene(env.Context());
    EXPECT_TRUE(env.store.SceneObjects.empty());
    // marks[0] of a record and marks[1] of a slot say that the point has been drawn. If a refused
    // build set them, a later build with a legal count would take the atoms for drawn and leave
    // them out.
    EXPECT_EQ(env.molecule(1).records[0].marks[0], 0);
    EXPECT_EQ(env.molecule(1).records[0].slots[0].marks[1], 0);
}

// ---- Atoms: spheres and the coincident-point rule --------------------------

TEST(SceneBuildAtoms, EthaneDrawsEachPointAndBondOnce)
{
    BuildEnv env;
    MakeTwoCarbons(env, kSingle);
    const Molecule& m = env.molecule(1);
    const AtomRecord& first = m.records[0];
    // The index of the second carbon is searched for, since attaching a group decides where its
    // record lands. The start value -1 is caught by the assertion below before it can index the
    // records.
    int second = -1;
    for (int i = 1; i < m.recordCount; ++i)
        if (m.records[i].name[0] == 'C')
            second = i;
    ASSERT_GE(second, 0);
    const AtomRecord& far = m.records[second];
    std::string ccBond;
    // The bond name is read from the molecule's own data before building, so the stick checks
    // further down do not depend on how names are handed out.
    for (const NeighbourSlot& s : first.slots)
        if (s.element == kCarbon)
            ccBond = Str(s.bondName);
    ASSERT_FALSE(ccBond.empty());

    BuildScene(env.Context());

    const auto objects = env.Objects();
    ASSERT_FALSE(objects.empty());
    // Record 0's sphere comes first, then its slots' spheres, each followed by its stick.
    EXPECT_EQ(objects[0]->Kind, kSphereObject);
    EXPECT_EQ(objects[0]->NameView(), Str(first.name));
    EXPECT_TRUE(Near3(V0(*objects[0]), first.position));
    for (size_t k = 0; k < objects.size(); ++k) {
        // Walks the objects in build order. Since a stick needs a predecessor, the k > 0 assertion
        // comes before k - 1 is formed; with an unsigned k of 0 that index would wrap around.
        if (objects[k]->Kind != kStickObject)
            continue;
        ASSERT_GT(k, 0u);
        EXPECT_EQ(objects[k - 1]->Kind, kSphereObject);
        EXPECT_TRUE(Near3(V0(*objects[k - 1]), V1(*objects[k]))) << "stick " << k << " follows its slot's sphere";
    }
    // Ethane has 2 carbons and 6 hydrogens, hence 8 spheres, and 6 C-H bonds plus 1 C-C bond,
    // hence 7 sticks. The far carbon is stored twice, as a slot end of record 0 and as its own
    // record, so 9 spheres would mean that the coincident copy was drawn again.
    EXPECT_EQ(env.Objects(kSphereObject).size(), 8u);
    EXPECT_EQ(env.Objects(kStickObject).size(), 7u);

    // One sphere at the far carbon, carrying its name; its bond back makes no stick.
    int atFar = 0;
    for (const TOGLObject* s : env.Objects(kSphereObject))
        if (Near3(V0(*s), far.position)) {
            ++atFar;
            EXPECT_EQ(s->NameView(), Str(far.name));
            EXPECT_FLOAT_EQ(s->Radius, 3.5f);
        }
    EXPECT_EQ(atFar, 1);
    // The C-C bond is also stored at both carbons. Its one stick starts at record 0 and ends at
    // the far carbon, which shows that it was made from the record walked first.
    const auto ccSticks = env.Named(ccBond, kStickObject);
    ASSERT_EQ(ccSticks.size(), 1u);
    EXPECT_TRUE(Near3(V0(*ccSticks[0]), first.position));
    EXPECT_TRUE(Near3(V1(*ccSticks[0]), far.position));

    // Every point is marked drawn.
    for (int i = 0; i < m.recordCount; ++i) {
        EXPECT_EQ(m.records[i].marks[0], 1);
        // Empty slots are passed over because they hold no neighbour; nothing is claimed here
        // about their marks.
        for (const NeighbourSlot& s : m.records[i].slots)
            if (s.element != kEmpty) {
                EXPECT_EQ(s.marks[1], 1);
            }
    }
}

// Builds the same ethane twice, once per model, and compares the spheres index by index. This
// works because both models walk records and slots in the same order, so sphere k is the same atom
// in both scenes.
TEST(SceneBuildAtoms, SpaceFillingHasTheSameSpheresWithLargerRadiiAndNoSticks)
{
    BuildEnv balls, space;
    MakeTwoCarbons(balls, kSingle);
    MakeTwoCarbons(space, kSingle);
    space.modelKind = kSpaceFilling;
    space.ballStickType = kBallStickTypeII; // changes nothing here
    BuildScene(balls.Context());
    BuildScene(space.Context());

    const auto a = balls.Objects(kSphereObject);
    const auto b = space.Objects(kSphereObject);
    // Counting objects of every kind against the spheres alone shows that no stick or line slipped
    // in.
    EXPECT_EQ(space.Objects().size(), b.size()) << "no sticks";
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_TRUE(Near3(V0(*a[k]), V0(*b[k])));
        EXPECT_EQ(a[k]->NameView(), b[k]->NameView());
        // The ball radius identifies the element: 3.5 is a carbon and must become 14.1, and the
        // remaining spheres of ethane are hydrogens, which must become 8.0. The exact comparison
        // works since 3.5 has an exact float value.
        EXPECT_FLOAT_EQ(b[k]->Radius, a[k]->Radius == 3.5f ? 14.1f : 8.0f);
    }
}

// Sphere radius and colour by a record's name and by a slot's element.
TEST(SceneBuildAtoms, AtomTableGivesRadiusAndColour)
{
    // The four settings colours differ from one another, so a sphere that took another element's
    // setting would be noticed. Sulfur and the halogens have fixed colours in the rows below and
    // do not follow these settings.
    DisplaySettings custom;
    custom.carbon = {0.1f, 0.2f, 0.3f};
    custom.hydrogen = {0.4f, 0.5f, 0.6f};
    custom.oxygen = {0.7f, 0.8f, 0.9f};
    custom.nitrogen = {0.3f, 0.3f, 0.3f};
    struct Row {
        const char* recordName; // nullptr: no record for this atom
        int element;
        float ball, space;
        Rgb colour;
    };
    // Halogen names start with X and carry the symbol in characters 7 and 8, counted from 0:
    // "X1AAA--Cl" has 'C' at 7 and 'l' at 8. One-letter symbols are padded with a space, as in
    // "X1AAA--F ", so the name keeps its length.
    const Row rows[] = {
        {"C1AAA", kCarbon, 3.5f, 14.1f, custom.carbon},
        {nullptr, kHydrogen, 2.0f, 8.0f, custom.hydrogen},
        {"O1AAA", kOxygen, 3.1f, 13.8f, custom.oxygen},
        {"N1AAA", kNitrogen, 3.3f, 13.8f, custom.nitrogen},
        {"S1AAA", kSulfur, 3.9f, 15.6f, {0.8f, 0.8f, 0.2f}},
        {"X1AAA--F ", kFluorine, 3.4f, 13.5f, {0.455f, 0.91f, 0}},
        {"X1AAA--Cl", kChlorine, 4.5f, 18.1f, {0.2f, 0.8f, 0.2f}},
        {"X1AAA--Br", kBromine, 4.8f, 19.3f, {0.6f, 0.341f, 0.06f}},
        {"X1AAA--I ", kIodine, 5.3f, 21.2f, {0.56f, 0.2f, 0.56f}},
    };
    for (const Row& row : rows) {
        for (int model : {kBallAndStick, kSpaceFilling}) {
            BuildEnv env;
            env.settings = custom;
            env.modelKind = model;
            env.table().moleculeCount = 1;
            Molecule& m = env.molecule(1);
            // Record 0 of this atom (or a carbon for hydrogen), one slot of it.
            PutRecord(m, 0, row.recordName ? row.recordName : "C1AAA", {0, 0, 0});
            // The slot's name starts with Z, which fits no row, so its radius and colour can come
            // only from the element number. It lies 20 away from the record, so the two points do
            // not coincide and both spheres are made.
            PutSlot(m, 0, 0, row.element, "Z1AAB", {20, 0, 0}, kSingle, "BDAAA1");
            BuildScene(env.Context());
            const auto spheres = env.Objects(kSphereObject);
            ASSERT_EQ(spheres.size(), 2u);
            const float radius = model == kBallAndStick ? row.ball : row.space;
            // The record's own sphere is built before those of its slots, so index 0 tests the
            // lookup by name and index 1 the lookup by element.
            const TOGLObject* bySlot = spheres[1];
            EXPECT_FLOAT_EQ(bySlot->Radius, radius) << row.element;
            EXPECT_TRUE(Near3(Colour3(*bySlot), Rgb3(row.colour), 1e-6f)) << row.element;
            EXPECT_FLOAT_EQ(bySlot->Slices, 25);
            if (row.recordName) {
                EXPECT_FLOAT_EQ(spheres[0]->Radius, radius) << row.recordName;
                EXPECT_TRUE(Near3(Colour3(*spheres[0]), Rgb3(row.colour), 1e-6f)) << row.recordName;
            }
        }
    }
    // A name or element that matches no row keeps the constructor's values.
    BuildEnv env;
    env.table().moleculeCount = 1;
    PutRecord(env.molecule(1), 0, "Q1AAA", {0, 0, 0});
    // Name and element are both unknown here, so the lookup by name and the lookup by element each
    // have to leave the sphere at radius 0 and red.
    PutSlot(env.molecule(1), 0, 0, 99, "Q1AAB", {20, 0, 0}, kNoBond, "BDAAA1");
    BuildScene(env.Context());
    for (const TOGLObject* s : env.Objects(kSphereObject)) {
        EXPECT_EQ(s->Radius, 0);
        EXPECT_TRUE(Near3(Colour3(*s), {1, 0, 0}, 0));
    }
}

TEST(SceneBuildAtoms, DeletedRecordAndBondOrderZero)
{
    BuildEnv env;
    // The Put helpers are given a molecule and not the table, so the molecule count has to be set
    // by hand; with a count of 0 the build would skip this molecule.
    env.table().moleculeCount = 1;
    Molecule& m = env.molecule(1);
    PutRecord(m, 0, "C1AAA", {0, 0, 0});
    PutSlot(m, 0, 0, kHydrogen, "H1AAB", {0, 10.7f, 0}, kNoBond, "BDAAA1");
    // Record 1 was deleted: empty name, index -1, but its slots still hold data.
    PutRecord(m, 1, "", {0, 0, 0});
    // The deleted record stays in place between two live ones. The walk must step over it and go
    // on to record 2, not stop at the gap, and must not follow the slot data left inside it.
    m.records[1].index = -1;
    PutSlot(m, 1, 0, kCarbon, "C1AAX", {99, 99, 99}, kSingle, "BDAAX1");
    PutRecord(m, 2, "C1AAC", {40, 0, 0});
    PutSlot(m, 2, 0, kHydrogen, "H1AAD", {40, 10.7f, 0}, kSingle, "BDAAB1");

    BuildScene(env.Context());
    // The four spheres are C1AAA with H1AAB and C1AAC with H1AAD. A fifth would mean that the
    // deleted record or its left-over neighbour at (99, 99, 99) was drawn.
    EXPECT_EQ(env.Objects(kSphereObject).size(), 4u);
    EXPECT_TRUE(env.Named("H1AAB", kSphereObject).size() == 1) << "order 0: a sphere";
    EXPECT_TRUE(env.Named("BDAAA1").empty()) << "order 0: no stick";
    EXPECT_TRUE(env.Named("C1AAX").empty() && env.Named("BDAAX1").empty()) << "deleted record skipped";
    EXPECT_EQ(env.Named("BDAAB1", kStickObject).size(), 1u);
    // The skipped slot is not marked either: passing over a deleted record leaves its data as it
    // was.
    EXPECT_EQ(m.records[1].slots[0].marks[1], 0);
}

// The marks set by the first build are what makes the second one incremental. ClearScene resets
// them, so this holds only while nothing clears the scene between the two calls.
TEST(SceneBuildAtoms, SecondBuildWithoutClearingAddsOnlyTheNewMolecule)
{
    BuildEnv env;
    env.bench.PlaceMethane(0, 0);
    BuildScene(env.Context());
    const size_t first = env.store.SceneObjects.size();
    EXPECT_EQ(first, 9u); // 5 spheres, 4 sticks
    env.bench.PlaceMethane(40, 0);
    BuildScene(env.Context());
    // Methane gives 9 objects, so the store must hold 18. Without the marks the first methane
    // would be built again and the count would reach 27.
    ASSERT_EQ(env.store.SceneObjects.size(), 2 * first);
    for (size_t k = first; k < env.store.SceneObjects.size(); ++k) {
        const std::string_view name = env.store.SceneObjects[k]->NameView();
        // The molecule number is one character of the name, at a place that depends on the kind:
        // index 5 in a bond name such as "BDAAA1", index 1 in an atom name such as "C1AAA". Bond
        // names are told apart by their leading B.
        EXPECT_EQ(name[0] == 'B' ? name[5] : name[1], '2') << "only molecule 2's items are new: " << name;
    }
}

// A ring neighbour is marked by the slot that reaches it only through slot 2
// of a record after record 0; otherwise its own record shows it again.
TEST(SceneBuildAtoms, RingNeighbourMarkedOnlyThroughSlotTwoOfLaterRecords)
{
    // Names the record and slot that hold the ring bond, and how often the far carbon is then
    // shown. One means the slot's drawing marked the far record; two means record 2 drew the same
    // point again when its turn came.
    struct Case {
        int carrier, slot;
        int shown; // spheres (or labels) at the far ring carbon
    };
    for (int model : {kBallAndStick, kSymbolModel}) {
        // The first case is the one that marks the neighbour. The next two change just the slot,
        // and the last keeps slot 2 but moves the bond to record 0, so both conditions are tested
        // separately. Slot 1 of record 1 is left out because the chain bond occupies it.
        for (const Case& c : {Case{1, 2, 1}, Case{1, 0, 2}, Case{1, 3, 2}, Case{0, 2, 2}}) {
            BuildEnv env;
            env.modelKind = model;
            env.symbolStyle.flat = true;
            env.table().moleculeCount = 1;
            Molecule& m = env.molecule(1);
            // Records: a chain carbon, a ring carbon, the far ring carbon; the
            // ring bond is held by the carrier record in the given slot.
            PutRecord(m, 0, c.carrier == 0 ? "C1AAA*" : "C1AAA", {0, 0, 0});
            PutRecord(m, 1, "C1AAB*", {15, 0, 0});
            PutRecord(m, 2, "C1AAC*", {30, 0, 0});
            if (c.carrier == 1) {
                PutBond(m, 0, 0, 1, 1, kSingle, "BDAAA1");
                PutBond(m, 1, c.slot, 2, 0, kDouble, "BDAAB1*");
            } else {
                PutBond(m, 0, c.slot, 2, 0, kDouble, "BDAAB1*");
            }
            // The far carbon's two shows both come from this single build. Spheres and flat labels
            // are added into one counter below, because ball-and-stick fills the first list and
            // the symbol model the second.
            BuildScene(env.Context());
            int shown = 0;
            for (const TOGLObject* s : env.Objects(kSphereObject))
                shown += Near3(V0(*s), {30, 0, 0}) ? 1 : 0;
            for (const auto& t : env.store.FlatTexts)
                shown += Near3({t->Position.x, t->Position.y, t->Position.z}, {30, 0, 0}) ? 1 : 0;
            EXPECT_EQ(shown, c.shown) << "model " << model << " carrier " << c.carrier << " slot " << c.slot;
            // Showing the atom twice must not double the bond: in all four cases there is one
            // stick or line for it.
            EXPECT_EQ(env.Named("BDAAB1*", model == kBallAndStick ? kStickObject : kLineObject).size(), 1u);
        }
    }
}

// A chain with a phenyl group (ring records not starting at record 0, tilted
// ring): every model shows every atom point and draws every bond once.
TEST(SceneBuildAtoms, PhenylChainInEveryModel)
{
    for (int model : kAllModels) {
        BuildEnv env;
        env.modelKind = model;
        env.symbolStyle.flat = true;
        const int n = env.bench.PlaceMethane(0, 0);
        ASSERT_TRUE(env.bench.Attach(n, kGroupMethyl, SlotRef{0, 0}));
        ASSERT_TRUE(env.bench.Attach(n, kGroupBenzene, SlotRef{1, 1}));
        const Molecule& m = env.molecule(n);
        BuildScene(env.Context());

        // Ring carbons are found by the '*' at index 5 of their name, as in "C1AAB*". The centre
        // is summed with a weight of 1/6 per atom, which is an average only for exactly six atoms;
        // the size assertion below secures that.
        std::vector<int> ring;
        Vec3 centre{0, 0, 0};
        for (int i = 0; i < m.recordCount; ++i)
            if (m.records[i].name[5] == '*') {
                ring.push_back(i);
                centre = centre + m.records[i].position * (1.0f / 6);
            }
        ASSERT_EQ(ring.size(), 6u);
        // Confirms the premise: the ring does not start at record 0, so a ring search that looked
        // just at the start of the table would miss it and the disk count would fail.
        ASSERT_GT(ring[0], 0);

        // Space-filling also lands on kLineObject here, which does no harm because its expected
        // count is 0 for either kind.
        const int bondKind = model == kBallAndStick ? kStickObject : kLineObject;
        for (const std::string& bond : BondNames(m))
            EXPECT_EQ(env.Named(bond, bondKind).size(), model == kSpaceFilling ? 0u : 1u) << model << " " << bond;

        // The disk's place is compared with the averaged centre of the tilted ring, so an
        // orientation-dependent error in the centre shows up here even if the flat benzene tests
        // pass.
        const auto disks = env.Objects(kDiskObject);
        ASSERT_EQ(disks.size(), model >= kSymbolModel ? 1u : 0u) << model;
        if (!disks.empty()) {
            EXPECT_TRUE(Near3(V0(*disks[0]), centre));
            EXPECT_NEAR(disks[0]->OuterRadius, 7.0f, 1e-3f);
        }

        // Every atom point is shown (wireframe: none is), by its own name.
        auto shownAt = [&](Vec3 p, const char* name) {
            for (const TOGLObject* s : env.Objects(kSphereObject))
                if (Near3(V0(*s), p, 1e-4f) && s->NameView() == Str(name))
                    return true;
            // A flat label carries a symbol and not the atom's name, so the expected text is
            // derived from the name: "X1AAA--Cl" gives "Cl" and "H1AAB" gives "H". Position and
            // text must match in the same label.
            for (const auto& t : env.store.FlatTexts)
                if (Near3({t->Position.x, t->Position.y, t->Position.z}, p, 1e-4f) && t->Text == (name[0] == 'X' ? std::string{name[7], name[8]} : std::string(1, name[0])))
                    return true;
            return false;
        };
        for (int i = 0; i < m.recordCount; ++i) {
            EXPECT_EQ(shownAt(m.records[i].position, m.records[i].name), model != kWireframe) << model << " " << i;
            // Slot ends are checked as well as records, because hydrogens have no record of their
            // own and appear only as the neighbours of a carbon.
            for (const NeighbourSlot& slot : m.records[i].slots)
                if (slot.element != kEmpty) {
                    EXPECT_EQ(shownAt(slot.neighbourPosition, slot.neighbourName), model != kWireframe)
                        << model << " " << slot.neighbourName;
                }
        }
    }
}

// ---- Bonds: sticks ---------------------------------------------------------

TEST(SceneBuildBonds, DoubleBondTypeIAndTypeII)
{
    for (uint8_t type : {kBallStickTypeI, kBallStickTypeII}) {
        BuildEnv env;
        env.ballStickType = type;
        MakeTwoCarbons(env, kDouble);
        const Molecule& m = env.molecule(1);
        // The bond is searched for by its order instead of assuming where it is stored. A negative
        // record index means it was not found and must not reach the array access below.
        const SlotRef at = FindBond(m, kDouble);
        ASSERT_GE(at.record, 0);
        const Vec3 r = m.records[at.record].position;
        const NeighbourSlot& slot = m.records[at.record].slots[at.slot];
        const Vec3 n = slot.neighbourPosition;
        const float length = Dist(r, n);
        BuildScene(env.Context());

        const auto sticks = env.Named(Str(slot.bondName), kStickObject);
        // These checks hold for both types: offset sticks are shifted copies of the bond, so their
        // direction and length are the same as those of a single central stick. Comparing the
        // whole difference vector covers both at once.
        for (const TOGLObject* s : sticks) {
            EXPECT_TRUE(Near3(Colour3(*s), Rgb3(env.settings.doubleBond), 0));
            EXPECT_FLOAT_EQ(s->Height, length);
            EXPECT_TRUE(Near3(V1(*s) - V0(*s), n - r)) << "parallel to the bond, full length";
        }
        if (type == kBallStickTypeI) {
            ASSERT_EQ(sticks.size(), 1u);
            EXPECT_FLOAT_EQ(sticks[0]->BaseRadius, 0.6f);
            EXPECT_TRUE(Near3(V0(*sticks[0]), r));
        } else {
            // Two thinner sticks replace the central one. Their starts are 2.0 apart with the atom
            // halfway between them, so each is 1.0 off the axis, and the zero dot product shows
            // that the shift is square to the bond and not along it.
            ASSERT_EQ(sticks.size(), 2u);
            EXPECT_FLOAT_EQ(sticks[0]->BaseRadius, 0.5f);
            EXPECT_NEAR(Dist(V0(*sticks[0]), V0(*sticks[1])), 2.0f, 1e-4f);
            EXPECT_TRUE(Near3((V0(*sticks[0]) + V0(*sticks[1])) * 0.5f, r)) << "one on either side";
            EXPECT_NEAR(Dot(V0(*sticks[0]) - r, n - r), 0, 1e-3f);
        }
    }
}

TEST(SceneBuildBonds, TripleBondTypeIAndTypeII)
{
    for (uint8_t type : {kBallStickTypeI, kBallStickTypeII}) {
        BuildEnv env;
        env.ballStickType = type;
        MakeTwoCarbons(env, kTriple);
        const Molecule& m = env.molecule(1);
        const SlotRef at = FindBond(m, kTriple);
        ASSERT_GE(at.record, 0);
        const Vec3 r = m.records[at.record].position;
        const NeighbourSlot& slot = m.records[at.record].slots[at.slot];
        const float length = Dist(r, slot.neighbourPosition);
        BuildScene(env.Context());

        const auto sticks = env.Named(Str(slot.bondName), kStickObject);
        if (type == kBallStickTypeI) {
            ASSERT_EQ(sticks.size(), 1u);
            EXPECT_FLOAT_EQ(sticks[0]->BaseRadius, 0.7f);
            EXPECT_TRUE(Near3(Colour3(*sticks[0]), Rgb3(env.settings.tripleBond), 0));
            continue;
        }
        ASSERT_EQ(sticks.size(), 3u);
        // The starts form an equilateral triangle around the atom. On a circle of radius 1 the
        // chord over 120 degrees is 2 x sin 60 = 1.732, the square root of 3. The index (k + 1) %
        // 3 closes the triangle, comparing 0-1, 1-2 and 2-0.
        for (size_t k = 0; k < 3; ++k) {
            const Vec3 start = V0(*sticks[k]);
            EXPECT_FLOAT_EQ(sticks[k]->BaseRadius, 0.5f);
            EXPECT_NEAR(Dist(start, r), 1.0f, 1e-4f) << "on the circle of radius 1";
            EXPECT_NEAR(Dot(start - r, slot.direction), 0, 1e-4f) << "perpendicular to the bond";
            EXPECT_TRUE(Near3(V1(*sticks[k]), start + slot.direction * length));
            EXPECT_NEAR(Dist(start, V0(*sticks[(k + 1) % 3])), std::sqrt(3.0f), 1e-3f) << "120 degrees apart";
        }
    }
}

// The ring mark in the bond name has to win over the bond order. With type II an ordinary double
// bond becomes two sticks, so a ring bond treated by its order would fail the count of one.
TEST(SceneBuildBonds, BenzeneRingBondsAreOneStickInTheBenzeneColour)
{
    BuildEnv env;
    env.ballStickType = kBallStickTypeII; // a ring bond of order 2 still is one stick
    env.bench.PlaceBenzene(0, 0);
    BuildScene(env.Context());
    const Molecule& m = env.molecule(1);
    int ring = 0, single = 0;
    for (const std::string& bond : BondNames(m)) {
        const auto sticks = env.Named(bond, kStickObject);
        ASSERT_EQ(sticks.size(), 1u) << bond;
        // Ring bonds carry '*' at index 6, as in "BDAAB1*". For a name of just six characters this
        // reads the terminating zero, which std::string permits.
        if (bond[6] == '*') {
            ++ring;
            EXPECT_TRUE(Near3(Colour3(*sticks[0]), Rgb3(env.settings.benzeneBond), 0));
            EXPECT_FLOAT_EQ(sticks[0]->BaseRadius, 0.5f);
        } else {
            ++single;
            EXPECT_TRUE(Near3(Colour3(*sticks[0]), Rgb3(env.settings.singleBond), 0));
        }
    }
    EXPECT_EQ(ring, 6);
    EXPECT_EQ(single, 6);
    // The total closes the gap left by the lookup by name: 6 ring bonds and 6 C-H bonds are 12
    // sticks, so none exists under a different or empty name.
    EXPECT_EQ(env.Objects(kStickObject).size(), 12u);
}

TEST(SceneBuildBonds, StickAnglesAlongTheAxes)
{
    struct Case {
        Vec3 axis;
        float a, b, c;
    };
    // The three angles are the arc cosines of the bond's unit direction against x, y and z, in
    // degrees. For (-1, 0, 0) they are acos(-1) = 180, acos(0) = 90 and acos(0) = 90. The bond
    // starts at (3, 4, 5), so an angle taken from a position and not from the difference would be
    // wrong.
    const Case cases[] = {
        {{1, 0, 0}, 0, 90, 90},  {{-1, 0, 0}, 180, 90, 90}, {{0, 1, 0}, 90, 0, 90},
        {{0, 0, 1}, 90, 90, 0}, {{0, 0, -1}, 90, 90, 180},
    };
    for (const Case& c : cases) {
        BuildEnv env;
        env.table().moleculeCount = 1;
        PutTwoCarbons(env.molecule(1), kSingle, {3, 4, 5}, c.axis);
        BuildScene(env.Context());
        const auto sticks = env.Named("BDAAA1", kStickObject);
        ASSERT_EQ(sticks.size(), 1u);
        EXPECT_NEAR(sticks[0]->OrientAngleA, c.a, 1e-3f);
        EXPECT_NEAR(sticks[0]->OrientAngleB, c.b, 1e-3f);
        EXPECT_NEAR(sticks[0]->OrientAngle, c.c, 1e-3f);
    }
}

// ---- Wireframe -------------------------------------------------------------

TEST(SceneBuildWireframe, LineAndAnnulusCounts)
{
    struct Case {
        const char* molecule;
        size_t lines, disks;
    };
    // The lines equal the bonds: 4 C-H in methane, 6 C-H plus 1 C-C in ethane, 6 ring bonds plus 6
    // C-H in benzene. The annulus is an extra object and replaces none of the ring lines.
    for (const Case& c : {Case{"methane", 4, 0}, Case{"ethane", 7, 0}, Case{"benzene", 12, 1}}) {
        BuildEnv env;
        env.modelKind = kWireframe;
        const std::string which = c.molecule;
        if (which == "methane")
            env.bench.PlaceMethane(0, 0);
        else if (which == "ethane")
            MakeTwoCarbons(env, kSingle);
        else
            env.bench.PlaceBenzene(0, 0);
        BuildScene(env.Context());
        EXPECT_EQ(env.Objects(kLineObject).size(), c.lines) << which;
        EXPECT_EQ(env.Objects(kDiskObject).size(), c.disks) << which;
        EXPECT_EQ(env.Objects().size(), c.lines + c.disks) << which << ": nothing for the atoms";
        for (const std::string& bond : BondNames(env.molecule(1))) {
            EXPECT_EQ(env.Named(bond, kLineObject).size(), 1u) << which << " " << bond;
        }
    }
}

TEST(SceneBuildWireframe, BenzeneAnnulusAndLines)
{
    BuildEnv env;
    env.modelKind = kWireframe;
    env.settings.lineWidth = 2.0f;
    env.bench.PlaceBenzene(10, 20);
    BuildScene(env.Context());
    // The ring's disk is stored ahead of the lines, and the tests here and below take
    // SceneObjects[0] for it, so the order of building is part of what callers can see.
    const TOGLObject& disk = *env.store.SceneObjects[0];
    ASSERT_EQ(disk.Kind, kDiskObject) << "the annulus comes first";
    EXPECT_NEAR(disk.OuterRadius, 7.0f, 1e-3f);
    // The annulus is 0.4 wide at a line width of 2, measured inwards: the outer radius stays at 7
    // and the inner one becomes 6.6.
    EXPECT_NEAR(disk.InnerRadius, 7.0f - 0.4f, 1e-3f);
    EXPECT_TRUE(Near3(V0(disk), {10, 20, 0}));
    EXPECT_TRUE(disk.NameView().empty());
    EXPECT_TRUE(Near3(Colour3(disk), Rgb3(env.settings.benzeneBond), 0));
    // The ring points are absolute scene coordinates and not offsets from the disk's centre, so
    // (10, 20) is subtracted before the distance of 7 is measured.
    for (int k = 0; k < TOGLObject::kRingPoints; ++k) {
        EXPECT_NEAR(disk.RingPoints.z[k], 0, 1e-5f) << "a flat ring keeps its points in its plane";
        EXPECT_NEAR(std::hypot(disk.RingPoints.x[k] - 10, disk.RingPoints.y[k] - 20), 7.0f, 1e-3f);
    }
    for (const TOGLObject* line : env.Objects(kLineObject)) {
        EXPECT_FLOAT_EQ(line->Size, 2.0f);
        const bool ring = line->NameView()[6] == '*';
        EXPECT_TRUE(Near3(Colour3(*line), Rgb3(ring ? env.settings.benzeneBond : env.settings.singleBond), 0));
    }
}

TEST(SceneBuildWireframe, TiltedRingPointsLieInTheRingPlane)
{
    BuildEnv env;
    env.modelKind = kWireframe;
    env.bench.PlaceBenzene(0, 0);
    Molecule& m = env.molecule(1);
    // Tilt the whole molecule by 50 degrees about the x axis, then move it.
    auto place = [](Vec3 p) { return RotateAboutAxis({0, 0, 0}, {1, 0, 0}, p, 0.8726646f) + Vec3{5, 6, 7}; };
    // An atom's position is stored in its record and again in each slot that points at it. Both
    // copies go through the same transform; moving just one would leave bonds ending where no atom
    // is. The angle 0.8726646 is 50 degrees in radians.
    for (int i = 0; i < m.recordCount; ++i) {
        m.records[i].position = place(m.records[i].position);
        for (NeighbourSlot& s : m.records[i].slots)
            s.neighbourPosition = place(s.neighbourPosition);
    }
    BuildScene(env.Context());
    const TOGLObject& disk = *env.store.SceneObjects[0];
    ASSERT_EQ(disk.Kind, kDiskObject);
    const Vec3 centre = V0(disk);
    // Three ring atoms fix the plane, and the order of the two cross product operands fixes the
    // sign of the normal. The sign matters below: the tilt gives a y part of size 0.766, whose arc
    // cosine is 40 degrees, or 140 if the normal is turned round.
    const Vec3 normal = UnitOrZero(Cross(m.records[3].position - m.records[0].position,
                                         m.records[2].position - m.records[0].position));
    for (int k = 0; k < TOGLObject::kRingPoints; ++k) {
        const Vec3 p{disk.RingPoints.x[k], disk.RingPoints.y[k], disk.RingPoints.z[k]};
        // Lying in the plane and being 7 from the centre together place a point on the ring's
        // circle; either check alone would also accept points off it.
        EXPECT_NEAR(Dot(p - centre, normal), 0, 1e-3f) << k;
        EXPECT_NEAR(Dist(p, centre), 7.0f, 1e-3f) << k;
    }
    // The disk's orientation angles come from the normal (third from -z).
    EXPECT_NEAR(disk.OrientAngleA, std::acos(normal.x) * 180 / 3.14159265f, 1e-2f);
    EXPECT_NEAR(disk.OrientAngleB, std::acos(normal.y) * 180 / 3.14159265f, 1e-2f);
    EXPECT_NEAR(disk.OrientAngle, std::acos(-normal.z) * 180 / 3.14159265f, 1e-2f);
}

TEST(SceneBuildWireframe, MultipleBondsAndUnknownOrder)
{
    for (int order : {kDouble, kTriple}) {
        BuildEnv env;
        env.modelKind = kWireframe;
        env.table().moleculeCount = 1;
        PutTwoCarbons(env.molecule(1), order);
        BuildScene(env.Context());
        const auto lines = env.Named("BDAAA1", kLineObject);
        // The order doubles as the line count: 2 for a double and 3 for a triple bond, with the
        // central line first. This differs from type II sticks, where a double bond has no stick
        // on the axis.
        ASSERT_EQ(lines.size(), size_t(order)) << "central line plus offsets";
        const Rgb colour = order == kDouble ? env.settings.doubleBond : env.settings.tripleBond;
        for (const TOGLObject* l : lines) {
            EXPECT_TRUE(Near3(Colour3(*l), Rgb3(colour), 0));
        }
        EXPECT_TRUE(Near3(V0(*lines[0]), {0, 0, 0}));
        const Vec3 axis = V1(*lines[0]) - V0(*lines[0]);
        // The cross product with the unit axis gives the distance between the parallel lines,
        // however far an offset line were also shifted along the bond. The 0.7 holds for a line
        // width of 1.
        for (size_t k = 1; k < lines.size(); ++k) {
            // 0.2 x line width + 0.5 from the central line, parallel to it.
            EXPECT_NEAR(Length(Cross(V0(*lines[k]) - V0(*lines[0]), UnitOrZero(axis))), 0.7f, 1e-4f);
            EXPECT_TRUE(Near3(V1(*lines[k]) - V0(*lines[k]), axis));
        }
        // The central line starts at the origin, so the two offset starts must cancel out. Two
        // offsets on the same side would satisfy the distance check above but not this sum.
        if (order == kTriple) {
            EXPECT_TRUE(Near3(V0(*lines[1]) + V0(*lines[2]), {0, 0, 0})) << "one offset on each side";
        }
    }
    BuildEnv env;
    env.modelKind = kWireframe;
    // The width is set to 3 so that the 1.0 expected further down can be told apart from the
    // setting: a line of unknown order takes neither its size nor its red colour from the
    // settings. Unlike the ball-and-stick model, wireframe still draws this bond.
    env.settings.lineWidth = 3.0f;
    env.table().moleculeCount = 1;
    PutRecord(env.molecule(1), 0, "C1AAA", {0, 0, 0});
    PutSlot(env.molecule(1), 0, 0, kHydrogen, "H1AAB", {0, 10.7f, 0}, kNoBond, "BDAAA1");
    BuildScene(env.Context());
    const auto lines = env.Named("BDAAA1", kLineObject);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Near3(Colour3(*lines[0]), {1, 0, 0}, 0));
    EXPECT_FLOAT_EQ(lines[0]->Size, 1.0f);
}

TEST(SceneBuildWireframe, RingTestNeverLooksPastTheRecordTable)
{
    for (int model : {kWireframe, kSymbolModel}) {
        BuildEnv env;
        env.modelKind = model;
        env.symbolStyle.flat = true;
        env.table().moleculeCount = 2;
        Molecule& m = env.molecule(1);
        for (int i = 0; i < kMaxRecords; ++i)
            PutRecord(m, i, i >= 97 ? "C1AAA*" : "C1AAA", {float(i), 0, 0});
        // Ring carbons right behind the table, where a read past it would land.
        for (int i = 0; i < 3; ++i)
            PutRecord(env.molecule(2), i, "C2AAA*", {0, float(i), 0});
        // Molecule 2 counts as empty, so it gives no ring of its own. A disk could arise only if
        // the test on molecule 1 started at its last ring carbons and read on into molecule 2 to
        // complete the six.
        env.molecule(2).recordCount = 0;
        BuildScene(env.Context());
        EXPECT_TRUE(env.Objects(kDiskObject).empty()) << model;
    }
}

// ---- Symbol model ----------------------------------------------------------

TEST(SceneBuildSymbol, MethaneLabelsInEitherStyle)
{
    for (bool solid : {false, true}) {
        BuildEnv env;
        env.modelKind = kSymbolModel;
        // The first member is the solid style and the second the flat one, so exactly one is on in
        // each pass. The list belonging to the other style must stay empty.
        env.symbolStyle = {solid, !solid};
        env.labelFont.font.Size = 12;
        env.labelFont.colour = ColorRef(255, 0, 0);
        env.bench.PlaceMethane(0, 0);
        BuildScene(env.Context());
        // A multiset keeps the count of equal labels, so four separate "H" are required, while the
        // order in which labels are made does not matter for this check.
        std::multiset<std::string> texts;
        if (solid) {
            EXPECT_TRUE(env.store.FlatTexts.empty());
            for (const auto& t : env.store.SolidTexts) {
                texts.insert(t->Text);
                // The glyph scale is the font size times 0.2, here 12 x 0.2 = 2.4, and the colour
                // bytes are brought to the range 0 to 1, so 255 becomes 1.
                EXPECT_FLOAT_EQ(t->GlyphScale.x, 12 * 0.2f);
                EXPECT_TRUE(Near3({t->Colour.r, t->Colour.g, t->Colour.b}, {1, 0, 0}, 0));
            }
        } else {
            EXPECT_TRUE(env.store.SolidTexts.empty());
            for (const auto& t : env.store.FlatTexts)
                texts.insert(t->Text);
            EXPECT_TRUE(Near3({env.store.FlatTexts[0]->Position.x, env.store.FlatTexts[0]->Position.y,
                               env.store.FlatTexts[0]->Position.z},
                              env.molecule(1).records[0].position));
        }
        EXPECT_EQ(texts, (std::multiset<std::string>{"C", "H", "H", "H", "H"}));
        const auto lines = env.Objects(kLineObject);
        ASSERT_EQ(lines.size(), 4u);
        // Lines follow the slot order of record 0, so line s can be compared with slot s directly.
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(lines[s]->NameView(), Str(env.molecule(1).records[0].slots[s].bondName));
            EXPECT_TRUE(Near3(Colour3(*lines[s]), Rgb3(env.settings.singleBond), 0));
            EXPECT_FLOAT_EQ(lines[s]->Size, env.settings.lineWidth);
        }
        // A second call without a rebuild adds nothing.
        BuildScene(env.Context());
        // The first call marked all five points as drawn, so the counts stay at 4 lines and 5
        // labels. Without the marks they would double to 8 and 10.
        EXPECT_EQ(env.Objects().size(), 4u);
        EXPECT_EQ(env.store.FlatTexts.size() + env.store.SolidTexts.size(), 5u);
    }
}

// Two of methane's four hydrogens are replaced, which leaves one C, two H and the two halogens.
// The fluorine label keeps the padding space of its two-character symbol field, so "F" without the
// space would not match.
TEST(SceneBuildSymbol, HalogenLabels)
{
    BuildEnv env;
    env.modelKind = kSymbolModel;
    env.symbolStyle.flat = true;
    const int n = env.bench.PlaceMethane(0, 0);
    ASSERT_TRUE(env.bench.Attach(n, kGroupCl, SlotRef{0, 0}));
    ASSERT_TRUE(env.bench.Attach(n, kGroupF, SlotRef{0, 1}));
    BuildScene(env.Context());
    std::multiset<std::string> texts;
    for (const auto& t : env.store.FlatTexts)
        texts.insert(t->Text);
    EXPECT_EQ(texts, (std::multiset<std::string>{"C", "Cl", "F ", "H", "H"}));
}

// A halogen in place of a ring hydrogen carries '*' in its name where the
// symbol's second character stands; its label is still its element's symbol.
TEST(SceneBuildSymbol, RingHalogensAreLabelledByTheirElement)
{
    for (const bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid labels" : "flat labels");
        BuildEnv env;
        env.modelKind = kSymbolModel;
        env.symbolStyle = {solid, !solid};
        const int n = env.bench.PlaceBenzene(0, 0);
        const GroupKind halogens[] = {kGroupCl, kGroupBr, kGroupI, kGroupF};
        for (int r = 0; r < 4; ++r) {
            const Molecule& ring = env.molecule(n);
            int slot = 0;
            // Looks for the hydrogen on this ring carbon, since its slot differs from carbon to
            // carbon. The bound stops the search when there is none, and the assertion then ends
            // the test before an invalid slot is passed to Attach.
            while (slot < kSlotsPerRecord && ring.records[r].slots[slot].element != kHydrogen)
                ++slot;
            ASSERT_LT(slot, kSlotsPerRecord);
            ASSERT_TRUE(env.bench.Attach(n, halogens[r], SlotRef{r, slot}));
        }
        // Makes sure the case under test really occurs: the chlorine's name must end in '*' at
        // index 8, where the 'l' of "Cl" would stand. Otherwise the label checks could pass
        // without touching the special case.
        bool ringMarked = false;
        for (const NeighbourSlot& s : env.molecule(n).records[0].slots)
            ringMarked |= s.element == kChlorine && s.neighbourName[8] == '*';
        ASSERT_TRUE(ringMarked) << "the ring chlorine's name carries the ring mark";
        BuildScene(env.Context());
        std::multiset<std::string> texts;
        // One of the two lists is empty in each pass, so collecting both lets the same checks
        // serve the flat and the solid style.
        for (const auto& t : env.store.FlatTexts)
            texts.insert(t->Text);
        for (const auto& t : env.store.SolidTexts)
            texts.insert(t->Text);
        for (const char* symbol : {"Cl", "Br", "I ", "F "})
            EXPECT_EQ(texts.count(symbol), 1u) << symbol;
        for (const std::string& t : texts)
            EXPECT_EQ(t.find('*'), std::string::npos) << t;
    }
}

TEST(SceneBuildSymbol, DoubleBondAndBenzene)
{
    BuildEnv env;
    env.modelKind = kSymbolModel;
    env.symbolStyle.flat = true;
    // The count must be 1 before PlaceBenzene is called, so that the bench puts the ring after the
    // hand-made molecule; the checks below rely on finding it as molecule 2.
    env.table().moleculeCount = 1;
    PutTwoCarbons(env.molecule(1), kDouble);
    env.bench.PlaceBenzene(60, 0);
    BuildScene(env.Context());

    const auto cc = env.Named("BDAAA1", kLineObject);
    ASSERT_EQ(cc.size(), 2u);
    EXPECT_TRUE(Near3(Colour3(*cc[1]), Rgb3(env.settings.doubleBond), 0));
    // One line lies on the bond and the other is shifted by 0.2 times the line width plus 0.5, the
    // same spacing as in the wireframe model.
    EXPECT_NEAR(Dist(V0(*cc[0]), V0(*cc[1])), 0.2f * env.settings.lineWidth + 0.5f, 1e-4f);

    const Molecule& ring = env.molecule(2);
    const auto disks = env.Objects(kDiskObject);
    ASSERT_EQ(disks.size(), 1u);
    // The disk belongs to molecule 2 yet comes before the lines of molecule 1, so disks are made
    // in a pass of their own ahead of the atoms and bonds.
    EXPECT_EQ(env.store.SceneObjects[0].get(), disks[0]) << "ring disks first";
    EXPECT_NEAR(disks[0]->OuterRadius, 7.0f, 1e-3f);
    for (const std::string& bond : BondNames(ring)) {
        const auto lines = env.Named(bond, kLineObject);
        ASSERT_EQ(lines.size(), 1u) << bond << ": each ring bond once, the closing one included";
        if (bond[6] == '*') {
            EXPECT_TRUE(Near3(Colour3(*lines[0]), Rgb3(env.settings.benzeneBond), 0));
        }
    }
}

// ---- Library structures ----------------------------------------------------

void FillStructure(ShowStruct& s, int atoms, int bonds)
{
    // Fills regular rows that make the results predictable. Atom a sits at (a, 1, 2) with
    // space-filling radius 14 and ball radius 3; bond b runs from (b, 0, 0) to (b, 0, 5), so it is
    // 5 long and points along +z. Atom names are numbered from 0.
    s.atomCount = atoms;
    for (int a = 0; a < atoms; ++a)
        s.atoms[a] = LibraryAtom{"C" + std::to_string(a), 14.0f, 3.0f, float(a), 1, 2, 0.1f, 0.2f, 0.3f, {}};
    s.bondCount = bonds;
    for (int b = 0; b < bonds; ++b)
        s.bonds[b] = LibraryBond{"B", float(b), 0, 0, float(b), 0, 5, 0.4f, 0.5f, 0.6f, 0.22f, {}};
}

TEST(SceneBuildLibrary, PrecisionAndSticksByStructureSize)
{
    struct Case {
        int atoms, bonds;
        float precision;
        int bondKind;
    };
    // The first two rows lie on either side of the change: 299 atoms with 199 bonds keep precision
    // 25 and sticks, 300 with 200 drop to precision 15 and lines. The last row has no bonds, so
    // its kind is -1 and the bond checks are skipped.
    const Case cases[] = {{299, 199, 25, kStickObject}, {300, 200, 15, kLineObject}, {1, 0, 25, -1}};
    for (const Case& c : cases) {
        BuildEnv env;
        env.library().count = 1;
        FillStructure(env.library().structures[0], c.atoms, c.bonds);
        BuildLibraryScene(env.Context());
        EXPECT_EQ(env.Objects(kSphereObject).size(), size_t(c.atoms));
        for (const TOGLObject* s : env.Objects(kSphereObject)) {
            EXPECT_FLOAT_EQ(s->Slices, c.precision) << c.atoms;
            EXPECT_FLOAT_EQ(s->Radius, 3.0f);
        }
        if (c.bondKind < 0)
            continue;
        const auto bonds = env.Objects(c.bondKind);
        ASSERT_EQ(bonds.size(), size_t(c.bonds)) << c.bonds;
        EXPECT_EQ(env.Objects().size(), size_t(c.atoms + c.bonds));
        if (c.bondKind == kStickObject) {
            EXPECT_FLOAT_EQ(bonds[0]->BaseRadius, 0.22f);
            EXPECT_FLOAT_EQ(bonds[0]->Height, 5.0f);
            // The filled bonds point along +z, so the angle to the z axis is 0. A stick keeps the
            // radius stored in the library bond, while a line below takes its width from the
            // settings.
            EXPECT_NEAR(bonds[0]->OrientAngle, 0, 1e-4f);
            EXPECT_FLOAT_EQ(bonds[0]->Slices, 25);
        } else {
            EXPECT_FLOAT_EQ(bonds[0]->Size, env.settings.lineWidth);
            EXPECT_TRUE(bonds[0]->NameView().empty());
        }
        EXPECT_TRUE(Near3(Colour3(*bonds[0]), {0.4f, 0.5f, 0.6f}, 0));
    }
}

TEST(SceneBuildLibrary, NamesMatchNoModelNameAndModelsDiffer)
{
    BuildEnv env;
    env.bench.PlaceMethane(0, 0);
    env.library().count = 2;
    FillStructure(env.library().structures[0], 3, 2);
    FillStructure(env.library().structures[1], 2, 1);
    RebuildScene(env.Context());
    std::set<std::string> modelNames;
    for (const auto& obj : env.store.SceneObjects)
        if (obj->NameView().size() > 1)
            modelNames.insert(std::string(obj->NameView()));
    // Methane gives 5 spheres and 4 sticks, and these come first. The library adds 3 + 2 objects
    // for the first structure and 2 + 1 for the second, which makes the 8 checked here.
    const size_t modelObjects = 9;
    ASSERT_EQ(env.store.SceneObjects.size(), modelObjects + 8);
    for (size_t k = modelObjects; k < env.store.SceneObjects.size(); ++k) {
        const std::string name(env.store.SceneObjects[k]->NameView());
        ASSERT_EQ(name.size(), 1u);
        // The single character is the structure number as a raw value, 1 or 2, and not the digit
        // '1' or '2'. Real atom and bond names are longer, so a lookup by a molecule's names
        // cannot hit a library object.
        EXPECT_EQ(name[0], k < modelObjects + 5 ? 1 : 2);
        EXPECT_EQ(modelNames.count(name), 0u);
    }

    struct ModelCase {
        int model;
        size_t spheres, lines, labels;
    };
    // The two structures have 5 atoms and 3 bonds together. The symbol model turns the atoms into
    // labels, wireframe drops them, space-filling drops the bonds, and a model number that is none
    // of the known ones, here 7, builds nothing.
    for (const ModelCase& c : {ModelCase{kSpaceFilling, 5, 0, 0}, ModelCase{kSymbolModel, 0, 3, 5},
                               ModelCase{kWireframe, 0, 3, 0}, ModelCase{7, 0, 0, 0}}) {
        BuildEnv lib;
        lib.modelKind = c.model;
        lib.library().count = 2;
        FillStructure(lib.library().structures[0], 3, 2);
        FillStructure(lib.library().structures[1], 2, 1);
        BuildLibraryScene(lib.Context());
        EXPECT_EQ(lib.Objects(kSphereObject).size(), c.spheres) << c.model;
        EXPECT_EQ(lib.Objects(kLineObject).size(), c.lines) << c.model;
        EXPECT_EQ(lib.Objects().size(), c.spheres + c.lines) << c.model;
        EXPECT_EQ(lib.store.FlatTexts.size(), c.labels) << c.model;
        if (c.model == kSpaceFilling) {
            EXPECT_FLOAT_EQ(lib.Objects(kSphereObject)[0]->Radius, 14.0f);
        }
        if (c.model == kSymbolModel) {
            // Index 2 is the third atom of the first structure. A molecule's label would be cut
            // down to its element symbol "C"; library labels are not shortened.
            EXPECT_EQ(lib.store.FlatTexts[2]->Text, "C2") << "labels carry the whole atom name";
        }
    }
}

TEST(SceneBuildLibrary, ProgressIsPacedByTheItemCount)
{
    std::vector<std::pair<LibraryProgressEvent, int>> events;
    // Runs one library build and leaves its progress calls in `events`, which is cleared first so
    // that runs do not mix. The item count that sets the pace is passed separately from the
    // structures and need not equal their atoms plus bonds.
    auto run = [&](int model, int itemCount, int structures, int atoms, int bonds) {
        events.clear();
        BuildEnv env;
        env.modelKind = model;
        env.libraryItemCount = itemCount;
        env.progress = [&](LibraryProgressEvent e, int p) { events.emplace_back(e, p); };
        env.library().count = structures;
        for (int q = 0; q < structures; ++q)
            FillStructure(env.library().structures[q], atoms, bonds);
        BuildLibraryScene(env.Context());
    };
    using E = LibraryProgressEvent;

    run(kBallAndStick, 0, 0, 0, 0);
    EXPECT_EQ(events, (std::vector<std::pair<E, int>>{{E::Close, 0}})) << "no structures: still closed";

    // Fewer than 10 items: step 1, the bar follows the item index up to 10.
    run(kBallAndStick, 7, 1, 8, 6);
    std::vector<std::pair<E, int>> expected;
    // The structure has 8 atoms and 6 bonds, so with a step of 1 the item index runs from 0 to 13.
    // The bar stops at 10, which gives 11 positions before it is closed. Atoms alone would reach
    // only 7, so the bonds count too.
    for (int p = 0; p <= 10; ++p)
        expected.emplace_back(E::Position, p);
    expected.emplace_back(E::Close, 0);
    EXPECT_EQ(events, expected);

    // 100 items: step 10; a second structure starts the bar again.
    run(kSpaceFilling, 100, 2, 60, 40);
    expected.clear();
    // Each structure has 60 atoms and 40 bonds. With a step of 10 the bar moves at items 0, 10 and
    // so on up to 90, which gives positions 0 to 9. Close comes once after both structures, not
    // once for each.
    for (int q = 0; q < 2; ++q)
        for (int p = 0; p < 10; ++p)
            expected.emplace_back(E::Position, p);
    expected.emplace_back(E::Close, 0);
    EXPECT_EQ(events, expected);

    // Symbol model: shown first above 500 items; atoms move the bar only in
    // structures of more than 200 atoms.
    run(kSymbolModel, 501, 1, 10, 5);
    EXPECT_EQ(events, (std::vector<std::pair<E, int>>{{E::Show, 0}, {E::Close, 0}}));
    run(kSymbolModel, 400, 1, 201, 0);
    // The size is asserted first because the next line reads the second event. With 201 atoms the
    // structure is just over the limit for atom progress, and with 400 items there is no Show
    // event in front.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(E::Position, 1)) << "progress to 2 x atom index";
}

// ---- Re-centring -----------------------------------------------------------

TEST(SceneBuildCentre, LoneMethaneAndHalomethaneStay)
{
    BuildEnv env;
    const int n = env.bench.PlaceMethane(30, 40);
    // A full copy compared byte by byte also catches a change that leaves the coordinates alone.
    // The methane is placed at (30, 40), so re-centring would visibly move it if it were not
    // exempt.
    const Molecule before = env.molecule(n);
    CentreMolecules(env.table());
    EXPECT_TRUE(testkit::SameBytes(before, env.molecule(n)));
    ASSERT_TRUE(env.bench.Attach(n, kGroupCl, SlotRef{0, 2}));
    // Attaching the chlorine changes the molecule, so the reference copy has to be taken anew
    // before the second call.
    const Molecule halo = env.molecule(n);
    CentreMolecules(env.table());
    EXPECT_TRUE(testkit::SameBytes(halo, env.molecule(n)));
}

TEST(SceneBuildCentre, ShiftsEveryCoordinateOnceByTheBoxCentre)
{
    BuildEnv env;
    env.table().moleculeCount = 1;
    Molecule& m = env.molecule(1);
    // All at positive x: the box runs from the origin, not from the smallest x.
    PutTwoCarbons(m, kSingle, {20, 10, 0}, {1, 0, 0});
    // Computes the expected shift separately from the code under test. Both corners start at the
    // origin, so with all x positive the low corner stays at 0 and the centre is half the largest
    // x. Slot ends alone span the box; record positions are not looked at.
    auto boxCentre = [&] {
        Vec3 lo{0, 0, 0}, hi{0, 0, 0};
        for (int i = 0; i < m.recordCount; ++i)
            for (const NeighbourSlot& s : m.records[i].slots) {
                const Vec3 p = s.neighbourPosition;
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        return (lo + hi) * 0.5f;
    };
    const Vec3 c = boxCentre();
    // As the low corner cannot be above 0, a centre beyond 15 means that the box reaches past x =
    // 30. This makes the shift large enough for a missing or doubled move to be unmistakable.
    EXPECT_GT(c.x, 15.0f);
    // A slot end that lies where the first record lands after its move (inside
    // the box, so the box stays): every coordinate must still move once.
    m.records[1].slots[3].neighbourPosition = m.records[0].position - c;
    ASSERT_TRUE(Near3(boxCentre(), c, 0));
    // Taken after the extra slot end was set, so the comparison includes it. Had the mover looked
    // for points equal to an already moved atom, this slot would be shifted by twice the centre.
    const Molecule before = m;

    CentreMolecules(env.table());
    for (int i = 0; i < m.recordCount; ++i) {
        // The expected values are the old ones minus the centre, for records and for all slots
        // alike, empty slots included.
        EXPECT_TRUE(Near3(m.records[i].position, before.records[i].position - c, 1e-5f)) << i;
        for (int s = 0; s < kSlotsPerRecord; ++s)
            EXPECT_TRUE(Near3(m.records[i].slots[s].neighbourPosition,
                              before.records[i].slots[s].neighbourPosition - c, 1e-5f))
                << i << "/" << s;
    }
    // The two copies of the second carbon still agree.
    EXPECT_TRUE(Near3(m.records[0].slots[0].neighbourPosition, m.records[1].position, 0));
}

// ---- Rebuild ---------------------------------------------------------------

TEST(SceneBuildRebuild, TwoRebuildsGiveTheSameSceneAsOne)
{
    for (int model : kAllModels) {
        BuildEnv env;
        env.modelKind = model;
        env.symbolStyle.solid = true;
        env.ballStickType = kBallStickTypeII;
        MakeTwoCarbons(env, kDouble);
        env.bench.PlaceBenzene(60, 0);
        env.library().count = 1;
        FillStructure(env.library().structures[0], 4, 3);
        RebuildScene(env.Context());
        // The snapshot is taken before the second rebuild replaces the objects. It must not be
        // empty, since two empty scenes would also compare equal.
        const auto once = Snapshot(env);
        ASSERT_FALSE(once.empty());
        RebuildScene(env.Context());
        EXPECT_EQ(Snapshot(env), once) << model;
    }
}

// The walk finds coincident points through a lookup by position; it marks
// exactly what comparing every point marks, at the edges of the tolerance,
// far from the origin and with points that are not numbers.
TEST(SceneBuildRebuild, CoincidentPointLookupMarksWhatComparingAllDoes)
{
    // A NaN compares unequal to everything, itself included, and infinities yield NaN when
    // subtracted from themselves. A lookup that sorts or groups coordinates has to end up with the
    // same answers as plain comparison for them.
    const float nan = std::nanf(""), inf = INFINITY;
    // Several points differ from (1, 2, 3) by slightly less or more than 0.00001. Zero and minus
    // zero are equal but have different bits, and near 10000000 neighbouring floats are a whole
    // unit apart, so both are places where grouping by position could part from comparing.
    const Vec3 points[] = {{1, 2, 3},          {1.000009f, 2, 3}, {1.00001f, 2, 3}, {1, 2.0000095f, 3},
                           {0.99999f, 2, 3},   {0, 0, 0},         {-0.0f, 0, 0},    {1e7f, 1, 1},
                           {1e7f + 1, 1, 1},   {nan, 2, 3},       {1, nan, 3},      {inf, 0, 0},
                           {-inf, 0, 0},       {3e38f, 0, 0},     {1, 2, 3.00002f}, {1.0000049f, 2, 3}};
    const int n = int(std::size(points));
    // Starts from a fresh molecule, which also clears the marks, and uses the points for records
    // and slots alike. With 16 points, record 0 gets points 1 and 4 in its first two slots; the
    // remainder wraps the index around at the end of the list.
    auto fill = [&](Molecule& m) {
        m = Molecule{};
        m.recordCount = n;
        for (int r = 0; r < n; ++r) {
            m.records[r].position = points[r];
            for (int s = 0; s < kSlotsPerRecord; ++s)
                m.records[r].slots[s].neighbourPosition = points[(r + 3 * s + 1) % n];
        }
    };
    auto marks = [&](const Molecule& m) {
        // Lists the record's mark followed by those of its slots, so that one vector comparison
        // covers the whole molecule.
        std::vector<int> out;
        for (int r = 0; r < n; ++r) {
            out.push_back(m.records[r].marks[0]);
            for (const NeighbourSlot& s : m.records[r].slots)
                out.push_back(s.marks[1]);
        }
        return out;
    };
    auto table = std::make_unique<MoleculeTable>();
    table->moleculeCount = 1;
    for (const Vec3& p : points) {
        // The molecule is filled twice per point. Without the second fill the marks from the full
        // comparison would still be there and hide a point that the lookup misses. Index has to
        // follow the fill, because it is built from the positions present at that time.
        fill(table->molecules[0]);
        MarkCoincidentPoints(*table, 0, p.x, p.y, p.z);
        const std::vector<int> compared = marks(table->molecules[0]);
        fill(table->molecules[0]);
        build::CoincidentPoints lookup;
        lookup.Index(table->molecules[0]);
        lookup.Mark(p);
        EXPECT_EQ(marks(table->molecules[0]), compared) << p.x << " " << p.y << " " << p.z;
    }
}

TEST(SceneBuildRebuild, ModelChangeRunsBetweenClearingAndBuilding)
{
    BuildEnv env;
    env.bench.PlaceMethane(0, 0);
    env.library().count = 1;
    FillStructure(env.library().structures[0], 300, 0);
    RebuildScene(env.Context());
    // The flag proves that the callback ran at all; if it were skipped, the expectations inside it
    // would never be evaluated and would pass unnoticed.
    bool ran = false;
    RebuildScene(env.Context(), [&] {
        ran = true;
        EXPECT_TRUE(env.store.SceneObjects.empty() && env.scene.ObjectList.empty());
        EXPECT_EQ(env.molecule(1).records[0].marks[0], 0) << "marks cleared before the change";
        EXPECT_EQ(env.molecule(1).records[0].slots[0].marks[1], 0);
        // The context was made before this callback runs, yet the build must use the new values.
        // The settings therefore have to be read at build time and not copied out earlier.
        env.settings.precision = 40;
        env.settings.reducedPrecision = env.settings.precision - 5;
    });
    EXPECT_TRUE(ran);
    // The first object is a sphere of the methane and uses the full precision of 40. The last one
    // belongs to the library structure, which has 300 atoms and no bonds, so it is a sphere with
    // the reduced precision 40 - 5 = 35.
    EXPECT_FLOAT_EQ(env.store.SceneObjects[0]->Slices, 40);
    EXPECT_FLOAT_EQ(env.store.SceneObjects.back()->Slices, 35) << "300 library atoms use the reduced precision";

    // Clearing alone (a model reset) leaves an empty scene and clear marks.
    ClearScene(env.Context());
    EXPECT_TRUE(env.store.SceneObjects.empty() && env.scene.ObjectList.empty());
    EXPECT_EQ(env.molecule(1).records[0].marks[0], 0);
}

// ---- Degenerate geometry ---------------------------------------------------

TEST(SceneBuildGeometry, DegenerateBondsAndRingsStayFinite)
{
    // `length` acts as a switch here: 0 keeps the bond that PutTwoCarbons makes, and a negative
    // value puts both carbons on one point.
    struct Case {
        const char* what;
        int order;
        Vec3 axis;
        float length; // 0: the bond's own length
    };
    // These are the directions where finding a sideways offset can break down: a bond parallel to
    // a coordinate axis can make a cross product vanish, equal components can cancel, and a bond
    // of no length has no direction to normalise.
    const Case bonds[] = {
        {"double along (1,1,1)", kDouble, {1, 1, 1}, 0}, {"double of zero length", kDouble, {1, 0, 0}, -1},
        {"triple along x", kTriple, {1, 0, 0}, 0},       {"triple along -x", kTriple, {-1, 0, 0}, 0},
        {"triple of zero length", kTriple, {0, 0, 1}, -1}, {"triple along (1,1,1)", kTriple, {1, 1, 1}, 0},
    };
    for (const Case& c : bonds) {
        for (int model : kAllModels) {
            for (uint8_t type : {kBallStickTypeI, kBallStickTypeII}) {
                BuildEnv env;
                env.modelKind = model;
                env.ballStickType = type;
                env.symbolStyle.flat = true;
                env.table().moleculeCount = 1;
                Molecule& m = env.molecule(1);
                PutTwoCarbons(m, c.order, {1, 2, 3}, c.axis);
                if (c.length < 0) {
                    // Both carbons on one point; the stored direction is zero.
                    m.records[1].position = m.records[0].position;
                    // The slot holds its own copy of the neighbour's position and a stored
                    // direction. Both must follow the moved record, otherwise the bond would still
                    // have a length when built from the slot.
                    m.records[0].slots[0].neighbourPosition = m.records[0].position;
                    m.records[0].slots[0].direction = {0, 0, 0};
                }
                RebuildScene(env.Context());
                // Guards the loop below, which would pass without checking anything if the scene
                // were empty.
                ASSERT_FALSE(env.store.SceneObjects.empty());
                for (const auto& obj : env.store.SceneObjects) {
                    EXPECT_TRUE(AllFinite(*obj)) << c.what << " model " << model << ": " << Describe(*obj);
                }
                const auto sticks = env.Named("BDAAA1", kStickObject);
                // The spacing is checked just for bonds with a length. For a bond on one point
                // there is no axis to be perpendicular to, so finite values are all that is asked
                // of it.
                if (model == kBallAndStick && type == kBallStickTypeII && c.length == 0) {
                    // The offset sticks keep their spacing around the bond.
                    ASSERT_EQ(sticks.size(), size_t(c.order)) << c.what;
                    // Two sticks at distance 1 on opposite sides are 2 apart; three on a circle of
                    // radius 1 are 1.732 apart. The axis (1, 1, 1) is not of unit length, so it is
                    // normalised before the perpendicular check below.
                    const float spacing = c.order == kDouble ? 2.0f : std::sqrt(3.0f);
                    EXPECT_NEAR(Dist(V0(*sticks[0]), V0(*sticks[1])), spacing, 1e-3f) << c.what;
                    for (const TOGLObject* s : sticks) {
                        EXPECT_NEAR(Dot(V0(*s) - Vec3{1, 2, 3}, UnitOrZero(c.axis)), 0, 1e-3f) << c.what;
                    }
                }
            }
        }
    }
    // Ring atoms on a line: the disk still gets finite values.
    for (int model : {kWireframe, kSymbolModel}) {
        BuildEnv env;
        env.modelKind = model;
        env.symbolStyle.flat = true;
        env.bench.PlaceBenzene(0, 0);
        Molecule& m = env.molecule(1);
        // Records 0, 2 and 3 now lie on the y axis at -7, 0 and 7. The differences (0, 14, 0) and
        // (0, 7, 0) are parallel, so their cross product is zero and gives no ring normal. The
        // disk must still be made, here with radius 3.5 instead of the usual 7.
        m.records[2].position = {0, 0, 0};
        m.records[0].position = {0, -7, 0};
        m.records[3].position = {0, 7, 0};
        BuildScene(env.Context());
        const auto disks = env.Objects(kDiskObject);
        ASSERT_EQ(disks.size(), 1u);
        EXPECT_TRUE(AllFinite(*disks[0])) << Describe(*disks[0]);
        EXPECT_NEAR(disks[0]->OuterRadius, 3.5f, 1e-4f);
    }
}

} // namespace
} // namespace tesmora
