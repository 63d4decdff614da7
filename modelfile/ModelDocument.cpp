/*
 * Puts the document's tables, library store and view back to their empty state, and derives the
 * zoom buttons' state from a scale. The resets work in place, so the tables keep their addresses.
 * Each one walks only the entries its counts mark as in use and zeroes the governing count last,
 * since the loops depend on it.
 */
#include "modelfile/ModelDocument.h"

#include <cstring>

namespace tesmora {

ModelDocument::ModelDocument()
    : molecules(new MoleculeTable()), // value-initialised: every record zero
      library(std::make_unique<LibraryStore>())
{
}

void ResetMoleculeTable(MoleculeTable& table)
{
    // Clamped because the count bounds an index into a fixed array: -3 gives 0, and anything above
    // kMaxMolecules gives kMaxMolecules.
    const int molecules = table.moleculeCount < 0 ? 0
                          : table.moleculeCount > kMaxMolecules ? kMaxMolecules
                                                                : table.moleculeCount;
    for (int m = 0; m < molecules; ++m) {
        Molecule& mol = table.molecules[m];
        const int records = mol.recordCount < 0 ? 0 : mol.recordCount > kMaxRecords ? kMaxRecords : mol.recordCount;
        for (int i = 0; i < records; ++i) {
            AtomRecord& rec = mol.records[i];
            // The record's slotCount is not reset; with the record count at 0 nothing counts the
            // record as in use.
            rec.index = -1;
            rec.position = {};
            std::memset(rec.name, 0, kNameBytesUsed);
            rec.marks[0] = rec.marks[1] = 0;
            for (NeighbourSlot& slot : rec.slots) {
                slot.element = kEmpty;
                slot.bondOrder = kNoBond;
                slot.neighbourPosition = {};
                slot.direction = {};
                std::memset(slot.neighbourName, 0, kNameBytesUsed);
                std::memset(slot.bondName, 0, kNameBytesUsed);
                slot.marks[0] = slot.marks[1] = slot.marks[2] = 0;
            }
        }
        mol.recordCount = 0;
    }
    table.moleculeCount = 0;
}

void ResetLibraryStore(LibraryStore& store)
{
    const int structures = store.count < 0 ? 0 : store.count > kMaxLibraryStructures ? kMaxLibraryStructures : store.count;
    for (int s = 0; s < structures; ++s) {
        ShowStruct& st = store.structures[s];
        const int atoms = st.atomCount < 0 ? 0 : st.atomCount > kMaxLibraryItems ? kMaxLibraryItems : st.atomCount;
        for (int i = 0; i < atoms; ++i) {
            LibraryAtom& a = st.atoms[i];
            a.name = "0";
            a.spaceFillingRadius = a.ballRadius = 0;
            a.x = a.y = a.z = 0;
            a.r = a.g = a.b = 0;
        }
        const int bonds = st.bondCount < 0 ? 0 : st.bondCount > kMaxLibraryItems ? kMaxLibraryItems : st.bondCount;
        for (int i = 0; i < bonds; ++i) {
            LibraryBond& b = st.bonds[i];
            b.name = "0";
            b.x1 = b.y1 = b.z1 = 0;
            b.x2 = b.y2 = b.z2 = 0;
            b.r = b.g = b.b = 0;
            b.radius = 0;
        }
    }
    // Only this count marks the structures as free; their own atom and bond counts still hold the
    // old numbers.
    store.count = 0;
}

void ResetModelDocument(ModelDocument& doc)
{
    for (int k = 0; k < 3; ++k) {
        doc.view.rotation[k] = 0;
        doc.view.scale[k] = 1;
    }
    ResetMoleculeTable(doc.table());
    ResetLibraryStore(doc.store());
}

ZoomButtons ZoomButtonsForScale(float scaleX)
{
    // Widening matters at the lower edge: 0.1f becomes about 0.1000000015, which is above 0.1, so
    // both buttons are enabled. At exactly 5.0 none of the tests holds and both stay Keep.
    const double s = scaleX;
    ZoomButtons z;
    if (s < 5.0 && s > 0.1) {
        z.zoomIn = ButtonChange::Enable;
        z.zoomOut = ButtonChange::Enable;
    }
    if (s > 5.0)
        z.zoomIn = ButtonChange::Disable;
    if (s < 0.1)
        z.zoomOut = ButtonChange::Disable;
    return z;
}

} // namespace tesmora
