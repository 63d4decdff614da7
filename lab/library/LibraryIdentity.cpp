#include "lab/library/LibraryIdentity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <set>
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

namespace {

// What this window made of a base equation.
enum class Here : uint8_t { Changed, Kept, Deleted };

// An equation's texts as numbers, equal for equal texts on both sides:
// its file form, and (worked out when first needed) its species and the
// species of each side (-1: none).
struct Keys {
    int form = -1;
    bool species_known = false;
    int species = -1, reactants = -1, products = -1;
};

class KeyNumbers {
public:
    int number(const std::string& text)
    {
        return ids_.emplace(text, static_cast<int>(ids_.size())).first->second;
    }
    void species(const FANGCHENGSHI& f, Keys& k)
    {
        if (k.species_known)
            return;
        k.species_known = true;
        const std::string species = species_key(f);
        const size_t split = species.find('\1');
        // Each kind of key marked apart from the others and from the forms.
        auto marked = [](char mark, std::string_view text) {
            std::string key(1, mark);
            key.append(text);
            return key;
        };
        k.species = number(marked('\2', species));
        if (split > 0)
            k.reactants = number(marked('\3', std::string_view(species).substr(0, split)));
        if (split + 1 < species.size())
            k.products = number(marked('\4', std::string_view(species).substr(split + 1)));
    }

private:
    std::unordered_map<std::string, int> ids_;
};

} // namespace

namespace {

// Bit-parallel: each bit of `v` a position of `b`. For each (i, j) of `at`
// (by rising i): the longest run in order in a[0, i) and b[0, j).
std::vector<size_t> common_lengths(const std::vector<int>& a, const std::vector<int>& b,
                                   const std::vector<std::pair<size_t, size_t>>& at)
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
    std::vector<size_t> lengths;
    size_t next = 0;
    auto answer = [&](size_t i) {
        for (; next < at.size() && at[next].first == i; ++next) {
            const size_t j = at[next].second;
            size_t ones = 0;
            for (size_t k = 0; k < j / kBits; ++k)
                ones += static_cast<size_t>(std::popcount(v[k]));
            if (j % kBits > 0)
                ones += static_cast<size_t>(std::popcount(v[j / kBits] & ((uint64_t{1} << (j % kBits)) - 1)));
            lengths.push_back(j - ones);
        }
    };
    for (size_t i = 0; i < a.size(); ++i) {
        answer(i);
        const auto it = where.find(a[i]);
        if (it == where.end())
            continue;
        uint64_t carry = 0;
        for (size_t k = 0; k < words; ++k) {
            const uint64_t u = v[k] & it->second[k], part = v[k] + u, sum = part + carry;
            carry = (part < v[k] || sum < part) ? 1 : 0;
            v[k] = sum | (v[k] - u);
        }
    }
    answer(a.size());
    return lengths;
}

} // namespace

size_t common_length(const std::vector<int>& a, const std::vector<int>& b)
{
    return common_lengths(a, b, {{a.size(), b.size()}}).front();
}

namespace {

class EquationMatcher {
public:
    EquationMatcher(const FcsTable& base, const std::vector<std::string>& base_forms, const FcsTable& theirs,
                    const std::vector<std::string>& theirs_forms, const std::vector<const std::string*>& here)
        : base_(base), theirs_(theirs), nb_(base.count()), ns_(theirs.count())
    {
        bk_.resize(static_cast<size_t>(nb_));
        for (int b = 0; b < nb_; ++b)
            bk_[static_cast<size_t>(b)].form = numbers_.number(base_forms[static_cast<size_t>(b)]);
        sk_.resize(static_cast<size_t>(ns_));
        for (int s = 0; s < ns_; ++s)
            sk_[static_cast<size_t>(s)].form = numbers_.number(theirs_forms[static_cast<size_t>(s)]);
        here_.assign(static_cast<size_t>(nb_), Here::Kept);
        here_form_.assign(static_cast<size_t>(nb_), -1);
        for (size_t b = 0; b < here_.size(); ++b) {
            const std::string* h = b < here.size() ? here[b] : &base_forms[b];
            if (!h) {
                here_[b] = Here::Deleted;
            } else if (*h != base_forms[b]) {
                here_[b] = Here::Changed;
                here_form_[b] = numbers_.number(*h);
            }
        }
        d_.assign(static_cast<size_t>(ns_), kAdded);
        paired_.assign(static_cast<size_t>(nb_), -1);
        for (int b = 0; b < nb_; ++b) {
            const int form = bk_[static_cast<size_t>(b)].form;
            in_base_.resize(std::max(in_base_.size(), static_cast<size_t>(form) + 1), 0);
            in_base_[static_cast<size_t>(form)] = 1;
            if (here_[static_cast<size_t>(b)] == Here::Changed)
                made_of_[form].push_back(here_form_[static_cast<size_t>(b)]);
        }
    }

    Descent run()
    {
        const bool sorted = sorted_there();
        std::vector<Pair> certain = pair_certain();
        if (!sorted)
            certain = in_place(std::move(certain));
        for (const auto& [s, b] : certain)
            pair(b, s);
        const std::vector<Pair> anchors = in_order(certain);
        if (!sorted) {
            const Descent d = d_;
            const std::vector<int> paired = paired_;
            line_up_between(anchors);
            // The equations around a moved one are lined up again without
            // it: read as the change of one of them, it pushed the others'
            // edits off their places.
            if (moved_to_the_end()) {
                d_ = d;
                paired_ = paired;
                line_up_between(anchors);
            }
        }
        pair_anywhere(sorted);
        return std::move(d_);
    }

private:
    using Pair = std::pair<int, int>; // (side, base)

    void pair(int b, int s)
    {
        d_[static_cast<size_t>(s)] = b;
        paired_[static_cast<size_t>(b)] = s;
    }
    bool base_free(int b) const { return paired_[static_cast<size_t>(b)] < 0; }
    // Whether `form` is that of an equation the base holds.
    bool base_form(int form) const
    {
        return form >= 0 && static_cast<size_t>(form) < in_base_.size() && in_base_[static_cast<size_t>(form)];
    }
    bool side_free(int s) const { return d_[static_cast<size_t>(s)] == kAdded; }
    Here here(int b) const { return here_[static_cast<size_t>(b)]; }
    const Keys& base_keys(int b)
    {
        numbers_.species(base_[b], bk_[static_cast<size_t>(b)]);
        return bk_[static_cast<size_t>(b)];
    }
    const Keys& side_keys(int s)
    {
        numbers_.species(theirs_[s], sk_[static_cast<size_t>(s)]);
        return sk_[static_cast<size_t>(s)];
    }

    // What a rewrite of b into s keeps: 2 all species, 1 all the species of
    // one side, 0 nothing (then it is no rewrite).
    int likeness(int b, int s)
    {
        const Keys &x = base_keys(b), &y = side_keys(s);
        if (x.species == y.species)
            return 2;
        return (x.reactants >= 0 && x.reactants == y.reactants) || (x.products >= 0 && x.products == y.products) ? 1
                                                                                                                : 0;
    }

    // Whether the side's equation s, which holds neither b's form nor this
    // window's version of it, is a change of base equation b made there, and
    // what it keeps (likeness): a rewrite, an exact copy (`copy`) of an
    // equation the base holds in place of one this window left alone, or
    // what this window made of another copy of b (0). -1: none.
    int change_of(int b, int s, bool copy)
    {
        if (const int like = likeness(b, s); like > 0)
            return like;
        if (copy && here(b) == Here::Kept)
            return 0;
        const auto made = made_of_.find(bk_[static_cast<size_t>(b)].form);
        const int form = sk_[static_cast<size_t>(s)].form;
        return made != made_of_.end() && std::find(made->second.begin(), made->second.end(), form) != made->second.end()
                   ? 0
                   : -1;
    }

    // 1. The equations that the side holds once and the base offers once,
    // as it was or as this window changed it, wherever they stand.
    std::vector<Pair> pair_certain() const
    {
        struct Offer {
            int in_base = 0, base_at = -1, in_side = 0;
        };
        std::unordered_map<int, Offer> offers;
        auto offer = [&](int key, int b) {
            Offer& o = offers[key];
            ++o.in_base;
            o.base_at = b;
        };
        for (int b = 0; b < nb_; ++b) {
            offer(bk_[static_cast<size_t>(b)].form, b);
            if (here(b) == Here::Changed)
                offer(here_form_[static_cast<size_t>(b)], b);
        }
        for (int s = 0; s < ns_; ++s)
            if (const auto it = offers.find(sk_[static_cast<size_t>(s)].form); it != offers.end())
                ++it->second.in_side;
        std::vector<Pair> found;
        for (int s = 0; s < ns_; ++s) {
            const int form = sk_[static_cast<size_t>(s)].form;
            const auto it = offers.find(form);
            if (it == offers.end() || it->second.in_base != 1 || it->second.in_side != 1)
                continue;
            // This window's change is no certain pair where the side holds
            // the equation as the base held it too: it may have kept it
            // and added the change.
            const int b = it->second.base_at;
            if (form == bk_[static_cast<size_t>(b)].form || offers.at(bk_[static_cast<size_t>(b)].form).in_side == 0)
                found.emplace_back(s, b);
        }
        return found;
    }

    // Unless the other window sorted, of the certain pairs of an equation
    // the side holds as the base held it only those that stand in a best
    // run of equations in the base's order: the most equations held as
    // they were or changed keeping all their species where this window
    // left them alone (a change there meets none of its edits), and of
    // those runs, the most held as they were. The other window may have
    // made an exact copy of an equation elsewhere and deleted the equation
    // itself, and that copy, taken for the equation, would push the
    // equations kept or changed around it out of their places. It is left
    // to the line-up, which reads it as the change it is where places
    // tell.
    std::vector<Pair> in_place(std::vector<Pair> certain)
    {
        std::vector<size_t> kept_as_was;
        for (size_t k = 0; k < certain.size(); ++k)
            if (sk_[static_cast<size_t>(certain[k].first)].form == bk_[static_cast<size_t>(certain[k].second)].form)
                kept_as_was.push_back(k);
        if (kept_as_was.empty())
            return certain;
        std::vector<const Keys*> side;
        std::vector<std::pair<const Keys*, bool>> base; // and whether this window left it alone
        for (int s = 0; s < ns_; ++s)
            side.push_back(&side_keys(s));
        for (int b = 0; b < nb_; ++b)
            base.emplace_back(&base_keys(b), here(b) == Here::Kept);
        const size_t ns = side.size(), nb = base.size();
        // The best run before each pair (pairs in side order), then the
        // whole; after each, read backwards.
        std::vector<std::pair<size_t, size_t>> before, after;
        for (const size_t k : kept_as_was)
            before.emplace_back(certain[k].first, certain[k].second);
        before.emplace_back(ns, nb);
        for (auto k = kept_as_was.rbegin(); k != kept_as_was.rend(); ++k)
            after.emplace_back(ns - 1 - static_cast<size_t>(certain[*k].first),
                               nb - 1 - static_cast<size_t>(certain[*k].second));
        const std::vector<uint32_t> runs_before = best_runs(side, base, before);
        std::reverse(side.begin(), side.end());
        std::reverse(base.begin(), base.end());
        const std::vector<uint32_t> runs_after = best_runs(side, base, after);
        const uint32_t best = runs_before.back();
        std::vector<char> out(certain.size(), 0);
        for (size_t i = 0; i < kept_as_was.size(); ++i)
            out[kept_as_was[i]] = runs_before[i] + kRunUnit + 1 + runs_after[kept_as_was.size() - 1 - i] < best ? 1 : 0;
        std::vector<Pair> placed;
        for (size_t k = 0; k < certain.size(); ++k)
            if (!out[k])
                placed.push_back(certain[k]);
            else
                displaced_.insert(certain[k]);
        return placed;
    }

    // A run's worth: kRunUnit for each equation in it, and one more for
    // each held as it was.
    static constexpr uint32_t kRunUnit = kMaxFcs + 1;
    static_assert(uint64_t{kRunUnit} * (kMaxFcs + 1) < UINT32_MAX, "a run's worth fits its number");

    // For each (i, j) of `at` (by rising i): the worth of the best run in
    // order in side[0, i) and base[0, j).
    static std::vector<uint32_t> best_runs(const std::vector<const Keys*>& side,
                                           const std::vector<std::pair<const Keys*, bool>>& base,
                                           const std::vector<std::pair<size_t, size_t>>& at)
    {
        std::vector<uint32_t> above(base.size() + 1, 0), row(base.size() + 1, 0), worths;
        size_t next = 0;
        for (size_t i = 0; i <= side.size(); ++i) {
            if (i > 0) {
                const Keys& s = *side[i - 1];
                row[0] = 0;
                for (size_t j = 1; j <= base.size(); ++j) {
                    const auto& [b, alone] = base[j - 1];
                    uint32_t w = 0;
                    if (s.form == b->form)
                        w = kRunUnit + 1;
                    else if (alone && s.species == b->species)
                        w = kRunUnit;
                    row[j] = std::max({above[j], row[j - 1], w > 0 ? above[j - 1] + w : 0});
                }
                std::swap(above, row);
            }
            for (; next < at.size() && at[next].first == i; ++next)
                worths.push_back(above[at[next].second]);
        }
        return worths;
    }

    // 2. The longest run of pairs, in side order, whose base positions rise:
    // the equations that kept their order.
    static std::vector<Pair> in_order(const std::vector<Pair>& pairs)
    {
        std::vector<int> tails, link(pairs.size(), -1), tail_at;
        for (size_t k = 0; k < pairs.size(); ++k) {
            const int b = pairs[k].second;
            const size_t l = static_cast<size_t>(std::lower_bound(tails.begin(), tails.end(), b) - tails.begin());
            if (l > 0)
                link[k] = tail_at[l - 1];
            if (l == tails.size()) {
                tails.push_back(b);
                tail_at.push_back(static_cast<int>(k));
            } else {
                tails[l] = b;
                tail_at[l] = static_cast<int>(k);
            }
        }
        std::vector<Pair> run;
        for (int k = tail_at.empty() ? -1 : tail_at.back(); k >= 0; k = link[static_cast<size_t>(k)])
            run.push_back(pairs[static_cast<size_t>(k)]);
        std::reverse(run.begin(), run.end());
        return run;
    }

    // 3. Whether the other window sorted, so that places say nothing (the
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
        for (const Keys& k : bk_)
            ++copies[k.form];
        std::vector<int> base_forms, side_forms;
        for (const Keys& k : bk_)
            base_forms.push_back(k.form);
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
        auto rank = [&](const std::string& key) {
            return static_cast<int>(std::lower_bound(ranked.begin(), ranked.end(), key) - ranked.begin());
        };
        std::unordered_map<int, int> key_of; // form → its key's rank
        std::vector<int> sorted_keys, side_keys;
        for (int b = 0; b < nb_; ++b) {
            const int r = rank(keys[static_cast<size_t>(b)]);
            key_of[bk_[static_cast<size_t>(b)].form] = r;
            sorted_keys.push_back(r);
        }
        std::sort(sorted_keys.begin(), sorted_keys.end());
        for (const Keys& k : sk_)
            if (const auto it = key_of.find(k.form); it != key_of.end())
                side_keys.push_back(it->second);
        return common_length(side_keys, sorted_keys) > in_base_order;
    }

    // 4. Between the equations that kept their order, stretch by stretch.
    void line_up_between(const std::vector<Pair>& anchors)
    {
        int b_from = 0, s_from = 0;
        for (const auto& [s, b] : anchors) {
            line_up(b_from, b, s_from, s);
            b_from = b + 1;
            s_from = s + 1;
        }
        line_up(b_from, nb_, s_from, ns_);
    }

    // The stretch lined up in order: the most equations the side holds as
    // they were or as this window changed them (but for a change into a
    // copy of an equation the base holds: the side's copy is that one); of
    // those readings, the most it holds as they were (an equation as the
    // base held it is that one, before it is this window's change made
    // there too); then the most changes made there: rewrites, and what this
    // window made of another copy of the same equation (copies changed
    // alike), and exact copies of an equation the base holds where this
    // window left the equation at their place alone (where it changed or
    // deleted that one, a copy added loses nothing); of those, the rewrites
    // that keep the most; of those, the reading in which the side's changes
    // fall on equations this window left alone, its deletions on those this
    // window deleted too, and what it holds as it was on those this window
    // changed. A copy side by side with an identical one, changed into one
    // of identical copies side by side that copy no equation the base
    // holds, counts only where its change falls, unless the change keeps
    // all its species (then each copy is the change of the one at its
    // place): places cannot tell how many of those copies changed into
    // another reaction. Ties leave the last equations of the base
    // unpaired.
    //
    // Where that reading makes the side's edits meet this window's (a
    // change or deletion there of an equation this window changed or
    // deleted otherwise), two more are tried, each taken where fewer edits
    // meet and no equation the reading before held as it was is then taken
    // for deleted. In the first, an exact copy of an equation the base
    // holds, standing in the place of one this window left alone, counts
    // as much as the equation it copies: a copy the other window made
    // there, taken for an equation it kept elsewhere, would push its change
    // of that equation onto another copy this window touched, and lose it.
    // In the second, such a copy that shares no side with the equation at
    // its place counts only where it falls, as one equation more deleted
    // and one added would: a copy the other window added at the end, taken
    // for the change of the last equation, would push the equations it
    // kept before it off their places, and its change of one of them onto
    // a copy this window deleted.
    void line_up(int b0, int b1, int s0, int s1)
    {
        std::vector<int> rb, rs;
        for (int b = b0; b < b1; ++b)
            if (base_free(b))
                rb.push_back(b);
        for (int s = s0; s < s1; ++s)
            if (side_free(s) && !moved_.count(s))
                rs.push_back(s);
        if (rb.empty() || rs.empty())
            return;
        std::vector<Pair> reading = read_stretch(rb, rs, Copies::kChanges);
        Meeting meet = edits_meeting(rb, reading);
        for (const Copies copies : {Copies::kAsCopied, Copies::kWhereFalling}) {
            if (meet.all() == 0)
                break;
            std::vector<Pair> other = read_stretch(rb, rs, copies);
            const Meeting m = edits_meeting(rb, other);
            const bool fewer = copies == Copies::kAsCopied
                                   ? m.changes < meet.changes && m.deletions <= meet.deletions &&
                                         copies_were_kept(reading, other)
                                   : m.all() < meet.all();
            if (fewer && deletes_none_kept(reading, other)) {
                reading = std::move(other);
                meet = m;
            }
        }
        for (const auto& [s, b] : reading)
            pair(b, s);
    }

    // Whether `other` pairs every equation that `reading` takes the side
    // to hold as it was with a side equation too: a copy read as the change
    // of another equation, where the one it copies is then taken for
    // deleted there, would bring back that one where this window deleted
    // it, or stand beside it where it is this window's change.
    // Of pairs (side, base): the side's equation paired with each base one.
    static std::unordered_map<int, int> side_by_base(const std::vector<Pair>& pairs)
    {
        std::unordered_map<int, int> side_of;
        for (const auto& [s, b] : pairs)
            side_of.emplace(b, s);
        return side_of;
    }

    bool deletes_none_kept(const std::vector<Pair>& reading, const std::vector<Pair>& other) const
    {
        const std::unordered_map<int, int> side_of = side_by_base(other);
        for (const auto& [s, b] : reading)
            if (sk_[static_cast<size_t>(s)].form == bk_[static_cast<size_t>(b)].form && !side_of.count(b))
                return false;
        return true;
    }

    // Whether each exact copy that `other` reads as the change of another
    // equation is one that `reading` takes for the equation it copies, held
    // as it was: only such copies, pushing a change of that equation away
    // from it, are read anew; a change read as such stays one.
    bool copies_were_kept(const std::vector<Pair>& reading, const std::vector<Pair>& other) const
    {
        std::unordered_map<int, int> base_of;
        for (const auto& [s, b] : reading)
            base_of.emplace(s, b);
        for (const auto& [s, b] : other) {
            const int form = sk_[static_cast<size_t>(s)].form;
            if (form == bk_[static_cast<size_t>(b)].form || !base_form(form))
                continue;
            const auto it = base_of.find(s);
            if (it == base_of.end() || bk_[static_cast<size_t>(it->second)].form != form)
                return false;
        }
        return true;
    }

    // How many of the base equations `rb` the side's edits in `reading`
    // (its pairs, the rest deleted there) meet this window's edits at: its
    // changes, and its deletions.
    struct Meeting {
        int changes = 0, deletions = 0;
        int all() const { return changes + deletions; }
    };
    Meeting edits_meeting(const std::vector<int>& rb, const std::vector<Pair>& reading) const
    {
        const std::unordered_map<int, int> side_of = side_by_base(reading);
        Meeting meet;
        for (const int b : rb) {
            const auto it = side_of.find(b);
            if (it == side_of.end()) {
                meet.deletions += here(b) == Here::Changed ? 1 : 0;
                continue;
            }
            const int form = sk_[static_cast<size_t>(it->second)].form;
            if (form != bk_[static_cast<size_t>(b)].form && form != here_form_[static_cast<size_t>(b)])
                meet.changes += here(b) == Here::Kept ? 0 : 1;
        }
        return meet;
    }

    // How a reading counts an exact copy the side holds of an equation the
    // base holds, standing in the place of one this window left alone: as
    // the change of that one, as much as the equation it copies, or (one
    // that shares no side with it) only where it falls, as one equation
    // more deleted and one added would.
    enum class Copies : uint8_t { kChanges, kAsCopied, kWhereFalling };

    // The pairs of one reading of a stretch (free equations `rb` of the
    // base, `rs` of the side).
    std::vector<Pair> read_stretch(const std::vector<int>& rb, const std::vector<int>& rs, Copies copies)
    {
        // (At most the tables' capacity squared: 25 MB of steps.)
        const size_t rows = rb.size(), cols = rs.size();
        // A reading's worth in levels that never carry into each other, each
        // counted over at most `most` pairs: pairs as it was or as changed
        // here; of those, as it was; any pair; pairs that keep all species;
        // and where the side's edits fall (0 to 4 an equation of the base).
        const uint64_t most = std::min(rows, cols), count_unit = most + 1, fall_unit = 4 * rows + 1;
        const uint64_t keeps_unit = fall_unit, pair_unit = keeps_unit * count_unit,
                       was_unit = pair_unit * count_unit, same_unit = was_unit * count_unit;
        static_assert(UINT64_MAX / (4 * uint64_t{kMaxFcs} + 1) / (kMaxFcs + 1) / (kMaxFcs + 1) / (kMaxFcs + 1) >=
                          kMaxFcs + 1,
                      "a reading's worth fits its number");
        // An identical equation free beside it, in the base or on the side.
        auto beside = [](const std::vector<Keys>& k, auto free, int at) {
            const int n = static_cast<int>(k.size()), form = k[static_cast<size_t>(at)].form;
            return (at > 0 && k[static_cast<size_t>(at - 1)].form == form && free(at - 1)) ||
                   (at + 1 < n && k[static_cast<size_t>(at + 1)].form == form && free(at + 1));
        };
        std::vector<int> side_form(cols);
        std::vector<char> side_copy(cols), side_twin(cols);
        for (size_t j = 0; j < cols; ++j) {
            side_form[j] = sk_[static_cast<size_t>(rs[j])].form;
            side_copy[j] = base_form(side_form[j]);
            side_twin[j] = !side_copy[j] && beside(sk_, [&](int s) { return side_free(s); }, rs[j]);
        }
        enum : uint8_t { kSkipBase, kSkipSide, kPairUp };
        std::vector<uint8_t> step(rows * cols);
        std::vector<uint64_t> above(cols + 1, 0), row(cols + 1, 0);
        for (size_t i = 1; i <= rows; ++i) {
            const int b = rb[i - 1];
            const int was = bk_[static_cast<size_t>(b)].form, now = here_form_[static_cast<size_t>(b)];
            // Where the side's edit falls. What it holds as it was: best on
            // an equation this window changed, then on one it kept, then on
            // one it deleted. A change: on one this window left alone (else
            // a conflict). A deletion: on one this window deleted too, then
            // on one it kept (else a conflict).
            const Here h = here(b);
            const uint64_t same_falls = h == Here::Changed ? 4 : h == Here::Kept ? 3 : 2;
            const uint64_t change_falls = h == Here::Kept ? 4 : 0;
            const uint64_t deletion_falls = h == Here::Deleted ? 4 : h == Here::Kept ? 3 : 1;
            const uint64_t same = same_unit + pair_unit + keeps_unit + same_falls;
            // This window's change into a copy of an equation the base holds:
            // the side's copy is that equation before it is this change.
            const bool now_a_copy = now >= 0 && base_form(now);
            // Places tell how many of the copies changed where the side holds
            // one of them as it was.
            const bool twin = beside(bk_, [&](int x) { return base_free(x); }, b) &&
                              std::find(side_form.begin(), side_form.end(), was) == side_form.end();
            row[0] = above[0] + deletion_falls;
            for (size_t j = 1; j <= cols; ++j) {
                uint64_t best = above[j] + deletion_falls;
                uint8_t how = kSkipBase;
                if (row[j - 1] > best) {
                    best = row[j - 1];
                    how = kSkipSide;
                }
                uint64_t w = 0;
                if (displaced_.count({rs[j - 1], b})) {
                    // Out of its place: no pair in order.
                } else if (side_form[j - 1] == was) {
                    w = same + was_unit;
                } else if (side_form[j - 1] == now) {
                    w = now_a_copy ? pair_unit + keeps_unit + same_falls : same;
                } else if (const int kept = change_of(b, rs[j - 1], side_copy[j - 1]); kept >= 0) {
                    w = change_falls;
                    if (copies == Copies::kAsCopied && side_copy[j - 1] && h == Here::Kept)
                        w += same_unit + was_unit + pair_unit + keeps_unit;
                    else if ((!twin || !side_twin[j - 1] || kept == 2) &&
                             (copies != Copies::kWhereFalling || kept > 0 || !side_copy[j - 1]))
                        w += pair_unit + (kept == 2 ? keeps_unit : 0);
                }
                if (w > 0 && above[j - 1] + w > best) {
                    best = above[j - 1] + w;
                    how = kPairUp;
                }
                row[j] = best;
                step[(i - 1) * cols + (j - 1)] = how;
            }
            std::swap(above, row);
        }
        std::vector<Pair> pairs;
        for (size_t i = rows, j = cols; i > 0 && j > 0;) {
            const uint8_t how = step[(i - 1) * cols + (j - 1)];
            if (how == kPairUp)
                pairs.emplace_back(rs[j - 1], rb[i - 1]);
            i -= how == kSkipSide ? 0 : 1;
            j -= how == kSkipBase ? 0 : 1;
        }
        return pairs;
    }

    // An exact copy of an equation the base holds, read in order as the
    // change of another, that stands after every other equation the side
    // holds in order (identical copies side by side count as one), where
    // an equation of its form is left: that one, moved there (as a user
    // moves an equation, deleting it and adding it again at the end). What
    // it was read as the change of is then taken for deleted there.
    // Whether any was.
    bool moved_to_the_end()
    {
        std::unordered_map<int, int> left; // free base equations by form
        for (int b = 0; b < nb_; ++b)
            if (base_free(b))
                ++left[bk_[static_cast<size_t>(b)].form];
        for (int s = ns_ - 1; s >= 0;) {
            if (d_[static_cast<size_t>(s)] < 0) {
                --s;
                continue;
            }
            const int form = sk_[static_cast<size_t>(s)].form;
            int lo = s;
            while (lo > 0 && sk_[static_cast<size_t>(lo - 1)].form == form)
                --lo;
            bool in_place = !base_form(form);
            for (int x = s; x >= lo; --x) {
                const int b = d_[static_cast<size_t>(x)];
                if (b < 0)
                    continue;
                // One held as it was, or as this window changed it too,
                // stands in its place.
                if (bk_[static_cast<size_t>(b)].form == form || here_form_[static_cast<size_t>(b)] == form ||
                    left[form] == 0) {
                    in_place = true;
                    continue;
                }
                --left[form];
                d_[static_cast<size_t>(x)] = kAdded;
                paired_[static_cast<size_t>(b)] = -1;
                moved_.insert(x);
            }
            if (in_place)
                break;
            s = lo - 1;
        }
        return !moved_.empty();
    }

    // 5. What is left, wherever it stands: all that the side holds after a
    // sort, else what stands out of the order of the rest. An equation the
    // side holds as the base held it is a copy of that one, before it is
    // this window's change made there too; `rewrites` (after a sort): then
    // rewrites that kept all species. Places cannot tell identical copies
    // apart here: the other window's changes fall on copies this window
    // left alone, its deletions on copies this window deleted, and what it
    // kept as it was on copies this window changed.
    void pair_anywhere(bool rewrites)
    {
        // The free copies of each base form, by what this window made of
        // them; how many the side holds as they were (claimed); and, by its
        // species and by this window's change of it, each free equation.
        struct Copies {
            std::array<std::deque<int>, 3> by_here;
            int free = 0, claimed = 0;
        };
        std::unordered_map<int, Copies> copies;
        std::unordered_map<int, std::deque<int>> changed_into;
        std::unordered_map<int, std::array<std::deque<int>, 2>> of_species;
        for (int b = 0; b < nb_; ++b) {
            if (!base_free(b))
                continue;
            Copies& c = copies[bk_[static_cast<size_t>(b)].form];
            c.by_here[static_cast<size_t>(here(b))].push_back(b);
            ++c.free;
            if (here(b) == Here::Changed)
                changed_into[here_form_[static_cast<size_t>(b)]].push_back(b);
            if (rewrites)
                of_species[base_keys(b).species][here(b) == Here::Kept ? 0 : 1].push_back(b);
        }
        // A copy another side equation holds as it was does not go to a
        // change: how many of b's form are neither paired nor claimed.
        auto spare = [&](int b) {
            const Copies& c = copies.at(bk_[static_cast<size_t>(b)].form);
            return base_free(b) && c.free > c.claimed;
        };
        auto take = [&](std::deque<int>& q, int s) {
            while (!q.empty() && !spare(q.front()))
                q.pop_front();
            if (q.empty())
                return false;
            --copies.at(bk_[static_cast<size_t>(q.front())].form).free;
            pair(q.front(), s);
            q.pop_front();
            return true;
        };
        std::unordered_map<int, std::vector<int>> claims;
        std::vector<int> rest;
        for (int s = 0; s < ns_; ++s) {
            if (!side_free(s))
                continue;
            const int form = sk_[static_cast<size_t>(s)].form;
            if (const auto it = copies.find(form); it != copies.end() && it->second.claimed < it->second.free) {
                ++it->second.claimed;
                claims[form].push_back(s);
            } else {
                rest.push_back(s);
            }
        }
        for (int s : rest)
            if (const auto it = changed_into.find(sk_[static_cast<size_t>(s)].form); it != changed_into.end())
                take(it->second, s);
        if (!of_species.empty())
            for (int s : rest)
                if (side_free(s))
                    if (const auto it = of_species.find(side_keys(s).species); it != of_species.end())
                        for (std::deque<int>& q : it->second)
                            if (take(q, s))
                                break;
        for (auto& [form, sides] : claims) {
            const Copies& c = copies.at(form);
            size_t next = 0;
            for (const Here h : {Here::Changed, Here::Kept, Here::Deleted})
                for (int b : c.by_here[static_cast<size_t>(h)])
                    if (next < sides.size() && base_free(b))
                        pair(b, sides[next++]);
        }
    }

    const FcsTable &base_, &theirs_;
    const int nb_, ns_;
    KeyNumbers numbers_;
    std::vector<Keys> bk_, sk_;
    std::vector<Here> here_;
    std::vector<int> here_form_; // this window's version, where it changed the equation
    std::vector<char> in_base_;  // by form: whether the base holds an equation of it
    // What this window changed equations into, by the form they had.
    std::unordered_map<int, std::vector<int>> made_of_;
    Descent d_;
    std::vector<int> paired_; // base → side
    std::set<Pair> displaced_; // certain pairs out of their places
    std::set<int> moved_;      // side equations moved to the end
};

} // namespace

Descent match_equations(const FcsTable& base, const std::vector<std::string>& base_forms, const FcsTable& theirs,
                        const std::vector<std::string>& theirs_forms, const std::vector<const std::string*>& here)
{
    return EquationMatcher(base, base_forms, theirs, theirs_forms, here).run();
}

} // namespace tesmora::lab
