#include "lab/sim/Heating.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lab/sim/Dissolution.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {

constexpr int kStateUnchanged = -1;

// Where a lamp's flame heats an object of one kind. All lengths are pixels
// at zoom 1. The object's hot spot lies `shift` right of its centre and must
// be within `tol` (plus half the picture width when `half_width`) of the
// lamp horizontally; its bottom, raised by `off` (a stand: by its ring
// height), must lie more than gap_lo and less than gap_hi above the flame
// top, 12 above the lamp's centre. Those that shape the flame give it the
// height trunc(t / z + h_add), t = trunc(2 (gap + t_gap_add z) - t_sub z),
// when that lowers it or the flame is still untouched (state 1).
struct HeatWindow {
    int kind;
    int variant;
    bool needs_gauze;
    double shift;
    bool half_width;
    double tol;
    bool ring_offset;
    double off;
    double gap_lo, gap_hi;
    bool shapes_flame;
    double t_gap_add, t_sub, h_add;
    bool real_compare; // the stand compares flame_h * z with t as reals
    int state;
    bool sets_width;
};

constexpr HeatWindow kHeatWindows[] = {
    {RQ_TIEJT, kAnyVariant, true, 0, false, 25, true, 0, 12, 38, true, 0, 22, -3, true, 0, true},
    {RQ_SG, 0, false, 0, true, -2, false, 0, 6, 25, false, 0, 0, 0, false, 1, true},
    {RQ_SG, 45, false, 29, false, 10, false, 0, 6, 25, true, 0, 2, 5, false, 3, true},
    {RQ_SG, 97, false, 15, false, 25, false, 0, 6, 25, true, 8, 2, -6, false, 2, true},
    {RQ_SB, kAnyVariant, false, 0, true, -10, false, 0, 6, 28, true, 0, 2, -3, false, 0, true},
    {RQ_ZXP, kAnyVariant, false, 0, true, -10, false, 0, 6, 28, true, 0, 2, -3, false, 0, true},
    {RQ_BLG, kAnyVariant, false, 0, true, -10, false, 1, 6, 28, true, 0, 2, -3, false, 0, true},
    {RQ_ZFM, kAnyVariant, false, 0, true, -10, false, 6, 6, 32, true, 0, 2, -3, false, 0, true},
    {RQ_YDSP, kAnyVariant, false, 0, true, -10, false, 0, 6, 29, false, 0, 0, 0, false, kStateUnchanged, false},
    {RQ_PDSP, kAnyVariant, false, 0, true, -10, false, 0, 6, 29, false, 0, 0, 0, false, kStateUnchanged, false},
};

const HeatWindow* heat_window(const RONGQI& o)
{
    for (const HeatWindow& w : kHeatWindows) {
        if (w.kind != o.kind || (w.variant != kAnyVariant && w.variant != o.variant))
            continue;
        if (w.needs_gauze && o.ring != 2)
            continue;
        return &w;
    }
    return nullptr;
}

bool clears_heated(int kind)
{
    return kind == RQ_TIEJT || (kind > 100 && kind < 300);
}

bool heats_up(int kind)
{
    return (kind >= RQ_SG && kind <= RQ_BLG) || kind == RQ_UXG || kind == RQ_ZFM;
}

// A lamp over which the object `o` lies in its window: shapes the flame,
// marks the object heated and says so.
bool heat_over_lamp(RONGQI& lamp, RONGQI& o, const HeatWindow& w, double z)
{
    const double width = o.pic_w, height = o.pic_h;
    const double flame_top = lamp.y - 12 * z;
    const double off = w.ring_offset ? o.ring_h : w.off;
    const double bottom = o.y + 0.5 * height * z - off * z;
    const double gap = flame_top - bottom;
    const double dx = std::fabs(o.x - w.shift * z - lamp.x);
    const double window = (w.half_width ? 0.5 * width * z : 0.0) + w.tol * z;
    if (!(dx < window) || !(gap > w.gap_lo * z && gap < w.gap_hi * z))
        return false;
    if (w.shapes_flame) {
        const int32_t t = safe_trunc(2 * (gap + w.t_gap_add * z) - w.t_sub * z);
        const bool lowers = w.real_compare ? lamp.flame_h() * z > t : lamp.flame_h() > t;
        if (lowers || lamp.flame_state() == 1)
            lamp.flame_h() = safe_trunc(t / z + w.h_add);
    }
    if (w.state != kStateUnchanged)
        lamp.flame_state() = w.state;
    if (w.sets_width)
        lamp.flame_w() = 36;
    o.heated = 1;
    return true;
}

} // namespace

void find_heated(Laboratory& lab)
{
    Experiment& exp = lab.exp;
    const double z = std::isfinite(exp.zoom) && exp.zoom > 0 ? exp.zoom : 1.0;
    const int n = exp.myrq_count();
    // The objects a lamp can heat, with their windows, by their centres
    // across; each lamp looks only at those within reach of its own.
    struct Heatable {
        int32_t x;
        int i;
        const HeatWindow* w;
    };
    std::vector<Heatable> heatable;
    double reach = 0;
    for (int i = 0; i < n; ++i) {
        RONGQI& o = exp.myrq[i];
        if (clears_heated(o.kind))
            o.heated = 0;
        if (const HeatWindow* w = heat_window(o)) {
            heatable.push_back({o.x, i, w});
            const double half = w->half_width ? std::max(0.0, 0.5 * o.pic_w) : 0.0;
            reach = std::max(reach, (std::fabs(w->shift) + half + std::max(0.0, w->tol)) * z);
        }
    }
    std::sort(heatable.begin(), heatable.end(), [](const Heatable& a, const Heatable& b) { return a.x < b.x; });
    std::vector<int> near;
    for (int l = 0; l < n; ++l) {
        RONGQI& lamp = exp.myrq[l];
        if (lamp.kind != RQ_JIUJD || lamp.capped == 1)
            continue;
        lamp.flame_state() = 1;
        lamp.flame_w() = 36;
        lamp.flame_h() = 36;
        // Those within reach, in table order.
        const double lo = lamp.x - reach - 1, hi = lamp.x + reach + 1;
        near.clear();
        auto it = std::lower_bound(heatable.begin(), heatable.end(), lo,
                                   [](const Heatable& h, double v) { return h.x < v; });
        for (; it != heatable.end() && it->x <= hi; ++it)
            near.push_back(static_cast<int>(it - heatable.begin()));
        std::sort(near.begin(), near.end(), [&](int a, int b) {
            return heatable[static_cast<size_t>(a)].i < heatable[static_cast<size_t>(b)].i;
        });
        for (const int h : near) {
            const Heatable& o = heatable[static_cast<size_t>(h)];
            if (o.i != l)
                heat_over_lamp(lamp, exp.myrq[o.i], *o.w, z);
        }
    }
    // Through the gauze of a heated stand.
    for (RONGQI& v : exp.myrq) {
        if (!(v.kind > 100 && v.kind < 300) || v.parent.empty())
            continue;
        const int p = find_rq(exp, v.parent);
        if (p < 0)
            continue;
        const RONGQI& stand = exp.myrq[p];
        if (stand.kind == RQ_TIEJT && stand.ring == 2 && stand.heated == 1)
            v.heated = 1;
    }
}

void heat_rq(Laboratory& lab)
{
    const double dt = lab.exp.sim_dt;
    const int n = lab.exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        RONGQI& r = lab.exp.myrq[i];
        if (!heats_up(r.kind))
            continue;
        const double f = speed_factor(r.speed);
        if (r.heated == 1) {
            if (r.all_yeti_ml > 0.001 && !only_moistens(lab, i)) {
                r.wendu += 5 * dt * f;
                if (const double boils = boiling_point(lab, i); !(r.wendu <= boils))
                    r.wendu = boils;
            } else {
                r.wendu += 50 * dt * f;
                if (!(r.wendu <= kMaxDryTemperature))
                    r.wendu = kMaxDryTemperature;
            }
        } else if (r.heated == 0) {
            r.wendu -= 5 * dt * f;
            if (!(r.wendu >= kRoomTemperature))
                r.wendu = kRoomTemperature;
        }
    }
}

} // namespace tesmora::lab
