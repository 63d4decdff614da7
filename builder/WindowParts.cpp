/*
 * Links two stores that are matched here by name strings: the scene's drawn objects and the
 * molecule table. A pick leaves Selected flags in the scene; SelectNamesakes spreads them over
 * equal names, and FindPickedPart turns them into molecule, record and slot indices. The functions
 * keep no state of their own, pass over null entries in the object store, and clamp the molecule
 * and record counts to the table sizes before looping.
 */
#include "builder/WindowParts.h"

#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "scene/SceneModelSync.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tesmora::builder {

namespace {

void SetVertex(SceneVertex& v, Vec3 p)
{
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}

} // namespace

std::unique_ptr<TLight> MakeWindowLight(TSence& scene, DisplaySettings& display)
{
    // The caller owns the light through the returned pointer; the scene is handed a plain pointer
    // to the same object. The display settings are copied from the light's own fields, so they
    // show what the light holds after Apply.
    auto light = std::make_unique<TLight>(0);
    const float position[4] = {1, 1, 1, 0};
    const float colour[4] = {0.9f, 0.9f, 0.9f, 1};
    std::copy(position, position + 4, light->Position);
    std::copy(colour, colour + 4, light->Diffuse);
    std::copy(colour, colour + 4, light->Specular);
    light->Apply();
    scene.AddLight(light.get());
    std::copy(light->Position, light->Position + 4, display.lightPosition);
    std::copy(light->Diffuse, light->Diffuse + 4, display.diffuse);
    std::copy(light->Specular, light->Specular + 4, display.specular);
    return light;
}

void SelectNamesakes(SceneStore& store, UnnamedHit unnamed)
{
    const TOGLObject* first = nullptr;
    for (const auto& o : store.SceneObjects)
        if (o && o->Selected) {
            first = o.get();
            break;
        }
    // An unnamed first hit compares equal to every other unnamed object, so going on from here
    // selects them all; SelectsNothingMore stops before that.
    if (!first || (first->Name[0] == 0 && unnamed == UnnamedHit::SelectsNothingMore))
        return;
    const std::string name(first->NameView());
    for (const auto& o : store.SceneObjects)
        if (o && o->NameView() == name)
            o->Selected = 1;
}

PickedPart FindPickedPart(MoleculeTable& table, SceneStore& store)
{
    PickedPart part;
    const int molecules = std::clamp<int>(table.moleculeCount, 0, kMaxMolecules);
    for (const auto& op : store.SceneObjects) {
        if (!op || !op->Selected)
            continue;
        TOGLObject& o = *op;
        // The letter is tested before the kind, so a selected stick with such a name refuses the
        // pick as well. Store order decides: a selected object that matched earlier has already
        // returned its part.
        const char first = o.Name[0];
        if (first == 'O' || first == 'N' || first == 'S') {
            part.kind = PickedPart::Kind::Refused;
            return part;
        }
        const std::string_view name = o.NameView();
        auto found = [&](PickedPart::Kind kind, int m, int r, int k) {
            part.kind = kind;
            part.object = &o;
            part.molecule = m;
            part.record = r;
            part.slot = k;
            return part;
        };
        for (int m = 0; m < molecules; ++m) {
            Molecule& mol = table.molecules[m];
            const int records = std::clamp<int>(mol.recordCount, 0, kMaxRecords);
            for (int r = 0; r < records; ++r) {
                AtomRecord& rec = mol.records[r];
                if (o.Kind == kSphereObject) {
                    // Set before the comparison, so it stays true when no name matches, and also
                    // when a later selected object refuses the pick.
                    part.sphereExamined = true;
                    if (!name.empty() && NameView(rec.name) == name)
                        return found(PickedPart::Kind::Record, m, r, -1);
                    for (int k = 0; k < kSlotsPerRecord; ++k) {
                        const char c = rec.slots[k].neighbourName[0];
                        // No test for an empty name is needed here: a neighbour name that starts
                        // with H or X cannot equal an empty one.
                        if ((c == 'H' || c == 'X') && NameView(rec.slots[k].neighbourName) == name)
                            return found(PickedPart::Kind::TerminalSlot, m, r, k);
                    }
                } else if (o.Kind == kStickObject) {
                    // When two slots carry the same bond name, the one with the lowest molecule,
                    // then record, then slot index is reported.
                    for (int k = 0; k < kSlotsPerRecord; ++k)
                        if (!name.empty() && NameView(rec.slots[k].bondName) == name)
                            return found(PickedPart::Kind::Bond, m, r, k);
                }
            }
        }
    }
    return part;
}

void ClearTargetMarks(MoleculeTable& table)
{
    const int molecules = std::clamp<int>(table.moleculeCount, 0, kMaxMolecules);
    for (int m = 0; m < molecules; ++m) {
        Molecule& mol = table.molecules[m];
        const int records = std::clamp<int>(mol.recordCount, 0, kMaxRecords);
        for (int r = 0; r < records; ++r)
            for (NeighbourSlot& s : mol.records[r].slots)
                s.marks[0] = 0;
    }
}

void TurnMarkedSide(SceneStore& store, Vec3 axisPoint, Vec3 axisDirection, float angle)
{
    for (const auto& o : store.SceneObjects) {
        if (!o || !o->RotatingSide)
            continue;
        if (o->Kind == kSphereObject) {
            SetVertex(o->Vertices[0], RotateAboutAxis(axisPoint, axisDirection, ToVec(o->Vertices[0]), angle));
        } else if (o->Kind == kStickObject) {
            // Both ends turn about the same axis by the same angle, which keeps the stick's length
            // and its joints with the turned spheres.
            SetVertex(o->Vertices[0], RotateAboutAxis(axisPoint, axisDirection, ToVec(o->Vertices[0]), angle));
            SetVertex(o->Vertices[1], RotateAboutAxis(axisPoint, axisDirection, ToVec(o->Vertices[1]), angle));
        }
    }
}

void MoveMoleculeObjects(SceneStore& store, char digit, float dx, float dy)
{
    for (const auto& o : store.SceneObjects) {
        if (!o)
            continue;
        // With digit '2', a sphere named "C2" moves and one named "C12" does not, since only index
        // 1 is compared. Depth is left alone.
        if (o->Kind == kSphereObject && o->Name[1] == digit) {
            o->Vertices[0].x += dx;
            o->Vertices[0].y += dy;
        } else if (o->Kind == kStickObject && o->NameView().size() > 5 && o->Name[5] == digit) {
            // (A stick name shorter than six characters has no digit.)
            for (int v = 0; v < 2; ++v) {
                o->Vertices[v].x += dx;
                o->Vertices[v].y += dy;
            }
        }
    }
}

} // namespace tesmora::builder
