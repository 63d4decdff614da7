/*
 * Finds reagents from typed names, writes equations as text, recognises equations with the same
 * species, checks that atoms balance and puts names in sorted order. The functions keep no state
 * between calls; they work on the tables, records and rows handed to them, and take the length of
 * an equation side from side_count rather than from the stored count. For the balance, each
 * species' formula goes through FormulaParser, which may give two readings of an ion, and
 * atoms_balance looks for a choice of readings that cancels out. For sorting, sort_keys must run
 * first, since exchange_sort_order sees only its keys and returns positions.
 */
#include "lab/sim/LibraryText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>

#include "lab/sim/ReagentNames.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

namespace {

// Upper-cased ASCII agreement over the shorter of the two texts.
bool agrees_over_shorter(std::string_view upper_query, std::string_view name)
{
    // Only `name` is folded here, so the query must arrive in upper case. An empty text on either
    // side agrees with everything.
    const size_t n = std::min(upper_query.size(), name.size());
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper_query[i])
            return false;
    }
    return true;
}

void append_side(std::string& out, const std::array<std::string, kFcsSideMax>& names,
                 const std::array<int32_t, kFcsSideMax>& coefs, int32_t count)
{
    const int n = side_count(count);
    for (int j = 0; j < n; ++j) {
        if (j > 0)
            out += " + ";
        // The coefficient is written even when it is 1, and the name keeps its state, unlike in
        // equation_copy_text.
        out += std::to_string(coefs[static_cast<size_t>(j)]);
        out += names[static_cast<size_t>(j)];
    }
}

// Pairs of equal names between the first `n` names of a side and the
// first `n` typed rows.
int pairs_with_rows(const std::array<std::string, kFcsSideMax>& names, int n, const SpeciesRows& rows)
{
    // When the names and the rows are each free of repeats, the count reaches n exactly when both
    // hold the same names, in whatever order: H2, O2 against O2, H2 gives 2.
    int pairs = 0;
    for (int k = 0; k < n; ++k)
        for (int r = 0; r < n; ++r)
            if (names[static_cast<size_t>(k)] == rows[static_cast<size_t>(r)])
                ++pairs;
    return pairs;
}

// Bytes of multi-byte UTF-8 characters are all 0x80 or above, so UTF-8 text keeps its Chinese
// characters and its length.
void upper_ascii_in_place(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

} // namespace

// Length in bytes the text would have in code page 936, counted without converting it.
// Continuation bytes add nothing, and the euro sign is singled out because it takes one byte there
// while other characters beyond ASCII count as two. "(溶液)" gives 1 + 2 + 2 + 1 = 6.
int cp936_length(std::string_view utf8)
{
    int n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
            ++n;
        else if ((b & 0xC0) != 0x80) // the lead byte of a character
            n += utf8.substr(i, 3) == "\xE2\x82\xAC" ? 1 : 2;
    }
    return n;
}

std::string ascii_upper(std::string_view text)
{
    std::string s(text);
    upper_ascii_in_place(s);
    return s;
}

int find_yp_prefix(const YpTable& allyp, std::string_view query)
{
    const std::string q = ascii_upper(query);
    const int n = allyp.count();
    // Agreement runs both ways: the query "H2" finds "H2O", and the query "H2O" also stops at an
    // earlier entry "H2". Table order decides between candidates.
    for (int i = 0; i < n; ++i)
        if (agrees_over_shorter(q, allyp[i].name))
            return i;
    return -1;
}

// Looks for the reagent that is `name` in the state `suffix`, in two passes: first one whose
// length fits exactly, then the first that merely agrees over the shorter text. Returns -1 when
// neither pass finds one.
int find_yp_symbol(const YpTable& allyp, std::string_view name, std::string_view suffix)
{
    std::string typed(name);
    // A name typed as a solution is looked up under the wanted state instead, because the "(溶液)"
    // in it would disagree with the suffix of the entry sought.
    if (yp_state_view(typed) == "(溶液)" && (suffix == kDissolved || suffix == kIndicator))
        typed = get_yp_formula(typed) + std::string(suffix);
    const int length = cp936_length(typed);
    const std::string key = ascii_upper(typed);
    const int n = allyp.count();
    for (int i = 0; i < n; ++i) {
        const std::string& yp = allyp[i].name;
        // The 6 is the code page 936 length of a bracketed state of two Chinese characters. Typing
        // "Na" asks for length 2 + 6 = 8, so "NaCl" with its state, 4 + 6 = 10, is passed over
        // even if it stands earlier.
        if (agrees_over_shorter(key, yp) && cp936_length(yp) == length + 6 && yp_state_view(yp) == suffix)
            return i;
    }
    // Reached by unfinished names, and by names that already carry their state, whose length plus
    // 6 overshoots the entry.
    for (int i = 0; i < n; ++i) {
        const std::string& yp = allyp[i].name;
        if (agrees_over_shorter(key, yp) && yp_state_view(yp) == suffix)
            return i;
    }
    return -1;
}

std::string equation_text(const FANGCHENGSHI& f)
{
    std::string s;
    append_side(s, f.fyw, f.fyw_xs, f.fyw_count);
    if (side_count(f.fyw_count) > 0)
        s += " == ";
    append_side(s, f.scw, f.scw_xs, f.scw_count);
    return s;
}

std::string equation_copy_text(const FANGCHENGSHI& f)
{
    std::string s;
    // Both flags must be settled over all reactants before the first product is written, since
    // they decide whether products get arrows.
    bool solid_reactant = false;
    bool gas_reactant = false;
    const int nr = side_count(f.fyw_count);
    for (int j = 0; j < nr; ++j) {
        const std::string& name = f.fyw[static_cast<size_t>(j)];
        const int coef = f.fyw_xs[static_cast<size_t>(j)];
        if (j > 0)
            s += " + ";
        if (coef != 1)
            s += std::to_string(coef);
        s += get_yp_formula(name);
        const std::string_view state = yp_state_view(name);
        solid_reactant = solid_reactant || state == kSolid;
        gas_reactant = gas_reactant || state == kGas;
    }
    if (nr > 0)
        s += " ═  ";
    const int np = side_count(f.scw_count);
    for (int j = 0; j < np; ++j) {
        const std::string& name = f.scw[static_cast<size_t>(j)];
        const int coef = f.scw_xs[static_cast<size_t>(j)];
        if (j > 0)
            s += " + ";
        if (coef != 1)
            s += std::to_string(coef);
        s += get_yp_formula(name);
        const std::string_view state = yp_state_view(name);
        // A solid product is marked only if no reactant is solid, and a gas only if no reactant is
        // a gas. With gaseous O2 among the reactants, gaseous CO2 gets no arrow.
        if (state == kSolid && !solid_reactant)
            s += "↓";
        if (state == kGas && !gas_reactant)
            s += "↑";
    }
    return s;
}

// Index of the first equation with the same reactants and products as the rows, or -1.
// Coefficients, condition and the other fields are not compared. The record at `skip` is left out,
// so an equation can be checked without meeting itself.
int find_chong_fu(const FcsTable& allfcs, const SpeciesRows& reactants, const SpeciesRows& products, int skip)
{
    const int n = allfcs.count();
    for (int i = 0; i < n; ++i) {
        if (i == skip)
            continue;
        const FANGCHENGSHI& e = allfcs[i];
        const int nr = side_count(e.fyw_count);
        const int np = side_count(e.scw_count);
        if (pairs_with_rows(e.fyw, nr, reactants) == nr && pairs_with_rows(e.scw, np, products) == np)
            return i;
    }
    return -1;
}

// Sorting makes the key independent of the order within a side, while repeats and the side itself
// still count; coefficients are left out. The zero byte after each name keeps "AB" apart from "A",
// "B", and '\1' parts reactants from products.
std::string species_key(const FANGCHENGSHI& f)
{
    auto side = [](const std::array<std::string, kFcsSideMax>& names, int32_t n) {
        std::vector<std::string> v(names.begin(), names.begin() + side_count(n));
        std::sort(v.begin(), v.end());
        std::string s;
        for (const std::string& name : v)
            s += name + '\0';
        return s;
    };
    return side(f.fyw, f.fyw_count) + '\1' + side(f.scw, f.scw_count);
}

namespace {

using AtomCounts = std::map<std::string, int64_t>;

// Counts above this are no formula a school library holds.
constexpr int64_t kAtomCountMax = 1'000'000;

// Recursive descent over one formula with a single cursor that only moves forward, so a parser
// serves for one call of parse().
class FormulaParser {
public:
    explicit FormulaParser(std::string_view s) : s_(s) {}

    // The atoms of the whole text, or nothing when it is no formula.
    std::optional<AtomCounts> parse()
    {
        AtomCounts all;
        for (;;) {
            // A hydrate's part may start with its own count: "5H2O".
            const int64_t times = number_or(1);
            // Each part is summed by itself so that its leading count covers all of it: in
            // "CuSO4·5H2O" the second part gives H 10 and O 5, which makes O 9 in total. An empty
            // part, as after a trailing dot, refuses the whole text.
            AtomCounts part;
            if (!groups(part, 0) || part.empty() || times <= 0)
                return std::nullopt;
            add(all, part, times);
            if (at_end())
                return all;
            if (!dot())
                return std::nullopt;
        }
    }

private:
    static void add(AtomCounts& into, const AtomCounts& from, int64_t times)
    {
        for (const auto& [e, n] : from)
            into[e] += n * times;
    }

    bool at_end() const { return i_ >= s_.size(); }

    bool dot()
    {
        static constexpr std::string_view kMiddleDot = "\xC2\xB7"; // ·
        if (s_.substr(i_, kMiddleDot.size()) == kMiddleDot) {
            i_ += kMiddleDot.size();
            return true;
        }
        if (!at_end() && (s_[i_] == '.' || s_[i_] == '*')) {
            ++i_;
            return true;
        }
        return false;
    }

    int64_t number_or(int64_t none)
    {
        if (at_end() || s_[i_] < '0' || s_[i_] > '9')
            return none;
        int64_t v = 0;
        while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') {
            v = v * 10 + (s_[i_++] - '0');
            // Stopping here keeps v far from overflow. The -1 fails the callers' test for a
            // positive count, just as a written 0 does.
            if (v > kAtomCountMax)
                return -1;
        }
        return v;
    }

    // Elements and bracketed groups, each with its count, up to the end, a
    // hydrate dot or the closing bracket of the level.
    bool groups(AtomCounts& out, int depth)
    {
        // The outermost level is 0, so eight nested brackets pass and a ninth is refused, which
        // bounds the recursion.
        if (depth > 8)
            return false;
        while (!at_end()) {
            const char c = s_[i_];
            AtomCounts one;
            if (c >= 'A' && c <= 'Z') {
                // A symbol is a capital and up to two small letters, so "Co" is one element and
                // "CO" two. It is not checked against a list of elements.
                size_t j = i_ + 1;
                while (j < s_.size() && j - i_ < 3 && s_[j] >= 'a' && s_[j] <= 'z')
                    ++j;
                one[std::string(s_.substr(i_, j - i_))] = 1;
                i_ = j;
            } else if (c == '(' || c == '[') {
                const char close = c == '(' ? ')' : ']';
                ++i_;
                // The inner call stops at whatever it cannot read, so the closing bracket is
                // checked here and must be of the kind that opened the group.
                if (!groups(one, depth + 1) || one.empty() || at_end() || s_[i_] != close)
                    return false;
                ++i_;
            } else {
                return true; // a dot, a closing bracket or something else: the caller decides
            }
            const int64_t n = number_or(1);
            if (n <= 0)
                return false;
            // Adding rather than assigning lets an element occur repeatedly: CH3COOH ends with C
            // 2, H 4, O 2.
            add(out, one, n);
        }
        return true;
    }

    // Does not own the text; the string behind it must outlive the parser.
    std::string_view s_;
    size_t i_ = 0;
};

// The readings of one species' formula: one, or two for a charged formula
// whose sign follows a digit that may be the charge or a subscript.
std::optional<std::vector<AtomCounts>> formula_readings(const std::string& name)
{
    // Held in a local because `f` and the parsers only view it.
    const std::string formula = get_yp_formula(name);
    std::string_view f = formula;
    const size_t signs = f.find_last_not_of("+-");
    if (signs == std::string_view::npos)
        return std::nullopt;
    const bool charged = signs + 1 < f.size();
    f = f.substr(0, signs + 1);
    std::vector<AtomCounts> readings;
    if (std::optional<AtomCounts> a = FormulaParser(f).parse())
        readings.push_back(std::move(*a));
    // The text "SO42-" loses its sign and reads first as S with O 42, then, with the last digit
    // taken as the charge, as SO4. Both are kept, as the text alone cannot decide.
    if (charged && !f.empty() && f.back() >= '0' && f.back() <= '9') {
        if (std::optional<AtomCounts> b = FormulaParser(f.substr(0, f.size() - 1)).parse())
            readings.push_back(std::move(*b));
    }
    if (readings.empty())
        return std::nullopt;
    return readings;
}

} // namespace

// True when some choice of readings balances every element, false when none does. Nothing is
// returned when it cannot be judged: an empty side, a species whose formula cannot be read, or too
// many combinations. Charges are not compared.
std::optional<bool> atoms_balance(const FANGCHENGSHI& f)
{
    const int nr = side_count(f.fyw_count);
    const int np = side_count(f.scw_count);
    if (nr == 0 || np == 0)
        return std::nullopt;
    struct Term {
        int64_t coef; // reactants positive, products negative
        std::vector<AtomCounts> readings;
    };
    std::vector<Term> terms;
    size_t combinations = 1;
    auto take = [&](const std::string& name, int32_t coef, int sign) {
        std::optional<std::vector<AtomCounts>> r = formula_readings(name);
        if (!r)
            return false;
        combinations *= r->size();
        terms.push_back(Term{sign * static_cast<int64_t>(coef), std::move(*r)});
        return true;
    };
    for (int k = 0; k < nr; ++k)
        if (!take(f.fyw[static_cast<size_t>(k)], f.fyw_xs[static_cast<size_t>(k)], 1))
            return std::nullopt;
    for (int k = 0; k < np; ++k)
        if (!take(f.scw[static_cast<size_t>(k)], f.scw_xs[static_cast<size_t>(k)], -1))
            return std::nullopt;
    // 4096 is 2 to the 12th, so up to twelve species with two readings each are tried.
    if (combinations > 4096)
        return std::nullopt;
    for (size_t c = 0; c < combinations; ++c) {
        AtomCounts sum;
        // The number c is taken apart into one reading per term, each term's count of readings
        // being its base. With counts 2, 1, 2, c = 2 picks readings 0, 0, 1.
        size_t rest = c;
        for (const Term& t : terms) {
            const AtomCounts& atoms = t.readings[rest % t.readings.size()];
            rest /= t.readings.size();
            for (const auto& [e, n] : atoms)
                sum[e] += t.coef * n;
        }
        if (std::all_of(sum.begin(), sum.end(), [](const auto& e) { return e.second == 0; }))
            return true;
    }
    return false;
}

std::vector<std::string> sort_keys(const std::vector<std::string>& texts)
{
    // One conversion of all texts joined by line ends (no name holds one),
    // split again; a text code page 936 cannot hold is keyed alone.
    std::string joined;
    for (const std::string& t : texts) {
        joined += t;
        joined += '\n';
    }
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    std::string bytes;
    // One unconvertible text fails the joined conversion, and then every text is converted by
    // itself below.
    bool whole = platform::Utf8ToCp936(joined, bytes);
    if (whole) {
        size_t start = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            const size_t end = bytes.find('\n', start);
            if (end == std::string::npos) {
                whole = false;
                break;
            }
            keys.emplace_back(bytes, start, end - start);
            start = end + 1;
        }
        whole = whole && keys.size() == texts.size();
    }
    if (!whole) {
        keys.clear();
        for (const std::string& t : texts) {
            std::string k;
            keys.push_back(platform::Utf8ToCp936(t, k) ? k : t);
        }
    }
    // This runs on code page 936 bytes, where the second byte of a Chinese character can lie in a
    // to z and is folded too. The keys therefore serve for comparing, not for display.
    for (std::string& k : keys)
        upper_ascii_in_place(k);
    return keys;
}

// Returns positions into `keys`, smallest key first, leaving the keys as they are. The exchanges
// do not keep equal keys in their original order: B, B, A gives 2, 1, 0, where a stable sort would
// give 2, 0, 1. Another algorithm would change the order of ties.
std::vector<int> exchange_sort_order(const std::vector<std::string>& keys)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (keys[static_cast<size_t>(order[j])] < keys[static_cast<size_t>(order[i])])
                std::swap(order[i], order[j]);
    return order;
}

} // namespace tesmora::lab
