// Tube ends: each is open, inside a vessel, or joined to an end of another
// tube. link_dg decides the links from geometry after every edit (right
// after link_rq) and pulls joined ends together; find_dg_at finds the tube
// under the mouse.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// Recomputes every tube end's link: open, then the vessel that holds it
// (the tests depend on the vessel's kind, variant and pour state and on the
// tube's shape; of several vessels the last pass and the later object win),
// then the joins of open ends lying within 5 z of each other in both
// directions. A joined end is put onto its partner unless its tube is the
// selected one; the join is recorded either way.
void link_dg(Experiment& exp);

// Index of the first tube whose drawn body passes within 5 workbench
// pixels of (x, y) (a straight tube of shape 5: within the ellipse with its
// ends as foci, d1 + d2 - L < 1), or -1.
int find_dg_at(const Experiment& exp, int x, int y);

} // namespace tesmora::lab
