#include "lab/sim/Dissolution.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "lab/sim/Heating.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

// The most of an ion a vessel without water may hold as the rounding of
// the salts it crystallised, mol.
constexpr double kDryIonResidue = 1e-12;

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
    // Taken as ions of the amounts `mol` (an object's yp_mol): the mol of
    // the salt they could form (0 when one is missing).
    double salt_mol(const std::array<double, kRqYpMax>& mol, const IonSalt& salt) const
    {
        double n = std::numeric_limits<double>::infinity();
        for (int j = 0; j < salt.n; ++j) {
            const int k = position(salt.ion[static_cast<size_t>(j)]);
            if (k < 0)
                return 0;
            n = std::min(n, mol[static_cast<size_t>(k)] / salt.per_mol[static_cast<size_t>(j)]);
        }
        return std::max(0.0, n);
    }
    double salt_mol(const RONGQI& o, const IonSalt& salt) const { return salt_mol(o.yp_mol, salt); }
    // Taken as ions: the salts they make, in the order of ion_salts. A salt
    // one of whose ions is missing makes none and is passed over; each is
    // met once, through its first ion.
    template <class F>
    void for_each_salt(const LibIndex& idx, F f) const
    {
        std::array<int, kRqYpMax * 4> salts;
        size_t n = 0;
        auto whole = [&](const IonSalt& salt) {
            for (int j = 1; j < salt.n; ++j)
                if (position(salt.ion[static_cast<size_t>(j)]) < 0)
                    return false;
            return true;
        };
        for (int i = 0; i < count_; ++i) {
            const int y = yp_[static_cast<size_t>(i)];
            for (const int s : idx.salts_with_ion[static_cast<size_t>(y)]) {
                const IonSalt& salt = idx.ion_salts[static_cast<size_t>(s)];
                if (salt.ion[0] == y && whole(salt) && n < salts.size())
                    salts[n++] = s;
            }
        }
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

// only_moistens over the species infos `slots` of object o (its first n
// species).
bool moistens(const LibIndex& idx, const ChemLibrary& lib, const RONGQI& o, const SpeciesInfos& slots, int n)
{
    // The volume of a mol of reagent y, a solid or a liquid; 0 for one the
    // library lacks or gives no density.
    auto ml_per_mol = [&](int y) {
        if (y < 0 || !(lib.allyp[y].mol_mass > 0) || !(lib.allyp[y].density > 0))
            return 0.0;
        return lib.allyp[y].mol_mass / lib.allyp[y].density;
    };
    double liquid = 0, solid = 0, ion_g = 0;
    Held ions;
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& s = slots[static_cast<size_t>(k)];
        const double mol = std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
        if (s.phase == YpPhase::Liquid) {
            liquid += mol * ml_per_mol(s.yp);
        } else if (s.phase == YpPhase::Solid) {
            solid += mol * ml_per_mol(s.yp);
        } else if (s.phase == YpPhase::Dissolved && s.yp >= 0) {
            solid += mol * ml_per_mol(idx.partner[static_cast<size_t>(s.yp)][kPartnerSolid]);
        } else if (salt_ion(idx, s.phase, s.yp)) {
            ions.add(s.yp, k);
            ion_g += mol * std::max(0.0, lib.allyp[s.yp].mol_mass);
        }
    }
    if (!(liquid > 0))
        return false;
    if (!(liquid > kHeapGaps * solid))
        return true;
    // The salts the ions form fill no more than their mass in the lightest
    // salt, twice over: a liquid beyond the gaps of that is liquid.
    if (ions.empty() || liquid > kHeapGaps * (solid + 2 * ion_g * idx.salt_ml_per_g))
        return false;
    // The salts the ions form, the least soluble first, each taking its ions
    // from what the ones before left.
    std::array<double, kRqYpMax> left = o.yp_mol;
    ions.for_each_salt(idx, [&](const IonSalt& salt) {
        const double made = ions.salt_mol(left, salt);
        if (!(made > 0))
            return;
        solid += made * ml_per_mol(idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerSolid]);
        for (int j = 0; j < salt.n; ++j) {
            const size_t jj = static_cast<size_t>(j);
            left[static_cast<size_t>(ions.position(salt.ion[jj]))] -= salt.per_mol[jj] * made;
        }
    });
    return !(liquid > kHeapGaps * solid);
}

} // namespace

bool only_moistens(Laboratory& lab, int i)
{
    const LibIndex& idx = lib_index(lab);
    const RONGQI& o = lab.exp.myrq[i];
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    return moistens(idx, lab.lib, o, slots, n);
}

double gas_solubility_share(double wendu)
{
    if (!(wendu > kRoomTemperature))
        return 1.0;
    if (!(wendu < kMaxLiquidTemperature))
        return 0.0;
    return (kMaxLiquidTemperature - wendu) / (kMaxLiquidTemperature - kRoomTemperature);
}

double water_for_gas(double water_g, double solutes_g)
{
    if (!(water_g > 0))
        return 0.0;
    const double per_g = std::max(0.0, solutes_g) / water_g;
    if (!(per_g > kDiluteSolutes))
        return water_g;
    if (!(per_g < kNoGasSolutes))
        return 0.0;
    return water_g * (kNoGasSolutes - per_g) / (kNoGasSolutes - kDiluteSolutes);
}

double dissolve_rq(Laboratory& lab, int i, double* gas_in)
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

    // What a dissolved gas holds in its hydrated forms (H2SO3 of SO2), as
    // mol of the gas: it counts with the gas against its solubility.
    auto hydrated = [&](int y) {
        double n = 0;
        for (const Hydrate& h : idx.hydrates[static_cast<size_t>(y)])
            for (int k = 0; k < known; ++k)
                if (slots[static_cast<size_t>(k)].yp == h.form) {
                    n += std::max(0.0, o.yp_mol[static_cast<size_t>(k)]) * h.per_mol;
                    break;
                }
        return n;
    };

    // The grams of the object's species y and of its hydrated forms.
    auto own_g = [&](int y) {
        double g = 0;
        for (int k = 0; k < known; ++k) {
            const int s = slots[static_cast<size_t>(k)].yp;
            bool own = s == y;
            if (!own && s >= 0)
                for (const Hydrate& h : idx.hydrates[static_cast<size_t>(y)])
                    own = own || h.form == s;
            if (own && usable(s))
                g += std::max(0.0, o.yp_mol[static_cast<size_t>(k)]) * lib.allyp[s].mol_mass;
        }
        return g;
    };
    // The grams of all solutes, dissolved species and ions, told once when
    // the first gas is met.
    std::optional<double> solutes;
    auto solutes_g = [&] {
        if (!solutes) {
            double g = 0;
            for (int k = 0; k < known; ++k) {
                const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
                if ((sp.phase == YpPhase::Dissolved || sp.phase == YpPhase::Ion) && usable(sp.yp))
                    g += std::max(0.0, o.yp_mol[static_cast<size_t>(k)]) * lib.allyp[sp.yp].mol_mass;
            }
            solutes = g;
        }
        return *solutes;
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

    // No gas dissolves in a liquid that only moistens the solids. Told
    // once, when the first gas is met, from the amounts as they are.
    std::optional<bool> moisture;
    auto only_moisture = [&] {
        if (!moisture)
            moisture = moistens(idx, lib, o, slots, known);
        return *moisture;
    };

    // The water in which the gas whose dissolved form is d dissolves:
    // what the other solutes leave it.
    // While all the solutes together leave it the whole water, so do the
    // others.
    auto gas_water = [&](int d) {
        if (water > 0 && !(solutes_g() / water > kDiluteSolutes))
            return water;
        return water_for_gas(water, solutes_g() - own_g(d));
    };

    double left = 0; // gas out of the liquid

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
            // when the library has no solid form, into the gas; a gas held
            // in its hydrated forms too leaves what exceeds its solubility
            // of its own dissolved form. A gas is held by the water the other
            // solutes leave it; one held in hydrated forms too only up to its
            // share at the temperature.
            const bool solid = usable(partner[kPartnerSolid]);
            const int form = solid ? partner[kPartnerSolid] : partner[kPartnerGas];
            if (!usable(form)) {
                // Without water nothing stays dissolved: a species that
                // has no solid or gas form becomes the solid the library
                // makes of it alone (the colloid dried, the coagulated
                // precipitate).
                const int dry = idx.dry_form[static_cast<size_t>(y)];
                if (!(water > 0) && usable(dry) && o.yp_mol[kk] > 0) {
                    const int to = find_or_append(dry);
                    if (to >= 0)
                        move_mol(o, k, to, o.yp_mol[kk]);
                }
                continue;
            }
            double held = limit;
            if (!solid) {
                held = 0.01 * gas_water(y) * rec.solubility;
                if (!idx.hydrates[static_cast<size_t>(y)].empty())
                    held *= gas_solubility_share(o.wendu);
            }
            const double mass = rec.mol_mass * (o.yp_mol[kk] + hydrated(y));
            if (!(mass > held))
                continue;
            const double excess = std::min(o.yp_mol[kk], (mass - held) / rec.mol_mass);
            if (!(excess > 0))
                continue;
            const int to = find_or_append(form);
            if (to >= 0) {
                move_mol(o, k, to, excess);
                if (!solid)
                    left += excess;
            }
            continue;
        }
        // Dissolution, at most 0.1 mol per second; a gas takes less in
        // warm water, and none in moisture.
        const int d = partner[kPartnerDissolved];
        if (!usable(d) || (ph == YpPhase::Gas && only_moisture()))
            continue;
        const int to = find_or_append(d);
        if (to < 0)
            continue;
        const double take =
            ph == YpPhase::Gas ? 0.01 * gas_water(d) * rec.solubility * gas_solubility_share(o.wendu) : limit;
        const double dm = lib.allyp[d].mol_mass;
        const double held = dm * (o.yp_mol[static_cast<size_t>(to)] + as_ions(d) + hydrated(d));
        if (!(held < take))
            continue;
        double amount = (take - held) / dm;
        amount = std::min(amount, o.yp_mol[kk]);
        amount = std::min(amount, 0.1 * lab.exp.sim_dt);
        if (amount > 0) {
            move_mol(o, k, to, amount);
            if (ph == YpPhase::Gas && gas_in)
                *gas_in += amount;
        }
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
    if (!(water > 0)) {
        // Without water no ion stays: what the salts above leave of them is
        // the rounding of their amounts, or the water's own ionisation.
        for (int k = 0; k < known; ++k) {
            double& mol = o.yp_mol[static_cast<size_t>(k)];
            if (slots[static_cast<size_t>(k)].phase == YpPhase::Ion && mol > 0 && mol < kDryIonResidue)
                mol = 0;
        }
    }
    return left;
}

void carry_off_with_steam(Laboratory& lab, int i, double share)
{
    if (!(share > 0))
        return;
    share = std::min(kSteamAcidShare * share, 1.0);
    const LibIndex& idx = lib_index(lab);
    RONGQI& o = lab.exp.myrq[i];
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    // A volatile acid is a salt of the index that leaves the water as its
    // gas, having no solid.
    auto volatile_acid = [&](const IonSalt& salt) {
        return salt.form >= 0 && salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerGas];
    };
    // The water is read as the ions it holds, with the ionic option on and
    // off alike: the ions themselves, and those of every dissolved salt or
    // acid. The hydrogen ions beyond the hydroxide ions (those of the
    // water's own ionisation, which a neutral salt solution holds, are
    // none) stay first with the anions of the acids that do not leave the
    // water (sulfuric acid), then the ions form their salts, the least
    // soluble first; the volatile acids among them leave. A solution of
    // sodium chloride and nitric acid thus loses nitric acid, and one of
    // sodium chloride and sulfuric acid, or of hydrochloric acid and sodium
    // sulfate, which hold the same ions, keeps its chloride.
    Held ions;
    std::array<double, kRqYpMax> left{};
    // Per ion, the position of its amount in `left`: the species' own, or
    // one past the species for an ion the vessel holds in salts only.
    int extra = 0;
    auto ion_slot = [&](int yp) {
        int k = ions.position(yp);
        if (k < 0 && n + extra < kRqYpMax) {
            k = n + extra++;
            ions.add(yp, k);
        }
        return k;
    };
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& s = slots[static_cast<size_t>(k)];
        if (salt_ion(idx, s.phase, s.yp) && ions.position(s.yp) < 0)
            ions.add(s.yp, k);
    }
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& s = slots[static_cast<size_t>(k)];
        const double mol = std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
        if (salt_ion(idx, s.phase, s.yp)) {
            left[static_cast<size_t>(ions.position(s.yp))] += mol;
            continue;
        }
        if (s.phase != YpPhase::Dissolved || s.yp < 0 || !(mol > 0))
            continue;
        const int salt = idx.salt_of[static_cast<size_t>(s.yp)];
        if (salt < 0)
            continue;
        const IonSalt& of = idx.ion_salts[static_cast<size_t>(salt)];
        for (int j = 0; j < of.n; ++j) {
            const int at = ion_slot(of.ion[static_cast<size_t>(j)]);
            if (at >= 0)
                left[static_cast<size_t>(at)] += mol * of.per_mol[static_cast<size_t>(j)];
        }
    }
    if (ions.empty())
        return;
    const int h = ions.position(find_yp(lab.lib, kHydrogenIonName));
    if (h >= 0) {
        const int oh = find_rq_yp(o, kHydroxideIonName);
        const double water_ions = oh < 0 ? 0.0 : std::max(0.0, o.yp_mol[static_cast<size_t>(oh)]);
        left[static_cast<size_t>(h)] = std::max(0.0, left[static_cast<size_t>(h)] - water_ions);
    }
    auto take = [&](const IonSalt& salt) {
        const double pairs = ions.salt_mol(left, salt);
        if (!(pairs > 0))
            return 0.0;
        for (int j = 0; j < salt.n; ++j)
            left[static_cast<size_t>(ions.position(salt.ion[static_cast<size_t>(j)]))] -=
                pairs * salt.per_mol[static_cast<size_t>(j)];
        return pairs;
    };
    for (const IonSalt& acid : idx.fixed_acids)
        take(acid);
    ions.for_each_salt(idx, [&](const IonSalt& salt) {
        const double pairs = take(salt);
        if (!(pairs > 0) || !volatile_acid(salt))
            return;
        // What leaves: the dissolved acid first, then its ions.
        double out = share * pairs;
        const int acid = find_rq_yp(o, lab.lib.allyp[static_cast<size_t>(salt.dissolved)].name);
        if (acid >= 0) {
            double& mol = o.yp_mol[static_cast<size_t>(acid)];
            const double from_acid = std::clamp(mol, 0.0, out);
            mol -= from_acid;
            out -= from_acid;
        }
        if (!(out > 0))
            return;
        for (int j = 0; j < salt.n; ++j) {
            const int k = ions.position(salt.ion[static_cast<size_t>(j)]);
            if (k >= 0 && k < n)
                o.yp_mol[static_cast<size_t>(k)] =
                    std::max(0.0, o.yp_mol[static_cast<size_t>(k)] - out * salt.per_mol[static_cast<size_t>(j)]);
        }
    });
}

void step_rq(Laboratory& lab, int i)
{
    double left = 0;
    if (lab.exp.myrq[i].rongjie == 1)
        left += dissolve_rq(lab, i);
    // qiti_new: the gas its reactions form; of it, what formed in the
    // liquid itself rather than at a solid.
    const GasFormed gas = react_rq(lab, i);
    double back = gas.taken_back();
    if (lab.exp.myrq[i].rongjie == 1)
        left += dissolve_rq(lab, i, &back);
    RONGQI& o = lab.exp.myrq[i];
    // Gas that the step's reactions take up again never rises, wherever it
    // formed, whether they take it as gas or as it is held in the water: a
    // solid that a weak acid's trace of hydrogen ions takes forms again as
    // the gas, or the gas the liquid dissolved of it in the step before, is
    // taken back (calcium carbonate beside hypochlorous acid, with carbon
    // dioxide to spare or without). Gas formed in the liquid that the liquid
    // takes up again in the same step does not rise either: the equilibria
    // that hold a dissolved gas (carbonic acid in soda water) form and take
    // back a little of it in every step. A solid's gas rises through the
    // liquid even while the liquid dissolves some of it.
    const double at_solid = std::max(0.0, o.qiti_new - gas.in_liquid);
    const double solid_back = std::min(at_solid, gas.taken_back());
    const double liquid_back = std::min(gas.in_liquid, back - solid_back);
    o.qiti_new = std::max(0.0, o.qiti_new - solid_back - liquid_back);
    // Less than this a step is the rounding of the equilibria that hold the
    // gas, not gas that leaves.
    constexpr double kGasNoise = 1e-12;
    if (left > kGasNoise)
        o.qiti_new += left;
}

} // namespace tesmora::lab
