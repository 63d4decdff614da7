// The seam between the main window and the builders that turn the molecule
// table and the library structures into scene items. The window calls the
// builders only through this table of functions (the display-model builders
// of the scene library unless a caller gives others), so the window logic
// does not depend on how a display model is built.
#pragma once

#include "scene/BuildScene.h"

#include <functional>

namespace tesmora::builder {

struct SceneBuilders {
    // Appends the items of every molecule point not yet marked as drawn, for
    // the model kind of the context (the symbol and wireframe models
    // included).
    std::function<void(const SceneBuildContext&)> buildScene;
    // Appends the symbol model's items (placing a methane in that model).
    std::function<void(const SceneBuildContext&)> buildSymbolScene;
    // Appends the items of the library structures.
    std::function<void(const SceneBuildContext&)> buildLibraryScene;
    // Shifts all molecules so that their box centre is the origin.
    std::function<void(MoleculeTable&)> centreMolecules;
};

// The display-model builders of the scene library.
SceneBuilders DisplayModelBuilders();

} // namespace tesmora::builder
