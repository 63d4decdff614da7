#include "lab/sim/Dissolution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "lab/sim/Heating.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"

namespace tesmora::lab {

namespace {

// The most of an ion or a dissolved species a vessel without water may hold
// as the rounding of the salts it crystallised or of the equilibria that
// made it, mol.
constexpr double kDryResidue = 1e-12;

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
    // f(y, k) for each held entry, in the order added.
    template <class F>
    void each(F f) const
    {
        for (int i = 0; i < count_; ++i)
            f(yp_[static_cast<size_t>(i)], pos_[static_cast<size_t>(i)]);
    }
    int position(int y) const
    {
        for (int i = 0; i < count_; ++i)
            if (yp_[static_cast<size_t>(i)] == y)
                return pos_[static_cast<size_t>(i)];
        return -1;
    }
    // Taken as ions of the amounts `mol` (an object's yp_mol, or amounts by
    // the same positions): the mol of the salt they could form (0 when one
    // is missing).
    template <class Amounts>
    double salt_mol(const Amounts& mol, const IonSalt& salt) const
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
    // Takes the salt's ions for `made` mol of it from the amounts `mol`.
    template <class Amounts>
    void take(Amounts& mol, const IonSalt& salt, double made) const
    {
        for (int j = 0; j < salt.n; ++j)
            mol[static_cast<size_t>(position(salt.ion[static_cast<size_t>(j)]))] -=
                salt.per_mol[static_cast<size_t>(j)] * made;
    }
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

// The ions a vessel's water holds, by position: an ion species at its own
// position in the object's list, an ion it holds only in dissolved species
// at a position past the list's first `n` (while there is room).
struct IonTally {
    explicit IonTally(int species) : n(species) {}
    Held ions;
    // Left uninitialised but at the positions of the ions held: each is
    // set as its ion is first met.
    std::array<double, 2 * kRqYpMax> mol;
    int n = 0;
    int extra = 0;
    bool lost = false; // an ion found no room (more ions than a list holds)
    // The position of ion yp, made when it has none; -1 when there is no
    // room.
    int slot(int yp)
    {
        int k = ions.position(yp);
        if (k < 0 && n + extra < static_cast<int>(mol.size())) {
            ions.add(yp, n + extra);
            k = ions.position(yp);
            if (k >= 0) {
                ++extra;
                mol[static_cast<size_t>(k)] = 0;
            }
        }
        lost = lost || k < 0;
        return k;
    }
    double of(int yp) const
    {
        const int k = yp < 0 ? -1 : ions.position(yp);
        return k < 0 ? 0.0 : mol[static_cast<size_t>(k)];
    }
    // Adds `amount` mol of the ion species yp at position k of the list.
    void own(int yp, int k, double amount)
    {
        int at = ions.position(yp);
        if (at < 0) {
            ions.add(yp, k);
            at = ions.position(yp);
            if (at >= 0)
                mol[static_cast<size_t>(at)] = 0;
        }
        if (at < 0) {
            lost = true;
            return;
        }
        mol[static_cast<size_t>(at)] += amount;
    }
    // Adds `amount` mol of dissolved species whose dissociation is `d`, as
    // its ions.
    void add(const IonSalt& d, double amount)
    {
        for (int j = 0; j < d.n; ++j) {
            const int at = slot(d.ion[static_cast<size_t>(j)]);
            if (at >= 0)
                mol[static_cast<size_t>(at)] += amount * d.per_mol[static_cast<size_t>(j)];
        }
    }
    // Pairs the hydrogen ions (library position `hydrogen`) off with the
    // hydroxide ions (`hydroxide`) as water: the mol of water.
    double neutralise(int hydrogen, int hydroxide)
    {
        const int h = hydrogen < 0 ? -1 : ions.position(hydrogen);
        const int oh = hydroxide < 0 ? -1 : ions.position(hydroxide);
        if (h < 0 || oh < 0)
            return 0;
        const double w = std::min(mol[static_cast<size_t>(h)], mol[static_cast<size_t>(oh)]);
        mol[static_cast<size_t>(h)] -= w;
        mol[static_cast<size_t>(oh)] -= w;
        return w;
    }
    // Forms as much of `salt` as its ions give and takes them: the mol made.
    double form(const IonSalt& salt)
    {
        const double made = ions.salt_mol(mol, salt);
        if (!(made > 0))
            return 0;
        ions.take(mol, salt, made);
        return made;
    }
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

// Takes `mol` of dissolved salt or acid `salt` out of object o's water,
// its ions read as the water holds them: from its dissolved form and from
// its ions (the ions first where `ions_first`: a salt crystallises out of
// them as they stand, while an acid leaves from its dissolved form first);
// what is left of it from the salts, acids and bases dissolved whole beside
// it, which the water then holds as the species they were as far as their
// ions go, and what ions are left as water and as the salts and acids they
// make (hydrochloric acid and sodium nitrate losing nitric acid keep sodium
// chloride; sodium chloride and sulfuric acid crystallising sodium sulfate
// keep hydrochloric acid). Where the ions left would make nothing the
// library holds dissolved, nothing is taken that way. The result: the mol
// taken.
double debit(Laboratory& lab, RONGQI& o, const IonSalt& salt, double mol, bool ions_first)
{
    const LibIndex& idx = lib_index(lab);
    const ChemLibrary& lib = lab.lib;
    const auto at = [&](int y) { return y < 0 ? -1 : find_rq_yp(o, lib.allyp[y].name); };
    double rest = mol;
    auto from_dissolved = [&] {
        if (const int k = at(salt.dissolved); k >= 0 && rest > 0) {
            double& have = o.yp_mol[static_cast<size_t>(k)];
            const double a = std::clamp(have, 0.0, rest);
            have -= a;
            rest -= a;
        }
    };
    auto from_ions = [&] {
        std::array<int, kFcsSideMax> ion{};
        double ions = rest;
        for (int j = 0; j < salt.n; ++j) {
            const size_t jj = static_cast<size_t>(j);
            ion[jj] = at(salt.ion[jj]);
            ions = ion[jj] < 0
                       ? 0.0
                       : std::min(ions, std::max(0.0, o.yp_mol[static_cast<size_t>(ion[jj])]) / salt.per_mol[jj]);
        }
        if (ions > 0) {
            for (int j = 0; j < salt.n; ++j)
                o.yp_mol[static_cast<size_t>(ion[static_cast<size_t>(j)])] -=
                    ions * salt.per_mol[static_cast<size_t>(j)];
            rest -= ions;
        }
    };
    if (ions_first) {
        from_ions();
        from_dissolved();
    } else {
        from_dissolved();
        from_ions();
    }
    if (!(rest > 0))
        return mol;
    // The water read afresh as its ions, less the rest.
    const int count = species_count(o);
    IonTally t(count);
    std::array<int, kRqYpMax> whole{}; // the dissolved species read as ions, with their dissociations
    std::array<int, kRqYpMax> whole_d{};
    int wholes = 0;
    // The ion species first, at their own positions; then the dissolved
    // species, as ions.
    for (const bool ion_pass : {true, false})
        for (int k = 0; k < count; ++k) {
            const std::string& name = o.yp_name[static_cast<size_t>(k)];
            const YpPhase ph = yp_phase(name);
            if (ph != (ion_pass ? YpPhase::Ion : YpPhase::Dissolved))
                continue;
            const int y = find_yp(lib, name);
            if (y < 0)
                continue;
            const double have = std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
            if (ion_pass) {
                t.own(y, k, have);
                continue;
            }
            const int d = idx.dissociation_of[static_cast<size_t>(y)];
            if (d < 0 || !idx.dissociations[static_cast<size_t>(d)].strong)
                continue;
            t.add(idx.dissociations[static_cast<size_t>(d)], have);
            whole[static_cast<size_t>(wholes)] = k;
            whole_d[static_cast<size_t>(wholes++)] = d;
        }
    if (t.lost || !(t.ions.salt_mol(t.mol, salt) >= rest * (1 - 1e-12)))
        return mol - rest; // too many ions to read, or too few: the rest stays
    t.ions.take(t.mol, salt, rest);
    // What the water then holds: the species dissolved whole as far as
    // their ions go, the ion species what is left of them, the hydrogen and
    // hydroxide ions left over as water, the other ions left over as the
    // salts and acids they make.
    std::array<double, kRqYpMax> keep{};
    for (int w = 0; w < wholes; ++w) {
        const int k = whole[static_cast<size_t>(w)];
        const IonSalt& d = idx.dissociations[static_cast<size_t>(whole_d[static_cast<size_t>(w)])];
        keep[static_cast<size_t>(w)] = std::min(std::max(0.0, o.yp_mol[static_cast<size_t>(k)]), t.ions.salt_mol(t.mol, d));
        t.ions.take(t.mol, d, keep[static_cast<size_t>(w)]);
    }
    std::array<std::pair<int, double>, kRqYpMax> own{};
    int owns = 0;
    t.ions.each([&](int, int k) {
        if (k < count) {
            own[static_cast<size_t>(owns++)] = {k, t.mol[static_cast<size_t>(k)]};
            t.mol[static_cast<size_t>(k)] = 0;
        }
    });
    // (The ion species' own amounts are out of the tally now.)
    const double water = t.neutralise(idx.hydrogen, idx.hydroxide);
    std::array<std::pair<int, double>, kRqYpMax> made{};
    int makes = 0;
    auto left_as = [&](const IonSalt& d) {
        const double n = t.form(d);
        if (n > kDryResidue && makes < kRqYpMax)
            made[static_cast<size_t>(makes++)] = {d.dissolved, n};
    };
    for (const IonSalt& d : idx.ion_salts)
        if (d.strong && !(d.hydrogen > 0))
            left_as(d);
    for (const IonSalt& d : idx.dissociations)
        left_as(d);
    bool placed = true;
    t.ions.each([&](int, int k) { placed = placed && (k < count || !(t.mol[static_cast<size_t>(k)] > kDryResidue)); });
    if (!placed)
        return mol - rest; // the ions left would make nothing dissolved: the rest stays
    for (int w = 0; w < wholes; ++w)
        o.yp_mol[static_cast<size_t>(whole[static_cast<size_t>(w)])] = keep[static_cast<size_t>(w)];
    for (int j = 0; j < owns; ++j)
        o.yp_mol[static_cast<size_t>(own[static_cast<size_t>(j)].first)] = own[static_cast<size_t>(j)].second;
    auto put = [&](int y, double n) {
        if (const int to = find_or_append_rq_yp(o, lib.allyp[y].name); to >= 0)
            o.yp_mol[static_cast<size_t>(to)] += n;
    };
    if (water > 0 && idx.water >= 0)
        put(idx.water, water);
    for (int j = 0; j < makes; ++j)
        put(made[static_cast<size_t>(j)].first, made[static_cast<size_t>(j)].second);
    return mol;
}

// A vessel the lamp heats beyond the boiling point (its liquid only
// moistens its solids, and it heats as a dry one) holds no liquid water:
// the water boils off at once, as steam.
void boil_off_above_boiling(Laboratory& lab, int i)
{
    RONGQI& o = lab.exp.myrq[i];
    if (o.heated != 1 || !(o.wendu > kMaxLiquidTemperature))
        return;
    const int k = find_rq_yp(o, kWaterName);
    if (k < 0 || !(o.yp_mol[static_cast<size_t>(k)] > 0))
        return;
    const LibIndex& idx = lib_index(lab);
    const int steam = idx.water >= 0 ? idx.partner[static_cast<size_t>(idx.water)][kPartnerGas] : -1;
    if (steam < 0)
        return;
    if (const int to = find_or_append_rq_yp(o, lab.lib.allyp[steam].name); to >= 0)
        move_mol(o, k, to, o.yp_mol[static_cast<size_t>(k)]);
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

double dissolve_rq(Laboratory& lab, int i, double* gas_in, bool after_reactions)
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

    // Adds `amount` times what `m` makes to the object; false (and nothing
    // added) when the list has no room for one of them.
    auto make = [&](const MadeOf& m, double amount) {
        std::array<int, kFcsSideMax * 2> at{};
        size_t j = 0;
        for (const auto& [y, per] : m.made) {
            if (j >= at.size() || (at[j] = find_or_append(y)) < 0)
                return false;
            ++j;
        }
        j = 0;
        for (const auto& [y, per] : m.made)
            o.yp_mol[static_cast<size_t>(at[j++])] += per * amount;
        return true;
    };
    // The crystals of a salt that hydrolyse with water do so as they come
    // out of it: the `n` mol of solid at position k that have just
    // crystallised take the water they need (their water of
    // crystallisation) from what of it has just boiled off as steam, then
    // from the liquid, whose solution they leave as it was.
    const int steam_yp = idx.water >= 0 ? idx.partner[static_cast<size_t>(idx.water)][kPartnerGas] : -1;
    auto hydrolyse_crystals = [&](int k, double n) {
        const int y = slots[static_cast<size_t>(k)].yp;
        const LibIndex::CrystalWater& c = idx.crystal_hydrolysis[static_cast<size_t>(y)];
        if (c.made.equation < 0 || !(n > 0) ||
            test_search_condition(idx.conditions[static_cast<size_t>(c.made.equation)], o, 0) != CondResult::Pass)
            return;
        double have = 0;
        for (int j = 0; j < known; ++j) {
            const int w = slots[static_cast<size_t>(j)].yp;
            if (w >= 0 && (w == idx.water || w == steam_yp))
                have += std::max(0.0, o.yp_mol[static_cast<size_t>(j)]);
        }
        const double a = std::min({n, o.yp_mol[static_cast<size_t>(k)], have / c.water});
        if (!(a > 0) || !make(c.made, a))
            return;
        o.yp_mol[static_cast<size_t>(k)] -= a;
        double need = a * c.water;
        for (const int w : {steam_yp, idx.water})
            for (int j = 0; j < known && need > 0 && w >= 0; ++j)
                if (slots[static_cast<size_t>(j)].yp == w && o.yp_mol[static_cast<size_t>(j)] > 0) {
                    const double take = std::min(need, o.yp_mol[static_cast<size_t>(j)]);
                    o.yp_mol[static_cast<size_t>(j)] -= take;
                    need -= take;
                }
    };

    // Ions count as the salt they form: a solution holds no more of a salt
    // as ions than its solubility allows, and what its ions hold beyond
    // that (when the water boils away) crystallises. A salt's ions are
    // those of its library dissociation; the least soluble salt takes its
    // ions first. The salts, acids and bases dissolved whole count as
    // their ions too, so that what crystallises is the same with the
    // ionic option on and off. The pass below notes the ions and those
    // dissolved species as it goes; a salt that dissolves before it has
    // seen them all looks at every ion.
    Held ions, whole;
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

    if (!(water > 0)) {
        // Without water the ions, and the salts, acids and bases dissolved
        // whole, are read as the ions they are, with the ionic option on
        // and off alike, and leave as what those ions make: the water's own
        // ions water (as steam); the hydrogen ions with the anions of the
        // acids that leave boiling water, the most volatile first, as their
        // gas; the other ions as their salts, the least soluble first, whose
        // crystals hydrolyse with the last water where theirs do; what
        // hydrogen ions are left with what anions are left as their acids,
        // to their gas (sulfuric acid fumes off) or dissolved, to go as the
        // loop below lets a dissolved species go; and so do salts that have
        // no solid of their own. Sodium chloride beside sulfuric acid thus
        // gives sodium sulfate and hydrogen chloride in both modes.
        IonTally t(known);
        auto whole_electrolyte = [&](const SpeciesInfo& sp) {
            const int d = sp.phase == YpPhase::Dissolved && sp.yp >= 0 ? idx.dissociation_of[static_cast<size_t>(sp.yp)] : -1;
            return d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong ? d : -1;
        };
        for (int k = 0; k < known; ++k) {
            const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
            if (sp.phase == YpPhase::Ion && sp.yp >= 0)
                t.own(sp.yp, k, std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
        }
        for (int k = 0; k < known; ++k)
            if (const int d = whole_electrolyte(slots[static_cast<size_t>(k)]); d >= 0)
                t.add(idx.dissociations[static_cast<size_t>(d)], std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
        if (!t.ions.empty() && !t.lost) {
            for (int k = 0; k < t.n; ++k) {
                const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
                if ((sp.phase == YpPhase::Ion && sp.yp >= 0) || whole_electrolyte(sp) >= 0)
                    o.yp_mol[static_cast<size_t>(k)] = 0;
            }
            if (const double w = t.neutralise(idx.hydrogen, idx.hydroxide); steam_yp >= 0 && w > 0)
                if (const int to = find_or_append(steam_yp); to >= 0)
                    o.yp_mol[static_cast<size_t>(to)] += w;
            auto leave_as = [&](const IonSalt& salt, double made) {
                if (!(made > 0))
                    return;
                const int to = find_or_append(salt.form >= 0 ? salt.form : salt.dissolved);
                if (to < 0)
                    return;
                o.yp_mol[static_cast<size_t>(to)] += made;
                if (salt.form >= 0 && salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerSolid])
                    hydrolyse_crystals(to, made);
            };
            for (const IonSalt& acid : idx.volatile_acids)
                if (acid.form >= 0)
                    leave_as(acid, t.form(acid));
            for (const IonSalt& salt : idx.ion_salts)
                if (!(salt.hydrogen > 0))
                    leave_as(salt, t.form(salt));
            for (const IonSalt& acid : idx.dissociations)
                if (acid.hydrogen > 0)
                    leave_as(acid, t.form(acid));
            for (const IonSalt& salt : idx.dissociations)
                if (salt.form < 0)
                    leave_as(salt, t.form(salt));
            // What no salt takes stays as its ion, but for the rounding of
            // the amounts.
            t.ions.each([&](int y, int k) {
                const double mol = t.mol[static_cast<size_t>(k)];
                if (!(mol > kDryResidue))
                    return;
                if (k < t.n) {
                    o.yp_mol[static_cast<size_t>(k)] = mol;
                } else if (const int to = find_or_append(y); to >= 0) {
                    o.yp_mol[static_cast<size_t>(to)] += mol;
                }
            });
        }
    }

    // The count is read afresh: species appended here are visited too.
    for (int k = 0; k < known; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const YpPhase ph = slots[kk].phase;
        if (salt_ion(idx, ph, slots[kk].yp))
            ions.add(slots[kk].yp, k);
        if (ph != YpPhase::Dissolved && ph != YpPhase::Solid && ph != YpPhase::Gas)
            continue;
        const int y = slots[kk].yp;
        if (!usable(y))
            continue;
        if (ph == YpPhase::Dissolved && water > 0 && after_reactions) {
            const int d = idx.dissociation_of[static_cast<size_t>(y)];
            if (d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong) {
                whole.add(d, k); // crystallises below, as its ions
                continue;
            }
        }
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
                // has no solid or gas form becomes what the library makes
                // of it alone (the colloid dried, the coagulated
                // precipitate; hydrogen peroxide dried, water and oxygen).
                const MadeOf& dry = idx.dry_form[static_cast<size_t>(y)];
                const double mol = o.yp_mol[kk];
                if (!(water > 0) && dry.equation >= 0 && mol > 0 && make(dry, mol))
                    o.yp_mol[kk] -= mol;
                continue;
            }
            // A species the library states no solubility for (0: known only
            // from reactions) is held by any water; what it leaves as is
            // what it dries to.
            if (!(rec.solubility > 0) && water > 0)
                continue;
            double held = limit;
            // A gas is held by what water the other solutes leave it; a
            // liquid of its own (sulfuric acid) mixes with the water
            // whatever else it holds, and a strong acid is held as its ions,
            // as a salt is.
            const int d = idx.dissociation_of[static_cast<size_t>(y)];
            const bool ions = d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong;
            if (!solid && !idx.pure_liquid[static_cast<size_t>(y)] && !ions) {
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
                else
                    hydrolyse_crystals(to, excess);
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

    if (water > 0 && (!ions.empty() || !whole.empty())) {
        IonTally t(known);
        for (int k = 0; k < known; ++k) {
            const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
            if (ions.position(sp.yp) == k)
                t.own(sp.yp, k, std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
        }
        whole.each([&](int d, int k) {
            t.add(idx.dissociations[static_cast<size_t>(d)], std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
        });
        t.ions.for_each_salt(idx, [&](const IonSalt& salt) {
            const double n = t.ions.salt_mol(t.mol, salt);
            if (!(n > 0))
                return;
            const YAOPIN& rec = lib.allyp[salt.dissolved];
            if (!(rec.solubility > 0))
                return; // held by any water, as above
            // Before the reactions, the salt's own dissolved form counts
            // beside its ions (after them, it is among the ions).
            double held = 0;
            if (!after_reactions)
                for (int k = 0; k < known; ++k)
                    if (slots[static_cast<size_t>(k)].yp == salt.dissolved) {
                        held = std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
                        break;
                    }
            const double limit = 0.01 * water * rec.solubility;
            const double excess = std::min(n, ((n + held) * rec.mol_mass - limit) / rec.mol_mass);
            if (!(excess > 0))
                return;
            const int to = find_or_append(salt.form);
            if (to < 0)
                return;
            const double took = debit(lab, o, salt, excess, true);
            look_up();
            t.ions.take(t.mol, salt, took);
            o.yp_mol[static_cast<size_t>(to)] += took;
            if (salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerSolid])
                hydrolyse_crystals(to, took);
            else
                left += took;
        });
    }
    if (water > 0) {
        // Crystals that hydrolysed with the last of the water leave the rest
        // of what it held without water, while the steam it became is there.
        double now = 0;
        for (int k = 0; k < known; ++k)
            if (slots[static_cast<size_t>(k)].yp == idx.water)
                now += o.yp_mol[static_cast<size_t>(k)];
        if (!(now > 0))
            return left + dissolve_rq(lab, i, gas_in, after_reactions);
    }
    if (!(water > 0)) {
        // Without water nothing dissolved stays: what the salts above leave
        // of the ions is the rounding of their amounts, or the water's own
        // ionisation, and what an equilibrium makes of a dissolved gas (its
        // hydrated form) the rounding of the equilibrium.
        for (int k = 0; k < known; ++k) {
            double& mol = o.yp_mol[static_cast<size_t>(k)];
            const YpPhase ph = slots[static_cast<size_t>(k)].phase;
            if ((ph == YpPhase::Ion || ph == YpPhase::Dissolved) && mol > 0 && mol < kDryResidue)
                mol = 0;
        }
    }
    return left;
}

void carry_off_with_steam(Laboratory& lab, int i, double share)
{
    if (!(share > 0))
        return;
    const LibIndex& idx = lib_index(lab);
    RONGQI& o = lab.exp.myrq[i];
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    // The liquid's volume, as a condition reads a concentration.
    double liquid_ml = 0;
    for (int k = 0; k < n; ++k)
        if (slots[static_cast<size_t>(k)].phase == YpPhase::Liquid)
            liquid_ml += std::max(0.0, o.yp_ml[static_cast<size_t>(k)]);
    // A dissolved gas held as its molecules leaves at kSteamAcidShare
    // times its concentration in the water, whatever stands beside it.
    const double gas_share = std::min(kSteamAcidShare * share, 1.0);
    // The water read as the ions it holds, with the ionic option on and off
    // alike: the ions themselves, and those of every salt, acid and base
    // dissolved whole.
    IonTally t(n);
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
        if (sp.phase == YpPhase::Ion && sp.yp >= 0)
            t.own(sp.yp, k, std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
    }
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
        const double mol = std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
        if (sp.phase == YpPhase::Dissolved && sp.yp >= 0 && mol > 0) {
            if (idx.molecular_gas[static_cast<size_t>(sp.yp)]) {
                o.yp_mol[static_cast<size_t>(k)] -= gas_share * mol;
                continue;
            }
            const int d = idx.dissociation_of[static_cast<size_t>(sp.yp)];
            if (d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong)
                t.add(idx.dissociations[static_cast<size_t>(d)], mol);
        }
    }
    const int h = t.ions.position(idx.hydrogen);
    if (h < 0 || !(liquid_ml > 0))
        return;
    // The hydrogen ions that drive an acid off: those beyond the hydroxide
    // ions (a neutral salt solution holds none), beyond those the anions of
    // the weak acids take back (their acids stand as molecules) and beyond
    // those the anions of the acids that do not leave the water hold
    // (hydrochloric acid beside sodium sulfate is held as sodium chloride
    // beside sulfuric acid is).
    t.neutralise(idx.hydrogen, idx.hydroxide);
    for (const IonSalt& acid : idx.dissociations)
        if (!acid.strong && acid.hydrogen > 0)
            t.form(acid);
    for (const IonSalt& acid : idx.fixed_acids)
        t.form(acid);
    const double free_h = t.mol[static_cast<size_t>(h)];
    const double c_h = concentration_in(free_h, liquid_ml);
    if (!(free_h > 0) || !std::isfinite(c_h))
        return;
    // A volatile acid leaves with the steam as its vapour goes with its
    // ions: the steam holds it, for each mol of its anion in the water, at
    // the product of its hydrogen ions' and its anion's concentrations over
    // its steam level squared. At its steam level (the azeotrope) the acid
    // boils off at its own concentration; below it the steam is poorer in
    // it than the water, which boiling therefore concentrates (1 mol/L
    // nitric or hydrochloric acid boiled down to half reads about
    // 2 mol/L), the more so the more dilute; above it, richer, so that a
    // concentrated acid boils down to it. Of several, the most volatile
    // goes most.
    std::array<double, kRqYpMax> out{};
    double need_h = 0;
    for (size_t a = 0; a < idx.volatile_acids.size() && a < out.size(); ++a) {
        const IonSalt& acid = idx.volatile_acids[a];
        double anion = std::numeric_limits<double>::infinity();
        for (int j = 0; j < acid.n; ++j)
            if (acid.ion[static_cast<size_t>(j)] != idx.hydrogen)
                anion = std::min(anion, t.of(acid.ion[static_cast<size_t>(j)]) / acid.per_mol[static_cast<size_t>(j)]);
        if (!(anion > 0) || !std::isfinite(anion))
            continue;
        const double c_anion = concentration_in(anion, liquid_ml);
        out[a] = std::min(anion, share * anion * c_h * c_anion / (acid.steam_level * acid.steam_level));
        need_h += out[a] * acid.hydrogen;
    }
    const double scale = need_h > free_h ? free_h / need_h : 1.0;
    for (size_t a = 0; a < idx.volatile_acids.size() && a < out.size(); ++a)
        if (out[a] > 0)
            debit(lab, o, idx.volatile_acids[a], out[a] * scale, false);
}

void step_rq(Laboratory& lab, int i)
{
    boil_off_above_boiling(lab, i);
    double left = 0;
    if (lab.exp.myrq[i].rongjie == 1)
        left += dissolve_rq(lab, i);
    // qiti_new: the gas its reactions form; of it, what formed in the
    // liquid itself rather than at a solid.
    const GasFormed gas = react_rq(lab, i);
    double back = gas.taken_back();
    if (lab.exp.myrq[i].rongjie == 1)
        left += dissolve_rq(lab, i, &back, true);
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
