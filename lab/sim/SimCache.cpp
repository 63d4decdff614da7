/*
 * Keeps what a simulation step would otherwise work out again: an index of the reaction library,
 * and per vessel the library entries of its species and the resolved form of its listed equations.
 * lib_index rebuilds the whole index when the library's stamp differs, filling names, terms and
 * conditions first and then the tables that read them. The per-vessel slots are compared by name,
 * except for those already checked in the running step. rq_layout reuses a vessel's derived
 * equations until its revision or the library's stamp changes, so whoever changes species,
 * equations or options must also change the revision.
 */
#include "lab/sim/SimCache.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "lab/sim/IonPairs.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SettledIons.h"

namespace tesmora::lab {

namespace {

// The reagent that library equation f takes alone to its own gas, one way
// ("HCl(溶解) == HCl(气体)"), or -1.
int own_gas_of(const LibIndex& idx, const ChemLibrary& lib, int f)
{
    const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
    // An equation that is driven to a degree does not count, since it would not empty the water of
    // the reagent; one species on each side is what "alone" means here.
    if (equation_passes(lib.allfcs[f]).equilibrium() || terms.reactants.n != 1 || terms.products.n != 1)
        return -1;
    const Term& from = terms.reactants.term[0];
    const Term& to = terms.products.term[0];
    // The sign tests must stay first, because from.yp is used as an index in the same condition.
    // The partner table then shows whether the product is the same formula in the gas state.
    if (from.yp < 0 || to.yp < 0 || idx.partner[static_cast<size_t>(from.yp)][kPartnerGas] != to.yp)
        return -1;
    return from.yp;
}

// The steam levels of the strong acids that leave boiling water: per
// dissolved reagent, the concentration a one-way library equation that
// takes it alone to its own gas reads from ("HCl(溶解) == HCl(气体)" under
// "温度>99 浓度>6"), or 0.
std::vector<double> steam_levels(const LibIndex& idx, const ChemLibrary& lib)
{
    std::vector<double> level(static_cast<size_t>(lib.allyp_count()), 0.0);
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const int y = own_gas_of(idx, lib, f);
        // The first equation that gives a reagent a level keeps it, as a level above 0 makes later
        // equations for the same reagent skip.
        if (y < 0 || yp_phase(lib.allyp[y].name) != YpPhase::Dissolved || level[static_cast<size_t>(y)] > 0)
            continue;
        const StepCondition& c = idx.conditions[static_cast<size_t>(f)].tokens;
        for (int k = 0; k < c.count; ++k) {
            const Condition& t = c.token[static_cast<size_t>(k)];
            // Only a concentration bound that names no species is taken, as in "浓度>6", which gives
            // 6. Zero, negative and non-finite bounds leave the level at 0, which stands for "no
            // steam level".
            if (t.kind == Condition::Kind::ConcAbove && t.of.empty() && t.x > 0 && std::isfinite(t.x))
                level[static_cast<size_t>(y)] = t.x;
        }
    }
    return level;
}

// The ionic equations that dissolve one "(溶解)" species into ions only,
// read through their terms (an ion named twice is one ion taken twice);
// those whose dissolved form has a solid or a gas to leave the water in
// are the salts ions form.
void build_ion_salts(LibIndex& idx, const ChemLibrary& lib)
{
    idx.ion_salts.clear();
    idx.dissociations.clear();
    idx.fixed_acids.clear();
    idx.volatile_acids.clear();
    // -1 marks a species without an entry in both tables; the other values are positions in
    // ion_salts and dissociations, so these vectors may not be reordered without renumbering them.
    idx.salt_of.assign(static_cast<size_t>(lib.allyp_count()), -1);
    idx.dissociation_of.assign(static_cast<size_t>(lib.allyp_count()), -1);
    // A species the library lacks, or one without a positive molar mass, cannot be used, neither
    // as the dissolved form nor as the form that leaves the water.
    auto usable = [&](int y) { return y >= 0 && lib.allyp[y].mol_mass > 0; };
    const std::vector<double> level = steam_levels(idx, lib);
    const int h = find_yp(lib, kHydrogenIonName);
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        if (!is_dissociation(e, terms))
            continue;
        const Term& salt_term = terms.reactants.term[0];
        IonSalt salt;
        salt.dissolved = find_yp(lib, salt_term.name);
        // One dissociation is kept per dissolved species: the first that passes all tests. A later
        // equation for the same species is ignored.
        if (!usable(salt.dissolved) || idx.dissociation_of[static_cast<size_t>(salt.dissolved)] >= 0)
            continue;
        // A liquid of its own (sulfuric acid) leaves the water as that
        // liquid, which boils at its boiling point.
        const auto& partner = idx.partner[static_cast<size_t>(salt.dissolved)];
        const int liquid = partner[kPartnerLiquid];
        // The same formula is not enough for a liquid to count as the substance itself: its molar
        // mass must agree with the dissolved form's to 1e-6. A liquid entry with another molar
        // mass is passed over, and the gas is tried next.
        const bool own_liquid =
            usable(liquid) && std::fabs(lib.allyp[liquid].mol_mass - lib.allyp[salt.dissolved].mol_mass) < 1e-6;
        // The order is a preference: a solid wins over the substance's own liquid, and that over a
        // gas. With none of them the form is -1, and the species stays out of ion_salts further
        // down.
        salt.form = usable(partner[kPartnerSolid]) ? partner[kPartnerSolid]
                    : own_liquid                   ? liquid
                    : usable(partner[kPartnerGas]) ? partner[kPartnerGas]
                                                   : -1;
        bool ions = true;
        // The loop ends at the first product that is no known ion with a positive coefficient.
        // What was written to salt by then is dropped with it, so a half-filled entry never
        // reaches the index.
        for (int j = 0; j < terms.products.n && ions; ++j) {
            const size_t jj = static_cast<size_t>(j);
            const Term& ion = terms.products.term[jj];
            const int y = find_yp(lib, ion.name);
            ions = yp_phase(ion.name) == YpPhase::Ion && y >= 0 && ion.coef > 0;
            salt.ion[jj] = y;
            // Amounts are per mol of the dissolved species, whatever the equation's own scale:
            // "H2SO4(溶解) == 2H+(离子) + SO42-(离子)" gives 2 / 1 = 2 for the hydrogen ion and 1 for
            // the sulfate.
            salt.per_mol[jj] = ion.coef / salt_term.coef;
            if (ions && y == h)
                salt.hydrogen = salt.per_mol[jj];
        }
        if (!ions)
            continue;
        salt.n = terms.products.n;
        salt.strong = !equation_passes(e).equilibrium();
        // The steam level is given only to acids that dissociate wholly, and a level above 0 is
        // what sends such an acid to volatile_acids rather than fixed_acids below.
        if (salt.strong && salt.hydrogen > 0)
            salt.steam_level = level[static_cast<size_t>(salt.dissolved)];
        // The position is taken before the push, when the size is still the index the new entry
        // will get. The same holds for salt_of below.
        idx.dissociation_of[static_cast<size_t>(salt.dissolved)] = static_cast<int>(idx.dissociations.size());
        idx.dissociations.push_back(salt);
        if (salt.strong && salt.hydrogen > 0)
            (salt.steam_level > 0 ? idx.volatile_acids : idx.fixed_acids).push_back(salt);
        if (salt.form < 0)
            continue;
        idx.salt_of[static_cast<size_t>(salt.dissolved)] = static_cast<int>(idx.ion_salts.size());
        idx.ion_salts.push_back(salt);
    }
    // Lowest steam level first; acids of equal level keep the library's order, so the result does
    // not depend on the sorting algorithm. No table holds positions in this vector, so it can be
    // sorted in place.
    std::stable_sort(idx.volatile_acids.begin(), idx.volatile_acids.end(),
                     [](const IonSalt& a, const IonSalt& b) { return a.steam_level < b.steam_level; });
    // The salts are sorted through a list of positions, since salt_of already points into
    // ion_salts and has to be renumbered along with the move.
    std::vector<size_t> order(idx.ion_salts.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Least soluble first, with ties in library order. The lists of salts_with_ion, built later
    // from the sorted vector, inherit this order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return lib.allyp[idx.ion_salts[a].dissolved].solubility < lib.allyp[idx.ion_salts[b].dissolved].solubility;
    });
    std::vector<IonSalt> sorted;
    for (const size_t k : order) {
        idx.salt_of[static_cast<size_t>(idx.ion_salts[k].dissolved)] = static_cast<int>(sorted.size());
        sorted.push_back(idx.ion_salts[k]);
    }
    idx.ion_salts = std::move(sorted);
    // The largest volume a gram of any of these solids takes, thus an upper bound: densities 2 and
    // 4 give 0.5 and 0.25, and 0.5 is kept. It stays 0 when no salt has a solid with a known
    // density.
    idx.salt_ml_per_g = 0;
    for (const IonSalt& salt : idx.ion_salts) {
        const int solid = idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerSolid];
        if (solid >= 0 && lib.allyp[solid].density > 0)
            idx.salt_ml_per_g = std::max(idx.salt_ml_per_g, 1 / lib.allyp[solid].density);
    }
    idx.salts_with_ion.assign(static_cast<size_t>(lib.allyp_count()), {});
    for (size_t k = 0; k < idx.ion_salts.size(); ++k) {
        const IonSalt& salt = idx.ion_salts[k];
        for (int j = 0; j < salt.n; ++j) {
            std::vector<int>& list = idx.salts_with_ion[static_cast<size_t>(salt.ion[static_cast<size_t>(j)])];
            // Salts are visited by rising k, so comparing with the last entry is enough to list a
            // salt once even if two of its ions were the same species.
            if (list.empty() || list.back() != static_cast<int>(k))
                list.push_back(static_cast<int>(k));
        }
    }
}

// The hydrations of the library's dissolved gases: reversible molecular
// equations that take the dissolved form of a gas and water only and make
// one dissolved species ("SO2(溶解) + H2O(液体) == H2SO3(溶解)"). What
// they make is the gas held in the water in another form.
// A liquid acid: a "(液体)" reagent whose dissolved form dissociates wholly
// giving hydrogen ions ("H2SO4(溶解) == 2H+(离子) + SO42-(离子)"), a
// strong acid. A weak acid's dissociation stands at its degree: without
// water (glacial acetic acid) it gives next to no ions, and in water it is
// its dissolved form that gives them.
void build_acid_liquids(LibIndex& idx, const ChemLibrary& lib)
{
    // An entry of 0 means the species is no strong liquid acid. The entry belongs to the "(液体)"
    // reagent although it is read from the dissociation of the "(溶解)" one.
    idx.acid_h.assign(static_cast<size_t>(lib.allyp_count()), 0.0);
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        if (!is_dissociation(e, terms) || equation_passes(e).equilibrium())
            continue;
        const Term& acid = terms.reactants.term[0];
        const int dissolved = find_yp(lib, acid.name);
        const int liquid = find_yp(lib, get_yp_formula(acid.name) + kLiquid);
        if (dissolved < 0 || liquid < 0)
            continue;
        for (int j = 0; j < terms.products.n; ++j) {
            const Term& t = terms.products.term[static_cast<size_t>(j)];
            // If several equations dissociate the same acid, the one giving the most hydrogen ions
            // per mol counts. Sulfuric acid's 2H+ for one H2SO4 gives 2.
            if (t.name == kHydrogenIonName && t.coef > 0)
                idx.acid_h[static_cast<size_t>(liquid)] =
                    std::max(idx.acid_h[static_cast<size_t>(liquid)], t.coef / acid.coef);
        }
    }
    // The room a mol of hydrogen ions takes in the most concentrated of them.
    idx.acid_room = 0;
    // Runs after the loop above because it divides by the finished acid_h. With a molar mass of
    // 98, a density of 1.84 and 2 hydrogen ions per mol, the room is 98 / 1.84 / 2 = 26.6; the
    // smallest such value is kept, and 0 means there is no such acid.
    for (int y = 0; y < lib.allyp_count(); ++y) {
        const YAOPIN& r = lib.allyp[y];
        if (!is_liquid_acid(idx, y) || !(r.mol_mass > 0) || !(r.density > 0))
            continue;
        const double room = r.mol_mass / r.density / idx.acid_h[static_cast<size_t>(y)];
        if (std::isfinite(room) && (idx.acid_room == 0 || room < idx.acid_room))
            idx.acid_room = room;
    }
}

// Fills hydrates, the forms a dissolved gas takes on with water, and held_gas, which gives for a
// species the gas it can be counted as and how many mol of it one mol holds. The second table
// reads the first, and both use the partner table.
void build_hydrates(LibIndex& idx, const ChemLibrary& lib)
{
    idx.hydrates.assign(static_cast<size_t>(lib.allyp_count()), {});
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        const SideTerms& made = terms.products;
        // A hydrolysis is reversible too and may have the same shape, so its tag is tested as
        // well. Any other reactant or product count rules the equation out before its terms are
        // read as gas and water.
        if (e.mode != kModeReversible || e.type == kTypeIonic || e.extra[2] == kHydrolysisTag ||
            terms.reactants.n != 2 || made.n != 1 || !(made.term[0].coef > 0) ||
            yp_phase(made.term[0].name) != YpPhase::Dissolved)
            continue;
        int gas = -1;
        double gas_xs = 0, water_xs = 0;
        // Either reactant may be the water, so both places are tried. If neither is water,
        // water_xs stays 0 and the equation is rejected below.
        for (int j = 0; j < 2; ++j) {
            const Term& t = terms.reactants.term[static_cast<size_t>(j)];
            if (t.name == kWaterName) {
                water_xs = t.coef;
            } else if (yp_phase(t.name) == YpPhase::Dissolved && t.coef > 0) {
                gas = find_yp(lib, t.name);
                gas_xs = t.coef;
            }
        }
        const int form = find_yp(lib, made.term[0].name);
        // The species found must really have a gas form in the library; otherwise two dissolved
        // molecules joined by water would be taken for a dissolved gas.
        if (!(water_xs > 0) || gas < 0 || form < 0 || form == gas ||
            idx.partner[static_cast<size_t>(gas)][kPartnerGas] < 0)
            continue;
        std::vector<Hydrate>& list = idx.hydrates[static_cast<size_t>(gas)];
        const bool known = std::any_of(list.begin(), list.end(), [&](const Hydrate& h) { return h.form == form; });
        // Both numbers are per mol of the form made: for "SO2(溶解) + H2O(液体) == H2SO3(溶解)" they are
        // 1 gas and 1 water. A second equation to the same form is ignored.
        if (!known)
            list.push_back({form, gas_xs / made.term[0].coef, water_xs / made.term[0].coef});
    }
    idx.held_gas.assign(static_cast<size_t>(lib.allyp_count()), {-1, 0.0F});
    // The gas itself gets 0 held in the water, its dissolved form 1, and a hydrate the gas it was
    // made from, so H2SO3(溶解) counts as 1 mol of SO2(气体). A species with no gas behind it keeps
    // -1.
    for (int y = 0; y < lib.allyp_count(); ++y) {
        const size_t yy = static_cast<size_t>(y);
        const int gas = idx.partner[yy][kPartnerGas];
        if (gas == y)
            idx.held_gas[yy] = {gas, 0.0F};
        else if (gas >= 0 && idx.partner[yy][kPartnerDissolved] == y)
            idx.held_gas[yy] = {gas, 1.0F};
        // A hydrate that has a gas form of its own keeps that one in either library order: if it
        // was visited before, the test for a negative entry spares it, and if it comes later, the
        // assignment above overwrites what is written here. Among several gases making the same
        // hydrate, the first counts.
        if (gas >= 0 && idx.partner[yy][kPartnerDissolved] == y)
            for (const Hydrate& h : idx.hydrates[yy])
                if (idx.held_gas[static_cast<size_t>(h.form)].first < 0)
                    idx.held_gas[static_cast<size_t>(h.form)] = {gas, static_cast<float>(h.per_mol)};
    }
}

// The net change of equation f per species, as its terms name them, in the
// order the names first occur.
std::vector<std::pair<const Term*, double>> net_change(const EquationTerms& terms)
{
    // The result points into the terms passed in, so those must outlive it. Species are matched by
    // name and not by library index, since species the library lacks could not be told apart by
    // index.
    std::vector<std::pair<const Term*, double>> net;
    auto change = [&](const Term& t, double sign) {
        for (auto& [term, d] : net)
            if (term->name == t.name) {
                d += sign * t.coef;
                return;
            }
        net.emplace_back(&t, sign * t.coef);
    };
    // Reactants count negative and products positive, so water that stands with coefficient 1 on
    // both sides ends at 0 and is neither consumed nor made.
    for (int j = 0; j < terms.reactants.n; ++j)
        change(terms.reactants.term[static_cast<size_t>(j)], -1);
    for (int j = 0; j < terms.products.n; ++j)
        change(terms.products.term[static_cast<size_t>(j)], 1);
    return net;
}

// dry_form: for each one-way equation that, taken as its net change,
// consumes one dissolved species without a solid or gas form, and nothing
// else, whose other reactants are water at most (what it becomes by
// itself: no catalyst takes part), and that is no dissociation.
// crystal_hydrolysis: for each one-way
// equation whose reactants are the solid form of a dissolved salt and
// water only.
void build_dry_forms(LibIndex& idx, const ChemLibrary& lib)
{
    idx.dry_form.assign(static_cast<size_t>(lib.allyp_count()), {});
    idx.crystal_hydrolysis.assign(static_cast<size_t>(lib.allyp_count()), {});
    // Marks the species that are the solid form of some ion salt. This needs ion_salts in its
    // final state, so build_ion_salts has to run before this function.
    std::vector<char> salt_solid(static_cast<size_t>(lib.allyp_count()), 0);
    for (const IonSalt& salt : idx.ion_salts)
        if (salt.form >= 0 && salt.form == idx.partner[static_cast<size_t>(salt.dissolved)][kPartnerSolid])
            salt_solid[static_cast<size_t>(salt.form)] = 1;
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        if (equation_passes(e).equilibrium() || is_dissociation(e, terms))
            continue;
        const auto net = net_change(terms);
        int from = -1;
        double taken = 0;
        bool other = false;
        for (const auto& [term, d] : net) {
            // The small margin keeps a rounding remainder of two cancelling coefficients from
            // being taken for consumption; the same margin is used for what is made.
            if (!(d < -1e-12))
                continue;
            // The first dissolved species consumed becomes the candidate; anything else consumed,
            // a second dissolved species or water included, sets other and rules the equation out.
            // Water may therefore stand among the reactants only when at least as much comes back.
            if (from < 0 && yp_phase(term->name) == YpPhase::Dissolved && term->yp >= 0) {
                from = term->yp;
                taken = -d;
            } else {
                other = true;
            }
        }
        bool alone = true; // it and water at most: no catalyst takes part
        for (int j = 0; j < terms.reactants.n; ++j) {
            const Term& t = terms.reactants.term[static_cast<size_t>(j)];
            // The net change hides a catalyst, as it cancels out, so the reactants are looked at
            // again as written. One that the library does not know fails here too, once a
            // candidate was found.
            alone = alone && (t.yp == from || (t.yp >= 0 && t.yp == idx.water));
        }
        if (!other && from >= 0 && alone) {
            const auto& partner = idx.partner[static_cast<size_t>(from)];
            MadeOf& dry = idx.dry_form[static_cast<size_t>(from)];
            // The first suitable equation of a species is kept, and a species with a solid or gas
            // form needs none, as it can leave the water as that.
            if (partner[kPartnerSolid] < 0 && partner[kPartnerGas] < 0 && dry.equation < 0) {
                bool known = true;
                std::vector<std::pair<int, double>> made;
                for (const auto& [term, d] : net)
                    if (d > 1e-12) {
                        known = known && term->yp >= 0;
                        // Per mol of the species consumed: if 2 mol are taken and 1 mol and 3 mol
                        // are made, the entries are 0.5 and 1.5.
                        made.emplace_back(term->yp, d / taken);
                    }
                // With a product the library lacks, the list would lose matter, so nothing is
                // stored and a later equation for the species can still be used.
                if (known) {
                    dry.equation = f;
                    dry.made = std::move(made);
                }
            }
        }
        // The crystals' hydrolysis: their solid and water, no more.
        if (terms.reactants.n != 2)
            continue;
        int solid = -1;
        double solid_coef = 0, water_coef = 0;
        for (int j = 0; j < 2; ++j) {
            const Term& t = terms.reactants.term[static_cast<size_t>(j)];
            // Water is recognised by its index, with the sign tested first so that a missing
            // species does not match a library without water, whose index would be negative as
            // well.
            if (t.yp >= 0 && t.yp == idx.water)
                water_coef = t.coef;
            else if (t.yp >= 0 && salt_solid[static_cast<size_t>(t.yp)])
                solid = t.yp, solid_coef = t.coef;
        }
        if (solid < 0 || !(solid_coef > 0) || !(water_coef > 0) ||
            idx.crystal_hydrolysis[static_cast<size_t>(solid)].made.equation >= 0)
            continue;
        LibIndex::CrystalWater& c = idx.crystal_hydrolysis[static_cast<size_t>(solid)];
        bool known = true;
        for (int j = 0; j < terms.products.n; ++j) {
            const Term& t = terms.products.term[static_cast<size_t>(j)];
            known = known && t.yp >= 0;
            // Products go straight into the index entry before all of them are known to exist, so
            // the reset below is needed to take back a partial list.
            if (t.coef > 0)
                c.made.made.emplace_back(t.yp, t.coef / solid_coef);
        }
        if (!known) {
            c = {};
            continue;
        }
        // Set last, because an equation number of 0 or more is what marks the entry as taken in
        // the test above. Water is kept per mol of solid: 2 solid with 6 water gives 3.
        c.made.equation = f;
        c.water = water_coef / solid_coef;
    }
}

// molecular_gas and pure_liquid.
void build_held_as_molecules(LibIndex& idx, const ChemLibrary& lib)
{
    idx.molecular_gas.assign(static_cast<size_t>(lib.allyp_count()), 0);
    idx.pure_liquid.assign(static_cast<size_t>(lib.allyp_count()), 0);
    for (int y = 0; y < lib.allyp_count(); ++y) {
        const YAOPIN& r = lib.allyp[y];
        const size_t yy = static_cast<size_t>(y);
        if (yp_phase(r.name) != YpPhase::Dissolved || !(r.mol_mass > 0))
            continue;
        const int liquid = idx.partner[yy][kPartnerLiquid];
        // The liquid counts as the pure substance only with the molar mass of the dissolved form,
        // the same test as for an ion salt's own liquid.
        idx.pure_liquid[yy] = liquid >= 0 && std::fabs(lib.allyp[liquid].mol_mass - r.mol_mass) < 1e-6 ? 1 : 0;
        const int d = idx.dissociation_of[yy];
        const bool strong = d >= 0 && idx.dissociations[static_cast<size_t>(d)].strong;
        // Set for a dissolved species that has a gas form but no solid, no pure liquid, no hydrate
        // and no complete dissociation. A weak dissociation does not exclude it. The test reads
        // hydrates and dissociations, so both must be built by now.
        idx.molecular_gas[yy] = !strong && idx.hydrates[yy].empty() && idx.partner[yy][kPartnerGas] >= 0 &&
                                        idx.partner[yy][kPartnerSolid] < 0 && !idx.pure_liquid[yy]
                                    ? 1
                                    : 0;
    }
}

// boils_at and boils_dry: the "温度>" of each one-way equation that takes a
// liquid or a dissolved substance alone to its own gas, and whether it asks
// for no water.
void build_boiling_points(LibIndex& idx, const ChemLibrary& lib)
{
    idx.boils_at.assign(static_cast<size_t>(lib.allyp_count()), 0.0);
    idx.boils_dry.assign(static_cast<size_t>(lib.allyp_count()), 0);
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const int y = own_gas_of(idx, lib, f);
        const YpPhase ph = y < 0 ? YpPhase::Other : yp_phase(lib.allyp[y].name);
        // own_gas_of returns -1 for other equations, and these get the phase Other, so the index y
        // is used only for a real species.
        if (ph != YpPhase::Liquid && ph != YpPhase::Dissolved)
            continue;
        double above = 0;
        bool dry = false;
        const StepCondition& c = idx.conditions[static_cast<size_t>(f)].tokens;
        for (int k = 0; k < c.count; ++k) {
            const Condition& t = c.token[static_cast<size_t>(k)];
            // Of several temperature bounds in one condition the highest counts, as it is the last
            // to be reached.
            if (t.kind == Condition::Kind::Above && std::isfinite(t.x))
                above = std::max(above, t.x);
            dry = dry || (t.kind == Condition::Kind::Absent && t.absent == kWaterName);
        }
        double& at = idx.boils_at[static_cast<size_t>(y)];
        // Among several equations for one species the lowest temperature wins, and boils_dry is
        // taken from that same equation so that the two stay a pair. Bounds of 30 and 80 give 30;
        // a species without any keeps 0.
        if (above > 0 && (at == 0 || above < at)) {
            at = above;
            idx.boils_dry[static_cast<size_t>(y)] = dry ? 1 : 0;
        }
    }
}

// decompositions: the one-way molecular equations of one solid reactant,
// and each liquid's boiling.
void build_decompositions(LibIndex& idx, const ChemLibrary& lib)
{
    idx.decompositions.assign(static_cast<size_t>(lib.allyp_count()), {});
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        if (e.type == kTypeIonic || !equation_passes(e).one_way || equation_passes(e).equilibrium() ||
            idx.hydrolysis[static_cast<size_t>(f)] || terms.reactants.n != 1)
            continue;
        const Term& t = terms.reactants.term[0];
        if (t.yp < 0 || !(t.coef > 0))
            continue;
        const YpPhase ph = yp_phase(t.name);
        // A solid is listed for whatever it turns into, a liquid only for going to its own gas.
        // Other one-way equations of a lone liquid stay out.
        if (ph == YpPhase::Solid || (ph == YpPhase::Liquid && own_gas_of(idx, lib, f) == t.yp))
            idx.decompositions[static_cast<size_t>(t.yp)].push_back(f);
    }
}

// dry_ion_equations: the one-way equations of ions alone under "无H2O(液体)".
void build_dry_ion_equations(LibIndex& idx, const ChemLibrary& lib)
{
    idx.dry_ion_equations.clear();
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        const Passes passes = equation_passes(lib.allfcs[f]);
        // An equation without reactants must be stopped here, since the loop below would find no
        // reactant that is not an ion and accept it.
        if (!passes.one_way || passes.equilibrium() || terms.reactants.n < 1)
            continue;
        bool ions = true;
        for (int j = 0; j < terms.reactants.n && ions; ++j)
            ions = yp_phase(terms.reactants.term[static_cast<size_t>(j)].name) == YpPhase::Ion;
        if (ions && runs_only_without_water(lib.allfcs[f].condition))
            idx.dry_ion_equations.push_back(f);
    }
}

// The precipitates that ions make at once by a library equation with no
// condition, "aX + bY == Z(固体)" (two ions, one solid: zinc and sulfide ions
// as zinc sulfide), as pairs "Z => ions" whose species is the solid
// itself: ions left without water pair off as them, as they would have in
// it.
std::vector<IonSalt> precipitates(const LibIndex& idx, const ChemLibrary& lib)
{
    std::vector<IonSalt> found;
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        const Passes passes = equation_passes(lib.allfcs[f]);
        // An equation with even one condition token is left out, so the pairs found here form
        // regardless of temperature, concentration or the presence of other species.
        if (lib.allfcs[f].type != kTypeIonic || !passes.one_way || passes.equilibrium() ||
            idx.conditions[static_cast<size_t>(f)].tokens.count != 0 || terms.reactants.n != 2 ||
            terms.products.n != 1)
            continue;
        const Term& solid = terms.products.term[0];
        IonSalt d;
        // The solid stands both as the species and as the form it takes, so add in build_dry_pairs
        // marks the solid itself as taken.
        d.dissolved = d.form = solid.yp;
        if (d.dissolved < 0 || !(solid.coef > 0) || yp_phase(solid.name) != YpPhase::Solid ||
            !(lib.allyp[d.dissolved].mol_mass > 0))
            continue;
        d.n = 2;
        bool ions = true;
        for (size_t j = 0; j < 2 && ions; ++j) {
            const Term& ion = terms.reactants.term[j];
            ions = ion.yp >= 0 && ion.coef > 0 && yp_phase(ion.name) == YpPhase::Ion;
            d.ion[j] = ion.yp;
            // Ions per mol of solid: for "2X + Y == Z(固体)" the entries are 2 and 1. The pair is
            // kept only if both reactants passed, as d is otherwise dropped with what was written.
            d.per_mol[j] = ion.coef / solid.coef;
        }
        d.strong = true;
        if (ions)
            found.push_back(d);
    }
    return found;
}

// dry_pairs and charge.
void build_dry_pairs(LibIndex& idx, const ChemLibrary& lib)
{
    idx.charge.assign(static_cast<size_t>(lib.allyp_count()), 0.0);
    // Only ions carry a charge in this table. A valence that is not finite is left at 0, so it
    // cannot spoil a sum of charges.
    for (int y = 0; y < lib.allyp_count(); ++y)
        if (yp_phase(lib.allyp[y].name) == YpPhase::Ion && std::isfinite(lib.allyp[y].valence))
            idx.charge[static_cast<size_t>(y)] = lib.allyp[y].valence;
    idx.dry_pairs.clear();
    std::vector<char> taken(static_cast<size_t>(lib.allyp_count()), 0);
    auto add = [&](const IonSalt& d) {
        // The first group to add a species owns it, so the order of the loops below is the order
        // of precedence and changing it changes the pairs: volatile acids, precipitates, salts
        // without hydrogen from the least soluble on, the remaining acids, and last what is left
        // of the dissociations.
        if (!taken[static_cast<size_t>(d.dissolved)]) {
            taken[static_cast<size_t>(d.dissolved)] = 1;
            idx.dry_pairs.push_back(d);
        }
    };
    for (const IonSalt& acid : idx.volatile_acids)
        add(acid);
    for (const IonSalt& solid : precipitates(idx, lib))
        add(solid);
    for (const IonSalt& salt : idx.ion_salts)
        if (!(salt.hydrogen > 0))
            add(salt);
    for (const IonSalt& acid : idx.dissociations)
        if (acid.hydrogen > 0)
            add(acid);
    for (const IonSalt& d : idx.dissociations)
        add(d);
}

// Builds every table from the library in one go. The order matters: partners and then terms and
// conditions come first, as own_gas_of and steam_levels read them, and the build functions at the
// end partly read each other's results. Each table is cleared or reassigned, so a rebuild in place
// leaves nothing of the former library.
void build_index(LibIndex& idx, const ChemLibrary& lib)
{
    idx.stamp = lib_stamp(lib);
    idx.water = find_yp(lib, kWaterName);
    idx.hydrogen = find_yp(lib, kHydrogenIonName);
    idx.hydroxide = find_yp(lib, kHydroxideIonName);
    idx.partner.assign(static_cast<size_t>(lib.allyp_count()), {-1, -1, -1, -1});
    for (int y = 0; y < lib.allyp_count(); ++y) {
        // The state is replaced on the bare formula, so a species finds itself under its own state
        // as well. The tests of the form "partner is y" elsewhere rely on that to tell which state
        // y is in.
        const std::string formula = get_yp_formula(lib.allyp[y].name);
        auto& p = idx.partner[static_cast<size_t>(y)];
        p[kPartnerSolid] = find_yp(lib, formula + kSolid);
        p[kPartnerDissolved] = find_yp(lib, formula + kDissolved);
        p[kPartnerGas] = find_yp(lib, formula + kGas);
        p[kPartnerLiquid] = find_yp(lib, formula + kLiquid);
    }
    idx.by_species.clear();
    idx.always.clear();
    idx.terms.clear();
    idx.conditions.clear();
    idx.hydrolysis.clear();
    idx.settles.clear();
    // A side is present only when every species of it is held, so an
    // equation is listed under one species of each side the search reads:
    // the one fewest equations name there, so that water and the hydrogen
    // ion do not bring half the library to every pass.
    auto searched = [&](const FANGCHENGSHI& e, auto&& visit) {
        for (int j = 0; j < side_count(e.fyw_count); ++j)
            visit(0, e.fyw[static_cast<size_t>(j)]);
        // Products count as a side to search from only when the equation can also run backwards.
        if (e.mode == kModeReversible)
            for (int j = 0; j < side_count(e.scw_count); ++j)
                visit(1, e.scw[static_cast<size_t>(j)]);
    };
    // The counts need a full pass over the library before any key is chosen, or the rarest name
    // would depend on which equations had been read so far.
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> named;
    for (int f = 0; f < lib.allfcs_count(); ++f)
        searched(lib.allfcs[f], [&](int, const std::string& name) { ++named[name]; });
    for (int f = 0; f < lib.allfcs_count(); ++f) {
        const FANGCHENGSHI& e = lib.allfcs[f];
        // One entry is pushed per equation into each of these lists, so their positions equal the
        // equation's number f. Skipping an equation here would shift all later ones.
        idx.terms.push_back(equation_terms(e, lib));
        idx.conditions.push_back(parse_search_condition(e));
        idx.hydrolysis.push_back(e.extra[2] == kHydrolysisTag ? 1 : 0);
        idx.settles.push_back(settles_ions(e, idx.terms.back()) ? 1 : 0);
        std::array<const std::string*, 2> key{};
        searched(e, [&](int side, const std::string& name) {
            const std::string*& k = key[static_cast<size_t>(side)];
            // Only a strictly rarer name replaces the key, so the first wins a tie. If a side
            // names water, found in 300 equations, and SO2(溶解), found in 4, the equation is listed
            // under SO2(溶解).
            if (!k || named[name] < named[*k])
                k = &name;
        });
        for (const std::string* k : key)
            if (k) {
                std::vector<int>& list = idx.by_species[*k];
                // Both sides may have chosen the same name; since f only rises, looking at the
                // last entry keeps the equation from being listed twice.
                if (list.empty() || list.back() != f)
                    list.push_back(f);
            }
        // An empty side has no species to be found by, so such an equation is kept apart for the
        // search to consider regardless of what the vessel holds.
        if (e.fyw_count == 0 || (e.mode == kModeReversible && e.scw_count == 0))
            idx.always.push_back(f);
    }
    // build_ion_salts goes first because the dry forms, the molecular gases and the dry pairs read
    // its tables; build_hydrates must come before build_held_as_molecules for the same reason.
    build_ion_salts(idx, lib);
    build_dry_forms(idx, lib);
    build_hydrates(idx, lib);
    build_held_as_molecules(idx, lib);
    build_acid_liquids(idx, lib);
    build_boiling_points(idx, lib);
    build_decompositions(idx, lib);
    build_dry_ion_equations(idx, lib);
    build_dry_pairs(idx, lib);
    idx.ion_carriers = ion_carriers(lib);
}

} // namespace

// The state is created at the first request and reached through a const laboratory, so asking for
// it may allocate. The cast relies on sim_cache never holding another type.
LabSimState& lab_sim_state(const Laboratory& lab)
{
    if (!lab.sim_cache)
        lab.sim_cache.reset(std::make_unique<LabSimState>());
    return static_cast<LabSimState&>(*lab.sim_cache);
}

// The index lives in the laboratory's state and is rebuilt in place, so a reference kept across a
// change of the library sees different contents after the next call, and positions taken from it
// before no longer hold.
const LibIndex& lib_index(const Laboratory& lab)
{
    LabSimState& st = lab_sim_state(lab);
    if (!(st.index.stamp == lib_stamp(lab.lib)))
        build_index(st.index, lab.lib);
    return st.index;
}

// Adds up the hydrogen ions the liquid strong acids would give if they dissociated wholly. slots
// and mol run in parallel over n species; a negative amount counts as 0. With 0.5 mol of liquid
// sulfuric acid at 2 per mol, the result is 1 mol.
double liquid_acid_hydrogen(const LibIndex& idx, const SpeciesInfos& slots, int n, const double* mol)
{
    double h = 0;
    for (int k = 0; k < n; ++k) {
        const int y = slots[static_cast<size_t>(k)].yp;
        if (is_liquid_acid(idx, y))
            h += idx.acid_h[static_cast<size_t>(y)] * std::max(0.0, mol[k]);
    }
    return h;
}

RqSimState& rq_sim_state(const RONGQI& r)
{
    if (!r.sim_cache)
        r.sim_cache.reset(std::make_unique<RqSimState>());
    return static_cast<RqSimState&>(*r.sim_cache);
}

// Returns the slot of the vessel's species k, working it out again when the name or the library
// changed. k must be a valid position in the name list. The reference lasts only until a later
// call grows or clears the slots, so copy what is needed before asking for another.
const SpeciesSlot& species_slot_lookup(const Laboratory& lab, const RONGQI& r, int k)
{
    RqSimState& s = rq_sim_state(r);
    const LibStamp stamp = lib_stamp(lab.lib);
    // Indices and colour strengths belong to one library, so all slots go at once when its stamp
    // changes.
    if (!(s.species_stamp == stamp)) {
        s.species.clear();
        s.species_stamp = stamp;
    }
    const size_t kk = static_cast<size_t>(k);
    if (s.species.size() <= kk)
        s.species.resize(kk + 1);
    SpeciesSlot& slot = s.species[kk];
    const std::string& name = r.yp_name[kk];
    // A yp of -2 marks a slot not looked up yet, as distinct from a lookup that found nothing;
    // without this difference an unknown reagent would be searched for on each call.
    if (slot.yp == -2 || !same_name(slot.name, name)) {
        slot.name = name;
        slot.yp = find_yp(lab.lib, name);
        slot.phase = yp_phase(name);
        slot.indicator = is_indicator(name);
        slot.color_full = lab.lib.strengths.full_at(name);
    }
    return slot;
}

// Fills out from position first up to the vessel's species count and returns that count; entries
// before first are left as they were. Within a step it skips the name comparison for slots already
// checked in that step.
int species_infos(const Laboratory& lab, const RONGQI& r, SpeciesInfos& out, int first)
{
    const int n = species_count(r);
    const int start = std::max(first, 0);
    int k = start;
    // In a step, the slots checked earlier in the same step.
    const LabSimState* st = static_cast<const LabSimState*>(lab.sim_cache.get());
    // Step number 0 stands for "not in a step" and switches the shortcut off, both for reading
    // here and for recording at the end.
    const uint64_t step = st && st->in_step ? st->step_number : 0;
    // Tells whether the slots from 0 up to n will all have been checked. A call starting later can
    // claim that only if the checked ones reach its start: with 3 checked and a start at 5, slots
    // 3 and 4 are unknown and nothing is recorded.
    bool all_checked = start == 0;
    if (step != 0 && r.sim_cache) {
        const RqSimState& s = static_cast<const RqSimState&>(*r.sim_cache);
        if (s.trusted_step == step) {
            all_checked = all_checked || s.trusted >= start;
            const int t = std::min({s.trusted, n, static_cast<int>(s.species.size())});
            for (; k < t; ++k) {
                const SpeciesSlot& slot = s.species[static_cast<size_t>(k)];
                // These slots are taken without comparing names outside debug builds, so a species
                // already checked must not be renamed or moved while the step runs.
                assert(same_name(slot.name, r.yp_name[static_cast<size_t>(k)]));
                out[static_cast<size_t>(k)] = {slot.yp, slot.phase, slot.indicator};
            }
        }
    }
    // The slots kept for the same library; none when it changed.
    const SpeciesSlot* kept = nullptr;
    size_t kept_n = 0;
    // Reads the slot array afresh. It is called again after each lookup, since that may create the
    // state, clear the slots or move them by growing, which would leave kept dangling.
    auto look = [&] {
        const RqSimState* s = r.sim_cache ? &static_cast<const RqSimState&>(*r.sim_cache) : nullptr;
        const bool same_library = s && s->species_stamp == lib_stamp(lab.lib);
        kept = same_library ? s->species.data() : nullptr;
        kept_n = same_library ? s->species.size() : 0;
    };
    look();
    for (; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const SpeciesSlot* slot = kk < kept_n ? &kept[kk] : nullptr;
        // The slot is used directly when its name still fits; only a new, renamed or never filled
        // one pays for the library search.
        if (!slot || slot->yp == -2 || !same_name(slot->name, r.yp_name[kk])) {
            slot = &species_slot_lookup(lab, r, k);
            look();
        }
        out[kk] = {slot->yp, slot->phase, slot->indicator};
    }
    if (step != 0 && all_checked) {
        RqSimState& s = rq_sim_state(r);
        s.trusted_step = step;
        s.trusted = n;
    }
    return n;
}

namespace {

// False when a species the side names is missing from the object's list.
bool resolve_side(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, const SideTerms& side,
                  ResolvedSide& s)
{
    s.n = 0;
    for (int j = 0; j < side.n; ++j) {
        const Term& t = side.term[static_cast<size_t>(j)];
        const int k = find_rq_yp(o, t.name);
        // Absence is tested before the coefficient, so even a species named with coefficient 0 has
        // to be in the vessel's list. On a false return the side holds only the terms resolved so
        // far.
        if (k < 0)
            return false;
        if (!(t.coef > 0))
            continue; // named with no coefficient above 0: takes no part
        const SpeciesSlot& slot = species_slot(lab, o, k);
        // A species the library lacks has no entry in held_gas, so it gets the same "no gas" pair
        // as a species that is not held as one.
        const auto [gas, held] = slot.yp >= 0 ? idx.held_gas[static_cast<size_t>(slot.yp)] : std::pair{-1, 0.0F};
        s.push_back({k, t.coef, slot.phase, gas, held});
    }
    return true;
}

} // namespace

#ifndef NDEBUG
namespace {

// Whether two equations are the same record, their numbers bit for bit
// (an equilibrium degree that is no number is the same as itself).
bool same_record(const FANGCHENGSHI& a, const FANGCHENGSHI& b)
{
    // Comparing with == would call a NaN different from itself and report a change where there was
    // none, hence the comparison of the raw bits.
    auto bits = [](double d) {
        uint64_t u = 0;
        std::memcpy(&u, &d, sizeof d);
        return u;
    };
    return a.flag == b.flag && a.name == b.name && a.fyw_count == b.fyw_count && a.scw_count == b.scw_count &&
           a.fyw == b.fyw && a.scw == b.scw && a.fyw_xs == b.fyw_xs && a.scw_xs == b.scw_xs &&
           bits(a.heat) == bits(b.heat) && a.condition == b.condition && bits(a.speed) == bits(b.speed) &&
           bits(a.balance) == bits(b.balance) && a.mode == b.mode && a.type == b.type && a.extra == b.extra;
}

} // namespace

// Debug check that a vessel with an unchanged revision really is unchanged: it compares the copies
// derive_layout took with the present options, names and equations. The sizes are compared first,
// so the loops stay within both lists.
bool revision_holds(const RqSimState& s, const RONGQI& r)
{
    const int ns = species_count(r), nf = equation_count(r.fcs_count);
    bool same = s.smart_fcs == r.smart_fcs && s.lizi_fcs == r.lizi_fcs && s.names.size() == static_cast<size_t>(ns) &&
                s.equations.size() == static_cast<size_t>(nf);
    for (int k = 0; same && k < ns; ++k)
        same = s.names[static_cast<size_t>(k)] == r.yp_name[static_cast<size_t>(k)];
    for (int e = 0; same && e < nf; ++e)
        same = same_record(s.equations[static_cast<size_t>(e)], r.fcs[static_cast<size_t>(e)]);
    return same;
}
#endif

// Tells whether the derived layout still fits the vessel. The revision covers the vessel and the
// stamp covers the library, as positions of species in either would otherwise be out of date.
// Amounts are not part of it, so they may change freely without a new layout.
bool same_layout(const Laboratory& lab, const RqSimState& s, const RONGQI& r)
{
    if (!s.has_layout || s.layout_revision != r.revision || !(s.layout_stamp == lib_stamp(lab.lib)))
        return false;
    assert(revision_holds(s, r) && "an object's species, equations or options changed without a new revision");
    return true;
}

// The way to get a vessel's layout: derived again only if it no longer fits. The returned state is
// shared, so a later call for the same vessel may change what an earlier reference shows.
RqSimState& rq_layout(const Laboratory& lab, const RONGQI& r)
{
    RqSimState& s = rq_sim_state(r);
    if (!same_layout(lab, s, r))
        derive_layout(lab, s, r);
    return s;
}

// Works out the listed equations for the vessel as it stands now and records the revision and
// stamp they belong to. It does not test whether that is needed; rq_layout does.
void derive_layout(const Laboratory& lab, RqSimState& s, const RONGQI& r)
{
    const LibIndex& idx = lib_index(lab);
    s.has_layout = true;
    s.layout_revision = r.revision;
    s.layout_stamp = lib_stamp(lab.lib);
    const int nf = equation_count(r.fcs_count);
#ifndef NDEBUG
    // These copies exist only for revision_holds, which is compiled under the same condition. A
    // new field that affects the layout has to be added in both places for the check to notice it.
    s.names.assign(r.yp_name.begin(), r.yp_name.begin() + species_count(r));
    s.equations.assign(r.fcs.begin(), r.fcs.begin() + nf);
    s.smart_fcs = r.smart_fcs;
    s.lizi_fcs = r.lizi_fcs;
#endif
    s.listed.assign(static_cast<size_t>(nf), ListedEquation{});
    for (int e = 0; e < nf; ++e) {
        const FANGCHENGSHI& f = r.fcs[static_cast<size_t>(e)];
        ListedEquation& l = s.listed[static_cast<size_t>(e)];
        // The terms are taken without the library; resolve_side then matches them by name to
        // positions in the vessel's own species list, which is where the amounts are.
        l.terms = equation_terms(f);
        // If a reactant is missing, the products are not resolved at all and stay empty, so both
        // sides may be read as whole only while complete is true.
        l.complete = resolve_side(lab, idx, r, l.terms.reactants, l.reactants) &&
                     resolve_side(lab, idx, r, l.terms.products, l.products);
        // A hydrolysis, listed by hand, moves no amount: it only decides
        // what an indicator shows.
        const Passes p = equation_passes(f);
        // An equation that does not run gets none of the three passes. settles below is decided
        // separately, which lets an equation without a pass still count for the indicators.
        l.one_way_pass = p.runs && p.one_way;
        l.reversible_pass = p.runs && p.reversible;
        l.water_pass = p.runs && p.water;
        l.settles = settles_ions(f, l.terms);
        l.condition = parse_equation_condition(f);
    }
    // What was worked out for the layout before.
    s.search_idle = false;
    // Marks the settled ions as due for another look but discards nothing else in them, so the
    // last result stays available as a starting point.
    s.settled.fresh = false;
}

} // namespace tesmora::lab
