// The text side of the two libraries as their editors and the vessel dialogs
// use it: finding a reagent from what the user typed, the one-line and the
// printable form of an equation, the duplicate test of the equation editor,
// and the sort keys of both editors.
//
// Lengths that the rules count are bytes of code page 936, the encoding of
// the library files: a Chinese character counts two, so the suffix "(固体)"
// is six bytes long.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/Library.h"

namespace tesmora::lab {

// The longest reagent name the library files hold, in code page 936 bytes.
inline constexpr int kYpNameMaxBytes = 99;

// Bytes the UTF-8 text takes in code page 936: one for ASCII and the euro
// sign, two for every other character.
int cp936_length(std::string_view utf8);

// The text with its ASCII letters upper-cased; other characters stay.
std::string ascii_upper(std::string_view text);

// The position of the first reagent whose name agrees with the query over
// the shorter of the two lengths, letter case aside: a name that begins with
// the query, or a name that the query begins with. -1 when none does.
int find_yp_prefix(const YpTable& allyp, std::string_view query);

// The reagent a typed formula designates on a page of the add-reagent
// dialog whose reagents carry `suffix` ("(固体)", ...). A typed solution
// name "X(溶液)" looks for "X" + suffix when the suffix is "(溶解)" or
// "(指示剂)". First the first reagent in library order whose name agrees
// with the typed text over the shorter length (letter case aside), has that
// suffix and is exactly six code page 936 bytes longer than the typed text
// (a formula and a two-character suffix); then the first that agrees and
// has the suffix at all. -1 when none does.
int find_yp_symbol(const YpTable& allyp, std::string_view name, std::string_view suffix);

// "1Zn(固体) + 2HCl(溶解) == 1ZnCl2(溶解) + 1H2(气体)": every coefficient
// written, " == " after the last reactant (none without reactants).
std::string equation_text(const FANGCHENGSHI& f);

// The printable form that "复制方程式" puts on the clipboard:
// "Zn + 2HCl ═  ZnCl2 + H2↑". Formulas without their state suffix, the
// coefficient only when it is not 1, " ═  " after the last reactant; a
// solid product gets "↓" unless a reactant is solid, a gaseous one "↑"
// unless a reactant is a gas.
std::string equation_copy_text(const FANGCHENGSHI& f);

// Whether the two sides hold the same number of atoms of every element,
// counted from the formulas of the species (the names without their state
// suffix: "Ca(OH)2", "CuSO4·5H2O", "SO42-") times their coefficients. A
// charge's digit cannot be told from a subscript ("NH4+", "Ca2+"), so both
// readings count: an equation that balances in either is taken as balanced
// (a doubt is never reported as a fault). Nothing to say (nullopt) for an equation with an empty
// side or a species whose formula is no chemical formula (a name in words).
std::optional<bool> atoms_balance(const FANGCHENGSHI& f);

// The names typed in the equation editor's species grids, rows 1 to 10
// (empty strings for empty rows).
using SpeciesRows = std::array<std::string, kFcsSideMax>;

// The equation editor's duplicate test: the position of the first library
// equation e, except the one at `skip`, for which the pairs (reactant of e,
// one of the first R_e reactant rows) with equal names number R_e, R_e
// being e's reactant count, and likewise for the products. Coefficients
// and parameters play no part. -1 when none is.
int find_chong_fu(const FcsTable& allfcs, const SpeciesRows& reactants, const SpeciesRows& products, int skip);

// The species an equation joins: its reactant names and its product names,
// each side in sorted order. Two equations with the same key are one
// reaction, whatever their coefficients, parameters and the order in which
// their species were typed.
std::string species_key(const FANGCHENGSHI& f);

// The editors' sort keys: each text in code page 936 with its ASCII
// letters upper-cased (common Chinese characters then sort by pinyin), or
// its UTF-8 bytes upper-cased when it holds a character code page 936
// lacks. Keys compare as unsigned bytes.
std::vector<std::string> sort_keys(const std::vector<std::string>& texts);

// The editors' exchange sort over the keys: for each position i from the
// first, the entry at i is exchanged with each later entry j in turn whose
// key sorts before it. Answers the order: element p names the old position
// of the entry that ends at p.
std::vector<int> exchange_sort_order(const std::vector<std::string>& keys);

} // namespace tesmora::lab
