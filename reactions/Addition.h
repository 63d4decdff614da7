// The addition engine behind molforge's reaction commands: on a bond named by
// the selected stick it cleaves a single bond, or adds H-H, H-Cl, H-Br, Cl-Cl,
// Br-Br or H-OH across a double or triple bond, rewriting the records, names
// and geometry of the molecule that owns the bond.
#pragma once

#include "molecule/MoleculeTypes.h"

#include <cstdint>
#include <string_view>

namespace tesmora {

class SceneStore;

// AdditionKind: what one reaction command asks for. kCleave is also the
// resting value of the window's PendingAddition.
enum AdditionKind : uint8_t {
    kCleave = 0,
    kAddHH = 1,
    kAddHCl = 2,
    kAddHBr = 3,
    kAddClCl = 4,
    kAddBrBr = 5,
    kAddHOH = 6,
};

// Runs `kind` on the bond `bondName` (a BondName as the selected stick
// carries it) of `table`. Answers true when the model was changed.
//
// Every addition ends by clearing the visited marks (marks[0]) of every slot
// of the molecules in use, refused or not, so no later attach takes one for
// its target. Refused silently, leaving the table otherwise byte for byte as
// it was (every check comes before the first change):
// - a benzene-ring bond ('*' at position 6 of the name);
// - a name without a molecule digit at position 5 that names a molecule in
//   use (a library-structure stick, for one);
// - a name that fewer than two slots of the molecule carry (a bond to a
//   terminal atom, an unknown name), unless it is a double bond to an oxygen
//   held as a slot; a name that more than two slots carry; a bond held twice
//   by one record; a bond end in a deleted record;
// - a molecule whose serials would run out (a new name after ZZZ);
// - a cleavage of a double or triple bond, an addition to a single bond, a
//   bond order other than 1, 2 or 3, an unknown kind;
// - a bond end without exactly the slots its case needs (a double-bond end
//   needs one empty slot besides its two substituents, a triple-bond end one
//   substituent and two empty slots), a substituent record with no slot back
//   to the end atom;
// - an H-OH addition whose new oxygen record would not fit in the molecule.
//
// A cleavage pushes the first end's fragment one bond length further away and
// gives both freed slots a new hydrogen at 10.7 along the old bond; the
// fragments stay in the same molecule. When `scene` is given the fragment's
// scene objects move with it (the caller rebuilds the scene in any case).
// Additions lower the bond order by one and place the new atoms with new
// serial names (the hydrogen of H-X and H-OH on the first end, the record
// found first). Slot directions of the changed molecule are brought in line
// with the positions by the multiple-bond paths; the caller refreshes all
// directions afterwards (RefreshBondDirections).
bool AdditionReaction(MoleculeTable& table, std::string_view bondName, int kind, SceneStore* scene = nullptr);

} // namespace tesmora
