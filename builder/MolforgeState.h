// The state of one molforge main window: its own fields, the shell state of
// picking, modes and tools, the document counters and the display settings.
// Everything lives in this object, one per window: nothing is shared through
// process-wide variables.
#pragma once

#include "builder/IdleRender.h"
#include "builder/Navigation.h"
#include "molecule/MoleculeTypes.h"
#include "scene/BuildScene.h"
#include "scene/DisplaySettings.h"

#include <cstdint>
#include <string>

namespace tesmora::builder {

// The left-click mode of the 3D view; at most one is active.
enum class MouseMode { None, Select, PlaceMethane, PlaceBenzene };

// The template bar's placing and attach buttons, by their group position.
// They form one group: at most one of them is down.
enum class TemplateTool {
    None,
    Methane,  // new methane molecule
    Methyl,
    Vinyl,
    Ethynyl,
    Benzene,  // new benzene molecule, or a phenyl group on a pick
    Hydroxyl,
    Aldehyde,
    Amino,
    Nitro,
    Sulfo,
    Halogen,  // opens the halogen picker
    Cyano,
};

// The states of the window's controls that the shell logic decides; the
// window shows them after every handler.
struct ControlStates {
    bool selectDown = false;   // "选取"
    bool turnDown = false;     // "进入特殊旋转模式"
    bool dragDown = false;     // "分子拖动"
    bool dragEnabled = false;
    bool deleteEnabled = true; // "删除碳原子"
    bool buildToolsEnabled = true; // the placing and attach tools
    TemplateTool toolDown = TemplateTool::None;
    ZoomEnabled zoom;
    bool compileEnabled = false; // "编译成可执行文件(&C)"
    bool vrmlEnabled = false;    // "生成VRML文件"
    bool toolBarsShown = true;   // "显示工具栏(&T)"
    bool templateShown = true;   // "显示模板(&L)"
    // The special-rotation scroll bar and its angle label.
    bool scrollVisible = false;
    bool scrollEnabled = false;
    int scrollPosition = 0;
    bool angleLabelVisible = false;
    std::string angleLabel = "0.0°";
    bool autoRotateTimer = false; // the 50 ms auto-rotation timer runs

    bool operator==(const ControlStates&) const = default;
};

// The bond the special rotation turns about, as the pick found it: a rebuild
// marks the same side again and turns it to the bar's angle.
struct RotationPick {
    bool active = false;
    int molecule = -1, record = -1, slot = -1;
    std::string bondName;
};

// Screen cursors of the 3D view.
enum class ViewCursor { Default, Flat, Hold };

struct MolforgeState {
    // Fields of the main window.
    bool shutDownDone = false;
    int frameNumber = 0;
    uint8_t ballStickType = 1; // 1 type I, 0 type II
    int eliminationSlotInfo[24] = {};
    bool redrawPending = false;
    bool moleculeDragging = false;
    int draggedMolecule = 0; // character code of the dragged molecule's digit
    int lastScrollPosition = 0;
    int editCount = 0;
    int libraryItemCount = 0;
    DisplaySettings display;
    std::string currentFileName;
    std::string programDir;
    std::string lastCaption;
    bool slotPicked = false;
    RotationPick rotationPick;

    // Shell state.
    GroupKind pendingGroup = kGroupNone;
    int pendingAddition = 0;    // AdditionKind of the reaction that runs
    int pendingElimination = 0; // EliminationKind of the reaction that runs
    int pickedMolecule = -1;
    int pickedAtom = -1;
    bool recordPicked = false;
    MouseMode mode = MouseMode::None;
    bool sceneHasObjects = true;
    bool rotateDragActive = false;
    AutoRotateAxes autoRotateAxis;
    ModelKind modelKind = kBallAndStick;
    SymbolStyle symbolStyle;
    int lastMouseX = 0, lastMouseY = 0;
    IdleRender idle;
    Float3 savedRotation;
    LabelFont labelFont; // font of the symbol model's labels
    ViewCursor cursor = ViewCursor::Default;

    ControlStates controls;

    bool selectMode() const { return mode == MouseMode::Select; }
    bool hasPick() const { return pickedAtom != -1 && pickedMolecule != -1; }
};

} // namespace tesmora::builder
