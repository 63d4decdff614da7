// Which record is which when two windows saved one library: for each record
// of one window's table, the record of the table both windows started from
// (the base) that it is, changed or not, or none (added there).
//
// A reagent is its name. An equation has no name of its own (the file
// numbers equations by position), so the other window's equations are
// known by what they hold and where they stand. The readings chosen are
// those that lose nothing: an equation the other window holds as the base
// held it is that one, before it is this window's change made there too;
// an equation is a change of another only where the two share something
// (all their species, or all the species of one side), where it is an
// exact copy of an equation the base holds standing in the place of one
// this window left alone (taken for that change before the equation it
// copies where fewer of the two windows' edits then meet, and no equation
// the other window kept is then taken for deleted; a copy sharing no side
// with it is an addition where reading it as that change would leave more
// edits meeting; one appended after all the side holds in order, of an
// equation left free, is that one moved to the end), or where it is what
// this window made of an identical copy (copies changed alike); an
// equation the other window holds once, as the base held it once, is that
// one only where it stands in a best run of equations held in the base's
// order, as they were or changed keeping their species where this window
// left them alone (else it is a copy made elsewhere of one deleted);
// identical copies are told apart by their places, and where places
// cannot tell them apart (side by side, or after the other window sorted),
// the other window's change or deletion is taken to fall on a copy this
// window left alone (but copies side by side changed alike there, keeping
// their species, are each the change of the copy at its place), while
// one both windows deleted a copy of is taken for the same copy. A sort is
// read only where more of the equations the other window kept stand in
// sort order than in the base's order, each order taking for kept the
// copies that fit it: a copy it made never stands in for one it kept.
#pragma once

#include <string>
#include <vector>

#include "lab/sim/Library.h"

namespace tesmora::lab {

// For each record of one side of a merge: the position in the base of the
// record it is, changed or not, or kAdded, or kLeftOut for a record the
// merge passes over.
using Descent = std::vector<int>;
inline constexpr int kAdded = -1;
inline constexpr int kLeftOut = -2;

// Whether the side holds records of the base in another order (a sort).
bool moved(const Descent& d);

// Reagents by name. A name the side holds twice: its second record is
// passed over on the other window's side (`repeats_left_out`), and taken
// for an added one on this window's.
Descent reagent_descent(const YpTable& base, const YpTable& side, bool repeats_left_out);

// The length of the longest sequence that stands, in order, in both `a`
// and `b`.
size_t common_length(const std::vector<int>& a, const std::vector<int>& b);

// Which equation of `theirs` (the file as the other window saved it) is
// which of `base`. `forms` are the equations as the file holds them (all
// but the name), one per equation of each table; `here[b]` is this
// window's version of base equation b in that form, or null where this
// window deleted it.
Descent match_equations(const FcsTable& base, const std::vector<std::string>& base_forms, const FcsTable& theirs,
                        const std::vector<std::string>& theirs_forms, const std::vector<const std::string*>& here);

} // namespace tesmora::lab
