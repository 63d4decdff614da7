// molforge's view commands, settings and precision logic, document commands
// and the model library without a window.
#include "builder/DocumentCommands.h"
#include "builder/LibraryDialog.h"
#include "builder/SettingsDialog.h"
#include "builder/ViewCommands.h"
#include "modelfile/LibraryFiles.h"
#include "molecule/NewMolecule.h"
#include "platform/FileStamp.h"
#include "platform/Messages.h"
#include "support/OtherUser.h"
#include "support/TestFiles.h"
#include "scene/PrecisionDialog.h"

#include "builder/Molforge2TestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tesmora::builder {
namespace {

using platform::RecordingMessageSink;
using platform::ScopedMessageSink;
using test::ProgramFolder;
using test::StructureLines;
using test::WriteText;

// A window model whose builders count the builds.
class Molforge2Commands : public ::testing::Test {
protected:
    // The counter is declared before the model, so it is already zero when the model is
    // constructed with builders that increment it. The sink likewise comes before the scope object
    // that refers to it, and so outlives it. Keep this member order.
    Molforge2Commands() : model(800, 600, Counting()), scoped(sink) {}

    // Takes the ordinary builders and wraps only the scene builder, so a test sees real scenes as
    // well as the number of builds.
    SceneBuilders Counting()
    {
        SceneBuilders b = DisplayModelBuilders();
        // The original builder is copied out before the member is overwritten; a wrapper that
        // called the member itself would recurse without end.
        auto real = b.buildScene;
        b.buildScene = [this, real](const SceneBuildContext& c) {
            ++builds;
            real(c);
        };
        return b;
    }

    // Places a molecule the way a user does: choose the tool, then click at 400, 300, the centre
    // of the 800 x 600 window. Tests read the counter after this call, so builds caused by the
    // placement do not matter.
    void PlaceMethane()
    {
        model.MethaneTool();
        model.MouseDown(MouseButton::Left, 400, 300);
        model.MouseUp(MouseButton::Left);
    }

    int builds = 0;
    MainWindowModel model;
    RecordingMessageSink sink;
    ScopedMessageSink scoped;
};

// ---- Display models and view commands ----------------------------------------------

TEST_F(Molforge2Commands, Molforge2DisplayModelSwitchAlwaysRebuildsAndTheComboFollows)
{
    PlaceMethane();
    // Repeated items check that choosing the current model again still rebuilds. Items 0 and 1
    // share one kind, and so do 3 and 4, so the kind alone cannot tell which item the combo must
    // show.
    struct Step {
        int item;
        ModelKind kind;
    } steps[] = {{0, kBallAndStick}, {0, kBallAndStick}, {1, kBallAndStick}, {2, kSpaceFilling}, {3, kSymbolModel},
                 {4, kSymbolModel},  {4, kSymbolModel},  {5, kWireframe},    {0, kBallAndStick}};
    for (const Step& s : steps) {
        const int before = builds;
        model.SetDisplayModel(s.item);
        EXPECT_EQ(builds, before + 1) << "item " << s.item;
        EXPECT_EQ(model.DisplayModelItem(), s.item);
        EXPECT_EQ(model.state().modelKind, s.kind);
        // The three counts are added because a symbol model may draw its atoms as flat or solid
        // texts instead of objects.
        EXPECT_GT(model.store().ObjectCount() + model.store().FlatTextCount() + model.store().SolidTextCount(), 0);
    }
    // These are the settings that separate items of the same kind: the ball-and-stick type for
    // item 1, and solid rather than flat symbols for item 3.
    model.SetDisplayModel(1);
    EXPECT_EQ(model.state().ballStickType, 0);
    model.SetDisplayModel(3);
    EXPECT_TRUE(model.state().symbolStyle.solid);
    EXPECT_FALSE(model.state().symbolStyle.flat);
}

TEST_F(Molforge2Commands, Molforge2LineWidthsKeepOneCheckMarkAndRebuild)
{
    PlaceMethane();
    for (size_t i = 0; i < kLineWidthItems.size(); ++i) {
        const int before = builds;
        SetLineWidth(model, kLineWidthItems[i].width);
        EXPECT_EQ(builds, before + 1);
        // Looks the stored width up in the table again, so each width must lead back to its own
        // entry; two entries with equal widths would fail here.
        EXPECT_EQ(LineWidthItemIndex(model.state().display.lineWidth), int(i));
    }
    // A width outside the table gives -1, which means that no menu item carries the check mark.
    EXPECT_EQ(LineWidthItemIndex(1.0f), 0);
    EXPECT_EQ(LineWidthItemIndex(6.0f), -1);
}

TEST_F(Molforge2Commands, Molforge2TemplateBarGivesEveryToolBackAfterTheLibrary)
{
    ProgramFolder folder;
    WriteText(folder / "模型/a.txt", StructureLines("A", 3));
    LibraryChooser chooser(folder.dir());
    ASSERT_TRUE(chooser.Confirm({"a.txt"}));
    // The library command is used here to bring the controls into their disabled state, with the
    // template bar hidden, which the toggles below start from.
    ASSERT_TRUE(RunLibraryCommand(model, [&] { return &chooser; }));
    ControlStates& c = model.controls();
    EXPECT_FALSE(c.buildToolsEnabled);
    EXPECT_FALSE(c.templateShown);
    ToggleTemplateBar(c); // shown again: everything enabled
    EXPECT_TRUE(c.templateShown);
    EXPECT_TRUE(c.buildToolsEnabled);
    EXPECT_TRUE(c.deleteEnabled);
    ToggleTemplateBar(c); // hidden: the tools stay as they are
    EXPECT_FALSE(c.templateShown);
    EXPECT_TRUE(c.buildToolsEnabled);
    ToggleToolBars(c);
    EXPECT_FALSE(c.toolBarsShown);
    ToggleToolBars(c);
    EXPECT_TRUE(c.toolBarsShown);
}

TEST_F(Molforge2Commands, Molforge2ResetViewKeepsTheAutoRotation)
{
    // The timer is started first, so that the reset has a running rotation it could wrongly stop.
    // Angles, scale, mouse mode and both pressed buttons are then moved off their defaults.
    model.StartAutoRotation(RotateAxis::Y);
    model.scene().Rotation = {10, 20, 30};
    model.scene().Scale = {2, 2, 2};
    model.state().mode = MouseMode::Select;
    model.controls().selectDown = true;
    model.controls().dragDown = true;
    ResetView(model);
    EXPECT_EQ(model.scene().Rotation.x, 0);
    EXPECT_EQ(model.scene().Rotation.y, 0);
    EXPECT_EQ(model.scene().Scale.x, 1);
    EXPECT_FALSE(model.controls().selectDown);
    EXPECT_FALSE(model.controls().dragDown);
    EXPECT_FALSE(model.state().selectMode());
    EXPECT_TRUE(model.controls().autoRotateTimer);
}

TEST_F(Molforge2Commands, Molforge2LabelFontRebuildsWithTheNewFont)
{
    PlaceMethane();
    // Item 4 draws the symbols as flat texts, the objects that carry the font checked below. The
    // switch itself rebuilds, so the counter is read only after it.
    model.SetDisplayModel(4);
    LabelFont f;
    f.font.Name = "DejaVu Sans";
    f.font.Size = 14;
    f.colour = ColorRef(255, 0, 0);
    const int before = builds;
    SetLabelFont(model, f);
    EXPECT_EQ(builds, before + 1);
    ASSERT_GT(model.store().FlatTextCount(), 0);
    EXPECT_EQ(model.store().FlatTexts[0]->Font, f.font);
}

TEST(Molforge2Addresses, HelpWebAndMailComeFromTheProgramFolderAndTheSettings)
{
    EXPECT_EQ(HelpPagePath("/opt/q/"), "/opt/q/帮助/index.htm");
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // has this prefix. Other tests here check prefixes the same way.
    EXPECT_EQ(WebPageAddress().rfind("http", 0), 0u);
    EXPECT_EQ(MailLink().rfind("mailto:", 0), 0u);
}

// ---- Precision ----------------------------------------------------------------------------

TEST(Molforge2Precision, BarPositionIsThePrecisionTruncatedWithinTheBar)
{
    // The bar runs from 10 to 40. 25.9 loses its fraction and gives 25, 5 is raised to 10 and 99
    // lowered to 40. NaN must end at 10: it compares false with both limits, and converting it to
    // int is undefined.
    const struct {
        float precision;
        int position;
    } cases[] = {{25, 25}, {25.9f, 25}, {10, 10}, {40, 40}, {5, 10}, {99, 40}, {NAN, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(PrecisionBarPosition(c.precision), c.position) << c.precision;
}

TEST_F(Molforge2Commands, Molforge2PrecisionCancelStillRebuildsWithReducedPrecision)
{
    PlaceMethane();
    const int before = builds;
    // The command takes the dialog as a callable and does its own work once that returns. An empty
    // callable changes no value, yet the reduced precision is set to 20 for a precision of 25 and
    // the scene is built again.
    PrecisionCommand(model, [] {}); // the dialog was cancelled
    EXPECT_EQ(builds, before + 1);
    EXPECT_EQ(model.state().display.precision, 25);
    EXPECT_EQ(model.state().display.reducedPrecision, 20);
}

TEST_F(Molforge2Commands, Molforge2PrecisionFortyGivesLargeLibraryStructuresThirtyFive)
{
    // The structure is written straight into the library store, so no file is needed. With 300
    // atoms and no bonds, the expected object count is exactly 300.
    LibraryStore& lib = model.library();
    lib.count = 1;
    ShowStruct& s = lib.structures[0];
    s.atomCount = 300;
    s.bondCount = 0;
    for (int a = 0; a < 300; ++a) {
        s.atoms[a].name = "C";
        s.atoms[a].ballRadius = 0.2f;
        // One unit between neighbours with a ball radius of 0.2 keeps the atoms apart.
        s.atoms[a].x = float(a);
    }
    // The callable plays the user's part and sets 40. The balls must then be built with the
    // reduced value 35, not 40, because the structure is large.
    PrecisionCommand(model, [&] { model.state().display.precision = 40; });
    EXPECT_EQ(model.state().display.reducedPrecision, 35);
    // The count is asserted first; with an empty store the loop below would pass without checking
    // a single ball.
    ASSERT_EQ(model.store().ObjectCount(), 300);
    for (const auto& o : model.store().SceneObjects)
        ASSERT_EQ(o->Slices, 35);
}

// ---- Environment settings ------------------------------------------------------------------

DisplaySettings OddSettings()
{
    // The values lie between the steps of the controls, so rounding shows. Background red 0.2013 x
    // 255 is 51.33 and becomes 51/255; ambient 0.456 x 100 is 45.6 and becomes 0.46; light
    // position -2.6 becomes -3.
    DisplaySettings d;
    d.background = {0.2013f, 0.5f, 0.999f};
    d.ambient[0] = 0.333f, d.ambient[1] = 0.3f, d.ambient[2] = 0.456f;
    d.diffuse[0] = 0.9f, d.diffuse[1] = 0.87f, d.diffuse[2] = 0.12f;
    d.lightPosition[0] = 1.4f, d.lightPosition[1] = -2.6f, d.lightPosition[2] = 1;
    d.carbon = {0.25f, 0.21f, 0.15f};
    d.benzeneBond = {0.749f, 0.384f, 0.051f};
    return d;
}

// Compares bytes, which is stricter than comparing floats, since 0.0 and -0.0 differ. It works
// only while the settings hold plain values; a string or a pointer among them would make the
// result meaningless.
bool SameValues(const DisplaySettings& a, const DisplaySettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DialogsSettings, CancelRestoresTheRoundedValuesAndTwiceEqualsOnce)
{
    DisplaySettings d = OddSettings();
    SettingsController c(d);
    c.Create();
    // Fill puts the values on the controls, and this rounded state is what Cancel returns to, not
    // the unrounded values the test began with.
    c.Fill(FillRule::Round);
    c.Show();
    // Bars 0 to 2 set the background, 3 to 5 the ambient light and 6 to 8 the diffuse light. One
    // of each is moved, along with a light track and a swatch, so that Cancel has something to
    // undo in every group.
    c.SetBar(0, 7);
    c.SetBar(4, 99);
    c.SetBar(7, 3);
    c.SetTrack(2, 0);
    c.SetSwatch(kSwatchCarbon, SwatchRgb(1, 2, 3));
    c.Cancel();

    // Every value is the one the dialog showed: rounded to its control step.
    EXPECT_FLOAT_EQ(d.background.r, float(51 / 255.0));
    EXPECT_FLOAT_EQ(d.background.b, float(255 / 255.0));
    EXPECT_FLOAT_EQ(d.ambient[0], 0.33f);
    EXPECT_FLOAT_EQ(d.ambient[2], 0.46f);
    EXPECT_FLOAT_EQ(d.diffuse[0], 0.9f);
    // The odd settings set no specular value. It is 0.87 because the diffuse bars write the
    // specular colour too.
    EXPECT_FLOAT_EQ(d.specular[1], 0.87f);
    EXPECT_FLOAT_EQ(d.lightPosition[0], 1);
    EXPECT_FLOAT_EQ(d.lightPosition[1], -3);
    EXPECT_FLOAT_EQ(d.lightPosition[2], 1);
    EXPECT_FLOAT_EQ(d.carbon.r, float(64 / 255.0));
    EXPECT_FLOAT_EQ(d.benzeneBond.b, float(13 / 255.0));
    EXPECT_EQ(d.ambient[3], 1);
    EXPECT_EQ(d.lightPosition[3], 0);

    // A second round must change nothing: a value already on a control step rounds to that same
    // step, as 51/255 gives bar 51 again.
    const DisplaySettings once = d;
    c.Fill(FillRule::Round);
    c.Show();
    c.SetBar(2, 0);
    c.Cancel();
    EXPECT_TRUE(SameValues(d, once));
}

TEST(DialogsSettings, FillRoundsInMolforgeAndTruncatesInThePlayer)
{
    // 0.9f is stored slightly below 0.9, so times 100 it is about 89.999998: rounding gives 90 and
    // truncating 89. The product has to be formed in double, because a float product would already
    // round up to 90. 0.999 x 255 is about 254.7, giving 255 or 254.
    const struct {
        FillRule rule;
        int diffuseBar; // 0.9 x 100
        int backgroundBar; // 0.999 x 255
    } cases[] = {{FillRule::Round, 90, 255}, {FillRule::Truncate, 89, 254}};
    for (const auto& k : cases) {
        DisplaySettings d = OddSettings();
        SettingsController c(d);
        c.Fill(k.rule);
        EXPECT_EQ(c.Bar(6), k.diffuseBar);
        EXPECT_EQ(c.Bar(2), k.backgroundBar);
    }
}

TEST(DialogsSettings, BackgroundBarsRepaintThePreviewAndTheLightBarsDoNot)
{
    DisplaySettings d;
    SettingsController c(d);
    std::vector<uint32_t> painted;
    c.drawPreview = [&](uint32_t colour) { painted.push_back(colour); };
    int accepted = 0;
    c.onAccepted = [&] { ++accepted; };
    c.Create();
    // Create paints the preview once by itself, in black, before any bar has moved.
    ASSERT_EQ(painted, std::vector<uint32_t>{0});
    c.Fill(FillRule::Round);
    c.Show();
    // Paints made while filling and showing the dialog are dropped, so the counts below belong to
    // the bar movements alone.
    painted.clear();
    c.SetBar(0, 200);
    c.SetBar(1, 100);
    ASSERT_EQ(painted.size(), 2u);
    // Each repaint uses all three background bars as they stand, so the second one still contains
    // the 200 set by the first; blue has not been moved and stays 0.
    EXPECT_EQ(painted.back(), SwatchRgb(200, 100, 0));
    EXPECT_FLOAT_EQ(d.background.r, float(200 / 255.0));
    // Bar 6 changes diffuse and specular red together. A track position is the light coordinate
    // plus 5, so position 9 gives 4. Neither control may add a repaint.
    c.SetBar(6, 50);
    c.SetTrack(0, 9);
    EXPECT_EQ(painted.size(), 2u);
    EXPECT_FLOAT_EQ(d.diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(d.specular[0], 0.5f);
    EXPECT_FLOAT_EQ(d.lightPosition[0], 4);
    // An ambient bar shares the background's handler: the preview repaints.
    c.SetBar(3, 80);
    EXPECT_EQ(painted.size(), 3u);
    EXPECT_FLOAT_EQ(d.ambient[0], 0.8f);
    c.Accept();
    EXPECT_EQ(accepted, 1);
    EXPECT_FLOAT_EQ(d.background.r, float(200 / 255.0)); // kept
}

TEST_F(Molforge2Commands, Molforge2SettingsCommandAppliesTheLightAndRebuildsEvenOnCancel)
{
    PlaceMethane();
    // The controller works directly on the model's settings, so moving a bar changes them at once.
    // The scene and the light get the values from the settings command, after its callable has
    // returned.
    SettingsController c(model.state().display);
    c.Create();
    const int before = builds;
    SettingsCommand(model, [&] {
        c.Fill(FillRule::Round);
        c.Show();
        c.SetBar(3, 70);
        c.SetTrack(1, 10);
    });
    EXPECT_EQ(builds, before + 1);
    EXPECT_FLOAT_EQ(model.scene().Ambient.r, 0.7f);
    // Track position 10 minus 5 gives the light coordinate 5.
    EXPECT_FLOAT_EQ(model.light().Position[1], 5);
    SettingsCommand(model, [&] {
        c.Fill(FillRule::Round);
        c.Show();
        c.SetBar(3, 10);
        // Cancel goes back to the values of this second Fill, so the 0.7 accepted in the first run
        // stays and the 0.1 is dropped. The command rebuilds all the same.
        c.Cancel();
    });
    EXPECT_EQ(builds, before + 2);
    EXPECT_FLOAT_EQ(model.scene().Ambient.r, 0.7f);
}

// ---- Document commands ------------------------------------------------------------------

class Documents : public ::testing::Test {
protected:
    // The commands work on the fixture's own name, caption and edit count, so tests can set these
    // and see the results directly. All three are declared before the commands, as are the
    // document and the folder.
    Documents() : commands(doc, {current, last, edits}, folder.dir()), scoped(sink)
    {
        DocumentCommands::Hooks& h = commands.hooks;
        h.sceneWorthSaving = [this] { return worth; };
        h.askSave = [this] {
            ++prompts;
            // A "yes" runs the real save instead of just reporting success, so a save dialog
            // cancelled on the way turns the answer into a cancel.
            if (promptAnswer == SaveChoice::Saved)
                return commands.SaveForPrompt();
            return promptAnswer;
        };
        h.chooseFile = [this](const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            // An empty queue acts as a cancelled dialog. A test that queues nothing thereby checks
            // cancelling, and a dialog nobody expected makes the command fail.
            if (answers.empty())
                return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        h.resetModel = [this] {
            ++resets;
            ResetModelDocument(doc);
        };
        // Only counts the call. No window is attached, so tests look at the document itself for
        // what was read.
        h.applyDocument = [this](const ModelReadResult&) { ++applied; };
        h.giveToolsBack = [this] { ++toolsBack; };
        h.setCaption = [this](const std::string& c) { caption = c; };
    }

    // Fills the first table entry directly, without a tool or an edit, so the edit count stays as
    // it is. A failed assertion here ends only this helper, not the test that called it.
    void PutMethane()
    {
        Molecule& m = doc.table().molecules[0];
        ASSERT_TRUE(NewMethane(0, 0, 0, m.records, 0, 1));
        m.recordCount = 1;
        doc.table().moleculeCount = 1;
    }

    ProgramFolder folder;
    ModelDocument doc;
    std::string current, last, caption = "Tesmora-Quintar";
    int edits = 0;
    DocumentCommands commands;
    bool worth = false;
    SaveChoice promptAnswer = SaveChoice::NotSaved;
    int prompts = 0, resets = 0, applied = 0, toolsBack = 0;
    std::deque<std::optional<std::string>> answers;
    std::vector<FileDialogRequest> requests;
    RecordingMessageSink sink;
    ScopedMessageSink scoped;
};

TEST_F(Documents, SaveOfAnUntitledDocumentAsksOnceThenWritesTheSamePath)
{
    PutMethane();
    edits = 3;
    const std::string path = folder / "三维例子/first"; // no extension: ".mq3" is added
    // One answer for two saves: had the second save opened a dialog, it would have found the queue
    // empty and failed.
    answers = {path};
    ASSERT_TRUE(commands.Save());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, FileDialogKind::Save);
    EXPECT_EQ(requests[0].folder, folder.dir() + "三维例子");
    EXPECT_EQ(requests[0].filter, "*.mq3");
    EXPECT_EQ(current, path + ".mq3");
    EXPECT_EQ(caption, "Tesmora-Quintar-[" + path + ".mq3]");
    EXPECT_EQ(edits, 0);
    ASSERT_TRUE(std::filesystem::exists(path + ".mq3"));
    // The file is removed so that its presence after the second save proves that it was written
    // again.
    std::filesystem::remove(path + ".mq3");
    edits = 1;
    ASSERT_TRUE(commands.Save());
    EXPECT_EQ(requests.size(), 1u); // not asked again
    EXPECT_TRUE(std::filesystem::exists(path + ".mq3"));
    EXPECT_EQ(edits, 0);
}

TEST_F(Documents, SaveAsThenSaveWriteTheNewPath)
{
    PutMethane();
    const std::string a = folder / "a.mq3", b = folder / "b.mq3";
    answers = {a};
    ASSERT_TRUE(commands.Save());
    answers = {b};
    ASSERT_TRUE(commands.SaveAs());
    EXPECT_EQ(current, b);
    // With the file gone, its return shows that the plain Save follows the name chosen in Save As
    // and not the first one.
    std::filesystem::remove(b);
    ASSERT_TRUE(commands.Save());
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(caption, "Tesmora-Quintar-[" + b + "]");
}

TEST_F(Documents, CancellingTheSaveDialogWritesNothingAndKeepsEditCount)
{
    edits = 2;
    EXPECT_FALSE(commands.Save());
    // Save returns false for a cancelled dialog as well as for a failed write; this call is how a
    // caller recognises the cancelled dialog.
    EXPECT_TRUE(commands.Cancelled());
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(current.empty());
    EXPECT_EQ(caption, "Tesmora-Quintar");
}

TEST_F(Documents, AFailedWriteChangesNoDocumentState)
{
    // The name is already set, so no dialog opens, and the write fails because the folder does not
    // exist.
    current = folder / "missing-folder/x.mq3";
    caption = "before";
    edits = 4;
    EXPECT_FALSE(commands.Save());
    EXPECT_EQ(caption, "before");
    EXPECT_EQ(edits, 4);
    ASSERT_EQ(sink.entries.size(), 1u);
    // The headline names the model file, the next line says why.
    EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Error);
    EXPECT_EQ(sink.entries[0].text.rfind("不能保存模型文件：" + current + "\n", 0), 0u) << sink.entries[0].text;
}

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps line ends unchanged. A file that cannot be opened gives an empty string,
    // which later tests rely on when they compare the contents before and after a first save.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two windows on one model: a save of a file that the other window saved
// since this one read or last saved it asks first; "否" keeps the other save
// and changes no document state, "是" replaces it. No question when only this
// window saved, nor after it read the file again.
TEST_F(Documents, ASaveOverAnotherWindowsSaveAsksFirst)
{
    PutMethane();
    const std::string path = folder / "shared.mq3";
    ASSERT_TRUE(commands.SaveTo(path));
    current = path;
    ModelDocument otherDoc;
    std::string otherCurrent, otherLast;
    int otherEdits = 0;
    // The second window gets no hooks. It loads its model by path and then has a name, so its
    // saves need no dialog. Its messages reach the same sink, so the entry counts below cover both
    // windows.
    DocumentCommands other(otherDoc, {otherCurrent, otherLast, otherEdits}, folder.dir());
    ASSERT_TRUE(other.StartupLoad(path));

    otherDoc.view.rotation[0] = 30; // the other window turns the model and saves
    ASSERT_TRUE(other.Save());
    // The second save follows the window's own first one and must not take that for a change made
    // by somebody else.
    ASSERT_TRUE(other.Save());
    EXPECT_TRUE(sink.entries.empty()) << "only the other window saved";
    const std::string theirs = FileBytes(path);

    doc.view.rotation[1] = 45; // this window turns it another way and saves
    edits = 2;
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(commands.Save());
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, RecordingMessageSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].text, platform::ChangedOnDiskQuestion(path));
    EXPECT_EQ(FileBytes(path), theirs);
    EXPECT_EQ(edits, 2);
    // The save prompt's "是" goes the same way.
    sink.answers = {platform::Answer::No};
    // A refused replacement is reported as a cancel, so the command that raised the save prompt
    // stops instead of dropping the edits.
    EXPECT_EQ(commands.SaveForPrompt(), SaveChoice::Cancelled);
    EXPECT_EQ(FileBytes(path), theirs);

    sink.answers = {platform::Answer::Yes};
    ASSERT_TRUE(commands.Save());
    EXPECT_EQ(edits, 0);
    const std::string mine = FileBytes(path);
    EXPECT_NE(mine, theirs);
    // Three questions so far: two answered with no and one with yes.
    EXPECT_EQ(sink.entries.size(), 3u);

    // The roles are now reversed: this window's save is news to the other one, which gets the
    // fourth question. After it reads the file again its save goes through, and the count stays at
    // four.
    sink.answers = {platform::Answer::No};
    EXPECT_FALSE(other.Save());
    EXPECT_EQ(FileBytes(path), mine);
    ASSERT_TRUE(other.ReadFile(path, true)); // read again: the file as it is
    ASSERT_TRUE(other.Save());
    EXPECT_EQ(sink.entries.size(), 4u);
    // No question came up without an answer prepared for it.
    EXPECT_EQ(sink.unscriptedAsks, 0);
}

// Save As under a name no file had when the save dialog looked: where another
// window saved a model there before this one's save, it is asked about, and
// "否" keeps it; without one the model is saved unasked. A file the dialog
// found there (the user agreed to replace it) is replaced unasked.
// A name typed without the extension: the dialog asked about that name, not
// about the model the save then replaces, so the save asks; "否" keeps it.
TEST_F(Documents, AModelTheDialogDidNotShowIsAskedAboutBeforeItIsReplaced)
{
    PutMethane();
    const std::string typed = folder / "x", model = typed + ".mq3";
    for (const int answer : {platform::Answer::No, platform::Answer::Yes}) {
        SCOPED_TRACE(answer == platform::Answer::Yes ? "是" : "否");
        // The contents are written anew in each pass, so the comparison below shows whether this
        // pass replaced them.
        std::ofstream(model, std::ios::trunc) << "the model already there";
        // Without a current name, Save has to go through the dialog.
        current.clear();
        sink.clear();
        sink.answers = {answer};
        answers = {typed};
        EXPECT_EQ(commands.Save(), answer == platform::Answer::Yes);
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, ReplaceModelQuestion(model));
        EXPECT_EQ(FileBytes(model) == "the model already there", answer == platform::Answer::No);
    }
    // A name typed whole was asked about by the dialog itself.
    sink.clear();
    current.clear();
    answers = {model};
    EXPECT_TRUE(commands.Save());
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(Documents, ASaveUnderAChosenNameAsksAboutAFileSavedThereSince)
{
    PutMethane();
    for (const bool found : {false, true})
        for (const bool meanwhile : {false, true}) {
            SCOPED_TRACE(std::string(found ? "a file found there" : "no file there") +
                         (meanwhile ? ", another window saves" : ""));
            const std::string path = folder / "new.mq3";
            std::filesystem::remove(path);
            if (found) {
                std::ofstream(path) << "the model the user agreed to replace";
            }
            // Records the state of the file at the moment the dialog would have returned. This
            // must come before the other window's save, since the later save compares the file
            // with this record.
            const platform::KnownFile chosen = platform::ChosenFile(path);
            if (meanwhile) {
                ModelDocument otherDoc;
                std::string otherCurrent, otherLast;
                int otherEdits = 0;
                DocumentCommands other(otherDoc, {otherCurrent, otherLast, otherEdits}, folder.dir());
                ASSERT_TRUE(other.SaveTo(path));
            }
            // Read after the other window's save, so a refusal must leave exactly that window's
            // bytes. Where no file exists it is empty.
            const std::string before = FileBytes(path);
            sink.clear();
            sink.answers = {platform::Answer::No};
            // Only a save made in the meantime raises the question; whether a file was there when
            // the name was chosen makes no difference.
            EXPECT_EQ(commands.SaveTo(path, &chosen), !meanwhile);
            EXPECT_EQ(sink.entries.size(), meanwhile ? 1u : 0u);
            if (meanwhile) {
                EXPECT_EQ(sink.entries[0].text, platform::ChangedOnDiskQuestion(path));
                EXPECT_EQ(FileBytes(path), before);
            } else {
                EXPECT_NE(FileBytes(path), before);
            }
        }
}

// A teacher's model in the staff's shared folder: the document commands'
// save by a colleague asks before it makes the model the colleague's.
TEST_F(Documents, ASaveThatWouldTakeAColleaguesFileAsksFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    test::ScratchDir dir("molforge-model");
    const std::string path = test::StaffFolder(dir.path()) + "/甲烷.mq3";
    PutMethane();
    ASSERT_TRUE(commands.SaveTo(path));
    // The file is saved first and changes owner afterwards, so the save that follows comes from
    // somebody other than its owner.
    ASSERT_TRUE(test::GiveToTeacher(path));
    test::ExpectAColleagueIsAskedBeforeTakingIt(path, {"model", path});
}

TEST_F(Documents, OpenGivesTwoHyphensAndSavingGivesOne)
{
    PutMethane();
    const std::string path = folder / "m.mq3";
    ASSERT_TRUE(commands.SaveTo(path));
    // Empties the document directly, not through the hook. The molecule found after opening must
    // therefore come from the file, and the reset count of 1 belongs to Open alone.
    ResetModelDocument(doc);
    edits = 0;
    answers = {path};
    ASSERT_TRUE(commands.Open());
    EXPECT_EQ(requests.back().kind, FileDialogKind::Open);
    EXPECT_EQ(caption, "Tesmora--Quintar-[" + path + "]");
    EXPECT_EQ(last, caption);
    EXPECT_EQ(current, path);
    EXPECT_EQ(doc.table().moleculeCount, 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(toolsBack, 1);
    ASSERT_TRUE(commands.Save());
    EXPECT_EQ(caption, "Tesmora-Quintar-[" + path + "]");
}

TEST_F(Documents, AFailedOpenLeavesTheDocumentUntitledSoSaveAsksForAName)
{
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } files[] = {{"magic.mq3", {"1999", "1"}}, {"short.mq3", {"2107", "1", "x"}}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteText(folder / f.name, f.lines);
        current = "old.mq3";
        edits = 5;
        answers = {folder / f.name};
        EXPECT_FALSE(commands.Open());
        // The old name must go, or the next Save would write to old.mq3 without asking.
        EXPECT_TRUE(current.empty());
        EXPECT_EQ(edits, 5);
        // The reference points into the array, so the difference is the index of the case: one
        // call is expected after the first file and two after the second.
        EXPECT_EQ(toolsBack, int(&f - files) + 1); // the tools come back all the same
        EXPECT_FALSE(sink.texts().empty());
        EXPECT_EQ(sink.texts().back().rfind("不能打开文件", 0), 0u);
        const size_t asked = requests.size();
        answers = {std::nullopt};
        EXPECT_FALSE(commands.Save());
        EXPECT_EQ(requests.size(), asked + 1); // a name was asked for
        EXPECT_EQ(requests.back().kind, FileDialogKind::Save);
    }
}

TEST_F(Documents, TheSavePromptsThreeAnswers)
{
    PutMethane();
    const std::string opened = folder / "o.mq3";
    ASSERT_TRUE(commands.SaveTo(opened));
    const struct {
        const char* what;
        SaveChoice answer;
        std::vector<std::optional<std::string>> dialogs; // save dialog, then open dialog
        bool opens;
        bool saved;
    } cases[] = {
        {"是, named", SaveChoice::Saved, {folder / "s.mq3", opened}, true, true},
        {"是, save dialog cancelled", SaveChoice::Saved, {std::nullopt}, false, false},
        {"否", SaveChoice::NotSaved, {opened}, true, false},
        {"取消", SaveChoice::Cancelled, {}, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Removed for every case, so that its presence afterwards shows whether this case saved.
        std::filesystem::remove(folder / "s.mq3");
        current.clear();
        // The prompt needs both a scene worth saving and a nonzero edit count. The name is cleared
        // as well, so that a "yes" has to ask for one.
        worth = true;
        edits = 1;
        promptAnswer = k.answer;
        answers.assign(k.dialogs.begin(), k.dialogs.end());
        const int before = prompts, backBefore = toolsBack;
        EXPECT_EQ(commands.Open(), k.opens);
        EXPECT_EQ(prompts, before + 1);
        EXPECT_EQ(std::filesystem::exists(folder / "s.mq3"), k.saved);
        // A cancelled prompt stops the command before anything else.
        EXPECT_EQ(toolsBack, backBefore + (k.opens ? 1 : 0));
    }
    // No prompt for a scene not worth saving, nor for an unmodified model.
    const int before = prompts;
    worth = false;
    edits = 1;
    answers = {opened};
    commands.Open();
    worth = true;
    edits = 0;
    answers = {opened};
    commands.Open();
    EXPECT_EQ(prompts, before);
}

TEST_F(Documents, StartupLoadGivesOneHyphen)
{
    PutMethane();
    const std::string path = folder / "start.mq3";
    ASSERT_TRUE(commands.SaveTo(path));
    caption = "Tesmora-Quintar";
    ASSERT_TRUE(commands.StartupLoad(path));
    EXPECT_EQ(caption, "Tesmora-Quintar-[" + path + "]");
    EXPECT_EQ(last, caption);
    EXPECT_EQ(current, path);
    // An empty path loads nothing and leaves the document untitled, even though a model was loaded
    // just before.
    EXPECT_FALSE(commands.StartupLoad(""));
    EXPECT_TRUE(current.empty());
}

TEST(DocumentsNames, ModelExtensionIsAddedOnlyWhenTheNameHasNone)
{
    EXPECT_EQ(WithModelExtension("/a/b"), "/a/b.mq3");
    EXPECT_EQ(WithModelExtension("/a/b.mq3"), "/a/b.mq3");
    // Only a dot in the last path component counts as an extension; the one in the folder name
    // does not. A different extension, as in the next case, is left alone.
    EXPECT_EQ(WithModelExtension("/a.d/b"), "/a.d/b.mq3");
    EXPECT_EQ(WithModelExtension("/a/b.txt"), "/a/b.txt");
}

// ---- Model library ---------------------------------------------------------------------------

TEST(DialogsLibrary, ChooserTakesTheFirstFourOfFiveAndConfirmingTwiceBuildsTheSamePaths)
{
    ProgramFolder folder;
    // The files are created out of order, so the expected list shows that the chooser sorts the
    // names.
    for (const char* n : {"e.txt", "a.txt", "c.txt", "b.txt", "d.txt"})
        WriteText(folder / (std::string("模型/") + n), StructureLines(n, 2));
    RecordingMessageSink sink;
    ScopedMessageSink scoped(sink);
    LibraryChooser chooser(folder.dir());
    const std::vector<std::string> names = chooser.ListFiles();
    ASSERT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    chooser.Show();
    ASSERT_TRUE(chooser.Confirm(names));
    const std::string lib = folder.dir() + "模型/";
    EXPECT_EQ(chooser.ChosenPaths(),
              (std::vector<std::string>{lib + "a.txt", lib + "b.txt", lib + "c.txt", lib + "d.txt"}));
    EXPECT_EQ(chooser.Caption(), "Tesmora--Quintar-[-" + lib + "a.txt-" + lib + "b.txt-" + lib + "c.txt-" + lib +
                                     "d.txt-]");
    // Confirming again must build the list afresh; appending would mix in the paths of the first
    // time.
    const auto first = chooser.SelectedPaths();
    ASSERT_TRUE(chooser.Confirm(names));
    EXPECT_EQ(chooser.SelectedPaths(), first);

    // A refused file, then the same choice confirmed again.
    WriteText(folder / "模型/bad.txt", {"x2107", "bad"});
    chooser.Show();
    EXPECT_FALSE(chooser.Confirm({"a.txt", "bad.txt"}));
    EXPECT_FALSE(chooser.Accepted());
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"文件的格式不正确，无法打开"});
    // A refused choice must also give the same paths each time, with nothing left over from the
    // attempt before.
    const auto refused = chooser.SelectedPaths();
    EXPECT_FALSE(chooser.Confirm({"a.txt", "bad.txt"}));
    EXPECT_EQ(chooser.SelectedPaths(), refused);

    // Nothing selected: accepted with no path.
    chooser.Show();
    EXPECT_TRUE(chooser.Confirm({}));
    EXPECT_EQ(chooser.SelectedCount(), 0);
    EXPECT_EQ(chooser.Caption(), "Tesmora--Quintar-[-]");
}

TEST_F(Molforge2Commands, Molforge2LibraryCommandDisablesTheToolsAndKeepsEditCount)
{
    ProgramFolder folder;
    WriteText(folder / "模型/one.txt", StructureLines("One", 3));
    WriteText(folder / "模型/two.txt", StructureLines("Two", 2));
    PlaceMethane();
    model.state().currentFileName = "/some/file.mq3";
    model.state().editCount = 0; // no prompt
    // A tool and a group are left pending, so the checks below show that the command clears both.
    model.state().mode = MouseMode::PlaceBenzene;
    model.state().pendingGroup = kGroupMethyl;
    LibraryChooser chooser(folder.dir());
    chooser.Show();
    ASSERT_TRUE(chooser.Confirm({"one.txt", "two.txt"}));
    std::string progressText;
    // With edits pending the command asks, and "not saved" lets it go on. The 7 must still be
    // there afterwards, because loading a library does not reset the count.
    model.state().editCount = 7;
    model.askSave = [] { return SaveChoice::NotSaved; };
    ASSERT_TRUE(RunLibraryCommand(model, [&] { return &chooser; }, [&](const std::string& t) { progressText = t; }));
    EXPECT_EQ(model.state().editCount, 7);
    // Without a name the next Save has to ask, so it cannot write over the model that was open
    // before the library.
    EXPECT_TRUE(model.state().currentFileName.empty());
    EXPECT_EQ(model.caption(), chooser.Caption());
    EXPECT_FALSE(model.controls().buildToolsEnabled);
    EXPECT_FALSE(model.controls().templateShown);
    EXPECT_EQ(model.state().mode, MouseMode::None);
    EXPECT_EQ(model.state().pendingGroup, kGroupNone);
    EXPECT_EQ(model.table().moleculeCount, 0);
    EXPECT_EQ(model.library().count, 2);
    EXPECT_EQ(progressText, "正在创建对象，请稍侯....");
    // Three atoms and two bonds, two atoms and one bond, nothing else.
    EXPECT_EQ(model.store().ObjectCount(), 3 + 2 + 2 + 1);
}

TEST_F(Molforge2Commands, Molforge2RefusedOrCancelledLibraryChangesNothing)
{
    ProgramFolder folder;
    WriteText(folder / "模型/bad.txt", {"not a number"});
    PlaceMethane();
    model.state().currentFileName = "/some/file.mq3";
    model.setCaption("Tesmora-Quintar-[/some/file.mq3]");
    LibraryChooser chooser(folder.dir());
    chooser.Show();
    EXPECT_FALSE(chooser.Confirm({"bad.txt"}));
    // Two ways to get no library: a chooser that was shown but refused its file, and a null
    // pointer for a cancelled dialog. Both must leave name, caption, tools and molecule alone.
    EXPECT_FALSE(RunLibraryCommand(model, [&] { return &chooser; }));
    EXPECT_FALSE(RunLibraryCommand(model, [] { return nullptr; }));
    EXPECT_EQ(model.state().currentFileName, "/some/file.mq3");
    EXPECT_EQ(model.caption(), "Tesmora-Quintar-[/some/file.mq3]");
    EXPECT_TRUE(model.controls().buildToolsEnabled);
    EXPECT_EQ(model.table().moleculeCount, 1);
    // A cancelled save prompt stops the command before the chooser.
    model.state().editCount = 1;
    model.askSave = [] { return SaveChoice::Cancelled; };
    // The flag shows that the callable was never run, which the false result alone would not
    // prove.
    bool chooserShown = false;
    EXPECT_FALSE(RunLibraryCommand(model, [&] {
        chooserShown = true;
        return nullptr;
    }));
    EXPECT_FALSE(chooserShown);
}

// ---- Binding to the window model ---------------------------------------------------------

TEST_F(Molforge2Commands, Molforge2DocumentCommandsOverTheWindowModelGiveTheToolsBack)
{
    ProgramFolder folder;
    WriteText(folder / "模型/one.txt", StructureLines("One", 3));
    PlaceMethane();
    MolforgeState& st = model.state();
    DocumentCommands docs(model.document(), {st.currentFileName, st.lastCaption, st.editCount}, folder.dir());
    BindToWindowModel(docs, model);
    std::deque<std::string> paths = {folder / "saved.mq3"};
    // Set after the binding, so the test's answer is the one in force. It takes a path without
    // checking for an empty queue, so each dialog needs its path queued beforehand.
    docs.hooks.chooseFile = [&](const FileDialogRequest&) -> std::optional<std::string> {
        std::string p = paths.front();
        paths.pop_front();
        return p;
    };
    // The turn is made before saving so that the file contains it; after Open the y angle must be
    // 25.
    model.scene().Rotation = {15, 25, 35};
    // The save also sets the edit count to zero, so the library command and the Open that follow
    // have no edits to ask about.
    ASSERT_TRUE(docs.Save());
    EXPECT_EQ(model.caption(), "Tesmora-Quintar-[" + folder / "saved.mq3" + "]");

    LibraryChooser chooser(folder.dir());
    ASSERT_TRUE(chooser.Confirm({"one.txt"}));
    ASSERT_TRUE(RunLibraryCommand(model, [&] { return &chooser; }));
    ASSERT_FALSE(model.controls().buildToolsEnabled);

    paths = {folder / "saved.mq3"};
    // Opening a model has to undo the library state completely: tools enabled, library empty, and
    // the one saved molecule back in the table.
    ASSERT_TRUE(docs.Open());
    EXPECT_TRUE(model.controls().buildToolsEnabled);
    EXPECT_EQ(model.table().moleculeCount, 1);
    EXPECT_EQ(model.library().count, 0);
    EXPECT_EQ(model.scene().Rotation.y, 25);
    EXPECT_EQ(st.editCount, 0);
    EXPECT_EQ(model.caption(), "Tesmora--Quintar-[" + folder / "saved.mq3" + "]");
    // Methane consists of several atoms and bonds, so more than one object shows that the scene
    // was built from the opened model.
    EXPECT_GT(model.store().ObjectCount(), 1);
}

} // namespace
} // namespace tesmora::builder
