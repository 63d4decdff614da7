/*
 * Bounds-checks the molecule index, then passes that molecule of the table to the attach or delete
 * routine and returns its answer.
 */
#include "builder/EngineCalls.h"

#include "molecule/Attach.h"
#include "molecule/DeleteCarbon.h"

namespace tesmora::builder {

bool RunAttachEngine(MoleculeTable& table, int molecule, int site, GroupKind group)
{
    if (molecule < 0 || molecule >= kMaxMolecules)
        return false;
    // The index counts from 0 but the second argument counts from 1, so molecule 0 is passed as 1.
    return AttachGroup(table.molecules[molecule], molecule + 1, group, site);
}

int RecordsNeeded(GroupKind group)
{
    const AttachGroupEntry* entry = FindAttachGroup(group);
    return entry ? entry->recordsAdded : 0;
}

bool RunDeleteCarbon(MoleculeTable& table, int molecule, int record)
{
    if (molecule < 0 || molecule >= kMaxMolecules)
        return false;
    Molecule& mol = table.molecules[molecule];
    return DeleteCarbon(mol.records, record, mol.recordCount);
}

} // namespace tesmora::builder
