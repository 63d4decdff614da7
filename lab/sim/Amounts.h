// Derived amounts: masses, volumes and phase totals from the amounts in mol,
// and the completion of species lists before and during a run.
#pragma once

#include "lab/sim/Experiment.h"

namespace tesmora::lab {

inline constexpr const char* kMsgNegativeAmount = "容器中的药品mol量<0";

// Recomputes the masses, the volumes of solids, liquids and gases, the
// phase totals and the gas beyond the free volume of object i. A species
// the library lacks is passed over; a solid or liquid whose density is not
// above 0 has no volume. An amount below -1e-10 mol stops the run with
// "容器中的药品mol量<0" and ends the recomputation there.
void calc_rq(Laboratory& lab, int i);
// calc_rq for every object of kinds 101..299, in table order.
void calc_all_rq(Laboratory& lab);

// 1 when every reactant (product) name of library equation f occurs in
// object i's species list (its terms, EquationTerms.h), else -1.
int has_reactants(const Laboratory& lab, int i, int f);
int has_products(const Laboratory& lab, int i, int f);

// Appends the missing products, then the missing reactants, of library
// equation f to object i's species list (nothing once it holds 100).
void add_fcs_species(Laboratory& lab, int i, int f);

// 1 when every reactant name of a occurs among b's reactants and every
// product name of a among b's products (lists_as of their terms, so that a
// name given twice on a side counts once), else 0. One-way: b may name
// more.
int same_fcs(const FANGCHENGSHI& a, const FANGCHENGSHI& b);

// Appends to every object the reactants, then the products, of its own
// equations that its species list lacks.
void complete_rq_species(Experiment& exp);

// Fills every object's free volume with "惰性气体(气体)" at 22.4 l/mol on top
// of the gases it holds; does nothing when the library lacks the inert gas.
void fill_inert_gas(Laboratory& lab);

} // namespace tesmora::lab
