/*
 * Drives the molecule engine through random edits and checks the table after them. Each Step draws
 * its decisions from an EditChoices source, either a random engine or input bytes, picks a
 * molecule and a live record, runs one edit and passes the result to Check. A false result means
 * that fault_ describes what went wrong; true also covers steps that found nothing to edit. The
 * table, the editable_ flags and the counters carry over from step to step, so a fault can depend
 * on the edits before it.
 */
#include "fuzz/EngineEdits.h"

#include "modelfile/ModelDocument.h"
#include "molecule/Attach.h"
#include "molecule/DeleteCarbon.h"
#include "molecule/Invariants.h"
#include "molecule/Names.h"
#include "molecule/NewMolecule.h"
#include "reactions/Addition.h"
#include "reactions/BranchMoves.h"
#include "reactions/Elimination.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tesmora::fuzz {

uint32_t RandomChoices::Below(uint32_t bound)
{
    // Without this, bound - 1 would wrap round to the largest 32-bit value.
    if (bound == 0)
        return 0;
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine_);
}

uint32_t ByteChoices::Below(uint32_t bound)
{
    if (bound == 0)
        return 0;
    // Small bounds use one byte, larger ones two with the high byte first. For bound 1000, the
    // bytes 4 and 1 give 4 * 256 + 1 = 1025, and the remainder is 25.
    const int bytes = bound <= 256 ? 1 : 2;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        if (pos_ >= size_) {
            // When the data ends in the middle of a two-byte draw, the byte already read is
            // dropped and the answer is 0. That is within any nonzero bound, so callers need no
            // check of their own.
            exhausted_ = true;
            return 0;
        }
        v = v << 8 | data_[pos_++];
    }
    return v % bound;
}

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Stricter than comparing fields: bytes behind the end of a name count too, so a refused edit may
// not leave even those changed.
bool SameBytes(const Molecule& a, const Molecule& b) { return std::memcmp(&a, &b, sizeof(Molecule)) == 0; }

std::string Text(const char* field) { return std::string(NameView(field)); }

// What the reaction commands' copy of the scene back into the model does to
// the positions: every slot that names a live record of its molecule takes
// that record's position (the record's sphere), then every direction points
// at its neighbour again.
void SyncPositionsAndDirections(MoleculeTable& table)
{
    for (int mi = 0; mi < std::clamp(table.moleculeCount, 0, kMaxMolecules); ++mi) {
        Molecule& m = table.molecules[mi];
        for (int r = 0; r < RecordsInUse(m); ++r) {
            const AtomRecord& named = m.records[r];
            // Deleted records and unnamed ones have no position to hand on.
            if (named.index == -1 || named.name[0] == 0)
                continue;
            for (int o = 0; o < RecordsInUse(m); ++o)
                for (NeighbourSlot& s : m.records[o].slots)
                    if (s.element != kEmpty && SameName(s.neighbourName, named.name))
                        s.neighbourPosition = named.position;
        }
    }
    // Runs after all positions are copied, because the directions depend on where both ends of a
    // bond now lie.
    RefreshBondDirections(table);
}

} // namespace

EngineEditRun::EngineEditRun(MoleculeTable& table) : table_(table)
{
    const int molecules = std::clamp(table.moleculeCount, 0, kMaxMolecules);
    // Molecules that break the invariants from the start are never picked, so a fault that Check
    // reports comes from an edit and not from the starting table. Molecule numbers are one above
    // the index.
    for (int m = 0; m < molecules; ++m)
        editable_[m] = CheckMoleculeInvariants(table.molecules[m], m + 1);
}

int EngineEditRun::PickMolecule(EditChoices& choices) const
{
    int candidates[kMaxMolecules];
    int n = 0;
    for (int m = 0; m < std::clamp(table_.moleculeCount, 0, kMaxMolecules); ++m)
        if (editable_[m])
            candidates[n++] = m;
    // Returns without drawing, so a step that finds no molecule uses up no further input.
    if (n == 0)
        return -1;
    return candidates[choices.Below(static_cast<uint32_t>(n))];
}

int EngineEditRun::PickLiveRecord(EditChoices& choices, int moleculeIndex) const
{
    const Molecule& m = table_.molecules[moleculeIndex];
    const int count = RecordsInUse(m);
    if (count == 0)
        return -1;
    // The search starts at a random record and wraps round past deleted ones: with 4 records and
    // start 3 it tries 3, 0, 1, 2. It gives -1 only when no record is live.
    const int start = static_cast<int>(choices.Below(static_cast<uint32_t>(count)));
    for (int i = 0; i < count; ++i) {
        const int r = (start + i) % count;
        if (m.records[r].index != -1)
            return r;
    }
    return -1;
}

bool EngineEditRun::Check(int moleculeIndex, const std::string& edit)
{
    const Molecule& m = table_.molecules[moleculeIndex];
    std::string why;
    if (!CheckMoleculeInvariants(m, moleculeIndex + 1, &why)) {
        fault_ = "step " + std::to_string(steps_) + ", " + edit + ": " + why;
        return false;
    }
    for (int r = 0; r < RecordsInUse(m); ++r) {
        const AtomRecord& rec = m.records[r];
        if (rec.index == -1)
            continue;
        bool finite = Finite(rec.position);
        for (const NeighbourSlot& s : rec.slots) {
            // Tested on empty slots too, since an attach may have been given a stray mark on one.
            // Positions and directions count only for slots in use.
            if (s.marks[0] != 0) {
                fault_ = "step " + std::to_string(steps_) + ", " + edit + ": record " + std::to_string(r) +
                         " keeps a target mark";
                return false;
            }
            if (s.element != kEmpty)
                finite = finite && Finite(s.neighbourPosition) && Finite(s.direction);
        }
        if (!finite) {
            fault_ = "step " + std::to_string(steps_) + ", " + edit + ": record " + std::to_string(r) +
                     " holds a number that is not finite";
            return false;
        }
    }
    return true;
}

bool EngineEditRun::Step(EditChoices& choices)
{
    ++steps_;
    // The draw splits as follows: 0-44 methane, 45-69 benzene, 70-599 attach, 600-649 attach with
    // a stray mark, 650-779 delete, 780-879 elimination, 880-994 addition, 995-999 reset. The
    // tests below rely on their order, as most of them check only an upper limit.
    const uint32_t what = choices.Below(1000);
    const int moleculeCount = std::clamp(table_.moleculeCount, 0, kMaxMolecules);

    // New methane or benzene at a clicked point, as the placing modes do.
    if (what < 70) {
        const bool benzene = what >= 45;
        const EditCounts::Kind kind = benzene ? EditCounts::kNewBenzene : EditCounts::kNewMethane;
        ++counts_.tried[kind];
        // A draw of 2500 gives 250.0 - 200 = 50.0; x and y span -200 to 200 and z spans -20 to 20,
        // in steps of a tenth. All three are drawn before the test for a full table, and z also
        // for benzene, so each placing step uses the same number of draws.
        const float x = static_cast<float>(choices.Below(4001)) / 10.0f - 200.0f;
        const float y = static_cast<float>(choices.Below(4001)) / 10.0f - 200.0f;
        const float z = static_cast<float>(choices.Below(401)) / 10.0f - 20.0f;
        if (moleculeCount >= kMaxMolecules)
            return true;
        const int n = ++table_.moleculeCount;
        Molecule& m = table_.molecules[n - 1];
        if (benzene) {
            m.recordCount = 6;
            NewBenzene(x, y, n, m.records);
        } else {
            m.recordCount = 1;
            NewMethane(x, y, z, m.records, 0, n);
        }
        // Later steps may now pick this molecule.
        editable_[n - 1] = true;
        ++counts_.changed[kind];
        return Check(n - 1, benzene ? "new benzene" : "new methane");
    }

    // New: the whole table is reset, as before New, Open and the library.
    if (what >= 995) {
        ++counts_.tried[EditCounts::kNew];
        ++counts_.changed[EditCounts::kNew];
        ResetMoleculeTable(table_);
        std::fill(std::begin(editable_), std::end(editable_), false);
        return true;
    }

    const int mi = PickMolecule(choices);
    if (mi < 0)
        return true;
    Molecule& m = table_.molecules[mi];
    const int number = mi + 1;
    const int record = PickLiveRecord(choices, mi);
    if (record < 0)
        return true;
    // Taken before any mark is set, so that a refused attach or delete can be compared with the
    // untouched molecule.
    const auto before = std::make_unique<Molecule>(m);
    // Composed now because the edit may rename or remove the record.
    const std::string where = "molecule " + std::to_string(number) + " record " + std::to_string(record) + " '" +
                              Text(m.records[record].name) + "'";

    // Attach a group to a picked hydrogen or halogen of the record; now and
    // then with a stray mark left on another slot (an empty one, a bond).
    if (what < 650) {
        const bool stray = what >= 600;
        const EditCounts::Kind kind = stray ? EditCounts::kStrayMarkAttach : EditCounts::kAttach;
        ++counts_.tried[kind];
        const GroupKind group = static_cast<GroupKind>(1 + choices.Below(14));
        AtomRecord& site = m.records[record];
        int picked = -1;
        const int first = static_cast<int>(choices.Below(kSlotsPerRecord));
        for (int i = 0; i < kSlotsPerRecord && picked < 0; ++i)
            if (IsReplaceableAtom(site.slots[(first + i) % kSlotsPerRecord]))
                picked = (first + i) % kSlotsPerRecord;
        int strayAt = -1;
        if (stray) {
            // A replaceable atom would be an ordinary target, so the stray mark is dropped there
            // and stays only on empty slots and bonds.
            strayAt = static_cast<int>(choices.Below(kSlotsPerRecord));
            if (IsReplaceableAtom(site.slots[strayAt]))
                strayAt = -1;
            if (choices.Below(2) == 0)
                picked = -1; // the stray mark alone
        }
        if (picked < 0 && strayAt < 0)
            return true;
        if (picked >= 0)
            site.slots[picked].marks[0] = 1;
        if (strayAt >= 0)
            site.slots[strayAt].marks[0] = 1;
        const std::string edit = "attach group " + std::to_string(group) + " to " + where + (picked >= 0 ? " slot " + std::to_string(picked + 1) : std::string()) +
                                 (strayAt >= 0 ? " with a stray mark on slot " + std::to_string(strayAt + 1) : std::string());
        const bool ok = AttachGroup(m, number, group, record);
        // Must come before the comparison: the marks set above would otherwise make a refused
        // attach look like a change. It also meets Check's rule that no target mark remains.
        ClearTargetMarks(table_);
        if (ok) {
            ++counts_.changed[kind];
        } else if (!SameBytes(m, *before)) {
            fault_ = "step " + std::to_string(steps_) + ", " + edit + ": refused but changed the molecule";
            return false;
        }
        return Check(mi, edit);
    }

    // Delete the carbon of the record, as the delete tool does.
    if (what < 780) {
        ++counts_.tried[EditCounts::kDelete];
        // Looked up before the deletion, which may alter these slots; it is counted only if the
        // deletion succeeds.
        bool triple = false;
        for (const NeighbourSlot& s : m.records[record].slots)
            triple = triple || (s.element != kEmpty && s.bondOrder == kTriple);
        const std::string edit = "delete " + where;
        if (DeleteCarbon(m.records, record, m.recordCount)) {
            ++counts_.changed[EditCounts::kDelete];
            counts_.triplesDeleted += triple ? 1 : 0;
        } else if (!SameBytes(m, *before)) {
            fault_ = "step " + std::to_string(steps_) + ", " + edit + ": refused but changed the molecule";
            return false;
        }
        return Check(mi, edit);
    }

    // A reaction on the bond of one of the record's slots, as the edit menu's
    // commands run it: marks cleared before, the model synced after.
    // Half the time a multiple bond of the record, where most reactions act.
    int pick = static_cast<int>(choices.Below(kSlotsPerRecord));
    // If the record has no multiple bond, the slot drawn first is kept.
    if (choices.Below(2) == 0) {
        for (int i = 0; i < kSlotsPerRecord; ++i) {
            const NeighbourSlot& s = m.records[record].slots[(pick + i) % kSlotsPerRecord];
            if (s.element != kEmpty && s.bondOrder >= kDouble) {
                pick = (pick + i) % kSlotsPerRecord;
                break;
            }
        }
    }
    const NeighbourSlot& slot = m.records[record].slots[pick];
    if (slot.element == kEmpty)
        return true;
    // A copy, since the reaction may rewrite the slot that the reference points into.
    const std::string bond = Text(slot.bondName);
    const bool elimination = what < 880;
    const EditCounts::Kind kind = elimination ? EditCounts::kElimination : EditCounts::kAddition;
    ++counts_.tried[kind];
    // Eliminations are numbered 1 to 4, additions 0 to 6.
    const int reaction = elimination ? 1 + static_cast<int>(choices.Below(4)) : static_cast<int>(choices.Below(7));
    const std::string edit = std::string(elimination ? "elimination " : "addition ") + std::to_string(reaction) +
                             " on " + bond + " of " + where;
    ClearVisitedMarks(table_);
    // A second snapshot is needed because clearing the visited marks may itself change bytes;
    // compared with the first, a refused reaction could seem to have changed the molecule.
    const auto cleared = std::make_unique<Molecule>(m);
    EliminationSlotInfo info;
    const bool changed = elimination ? EliminationReaction(table_, bond, reaction, info)
                                     : AdditionReaction(table_, bond, reaction);
    if (changed) {
        ++counts_.changed[kind];
    } else if (!SameBytes(m, *cleared)) {
        fault_ = "step " + std::to_string(steps_) + ", " + edit + ": refused but changed the molecule";
        return false;
    }
    // Comes after the comparison, as it may move positions even when the reaction was refused.
    SyncPositionsAndDirections(table_);
    return Check(mi, edit);
}

} // namespace tesmora::fuzz
