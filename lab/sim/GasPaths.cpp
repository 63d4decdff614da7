/*
 * Works out, once per simulation step, what gas leaves each open vessel and what gas travels
 * through tubes. The venting pass moves amounts within a vessel, or from an inverted jar into the
 * water below it, and recomputes the derived volumes whenever it changed something. Path building
 * then reads those volumes and each vessel's `over_qiti` to give every chain of tubes a direction
 * and a share, kept in `exp.big_dg`. The flow pass consumes that table, so it must run after a
 * build made from the same state. Vessels and tubes are found again by name in each pass, and a
 * path whose vessel is gone is skipped.
 */
#include "lab/sim/GasPaths.h"

#include <algorithm>
#include <array>

#include "lab/sim/Amounts.h"
#include "lab/sim/Dissolution.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"

namespace tesmora::lab {

namespace {

// The link value also tells which end of the next tube is met: OBJ_DG its end 1, OBJ_DG_END2 its
// end 2. trace_dg relies on this to leave by the opposite end.
bool joined(int link)
{
    return link == OBJ_DG || link == OBJ_DG_END2;
}
// A path's `dst` holds either a vessel's name or one of these two markers, so test it here before
// treating a failed find_rq as a vessel that is gone.
bool is_vessel_name(const std::string& s)
{
    return s != kOpenEnd && s != kClosedLoop;
}

// A message that shows once per run.
void report_once(Laboratory& lab, uint64_t LabSimState::*last, const char* text)
{
    LabSimState& st = lab_sim_state(lab);
    // The stamp is compared with the serial of the current run, so nothing needs resetting: a new
    // serial lets the message show again.
    if (st.*last == st.run_serial)
        return;
    st.*last = st.run_serial;
    platform::CurrentMessageSink().Info(text, "");
}

bool is_gas(const Laboratory& lab, const RONGQI& r, int k)
{
    return species_slot(lab, r, k).phase == YpPhase::Gas;
}

double gas_mol(const Laboratory& lab, const RONGQI& r)
{
    double sum = 0;
    const int n = species_count(r);
    for (int k = 0; k < n; ++k)
        if (is_gas(lab, r, k))
            sum += r.yp_mol[static_cast<size_t>(k)];
    return sum;
}

// An amount to take from `have`: within 0..have, 0 for anything not a number.
double within(double amount, double have)
{
    // The comparisons are negated so that a NaN in either argument also gives 0. Otherwise
    // within(5, 3) is 3 and within(2, 3) is 2.
    if (!(amount > 0) || !(have > 0))
        return 0;
    return amount < have ? amount : have;
}

// State of one end of a path: 1 when its vessel has no stopper or the tube's
// tip lies in the vessel's liquid. -1 when the vessel is gone.
int end_state(const Experiment& exp, const std::string& vessel, int32_t tip_y)
{
    const int v = find_rq(exp, vessel);
    if (v < 0)
        return -1;
    const RONGQI& r = exp.myrq[v];
    // y grows downwards, so a tip with a larger y than the surface is under the liquid.
    return r.capped == 0 || tip_y > liquid_surface_y(r, exp.zoom) ? 1 : 0;
}

// The far end's state, seen through the last tube of a chain of two or
// more: an open far end counts 1.
int far_state(const Experiment& exp, const DAOGUAN& last)
{
    int s2 = 0;
    auto far_end = [&](int link, const std::string& name, int32_t y) {
        if (link == 0)
            s2 = 1;
        if (in_vessel(link) && end_state(exp, name, y) == 1)
            s2 = 1;
    };
    // A joined end leads back into the chain, so the opposite end is the far one. A single tube
    // has no joined end: both tests are skipped and the result stays 0, even if that tube ends in
    // the open. build_big_dg settles that case through its check for a destination that is no
    // vessel.
    if (joined(last.link1))
        far_end(last.link2, last.link2_name, last.y2);
    if (joined(last.link2))
        far_end(last.link1, last.link1_name, last.y1);
    return s2;
}

// Turns a path found from its receiving end into one that flows from `src` to `dst`. The share is
// not touched, so swapping must come before the shares are worked out.
void swap_ends(BIG_DG& p)
{
    std::swap(p.src, p.dst);
    std::swap(p.src_tube, p.dst_tube);
    std::swap(p.src_end, p.dst_end);
    p.flow = 1;
}

} // namespace

double liquid_surface_y(const RONGQI& v, double zoom)
{
    // For example, y 200, pic_h 101, liquid_h 30 and zoom 2 give 200 + 50 * 2 - 30 * 2 = 240.
    return v.y + (v.pic_h / 2) * zoom - v.liquid_h * zoom;
}

void clear_big_dg(Experiment& exp)
{
    exp.big_dg_count = 0;
    for (BIG_DG& p : exp.big_dg) {
        p.flow = 0;
        p.src.clear();
        p.dst.clear();
        p.share = 0;
        p.spare = 0;
    }
}

// Walks from tube to tube, with `e` the end being looked out of and `name` what is attached there.
// Each round marks one more tube visited and stops at a marked one, so the walk ends even on a
// ring of tubes.
std::string trace_dg(Experiment& exp, int j, int e, const std::string& s, TubeTrace& trace)
{
    std::string name = s;
    for (;;) {
        DAOGUAN& t = exp.mydg[j];
        t.visited = 1;
        trace.last = j;
        const int link = e == 1 ? t.link1 : t.link2;
        if (in_vessel(link)) {
            trace.dst_tube = t.name;
            trace.dst_end = e;
            return name;
        }
        if (!joined(link))
            return kOpenEnd;
        const int k = find_dg(exp, name);
        if (k < 0)
            return kOpenEnd; // joined to a tube that is gone: an open end
        const DAOGUAN& next = exp.mydg[k];
        if (next.visited == 1)
            return kClosedLoop;
        // Through the joined tube to its other end.
        e = link == OBJ_DG ? 2 : 1;
        name = e == 1 ? next.link1_name : next.link2_name;
        j = k;
    }
}

void build_big_dg(Laboratory& lab)
{
    Experiment& exp = lab.exp;
    for (DAOGUAN& t : exp.mydg) {
        t.visited = 0;
        t.path_flag = 0;
    }
    clear_big_dg(exp);
    const int n = exp.dg_count();
    for (int j = 0; j < n; ++j) {
        // Tubes marked by an earlier trace are skipped, so a chain of several tubes between two
        // vessels is not traced again from its far tube. The mark is tested before both ends are
        // tried, so a single tube with both ends in vessels yields two paths, one from each end.
        if (exp.mydg[j].visited == 1)
            continue;
        for (int e = 1; e <= 2; ++e) {
            const DAOGUAN& t = exp.mydg[j];
            if (!in_vessel(e == 1 ? t.link1 : t.link2))
                continue;
            BIG_DG path;
            path.src = e == 1 ? t.link1_name : t.link2_name;
            path.src_tube = t.name;
            path.src_end = e;
            const int32_t tip_y = e == 1 ? t.y1 : t.y2;
            TubeTrace trace;
            path.dst = trace_dg(exp, j, 3 - e, e == 1 ? t.link2_name : t.link1_name, trace);
            path.dst_tube = trace.dst_tube;
            path.dst_end = trace.dst_end;
            if (exp.big_dg_count >= kMaxBigDg) {
                report_once(lab, &LabSimState::tubes_warned_run, kMsgTooManyTubes);
                return;
            }
            // From here a state of 0 means closed and dry at the tip, so pressure can drive gas
            // into the tube; 1 means it cannot.
            const int s1 = end_state(exp, path.src, tip_y);
            const int v2 = is_vessel_name(path.dst) ? find_rq(exp, path.dst) : -1;
            if (s1 < 0 || (is_vessel_name(path.dst) && v2 < 0))
                continue; // a vessel of the path is gone
            const int s2 = far_state(exp, exp.mydg[trace.last]);
            // First guess from the end states: 1 is source to destination, -1 the reverse, 0
            // undecided, 2 no flow. The excess gas then settles it: an undecided path goes towards
            // the side with less excess, and a direction that contradicts the excess becomes 2.
            // For example, a closed source with excess 4 and a closed destination with excess 1
            // start at 0 and end at 1.
            path.flow = s1 == 0 ? (s2 == 0 ? 0 : 1) : (s2 == 0 ? -1 : 2);
            if (v2 < 0) {
                if (path.flow == 0)
                    path.flow = 1;
                if (path.flow == -1)
                    path.flow = 2;
            } else if (exp.myrq[v2].over_qiti < exp.myrq[find_rq(exp, path.src)].over_qiti) {
                if (path.flow == 0)
                    path.flow = 1;
                if (path.flow == -1)
                    path.flow = 2;
            } else {
                if (path.flow == 0)
                    path.flow = -1;
                if (path.flow == 1)
                    path.flow = 2;
            }
            exp.big_dg[static_cast<size_t>(exp.big_dg_count++)] = std::move(path);
        }
    }

    // A -1 survives only where the destination is a vessel, since the branch for open ends and
    // loops turns it into 2. Swapping therefore puts a vessel in `src`. All swaps are done before
    // the next loop, because it counts paths by their final source.
    const int count = exp.big_dg_count;
    for (int p = 0; p < count; ++p)
        if (exp.big_dg[static_cast<size_t>(p)].flow == -1)
            swap_ends(exp.big_dg[static_cast<size_t>(p)]);
    for (int p = 0; p < count; ++p) {
        BIG_DG& path = exp.big_dg[static_cast<size_t>(p)];
        if (path.flow != 1)
            continue;
        if (!is_vessel_name(path.src)) {
            platform::CurrentMessageSink().Info(kMsgBadGasPath, "");
            continue;
        }
        // Counts the flowing paths that leave the same source, this one included. A single tube
        // from A with excess 4 to B with excess 1 is stored twice; after swapping both run from A
        // to B, so c is 2 and each carries 2, together the whole excess.
        int c = 1;
        for (int q = 0; q < count; ++q)
            if (q != p && exp.big_dg[static_cast<size_t>(q)].flow == 1 && exp.big_dg[static_cast<size_t>(q)].src == path.src)
                ++c;
        const int s = find_rq(exp, path.src);
        path.share = s < 0 ? 0.0 : std::max(0.0, exp.myrq[s].over_qiti / c);
    }
}

void flow_big_dg(Laboratory& lab)
{
    Experiment& exp = lab.exp;
    bool reported_full = false;
    const int count = exp.big_dg_count;
    for (int p = 0; p < count; ++p) {
        const BIG_DG& path = exp.big_dg[static_cast<size_t>(p)];
        if (path.flow != 1)
            continue;
        const int si = find_rq(exp, path.src);
        if (si < 0)
            continue;
        RONGQI& s = exp.myrq[si];
        if (s.all_qiti_mol < 0)
            report_once(lab, &LabSimState::gas_warned_run, kMsgNegativeGas);
        if (path.dst == kClosedLoop)
            continue;
        // The fraction of each gas that this path takes, the same for all gases so that the
        // mixture keeps its proportions: a share of 0.002 out of 0.01 mol gives 0.2. It stays 0
        // when there is practically no gas, which also avoids dividing by zero or by a negative
        // total.
        double r = 0;
        if (std::abs(s.over_qiti) > 1e-20 && s.all_qiti_mol > 1e-20)
            r = std::max(0.0, path.share / s.all_qiti_mol);
        const bool open = path.dst == kOpenEnd;
        const int di = open ? -1 : find_rq(exp, path.dst);
        // Past this point `di` is a valid index unless the path is open.
        if (!open && di < 0)
            continue;
        const int bubble_tube = open || path.dst_tube.empty() ? -1 : find_dg(exp, path.dst_tube);
        const int n = species_count(s);
        for (int k = 0; k < n; ++k) {
            if (!is_gas(lab, s, k))
                continue;
            const size_t kk = static_cast<size_t>(k);
            if (open) {
                // An open end ignores the path's share and vents what exceeds the free volume. The
                // volume is summed again for each gas because the gases before it have already
                // lost some. A lone gas of 300 ml with 200 ml free loses a third.
                const double free = s.capacity - s.all_yeti_ml;
                const double v = gas_mol(lab, s) * kGasMlPerMol;
                const double excess = v > free ? v - free : 0;
                const double amount = v >= 1e-100 ? within(s.yp_mol[kk] * excess / v, s.yp_mol[kk]) : 0;
                s.yp_mol[kk] -= amount;
                continue;
            }
            RONGQI& d = exp.myrq[di];
            const double amount = within(s.yp_mol[kk] * r, s.yp_mol[kk]);
            int j = find_rq_yp(d, s.yp_name[kk]);
            if (j < 0) {
                j = append_rq_yp(d, s.yp_name[kk]);
                // Also true when the append has just filled the hundredth place; the gas then
                // still moves in, but the run stops. The flag keeps the message to one per call,
                // however many gases or paths meet a full list.
                if (d.yp_count > 99 && !reported_full) {
                    reported_full = true;
                    exp.run_state = kStopped;
                    platform::CurrentMessageSink().Info(kMsgGasListFull, "");
                }
            }
            const double moved = j < 0 ? 0.0 : amount; // a full list takes none of a gas it lacks
            s.yp_mol[kk] -= moved;
            if (j >= 0)
                d.yp_mol[static_cast<size_t>(j)] += moved;
            if (bubble_tube >= 0) {
                DAOGUAN& t = exp.mydg[bubble_tube];
                const int32_t y_end = path.dst_end == 1 ? t.y1 : t.y2;
                // Bubbles count what was really moved, so a gas the vessel could not take makes
                // none: 0.00001 mol adds 2. A tip above the liquid drops what had gathered.
                if (y_end > liquid_surface_y(d, exp.zoom)) {
                    t.buble_acc += moved * kBublesPerMol;
                    t.buble_end = path.dst_end;
                } else {
                    t.buble_acc = 0;
                }
            }
        }
    }
}

int find_rq_immersed(const Experiment& exp, int i)
{
    const double z = exp.zoom;
    const RONGQI& in = exp.myrq[i];
    const double ix = in.x;
    const double ibottom = in.y + (in.pic_h / 2) * z;
    const int n = exp.myrq_count();
    for (int k = 0; k < n; ++k) {
        if (k == i)
            continue;
        const RONGQI& o = exp.myrq[k];
        const double half_w = (o.pic_w / 2) * z;
        const double obottom = o.y + (o.pic_h / 2) * z;
        // The jar's mouth must lie strictly between the other object's surface and its bottom. At
        // zoom 1, an object at x 100 with pic_w 80, y 200, pic_h 60 and liquid_h 40 accepts an x
        // between 71 and 129 and a bottom between 190 and 230.
        if (o.x - half_w + 3 * z < ix - 8 * z && ix + 8 * z < o.x + half_w - 3 * z && ibottom < obottom &&
            obottom - o.liquid_h * z < ibottom)
            return k;
    }
    return -1;
}

void vent_rq(Laboratory& lab)
{
    Experiment& exp = lab.exp;
    const ChemLibrary& lib = lab.lib;
    const LibIndex& idx = lib_index(lab);
    const int n = exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        RONGQI& o = exp.myrq[i];
        if (!has_amounts(o.kind) || o.capped != 0)
            continue;
        const int count = species_count(o);
        double free = std::max(0.0, o.capacity - o.all_yeti_ml);
        double gas = 0, mass = 0;
        // Each species' library position and state, looked up once: venting
        // moves amounts, it adds no species to this object.
        SpeciesInfos slots;
        species_infos(lab, o, slots);
        for (int k = 0; k < count; ++k) {
            const size_t kk = static_cast<size_t>(k);
            const SpeciesInfo& slot = slots[kk];
            if (slot.phase != YpPhase::Gas)
                continue;
            gas += o.yp_mol[kk];
            if (slot.yp >= 0)
                mass += lib.allyp[slot.yp].mol_mass * o.yp_mol[kk];
        }
        auto gas_now = [&] {
            double sum = 0;
            for (int k = 0; k < count; ++k)
                if (slots[static_cast<size_t>(k)].phase == YpPhase::Gas)
                    sum += o.yp_mol[static_cast<size_t>(k)];
            return sum;
        };
        // Written negated so that a NaN total is skipped too; the mean mass below divides by this
        // total.
        if (!(gas >= 1e-20))
            continue;
        const double v = gas * kGasMlPerMol;
        const double mean = mass / gas;
        // The derived amounts are current on entry (a calc_all_rq comes
        // first); they are recomputed only when something moved.
        bool changed = false;

        const int water = o.kind == RQ_JQP && o.pour_state == 1 ? find_rq_immersed(exp, i) : -1;
        // The steam that leaves the open vessel, which carries off what the
        // water holds of its volatile acids.
        const int steam = water < 0 && idx.water >= 0 ? idx.partner[static_cast<size_t>(idx.water)][kPartnerGas] : -1;
        double steam_out = 0;
        if (water >= 0) {
            // Collecting over water: the gas pushes the jar's liquid out
            // into the water that closes it.
            if (o.all_yeti_ml > 1e-10 && v > free) {
                // The fraction of the jar's liquid that the gas displaces: 250 ml of gas with 200
                // ml free over 100 ml of liquid gives 0.5. Above 1 the remainders turn negative,
                // and `all` then sends the whole amount out.
                const double share = (v - free) / o.all_yeti_ml;
                RONGQI& w = exp.myrq[water];
                for (int k = 0; k < count; ++k) {
                    const YpPhase ph = slots[static_cast<size_t>(k)].phase;
                    if (ph != YpPhase::Liquid && ph != YpPhase::Dissolved)
                        continue;
                    const size_t kk = static_cast<size_t>(k);
                    const double g = o.yp_g[kk] - o.yp_g[kk] * share;
                    const double mol = o.yp_mol[kk] - o.yp_mol[kk] * share;
                    const bool all = g < 0 || mol < 0;
                    const int j = find_or_append_rq_yp(w, o.yp_name[kk]);
                    if (j < 0)
                        continue; // the water's list is full: this one stays in the jar
                    const double out = within(all ? o.yp_mol[kk] : o.yp_mol[kk] - mol, o.yp_mol[kk]);
                    w.yp_mol[static_cast<size_t>(j)] += out;
                    o.yp_g[kk] = all ? 0.0 : g;
                    o.yp_mol[kk] = all ? 0.0 : o.yp_mol[kk] - out;
                }
                // The water has gained liquid, so its own volumes and level must be current for
                // whatever reads them next.
                calc_rq(lab, water);
                changed = true;
            }
        } else {
            // Exchange with the air: the lighter gases rise out of an
            // upright vessel, the heavier fall out of one mouth down.
            double left = gas;
            if (o.pour_state == 0 || o.pour_state == 1) {
                for (int k = 0; k < count; ++k) {
                    const int y = slots[static_cast<size_t>(k)].yp;
                    if (slots[static_cast<size_t>(k)].phase != YpPhase::Gas || y < 0)
                        continue;
                    const double m = lib.allyp[y].mol_mass;
                    // A gas on the leaving side of the mean goes completely in one step. In equal
                    // amounts of masses 2 and 44 the mean is 23: an upright vessel loses the
                    // first, an inverted one the second. The margin of 0.01 keeps a lone gas,
                    // whose computed mean may differ from its own mass by rounding.
                    if (o.pour_state == 0 ? m < mean - 0.01 : m > mean + 0.01) {
                        const size_t kk = static_cast<size_t>(k);
                        if (y == steam)
                            steam_out += o.yp_mol[kk];
                        left -= o.yp_mol[kk];
                        changed = changed || o.yp_mol[kk] != 0 || o.yp_g[kk] != 0;
                        o.yp_g[kk] = 0;
                        o.yp_mol[kk] = 0;
                    }
                }
            }
            // Summed afresh, so that rounding left by the subtractions does not count as gas when
            // the air is topped up.
            if (changed)
                left = gas_now();
            const int air = find_rq_yp(o, kInertGasName);
            if (left * kGasMlPerMol < free && air >= 0) {
                // Turns the missing millilitres into mol at 22.4 litres per mol: 224 ml lacking
                // adds 0.01 mol. Air enters only where the object's list already has an entry for
                // it, which keeps the looked-up `slots` valid.
                o.yp_mol[static_cast<size_t>(air)] += 0.001 * (1 / 22.4) * (free - left * kGasMlPerMol);
                changed = true;
            }
        }

        double now = v;
        // Lost liquid enlarges the free volume and added air enlarges the gas, so both are read
        // again before the excess is judged.
        if (changed) {
            calc_rq(lab, i);
            free = std::max(0.0, o.capacity - o.all_yeti_ml);
            now = gas_now() * kGasMlPerMol;
        }
        if (now > free && now > 1e-20) {
            // What exceeds the free volume leaves; from a jar over water it
            // escapes round the mouth as bubbles in the water it stands in.
            const double share = (now - free) / now;
            // Capped at 10, so a burst of gas cannot queue up a long run of bubbles: an excess of
            // 0.0001 mol would be 20 and is held at 10.
            if (water >= 0)
                o.escape_acc = std::min(o.escape_acc + (now - free) / kGasMlPerMol * kBublesPerMol, 10.0);
            for (int k = 0; k < count; ++k) {
                const size_t kk = static_cast<size_t>(k);
                if (slots[kk].phase != YpPhase::Gas)
                    continue;
                // Must be counted before the amount below is reduced. When `steam` is -1 this can
                // match a gas without a library position, which does no harm because the sum is
                // used only when `steam` is valid.
                if (slots[kk].yp == steam)
                    steam_out += o.yp_mol[kk] * share;
                o.yp_g[kk] -= o.yp_g[kk] * share;
                o.yp_mol[kk] -= o.yp_mol[kk] * share;
            }
            calc_rq(lab, i);
        }
        if (steam_out > 0 && steam >= 0) {
            double water_left = 0;
            for (int k = 0; k < count; ++k)
                if (slots[static_cast<size_t>(k)].yp == idx.water)
                    water_left += std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
            if (water_left > 0) {
                // The argument is the part of the water that left as steam in this step: 0.01 mol
                // of steam beside 0.99 mol of remaining water gives 0.01. With no water left the
                // call is skipped.
                carry_off_with_steam(lab, i, steam_out / (steam_out + water_left));
                calc_rq(lab, i);
            }
        }
    }
}

} // namespace tesmora::lab
