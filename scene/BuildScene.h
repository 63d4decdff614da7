// The display-model builders: they turn the molecule table and the library
// structures into scene items (spheres, sticks, lines, ring disks, labels)
// for the current display model, and RebuildScene, the one way the scene
// follows a change of the model or of the display settings. The builders only
// write plain scene items and the drawn marks of the molecule table, so they
// run without any GL context. molforge and molplayer both call them through a
// SceneBuildContext made from their own window state.
#pragma once

#include "molecule/LibraryStore.h"
#include "molecule/MoleculeTypes.h"
#include "scene/DisplaySettings.h"
#include "scene/Scene.h"
#include "scene/TextLabels.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tesmora {

// Ball-and-stick variants: type I draws a double or triple bond as one thicker
// stick, type II as two or three parallel sticks.
constexpr uint8_t kBallStickTypeI = 1;
constexpr uint8_t kBallStickTypeII = 0;

// Which labels the symbol model shows: solid (3D outline) or flat (bitmap)
// text. The display-model commands set exactly one of the two.
struct SymbolStyle {
    bool solid = false;
    bool flat = false;
};

// The label font of the symbol model: the font and its colour (0x00BBGGRR).
struct LabelFont {
    SceneFont font;
    uint32_t colour = kAqua;
};

// Progress of the library builder: the progress window is shown, its bar
// (0 to 10) moves to a position, or the window is closed. Position events are
// only sent when the bar position changes.
enum class LibraryProgressEvent { Show, Position, Close };
using LibraryProgress = std::function<void(LibraryProgressEvent event, int position)>;

// Everything a build reads and writes, held by the calling window.
struct SceneBuildContext {
    SceneStore& store;               // owns the items
    TSence& scene;                   // refers to them; its LastMaterial takes the material calls
    MoleculeTable& molecules;        // read; the drawn marks are written
    const LibraryStore& library;
    const DisplaySettings& settings;
    int modelKind = kBallAndStick;   // ModelKind (0..3)
    uint8_t ballStickType = kBallStickTypeI; // non-zero type I, 0 type II
    SymbolStyle symbolStyle{};
    LabelFont labelFont{};
    int libraryItemCount = 0;        // paces the library progress bar
    LibraryProgress progress{};      // may be empty (molplayer has no progress window)
};

// Sphere radius and colour of an atom in the ball-and-stick and space-filling
// models.
struct AtomLook {
    float ballRadius = 0;
    float spaceFillingRadius = 0;
    Rgb colour;
};
// By a record's name: C, O, N, S, or X with the halogen symbol at position 7.
std::optional<AtomLook> AtomLookForName(const char* name, const DisplaySettings& settings);
// By a slot's element code.
std::optional<AtomLook> AtomLookForElement(int32_t element, const DisplaySettings& settings);

// Builds the molecules of the table into the scene for the current display
// model, appending to what the store already holds. Draws only the points
// whose drawn marks are clear (the ring disks of the wireframe and symbol
// models excepted) and sets those marks; more than 10 molecules build nothing.
void BuildScene(const SceneBuildContext& context);

// The symbol model (display model 2) of the molecules: ring disks, labels and
// bond lines. BuildScene calls it for display model 2.
void BuildSymbolScene(const SceneBuildContext& context);

// Adds the library structures in the current display model.
void BuildLibraryScene(const SceneBuildContext& context);

// Marks as drawn every record and every slot end of molecule m (0-based) that
// lies at (x, y, z), each coordinate within 0.00001.
void MarkCoincidentPoints(MoleculeTable& table, int m, float x, float y, float z);

// Shifts all molecules together so that the centre of the box spanned by the
// slot ends and the origin comes to the origin. Fewer than 5 occupied slots in
// the whole table: nothing moves. Every stored coordinate moves exactly once.
void CentreMolecules(MoleculeTable& table);

// Clears the drawn and centring marks of every record in use (record marks 0
// and 1, slot marks 1 and 2); the attach target mark (slot mark 0) stays.
void ClearBuildMarks(MoleculeTable& table);

// Destroys every scene item and empties the scene's lists (what closing the
// window does; the light stays).
void ClearSceneItems(SceneStore& store, TSence& scene);

// The clearing half of RebuildScene: destroy every item, clear the build
// marks, empty the scene's lists. Resetting the model does this alone.
void ClearScene(const SceneBuildContext& context);

// Destroys every scene item, clears the build marks and the scene's lists,
// runs changeModel (when given: a change of the model or of the settings that
// belongs between the clearing and the building, such as the re-centring after
// an attach), then builds the molecules and the library structures again.
void RebuildScene(const SceneBuildContext& context, const std::function<void()>& changeModel = {});

} // namespace tesmora
