// The main window's behaviour without a window: placing, picking, the attach
// dispatcher, delete carbon, the special rotation, the molecule drag, New,
// closing and the idle-time control states.
#include "builder/MainWindowModel.h"

#include "modelfile/ModelFile.h"
#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "platform/Messages.h"
#include "support/OtherUser.h"
#include "support/InterruptedSave.h"
#include "support/TestFiles.h"
#include "scene/SceneModelSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace tesmora::builder {
namespace {

using platform::RecordingMessageSink;

// Drives the model as the window would, with its two questions to the outside replaced: pickAt
// selects by pickName, and askSave counts the prompt and returns answer. Both hooks read these
// fields when they are called, so a test sets them just before the step that needs them.
class BuilderWindowModel : public ::testing::Test {
protected:
    // The view is 800 by 600 pixels, so a press at (400, 300) is its centre and places a molecule
    // at the model's origin.
    BuilderWindowModel() : model(800, 600), scoped(sink)
    {
        // Picking by name stands in for GL selection: the first object of
        // that name is hit.
        model.pickAt = [this](int, int) {
            // Each object's Selected is assigned, matching or not, so a pick also clears the
            // previous selection. A name that no object has, such as "nothing", leaves nothing
            // selected, like a click on the background.
            bool hit = false;
            for (auto& o : model.store().SceneObjects) {
                o->Selected = !hit && o->NameView() == pickName;
                hit = hit || o->Selected;
            }
        };
        model.askSave = [this] {
            ++prompts;
            return answer;
        };
    }

    MoleculeTable& table() { return model.table(); }
    MolforgeState& st() { return model.state(); }

    // The tool only arms the mode; the press places the molecule. Once the table is full a call
    // adds nothing and the mode stays armed.
    void PlaceMethaneAtCentre()
    {
        model.MethaneTool();
        model.MouseDown(MouseButton::Left, 400, 300);
        model.MouseUp(MouseButton::Left);
    }

    // ToggleSelect flips the mode, so an unguarded second call would leave it. With the check this
    // can be called before any step that needs select mode.
    void EnterSelect()
    {
        if (!st().selectMode())
            model.ToggleSelect();
    }

    // A click in select mode on the object of that name.
    void Click(const std::string& name)
    {
        EnterSelect();
        pickName = name;
        // The replaced pickAt ignores the coordinates, so any point will do; pickName alone
        // decides what is hit. It stays set after the click and also serves later picks.
        model.MouseDown(MouseButton::Left, 1, 1);
        model.MouseUp(MouseButton::Left);
    }

    // Returns null when no object has the name. The pointer is borrowed from the store, so look
    // the object up again after a step that may rebuild the scene.
    const TOGLObject* Object(const std::string& name)
    {
        for (auto& o : model.store().SceneObjects)
            if (o->NameView() == name)
                return o.get();
        return nullptr;
    }

    // Gives the sphere centres, held in vertex 0, in store order. The rotation tests compare two
    // such lists index by index, so they also depend on that order staying the same across turns
    // and rebuilds.
    std::vector<Vec3> SpherePositions()
    {
        std::vector<Vec3> out;
        for (auto& o : model.store().SceneObjects)
            if (o->Kind == kSphereObject)
                out.push_back({o->Vertices[0].x, o->Vertices[0].y, o->Vertices[0].z});
        return out;
    }

    void ExpectUnitDirections()
    {
        for (int m = 0; m < table().moleculeCount; ++m)
            for (int r = 0; r < table().molecules[m].recordCount; ++r)
                for (const NeighbourSlot& s : table().molecules[m].records[r].slots) {
                    // Element 0 marks an empty slot, whose direction means nothing and need not
                    // have length 1.
                    if (s.element == 0)
                        continue;
                    const float len = Length(s.direction);
                    EXPECT_NEAR(len, 1.0f, 1e-5) << "molecule " << m << " record " << r;
                }
    }

    MainWindowModel model;
    RecordingMessageSink sink;
    platform::ScopedMessageSink scoped;
    std::string pickName;
    // By default a prompt is cancelled, which keeps the document. Tests that need NewDocument or
    // Close to go through on an edited model set NotSaved first.
    SaveChoice answer = SaveChoice::Cancelled;
    int prompts = 0;
};

TEST_F(BuilderWindowModel, CreationState)
{
    const DisplaySettings defaults;
    // 0.9 is the value at start-up only: NewDocument sets the diffuse light to 1.0, as the test of
    // New checks. The caption differs in the same way, with one hyphen here and two after New.
    EXPECT_FLOAT_EQ(st().display.diffuse[0], 0.9f);
    EXPECT_FLOAT_EQ(st().display.specular[3], 1.0f);
    EXPECT_FLOAT_EQ(st().display.precision, defaults.precision);
    EXPECT_FLOAT_EQ(model.light().Diffuse[1], 0.9f);
    EXPECT_EQ(st().editCount, 0);
    EXPECT_EQ(st().mode, MouseMode::None);
    EXPECT_EQ(st().pickedAtom, -1);
    EXPECT_EQ(st().ballStickType, 1);
    EXPECT_EQ(model.DisplayModelItem(), 0);
    EXPECT_EQ(model.caption(), "Tesmora-Quintar");
    EXPECT_TRUE(st().currentFileName.empty());
    EXPECT_FALSE(st().programDir.empty());
    // Other paths are made by appending to programDir, so it must end with the separator.
    EXPECT_EQ(st().programDir.back(), '/');
    EXPECT_EQ(model.scene().LightList.size(), 1u);
}

TEST_F(BuilderWindowModel, EachWindowKeepsItsOwnState)
{
    // The second model exists before the first is changed, so any state the two shared would show
    // up in it below.
    MainWindowModel second(640, 480);
    PlaceMethaneAtCentre();
    Click("H1AAB");
    EXPECT_EQ(second.table().moleculeCount, 0);
    EXPECT_EQ(second.store().ObjectCount(), 0);
    EXPECT_EQ(second.state().editCount, 0);
    EXPECT_EQ(second.state().pickedAtom, -1);
    EXPECT_FALSE(second.state().selectMode());
}

TEST_F(BuilderWindowModel, EveryDisplayModelRebuildsTheScene)
{
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupHydroxyl);
    // The model starts at item 0, so beginning with 5 and ending with 0 makes each step a real
    // change. The three counts are added because a display model may consist of labels as well as
    // objects.
    for (int item : {5, 3, 4, 2, 1, 0}) {
        model.SetDisplayModel(item);
        EXPECT_EQ(model.DisplayModelItem(), item);
        EXPECT_GT(model.store().ObjectCount() + model.store().SolidTextCount() + model.store().FlatTextCount(), 0)
            << item;
    }
    // Placing a methane in the symbol model appends its labels.
    model.SetDisplayModel(4);
    // Only the growth is checked, because the molecule already in the scene has labels of its own
    // in the symbol model.
    const int labels = model.store().FlatTextCount();
    PlaceMethaneAtCentre();
    EXPECT_GT(model.store().FlatTextCount(), labels);
}

TEST_F(BuilderWindowModel, PlacingMethaneAndBenzeneAtTheClickedPoint)
{
    PlaceMethaneAtCentre();
    ASSERT_EQ(table().moleculeCount, 1);
    EXPECT_EQ(table().molecules[0].recordCount, 1);
    EXPECT_NEAR(table().molecules[0].records[0].position.x, 0, 1e-4);
    EXPECT_NEAR(table().molecules[0].records[0].position.y, 0, 1e-4);
    EXPECT_NE(Object("C1AAA"), nullptr);
    EXPECT_NE(Object("H1AAB"), nullptr);
    EXPECT_EQ(st().editCount, 1);
    EXPECT_EQ(st().mode, MouseMode::None);
    EXPECT_EQ(st().controls.toolDown, TemplateTool::None);
    const int objects = model.store().ObjectCount();

    // A benzene 100 pixels to the right: 10 model units; its objects are
    // appended after the methane's.
    model.controls().toolDown = TemplateTool::Benzene; // the button is pressed
    // No real button is behind the model, so the test sets toolDown itself, as a press would. The
    // tool then arms the mode, the mouse press places the ring, and the button is expected up
    // after the release.
    model.BenzeneTool();
    EXPECT_EQ(st().mode, MouseMode::PlaceBenzene);
    EXPECT_EQ(st().controls.toolDown, TemplateTool::Benzene); // stays down until the release
    model.MouseDown(MouseButton::Left, 500, 300);
    model.MouseUp(MouseButton::Left);
    EXPECT_EQ(st().controls.toolDown, TemplateTool::None);
    ASSERT_EQ(table().moleculeCount, 2);
    EXPECT_EQ(table().molecules[1].recordCount, 6);
    EXPECT_GT(model.store().ObjectCount(), objects);
    // The methane's carbon is still the first object, which shows that the ring was appended and
    // the list was not put in another order.
    EXPECT_EQ(model.store().SceneObjects[0]->NameView(), "C1AAA");
    EXPECT_EQ(st().mode, MouseMode::None);
}

TEST_F(BuilderWindowModel, PlacingWithTenMoleculesDoesNothing)
{
    // Placing does not look for free room: all ten methanes go to the same point, and only the
    // number of molecules sets the limit.
    for (int i = 0; i < kMaxMolecules; ++i)
        PlaceMethaneAtCentre();
    ASSERT_EQ(table().moleculeCount, 10);
    const int objects = model.store().ObjectCount();
    const int edits = st().editCount;
    for (bool benzene : {false, true}) {
        if (benzene)
            model.BenzeneTool();
        else
            model.MethaneTool();
        // Remembers the mode each tool armed, since the two tools arm different ones and the
        // refused press must leave it alone.
        const MouseMode armed = st().mode;
        model.MouseDown(MouseButton::Left, 100, 100);
        EXPECT_EQ(table().moleculeCount, 10);
        EXPECT_EQ(model.store().ObjectCount(), objects);
        EXPECT_EQ(st().editCount, edits);
        EXPECT_EQ(st().mode, armed); // the mode stays armed
        model.MouseUp(MouseButton::Left);
    }
}

TEST_F(BuilderWindowModel, PickMapsSceneObjectsToTheModelByName)
{
    PlaceMethaneAtCentre();
    model.AttachTool(kGroupHydroxyl); // arms nothing without a pick
    Click("H1AAC");
    // The picked hydrogen gives way to the oxygen, which becomes record 1. H1AAB keeps slot 0 of
    // the carbon, so the bond name read from that slot below still leads to a hydrogen.
    model.AttachTool(kGroupHydroxyl);
    ASSERT_EQ(table().molecules[0].recordCount, 2);
    std::string oxygen(NameView(table().molecules[0].records[1].name));
    ASSERT_EQ(oxygen[0], 'O');
    std::string bond(NameView(table().molecules[0].records[0].slots[0].bondName));

    // atom is the index of the record that owns the picked thing, or -1 for no pick. A carbon sets
    // the record flag and a hydrogen the slot flag; a bond gives its owner's index with neither
    // flag.
    struct Case {
        std::string name;
        int atom;
        bool record, slot;
    } cases[] = {
        {"C1AAA", 0, true, false},
        {"H1AAB", 0, false, true},
        {bond, 0, false, false},
        {oxygen, -1, false, false}, // oxygen, nitrogen and sulfur are not pickable
        {"nothing", -1, false, false},
    };
    for (const Case& c : cases) {
        Click(c.name);
        EXPECT_EQ(st().pickedAtom, c.atom) << c.name;
        EXPECT_EQ(st().recordPicked, c.record) << c.name;
        EXPECT_EQ(st().slotPicked, c.slot) << c.name;
        // The molecule index is checked only after a hit; after a miss the tests rely on
        // pickedAtom being -1 alone.
        if (c.atom >= 0) {
            EXPECT_EQ(st().pickedMolecule, 0);
        }
    }
}

TEST_F(BuilderWindowModel, AttachMethylToAPickedHydrogen)
{
    PlaceMethaneAtCentre();
    Click("H1AAB");
    ASSERT_TRUE(st().slotPicked);
    // The target mark of the picked slot is set by the pick that follows the release.
    EXPECT_EQ(table().molecules[0].records[0].slots[0].marks[0], 1);
    // Read after the click, so the one edit counted below belongs to the attach alone.
    const int edits = st().editCount;
    model.AttachTool(kGroupMethyl);
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(table().molecules[0].recordCount, 2);
    EXPECT_EQ(table().molecules[0].records[1].name[0], 'C');
    EXPECT_EQ(st().editCount, edits + 1);
    EXPECT_EQ(st().pickedAtom, -1);
    EXPECT_EQ(st().pendingGroup, kGroupMethyl);
    EXPECT_EQ(st().controls.toolDown, TemplateTool::None);
    for (int r = 0; r < 2; ++r)
        for (const NeighbourSlot& s : table().molecules[0].records[r].slots)
            EXPECT_EQ(s.marks[0], 0); // target marks cleared
    for (auto& o : model.store().SceneObjects)
        EXPECT_EQ(o->Selected, 0);
    // Ethane: 2 carbons + 6 hydrogens as spheres, re-centred around the origin.
    int spheres = 0;
    // A methane draws five spheres. The picked hydrogen gives way to a methyl with four, so 5 - 1
    // + 4 = 8 must remain.
    for (auto& o : model.store().SceneObjects)
        spheres += o->Kind == kSphereObject;
    EXPECT_EQ(spheres, 8);
}

TEST_F(BuilderWindowModel, AttachResultsPerGroupAndPick)
{
    // Counts start from the methane's single record. Hydroxyl adds 1, benzene 6 and sulfo 2,
    // giving 2, 7 and 3. A halogen only takes over the hydrogen's slot, so the count stays 1.
    struct Case {
        const char* pick;
        GroupKind group;
        int records;    // record count afterwards
        bool refused;   // "这是一个无效的连接"
    } cases[] = {
        {"H1AAB", kGroupHydroxyl, 2, false},
        {"H1AAB", kGroupBenzene, 7, false},
        {"H1AAB", kGroupSulfo, 3, false},
        {"H1AAB", kGroupCl, 1, false},
        {"H1AAB", kGroupI, 1, false},
        {"C1AAA", kGroupMethyl, 1, false}, // a carbon pick attaches nothing and says nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.group)));
        answer = SaveChoice::NotSaved;
        // Each case starts from an empty document. The edits of the case before would bring up the
        // save prompt, and with the default answer the old molecule would stay, hence NotSaved
        // above.
        ASSERT_TRUE(model.NewDocument());
        sink.clear();
        PlaceMethaneAtCentre();
        Click(c.pick);
        const int edits = st().editCount;
        // Halogens go through a tool of their own. The range test works only while the halogens
        // stand together in GroupKind, from kGroupF to kGroupI.
        if (c.group >= kGroupF && c.group <= kGroupI)
            model.AttachHalogenTool(c.group);
        else
            model.AttachTool(c.group);
        EXPECT_EQ(table().molecules[0].recordCount, c.records);
        EXPECT_EQ(!sink.entries.empty(), c.refused);
        // The edit is counted even for the carbon pick, which attaches nothing.
        EXPECT_EQ(st().editCount, edits + 1);
    }
}

TEST_F(BuilderWindowModel, AttachThatWouldNotFitIsRefusedBeforeTheEngine)
{
    PlaceMethaneAtCentre();
    // The reference stays good across the NewDocument calls below: the table is emptied in place,
    // and the next methane placed takes entry 0 again.
    Molecule& mol = table().molecules[0];
    struct Case {
        int count;
        GroupKind group;
        bool refused;
    } cases[] = {
        {95, kGroupBenzene, true}, // needs 6: 95 + 6 > 100
        {100, kGroupMethyl, true},
        {99, kGroupSulfo, true},
        {99, kGroupHydroxyl, false},
        {100, kGroupCl, false}, // a halogen adds no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(int(c.group)));
        // Only the count is raised; record 0 is still the methane, so H1AAB can still be picked.
        // Sulfo needs 2 records, so 99 + 2 passes 100 and is refused, while hydroxyl needs 1 and
        // just fits.
        mol.recordCount = c.count;
        Click("H1AAB");
        ASSERT_TRUE(st().slotPicked);
        // Records from the count on belong to no one: nothing may touch them.
        std::vector<AtomRecord> before(mol.records + std::min(c.count, kMaxRecords), mol.records + kMaxRecords);
        sink.clear();
        if (c.group == kGroupCl)
            model.AttachHalogenTool(c.group);
        else
            model.AttachTool(c.group);
        EXPECT_EQ(!sink.entries.empty(), c.refused);
        if (c.refused) {
            ASSERT_EQ(sink.entries.size(), 1u);
            EXPECT_EQ(sink.entries[0].text, "这是一个无效的连接");
            EXPECT_EQ(mol.recordCount, c.count);
            // The copy holds the 5 records behind the count at 95 and 1 at 99. At 100 it is empty,
            // and there is nothing to compare.
            if (!before.empty()) {
                EXPECT_EQ(std::memcmp(before.data(), mol.records + c.count, before.size() * sizeof(AtomRecord)), 0);
            }
        }
        // Back to a lone methane for the next case.
        answer = SaveChoice::NotSaved;
        model.NewDocument();
        PlaceMethaneAtCentre();
    }
}

TEST_F(BuilderWindowModel, VinylOnAPickedHalogenIsRefusedFirst)
{
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachHalogenTool(kGroupBr);
    std::string halogen(NameView(table().molecules[0].records[0].slots[0].neighbourName));
    ASSERT_EQ(halogen[0], 'X');
    Click(halogen);
    // A halogen has no record of its own but sits in a slot of its carbon, so picking it sets the
    // slot flag just as a hydrogen does.
    EXPECT_TRUE(st().slotPicked);
    sink.clear();
    model.controls().toolDown = TemplateTool::Vinyl;
    // The refusal comes before the group is stored, so pendingGroup still names the bromine
    // attached earlier. The tool button must come up all the same.
    model.AttachTool(kGroupVinyl);
    ASSERT_EQ(sink.texts(), std::vector<std::string>{"这是一个无效的连接"});
    EXPECT_EQ(st().pendingGroup, kGroupBr); // unchanged
    EXPECT_EQ(st().controls.toolDown, TemplateTool::None);
    EXPECT_EQ(table().molecules[0].recordCount, 1);
}

TEST_F(BuilderWindowModel, DeleteCarbon)
{
    PlaceMethaneAtCentre();
    // A hydrogen cannot be deleted, and the scene stays as it is.
    Click("H1AAC");
    const int objects = model.store().ObjectCount();
    // The address is kept as well as the count: a scene rebuilt from the same model would have the
    // same number of objects but most likely not the same first object.
    const TOGLObject* first = model.store().SceneObjects[0].get();
    sink.clear();
    model.DeleteCarbonTool();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"不能删除该原子"});
    EXPECT_EQ(model.store().ObjectCount(), objects);
    EXPECT_EQ(model.store().SceneObjects[0].get(), first);

    // The carbon can: the molecule keeps its record, marked deleted.
    Click("C1AAA");
    ASSERT_TRUE(st().recordPicked);
    sink.clear();
    model.DeleteCarbonTool();
    EXPECT_TRUE(sink.entries.empty());
    // Deleting marks the record with index -1 and leaves it in the array, so the other records
    // would keep their places. Code that runs up to recordCount must expect such records.
    EXPECT_EQ(table().molecules[0].records[0].index, -1);
    EXPECT_EQ(table().molecules[0].recordCount, 1);
    EXPECT_EQ(st().pickedAtom, -1);
    EXPECT_EQ(model.store().ObjectCount(), 0);

    // Without select mode the tool only counts the edit.
    model.ToggleSelect();
    // The pick is forced back in, so that only the missing select mode can keep the tool from
    // deleting.
    st().recordPicked = true;
    const int edits = st().editCount;
    model.DeleteCarbonTool();
    EXPECT_EQ(st().editCount, edits + 1);
}

// Records how many objects the view holds whenever a message is shown.
class ViewAtMessage : public RecordingMessageSink {
public:
    explicit ViewAtMessage(TSence& scene) : scene_(scene) {}
    void ShowInfo(const std::string& text, const std::string& caption) override
    {
        // The view is counted while the message is being shown. A scene that was emptied first and
        // refilled afterwards would look right in a check made only before and after the call.
        shown.push_back(int(scene_.ObjectList.size()));
        RecordingMessageSink::ShowInfo(text, caption);
    }
    std::vector<int> shown;

private:
    TSence& scene_;
};

TEST_F(BuilderWindowModel, RefusedDeleteLeavesTheViewAsItWas)
{
    model.BenzeneTool();
    model.MouseDown(MouseButton::Left, 400, 300);
    model.MouseUp(MouseButton::Left);
    Click(std::string(NameView(table().molecules[0].records[0].name))); // a ring carbon: refused
    ASSERT_TRUE(st().recordPicked);
    // A copy of the pointers, so the comparison at the end asks for the very same objects in the
    // same order, not just for equal ones.
    const std::vector<TOGLObject*> before = model.scene().ObjectList;
    ViewAtMessage seen(model.scene());
    // Takes over from the fixture's sink until the end of the test. It is declared after seen, to
    // which it refers, so it is gone before seen is.
    platform::ScopedMessageSink scope(seen);
    model.DeleteCarbonTool();
    EXPECT_EQ(seen.texts(), std::vector<std::string>{"不能删除该原子"});
    EXPECT_EQ(seen.shown, std::vector<int>{int(before.size())}) << "the view went blank under the message";
    EXPECT_EQ(model.scene().ObjectList, before);
    EXPECT_NE(table().molecules[0].records[0].index, -1);
}

TEST_F(BuilderWindowModel, SpecialRotationThereAndBackRestoresTheModel)
{
    // Methanol, turned about its C-O bond.
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupHydroxyl);
    const Molecule& mol = table().molecules[0];
    ASSERT_EQ(mol.recordCount, 2);
    // Despite its name this holds the slot of the C-O bond, the one whose neighbour is the oxygen.
    int ccSlot = -1;
    for (int k = 0; k < 4; ++k)
        if (mol.records[0].slots[k].element == kOxygen)
            ccSlot = k;
    ASSERT_GE(ccSlot, 0);
    const std::string bond(NameView(mol.records[0].slots[ccSlot].bondName));
    // A full copy, needed because mol refers to the live table, which is written again when the
    // rotation mode is left.
    const MoleculeTable before = table();
    const std::vector<Vec3> spheresBefore = SpherePositions();

    EnterSelect();
    // The button's state has to be set before TurnClicked, which reads it to tell entering the
    // mode from leaving it; further down the same call with false leaves it.
    model.controls().turnDown = true;
    model.TurnClicked();
    Click(bond);
    ASSERT_TRUE(model.AxisSet());
    EXPECT_TRUE(st().controls.scrollVisible);
    EXPECT_TRUE(st().controls.scrollEnabled);

    model.ScrollChanged(90);
    EXPECT_EQ(st().controls.angleLabel, "90.0°");
    EXPECT_TRUE(st().controls.angleLabelVisible);
    const std::vector<Vec3> turned = SpherePositions();
    int moved = 0;
    // Half a unit tells a real move from rounding. Of the six spheres the carbon and oxygen lie on
    // the axis, and the hydroxyl's hydrogen is on the side that stays.
    for (size_t i = 0; i < turned.size(); ++i)
        moved += Length(turned[i] - spheresBefore[i]) > 0.5f;
    // The side of the record met first (the carbon) turns: its three
    // hydrogens move, the carbon lies on the axis.
    EXPECT_EQ(moved, 3);
    // The idle call keeps the axis and the bar.
    model.Idle();
    EXPECT_TRUE(model.AxisSet());
    EXPECT_EQ(st().controls.scrollPosition, 90);

    // The bar gives an absolute angle, not a step, so 0 must bring back the starting positions
    // whatever was set before.
    model.ScrollChanged(0);
    const std::vector<Vec3> back = SpherePositions();
    ASSERT_EQ(back.size(), spheresBefore.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_LT(Length(back[i] - spheresBefore[i]), 1e-3f) << i;

    // The bar is a dial: its ends are the same angle, and the thumb moves to
    // the other end so that turning can go on.
    model.ScrollChanged(359);
    // Arriving at 360 puts the thumb at 0; coming down from 10 to 0 puts it at 360. Both ends
    // stand for the same angle, so the spheres must be back at their start.
    model.ScrollChanged(360);
    EXPECT_EQ(st().controls.scrollPosition, 0);
    model.ScrollChanged(10);
    model.ScrollChanged(0);
    EXPECT_EQ(st().controls.scrollPosition, 360);
    EXPECT_EQ(st().controls.angleLabel, "0.0°");
    const std::vector<Vec3> round = SpherePositions();
    for (size_t i = 0; i < round.size(); ++i)
        EXPECT_LT(Length(round[i] - spheresBefore[i]), 1e-3f) << i;

    // Leaving the mode writes the scene back into the model: unchanged.
    model.controls().turnDown = false;
    model.TurnClicked();
    EXPECT_FALSE(model.AxisSet());
    EXPECT_FALSE(st().controls.scrollVisible);
    for (int r = 0; r < mol.recordCount; ++r) {
        // Compares the live model with the copy. The bar stood at an end, so nothing may have
        // moved beyond the rounding that turning there and back leaves in floats.
        EXPECT_LT(Length(mol.records[r].position - before.molecules[0].records[r].position), 1e-3f);
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(Length(mol.records[r].slots[k].neighbourPosition -
                             before.molecules[0].records[r].slots[k].neighbourPosition),
                      1e-3f);
    }
    ExpectUnitDirections();
}

// A rebuild in the middle of a special rotation (the window resized, another
// display model) keeps the side turning and at the bar's angle.
TEST_F(BuilderWindowModel, ARebuildKeepsTheTurningSideAtTheBarsAngle)
{
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupHydroxyl);
    const Molecule& mol = table().molecules[0];
    std::string bond;
    for (const NeighbourSlot& s : mol.records[0].slots)
        if (s.element == kOxygen)
            bond = NameView(s.bondName);
    const std::vector<Vec3> start = SpherePositions();
    EnterSelect();
    // TurnClicked is not called here: the pressed state of the button is enough for the pick of
    // the bond to set an axis.
    model.controls().turnDown = true;
    Click(bond);
    ASSERT_TRUE(model.AxisSet());
    model.ScrollChanged(90);
    const std::vector<Vec3> turned = SpherePositions();
    // An ASSERT inside the lambda ends only the lambda, not the test, so what names the stage in
    // each message to tell the failures apart.
    auto expectAt = [&](const std::vector<Vec3>& want, const char* what) {
        const std::vector<Vec3> now = SpherePositions();
        ASSERT_EQ(now.size(), want.size()) << what;
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_LT(Length(now[i] - want[i]), 1e-3f) << what << ", sphere " << i;
    };

    model.RebuildScene();
    expectAt(turned, "after the rebuild");
    int marked = 0;
    // The turning side has to be marked again after a rebuild; without marks the next scroll would
    // find nothing to turn.
    for (const auto& o : model.store().SceneObjects)
        marked += o->RotatingSide;
    EXPECT_GT(marked, 0);
    // The positions are compared only after the return to item 0, because another display model
    // need not draw the same spheres.
    model.SetDisplayModel(1);
    model.SetDisplayModel(0);
    expectAt(turned, "after two display models");
    // Shows that a rebuild keeps the angle apart from the unturned positions. Had the positions at
    // 90° become the new zero, the side would not return to its start here.
    model.ScrollChanged(0);
    expectAt(start, "turned back");

    // Leaving keeps the angle the bar shows, rebuilds or not.
    model.ScrollChanged(90);
    model.RebuildScene();
    model.controls().turnDown = false;
    // Leaving through the turn button keeps the 90° in the model, while leaving select mode drops
    // the turn, as LeavingSelectModeTurnsTheSideBack checks.
    model.TurnClicked();
    EXPECT_FALSE(model.AxisSet());
    expectAt(turned, "after leaving");
    for (const auto& o : model.store().SceneObjects)
        EXPECT_EQ(o->RotatingSide, 0);
}

TEST_F(BuilderWindowModel, RotationAxisOnlyForSingleNonRingBonds)
{
    // Phenol: ring bonds of both orders and the single C-O bond; a second
    // copy of the C-O bond made double stands for a non-ring double bond.
    model.BenzeneTool();
    model.MouseDown(MouseButton::Left, 400, 300);
    model.MouseUp(MouseButton::Left);
    Click("H1AAG");
    model.AttachTool(kGroupHydroxyl);
    Molecule& mol = table().molecules[0];
    // The ring gives six records and the hydroxyl's oxygen the seventh.
    ASSERT_EQ(mol.recordCount, 7);
    std::string ringSingle, ringDouble, single;
    for (int r = 0; r < mol.recordCount; ++r)
        for (const NeighbourSlot& s : mol.records[r].slots) {
            // An asterisk at position 6 of a bond's name marks a ring bond. The conditional then
            // chooses which string is assigned, by bond order; later bonds overwrite earlier ones,
            // as one example of each kind is enough.
            if (s.bondName[6] == '*')
                (s.bondOrder == kSingle ? ringSingle : ringDouble) = NameView(s.bondName);
            else if (s.element == kOxygen)
                single = NameView(s.bondName);
        }
    ASSERT_FALSE(ringSingle.empty());
    ASSERT_FALSE(ringDouble.empty());
    ASSERT_FALSE(single.empty());
    // The double-bond case has to come last: it changes the C-O bond in the model for good, and
    // the case before needs that bond single.
    struct Case {
        std::string bond;
        int order; // given to the C-O bond first (0: leave it)
        bool axis;
    } cases[] = {{ringSingle, 0, false}, {ringDouble, 0, false}, {single, 0, true}, {single, kDouble, false}};
    for (const Case& c : cases) {
        if (c.order != 0) {
            // The search does not stop at the first match, so when both end records list the bond,
            // their orders still agree.
            for (int r = 0; r < mol.recordCount; ++r)
                for (NeighbourSlot& s : mol.records[r].slots)
                    if (NameView(s.bondName) == c.bond)
                        s.bondOrder = c.order;
            model.RebuildScene();
        }
        EnterSelect();
        model.controls().turnDown = true;
        // Presses without Click, so that the axis and the flags are checked before the release.
        pickName = c.bond;
        model.MouseDown(MouseButton::Left, 1, 1);
        EXPECT_EQ(model.AxisSet(), c.axis) << c.bond;
        EXPECT_EQ(st().controls.scrollVisible, c.axis) << c.bond;
        EXPECT_FALSE(st().recordPicked);
        EXPECT_FALSE(st().slotPicked);
        model.MouseUp(MouseButton::Left);
        // Ends the rotation mode, so an axis set by this case cannot pass for a result of the
        // next.
        model.controls().turnDown = false;
        model.TurnClicked();
    }
}

TEST_F(BuilderWindowModel, LeavingSelectModeTurnsTheSideBack)
{
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupHydroxyl);
    const std::string bond(NameView(table().molecules[0].records[0].slots[0].bondName));
    // The hydroxyl took the slot of H1AAB, the first one. The bond name read above is the C-O bond
    // only if that holds.
    ASSERT_EQ(table().molecules[0].records[0].slots[0].element, kOxygen);
    const MoleculeTable before = table();
    EnterSelect();
    model.controls().turnDown = true;
    model.TurnClicked();
    Click(bond);
    ASSERT_TRUE(model.AxisSet());
    model.ScrollChanged(120);
    // Leaving this way must undo the 120° turn, so the neighbour positions are compared with the
    // copy made before the mode was entered.
    model.ToggleSelect(); // leave select mode
    EXPECT_FALSE(st().selectMode());
    EXPECT_FALSE(st().controls.scrollVisible);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_LT(Length(table().molecules[0].records[r].slots[k].neighbourPosition -
                             before.molecules[0].records[r].slots[k].neighbourPosition),
                      1e-3f);
}

TEST_F(BuilderWindowModel, SpecialRotationBesideAPhenylRingTurnsOnlyThatSide)
{
    // Ethylbenzene from the tools: a methyl and a phenyl on one methane. The
    // carbon bearing the ring is met first, so its side turns about the C-C
    // bond; the walk round the ring comes back to that carbon and must not
    // go on across the picked bond to the methyl, whether or not the pick
    // left a mark on the turning bond's slot.
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupMethyl);
    const Molecule& mol = table().molecules[0];
    ASSERT_EQ(mol.recordCount, 2);
    // Any hydrogen left on the first carbon will do. The loop keeps the last one it finds, and the
    // ring takes its place.
    std::string hydrogen;
    for (const NeighbourSlot& s : mol.records[0].slots)
        if (s.neighbourName[0] == 'H')
            hydrogen = NameView(s.neighbourName);
    ASSERT_FALSE(hydrogen.empty());
    Click(hydrogen);
    // With a hydrogen picked the benzene tool attaches a ring at once, where without a pick it
    // arms placing. The six ring carbons bring the count from 2 to 8.
    model.BenzeneTool();
    ASSERT_EQ(mol.recordCount, 8);

    std::string bond, methylHydrogen, ringHydrogen;
    int bondSlot = -1;
    // Finds the slot of the first carbon whose neighbour is the methyl carbon, record 1. The slot
    // number is kept because MarkRotatingSide takes it below.
    for (int k = 0; k < kSlotsPerRecord; ++k)
        if (NameView(mol.records[0].slots[k].neighbourName) == NameView(mol.records[1].name)) {
            bond = NameView(mol.records[0].slots[k].bondName);
            bondSlot = k;
        }
    for (const NeighbourSlot& s : mol.records[1].slots)
        if (s.neighbourName[0] == 'H')
            methylHydrogen = NameView(s.neighbourName);
    // Records 2 to 7 are the ring, since it was attached last. Record 5 is one of them that
    // carries a hydrogen, which the assertion below makes sure of.
    for (const NeighbourSlot& s : mol.records[5].slots)
        if (s.neighbourName[0] == 'H')
            ringHydrogen = NameView(s.neighbourName);
    ASSERT_FALSE(bond.empty() || methylHydrogen.empty() || ringHydrogen.empty());

    EnterSelect();
    model.controls().turnDown = true;
    model.TurnClicked();
    Click(bond);
    ASSERT_TRUE(model.AxisSet());
    EXPECT_TRUE(Object(ringHydrogen)->RotatingSide);
    EXPECT_FALSE(Object(methylHydrogen)->RotatingSide);
    EXPECT_FALSE(Object(std::string(NameView(mol.records[1].name)))->RotatingSide);
    // Collects names in a set, so two markings can be compared whatever the order of the objects.
    auto turning = [this] {
        std::set<std::string> names;
        for (const auto& o : model.store().SceneObjects)
            if (o->RotatingSide)
                names.emplace(o->NameView());
        return names;
    };
    const std::set<std::string> picked = turning();
    // Wipes the marks on objects and slots, then marks again by a direct call. The result must
    // equal that of the pick, so the walk cannot depend on a mark the pick left behind.
    for (const auto& o : model.store().SceneObjects)
        o->RotatingSide = o->Selected = 0;
    for (int r = 0; r < mol.recordCount; ++r)
        for (NeighbourSlot& s : table().molecules[0].records[r].slots)
            s.marks[0] = 0;
    MarkRotatingSide(table(), model.store(), 0, 0, bondSlot);
    EXPECT_EQ(turning(), picked);
    // These are copies: references would follow the objects, and the comparison after the turn
    // would prove nothing.
    const SceneVertex still = Object(methylHydrogen)->Vertices[0];
    const SceneVertex ring = Object(ringHydrogen)->Vertices[0];
    model.ScrollChanged(90);
    const SceneVertex after = Object(methylHydrogen)->Vertices[0];
    // Exact equality is meant: the methyl's vertex must not be touched at all, not even turned by
    // an amount lost in rounding.
    EXPECT_EQ(after.x, still.x);
    EXPECT_EQ(after.y, still.y);
    EXPECT_EQ(after.z, still.z);
    const SceneVertex turned = Object(ringHydrogen)->Vertices[0];
    EXPECT_GT(std::hypot(turned.x - ring.x, turned.y - ring.y, turned.z - ring.z), 1.0f);
}

TEST_F(BuilderWindowModel, MoleculeDragMovesTheMoleculeAndWritesItBack)
{
    PlaceMethaneAtCentre();
    // Both molecules lie at the same point, so only the picked name decides which one is dragged.
    PlaceMethaneAtCentre(); // a second molecule that must stay
    EnterSelect();
    model.Idle();
    EXPECT_TRUE(st().controls.dragEnabled);
    model.controls().dragDown = true;
    // Control states such as deleteEnabled are worked out in Idle, so each change of a button is
    // followed by a call before they are checked.
    model.Idle();
    EXPECT_FALSE(st().controls.deleteEnabled); // disabled while the drag button is down

    const Vec3 c1 = table().molecules[0].records[0].position;
    const Vec3 c2 = table().molecules[1].records[0].position;
    pickName = "C1AAA";
    model.MouseDown(MouseButton::Left, 100, 100);
    ASSERT_TRUE(st().moleculeDragging);
    EXPECT_FALSE(st().rotateDragActive);
    const Float3 rotation = model.scene().Rotation;
    // Ten pixels make one model unit: 150 - 100 gives +5 in x. Screen y grows downward, so going
    // from 100 to 80 gives +2.
    model.MouseMove(150, 80); // +5 in x, +2 in y
    EXPECT_FLOAT_EQ(model.scene().Rotation.y, rotation.y); // no view rotation
    // The release ends the drag and drops the pick; the model's positions are checked only after
    // it.
    model.MouseUp(MouseButton::Left);
    EXPECT_FALSE(st().moleculeDragging);
    EXPECT_EQ(st().pickedAtom, -1);
    EXPECT_NEAR(table().molecules[0].records[0].position.x, c1.x + 5, 1e-4);
    EXPECT_NEAR(table().molecules[0].records[0].position.y, c1.y + 2, 1e-4);
    // The hydrogens must move with their carbon: the expected place is the shifted carbon plus the
    // unit direction times 10.7, the length of this bond.
    EXPECT_NEAR(table().molecules[0].records[0].slots[0].neighbourPosition.x,
                c1.x + 5 + table().molecules[0].records[0].slots[0].direction.x * 10.7f, 1e-3);
    EXPECT_EQ(table().molecules[1].records[0].position, c2);
    ExpectUnitDirections();

    // Leaving select mode releases and disables the drag button.
    model.ToggleSelect();
    model.Idle();
    EXPECT_FALSE(st().controls.dragDown);
    EXPECT_FALSE(st().controls.dragEnabled);
    EXPECT_TRUE(st().controls.deleteEnabled);
}

TEST_F(BuilderWindowModel, SyncSceneToModelLeavesUnitDirections)
{
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupHydroxyl);
    // Move some spheres by hand, as a reaction does, then write back.
    for (auto& o : model.store().SceneObjects)
        if (o->Kind == kSphereObject && o->Name[0] == 'H')
            o->Vertices[0].x += 3;
    // The hydrogens moved but their carbon and oxygen did not, so the directions have to be worked
    // out afresh. A plain difference of positions stored without scaling would fail the length
    // check.
    model.SyncSceneToModel();
    ExpectUnitDirections();
    EXPECT_GT(model.store().ObjectCount(), 0);
}

TEST_F(BuilderWindowModel, KeysAndRotateDrag)
{
    PlaceMethaneAtCentre();
    const int edits = st().editCount;
    model.KeyDown(ViewKey::Up);
    // One step up takes 2 degrees from 0, and the angle wraps to 358 so that it does not go
    // negative.
    EXPECT_FLOAT_EQ(model.scene().Rotation.x, 358);
    EXPECT_TRUE(st().redrawPending);
    model.KeyDown(ViewKey::Other);
    EXPECT_EQ(st().editCount, edits + 1); // only the arrow counts
    model.KeyDown(ViewKey::A);
    EXPECT_FLOAT_EQ(model.scene().Scale.x, 1.05f);
    model.KeyDown(ViewKey::S);
    // S must undo one step of A exactly enough to bring the scale back to 1.
    EXPECT_FLOAT_EQ(model.scene().Scale.x, 1.0f);
    model.KeyDown(ViewKey::Space);
    EXPECT_TRUE(st().selectMode());
    EXPECT_TRUE(st().controls.selectDown);
    model.KeyDown(ViewKey::Space);
    EXPECT_FALSE(st().selectMode());

    model.MouseDown(MouseButton::Left, 10, 10);
    EXPECT_EQ(st().cursor, ViewCursor::Hold);
    model.MouseMove(20, 10);
    // Ten pixels to the right turn the view by 2 degrees, a fifth of a degree per pixel.
    EXPECT_FLOAT_EQ(model.scene().Rotation.y, 2);
    model.MouseUp(MouseButton::Left);
    EXPECT_EQ(st().cursor, ViewCursor::Flat);
    EXPECT_EQ(model.MouseDown(MouseButton::Right, 5, 5), PressResult::OpenPopup);
}

TEST_F(BuilderWindowModel, AutoRotationStartSwitchStop)
{
    model.scene().Rotation = {10, 20, 0};
    model.StartAutoRotation(RotateAxis::Y);
    EXPECT_TRUE(st().controls.autoRotateTimer);
    model.RotateStep();
    // A step takes 2 degrees off the chosen axis: 20 becomes 18.
    EXPECT_FLOAT_EQ(model.scene().Rotation.y, 18);
    model.StartAutoRotation(RotateAxis::X); // saves the angles turned so far
    model.RotateStep();
    // Stopping goes back to the angles saved at the last start. The step about x is undone, giving
    // 10, while y stays at 18 because the switch to x had saved it.
    model.StopAutoRotation();
    EXPECT_FALSE(st().controls.autoRotateTimer);
    EXPECT_FLOAT_EQ(model.scene().Rotation.x, 10);
    EXPECT_FLOAT_EQ(model.scene().Rotation.y, 18);
    // Entering select mode stops a rotation and restores the angles too.
    model.StartAutoRotation(RotateAxis::Z);
    model.RotateStep();
    model.ToggleSelect();
    EXPECT_FALSE(st().controls.autoRotateTimer);
    EXPECT_FLOAT_EQ(model.scene().Rotation.z, 0);
}

TEST_F(BuilderWindowModel, IdleEnablesCompileAndVrmlOnlyWithMoreThanOneObject)
{
    model.Idle();
    EXPECT_FALSE(st().controls.compileEnabled);
    EXPECT_FALSE(st().controls.vrmlEnabled);
    float pts[3] = {0, 0, 0};
    model.scene().AddObject(model.store().NewObject(kSphereObject, 1, pts));
    model.Idle();
    EXPECT_FALSE(st().controls.compileEnabled);
    // One object is not yet enough; the second crosses the limit. Idle runs after each addition
    // because it is what brings both command states up to date.
    model.scene().AddObject(model.store().NewObject(kSphereObject, 1, pts));
    model.Idle();
    EXPECT_TRUE(st().controls.compileEnabled);
    EXPECT_TRUE(st().controls.vrmlEnabled);
}

TEST_F(BuilderWindowModel, NewKeepsPrecisionLineWidthModelKindAndRotation)
{
    PlaceMethaneAtCentre();
    // Chosen to differ from the usual settings, so that a value kept by New cannot be mistaken for
    // one reset to its default. The carbon colour is the opposite case: it must be reset.
    st().display.precision = 33;
    st().display.reducedPrecision = 28;
    st().display.lineWidth = 4;
    st().display.carbon = {1, 1, 1};
    model.SetDisplayModel(1);
    model.StartAutoRotation(RotateAxis::Y);
    model.scene().Scale = {2, 2, 2};
    answer = SaveChoice::NotSaved;
    ASSERT_TRUE(model.NewDocument());
    EXPECT_EQ(prompts, 1);
    EXPECT_FLOAT_EQ(st().display.precision, 33);
    EXPECT_FLOAT_EQ(st().display.reducedPrecision, 28);
    EXPECT_FLOAT_EQ(st().display.lineWidth, 4);
    EXPECT_EQ(model.DisplayModelItem(), 1);
    EXPECT_TRUE(st().controls.autoRotateTimer);
    EXPECT_FLOAT_EQ(st().display.carbon.r, DisplaySettings{}.carbon.r);
    EXPECT_FLOAT_EQ(st().display.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(st().display.specular[0], 1.0f);
    EXPECT_FLOAT_EQ(model.light().Diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(model.scene().Scale.x, 1);
    EXPECT_EQ(table().moleculeCount, 0);
    EXPECT_EQ(model.store().ObjectCount(), 0);
    EXPECT_EQ(model.caption(), "Tesmora--Quintar-新建文件");
    // "否" keeps EditCount; the empty model still closes without a prompt.
    EXPECT_GT(st().editCount, 0);
    // A count above 0 alone does not bring up the prompt: with no molecule there is nothing to
    // save, so prompts stays at 1.
    EXPECT_TRUE(model.Close());
    EXPECT_EQ(prompts, 1);
}

TEST_F(BuilderWindowModel, ClosingAsksOnlyWhenThereIsSomethingToLose)
{
    // Nothing edited: no prompt.
    PlaceMethaneAtCentre();
    st().editCount = 0;
    answer = SaveChoice::Cancelled;
    EXPECT_FALSE(model.state().shutDownDone);
    {
        // A separate model that was never edited, with its own hook since hooks belong to one
        // model. It counts in the same prompts, which must stay 0.
        MainWindowModel fresh(800, 600);
        fresh.askSave = [this] {
            ++prompts;
            return SaveChoice::Cancelled;
        };
        EXPECT_TRUE(fresh.Close());
        EXPECT_EQ(prompts, 0);
    }
    // Edited and cancelled: everything stays.
    st().editCount = 3;
    const int objects = model.store().ObjectCount();
    EXPECT_FALSE(model.Close());
    EXPECT_EQ(prompts, 1);
    EXPECT_FALSE(st().shutDownDone);
    EXPECT_EQ(model.store().ObjectCount(), objects);
    EXPECT_EQ(table().moleculeCount, 1);
    EXPECT_EQ(st().editCount, 3);
    // Answered "否": closes once; a second close does nothing.
    answer = SaveChoice::NotSaved;
    EXPECT_TRUE(model.Close());
    EXPECT_TRUE(st().shutDownDone);
    EXPECT_EQ(model.store().ObjectCount(), 0);
    // The model is already shut down, so this succeeds without asking. The two prompts are the
    // cancelled close and the one answered with NotSaved.
    EXPECT_TRUE(model.Close());
    EXPECT_EQ(prompts, 2);
    // After the shutdown Idle reports that it has nothing more to do.
    EXPECT_FALSE(model.Idle());
}

TEST_F(BuilderWindowModel, StartUpFileIsReadAndAFailedOneLeavesTheDocumentUntitled)
{
    // The process number keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("molforge-model-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "甲烷.mq3").string();
    PlaceMethaneAtCentre();
    Click("H1AAB");
    model.AttachTool(kGroupHydroxyl);
    ModelDocument& doc = model.document();
    // Written straight from the document, without the window's own save, so the test depends only
    // on reading through Show.
    ASSERT_TRUE(SaveModelFile(doc, path).ok());

    MainWindowModel other(800, 600);
    other.Show(path);
    EXPECT_EQ(other.table().moleculeCount, 1);
    EXPECT_EQ(other.table().molecules[0].recordCount, 2);
    EXPECT_GT(other.store().ObjectCount(), 5);
    // Reading a file is no edit, so closing right afterwards would not ask to save.
    EXPECT_EQ(other.state().editCount, 0);
    EXPECT_EQ(other.state().currentFileName, path);
    EXPECT_EQ(other.caption(), "Tesmora-Quintar-[" + path + "]");
    EXPECT_TRUE(sink.entries.empty());

    MainWindowModel missing(800, 600);
    missing.Show((dir / "none.mq3").string());
    // The sink receives the messages of all models in the test, so this single entry also shows
    // that the good file caused none.
    EXPECT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(missing.table().moleculeCount, 0);
    EXPECT_TRUE(missing.state().currentFileName.empty());
    std::filesystem::remove_all(dir);
}

// A model in a folder whose name is not UTF-8 (code page 936, as a Windows
// computer writes it on a USB stick), which the open dialog cannot show, is
// opened by its name, as the command line gives it, and saved under it.
TEST_F(BuilderWindowModel, AModelInAFolderWhoseNameIsNotUtf8OpensAndSavesByItsName)
{
    test::ScratchDir dir("molforge-model");
    const std::string folder = dir / "\xBB\xAF\xD1\xA7"; // 化学
    std::filesystem::create_directory(folder);
    // The full stop is no hex digit, so it ends the last escape and the extension follows as plain
    // text.
    const std::string path = folder + "/\xBC\xD7\xCD\xE9.mq3"; // 甲烷.mq3
    PlaceMethaneAtCentre();
    ASSERT_TRUE(model.SaveDocument(path));
    MainWindowModel other(800, 600);
    other.Show(path);
    EXPECT_EQ(other.table().moleculeCount, 1);
    EXPECT_EQ(other.state().currentFileName, path);
    // Saves under the name the model itself remembers, which works only if the bytes went through
    // Show unchanged.
    ASSERT_TRUE(other.SaveDocument(other.state().currentFileName));
    // Exactly one entry under the same bytes: the second save made no file under a converted name
    // and left no temporary file behind.
    EXPECT_EQ(test::FolderNames(folder), std::set<std::string>{"\xBC\xD7\xCD\xE9.mq3"});
    EXPECT_TRUE(sink.entries.empty());
}

// A teacher's model in the staff's shared folder: the window's save by a
// colleague asks before it makes the model the colleague's.
TEST_F(BuilderWindowModel, ASaveThatWouldTakeAColleaguesFileAsksFirst)
{
    // Changing a file's owner and acting as another user are both refused to ordinary users, so
    // the test is skipped for them.
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    test::ScratchDir dir("molforge-model");
    const std::string path = test::StaffFolder(dir.path()) + "/甲烷.mq3";
    PlaceMethaneAtCentre();
    ASSERT_TRUE(model.SaveDocument(path));
    // The file is first saved by this process and then given away, so the save that follows meets
    // a file owned by somebody else.
    ASSERT_TRUE(test::GiveToTeacher(path));
    test::ExpectAColleagueIsAskedBeforeTakingIt(path, {"model-window", path});
}

} // namespace
} // namespace tesmora::builder
