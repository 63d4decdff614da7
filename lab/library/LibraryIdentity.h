// Which record is which when two windows saved one library: for each record
// of one window's table, the record of the table both windows started from
// (the base) that it is, changed or not, or none (added there).
//
// A reagent is its name. An equation has no name of its own (the file
// numbers equations by position), so the other window's equations are
// known by what they hold and where they stand. The equation editor keeps
// the library's order and adds at the end, so unless the other window
// sorted, the equations it kept or changed stand in the base's order before
// those it added. The reading taken is the one that leaves the fewest of
// its equations added in between, then takes the most for held as the base
// held them or as this window changed them, then the most for held as they
// were, then the most for changes, then the most for changes that keep all
// species, then the fewest for changes or deletions meeting this window's
// differently. An equation is a change of another only where it keeps all
// of that one's species or one side of it, where it is an exact copy of an
// equation the base holds with other species, or where it is what this
// window made of another copy of it; an exact copy of an equation of the
// base, left free, is that one before it is the change of another with its
// species, and one standing out of order is that one moved. After a sort
// equations are known by what they hold alone.
//
// Identical copies are the one thing places may leave open: which copies
// the other window deleted where copies stand with nothing it kept between
// them, and which was which after it sorted. Where the readings of that
// give different libraries, the merge keeps every equation some reading
// keeps (as many copies of each as the reading that keeps the most) and
// asks only where every reading has both windows change or delete a copy
// differently.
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

// The other window's equations read against the base.
struct EquationReading {
    Descent theirs;
    // For each base equation: whether both windows changing or deleting it
    // differently is asked about. Not where some reading of identical
    // copies has them meet nowhere: the merge then keeps this window's
    // version, and the other window's as an equation of its own.
    std::vector<char> asked;
};

// Which equation of `theirs` (the file as the other window saved it) is
// which of `base`. `forms` are the equations as the file holds them (all
// but the name), one per equation of each table; `here[b]` is this
// window's version of base equation b in that form, or null where this
// window deleted it (all kept where `here` is empty).
EquationReading match_equations(const FcsTable& base, const std::vector<std::string>& base_forms,
                                const FcsTable& theirs, const std::vector<std::string>& theirs_forms,
                                const std::vector<const std::string*>& here);

} // namespace tesmora::lab
