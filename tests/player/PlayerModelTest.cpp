// The player's main window logic without a window: start-up from the model
// attached to the program file, the reading differences, zoom items, picking,
// the pop-up commands, the special rotation and the molecule move.
#include "player/PlayerModel.h"

#include "PlayerTestKit.h"
#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "platform/Messages.h"
#include "scene/PrecisionDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace tesmora::player {
namespace {

using playertest::AddEthanol;
using playertest::AddMethylamine;
using playertest::FakeProgram;
using playertest::ModelBytes;
using playertest::ScratchDir;
using playertest::WithLine;
using playertest::WriteAll;

// Lowest byte first, whatever the byte order of the machine: 0x01020304 becomes the bytes 04 03 02
// 01.
std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char((v >> (8 * i)) & 0xFF);
    return s;
}

class PlayerTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the sink must exist before it is
    // installed, and it stays installed for the whole life of the model declared after it.
    platform::RecordingMessageSink sink;
    platform::ScopedMessageSink scoped{sink};
    PlayerModel m{600, 400};
    ScratchDir dir;
    // The object the pick hook selects, by name (empty: nothing is hit).
    std::string hit;

    void SetUp() override
    {
        // Stands in for picking by the graphics system: the coordinates are ignored, the first
        // object with the wanted name is selected and all others are deselected. Only one part of
        // a bond drawn in several parts is hit, so selecting the rest is left to the model.
        m.pickAt = [this](int, int) {
            bool found = false;
            for (const auto& o : m.Store().SceneObjects) {
                o->Selected = !found && !hit.empty() && o->NameView() == hit;
                found = found || o->Selected;
            }
        };
    }

    // Starts the player on a copy of a program with `model` attached.
    StartResult StartWith(const std::string& model)
    {
        std::string exe;
        EXPECT_TRUE(BuildAttachedModel(FakeProgram(), model, exe));
        WriteAll(dir / "copy.exe", exe);
        return m.Show(dir / "copy.exe");
    }

    static ModelDocument EthanolDocument()
    {
        ModelDocument doc;
        AddEthanol(doc.table(), 1, {0, 0, 0});
        return doc;
    }

    // Clicks (press and release) on the named object in select mode.
    void Click(const std::string& name)
    {
        // The name stays set after the click, so a later press hits the same object until it is
        // changed. The release is needed as well, because it ends any drag that the press began.
        hit = name;
        m.MouseDown(PlayerButton::Left, 10, 10);
        m.MouseUp(PlayerButton::Left);
    }

    const AtomRecord& Record(int i) { return m.Table().molecules[0].records[i]; }
    // The slot of record 0 whose neighbour name starts with `letter`.
    int SlotOf(int record, char letter)
    {
        // Searches the record passed in and compares only the first letter; the lowest matching
        // slot wins. The result is -1 when nothing matches and must not be used as an index.
        for (int k = 0; k < kSlotsPerRecord; ++k)
            if (Record(record).slots[k].neighbourName[0] == letter)
                return k;
        return -1;
    }
    // Both name and kind have to match. The pointer is only borrowed from the store, so look the
    // object up again after anything that rebuilds or deletes objects.
    TOGLObject* Object(const std::string& name, int kind)
    {
        for (const auto& o : m.Store().SceneObjects)
            if (o->NameView() == name && o->Kind == kind)
                return o.get();
        return nullptr;
    }
};

// ---- Start-up: the attached model ----------------------------------------------------

TEST_F(PlayerTest, TrailerChecksDecideWhatIsRead)
{
    const std::string model = ModelBytes(EthanolDocument());
    const std::string program = FakeProgram();
    // The attached file is laid out as program, L, model, L0, with four bytes for each number. L0
    // is the length of the program and so the position of L; a valid file is L0 + 4 + L + 4 bytes
    // long.
    const uint32_t l0 = uint32_t(program.size());
    const uint32_t l = uint32_t(model.size());
    // Each bad case breaks one check. 0xFFFFFFF0 is -16 as a signed number. "wrong sum" has a good
    // L0, but its L is one too large, so the parts add up to one byte more than the file has. The
    // three-byte file is too short even for the closing L0.
    struct Case {
        const char* what;
        std::string bytes;
        StartResult result;
        std::vector<std::string> messages;
        int molecules;
    } cases[] = {
        {"valid", program + Le32(l) + model + Le32(l0), StartResult::Read, {}, 1},
        {"L0 beyond the file", program + Le32(l) + model + Le32(l0 + l + 100), StartResult::NoAttachment,
         {kMsgOpenError}, 0},
        {"L0 negative", program + Le32(l) + model + Le32(0xFFFFFFF0u), StartResult::NoAttachment, {kMsgOpenError}, 0},
        {"wrong sum", program + Le32(l + 1) + model + Le32(l0), StartResult::NoAttachment, {kMsgOpenError}, 0},
        {"unattached program ending in zeros", program + std::string(4, '\0'), StartResult::NoAttachment,
         {kMsgOpenError}, 0},
        {"3-byte file", std::string("\x7f" "EL", 3), StartResult::NoAttachment, {kMsgOpenError}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        // A new player for each case, because Show reads at most once per player and would answer
        // AlreadyShown from the second case on.
        PlayerModel player(600, 400);
        WriteAll(dir / "case.exe", c.bytes);
        EXPECT_EQ(player.Show(dir / "case.exe"), c.result);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_EQ(player.Table().moleculeCount, c.molecules);
        EXPECT_EQ(player.Store().ObjectCount() > 0, c.molecules > 0);
    }
}

TEST_F(PlayerTest, EmptyAttachmentReadsNoModel)
{
    // An attachment of length zero has a consistent trailer, so it gets past the checks that give
    // NoAttachment and fails only when the model is read.
    EXPECT_EQ(StartWith(""), StartResult::ReadFailed);
    ASSERT_EQ(sink.entries.size(), 1u);
    // Finding the text at position 0 means that the message starts with it; more detail may
    // follow.
    EXPECT_EQ(sink.entries[0].text.rfind(kMsgCannotOpenFile, 0), 0u);
    EXPECT_EQ(m.Store().ObjectCount(), 0);
}

TEST_F(PlayerTest, RealUnattachedProgramShowsOneMessageAndStaysOpen)
{
    bool closed = false;
    // The flag shows whether the player asked for its window to be closed. A program without an
    // attachment must leave it false, while one that cannot be opened sets it.
    m.closeWindow = [&] { closed = true; };
    // This test program is an ELF file without an attachment.
    EXPECT_EQ(m.Show("/proc/self/exe"), StartResult::NoAttachment);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgOpenError});
    EXPECT_FALSE(closed);
    EXPECT_EQ(m.Store().ObjectCount(), 0);
    EXPECT_EQ(m.CurrentFileName(), kCurrentFileNone);
}

TEST_F(PlayerTest, UnreadableProgramAsksAndCloses)
{
    bool closed = false;
    m.closeWindow = [&] { closed = true; };
    EXPECT_EQ(m.Show(dir / "missing.exe"), StartResult::CannotOpenProgram);
    ASSERT_EQ(sink.entries.size(), 1u);
    // This is a question with OK and Cancel and not a plain notice, unlike the message for a
    // missing attachment, so the kind and the buttons are checked along with the text.
    EXPECT_EQ(sink.entries[0].kind, platform::RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].text, kMsgCannotOpenProgram);
    EXPECT_EQ(sink.entries[0].caption, kPromptCaption);
    EXPECT_EQ(sink.entries[0].buttons, platform::AskButtons::OkCancel);
    EXPECT_TRUE(closed);
}

TEST_F(PlayerTest, StartUpRunsOnceOnly)
{
    // The file from this first start is left in place and is perfectly readable, so only the
    // player's memory of having started can stop the second Show.
    ASSERT_EQ(StartWith(ModelBytes(EthanolDocument())), StartResult::Read);
    const int objects = m.Store().ObjectCount();
    m.N43Click(); // the user changes the view; a second showing must not re-read
    EXPECT_EQ(m.Show(dir / "copy.exe"), StartResult::AlreadyShown);
    EXPECT_EQ(m.Store().ObjectCount(), objects);
    // One zoom step adds 0.1 to the initial 1.0. A second reading would have put the stored scale
    // back, even if the number of objects happened to be the same.
    EXPECT_FLOAT_EQ(m.Scene().Scale.x, 1.1f);
}

// ---- Reading ---------------------------------------------------------------------------

TEST_F(PlayerTest, FileProblemsGiveTheirMessages)
{
    const std::string good = ModelBytes(EthanolDocument());
    struct Case {
        const char* what;
        size_t line;
        std::string text;
        std::vector<std::string> messages;
        int molecules;
    } cases[] = {
        {"version 1.0", 1, "1.0", {}, 1},
        {"version 2", 1, "2", {kMsgWrongVersion}, 1},
        {"magic 2108", 0, "2108", {kMsgCannotOpenFile}, 0},
        {"11 molecules", 60, "11", {kMsgCannotOpenFile}, 0},
        {"101 records", 61, "101", {kMsgCannotOpenFile}, 0},
        {"a name longer than its field", 64, "C1001234567890", {kMsgCannotOpenFile}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        PlayerModel player(600, 400);
        // The return value says whether a model was read, not whether the file was faultless: the
        // case with version 2 returns true although it shows a message.
        EXPECT_EQ(player.ReadPlayerModel(WithLine(good, c.line, c.text)), c.molecules > 0);
        EXPECT_EQ(sink.texts(), c.messages);
        EXPECT_EQ(player.Table().moleculeCount, c.molecules);
        EXPECT_EQ(player.Store().ObjectCount() > 0, c.molecules > 0);
    }
}

TEST_F(PlayerTest, LibraryCountsAboveCapacityBuildNothing)
{
    ModelDocument doc = EthanolDocument();
    // One structure with one atom is enough to make the saved file carry a structure section whose
    // count can then be altered.
    doc.store().count = 1;
    doc.store().structures[0].atomCount = 1;
    const std::string bytes = ModelBytes(doc);
    // The structure count line follows the molecule: 61 + 1 + 46 × records.
    const size_t countLine = 61 + 1 + 46 * size_t(doc.table().molecules[0].recordCount);
    for (const char* text : {"5", "-1"}) {
        SCOPED_TRACE(text);
        sink.clear();
        PlayerModel player(600, 400);
        // The molecule ahead of the bad count is well formed, yet it must not appear either: a
        // failed read builds nothing at all, and the library count is back at 0.
        EXPECT_FALSE(player.ReadPlayerModel(WithLine(bytes, countLine, text)));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgCannotOpenFile});
        EXPECT_EQ(player.Store().ObjectCount(), 0);
        EXPECT_EQ(player.Library().count, 0);
    }
}

TEST_F(PlayerTest, ZoomItemsFollowTheStoredScale)
{
    // The limits are tested on the stored scale itself: exactly 5 may still grow, 5.05 may not,
    // and 0.05 may not shrink. The scale is taken over unchanged, even when it lies beyond what
    // the zoom steps would reach.
    struct Case {
        float scale;
        bool zoomIn, zoomOut;
    } cases[] = {{5.0f, true, true}, {5.05f, false, true}, {0.05f, true, false}, {1.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ModelDocument doc = EthanolDocument();
        doc.view.scale[0] = doc.view.scale[1] = doc.view.scale[2] = c.scale;
        PlayerModel player(600, 400);
        ASSERT_TRUE(player.ReadPlayerModel(ModelBytes(doc)));
        EXPECT_EQ(player.Menu().zoomInEnabled, c.zoomIn);
        EXPECT_EQ(player.Menu().zoomOutEnabled, c.zoomOut);
        EXPECT_FLOAT_EQ(player.Scene().Scale.x, c.scale);
    }
}

TEST_F(PlayerTest, ReadingSetsViewLightAndColoursInFileOrder)
{
    ModelDocument doc;
    // Methylamine has both a nitrogen and a carbon, so one small model shows whether the two
    // colours were read in the right order. Their values differ in every component, so a swap
    // cannot go unnoticed.
    AddMethylamine(doc.table(), 1, {0, 0, 0});
    doc.display.nitrogen = {0, 0, 1};    // the file's first triple
    doc.display.carbon = {1, 0.5f, 0};   // its third
    doc.display.ambient[0] = 0.5f;
    doc.display.lightPosition[0] = -3;
    doc.display.diffuse[1] = 0.25f;
    doc.view.rotation[1] = 30;
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));

    // The nitrogen is found by its element among the neighbours of the first record, which is the
    // carbon; its name then leads to the sphere that was drawn for it.
    const char* nitrogenName = nullptr;
    for (const NeighbourSlot& s : Record(0).slots)
        if (s.element == kNitrogen)
            nitrogenName = s.neighbourName;
    ASSERT_NE(nitrogenName, nullptr);
    const TOGLObject* n = Object(NameView(nitrogenName).data(), kSphereObject);
    const TOGLObject* c = Object(std::string(NameView(Record(0).name)), kSphereObject);
    ASSERT_TRUE(n && c);
    // The components are compared as arrays, so a failure prints the whole colour.
    EXPECT_EQ((std::array{n->Color.r, n->Color.g, n->Color.b}), (std::array{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ((std::array{c->Color.r, c->Color.g, c->Color.b}), (std::array{1.0f, 0.5f, 0.0f}));
    // The file's arrays and the scene's named fields must line up: index 1 of the stored rotation
    // is Y, and index 0 of the ambient light is red.
    EXPECT_FLOAT_EQ(m.Scene().Rotation.y, 30);
    EXPECT_FLOAT_EQ(m.Scene().Ambient.r, 0.5f);
    EXPECT_FLOAT_EQ(m.Light().Position[0], -3);
    EXPECT_FLOAT_EQ(m.Light().Diffuse[1], 0.25f);
    // The settings dialog starts from the values read.
    EXPECT_FLOAT_EQ(m.Display().ambient[0], 0.5f);
    EXPECT_FLOAT_EQ(m.Display().lightPosition[0], -3);
    EXPECT_FLOAT_EQ(m.Display().diffuse[1], 0.25f);
    // Always ball-and-stick type I; the precision is not taken from files.
    EXPECT_EQ(m.ModelKindValue(), kBallAndStick);
    EXPECT_EQ(m.BallStickType(), kBallStickTypeI);
    EXPECT_FLOAT_EQ(m.Display().precision, 25);
}

TEST_F(PlayerTest, StartsWithThePlayersOwnDisplayValues)
{
    // No model is read here, so these are the values a player has from its construction on.
    const DisplaySettings& d = m.Display();
    EXPECT_FLOAT_EQ(d.doubleBond.r, 0.74f);
    EXPECT_FLOAT_EQ(d.tripleBond.g, 0.55f);
    EXPECT_FLOAT_EQ(d.diffuse[0], 0.9f);
    EXPECT_FLOAT_EQ(d.lightPosition[3], 0.0f);
    EXPECT_EQ(m.CurrentFileName(), kCurrentFileNone);
    EXPECT_EQ(m.Menu().selectChecked || m.Menu().turnChecked || m.Menu().moveChecked, false);
    EXPECT_TRUE(m.Menu().zoomInEnabled && m.Menu().zoomOutEnabled);
}

// ---- Zoom -----------------------------------------------------------------------------

TEST_F(PlayerTest, ZoomStepsAndLimits)
{
    // The steps are added one by one in float, which makes 1 + 40 × 0.1 end at 4.9999976 and not
    // at 5. That is still within the limit, so a further step to 5.0999975 is let through. The
    // exact comparisons hold only for repeated addition; working out the scale in one go would
    // give other digits.
    for (int i = 0; i < 40; ++i)
        m.N43Click();
    EXPECT_EQ(m.Scene().Scale.x, 4.9999976f);
    m.N43Click();
    EXPECT_EQ(m.Scene().Scale.x, 5.0999975f);
    // Passing the limit does not disable the item yet; only the next step, which is refused, does.
    // The scale is therefore the same before and after that refused step.
    EXPECT_TRUE(m.Menu().zoomInEnabled);
    m.N43Click();
    EXPECT_EQ(m.Scene().Scale.x, 5.0999975f);
    EXPECT_FALSE(m.Menu().zoomInEnabled);
    // Resetting the view keeps the item disabled until a zoom-out succeeds.
    m.N64Click();
    EXPECT_FALSE(m.Menu().zoomInEnabled);
    EXPECT_EQ(m.Scene().Scale.x, 1.0f);

    // Nine steps down from 1.0 leave a value slightly below 0.1. These successful steps also bring
    // back the zoom-in item that the reset had left disabled.
    for (int i = 0; i < 9; ++i)
        m.N44Click();
    const float low = m.Scene().Scale.x;
    EXPECT_NEAR(low, 0.0999999, 1e-7);
    EXPECT_LT(double(low), 0.1); // so the tenth step is refused
    EXPECT_TRUE(m.Menu().zoomInEnabled);
    m.N44Click();
    EXPECT_EQ(m.Scene().Scale.x, low);
    EXPECT_FALSE(m.Menu().zoomOutEnabled);
    // The wheel and the keys run the same steps.
    m.WheelUp();
    m.KeyDown(PlayerKey::A);
    EXPECT_TRUE(m.Menu().zoomOutEnabled);
    EXPECT_NEAR(m.Scene().Scale.x, 0.3f, 1e-6);
    m.KeyDown(PlayerKey::S);
    m.WheelDown();
    EXPECT_NEAR(m.Scene().Scale.x, 0.1f, 1e-6);
}

// ---- Keys, drags, idle ----------------------------------------------------------------

TEST_F(PlayerTest, KeysAndDragsTurnTheView)
{
    // A key turns by 2 degrees, and so does a drag of 10 pixels. Angles stay within 0 to 360: 0 -
    // 2 gives 358 and 359 + 2 gives 1. The direction about Y depends on X: a drag to the right
    // takes Y from 10 to 8 at X 0, but to 12 at X 45. dx and dy count only in cases without a key.
    struct Case {
        const char* what;
        float x, y;
        std::optional<PlayerKey> key;
        int dx, dy;
        float wantX, wantY;
    } cases[] = {
        {"up at 0 wraps", 0, 0, PlayerKey::Up, 0, 0, 358, 0},
        {"down at 359 wraps", 359, 0, PlayerKey::Down, 0, 0, 1, 0},
        {"right arrow at X 0", 0, 10, PlayerKey::Right, 0, 0, 0, 12},
        {"left arrow upside down", 180, 10, PlayerKey::Left, 0, 0, 180, 12},
        {"drag right at X 0 turns the other way", 0, 10, std::nullopt, 10, 0, 0, 8},
        {"drag right at X 45", 45, 10, std::nullopt, 10, 0, 45, 12},
        {"drag down", 45, 10, std::nullopt, 0, 10, 47, 10},
    };
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The angles are set afresh for each case, so one model serves them all and no case
        // depends on the result of the one before.
        m.Scene().Rotation = {c.x, c.y, 0};
        if (c.key) {
            m.KeyDown(*c.key);
        } else {
            m.MouseDown(PlayerButton::Left, 100, 100);
            m.MouseMove(100 + c.dx, 100 + c.dy);
            // The release ends the drag; without it the drag would still be active when the next
            // case begins.
            m.MouseUp(PlayerButton::Left);
        }
        EXPECT_NEAR(m.Scene().Rotation.x, c.wantX, 1e-4);
        EXPECT_NEAR(m.Scene().Rotation.y, c.wantY, 1e-4);
    }
}

TEST_F(PlayerTest, IdleRendersByThreshold)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    int frames = 0;
    // Idle returns true when a frame is due, so adding up the results counts the frames. At rest,
    // 401 calls yield just one, which keeps a still view from drawing all the time.
    for (int i = 0; i < 401; ++i)
        frames += m.Idle();
    EXPECT_EQ(frames, 1);
    // A drag asks for a frame at the next idle call (not on the one right
    // after a frame).
    EXPECT_FALSE(m.Idle());
    m.MouseDown(PlayerButton::Left, 0, 0);
    m.MouseMove(5, 0);
    EXPECT_TRUE(m.Idle());
    // Keys do not: the view follows within 401 idle calls.
    m.KeyDown(PlayerKey::Up);
    EXPECT_FALSE(m.Idle());
    // During a rotation frames come much more often: two in 102 calls, against one in 401 at rest.
    m.StartAutoRotation(PlayerAxis::Y);
    frames = 0;
    for (int i = 0; i < 102; ++i)
        frames += m.Idle();
    EXPECT_EQ(frames, 2);
}

TEST_F(PlayerTest, RightPressOpensTheMenuOnly)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    m.N54Click();
    // An atom lies under the pointer and select mode is on, so a pick would succeed. PickedAtom
    // staying at -1 therefore proves that the right and middle buttons do not pick. The result of
    // MouseDown is true only for the press that should open the menu.
    hit = std::string(NameView(Record(0).name));
    EXPECT_TRUE(m.MouseDown(PlayerButton::Right, 3, 4));
    EXPECT_FALSE(m.MouseDown(PlayerButton::Middle, 3, 4));
    EXPECT_EQ(m.PickedAtom(), -1);
    EXPECT_FALSE(m.RotateDragActive());
}

// ---- Picking ----------------------------------------------------------------------------

TEST_F(PlayerTest, PicksInSelectMode)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    m.N54Click();
    const std::string carbon(NameView(Record(0).name));
    const int h = SlotOf(0, 'H');
    const int o = SlotOf(0, 'O');
    // SlotOf may have returned -1, so both slots are checked before they are used as indexes
    // below.
    ASSERT_GE(h, 0);
    ASSERT_GE(o, 0);
    const std::string hydrogen(NameView(Record(0).slots[h].neighbourName));
    const std::string oxygen(NameView(Record(0).slots[o].neighbourName));

    // Clicking the carbon picks the record itself, so no slot is marked. Clicking one of its
    // hydrogens keeps the same atom number, but RecordPicked turns false and the mark on that slot
    // says which neighbour is meant.
    Click(carbon);
    EXPECT_EQ(m.PickedAtom(), 0);
    EXPECT_EQ(m.PickedMolecule(), 0);
    EXPECT_TRUE(m.RecordPicked());
    for (const NeighbourSlot& s : Record(0).slots)
        EXPECT_EQ(s.marks[0], 0);

    Click(hydrogen);
    EXPECT_EQ(m.PickedAtom(), 0);
    EXPECT_FALSE(m.RecordPicked());
    EXPECT_EQ(Record(0).slots[h].marks[0], 1);

    // An oxygen is highlighted without becoming the picked atom, and it clears the earlier pick.
    // Commands that work on a picked atom then have nothing to act on.
    Click(oxygen);
    EXPECT_EQ(m.PickedAtom(), -1);
    EXPECT_EQ(m.PickedMolecule(), -1);
    EXPECT_TRUE(Object(oxygen, kSphereObject)->Selected);

    Click("");
    EXPECT_EQ(m.PickedAtom(), -1);
    for (const auto& obj : m.Store().SceneObjects)
        EXPECT_FALSE(obj->Selected);
}

TEST_F(PlayerTest, BondPickSelectsEveryPartAndSetsTheAxisOnlyForSingleChainBonds)
{
    ModelDocument doc = EthanolDocument();
    // The ring is written straight into the second place of the table, so both its record count
    // and the table's molecule count have to be set by hand.
    Molecule& benzene = doc.table().molecules[1];
    ASSERT_TRUE(NewBenzene(40, 0, 2, benzene.records));
    benzene.recordCount = 6;
    doc.table().moleculeCount = 2;
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
    m.N54Click();
    m.N5Click();
    const int cc = SlotOf(0, 'C');
    const std::string ccBond(NameView(Record(0).slots[cc].bondName));
    std::string ringBond;
    // A '*' at position 6 of the name sets the ring's bonds apart from the chain's. The name is
    // copied, since it is needed after the loop.
    for (const NeighbourSlot& s : m.Table().molecules[1].records[0].slots)
        if (s.bondName[6] == '*')
            ringBond = std::string(NameView(s.bondName));
    ASSERT_FALSE(ringBond.empty());

    // A ring bond cannot serve as an axis, because both its ends are also joined the other way
    // round the ring. The click is simply ignored for the rotation, and the mode stays on.
    Click(ringBond);
    EXPECT_FALSE(m.AxisSet());
    EXPECT_FALSE(m.Scroll().visible);
    EXPECT_TRUE(m.Menu().turnChecked);

    Click(ccBond);
    EXPECT_TRUE(m.AxisSet());
    EXPECT_TRUE(m.Scroll().visible && m.Scroll().enabled);
    // The test's hook selected only the first object of this name, so any further part that is
    // selected here was added by the model.
    for (const auto& obj : m.Store().SceneObjects) {
        if (obj->NameView() == ccBond) {
            EXPECT_TRUE(obj->Selected);
        }
    }

    // A picked sphere ends the special rotation and clears the axis; the next
    // idle call hides the bar.
    Click(std::string(NameView(Record(0).name)));
    EXPECT_FALSE(m.Menu().turnChecked);
    EXPECT_FALSE(m.AxisSet());
    m.Idle();
    EXPECT_FALSE(m.Scroll().visible);
    EXPECT_EQ(m.Scroll().position, 0);
}

TEST_F(PlayerTest, MoleculeMoveDragsOneMoleculeAndStoresIt)
{
    ModelDocument doc = EthanolDocument();
    AddEthanol(doc.table(), 2, {40, 0, 0});
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
    // These are copies and not references, because the release at the end of the drag changes the
    // record they are compared with.
    const Vec3 before = Record(1).position;
    const Vec3 other = m.Table().molecules[1].records[0].position;
    m.N54Click();
    m.N6Click();
    // The drag takes hold of record 0 while the checks look at record 1: the whole molecule has to
    // follow, not only the atom that was caught.
    hit = std::string(NameView(Record(0).name));
    m.MouseDown(PlayerButton::Left, 100, 100);
    EXPECT_TRUE(m.MoleculeDragging());
    // One pixel moves the molecule by 0.1: 50 pixels give +5 in x. Window coordinates grow
    // downwards, so going from 100 to 80 is 20 pixels up and gives +2 in y.
    m.MouseMove(150, 80); // 50 to the right, 20 up
    const TOGLObject* sphere = Object(std::string(NameView(Record(1).name)), kSphereObject);
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(sphere->Vertices[0].x, before.x + 5.0f, 1e-4);
    EXPECT_EQ(Record(1).position.x, before.x); // the model waits for the release
    // The release writes the shift into the records, then drops the pick and the selection. Until
    // then only the drawn objects have moved.
    m.MouseUp(PlayerButton::Left);
    EXPECT_NEAR(Record(1).position.x, before.x + 5.0f, 1e-4);
    EXPECT_NEAR(Record(1).position.y, before.y + 2.0f, 1e-4);
    EXPECT_EQ(m.Table().molecules[1].records[0].position.x, other.x);
    EXPECT_EQ(m.PickedAtom(), -1);
    EXPECT_FALSE(m.MoleculeDragging());
    for (const auto& obj : m.Store().SceneObjects)
        EXPECT_FALSE(obj->Selected);
}

// ---- Pop-up commands -------------------------------------------------------------------

TEST_F(PlayerTest, SelectModeAndAutoRotation)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    m.Scene().Rotation = {10, 20, 30};
    m.StartAutoRotation(PlayerAxis::Y);
    m.TimerTick();
    m.TimerTick();
    // The angles after two ticks about Y. Starting the X rotation saves them, so stopping must
    // come back to these and not to the 10, 20, 30 from before the first rotation.
    const Float3 second = m.Scene().Rotation;
    m.StartAutoRotation(PlayerAxis::X); // saves the angles of this moment
    EXPECT_TRUE(m.AutoRotateAxis().x && !m.AutoRotateAxis().y);
    m.TimerTick();
    // The tick before this had already turned X. The stop puts it back to the saved angle, which
    // is why X equals its value from before the second rotation.
    m.N65Click();
    EXPECT_FALSE(m.TimerRunning());
    EXPECT_EQ(m.Scene().Rotation.y, second.y);
    EXPECT_EQ(m.Scene().Rotation.x, second.x);

    // Entering select mode during a rotation stops it and restores the angles.
    m.StartAutoRotation(PlayerAxis::Z);
    m.TimerTick();
    m.N54Click();
    EXPECT_TRUE(m.Menu().selectChecked);
    EXPECT_FALSE(m.TimerRunning());
    EXPECT_EQ(m.Scene().Rotation.z, second.z);
    EXPECT_FALSE(m.AutoRotateAxis().x || m.AutoRotateAxis().y || m.AutoRotateAxis().z);
    // A rotation command removes the check again; leaving select mode removes
    // all three marks.
    m.N5Click();
    m.N6Click();
    m.StartAutoRotation(PlayerAxis::Y);
    EXPECT_FALSE(m.Menu().selectChecked);
    EXPECT_FALSE(m.SelectMode());
    // The first call enters select mode again and the second leaves it.
    m.N54Click();
    m.N54Click();
    EXPECT_FALSE(m.Menu().selectChecked || m.Menu().turnChecked || m.Menu().moveChecked);
}

TEST_F(PlayerTest, DeleteCarbon)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    // Nothing picked: refused with a message.
    m.N55Click();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kMsgCannotDeleteAtom});

    const int cc = SlotOf(0, 'C');
    // The name is copied, since the slot it comes from may change with the deletion while the test
    // still looks for the sphere by this name.
    const std::string methyl(NameView(Record(0).slots[cc].neighbourName));
    m.N54Click();
    Click(methyl);
    ASSERT_TRUE(m.RecordPicked());
    const int picked = m.PickedAtom();
    // Outside select mode: silently nothing.
    m.N54Click();
    sink.clear();
    m.N55Click();
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_NE(m.Table().molecules[0].records[picked].index, -1);
    // In select mode: deleted; the record keeps its place.
    m.N54Click();
    Click(methyl);
    m.N55Click();
    EXPECT_TRUE(sink.entries.empty());
    // A deleted record is marked by index -1 and the record count stays at 3. The records behind
    // it therefore keep their positions, and code that walks the table has to skip such entries.
    EXPECT_EQ(m.Table().molecules[0].records[picked].index, -1);
    EXPECT_EQ(m.Table().molecules[0].recordCount, 3);
    EXPECT_EQ(Object(methyl, kSphereObject), nullptr);
    EXPECT_EQ(m.PickedAtom(), -1);
    // During an auto-rotation the command stops it at its rotated angles.
    m.StartAutoRotation(PlayerAxis::Y);
    m.TimerTick();
    const float turned = m.Scene().Rotation.y;
    // Unlike the stop command, deleting does not return to the saved angles: Y keeps its turned
    // value. The last check makes sure that the two values really differ, as the one before it
    // would otherwise prove little.
    m.N55Click();
    EXPECT_FALSE(m.TimerRunning());
    EXPECT_EQ(m.Scene().Rotation.y, turned);
    EXPECT_NE(turned, m.Document().view.savedRotation[1]);
}

// Records how many objects the view holds whenever a message is shown.
class ViewAtMessage : public platform::RecordingMessageSink {
public:
    // Holds only a reference, so the scene has to outlive this sink.
    explicit ViewAtMessage(TSence& scene) : scene_(scene) {}
    void ShowInfo(const std::string& text, const std::string& caption) override
    {
        // The size is noted at the moment of the message, before the base class records the text.
        // An empty view that was filled again afterwards would not show in a check made after the
        // command.
        shown.push_back(int(scene_.ObjectList.size()));
        RecordingMessageSink::ShowInfo(text, caption);
    }
    std::vector<int> shown;

private:
    TSence& scene_;
};

TEST_F(PlayerTest, RefusedDeleteLeavesTheViewAsItWas)
{
    ModelDocument doc;
    doc.table().moleculeCount = 1;
    doc.table().molecules[0].recordCount = 6;
    ASSERT_TRUE(NewBenzene(0, 0, 1, doc.table().molecules[0].records));
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
    m.N54Click();
    Click(std::string(NameView(Record(0).name))); // a ring carbon: the engine refuses it
    ASSERT_TRUE(m.RecordPicked());
    // A copy of the list of pointers. Comparing it later checks that the very same objects are
    // there in the same order, which is stricter than comparing their number.
    const std::vector<TOGLObject*> before = m.Scene().ObjectList;
    ViewAtMessage seen(m.Scene());
    // For the rest of the test this sink takes the place of the fixture's, so the message is
    // looked for in `seen` and not in `sink`.
    platform::ScopedMessageSink scope(seen);
    m.N55Click();
    EXPECT_EQ(seen.texts(), std::vector<std::string>{kMsgCannotDeleteAtom});
    EXPECT_EQ(seen.shown, std::vector<int>{int(before.size())}) << "the view went blank under the message";
    EXPECT_EQ(m.Scene().ObjectList, before);
    EXPECT_NE(Record(0).index, -1);
}

TEST_F(PlayerTest, DisplayModelsRebuild)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    struct Case {
        int item;
        int kind;
        uint8_t ballStick;
        bool anySphere;
    } cases[] = {{1, kBallAndStick, kBallStickTypeII, true}, {0, kBallAndStick, kBallStickTypeI, true},
                 {2, kSpaceFilling, kBallStickTypeI, true},  {3, kWireframe, kBallStickTypeI, false},
                 {5, kSymbolModel, kBallStickTypeI, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        m.SetDisplayModel(c.item);
        EXPECT_EQ(m.ModelKindValue(), c.kind);
        EXPECT_EQ(m.BallStickType(), c.ballStick);
        bool sphere = false;
        for (const auto& o : m.Store().SceneObjects)
            sphere = sphere || o->Kind == kSphereObject;
        EXPECT_EQ(sphere, c.anySphere);
    }
    // These checks rely on the symbol model being the last case: its labels are flat texts and
    // take the place of the spheres.
    EXPECT_TRUE(m.Symbols().flat);
    EXPECT_GT(m.Store().FlatTextCount(), 0);
}

TEST_F(PlayerTest, PrecisionCommandRebuildsWithTheReducedPrecision)
{
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(EthanolDocument())));
    const int objects = m.Store().ObjectCount();
    // The first callback plays the part of the dialog and changes the precision to 40; the second
    // hands the change to the rebuild. The objects have to be made anew, since each carries its
    // own number of slices.
    RunPrecisionCommand(
        m.Display(), [this] { m.Display().precision = 40; },
        [this](const std::function<void()>& change) { m.RebuildScene(change); });
    EXPECT_FLOAT_EQ(m.Display().reducedPrecision, 35);
    EXPECT_EQ(m.Store().ObjectCount(), objects);
    for (const auto& o : m.Store().SceneObjects)
        EXPECT_FLOAT_EQ(o->Slices, 40);
}

TEST_F(PlayerTest, LibraryStructuresAreNamedByNumberAndNeverTurn)
{
    ModelDocument doc = EthanolDocument();
    LibraryStore& lib = doc.store();
    lib.count = 2;
    for (int s = 0; s < 2; ++s) {
        ShowStruct& st = lib.structures[s];
        st.atomCount = 2;
        st.bondCount = 1;
        // The second structure is shifted by 1 in x, so that the two do not lie exactly on top of
        // each other.
        st.atoms[0] = {.name = "C", .spaceFillingRadius = 3, .ballRadius = 1, .x = 60.0f + s, .y = 0, .z = 0};
        st.atoms[1] = {.name = "O", .spaceFillingRadius = 3, .ballRadius = 1, .x = 70.0f + s, .y = 0, .z = 0};
        st.bonds[0] = {.name = "b", .x1 = 60.0f + s, .x2 = 70.0f + s, .radius = 0.5f};
    }
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
    // Library objects bear a single byte as their name, with the value 1 or 2 and not the digit.
    // Index 0 stays unused. Each structure has two atoms and one bond, so three objects are
    // expected under each number.
    int named[3] = {};
    for (const auto& o : m.Store().SceneObjects)
        if (o->NameView().size() == 1 && o->Name[0] >= 1 && o->Name[0] <= 2)
            ++named[int(o->Name[0])];
    EXPECT_EQ(named[1], 3);
    EXPECT_EQ(named[2], 3);

    // A click on a library sphere picks nothing.
    m.N54Click();
    // The name is the byte 2, the number of the second structure. It matches no atom name in the
    // molecule table, so nothing can be picked by it.
    Click(std::string(1, '\x02'));
    EXPECT_EQ(m.PickedAtom(), -1);
}

TEST_F(PlayerTest, LargeLibraryStructuresAreDrawnCoarser)
{
    // Two structures on both sides of the thresholds: 300 atoms use the
    // reduced precision, 200 bonds become lines; each structure on its own.
    ModelDocument doc;
    LibraryStore& lib = doc.store();
    lib.count = 2;
    // The first structure stays one below both limits and the second meets them exactly. If the
    // sizes were added up over the library, 299 + 300 atoms would make the first one coarse as
    // well.
    const int sizes[2][2] = {{299, 199}, {300, 200}};
    for (int s = 0; s < 2; ++s) {
        ShowStruct& st = lib.structures[s];
        st.atomCount = sizes[s][0];
        st.bondCount = sizes[s][1];
        for (int i = 0; i < st.atomCount; ++i)
            st.atoms[i] = {.name = "C", .spaceFillingRadius = 2, .ballRadius = 1, .x = float(i), .y = float(s * 10)};
        for (int i = 0; i < st.bondCount; ++i)
            st.bonds[i] = {.name = "b", .x1 = float(i), .y1 = float(s * 10), .x2 = float(i + 1), .y2 = float(s * 10),
                           .radius = 0.3f};
    }
    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
    struct Count {
        int spheres = 0, sticks = 0, lines = 0;
        float slices = 0;
    } counts[2];
    for (const auto& o : m.Store().SceneObjects) {
        // Longer names belong to atoms and bonds of molecules; library objects have a single byte
        // at most.
        if (o->NameView().size() > 1)
            continue;
        // Spheres and sticks are assigned by the number in their name, lines by their height: all
        // of the second structure was placed at y = 10 and the first at y = 0.
        const bool second = o->Kind == kLineObject ? o->Vertices[0].y == 10 : o->Name[0] == 2;
        Count& c = counts[second ? 1 : 0];
        if (o->Kind == kSphereObject) {
            ++c.spheres;
            c.slices = o->Slices;
        }
        c.sticks += o->Kind == kStickObject;
        c.lines += o->Kind == kLineObject;
    }
    // At the full precision of 25 the first structure keeps round sticks. The second has its
    // spheres drawn with 15 slices and each of its 200 bonds as a line, with no stick left.
    EXPECT_EQ(counts[0].spheres, 299);
    EXPECT_FLOAT_EQ(counts[0].slices, 25);
    EXPECT_EQ(counts[0].sticks, 199);
    EXPECT_EQ(counts[0].lines, 0);
    EXPECT_EQ(counts[1].spheres, 300);
    EXPECT_FLOAT_EQ(counts[1].slices, 15);
    EXPECT_EQ(counts[1].sticks, 0);
    EXPECT_EQ(counts[1].lines, 200);
}

// ---- Special rotation -------------------------------------------------------------------

// A player with ethanol read, select mode and special rotation on, and the
// C-C bond picked: the side of the first carbon (its hydrogens and the
// hydroxyl) turns.
struct ArmedPlayer {
    // A player of its own and not the fixture's, so that a test can build a fresh one for each
    // case. The pick hook below holds a pointer to this object, so it must stay where it was built
    // and not be copied or moved.
    PlayerModel m{600, 400};
    std::string hit;
    std::string hydrogen; // a hydrogen on the turning side
    int hydrogenSlot = -1;
    // Copied when the bond is picked. Leaving the mode clears the axis in the player, but the turn
    // still has to be measured about it afterwards.
    Vec3 axisPoint, axisDirection;

    ArmedPlayer()
    {
        m.pickAt = [this](int, int) {
            for (const auto& o : m.Store().SceneObjects)
                o->Selected = !hit.empty() && o->NameView() == hit;
        };
        ModelDocument doc;
        AddEthanol(doc.table(), 1, {0, 0, 0});
        EXPECT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
        const AtomRecord& r = m.Table().molecules[0].records[0];
        // One pass over the slots finds both things needed: the bond to the other carbon, which
        // will be clicked, and the first hydrogen, which is followed through the turn.
        for (int k = 0; k < kSlotsPerRecord; ++k) {
            if (r.slots[k].neighbourName[0] == 'C')
                hit = std::string(NameView(r.slots[k].bondName));
            if (r.slots[k].neighbourName[0] == 'H' && hydrogenSlot < 0) {
                hydrogenSlot = k;
                hydrogen = std::string(NameView(r.slots[k].neighbourName));
            }
        }
        // Select mode has to come first, then the special rotation, then the click: a bond sets
        // the axis only while both are on.
        m.N54Click();
        m.N5Click();
        m.MouseDown(PlayerButton::Left, 1, 1);
        m.MouseUp(PlayerButton::Left);
        EXPECT_TRUE(m.AxisSet());
        axisPoint = {m.Scene().AxisPoint.x, m.Scene().AxisPoint.y, m.Scene().AxisPoint.z};
        axisDirection = {m.Scene().AxisDirection.x, m.Scene().AxisDirection.y, m.Scene().AxisDirection.z};
        EXPECT_TRUE(Sphere(hydrogen) && Sphere(hydrogen)->RotatingSide);
    }

    TOGLObject* Sphere(const std::string& name)
    {
        for (const auto& o : m.Store().SceneObjects)
            if (o->Kind == kSphereObject && o->NameView() == name)
                return o.get();
        return nullptr;
    }
    // Drawn reads the centre of the sphere in the view and Stored the position in the model. They
    // differ while a turn is under way and agree again once it is taken over or dropped.
    Vec3 Drawn() { return {Sphere(hydrogen)->Vertices[0].x, Sphere(hydrogen)->Vertices[0].y, Sphere(hydrogen)->Vertices[0].z}; }
    Vec3 Stored() { return m.Table().molecules[0].records[0].slots[hydrogenSlot].neighbourPosition; }

    // Signed angle (degrees, -180..180) that carries `from` to `to` about the axis.
    double TurnBetween(Vec3 from, Vec3 to) const
    {
        const Vec3 d = UnitOrZero(axisDirection);
        // Removes the part that lies along the axis, so that only the turn about it is left to
        // measure.
        auto perp = [&](Vec3 p) {
            const Vec3 v = p - axisPoint;
            return v - d * Dot(v, d);
        };
        const Vec3 a = perp(from), b = perp(to);
        // The sine part comes from the cross product and the cosine part from the dot product.
        // atan2 gives the sign as well and does not need vectors of length 1. About the Z axis,
        // going from X to Y gives +90.
        return std::atan2(double(Dot(d, Cross(a, b))), double(Dot(a, b))) * 180 / std::numbers::pi;
    }
};

TEST_F(PlayerTest, SpecialRotationScrollSequencesWrapAtTheEnds)
{
    // The scroll position is the turn in degrees, and at either end it jumps to the far side: 360
    // becomes 1 and 0 becomes 359. Moving from 359 to 360 thus turns by 1 - 359 = -358, which
    // looks like +2. Moving from 100 to 0 turns by 359 - 100 = 259.
    struct Case {
        const char* what;
        std::vector<int> setup;
        std::vector<int> moves;
        int finalPosition;
        double turn; // degrees of the moves
    } cases[] = {
        {"0 to 90 one step at a time", {}, {}, 90, 90},
        {"359 to 360", {359}, {360}, 1, -358},
        {"1 to 0", {1}, {0}, 359, 358},
        {"100 straight to 0", {100}, {0}, 359, 259},
        {"0 straight to 360", {}, {360}, 1, 1},
    };
    // Fills in the first case's moves, 1 to 90, which would be too long to write in the table.
    for (int p = 1; p <= 90; ++p)
        cases[0].moves.push_back(p);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArmedPlayer a;
        for (int p : c.setup)
            a.m.SetScrollPosition(p);
        // Taken after the setup moves, so the turn measured next is that of the tested moves
        // alone.
        const Vec3 before = a.Drawn();
        for (int p : c.moves)
            a.m.SetScrollPosition(p);
        EXPECT_EQ(a.m.Scroll().position, c.finalPosition);
        EXPECT_EQ(a.m.LastScrollPosition(), c.finalPosition);
        // The measured angle lies between -180 and 180, so the expected one is brought into the
        // same range: 259 becomes -101 and 358 becomes -2.
        EXPECT_NEAR(a.TurnBetween(before, a.Drawn()), std::remainder(c.turn, 360.0), 0.01);
        // Only turned: the distance to the axis stays, the model waits.
        EXPECT_NEAR(Length(a.Drawn() - a.axisPoint), Length(before - a.axisPoint), 1e-3);
        // From a start at 0, the last setup position is also the whole turn so far. The model
        // still holds the unturned position, so the angle between the stored and the earlier drawn
        // place must be just that.
        const double setupTurn = c.setup.empty() ? 0 : c.setup.back();
        EXPECT_NEAR(a.TurnBetween(a.Stored(), before), std::remainder(setupTurn, 360.0), 0.01);
    }
}

TEST_F(PlayerTest, SpecialRotationLeavingTheModeKeepsTheTurnInTheModel)
{
    ArmedPlayer a;
    const Vec3 before = a.Stored();
    for (int p = 1; p <= 90; ++p)
        a.m.SetScrollPosition(p);
    // Switching the mode off writes the turned positions into the model before the axis and the
    // bar are cleared. The 90 degrees are then measured in the stored positions.
    a.m.N5Click();
    EXPECT_FALSE(a.m.Menu().turnChecked);
    EXPECT_FALSE(a.m.AxisSet());
    EXPECT_FALSE(a.m.Scroll().visible || a.m.Scroll().enabled);
    EXPECT_EQ(a.m.Scroll().position, 0);
    EXPECT_EQ(a.m.LastScrollPosition(), 0);
    EXPECT_NEAR(a.TurnBetween(before, a.Stored()), 90, 0.01);
    // Directions follow the moved neighbours.
    const AtomRecord& r = a.m.Table().molecules[0].records[0];
    // A slot holds both the neighbour's position and the direction towards it. The dot product of
    // two unit vectors is 1 only when they point the same way, so this finds a position that was
    // turned without its direction.
    const Vec3 dir = UnitOrZero(a.Stored() - r.position);
    EXPECT_NEAR(Dot(dir, r.slots[a.hydrogenSlot].direction), 1.0f, 1e-5);
}

TEST_F(PlayerTest, SpecialRotationIsDroppedByARebuild)
{
    ArmedPlayer a;
    // This turn of 30 exists only in the drawn objects. The rebuild makes new ones from the
    // unturned model, so it is lost together with the marks that say which objects turn.
    a.m.SetScrollPosition(30);
    a.m.SetDisplayModel(1);
    EXPECT_TRUE(a.m.Scroll().visible); // the axis stays set
    a.m.SetScrollPosition(60);
    EXPECT_NEAR(Length(a.Drawn() - a.Stored()), 0, 1e-5); // nothing is marked any more
    // Leaving select mode keeps the axis and the bar.
    a.m.N54Click();
    EXPECT_TRUE(a.m.AxisSet());
    EXPECT_TRUE(a.m.Scroll().visible);
}

TEST_F(PlayerTest, SpecialRotationTurnsARingSideButNeverTheOtherSide)
{
    // Toluene's ring on the first carbon's side of a C-C bond to a methyl:
    // the walk over the ring comes back to the first carbon and must not go
    // on across the picked bond.
    ModelDocument doc;
    Molecule& mol = doc.table().molecules[0];
    ASSERT_TRUE(NewMethane(0, 0, 0, mol.records, 0, 1));
    mol.recordCount = 1;
    doc.table().moleculeCount = 1;
    // The mark on a slot says where the next group is attached: the ring goes to slot 0 and the
    // methyl to slot 1 of the same carbon.
    mol.records[0].slots[0].marks[0] = 1;
    ASSERT_TRUE(AttachGroup(mol, 1, kGroupBenzene, 0));
    mol.records[0].slots[1].marks[0] = 1;
    ASSERT_TRUE(AttachGroup(mol, 1, kGroupMethyl, 0));
    // The methyl was attached last, so its carbon is the last record. The reference is taken only
    // after both groups are in place.
    const AtomRecord& methyl = mol.records[mol.recordCount - 1];
    ASSERT_EQ(methyl.name[0], 'C');
    std::string bond, methylHydrogen, ringHydrogen;
    // The bond is found by the neighbour it leads to, as the ring is also joined to this carbon by
    // a bond between two carbons.
    for (const NeighbourSlot& s : mol.records[0].slots)
        if (SameName(s.neighbourName, NameView(methyl.name)))
            bond = std::string(NameView(s.bondName));
    for (const NeighbourSlot& s : methyl.slots)
        if (s.neighbourName[0] == 'H')
            methylHydrogen = std::string(NameView(s.neighbourName));
    for (const NeighbourSlot& s : mol.records[3].slots)
        if (s.neighbourName[0] == 'H')
            ringHydrogen = std::string(NameView(s.neighbourName));
    ASSERT_FALSE(bond.empty() || methylHydrogen.empty() || ringHydrogen.empty());

    ASSERT_TRUE(m.ReadPlayerModel(ModelBytes(doc)));
    m.N54Click();
    m.N5Click();
    Click(bond);
    ASSERT_TRUE(m.AxisSet());
    EXPECT_TRUE(Object(ringHydrogen, kSphereObject)->RotatingSide);
    EXPECT_FALSE(Object(methylHydrogen, kSphereObject)->RotatingSide);
    // Copies of the positions, since the objects themselves are moved by the turn.
    const SceneVertex still = Object(methylHydrogen, kSphereObject)->Vertices[0];
    const SceneVertex ring = Object(ringHydrogen, kSphereObject)->Vertices[0];
    m.SetScrollPosition(90);
    // Compared exactly: the other side must not be touched at all, and even a turn by a rounding
    // error would mean that it had been marked.
    EXPECT_EQ(Object(methylHydrogen, kSphereObject)->Vertices[0].x, still.x);
    EXPECT_EQ(Object(methylHydrogen, kSphereObject)->Vertices[0].y, still.y);
    const SceneVertex turned = Object(ringHydrogen, kSphereObject)->Vertices[0];
    // The hydrogen on the ring stands well off the axis, so a quarter turn has to carry it a clear
    // distance.
    EXPECT_GT(std::hypot(turned.x - ring.x, turned.y - ring.y, turned.z - ring.z), 1.0f);
}

TEST_F(PlayerTest, SpecialRotationKeepsTheOrientationOfZeroLengthSticks)
{
    ArmedPlayer a;
    TOGLObject* stick = nullptr;
    // Takes the first stick on the turning side; the same object is looked at before and after, as
    // turning changes objects in place and does not rebuild them.
    for (const auto& o : a.m.Store().SceneObjects)
        if (o->Kind == kStickObject && o->RotatingSide) {
            stick = o.get();
            break;
        }
    ASSERT_NE(stick, nullptr);
    // With both ends at one point the stick has no direction from which new angles could be worked
    // out, so a turn has to leave the old ones as they are.
    stick->Vertices[1] = stick->Vertices[0];
    const float angleA = stick->OrientAngleA, angleB = stick->OrientAngleB, turn = stick->OrientAngle;
    a.m.SetScrollPosition(45);
    EXPECT_EQ(stick->OrientAngleA, angleA);
    EXPECT_EQ(stick->OrientAngleB, angleB);
    EXPECT_EQ(stick->OrientAngle, turn);
    EXPECT_TRUE(std::isfinite(stick->OrientAngle));
}

} // namespace
} // namespace tesmora::player
