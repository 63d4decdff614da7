// Apparatus resting on apparatus: a beaker on a stand's base or a wooden
// block, a flask in a stand's clamp, a dish or a funnel on a stand's ring,
// a funnel in a flask's mouth, and the tube ends in vessel mouths or joined
// to each other.
//
// link_rq recomputes, from positions and picture sizes alone, what every
// object rests on (`parent`, `attach`) and snaps it into its resting place;
// the window calls it after every edit, followed by link_dg (TubeLinks.h).
// While the user drags, the carries follow the existing links, so that the
// flask in a dragged stand's clamp, the funnel in that flask and the tubes
// in their mouths move along.
#pragma once

#include <string_view>

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// `RONGQI::attach` values besides the kind of the vessel a funnel sits in.
inline constexpr int kOnStandBase = 301;
inline constexpr int kOnBlock = 316;
inline constexpr int kInClamp = 3011;
inline constexpr int kOnRing = 3012;

// Recomputes the parent and attachment of every object in table order and
// snaps it; a snap carries the object's children (by the selection's
// `sel_part`) and its tubes by the shift.
void link_rq(Experiment& exp);

// Carries the children of the object `name` by (dx, dy), and theirs, with
// their tubes. `sel_part` chooses which children: 0 all; 1 (a stand's clamp
// handle) what hangs in the clamp, 2 (its ring handle) what sits on the
// ring, each with what hangs on them in turn but not what stands on a base,
// a ring or in a clamp; any other value none. The object itself is not
// moved, and each object moves at most once per call, so a parent cycle in
// a damaged document ends.
void move_linked_rq(Experiment& exp, std::string_view name, int dx, int dy);

// Shifts every tube end that lies in the object `name` by (dx, dy): a tube
// whose other end is open travels whole, other tubes stretch (a horizontal
// or vertical one keeps straight) and pull the tubes joined to them along.
// Clears every tube's moved flags first.
void move_dg_of(Experiment& exp, std::string_view name, int dx, int dy);

// Puts every end of another tube that is joined to one of the tube `name`'s
// ends onto that end, and so on along the joins; the named tube and the
// selected tube never move. A name that is no tube does nothing.
void move_linked_dg(Experiment& exp, std::string_view name);

} // namespace tesmora::lab
