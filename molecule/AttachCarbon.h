// The carbon groups of the builder: methyl, vinyl and ethynyl. One operation
// serves all three; the bond order that the caller presets in slot 1 of the
// new record chooses the group (1 methyl, 2 vinyl, 3 ethynyl).
#pragma once

#include "molecule/Names.h"

namespace tesmora {

// Joins one new carbon, records[newIndex], to the site record in place of a
// hydrogen or halogen and gives it its hydrogens.
//
// Methyl (preset 1): the site case decides the replaced slot, the bond length
// (N 14.2, O 14.2, S 17.84, C 15.3) and the placing of the three hydrogens
// (a fan around the new bond, or staggered against the site's other bonds).
// Vinyl (preset 2): the site carbon gives up one more hydrogen and is laid
// out flat around the new double bond (13.4); a =CH2 site becomes an allene
// centre. Ethynyl (preset 3): the site carbon gives up two more hydrogens
// and the chain is laid out straight along the triple bond (12.1).
//
// Answers false and changes nothing (target marks included) when the indexes
// do not fit (see AttachIndexesFit), the preset order is not 1 to 3, the
// serial space is used up, the site cannot carry the group, or no slot would
// be joined. On true the target marks of the site and of the new record are
// cleared; the caller counts one record.
bool AttachCarbon(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

} // namespace tesmora
