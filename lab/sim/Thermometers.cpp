/*
 * Decides from picture geometry which vessel a thermometer stands in, and from that its
 * temperature and its height. The reading and the placing both walk the object table, ask
 * thermometer_window whether the thermometer's centre x lies across a vessel, then compare the two
 * feet. Only the placing changes anything, and then just the thermometer's y. Throughout, y grows
 * downward.
 */
#include "lab/sim/Thermometers.h"

#include "lab/sim/Kinds.h"
#include "lab/sim/SafeTrunc.h"

namespace tesmora::lab {

namespace {

// The bottom glass of a vessel is this many pixels (at zoom 1) thick.
constexpr double kBottomGlass = 2;

// The halving is an integer division made before the zoom: a height of 61 gives 30, so at y 100
// and zoom 2 the foot is at 160.
double foot(const RONGQI& r, int height, double z) { return r.y + (height / 2) * z; }

} // namespace

bool thermometer_window(const RONGQI& j, double z, double& lo, double& hi)
{
    const double x = j.x;
    const double half = (j.pic_w / 2) * z;
    switch (j.kind) {
    case RQ_SG:
        if (j.variant != 0)
            return false;
        lo = x - 5 * z, hi = x + 5 * z;
        return true;
    case RQ_SB: lo = x - half + 9 * z, hi = x + half - 4 * z; return true;
    case RQ_ZXP:
        if (j.variant == 100) {
            lo = x - 4 * z, hi = x + 4 * z;
            return true;
        }
        if (j.variant == 250) {
            lo = x - half + 6 * z, hi = x + half - 6 * z;
            return true;
        }
        return false;
    case RQ_YDSP:
    case RQ_PDSP: lo = x - 4 * z, hi = x + 4 * z; return true;
    case RQ_JQP:
        if (j.variant != 100)
            return false;
        lo = x - 6 * z, hi = x + 6 * z;
        return true;
    case RQ_ZFM: lo = x - half + 2 * z, hi = x + half - 2 * z; return true;
    default: return false;
    }
}

double thermometer_reading(const Experiment& exp, const RONGQI& t, int height)
{
    const double z = exp.zoom;
    double reading = kRoomTemperature;
    const double bt = foot(t, height, z);
    for (const RONGQI& v : exp.myrq) {
        double lo = 0, hi = 0;
        if (!thermometer_window(v, z, lo, hi) || !(lo < t.x && t.x < hi))
            continue;
        const double bj = foot(v, v.pic_h, z);
        const bool in_liquid = bj - v.liquid_h * z < bt - 8 * z;
        // The extra pixel above the glass takes up the rounding of y in stand_thermometer, so a
        // thermometer just set on the glass still counts.
        const bool on_bottom = bt > bj - (kBottomGlass + 1) * z;
        if (bt - 4 * z < bj && (in_liquid || on_bottom))
            reading = v.wendu;
    }
    return reading;
}

bool stand_thermometer(Experiment& exp, int t)
{
    if (!exp.myrq.valid(t) || exp.myrq[t].kind != RQ_WENDJ)
        return false;
    RONGQI& th = exp.myrq[t];
    const double z = exp.zoom;
    const double bt = foot(th, th.pic_h, z);
    double stand = 0;
    bool in = false;
    // The table includes the thermometer itself; its kind has no window, so it is passed over.
    for (const RONGQI& v : exp.myrq) {
        double lo = 0, hi = 0;
        if (!thermometer_window(v, z, lo, hi) || !(lo < th.x && th.x < hi))
            continue;
        const double bj = foot(v, v.pic_h, z);
        const double glass = bj - kBottomGlass * z;
        if (th.y < bj && bt > glass) {
            stand = glass;
            in = true; // the last vessel in table order, as the reading takes it
        }
    }
    if (!in)
        return false;
    // At zoom 1 a vessel foot of 250 puts the glass at 248; a thermometer 120 high then gets y
    // 188.
    th.y = round_to_int32(stand - (th.pic_h / 2) * z);
    return true;
}

} // namespace tesmora::lab
