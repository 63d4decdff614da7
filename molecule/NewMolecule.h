// The two operations that start a molecule at a clicked point: a tetrahedral
// methane in record 0, or a flat benzene ring with six hydrogens in records 0
// to 5. Both write fixed names (the molecule's first serials) and geometry.
// The caller raises the molecule count and sets recordCount (1 or 6) itself.
#pragma once

#include "molecule/Names.h"

namespace tesmora {

// Fills record 0 with a carbon at (x, y, z) and four hydrogens 10.7 away: one
// straight up the y axis, three below it, each pair 109.5 degrees apart.
// Answers false and writes nothing when recordIndex is not 0 or the molecule
// number is outside 1..10.
bool NewMethane(float x, float y, float z, RecordArray& records, int recordIndex, int moleculeNumber);

// Fills records 0 to 5 with a benzene ring centred at (x, y, 0) in the plane
// z = 0 (ring C-C 14.0, C-H 10.7), ring bonds alternating single and double.
// Answers false and writes nothing when the molecule number is outside 1..10.
bool NewBenzene(float x, float y, int moleculeNumber, RecordArray& records);

} // namespace tesmora
