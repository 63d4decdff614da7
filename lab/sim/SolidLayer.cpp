#include "lab/sim/SolidLayer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

int channel(double v)
{
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= 255 ? 255 : static_cast<int>(v);
}

// The volume a species' settled precipitate takes, ml.
double settled_ml(const YAOPIN& y, double guti_all)
{
    if (!(y.density > 0))
        return 0;
    const double p = guti_all * y.mol_mass / y.density;
    return std::isfinite(p) ? p : 0;
}

} // namespace

bool solid_layer_amount(const Laboratory& lab, int i, SolidLayerAmount& out)
{
    const RONGQI& o = lab.exp.myrq[i];
    const int n = species_count(o);
    double s = 0;
    std::array<double, 3> sum{};
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesSlot& slot = species_slot(lab, o, k);
        if (slot.phase != YpPhase::Solid || slot.yp < 0)
            continue;
        const YAOPIN& y = lab.lib.allyp[slot.yp];
        // A precipitate settled out of more liquid than the vessel holds
        // lies in the layer whole (a funnel's, once its liquid ran through);
        // otherwise the liquid shows it and the layer holds the rest. Each
        // species colours the layer by what it puts into it.
        const double p = settled_ml(y, o.guti_all[kk]);
        const double w = p >= o.all_yeti_ml ? std::max(0.0, o.yp_ml[kk]) : std::max(0.0, o.yp_ml[kk] - p);
        s += w;
        sum[0] += color_r(y.color) * w;
        sum[1] += color_g(y.color) * w;
        sum[2] += color_b(y.color) * w;
    }
    if (!(s >= 1e-10))
        return false;
    out.volume = s;
    // Each channel: the sum of channel x weight over S, kept within a byte.
    out.fill = rgb(channel(sum[0] / s), channel(sum[1] / s), channel(sum[2] / s));
    return true;
}

TColor calc_solid_color(const Laboratory& lab, int i, int mode)
{
    SolidLayerAmount a;
    if (!solid_layer_amount(lab, i, a))
        return kBlack;
    if (mode == 2)
        return scaled_color(a.fill, 5, 6);
    return a.fill;
}

bool gas_tint(const Laboratory& lab, int i, TColor& tint)
{
    const RONGQI& o = lab.exp.myrq[i];
    const double free = o.capacity - o.all_yeti_ml;
    if (!(free > 0))
        return false;
    const int n = species_count(o);
    double g = 0;
    std::array<double, 3> sum{};
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesSlot& slot = species_slot(lab, o, k);
        if (slot.phase != YpPhase::Gas)
            continue;
        const double ml = o.yp_mol[kk] * kGasMlPerMol;
        if (!std::isfinite(ml))
            continue;
        g += ml;
        if (slot.yp < 0)
            continue;
        const TColor c = lab.lib.allyp[slot.yp].color;
        sum[0] += color_r(c) * ml;
        sum[1] += color_g(c) * ml;
        sum[2] += color_b(c) * ml;
    }
    if (!(g >= 0.1))
        return false;
    std::array<int, 3> t{};
    for (size_t ch = 0; ch < 3; ++ch) {
        const double c = channel(sum[ch] / g);
        t[ch] = g >= free ? static_cast<int>(c) : channel(255 * (free - g) / free + c * g / free);
    }
    tint = t[0] > 252 && t[1] > 252 && t[2] > 252 ? kWhite : rgb(t[0], t[1], t[2]);
    return true;
}

} // namespace tesmora::lab
