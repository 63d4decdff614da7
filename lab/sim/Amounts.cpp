/*
 * Derives masses, volumes and phase totals from the amounts in mol, and completes species lists
 * from the names in equations. The mol figures are the source: calc_rq overwrites the others from
 * them, so it has to run again after yp_mol changes. fill_inert_gas relies on the liquid volume
 * calc_rq left in the object, and the gas it adds enters the phase totals at the next calc_rq.
 */
#include "lab/sim/Amounts.h"

#include "lab/sim/EquationTerms.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"

#include <algorithm>

namespace tesmora::lab {

namespace {

void append_missing(RONGQI& r, const std::array<std::string, kFcsSideMax>& names, int32_t n)
{
    const int side = side_count(n);
    // The list is searched again for each name, so a name given twice on the side is found the
    // second time and not appended again.
    for (int j = 0; j < side; ++j)
        if (find_rq_yp(r, names[static_cast<size_t>(j)]) < 0)
            append_rq_yp(r, names[static_cast<size_t>(j)]);
}

// The precipitate formed in the liquid is part of the solid there is: what
// has left the solid by any way (dissolved, poured off, taken by a
// reaction) takes its share of the cloud and the settled layer with it, as
// the reaction step's take-back does.
void take_back_gone(RONGQI& o, size_t k)
{
    // An amount a rounding error below 0 counts as nothing held. With guti_all 0.5 and 0.3 mol
    // left, 0.2 is gone: guti_all becomes 0.3, and a guti_new of 0.35 becomes 0.15.
    const double held = std::max(0.0, o.yp_mol[k]);
    const double gone = o.guti_all[k] - held;
    if (!(gone > 0))
        return;
    o.guti_all[k] = held;
    o.guti_new[k] -= gone;
}

} // namespace

void calc_rq(Laboratory& lab, int i)
{
    RONGQI& o = lab.exp.myrq[i];
    o.all_yeti_ml = 0;
    o.all_qiti_mol = 0;
    o.all_qiti_ml = 0;
    o.all_guti_ml = 0;
    SpeciesInfos slots; // find_yp, kept with the object
    const int n = species_infos(lab, o, slots);
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesInfo& slot = slots[kk];
        const YAOPIN* rec = slot.yp >= 0 ? &lab.lib.allyp[slot.yp] : nullptr;
        if (rec)
            o.yp_g[kk] = rec->mol_mass * o.yp_mol[kk];
        // Tiny negatives from rounding pass. The return leaves the phase totals partial and
        // over_qiti at its previous value.
        if (o.yp_mol[kk] < -1e-10) {
            lab.exp.run_state = kStopped;
            platform::CurrentMessageSink().Info(kMsgNegativeAmount, "");
            return;
        }
        if (!rec)
            continue;
        switch (slot.phase) {
        case YpPhase::Solid:
            o.yp_ml[kk] = rec->density > 0 ? o.yp_g[kk] / rec->density : 0.0;
            o.all_guti_ml += o.yp_ml[kk];
            take_back_gone(o, kk);
            break;
        case YpPhase::Liquid:
            o.yp_ml[kk] = rec->density > 0 ? o.yp_g[kk] / rec->density : 0.0;
            o.all_yeti_ml += o.yp_ml[kk];
            break;
        case YpPhase::Gas:
            o.yp_ml[kk] = o.yp_mol[kk] * kGasMlPerMol;
            o.all_qiti_mol += o.yp_mol[kk];
            break;
        default:
            break;
        }
    }
    o.all_qiti_ml = o.all_qiti_mol * kGasMlPerMol;
    // Liquid narrows the room for gas; solids are not counted. With capacity 250 and 138 ml of
    // liquid, 112 ml are free; 0.006 mol of gas takes 134.4 ml, so 22.4 ml or 0.001 mol is over.
    o.over_qiti = 0.001 * (1 / 22.4) * (o.all_qiti_ml - (o.capacity - o.all_yeti_ml));
    if (o.over_qiti < 0)
        o.over_qiti = 0;
}

// An object with a negative amount ends its own calc_rq, not this loop.
void calc_all_rq(Laboratory& lab)
{
    const int n = lab.exp.myrq_count();
    for (int i = 0; i < n; ++i)
        if (has_amounts(lab.exp.myrq[i].kind))
            calc_rq(lab, i);
}

// Both results are nonzero, so callers must compare with 1 or test the sign.
int has_reactants(const Laboratory& lab, int i, int f)
{
    return side_present(lab.exp.myrq[i], equation_terms(lab.lib.allfcs[f]).reactants) ? 1 : -1;
}

int has_products(const Laboratory& lab, int i, int f)
{
    return side_present(lab.exp.myrq[i], equation_terms(lab.lib.allfcs[f]).products) ? 1 : -1;
}

void add_fcs_species(Laboratory& lab, int i, int f)
{
    const FANGCHENGSHI& e = lab.lib.allfcs[f];
    RONGQI& r = lab.exp.myrq[i];
    append_missing(r, e.scw, e.scw_count);
    append_missing(r, e.fyw, e.fyw_count);
}

int same_fcs(const FANGCHENGSHI& a, const FANGCHENGSHI& b)
{
    return lists_as(equation_terms(a), equation_terms(b)) ? 1 : 0;
}

void complete_rq_species(Experiment& exp)
{
    for (RONGQI& r : exp.myrq) {
        const int n = equation_count(r.fcs_count);
        for (int e = 0; e < n; ++e) {
            const FANGCHENGSHI& f = r.fcs[static_cast<size_t>(e)];
            append_missing(r, f.fyw, f.fyw_count);
            append_missing(r, f.scw, f.scw_count);
        }
    }
}

void fill_inert_gas(Laboratory& lab)
{
    const int inert = find_yp(lab.lib, kInertGasName);
    if (inert < 0)
        return;
    const double inert_mass = lab.lib.allyp[inert].mol_mass;
    // Uses all_yeti_ml as it stands, so calc_rq must have run since the liquids last changed.
    for (RONGQI& r : lab.exp.myrq) {
        const int k = find_or_append_rq_yp(r, kInertGasName);
        if (k < 0)
            continue; // a full list takes no inert gas
        const size_t kk = static_cast<size_t>(k);
        // Cleared before the gases are summed, so an earlier filling is not counted and a repeated
        // call gives the same amount.
        r.yp_mol[kk] = 0;
        r.yp_g[kk] = 0;
        r.yp_ml[kk] = 0;
        const double free_ml = r.capacity - r.all_yeti_ml;
        double gas = 0;
        const int n = species_count(r);
        for (int j = 0; j < n; ++j)
            if (yp_phase(r.yp_name[static_cast<size_t>(j)]) == YpPhase::Gas)
                gas += r.yp_mol[static_cast<size_t>(j)];
        const double v = gas * kGasMlPerMol;
        if (v < free_ml) {
            // With 60 ml free and 22.4 ml of other gas, 37.6 ml remain, about 0.00168 mol.
            r.yp_mol[kk] = 0.001 * (1 / 22.4) * (free_ml - v);
            r.yp_g[kk] = inert_mass * r.yp_mol[kk];
        }
    }
}

} // namespace tesmora::lab
