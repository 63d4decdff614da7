// The behaviour of molforge's main window without any widget: start-up state,
// New and the model reset, closing with the save prompt, the idle render rule
// and auto-rotation, keyboard and mouse navigation, placing new molecules,
// picking, the attach dispatcher and delete carbon, the special rotation about
// a bond, writing the scene back into the model and the molecule drag.
//
// The window forwards its events here and then shows ControlStates. What
// needs OpenGL or a dialog comes in through the hooks below, so the whole
// logic runs in tests without a window.
#pragma once

#include "reactions/Elimination.h"
#include "reactions/ReactionCommands.h"
#include "builder/MolforgeState.h"
#include "builder/SceneBuilders.h"
#include "modelfile/ModelDocument.h"
#include "modelfile/ModelFile.h"
#include "scene/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace tesmora::builder {

// Texts of the shell.
inline constexpr const char* kAppTitle = "Quintar";
inline constexpr const char* kInitialCaption = "Tesmora-Quintar";
inline constexpr const char* kNewCaption = "Tesmora--Quintar-新建文件";
inline constexpr const char* kMsgInvalidAttach = "这是一个无效的连接";
inline constexpr const char* kMsgCannotDelete = "不能删除该原子";

// Shows what a model read has to say (the version note, the failure box);
// answers whether the read succeeded.
bool ReportModelRead(const ModelReadResult& read);

// The answer of the save prompt.
enum class SaveChoice { Cancelled, Saved, NotSaved };

enum class MouseButton { Left, Right, Middle };

// Keys the window forwards; everything else is Other.
enum class ViewKey { A, S, Space, Up, Down, Left, Right, Other };

// What the window must do after a mouse press.
enum class PressResult { None, OpenPopup };

// Which axis an auto-rotation command turns.
enum class RotateAxis { Y, X, Z };

class MainWindowModel {
public:
    // Creates the window state as its creation does: display defaults, the
    // scene (of the given view size) with its light, select mode off.
    MainWindowModel(float viewWidth, float viewHeight, SceneBuilders builders = DisplayModelBuilders());
    ~MainWindowModel();
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    // ---- Hooks (set by the window or a test) ----
    // Selects the scene object under the point (sets TOGLObject::Selected of
    // the hit and clears the others). Without a hook nothing is hit.
    std::function<void(int x, int y)> pickAt;
    // Shows the save prompt and answers it.
    std::function<SaveChoice()> askSave;
    // Reads a model file into the document (the window's loader); answers
    // whether the read succeeded. Without a hook LoadModelFile reads directly.
    std::function<bool(const std::string& path)> loadModelFile;
    // Progress of the library builder (the progress window); may be empty.
    LibraryProgress libraryProgress;

    // ---- State ----
    MolforgeState& state() { return st_; }
    const MolforgeState& state() const { return st_; }
    ControlStates& controls() { return st_.controls; }
    MoleculeTable& table() { return doc_.table(); }
    LibraryStore& library() { return doc_.store(); }
    ModelDocument& document() { return doc_; }
    TSence& scene() { return *scene_; }
    TLight& light() { return *light_; }
    SceneStore& store() { return store_; }
    SceneBuilders& builders() { return builders_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string c) { caption_ = std::move(c); }

    // ---- Start-up, New, close ----
    // The window is shown: the command line becomes the current file, which
    // is read when it is not empty.
    void Show(const std::string& commandLine);
    // Reads a model file with the document's reading steps (reset, read,
    // build, light). Answers whether it succeeded.
    bool LoadModelFile(const std::string& path);
    // Writes the whole document (the view, the display values, the light,
    // the tables) to a model file; on success the caption names it and
    // EditCount is 0. A failure is reported and changes nothing.
    bool SaveDocument(const std::string& path);
    // Copies the window's state into `doc`: the view (rotation, scale, the
    // rotation saved by auto-rotation), the display values, the ambient
    // light and the light, and the library item count. Saving, compiling and
    // the document commands store the window through this.
    void StoreWindowState(ModelDocument& doc) const;
    // Takes a document just read successfully into the window: the view, the
    // display values (the window's precision values stay), the scene, the
    // light and the zoom buttons the read result asks for.
    void ApplyReadDocument(const ModelReadResult& read);
    // The save prompt as New, Open and closing use it: answers whether the
    // command may go on (true when no prompt was due).
    bool ConfirmDiscard();
    // Closing: answers whether the window may close (false: cancelled, all
    // kept). Releases the scene once.
    bool Close();
    // The New command; false when the save prompt was cancelled.
    bool NewDocument();
    // Empties the model and the view.
    void ResetModel();

    // ---- Rendering and timers ----
    // One idle call: keeps the enabled states up to date and answers whether
    // a frame is due now.
    bool Idle();
    // The states an idle call keeps up to date (the background colour, the
    // compile, VRML, drag and delete commands, the scroll bar without an
    // axis), brought up to date now; the window runs it after every handler,
    // so they are right while no idle call runs.
    void UpdateIdleStates();
    // A frame is still wanted after the one just drawn: a key or drag left a
    // redraw pending, or the auto-rotation runs.
    bool FrameWanted() const { return st_.redrawPending || st_.controls.autoRotateTimer; }
    // One auto-rotation step (the 50 ms timer); the window renders after it.
    void RotateStep();
    void StartAutoRotation(RotateAxis axis);
    void StopAutoRotation();

    // ---- Navigation ----
    void KeyDown(ViewKey key);
    // Mouse events in view coordinates.
    PressResult MouseDown(MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(MouseButton button);
    void ZoomIn();
    void ZoomOut();

    // ---- Tools ----
    // The select button was clicked; the button has already toggled.
    void SelectClicked();
    // Space and the pop-up "选取": toggle the select button, then its handler.
    void ToggleSelect();
    // The tool handlers below leave the tool's button as they find it: the
    // window sets ControlStates::toolDown when the button itself was
    // pressed (a menu item runs the same handler without pressing it).
    // "新建甲烷分子".
    void MethaneTool();
    // "苯环": a phenyl group on a pick in select mode, else arm a benzene.
    void BenzeneTool();
    // An attach tool of the template bar (methyl to cyano, not the halogens).
    void AttachTool(GroupKind group);
    // A halogen of the picker or the menus (kGroupF .. kGroupI).
    void AttachHalogenTool(GroupKind group);
    // "连接卤素原子": the picker opens; the button comes up again.
    void HalogenPickerOpened();
    // "删除碳原子".
    void DeleteCarbonTool();
    // The attach dispatcher: the group of PendingGroup on the picked slot.
    void AttachGroup();

    // ---- Special rotation and the molecule drag ----
    // "进入特殊旋转模式" was clicked; the button has already toggled.
    void TurnClicked();
    // "分子拖动" was clicked; the button has already toggled.
    void DragClicked() {}
    // The scroll bar moved to a new position (by the user).
    void ScrollChanged(int position);
    // Sets the scroll bar's position from code; runs ScrollChanged when it
    // changes, as the bar does.
    void SetScrollPosition(int position);
    // Copies sphere positions back into the model, recomputes every slot
    // direction and rebuilds the scene.
    void SyncSceneToModel();

    // ---- Picking ----
    // Maps the first selected scene object to the model; answers the record
    // index (or -1) and sets `molecule` when something was found.
    int PickAtom(int& molecule);

    // ---- Display model (the combo box) ----
    // 0 ball-and-stick I, 1 ball-and-stick II, 2 space-filling, 3 3D labels,
    // 4 flat labels, 5 wireframe.
    void SetDisplayModel(int item);
    int DisplayModelItem() const;

    // ---- Scene sequence ----
    void ClearScene();     // the clearing steps of the rebuild
    void BuildAll();       // the building steps
    void RebuildScene();   // both

    // The reactions of the edit menu, on the first selected bond stick.
    void RunAddition(AdditionKind kind)
    {
        st_.rotationPick = {};
        reactions_.Run(kind);
    }
    void RunElimination(EliminationKind kind)
    {
        st_.rotationPick = {};
        eliminations_.Run(kind);
    }
    bool AxisSet() const;

    // True when the scene holds more than one object or flat text.
    bool SceneWorthSaving() const;

private:
    SceneBuildContext Context();
    void ClearTargetMarks();
    void ReleaseTemplateTools();
    void ClearSelection();
    void HideScrollBar();
    // Turns the marked side by `degrees` about the axis, sticks re-aimed.
    void TurnMarkedSideBy(int degrees);
    // After a rebuild: the side of the rotation pick is marked again and,
    // when the model does not hold the turn yet, turned to the bar's angle.
    void RestoreRotatingSide(bool turnToBar);
    void PlaceMolecule(bool benzene, int x, int y);
    bool HalogenPicked() const;

    MolforgeState st_;
    ModelDocument doc_;
    std::unique_ptr<TSence> scene_;
    std::unique_ptr<TLight> light_;
    SceneStore store_;
    SceneBuilders builders_;
    std::string caption_ = kInitialCaption;
    // The reaction commands on the selected bond (after the state they use).
    ReactionCommands reactions_{ReactionContext{doc_.table(), store_, st_.editCount,
                                                [this] { RebuildScene(); }, [this] { SyncSceneToModel(); }}};
    EliminationCommands eliminations_{ReactionContext{doc_.table(), store_, st_.editCount,
                                                      [this] { RebuildScene(); }, [this] { SyncSceneToModel(); }}};
};

} // namespace tesmora::builder
