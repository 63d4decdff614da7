#include "lab/sim/LiquidColumn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/SafeTrunc.h"
#include "lab/sim/SettledIons.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();


// An indicator's colour over a pH range: the colour it gives pure water,
// and the colour it blends any other liquid with.
struct IndicatorRow {
    const char* name;
    double ph_from, ph_to; // from <= pH < to
    bool changes;
    TColor over_water;
    TColor target;
};

constexpr IndicatorRow kIndicators[] = {
    {kMethylOrange, -kInf, 3.2, true, rgb(255, 127, 127), rgb(220, 50, 50)},
    {kMethylOrange, 3.2, 4.5, true, rgb(255, 185, 127), rgb(255, 115, 0)},
    {kMethylOrange, 4.5, kInf, true, rgb(255, 229, 127), rgb(255, 204, 0)},
    {kLitmus, -kInf, 5, true, rgb(255, 127, 127), rgb(220, 50, 50)},
    {kLitmus, 5, 8, true, rgb(195, 127, 195), rgb(135, 0, 135)},
    {kLitmus, 8, kInf, true, rgb(162, 167, 217), rgb(70, 80, 180)},
    {kPhenolphthalein, -kInf, 8, false, 0, 0},
    {kPhenolphthalein, 8, 10, true, rgb(240, 182, 240), rgb(225, 110, 225)},
    {kPhenolphthalein, 10, kInf, true, rgb(240, 127, 157), rgb(225, 0, 60)},
};

const IndicatorRow* indicator_row(const std::string& name, double ph)
{
    for (const IndicatorRow& row : kIndicators)
        if (name == row.name && ph >= row.ph_from && ph < row.ph_to)
            return &row;
    return nullptr;
}

// The names compared whole, as views: a name of another length is told
// apart without comparing its bytes (every species of every vessel is
// looked at in every step).
constexpr std::string_view kWaterView = kWaterName, kHydrogenIonView = kHydrogenIonName;

TColor indicator_blend(TColor c, TColor target)
{
    return rgb((color_r(c) + color_r(target)) / 2, (color_g(c) + color_g(target)) / 2,
               (color_b(c) + color_b(target)) / 2);
}

// How strongly the solutes of a liquid show: W, the sum over the coloured
// solutes of their concentration over the one at which each shows its own
// colour (its strength). At W = 1 the liquid is a third the liquid's own
// colour and two thirds the solutes' colour; a weaker liquid is paler, in
// the same hue; a stronger one deeper, through the solutes' own colour at
// kFullStrength up to its darkest shade, kDarkestShade of it, at
// kDarkestStrength.
constexpr double kFullStrength = 10;
constexpr double kDarkestStrength = 100;
constexpr double kDarkestShade = 0.5;
// Below this strength a solute is a trace: the liquid goes over to its own
// colour, which a trace does not change.
constexpr double kTraceStrength = 0.05;
// A channel that the solutes take out wholly still lets this much through
// when they are dilute.
constexpr double kLeastTransmitted = 8;

std::array<double, 3> channels(TColor c)
{
    return {static_cast<double>(color_r(c)), static_cast<double>(color_g(c)), static_cast<double>(color_b(c))};
}

// The pH of `solvent` ml of water holding `h_mol` of hydrogen ions; 7 for
// none.
double ph_of(double h_mol, double solvent)
{
    const double c = h_mol / solvent * 1000;
    return c > 1e-100 ? -std::log10(c) : 7.0;
}

// What the indicators of object o read, its liquid's solvent `solvent` ml
// (its water, or without water its whole liquid), the library positions of
// its first n species `slots`: the hydrogen ions its ionic equilibria
// settle to, stopped and running alike (SettledIons.h); where none applies,
// its first "H+(离子)" as it stands; and the hydrogen ions its liquid
// strong acids give (concentrated sulfuric acid is acid). They are in the
// water and in the acid that gives them: a liquid acid's own volume counts
// with the water's, and a dissolved acid takes at least the room its
// hydrogen ions take in the most concentrated liquid acid. So neither a
// drop of water in concentrated acid nor dilute acid boiled down shows a
// stronger acid than the concentrated acid itself. A liquid without water
// has no water ionisation to make it alkaline: its ions and acids alone
// decide, and without them it is neutral.
double indicator_ph(const Laboratory& lab, const RONGQI& o, const SpeciesInfos& slots, int n, double solvent,
                    bool water)
{
    const LibIndex& idx = lib_index(lab);
    double h = 0;
    if (!water || !settled_hydrogen_ions(lab, o, h)) {
        h = 0;
        for (int k = 0; k < n; ++k)
            if (std::string_view(o.yp_name[static_cast<size_t>(k)]) == kHydrogenIonView) {
                h = o.yp_mol[static_cast<size_t>(k)];
                break;
            }
        h += liquid_acid_hydrogen(idx, slots, n, o.yp_mol.data());
    }
    if (water) {
        double acid = 0;
        for (int k = 0; k < n; ++k)
            if (is_liquid_acid(idx, slots[static_cast<size_t>(k)].yp))
                acid += std::max(0.0, o.yp_ml[static_cast<size_t>(k)]);
        solvent += std::max(acid, std::max(0.0, h) * idx.acid_room);
    }
    if (!water && !(h / solvent * 1000 > 1e-7))
        return 7.0;
    return ph_of(h, solvent);
}

// The volume of object o's liquid and of the water in it (the last
// "H2O(液体)"), in ml; species without a library record take no part.
void liquid_volumes(const SpeciesInfos& slots, int n, const RONGQI& o, double& liquid, double& water)
{
    liquid = water = 0;
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        if (slots[kk].phase != YpPhase::Liquid)
            continue;
        if (std::string_view(o.yp_name[kk]) == kWaterView)
            water = o.yp_ml[kk];
        if (slots[kk].yp >= 0)
            liquid += o.yp_ml[kk];
    }
}

// The colour of a liquid of colour `lc` holding solutes of colour `s` at
// strength w (see kFullStrength).
TColor solute_shade(const std::array<int, 3>& lc, const std::array<int, 3>& s, double w)
{
    std::array<int, 3> m{};
    for (size_t ch = 0; ch < 3; ++ch)
        m[ch] = (lc[ch] + 2 * s[ch]) / 3;
    if (w >= 1) {
        // Deeper by the tenfold: through the solutes' own colour down to
        // its darkest shade.
        const double t = std::min(1.0, std::log10(w) / std::log10(kDarkestStrength));
        const double half = std::log10(kFullStrength) / std::log10(kDarkestStrength);
        for (size_t ch = 0; ch < 3; ++ch) {
            const double from = t < half ? m[ch] : s[ch];
            const double to = t < half ? s[ch] : s[ch] * kDarkestShade;
            const double u = t < half ? t / half : (t - half) / (1 - half);
            m[ch] = channel(from + (to - from) * u);
        }
        return rgb(m[0], m[1], m[2]);
    }
    // Paler by the strength: the solutes' colour as light through less of
    // them (each channel, as a share of white, to the power w) mixed with
    // the liquid's as at strength 1; a trace goes over to the liquid's own
    // colour.
    const double r = std::min(1.0, w / kTraceStrength);
    std::array<int, 3> p{};
    for (size_t ch = 0; ch < 3; ++ch) {
        const double through = 255 * std::pow(std::max<double>(s[ch], kLeastTransmitted) / 255, w);
        p[ch] = channel(lc[ch] + ((lc[ch] + 2 * through) / 3 - lc[ch]) * r);
    }
    // Never the pure white that pictures leave transparent.
    if (p[0] == 255 && p[1] == 255 && p[2] == 255)
        p = {254, 254, 254};
    return rgb(p[0], p[1], p[2]);
}

// The fill colour and the liquid volume L of object o; false without liquid.
bool liquid_fill(const Laboratory& lab, const RONGQI& o, TColor& fill, double& liquid)
{
    const ChemLibrary& lib = lab.lib;
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    bool indicators = false;
    for (int k = 0; k < n; ++k)
        indicators = indicators || (slots[static_cast<size_t>(k)].indicator && o.yp_mol[static_cast<size_t>(k)] > 1e-10);
    double l = 0, water = 0;
    liquid_volumes(slots, n, o, l, water);
    std::array<double, 3> sum{};
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesInfo& slot = slots[kk];
        const int y = slot.yp;
        if (slot.phase != YpPhase::Liquid || y < 0)
            continue;
        const std::array<double, 3> c = channels(lib.allyp[y].color);
        for (size_t ch = 0; ch < 3; ++ch)
            sum[ch] += c[ch] * o.yp_ml[kk];
    }
    if (!(l >= 1e-10))
        return false;
    liquid = l;
    const std::array<int, 3> lc = {channel(sum[0] / l), channel(sum[1] / l), channel(sum[2] / l)};
    // Concentrations are per litre of water; a liquid without water counts
    // its whole volume as the solvent.
    const double solvent = water > 0 ? water : l;

    // Each coloured solute counts by its strength w, its concentration over
    // the one at which it shows its colour (a solute without a strength of
    // its own shows it from 0.5 mol/L): the solutes' colour is their colours
    // weighted by w, so that a strongly coloured one shows over more of a
    // weakly coloured one, and the sum of w says how deep it is.
    std::array<double, 3> hue{};
    double strength = 0;
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesInfo& slot = slots[kk];
        if ((slot.phase != YpPhase::Dissolved && slot.phase != YpPhase::Ion) || !(o.yp_mol[kk] > 1e-10))
            continue;
        const int y = slot.yp;
        if (y < 0 || lib.allyp[y].color == 0)
            continue;
        const double c = o.yp_mol[kk] / solvent * 1000;
        const double w = c / species_slot(lab, o, k).color_full;
        if (!std::isfinite(w) || !(w > 0))
            continue;
        const std::array<double, 3> col = channels(lib.allyp[y].color);
        for (size_t ch = 0; ch < 3; ++ch)
            hue[ch] += col[ch] * w;
        strength += w;
    }
    TColor m = rgb(lc[0], lc[1], lc[2]);
    if (strength > 0 && std::isfinite(strength))
        m = solute_shade(lc, {channel(hue[0] / strength), channel(hue[1] / strength), channel(hue[2] / strength)},
                         strength);

    const double ph = indicators ? indicator_ph(lab, o, slots, n, solvent, water > 0) : 7.0;
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        if (!slots[kk].indicator || !(o.yp_mol[kk] > 1e-10))
            continue;
        const IndicatorRow* row = indicator_row(o.yp_name[kk], ph);
        if (!row || !row->changes)
            continue;
        m = m == lab.water_color ? row->over_water : indicator_blend(m, row->target);
    }
    fill = m;
    return true;
}

// How a precipitate clouds a liquid: the share reaches 1 - 1/e of its
// most at this concentration (mol of precipitate per litre of liquid).
constexpr double kCloudConcentration = 0.005;
constexpr double kCloudMost = 0.85;

} // namespace

TColor liquid_outline(TColor fill)
{
    return scaled_color(fill, 6, 7);
}

bool liquid_cloud(const Laboratory& lab, const RONGQI& o, double liquid_ml, LiquidCloud& out)
{
    if (!(liquid_ml > 1e-10))
        return false;
    double total = 0;
    std::array<double, 3> sum{};
    for (int k = 0; k < species_count(o); ++k) {
        const size_t kk = static_cast<size_t>(k);
        const double n = o.guti_all[kk];
        if (!(n > 1e-20))
            continue;
        const SpeciesSlot& slot = species_slot(lab, o, k);
        if (slot.phase != YpPhase::Solid || slot.yp < 0)
            continue;
        const std::array<double, 3> c = channels(lab.lib.allyp[slot.yp].color);
        for (size_t ch = 0; ch < 3; ++ch)
            sum[ch] += c[ch] * n;
        total += n;
    }
    if (!(total > 1e-10))
        return false;
    std::array<double, 3> c = {sum[0] / total, sum[1] / total, sum[2] / total};
    if (c[0] >= kPaleChannel && c[1] >= kPaleChannel && c[2] >= kPaleChannel)
        for (double& ch : c)
            ch *= kPaleShade;
    const double conc = total / liquid_ml * 1000;
    out.share = kCloudMost * (1 - std::exp(-conc / kCloudConcentration));
    out.color = rgb(channel(c[0]), channel(c[1]), channel(c[2]));
    return std::isfinite(out.share) && out.share > 0;
}

TColor shown_on_white(TColor c)
{
    if (color_r(c) < kPaleChannel || color_g(c) < kPaleChannel || color_b(c) < kPaleChannel)
        return c;
    return rgb(channel(color_r(c) * kPaleShade), channel(color_g(c) * kPaleShade), channel(color_b(c) * kPaleShade));
}

double shown_ph(const Laboratory& lab, int i)
{
    const RONGQI& o = lab.exp.myrq[i];
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    double liquid = 0, water = 0;
    liquid_volumes(slots, n, o, liquid, water);
    if (!(liquid >= 1e-10))
        return 7.0;
    return indicator_ph(lab, o, slots, n, water > 0 ? water : liquid, water > 0);
}

TColor calc_liquid_color(const Laboratory& lab, int i, int mode)
{
    TColor fill = kWhite;
    double liquid = 0;
    if (!liquid_fill(lab, lab.exp.myrq[i], fill, liquid))
        return kWhite;
    return mode == 2 ? liquid_outline(fill) : fill;
}

bool liquid_column_height(int kind, double v, double capacity, double picture_h, double& h, int& foot)
{
    if (!(capacity > 0))
        return false;
    const double H = picture_h;
    auto cube_root = [](double x) { return std::cbrt(std::clamp(x, 0.0, 1.0)); };
    foot = 0;
    switch (kind) {
    case RQ_SG:
    case RQ_SB:
    case RQ_BLG:
    case RQ_JQP:
    case RQ_UXG:
    case RQ_ZFM:
    case RQ_GKP:
    case RQ_XKP:
    case RQ_SHUIC:
        h = v / capacity * H + 0.5;
        return true;
    case RQ_ZXP: {
        // A cone standing on the flask's glass floor: its first pixel of
        // liquid lifts the column onto the floor.
        const double c = (H - kConicalFlaskFloor) * (1 - cube_root((capacity - v) / capacity));
        h = c + kConicalFlaskFloor * std::min(1.0, c);
        return true;
    }
    case RQ_YDSP:
    case RQ_PDSP:
        h = H - H * cube_root((capacity - v) / capacity);
        return true;
    case RQ_JTDG:
        h = std::min(v / capacity * H + 0.5, 53.7);
        return true;
    case RQ_SSDDG:
    case RQ_JSDDG:
        h = 4 * v + 22;
        foot = 22;
        return true;
    case RQ_LD:
        h = cube_root((capacity - (50 - std::min(v, 50.0))) / capacity) * 25 + 30;
        foot = 30;
        return true;
    case RQ_CJLD:
        h = 0.4 * v + 76;
        foot = 77;
        return true;
    case RQ_FYLD:
        h = 0.5 * v + 77;
        foot = 77;
        return true;
    default:
        return false;
    }
}

LiquidColumn liquid_column(const Laboratory& lab, int i)
{
    const RONGQI& o = lab.exp.myrq[i];
    LiquidColumn col;
    double liquid = 0;
    if (!liquid_fill(lab, o, col.fill, liquid))
        return col;
    col.has_liquid = true;
    col.outline = liquid_outline(col.fill);
    double v = std::max(0.0, std::min(liquid, o.capacity));
    if (o.kind == RQ_LD)
        v = std::min(v, 50.0);
    col.volume = v;
    col.has_column = liquid_column_height(o.kind, v, o.capacity, o.pic_h, col.height, col.foot);
    if (!col.has_column)
        col.height = 0;
    return col;
}

void store_liquid_column(Laboratory& lab, int i)
{
    store_liquid_column(lab, i, liquid_column(lab, i));
}

void store_liquid_column(Laboratory& lab, int i, const LiquidColumn& col)
{
    RONGQI& o = lab.exp.myrq[i];
    o.liquid_h = 0;
    if (!col.has_liquid)
        return;
    o.liquid_color = col.fill;
    o.all_yeti_ml = col.volume;
    o.liquid_h = col.height;
}

void store_liquid_columns(Laboratory& lab)
{
    lib_index(lab); // what the indicators' settled ions look their equations up in
    const int n = lab.exp.myrq_count();
    for (int i = 0; i < n; ++i) {
        const RONGQI& o = lab.exp.myrq[i];
        if (has_amounts(o.kind) && !(o.pour_state == 2 && o.capped == 0))
            store_liquid_column(lab, i);
    }
}

} // namespace tesmora::lab
