#include "lab/sim/SolidLayer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/SafeTrunc.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

// The volume a species' settled precipitate takes, ml.
double settled_ml(const YAOPIN& y, double guti_all)
{
    if (!(y.density > 0))
        return 0;
    const double p = guti_all * y.mol_mass / y.density;
    return std::isfinite(p) ? p : 0;
}

} // namespace

namespace {

// Sums the undissolved solid of object o into `sum`/`volume` (part 0) or,
// when `floats` says so of a species, into part 1.
struct SolidSums {
    double volume[2] = {0, 0};
    double shown[2] = {0, 0}; // the weights of the colour: the volumes, a coat's more
    std::array<double, 3> sum[2] = {{}, {}};
    bool amount(int part, SolidLayerAmount& out) const
    {
        const double s = volume[part], w = shown[part];
        if (!(s >= 1e-10))
            return false;
        out.volume = s;
        // Each channel: the sum of channel x weight over the weights, kept within a byte.
        out.fill = rgb(channel(sum[part][0] / w), channel(sum[part][1] / w), channel(sum[part][2] / w));
        return true;
    }
};

// A solid that a reaction in the liquid forms on another solid, such as
// copper on iron in copper sulfate solution, coats it: it colours the
// layer as if it took this many times its volume, so that a thin coat
// soon covers what it lies on.
constexpr double kCoatShare = 50;

// Whether species `name` (a solid) is formed on a solid by an equation
// listed for object o: a product of one that has a solid among its
// reactants.
bool formed_on_a_solid(const RONGQI& o, const std::string& name)
{
    for (int e = 0; e < o.fcs_count && e < kRqFcsMax; ++e) {
        const FANGCHENGSHI& f = o.fcs[static_cast<size_t>(e)];
        bool product = false, on_solid = false;
        for (int p = 0; p < f.scw_count && p < kFcsSideMax && !product; ++p)
            product = same_name(f.scw[static_cast<size_t>(p)], name);
        for (int j = 0; product && j < f.fyw_count && j < kFcsSideMax && !on_solid; ++j)
            on_solid = yp_phase(f.fyw[static_cast<size_t>(j)]) == YpPhase::Solid &&
                       !same_name(f.fyw[static_cast<size_t>(j)], name);
        if (on_solid)
            return true;
    }
    return false;
}

template <class Floats>
SolidSums solid_sums(const Laboratory& lab, const RONGQI& o, Floats floats)
{
    SolidSums t;
    const int n = species_count(o);
    // With more than one solid in a liquid, one may coat another.
    int solids = 0;
    for (int k = 0; k < n && solids < 2; ++k)
        solids += species_slot(lab, o, k).phase == YpPhase::Solid && o.yp_ml[static_cast<size_t>(k)] > 0;
    const bool coats = solids > 1 && o.liquid_h > 1.0;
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
        const int part = floats(y) ? 1 : 0;
        t.volume[part] += w;
        const double shown = coats && w > 0 && formed_on_a_solid(o, o.yp_name[kk]) ? kCoatShare * w : w;
        t.shown[part] += shown;
        t.sum[part][0] += color_r(y.color) * shown;
        t.sum[part][1] += color_g(y.color) * shown;
        t.sum[part][2] += color_b(y.color) * shown;
    }
    return t;
}

} // namespace

bool solid_layer_amount(const Laboratory& lab, int i, SolidLayerAmount& out)
{
    return solid_sums(lab, lab.exp.myrq[i], [](const YAOPIN&) { return false; }).amount(0, out);
}

bool liquid_density(const Laboratory& lab, const RONGQI& o, double& density)
{
    double ml = 0, g = 0;
    for (int k = 0; k < species_count(o); ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesSlot& slot = species_slot(lab, o, k);
        if (slot.phase != YpPhase::Liquid || slot.yp < 0)
            continue;
        const double d = lab.lib.allyp[slot.yp].density;
        const double v = o.yp_ml[kk];
        if (!(d > 0) || !(v > 0) || !std::isfinite(d * v))
            continue;
        ml += v;
        g += d * v;
    }
    if (!(ml >= 1e-10) || !std::isfinite(g / ml))
        return false;
    density = g / ml;
    return true;
}

SolidLayerParts solid_layer_parts(const Laboratory& lab, int i, double density)
{
    const SolidSums t =
        solid_sums(lab, lab.exp.myrq[i], [density](const YAOPIN& y) { return y.density > 0 && y.density < density; });
    SolidLayerParts parts;
    parts.on_bottom = t.amount(0, parts.bottom);
    parts.afloat = t.amount(1, parts.surface);
    return parts;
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
