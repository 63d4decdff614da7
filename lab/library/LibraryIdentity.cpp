#include "lab/library/LibraryIdentity.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

#include "lab/sim/LibraryText.h"

namespace tesmora::lab {

bool moved(const Descent& d)
{
    int last = -1;
    for (int b : d) {
        if (b < 0)
            continue;
        if (b < last)
            return true;
        last = b;
    }
    return false;
}

Descent reagent_descent(const YpTable& base, const YpTable& side, bool repeats_left_out)
{
    Descent d(static_cast<size_t>(side.count()), kAdded);
    for (int i = 0; i < side.count(); ++i) {
        const std::string& name = side[i].name;
        if (side.find(name) != i)
            d[static_cast<size_t>(i)] = repeats_left_out ? kLeftOut : kAdded;
        else if (const int b = base.find(name); b >= 0)
            d[static_cast<size_t>(i)] = b;
    }
    return d;
}

// Bit-parallel: each bit of `v` a position of `b`.
size_t common_length(const std::vector<int>& a, const std::vector<int>& b)
{
    constexpr size_t kBits = 64;
    const size_t words = (b.size() + kBits - 1) / kBits;
    std::unordered_map<int, std::vector<uint64_t>> where;
    for (size_t j = 0; j < b.size(); ++j) {
        std::vector<uint64_t>& w = where[b[j]];
        w.resize(words, 0);
        w[j / kBits] |= uint64_t{1} << (j % kBits);
    }
    std::vector<uint64_t> v(words, ~uint64_t{0});
    for (const int x : a) {
        const auto it = where.find(x);
        if (it == where.end())
            continue;
        uint64_t carry = 0;
        for (size_t k = 0; k < words; ++k) {
            const uint64_t u = v[k] & it->second[k], part = v[k] + u, sum = part + carry;
            carry = (part < v[k] || sum < part) ? 1 : 0;
            v[k] = sum | (v[k] - u);
        }
    }
    size_t ones = 0;
    for (size_t k = 0; k < words; ++k)
        ones += static_cast<size_t>(std::popcount(k + 1 < words || b.size() % kBits == 0
                                                      ? v[k]
                                                      : v[k] & ((uint64_t{1} << (b.size() % kBits)) - 1)));
    return b.size() - ones;
}

namespace {

// An equation's texts as numbers, equal for equal texts on both sides: its
// file form, its species and the species of each side (-1: none).
struct Keys {
    int form = -1, species = -1, reactants = -1, products = -1;
};

class KeyNumbers {
public:
    int number(std::string text)
    {
        return ids_.emplace(std::move(text), static_cast<int>(ids_.size())).first->second;
    }
    Keys keys(const std::string& form, const FANGCHENGSHI& f)
    {
        Keys k;
        k.form = number(form);
        const std::string species = species_key(f);
        const size_t split = species.find('\1');
        // Each kind of key marked apart from the others and from the forms.
        k.species = number('\2' + species);
        if (split > 0)
            k.reactants = number('\3' + species.substr(0, split));
        if (split + 1 < species.size())
            k.products = number('\4' + species.substr(split + 1));
        return k;
    }

    int size() const { return static_cast<int>(ids_.size()); }

private:
    std::unordered_map<std::string, int> ids_;
};

// A version of an equation: the number of its form, or none (deleted).
constexpr int kGone = -1;

// Whether the versions two windows made of one equation of form `was` are
// changes or deletions that differ.
bool meet(int was, int here, int there)
{
    return here != was && there != was && here != there;
}

// One equation's copies and what the other window holds of them where
// places cannot tell them apart: the copies in the base's order, this
// window's version of each, and the side equations that may fall on them.
// Without a sort, the copies lie in stretches with nothing the other window
// kept in order between them; the side equations a stretch holds in order
// fall on its copies in that order, and those standing out of order (`free`,
// all exact copies) on any copy left; what no side equation falls on the
// other window deleted. After a sort (`loose`) any falls on any.
struct Copies {
    int form = 0;
    std::vector<int> base, here;
    std::vector<size_t> stretch_end; // one past each stretch's last copy
    std::vector<std::vector<int>> in_order; // each stretch's side equations
    std::vector<int> free;
    bool loose = false;
};

class EquationMatcher {
public:
    EquationMatcher(const FcsTable& base, const std::vector<std::string>& base_forms, const FcsTable& theirs,
                    const std::vector<std::string>& theirs_forms, const std::vector<const std::string*>& here)
        : base_(base), nb_(base.count()), ns_(theirs.count())
    {
        for (int b = 0; b < nb_; ++b)
            bk_.push_back(numbers_.keys(base_forms[static_cast<size_t>(b)], base[b]));
        for (int s = 0; s < ns_; ++s)
            sk_.push_back(numbers_.keys(theirs_forms[static_cast<size_t>(s)], theirs[s]));
        for (int b = 0; b < nb_; ++b) {
            const std::string* h = here.empty() ? &base_forms[static_cast<size_t>(b)] : here[static_cast<size_t>(b)];
            here_.push_back(!h ? kGone : *h == base_forms[static_cast<size_t>(b)] ? bk_[static_cast<size_t>(b)].form
                                                                                   : numbers_.number(*h));
        }
        in_base_.resize(static_cast<size_t>(numbers_.size()), 0);
        in_side_.resize(in_base_.size(), 0);
        made_of_.resize(in_base_.size());
        for (int b = 0; b < nb_; ++b) {
            const int form = bk_[static_cast<size_t>(b)].form;
            ++in_base_[static_cast<size_t>(form)];
            if (changed(b))
                made_of_[static_cast<size_t>(form)].push_back(here_[static_cast<size_t>(b)]);
        }
        for (const Keys& k : sk_)
            ++in_side_[static_cast<size_t>(k.form)];
        d_.assign(static_cast<size_t>(ns_), kAdded);
        in_order_.assign(static_cast<size_t>(ns_), 0);
        moved_.assign(static_cast<size_t>(ns_), 0);
        paired_.assign(static_cast<size_t>(nb_), -1);
        asked_.assign(static_cast<size_t>(nb_), 1);
    }

    EquationReading run()
    {
        sorted_ = sorted_there();
        if (!sorted_) {
            line_up();
            if (moved_to_the_end()) {
                std::fill(d_.begin(), d_.end(), kAdded);
                std::fill(paired_.begin(), paired_.end(), -1);
                line_up();
            }
            copies_first();
        }
        pair_left();
        read_copies();
        return {std::move(d_), std::move(asked_)};
    }

private:
    int form(int b) const { return bk_[static_cast<size_t>(b)].form; }
    int side_form(int s) const { return sk_[static_cast<size_t>(s)].form; }
    int here(int b) const { return here_[static_cast<size_t>(b)]; }
    bool kept(int b) const { return here(b) == form(b); }
    bool changed(int b) const { return here(b) != kGone && !kept(b); }
    int in_base(int f) const { return in_base_[static_cast<size_t>(f)]; }
    int in_side(int f) const { return in_side_[static_cast<size_t>(f)]; }
    bool base_free(int b) const { return paired_[static_cast<size_t>(b)] < 0; }
    bool side_free(int s) const { return d_[static_cast<size_t>(s)] == kAdded; }
    void pair(int b, int s, bool in_order)
    {
        d_[static_cast<size_t>(s)] = b;
        in_order_[static_cast<size_t>(s)] = in_order ? 1 : 0;
        paired_[static_cast<size_t>(b)] = s;
    }
    void unpair(int b)
    {
        if (const int s = paired_[static_cast<size_t>(b)]; s >= 0)
            d_[static_cast<size_t>(s)] = kAdded;
        paired_[static_cast<size_t>(b)] = -1;
    }

    // Whether the other window sorted, so that places say nothing (the
    // sort does not keep the order of equal keys). Of the equations it
    // kept (those it holds as the base held them, each no more often than
    // the base holds it), more stand in the editor's sort order than in the
    // base's order: a reading without a sort would take more of them for
    // rewrites into copies or for copies added. Which of its copies of an
    // equation are the ones it kept, and which it made, only each reading
    // can say: each counts the most of them that stand in its order, so
    // that a copy made in one place never stands in for one kept in
    // another. Deletions, and changes and additions that make no copy of
    // another equation, leave the kept equations in the base's order, so
    // they never pass for a sort, whatever order those had there.
    bool sorted_there() const
    {
        std::unordered_map<int, int> copies, held;
        std::vector<int> base_forms, side_forms;
        for (const Keys& k : bk_) {
            ++copies[k.form];
            base_forms.push_back(k.form);
        }
        for (const Keys& k : sk_) {
            side_forms.push_back(k.form);
            if (copies.count(k.form))
                ++held[k.form];
        }
        size_t kept = 0;
        for (const auto& [form, n] : held)
            kept += static_cast<size_t>(std::min(n, copies.at(form)));
        // Mostly they all stand in the base's order.
        const size_t in_base_order = common_length(side_forms, base_forms);
        if (in_base_order == kept)
            return false;
        // In sort order: the longest run of the side's equations that stands
        // in the order of the base's equations sorted, each key no more
        // often than the base holds it (equal keys in any order).
        std::vector<std::string> first;
        for (const FANGCHENGSHI& f : base_)
            first.push_back(side_count(f.fyw_count) > 0 ? f.fyw[0] : std::string());
        const std::vector<std::string> keys = sort_keys(first);
        std::vector<std::string> ranked = keys;
        std::sort(ranked.begin(), ranked.end());
        ranked.erase(std::unique(ranked.begin(), ranked.end()), ranked.end());
        std::unordered_map<int, int> key_of; // form → its key's rank
        std::vector<int> sorted_keys, side_keys;
        for (int b = 0; b < nb_; ++b) {
            const int r = static_cast<int>(std::lower_bound(ranked.begin(), ranked.end(), keys[static_cast<size_t>(b)]) -
                                           ranked.begin());
            key_of[form(b)] = r;
            sorted_keys.push_back(r);
        }
        std::sort(sorted_keys.begin(), sorted_keys.end());
        for (const Keys& k : sk_)
            if (const auto it = key_of.find(k.form); it != key_of.end())
                side_keys.push_back(it->second);
        return common_length(side_keys, sorted_keys) > in_base_order;
    }

    // The reading in order (see the header), over the whole of both tables
    // but the side's equations moved to the end. Its worth counts, in
    // levels that never carry into each other: the side's equations not
    // added between others where they keep all the species of the equation
    // at their place; pairs as it was or as changed here; pairs as it was;
    // pairs as it was of equations both hold equally often; pairs; base
    // equations where the two windows' edits do not meet; pairs keeping all
    // species.
    void line_up()
    {
        if (nb_ == 0 || ns_ == 0)
            return;
        using Worth = unsigned __int128;
        const Worth unit = static_cast<Worth>(std::max(nb_, ns_) + 1);
        const Worth keeps = 1, apart = unit, any = apart * unit, evenly = any * unit, was = evenly * unit,
                    held = was * unit, placed = held * unit;
        static_assert(
            [] {
                Worth most = 1; // seven levels, each counting at most the larger table
                for (int level = 0; level < 7; ++level)
                    most *= kMaxFcs + 1;
                return most / (kMaxFcs + 1) < ~Worth{0} / (kMaxFcs + 1);
            }(),
            "a reading's worth fits its number");
        // Deleted there: the edits meet where this window changed it.
        auto unpaired = [&](int b) { return changed(b) ? Worth{0} : apart; };
        auto worth = [&](int b, int s) -> Worth {
            const Keys &x = bk_[static_cast<size_t>(b)], &y = sk_[static_cast<size_t>(s)];
            if (y.form == x.form)
                return placed + held + was + (in_base(y.form) == in_side(y.form) ? evenly : 0) + any + keeps + apart;
            const Worth same_species = y.species == x.species ? keeps : 0;
            if (y.form == here(b))
                return placed + held + any + same_species + apart;
            const bool change =
                in_base(y.form) > 0 || in_side(y.form) > 1 || same_species ||
                (x.reactants >= 0 && x.reactants == y.reactants) || (x.products >= 0 && x.products == y.products) ||
                std::find(made_of_[static_cast<size_t>(x.form)].begin(), made_of_[static_cast<size_t>(x.form)].end(),
                          y.form) != made_of_[static_cast<size_t>(x.form)].end();
            return change ? placed + any + same_species + (kept(b) ? apart : 0) : 0;
        };
        std::vector<int> sides;
        for (int s = 0; s < ns_; ++s)
            if (!moved_[static_cast<size_t>(s)])
                sides.push_back(s);
        // (At most twice the tables' capacity squared: 50 MB of steps.) Each
        // state also says whether a base equation the side does not hold
        // stands since the last pair: an equation of the side left there
        // may be that one rewritten; one left between two pairs with none
        // between them is added between others.
        const size_t cols = sides.size(), width = cols + 1;
        enum : uint8_t { kSkipBase = 1, kSkipSide = 2, kPairUp = 3, kFromFree = 4 };
        std::vector<uint8_t> step(static_cast<size_t>(nb_ + 1) * width * 2, 0);
        constexpr Worth kNone = 0; // below any worth reached (worths start at `placed`)
        std::vector<Worth> above(width * 2, kNone), row(width * 2, kNone);
        auto at = [&](size_t j, int free) { return j * 2 + static_cast<size_t>(free); };
        auto offer = [&](std::vector<Worth>& v, int b, size_t j, int free, Worth w, uint8_t how) {
            if (w > v[at(j, free)]) {
                v[at(j, free)] = w;
                step[(static_cast<size_t>(b + 1) * width + j) * 2 + static_cast<size_t>(free)] = how;
            }
        };
        above[at(0, 0)] = placed; // (every worth reached is at least this)
        for (size_t j = 1; j <= cols; ++j)
            offer(above, -1, j, 0, above[at(j - 1, 0)], kSkipSide);
        for (int b = 0; b < nb_; ++b) {
            std::fill(row.begin(), row.end(), kNone);
            for (size_t j = 0; j <= cols; ++j) {
                for (const int free : {0, 1})
                    if (above[at(j, free)] != kNone)
                        offer(row, b, j, 1, above[at(j, free)] + unpaired(b), kSkipBase | (free ? kFromFree : 0));
                if (j == 0)
                    continue;
                for (const int free : {0, 1})
                    if (row[at(j - 1, free)] != kNone)
                        offer(row, b, j, free, row[at(j - 1, free)] + (free ? placed : 0), kSkipSide);
                if (const Worth w = worth(b, sides[j - 1]); w > 0)
                    for (const int free : {0, 1})
                        if (above[at(j - 1, free)] != kNone)
                            offer(row, b, j, 0, above[at(j - 1, free)] + w, kPairUp | (free ? kFromFree : 0));
            }
            std::swap(above, row);
        }
        // What follows the last pair is added at the end.
        size_t j = 0;
        int free = 0;
        Worth best = kNone;
        for (size_t k = 0; k <= cols; ++k)
            for (const int f : {0, 1})
                if (above[at(k, f)] != kNone && above[at(k, f)] + (cols - k) * placed > best) {
                    best = above[at(k, f)] + (cols - k) * placed;
                    j = k;
                    free = f;
                }
        for (int b = nb_ - 1; b >= 0 || j > 0;) {
            const uint8_t how = step[(static_cast<size_t>(b + 1) * width + j) * 2 + static_cast<size_t>(free)];
            const int from = how & kFromFree ? 1 : 0;
            switch (how & 3) {
            case kSkipBase: --b, free = from; break;
            case kSkipSide: --j; break;
            default: pair(b, sides[j - 1], true), --b, --j, free = from;
            }
        }
    }

    // Exact copies of an equation the base holds, read as changes of
    // others, that stand after every other equation the side holds in
    // order (identical copies side by side count as one), where equations
    // of their form are left: those, moved there (as a user moves an
    // equation, deleting it and adding it again at the end). Whether any
    // was; the equations they were read as changes of are then free.
    bool moved_to_the_end()
    {
        std::unordered_map<int, int> left; // free base equations by form
        for (int b = 0; b < nb_; ++b)
            if (base_free(b))
                ++left[form(b)];
        bool any = false;
        for (int s = ns_ - 1; s >= 0;) {
            if (d_[static_cast<size_t>(s)] < 0) {
                --s;
                continue;
            }
            const int f = side_form(s);
            int lo = s;
            while (lo > 0 && side_form(lo - 1) == f)
                --lo;
            bool stays = !in_base(f);
            for (int x = s; x >= lo; --x) {
                const int b = d_[static_cast<size_t>(x)];
                if (b < 0)
                    continue;
                // One held as it was, or as this window changed it too,
                // stands in its place.
                if (form(b) == f || here(b) == f || left[f] == 0) {
                    stays = true;
                    continue;
                }
                --left[f];
                unpair(b);
                moved_[static_cast<size_t>(x)] = 1;
                any = true;
            }
            if (stays)
                break;
            s = lo - 1;
        }
        return any;
    }

    // An exact copy of an equation the base holds, which the other window
    // no longer holds in order, is that one (moved) before it is the change
    // of another equation with its species, where that leaves fewer of the
    // two windows' edits meeting.
    void copies_first()
    {
        std::unordered_map<int, std::deque<int>> changes; // by form: side equations read as such changes
        for (int s = 0; s < ns_; ++s)
            if (const int b = d_[static_cast<size_t>(s)]; b >= 0 && in_base(side_form(s)) && side_form(s) != form(b) &&
                                                          side_form(s) != here(b) &&
                                                          sk_[static_cast<size_t>(s)].species == bk_[static_cast<size_t>(b)].species)
                changes[side_form(s)].push_back(s);
        for (int b = 0; b < nb_; ++b)
            if (const auto it = changes.find(form(b)); base_free(b) && it != changes.end())
                for (auto s = it->second.begin(); s != it->second.end(); ++s) {
                    // Read as that change, the equation it copies is deleted
                    // there; read as that one, the one it changed is.
                    const int was = d_[static_cast<size_t>(*s)];
                    if (meet(form(was), here(was), side_form(*s)) + meet(form(b), here(b), kGone) >
                        meet(form(was), here(was), kGone)) {
                        unpair(was);
                        pair(b, *s, false);
                        it->second.erase(s);
                        break;
                    }
                }
    }

    // What is left, wherever it stands: an exact copy of an equation the
    // base holds is a copy of that one, then an equation as this window
    // changed one is that one; after a sort, then a change keeping all the
    // species of one, on one this window left alone first.
    void pair_left()
    {
        std::unordered_map<int, std::deque<int>> by_form, by_here;
        std::unordered_map<int, std::array<std::deque<int>, 2>> by_species;
        for (int b = 0; b < nb_; ++b)
            if (base_free(b)) {
                by_form[form(b)].push_back(b);
                if (changed(b))
                    by_here[here(b)].push_back(b);
                if (sorted_)
                    by_species[bk_[static_cast<size_t>(b)].species][kept(b) ? 0 : 1].push_back(b);
            }
        auto take = [&](std::deque<int>& q, int s) {
            while (!q.empty() && !base_free(q.front()))
                q.pop_front();
            if (q.empty())
                return false;
            pair(q.front(), s, false);
            q.pop_front();
            return true;
        };
        for (int s = 0; s < ns_; ++s)
            if (const auto it = by_form.find(side_form(s)); side_free(s) && it != by_form.end())
                take(it->second, s);
        for (int s = 0; s < ns_; ++s)
            if (const auto it = by_here.find(side_form(s)); side_free(s) && it != by_here.end())
                take(it->second, s);
        for (int s = 0; s < ns_; ++s)
            if (const auto it = by_species.find(sk_[static_cast<size_t>(s)].species); side_free(s) && it != by_species.end())
                for (std::deque<int>& q : it->second)
                    if (take(q, s))
                        break;
    }

    // The copies of each equation the base holds more than once, read
    // together: see the header.
    void read_copies()
    {
        std::map<int, std::vector<int>> of_form;
        for (int b = 0; b < nb_; ++b)
            of_form[form(b)].push_back(b);
        // Equations held in order, counted up to each base equation.
        std::vector<int> in_order_before(static_cast<size_t>(nb_) + 1, 0);
        for (int b = 0; b < nb_; ++b)
            in_order_before[static_cast<size_t>(b) + 1] =
                in_order_before[static_cast<size_t>(b)] +
                (paired_[static_cast<size_t>(b)] >= 0 && in_order_[static_cast<size_t>(paired_[static_cast<size_t>(b)])]);
        for (const auto& [f, all] : of_form) {
            if (all.size() < 2)
                continue;
            Copies c;
            c.form = f;
            c.loose = sorted_;
            for (const int b : all) {
                const int s = paired_[static_cast<size_t>(b)];
                const bool placed = s >= 0 && in_order_[static_cast<size_t>(s)];
                if (s >= 0 && !placed && side_form(s) != f && !sorted_)
                    continue; // this window's change, held out of order: that one
                if (!c.base.empty() && !sorted_ && in_order_before[static_cast<size_t>(b)] >
                                                       in_order_before[static_cast<size_t>(c.base.back()) + 1])
                    c.stretch_end.push_back(c.base.size());
                if (c.stretch_end.size() == c.in_order.size())
                    c.in_order.emplace_back();
                c.base.push_back(b);
                c.here.push_back(here(b));
                if (s >= 0)
                    (placed || sorted_ ? c.in_order.back() : c.free).push_back(s);
            }
            c.stretch_end.push_back(c.base.size());
            read(c);
        }
    }

    // One equation's copies: the reading that leaves the most copies as
    // both windows held them (then the fewest edits meeting) decides which
    // side equation falls on which copy; a change there that some reading
    // puts on a copy this window left alone is kept besides, as an equation
    // of its own; a question counts the edits meeting in every reading.
    void read(const Copies& c)
    {
        const size_t n = c.base.size();
        auto all_alike = [](const std::vector<int>& v) {
            return std::all_of(v.begin(), v.end(), [&](int x) { return x == v.front(); });
        };
        if (all_alike(c.here))
            return;
        auto apart = [&](size_t i, int v) { return meet(c.form, c.here[i], v) ? 0L : 1L; };
        std::vector<int> reading;
        long unmet = 0;
        std::function<long(int)> most_alone; // of a change there
        std::map<int, std::pair<long, long>> versions; // after a sort: copies by version here, there
        if (c.loose) {
            std::vector<int> tokens(n, kGone);
            std::transform(c.in_order[0].begin(), c.in_order[0].end(), tokens.begin(), [&](int s) { return side_form(s); });
            if (all_alike(tokens))
                return;
            reading = loose_reading(c);
            // The edits meeting at least: this window's, less those the
            // other window made alike, less the copies it held as they were.
            for (size_t i = 0; i < n; ++i) {
                ++versions[c.here[i]].first;
                ++versions[tokens[i]].second;
            }
            long alike = 0;
            for (const auto& [v, k] : versions)
                alike += v == c.form ? 0 : std::min(k.first, k.second);
            const long left = versions[c.form].first, held = versions[c.form].second;
            unmet = static_cast<long>(n) - std::max(0L, static_cast<long>(n) - left - alike - held);
            most_alone = [&versions, left](int z) { return std::min(left, versions[z].second); };
        } else {
            const long best = best_in_order(
                c, [&](size_t i, int v) { return (c.here[i] == c.form && v == c.form ? static_cast<long>(n) + 1 : 0) + apart(i, v); },
                &reading);
            if (best == kNever)
                return; // a single reading: nothing to choose
            unmet = best_in_order(c, apart, nullptr);
            most_alone = [&](int z) {
                return best_in_order(c, [&](size_t i, int v) { return c.here[i] == c.form && v == z ? 1L : 0L; }, nullptr);
            };
        }
        // Each change there: how often this reading puts it on a copy this
        // window left alone, and how often a reading does at most.
        std::map<int, std::pair<long, long>> alone;
        for (size_t i = 0; i < n; ++i)
            if (const int s = reading[i]; s >= 0 && side_form(s) != c.form)
                alone[side_form(s)].first += c.here[i] == c.form ? 1 : 0;
        for (auto& [z, k] : alone)
            k.second = most_alone(z);
        for (size_t i = 0; i < n; ++i)
            unpair(c.base[i]);
        long asked = static_cast<long>(n) - unmet;
        for (size_t i = 0; i < n; ++i) {
            int s = reading[i];
            if (s >= 0 && side_form(s) != c.form && c.here[i] != c.form) {
                auto& [k, most] = alone[side_form(s)];
                if (k < most) {
                    ++k; // kept as an equation of its own
                    s = -1;
                }
            }
            if (s >= 0)
                pair(c.base[i], s, true);
            const bool meets = meet(c.form, c.here[i], s >= 0 ? side_form(s) : kGone);
            asked_[static_cast<size_t>(c.base[i])] = meets && asked > 0 ? 1 : 0;
            asked -= meets ? 1 : 0;
        }
    }

    static constexpr long kNever = LONG_MIN / 4;

    // The worth of the reading of copies `c` in order that is worth the
    // most, each copy i worth `worth(i, v)` with version v on it; kNever
    // where there is but one reading. Copy by copy, each stretch's side
    // equations are placed in turn, the free ones and deletions on the
    // copies between. `reading` receives the side equation on each copy,
    // or -1.
    template <class Worth>
    long best_in_order(const Copies& c, Worth worth, std::vector<int>* reading) const
    {
        const size_t n = c.base.size(), frees = c.free.size();
        std::vector<size_t> slack(c.stretch_end.size());
        for (size_t g = 0, from = 0; g < slack.size(); from = c.stretch_end[g++])
            slack[g] = c.stretch_end[g] - from - c.in_order[g].size();
        if (frees == 0 && std::all_of(slack.begin(), slack.end(), [](size_t k) { return k == 0; }))
            return kNever;
        enum : uint8_t { kInOrder, kDeleted, kFree };
        // Per copy and state (copies without a side equation of the stretch
        // so far, free ones used so far): the step into it.
        std::vector<std::vector<uint8_t>> steps(n);
        std::vector<long> carried(frees + 1, kNever);
        carried[0] = 0;
        for (size_t g = 0, from = 0; g < slack.size(); from = c.stretch_end[g++]) {
            const std::vector<int>& sides = c.in_order[g];
            const size_t width = (slack[g] + 1) * (frees + 1);
            std::vector<long> now(width, kNever), next;
            std::copy(carried.begin(), carried.end(), now.begin());
            for (size_t i = from; i < c.stretch_end[g]; ++i) {
                next.assign(width, kNever);
                steps[i].assign(width, 0);
                auto offer = [&](size_t at, long v, uint8_t how) {
                    if (v > next[at]) {
                        next[at] = v;
                        steps[i][at] = how;
                    }
                };
                for (size_t d = 0; d <= std::min(slack[g], i - from); ++d)
                    for (size_t t = 0; t <= frees; ++t) {
                        const long v = now[d * (frees + 1) + t];
                        if (v == kNever)
                            continue;
                        if (const size_t j = i - from - d; j < sides.size())
                            offer(d * (frees + 1) + t, v + worth(i, side_form(sides[j])), kInOrder);
                        if (d < slack[g]) {
                            offer((d + 1) * (frees + 1) + t, v + worth(i, kGone), kDeleted);
                            if (t < frees)
                                offer((d + 1) * (frees + 1) + t + 1, v + worth(i, c.form), kFree);
                        }
                    }
                now.swap(next);
            }
            for (size_t t = 0; t <= frees; ++t)
                carried[t] = now[slack[g] * (frees + 1) + t];
        }
        if (reading) {
            reading->assign(n, -1);
            size_t t = frees;
            for (size_t g = slack.size(); g-- > 0;) {
                const size_t from = g == 0 ? 0 : c.stretch_end[g - 1];
                size_t d = slack[g];
                for (size_t i = c.stretch_end[g]; i-- > from;) {
                    const uint8_t how = steps[i][d * (frees + 1) + t];
                    if (how == kInOrder) {
                        (*reading)[i] = c.in_order[g][i - from - d];
                        continue;
                    }
                    --d;
                    if (how == kFree)
                        (*reading)[i] = c.free[--t];
                }
            }
        }
        return carried[frees];
    }

    // After a sort any side equation may fall on any copy. The reading
    // that leaves the most copies as both windows held them, then the
    // fewest edits meeting: the other window's copies as they were on
    // those this window left alone, its changes and deletions alike on
    // this window's, its copies as they were on the rest of this window's
    // changes and deletions, its changes on copies this window left alone.
    std::vector<int> loose_reading(const Copies& c) const
    {
        const size_t n = c.base.size();
        std::map<int, std::deque<int>> sides; // by version
        for (const int s : c.in_order[0])
            sides[side_form(s)].push_back(s);
        size_t deleted = n - c.in_order[0].size();
        std::vector<int> reading(n, -1);
        std::vector<char> given(n, 0);
        auto give = [&](size_t i, int version) {
            if (given[i])
                return;
            if (version == kGone) {
                if (deleted > 0) {
                    --deleted;
                    given[i] = 1;
                }
            } else if (auto& q = sides[version]; !q.empty()) {
                reading[i] = q.front();
                q.pop_front();
                given[i] = 1;
            }
        };
        for (size_t i = 0; i < n; ++i)
            if (c.here[i] == c.form)
                give(i, c.form);
        for (size_t i = 0; i < n; ++i)
            if (c.here[i] != c.form)
                give(i, c.here[i]);
        for (const bool gone : {false, true})
            for (size_t i = 0; i < n; ++i)
                if ((c.here[i] == kGone) == gone)
                    give(i, c.form);
        for (const bool left_alone : {true, false})
            for (size_t i = 0; i < n; ++i)
                if ((c.here[i] == c.form) == left_alone) {
                    for (auto& [version, q] : sides)
                        give(i, version);
                    give(i, kGone);
                }
        return reading;
    }

    const FcsTable& base_;
    const int nb_, ns_;
    KeyNumbers numbers_;
    std::vector<Keys> bk_, sk_;
    std::vector<int> here_;     // this window's version of each base equation
    std::vector<int> in_base_, in_side_; // by form: how many equations of it each table holds
    // By form: what this window changed equations of that form into.
    std::vector<std::vector<int>> made_of_;
    bool sorted_ = false;
    Descent d_;
    std::vector<char> in_order_; // by side equation: whether its pair stands in the base's order
    std::vector<char> moved_;    // by side equation: moved to the end
    std::vector<int> paired_;    // base → side
    std::vector<char> asked_;
};

} // namespace

EquationReading match_equations(const FcsTable& base, const std::vector<std::string>& base_forms,
                                const FcsTable& theirs, const std::vector<std::string>& theirs_forms,
                                const std::vector<const std::string*>& here)
{
    return EquationMatcher(base, base_forms, theirs, theirs_forms, here).run();
}

} // namespace tesmora::lab
