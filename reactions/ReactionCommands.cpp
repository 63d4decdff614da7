/*
 * Turns a menu command into one run of the addition engine on the selected stick's bond, with the
 * pending kind set only for the length of that run, and then rebuilds the scene whether or not a
 * stick was selected.
 */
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

void ReactionContext::RebuildAndSync() const
{
    if (rebuildScene)
        rebuildScene();
    if (syncSceneToModel)
        syncSceneToModel();
}

const TOGLObject* FirstSelectedStick(const SceneStore& store)
{
    for (const auto& object : store.SceneObjects)
        if (object && object->Selected && object->Kind == kStickObject)
            return object.get();
    return nullptr;
}

void ReactionCommands::RunAddition()
{
    if (const TOGLObject* stick = FirstSelectedStick(context_.store)) {
        AdditionReaction(context_.molecules, stick->NameView(), pendingAddition_, &context_.store);
        RefreshBondDirections();
    }
    context_.RebuildAndSync();
}

void ReactionCommands::RefreshBondDirections()
{
    // The qualified name reaches the free function; inside the class the plain name finds this
    // member, which takes no argument.
    tesmora::RefreshBondDirections(context_.molecules);
}

} // namespace tesmora
