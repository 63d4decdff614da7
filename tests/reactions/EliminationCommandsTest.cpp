// The four elimination commands as the main window runs them: on the first
// selected bond stick of a scene built from the model, followed by the
// rebuild and the copy of the scene back into the model.
#include "EliminationTestKit.h"

#include "scene/BuildScene.h"
#include "scene/Scene.h"
#include "scene/SceneBuildKit.h"

#include <memory>

namespace tesmora {
namespace {

using namespace elimkit;

// A window's worth of state: the model, its scene in the ball-and-stick
// model (the one whose bonds are sticks a click can select), and the copy-back
// of sphere positions into the model that the window does after a reaction.
struct Desk {
    explicit Desk(int kind) : modelKind(kind) {}

    MoleculeWorkbench bench;
    SceneStore store;
    TSence scene{800, 600};
    DisplaySettings settings;
    int modelKind;
    int editCount = 0;
    int rebuilds = 0;
    int syncs = 0;

    SceneBuildContext Context()
    {
        static const auto kNoLibrary = std::make_unique<LibraryStore>();
        SceneBuildContext context{store, scene, bench.table(), *kNoLibrary, settings};
        context.modelKind = modelKind;
        return context;
    }

    void Rebuild()
    {
        ++rebuilds;
        RebuildScene(Context());
    }

    // Sphere centres into the records and slots of that name, then every
    // slot pointed at its neighbour, then the scene built again.
    void Sync()
    {
        ++syncs;
        MoleculeTable& t = bench.table();
        scenekit::CopySphereCentres(store, t);
        for (int m = 0; m < t.moleculeCount; ++m)
            for (int r = 0; r < t.molecules[m].recordCount; ++r) {
                AtomRecord& rec = t.molecules[m].records[r];
                for (NeighbourSlot& s : rec.slots) {
                    const Vec3 d = s.neighbourPosition - rec.position;
                    const float len = Length(d);
                    s.direction = len == 0 ? d : d * (1.0f / len);
                }
            }
        RebuildScene(Context());
    }

    EliminationCommands Commands()
    {
        return EliminationCommands(
            ReactionContext{bench.table(), store, editCount, [this] { Rebuild(); }, [this] { Sync(); }});
    }

    // Builds the scene and selects the first stick of that bond, as a click does.
    void Select(const std::string& bond)
    {
        RebuildScene(Context());
        for (const auto& o : store.SceneObjects)
            if (o->Kind == kStickObject && o->NameView() == bond) {
                o->Selected = 1;
                return;
            }
        ADD_FAILURE() << "no stick " << bond;
    }
};

// The order of the slot of the first record (in record order) that holds the bond.
int OrderOf(const Molecule& m, const std::string& bond)
{
    for (int r = 0; r < m.recordCount; ++r)
        for (const NeighbourSlot& s : m.records[r].slots)
            if (s.element != kEmpty && Str(s.bondName) == bond)
                return s.bondOrder;
    return 0;
}

struct CommandCase {
    const char* objectName;
    void (*make)(MoleculeWorkbench&);
    const char* from;
    const char* to;
    int orderAfter; // of the selected bond
};

void Bromoethane(MoleculeWorkbench& b) { Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupBr, "H1AAF"}}); }
void Trichloroethane(MoleculeWorkbench& b)
{
    Make(b, {{kGroupMethyl, "H1AAB"}, {kGroupCl, "H1AAC"}, {kGroupCl, "H1AAD"}, {kGroupCl, "H1AAE"}});
}

TEST(EliminationCommands, EachMenuItemRunsItsKindAndLeavesEverySlotPointingAtItsNeighbour)
{
    const CommandCase cases[] = {
        {"N67", Ethanol, "C1AAA", "O1AAC", kDouble},           // 羟基脱氢: acetaldehyde
        {"N67", Propan2ol, "C1AAA", "O1AAD", kDouble},         // 羟基脱氢: acetone
        {"N69", Bromoethane, "C1AAA", "C1AAB", kDouble},       // H-X
        {"N82", Ethanol, "C1AAA", "C1AAB", kDouble},           // H-OH
        {"HH3", Ethane, "C1AAA", "C1AAB", kDouble},            // H-H
        {"HH3", Ethylene, "C1AAA", "C1AAB", kTriple},          // H-H on C=C, turned
        {"N69", Trichloroethane, "C1AAA", "C1AAB", kDouble},   // H-X
        {"HH3", Trichloroethane, "C1AAA", "C1AAB", kSingle},   // refused
        {"N82", Ethane, "C1AAA", "C1AAB", kSingle},            // refused
    };
    for (const CommandCase& c : cases) {
        const EliminationMenuItem* item = nullptr;
        for (const EliminationMenuItem& i : kEliminationMenuItems)
            if (std::string(i.objectName) == c.objectName)
                item = &i;
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(std::string(item->caption) + " on " + c.from + "-" + c.to);
        Desk desk(kBallAndStick);
        c.make(desk.bench);
        const std::string bond = BondBetween(desk.bench.molecule(1), c.from, c.to);
        desk.Select(bond);
        EliminationCommands commands = desk.Commands();

        commands.Run(item->kind);

        EXPECT_EQ(desk.editCount, 1);
        EXPECT_EQ(commands.PendingElimination(), kEliminationNone);
        EXPECT_EQ(desk.rebuilds, 1);
        EXPECT_EQ(desk.syncs, 1);
        const Molecule& m = desk.bench.molecule(1);
        EXPECT_EQ(OrderOf(m, bond), c.orderAfter);
        EXPECT_TRUE(Consistent(m, 1));
        EXPECT_TRUE(SlotsPointAtNeighbours(desk.bench.table()));
        for (const auto& o : desk.store.SceneObjects)
            EXPECT_FALSE(o->Selected);
    }
}

TEST(EliminationCommands, WithoutASelectedStickOnlyCountsAndRebuilds)
{
    Desk desk(kBallAndStick);
    Ethane(desk.bench);
    desk.Select("BDAAA1");
    // A selected sphere is no stick.
    for (const auto& o : desk.store.SceneObjects)
        o->Selected = o->Kind == kSphereObject;
    EliminationCommands commands = desk.Commands();

    commands.Run(kEliminateHH);

    EXPECT_EQ(desk.editCount, 1);
    EXPECT_EQ(desk.rebuilds, 1);
    EXPECT_EQ(desk.syncs, 1);
    EXPECT_EQ(OrderOf(desk.bench.molecule(1), "BDAAA1"), kSingle);
    EXPECT_EQ(CountNeighbours(desk.bench.molecule(1).records[1], 'H'), 3);
    // An unknown kind is no command at all.
    commands.Run(EliminationKind(7));
    EXPECT_EQ(desk.editCount, 1);
}

TEST(EliminationCommands, StaleVisitedMarksAreClearedBeforeTheReaction)
{
    // Marks left by an earlier walk would keep B's side from turning and
    // moving; the command clears them first, in every molecule.
    Desk desk(kBallAndStick);
    Ethane(desk.bench);
    Molecule& m = desk.bench.molecule(1);
    for (int r = 0; r < m.recordCount; ++r)
        for (NeighbourSlot& s : m.records[r].slots)
            s.marks[0] = 1;
    desk.Select("BDAAA1");
    EliminationCommands commands = desk.Commands();

    commands.Run(kEliminateHH);

    EXPECT_NEAR(Length(m.records[1].position - m.records[0].position), 13.3f, 1e-4f);
    EXPECT_TRUE(SlotsPointAtNeighbours(desk.bench.table()));
    // The classes of the run stay for the next elimination to clear.
    EXPECT_EQ(commands.SlotInfo().classOf(EliminationSlotInfo::kEndA, 1), kClassBond);
    EXPECT_EQ(commands.SlotInfo().classOf(EliminationSlotInfo::kEndB, 2), kClassHydrogen);
}

} // namespace
} // namespace tesmora
