/*
 * Moves a share of one object's species into another through one routine, which both public
 * functions call with a flag for liquid or solid. The share is worked out from the volumes in
 * yp_ml, but what moves is yp_mol. The temperature is mixed next, and calc_rq on both objects
 * comes last.
 */
#include "lab/sim/Transfers.h"

#include "lab/sim/Amounts.h"
#include "lab/sim/ReagentNames.h"
#include "platform/Messages.h"

namespace tesmora::lab {

namespace {

void transfer(Laboratory& lab, int src, int dst, double volume, bool solid)
{
    Experiment& exp = lab.exp;
    if (src == dst || !exp.myrq.valid(src) || !exp.myrq.valid(dst) || !(volume > 0))
        return;
    RONGQI& s = exp.myrq[src];
    RONGQI& d = exp.myrq[dst];
    const YpPhase basis = solid ? YpPhase::Solid : YpPhase::Liquid;

    const int n = species_count(s);
    double whole = 0;
    for (int k = 0; k < n; ++k)
        if (yp_phase(s.yp_name[static_cast<size_t>(k)]) == basis)
            whole += s.yp_ml[static_cast<size_t>(k)];
    // Written as a negation so that a NaN sum is turned away too; it also keeps a zero whole out
    // of the division below.
    if (!(whole >= 1e-20))
        return;
    const double moved = volume < whole ? volume : whole;
    const double f = moved / whole;

    bool reported = false;
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const std::string& name = s.yp_name[kk];
        const YpPhase p = yp_phase(name);
        // (An indicator has a suffix of its own, which yp_phase counts as
        // Other.)
        const bool moves = solid ? p == YpPhase::Solid : in_solution(p) || is_indicator(name);
        if (!moves)
            continue;
        const double amount = s.yp_mol[kk] * f;
        int j = find_rq_yp(d, name);
        if (j < 0) {
            j = append_rq_yp(d, name);
            // The message also comes when the append has just taken the last slot; j is valid then
            // and the species still moves.
            if (j < 0 || d.yp_count >= kRqYpMax) {
                if (!reported) {
                    reported = true;
                    exp.run_state = kStopped;
                    platform::CurrentMessageSink().Info(kMsgTransferListFull, "");
                }
                if (j < 0)
                    continue; // the full target takes none of it: it stays in the source
            }
        }
        s.yp_mol[kk] -= amount;
        d.yp_mol[static_cast<size_t>(j)] += amount;
    }

    // These are the target's volumes from before the transfer, as calc_rq has not run yet: 50 ml
    // at 80 degrees into 150 ml at 20 gives (4000 + 3000) / 200 = 35.
    const double before = d.all_yeti_ml + d.all_guti_ml;
    if (before + moved > 1e-10)
        d.wendu = (s.wendu * moved + d.wendu * before) / (before + moved);
    calc_rq(lab, src);
    calc_rq(lab, dst);
}

} // namespace

void pour_liquid(Laboratory& lab, int src, int dst, double volume)
{
    transfer(lab, src, dst, volume, false);
}

void pour_solid(Laboratory& lab, int src, int dst, double volume)
{
    transfer(lab, src, dst, volume, true);
}

} // namespace tesmora::lab
