/*
 * Fills every entry of the builder table with a lambda that passes its argument straight to the
 * scene library function of that name.
 */
#include "builder/SceneBuilders.h"

namespace tesmora::builder {

SceneBuilders DisplayModelBuilders()
{
    SceneBuilders b;
    b.buildScene = [](const SceneBuildContext& c) { BuildScene(c); };
    b.buildSymbolScene = [](const SceneBuildContext& c) { BuildSymbolScene(c); };
    b.buildLibraryScene = [](const SceneBuildContext& c) { BuildLibraryScene(c); };
    b.centreMolecules = [](MoleculeTable& t) { CentreMolecules(t); };
    return b;
}

} // namespace tesmora::builder
