// Deleting a carbon atom from a molecule, with the repair of every atom that
// was bonded to it.
//
// The deleted record stays in place with index -1 and an empty name; the
// caller's recordCount is never lowered. The partners of the deleted carbon
// (records whose slots name it) are rewritten so that they keep their full
// number of bonds: a single-bonded partner receives a hydrogen on the old bond
// line, a partner across a double or triple bond is saturated with new
// hydrogens. Terminal atoms of the deleted carbon (its hydrogens, halogens, a
// double-bonded oxygen, the nitrogen of a cyano group) vanish with its record.
#pragma once

#include "molecule/Names.h"

namespace tesmora {

// Deletes the carbon of records[siteIndex] among the records 0..recordCount-1.
//
// Answers false and leaves every record byte-identical when the deletion is
// refused: a siteIndex outside 0..recordCount-1, an aromatic ring carbon ('*'
// at position 5 of its name), an oxygen, nitrogen or sulfur record, a live
// record that fits none of the carbon cases (for example three single bonds
// and an empty slot), a partner that no repair rule handles (it would keep a
// bond to the vanished atom), a repair that would break a bond to another
// record, or a name or direction that cannot be formed (the serials of the
// molecule are exhausted, degenerate geometry). The work is done on a copy and
// written back only when it succeeded, so a deletion is all or nothing.
//
// An already deleted record (index -1) answers true and nothing changes.
//
// Within one deletion the hydrogen named after the deleted carbon ('H' and the
// rest of its name) goes to the first partner that earns it (lowest record
// index, first matching slot); every later one takes a fresh serial, so atom
// names stay unique.
bool DeleteCarbon(RecordArray& records, int siteIndex, int recordCount);

} // namespace tesmora
