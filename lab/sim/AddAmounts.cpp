/*
 * Converts an amount between mol, grams and millilitres, for one reagent or a solution, and words
 * the messages for faults, limits and overflow. The functions that return a fault work on a local
 * record and assign `out` last, so a failed conversion leaves the caller's values as they were.
 * Divisors are tested as `!(x > 0)`, which rejects NaN along with zero and negative values.
 * amounts_of starts from mol and reports no fault.
 */
#include "lab/sim/AddAmounts.h"

#include <cmath>

#include "lab/sim/ReagentNames.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

namespace {

// Mass and mol of an entry in mol or g.
AmountFault mol_and_mass(AddYpEntry entry, double value, double M, YpAmount& a)
{
    // Only a mass is divided by M, so only this branch needs M positive: 6 g at M 60 gives 0.1
    // mol. A mol entry with M 0 passes and gives 0 g.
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
            if (!(rho > 0))
                return AmountFault::Density; // no mass, no amount: nothing would go in
            // For 10 ml with density 0.8 and M 40 this gives 8 g and 0.2 mol.
            a.ml = value;
            a.g = rho * value;
            a.mol = a.g / M;
            break;
        }
        // A liquid entered by mol or mass converts just as a solid does.
        [[fallthrough]];
    case AddYpPage::Solid:
        // Reached for solids only, since a liquid's volume was dealt with above. The value is then
        // read as mol.
        if (entry == AddYpEntry::Volume)
            entry = AddYpEntry::Mol;
        if (const AmountFault f = mol_and_mass(entry, value, M, a); f != AmountFault::None)
            return f;
        // Tested after the molar mass, so when both are bad on a mass entry, the molar mass is the
        // one reported.
        if (!(rho > 0))
            return AmountFault::Density;
        a.ml = a.g / rho;
        break;
    case AddYpPage::Gas:
        // Any entry other than mass counts as mol here, a volume included. The gas volume then
        // comes from the mol alone, without the density.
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
        // Dissolved matter is given no volume of its own, so no density is needed.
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
    if (!(water.density > 0))
        return AmountFault::Density;
    SolutionAmounts s;
    // The whole volume is counted as water. 200 ml at 0.5 mol/l gives the water of 200 ml and
    // 0.001 * 200 * 0.5 = 0.1 mol of solute.
    const double water_g = water.density * ml;
    s.water.mol = water_g / water.mol_mass;
    s.water.g = water.mol_mass * s.water.mol;
    s.water.ml = ml;
    s.solute.mol = 0.001 * ml * mol_per_l;
    // The solute's molar mass is only multiplied by, so it is not tested.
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

YpAmount amounts_of(const ChemLibrary& lib, const std::string& name, double mol)
{
    YpAmount a;
    a.mol = mol;
    const int y = find_yp(lib, name);
    // For a reagent the library lacks, only the mol is filled in.
    if (y < 0)
        return a;
    const YAOPIN& rec = lib.allyp[y];
    a.g = rec.mol_mass * mol;
    switch (yp_phase(name)) {
    case YpPhase::Solid:
    case YpPhase::Liquid:
        // A density that is not positive gives volume 0 here instead of a fault.
        a.ml = rec.density > 0 ? a.g / rec.density : 0.0;
        break;
    case YpPhase::Gas:
        a.ml = mol * kGasMlPerMol;
        break;
    default:
        break;
    }
    return a;
}

std::string amount_limit_fault(const std::string& reagent, const YpAmount& a)
{
    struct Quantity {
        const char* word;
        const char* unit;
        double value;
    };
    const Quantity quantities[] = {{"物质的量", "mol", a.mol}, {"质量", "g", a.g}, {"体积", "ml", a.ml}};
    auto head = [&reagent](const Quantity& q) {
        return "药品“" + reagent + "”的" + q.word + "（" + platform::FormatReal(q.value) + " " + q.unit + "）";
    };
    // What is not finite first: it says more than a value that is only large.
    for (const Quantity& q : quantities)
        if (!std::isfinite(q.value))
            return head(q) + "不是一个有限的数";
    // NaN compares false here, so only the loop above catches it. The absolute value covers large
    // negative amounts, and a value equal to the limit passes.
    for (const Quantity& q : quantities)
        if (std::fabs(q.value) > kAmountLimit)
            return head(q) + "超过了一个容器能装的量（最多" + platform::FormatReal(kAmountLimit) + " " + q.unit + "）";
    return {};
}

double condensed_ml(const std::string& name, const YpAmount& a)
{
    const YpPhase p = yp_phase(name);
    // Gases and dissolved matter take no room in the container for the overflow sum.
    return p == YpPhase::Solid || p == YpPhase::Liquid ? a.ml : 0.0;
}

std::string overflow_message(double held_ml, double added_ml, double capacity)
{
    // Without a positive capacity there is nothing to compare, and adding nothing brings no
    // message even if the container is already over its capacity.
    if (!(capacity > 0) || !(added_ml > 0))
        return {};
    const double total = held_ml + added_ml;
    // Exactly full still fits: 150 ml plus 50 ml in a 200 ml container passes, while 150 plus 60
    // gives the message with 210.
    if (total <= capacity)
        return {};
    return "容器会溢出：加入后容器中的固体和液体共有" + platform::FormatRealDigits(total, 6) + " ml，而容器的容积只有" +
           platform::FormatRealDigits(capacity, 6) + " ml。";
}

} // namespace tesmora::lab
