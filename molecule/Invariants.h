// Consistency check of one molecule of the model: what every operation of the
// engine must keep. Used by the operations that rewrite molecules and by tests.
#pragma once

#include "molecule/MoleculeTypes.h"

#include <string>

namespace tesmora {

// True when the molecule is consistent:
// - recordCount lies in 0..100 and every live record (index != -1) holds its
//   own position as index;
// - a bond between two live records is stored once at each end, with the same
//   bond name and order, opposite directions, and each end naming the other
//   record;
// - every carbon record's bond orders over its occupied slots add up to 4,
//   and every hydrogen and halogen has exactly one bond (order 1);
// - atom names (live records and terminal atoms) and bond names are unique
//   within the molecule, and no bond serial exceeds the largest atom serial;
// - every atom and bond name carries the molecule digit '0' + moleculeNumber.
// Deleted records are not examined. On false, `why` (when given) receives a
// description of the first fault found.
bool CheckMoleculeInvariants(const Molecule& molecule, int moleculeNumber, std::string* why = nullptr);

} // namespace tesmora
