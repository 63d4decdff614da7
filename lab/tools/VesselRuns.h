// A vessel as a class fills and heats it, run through the whole simulation
// step: what it holds, which vessel, stopper, ionic option and heating. The
// random vessels of the rules test are drawn here from the shipped reagent
// library, and the end-state comparison runs its fixed list through the
// same runner, so both see a vessel alike. A vessel prints as a row that a
// table of vessels in a test takes as it stands.
//
// Only what the laboratory has long offered is used (the libraries, the
// objects and their species, a run and its step), so that the comparison
// compiles against older trees too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lab/sim/Experiment.h"
#include "lab/sim/Kinds.h"
#include "lab/sim/LabStep.h"
#include "lab/sim/ReagentNames.h"

namespace tesmora::lab::vessels {

// How the vessel is heated. Cold: no lamp. Warmed: the lamp until the
// vessel reaches `warm_to`, then taken away. Boiled: the lamp on, from
// 100 °C on. Boiled dry: the lamp until the vessel, dry, reaches 200 °C,
// then taken away. To 800: the lamp until 800 °C, and on. Each then runs
// `seconds` more.
enum class Heat { Cold, Warmed, Boiled, BoiledDry, To800 };
enum class Stopper { Open, In };
enum class Mode { Plain, Ionic }; // 考虑离子反应 unticked, ticked

struct Put {
    std::string name;
    double mol = 0;
};

struct Vessel {
    int kind = RQ_SB;       // RQ_SG, RQ_SB or RQ_ZFM
    int variant = 100;      // test tube 0 upright, 97 lying; beaker, dish: its size
    double capacity = 100;  // ml
    Stopper stopper = Stopper::Open;
    Mode mode = Mode::Plain;
    Heat heat = Heat::Cold;
    double seconds = 60;    // after the heating's target
    double water_ml = 0;
    std::vector<Put> put;
    double warm_to = 60;    // °C, Heat::Warmed only
    int speed = 10;         // the reaction-speed slider
};

inline constexpr double kStepSeconds = 0.1;
// A heating target not reached in this time (a vessel that boils too long)
// is given up: the rest of the program runs from there.
inline constexpr double kMostHeatingSeconds = 1500;
inline constexpr double kBoiledDryTo = 200;

inline const char* heat_name(Heat h)
{
    switch (h) {
    case Heat::Cold: return "cold";
    case Heat::Warmed: return "warmed";
    case Heat::Boiled: return "boiled";
    case Heat::BoiledDry: return "boiled dry";
    case Heat::To800: return "to 800";
    }
    return "?";
}

// The vessel as a row of a table of vessels (the aggregate Vessel in
// braces), reals written so that they read back as the same numbers.
inline std::string vessel_row(const Vessel& v)
{
    // The fewest digits that read back as the same number.
    auto real = [](double x) {
        char b[40];
        for (int digits = 6; digits <= 17; ++digits) {
            std::snprintf(b, sizeof b, "%.*g", digits, x);
            if (std::strtod(b, nullptr) == x)
                break;
        }
        return std::string(b);
    };
    static const char* const heats[] = {"Cold", "Warmed", "Boiled", "BoiledDry", "To800"};
    std::string s = "{";
    s += v.kind == RQ_SG ? "RQ_SG" : v.kind == RQ_ZFM ? "RQ_ZFM" : "RQ_SB";
    s += ", " + std::to_string(v.variant) + ", " + real(v.capacity) + ", ";
    s += v.stopper == Stopper::In ? "Stopper::In" : "Stopper::Open";
    s += v.mode == Mode::Ionic ? ", Mode::Ionic" : ", Mode::Plain";
    s += std::string(", Heat::") + heats[static_cast<int>(v.heat)] + ", " + real(v.seconds) + ", " + real(v.water_ml) + ", {";
    for (size_t j = 0; j < v.put.size(); ++j)
        s += (j ? ", {\"" : "{\"") + v.put[j].name + "\", " + real(v.put[j].mol) + "}";
    s += "}, " + real(v.warm_to) + ", " + std::to_string(v.speed) + "}";
    return s;
}

// Where the vessel stands and its picture, and where a lamp must stand to
// heat it: its flame top 15 pixels below the vessel's bottom (raised by the
// dish's foot), under its hot spot.
struct Place {
    int w, h, shift, foot;
};
inline Place place_of(const Vessel& v)
{
    if (v.kind == RQ_SG)
        return v.variant == 97 ? Place{98, 26, 15, 0} : Place{16, 96, 0, 0};
    if (v.kind == RQ_ZFM)
        return {40, 16, 0, 6};
    return v.capacity > 150 ? Place{54, 58, 0, 0} : Place{40, 46, 0, 0};
}

inline constexpr int kVesselX = 200, kVesselY = 240;

// Empties the experiment and sets the vessel up, as object 0, with its
// lamp, capped, as object 1. False when a reagent is not in the library.
inline bool set_up(Laboratory& lab, const Vessel& v)
{
    clear_lab(lab);
    RONGQI* r = create_rq(lab.exp);
    RONGQI* lamp = r ? create_rq(lab.exp) : nullptr;
    if (!lamp)
        return false;
    const Place p = place_of(v);
    r->kind = v.kind;
    r->variant = v.variant;
    r->capacity = v.capacity;
    r->x = kVesselX;
    r->y = kVesselY;
    r->pic_w = p.w;
    r->pic_h = p.h;
    r->capped = v.stopper == Stopper::In ? 1 : 0;
    r->lizi_fcs = v.mode == Mode::Ionic ? 1 : 0;
    r->speed = v.speed;
    bool known = true;
    auto add = [&](const std::string& name, double mol) {
        known = known && find_yp(lab.lib, name) >= 0;
        const int k = find_or_append_rq_yp(*r, name);
        if (k >= 0)
            r->yp_mol[static_cast<size_t>(k)] += mol;
    };
    // Water by the library's own density and molar mass.
    if (const int w = find_yp(lab.lib, kWaterName); v.water_ml > 0 && w >= 0 && lab.lib.allyp[w].mol_mass > 0)
        add(kWaterName, v.water_ml * std::max(lab.lib.allyp[w].density, 0.0) / lab.lib.allyp[w].mol_mass);
    for (const Put& put : v.put)
        add(put.name, put.mol);
    lamp->kind = RQ_JIUJD;
    lamp->x = kVesselX - p.shift;
    lamp->y = kVesselY + p.h / 2 - p.foot + 12 + 15;
    lamp->pic_w = 40;
    lamp->pic_h = 60;
    lamp->capped = 1;
    return known;
}

// Runs the vessel that set_up made: the run started, then one step of
// kStepSeconds after another through its heating. `observe(step)` is called
// once the run has started (step 0) and after every step; it returns false
// to end the run there. The result: whether the heating's target was
// reached (always for Cold).
template <class Observe>
bool run(Laboratory& lab, const Vessel& v, Observe observe)
{
    lab_begin_run(lab, {});
    int step = 0;
    if (!observe(step))
        return true;
    RONGQI& lamp = lab.exp.myrq[1];
    auto vessel = [&]() -> const RONGQI& { return lab.exp.myrq[0]; };
    auto steps = [&](double seconds, auto until) {
        const int n = static_cast<int>(std::lround(seconds / kStepSeconds));
        for (int s = 0; s < n; ++s) {
            if (until())
                return true;
            lab_step(lab, kStepSeconds, {});
            if (!observe(++step) || lab.exp.run_state != kRunning)
                return false;
        }
        return until();
    };
    auto never = [] { return false; };
    bool reached = true;
    lamp.capped = v.heat == Heat::Cold ? 1 : 0;
    switch (v.heat) {
    case Heat::Cold:
        break;
    case Heat::Warmed:
        reached = steps(kMostHeatingSeconds, [&] { return vessel().wendu >= v.warm_to; });
        lamp.capped = 1;
        break;
    case Heat::Boiled:
        reached = steps(kMostHeatingSeconds, [&] { return vessel().wendu >= 100; });
        break;
    case Heat::BoiledDry:
        reached = steps(kMostHeatingSeconds, [&] { return vessel().wendu >= kBoiledDryTo; });
        lamp.capped = 1;
        break;
    case Heat::To800:
        reached = steps(kMostHeatingSeconds, [&] { return vessel().wendu >= 800; });
        break;
    }
    if (lab.exp.run_state == kRunning)
        steps(v.seconds, never);
    return reached;
}

// --- Random vessels -------------------------------------------------------

// The reagents a class puts into a vessel: every record of the library in
// a state one pours, scoops or pipes in (solid, liquid, dissolved, gas,
// indicator). Water is a vessel's own dimension; the inert gas fills every
// vessel's free volume by itself; steam is no reagent; ions come of what
// dissolves, and the ionic option turns them on.
inline std::vector<int> reagent_pool(const ChemLibrary& lib)
{
    std::vector<int> pool;
    for (int y = 0; y < lib.allyp_count(); ++y) {
        const std::string& name = lib.allyp[y].name;
        if (!(lib.allyp[y].mol_mass > 0) || name == kWaterName || name == kInertGasName ||
            get_yp_formula(name) == "H2O")
            continue;
        const YpPhase ph = yp_phase(name);
        if (ph != YpPhase::Ion && (ph != YpPhase::Other || is_indicator(name)))
            pool.push_back(y);
    }
    return pool;
}

// Draws from a seed, the same vessel on every machine: the standard fixes
// the 64-bit Mersenne twister's numbers, and the draws below use them
// directly.
class Draw {
public:
    explicit Draw(uint64_t seed) : g_(seed) {}
    double unit() { return static_cast<double>(g_() >> 11) * 0x1.0p-53; } // [0, 1)
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(unit() * n); }
    // Evenly on a logarithmic scale between lo and hi.
    double log_between(double lo, double hi) { return lo * std::pow(hi / lo, unit()); }
    // Rounded to 3 significant digits, as a teacher types an amount.
    static double typed(double x)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%.3g", x);
        return std::strtod(b, nullptr);
    }

private:
    std::mt19937_64 g_;
};

// A random vessel of one to four reagents of the pool, with or without
// water, amounts over what a class uses: a beaker (100 or 200 ml), a test
// tube (20 ml, upright, or lying for dry solids) or an evaporating dish
// (50 ml); open or stoppered (never the dish); either mode; one of the five
// heatings. Water: a few ml in a tube, a dish or a vessel to be boiled
// dry, up to half a beaker otherwise. Solids 0.5 mmol to 20 mmol;
// solutions 0.01 to 2 mol/L (without water 0.2 to 5 mmol, as a teacher
// puts a solution's reagent in alone); liquids 0.2 to 5 ml; gases 5 to
// 60 ml; indicators a few µmol.
inline Vessel draw_vessel(const ChemLibrary& lib, const std::vector<int>& pool, uint64_t seed)
{
    Draw d(seed);
    Vessel v;
    v.mode = d.below(2) ? Mode::Ionic : Mode::Plain;
    v.heat = static_cast<Heat>(d.below(5));
    const bool drying = v.heat == Heat::BoiledDry || v.heat == Heat::To800;
    switch (d.below(5)) {
    case 0: v.kind = RQ_SB; v.variant = 100; v.capacity = 100; break;
    case 1: v.kind = RQ_SB; v.variant = 200; v.capacity = 200; break;
    case 2: case 3: v.kind = RQ_SG; v.variant = 0; v.capacity = 20; break;
    default: v.kind = RQ_ZFM; v.variant = 50; v.capacity = 50; break;
    }
    v.stopper = v.kind != RQ_ZFM && d.below(3) == 0 ? Stopper::In : Stopper::Open;
    if (d.below(4) != 0) {
        const double most = drying || v.kind != RQ_SB ? (v.kind == RQ_SG ? 3.0 : 5.0) : 0.5 * v.capacity;
        v.water_ml = Draw::typed(d.log_between(0.5, most));
    }
    v.seconds = v.heat == Heat::Cold ? 30 : 20;
    v.warm_to = std::round(40 + 55 * d.unit());
    v.speed = d.below(5) == 0 ? 20 : 10;
    const int n = 1 + d.below(4);
    bool only_solids = true;
    for (int j = 0; j < n && !pool.empty(); ++j) {
        const YAOPIN& y = lib.allyp[pool[static_cast<size_t>(d.below(static_cast<int>(pool.size())))]];
        double mol = 0;
        switch (yp_phase(y.name)) {
        case YpPhase::Solid: mol = d.log_between(0.0005, 0.02); break;
        case YpPhase::Dissolved:
            mol = v.water_ml > 0 ? d.log_between(0.01, 2) * v.water_ml / 1000 : d.log_between(0.0002, 0.005);
            break;
        case YpPhase::Liquid:
            mol = y.density > 0 ? d.log_between(0.2, 5) * y.density / y.mol_mass : 0.001;
            break;
        case YpPhase::Gas: mol = d.log_between(5, 60) / 22400; break;
        default: mol = d.log_between(1e-6, 1e-5); break;
        }
        only_solids = only_solids && yp_phase(y.name) == YpPhase::Solid;
        v.put.push_back({y.name, Draw::typed(mol)});
    }
    // A tube of dry solids to be heated lies on its side, as a class heats
    // potassium permanganate or ammonium chloride.
    if (v.kind == RQ_SG && only_solids && v.water_ml == 0 && v.heat != Heat::Cold && d.below(2) == 0)
        v.variant = 97;
    return v;
}

} // namespace tesmora::lab::vessels
