/*
 * Shifts or turns one part of a molecule while the rest stays, and finds the reference point used
 * for turning substituents next to cumulated double bonds. Moves and turns share one recursive
 * walk, WalkBranch, which finds the next records by comparing names and hands each one to a
 * function object that changes its coordinates. The marks a walk sets are still there when it
 * ends, so they must be cleared before another walk over the same records. RefreshBondDirections
 * recomputes the stored directions, which the moves leave as they were.
 */
#include "reactions/BranchMoves.h"

#include "molecule/Geometry.h"
#include "molecule/Names.h"
#include "scene/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace tesmora {

namespace {

bool HasName(const char* field) { return field[0] != 0; }

// The molecule of a branch operation, or nullptr when the arguments name no
// record of a molecule in use or the entry slot is not 1..4.
Molecule* BranchMolecule(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot)
{
    if (moleculeIndex < 0 || moleculeIndex >= MoleculesInUse(table))
        return nullptr;
    Molecule& molecule = table.molecules[moleculeIndex];
    if (recordIndex < 0 || recordIndex >= RecordsInUse(molecule))
        return nullptr;
    if (entrySlot < 1 || entrySlot > kSlotsPerRecord)
        return nullptr;
    return &molecule;
}

// The walk shared by every branch operation. Enters record r through slot e
// (0-based); `work(r, e, isStart)` does the operation's own work on a record.
template <typename Work>
void WalkBranch(Molecule& molecule, int r, int e, bool isStart, Work& work)
{
    AtomRecord& record = molecule.records[r];
    // One unmarked slot among the three is enough to go on. Since a visit marks all four, a record
    // already worked on is refused whichever slot the walk comes back through.
    bool othersMarked = true;
    for (int s = 0; s < kSlotsPerRecord; ++s)
        if (s != e && record.slots[s].marks[0] == 0)
            othersMarked = false;
    if (othersMarked)
        return;
    // Marking comes before the work and the recursion. In a ring A, B, C entered at A, the walk
    // reaches C and then tries A again; only the marks already set there end it, and without them
    // the recursion would not stop.
    for (NeighbourSlot& slot : record.slots)
        slot.marks[0] = 1;

    work(r, e, isStart);

    // A record without a name still gets the work, but its neighbours are recognised by their
    // naming it, so nothing behind it can be found.
    if (!HasName(record.name))
        return;
    const int count = RecordsInUse(molecule);
    for (int j = 0; j < count; ++j) {
        const AtomRecord& next = molecule.records[j];
        if (!HasName(next.name))
            continue;
        bool behind = false;
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (s != e && HasName(record.slots[s].neighbourName) && SameName(record.slots[s].neighbourName, next.name))
                behind = true;
        if (!behind)
            continue;
        // The slot that names this record becomes the next record's entry slot. A neighbour with
        // no such slot is not entered, and a second such slot leads to a call that the marks end
        // at once.
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (SameName(next.slots[s].neighbourName, record.name))
                WalkBranch(molecule, j, s, false, work);
    }
}

// Translation of the model: the start record keeps its entry slot's neighbour
// where it is (MoveAtomBranch), every other record moves all four slots.
struct Translate {
    Molecule& molecule;
    Vec3 offset;
    bool startKeepsEntry;
    std::array<bool, kMaxRecords> walked{};

    void operator()(int r, int e, bool isStart)
    {
        AtomRecord& record = molecule.records[r];
        record.position = record.position + offset;
        // With entry slot 2 (e = 1) and startKeepsEntry set, the start record shifts slots 1, 3
        // and 4, while slot 2 still holds the place of the atom that stays. Records further in
        // were entered from an atom that moved, so their entry slot shifts too.
        for (int s = 0; s < kSlotsPerRecord; ++s)
            if (!(isStart && startKeepsEntry && s == e))
                record.slots[s].neighbourPosition = record.slots[s].neighbourPosition + offset;
        walked[r] = true;
    }
};

void ShiftObject(TOGLObject& object, Vec3 offset)
{
    const int points = object.Kind == kSphereObject ? 1 : object.Kind == kStickObject ? 2 : 0;
    for (int p = 0; p < points; ++p) {
        object.Vertices[p].x += offset.x;
        object.Vertices[p].y += offset.y;
        object.Vertices[p].z += offset.z;
    }
}

bool ObjectNamed(const TOGLObject& object, const char* field)
{
    // Both names must be non-empty, or an unnamed object could be taken for part of an empty slot.
    return HasName(field) && object.Name[0] != 0 && SameName(field, object.NameView());
}

// The scene half of MoveBranchWithObjects for one walked record.
void MoveRecordObjects(SceneStore& scene, const AtomRecord& record, int e, Vec3 offset)
{
    for (const auto& owned : scene.SceneObjects) {
        if (!owned)
            continue;
        TOGLObject& object = *owned;
        bool matched = ObjectNamed(object, record.name);
        for (int s = 0; s < kSlotsPerRecord && !matched; ++s)
            if (s != e)
                matched = ObjectNamed(object, record.slots[s].neighbourName) ||
                          ObjectNamed(object, record.slots[s].bondName);
        if (!matched)
            continue;
        // An atom's sphere can match twice, as a neighbour of one record and by the name of its
        // own, and a second shift would carry it twice the offset. The flag set after the first
        // match prevents that and is not reset here.
        if (!object.Selected)
            ShiftObject(object, offset);
        object.Selected = 1;
    }
}

// Writes `position` into every slot, of every molecule in use, that names the
// atom `name`.
void SpreadPosition(MoleculeTable& table, const char* name, Vec3 position)
{
    for (int m = 0; m < MoleculesInUse(table); ++m) {
        Molecule& molecule = table.molecules[m];
        for (int r = 0; r < RecordsInUse(molecule); ++r)
            for (NeighbourSlot& slot : molecule.records[r].slots)
                if (SameName(slot.neighbourName, name))
                    slot.neighbourPosition = position;
    }
}

// Each call of RotateBranch starts with an empty list of turned names, so two turns in a row, such
// as a tilt and then a twist, both take full effect.
struct Rotate {
    MoleculeTable& table;
    Molecule& molecule;
    Vec3 axisDirection;
    float angle;
    Vec3 axisPoint;
    // Atoms whose turned position has been written into every slot that
    // names them: their slots already hold the turned point and must not be
    // turned a second time (a ring closing inside the branch).
    std::vector<std::string> turned;

    bool AlreadyTurned(const char* name) const
    {
        return std::find(turned.begin(), turned.end(), NameView(name)) != turned.end();
    }
    Vec3 Turn(Vec3 p) const { return RotateAboutAxis(axisPoint, axisDirection, p, angle); }

    void operator()(int r, int e, bool)
    {
        AtomRecord& record = molecule.records[r];
        // The record's own position is the source, even when a neighbour has already spread a
        // turned value for this atom. Spreading again overwrites that value, so the slots naming
        // the atom agree with its record.
        record.position = Turn(record.position);
        if (HasName(record.name)) {
            SpreadPosition(table, record.name, record.position);
            turned.emplace_back(NameView(record.name));
        }
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            // For the start record this slot names the atom that stays; for a later one it names
            // the record the walk came from, which is already turned.
            if (s == e)
                continue;
            NeighbourSlot& slot = record.slots[s];
            if (!HasName(slot.neighbourName)) {
                // With no name to spread or remember, only this slot's own copy turns.
                slot.neighbourPosition = Turn(slot.neighbourPosition);
                continue;
            }
            if (AlreadyTurned(slot.neighbourName))
                continue;
            const Vec3 p = Turn(slot.neighbourPosition);
            SpreadPosition(table, slot.neighbourName, p);
            turned.emplace_back(NameView(slot.neighbourName));
        }
    }
};

} // namespace

void MoveAtomBranch(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 offset)
{
    Molecule* molecule = BranchMolecule(table, moleculeIndex, recordIndex, entrySlot);
    if (!molecule)
        return;
    Translate work{*molecule, offset, true};
    WalkBranch(*molecule, recordIndex, entrySlot - 1, true, work);
}

void MoveBranch(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 offset)
{
    Molecule* molecule = BranchMolecule(table, moleculeIndex, recordIndex, entrySlot);
    if (!molecule)
        return;
    Translate work{*molecule, offset, false};
    WalkBranch(*molecule, recordIndex, entrySlot - 1, true, work);
}

void MoveBranchWithObjects(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 offset,
                           SceneStore* scene)
{
    Molecule* molecule = BranchMolecule(table, moleculeIndex, recordIndex, entrySlot);
    if (!molecule)
        return;
    Translate translate{*molecule, offset, true};
    // The lambda uses `translate` by reference, so the walked flags gathered during the walk can
    // be read in the loop after it.
    auto work = [&](int r, int e, bool isStart) {
        // The scene objects are matched by the names as they stand before the
        // record moves (names do not change here).
        if (scene)
            MoveRecordObjects(*scene, molecule->records[r], e, offset);
        translate(r, e, isStart);
    };
    WalkBranch(*molecule, recordIndex, entrySlot - 1, true, work);

    // The records that stayed follow the moved ones by name.
    const int count = RecordsInUse(*molecule);
    for (int r = 0; r < count; ++r) {
        if (translate.walked[r])
            continue;
        for (NeighbourSlot& slot : molecule->records[r].slots) {
            if (!HasName(slot.neighbourName))
                continue;
            // A slot naming an atom that stayed finds no walked record here and keeps its
            // position.
            for (int w = 0; w < count; ++w)
                if (translate.walked[w] && SameName(slot.neighbourName, molecule->records[w].name)) {
                    slot.neighbourPosition = molecule->records[w].position;
                    break;
                }
        }
    }
}

void RotateBranch(MoleculeTable& table, int moleculeIndex, int recordIndex, int entrySlot, Vec3 axisDirection,
                  float angle, Vec3 axisPoint)
{
    Molecule* molecule = BranchMolecule(table, moleculeIndex, recordIndex, entrySlot);
    if (!molecule)
        return;
    Rotate work{table, *molecule, axisDirection, angle, axisPoint, {}};
    WalkBranch(*molecule, recordIndex, entrySlot - 1, true, work);
}

void ConjugationDirection(const Molecule& molecule, int recordIndex, int slot, Vec3& point)
{
    // Take C1=C2=C3, where the first single bond of C3 leads to H, started at C1 through its slot
    // for C2. C2 has two double bonds, so the next step leaves it through its slot for C3; C3 has
    // one, and `point` becomes the stored position of H.
    const int count = RecordsInUse(molecule);
    int r = recordIndex;
    int k = slot;
    for (int step = 0; step < count; ++step) {
        if (r < 0 || r >= count || k < 1 || k > kSlotsPerRecord)
            return;
        const NeighbourSlot& through = molecule.records[r].slots[k - 1];
        if (!HasName(through.neighbourName))
            return;
        int far = -1;
        for (int j = 0; j < count && far < 0; ++j)
            if (HasName(molecule.records[j].name) && SameName(molecule.records[j].name, through.neighbourName))
                far = j;
        if (far < 0)
            return;
        const AtomRecord& l = molecule.records[far];
        int doubles = 0;
        int onward = 0;
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            if (l.slots[s].bondOrder != kDouble)
                continue;
            ++doubles;
            // If both double-bond slots carry the name of the bond just crossed, onward stays 0
            // and the range check of the next step ends the search.
            if (!SameName(l.slots[s].bondName, through.bondName))
                onward = s + 1;
        }
        switch (doubles) {
        case 2:
            r = far;
            k = onward;
            continue;
        case 0:
            point = Vec3{0.5f, 0.0f, 0.5f};
            return;
        case 1:
            for (const NeighbourSlot& s : l.slots)
                if (s.bondOrder == kSingle) {
                    point = s.neighbourPosition;
                    return;
                }
            return;
        default:
            return;
        }
    }
}

void ClearVisitedMarks(Molecule& molecule)
{
    for (int r = 0; r < RecordsInUse(molecule); ++r)
        for (NeighbourSlot& slot : molecule.records[r].slots)
            slot.marks[0] = 0;
}

void ClearVisitedMarks(MoleculeTable& table)
{
    for (int m = 0; m < MoleculesInUse(table); ++m)
        ClearVisitedMarks(table.molecules[m]);
}

void RefreshBondDirections(MoleculeTable& table)
{
    for (int m = 0; m < MoleculesInUse(table); ++m) {
        Molecule& molecule = table.molecules[m];
        for (int r = 0; r < RecordsInUse(molecule); ++r) {
            AtomRecord& record = molecule.records[r];
            for (NeighbourSlot& slot : record.slots) {
                const Vec3 v = slot.neighbourPosition - record.position;
                const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                // For v = (3, 0, 4) the length is 5 and the direction becomes (0.6, 0, 0.8). A NaN
                // length fails the comparison, so the old direction stays.
                if (std::fabs(double(length)) > 0.0001)
                    slot.direction = Vec3{v.x / length, v.y / length, v.z / length};
            }
        }
    }
}

} // namespace tesmora
