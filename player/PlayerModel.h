// The behaviour of molplayer's main window without any widget: start-up with
// the model attached to the program's own file, the model reading, the idle
// render rule, keys, mouse drags and picking, every command of the pop-up
// menu with its check and enable states, the special rotation about a bond
// with its scroll bar, and the whole-molecule move.
//
// The window forwards its events here and afterwards shows Menu(), Scroll()
// and Cursor(). GL picking, rendering and closing come in through the hooks,
// so the whole logic runs in tests without a window.
#pragma once

#include "builder/IdleRender.h"
#include "builder/Navigation.h"
#include "modelfile/ModelDocument.h"
#include "modelfile/ModelFile.h"
#include "scene/BuildScene.h"
#include "scene/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace tesmora::player {

// Texts of the player.
inline constexpr const char* kPlayerTitle = "Quintar";
inline constexpr const char* kMsgOpenError = "打开时出错";
inline constexpr const char* kMsgCannotDeleteAtom = "不能删除该原子";
inline constexpr const char* kPromptCaption = "提示";
inline constexpr const char* kCurrentFileNone = "0";

// Zoom limits and step of the pop-up items "放大" and "缩小".
constexpr float kZoomInLimit = 5.0f;  // compared as a 32-bit float
constexpr double kZoomOutLimit = 0.1; // compared as a 64-bit value
constexpr double kPlayerZoomStep = 0.1;

// One zoom step on the scale: the test comes before the step, so the scale
// may pass a limit by less than one step. Answers whether it changed; a
// refused step disables its own item, a done one enables the other.
bool PlayerZoomIn(Float3& scale, bool& zoomInEnabled, bool& zoomOutEnabled);
bool PlayerZoomOut(Float3& scale, bool& zoomInEnabled, bool& zoomOutEnabled);

// A rotation drag by (dx, dy) pixels, 0.2 degrees a pixel. Horizontal drags
// turn Y one way while 0 < X < 90 or 270 < X < 360 (X = 0 excluded, unlike
// the arrow keys) and the other way otherwise; then Y and X are wrapped.
void PlayerDragRotate(Float3& rotation, int dx, int dy);

enum class PlayerKey { A, S, Space, Up, Down, Left, Right, Other };
enum class PlayerButton { Left, Right, Middle };
enum class PlayerCursor { Default, Flat, Hold };
enum class PlayerAxis { Y, X, Z };

// The check marks and enabled states of the pop-up items: the player's only
// display of its modes.
struct MenuStates {
    bool selectChecked = false;  // N54 "选取"
    bool turnChecked = false;    // N5 "特殊旋转"
    bool moveChecked = false;    // N6 "整体移动"
    bool zoomInEnabled = true;   // N43 "放大"
    bool zoomOutEnabled = true;  // N44 "缩小"
};

// The special-rotation scroll bar (0 to 360).
struct ScrollBarState {
    bool visible = false;
    bool enabled = false;
    int position = 0;
};

// What the start-up read.
enum class StartResult { AlreadyShown, CannotOpenProgram, NoAttachment, ReadFailed, Read };

class PlayerModel {
public:
    // What the window's creation sets: the display defaults, the scene (for
    // the given view size) with its light, ball-and-stick type I.
    PlayerModel(float viewWidth, float viewHeight);
    ~PlayerModel();
    PlayerModel(const PlayerModel&) = delete;
    PlayerModel& operator=(const PlayerModel&) = delete;

    // ---- Hooks (set by the window or a test) ----
    // Selects the scene object under the view point (GL selection).
    std::function<void(int x, int y)> pickAt;
    // Draws one frame at once (the auto-rotation step renders directly).
    std::function<void()> renderNow;
    // Closes the main window (the program ends).
    std::function<void()> closeWindow;

    // ---- Start-up and end ----
    // The window is shown. The first call only: extracts the model attached
    // to the executable at `executablePath` and reads it. A window shown again
    // (after being minimised) does nothing.
    StartResult Show(const std::string& executablePath);
    // Reads a model file's bytes: reset, read, build, apply the light, set
    // the zoom items. Messages go through the current message sink.
    bool ReadPlayerModel(const std::string& modelBytes);
    // Empties the model, the library structures, the scene and the view.
    void ResetModel();
    // Closing: destroys every scene item and the light. No question asked.
    void Close();

    // ---- Rendering and timers ----
    // One idle call: clear colour, scroll bar without axis; answers whether a
    // frame is due.
    bool Idle();
    // What an idle call keeps up to date, brought up to date now (the window
    // runs it after every command, so it is right while no idle call runs).
    void UpdateIdleStates();
    // A frame is still wanted after the one just drawn: a drag left a redraw
    // pending, or the auto-rotation runs.
    bool FrameWanted() const { return redrawPending_ || timerRunning_; }
    // One tick of the auto-rotation timer: a rotation step, then a frame.
    void TimerTick();
    bool TimerRunning() const { return timerRunning_; }

    // ---- Keys and mouse (view coordinates) ----
    void KeyDown(PlayerKey key);
    // Answers true when the pop-up menu is to open at the press.
    bool MouseDown(PlayerButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(PlayerButton button);
    void WheelUp() { N43Click(); }
    void WheelDown() { N44Click(); }
    // Maps the first selected scene object to the molecule table: the
    // record's index (or -1), and the molecule into `molecule` when found.
    int PickAtom(int& molecule);

    // ---- Pop-up commands ----
    void N54Click();                   // "选取"
    void N43Click();                   // "放大"
    void N44Click();                   // "缩小"
    void StartAutoRotation(PlayerAxis axis); // "绕Y轴", "绕X轴", "绕Z轴"
    void N65Click();                   // "停止"
    void N5Click();                    // "特殊旋转"
    void N6Click();                    // "整体移动"
    void N64Click();                   // "恢复初始状态"
    // The display models: 0 ball-and-stick I, 1 ball-and-stick II,
    // 2 space-filling, 3 wireframe, 4 3D labels, 5 flat labels. Sets the
    // values and rebuilds the scene.
    void SetDisplayModel(int item);
    void N55Click();                   // "删除碳原子"
    // After the settings dialog: the light and ambient light from the
    // display settings into the scene, then a rebuild.
    void ApplySettings();

    // ---- Special rotation ----
    // The scroll bar's change event (runs for every change of its position).
    void ScrollBar1Change();
    // Sets the bar's position (the user's move or the program's); the change
    // event runs, nested, when the position changes.
    void SetScrollPosition(int position);

    // ---- Scene sequence ----
    // Destroys every scene item and builds the scene again from the tables;
    // `changeModel` (when given) runs between the clearing and the building.
    void RebuildScene(const std::function<void()>& changeModel = {});
    // Copies the sphere positions into the model and rebuilds the scene.
    void SyncSceneToModel();
    bool AxisSet() const;

    // ---- State ----
    const MenuStates& Menu() const { return menu_; }
    const ScrollBarState& Scroll() const { return scroll_; }
    PlayerCursor Cursor() const { return cursor_; }
    bool SelectMode() const { return selectMode_; }
    int PickedAtom() const { return pickedAtom_; }
    int PickedMolecule() const { return pickedMolecule_; }
    bool RecordPicked() const { return recordPicked_; }
    bool MoleculeDragging() const { return moleculeDragging_; }
    bool RotateDragActive() const { return rotateDragActive_; }
    int LastScrollPosition() const { return lastScrollPosition_; }
    const builder::AutoRotateAxes& AutoRotateAxis() const { return autoRotateAxis_; }
    const builder::IdleRender& IdleState() const { return idle_; }
    int ModelKindValue() const { return modelKind_; }
    uint8_t BallStickType() const { return ballStickType_; }
    const SymbolStyle& Symbols() const { return symbolStyle_; }
    const std::string& CurrentFileName() const { return currentFileName_; }

    DisplaySettings& Display() { return doc_.display; }
    LabelFont& LabelFontRef() { return labelFont_; }
    ModelDocument& Document() { return doc_; }
    MoleculeTable& Table() { return doc_.table(); }
    LibraryStore& Library() { return doc_.store(); }
    TSence& Scene() { return *scene_; }
    TLight& Light() { return *light_; }
    SceneStore& Store() { return store_; }

private:
    SceneBuildContext Context();
    void ClearScene();
    void BuildAll();
    void ApplyDocumentToScene();

    ModelDocument doc_;
    std::unique_ptr<TSence> scene_;
    std::unique_ptr<TLight> light_;
    SceneStore store_;

    MenuStates menu_;
    ScrollBarState scroll_;
    PlayerCursor cursor_ = PlayerCursor::Default;
    bool shown_ = false;
    bool closed_ = false;
    std::string currentFileName_ = kCurrentFileNone;

    bool selectMode_ = false;
    bool rotateDragActive_ = false;
    int lastMouseX_ = 0, lastMouseY_ = 0;
    builder::IdleRender idle_;
    int pickedMolecule_ = -1;
    int pickedAtom_ = -1;
    bool recordPicked_ = false;
    bool redrawPending_ = false;
    bool moleculeDragging_ = false;
    int draggedMolecule_ = 0;
    int lastScrollPosition_ = 0;
    bool timerRunning_ = false;
    builder::AutoRotateAxes autoRotateAxis_;
    int modelKind_ = kBallAndStick;
    uint8_t ballStickType_ = kBallStickTypeI;
    SymbolStyle symbolStyle_;
    LabelFont labelFont_;
};

// The library structures in the current display model, as the player draws
// them: the scene library's builder with no progress window.
void BuildPlayerLibraryScene(const SceneBuildContext& context);

} // namespace tesmora::player
