// The rebuild sequence: every change of the model or of the display settings
// ends here, so the scene always shows exactly the current tables.
#include "scene/BuildSceneParts.h"

namespace tesmora {

using namespace build;

void ClearBuildMarks(MoleculeTable& table)
{
    ForEachRecordInUse(table, [](int, int, AtomRecord& record) {
        record.marks[0] = 0;
        record.marks[1] = 0;
        for (NeighbourSlot& slot : record.slots) {
            slot.marks[1] = 0; // drawn
            slot.marks[2] = 0; // moved
        }
    });
}

void ClearSceneItems(SceneStore& store, TSence& scene)
{
    store.FreeAll(scene);
    scene.EmptyLists();
    scene.ClearLists();
}

void ClearScene(const SceneBuildContext& context)
{
    context.store.FreeAll(context.scene);
    ClearBuildMarks(context.molecules);
    context.scene.EmptyLists();
    context.scene.ClearLists();
}

void RebuildScene(const SceneBuildContext& context, const std::function<void()>& changeModel)
{
    ClearScene(context);
    if (changeModel)
        changeModel();
    BuildScene(context);
    BuildLibraryScene(context);
}

} // namespace tesmora
