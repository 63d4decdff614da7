#include "lab/sim/Dissolution.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>

#include "lab/sim/Amounts.h"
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

// The dissociation by which a dissolved reagent y is read as its ions: a
// strong electrolyte's (a salt, acid or base dissolved whole), or -1.
int whole_dissociation(const LibIndex& idx, YpPhase phase, int y)
{
    const int d = phase == YpPhase::Dissolved && y >= 0 ? idx.dissociation_of[static_cast<size_t>(y)] : -1;
    return d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong ? d : -1;
}

// Object o's water read as the ions it holds, with the ionic option on and
// off alike: its ion species at their own positions (of its first n
// species, `slots`), and the ions of every salt, acid and base dissolved
// whole but the reagent `except`.
void read_as_ions(IonTally& t, const LibIndex& idx, const RONGQI& o, const SpeciesInfos& slots, int n, int except = -1)
{
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
        if (sp.phase == YpPhase::Ion && sp.yp >= 0)
            t.own(sp.yp, k, std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
    }
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
        if (const int d = whole_dissociation(idx, sp.phase, sp.yp); d >= 0 && sp.yp != except)
            t.add(idx.dissociations[static_cast<size_t>(d)], std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
    }
}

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

// A vessel hotter than the boiling point holds no liquid water, whether
// the lamp heats it (its liquid only moistens its solids, and it heats as a
// dry one) or it cools once the lamp is taken away: what water is left in
// it or forms in it (a salt's decomposition, carbon in hot concentrated
// sulfuric acid) boils off at once, as steam. (Water poured in first cools
// the vessel to the temperature of the mixture.)
void boil_off_above_boiling(Laboratory& lab, int i)
{
    RONGQI& o = lab.exp.myrq[i];
    if (!(o.wendu > kMaxLiquidTemperature))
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

// The species of object i as a dissolution pass reads and changes them:
// each species' library position and state, looked up once (only the pass
// changes the list, by appending).
class Vessel {
public:
    Vessel(Laboratory& lab, int i)
        : lab(lab), idx(lib_index(lab)), lib(lab.lib), o(lab.exp.myrq[i]), known(species_infos(lab, o, slots))
    {
    }
    bool usable(int y) const { return y >= 0 && lib.allyp[y].mol_mass > 0; }
    void look_up() { known = species_infos(lab, o, slots, known); }
    int yp(int k) const { return slots[static_cast<size_t>(k)].yp; }
    YpPhase phase(int k) const { return slots[static_cast<size_t>(k)].phase; }
    double& mol(int k) { return o.yp_mol[static_cast<size_t>(k)]; }
    // The first species of the object that is the reagent y, appended when
    // missing; -1 when the list is full. A name the library holds is that
    // reagent exactly when their positions agree.
    int find_or_append(int y)
    {
        for (int k = 0; k < known; ++k)
            if (yp(k) == y)
                return k;
        const int k = append_rq_yp(o, lib.allyp[y].name);
        look_up();
        return k;
    }
    // The mol of the object's water (H2O(液体)) and of its steam.
    double of(int y) const
    {
        double n = 0;
        for (int k = 0; k < known && y >= 0; ++k)
            if (slots[static_cast<size_t>(k)].yp == y)
                n += std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
        return n;
    }
    int steam() const { return idx.water >= 0 ? idx.partner[static_cast<size_t>(idx.water)][kPartnerGas] : -1; }
    // The grams of the object's water.
    double water_g() const
    {
        for (int k = 0; k < known && usable(idx.water); ++k)
            if (yp(k) == idx.water)
                return o.yp_mol[static_cast<size_t>(k)] * lib.allyp[idx.water].mol_mass;
        return 0;
    }
    // Adds `amount` times what `m` makes to the object; false (and nothing
    // added) when the list has no room for one of them.
    bool make(const MadeOf& m, double amount)
    {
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
    }
    // Moves `amount` of species k into the reagent y (appended when
    // missing); false when the list has no room for it.
    bool turn_into(int k, int y, double amount)
    {
        const int to = find_or_append(y);
        if (to < 0)
            return false;
        move_mol(o, k, to, amount);
        return true;
    }
    // The crystals of a salt that hydrolyse with water do so as they come
    // out of it: the `n` mol of solid at position k that have just
    // crystallised take the water they need (their water of
    // crystallisation) from what of it has just boiled off as steam, then
    // from the liquid, whose solution they leave as it was.
    void hydrolyse_crystals(int k, double n)
    {
        const LibIndex::CrystalWater& c = idx.crystal_hydrolysis[static_cast<size_t>(yp(k))];
        if (c.made.equation < 0 || !(n > 0) ||
            test_search_condition(idx.conditions[static_cast<size_t>(c.made.equation)], o, 0) != CondResult::Pass)
            return;
        const int steam_yp = steam();
        const double have = of(idx.water) + of(steam_yp);
        const double a = std::min({n, o.yp_mol[static_cast<size_t>(k)], have / c.water});
        if (!(a > 0) || !make(c.made, a))
            return;
        o.yp_mol[static_cast<size_t>(k)] -= a;
        double need = a * c.water;
        for (const int w : {steam_yp, idx.water})
            for (int j = 0; j < known && need > 0 && w >= 0; ++j)
                if (yp(j) == w && o.yp_mol[static_cast<size_t>(j)] > 0) {
                    const double take = std::min(need, o.yp_mol[static_cast<size_t>(j)]);
                    o.yp_mol[static_cast<size_t>(j)] -= take;
                    need -= take;
                }
    }

    Laboratory& lab;
    const LibIndex& idx;
    const ChemLibrary& lib;
    RONGQI& o;
    SpeciesInfos slots;
    int known;
};

// How far ions can all find partners: a network of the ions a vessel holds,
// each cation joined to each anion that a dissociation of the library makes
// a species of, through which their charges flow (the cations' from a
// source, the anions' to a sink). Its greatest flow is the charge of the
// ions that can be paired off at once; a dissociation that is not one
// cation and one anion whose charges balance takes no part.
class IonNetwork {
public:
    // The ions of `t` (at most kMaxIons, those with a charge) and the
    // dissociations of `pairs` whose ions it holds.
    IonNetwork(const LibIndex& idx, const IonTally& t, const std::vector<IonSalt>& pairs)
    {
        t.ions.each([&](int y, int k) {
            const double z = idx.charge[static_cast<size_t>(y)];
            if (ions_ < kMaxIons && z != 0 && std::isfinite(z)) {
                ion_[static_cast<size_t>(ions_)] = y;
                at_[static_cast<size_t>(ions_)] = k;
                z_[static_cast<size_t>(ions_++)] = z;
            }
        });
        for (size_t p = 0; p < pairs.size(); ++p) {
            int c = -1, a = -1;
            if (charge_of(pairs[p], &c, &a) > 0 && c >= 0 && c < kMaxIons && a >= 0 && a < kMaxIons)
                joined_[static_cast<size_t>(c)].set(static_cast<size_t>(a));
        }
    }
    // The charge of the ions of amounts `mol` (by the tally's positions)
    // that can be paired off.
    template <class Amounts>
    double paired(const Amounts& mol) const
    {
        // Nodes: 0 the source, 1 the sink, 2 + j the ion j (only those of
        // the ions held are set).
        constexpr int kNodes = kMaxIons + 2;
        std::array<std::array<double, kNodes>, kNodes> cap;
        const int n = ions_ + 2;
        for (int u = 0; u < n; ++u)
            std::fill_n(cap[static_cast<size_t>(u)].begin(), n, 0.0);
        for (int j = 0; j < ions_; ++j) {
            const double q = std::max(0.0, mol[static_cast<size_t>(at_[static_cast<size_t>(j)])]) *
                             std::fabs(z_[static_cast<size_t>(j)]);
            if (z_[static_cast<size_t>(j)] > 0)
                cap[0][static_cast<size_t>(2 + j)] = q;
            else
                cap[static_cast<size_t>(2 + j)][1] = q;
            for (int a = 0; a < ions_; ++a)
                if (joined_[static_cast<size_t>(j)].test(static_cast<size_t>(a)))
                    cap[static_cast<size_t>(2 + j)][static_cast<size_t>(2 + a)] = std::numeric_limits<double>::infinity();
        }
        // Augmenting paths, the shortest first.
        double flow = 0;
        for (;;) {
            std::array<int, kNodes> from;
            std::fill_n(from.begin(), n, -1);
            from[0] = 0;
            std::array<int, kNodes> queue;
            int head = 0, tail = 0;
            queue[static_cast<size_t>(tail++)] = 0;
            while (head < tail && from[1] < 0) {
                const int u = queue[static_cast<size_t>(head++)];
                for (int v = 0; v < n; ++v)
                    if (from[static_cast<size_t>(v)] < 0 && cap[static_cast<size_t>(u)][static_cast<size_t>(v)] > 0) {
                        from[static_cast<size_t>(v)] = u;
                        queue[static_cast<size_t>(tail++)] = v;
                    }
            }
            if (from[1] < 0)
                return flow;
            double push = std::numeric_limits<double>::infinity();
            for (int v = 1; v != 0; v = from[static_cast<size_t>(v)])
                push = std::min(push, cap[static_cast<size_t>(from[static_cast<size_t>(v)])][static_cast<size_t>(v)]);
            if (!(push > 0) || !std::isfinite(push))
                return flow;
            for (int v = 1; v != 0; v = from[static_cast<size_t>(v)]) {
                const int u = from[static_cast<size_t>(v)];
                cap[static_cast<size_t>(u)][static_cast<size_t>(v)] -= push;
                cap[static_cast<size_t>(v)][static_cast<size_t>(u)] += push;
            }
            flow += push;
        }
    }
    // The charge a mol of the species of dissociation d pairs off, with its
    // cation and anion among the network's ions; 0 when it takes no part.
    double charge_of(const IonSalt& d, int* cation = nullptr, int* anion = nullptr) const
    {
        if (d.n != 2)
            return 0;
        const int a = node(d.ion[0]), b = node(d.ion[1]);
        if (a < 0 || b < 0 || z_[static_cast<size_t>(a)] * z_[static_cast<size_t>(b)] >= 0)
            return 0;
        const bool a_cation = z_[static_cast<size_t>(a)] > 0;
        const int c = a_cation ? a : b, n = a_cation ? b : a;
        const double per_c = d.per_mol[a_cation ? 0 : 1], per_n = d.per_mol[a_cation ? 1 : 0];
        const double e = per_c * z_[static_cast<size_t>(c)];
        if (!(e > 0) || std::fabs(e + per_n * z_[static_cast<size_t>(n)]) > 1e-9 * e)
            return 0;
        if (cation)
            *cation = c;
        if (anion)
            *anion = n;
        return e;
    }
    // Of the ions `ions` of amounts `mol`, the most mol of the species of
    // dissociation d, up to `most`, that forms while every other ion still
    // finds a partner as far as it does now: a bisection, the rest read with
    // d still there to form more of it. `e`: the charge a mol of it pairs
    // off, for one that is no dissociation of the network (the water that
    // hydrogen and hydroxide ions make).
    template <class Amounts>
    double most_leaving_partners(const Held& ions, const Amounts& mol, const IonSalt& d, double most, double e = 0) const
    {
        if (!(e > 0))
            e = charge_of(d);
        if (!(e > 0) || !(most > 0))
            return most;
        const double all = paired(mol);
        auto leaves_all = [&](double x) {
            Amounts rest = mol;
            ions.take(rest, d, x);
            return x * e + paired(rest) >= all * (1 - 1e-14);
        };
        if (leaves_all(most))
            return most;
        double lo = 0, hi = most;
        for (int it = 0; it < 60 && hi - lo > 1e-15 * most; ++it) {
            const double mid = 0.5 * (lo + hi);
            (leaves_all(mid) ? lo : hi) = mid;
        }
        return lo;
    }

private:
    static constexpr int kMaxIons = 24;
    int node(int y) const
    {
        for (int j = 0; j < ions_; ++j)
            if (ion_[static_cast<size_t>(j)] == y)
                return j;
        return -1;
    }
    // Left uninitialised beyond ions_.
    std::array<int, kMaxIons> ion_;
    std::array<int, kMaxIons> at_;
    std::array<double, kMaxIons> z_;
    int ions_ = 0;
    std::array<std::bitset<kMaxIons>, kMaxIons> joined_{}; // cation j, anion a
};

// Without water no ion stands alone. The ions, and the salts, acids and
// bases dissolved whole, read as the ions they are, with the ionic option
// on and off alike, pair off: the hydrogen ions with the hydroxide ions as
// water (steam), the other ions as the species the library's dissociations
// make of them, or as the precipitates its ionic equations make of them
// at once (zinc and sulfide ions as zinc sulfide), in the order of
// LibIndex::dry_pairs (an acid that leaves boiling water first, then the
// precipitates, then the least soluble salt), each only so far as
// it leaves every other ion a partner. Hydrochloric acid and sodium
// nitrate thus leave sodium nitrate and hydrogen chloride in both modes,
// while sodium, ammonium, chloride and hydrogen sulfide ions pair off as
// ammonium chloride and sodium hydrogen sulfide, not as sodium chloride
// beside ions that make no salt: a pair with no salt of its own stays the
// salts it came from. An ion that no dissociation gives a partner stays
// (none does with the ionic option off, where the salts dissolved whole
// always find their own partners again). The ions' positions in the
// object's list; the species they make are appended.
void pair_ions(Vessel& v)
{
    const LibIndex& idx = v.idx;
    IonTally t(v.known);
    read_as_ions(t, idx, v.o, v.slots, v.known);
    if (t.ions.empty() || t.lost)
        return;
    for (int k = 0; k < t.n; ++k)
        if (whole_dissociation(idx, v.phase(k), v.yp(k)) >= 0)
            v.mol(k) = 0;
    const IonNetwork net(idx, t, idx.dry_pairs);
    IonSalt water; // the hydrogen and hydroxide ions as water
    water.n = 2;
    water.ion = {idx.hydrogen, idx.hydroxide};
    water.per_mol = {1, 1};
    if (idx.hydrogen >= 0 && idx.hydroxide >= 0 && t.ions.position(idx.hydrogen) >= 0 &&
        t.ions.position(idx.hydroxide) >= 0) {
        const double w = net.most_leaving_partners(t.ions, t.mol, water, t.ions.salt_mol(t.mol, water), 1.0);
        if (w > 0 && v.usable(v.steam()))
            if (const int to = v.find_or_append(v.steam()); to >= 0) {
                t.ions.take(t.mol, water, w);
                v.mol(to) += w;
            }
    }
    for (size_t p = 0; p < idx.dry_pairs.size(); ++p) {
        const IonSalt& d = idx.dry_pairs[p];
        const double made = net.most_leaving_partners(t.ions, t.mol, d, t.ions.salt_mol(t.mol, d));
        if (!(made > 0))
            continue;
        t.ions.take(t.mol, d, made);
        if (const int to = v.find_or_append(d.dissolved); to >= 0)
            v.mol(to) += made;
    }
    // What no dissociation pairs off stays as its ion, but for the rounding
    // of the amounts.
    for (int k = 0; k < t.n; ++k)
        if (v.phase(k) == YpPhase::Ion && v.yp(k) >= 0)
            v.mol(k) = 0;
    t.ions.each([&](int y, int k) {
        const double left = t.mol[static_cast<size_t>(k)];
        if (!(left > kDryResidue))
            return;
        if (k < t.n)
            v.mol(k) = left;
        else if (const int to = v.find_or_append(y); to >= 0)
            v.mol(to) += left;
    });
}

// Runs the library's equation f on object v at its pace where the object's
// list does not hold it (one it holds runs in the reaction step), once its
// condition holds, as far as each of its reactants allows.
void run_unlisted(Vessel& v, int f, double pace)
{
    RONGQI& o = v.o;
    const FANGCHENGSHI& e = v.lib.allfcs[f];
    const EquationTerms& terms = v.idx.terms[static_cast<size_t>(f)];
    for (int j = 0; j < terms.reactants.n; ++j) {
        const Term& t = terms.reactants.term[static_cast<size_t>(j)];
        if (!v.usable(t.yp) || !(t.coef > 0) || !(v.of(t.yp) > 0))
            return;
    }
    for (int j = 0; j < equation_count(o.fcs_count); ++j)
        if (same_fcs(o.fcs[static_cast<size_t>(j)], e) && same_fcs(e, o.fcs[static_cast<size_t>(j)]))
            return;
    if (test_library_condition(v.lab, v.idx, o, f) != CondResult::Pass)
        return;
    double extent = e.speed * pace;
    std::array<int, kFcsSideMax> from{};
    for (int j = 0; j < terms.reactants.n; ++j) {
        const Term& t = terms.reactants.term[static_cast<size_t>(j)];
        from[static_cast<size_t>(j)] = v.find_or_append(t.yp);
        extent = std::min(extent, v.mol(from[static_cast<size_t>(j)]) / t.coef);
    }
    if (!(extent > 0))
        return;
    std::array<int, kFcsSideMax> to{};
    for (int j = 0; j < terms.products.n; ++j) {
        const Term& t = terms.products.term[static_cast<size_t>(j)];
        to[static_cast<size_t>(j)] = v.usable(t.yp) ? v.find_or_append(t.yp) : -1;
        if (to[static_cast<size_t>(j)] < 0)
            return;
    }
    for (int j = 0; j < terms.reactants.n; ++j)
        v.mol(from[static_cast<size_t>(j)]) -= terms.reactants.term[static_cast<size_t>(j)].coef * extent;
    for (int j = 0; j < terms.products.n; ++j)
        v.mol(to[static_cast<size_t>(j)]) += terms.products.term[static_cast<size_t>(j)].coef * extent;
}

// Every solid decomposes at its own temperature, and every liquid boils at
// its own boiling point, by the library's equation
// (LibIndex::decompositions) at its pace, once its condition holds: one
// that a full list keeps out (50 equations) runs here, so that ammonium
// chloride dried beside many other salts still gives off ammonia and
// hydrogen chloride, the sulfuric acid a sulfate leaves boils off above
// 338 °C, and the water of a crowded solution boils away (`solids` false:
// the liquids only, as in a vessel that holds water). So do the ions that
// find no partner without water (LibIndex::dry_ion_equations: hydrogen
// sulfite ions give off sulfur dioxide, ammonium and sulfide ions ammonia
// and hydrogen sulfide).
void decompose_and_boil(Vessel& v, bool solids = true)
{
    const double pace = v.lab.exp.sim_dt * speed_factor(v.o.speed);
    const int known = v.known;
    for (int k = 0; k < known; ++k) {
        const int y = v.yp(k);
        if (!v.usable(y) || !(v.mol(k) > 0))
            continue;
        const YpPhase ph = v.phase(k);
        // A liquid below its boiling point is passed over at once (a
        // solution's water, most steps).
        const bool boils = ph == YpPhase::Liquid && !(v.o.wendu < v.idx.boils_at[static_cast<size_t>(y)]);
        if ((solids && ph == YpPhase::Solid) || boils)
            for (const int f : v.idx.decompositions[static_cast<size_t>(y)])
                run_unlisted(v, f, pace);
    }
}

void decompose_dry_ions(Vessel& v)
{
    const double pace = v.lab.exp.sim_dt * speed_factor(v.o.speed);
    for (const int f : v.idx.dry_ion_equations)
        run_unlisted(v, f, pace);
}

// Whether object v holds a liquid other than the reagent y and water, no
// hotter than that liquid's boiling point (the library's,
// kMaxLiquidTemperature where it names none): a liquid that holds what it
// has dissolved. (A liquid is hotter than its boiling point where it only
// moistens the solids, heated as a dry vessel.)
bool holds_other_liquid(Vessel& v, int y)
{
    for (int k = 0; k < v.known; ++k) {
        const int l = v.yp(k);
        if (v.phase(k) != YpPhase::Liquid || l == y || l == v.idx.water || !(v.mol(k) > 0))
            continue;
        const double boils = l >= 0 && v.idx.boils_at[static_cast<size_t>(l)] > 0 ? v.idx.boils_at[static_cast<size_t>(l)]
                                                                                : kMaxLiquidTemperature;
        if (!(v.o.wendu > boils))
            return true;
    }
    return false;
}

// Whether the dissolved species y, a gas, leaves a liquid at the object's
// temperature: at or above the temperature at which the library lets it
// leave one (LibIndex::boils_at; none named: never by this).
bool leaves_a_liquid(const Vessel& v, int y)
{
    const double boils = v.idx.boils_at[static_cast<size_t>(y)];
    return boils > 0 && !(v.o.wendu < boils);
}

// Whether another liquid of object v keeps the dissolved gas y that the
// water does not hold: one below its boiling point, while y is short of the
// temperature at which it leaves a liquid (as without water).
bool kept_by_other_liquid(Vessel& v, int y)
{
    return holds_other_liquid(v, -1) && !leaves_a_liquid(v, y);
}

} // namespace

double dry_rq(Laboratory& lab, int i)
{
    Vessel v(lab, i);
    const LibIndex& idx = v.idx;
    pair_ions(v);
    decompose_dry_ions(v);
    pair_ions(v);
    double left = 0; // gas out of the vessel's liquid
    // The count is read afresh: species appended here are visited too.
    for (int k = 0; k < v.known; ++k) {
        const int y = v.yp(k);
        const double mol = v.mol(k);
        // A solid or a gas has its dissolved form listed, as in water,
        // where none of it dissolves.
        if ((v.phase(k) == YpPhase::Solid || v.phase(k) == YpPhase::Gas) && v.usable(y) &&
            v.usable(idx.partner[static_cast<size_t>(y)][kPartnerDissolved]))
            v.find_or_append(idx.partner[static_cast<size_t>(y)][kPartnerDissolved]);
        if (v.phase(k) != YpPhase::Dissolved || !v.usable(y) || !(mol > 0))
            continue;
        const auto& partner = idx.partner[static_cast<size_t>(y)];
        const auto [gas, per_gas] = idx.held_gas[static_cast<size_t>(y)];
        if (v.usable(partner[kPartnerSolid])) {
            // A salt, a base or any substance with a solid crystallises.
            const int to = v.find_or_append(partner[kPartnerSolid]);
            if (to >= 0) {
                move_mol(v.o, k, to, mol);
                v.hydrolyse_crystals(to, mol);
            }
        } else if (gas >= 0 && partner[kPartnerGas] < 0) {
            // A gas held in a hydrated form leaves as the gas, and the water
            // that held it as steam.
            const int d = idx.partner[static_cast<size_t>(gas)][kPartnerDissolved];
            double water = 0;
            for (const Hydrate& h : d < 0 ? std::vector<Hydrate>{} : idx.hydrates[static_cast<size_t>(d)])
                if (h.form == y)
                    water = h.water;
            const int to = v.find_or_append(gas);
            const int steam = water > 0 && v.usable(v.steam()) ? v.find_or_append(v.steam()) : -1;
            if (to >= 0 && (steam >= 0 || !(water > 0))) {
                v.mol(k) -= mol;
                v.mol(to) += per_gas * mol;
                if (steam >= 0)
                    v.mol(steam) += water * mol;
                left += per_gas * mol;
            }
        } else if (v.usable(partner[kPartnerGas])) {
            // A liquid of its own is still a liquid: another liquid holds
            // it below its boiling point, or it is its own liquid, which
            // boils by the library's equation. A gas is held by another
            // liquid below the temperature at which the library lets it
            // leave one (none named: at any); it leaves a vessel without
            // liquid, but where the library says at what temperature it
            // boils without water (bromine): there.
            const bool hot = leaves_a_liquid(v, y);
            if (idx.pure_liquid[static_cast<size_t>(y)]) {
                const double liquid_boils = idx.boils_at[static_cast<size_t>(partner[kPartnerLiquid])];
                if (!holds_other_liquid(v, partner[kPartnerLiquid]) || (liquid_boils > 0 && !(v.o.wendu < liquid_boils)))
                    v.turn_into(k, partner[kPartnerLiquid], mol);
            } else if ((holds_other_liquid(v, -1) ? hot : hot || !idx.boils_dry[static_cast<size_t>(y)]) &&
                       v.turn_into(k, partner[kPartnerGas], mol)) {
                left += mol;
            }
        } else if (const MadeOf& dry = idx.dry_form[static_cast<size_t>(y)];
                   dry.equation >= 0 &&
                   test_search_condition(idx.conditions[static_cast<size_t>(dry.equation)], v.o, 0) ==
                       CondResult::Pass &&
                   v.make(dry, mol)) {
            // What has neither becomes what the library makes of it alone,
            // at the temperature its equation names (the colloid dried, the
            // coagulated precipitate; hydrogen peroxide, water and oxygen).
            v.mol(k) -= mol;
        }
    }
    decompose_and_boil(v);
    // Water that the decompositions give off is steam in a vessel hotter
    // than the boiling point.
    boil_off_above_boiling(lab, i);
    v.look_up();
    // What an equilibrium leaves of an ion or a dissolved species is the
    // rounding of the amounts.
    for (int k = 0; k < v.known; ++k) {
        const YpPhase ph = v.phase(k);
        if ((ph == YpPhase::Ion || ph == YpPhase::Dissolved) && v.mol(k) > 0 && v.mol(k) < kDryResidue)
            v.mol(k) = 0;
    }
    return left;
}


bool only_moistens(Laboratory& lab, int i)
{
    const Vessel v(lab, i);
    return moistens(v.idx, v.lib, v.o, v.slots, v.known);
}

double boiling_point(Laboratory& lab, int i)
{
    const Vessel v(lab, i);
    double at = std::numeric_limits<double>::infinity();
    for (int k = 0; k < v.known; ++k) {
        if (v.phase(k) != YpPhase::Liquid || !(v.o.yp_mol[static_cast<size_t>(k)] > 0))
            continue;
        const double t = v.yp(k) >= 0 ? v.idx.boils_at[static_cast<size_t>(v.yp(k))] : 0.0;
        at = std::min(at, t > 0 ? t : kMaxLiquidTemperature);
    }
    return std::isfinite(at) ? at : kMaxLiquidTemperature;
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
    boil_off_above_boiling(lab, i);
    Vessel v(lab, i);
    // Once a step, beside the reactions, a vessel with water boils its
    // liquids whether or not the list holds their equations (what has no
    // water boils in the dry step); the boiling may take the last water.
    if (after_reactions && v.water_g() > 0)
        decompose_and_boil(v, false);
    const double water = v.water_g();
    if (!(water > 0))
        return dry_rq(lab, i);
    const LibIndex& idx = v.idx;
    const ChemLibrary& lib = v.lib;
    RONGQI& o = v.o;
    const SpeciesInfos& slots = v.slots;
    const int& known = v.known;
    auto usable = [&](int y) { return v.usable(y); };

    // Ions count as the salt they form: a solution holds no more of a salt
    // as ions than its solubility allows, and what its ions hold beyond
    // that (when the water boils away) crystallises. A salt's ions are
    // those of its library dissociation; the least soluble salt takes its
    // ions first. The salts, acids and bases dissolved whole count as
    // their ions too, so that what crystallises is the same with the
    // ionic option on and off. The pass below notes the ions and those
    // dissolved species as it goes. A salt that dissolves looks at every
    // ion and at every other salt dissolved whole: potassium chloride does
    // not dissolve in water whose potassium hydroxide and sodium chloride
    // already hold it to its solubility.
    Held ions, whole;
    auto as_ions = [&](int y) {
        const int s = y >= 0 && static_cast<size_t>(y) < idx.salt_of.size() ? idx.salt_of[static_cast<size_t>(y)] : -1;
        if (s < 0)
            return 0.0;
        IonTally held(known);
        read_as_ions(held, idx, o, slots, known, y);
        return held.ions.salt_mol(held.mol, idx.ion_salts[static_cast<size_t>(s)]);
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
        if (!(solutes_g() / water > kDiluteSolutes))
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
        if (ph != YpPhase::Dissolved && ph != YpPhase::Solid && ph != YpPhase::Gas)
            continue;
        const int y = slots[kk].yp;
        if (!usable(y))
            continue;
        if (ph == YpPhase::Dissolved && after_reactions) {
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
            // share at the temperature. A gas leaves after the reactions it
            // takes part in have had their turn.
            const bool solid = usable(partner[kPartnerSolid]);
            // A liquid of its own beyond what the water holds is its own
            // liquid, which boils at its boiling point.
            const bool liquid = !solid && idx.pure_liquid[static_cast<size_t>(y)];
            const int form = solid ? partner[kPartnerSolid] : liquid ? partner[kPartnerLiquid] : partner[kPartnerGas];
            if (!usable(form) || (!solid && !liquid && !after_reactions))
                continue;
            // What of a gas the water does not hold stays in another liquid
            // below that liquid's boiling point, as it does without water.
            if (!solid && !liquid && kept_by_other_liquid(v, y))
                continue;
            double held = limit;
            // A gas is held by what water the other solutes leave it; a
            // liquid of its own (sulfuric acid) mixes with the water
            // whatever else it holds, and a strong acid is held as its ions,
            // as a salt is.
            const int d = idx.dissociation_of[static_cast<size_t>(y)];
            const bool as_its_ions = d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong;
            if (!solid && !idx.pure_liquid[static_cast<size_t>(y)] && !as_its_ions) {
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
            const int to = v.find_or_append(form);
            if (to >= 0) {
                move_mol(o, k, to, excess);
                if (solid)
                    v.hydrolyse_crystals(to, excess);
                else if (!liquid)
                    left += excess;
            }
            continue;
        }
        // Dissolution, at most 0.1 mol per second; a gas takes less in
        // warm water, and none in moisture. No more dissolves than the
        // dissolved form's own solubility lets the water hold.
        const int d = partner[kPartnerDissolved];
        if (!usable(d) || (ph == YpPhase::Gas && only_moisture()))
            continue;
        const int to = v.find_or_append(d);
        if (to < 0)
            continue;
        const double take =
            ph == YpPhase::Gas ? 0.01 * gas_water(d) * rec.solubility * gas_solubility_share(o.wendu) : limit;
        const double dm = lib.allyp[d].mol_mass;
        const double held = dm * (o.yp_mol[static_cast<size_t>(to)] + as_ions(d) + hydrated(d));
        const double room = std::min(take, ph == YpPhase::Solid ? 0.01 * water * lib.allyp[d].solubility : take);
        if (!(held < room))
            continue;
        double amount = (room - held) / dm;
        amount = std::min(amount, o.yp_mol[kk]);
        amount = std::min(amount, 0.1 * lab.exp.sim_dt);
        if (amount > 0) {
            move_mol(o, k, to, amount);
            if (ph == YpPhase::Gas && gas_in)
                *gas_in += amount;
        }
    }

    if (!ions.empty() || !whole.empty()) {
        // Every ion, also those of no salt with a solid (I3- of KI3), which
        // must still find their partners.
        IonTally t(known);
        for (int k = 0; k < known; ++k) {
            const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
            if (sp.phase == YpPhase::Ion && sp.yp >= 0)
                t.own(sp.yp, k, std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
        }
        whole.each([&](int d, int k) {
            t.add(idx.dissociations[static_cast<size_t>(d)], std::max(0.0, o.yp_mol[static_cast<size_t>(k)]));
        });
        // The ions as they pair off, the water's own hydrogen and hydroxide
        // ions as water (IonNetwork).
        // Made when a salt first crystallises (on the heap: most steps
        // crystallise nothing, and the two are large).
        std::unique_ptr<IonTally> free;
        std::unique_ptr<IonNetwork> net;
        t.ions.for_each_salt(idx, [&](const IonSalt& salt) {
            const double n = t.ions.salt_mol(t.mol, salt);
            if (!(n > 0))
                return;
            const YAOPIN& rec = lib.allyp[salt.dissolved];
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
            double excess = std::min(n, ((n + held) * rec.mol_mass - limit) / rec.mol_mass);
            if (!(excess > 0))
                return;
            // An acid that would leave as its gas stays in another liquid
            // below that liquid's boiling point, as a gas does.
            if (salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerGas] &&
                kept_by_other_liquid(v, salt.dissolved))
                return;
            // A salt crystallises out of other salts' ions only so far as
            // the ions it leaves all still find partners: where they would
            // make no salt of the library, they stay the salts they came
            // from (potassium sulfate does not come out of potassium iodide
            // and magnesium sulfate, which would leave magnesium and iodide
            // ions).
            if (!net) {
                free = std::make_unique<IonTally>(t);
                free->neutralise(idx.hydrogen, idx.hydroxide);
                net = std::make_unique<IonNetwork>(idx, *free, idx.dry_pairs);
            }
            excess = net->most_leaving_partners(free->ions, free->mol, salt, excess);
            if (!(excess > 0))
                return;
            const int to = v.find_or_append(salt.form);
            if (to < 0)
                return;
            const double took = debit(lab, o, salt, excess, true);
            v.look_up();
            t.ions.take(t.mol, salt, took);
            free->ions.take(free->mol, salt, took);
            o.yp_mol[static_cast<size_t>(to)] += took;
            if (salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerSolid])
                v.hydrolyse_crystals(to, took);
            else if (salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerGas])
                left += took;
        });
    }
    // Crystals that hydrolysed with the last of the water leave the rest of
    // what it held without water, while the steam it became is there.
    if (!(v.of(idx.water) > 0))
        return left + dry_rq(lab, i);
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
    for (int k = 0; k < n; ++k) {
        const SpeciesInfo& sp = slots[static_cast<size_t>(k)];
        const double mol = std::max(0.0, o.yp_mol[static_cast<size_t>(k)]);
        if (sp.phase == YpPhase::Dissolved && sp.yp >= 0 && mol > 0 && idx.molecular_gas[static_cast<size_t>(sp.yp)])
            o.yp_mol[static_cast<size_t>(k)] -= gas_share * mol;
    }
    // The water read as the ions it holds.
    IonTally t(n);
    read_as_ions(t, idx, o, slots, n);
    const int h = t.ions.position(idx.hydrogen);
    if (h < 0 || !(liquid_ml > 0))
        return;
    // The water's ions as they pair off (IonNetwork), read before the
    // hydrogen ions are told: an acid leaves only so far as the ions it
    // leaves all still find partners (hydrobromic acid leaves copper(II)
    // chloride, not hydrochloric acid copper and bromide ions, which make
    // no salt of the library).
    std::unique_ptr<IonTally> paired;
    std::unique_ptr<IonNetwork> net;
    auto leaving = [&](const IonSalt& acid, double most) {
        if (!net) {
            paired = std::make_unique<IonTally>(n);
            read_as_ions(*paired, idx, o, slots, n);
            paired->neutralise(idx.hydrogen, idx.hydroxide);
            net = std::make_unique<IonNetwork>(idx, *paired, idx.dry_pairs);
        }
        const double leaves = net->most_leaving_partners(paired->ions, paired->mol, acid,
                                                         std::min(most, paired->ions.salt_mol(paired->mol, acid)));
        if (leaves > 0)
            paired->ions.take(paired->mol, acid, leaves);
        return leaves;
    };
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
            if (const double leaves = leaving(idx.volatile_acids[a], out[a] * scale); leaves > 0)
                debit(lab, o, idx.volatile_acids[a], leaves, false);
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
