/*
 * Ties scene objects to molecule records by name alone, as neither side holds a pointer or index
 * into the other. One operation walks the table's neighbour slots outward from a picked bond,
 * gathers names and flags the objects that bear them. The other carries sphere centres into
 * records and slots, then recomputes the slot directions. The first writes only object flags, the
 * second only the table.
 */
#include "scene/SceneModelSync.h"

#include "molecule/Geometry.h"
#include "molecule/Names.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

namespace {

bool IsTerminal(const NeighbourSlot& s) { return s.neighbourName[0] == 'H' || s.neighbourName[0] == 'X'; }

// Index of the live record of `mol` named `name`, or -1.
int RecordNamed(const Molecule& mol, std::string_view name)
{
    // An empty name stands for no neighbour, so it gives -1 without a search. If two records share
    // a name, the lower index wins.
    if (name.empty())
        return -1;
    for (int j = 0; j < RecordsInUse(mol); ++j)
        if (mol.records[j].name[0] != 0 && NameView(mol.records[j].name) == name)
            return j;
    return -1;
}

void Mark(TOGLObject& o)
{
    o.RotatingSide = 1;
    o.Selected = 1;
}

} // namespace

void MarkRotatingSide(MoleculeTable& table, SceneStore& store, int molecule, int record, int slot)
{
    if (molecule < 0 || molecule >= MoleculesInUse(table))
        return;
    Molecule& mol = table.molecules[molecule];
    if (record < 0 || record >= RecordsInUse(mol) || slot < 0 || slot >= kSlotsPerRecord)
        return;
    const AtomRecord& start = mol.records[record];
    const NeighbourSlot& via = start.slots[slot];
    // Here the object marked is the slot's neighbour itself, and nothing on the start record's
    // side is marked, the reverse of the walk below.
    if (IsTerminal(via)) {
        const std::string_view name = NameView(via.neighbourName);
        for (const auto& o : store.SceneObjects)
            if (o && o->NameView() == name) {
                Mark(*o);
                break;
            }
        return;
    }

    // Walk the records on the start's side. The record across the picked
    // bond is never entered, so the walk cannot come round to the other side
    // even where a path leads back to it.
    std::vector<bool> visited(kMaxRecords, false);
    visited[record] = true;
    const int across = RecordNamed(mol, NameView(via.neighbourName));
    if (across >= 0)
        visited[across] = true;
    // The transparent comparison lets the final lookup use a string_view without building a
    // string.
    std::set<std::string, std::less<>> names;
    std::vector<std::pair<int, int>> pending{{record, slot}}; // record, slot it was entered through
    while (!pending.empty()) {
        const auto [j, entry] = pending.back();
        pending.pop_back();
        const AtomRecord& rec = mol.records[j];
        if (rec.name[0] != 0)
            names.emplace(NameView(rec.name));
        for (int k = 0; k < kSlotsPerRecord; ++k) {
            // Only the start is queued with a real slot. Later records carry -1, so all their
            // slots are examined.
            if (j == record && k == entry)
                continue; // the turning bond itself stays
            const NeighbourSlot& s = rec.slots[k];
            const int next = s.neighbourName[0] == 0 ? -1 : RecordNamed(mol, NameView(s.neighbourName));
            // Skipping before the bond name is stored leaves the closing bond unmarked too: in a
            // ring A-B-C picked at A-B, C is reached from A, but bond C-B stays.
            if (next >= 0 && next == across)
                continue; // a second way to the other side: it does not turn
            if (s.bondName[0] != 0)
                names.emplace(NameView(s.bondName));
            if (s.neighbourName[0] == 0)
                continue;
            // Stored even when no record has this name, so neighbours that exist only as slots
            // still turn.
            names.emplace(NameView(s.neighbourName));
            if (next >= 0 && !visited[next]) {
                // Set on queueing, not on popping, so a record is queued once at most and rings
                // end.
                visited[next] = true;
                pending.emplace_back(next, -1);
            }
        }
    }
    for (const auto& o : store.SceneObjects)
        if (o && o->Name[0] != 0 && names.count(o->NameView()))
            Mark(*o);
}

void CopySpheresToModel(MoleculeTable& table, const SceneStore& store)
{
    const int molecules = MoleculesInUse(table);
    for (const auto& o : store.SceneObjects) {
        if (!o || o->Kind != kSphereObject || o->Name[0] == 0)
            continue;
        const std::string_view name = o->NameView();
        const Vec3 p{o->Vertices[0].x, o->Vertices[0].y, o->Vertices[0].z};
        for (int m = 0; m < molecules; ++m) {
            Molecule& mol = table.molecules[m];
            for (int r = 0; r < RecordsInUse(mol); ++r) {
                AtomRecord& rec = mol.records[r];
                if (SameName(rec.name, name))
                    rec.position = p;
                for (NeighbourSlot& s : rec.slots)
                    if (SameName(s.neighbourName, name))
                        s.neighbourPosition = p;
            }
        }
    }
    // Directions wait for a second pass because each needs both end positions final.
    for (int m = 0; m < molecules; ++m) {
        Molecule& mol = table.molecules[m];
        for (int r = 0; r < RecordsInUse(mol); ++r) {
            AtomRecord& rec = mol.records[r];
            for (NeighbourSlot& s : rec.slots) {
                const Vec3 d = s.neighbourPosition - rec.position;
                const float len = Length(d);
                // A difference of (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). Length 0 keeps
                // the zero vector and avoids dividing by zero.
                s.direction = len == 0 ? d : Vec3{d.x / len, d.y / len, d.z / len};
            }
        }
    }
}

} // namespace tesmora
