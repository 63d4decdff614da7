// Random vessels drawn from the whole shipped reagent library hold to the
// rules of the chemistry at every step of a run. Each seed draws a vessel
// (lab/tools/VesselRuns.h): one to four reagents in any state, with or
// without water, a beaker, a test tube or an evaporating dish, open or
// stoppered, either state of 考虑离子反应, cold, warmed, boiled, boiled dry
// or heated on to 800 °C. After the run starts and after every step:
//
// - finite: every amount is a number and none is below the simulation's
//   own tolerance of -1e-10 mol, and the temperature is a number;
// - message: no message box shows and the run goes on;
// - mass: a stoppered vessel keeps its mass, the sum of each species'
//   amount times its molar mass, the inert gas with the rest. The library's
//   equations balance their two sides' masses only to the rounding of the
//   molar masses (2H2O2 = 2H2O + O2 reads 68.02 against 68.04), so every step
//   may change the mass by that share (the largest of any library equation,
//   read from the library, twice over) of the mass it turned over (half
//   the sum of every species' change, in grams), and by 1e-9 of the mass
//   for the rounding of the reals;
// - ion: with the ionic option unticked, no ion ("(离子)") holds more than
//   1e-10 mol;
// - gas below its boiling point: nothing that is a liquid or dissolved
//   becomes its gas below its own boiling point, but a dissolved gas that
//   leaves by its solubility. A reagent boils where the library says so: at
//   the lowest T of its equations that turn X(液体) or X(溶解) into X(气体) under
//   a condition "温度>T" (one without such a token lets it boil at any
//   temperature). A reagent the library gives no such equation has no
//   boiling point here and never becomes its gas, unless it is a dissolved
//   gas. A dissolved gas is the library's record of a substance that is a
//   gas at room temperature: a "(气体)" record and neither a "(液体)" nor a
//   "(固体)" one of the same substance, of the gas's molar mass (carbon
//   dioxide, ammonia, chlorine, hydrogen sulfide, hydrogen chloride and
//   bromide, whose "(液体)" records are their concentrated solutions; nitric
//   acid likewise, its liquid being the 68 % acid; bromine too, whose water
//   gives off bromine above about 0.15 mol/L). It leaves a vessel that
//   holds no liquid at all, or none by the end of the step (the last of the
//   liquid that held it boiled off), and water that holds more of it than
//   its solubility: the library's grams per 100 g of water at 20 °C, less
//   as the water warms, down to none at 100 °C, counting what its hydrated
//   forms hold (H2CO3 of CO2, as the library's "X(溶解) + H2O(液体) <=> Y(溶解)"
//   gives them), with a margin of half of it for the step's own
//   equilibria; in water whose solutes weigh more than 40 % of it (beyond a
//   saturated salt solution, towards a concentrated acid) a gas dissolves
//   less, and it may leave whatever it holds. A gas's solution in water
//   (concentrated hydrochloric acid, a "(液体)" record of another molar
//   mass than the gas's) is water. A liquid without water (ethanol, glacial
//   acetic acid, concentrated sulfuric acid) no hotter than its own boiling
//   point holds it: the library gives no solubility in them; one hotter
//   than it (a few drops that moisten solids, heated as a dry vessel) holds
//   none. The strong acids that the steam of boiling water carries off
//   boil where the library says (hydrochloric, nitric and hydrobromic acid
//   at 99 °C). X becomes its gas in a step when X(气体) grows and X(液体) with
//   X(溶解) shrink, each by more than 1e-10 mol, unless an equation the
//   vessel lists makes X(气体) of other reactants, all of which it held or
//   made in the step, or the crystals of a salt whose ions it held
//   hydrolyse by the library's equation into X(气体) (aluminium acetate
//   giving off acetic acid above 99 °C): then the step cannot tell which
//   made the gas, and it is passed over. (In an open vessel the gases lighter than the air leave
//   in the step they form: a light gas that forms below its boiling point
//   is seen only in a stoppered vessel.)
// - dry: a vessel above 150 °C holds no liquid water, and one that holds
//   no other liquid below that liquid's boiling point (concentrated
//   sulfuric acid at 200 °C holds what is dissolved in it) holds nothing
//   dissolved and no ion, each beyond 1e-10 mol.
//
// A failure prints the rule, what broke it, the step, the time and the
// temperature, and the vessel as a row of a table of vessels
// (lab::vessels::Vessel), ready to paste into a test; each rule is told
// once per vessel, at the first step that breaks it.
//
// CI runs the seeds 1 to 4 * kCiSeedsPerPart. Many more run by hand: the
// environment variable TESMORA_VESSEL_SEEDS gives a range, "first-last"
// (or a single seed), which the four parts of the test share, so that
// ctest runs them side by side; a summary per part gives the vessels each
// rule failed for:
//   TESMORA_VESSEL_SEEDS=1-10000 ctest --test-dir build-tests -R RandomVessels -j4
// or one part in one process:
//   TESMORA_VESSEL_SEEDS=1-2500 build-tests/tests/lab_sim_vessel_rules_tests --gtest_filter='*/0'
// (a release build of the tests runs many times faster). TESMORA_VESSEL_BRIEF=1
// prints each failure on one line, for sorting; TESMORA_VESSEL_SHRINK=1
// prints beside it a smaller vessel that breaks the rule alike (fewer
// reagents, no water, open, a shorter heating, rounder amounts) and how.
#include "lab/sim/Heating.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "lab/sim/SimCache.h"
#include "lab/tools/VesselRuns.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tesmora {
namespace {

using namespace lab;
using namespace lab::vessels;

// Amounts within this of 0 are the rounding of the simulation's reals.
constexpr double kRounding = 1e-10;
constexpr double kDryAbove = 150;
constexpr int kCiSeedsPerPart = 10;
constexpr int kParts = 4;

enum Rule { kFinite, kMessage, kMass, kIon, kGasBelowBoiling, kDry, kRuleCount };
const char* const kRuleNames[kRuleCount] = {"finite", "message", "mass", "ion", "gas below its boiling point", "dry"};

// What the library says that the rules need.
struct LibraryRules {
    // Per formula, the lowest temperature at which an equation lets its
    // liquid or dissolved form become its gas (-infinity: at any).
    std::map<std::string, double> boils_at;
    // Per liquid record, the lowest temperature at which such an equation
    // lets that record itself become its gas: its boiling point.
    std::map<std::string, double> liquid_boils;
    std::set<std::string> dissolved_gas;
    // The liquid records that are a gas's solution in water (concentrated
    // hydrochloric and nitric acid): water, as a vessel holds them.
    std::set<std::string> solutions;
    // The largest share by which the masses of an equation's two sides
    // differ.
    double imbalance = 0;

    explicit LibraryRules(const ChemLibrary& lib)
    {
        // Each formula's states, a liquid or solid only where it is the
        // substance itself: of the gas's molar mass (the library's
        // concentrated hydrochloric acid, HCl·3.5H2O, is a solution of the
        // gas, not its liquid).
        std::map<std::string, double> gas_mass;
        for (const YAOPIN& y : lib.allyp)
            if (get_yp_state(y.name) == kGas)
                gas_mass[get_yp_formula(y.name)] = y.mol_mass;
        std::map<std::string, std::set<std::string>> states;
        for (const YAOPIN& y : lib.allyp) {
            const std::string formula = get_yp_formula(y.name), state = get_yp_state(y.name);
            const auto gas = gas_mass.find(formula);
            if ((state == kLiquid || state == kSolid) && gas != gas_mass.end() &&
                std::fabs(gas->second - y.mol_mass) > 0.01) {
                if (state == kLiquid)
                    solutions.insert(y.name);
                continue;
            }
            states[formula].insert(state);
        }
        for (const auto& [formula, has] : states)
            if (has.count(kGas) && !has.count(kLiquid) && !has.count(kSolid))
                dissolved_gas.insert(formula);
        auto mass_of = [&](const std::string& name) {
            const int y = find_yp(lib, name);
            return y < 0 ? std::numeric_limits<double>::quiet_NaN() : lib.allyp[y].mol_mass;
        };
        for (const FANGCHENGSHI& f : lib.allfcs) {
            double r = 0, p = 0;
            for (int j = 0; j < side_count(f.fyw_count); ++j)
                r += f.fyw_xs[static_cast<size_t>(j)] * mass_of(f.fyw[static_cast<size_t>(j)]);
            for (int j = 0; j < side_count(f.scw_count); ++j)
                p += f.scw_xs[static_cast<size_t>(j)] * mass_of(f.scw[static_cast<size_t>(j)]);
            if (std::isfinite(r) && std::isfinite(p) && std::max(r, p) > 0)
                imbalance = std::max(imbalance, std::fabs(r - p) / std::max(r, p));
            // Reactants to products; a reversible equation both ways.
            note_boiling(f, f.fyw, f.fyw_count, f.scw, f.scw_count);
            if (f.mode == kModeReversible)
                note_boiling(f, f.scw, f.scw_count, f.fyw, f.fyw_count);
        }
    }

    void note_boiling(const FANGCHENGSHI& f, const std::array<std::string, kFcsSideMax>& from, int nf,
                      const std::array<std::string, kFcsSideMax>& to, int nt)
    {
        for (int j = 0; j < side_count(nf); ++j) {
            const std::string& a = from[static_cast<size_t>(j)];
            const YpPhase ph = yp_phase(a);
            if (ph != YpPhase::Liquid && ph != YpPhase::Dissolved)
                continue;
            const std::string formula = get_yp_formula(a);
            for (int k = 0; k < side_count(nt); ++k) {
                if (to[static_cast<size_t>(k)] != formula + kGas)
                    continue;
                double t = -std::numeric_limits<double>::infinity();
                const CondTokens tokens = split_condition(f.condition);
                for (int c = 0; c < tokens.count; ++c)
                    if (const Condition cond = parse_condition_token(tokens.token[static_cast<size_t>(c)]);
                        cond.kind == Condition::Kind::Above)
                        t = std::max(t, cond.x);
                auto [it, fresh] = boils_at.emplace(formula, t);
                if (!fresh)
                    it->second = std::min(it->second, t);
                if (ph == YpPhase::Liquid) {
                    auto [l, first] = liquid_boils.emplace(a, t);
                    if (!first)
                        l->second = std::min(l->second, t);
                }
            }
        }
    }
};

const LibraryRules& Rules(const ChemLibrary& lib)
{
    static const LibraryRules rules(lib);
    return rules;
}

std::string Amount(double x)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.4g", x);
    return b;
}

// Watches vessel 0 of a run step by step and notes the first breach of
// each rule.
class Watch {
public:
    Watch(const Laboratory& lab, const Vessel& v, const platform::RecordingMessageSink& sink)
        : lab_(lab), v_(v), sink_(sink), rules_(Rules(lab.lib))
    {
    }

    // The first breach of each rule, and what kind of breach it is (the
    // species it names), by which a shrunk vessel must still break it.
    std::array<std::string, kRuleCount> breach, kind;

    // Step `step` has just ended (0: the run has started).
    void operator()(int step)
    {
        const RONGQI& o = lab_.exp.myrq[0];
        look_up(o);
        const int n = species_count(o);
        std::vector<double> now(o.yp_mol.begin(), o.yp_mol.begin() + n);
        auto at = [&](const char* what) {
            char b[96];
            std::snprintf(b, sizeof b, " at step %d (%.1f s, %.4g °C)", step, step * kStepSeconds, o.wendu);
            return what + std::string(b);
        };
        auto note = [&](Rule r, const std::string& what, const std::string& which) {
            if (breach[r].empty()) {
                breach[r] = at(what.c_str());
                kind[r] = which;
            }
        };
        // The species k for which `bad` holds: their names and amounts, and
        // their names alone.
        auto listed = [&](auto bad) {
            std::pair<std::string, std::string> l;
            for (int k = 0; k < n; ++k)
                if (bad(k)) {
                    l.first += " " + o.yp_name[static_cast<size_t>(k)] + " " + Amount(now[k]);
                    l.second += " " + o.yp_name[static_cast<size_t>(k)];
                }
            return l;
        };

        auto bad = listed([&](int k) { return !std::isfinite(now[k]) || now[k] < -kRounding; });
        if (!std::isfinite(o.wendu))
            bad.first += " the temperature";
        if (!bad.first.empty())
            note(kFinite, "amounts" + bad.first, bad.second);
        if (!sink_.entries.empty() || lab_.exp.run_state != kRunning) {
            const std::string box = sink_.entries.empty() ? "the run stopped" : "\"" + sink_.entries[0].text + "\"";
            note(kMessage, box, box);
        }

        if (v_.mode == Mode::Plain) {
            const auto ions = listed([&](int k) { return phase_[k] == YpPhase::Ion && now[k] > kRounding; });
            if (!ions.first.empty())
                note(kIon, "unticked, holds" + ions.first, ions.second);
        }

        if (o.wendu > kDryAbove) {
            // A liquid but water, below its boiling point, holds what it
            // has dissolved: that vessel is not dry.
            const bool dry = !holds_a_liquid(liquids_in(o, now), o.wendu);
            const auto wet = listed([&](int k) {
                return (dry || o.yp_name[static_cast<size_t>(k)] == kWaterName) &&
                       (phase_[k] == YpPhase::Ion || phase_[k] == YpPhase::Dissolved ||
                        o.yp_name[static_cast<size_t>(k)] == kWaterName) &&
                       now[k] > kRounding;
            });
            if (!wet.first.empty())
                note(kDry, "above 150 °C, holds" + wet.first, wet.second);
        }

        double mass = 0;
        for (int k = 0; k < n; ++k)
            mass += now[k] * molar_mass_[k];
        if (step == 0) {
            mass0_ = mass;
        } else {
            double turned = 0;
            for (int k = 0; k < n; ++k)
                turned += std::fabs(now[k] - (k < static_cast<int>(last_.size()) ? last_[k] : 0.0)) * molar_mass_[k];
            allowed_ += rules_.imbalance * turned; // twice the share, of half the sum
            if (v_.stopper == Stopper::In && std::isfinite(mass) &&
                !(std::fabs(mass - mass0_) <= allowed_ + 1e-9 * mass0_))
                note(kMass,
                     "mass " + Amount(mass) + " g, at the start " + Amount(mass0_) + " g (allowed " +
                         Amount(allowed_ + 1e-9 * mass0_) + " g)",
                     "mass");
            gas_check(o, now, note);
        }
        last_ = std::move(now);
        had_water_ = holds_water(o, last_);
        liquids_ = liquids_in(o, last_);
    }

private:
    // The library record of each species (names are only ever appended).
    void look_up(const RONGQI& o)
    {
        for (int k = static_cast<int>(phase_.size()); k < species_count(o); ++k) {
            const std::string& name = o.yp_name[static_cast<size_t>(k)];
            const int y = find_yp(lab_.lib, name);
            phase_.push_back(yp_phase(name));
            formula_.push_back(get_yp_formula(name));
            molar_mass_.push_back(y < 0 ? 0.0 : lab_.lib.allyp[y].mol_mass);
        }
    }

    // Whether an equation the vessel lists makes X(气体) of reactants other
    // than X's liquid and dissolved forms, each held before the step or
    // made in it by a listed equation of reactants held before it (calcium
    // oxide slakes and the hydroxide takes hydrogen chloride, giving steam,
    // in one step).
    bool made_by_reaction(const RONGQI& o, const std::string& formula) const
    {
        const std::string gas = formula + kGas;
        auto held = [&](const std::string& name) {
            const int k = find_rq_yp(o, name);
            return k >= 0 && k < static_cast<int>(last_.size()) && last_[k] > kRounding;
        };
        // Each listed equation, and a reversible one backwards too, as
        // f(from, n from, to, n to).
        auto each_way = [&](auto f) {
            for (int e = 0; e < equation_count(o.fcs_count); ++e) {
                const FANGCHENGSHI& q = o.fcs[static_cast<size_t>(e)];
                f(q.fyw, q.fyw_count, q.scw, q.scw_count);
                if (q.mode == kModeReversible)
                    f(q.scw, q.scw_count, q.fyw, q.fyw_count);
            }
        };
        using Side = std::array<std::string, kFcsSideMax>;
        std::set<std::string> made;
        each_way([&](const Side& from, int nf, const Side& to, int nt) {
            bool all = true;
            for (int j = 0; j < side_count(nf); ++j)
                all = all && held(from[static_cast<size_t>(j)]);
            for (int j = 0; all && j < side_count(nt); ++j)
                made.insert(to[static_cast<size_t>(j)]);
        });
        bool makes = false;
        each_way([&](const Side& from, int nf, const Side& to, int nt) {
            bool gives = false;
            for (int j = 0; j < side_count(nt); ++j)
                gives = gives || to[static_cast<size_t>(j)] == gas;
            for (int j = 0; gives && j < side_count(nf); ++j) {
                const std::string& a = from[static_cast<size_t>(j)];
                gives = a != formula + kLiquid && a != formula + kDissolved && (held(a) || made.count(a));
            }
            makes = makes || gives;
        });
        if (makes)
            return true;
        // The crystals of a salt that hydrolyse with water as they come out
        // of it (iron(III) and aluminium acetate giving off acetic acid,
        // the chlorides hydrogen chloride) do so by the library's equation,
        // at the temperature it names, in the step they crystallise, out of
        // whatever holds their ions: the salt itself, as its solid or
        // dissolved (held, or made in the step by a listed equation), or its
        // ions, free or those of other dissolved species (aluminium bromide
        // and manganese(II) acetate).
        const LibIndex& idx = lib_index(lab_);
        auto ions_of = [&](int dissolved, auto f) {
            if (const int s = dissolved >= 0 ? idx.salt_of[static_cast<size_t>(dissolved)] : -1; s >= 0) {
                const IonSalt& salt = idx.ion_salts[static_cast<size_t>(s)];
                for (int j = 0; j < salt.n; ++j)
                    f(salt.ion[static_cast<size_t>(j)]);
            }
        };
        std::set<int> ions;
        for (int k = 0; k < species_count(o) && k < static_cast<int>(last_.size()); ++k) {
            const int y = last_[k] > kRounding ? find_yp(lab_.lib, o.yp_name[static_cast<size_t>(k)]) : -1;
            if (y >= 0 && phase_[k] == YpPhase::Ion)
                ions.insert(y);
            else if (y >= 0 && phase_[k] == YpPhase::Dissolved)
                ions_of(y, [&](int ion) { ions.insert(ion); });
        }
        for (size_t y = 0; y < idx.crystal_hydrolysis.size(); ++y) {
            const MadeOf& c = idx.crystal_hydrolysis[y].made;
            if (c.equation < 0 ||
                std::none_of(c.made.begin(), c.made.end(),
                             [&](const auto& m) { return m.first >= 0 && lab_.lib.allyp[static_cast<size_t>(m.first)].name == gas; }) ||
                test_search_condition(idx.conditions[static_cast<size_t>(c.equation)], o, 0) != CondResult::Pass)
                continue;
            const int dissolved = idx.partner[y][kPartnerDissolved];
            if (dissolved >= 0 && made.count(lab_.lib.allyp[static_cast<size_t>(dissolved)].name))
                return true;
            bool all = true, any = false;
            ions_of(dissolved, [&](int ion) {
                any = true;
                all = all && ions.count(ion);
            });
            if (held(lab_.lib.allyp[y].name) || (any && all))
                return true;
        }
        return false;
    }

    template <class Note>
    void gas_check(const RONGQI& o, const std::vector<double>& now, Note& note)
    {
        // Per formula: the change of its gas and of its liquid and dissolved
        // forms.
        std::map<std::string, std::pair<double, double>> change;
        for (size_t k = 0; k < now.size(); ++k) {
            const YpPhase ph = phase_[k];
            if (ph != YpPhase::Gas && ph != YpPhase::Liquid && ph != YpPhase::Dissolved)
                continue;
            const double d = now[k] - (k < last_.size() ? last_[k] : 0.0);
            auto& c = change[formula_[k]];
            (ph == YpPhase::Gas ? c.first : c.second) += d;
        }
        for (const auto& [formula, c] : change) {
            if (!(c.first > kRounding && c.second < -kRounding))
                continue;
            const auto b = rules_.boils_at.find(formula);
            if (b != rules_.boils_at.end() && !(o.wendu < b->second))
                continue; // at its boiling point
            std::string why = b != rules_.boils_at.end() ? "boils at " + Amount(b->second) + " °C"
                                                         : "the library gives no boiling point";
            const bool had_liquid = had_water_ || holds_a_liquid(liquids_, o.wendu);
            const char* held = had_water_ ? "from water" : had_liquid ? "from a liquid without water" : "from no liquid";
            if (rules_.dissolved_gas.count(formula)) {
                if (!had_liquid || !(holds_water(o, now) || holds_a_liquid(liquids_in(o, now), o.wendu)))
                    continue; // nothing holds it, or nothing does once the step is over
                if (!had_water_) {
                    why = "a dissolved gas in a liquid without water";
                } else {
                    const double over = over_solubility(o, now, formula);
                    if (!(over < 0.5))
                        continue;
                    why = "a dissolved gas at " + Amount(over) + " of its solubility";
                }
            }
            if (made_by_reaction(o, formula))
                continue;
            note(kGasBelowBoiling,
                 formula + kGas + " +" + Amount(std::min(c.first, -c.second)) + " mol " + held + " (" + why + ")",
                 formula + kGas + " " + held);
        }
    }

    // Whether the water of amounts `mol` is there: H2O(液体) or a gas's
    // solution in it.
    bool holds_water(const RONGQI& o, const std::vector<double>& mol) const
    {
        for (size_t k = 0; k < mol.size(); ++k)
            if (phase_[k] == YpPhase::Liquid && mol[k] > kRounding &&
                (o.yp_name[k] == kWaterName || rules_.solutions.count(o.yp_name[k])))
                return true;
        return false;
    }

    // The liquids but water of amounts `mol`.
    std::vector<std::string> liquids_in(const RONGQI& o, const std::vector<double>& mol) const
    {
        std::vector<std::string> names;
        for (size_t k = 0; k < mol.size(); ++k)
            if (phase_[k] == YpPhase::Liquid && mol[k] > kRounding && o.yp_name[k] != kWaterName &&
                !rules_.solutions.count(o.yp_name[k]))
                names.push_back(o.yp_name[k]);
        return names;
    }

    // Whether one of the liquids `names` is no hotter than its boiling point
    // at `wendu` °C (the temperature of the step's chemistry): only such a
    // liquid holds what is dissolved in it.
    bool holds_a_liquid(const std::vector<std::string>& names, double wendu) const
    {
        for (const std::string& name : names) {
            const auto b = rules_.liquid_boils.find(name);
            if (!(wendu > (b != rules_.liquid_boils.end() ? b->second : kMaxLiquidTemperature)))
                return true;
        }
        return false;
    }

    // The share of its solubility at the vessel's temperature that the
    // water held of dissolved gas `formula` before the step (amounts `now`
    // after it); infinity where its solutes leave it little water for a
    // gas.
    double over_solubility(const RONGQI& o, const std::vector<double>& now, const std::string& formula) const
    {
        auto before = [&](const std::string& name) {
            const int k = find_rq_yp(o, name);
            return k >= 0 && k < static_cast<int>(last_.size()) ? std::max(0.0, last_[k]) : 0.0;
        };
        // The water and the solutes before the step and after it: what
        // dissolves in the step takes the gas's water in the same step.
        double water = 0, solutes = 0;
        for (const std::vector<double>* amounts : {&last_, &now}) {
            double w = 0, g = 0;
            for (size_t k = 0; k < amounts->size(); ++k) {
                const double m = std::max(0.0, (*amounts)[k]) * molar_mass_[k];
                if (o.yp_name[k] == kWaterName)
                    w += m;
                else if (phase_[k] == YpPhase::Dissolved || phase_[k] == YpPhase::Ion)
                    g += m;
            }
            water = amounts == &last_ ? w : std::min(water, w);
            solutes = std::max(solutes, g);
        }
        const int y = find_yp(lab_.lib, formula + kDissolved);
        if (y < 0 || solutes > 0.4 * water)
            return std::numeric_limits<double>::infinity();
        double held = before(formula + kDissolved);
        for (const Hydrate& h : lib_index(lab_).hydrates[static_cast<size_t>(y)])
            held += h.per_mol * before(lab_.lib.allyp[h.form].name);
        const double share = std::clamp((100 - o.wendu) / 80, 0.0, 1.0);
        const double limit = 0.01 * water * lab_.lib.allyp[y].solubility * share / lab_.lib.allyp[y].mol_mass;
        return limit > 0 ? held / limit : std::numeric_limits<double>::infinity();
    }

    const Laboratory& lab_;
    const Vessel& v_;
    const platform::RecordingMessageSink& sink_;
    const LibraryRules& rules_;
    std::vector<YpPhase> phase_;
    std::vector<std::string> formula_;
    std::vector<double> molar_mass_;
    std::vector<double> last_;
    bool had_water_ = false;
    std::vector<std::string> liquids_; // the liquids but water held before the step
    double mass0_ = 0, allowed_ = 0;
};

// The seeds of one part: the CI seeds, or its share of the range the
// environment gives.
std::pair<uint64_t, uint64_t> Seeds(int part)
{
    uint64_t first = 1, last = kParts * kCiSeedsPerPart;
    if (const char* range = std::getenv("TESMORA_VESSEL_SEEDS")) {
        char* end = nullptr;
        first = std::strtoull(range, &end, 10);
        last = *end == '-' ? std::strtoull(end + 1, nullptr, 10) : first;
    }
    const uint64_t n = last >= first ? last - first + 1 : 0;
    const uint64_t from = first + n * static_cast<uint64_t>(part) / kParts;
    const uint64_t to = first + n * static_cast<uint64_t>(part + 1) / kParts;
    return {from, to}; // [from, to)
}

class RandomVessels : public ::testing::TestWithParam<int> {
protected:
    RandomVessels() : scoped_(sink)
    {
        lab.app_dir = TESMORA_SHIPPED_DATA_DIR;
        EXPECT_TRUE(load_libraries(lab).empty());
    }

    // Runs vessel v and watches it.
    Watch Check(const Vessel& v)
    {
        sink.clear();
        EXPECT_TRUE(set_up(lab, v)) << vessel_row(v);
        Watch watch(lab, v, sink);
        run(lab, v, [&](int step) {
            watch(step);
            return true;
        });
        return watch;
    }

    // A smaller vessel that breaches rule r the same way: fewer reagents,
    // no water, open, a shorter heating, amounts of one digit, the speed
    // slider in the middle, as long as each keeps the breach.
    Vessel Shrink(Vessel v, Rule r)
    {
        const std::string kind = Check(v).kind[r];
        auto keeps = [&](const Vessel& c) { return Check(c).kind[r] == kind; };
        for (bool smaller = true; smaller;) {
            smaller = false;
            std::vector<Vessel> tries;
            for (size_t j = 0; v.put.size() > 1 && j < v.put.size(); ++j) {
                tries.push_back(v);
                tries.back().put.erase(tries.back().put.begin() + static_cast<std::ptrdiff_t>(j));
            }
            auto change = [&](auto f) {
                Vessel c = v;
                f(c);
                if (vessel_row(c) != vessel_row(v))
                    tries.push_back(c);
            };
            change([](Vessel& c) { c.water_ml = 0; });
            change([](Vessel& c) { c.stopper = Stopper::Open; });
            for (int h = 0; h < static_cast<int>(v.heat); ++h)
                change([h](Vessel& c) { c.heat = static_cast<Heat>(h); });
            change([](Vessel& c) { c.seconds = std::max(5.0, std::floor(c.seconds / 2)); });
            change([](Vessel& c) { c.speed = 10; });
            change([](Vessel& c) {
                for (Put& p : c.put) {
                    char b[32];
                    std::snprintf(b, sizeof b, "%.1g", p.mol);
                    p.mol = std::strtod(b, nullptr);
                }
                char b[32];
                std::snprintf(b, sizeof b, "%.1g", c.water_ml);
                c.water_ml = std::strtod(b, nullptr);
            });
            for (const Vessel& c : tries)
                if (keeps(c)) {
                    v = c;
                    smaller = true;
                    break;
                }
        }
        return v;
    }

    platform::RecordingMessageSink sink;
    Laboratory lab;

private:
    platform::ScopedMessageSink scoped_;
};

TEST_P(RandomVessels, KeepTheRulesAtEveryStep)
{
    const std::vector<int> pool = reagent_pool(lab.lib);
    ASSERT_GT(pool.size(), 200u);
    const bool brief = std::getenv("TESMORA_VESSEL_BRIEF") != nullptr;
    const bool shrink = std::getenv("TESMORA_VESSEL_SHRINK") != nullptr;
    const auto [from, to] = Seeds(GetParam());
    std::array<int, kRuleCount> failed{};
    int vessels = 0;
    for (uint64_t seed = from; seed < to; ++seed) {
        const Vessel v = draw_vessel(lab.lib, pool, seed);
        const Watch watch = Check(v);
        ++vessels;
        for (int r = 0; r < kRuleCount; ++r) {
            if (watch.breach[r].empty())
                continue;
            ++failed[r];
            std::string row = vessel_row(v);
            if (shrink) {
                const Vessel small = Shrink(v, static_cast<Rule>(r));
                row += "\t" + vessel_row(small) + "\t" + Check(small).breach[r];
            }
            if (brief)
                std::printf("breach\t%s\t%llu\t%s\t%s\n", kRuleNames[r], static_cast<unsigned long long>(seed),
                            watch.breach[r].c_str(), row.c_str());
            else
                ADD_FAILURE() << "rule \"" << kRuleNames[r] << "\": " << watch.breach[r] << ", " << heat_name(v.heat)
                              << ", seed " << seed << ":\n    " << row << ",";
        }
    }
    std::string summary = "vessels " + std::to_string(vessels);
    for (int r = 0; r < kRuleCount; ++r)
        summary += std::string(", ") + kRuleNames[r] + " " + std::to_string(failed[r]);
    std::printf("summary\t%s\n", summary.c_str());
    if (brief) {
        for (int r = 0; r < kRuleCount; ++r)
            EXPECT_EQ(failed[r], 0) << kRuleNames[r];
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomVessels, ::testing::Range(0, kParts));

} // namespace
} // namespace tesmora
