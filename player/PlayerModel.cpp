/*
 * Turns the window's events and menu commands into changes of the document, the scene and a set of
 * mode flags, which the window then reads back. File bytes go into the document, from there into
 * the scene and its light, and through Context() to the builders that fill the object store. A
 * drag or a bond turn moves the stored objects first; SyncSceneToModel copies the spheres back
 * into the tables and rebuilds. A plain rebuild starts from the tables, so it does not keep
 * positions that were not copied back. A zero axis direction means that no special rotation is set
 * up, and several methods test or clear it for that purpose.
 */
#include "player/PlayerModel.h"

#include "builder/EngineCalls.h"
#include "builder/WindowParts.h"
#include "modelfile/AttachedModel.h"
#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "platform/Messages.h"
#include "scene/SceneModelSync.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tesmora::player {

namespace {

// Scale arithmetic: the 64-bit step added in extended precision, each
// result stored as a 32-bit float.
float Step(float value, long double delta) { return static_cast<float>(static_cast<long double>(value) + delta); }

// Adds or removes one turn at most, so 370 becomes 10 and -30 becomes 330, but 800 becomes 440. An
// angle of exactly 360 stays 360.
void WrapOne(float& a)
{
    if (a > 360)
        a -= 360;
    if (a < 0)
        a += 360;
}

void PlainMessage(const char* text) { platform::CurrentMessageSink().Info(text, kPlayerTitle); }

// Orientation angles of a stick from its two ends (degrees, as the builders
// compute them). A stick whose ends coincide keeps its old orientation.
void Reorient(TOGLObject& o)
{
    const Vec3 d = ToVec(o.Vertices[1]) - ToVec(o.Vertices[0]);
    const float len = Length(d);
    // Written as a negation so that a NaN length is refused too; a zero length would make the
    // division below meaningless.
    if (!(len > 0) || !std::isfinite(len))
        return;
    // The angle between the stick and one axis is the arc cosine of that component over the
    // length: d = (0, 0, 2) gives about 90, 90 and 0 degrees. Rounding can push the quotient just
    // past 1, where acos returns NaN, hence the clamp.
    auto deg = [&](float c) {
        const float cosine = std::clamp(c / len, -1.0f, 1.0f);
        return static_cast<float>(std::acos(static_cast<long double>(cosine)) * 180 * (1 / 3.1415927L));
    };
    o.SetOrientation(deg(d.x), deg(d.y), deg(d.z));
}

} // namespace

bool PlayerZoomIn(Float3& scale, bool& zoomInEnabled, bool& zoomOutEnabled)
{
    // Only x is tested; y and z take the same steps. The step that reaches the limit leaves the
    // item enabled: 4.95 goes to 5.05 and answers true, and the next call is the one that disables
    // it.
    if (scale.x >= kZoomInLimit) {
        zoomInEnabled = false;
        return false;
    }
    scale.x = Step(scale.x, kPlayerZoomStep);
    scale.y = Step(scale.y, kPlayerZoomStep);
    scale.z = Step(scale.z, kPlayerZoomStep);
    zoomOutEnabled = true;
    return true;
}

bool PlayerZoomOut(Float3& scale, bool& zoomInEnabled, bool& zoomOutEnabled)
{
    // Widened to double, 0.1f is slightly more than 0.1, so a scale of exactly 0.1f still takes a
    // step; a comparison in float would refuse it.
    if (static_cast<double>(scale.x) > kZoomOutLimit) {
        scale.x = Step(scale.x, -kPlayerZoomStep);
        scale.y = Step(scale.y, -kPlayerZoomStep);
        scale.z = Step(scale.z, -kPlayerZoomStep);
        zoomInEnabled = true;
        return true;
    }
    zoomOutEnabled = false;
    return false;
}

void PlayerDragRotate(Float3& rotation, int dx, int dy)
{
    const float d = static_cast<float>(dx * 0.2L);
    const float e = static_cast<float>(dy * 0.2L);
    // The X angle from before this move decides the direction, since X itself changes below. With
    // Y = 350 and dx = 100 the turn is 20 degrees: at X = 30, Y becomes 370 and wraps to 10; at X
    // = 120 it becomes 330.
    const float x = rotation.x;
    if ((x > 0 && x < 90) || (x > 270 && x < 360))
        rotation.y += d;
    else
        rotation.y -= d;
    rotation.x += e;
    // One wrap is enough as long as the angle was in range and a single move stays below 1800
    // pixels, which is a full turn.
    WrapOne(rotation.y);
    WrapOne(rotation.x);
}

void BuildPlayerLibraryScene(const SceneBuildContext& context)
{
    // A context without a progress callback is passed straight on. Otherwise a copy loses the
    // callback, and the caller's context keeps its own.
    if (!context.progress) {
        BuildLibraryScene(context);
        return;
    }
    SceneBuildContext quiet = context;
    quiet.progress = {};
    BuildLibraryScene(quiet);
}

// ---- Creation ------------------------------------------------------------------

PlayerModel::PlayerModel(float viewWidth, float viewHeight)
{
    DisplaySettings& d = doc_.display;
    d = DisplaySettings{};
    // The player's own double and triple bond colours.
    d.doubleBond = {0.74f, 0.61f, 0.08f};
    d.tripleBond = {0.94f, 0.55f, 0.04f};
    d.background = {0, 0, 0};
    d.lineWidth = 1.0f;

    scene_ = std::make_unique<TSence>(viewWidth, viewHeight);
    scene_->Ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    scene_->ApplyAmbient();
    scene_->SetLocalViewer(false);
    // The alpha of 1 is set here once; UpdateIdleStates later refreshes only red, green and blue.
    scene_->ClearColor = {d.background.r, d.background.g, d.background.b, 1};

    // The light is made from the scene, so the scene has to exist first.
    light_ = builder::MakeWindowLight(*scene_, d);
    ballStickType_ = kBallStickTypeI;
}

PlayerModel::~PlayerModel()
{
    // Closing happens in the destructor's body, while the scene, the light and the store are all
    // still alive.
    if (!closed_)
        Close();
}

// ---- Start-up, reading, end ----------------------------------------------------------

StartResult PlayerModel::Show(const std::string& executablePath)
{
    if (shown_)
        return StartResult::AlreadyShown;
    // Set before the read, so a start that fails is not tried again when the window is shown a
    // second time.
    shown_ = true;
    const AttachedModelResult found = ExtractAttachedModelFromFile(executablePath);
    if (found.status == AttachedModelStatus::CannotOpen) {
        // The answer is not looked at: either button leads to closing.
        platform::CurrentMessageSink().Ask(kMsgCannotOpenProgram, kPromptCaption, platform::AskButtons::OkCancel);
        if (closeWindow)
            closeWindow();
        return StartResult::CannotOpenProgram;
    }
    if (!found.ok()) {
        // The program itself (as installed) or a damaged copy: nothing is
        // read, the window stays open with an empty view.
        PlainMessage(kMsgOpenError);
        return StartResult::NoAttachment;
    }
    // Has to be set before the read, which passes it on as the source name.
    currentFileName_ = executablePath;
    return ReadPlayerModel(found.model) ? StartResult::Read : StartResult::ReadFailed;
}

bool PlayerModel::ReadPlayerModel(const std::string& modelBytes)
{
    // The old model goes before the bytes are looked at, so a failed read leaves an empty view and
    // not the previous model.
    ResetModel();
    ModelReadOptions options;
    options.sourceName = currentFileName_;
    options.keepName = false; // the player shows no file name and keeps none
    const ModelReadResult res = ReadModelBytes(modelBytes, doc_, options);
    // Tested apart from the result: a version mismatch is reported even when the read succeeds,
    // and an error message may still follow it.
    if (res.versionMismatch)
        PlainMessage(kMsgWrongVersion);
    if (!res.ok()) {
        // Nothing was built: the model and the view stay empty.
        if (res.status == ModelReadStatus::BadFormat || res.status == ModelReadStatus::Unreadable)
            platform::CurrentMessageSink().Error(res.message + "\n" + res.detail, kPlayerTitle);
        else
            PlainMessage(res.message.empty() ? kMsgCannotOpenFile : res.message.c_str());
        return false;
    }
    // This only fills the fields of the scene and the light; ApplyAmbient and Apply below put them
    // into effect.
    ApplyDocumentToScene();
    BuildAll();
    scene_->ApplyAmbient();
    light_->Apply();
    builder::ApplyZoomButtons(res.zoom, menu_.zoomInEnabled, menu_.zoomOutEnabled);
    // The settings dialog starts from the values just read.
    DisplaySettings& d = doc_.display;
    d.ambient[0] = scene_->Ambient.r;
    d.ambient[1] = scene_->Ambient.g;
    d.ambient[2] = scene_->Ambient.b;
    d.ambient[3] = scene_->Ambient.a;
    std::copy(light_->Position, light_->Position + 4, d.lightPosition);
    std::copy(light_->Diffuse, light_->Diffuse + 4, d.diffuse);
    std::copy(light_->Specular, light_->Specular + 4, d.specular);
    return true;
}

void PlayerModel::ApplyDocumentToScene()
{
    const ModelView& v = doc_.view;
    scene_->Rotation = {v.rotation[0], v.rotation[1], v.rotation[2]};
    scene_->Scale = {v.scale[0], v.scale[1], v.scale[2]};
    const DisplaySettings& d = doc_.display;
    scene_->Ambient = {d.ambient[0], d.ambient[1], d.ambient[2], d.ambient[3]};
    std::copy(d.diffuse, d.diffuse + 4, light_->Diffuse);
    std::copy(d.lightPosition, d.lightPosition + 4, light_->Position);
    std::copy(d.specular, d.specular + 4, light_->Specular);
}

void PlayerModel::ResetModel()
{
    // The scene is cleared while the document still holds the model, because the clearing gets the
    // document's tables through Context().
    ClearScene();
    scene_->Rotation = {0, 0, 0};
    scene_->Scale = {1, 1, 1};
    selectMode_ = false; // the check mark of "选取" is left as it is
    ResetModelDocument(doc_);
}

void PlayerModel::Close()
{
    // The window may close the model before the destructor runs; the flag keeps the light from
    // being freed twice.
    if (closed_)
        return;
    closed_ = true;
    ClearSceneItems(store_, *scene_);
    // get() does not release the pointer, so light_ still owns the object afterwards.
    scene_->FreeLight(light_.get());
}

// ---- Rendering and timers ------------------------------------------------------------

bool PlayerModel::AxisSet() const
{
    // One component of at least 0.0001 in size is enough: (0, -1.5, 0) is an axis, (0, 0.00005, 0)
    // is not. The length does not have to be 1.
    const Float3& a = scene_->AxisDirection;
    return std::fabs(static_cast<double>(a.x)) >= 0.0001 || std::fabs(static_cast<double>(a.y)) >= 0.0001 ||
           std::fabs(static_cast<double>(a.z)) >= 0.0001;
}

bool PlayerModel::Idle()
{
    // Runs before the decision on a frame, so a frame that is due gets the current clear colour
    // and scroll bar.
    UpdateIdleStates();
    return idle_.Tick(redrawPending_, timerRunning_);
}

void PlayerModel::UpdateIdleStates()
{
    const Rgb& bg = doc_.display.background;
    scene_->ClearColor.r = bg.r;
    scene_->ClearColor.g = bg.g;
    scene_->ClearColor.b = bg.b;
    if (!AxisSet()) {
        scroll_.visible = false;
        // If the bar stood elsewhere, this runs ScrollBar1Change, which without an axis copies the
        // spheres back and rebuilds the scene. At 0 nothing happens, so repeated idle calls cost
        // no rebuild.
        SetScrollPosition(0);
    }
}

void PlayerModel::TimerTick()
{
    // A tick that arrives after a stop must not turn the view away from the angles just restored.
    if (!timerRunning_)
        return;
    builder::AutoRotateStep(scene_->Rotation, autoRotateAxis_, scene_->AngleStep);
    if (renderNow)
        renderNow();
}

// ---- Keys and mouse ------------------------------------------------------------------

void PlayerModel::KeyDown(PlayerKey key)
{
    switch (key) {
    // The letter keys and the space bar run the menu handlers, so limits and mode changes are the
    // same by key and by menu.
    case PlayerKey::A: N43Click(); return;
    case PlayerKey::S: N44Click(); return;
    case PlayerKey::Space: N54Click(); return;
    case PlayerKey::Up: builder::KeyRotate(scene_->Rotation, builder::ArrowKey::Up, scene_->AngleStep); return;
    case PlayerKey::Down: builder::KeyRotate(scene_->Rotation, builder::ArrowKey::Down, scene_->AngleStep); return;
    case PlayerKey::Left: builder::KeyRotate(scene_->Rotation, builder::ArrowKey::Left, scene_->AngleStep); return;
    case PlayerKey::Right: builder::KeyRotate(scene_->Rotation, builder::ArrowKey::Right, scene_->AngleStep); return;
    case PlayerKey::Other: builder::WrapXY(scene_->Rotation); return;
    }
}

bool PlayerModel::MouseDown(PlayerButton button, int x, int y)
{
    // Answers before anything is touched, so opening the menu keeps the pick, the axis and the
    // cursor.
    if (button == PlayerButton::Right)
        return true;
    if (button != PlayerButton::Left)
        return false;
    if (!AxisSet()) {
        scroll_.enabled = false;
        scroll_.visible = false;
    }
    if (!selectMode_)
        cursor_ = PlayerCursor::Hold;
    // An empty scene starts no drag. This comes before the pick because PickAtom may turn the
    // rotation drag into a molecule move, which measures from the same stored mouse position.
    if (store_.ObjectCount() > 0 || store_.FlatTextCount() > 0) {
        rotateDragActive_ = true;
        lastMouseX_ = x;
        lastMouseY_ = y;
    }
    if (selectMode_) {
        if (pickAt)
            pickAt(x, y);
        // Every part of the picked atom or bond is selected with it.
        builder::SelectNamesakes(store_, builder::UnnamedHit::SelectsNothingMore);
        int molecule = -1;
        pickedAtom_ = PickAtom(molecule);
        pickedMolecule_ = pickedAtom_ == -1 ? -1 : molecule;
    }
    return false;
}

void PlayerModel::MouseMove(int x, int y)
{
    // Moves the molecule by 0.1 unit a pixel, with y reversed because view coordinates grow
    // downwards: from (100, 100) to (110, 80) gives dx = 1 and dy = 2. Only the stored objects
    // move here; the tables follow at MouseUp.
    if (moleculeDragging_) {
        const float dx = static_cast<float>((x - lastMouseX_) * 0.1L);
        const float dy = static_cast<float>((lastMouseY_ - y) * 0.1L);
        // Keeps the rotation branch below from handling the same move as well.
        rotateDragActive_ = false;
        builder::MoveMoleculeObjects(store_, static_cast<char>(draggedMolecule_), dx, dy);
        redrawPending_ = true;
        lastMouseX_ = x;
        lastMouseY_ = y;
    }
    if (rotateDragActive_) {
        redrawPending_ = true;
        PlayerDragRotate(scene_->Rotation, x - lastMouseX_, y - lastMouseY_);
        lastMouseX_ = x;
        lastMouseY_ = y;
    }
}

void PlayerModel::MouseUp(PlayerButton)
{
    cursor_ = selectMode_ ? PlayerCursor::Default : PlayerCursor::Flat;
    rotateDragActive_ = false;
    builder::ClearTargetMarks(doc_.table());
    // The pick is repeated at the release, except in special rotation, where PickAtom would clear
    // the axis that the press has just set up. The repeated pick also sets moleculeDragging_
    // afresh, and the test below uses that value.
    if (selectMode_ && !menu_.turnChecked) {
        int molecule = -1;
        pickedAtom_ = PickAtom(molecule);
        pickedMolecule_ = pickedAtom_ == -1 ? -1 : molecule;
    }
    if (moleculeDragging_) {
        pickedAtom_ = -1;
        pickedMolecule_ = -1;
        moleculeDragging_ = false;
        // Writes the moved positions into the tables; without it the next rebuild would put the
        // molecule back.
        SyncSceneToModel();
        builder::ClearTargetMarks(doc_.table());
    }
}

int PlayerModel::PickAtom(int& molecule)
{
    // Each pick starts from nothing: the earlier axis, the marked side and the molecule move are
    // dropped even if nothing is found.
    scene_->AxisPoint = {0, 0, 0};
    scene_->AxisDirection = {0, 0, 0};
    for (const auto& o : store_.SceneObjects)
        if (o)
            o->RotatingSide = 0;
    recordPicked_ = false;
    moleculeDragging_ = false;
    MoleculeTable& t = doc_.table();
    // Oxygen, nitrogen and sulfur atoms are never picked.
    const builder::PickedPart part = builder::FindPickedPart(t, store_);
    if (part.sphereExamined) {
        // A picked sphere ends the special rotation.
        menu_.turnChecked = false;
        scene_->AxisPoint = {0, 0, 0};
        scene_->AxisDirection = {0, 0, 0};
    }
    using Kind = builder::PickedPart::Kind;
    if (part.kind == Kind::Nothing || part.kind == Kind::Refused)
        return -1;
    AtomRecord& rec = t.molecules[part.molecule].records[part.record];
    molecule = part.molecule;
    switch (part.kind) {
    case Kind::Record:
        recordPicked_ = true;
        // An object whose name starts with 'H' starts no move. The second character of the name
        // tells MoveMoleculeObjects which molecule to move, and the unsigned cast keeps it from
        // becoming negative in the int.
        if (part.object->Name[0] != 'H' && menu_.moveChecked) {
            rotateDragActive_ = false;
            moleculeDragging_ = true;
            draggedMolecule_ = static_cast<unsigned char>(part.object->Name[1]);
        }
        break;
    case Kind::TerminalSlot: rec.slots[part.slot].marks[0] = 1; break;
    case Kind::Bond: {
        NeighbourSlot& s = rec.slots[part.slot];
        s.marks[0] = 1;
        // Only a single bond can be turned about, and only if the mode is still checked after the
        // sphere test above. The axis passes through the record's position and points away from
        // the neighbour: positions (2, 0, 0) and (0.5, 0, 0) give the direction (1.5, 0, 0).
        if (menu_.turnChecked && s.bondOrder == kSingle && s.bondName[6] != '*') {
            scene_->AxisPoint = ToFloat3(rec.position);
            scene_->AxisDirection = ToFloat3(rec.position - s.neighbourPosition);
            // Sets the RotatingSide marks by which ScrollBar1Change finds the objects it has to
            // turn.
            MarkRotatingSide(t, store_, part.molecule, part.record, part.slot);
            scroll_.enabled = true;
            scroll_.visible = true;
        }
        break;
    }
    default: break;
    }
    return rec.index;
}

// ---- Pop-up commands ----------------------------------------------------------------

void PlayerModel::N54Click()
{
    if (!selectMode_) {
        menu_.selectChecked = true;
        cursor_ = PlayerCursor::Default;
        selectMode_ = true;
        autoRotateAxis_ = {};
        // Entering select mode also ends the auto-rotation and returns to the angles saved at its
        // start.
        if (timerRunning_) {
            timerRunning_ = false;
            const float* s = doc_.view.savedRotation;
            scene_->Rotation = {s[0], s[1], s[2]};
        }
        return;
    }
    // Leaving select mode keeps the selection, the marks, the axis and the
    // scroll bar.
    selectMode_ = false;
    menu_.selectChecked = false;
    menu_.turnChecked = false;
    menu_.moveChecked = false;
}

void PlayerModel::N43Click()
{
    if (PlayerZoomIn(scene_->Scale, menu_.zoomInEnabled, menu_.zoomOutEnabled))
        scene_->EnableNormalize();
}

void PlayerModel::N44Click()
{
    if (PlayerZoomOut(scene_->Scale, menu_.zoomInEnabled, menu_.zoomOutEnabled))
        scene_->EnableNormalize();
}

void PlayerModel::StartAutoRotation(PlayerAxis axis)
{
    const Float3& r = scene_->Rotation;
    // Saved at each start, also when a rotation is already running: changing the axis at Y = 40
    // makes a later stop return to 40, not to the first start.
    doc_.view.savedRotation[0] = r.x;
    doc_.view.savedRotation[1] = r.y;
    doc_.view.savedRotation[2] = r.z;
    timerRunning_ = true;
    selectMode_ = false;
    menu_.selectChecked = false;
    autoRotateAxis_ = {};
    switch (axis) {
    case PlayerAxis::Y: autoRotateAxis_.y = true; break;
    case PlayerAxis::X: autoRotateAxis_.x = true; break;
    case PlayerAxis::Z: autoRotateAxis_.z = true; break;
    }
}

void PlayerModel::N65Click()
{
    // Without this test, a stop with nothing running would bring back old saved angles.
    if (!timerRunning_)
        return;
    timerRunning_ = false;
    const float* s = doc_.view.savedRotation;
    scene_->Rotation = {s[0], s[1], s[2]};
}

void PlayerModel::N5Click()
{
    // Checking the item only arms the mode; the axis and the scroll bar come with the next pick of
    // a suitable bond.
    if (!menu_.turnChecked) {
        menu_.turnChecked = true;
        return;
    }
    menu_.turnChecked = false;
    // The turned positions go into the tables while the marked objects still exist.
    SyncSceneToModel();
    scene_->AxisDirection = {0, 0, 0};
    ScrollBar1Change(); // the no-axis branch: the bar goes back to 0 without a turn
}

void PlayerModel::N6Click() { menu_.moveChecked = !menu_.moveChecked; }

void PlayerModel::N64Click()
{
    scene_->Rotation = {0, 0, 0};
    scene_->Scale = {1, 1, 1};
}

void PlayerModel::SetDisplayModel(int item)
{
    switch (item) {
    case 0: modelKind_ = kBallAndStick; ballStickType_ = kBallStickTypeI; break;
    case 1: modelKind_ = kBallAndStick; ballStickType_ = kBallStickTypeII; break;
    case 2: modelKind_ = kSpaceFilling; break;
    case 3: modelKind_ = kWireframe; break;
    case 4: modelKind_ = kSymbolModel; symbolStyle_ = {true, false}; break;
    case 5: modelKind_ = kSymbolModel; symbolStyle_ = {false, true}; break;
    // An unknown number leaves the current model alone and skips the rebuild.
    default: return;
    }
    RebuildScene();
}

void PlayerModel::N55Click()
{
    timerRunning_ = false; // the view stays at its rotated angles
    // Picked bonds and terminal slots also fill in pickedAtom_, so this flag is what tells an
    // atom's own record from them.
    if (!recordPicked_) {
        platform::CurrentMessageSink().Info(kMsgCannotDeleteAtom, "");
        return;
    }
    if (pickedAtom_ == -1 || pickedMolecule_ == -1 || !selectMode_)
        return;
    // A refused delete leaves the tables as they were: it is said while the
    // view still shows the model, and the view and the pick stay.
    if (!builder::RunDeleteCarbon(doc_.table(), pickedMolecule_, pickedAtom_)) {
        platform::CurrentMessageSink().Info(kMsgCannotDeleteAtom, "");
        return;
    }
    ClearScene();
    BuildAll();
    // The numbers referred to the tables before the delete and may no longer fit them.
    pickedAtom_ = -1;
    pickedMolecule_ = -1;
}

void PlayerModel::ApplySettings()
{
    const DisplaySettings& d = doc_.display;
    std::copy(d.lightPosition, d.lightPosition + 4, light_->Position);
    std::copy(d.diffuse, d.diffuse + 4, light_->Diffuse);
    std::copy(d.specular, d.specular + 4, light_->Specular);
    light_->Apply();
    scene_->Ambient = {d.ambient[0], d.ambient[1], d.ambient[2], d.ambient[3]};
    scene_->ApplyAmbient();
    // The builders take the display settings through Context(), so new settings reach the objects
    // only when these are built again.
    RebuildScene();
}

// ---- Special rotation ---------------------------------------------------------------

void PlayerModel::SetScrollPosition(int position)
{
    position = std::clamp(position, 0, 360);
    // This test ends the nesting: ScrollBar1Change may call back here, and an unchanged position
    // runs no further event.
    if (position == scroll_.position)
        return;
    scroll_.position = position;
    ScrollBar1Change();
}

void PlayerModel::ScrollBar1Change()
{
    if (!AxisSet()) {
        scroll_.visible = false;
        scroll_.enabled = false;
        SetScrollPosition(0);
        // The next axis then starts counting its turns from 0.
        lastScrollPosition_ = 0;
        SyncSceneToModel();
        return;
    }
    // The ends of the bar are the same angle: arriving at one moves the
    // thumb next to the other, and the nested change event turns the side to
    // that position.
    if (scroll_.position > lastScrollPosition_ && scroll_.position == 360)
        SetScrollPosition(1);
    if (scroll_.position < lastScrollPosition_ && scroll_.position == 0)
        SetScrollPosition(359);
    // After a jump from one end to the other, the nested call has already turned the side. Going
    // from 350 to 360 moves the bar to 1; the nested turn is 1 - 350 = -349 degrees, the same as
    // +11, and here 1 - 1 leaves a turn of 0.
    const int p = scroll_.position;
    // The objects keep their earlier turns, so only the difference from the last position is
    // applied, in radians: 20 to 65 gives 45 degrees, about 0.785.
    const float angle =
        static_cast<float>(static_cast<long double>(p - lastScrollPosition_) * 3.141592653589793 * (1.0L / 180));
    builder::TurnMarkedSide(store_, ToVec(scene_->AxisPoint), ToVec(scene_->AxisDirection), angle);
    // Turning moves the ends of the sticks, so their orientation angles have to be worked out
    // again from the new ends.
    for (const auto& o : store_.SceneObjects)
        if (o && o->RotatingSide && o->Kind == kStickObject)
            Reorient(*o);
    lastScrollPosition_ = scroll_.position;
}

// ---- Scene sequence ---------------------------------------------------------------

SceneBuildContext PlayerModel::Context()
{
    // Made anew for each use, so the builders get the display model and label styles that are set
    // at that moment.
    SceneBuildContext c{.store = store_,
                        .scene = *scene_,
                        .molecules = doc_.table(),
                        .library = doc_.store(),
                        .settings = doc_.display,
                        .modelKind = modelKind_,
                        .ballStickType = ballStickType_,
                        .symbolStyle = symbolStyle_,
                        .labelFont = labelFont_,
                        .libraryItemCount = doc_.libraryItemCount,
                        .progress = {}};
    return c;
}

// The qualified name reaches the free function; an unqualified one would find this member instead.
void PlayerModel::ClearScene() { tesmora::ClearScene(Context()); }

void PlayerModel::BuildAll()
{
    // Does not clear anything itself, so callers empty the scene first.
    const SceneBuildContext c = Context();
    BuildScene(c);
    BuildPlayerLibraryScene(c);
}

void PlayerModel::RebuildScene(const std::function<void()>& changeModel)
{
    // The old objects go before the tables change, so none is left that was built from the earlier
    // model.
    ClearScene();
    if (changeModel)
        changeModel();
    BuildAll();
}

void PlayerModel::SyncSceneToModel()
{
    // Has to come before the rebuild, which destroys the moved spheres. Whatever only the old
    // objects held, such as the RotatingSide marks, is gone afterwards.
    CopySpheresToModel(doc_.table(), store_);
    RebuildScene();
}

} // namespace tesmora::player
