// Two operations between the scene and the molecule table that the player
// shares with the builder's window: marking the side of a bond that the
// special rotation turns, and copying moved spheres back into the model.
// They work on the player's own table and scene items.
#pragma once

#include "molecule/MoleculeTypes.h"
#include "scene/Scene.h"

namespace tesmora::player {

// Marks (RotatingSide and Selected) the scene objects on the side of record
// `record` of molecule `molecule` (0-based) away from its slot `slot`
// (0-based): for a hydrogen or halogen slot only the first object of that
// name; otherwise the record's own sphere, the bonds and neighbours of its
// three other slots and, recursively, every record reached through them.
// Slot mark 0 is the visited mark of the walk. Out-of-range arguments do
// nothing.
void MarkRotatingSide(MoleculeTable& table, SceneStore& store, int molecule, int record, int slot);

// The copying half of SyncSceneToModel: every named sphere, in store order,
// gives its centre to the records and slots of the same name (a later sphere
// of a name overwrites an earlier one); then every slot's direction becomes
// the unit vector from its record to its neighbour (the plain difference
// when the two coincide). The caller rebuilds the scene afterwards.
void CopySpheresToModel(MoleculeTable& table, const SceneStore& store);

} // namespace tesmora::player
