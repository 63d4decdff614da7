// Re-centring: the molecules move together so that the middle of the box
// spanned by the slot ends (and the origin) comes to the origin, about which
// the view turns and scales.
#include "scene/BuildSceneParts.h"

#include <algorithm>

namespace tesmora {

using namespace build;

void CentreMolecules(MoleculeTable& table)
{
    const int molecules = MoleculesInUse(table);

    int ends = 0;
    for (int m = 0; m < molecules; ++m) {
        const Molecule& molecule = table.molecules[m];
        for (int i = 0; i < RecordsInUse(molecule); ++i)
            for (const NeighbourSlot& slot : molecule.records[i].slots)
                ends += slot.element != kEmpty ? 1 : 0;
    }
    if (ends < 5)
        return; // a lone methane (or halomethane) stays where it was placed

    // The box starts at the origin and takes in every slot end, empty slots
    // included; record positions are not looked at.
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    for (int m = 0; m < molecules; ++m) {
        const Molecule& molecule = table.molecules[m];
        for (int i = 0; i < RecordsInUse(molecule); ++i) {
            for (const NeighbourSlot& slot : molecule.records[i].slots) {
                const Vec3 p = slot.neighbourPosition;
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        }
    }
    const Vec3 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};

    // Every stored coordinate moves exactly once, so all copies of one atom
    // (its record and the slots that end at it) stay equal.
    for (int m = 0; m < molecules; ++m) {
        Molecule& molecule = table.molecules[m];
        for (int i = 0; i < RecordsInUse(molecule); ++i) {
            AtomRecord& record = molecule.records[i];
            record.position = record.position - centre;
            for (int s : {0, 1, 3, 2})
                record.slots[s].neighbourPosition = record.slots[s].neighbourPosition - centre;
        }
    }
}

} // namespace tesmora
