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

// Dissolves object i's solids and gases in its water up to their
// solubility (at most 0.1 mol per second per species and call; a gas only
// up to its share at the object's temperature, so that warm water takes up
// less and boiling water none, and none while the object's liquid only
// moistens its solids) and lets dissolved species beyond the solubility
// crystallise (or escape as gas) at once, appending the forms it needs. A
// gas dissolves in the water that the other solutes leave it
// (water_for_gas). A dissolved gas counts what its hydrated forms hold
// (H2SO3 of SO2, H2CO3 of CO2, NH3·H2O of NH3) against its solubility, and
// such a gas leaves warm water down to its share at the temperature, so
// that boiled SO2 water, soda water and ammonia water lose their gas;
// other dissolved gases above their warm share stay (boiled hydrochloric
// acid keeps its acid, but for what the steam of an open vessel carries
// off: carry_off_with_steam). Without water nothing stays dissolved: a
// dissolved species that has no solid or gas form becomes the solid the
// library makes of it alone (LibIndex::dry_form: the iron(III) hydroxide
// colloid dried is the coagulated precipitate), and no ion stays beyond the
// rounding of the salts its ions crystallised as. A species or form the
// library lacks, or whose molar mass is not above 0, is passed over. The
// result: the mol of gas that left the liquid; `gas_in`, when given, gains
// the mol of gas that dissolved.
double dissolve_rq(Laboratory& lab, int i, double* gas_in = nullptr);

// What the steam of object i's boiling water carries off when it leaves the
// open vessel: its volatile acids (hydrogen chloride, dissolved or as its
// ions: the salts of the index that leave the water as their gas; ions are
// read as the acids and salts they are without ions, so that the steam
// takes the same with the ionic option on and off: the hydrogen ions of an
// acid that stays in the water, such as sulfuric acid, stay with its
// anions, and the other ions form their salts the least soluble first, so
// that sodium chloride beside nitric or sulfuric acid is kept), which
// leave the boiling water more readily than the water itself, the steam
// holding each at kSteamAcidShare times its concentration in the water.
// `share` is the share of the water that left as the steam. Boiling thus
// thins the acid of an open vessel and drives the hydrolysis that makes it
// on (iron(III) chloride boiled gives the hydroxide), while a dilute acid
// boiled briefly keeps most of its acid: a tenth of the water boiled away
// takes a fifth of it. Amounts only.
inline constexpr double kSteamAcidShare = 2;
void carry_off_with_steam(Laboratory& lab, int i, double share);

// The chemistry step of object i: dissolution while its dissolution option
// is on, the reaction step, and dissolution again. The gas formed in the
// liquid (RONGQI::qiti_new), which rises as bubbles, is what its reactions
// form and what leaves the liquid in its dissolutions, less what its
// reactions take up again in the same step: bubbles come from a solid that
// gives the gas off even while some of it dissolves again, but of the gas
// that reactions form in the liquid itself only what the dissolution after
// them does not take up again (a still soda water, whose equilibria form
// and dissolve a little gas in every step, does not fizz).
void step_rq(Laboratory& lab, int i);

} // namespace tesmora::lab
