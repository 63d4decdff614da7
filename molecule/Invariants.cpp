/*
 * Walks one molecule and stops at the first broken rule, describing it in words. A first pass
 * settles what concerns records alone: index, name and carbon valence. The second pass goes
 * through the occupied slots and leans on those results, since looking up a neighbour by name is
 * unambiguous only once record names are known to be unique. Each slot is then treated either as
 * one end of a bond between two records or as a terminal atom, which decides how often its bond
 * name may occur. The molecule is read and never changed.
 */
#include "molecule/Invariants.h"

#include "molecule/Geometry.h"
#include "molecule/Names.h"

#include <cstring>
#include <string_view>

namespace tesmora {

namespace {

std::string Quoted(const char* field)
{
    return "'" + std::string(NameView(field)) + "'";
}

// Records are numbered from 0 as in the array, slots from 1, so slot index 0 reads "slot 1".
std::string Where(int record, int slot)
{
    return "record " + std::to_string(record) + " slot " + std::to_string(slot + 1);
}

// Hydrogen and the halogens: one bond, and only as a terminal slot.
bool IsMonovalent(int element)
{
    return element == kHydrogen || element == kFluorine || element == kChlorine || element == kBromine ||
           element == kIodine;
}

// Returns false so that a check can report and leave in one statement. The text is built by the
// caller even when why is null, but just on the failing path.
bool Fail(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
    return false;
}

} // namespace

// The molecule number is 1-based, because the digit in the names is derived from it. On success
// why keeps its old content. Each of up to 400 slots is compared with all the others, so a full
// molecule costs about 160,000 bond name comparisons.
bool CheckMoleculeInvariants(const Molecule& molecule, int moleculeNumber, std::string* why)
{
    const int count = molecule.recordCount;
    // Has to come first: the loops below index the record array up to count, and 101 would run
    // past its end.
    if (count < 0 || count > kMaxRecords)
        return Fail(why, "recordCount " + std::to_string(count) + " outside 0..100");
    const char digit = MoleculeDigit(moleculeNumber);
    const AtomRecord* records = molecule.records;
    auto live = [&](int r) { return records[r].index != -1; };

    // The live record of that name, or -1.
    auto recordNamed = [&](const char* name) {
        // Deleted records are passed over, so a slot that still names one counts as having no
        // record.
        for (int r = 0; r < count; ++r)
            if (live(r) && SameName(records[r].name, name))
                return r;
        return -1;
    };

    for (int r = 0; r < count; ++r) {
        if (!live(r))
            continue;
        const AtomRecord& rec = records[r];
        if (rec.index != r)
            return Fail(why, "record " + std::to_string(r) + " holds index " + std::to_string(rec.index));
        if (rec.name[0] == 0 || rec.name[1] != digit)
            return Fail(why, "record " + std::to_string(r) + " name " + Quoted(rec.name) + " lacks the molecule digit");
        // Starting at r + 1 compares each pair once.
        for (int o = r + 1; o < count; ++o)
            if (live(o) && SameName(records[o].name, rec.name))
                return Fail(why, "records " + std::to_string(r) + " and " + std::to_string(o) + " share the name " +
                                     Quoted(rec.name));
        // A carbon with a double-bonded oxygen and two hydrogens gives 2 + 1 + 1 = 4. The orders
        // are not yet range-checked here: one slot of order 4 would pass this sum and is caught in
        // the second pass.
        if (rec.name[0] == 'C') {
            int valence = 0;
            for (const NeighbourSlot& slot : rec.slots)
                if (slot.element != kEmpty)
                    valence += slot.bondOrder;
            if (valence != 4)
                return Fail(why, "carbon " + Quoted(rec.name) + " (record " + std::to_string(r) + ") has " +
                                     std::to_string(valence) + " bonds");
        }
    }

    const Serial largest = LargestSerial(records, count);

    for (int r = 0; r < count; ++r) {
        if (!live(r))
            continue;
        const AtomRecord& rec = records[r];
        for (int s = 0; s < kSlotsPerRecord; ++s) {
            const NeighbourSlot& slot = rec.slots[s];
            if (slot.element == kEmpty)
                continue;
            const std::string at = Where(r, s);
            if (slot.neighbourName[0] == 0 || slot.neighbourName[1] != digit)
                return Fail(why, at + " neighbour " + Quoted(slot.neighbourName) + " lacks the molecule digit");
            // Looks at the prefix and the digit at position 5; the characters between them are not
            // judged here.
            if (std::strncmp(slot.bondName, "BD", 2) != 0 || slot.bondName[5] != digit)
                return Fail(why, at + " bond " + Quoted(slot.bondName) + " is not a bond name of this molecule");
            if (slot.bondOrder < kSingle || slot.bondOrder > kTriple)
                return Fail(why, at + " has bond order " + std::to_string(slot.bondOrder));
            // Other terminal atoms may hold a higher order, such as a double-bonded oxygen.
            if (IsMonovalent(slot.element) && slot.bondOrder != kSingle)
                return Fail(why, at + " holds " + Quoted(slot.neighbourName) + " with bond order " +
                                     std::to_string(slot.bondOrder));
            // The comparison is by characters, not by value, so it follows numeric order only for
            // serials of equal width. A serial equal to the largest is accepted.
            if (std::strcmp(SerialOfName(slot.bondName).text, largest.text) > 0)
                return Fail(why, at + " bond " + Quoted(slot.bondName) + " has a serial above the largest atom serial " +
                                     std::string(largest.view()));

            // Decides the case: a live record of that name makes this a bond stored at both ends,
            // otherwise the neighbour is a terminal atom.
            const int other = recordNamed(slot.neighbourName);
            int expectedBondUses = 1;
            if (other >= 0) {
                // A bond between two records: exactly one slot at each end.
                expectedBondUses = 2;
                // Needed before the counts below, which a self-bond could satisfy: its one slot
                // would also be found as its own way back.
                if (other == r)
                    return Fail(why, at + " names its own record");
                // The slot under test counts itself, so 1 is the proper result. A double bond is
                // one slot of order 2, not two slots naming the same neighbour.
                int here = 0;
                for (const NeighbourSlot& mine : rec.slots)
                    if (mine.element != kEmpty && SameName(mine.neighbourName, slot.neighbourName))
                        ++here;
                if (here != 1)
                    return Fail(why, at + " names record " + Quoted(slot.neighbourName) + " in more than one slot");
                // Finds the slot that leads back. A count of 0 means a one-sided bond, as when one
                // partner was rewritten and the other was not.
                int back = -1, backCount = 0;
                for (int t = 0; t < kSlotsPerRecord; ++t) {
                    const NeighbourSlot& theirs = records[other].slots[t];
                    if (theirs.element != kEmpty && SameName(theirs.neighbourName, rec.name)) {
                        back = t;
                        ++backCount;
                    }
                }
                if (backCount != 1)
                    return Fail(why, at + " bonds to record " + std::to_string(other) + " which names " + Quoted(rec.name) +
                                         " in " + std::to_string(backCount) + " slots");
                // back is a valid slot here, because exactly one match was found.
                const NeighbourSlot& theirs = records[other].slots[back];
                if (!SameName(theirs.bondName, slot.bondName))
                    return Fail(why, at + " bond " + Quoted(slot.bondName) + " is called " + Quoted(theirs.bondName) +
                                         " at " + Where(other, back));
                if (theirs.bondOrder != slot.bondOrder)
                    return Fail(why, at + " bond order " + std::to_string(slot.bondOrder) + " differs from " +
                                         std::to_string(theirs.bondOrder) + " at " + Where(other, back));
                // The tolerance is per axis and absorbs float rounding: (1, 0, 0) against (-1,
                // 0.0005, 0) still counts as opposite.
                if (!NearlyEqual(theirs.direction, -slot.direction, 1e-3f))
                    return Fail(why, at + " direction is not opposite to that at " + Where(other, back));
            } else {
                // Carbon may not be terminal. This is also where a slot left pointing at a deleted
                // carbon is noticed.
                if (slot.element == kCarbon)
                    return Fail(why, at + " names carbon " + Quoted(slot.neighbourName) + " that has no record");
                // A terminal atom: its name is used by no other atom.
                for (int o = 0; o < count; ++o) {
                    if (!live(o))
                        continue;
                    for (int t = 0; t < kSlotsPerRecord; ++t) {
                        // Leaves out just this one slot, so the same terminal name in another slot
                        // of the same record is caught too. A clash with a live record's name
                        // cannot arise here, since the lookup above found none.
                        if (o == r && t == s)
                            continue;
                        const NeighbourSlot& another = records[o].slots[t];
                        if (another.element != kEmpty && SameName(another.neighbourName, slot.neighbourName))
                            return Fail(why, "atom name " + Quoted(slot.neighbourName) + " is used at " + at + " and " +
                                                 Where(o, t));
                    }
                }
            }

            // Counts over the whole molecule, this slot included. Two hydrogens sharing a bond
            // name give 2 where 1 is expected. For a bond between records both ends are already
            // known to match, so a wrong count means a further slot uses the name.
            int uses = 0;
            for (int o = 0; o < count; ++o) {
                if (!live(o))
                    continue;
                for (const NeighbourSlot& another : records[o].slots)
                    if (another.element != kEmpty && SameName(another.bondName, slot.bondName))
                        ++uses;
            }
            if (uses != expectedBondUses)
                return Fail(why, "bond name " + Quoted(slot.bondName) + " (" + at + ") is used in " + std::to_string(uses) +
                                     " slots, expected " + std::to_string(expectedBondUses));
        }
    }
    return true;
}

} // namespace tesmora
