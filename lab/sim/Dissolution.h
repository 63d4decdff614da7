// Dissolution and crystallisation in an object's water, and the chemistry
// step of one object.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// The share of its solubility at room temperature that a gas still
// dissolves in water at `wendu` °C: all of it up to 20 °C, falling evenly
// to nothing at the boiling point.
double gas_solubility_share(double wendu);

// The share of a heap of grains that its solids fill: the rest, the gaps
// between the grains, is kHeapGaps of the solids' own volume.
inline constexpr double kHeapSolidShare = 0.6;
inline constexpr double kHeapGaps = (1 - kHeapSolidShare) / kHeapSolidShare;

// The grams of water in which a gas dissolves, of `water_g` grams that
// hold `solutes_g` grams of other solutes (dissolved species and ions): all
// of it while they weigh no more than kDiluteSolutes of the water (up to a
// saturated salt solution), so that soda water, ammonia water, SO2 water
// and brine hold their gas as pure water does; from there less, evenly,
// down to none once they weigh kNoGasSolutes of the water, as in a
// concentrated acid: a gas dissolves far less in 70 % sulfuric acid than
// in water.
inline constexpr double kDiluteSolutes = 0.4;
inline constexpr double kNoGasSolutes = 1.4;
double water_for_gas(double water_g, double solutes_g);

// Whether object i's liquid only moistens its solids, as the few drops
// that ground ammonium salts and slaked lime make do: it fills no more
// than the gaps of a heap of them. The solids count with what the liquid
// holds dissolved of them (ions as the salts they form), since a moist
// heap's drops are saturated with it; volumes from the amounts as they
// are. No gas dissolves in such moisture, and a lamp heats the vessel as a
// dry one. Water standing over the solids (3 ml over 10 g of marble chips)
// is liquid. False when the object holds no liquid.
bool only_moistens(Laboratory& lab, int i);

// The temperature at which object i's liquid boils: the lowest that the
// library names for a liquid it holds (LibIndex::boils_at: water at 100 °C,
// concentrated sulfuric acid at 338 °C), kMaxLiquidTemperature for a liquid
// whose boiling point the library does not name; kMaxLiquidTemperature
// without liquid.
double boiling_point(Laboratory& lab, int i);

// Dissolves object i's solids and gases in its water up to their
// solubility (at most 0.1 mol per second per species and call; a gas only
// up to its share at the object's temperature, so that warm water takes up
// less and boiling water none, and none while the object's liquid only
// moistens its solids; a solid no further than its dissolved form's own
// solubility, so none of it where that is 0) and lets dissolved species
// beyond the solubility crystallise (or escape as gas) at once, appending
// the forms it needs. A gas dissolves in the water that the other solutes
// leave it (water_for_gas), and what of it is beyond that leaves after the
// reactions it takes part in have had their turn (the call with
// `after_reactions`); a strong acid is held as its ions, as a salt is, and
// a liquid of its own (LibIndex::pure_liquid) mixes with the water
// whatever else it holds. A dissolved gas counts what its hydrated forms
// hold (H2SO3 of SO2, H2CO3 of CO2, NH3·H2O of NH3) against its
// solubility, and such a gas leaves warm water down to its share at the
// temperature, so that boiled SO2 water, soda water and ammonia water lose
// their gas; other dissolved gases above their warm share stay (boiled
// hydrochloric acid keeps its acid, but for what the steam of an open
// vessel carries off: carry_off_with_steam). The crystals of a salt that
// hydrolyse with water (LibIndex::crystal_hydrolysis: iron(III) and
// aluminium chloride and nitrate, above 99 °C) do so as they come out of
// it, with what of the water has just boiled off as steam, then with the
// liquid: none of them is left unhydrolysed by the last drop, whatever the
// amount or the step. A vessel without water, or whose last water the
// crystals took, goes on as dry_rq says. A species or form the library
// lacks, or whose molar mass is not above 0, is passed over. The result:
// the mol of gas that left the liquid; `gas_in`, when given, gains the mol
// of gas that dissolved. `after_reactions`: the call that follows the
// step's reactions, where the salts, acids and bases dissolved whole
// crystallise as the ions they are, as with the ionic option on, whose
// reactions have split them by then: what crystallises is the same with
// the option on and off. A salt crystallises out of other salts' ions only
// so far as the ions it leaves all keep partners among the library's
// salts (potassium sulfate does not come out of potassium iodide beside
// magnesium sulfate), and a solid dissolves no further than the water
// holds it counting the ions of the other salts dissolved whole. Before
// the reactions (what was just added) each crystallises as itself, so that
// the reactions it takes part in come first (calcium hypochlorite and
// sodium sulfite react before calcium sulfite could form of them). A
// vessel the lamp heats beyond the boiling point holds no liquid water: it
// boils off as steam first.
double dissolve_rq(Laboratory& lab, int i, double* gas_in = nullptr, bool after_reactions = false);

// What object i does without water: nothing is held dissolved but by
// another liquid. Its ions, and the salts, acids and bases dissolved whole
// (read as their ions with the ionic option on and off alike), pair off as
// the species the library's dissociations make of them, each only so far
// as every other ion keeps a partner: the hydrogen and hydroxide ions as
// water, an acid that leaves boiling water first, then the least soluble
// salt; a pair with no salt of its own stays the salts it came from, so
// that with the ionic option off no ion appears. Then each dissolved
// species goes as what it is:
// - one with a solid form crystallises (a salt, a base, sulfur), and
//   crystals that hydrolyse with water do so with the last of it;
// - a gas held in a hydrated form (NH3·H2O, H2CO3, H2SO3) leaves as the
//   gas, the water it holds as steam;
// - a liquid of its own (sulfuric acid, acetic acid) is still a liquid: it
//   stays mixed with another liquid (ethanol) below its boiling point, or
//   becomes its own liquid, which boils at the temperature the library
//   names for it;
// - a gas stays in another liquid that is no hotter than its own boiling
//   point (the library's, 100 °C where it names none) below the
//   temperature at which the library lets the gas leave a liquid
//   (LibIndex::boils_at: the acids that the steam takes, from 99 °C;
//   carbon dioxide from 50 °C; none named: at any), and leaves a vessel
//   without such a liquid (ammonia, hydrogen chloride), but for one the
//   library says boils without water at a temperature (bromine, 59 °C),
//   which stays below it;
// - one that has none of these becomes what the library makes of it alone
//   (LibIndex::dry_form) once its equation's condition holds, at the
//   temperature it names (the colloid dried is the coagulated precipitate;
//   hydrogen peroxide decomposes at its boiling point).
// Solids and gases go on reacting by the library's equations, and every
// solid decomposes at its own temperature (LibIndex::decompositions), also
// where a full equation list (50) keeps its decomposition out; so do the
// ions that find no partner, by the equations the library gives them for
// a vessel without water (LibIndex::dry_ion_equations), and what they
// leave pairs off again. What an
// equilibrium leaves of an ion or a dissolved species beyond that is the
// rounding of the amounts (below 1e-12 mol), which goes. The result: the
// mol of gas that left.
double dry_rq(Laboratory& lab, int i);

// What the steam of object i's boiling water carries off when it leaves the
// open vessel, `share` being the share of the water that left as the
// steam. The water is read as the ions it holds, with the ionic option on
// and off alike: the ions, and those of every salt, acid and base dissolved
// whole. Its hydrogen ions beyond the hydroxide ions, beyond those the
// weak acids' anions take back and beyond those the anions of the acids
// that do not boil off hold (sulfuric acid: hydrochloric acid beside sodium
// sulfate is held as sodium chloride beside sulfuric acid is) drive off
// the strong acids that boil off (LibIndex::volatile_acids): the steam
// holds each, for each mol of its anion, at the product of those hydrogen
// ions' and its anion's concentrations over the square of its steam level,
// its azeotrope, but only so far as the ions it leaves all keep partners
// among the library's salts (hydrobromic acid leaves copper(II) chloride
// rather than hydrochloric acid copper and bromide ions). A dilute acid thus boils down more concentrated, one at
// its azeotrope boils off as it is, and of two the more volatile goes
// first; what leaves is taken from the dissolved acid, its ions, or the
// salts and acids that hold them (hydrochloric acid beside sodium nitrate
// losing nitric acid leaves sodium chloride). A dissolved gas held as its
// molecules (LibIndex::molecular_gas: hydrogen sulfide, chlorine) leaves at
// kSteamAcidShare times its concentration, whatever salt stands beside it.
// Amounts only.
inline constexpr double kSteamAcidShare = 2;
void carry_off_with_steam(Laboratory& lab, int i, double share);

// The chemistry step of object i: dissolution while its dissolution option
// is on, the reaction step, and dissolution again; before them, the water
// of a vessel the lamp heats past the boiling point (its liquid only
// moistens its solids, and it heats as a dry one) boils off as steam. The gas formed in the
// liquid (RONGQI::qiti_new), which rises as bubbles, is what its reactions
// form and what leaves the liquid in its dissolutions, less what its
// reactions take up again in the same step: bubbles come from a solid that
// gives the gas off even while some of it dissolves again, but of the gas
// that reactions form in the liquid itself only what the dissolution after
// them does not take up again (a still soda water, whose equilibria form
// and dissolve a little gas in every step, does not fizz).
void step_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
