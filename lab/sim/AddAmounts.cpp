#include "lab/sim/AddAmounts.h"

namespace tesmora::lab {

namespace {

// Mass and mol of an entry in mol or g.
AmountFault mol_and_mass(AddYpEntry entry, double value, double M, YpAmount& a)
{
    if (entry == AddYpEntry::Mass) {
        if (!(M > 0))
            return AmountFault::MolarMass;
        a.g = value;
        a.mol = value / M;
    } else {
        a.mol = value;
        a.g = M * value;
    }
    return AmountFault::None;
}

} // namespace

AmountFault yp_amounts(AddYpPage page, AddYpEntry entry, double value, const YAOPIN& yp, YpAmount& out)
{
    const double M = yp.mol_mass;
    const double rho = yp.density;
    YpAmount a;
    switch (page) {
    case AddYpPage::Liquid:
        if (entry == AddYpEntry::Volume) {
            if (!(M > 0))
                return AmountFault::MolarMass;
            a.ml = value;
            a.g = rho * value;
            a.mol = a.g / M;
            break;
        }
        [[fallthrough]];
    case AddYpPage::Solid:
        if (entry == AddYpEntry::Volume)
            entry = AddYpEntry::Mol;
        if (const AmountFault f = mol_and_mass(entry, value, M, a); f != AmountFault::None)
            return f;
        if (!(rho > 0))
            return AmountFault::Density;
        a.ml = a.g / rho;
        break;
    case AddYpPage::Gas:
        if (const AmountFault f = mol_and_mass(entry == AddYpEntry::Mass ? entry : AddYpEntry::Mol, value, M, a);
            f != AmountFault::None)
            return f;
        a.ml = a.mol * kGasMlPerMol;
        break;
    case AddYpPage::Solute:
    case AddYpPage::Solution:
    case AddYpPage::Ion:
        if (const AmountFault f = mol_and_mass(entry == AddYpEntry::Mass ? entry : AddYpEntry::Mol, value, M, a);
            f != AmountFault::None)
            return f;
        a.ml = 0;
        break;
    }
    out = a;
    return AmountFault::None;
}

AmountFault solution_amounts(double ml, double mol_per_l, const YAOPIN& water, const YAOPIN& solute,
                             SolutionAmounts& out)
{
    if (!(water.mol_mass > 0))
        return AmountFault::MolarMass;
    SolutionAmounts s;
    const double water_g = water.density * ml;
    s.water.mol = water_g / water.mol_mass;
    s.water.g = water.mol_mass * s.water.mol;
    s.water.ml = ml;
    s.solute.mol = 0.001 * ml * mol_per_l;
    s.solute.g = solute.mol_mass * s.solute.mol;
    s.solute.ml = 0;
    out = s;
    return AmountFault::None;
}

std::string amount_fault_message(AmountFault fault, const std::string& reagent)
{
    switch (fault) {
    case AmountFault::MolarMass:
        return "药品“" + reagent + "”的分子量不是正数，不能换算，请用药品编辑器修改。";
    case AmountFault::Density:
        return "药品“" + reagent + "”的密度不是正数，不能换算，请用药品编辑器修改。";
    case AmountFault::None:
        break;
    }
    return {};
}

} // namespace tesmora::lab
