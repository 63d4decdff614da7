/*
 * Turns the equation source texts into a library's equation list and completes it with molecular
 * equations worked out from the ionic ones. make_equation_library drives the whole path: it reads
 * and parses the folder, checks that the species are known, stores the records, and only then
 * derives, because the derivation reads the ionic equations from the library itself. The Deriver
 * splits two reagents into exact amounts of ions in a pool, runs the ionic equations on that pool
 * for small whole-number ratios, and rebuilds salts from the ions left. The closing checks compare
 * hand-written equations with what the same derivation gives. Faults collect in one shared list,
 * and success means that the list did not grow.
 */
#include "lab/tools/EquationSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

#include "lab/sim/ReagentNames.h"
#include "lab/sim/Reaction.h"
#include "platform/FileRead.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

namespace {

// The spaces belong to the separators: an ion's name can itself end in a plus sign before its
// state, and splitting at a bare "+" would cut it in two.
constexpr std::string_view kSides = " == ";
constexpr std::string_view kPlus = " + ";
constexpr std::string_view kFieldBar = " | ";
constexpr std::string_view kFieldSpeed = "速度";
constexpr std::string_view kFieldCondition = "条件";
constexpr std::string_view kFieldReversible = "可逆";
constexpr std::string_view kFieldTag = "标记";

// Returns a view into the same text, so the text must outlive it. Dropping "\r" lets files with
// Windows line ends parse the same way; a text of blanks alone gives an empty view.
std::string_view trim(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Gives at least one piece, even for an empty text, so callers may read element 0 unchecked. Two
// separators in a row give an empty piece between them. The pieces are views into s.
std::vector<std::string_view> split(std::string_view s, std::string_view by)
{
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        const size_t next = s.find(by, at);
        out.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos)
            return out;
        at = next + by.size();
    }
}

// One side of an equation: species with their coefficients.
bool parse_side(std::string_view text, std::array<std::string, kFcsSideMax>& names,
                std::array<int32_t, kFcsSideMax>& coefs, int32_t& count, std::string& fault)
{
    // An empty side still yields one empty term, which the name check below refuses, so a side
    // that parses holds at least one species.
    const std::vector<std::string_view> terms = split(trim(text), kPlus);
    if (terms.size() > static_cast<size_t>(kFcsSideMax)) {
        fault = "一边最多" + std::to_string(kFcsSideMax) + "种物质";
        return false;
    }
    count = 0;
    for (std::string_view term : terms) {
        term = trim(term);
        // The leading digits are the coefficient and the rest is the name: "2NaOH(溶解)" gives 2 and
        // "NaOH(溶解)". Without digits the coefficient is 1. A space between number and name stays
        // in the name and is refused below.
        size_t digits = 0;
        while (digits < term.size() && term[digits] >= '0' && term[digits] <= '9')
            ++digits;
        int32_t coef = 1;
        if (digits > 0) {
            const std::optional<int32_t> c = platform::ParseInt(term.substr(0, digits));
            if (!c || *c <= 0) {
                fault = "系数不正确：" + std::string(term);
                return false;
            }
            coef = *c;
        }
        const std::string_view name = term.substr(digits);
        // The check for a space also catches a badly spaced plus: "A(固) +B(固)" is not split by " +
        // ", so it arrives here as one term with a space inside.
        if (name.empty() || name.find(' ') != std::string_view::npos || yp_state_view(name).size() < 3) {
            fault = "不是带状态的物质名称：" + std::string(term);
            return false;
        }
        names[static_cast<size_t>(count)] = std::string(name);
        coefs[static_cast<size_t>(count)] = coef;
        ++count;
    }
    return true;
}

// Refuses infinities and NaN as well as text that is no number, so the range checks of the callers
// only meet finite values.
std::optional<double> parse_number(std::string_view text)
{
    const std::optional<double> v = platform::ParseReal(trim(text));
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

} // namespace

bool parse_equation_line(std::string_view line, FANGCHENGSHI& out, std::string& fault)
{
    // Starts from an empty record, so nothing of an earlier line survives; the equation is one-way
    // until a 可逆 field says otherwise. When parsing fails, out may be left partly filled and must
    // not be used.
    out = FANGCHENGSHI{};
    out.mode = kModeOneWay;
    const std::vector<std::string_view> fields = split(line, kFieldBar);
    const std::vector<std::string_view> sides = split(fields[0], kSides);
    // Exactly two pieces are accepted, which refuses a line without " == " as well as one that has
    // it twice.
    if (sides.size() != 2) {
        fault = "方程式的两边要用“ == ”隔开";
        return false;
    }
    if (!parse_side(sides[0], out.fyw, out.fyw_xs, out.fyw_count, fault) ||
        !parse_side(sides[1], out.scw, out.scw_xs, out.scw_count, fault))
        return false;
    // Holds views into the line, which outlives the loop. A repeated key is a fault, so a later
    // field never silently replaces an earlier one.
    std::set<std::string_view> seen;
    for (size_t k = 1; k < fields.size(); ++k) {
        const std::string_view field = trim(fields[k]);
        const size_t gap = field.find(' ');
        const std::string_view key = field.substr(0, gap);
        // The key ends at the first space and everything after it is the value, so a condition may
        // itself contain spaces. A field without a space is all key and has an empty value.
        const std::string_view value = gap == std::string_view::npos ? std::string_view{} : trim(field.substr(gap));
        if (!seen.insert(key).second) {
            fault = "“" + std::string(key) + "”写了两次";
            return false;
        }
        if (key == kFieldSpeed) {
            const std::optional<double> v = parse_number(value);
            if (!v || !(*v > 0)) {
                fault = "速度要是正数：" + std::string(value);
                return false;
            }
            out.speed = *v;
        } else if (key == kFieldCondition) {
            out.condition = std::string(value);
        } else if (key == kFieldReversible) {
            const std::optional<double> v = parse_number(value);
            if (!v || *v < 0 || *v > 100) {
                fault = "平衡度要在0到100之间：" + std::string(value);
                return false;
            }
            out.mode = kModeReversible;
            out.balance = *v;
        } else if (key == kFieldTag) {
            // The same slot that the Deriver compares with kHydrolysisTag and kWaterIonisationTag,
            // so a tag written here decides whether an ionic equation takes part in the
            // derivation.
            out.extra[2] = std::string(value);
        } else {
            fault = "不认识的项目“" + std::string(field) + "”";
            return false;
        }
    }
    // Speed is the one field a line must have; condition, reversibility and tag may be left out.
    if (!seen.count(kFieldSpeed)) {
        fault = "没有速度";
        return false;
    }
    return true;
}

// Reads as much as it can: an unreadable file or a bad line is reported and skipped while the rest
// is still read. Only a folder that cannot be listed gives an empty result at once.
std::vector<FANGCHENGSHI> read_equation_source(const std::string& folder, SourceFaults& faults)
{
    std::vector<std::string> files;
    std::error_code ec;
    // The error_code forms keep the filesystem calls made with ec from throwing. An error halfway
    // through the listing also ends the loop and is caught by the test after it, so a partial list
    // of files is not used.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".txt")
            files.push_back(it->path().filename().string());
    if (ec) {
        faults.lines.push_back("不能读方程式源文件夹：" + folder);
        return {};
    }
    // Directory order is unspecified. Sorting by file name gives the equations the same library
    // order on every machine, and the derivation depends on that order when it picks salts and
    // arranges products.
    std::sort(files.begin(), files.end());
    std::vector<FANGCHENGSHI> out;
    for (const std::string& file : files) {
        const std::string path = folder + "/" + file;
        std::string bytes;
        if (const platform::TextResult r = platform::ReadFileBytes(path, bytes); !r.ok()) {
            faults.lines.push_back("不能读：" + path + "：" + r.reason);
            continue;
        }
        int number = 0;
        const std::string_view text = bytes;
        for (size_t at = 0; at < text.size();) {
            const platform::LineSpan span = platform::LineAt(text, at);
            const std::string_view line = trim(text.substr(at, span.end - at));
            // The position and the line number move on before blank and comment lines are skipped.
            // Otherwise the loop would stay on such a line, and the numbers in the fault messages
            // would not match the file.
            at = span.next;
            ++number;
            if (line.empty() || line.front() == '#')
                continue;
            FANGCHENGSHI f;
            std::string fault;
            if (parse_equation_line(line, f, fault))
                out.push_back(std::move(f));
            else
                faults.lines.push_back(file + " 第" + std::to_string(number) + "行：" + fault);
        }
    }
    return out;
}

namespace {

// An exact amount: the derivation compares amounts for equality.
struct Amount {
    // Kept in lowest terms with a positive denominator by the constructor, through which each
    // operator builds its result. Equality compares n and d directly and relies on this.
    int64_t n = 0, d = 1;

    Amount() = default;
    Amount(int64_t num, int64_t den = 1) : n(num), d(den)
    {
        // Division by a negative amount can bring the sign into the denominator: 3/-6 becomes -3/6
        // here and -1/2 after the reduction.
        if (d < 0) {
            n = -n;
            d = -d;
        }
        // The gcd of 0 and d is d, so each zero becomes 0/1 and equals a default Amount.
        const int64_t g = std::gcd(n, d);
        if (g > 1) {
            n /= g;
            d /= g;
        }
    }
    friend Amount operator+(Amount a, Amount b) { return Amount(a.n * b.d + b.n * a.d, a.d * b.d); }
    friend Amount operator-(Amount a, Amount b) { return Amount(a.n * b.d - b.n * a.d, a.d * b.d); }
    friend Amount operator*(Amount a, Amount b) { return Amount(a.n * b.n, a.d * b.d); }
    friend Amount operator/(Amount a, Amount b) { return Amount(a.n * b.d, a.d * b.n); }
    // Cross-multiplication keeps the order only because both denominators are positive: 1/3 < 1/2
    // is tested as 1*2 < 1*3.
    friend bool operator<(Amount a, Amount b) { return a.n * b.d < b.n * a.d; }
    friend bool operator==(Amount a, Amount b) { return a.n == b.n && a.d == b.d; }
    bool positive() const { return n > 0; }
    bool zero() const { return n == 0; }
};

using Pool = std::map<std::string, Amount>;
using Terms = std::vector<std::pair<std::string, Amount>>;

// A side read through its terms (EquationTerms.h), as exact amounts.
Terms amount_terms(const SideTerms& side)
{
    Terms out;
    for (int j = 0; j < side.n; ++j) {
        const Term& t = side.term[static_cast<size_t>(j)];
        out.emplace_back(t.name, Amount(static_cast<int64_t>(t.coef)));
    }
    return out;
}
Terms amount_terms(const std::array<std::string, kFcsSideMax>& names, const std::array<int32_t, kFcsSideMax>& coefs,
                   int32_t count)
{
    return amount_terms(side_terms(names, coefs, count));
}

// Whether an absence names an ion alone ("无NO3-(离子)"), which no molecular
// equation meets; an ion's formula ("无NO3-") names the salts that give it
// too (Reaction.h).
bool names_ion(std::string_view absent)
{
    return yp_state_view(absent).size() >= 3 && yp_phase(absent) == YpPhase::Ion;
}

// What a molecular form asks of the vessel for an ionic condition: all of
// it but the absence of ions alone.
std::string molecular_condition(std::string_view condition)
{
    // Rebuilds the condition from its tokens, joined by single spaces. "无NO3-(离子)" is dropped and
    // "无NO3-" is kept; a condition made up of ion absences alone becomes empty.
    std::string out;
    const CondTokens t = split_condition(condition);
    for (int k = 0; k < t.count; ++k) {
        const std::string_view w = t.token[static_cast<size_t>(k)];
        if (w.empty())
            continue;
        if (const Condition c = parse_condition_token(w); c.kind == Condition::Kind::Absent && names_ion(c.absent))
            continue;
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

// A dissociation: its dissolved species and the ions of one unit of it.
struct Dissociation {
    // The equation's position in the library's list, which also ranks a weak electrolyte among the
    // products.
    int index;
    std::string name;
    Terms ions;
};

// An ionic equation that reactions in the pool may run.
struct PoolEquation {
    // Position in the library's list; IonPair::ionic refers to equations by the same numbers,
    // which is how derive recognises the equations of its pair.
    int index;
    std::string requirement;
    std::vector<std::string> absences;
    Terms reactants, products;
    bool ions_only; // takes ions (and water) only
};

// Where a product of the derivation stands: the products of one-way
// equations first, in library order, then weak electrolytes the ions form.
using MadeKey = std::tuple<int, int, int>;

// Sorts the library's ionic equations once, when constructed, and is only read afterwards, so one
// Deriver can serve many pairs. It keeps a reference to the library and positions in its list, so
// the library must outlive it and its equations must not be replaced or reordered meanwhile.
class Deriver {
public:
    explicit Deriver(const ChemLibrary& lib) : lib_(lib)
    {
        for (int i = 0; i < lib.allfcs_count(); ++i) {
            const FANGCHENGSHI& f = lib.allfcs[i];
            if (f.type != kTypeIonic)
                continue;
            // A dissociation tagged as a hydrolysis never runs in a step (it
            // only decides what an indicator shows, as for the little
            // magnesium hydroxide that dissolves): its dissolved species
            // reacts whole, and no leftover ions form it.
            const EquationTerms terms = equation_terms(f);
            const bool splits = splits_into_ions(f, terms);
            if (splits && f.extra[2] == kHydrolysisTag)
                continue;
            if (splits) {
                const Term& salt = terms.reactants.term[0];
                Dissociation d{i, salt.name, {}};
                // Ions are stored per single unit of the dissolved species: if 2 units give 2 of
                // one ion and 4 of another, 1 and 2 are stored. A coefficient that is not positive
                // counts as 1, which keeps the division defined.
                const Amount unit(salt.coef > 0 ? static_cast<int64_t>(salt.coef) : 1);
                for (const auto& [ion, c] : amount_terms(terms.products))
                    d.ions.emplace_back(ion, c / unit);
                // A one-way dissociation counts as strong and its species is split up in the pool;
                // with another mode it is weak, and its species forms from ions instead. For a
                // name met twice, the lookup keeps the first entry. It stores a position, since
                // pointers would break as strong_ grows.
                if (f.mode == kModeOneWay) {
                    strong_by_name_.try_emplace(d.name, strong_.size());
                    strong_.push_back(std::move(d));
                } else {
                    weak_.push_back(std::move(d));
                }
                continue;
            }
            // What remains are ionic equations that are not dissociations. Only the one-way ones
            // can be run to an end on the pool, so reversible ones and the ionisation of water
            // stay out.
            if (f.mode != kModeOneWay || f.extra[2] == kWaterIonisationTag)
                continue;
            if (runs_only_without_water(f.condition))
                continue;
            PoolEquation e{i, condition_requirement(f.condition), condition_absences(f.condition),
                           amount_terms(terms.reactants), amount_terms(terms.products), true};
            // Water does not spoil the flag, because the pool treats it as unlimited. An equation
            // with this flag may also run for pairs other than its own, on ions set free along the
            // way.
            for (const auto& [name, c] : e.reactants)
                e.ions_only = e.ions_only && (name == kWaterName || yp_phase(name) == YpPhase::Ion);
            usable_.push_back(std::move(e));
        }
    }

    bool derive(const IonPair& p, FANGCHENGSHI& out, std::string& fault) const;

    // A side's species by name, the dissolved ones of strong dissociations
    // as their ions.
    Pool as_ions(const std::array<std::string, kFcsSideMax>& names, const std::array<int32_t, kFcsSideMax>& coefs,
                 int32_t count) const
    {
        Pool out;
        for (const auto& [name, c] : amount_terms(names, coefs, count))
            add(out, name, c);
        // Entries that came to zero are removed, so that two pools holding the same species
        // compare equal in check_twins.
        for (auto it = out.begin(); it != out.end();)
            it = it->second.zero() ? out.erase(it) : std::next(it);
        return out;
    }

private:
    // Null for what stays whole in the pool, such as solids and weak electrolytes. The pointer
    // refers into strong_, which no longer changes once construction is done.
    const Terms* ions_of(const std::string& reagent) const
    {
        const auto it = strong_by_name_.find(reagent);
        return it == strong_by_name_.end() ? nullptr : &strong_[it->second].ions;
    }

    void add(Pool& pool, const std::string& reagent, Amount amount) const
    {
        // Two units of a salt that gives one cation and two anions add 2 and 4 to what the pool
        // already holds; a common ion of both reagents is thereby summed.
        if (const Terms* ions = ions_of(reagent)) {
            for (const auto& [ion, c] : *ions)
                pool[ion] = pool[ion] + c * amount;
        } else {
            pool[reagent] = pool[reagent] + amount;
        }
    }

    // Runs the equations on the pool until none can run, each as far as its
    // reactants go; then the weak electrolytes form from their ions. True
    // when anything reacted.
    bool run(Pool& pool, const std::vector<const PoolEquation*>& eqs, const std::string& requirement,
             const std::set<std::string>& seen, std::map<std::string, MadeKey>* made, Amount* water) const
    {
        // How many times a set of species can be taken: the smallest ratio of amount to
        // coefficient. With 3 of one ion and 1 of another, a need of 2 and 1 gives min(3/2, 1) =
        // 1. Water never limits, an absent species counts as 0, and a need of water alone gives no
        // value, so it does not run.
        auto least = [&](const Terms& need) {
            std::optional<Amount> ext;
            for (const auto& [name, c] : need) {
                if (name == kWaterName)
                    continue;
                const auto it = pool.find(name);
                const Amount v = (it == pool.end() ? Amount() : it->second) / c;
                if (!ext || v < *ext)
                    ext = v;
            }
            return ext;
        };
        bool reacted = false;
        // Products of one pass can feed equations in the next, so passes repeat until one changes
        // nothing. The fixed count ends the loop even where equations keep supplying each other.
        for (int pass = 0; pass < 200; ++pass) {
            bool any = false;
            for (const PoolEquation* e : eqs) {
                // An equation without a requirement runs for each pair; one with a requirement
                // runs only when the pair asks for exactly the same.
                if (!e->requirement.empty() && e->requirement != requirement)
                    continue;
                // Absences are tested against the species present at the start, not against the
                // changing pool, so a product formed during the run does not bar an equation.
                const bool barred = std::any_of(seen.begin(), seen.end(), [&](const std::string& s) {
                    return std::any_of(e->absences.begin(), e->absences.end(),
                                       [&](const std::string& a) { return is_named(s, a); });
                });
                if (barred)
                    continue;
                const std::optional<Amount> ext = least(e->reactants);
                if (!ext || !ext->positive())
                    continue;
                any = reacted = true;
                // The scarcest reactant ends at exactly zero, which exact fractions guarantee; a
                // rounding remainder would let the equation run again on nothing.
                for (const auto& [name, c] : e->reactants) {
                    if (name == kWaterName) {
                        // Water is kept as a balance outside the pool and may go negative when
                        // more is taken than made; derive later puts it on the side its sign calls
                        // for.
                        if (water)
                            *water = *water - c * *ext;
                    } else {
                        pool[name] = pool[name] - c * *ext;
                    }
                }
                for (size_t k = 0; k < e->products.size(); ++k) {
                    const auto& [name, c] = e->products[k];
                    if (name == kWaterName) {
                        if (water)
                            *water = *water + c * *ext;
                        continue;
                    }
                    pool[name] = pool[name] + c * *ext;
                    // The first equation that makes a species fixes its place among the products,
                    // since try_emplace ignores later ones. Ions are not noted, as they leave the
                    // derivation through salts().
                    if (made && yp_phase(name) != YpPhase::Ion)
                        made->try_emplace(name, MadeKey{1, e->index, static_cast<int>(k)});
                }
            }
            // Weak electrolytes form after the equations of each pass, so an ion wanted by both
            // goes to the equation first. Forming one counts as a reaction, and neutralisation
            // therefore needs no equation in usable_ when it only makes a weak electrolyte.
            for (const Dissociation& w : weak_) {
                const std::optional<Amount> ext = least(w.ions);
                if (!ext || !ext->positive())
                    continue;
                any = reacted = true;
                for (const auto& [ion, c] : w.ions)
                    pool[ion] = pool[ion] - c * *ext;
                pool[w.name] = pool[w.name] + *ext;
                if (made)
                    made->try_emplace(w.name, MadeKey{2, w.index, 0});
            }
            if (!any)
                break;
        }
        return reacted;
    }

    // The ions left in the pool as the salts of the strong dissociations,
    // each as far as its ions go, in library order; false when ions remain.
    bool salts(const Pool& pool, Terms& out) const
    {
        // Works on a copy of the ions that are not zero. A negative amount is copied as well and
        // could not be used up, so it makes the result false.
        Pool left;
        for (const auto& [name, v] : pool)
            if (!v.zero() && yp_phase(name) == YpPhase::Ion)
                left[name] = v;
        // Earlier salts take their ions first. With 2 Na+, 1 Cl- and 1 NO3-, the chloride takes
        // one Na+ and the nitrate the other, and nothing is left; another library order can give
        // other salts where several fit.
        for (const Dissociation& d : strong_) {
            std::optional<Amount> units;
            for (const auto& [ion, c] : d.ions) {
                const auto it = left.find(ion);
                // One missing ion rules out the whole salt, so the amount found from its other
                // ions is discarded.
                if (it == left.end() || !it->second.positive()) {
                    units.reset();
                    break;
                }
                const Amount u = it->second / c;
                if (!units || u < *units)
                    units = u;
            }
            if (!units)
                continue;
            for (const auto& [ion, c] : d.ions) {
                Amount& v = left[ion];
                v = v - c * *units;
                // Used-up ions are erased, so an empty map at the end means that each ion found a
                // salt.
                if (v.zero())
                    left.erase(ion);
            }
            // A salt that hardly dissolves (its solid states a solubility
            // under kLeastBottledSolubility) forms as its solid; the solid
            // of a salt known only from reactions, which states none, is
            // what it dries to, not a precipitate.
            const std::string solid = get_yp_formula(d.name) + kSolid;
            // A solid that the library does not hold gives a negative position, and the salt then
            // stays in its dissolved form.
            const int y = find_yp(lib_, solid);
            const bool hardly = y >= 0 && lib_.allyp[y].solubility > 0 && lib_.allyp[y].solubility < kLeastBottledSolubility;
            out.emplace_back(hardly ? solid : d.name, *units);
        }
        return left.empty();
    }

    const ChemLibrary& lib_;
    std::vector<Dissociation> strong_, weak_;
    std::map<std::string, size_t> strong_by_name_;
    std::vector<PoolEquation> usable_;
};

// The largest ratio of the two reagents the search tries, in sum.
constexpr int kMostUnits = 12;

// Needs p.ionic to name at least one equation, since the first supplies speed and condition. Tries
// ratios from the smallest sum upwards and returns the first that reacts completely and leaves
// only salts.
bool Deriver::derive(const IonPair& p, FANGCHENGSHI& out, std::string& fault) const
{
    // The pair's own equations, and those that take only ions, which run on
    // what the pair's equations make.
    std::vector<const PoolEquation*> eqs, own;
    for (const PoolEquation& e : usable_) {
        const bool mine = std::find(p.ionic.begin(), p.ionic.end(), e.index) != p.ionic.end();
        if (mine)
            own.push_back(&e);
        if (mine || e.ions_only)
            eqs.push_back(&e);
    }
    // Holds the two reagents by name and also the ions they split into, so an absence is met or
    // broken by either form.
    std::set<std::string> seen = {p.first, p.second};
    {
        Pool both;
        add(both, p.first, Amount(1));
        add(both, p.second, Amount(1));
        for (const auto& [name, v] : both)
            seen.insert(name);
    }
    // Small against the whole-number amounts of a ratio, but exact, so that whether it reacts is a
    // clear yes or no.
    const Amount trace(1, 1000);
    bool unsalted = false; // a ratio reacts completely but leaves ions that make no salt
    for (int total = 2; total < kMostUnits; ++total) {
        for (int a = 1; a < total; ++a) {
            // Ratios with a common factor are skipped as repeats: for a sum of 4, 1:3 and 3:1 are
            // tried, while 2:2 was already tried as 1:1.
            const int b = total - a;
            if (std::gcd(a, b) != 1)
                continue;
            Pool pool;
            add(pool, p.first, Amount(a));
            add(pool, p.second, Amount(b));
            std::map<std::string, MadeKey> made;
            Amount water;
            if (!run(pool, eqs, p.requirement, seen, &made, &water))
                continue;
            // Complete: a little more of either reagent finds nothing of the
            // other to react with.
            bool complete = true;
            // If one unit of the first needs two of the second, then at 1:1 half of the first is
            // left, and a trace of the second reacts with it, so the ratio is refused; at 1:2
            // neither trace finds a partner. Each trial uses its own copy of the pool. Only the
            // pair's own equations and the weak electrolytes run here.
            for (const std::string* more : {&p.first, &p.second}) {
                Pool q = pool;
                add(q, *more, trace);
                if (run(q, own, p.requirement, seen, nullptr, nullptr))
                    complete = false;
            }
            Terms salt_terms;
            if (!complete)
                continue;
            if (!salts(pool, salt_terms)) {
                // Remembered for the fault text: a complete reaction whose ions make no known salt
                // is told apart from finding no complete ratio, and derive_molecular_forms files
                // the two differently.
                unsalted = true;
                continue;
            }

            Terms reactants = {{p.first, Amount(a)}, {p.second, Amount(b)}};
            // What a concentration condition that names nothing reads is the
            // first reactant's.
            if (reads_first_reactant(p.requirement)) {
                if (const std::string* cs = concentration_species(lib_.allfcs[p.ionic[0]])) {
                    auto brings = [&](const std::string& r) {
                        const Terms* ions = ions_of(r);
                        return r == *cs || (ions && std::any_of(ions->begin(), ions->end(),
                                                                [&](const auto& t) { return t.first == *cs; }));
                    };
                    // Swapped only when the second reagent alone brings the species that the
                    // condition measures; if both or neither bring it, the pair's order stands.
                    if (brings(p.second) && !brings(p.first))
                        std::swap(reactants[0], reactants[1]);
                }
            }
            std::vector<std::pair<MadeKey, std::string>> order;
            for (const auto& [name, key] : made)
                order.emplace_back(key, name);
            std::sort(order.begin(), order.end());
            Terms products;
            // A species made by one equation and used up by another has nothing left in the pool
            // and drops out here, so intermediates do not appear as products.
            for (const auto& [key, name] : order)
                if (pool[name].positive())
                    products.emplace_back(name, pool[name]);
            products.insert(products.end(), salt_terms.begin(), salt_terms.end());
            // Only the net water is written, on one side: a balance of -1 becomes one water among
            // the reactants, and a balance of zero leaves water out.
            if (water.positive())
                products.emplace_back(kWaterName, water);
            else if (!water.zero())
                reactants.emplace_back(kWaterName, Amount() - water);

            // The least common multiple of the denominators makes all amounts whole: with 1/2 and
            // 1/3 it is 6, giving 3 and 2.
            int64_t scale = 1;
            for (const Terms* side : {&reactants, &products})
                for (const auto& [name, v] : *side)
                    scale = std::lcm(scale, v.d);
            // Checked before the fixed-size arrays are filled, which would otherwise be written
            // past their end. Too many species ends the search for this pair; larger ratios are
            // not tried.
            if (reactants.size() > static_cast<size_t>(kFcsSideMax) ||
                products.size() > static_cast<size_t>(kFcsSideMax)) {
                fault = "物质太多";
                return false;
            }
            out = FANGCHENGSHI{};
            auto fill = [scale](const Terms& side, auto& names, auto& coefs, int32_t& count) {
                count = 0;
                for (const auto& [name, v] : side) {
                    names[static_cast<size_t>(count)] = name;
                    coefs[static_cast<size_t>(count)] = static_cast<int32_t>(v.n * (scale / v.d));
                    ++count;
                }
            };
            fill(reactants, out.fyw, out.fyw_xs, out.fyw_count);
            fill(products, out.scw, out.scw_xs, out.scw_count);
            // A solid is used up at the pace of the ionic form; a reaction in
            // solution keeps its speed.
            const FANGCHENGSHI& ionic = lib_.allfcs[p.ionic[0]];
            out.speed = ionic.speed;
            // Speed counts runs of the equation, so it is rescaled by the solid taken per run. If
            // the ionic form takes 1 at speed 0.6 and the molecular form takes 2, the speed
            // becomes 0.6 * 1 / 2 = 0.3, and the solid still goes at 0.6.
            if (yp_phase(p.first) == YpPhase::Solid) {
                const SideTerms taken = equation_terms(ionic).reactants;
                for (int j = 0; j < taken.n; ++j)
                    if (taken.term[static_cast<size_t>(j)].name == p.first)
                        out.speed = out.speed * taken.term[static_cast<size_t>(j)].coef / static_cast<double>(a * scale);
            }
            out.condition = molecular_condition(ionic.condition);
            out.mode = kModeOneWay;
            out.type = kTypeOrdinary;
            return true;
        }
    }
    fault = unsalted ? kLeftUnsalted : "找不到两种药品完全反应的比例";
    return false;
}

} // namespace

bool derive_molecular_form(const ChemLibrary& lib, const IonPair& p, FANGCHENGSHI& out, std::string& fault)
{
    // Sorts the library's equations anew on each call; for many pairs, build one Deriver and reuse
    // it, as derive_molecular_forms does.
    return Deriver(lib).derive(p, out, fault);
}

std::vector<FANGCHENGSHI> derive_molecular_forms(const ChemLibrary& lib, SourceFaults& faults)
{
    std::vector<IonPair> missing;
    // The missing pairs that react without a condition. They are noted before any derivation, so a
    // conditioned pair is skipped below even if its plain form turns out to have no derivation.
    std::set<std::pair<std::string, std::string>> plain;
    for (IonPair& p : derive_ion_pairs(lib))
        if (molecular_for(lib, p) < 0) {
            if (p.requirement.empty())
                plain.emplace(p.first, p.second);
            missing.push_back(std::move(p));
        }
    const Deriver deriver(lib);
    std::vector<FANGCHENGSHI> out;
    // Unconditioned forms come first in the result and so also in the library, with the
    // conditioned ones after them.
    for (const bool conditioned : {false, true})
        for (const IonPair& p : missing) {
            if (p.requirement.empty() == conditioned)
                continue;
            if (conditioned && plain.count({p.first, p.second}))
                continue;
            FANGCHENGSHI f;
            std::string fault;
            // Leftover ions that make no salt are only a note. make_equation_library counts lines
            // alone, so such a pair does not make it fail, while other derivation faults do.
            if (deriver.derive(p, f, fault))
                out.push_back(std::move(f));
            else
                (fault == kLeftUnsalted ? faults.notes : faults.lines).push_back(p.first + " + " + p.second +
                                       (p.requirement.empty() ? "" : "（" + p.requirement + "）") + "：" + fault);
        }
    return out;
}

namespace {

std::string pair_text(const IonPair& p)
{
    return p.first + " + " + p.second + (p.requirement.empty() ? "" : "（" + p.requirement + "）");
}

// Every form of one reaction obeys the same conditions and runs at one
// pace: a hand-written molecular equation that stands for a pair runs at
// the speed the derivation gives it and asks what its ionic equations ask
// of a vessel without ions (their absences, but of ions alone); and one
// that asks a condition while the pair also reacts without
// it never runs, as the other takes its reagents first.
void check_pairs(const ChemLibrary& lib, int hand_written, SourceFaults& faults)
{
    const std::vector<IonPair> pairs = derive_ion_pairs(lib);
    std::set<std::pair<std::string, std::string>> plain;
    for (const IonPair& p : pairs)
        if (p.requirement.empty())
            plain.emplace(p.first, p.second);
    const Deriver deriver(lib);
    for (const IonPair& p : pairs) {
        // Negative when no molecular equation stands for the pair. Positions from hand_written on
        // are derived equations, which already follow from the derivation and need no comparison.
        const int m = molecular_for(lib, p);
        if (m < 0 || m >= hand_written)
            continue;
        const FANGCHENGSHI& f = lib.allfcs[m];
        if (condition_requirement(f.condition) != p.requirement)
            continue; // the equation without a condition stands for this one too
        const std::string head = f.name + "（" + pair_text(p) + "）：";
        FANGCHENGSHI d;
        std::string fault;
        // The tolerance is relative, since rescaling a speed by coefficients can round in the last
        // digits. When no form can be derived the speed goes unchecked, but the absences below are
        // still compared.
        if (deriver.derive(p, d, fault) && std::fabs(d.speed - f.speed) > 1e-9 * d.speed)
            faults.lines.push_back(head + "速度应当是离子方程式的" + platform::FormatReal(d.speed) + "，不是" +
                                   platform::FormatReal(f.speed));
        const std::vector<std::string> has = condition_absences(f.condition);
        // A pair may rest on several ionic equations, and the molecular one must carry the
        // absences of each of them.
        for (const int i : p.ionic)
            for (const std::string& a : condition_absences(lib.allfcs[i].condition))
                if (!names_ion(a) && std::find(has.begin(), has.end(), a) == has.end())
                    faults.lines.push_back(head + "缺少离子方程式" + lib.allfcs[i].name + "的条件“无" + a + "”");
    }
    for (int m = 0; m < hand_written; ++m) {
        const FANGCHENGSHI& f = lib.allfcs[m];
        if (f.type == kTypeIonic || condition_requirement(f.condition).empty())
            continue;
        // Water is not counted as a reagent, and the set removes repeats. It also sorts the names,
        // which may not be the order of the pair, so plain is searched both ways round.
        std::set<std::string> two;
        for (int j = 0; j < f.fyw_count; ++j)
            if (f.fyw[static_cast<size_t>(j)] != kWaterName)
                two.insert(f.fyw[static_cast<size_t>(j)]);
        if (two.size() == 2 && plain.count({*two.begin(), *two.rbegin()}) + plain.count({*two.rbegin(), *two.begin()}))
            faults.lines.push_back(f.name + "（" + *two.begin() + " + " + *two.rbegin() +
                                   "）永远不会进行：这两种药品不加条件就反应，先用完了");
    }
}

// Whether equation e's absences bar it where `other` has run: they name one
// of its products or their ions.
bool barred_after(const FANGCHENGSHI& e, const FANGCHENGSHI& other, const Pool& other_ions)
{
    // Looks at the products by name and at the ions they split into, since an absence may be
    // written for either.
    for (const std::string& a : condition_absences(e.condition)) {
        for (int j = 0; j < other.scw_count; ++j)
            if (is_named(other.scw[static_cast<size_t>(j)], a))
                return true;
        for (const auto& [name, v] : other_ions)
            if (is_named(name, a))
                return true;
    }
    return false;
}

// A reaction runs at one pace whatever the ions option: an ionic equation
// whose reactants hold no ion runs beside the molecular equation of the
// same reactants when an indicator is there, so one that makes what that
// molecular equation makes once its salts have dissociated doubles the
// pace. The molecular one alone does it all.
void check_twins(const ChemLibrary& lib, SourceFaults& faults)
{
    const Deriver deriver(lib);
    auto reactants = [](const FANGCHENGSHI& f) {
        // Sorted by name, so the order in which an equation lists its reactants does not matter.
        // The coefficients are compared too: 2 A + 2 B does not match A + B.
        Terms t = amount_terms(f.fyw, f.fyw_xs, f.fyw_count);
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return t;
    };
    for (const FANGCHENGSHI& r : lib.allfcs) {
        // Dissociations are left out, as are reversible equations.
        if (r.type != kTypeIonic || r.mode != kModeOneWay || splits_into_ions(r, equation_terms(r)))
            continue;
        bool ion = false;
        for (int j = 0; j < r.fyw_count; ++j)
            ion = ion || yp_phase(r.fyw[static_cast<size_t>(j)]) == YpPhase::Ion;
        if (ion)
            continue;
        const Terms rr = reactants(r);
        const Pool rp = deriver.as_ions(r.scw, r.scw_xs, r.scw_count);
        for (const FANGCHENGSHI& m : lib.allfcs) {
            if (m.type == kTypeIonic || m.mode != kModeOneWay || reactants(m) != rr)
                continue;
            const Pool mp = deriver.as_ions(m.scw, m.scw_xs, m.scw_count);
            // The products are compared as ions, so a dissolved salt equals the separate ions an
            // ionic equation writes. If either equation bars the other once it has run, the pair
            // is not reported.
            if (mp == rp && !barred_after(r, m, mp) && !barred_after(m, r, rp))
                faults.lines.push_back(r.name + "与" + m.name + "是同一个反应：有指示剂时两个都进行，反应快了一倍，" +
                                       "只写分子方程式");
        }
    }
}

} // namespace

bool make_equation_library(ChemLibrary& lib, const std::string& source_folder, SourceFaults& faults)
{
    // The caller's list may already hold faults, so success is judged by growth and not by an
    // empty list.
    const size_t before = faults.lines.size();
    std::vector<std::unique_ptr<FANGCHENGSHI>> recs;
    for (FANGCHENGSHI& f : read_equation_source(source_folder, faults))
        recs.push_back(std::make_unique<FANGCHENGSHI>(std::move(f)));
    auto normalise = [&recs] {
        for (size_t k = 0; k < recs.size(); ++k)
            normalise_fcs(*recs[k], static_cast<int>(k));
    };
    normalise();
    // Every species is a reagent of the library.
    std::set<std::string> unknown;
    for (const auto& f : recs)
        for (const auto* side : {&f->fyw, &f->scw})
            for (const std::string& name : *side)
                if (!name.empty() && find_yp(lib, name) < 0)
                    unknown.insert(name);
    for (const std::string& name : unknown)
        faults.lines.push_back("药品库中没有" + name);
    // The library receives the parsed equations even when faults were found, so after a false
    // result it has already changed. recs is moved from and must not be used below.
    lib.allfcs.assign(std::move(recs));
    ++lib.revision;
    // Stops before the derivation: a skipped line or an unknown species would make pairs look
    // missing or give wrong forms, and bury the real fault under others.
    if (faults.lines.size() != before)
        return false;
    // Taken before anything is appended: positions below it are hand-written, those from it on are
    // derived, and check_pairs relies on that border.
    const int hand_written = lib.allfcs_count();
    // The derivation finishes before the first append, so the new equations cannot influence one
    // another. A refused append is reported and ends the loop, and the checks still run on what
    // fitted.
    for (FANGCHENGSHI& f : derive_molecular_forms(lib, faults))
        if (lib.allfcs.append(std::make_unique<FANGCHENGSHI>(std::move(f))) < 0) {
            faults.lines.push_back("方程式超过" + std::to_string(kMaxFcs) + "个");
            break;
        }
    // Runs over the whole list again, so that derived equations are normalised with their final
    // positions before the checks use their names and conditions.
    for (int k = 0; k < lib.allfcs_count(); ++k)
        normalise_fcs(lib.allfcs[k], k);
    check_pairs(lib, hand_written, faults);
    check_twins(lib, faults);
    return faults.lines.size() == before;
}

} // namespace tesmora::lab
