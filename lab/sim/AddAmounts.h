// How an amount typed into the add-reagent dialog becomes a species entry:
// amount in mol, mass in g and volume in ml, from the reagent's molar mass
// and density. A gas takes 22.4 l/mol; a dissolved species or an ion adds
// no volume; a solution is its water by volume plus the solute by
// concentration.
#pragma once

#include <string>

#include "lab/sim/Library.h"

namespace tesmora::lab {

// The pages of the add-reagent dialog, in their order.
enum class AddYpPage { Solid = 0, Liquid = 1, Gas = 2, Solute = 3, Solution = 4, Ion = 5 };
inline constexpr int kAddYpPages = 6;

// What the typed number is.
enum class AddYpEntry { Mol, Mass, Volume };

struct YpAmount {
    double mol = 0;
    double g = 0;
    double ml = 0;
};

// Why a conversion cannot be made: it would divide by the molar mass or by
// the density, or take a volume's mass by a density, and that is not above
// 0.
enum class AmountFault { None, MolarMass, Density };

// The amounts of one entry on one of the pages other than "溶液":
//   solid, liquid  mol: n, M n, M n / rho;   g: m / M, m, m / rho
//   liquid         ml:  rho v / M, rho v, v
//   gas            mol: n, M n, 22400 n;     g: m / M, m, 22400 m / M
//   solute, ion    mol: n, M n, 0;           g: m / M, m, 0
// A volume entry on another page is taken as the page's first entry.
AmountFault yp_amounts(AddYpPage page, AddYpEntry entry, double value, const YAOPIN& yp, YpAmount& out);

// A solution of `ml` millilitres at `mol_per_l`: the water ("H2O(液体)")
// with that volume and the mass of its density, and the solute with
// 0.001 ml c mol and no volume.
struct SolutionAmounts {
    YpAmount water;
    YpAmount solute;
};
AmountFault solution_amounts(double ml, double mol_per_l, const YAOPIN& water, const YAOPIN& solute,
                             SolutionAmounts& out);

// "药品“X”的分子量不是正数，不能换算，请用药品编辑器修改。" and the same for the
// density.
std::string amount_fault_message(AmountFault fault, const std::string& reagent);

// The most of one species a vessel can be given, in mol, in g and in ml
// alike: far beyond any vessel on the bench, and far below where the
// arithmetic of a step could overflow.
inline constexpr double kAmountLimit = 1e9;

// What `mol` of the reagent named `name` is as a vessel holds it: the mass
// from the library's molar mass, the volume of a solid or liquid from its
// density, of a gas at 22.4 l/mol; a dissolved species or an ion, and a
// reagent the library lacks, take no volume (as the vessel computes it).
YpAmount amounts_of(const ChemLibrary& lib, const std::string& name, double mol);

// Empty when the mol, g and ml of `a` are finite and at most kAmountLimit;
// otherwise what is wrong with the first that is not, naming the value, for
// the caller to finish: "药品“X”的质量（1E300 g）超过了一个容器能装的量（最多
// 1000000000 g）" or "药品“X”的质量（INF g）不是一个有限的数".
std::string amount_limit_fault(const std::string& reagent, const YpAmount& a);

// The ml that the solids and liquids of `a` take in a vessel: its volume
// when the name is a solid or a liquid, else 0 (a gas leaves through the
// mouth, dissolved species and ions take no room).
double condensed_ml(const std::string& name, const YpAmount& a);

// Empty when a vessel of `capacity` ml whose solids and liquids take
// `held_ml` can take `added_ml` more; otherwise "容器会溢出：加入后容器中的
// 固体和液体共有X ml，而容器的容积只有Y ml。". A capacity not above 0 (no
// vessel) and an addition that takes no room are never refused.
std::string overflow_message(double held_ml, double added_ml, double capacity);

} // namespace tesmora::lab
