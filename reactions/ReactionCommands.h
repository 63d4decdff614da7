// The reaction commands of molforge's edit menu that run the addition engine
// ("断裂" and the six additions under "加成"), as a plain controller the main
// window calls from its menu handlers. It holds the window's PendingAddition
// and works on the window's state through a ReactionContext.
#pragma once

#include "reactions/Addition.h"

#include <cstdint>
#include <functional>

namespace tesmora {

class SceneStore;
class TOGLObject;

// Captions of the menu and its items, blanks included.
inline constexpr const char* kEditMenuCaption = "编辑(&E)";
inline constexpr const char* kAdditionMenuCaption = "加成";
inline constexpr const char* kCleaveCaption = "断裂";
inline constexpr const char* kAddHHCaption = "H-H    加成";
inline constexpr const char* kAddHClCaption = "H-Cl   加成";
inline constexpr const char* kAddHBrCaption = "H-Br   加成";
inline constexpr const char* kAddClClCaption = "Cl-Cl  加成";
inline constexpr const char* kAddBrBrCaption = "Br-Br  加成";
inline constexpr const char* kAddHOHCaption = "H-OH   加成";

// One command: its menu item's object name, caption, kind, and whether it
// sits in the "加成" submenu (otherwise directly in "编辑(&E)", after
// "删除碳原子").
struct ReactionMenuItem {
    const char* objectName;
    const char* caption;
    AdditionKind kind;
    bool inAdditionMenu;
};

inline constexpr ReactionMenuItem kReactionMenuItems[] = {
    {"N32", kCleaveCaption, kCleave, false},   {"HH1", kAddHHCaption, kAddHH, true},
    {"HH2", kAddHClCaption, kAddHCl, true},    {"HBr1", kAddHBrCaption, kAddHBr, true},
    {"ClCl1", kAddClClCaption, kAddClCl, true}, {"BrBr1", kAddBrBrCaption, kAddBrBr, true},
    {"HOH1", kAddHOHCaption, kAddHOH, true},
};

// What a command reads and changes of the main window.
struct ReactionContext {
    MoleculeTable& molecules;
    SceneStore& store;  // the window's scene items; the selected stick is looked up here
    int& editCount;     // EditCount
    // RebuildScene: destroy every scene item and build again from the model.
    std::function<void()> rebuildScene;
    // SyncSceneToModel: copy sphere positions into the model, recompute every
    // slot direction and rebuild the scene.
    std::function<void()> syncSceneToModel;

    // What every reaction command ends with: the scene rebuilt, then copied
    // back into the model (each step only where it is set).
    void RebuildAndSync() const;
};

// The first selected stick of the scene items, in store order; null if none.
const TOGLObject* FirstSelectedStick(const SceneStore& store);

class ReactionCommands {
public:
    explicit ReactionCommands(ReactionContext context) : context_(std::move(context)) {}

    // A menu command. "断裂" (kCleave): EditCount + 1, then RunAddition with
    // PendingAddition at its resting value. An addition: EditCount + 1,
    // PendingAddition := kind, RunAddition, PendingAddition := 0. Kinds
    // outside 0..6 do nothing.
    void Run(AdditionKind kind);

    // The driver: the first selected stick of the scene items (in order), if
    // any, gets AdditionReaction with PendingAddition and then
    // RefreshBondDirections; in every case the scene is rebuilt and copied
    // back into the model.
    void RunAddition();

    // Points every slot of the model at its neighbour (see BranchMoves.h).
    void RefreshBondDirections();

    uint8_t PendingAddition() const { return pendingAddition_; }

private:
    ReactionContext context_;
    uint8_t pendingAddition_ = kCleave;
};

} // namespace tesmora
