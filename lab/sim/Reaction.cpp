#include "lab/sim/Reaction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "lab/sim/Amounts.h"
#include "lab/sim/IonPairs.h"
#include "lab/sim/ReagentNames.h"
#include "lab/sim/SimCache.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"

namespace tesmora::lab {

double speed_factor(int32_t s)
{
    double v = s;
    if (v < 1)
        v = 1;
    if (v > 19)
        v = 19;
    if (std::fabs(v - 10) < 0.1)
        return 1;
    if (v > 10)
        return v - 9;
    return 0.1 * v;
}

const char* bad_number_message(CondResult r)
{
    return r == CondResult::NoConcentration ? kMsgConcentrationNotNumber : kMsgTemperatureNotNumber;
}

namespace {

// The ion's species name ("NO3-(离子)") when `what` is an ion's formula
// ("NO3-"), else empty.
std::string ion_of_formula(const std::string& what)
{
    if (what.empty() || !yp_state_view(what).empty() || (what.back() != '+' && what.back() != '-'))
        return {};
    return what + kIon;
}

// Whether `name` is written as a species name: a formula that starts with
// a letter, "(" or a name in characters ("淀粉"), holds no "." and a "+" or
// "-" only as an ion's charge at its end, then a state a species has. So a
// number that is none ("O.1", "nan", "1e999") or a stray "+" is never read
// as a species of that name.
bool is_species_name(std::string_view name)
{
    if (yp_phase(name) == YpPhase::Other)
        return false;
    std::string_view formula = name.substr(0, name.rfind('('));
    if (formula.empty())
        return false;
    const unsigned char first = static_cast<unsigned char>(formula.front());
    if (!(first >= 0x80 || first == '(' || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
        return false;
    if (formula.back() == '+' || formula.back() == '-')
        formula.remove_suffix(1);
    return formula.find_first_of("+-.") == std::string_view::npos;
}

// Species joined by "+", each with its whole number in front as an
// equation writes them ("3Fe(OH)3胶体(溶解)+3Fe(OH)3沉淀(固体)"). A species'
// name ends at the first ")" that closes a state before a "+" or the end
// ("Cu(OH)+(离子)" is one name).
bool parse_level_terms(std::string_view text, std::vector<Condition::LevelTerm>& terms)
{
    while (true) {
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        const std::optional<int32_t> times = digits > 0 ? platform::ParseInt(text.substr(0, digits)) : 1;
        if (!times || *times <= 0)
            return false;
        text.remove_prefix(digits);
        size_t end = 0;
        for (size_t p = text.find(')'); p != std::string_view::npos && end == 0; p = text.find(')', p + 1))
            if ((p + 1 == text.size() || text[p + 1] == '+') && yp_phase(text.substr(0, p + 1)) != YpPhase::Other)
                end = p + 1;
        if (end == 0 || !is_species_name(text.substr(0, end)))
            return false;
        terms.push_back({static_cast<double>(*times), std::string(text.substr(0, end))});
        text.remove_prefix(end);
        if (text.empty())
            return true;
        text.remove_prefix(1); // the "+"
    }
}

// A concentration's level: a finite number; or a number, or none, and then
// species so many times each (kCondConcentration). Anything else is no
// level: a level that names a species it cannot be is a bad condition, not
// one that reads nothing.
bool parse_level(std::string_view text, Condition& c)
{
    for (size_t plus = 0;; ++plus) {
        plus = text.find('+', plus);
        const std::optional<double> x = platform::ParseReal(text.substr(0, plus));
        if (x && std::isfinite(*x)) {
            c.x = *x;
            if (plus == std::string_view::npos || parse_level_terms(text.substr(plus + 1), c.level_terms))
                return true;
            c.level_terms.clear();
        }
        if (plus == std::string_view::npos)
            break;
    }
    c.x = 0;
    return parse_level_terms(text, c.level_terms);
}

} // namespace

Condition parse_condition_token(std::string_view token)
{
    using K = Condition::Kind;
    if (token == kCondHeat)
        return {K::Heat};
    if (token == kCondStrongHeat)
        return {K::StrongHeat};
    if (token == kCondHighTemp)
        return {K::HighTemp};
    if (token == kCondIgnite)
        return {K::Fail};
    if (token == kCondOr)
        return {K::Or};
    // A comparison: its sign, then a finite number.
    auto compare = [&](const char* above_sign, const char* below_sign, K above, K below, K bad) -> Condition {
        const bool is_above = token.starts_with(above_sign);
        const std::optional<double> x =
            platform::ParseReal(token.substr(std::strlen(is_above ? above_sign : below_sign)));
        if (!x || !std::isfinite(*x))
            return {bad};
        return {is_above ? above : below, *x};
    };
    if (token.starts_with(kCondAbove) || token.starts_with(kCondBelow))
        return compare(kCondAbove, kCondBelow, K::Above, K::Below, K::NoNumber);
    // A concentration: the first reactant's, or what it names before its
    // sign; then its level.
    if (token.starts_with(kCondConcentration)) {
        const std::string_view rest = token.substr(std::strlen(kCondConcentration));
        const size_t sign = rest.find_first_of("<>");
        if (sign != std::string_view::npos) {
            Condition c{rest[sign] == '>' ? K::ConcAbove : K::ConcBelow};
            if (!parse_level(rest.substr(sign + 1), c))
                return {K::NoConcentration};
            c.of = std::string(rest.substr(0, sign));
            c.of_ion = ion_of_formula(c.of);
            return c;
        }
        // A name with no sign ("浓度H+=0.08") compares nothing: no
        // condition a teacher meant to pass.
        if (!rest.empty())
            return {K::NoConcentration};
    }
    if (token.starts_with(kCondAbsent) && token.size() > std::strlen(kCondAbsent)) {
        Condition c{K::Absent};
        c.absent = std::string(token.substr(std::strlen(kCondAbsent)));
        c.absent_ion = ion_of_formula(c.absent);
        return c;
    }
    return {K::Pass};
}

bool is_named(std::string_view name, std::string_view what)
{
    // The name itself, or the formula before its last "(".
    return name == what || (name.size() > what.size() && name.starts_with(what) && name.rfind('(') == what.size());
}

bool holds_named(const RONGQI& o, std::string_view what)
{
    for (int k = 0; k < species_count(o); ++k)
        if (o.yp_mol[static_cast<size_t>(k)] > kAbsentTrace && is_named(o.yp_name[static_cast<size_t>(k)], what))
            return true;
    return false;
}

IonCarriers ion_carriers(const ChemLibrary& lib)
{
    IonCarriers out;
    for (const FANGCHENGSHI& f : lib.allfcs) {
        if (f.mode != kModeOneWay)
            continue;
        const EquationTerms terms = equation_terms(f);
        if (!splits_into_ions(f, terms))
            continue;
        const Term& salt = terms.reactants.term[0];
        for (int p = 0; p < terms.products.n; ++p) {
            const Term& ion = terms.products.term[static_cast<size_t>(p)];
            std::vector<IonCarrier>& list = out[ion.name];
            if (std::none_of(list.begin(), list.end(), [&](const IonCarrier& c) { return c.name == salt.name; }))
                list.push_back({salt.name, salt.coef > 0 ? ion.coef / salt.coef : 1.0});
        }
    }
    for (auto& [ion, list] : out)
        std::sort(list.begin(), list.end(), [](const IonCarrier& a, const IonCarrier& b) { return a.name < b.name; });
    return out;
}

namespace {

// The carriers of ion `ion` (IonCarriers), or null for none.
const std::vector<IonCarrier>* carriers_of(const IonCarriers& carriers, const std::string& ion)
{
    if (ion.empty())
        return nullptr;
    const auto it = carriers.find(ion);
    return it == carriers.end() ? nullptr : &it->second;
}

// The carrier named `name` among `list` (carriers_of), or null.
const IonCarrier* find_carrier(const std::vector<IonCarrier>* list, const std::string& name)
{
    if (!list)
        return nullptr;
    const auto at = std::lower_bound(list->begin(), list->end(), name,
                                     [](const IonCarrier& c, const std::string& n) { return c.name < n; });
    return at != list->end() && at->name == name ? &*at : nullptr;
}

// Whether object o holds some of a carrier of ion `ion`.
bool holds_carrier(const RONGQI& o, const IonCarriers& carriers, const std::string& ion)
{
    const std::vector<IonCarrier>* list = carriers_of(carriers, ion);
    if (!list)
        return false;
    for (int k = 0; k < species_count(o); ++k)
        if (o.yp_mol[static_cast<size_t>(k)] > kAbsentTrace && find_carrier(list, o.yp_name[static_cast<size_t>(k)]))
            return true;
    return false;
}

// What a concentration token that names what it reads reads: the mol of
// the species in solution that `c.of` names (is_named), and with
// `carriers` those of its ion's carriers, each as many times as it gives
// the ion, per litre of a liquid of `liquid_ml`.
double named_concentration(const Condition& c, const RONGQI& o, const IonCarriers* carriers, double liquid_ml)
{
    const std::vector<IonCarrier>* list = carriers ? carriers_of(*carriers, c.of_ion) : nullptr;
    double mol = 0;
    for (int k = 0; k < species_count(o); ++k) {
        const std::string& name = o.yp_name[static_cast<size_t>(k)];
        const double n = o.yp_mol[static_cast<size_t>(k)];
        if (!(n > 0))
            continue;
        if (is_named(name, c.of) && in_solution(yp_phase(name)))
            mol += n;
        else if (const IonCarrier* carrier = find_carrier(list, name))
            mol += carrier->count * n;
    }
    return concentration_in(mol, liquid_ml);
}

// The level a concentration token compares with: its number, and its
// species so many times each, whatever their state, per litre of a liquid
// of `liquid_ml`.
double concentration_level(const Condition& c, const RONGQI& o, double liquid_ml)
{
    double level = c.x;
    for (const Condition::LevelTerm& t : c.level_terms)
        if (const int k = find_rq_yp(o, t.of); k >= 0 && o.yp_mol[static_cast<size_t>(k)] > 0)
            level += t.times * concentration_in(o.yp_mol[static_cast<size_t>(k)], liquid_ml);
    return level;
}

} // namespace

CondResult test_condition(const Condition& c, const RONGQI& o, bool in_search, double concentration,
                          const IonCarriers* carriers, double liquid_ml)
{
    using K = Condition::Kind;
    auto pass_if = [](bool ok) { return ok ? CondResult::Pass : CondResult::Fail; };
    const bool hot = o.heated != 0 && !(o.wendu < 200.0);
    switch (c.kind) {
    case K::Pass:
        return CondResult::Pass;
    case K::Fail:
        return CondResult::Fail;
    case K::Heat:
        return pass_if(o.heated != 0);
    case K::StrongHeat:
        return pass_if(hot);
    case K::HighTemp:
        return pass_if(!in_search || hot);
    case K::Above:
        return pass_if(!(o.wendu < c.x));
    case K::Below:
        return pass_if(!(o.wendu > c.x));
    case K::NoNumber:
        return CondResult::NoNumber;
    case K::ConcAbove:
    case K::ConcBelow: {
        const double v = c.of.empty() ? concentration : named_concentration(c, o, carriers, liquid_ml);
        const double x = c.level_terms.empty() ? c.x : concentration_level(c, o, liquid_ml);
        return pass_if(c.kind == K::ConcAbove ? !(v < x) : !(v > x));
    }
    case K::NoConcentration:
        return CondResult::NoConcentration;
    case K::Absent:
        return pass_if(!holds_named(o, c.absent) && !(carriers && holds_carrier(o, *carriers, c.absent_ion)));
    case K::Or:
        return CondResult::Pass; // joins the tokens around it (test_tokens)
    }
    return CondResult::Pass;
}

CondResult test_condition_token(std::string_view token, const RONGQI& o, bool in_search, double concentration)
{
    return test_condition(parse_condition_token(token), o, in_search, concentration);
}

CondTokens split_condition(std::string_view condition)
{
    CondTokens t;
    if (condition.empty())
        return t;
    const size_t n = condition.size();
    size_t p = 0;
    while (t.count < kMaxConditionTokens) {
        while (p < n && condition[p] == ' ')
            ++p;
        const size_t start = p;
        while (p < n && condition[p] != ' ')
            ++p;
        t.token[static_cast<size_t>(t.count++)] = condition.substr(start, p - start);
        if (p >= n)
            break;
        ++p; // the blank that closed the token
    }
    return t;
}

namespace {

bool has_token_starting(std::string_view condition, const char* prefix)
{
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k)
        if (t.token[static_cast<size_t>(k)].starts_with(prefix))
            return true;
    return false;
}

} // namespace

bool names_concentration(std::string_view condition)
{
    return has_token_starting(condition, kCondConcentration);
}

bool reads_first_reactant(std::string_view condition)
{
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k) {
        const Condition c = parse_condition_token(t.token[static_cast<size_t>(k)]);
        if ((c.kind == Condition::Kind::ConcAbove || c.kind == Condition::Kind::ConcBelow) && c.of.empty())
            return true;
    }
    return false;
}

bool names_absence(std::string_view condition)
{
    return has_token_starting(condition, kCondAbsent);
}

bool names_alternative(std::string_view condition)
{
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k)
        if (t.token[static_cast<size_t>(k)] == kCondOr)
            return true;
    return false;
}

double concentration_in(double mol, double liquid_ml)
{
    if (liquid_ml > 1e-10)
        return mol / liquid_ml * 1000;
    return mol > 1e-10 ? std::numeric_limits<double>::infinity() : 0.0;
}

const std::string* concentration_species(const FANGCHENGSHI& e)
{
    auto solute = [](const std::string& name) { return in_solution(yp_phase(name)) && name != kWaterName; };
    for (int j = 0; j < std::clamp(e.fyw_count, 0, kFcsSideMax); ++j)
        if (solute(e.fyw[static_cast<size_t>(j)]))
            return &e.fyw[static_cast<size_t>(j)];
    for (int j = 0; j < std::clamp(e.fyw_count, 0, kFcsSideMax); ++j)
        if (e.fyw[static_cast<size_t>(j)] == kWaterName)
            for (int p = 0; p < std::clamp(e.scw_count, 0, kFcsSideMax); ++p)
                if (solute(e.scw[static_cast<size_t>(p)]))
                    return &e.scw[static_cast<size_t>(p)];
    return nullptr;
}

Phases phase_totals(const Laboratory& lab, const RONGQI& o)
{
    SpeciesInfos slots;
    const int n = species_infos(lab, o, slots);
    return phase_totals(slots, n, o);
}

Phases phase_totals(const SpeciesInfos& slots, int n, const RONGQI& o)
{
    Phases v;
    for (int k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        switch (slots[kk].phase) {
        case YpPhase::Liquid:
            v.liquid += o.yp_ml[kk];
            break;
        case YpPhase::Gas:
            v.gas += o.yp_ml[kk];
            break;
        case YpPhase::Solid:
            v.solid += o.yp_ml[kk];
            break;
        default:
            break;
        }
    }
    return v;
}

QuotientTerm quotient_term(YpPhase ph, const Phases& v)
{
    QuotientTerm t;
    double volume = 0;
    switch (ph) {
    case YpPhase::Solid:
        t.pure = true;
        return t;
    case YpPhase::Liquid:
    case YpPhase::Dissolved:
    case YpPhase::Ion:
        volume = v.liquid;
        break;
    case YpPhase::Gas:
        volume = v.gas;
        break;
    default:
        break;
    }
    t.per_mol = volume > 1e-10 ? 1000 / volume : 0.0;
    return t;
}

namespace {

// Every token of a condition, read once, as the search tests them.
StepCondition condition_tokens(std::string_view condition)
{
    StepCondition c;
    c.by_tokens = true;
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k)
        c.token[static_cast<size_t>(c.count++)] = parse_condition_token(t.token[static_cast<size_t>(k)]);
    return c;
}

} // namespace

StepCondition parse_step_condition(std::string_view condition)
{
    if (names_concentration(condition) || names_absence(condition) || names_alternative(condition))
        return condition_tokens(condition);
    StepCondition c;
    c.token[0] = parse_condition_token(condition);
    c.count = 1;
    return c;
}

namespace {

// Names the species an unnamed concentration token of equation e reads.
void name_first_reactant(StepCondition& c, const FANGCHENGSHI& e)
{
    for (int k = 0; k < c.count; ++k) {
        const Condition& t = c.token[static_cast<size_t>(k)];
        if ((t.kind == Condition::Kind::ConcAbove || t.kind == Condition::Kind::ConcBelow) && t.of.empty()) {
            if (const std::string* name = concentration_species(e))
                c.first_reactant = *name;
            break;
        }
    }
}

} // namespace

StepCondition parse_equation_condition(const FANGCHENGSHI& e)
{
    StepCondition c = parse_step_condition(e.condition);
    name_first_reactant(c, e);
    return c;
}

namespace {

// The tokens in order: a run of them up to a "或" passes when each passes;
// the first that does not ends its run (the tokens after it up to the next
// "或" are not looked at), and a bad number ends the test.
CondResult test_tokens(const StepCondition& c, const RONGQI& o, bool in_search, double concentration,
                       const IonCarriers* carriers, double liquid_ml)
{
    CondResult run = CondResult::Pass;
    for (int k = 0; k < c.count; ++k) {
        const Condition& t = c.token[static_cast<size_t>(k)];
        if (t.kind == Condition::Kind::Or) {
            if (run == CondResult::Pass)
                return run;
            run = CondResult::Pass;
        } else if (run == CondResult::Pass) {
            run = test_condition(t, o, in_search, concentration, carriers, liquid_ml);
            if (is_bad_number(run))
                return run;
        }
    }
    return run;
}

} // namespace

CondResult test_search_condition(std::string_view condition, const RONGQI& o, double concentration)
{
    return test_tokens(condition_tokens(condition), o, true, concentration, nullptr, 0);
}

CondResult test_step_condition(const StepCondition& c, const RONGQI& o, double concentration,
                               const IonCarriers* carriers, double liquid_ml)
{
    return test_tokens(c, o, false, concentration, carriers, liquid_ml);
}

namespace {

// Whether a token of condition c is of one of the kinds.
bool has_kind(const StepCondition& c, std::initializer_list<Condition::Kind> kinds)
{
    for (int k = 0; k < c.count; ++k)
        if (std::find(kinds.begin(), kinds.end(), c.token[static_cast<size_t>(k)].kind) != kinds.end())
            return true;
    return false;
}

} // namespace

uint8_t condition_reads(const StepCondition& c)
{
    using K = Condition::Kind;
    uint8_t reads = reads_amounts(c) ? kReadsAmounts : 0;
    if (has_kind(c, {K::Heat, K::StrongHeat, K::HighTemp}))
        reads |= kReadsHeating;
    if (has_kind(c, {K::StrongHeat, K::HighTemp, K::Above, K::Below}))
        reads |= kReadsTemperature;
    return reads;
}

bool reads_amounts(const StepCondition& c)
{
    using K = Condition::Kind;
    return has_kind(c, {K::Absent, K::ConcAbove, K::ConcBelow});
}

SearchCondition parse_search_condition(const FANGCHENGSHI& e)
{
    SearchCondition c;
    c.tokens = condition_tokens(e.condition);
    c.concentration = names_concentration(e.condition);
    c.amounts = reads_amounts(c.tokens);
    c.reads = condition_reads(c.tokens);
    name_first_reactant(c.tokens, e);
    return c;
}

CondResult test_search_condition(const SearchCondition& c, const RONGQI& o, double concentration,
                                 const IonCarriers* carriers, double liquid_ml)
{
    return test_tokens(c.tokens, o, true, concentration, carriers, liquid_ml);
}

CondResult test_equation_condition(const StepCondition& c, const RONGQI& o, bool in_search, double liquid_ml,
                                   const IonCarriers& carriers)
{
    double concentration = 0;
    if (!c.first_reactant.empty())
        if (const int k = find_rq_yp(o, c.first_reactant); k >= 0)
            concentration = concentration_in(o.yp_mol[static_cast<size_t>(k)], liquid_ml);
    return test_tokens(c, o, in_search, concentration, &carriers, liquid_ml);
}

namespace {

// Library equations' conditions tested one after another over the same
// object, in the search's reading: the liquid's volume is worked out once,
// for the first that reads a concentration.
class LibraryConditions {
public:
    LibraryConditions(const Laboratory& lab, const LibIndex& idx, const RONGQI& o) : lab_(lab), idx_(idx), o_(o) {}
    CondResult test(int f)
    {
        const SearchCondition& c = idx_.conditions[static_cast<size_t>(f)];
        if (c.concentration && !has_liquid_) {
            liquid_ = phase_totals(lab_, o_).liquid;
            has_liquid_ = true;
        }
        return test_equation_condition(c.tokens, o_, true, c.concentration ? liquid_ : 0.0, idx_.ion_carriers);
    }

private:
    const Laboratory& lab_;
    const LibIndex& idx_;
    const RONGQI& o_;
    bool has_liquid_ = false;
    double liquid_ = 0;
};

} // namespace

CondResult test_library_condition(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, int f)
{
    return LibraryConditions(lab, idx, o).test(f);
}

namespace {

void report_bad_number(CondResult r)
{
    platform::CurrentMessageSink().Info(bad_number_message(r), "");
}

bool holds_species(const RONGQI& o, const std::vector<std::string>& more, const std::string& name)
{
    return find_rq_yp(o, name) >= 0 || std::find(more.begin(), more.end(), name) != more.end();
}

// The first equation at or after `from` whose bit is set; -1 for none.
int next_marked(const std::vector<uint64_t>& bits, int from)
{
    size_t w = static_cast<size_t>(from) >> 6;
    if (w >= bits.size())
        return -1;
    uint64_t b = bits[w] & (~uint64_t{0} << (from & 63));
    while (b == 0) {
        if (++w == bits.size())
            return -1;
        b = bits[w];
    }
    return static_cast<int>(w * 64) + std::countr_zero(b);
}

// Whether library equation b is listed already (lists_as): in the
// object's list, or taken before in `found`.
bool is_listed(const LibIndex& idx, const std::vector<ListedEquation>& listed, const SearchFound& found, int b)
{
    const EquationTerms& terms = idx.terms[static_cast<size_t>(b)];
    for (const ListedEquation& l : listed)
        if (lists_as(l.terms, terms))
            return true;
    for (const int f : found.equations)
        if (lists_as(idx.terms[static_cast<size_t>(f)], terms))
            return true;
    return false;
}

} // namespace

void SearchFound::clear()
{
    equations.clear();
    listed = 0;
    species.clear();
    held_back.clear();
    held_back_by_amounts = false;
    checks.clear();
    fault = CondResult::Pass;
    std::fill(decided.begin(), decided.end(), 0);
}

Passes equation_passes(const FANGCHENGSHI& f)
{
    Passes p;
    const bool water = f.extra[2] == kWaterIonisationTag;
    p.runs = f.extra[2] != kHydrolysisTag;
    p.one_way = f.mode != kModeReversible && !water;
    p.reversible = f.mode != kModeOneWay && !water;
    p.water = f.mode != kModeOneWay && water;
    return p;
}

bool in_solution(const FANGCHENGSHI& f)
{
    for (int j = 0; j < side_count(f.fyw_count); ++j)
        if (!in_solution(yp_phase(f.fyw[static_cast<size_t>(j)])))
            return false;
    for (int j = 0; j < side_count(f.scw_count); ++j)
        if (!in_solution(yp_phase(f.scw[static_cast<size_t>(j)])))
            return false;
    return true;
}

// The pass visits only the library equations that can qualify: those the
// index lists under a species the object holds (or `found` appended), and
// those that need none. It visits them in library order and, when an
// equation appends species, adds the later equations those species bring,
// so it finds exactly what a walk over the whole library finds.
bool search_pass(const Laboratory& lab, const LibIndex& idx, const RONGQI& o, bool listable, bool hydrolysis,
                 SearchFound& found)
{
    // The candidates, one bit per library equation: the pass takes them in
    // library order, and what an equation it takes brings lies beyond it.
    std::vector<uint64_t>& cand = found.candidates;
    cand.assign((static_cast<size_t>(lab.lib.allfcs_count()) + 63) / 64, 0);
    auto mark = [&](int f) { cand[static_cast<size_t>(f) >> 6] |= uint64_t{1} << (f & 63); };
    auto gather = [&](const std::string& name, int after) {
        const auto it = idx.by_species.find(name);
        if (it == idx.by_species.end())
            return;
        const std::vector<int>& list = it->second;
        for (auto f = std::upper_bound(list.begin(), list.end(), after); f != list.end(); ++f)
            mark(*f);
    };
    for (int k = 0; k < species_count(o); ++k)
        gather(o.yp_name[static_cast<size_t>(k)], -1);
    for (const std::string& name : found.species)
        gather(name, -1);
    for (const int f : idx.always)
        mark(f);

    // The species held, as far as the library knows them; a name it does
    // not know is looked for by name.
    std::vector<uint64_t>& held = found.held;
    held.assign((static_cast<size_t>(lab.lib.allyp_count()) + 63) / 64, 0);
    auto hold = [&](int y) {
        if (y >= 0)
            held[static_cast<size_t>(y) >> 6] |= uint64_t{1} << (y & 63);
    };
    for (int k = 0; k < species_count(o); ++k)
        hold(species_slot(lab, o, k).yp);
    for (const std::string& name : found.species)
        hold(find_yp(lab.lib, name));
    auto holds = [&](const Term& t) {
        return t.yp >= 0 ? (held[static_cast<size_t>(t.yp) >> 6] >> (t.yp & 63) & 1) != 0
                         : holds_species(o, found.species, t.name);
    };
    auto all_held = [&](const SideTerms& side) {
        for (int j = 0; j < side.n; ++j)
            if (!holds(side.term[static_cast<size_t>(j)]))
                return false;
        return true;
    };

    found.decided.resize(static_cast<size_t>(lab.lib.allfcs_count()), 0);
    // The object's listed equations, looked up once the pass needs them.
    const std::vector<ListedEquation>* listed = nullptr;
    LibraryConditions conditions(lab, idx, o);
    bool took = false;
    const int room = o.fcs_count >= 0 && o.fcs_count < kRqFcsMax ? kRqFcsMax - o.fcs_count : 0;
    for (int f = next_marked(cand, 0); f >= 0; f = next_marked(cand, f + 1)) {
        // Decided by an earlier pass over the same object: present then, and
        // so now (the object is the same, and `found` only grew).
        if (found.decided[static_cast<size_t>(f)])
            continue;
        const bool is_hydrolysis = idx.hydrolysis[static_cast<size_t>(f)] != 0;
        if (!(is_hydrolysis ? hydrolysis : listable))
            continue;
        const FANGCHENGSHI& e = lab.lib.allfcs[f];
        const EquationTerms& terms = idx.terms[static_cast<size_t>(f)];
        const bool present = all_held(terms.reactants) || (e.mode == kModeReversible && all_held(terms.products));
        if (!present)
            continue;
        // Present, what becomes of it is settled for the passes that follow
        // over the same object: they would test the same again.
        found.decided[static_cast<size_t>(f)] = 1;
        if (o.lizi_fcs == 0 && e.type == kTypeIonic)
            continue;
        if (!listed)
            listed = &rq_layout(lab, o).listed;
        if (is_listed(idx, *listed, found, f))
            continue;
        const CondResult c = conditions.test(f);
        if (const uint8_t reads = idx.conditions[static_cast<size_t>(f)].reads)
            found.checks.push_back({f, reads, c});
        if (c == CondResult::Fail) {
            found.held_back.push_back(f);
            found.held_back_by_amounts = found.held_back_by_amounts || idx.conditions[static_cast<size_t>(f)].amounts;
            continue;
        }
        if (is_bad_number(c)) {
            found.fault = c;
            return took;
        }
        if (is_hydrolysis || found.listed < room) {
            found.equations.push_back(f);
            found.listed += is_hydrolysis ? 0 : 1;
            took = true;
        }
        // What it names that is not held, products first (the terms name
        // each species of a side once, in the order of the side).
        const size_t before = found.species.size();
        for (const SideTerms* side : {&terms.products, &terms.reactants})
            for (int j = 0; j < side->n; ++j) {
                const Term& t = side->term[static_cast<size_t>(j)];
                if (species_count(o) + static_cast<int>(found.species.size()) < kRqYpMax && !holds(t)) {
                    found.species.push_back(t.name);
                    hold(t.yp);
                }
            }
        if (found.species.size() != before) {
            took = true;
            for (size_t k = before; k < found.species.size(); ++k)
                gather(found.species[k], f);
        }
    }
    return took;
}

namespace {

// Whether a search over the object would do nothing, as the last one over
// the same layout did (the same library and revision of the object: its
// species, equations and options): nothing else it reads has changed, the
// heating and the temperature, or only they have and no equation held back
// by its condition passes now.
bool search_rests(const Laboratory& lab, const RONGQI& o, RqSimState& rs, const LibIndex& idx)
{
    if (!rs.search_idle)
        return false;
    // A concentration, or a species that must be absent, changes with the
    // amounts, which every step may change.
    if (rs.search_heated != o.heated || !(rs.search_wendu == o.wendu) || rs.held_back_by_amounts) {
        LibraryConditions conditions(lab, idx, o);
        for (const int f : rs.held_back)
            if (conditions.test(f) != CondResult::Fail)
                return false;
        rs.search_heated = o.heated;
        rs.search_wendu = o.wendu;
    }
    return true;
}

enum class SearchEnd { Stopped, Appended, Nothing };

// The step's search: one pass, what it finds appended to the object. `rs`
// holds the layout the object has now (rq_layout); after a search that
// appended nothing it still does.
SearchEnd search_equations(Laboratory& lab, int i, RqSimState& rs)
{
    const LibIndex& idx = lib_index(lab);
    RONGQI& o = lab.exp.myrq[i];
    if (search_rests(lab, o, rs, idx))
        return SearchEnd::Nothing;
    SearchFound& found = lab_sim_state(lab).found;
    found.clear();
    search_pass(lab, idx, o, true, false, found);
    for (const int f : found.equations) {
        o.fcs[static_cast<size_t>(o.fcs_count)] = lab.lib.allfcs[f];
        ++o.fcs_count;
    }
    if (!found.equations.empty())
        changed_setting(o);
    for (const std::string& name : found.species)
        append_rq_yp(o, name);
    if (is_bad_number(found.fault)) {
        lab.exp.run_state = kStopped;
        report_bad_number(found.fault);
        return SearchEnd::Stopped;
    }
    if (!found.equations.empty() || !found.species.empty())
        return SearchEnd::Appended;
    rs.search_idle = true;
    rs.held_back.swap(found.held_back);
    rs.held_back_by_amounts = found.held_back_by_amounts;
    rs.search_heated = o.heated;
    rs.search_wendu = o.wendu;
    return SearchEnd::Nothing;
}

} // namespace

bool search_rq_fcs(Laboratory& lab, int i)
{
    return search_equations(lab, i, rq_layout(lab, lab.exp.myrq[i])) != SearchEnd::Stopped;
}

namespace {

// The amount at a position of the object's list.
struct AmountAt {
    RONGQI& o;
    double& operator()(int k) const { return o.yp_mol[static_cast<size_t>(k)]; }
};

// A solid consumed by d first takes back precipitate formed in the liquid.
void take_back(RONGQI& o, size_t k, double d)
{
    double& all = o.guti_all[k];
    if (!(all > 0))
        return;
    if (all <= d) {
        o.guti_new[k] -= all;
        all = 0;
    } else {
        all -= d;
        o.guti_new[k] -= d;
    }
}

// What becomes of a species taken by d besides its amount: a solid takes
// back precipitate; a gas, or a gas held in the water, counts in `gas` as
// taken.
void taken(RONGQI& o, const SideEntry& t, double d, GasFormed& gas)
{
    if (t.phase == YpPhase::Solid)
        take_back(o, static_cast<size_t>(t.pos), d);
    else if (t.phase == YpPhase::Gas)
        gas.taken += d;
    if (t.held > 0)
        gas.add_held(t.gas, -t.held * d);
}

// What becomes of a species formed by d besides its amount: a solid falls
// as precipitate, a gas bubbles, as they may; a gas held in the water
// counts in `gas`.
void formed(RONGQI& o, const SideEntry& t, double d, bool precipitate, bool bubbles, GasFormed& gas)
{
    const size_t k = static_cast<size_t>(t.pos);
    if (t.phase == YpPhase::Solid && precipitate) {
        o.guti_all[k] += d;
        o.guti_new[k] += d;
    } else if (t.phase == YpPhase::Gas && bubbles) {
        o.qiti_new += d;
        if (t.gas >= 0)
            gas.add_bubbled(t.gas, d);
    }
    if (t.held > 0)
        gas.add_held(t.gas, t.held * d);
}

// Takes a side's species.
void consume(RONGQI& o, const ResolvedSide& s, double ext, GasFormed& gas)
{
    for (const SideEntry& t : s) {
        const double d = t.coef * ext;
        o.yp_mol[static_cast<size_t>(t.pos)] -= d;
        taken(o, t, d, gas);
    }
}

void form(RONGQI& o, const ResolvedSide& s, double ext, bool precipitate, bool bubbles, GasFormed& gas)
{
    for (const SideEntry& t : s) {
        const double d = t.coef * ext;
        o.yp_mol[static_cast<size_t>(t.pos)] += d;
        formed(o, t, d, precipitate, bubbles, gas);
    }
}

// Mol per second per unit of coefficient times the step: never negative,
// never infinite (a one-way equation must not run backwards).
double step_extent(const FANGCHENGSHI& eq, double dt, double f)
{
    const double x = eq.speed * dt * f;
    return std::isfinite(x) && x > 0 ? x : 0.0;
}

// c to a whole positive power; small powers by multiplying, which the
// halving iterations call often.
double power(double c, double n)
{
    switch (static_cast<int>(n)) {
    case 1:
        return c;
    case 2:
        return c * c;
    case 3:
        return c * c * c;
    default:
        return std::pow(c, n);
    }
}

// One side's product of what its species put into the quotient
// (quotient_term: concentrations, a solid 1) to their coefficients.
struct SideQuotient {
    const ResolvedSide& s;
    std::array<QuotientTerm, kFcsSideMax> term{};

    SideQuotient(const ResolvedSide& side, const Phases& v) : s(side)
    {
        for (int j = 0; j < s.n; ++j)
            term[static_cast<size_t>(j)] = quotient_term(s.entry[static_cast<size_t>(j)].phase, v);
    }
    double operator()(const RONGQI& o) const
    {
        double q = 1;
        for (int j = 0; j < s.n; ++j) {
            const size_t jj = static_cast<size_t>(j);
            const SideEntry& t = s.entry[jj];
            if (!term[jj].pure)
                q *= power(term[jj].factor(o.yp_mol[static_cast<size_t>(t.pos)]), t.coef);
        }
        return q;
    }
};

// Listed equation e when it applies in this step: its whole condition
// passes (a temperature that is no number is reported once per run and
// entry) and every species it names is in the object's list.
const ListedEquation* applicable(Laboratory& lab, RqSimState& rs, const RONGQI& o, int e, double liquid_ml,
                                 const IonCarriers& carriers)
{
    const ListedEquation& l = rs.listed[static_cast<size_t>(e)];
    const CondResult c = test_equation_condition(l.condition, o, false, liquid_ml, carriers);
    if (is_bad_number(c)) {
        const LabSimState& st = lab_sim_state(lab);
        if (rs.warned_run != st.run_serial) {
            rs.warned.reset();
            rs.warned_run = st.run_serial;
        }
        if (!rs.warned.test(static_cast<size_t>(e))) {
            rs.warned.set(static_cast<size_t>(e));
            report_bad_number(c);
        }
    }
    return c == CondResult::Pass && l.complete ? &l : nullptr;
}

// A one-way equation with the step extent xi (run_one_way); adds to `gas`
// what it formed in the liquid itself (with no solid reactant) and what it
// took of a gas. `before`: the object's amounts as the step's reactions
// began.
void apply_one_way(RONGQI& o, const ListedEquation& l, double xi, const std::array<double, kRqYpMax>& before,
                   GasFormed& gas)
{
    // The first reactant present as a solid or a gas: its solid products do
    // not fall as precipitate, or its gaseous products do not bubble. A
    // solid that the step's reactions formed from the liquid is not yet
    // present as a solid: what it gives forms in the liquid (a trace of
    // precipitate that an equilibrium's acid takes back as it forms).
    bool solid_reactant = false, gas_reactant = false;
    for (const SideEntry& t : l.reactants) {
        const size_t k = static_cast<size_t>(t.pos);
        if (!(o.yp_mol[k] > 1e-10) || (t.phase == YpPhase::Solid && !(before[k] > 1e-10)))
            continue;
        solid_reactant = t.phase == YpPhase::Solid;
        gas_reactant = t.phase == YpPhase::Gas;
        if (solid_reactant || gas_reactant)
            break;
    }
    const double gas_before = o.qiti_new;
    const bool precipitate = o.liquid_h > 1.0 && !solid_reactant;
    run_one_way(
        l.reactants, l.products, xi, AmountAt{o}, [&](const SideEntry& t, double d) { taken(o, t, d, gas); },
        [&](const SideEntry& t, double d) { formed(o, t, d, precipitate, !gas_reactant, gas); });
    if (!solid_reactant)
        gas.in_liquid += o.qiti_new - gas_before;
}

// A reversible equation driven towards its degree b by halving iterations,
// none larger than the step extent xi; adds to `gas` the gas it formed and
// took.
void apply_reversible(ReactStats& stats, RONGQI& o, const ListedEquation& l, double b, double xi, const Phases& v,
                      GasFormed& gas)
{
    const ResolvedSide& r = l.reactants;
    const ResolvedSide& p = l.products;
    const SideQuotient reactant_quotient(r, v), product_quotient(p, v);
    const bool precipitate = o.liquid_h > 1.0;
    double h = 0;
    int it = 0;
    for (;;) {
        if (it == kMaxHalvingIterations) {
            ++stats.capped;
            break;
        }
        ++it;
        const double qr = reactant_quotient(o);
        const double qp = product_quotient(o);
        if (!std::isfinite(qr) || !std::isfinite(qp))
            break;
        bool forward = false;
        if (qp < 1e-100 && qr < 1e-100)
            break;
        if (!(qr < 1e-100)) {
            const double k = qp / qr;
            if (!std::isfinite(k) || std::fabs(k - b) < 0.0001 * b || k == b)
                break;
            if (k < b)
                forward = true;
            else if (!(k > b))
                break; // an equilibrium degree that is no number
        }
        if (h >= 1e-100) {
            h *= 0.5;
        } else {
            // Halved down to 1e-100 once already: the amounts are too small
            // for the tolerance to be reached at this resolution.
            if (it > 1)
                break;
            h = least_ratio(forward ? r : p, AmountAt{o}) * 0.5;
        }
        double ext = h;
        const bool last = xi < h;
        if (last)
            ext = xi;
        if (!(ext > 0))
            break; // nothing can move: the next iteration would be this one again
        const double gas_before = o.qiti_new;
        if (forward) {
            consume(o, r, ext, gas);
            form(o, p, ext, precipitate, true, gas);
        } else {
            form(o, r, ext, precipitate, true, gas);
            consume(o, p, ext, gas);
        }
        gas.in_liquid += o.qiti_new - gas_before;
        if (last)
            break;
    }
    stats.most_iterations = std::max(stats.most_iterations, it);
}

GasFormed::Tally* tally_of(GasFormed& gas, int g)
{
    for (int k = 0; k < gas.tallied; ++k)
        if (gas.tally[static_cast<size_t>(k)].gas == g)
            return &gas.tally[static_cast<size_t>(k)];
    if (gas.tallied == static_cast<int>(gas.tally.size()))
        return nullptr;
    gas.tally[static_cast<size_t>(gas.tallied)].gas = g;
    return &gas.tally[static_cast<size_t>(gas.tallied++)];
}

} // namespace

[[gnu::noinline]] void GasFormed::add_bubbled(int g, double d)
{
    if (Tally* t = tally_of(*this, g))
        t->bubbled += d;
}

[[gnu::noinline]] void GasFormed::add_held(int g, double d)
{
    if (Tally* t = tally_of(*this, g))
        t->held += d;
}

GasFormed react_rq(Laboratory& lab, int i)
{
    RONGQI& o = lab.exp.myrq[i];
    o.qiti_new = 0;
    GasFormed gas;
    const double f = speed_factor(o.speed);
    RqSimState& rs = rq_layout(lab, o);
    if (o.smart_fcs == 1) {
        const SearchEnd end = search_equations(lab, i, rs);
        if (end == SearchEnd::Stopped)
            return gas;
        if (end == SearchEnd::Appended)
            derive_layout(lab, rs, o);
    }
    const int n = static_cast<int>(rs.listed.size());
    const double dt = lab.exp.sim_dt;
    // The volumes are those of the last calc_rq; this step changes amounts only.
    const Phases v = phase_totals(lab, o);
    const IonCarriers& carriers = lib_index(lab).ion_carriers;
    std::array<double, kRqYpMax> before;
    std::copy_n(o.yp_mol.begin(), species_count(o), before.begin());
    for (int e = 0; e < n; ++e)
        if (rs.listed[static_cast<size_t>(e)].one_way_pass)
            if (const ListedEquation* l = applicable(lab, rs, o, e, v.liquid, carriers))
                apply_one_way(o, *l, step_extent(o.fcs[static_cast<size_t>(e)], dt, f), before, gas);
    // The reversible equations, the water ionisation last.
    ReactStats& stats = lab_sim_state(lab).stats;
    for (const bool water : {false, true}) {
        for (int e = 0; e < n; ++e) {
            const ListedEquation& le = rs.listed[static_cast<size_t>(e)];
            if (!(water ? le.water_pass : le.reversible_pass))
                continue;
            if (const ListedEquation* l = applicable(lab, rs, o, e, v.liquid, carriers)) {
                const FANGCHENGSHI& eq = o.fcs[static_cast<size_t>(e)];
                apply_reversible(stats, o, *l, eq.balance, step_extent(eq, dt, f), v, gas);
            }
        }
    }
    double total = 0;
    for (int k = 0; k < species_count(o); ++k)
        total += o.guti_all[static_cast<size_t>(k)];
    if (total < 1e-10)
        o.guti_peak = 0;
    else if (total > o.guti_peak)
        o.guti_peak = total;
    return gas;
}

} // namespace tesmora::lab
