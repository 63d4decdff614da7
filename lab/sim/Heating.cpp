#include "lab/sim/Heating.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SafeTrunc.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

constexpr int kAnyVariant = -1;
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
    for (RONGQI& r : lab.exp.myrq) {
        if (!heats_up(r.kind))
            continue;
        const double f = speed_factor(r.speed);
        if (r.heated == 1) {
            if (r.all_yeti_ml > 0.001) {
                r.wendu += 5 * dt * f;
                if (!(r.wendu <= kMaxLiquidTemperature))
                    r.wendu = kMaxLiquidTemperature;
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

namespace {

void move_mol(RONGQI& o, int from, int to, double amount)
{
    o.yp_mol[static_cast<size_t>(from)] -= amount;
    o.yp_mol[static_cast<size_t>(to)] += amount;
}

// Species of an object by library reagent: where its list holds each.
class Held {
public:
    void add(int y, int k)
    {
        if (count_ < kRqYpMax) {
            yp_[static_cast<size_t>(count_)] = y;
            pos_[static_cast<size_t>(count_++)] = k;
        }
    }
    bool empty() const { return count_ == 0; }
    int position(int y) const
    {
        for (int i = 0; i < count_; ++i)
            if (yp_[static_cast<size_t>(i)] == y)
                return pos_[static_cast<size_t>(i)];
        return -1;
    }
    // Taken as ions: the mol of the salt they could form (0 when one is
    // missing).
    double salt_mol(const RONGQI& o, const IonSalt& salt) const
    {
        double n = std::numeric_limits<double>::infinity();
        for (int j = 0; j < salt.n; ++j) {
            const int k = position(salt.ion[static_cast<size_t>(j)]);
            if (k < 0)
                return 0;
            n = std::min(n, o.yp_mol[static_cast<size_t>(k)] / salt.per_mol[static_cast<size_t>(j)]);
        }
        return std::max(0.0, n);
    }
    // Taken as ions: the salts they make, in the order of ion_salts.
    template <class F>
    void for_each_salt(const LibIndex& idx, F f) const
    {
        std::array<int, kRqYpMax * 4> salts;
        size_t n = 0;
        for (int i = 0; i < count_; ++i)
            for (const int s : idx.salts_with_ion[static_cast<size_t>(yp_[static_cast<size_t>(i)])])
                if (n < salts.size())
                    salts[n++] = s;
        std::sort(salts.begin(), salts.begin() + static_cast<std::ptrdiff_t>(n));
        for (size_t k = 0; k < n; ++k)
            if (k == 0 || salts[k] != salts[k - 1])
                f(idx.ion_salts[static_cast<size_t>(salts[k])]);
    }

private:
    // Left uninitialised beyond count_: one is made in every call.
    std::array<int, kRqYpMax> yp_;
    std::array<int, kRqYpMax> pos_;
    int count_ = 0;
};

// Whether a species is an ion that some salt is made of.
bool salt_ion(const LibIndex& idx, YpPhase phase, int yp)
{
    return phase == YpPhase::Ion && yp >= 0 && !idx.salts_with_ion[static_cast<size_t>(yp)].empty();
}

} // namespace

double gas_solubility_share(double wendu)
{
    if (!(wendu > kRoomTemperature))
        return 1.0;
    if (!(wendu < kMaxLiquidTemperature))
        return 0.0;
    return (kMaxLiquidTemperature - wendu) / (kMaxLiquidTemperature - kRoomTemperature);
}

void dissolve_rq(Laboratory& lab, int i)
{
    const LibIndex& idx = lib_index(lab);
    const ChemLibrary& lib = lab.lib;
    RONGQI& o = lab.exp.myrq[i];
    auto usable = [&](int y) { return y >= 0 && lib.allyp[y].mol_mass > 0; };

    // Each species' library position and state, looked up once (only this
    // pass changes the list, by appending).
    SpeciesInfos slots;
    int known = species_infos(lab, o, slots);
    auto look_up = [&] { known = species_infos(lab, o, slots, known); };

    // The first species of the object that is the reagent y, appended when
    // missing; -1 when the list is full. A name the library holds is that
    // reagent exactly when their positions agree.
    auto find_or_append = [&](int y) {
        for (int k = 0; k < known; ++k)
            if (slots[static_cast<size_t>(k)].yp == y)
                return k;
        const int k = append_rq_yp(o, lib.allyp[y].name);
        look_up();
        return k;
    };

    // Ions count as the salt they form: a solution holds no more of a salt
    // as ions than its solubility allows, and what its ions hold beyond
    // that (when the water boils away) crystallises. A salt's ions are
    // those of its library dissociation; the least soluble salt takes its
    // ions first. The pass below notes the ions and the dissolved species
    // as it goes; a salt that dissolves before it has seen them all looks
    // at every ion.
    Held ions, dissolved;
    std::optional<Held> all_ions;
    auto as_ions = [&](int y) {
        const int s = y >= 0 && static_cast<size_t>(y) < idx.salt_of.size() ? idx.salt_of[static_cast<size_t>(y)] : -1;
        if (s < 0)
            return 0.0;
        if (!all_ions) {
            all_ions.emplace();
            for (int k = 0; k < known; ++k)
                if (salt_ion(idx, slots[static_cast<size_t>(k)].phase, slots[static_cast<size_t>(k)].yp))
                    all_ions->add(slots[static_cast<size_t>(k)].yp, k);
        }
        return all_ions->salt_mol(o, idx.ion_salts[static_cast<size_t>(s)]);
    };

    double water = 0;
    if (usable(idx.water)) {
        for (int k = 0; k < known; ++k) {
            if (slots[static_cast<size_t>(k)].yp == idx.water) {
                water = o.yp_mol[static_cast<size_t>(k)] * lib.allyp[idx.water].mol_mass;
                break;
            }
        }
    }

    // The count is read afresh: species appended here are visited too.
    for (int k = 0; k < known; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const YpPhase ph = slots[kk].phase;
        if (salt_ion(idx, ph, slots[kk].yp))
            ions.add(slots[kk].yp, k);
        if (ph == YpPhase::Dissolved)
            dissolved.add(slots[kk].yp, k);
        if (ph != YpPhase::Dissolved && ph != YpPhase::Solid && ph != YpPhase::Gas)
            continue;
        const int y = slots[kk].yp;
        if (!usable(y))
            continue;
        const YAOPIN& rec = lib.allyp[y];
        const auto& partner = idx.partner[static_cast<size_t>(y)];
        const double limit = 0.01 * water * rec.solubility; // grams the water holds of this species

        if (ph == YpPhase::Dissolved) {
            // Crystallisation, all of the excess at once, into the solid or,
            // when the library has no solid form, into the gas.
            const double mass = rec.mol_mass * o.yp_mol[kk];
            if (!(mass > limit))
                continue;
            const double excess = (mass - limit) / rec.mol_mass;
            const int form = usable(partner[kPartnerSolid]) ? partner[kPartnerSolid] : partner[kPartnerGas];
            if (!usable(form))
                continue;
            const int to = find_or_append(form);
            if (to >= 0)
                move_mol(o, k, to, excess);
            continue;
        }
        // Dissolution, at most 0.1 mol per second; a gas takes less in
        // warm water.
        const int d = partner[kPartnerDissolved];
        if (!usable(d))
            continue;
        const int to = find_or_append(d);
        if (to < 0)
            continue;
        const double take = ph == YpPhase::Gas ? limit * gas_solubility_share(o.wendu) : limit;
        const double dm = lib.allyp[d].mol_mass;
        const double held = dm * (o.yp_mol[static_cast<size_t>(to)] + as_ions(d));
        if (!(held < take))
            continue;
        double amount = (take - held) / dm;
        amount = std::min(amount, o.yp_mol[kk]);
        amount = std::min(amount, 0.1 * lab.exp.sim_dt);
        if (amount > 0)
            move_mol(o, k, to, amount);
    }

    ions.for_each_salt(idx, [&](const IonSalt& salt) {
        const double n = ions.salt_mol(o, salt);
        if (!(n > 0))
            return;
        const YAOPIN& rec = lib.allyp[salt.dissolved];
        const int held_at = dissolved.position(salt.dissolved);
        const double held = held_at < 0 ? 0.0 : o.yp_mol[static_cast<size_t>(held_at)];
        const double limit = 0.01 * water * rec.solubility;
        const double excess = std::min(n, ((n + held) * rec.mol_mass - limit) / rec.mol_mass);
        if (!(excess > 0))
            return;
        const int to = find_or_append(salt.form);
        if (to < 0)
            return;
        for (int j = 0; j < salt.n; ++j) {
            const size_t jj = static_cast<size_t>(j);
            o.yp_mol[static_cast<size_t>(ions.position(salt.ion[jj]))] -= salt.per_mol[jj] * excess;
        }
        o.yp_mol[static_cast<size_t>(to)] += excess;
    });
}

void step_rq(Laboratory& lab, int i)
{
    if (lab.exp.myrq[i].rongjie == 1)
        dissolve_rq(lab, i);
    react_rq(lab, i);
    if (lab.exp.myrq[i].rongjie == 1)
        dissolve_rq(lab, i);
}

} // namespace tesmora::lab
