#include "reactions/ReactionCommands.h"

#include "reactions/BranchMoves.h"

#include "ReactionTestKit.h"
#include "scene/SceneBuildKit.h"

#include <cstring>

namespace tesmora {
namespace {

using namespace reactkit;

// The part of molforge's main window that the reaction commands use: the
// model, the scene built by the display-model builders, EditCount, and the
// window's rebuild and copy-back steps.
struct Window {
    scenekit::BuildEnv env;
    int editCount = 0;
    std::vector<std::string> calls;
    bool fakeScene = false; // rebuild and copy-back only record their calls

    MoleculeWorkbench& bench() { return env.bench; }
    MoleculeTable& table() { return env.table(); }

    void Rebuild()
    {
        calls.push_back("rebuild");
        if (!fakeScene)
            RebuildScene(env.Context());
    }
    // Sphere centres back into the model by name, every direction from the
    // positions, then a rebuild.
    void Sync()
    {
        calls.push_back("sync");
        if (fakeScene)
            return;
        scenekit::CopySphereCentres(env.store, table());
        RefreshBondDirections(table());
        RebuildScene(env.Context());
    }

    ReactionCommands Commands()
    {
        return ReactionCommands(ReactionContext{table(), env.store, editCount, [this] { Rebuild(); },
                                                [this] { Sync(); }});
    }

    // What a click on the bond's stick leaves: the stick objects of that
    // name selected, and the first record holding the bond marked.
    int SelectBond(std::string_view bond)
    {
        int selected = 0;
        for (const auto& o : env.store.SceneObjects)
            if (o->NameView() == bond) {
                o->Selected = 1;
                ++selected;
            }
        ClearTargetMarks(table());
        const std::vector<testkit::SlotRef> ends = SlotsOfBond(table().molecules[0], bond);
        if (!ends.empty())
            table().molecules[0].records[ends[0].record].slots[ends[0].slot].marks[0] = 1;
        return selected;
    }

    int SelectedObjects() const
    {
        int n = 0;
        for (const auto& o : env.store.SceneObjects)
            n += o->Selected ? 1 : 0;
        return n;
    }
};

TEST(ReactionCommands, MenuItemsCarryTheirCaptions)
{
    struct Expected {
        const char* objectName;
        const char* caption;
        int kind;
        bool inAdditionMenu;
    };
    const Expected expected[] = {
        {"N32", "断裂", 0, false},         {"HH1", "H-H    加成", 1, true},  {"HH2", "H-Cl   加成", 2, true},
        {"HBr1", "H-Br   加成", 3, true}, {"ClCl1", "Cl-Cl  加成", 4, true}, {"BrBr1", "Br-Br  加成", 5, true},
        {"HOH1", "H-OH   加成", 6, true},
    };
    ASSERT_EQ(std::size(kReactionMenuItems), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(kReactionMenuItems[i].objectName, expected[i].objectName);
        EXPECT_STREQ(kReactionMenuItems[i].caption, expected[i].caption);
        EXPECT_EQ(int(kReactionMenuItems[i].kind), expected[i].kind);
        EXPECT_EQ(kReactionMenuItems[i].inAdditionMenu, expected[i].inAdditionMenu);
    }
    EXPECT_STREQ(kEditMenuCaption, "编辑(&E)");
    EXPECT_STREQ(kAdditionMenuCaption, "加成");
}

TEST(ReactionCommands, WithoutASelectedStickOnlyTheEditCountRises)
{
    Window w;
    w.fakeScene = true;
    Ethene(w.bench());
    // A stale direction shows whether the directions were refreshed.
    w.bench().record(1, 0).slots[1].direction = Vec3{0.6f, 0.8f, 0};
    const auto before = std::make_unique<MoleculeTable>(w.table());
    ReactionCommands commands = w.Commands();

    int expectedCount = 0;
    for (const ReactionMenuItem& item : kReactionMenuItems) {
        commands.Run(item.kind);
        EXPECT_EQ(w.editCount, ++expectedCount);
        EXPECT_EQ(commands.PendingAddition(), kCleave);
    }
    EXPECT_TRUE(SameBytes(w.table(), *before));
    ASSERT_EQ(w.calls.size(), 2 * std::size(kReactionMenuItems));
    for (size_t i = 0; i < w.calls.size(); ++i)
        EXPECT_EQ(w.calls[i], i % 2 == 0 ? "rebuild" : "sync");
}

TEST(ReactionCommands, AdditionRunsOnTheSelectedStickWithItsKind)
{
    Window w;
    w.fakeScene = true;
    const int n = Ethene(w.bench());
    const int other = w.bench().PlaceMethane(40, 0);
    w.bench().record(other, 0).slots[1].direction = Vec3{0.6f, 0.8f, 0};
    // The selected stick of the scene; a selected sphere before it does not
    // count.
    const float ends[6] = {0, 0, 0, -13.4f, 0, 0};
    w.env.store.NewObject(kSphereObject, 1, ends)->Selected = 1;
    TOGLObject* stick = w.env.store.NewObject(kStickObject, 2, ends);
    stick->SetName("BDAAA1");
    stick->Selected = 1;
    ReactionCommands commands = w.Commands();

    commands.Run(kAddHBr);

    const Molecule& m = w.bench().molecule(n);
    EXPECT_EQ(SlotNaming(m, "H1AAI").record, 0);
    EXPECT_EQ(SlotNaming(m, "X1AAJ--Br").record, 1);
    EXPECT_EQ(commands.PendingAddition(), kCleave);
    EXPECT_EQ(w.editCount, 1);
    // RefreshBondDirections ran over every molecule.
    EXPECT_TRUE(Near3(w.bench().record(other, 0).slots[1].direction,
                      UnitOrZero(w.bench().record(other, 0).slots[1].neighbourPosition -
                                 w.bench().record(other, 0).position)));
    EXPECT_EQ(w.calls, (std::vector<std::string>{"rebuild", "sync"}));
}

TEST(ReactionCommands, CommandsActOnSticksOfTheBallAndStickModelOnly)
{
    struct Case {
        int modelKind;
        bool reacts;
    };
    for (const Case& c : {Case{kBallAndStick, true}, Case{kSpaceFilling, false}, Case{kWireframe, false}}) {
        SCOPED_TRACE(c.modelKind);
        Window w;
        w.env.modelKind = c.modelKind;
        const int n = Ethane(w.bench());
        RebuildScene(w.env.Context());
        w.SelectBond("BDAAA1");
        ReactionCommands commands = w.Commands();

        commands.Run(kCleave);

        EXPECT_EQ(w.editCount, 1);
        EXPECT_EQ(w.SelectedObjects(), 0);
        const Molecule& m = w.bench().molecule(n);
        if (c.reacts) {
            EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 30.6f, kTol);
            EXPECT_TRUE(Consistent(m, n));
            EXPECT_TRUE(SlotsAgree(m));
            EXPECT_FALSE(w.env.Named("H1AAI").empty()); // the new hydrogens are drawn
        } else {
            // Only the scene was rebuilt (its marks are in the model): the
            // geometry and the names stay.
            EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 15.3f, kTol);
            EXPECT_EQ(SlotNaming(m, "H1AAI").record, -1);
            EXPECT_EQ(Str(m.records[0].slots[0].bondName), "BDAAA1");
        }
    }
}

TEST(ReactionCommands, ASecondCommandNeedsANewPick)
{
    Window w;
    const int n = Ethene(w.bench());
    RebuildScene(w.env.Context());
    ASSERT_GT(w.SelectBond("BDAAA1"), 0);
    ReactionCommands commands = w.Commands();

    commands.Run(kAddHH);
    const Molecule& m = w.bench().molecule(n);
    EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 15.5f, kTol);

    // The rebuild left nothing selected: the next command changes nothing.
    const auto afterFirst = std::make_unique<MoleculeTable>(w.table());
    commands.Run(kAddHH);
    EXPECT_TRUE(SameBytes(w.table(), *afterFirst));

    // "断裂" right after an addition cleaves: PendingAddition is back at rest.
    ASSERT_GT(w.SelectBond("BDAAA1"), 0);
    commands.Run(kCleave);
    EXPECT_NEAR(Dist(m.records[0].position, m.records[1].position), 31.0f, kTol);
    EXPECT_EQ(w.editCount, 3);
    EXPECT_TRUE(Consistent(m, n));
    EXPECT_TRUE(SlotsAgree(m));
}

} // namespace
} // namespace tesmora

namespace tesmora {
namespace {

using namespace reactkit;

TEST(ReactionBranchMoves, MoveBranchWithObjectsMovesTheFragmentAndItsObjectsOnce)
{
    Window w;
    const int n = Ethane(w.bench());
    RebuildScene(w.env.Context());
    w.SelectBond("BDAAA1");
    Molecule& m = w.bench().molecule(n);
    const Vec3 pa = m.records[0].position, pb = m.records[1].position;
    const Vec3 d = pa - pb;
    struct Before {
        Vec3 v0, v1;
        bool selected;
    };
    std::vector<Before> before;
    for (const auto& o : w.env.store.SceneObjects)
        before.push_back({scenekit::V0(*o), scenekit::V1(*o), o->Selected != 0});

    MoveBranchWithObjects(w.table(), n - 1, 0, 1, d, &w.env.store);

    const std::vector<std::string> fragment = {"C1AAA", "H1AAC", "H1AAD", "H1AAE", "BDAAB1", "BDAAC1", "BDAAD1"};
    int moved = 0;
    for (size_t i = 0; i < w.env.store.SceneObjects.size(); ++i) {
        const TOGLObject& o = *w.env.store.SceneObjects[i];
        const std::string name(o.NameView());
        SCOPED_TRACE(name);
        const bool inFragment = std::find(fragment.begin(), fragment.end(), name) != fragment.end();
        const Vec3 shift = inFragment ? d : Vec3{};
        EXPECT_TRUE(Near3(scenekit::V0(o), before[i].v0 + shift));
        if (o.Kind == kStickObject) {
            EXPECT_TRUE(Near3(scenekit::V1(o), before[i].v1 + shift));
        }
        // Moved objects end selected; the picked C-C stick stays selected
        // and in place, the other end's objects are not touched.
        EXPECT_EQ(o.Selected != 0, inFragment || before[i].selected);
        moved += inFragment ? 1 : 0;
    }
    EXPECT_GE(moved, 7);
    // The model moved with the objects, and the other end's slot follows.
    EXPECT_TRUE(Near3(m.records[0].position, pa + d));
    EXPECT_TRUE(Near3(m.records[1].position, pb));
    EXPECT_TRUE(Near3(m.records[1].slots[0].neighbourPosition, pa + d));
    EXPECT_TRUE(Near3(m.records[0].slots[0].neighbourPosition, pb));
}

} // namespace
} // namespace tesmora
