// The shell's calls into the structure engine for the group tools and the
// delete tool, on one molecule of the table.
#pragma once

#include "molecule/MoleculeTypes.h"

namespace tesmora::builder {

// Attaches `group` to the target-marked slot of record `site` of molecule
// `molecule` (0-based). The caller has checked that the group's records fit;
// on success the molecule's record count includes the new records.
bool RunAttachEngine(MoleculeTable& table, int molecule, int site, GroupKind group);

// Atom records a successful attach of the group adds to its molecule.
int RecordsNeeded(GroupKind group);

// Deletes the carbon of record `record` of molecule `molecule` (0-based).
bool RunDeleteCarbon(MoleculeTable& table, int molecule, int record);

} // namespace tesmora::builder
