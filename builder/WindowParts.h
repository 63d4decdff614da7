// Pieces of the main window's logic that molforge's window and the player's
// share: the window light, widening a pick to the objects of its name,
// mapping the pick to the molecule table, clearing the attach target marks,
// turning the marked side of the special rotation and moving one molecule's
// objects. Plain functions over the scene and the molecule table (no
// widgets); what each window does with them stays in its own model.
#pragma once

#include "molecule/MoleculeTypes.h"
#include "scene/DisplaySettings.h"
#include "scene/Scene.h"

#include <memory>

namespace tesmora::builder {

// Creates the window's light 0 (position 1, 1, 1 as a direction, diffuse and
// specular 0.9), applies it, adds it to the scene and copies its position and
// colours into the display settings.
std::unique_ptr<TLight> MakeWindowLight(TSence& scene, DisplaySettings& display);

// After a pick: selects every object of the same name as the first selected
// one (all parts of the picked atom or bond). Whether a first hit without a
// name selects every other unnamed object is the window's choice.
enum class UnnamedHit { SelectsUnnamed, SelectsNothingMore };
void SelectNamesakes(SceneStore& store, UnnamedHit unnamed);

// What the selected scene objects name in the molecule table, looked up as
// both windows' PickAtom does: the selected objects in store order; an
// oxygen, nitrogen or sulfur object refuses the pick; a sphere names a record
// (its own name) or a hydrogen or halogen slot; a stick names a bond slot.
// The first match wins.
struct PickedPart {
    enum class Kind { Nothing, Refused, Record, TerminalSlot, Bond };
    Kind kind = Kind::Nothing;
    TOGLObject* object = nullptr; // the selected object that matched
    int molecule = -1, record = -1, slot = -1;
    // A selected sphere was compared with at least one record on the way
    // (the windows end the special rotation then).
    bool sphereExamined = false;
};
PickedPart FindPickedPart(MoleculeTable& table, SceneStore& store);

// Clears the target mark (marks[0]) of every slot of every record in use.
void ClearTargetMarks(MoleculeTable& table);

// Turns every object marked RotatingSide by `angle` radians about the axis
// through `axisPoint` along `axisDirection`: a sphere's centre, both ends of
// a stick. Orientations are left to the caller.
void TurnMarkedSide(SceneStore& store, Vec3 axisPoint, Vec3 axisDirection, float angle);

// Moves the objects of the molecule whose digit is `digit` by (dx, dy): the
// spheres whose name has it at index 1, the sticks whose name has it at
// index 5.
void MoveMoleculeObjects(SceneStore& store, char digit, float dx, float dy);

} // namespace tesmora::builder
