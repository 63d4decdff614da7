// What a solution's indicator shows, stopped and running alike: the
// hydrogen ions the vessel's ionic equilibria give once settled. A salt
// dissolves into its ions only in a simulation step, so before the first
// step, and after Stop (which puts the amounts back), its ions are not
// among the vessel's species; and a run does not apply the hydrolysis of a
// salt's ions (kHydrolysisTag), whose few ions would feed the one-way
// reactions that take whatever is there. So the indicators read, from a
// copy of the vessel's amounts, the hydrogen ions once the step's own
// equations have run to equilibrium together: of the equations a run
// applies to the vessel (its listed equations, and with the automatic
// search what the step's search would list over the steps of a run,
// search_pass, the 50 of a list counted; their conditions tested as a step
// tests them), those that settle ions (settles_ions), each by the passes
// the step applies it in (equation_passes): a dissociation that only runs
// one way as far as its reactants go, the others at their degree; and,
// while the vessel considers ionic reactions, the library's hydrolysis.
// Their quotients are those of the step (Reaction.h). The vessel and what a
// run computes stay as they are.
//
// Also here, the rule that an indicator turns a vessel's ionic reactions
// on.
#pragma once

#include <string_view>

#include "lab/sim/EquationTerms.h"
#include "lab/sim/Experiment.h"

namespace tesmora::lab {

// An ionic equation ("离子") of terms `terms` (equation_terms(f)) with one
// reactant, in the "(溶解)" state.
bool is_dissociation(const FANGCHENGSHI& f, const EquationTerms& terms);
// An equation of terms `terms` that takes a liquid into the water as its
// dissolved form: the liquid (not water) on one side, its dissolved form in
// the same number on the other, and water on either or both sides or on
// none ("CH3COOH(液体) + H2O(液体) == CH3COOH(溶解) + H2O(液体)",
// "2HCl(液体) == 2HCl(溶解) + 7H2O(液体)").
bool takes_into_water(const EquationTerms& terms);
// Whether equation f of terms `terms` takes part in settling an
// indicator's ions: one that the step's passes drive to its degree
// (equation_passes) whose species are all in solution (a weak acid or base,
// a hydrolysis, a gas and its acid in water, the water ionisation), or one
// that only runs one way and is a dissociation or takes a liquid into the
// water (an acid poured into water is in the solution the indicator reads).
bool settles_ions(const FANGCHENGSHI& f, const EquationTerms& terms);

// The mol of "H+(离子)" in object o once the equations above have settled,
// to the exact equilibrium of their constants (within a bounded number of
// Newton's steps), with the hydrogen ions of the liquid strong acids they
// leave (liquid_acid_hydrogen). False when none applies, or when they did
// not settle within those bounds: the amounts as they stand decide (what a
// settling that did not converge reached is no equilibrium and may miss
// what the equations conserve), and the next step tries again. Worked out
// again only when what it depends on changed by more than an indicator
// could show (a billionth of an amount the equilibria move or of a liquid
// acid, a hundred-thousandth of the water or of a phase's volume), with the
// equations found before while the conditions they were found under give
// the same (a change of the heating, the temperature or the amounts that
// none of them reads changes nothing), and from where the last settling
// ended; equations found again as they were keep what was worked out for
// them. A run asks for it in every step.
bool settled_hydrogen_ions(const Laboratory& lab, const RONGQI& o, double& mol);

// An indicator reads only ions, so a vessel that is given one considers
// ionic reactions. This is the one rule for every way an indicator comes
// into a vessel: the add-reagent dialog (into the vessel, or into its
// properties dialog, which then shows the option ticked), a paste, and a
// program writing a bound amount. Species `name` whose amount goes from
// `before` to `after` mol gives the vessel an indicator when it is one
// (is_indicator) and goes from none (1e-10 mol or less) to some: more of
// an indicator the vessel held already leaves the option as its document
// stored it.
bool gives_indicator(std::string_view name, double before, double after);
// The rule applied to vessel r: its ionic reactions (lizi_fcs) on when
// species `name` going from `before` to `after` gives it an indicator;
// true when that turned them on.
bool indicator_turns_ions_on(RONGQI& r, std::string_view name, double before, double after);
// A vessel that arrives with its contents (a paste) is given each of its
// species from nothing.
bool indicator_turns_ions_on(RONGQI& r);

} // namespace tesmora::lab
