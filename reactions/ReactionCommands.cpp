#include "reactions/ReactionCommands.h"

#include "reactions/BranchMoves.h"
#include "scene/Scene.h"

namespace tesmora {

void ReactionCommands::Run(AdditionKind kind)
{
    if (kind > kAddHOH)
        return;
    context_.editCount += 1;
    if (kind == kCleave) {
        RunAddition();
        return;
    }
    pendingAddition_ = kind;
    RunAddition();
    pendingAddition_ = kCleave;
}

void ReactionCommands::RunAddition()
{
    for (const auto& object : context_.store.SceneObjects) {
        if (!object || !object->Selected || object->Kind != kStickObject)
            continue;
        AdditionReaction(context_.molecules, object->NameView(), pendingAddition_, &context_.store);
        RefreshBondDirections();
        break;
    }
    if (context_.rebuildScene)
        context_.rebuildScene();
    if (context_.syncSceneToModel)
        context_.syncSceneToModel();
}

void ReactionCommands::RefreshBondDirections()
{
    tesmora::RefreshBondDirections(context_.molecules);
}

} // namespace tesmora
