/*
 * Holds the state behind the molecule builder's window and turns its input into changes of two
 * linked stores: the document's molecule table and the scene objects built from it. Clicks set the
 * mode and the pick, tools edit the table at the picked indexes, and the scene is then cleared and
 * built anew from the table. Molecule drags and special rotation go the other way: they move scene
 * objects first, and SyncSceneToModel copies the positions back. Because a rebuild replaces the
 * objects, marks on them and picked indexes have to be dropped or set again around it. Button and
 * scroll-bar states live in one ControlStates, which the idle pass brings up to date.
 */
#include "builder/MainWindowModel.h"

#include "builder/EngineCalls.h"
#include "builder/Navigation.h"
#include "builder/WindowParts.h"
#include "modelfile/ModelFile.h"
#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "molecule/NewMolecule.h"
#include "platform/FileWrite.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "scene/SceneModelSync.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tesmora::builder {

namespace {

void ShowRefusal(const char* text) { platform::CurrentMessageSink().Info(text, ""); }

} // namespace

MainWindowModel::MainWindowModel(float viewWidth, float viewHeight, SceneBuilders builders)
    : builders_(std::move(builders))
{
    st_.display = DisplaySettings{};
    st_.currentFileName.clear();
    st_.lastCaption.clear();
    // The scene has to exist before the light, which is made from it and from the display
    // settings.
    scene_ = std::make_unique<TSence>(viewWidth, viewHeight);
    scene_->ApplyAmbient();
    scene_->SetLocalViewer(false);
    scene_->ClearColor.r = st_.display.background.r;
    scene_->ClearColor.g = st_.display.background.g;
    scene_->ClearColor.b = st_.display.background.b;
    light_ = MakeWindowLight(*scene_, st_.display);
    st_.modelKind = kBallAndStick;
    // Type 1 of ball-and-stick is item 0 of the display-model box; type 0 is item 1.
    st_.ballStickType = 1;
    st_.programDir = platform::ProgramDir();
    // A missing buildScene counts as no builders at all: the whole set is replaced by the default
    // one, including other members the caller may have filled.
    if (!builders_.buildScene)
        builders_ = DisplayModelBuilders();
}

MainWindowModel::~MainWindowModel() = default;

// ---- Start-up, New, close ----------------------------------------------------

void MainWindowModel::Show(const std::string& commandLine)
{
    // An empty command line reads nothing and leaves the empty starting scene.
    st_.currentFileName = commandLine;
    if (!st_.currentFileName.empty())
        LoadModelFile(st_.currentFileName);
}

// The present model is emptied before the read and nobody is asked about unsaved changes here, so
// a caller that cares must ask first. When the read fails the scene stays empty, while the caption
// and the current file name already belong to the new file.
bool MainWindowModel::LoadModelFile(const std::string& path)
{
    // When set, this hook replaces the whole read, including the reset, the caption and the error
    // report.
    if (loadModelFile)
        return loadModelFile(path);
    ResetModel();
    caption_ = std::string(kInitialCaption) + "-[" + path + "]";
    st_.lastCaption = caption_;
    // The reader starts from the window's settings, so a value it leaves alone comes back
    // unchanged when ApplyReadDocument copies the document's settings to the window.
    doc_.display = st_.display;
    const ModelReadResult r = ReadModelFile(path, doc_);
    st_.currentFileName = r.documentName;
    if (!ReportModelRead(r))
        return false;
    ApplyReadDocument(r);
    // A model just read has no changes, so ConfirmDiscard will not ask about it.
    st_.editCount = 0;
    return true;
}

// A wrong version is only a notice and does not decide the result; the answer follows read.ok()
// alone, so a mismatched file that could be read is still shown.
bool ReportModelRead(const ModelReadResult& read)
{
    auto& sink = platform::CurrentMessageSink();
    if (read.versionMismatch)
        sink.Info(kMsgWrongVersion, "");
    if (read.ok())
        return true;
    // A failed read always gets some text: the reader's own message or, when that is empty, the
    // general one, with the detail on a second line if there is one.
    std::string text = read.message.empty() ? std::string(kMsgCannotOpenFile) : read.message;
    if (!read.detail.empty())
        text += "\n" + read.detail;
    sink.Error(text, "");
    return false;
}

void MainWindowModel::ApplyReadDocument(const ModelReadResult& read)
{
    scene_->Rotation = {doc_.view.rotation[0], doc_.view.rotation[1], doc_.view.rotation[2]};
    scene_->Scale = {doc_.view.scale[0], doc_.view.scale[1], doc_.view.scale[2]};
    st_.savedRotation = {doc_.view.savedRotation[0], doc_.view.savedRotation[1], doc_.view.savedRotation[2]};
    // The precision values are the window's, not the file's.
    const float precision = st_.display.precision;
    const float reduced = st_.display.reducedPrecision;
    // Takes over all the file's settings at once, which is why the two precision values are set
    // aside before and put back after.
    st_.display = doc_.display;
    st_.display.precision = precision;
    st_.display.reducedPrecision = reduced;
    st_.libraryItemCount = doc_.libraryItemCount;
    // Builds only after the settings and the library count are in place, because Context hands
    // both to the builders.
    BuildAll();
    scene_->Ambient = {st_.display.ambient[0], st_.display.ambient[1], st_.display.ambient[2], st_.display.ambient[3]};
    std::copy(st_.display.diffuse, st_.display.diffuse + 4, light_->Diffuse);
    std::copy(st_.display.lightPosition, st_.display.lightPosition + 4, light_->Position);
    std::copy(st_.display.specular, st_.display.specular + 4, light_->Specular);
    scene_->ApplyAmbient();
    light_->Apply();
    ApplyZoomButtons(read.zoom, st_.controls.zoom.zoomInEnabled, st_.controls.zoom.zoomOutEnabled);
}

void MainWindowModel::StoreWindowState(ModelDocument& doc) const
{
    // Rotation and scale are taken from the live scene, as that is where keys, drags and zooming
    // change them.
    const Float3 r = scene_->Rotation, sc = scene_->Scale;
    doc.view.rotation[0] = r.x, doc.view.rotation[1] = r.y, doc.view.rotation[2] = r.z;
    doc.view.scale[0] = sc.x, doc.view.scale[1] = sc.y, doc.view.scale[2] = sc.z;
    doc.view.savedRotation[0] = st_.savedRotation.x;
    doc.view.savedRotation[1] = st_.savedRotation.y;
    doc.view.savedRotation[2] = st_.savedRotation.z;
    // The settings are copied whole first; then the ambient, diffuse, position and specular values
    // are overwritten from the scene and the light. In the other order the copy would put the
    // window's stored values over the live ones.
    doc.display = st_.display;
    const Float4 a = scene_->Ambient;
    const float ambient[4] = {a.r, a.g, a.b, a.a};
    std::copy(ambient, ambient + 4, doc.display.ambient);
    std::copy(light_->Diffuse, light_->Diffuse + 4, doc.display.diffuse);
    std::copy(light_->Position, light_->Position + 4, doc.display.lightPosition);
    std::copy(light_->Specular, light_->Specular + 4, doc.display.specular);
    doc.libraryItemCount = st_.libraryItemCount;
}

// Answers true only when the file was written. The caption and the edit count change only then, so
// after a refusal or a failed write the model still counts as changed. The current file name is
// not touched.
bool MainWindowModel::SaveDocument(const std::string& path)
{
    // Carries what MayTakeFile found out to SayOwnerChange after the write.
    bool takingAsked = false;
    if (!platform::MayTakeFile(path, takingAsked))
        return false; // the file stays its owner's
    StoreWindowState(doc_);
    const platform::TextResult r2 = tesmora::SaveModelFile(doc_, path);
    if (!r2.ok()) {
        platform::CurrentMessageSink().Error(CannotSaveModelText(path, r2), "");
        return false;
    }
    platform::SayOwnerChange(r2, takingAsked);
    caption_ = std::string(kInitialCaption) + "-[" + path + "]";
    st_.editCount = 0;
    return true;
}

// A single object or a single text is not enough: one of each still gives false, two objects give
// true. The same answer enables the compile and VRML commands in UpdateIdleStates.
bool MainWindowModel::SceneWorthSaving() const
{
    return store_.ObjectCount() > 1 || store_.FlatTextCount() > 1;
}

bool MainWindowModel::ConfirmDiscard()
{
    // Only whether the count is above 0 matters here, so it does no harm that some handlers count
    // one action more than once.
    if (!SceneWorthSaving() || st_.editCount <= 0)
        return true;
    // Without an askSave hook the answer is Cancelled, so a changed model is kept rather than
    // dropped unasked.
    const SaveChoice choice = askSave ? askSave() : SaveChoice::Cancelled;
    // Going on after a choice to save does not save anything here; that has to be done inside
    // askSave.
    return choice != SaveChoice::Cancelled;
}

// Answers false when the user cancels, and then nothing has been freed, so the window can stay
// open.
bool MainWindowModel::Close()
{
    // A second close answers at once, without asking again and without freeing the scene a second
    // time.
    if (st_.shutDownDone)
        return true;
    if (!ConfirmDiscard())
        return false;
    store_.FreeAll(*scene_);
    scene_->EmptyLists();
    scene_->ClearLists();
    scene_->FreeLight(light_.get());
    st_.controls.autoRotateTimer = false;
    // From here on Idle and UpdateIdleStates return at once and no longer touch the emptied scene.
    st_.shutDownDone = true;
    return true;
}

// Answers false, with nothing changed, when the user cancels the question about unsaved changes.
bool MainWindowModel::NewDocument()
{
    if (!ConfirmDiscard())
        return false;
    ControlStates& c = st_.controls;
    c.buildToolsEnabled = true;
    c.deleteEnabled = true;
    c.toolDown = TemplateTool::None;
    c.toolBarsShown = true;
    c.templateShown = true;
    scene_->Resize(scene_->ViewWidth, scene_->ViewHeight);
    scene_->Scale = {1, 1, 1};
    c.zoom = ZoomEnabled{};

    // Colours and light as after New; precision, line width and the model
    // kind stay.
    const DisplaySettings defaults;
    // Copied field by field because assigning the whole struct would also reset the precision and
    // line width that are meant to stay.
    DisplaySettings& d = st_.display;
    d.carbon = defaults.carbon;
    d.hydrogen = defaults.hydrogen;
    d.nitrogen = defaults.nitrogen;
    d.oxygen = defaults.oxygen;
    d.singleBond = defaults.singleBond;
    d.doubleBond = defaults.doubleBond;
    d.tripleBond = defaults.tripleBond;
    d.benzeneBond = defaults.benzeneBond;
    d.background = defaults.background;
    std::copy(defaults.ambient, defaults.ambient + 4, d.ambient);
    std::copy(defaults.lightPosition, defaults.lightPosition + 4, d.lightPosition);
    // Diffuse and specular are set to 1 here and again in the light below. The two places must
    // agree: SaveDocument stores the light's values, while the builders are given the settings.
    for (int k = 0; k < 4; ++k)
        d.diffuse[k] = d.specular[k] = 1.0f;
    scene_->Ambient = {0.3f, 0.3f, 0.3f, 1};
    // In OpenGL a fourth component of 0 makes the light directional: it shines from the direction
    // (1, 1, 1) instead of from a point.
    const float pos[4] = {1, 1, 1, 0};
    std::copy(pos, pos + 4, light_->Position);
    for (int k = 0; k < 4; ++k)
        light_->Diffuse[k] = light_->Specular[k] = 1.0f;
    scene_->ApplyAmbient();
    scene_->SetLocalViewer(false);
    scene_->ClearColor.r = d.background.r;
    scene_->ClearColor.g = d.background.g;
    scene_->ClearColor.b = d.background.b;
    light_->Apply();

    st_.currentFileName.clear();
    st_.lastCaption.clear();
    ResetModel();
    scene_->ResetView(scene_->ViewWidth, scene_->ViewHeight);
    caption_ = kNewCaption;
    return true;
}

// Empties scene and tables together for both New and reading a file. The scene objects go first,
// then the tables they were built from, and last the state that refers to either.
void MainWindowModel::ResetModel()
{
    store_.FreeAll(*scene_);
    scene_->EmptyLists();
    scene_->ClearLists();
    scene_->Rotation = {0, 0, 0};
    scene_->Scale = {1, 1, 1};
    st_.controls.selectDown = false;
    // Only select mode is left here; a placing mode stays on.
    if (st_.mode == MouseMode::Select)
        st_.mode = MouseMode::None;
    ResetLibraryStore(doc_.store());
    ResetMoleculeTable(doc_.table());
    // A pick names records of the model just emptied: forget it.
    st_.pickedAtom = -1;
    st_.pickedMolecule = -1;
    st_.recordPicked = false;
    st_.slotPicked = false;
    st_.rotationPick = {};
    st_.moleculeDragging = false;
}

// ---- Rendering and timers ----------------------------------------------------

bool MainWindowModel::AxisSet() const
{
    const Float3& a = scene_->AxisDirection;
    // An axis is set when at least one component reaches 0.0001 in size: (0, 0.5, 0) is an axis,
    // (0, 0, 0) is the value PickAtom and TurnClicked write for none.
    return !(std::fabs(a.x) < 0.0001f && std::fabs(a.y) < 0.0001f && std::fabs(a.z) < 0.0001f);
}

bool MainWindowModel::Idle()
{
    if (st_.shutDownDone)
        return false;
    // The states come first because UpdateIdleStates can still change the scene, for instance by
    // bringing the scroll bar back to 0, before the tick is taken.
    UpdateIdleStates();
    return st_.idle.Tick(st_.redrawPending, st_.controls.autoRotateTimer);
}

void MainWindowModel::UpdateIdleStates()
{
    if (st_.shutDownDone)
        return;
    ControlStates& c = st_.controls;
    scene_->ClearColor.r = st_.display.background.r;
    scene_->ClearColor.g = st_.display.background.g;
    scene_->ClearColor.b = st_.display.background.b;
    const bool worth = SceneWorthSaving();
    c.compileEnabled = worth;
    c.vrmlEnabled = worth;
    // Dragging molecules exists only in select mode; leaving the mode also releases the drag
    // button, so PickAtom cannot begin a drag outside it.
    if (st_.selectMode()) {
        c.dragEnabled = true;
    } else {
        c.dragDown = false;
        c.dragEnabled = false;
    }
    // Has to follow the block above, which may just have released the drag button.
    c.deleteEnabled = !c.dragDown;
    // Without an axis the bar belongs at 0. SetScrollPosition does nothing when it is there
    // already, so repeated idle calls neither rebuild the scene nor raise the edit count.
    if (!AxisSet())
        SetScrollPosition(0);
}

void MainWindowModel::RotateStep()
{
    AutoRotateStep(scene_->Rotation, st_.autoRotateAxis, scene_->AngleStep);
}

// Placing and selecting both end when the view starts to turn by itself.
void MainWindowModel::StartAutoRotation(RotateAxis axis)
{
    if (st_.mode == MouseMode::PlaceMethane || st_.mode == MouseMode::PlaceBenzene)
        st_.mode = MouseMode::None;
    // StopAutoRotation returns to this orientation. A second start while the view is turning saves
    // the orientation reached by then.
    st_.savedRotation = scene_->Rotation;
    st_.controls.autoRotateTimer = true;
    st_.controls.selectDown = false;
    if (st_.mode == MouseMode::Select)
        st_.mode = MouseMode::None;
    // All three flags are cleared first, so one axis replaces another instead of being added to
    // it.
    st_.autoRotateAxis = AutoRotateAxes{};
    switch (axis) {
    case RotateAxis::Y: st_.autoRotateAxis.y = true; break;
    case RotateAxis::X: st_.autoRotateAxis.x = true; break;
    case RotateAxis::Z: st_.autoRotateAxis.z = true; break;
    }
}

void MainWindowModel::StopAutoRotation()
{
    // SelectClicked calls this whether or not the view is turning; without the test an old saved
    // orientation would replace the user's present one.
    if (st_.controls.autoRotateTimer) {
        st_.controls.autoRotateTimer = false;
        scene_->Rotation = st_.savedRotation;
    }
}

// ---- Navigation ----------------------------------------------------------------

void MainWindowModel::KeyDown(ViewKey key)
{
    // These keys leave before the shared count below: the zoom methods count the edit themselves,
    // and toggling select mode is not an edit.
    switch (key) {
    case ViewKey::A: ZoomIn(); return;
    case ViewKey::S: ZoomOut(); return;
    case ViewKey::Space: ToggleSelect(); return;
    default: break;
    }
    // Set before the second switch, so a key that neither switch handles still asks for a frame
    // but does not count as an edit.
    st_.redrawPending = true;
    const float s = scene_->AngleStep;
    switch (key) {
    case ViewKey::Up: KeyRotate(scene_->Rotation, ArrowKey::Up, s); break;
    case ViewKey::Down: KeyRotate(scene_->Rotation, ArrowKey::Down, s); break;
    case ViewKey::Left: KeyRotate(scene_->Rotation, ArrowKey::Left, s); break;
    case ViewKey::Right: KeyRotate(scene_->Rotation, ArrowKey::Right, s); break;
    default: return;
    }
    ++st_.editCount;
}

// Changes only what is shown. The bar's position and lastScrollPosition stay as they are, and
// callers reset them through SetScrollPosition or ScrollChanged.
void MainWindowModel::HideScrollBar()
{
    ControlStates& c = st_.controls;
    c.scrollEnabled = false;
    c.scrollVisible = false;
    c.angleLabel = "0.0°";
    c.angleLabelVisible = false;
}

PressResult MainWindowModel::MouseDown(MouseButton button, int x, int y)
{
    st_.sceneHasObjects = store_.ObjectCount() > 0 || store_.FlatTextCount() > 0;
    // The right button leaves before any drag, pick or placing, so opening the pop-up menu keeps
    // the pick.
    if (button == MouseButton::Right)
        return PressResult::OpenPopup;
    if (button != MouseButton::Left)
        return PressResult::None;
    if (!AxisSet())
        HideScrollBar();
    if (!st_.selectMode())
        st_.cursor = ViewCursor::Hold;
    // Comes before the pick on purpose: PickAtom switches rotateDragActive off again when the
    // press takes hold of a molecule, and the position stored here is also where that molecule
    // drag starts.
    if (st_.sceneHasObjects) {
        st_.rotateDragActive = true;
        st_.lastMouseX = x;
        st_.lastMouseY = y;
    }
    if (st_.selectMode()) {
        if (pickAt)
            pickAt(x, y);
        // Select every object of the same name as the first one hit.
        SelectNamesakes(store_, UnnamedHit::SelectsUnnamed);
        // PickAtom writes its argument only on a hit. After a miss pickedAtom is -1 while
        // pickedMolecule keeps its former value, so the molecule index alone does not prove a
        // pick.
        int molecule = st_.pickedMolecule;
        st_.pickedAtom = PickAtom(molecule);
        st_.pickedMolecule = molecule;
        return PressResult::None;
    }
    if (st_.mode == MouseMode::PlaceBenzene) {
        // With the table full the click does nothing and the placing mode stays on. PlaceMolecule
        // relies on this test and does not check for room itself.
        if (doc_.table().moleculeCount >= kMaxMolecules)
            return PressResult::None;
        PlaceMolecule(true, x, y);
        st_.mode = MouseMode::None;
        return PressResult::None;
    }
    if (st_.mode == MouseMode::PlaceMethane) {
        if (doc_.table().moleculeCount >= kMaxMolecules)
            return PressResult::None;
        PlaceMolecule(false, x, y);
    }
    if (st_.mode == MouseMode::PlaceMethane)
        st_.mode = MouseMode::None;
    return PressResult::None;
}

// Needs a free place in the table; MouseDown checks that before calling.
void MainWindowModel::PlaceMolecule(bool benzene, int x, int y)
{
    MoleculeTable& t = doc_.table();
    if (t.moleculeCount < 0)
        t.moleculeCount = 0;
    // n is the molecule's number counted from 1, so its place in the array is n - 1: with two
    // molecules present n becomes 3 and the records go to molecules[2].
    const int n = ++t.moleculeCount;
    ++st_.editCount;
    Molecule& mol = t.molecules[n - 1];
    // The view's own size stands for the window; 20 pixels are added to the
    // height so that a click at the view's centre gives the origin.
    const Float3 p = NewMoleculePoint(int(scene_->ViewWidth), int(scene_->ViewHeight) + 20, scene_->ZoomDivisor, x, y);
    SceneBuildContext ctx = Context();
    if (benzene) {
        mol.recordCount = 6;
        NewBenzene(p.x, p.y, n, mol.records);
        builders_.buildScene(ctx);
    } else {
        mol.recordCount = 1;
        NewMethane(p.x, p.y, 0, mol.records, 0, n);
        // Only a new methane uses the symbol builder, and only when there is one; a benzene ring
        // goes through buildScene in each display model.
        if (st_.modelKind == kSymbolModel && builders_.buildSymbolScene)
            builders_.buildSymbolScene(ctx);
        else
            builders_.buildScene(ctx);
    }
}

void MainWindowModel::MouseMove(int x, int y)
{
    if (y < 25)
        st_.cursor = ViewCursor::Default;
    if (st_.moleculeDragging) {
        // One pixel moves the molecule by 0.1. Screen y grows downwards, so its difference is
        // taken the other way round: from (100, 100) to (110, 95) gives dx = 1.0 and dy = 0.5.
        const float dx = static_cast<float>((x - st_.lastMouseX) * 0.1);
        const float dy = static_cast<float>((st_.lastMouseY - y) * 0.1);
        // Keeps the same mouse move from also turning the view in the block below.
        st_.rotateDragActive = false;
        // Only the scene objects move here; the table takes the new positions in MouseUp.
        MoveMoleculeObjects(store_, static_cast<char>(st_.draggedMolecule), dx, dy);
        st_.redrawPending = true;
        st_.lastMouseX = x;
        st_.lastMouseY = y;
        ++st_.editCount;
    }
    if (st_.rotateDragActive) {
        st_.redrawPending = true;
        // The turn comes from the distance since the last move, so the last position has to be
        // renewed each time or earlier movement would be applied again.
        DragRotate(scene_->Rotation, x - st_.lastMouseX, y - st_.lastMouseY);
        st_.lastMouseX = x;
        st_.lastMouseY = y;
        ++st_.editCount;
    }
}

void MainWindowModel::MouseUp(MouseButton)
{
    st_.cursor = st_.selectMode() ? ViewCursor::Default : ViewCursor::Flat;
    st_.sceneHasObjects = true;
    st_.rotateDragActive = false;
    // Drops the marks set by the press before the pick is taken again and sets its own.
    ClearTargetMarks();
    // With the turn button down the pick is not repeated, because PickAtom begins by clearing the
    // axis and the rotation pick that the press has just set up.
    if (st_.selectMode() && !st_.controls.turnDown) {
        int molecule = st_.pickedMolecule;
        st_.pickedAtom = PickAtom(molecule);
        st_.pickedMolecule = molecule;
    }
    // When the pick was repeated above, PickAtom has just decided this flag anew: it is set if an
    // atom record was hit with the drag button down.
    if (st_.moleculeDragging) {
        st_.pickedAtom = -1;
        st_.pickedMolecule = -1;
        st_.moleculeDragging = false;
        // Until this call the drag exists only in the scene objects; a rebuild from the table
        // would undo it.
        SyncSceneToModel();
        ClearTargetMarks();
        return;
    }
    ReleaseTemplateTools();
}

void MainWindowModel::ZoomIn()
{
    ++st_.editCount;
    if (st_.mode == MouseMode::PlaceMethane || st_.mode == MouseMode::PlaceBenzene)
        st_.mode = MouseMode::None;
    // The qualified name reaches the free function; the plain name would find this method instead.
    if (builder::ZoomIn(scene_->Scale, st_.controls.zoom))
        scene_->EnableNormalize();
}

void MainWindowModel::ZoomOut()
{
    ++st_.editCount;
    if (st_.mode == MouseMode::PlaceMethane || st_.mode == MouseMode::PlaceBenzene)
        st_.mode = MouseMode::None;
    if (builder::ZoomOut(scene_->Scale, st_.controls.zoom))
        scene_->EnableNormalize();
}

// ---- Tools -------------------------------------------------------------------

void MainWindowModel::ReleaseTemplateTools() { st_.controls.toolDown = TemplateTool::None; }

void MainWindowModel::ClearSelection()
{
    for (const auto& o : store_.SceneObjects)
        if (o)
            o->Selected = 0;
}

void MainWindowModel::ClearTargetMarks() { builder::ClearTargetMarks(doc_.table()); }

void MainWindowModel::SelectClicked()
{
    if (st_.mode == MouseMode::PlaceMethane || st_.mode == MouseMode::PlaceBenzene)
        st_.mode = MouseMode::None;
    ControlStates& c = st_.controls;
    // The mode decides, not the button: selectDown is written in both branches to match it.
    if (!st_.selectMode()) {
        st_.cursor = ViewCursor::Default;
        st_.mode = MouseMode::Select;
        c.selectDown = true;
        // Any automatic rotation ends with select mode, and StopAutoRotation puts the view back to
        // where it was before the turning began.
        st_.autoRotateAxis = AutoRotateAxes{};
        StopAutoRotation();
        return;
    }
    st_.mode = MouseMode::None;
    c.selectDown = false;
    ClearSelection();
    ClearTargetMarks();
    if (c.scrollVisible) {
        HideScrollBar();
        // Runs the bar's change while the axis is still set: the marked side
        // turns back to the bar's 0 position before the model takes it.
        SetScrollPosition(0);
        // Cleared before the sync, so that RestoreRotatingSide finds no active pick after the
        // rebuild and marks no side again.
        st_.rotationPick = {};
        SyncSceneToModel();
    }
}

void MainWindowModel::ToggleSelect()
{
    // SelectClicked goes by the mode and sets the button to match, so the result is right even if
    // button and mode had drifted apart.
    st_.controls.selectDown = !st_.controls.selectDown;
    SelectClicked();
}

void MainWindowModel::MethaneTool()
{
    // Only the timer is switched off, unlike in StopAutoRotation, so the view keeps the
    // orientation it has reached.
    st_.controls.autoRotateTimer = false;
    st_.controls.selectDown = false;
    st_.mode = MouseMode::PlaceMethane;
    ClearSelection();
}

// Has two uses: with a pick in select mode the ring is attached to the picked atom at once;
// otherwise the tool arms placing and the next left click puts down a new ring.
void MainWindowModel::BenzeneTool()
{
    st_.controls.autoRotateTimer = false;
    if (st_.hasPick() && st_.selectMode()) {
        st_.pendingGroup = kGroupBenzene;
        // AttachGroup changes only the table, so the scene is emptied before it and built after
        // it. BuildAll runs after a refusal too, or the view would stay empty.
        ClearScene();
        AttachGroup();
        BuildAll();
        st_.pickedAtom = -1;
        st_.pickedMolecule = -1;
        st_.controls.toolDown = TemplateTool::None;
        return;
    }
    st_.controls.selectDown = false;
    st_.mode = MouseMode::PlaceBenzene;
}

bool MainWindowModel::HalogenPicked() const
{
    // Goes by the object's name: one selected sphere whose name begins with 'X' is enough, and
    // empty places in the list are passed over.
    for (const auto& o : store_.SceneObjects)
        if (o && o->Selected && o->Kind == kSphereObject && o->Name[0] == 'X')
            return true;
    return false;
}

void MainWindowModel::AttachTool(GroupKind group)
{
    if (group == kGroupBenzene) {
        BenzeneTool();
        return;
    }
    // Only vinyl and ethynyl are refused on such an atom, and this happens before the scene is
    // cleared, so view and pick stay as they were.
    if ((group == kGroupVinyl || group == kGroupEthynyl) && HalogenPicked()) {
        ShowRefusal(kMsgInvalidAttach);
        st_.controls.toolDown = TemplateTool::None;
        return;
    }
    AttachHalogenTool(group);
    st_.controls.toolDown = TemplateTool::None;
}

void MainWindowModel::AttachHalogenTool(GroupKind group)
{
    st_.controls.autoRotateTimer = false;
    // Without a pick in select mode the group is only remembered, and neither table nor scene
    // changes.
    st_.pendingGroup = group;
    if (st_.mode == MouseMode::PlaceMethane || st_.mode == MouseMode::PlaceBenzene)
        st_.mode = MouseMode::None;
    if (st_.hasPick() && st_.selectMode()) {
        ClearScene();
        AttachGroup();
        BuildAll();
        st_.pickedAtom = -1;
        st_.pickedMolecule = -1;
    }
}

void MainWindowModel::HalogenPickerOpened() { st_.controls.toolDown = TemplateTool::None; }

// Works on the table alone; the callers clear the scene before it and rebuild afterwards. If
// something is picked but no free slot is, nothing is attached and no message appears, yet
// centring and clean-up still run.
void MainWindowModel::AttachGroup()
{
    st_.rotationPick = {};
    if (st_.pendingGroup == kGroupNone || st_.pickedAtom == -1 || st_.pickedMolecule == -1) {
        ReleaseTemplateTools();
        st_.slotPicked = false;
        return;
    }
    ++st_.editCount;
    if (st_.slotPicked) {
        MoleculeTable& t = doc_.table();
        const int m = st_.pickedMolecule;
        const GroupKind group = st_.pendingGroup;
        bool attached = false;
        // The pick is checked against the table as it is now before anything is indexed with it.
        if (m >= 0 && m < MoleculesInUse(t)) {
            Molecule& mol = t.molecules[m];
            const int n = mol.recordCount;
            // For example, 4 records in use and a group that needs 2 require room for 6 in the
            // molecule.
            const int added = RecordsNeeded(group);
            // The group's records must fit in the molecule; the engine is not
            // called, and nothing is preset, when they would not.
            const bool fits = n >= 0 && n + added <= kMaxRecords && st_.pickedAtom >= 0 && st_.pickedAtom < n;
            if (fits) {
                // The engine presets the new record's bond order and counts
                // the group's records itself.
                attached = RunAttachEngine(t, m, st_.pickedAtom, group);
            }
        }
        // One message covers a pick outside the table, too little room and a refusal by the
        // engine.
        if (!attached)
            ShowRefusal(kMsgInvalidAttach);
        st_.slotPicked = false;
    }
    // Done before the callers rebuild, so the scene is built from the centred positions.
    if (builders_.centreMolecules)
        builders_.centreMolecules(doc_.table());
    ReleaseTemplateTools();
    st_.slotPicked = false;
    ClearSelection();
    ClearTargetMarks();
}

void MainWindowModel::DeleteCarbonTool()
{
    ++st_.editCount;
    if (st_.mode == MouseMode::PlaceMethane || st_.mode == MouseMode::PlaceBenzene)
        st_.mode = MouseMode::None;
    st_.controls.autoRotateTimer = false;
    // Deleting needs a pick of an atom record itself; a picked slot or bond leaves recordPicked
    // false and is refused.
    if (!st_.recordPicked) {
        ShowRefusal(kMsgCannotDelete);
        return;
    }
    if (!st_.hasPick() || !st_.selectMode())
        return;
    MoleculeTable& t = doc_.table();
    const int m = st_.pickedMolecule;
    const bool valid = m >= 0 && m < MoleculesInUse(t) && st_.pickedAtom >= 0 &&
                       st_.pickedAtom < RecordsInUse(t.molecules[m]);
    // The engine needs only the tables, and a refused delete leaves them as
    // they were: the refusal is said while the view still shows the model,
    // and the view, the selection and the pick stay.
    if (!valid || !RunDeleteCarbon(t, m, st_.pickedAtom)) {
        ShowRefusal(kMsgCannotDelete);
        return;
    }
    // The table has changed by now, so the rotation pick and the picked indexes, which name places
    // in the former table, are dropped around the rebuild.
    ++st_.editCount;
    st_.rotationPick = {};
    ClearScene();
    BuildAll();
    st_.pickedAtom = -1;
    st_.pickedMolecule = -1;
}

// ---- Special rotation and the molecule drag ----------------------------------

void MainWindowModel::TurnClicked()
{
    ++st_.editCount;
    ControlStates& c = st_.controls;
    // With the button down there is nothing to do yet: PickAtom sets the axis when a suitable bond
    // is picked. The rest runs when the button is released and ends the rotation.
    if (c.turnDown)
        return;
    // The model takes the turned side; from here on nothing turns.
    st_.rotationPick = {};
    SyncSceneToModel();
    ScrollChanged(c.scrollPosition);
    c.scrollVisible = false;
    c.scrollEnabled = false;
    SetScrollPosition(0);
    c.angleLabel = "0.0°";
    c.angleLabelVisible = false;
    c.turnDown = false;
    scene_->AxisDirection = {0, 0, 0};
    // With the axis cleared this takes the branch without an axis. Coming from 30,
    // SetScrollPosition(0) above has left the thumb wrapped round to 360; here the bar goes to 0,
    // lastScrollPosition follows and the bar is hidden.
    ScrollChanged(c.scrollPosition);
}

void MainWindowModel::SetScrollPosition(int position)
{
    // Besides saving work, this ends the recursion: ScrollChanged calls back with 0, and once the
    // bar stands there the chain stops.
    if (position == st_.controls.scrollPosition)
        return;
    ScrollChanged(position);
}

void MainWindowModel::ScrollChanged(int newPosition)
{
    ControlStates& c = st_.controls;
    c.scrollPosition = std::clamp(newPosition, 0, 360);
    ++st_.editCount;
    // Without an axis nothing can be turned, so bar, label and rotation pick all go back to rest
    // and the scene is rebuilt from the model.
    if (!AxisSet()) {
        HideScrollBar();
        SetScrollPosition(0);
        st_.lastScrollPosition = 0;
        st_.rotationPick = {};
        SyncSceneToModel();
        return;
    }
    c.angleLabel = "0.0°";
    c.angleLabelVisible = true;
    // The bar is a dial whose two ends are the same angle. The side always
    // stands at the bar's position, so coming back to 0 restores the model;
    // arriving at an end moves the thumb to the other end without a turn, so
    // the user can go on turning the same way.
    const int position = c.scrollPosition;
    const int previous = st_.lastScrollPosition;
    c.angleLabel = std::to_string(position % 360) + ".0°";
    // The objects already hold the earlier turn, so only the difference is applied: going from 30
    // to 45 turns by 15.
    TurnMarkedSideBy(position - previous);
    // From 350 to 360 the side turns by 10 and the thumb jumps to 0; from 10 to 0 it turns by -10
    // and the thumb jumps to 360. The direction is tested so that a change arriving without
    // movement does not flip the thumb.
    if (position == 360 && position > previous)
        c.scrollPosition = 0;
    else if (position == 0 && position < previous)
        c.scrollPosition = 360;
    // Takes the thumb's place after the jump, so a following step from 0 to 10 turns by 10 and not
    // by -350.
    st_.lastScrollPosition = c.scrollPosition;
}

void MainWindowModel::TurnMarkedSideBy(int degrees)
{
    const float angle = static_cast<float>(degrees * 3.141592653589793 / 180);
    TurnMarkedSide(store_, ToVec(scene_->AxisPoint), ToVec(scene_->AxisDirection), angle);
    // The turn moves the sticks' end points, but a stick also has an orientation of its own, which
    // has to be worked out again from them.
    for (const auto& o : store_.SceneObjects) {
        if (!o || !o->RotatingSide || o->Kind != kStickObject)
            continue;
        const Vec3 d = ToVec(o->Vertices[1]) - ToVec(o->Vertices[0]);
        const float len = Length(d);
        // Leaves out sticks without length, which have no direction and would lead to a division
        // by zero.
        if (!(len > 0))
            continue;
        auto deg = [&](float v) {
            // The angle between the stick and one axis in degrees; the last factor is 1/π. A stick
            // along +x with length 2 gives 0, 90 and 90. The clamp keeps a rounding error just
            // past 1 from making acos return NaN.
            return static_cast<float>(std::acos(std::clamp(v / len, -1.0f, 1.0f)) * 180 * 0.31830988148145367);
        };
        o->SetOrientation(deg(d.x), deg(d.y), deg(d.z));
    }
}

// Objects made by a rebuild do not carry the marks of the moving side, so these are set again from
// the stored pick. turnToBar tells whether the table still lacks the turn and the new objects must
// be brought to the bar's angle.
void MainWindowModel::RestoreRotatingSide(bool turnToBar)
{
    RotationPick& p = st_.rotationPick;
    if (!p.active || !AxisSet())
        return;
    // The pick names a slot by its place: it still holds the same bond, or
    // the rotation is over.
    MoleculeTable& t = doc_.table();
    // The order of the tests matters: each index is proved to be in range before the next part
    // uses it.
    const bool same = p.molecule >= 0 && p.molecule < MoleculesInUse(t) && p.record >= 0 &&
                      p.record < RecordsInUse(t.molecules[p.molecule]) && p.slot >= 0 && p.slot < kSlotsPerRecord &&
                      NameView(t.molecules[p.molecule].records[p.record].slots[p.slot].bondName) == p.bondName;
    if (!same) {
        p = {};
        return;
    }
    MarkRotatingSide(t, store_, p.molecule, p.record, p.slot);
    // The rebuilt side stands at 0, so the bar's whole angle is applied, not a difference as in
    // ScrollChanged.
    if (turnToBar)
        TurnMarkedSideBy(st_.lastScrollPosition);
}

void MainWindowModel::SyncSceneToModel()
{
    // Must come first, since clearing the scene discards the objects that hold the moved
    // positions.
    CopySpheresToModel(doc_.table(), store_);
    // The model holds the turn now: the side is marked again, not turned.
    ClearScene();
    BuildAll();
    RestoreRotatingSide(false);
}

// ---- Picking -----------------------------------------------------------------

int MainWindowModel::PickAtom(int& molecule)
{
    // Each pick begins by forgetting the former one, including axis and marked side, so even a
    // click on nothing ends a special rotation. On a miss the answer is -1 and the caller's
    // molecule is left unchanged.
    scene_->AxisPoint = {0, 0, 0};
    scene_->AxisDirection = {0, 0, 0};
    st_.rotationPick = {};
    for (const auto& o : store_.SceneObjects)
        if (o)
            o->RotatingSide = 0;
    st_.recordPicked = false;
    st_.slotPicked = false;
    st_.moleculeDragging = false;
    MoleculeTable& t = doc_.table();
    const PickedPart part = FindPickedPart(t, store_);
    // Once a sphere has been examined the turn button comes up, so the bond case below cannot
    // start a rotation in this pick.
    if (part.sphereExamined)
        st_.controls.turnDown = false;
    switch (part.kind) {
    case PickedPart::Kind::Nothing:
    case PickedPart::Kind::Refused: return -1;
    case PickedPart::Kind::Record:
        st_.recordPicked = true;
        molecule = part.molecule;
        // With the drag button down, hitting an atom takes hold of its whole molecule; turning the
        // view is switched off so the mouse does only one of the two.
        if (st_.controls.dragDown) {
            st_.rotateDragActive = false;
            st_.moleculeDragging = true;
            // The second character of the object's name tells which molecule it belongs to;
            // MouseMove hands it to MoveMoleculeObjects as the key.
            st_.draggedMolecule = static_cast<unsigned char>(part.object->Name[1]);
        }
        return part.record;
    case PickedPart::Kind::TerminalSlot: {
        NeighbourSlot& s = t.molecules[part.molecule].records[part.record].slots[part.slot];
        s.marks[0] = 1;
        molecule = part.molecule;
        // Decides whether a group may be attached here: AttachGroup calls the engine only while
        // slotPicked is set.
        st_.slotPicked = s.neighbourName[0] == 'H' || s.neighbourName[8] != '*';
        return part.record;
    }
    case PickedPart::Kind::Bond: {
        AtomRecord& rec = t.molecules[part.molecule].records[part.record];
        NeighbourSlot& s = rec.slots[part.slot];
        s.marks[0] = 1;
        molecule = part.molecule;
        // Special rotation starts only with the turn button down and on a single bond; other bonds
        // are picked and marked without an axis.
        if (st_.controls.turnDown && s.bondOrder == kSingle && s.bondName[6] != '*') {
            // The axis runs through the picked atom along the bond, pointing from the neighbour to
            // the atom.
            scene_->AxisPoint = ToFloat3(rec.position);
            scene_->AxisDirection = ToFloat3(rec.position - s.neighbourPosition);
            MarkRotatingSide(t, store_, part.molecule, part.record, part.slot);
            // The bond name is kept as a copy, so RestoreRotatingSide can tell later whether the
            // slot still holds the same bond.
            st_.rotationPick = {true, part.molecule, part.record, part.slot, std::string(NameView(s.bondName))};
            st_.controls.scrollEnabled = true;
            st_.controls.scrollVisible = true;
        }
        return part.record;
    }
    }
    return -1;
}

// ---- Display model -------------------------------------------------------------

void MainWindowModel::SetDisplayModel(int item)
{
    // Items 0 and 1 share one model kind and differ only in the stick type, as 3 and 4 do in the
    // symbol style. An unknown item changes nothing and does not rebuild.
    switch (item) {
    case 0: st_.ballStickType = 1; st_.modelKind = kBallAndStick; break;
    case 1: st_.ballStickType = 0; st_.modelKind = kBallAndStick; break;
    case 2: st_.modelKind = kSpaceFilling; break;
    case 3: st_.symbolStyle = {true, false}; st_.modelKind = kSymbolModel; break;
    case 4: st_.symbolStyle = {false, true}; st_.modelKind = kSymbolModel; break;
    case 5: st_.modelKind = kWireframe; break;
    default: return;
    }
    RebuildScene();
}

int MainWindowModel::DisplayModelItem() const
{
    // The reverse of SetDisplayModel: ball-and-stick with type 0 gives item 1, and the symbol
    // model with the flat style gives 4.
    switch (st_.modelKind) {
    case kBallAndStick: return st_.ballStickType == 1 ? 0 : 1;
    case kSpaceFilling: return 2;
    case kSymbolModel: return st_.symbolStyle.flat ? 4 : 3;
    case kWireframe: return 5;
    }
    return 0;
}

// ---- Scene sequence ------------------------------------------------------------

SceneBuildContext MainWindowModel::Context()
{
    // Made anew for each use, so the builders get the model kind, style and settings as they are
    // at that moment.
    SceneBuildContext c{.store = store_,
                        .scene = *scene_,
                        .molecules = doc_.table(),
                        .library = doc_.store(),
                        .settings = st_.display,
                        .modelKind = st_.modelKind,
                        .ballStickType = st_.ballStickType,
                        .symbolStyle = st_.symbolStyle,
                        .labelFont = st_.labelFont,
                        .libraryItemCount = st_.libraryItemCount,
                        .progress = libraryProgress};
    return c;
}

// The namespace is needed to reach the free function, because the plain name would find this
// method.
void MainWindowModel::ClearScene() { tesmora::ClearScene(Context()); }

void MainWindowModel::BuildAll()
{
    // Does not empty the scene itself; the callers here clear it first or come after ResetModel.
    // The library builder is optional and runs after the molecules.
    SceneBuildContext ctx = Context();
    if (builders_.buildScene)
        builders_.buildScene(ctx);
    if (builders_.buildLibraryScene)
        builders_.buildLibraryScene(ctx);
}

void MainWindowModel::RebuildScene()
{
    // Builds from the table without first copying positions back, so a special rotation still
    // under way is missing from the new objects until the last step turns them again.
    ClearScene();
    BuildAll();
    // A rebuild never loses the special rotation's pick.
    RestoreRotatingSide(true);
}

} // namespace tesmora::builder
