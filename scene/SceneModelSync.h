// Two operations between the scene and the molecule table that both main
// windows (the builder's and the player's) use: marking the side of a bond
// that the special rotation turns, and copying moved spheres back into the
// model. Plain data on both sides: no GL context is needed.
#pragma once

#include "molecule/MoleculeTypes.h"
#include "scene/Scene.h"

namespace tesmora {

// Points of the scene as points of the model and back.
inline Vec3 ToVec(const SceneVertex& v) { return {v.x, v.y, v.z}; }
inline Vec3 ToVec(const Float3& v) { return {v.x, v.y, v.z}; }
inline Float3 ToFloat3(Vec3 v) { return {v.x, v.y, v.z}; }

// Marks (RotatingSide and Selected) the scene objects on the side of record
// `record` of molecule `molecule` (0-based) away from its slot `slot`
// (0-based): for a hydrogen or halogen slot only the first object of that
// name; otherwise the record's own sphere, the bonds and neighbours of its
// three other slots and, recursively, every record reached through them. The
// record across the picked bond is never entered, so a ring on the turning
// side cannot lead the walk round to the other side. Slot marks are left as
// they are. Out-of-range arguments do nothing.
void MarkRotatingSide(MoleculeTable& table, SceneStore& store, int molecule, int record, int slot);

// The copying half of SyncSceneToModel: every named sphere, in store order,
// gives its centre to the records and slots of the same name (a later sphere
// of a name overwrites an earlier one); then every slot's direction becomes
// the unit vector from its record to its neighbour (the plain difference
// when the two coincide). The caller rebuilds the scene afterwards.
void CopySpheresToModel(MoleculeTable& table, const SceneStore& store);

} // namespace tesmora
