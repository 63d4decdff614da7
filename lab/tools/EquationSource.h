// The equation library made from its source: the hand-written equations in
// readable UTF-8 text files (data/reactbench/source/*.txt, read in the order
// of their names, so that a number before the name places a file), then the
// molecular forms of the pairs of reagents that the ionic equations make
// react (IonPairs.h) and that no hand-written equation stands for. The
// shipped res/allfcs.txt is what save_fcs_lib writes of the result.
//
// A source line is one equation, its sides joined by " == ", its species by
// " + ", each a library name with its coefficient in front unless it is 1,
// then fields after " | ":
//   Zn(固体) + 2HCl(溶解) == ZnCl2(溶解) + H2(气体) | 速度 0.0003 | 条件 无HNO3
// "速度 x" (mol per second per unit of coefficient) is required; "条件 ..."
// (the condition as the library writes it), "可逆 b" (a reversible equation
// with its equilibrium degree b) and "标记 ..." (the third spare text, such
// as "水的电离") are optional. Blank lines and lines starting with "#" say
// nothing.
//
// A derived molecular form takes the pair in the ratio in which it reacts
// completely (neither reagent left to react with the other), the products
// of the ionic equations and of what their ions form afterwards, and the
// ions left over as the salts of the library's dissociations; it runs at the
// pace of its ionic form (a solid is used up at the same rate) and asks what
// the ionic form asks of the vessel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/IonPairs.h"
#include "lab/sim/Library.h"

namespace tesmora::lab {

inline constexpr const char* kEquationSourceRelPath = "source";

// What keeps the source from making a library, one line each: the file and
// line of a line that is no equation, or the pair whose molecular form
// cannot be derived. And what the library is made without (`notes`, which
// keep nothing from being made): the pairs whose reaction leaves ions that
// make no salt of the library, which have no molecular form.
struct SourceFaults {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
    bool empty() const { return lines.empty(); }
};

// One source line as an equation; false with the reason in `fault` when it
// is none.
bool parse_equation_line(std::string_view line, FANGCHENGSHI& out, std::string& fault);

// The hand-written equations of every "*.txt" file of `folder`, in the
// order of the file names and their lines.
std::vector<FANGCHENGSHI> read_equation_source(const std::string& folder, SourceFaults& faults);

// The molecular form of pair p through the equations of `lib` (whose
// reagent library gives the solubilities); false with the reason in
// `fault` when it has none: kLeftUnsalted where the pair reacts completely
// but leaves ions that make no salt of the library.
inline constexpr const char* kLeftUnsalted = "剩下的离子不能组成药品库中的盐";
bool derive_molecular_form(const ChemLibrary& lib, const IonPair& p, FANGCHENGSHI& out, std::string& fault);

// The molecular forms the library lacks: one for each pair that no
// molecular equation of lib stands for, a pair that reacts without a
// condition standing for those of the same two reagents that ask one. The
// forms that ask nothing come first, then those that do, each in the order
// of their pairs. A pair whose reaction leaves ions that make no salt of
// the library has none (a note): without ions the two stay the salts they
// came from. Any other pair whose form cannot be derived is a fault.
std::vector<FANGCHENGSHI> derive_molecular_forms(const ChemLibrary& lib, SourceFaults& faults);

// Fills lib.allfcs with the equations of the source folder and the derived
// molecular forms, in the writers' form (save_fcs_lib's normalisation).
// The reagent library must be loaded. False when the source has a fault.
bool make_equation_library(ChemLibrary& lib, const std::string& source_folder, SourceFaults& faults);

} // namespace tesmora::lab
