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
// the density, and that is not above 0.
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

} // namespace tesmora::lab
