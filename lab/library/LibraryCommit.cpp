#include "lab/library/LibraryCommit.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <numeric>
#include <type_traits>
#include <unordered_map>

#include "lab/library/DialogKit.h"
#include "lab/sim/LibraryText.h"
#include "platform/CodePage.h"
#include "platform/FileStamp.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "platform/SaveLock.h"

namespace tesmora::lab {

namespace {

void show(const LibReport& rep)
{
    for (const std::string& m : rep.messages)
        platform::CurrentMessageSink().Error(m, "");
    for (const std::string& n : rep.notes)
        say(n);
}

// The record as its file holds it, all but an equation's name (which follows
// its position): two records that read back alike are the same.
std::string file_form(const YAOPIN& y)
{
    using platform::FormatReal;
    return y.key_name + '\n' + y.name + '\n' + FormatReal(y.mol_mass) + '\n' + FormatReal(y.valence) + '\n' +
           y.state + '\n' + y.state2 + '\n' + std::to_string(y.color) + '\n' + FormatReal(y.density) + '\n' +
           FormatReal(y.spare_real[0]) + '\n' + FormatReal(y.spare_real[1]) + '\n' + y.remark + '\n' +
           FormatReal(y.solubility);
}

std::string file_form(const FANGCHENGSHI& f)
{
    using platform::FormatReal;
    std::string s = std::to_string(f.fyw_count) + '\n' + std::to_string(f.scw_count);
    for (int j = 0; j < side_count(f.fyw_count); ++j)
        s += '\n' + f.fyw[static_cast<size_t>(j)] + '\n' + std::to_string(f.fyw_xs[static_cast<size_t>(j)]);
    for (int j = 0; j < side_count(f.scw_count); ++j)
        s += '\n' + f.scw[static_cast<size_t>(j)] + '\n' + std::to_string(f.scw_xs[static_cast<size_t>(j)]);
    s += '\n' + FormatReal(f.heat) + '\n' + f.condition + '\n' + FormatReal(f.speed) + '\n' + FormatReal(f.balance) +
         '\n' + f.mode + '\n' + f.type;
    for (const std::string& e : f.extra)
        s += '\n' + e;
    return s;
}

// A table with each record as its file holds it, made once for a merge.
template <class Table>
struct Formed {
    explicit Formed(const Table& t) : table(t)
    {
        form.reserve(static_cast<size_t>(t.count()));
        for (const auto& r : t)
            form.push_back(file_form(r));
    }
    int count() const { return table.count(); }
    const Table& table;
    std::vector<std::string> form;
};

// --- Which record is which -------------------------------------------------------

// For each record of one side of a merge (the editor's copy, or the file as
// another window saved it): the position in the base of the record it is,
// changed or not, or kNew for a record the side added, or kLeftOut for one
// the merge passes over.
using Descent = std::vector<int>;
constexpr int kNew = -1;
constexpr int kLeftOut = -2;

struct Identity {
    Descent ours, theirs;
    // For a record that theirs added: the record ours added that is the same
    // one (both windows added it), or -1.
    std::vector<int> theirs_as_ours;
    // Base records that theirs no longer holds and records it added, in
    // stretches where which is which cannot be told: the stretch's number,
    // or -1 (empty: none).
    std::vector<int> base_doubt, theirs_doubt;
};

// Whether a side put records of the base in another order (a sort).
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

// A reagent is its name. A name repeated in the editor's copy stays as it
// is; one repeated in the other window's file is passed over.
Identity reagent_identity(const Formed<YpTable>& base_formed, const Formed<YpTable>& ours_formed,
                          const Formed<YpTable>& theirs_formed)
{
    const YpTable &base = base_formed.table, &ours = ours_formed.table, &theirs = theirs_formed.table;
    auto in_base = [&](const std::string& name) {
        const int b = base.find(name);
        return b >= 0 ? b : kNew;
    };
    Identity id;
    id.ours.assign(static_cast<size_t>(ours.count()), kNew);
    for (int i = 0; i < ours.count(); ++i)
        if (ours.find(ours[i].name) == i)
            id.ours[static_cast<size_t>(i)] = in_base(ours[i].name);
    id.theirs.assign(static_cast<size_t>(theirs.count()), kLeftOut);
    id.theirs_as_ours.assign(static_cast<size_t>(theirs.count()), -1);
    for (int j = 0; j < theirs.count(); ++j) {
        const std::string& name = theirs[j].name;
        if (theirs.find(name) != j)
            continue;
        id.theirs[static_cast<size_t>(j)] = in_base(name);
        if (id.theirs[static_cast<size_t>(j)] == kNew)
            id.theirs_as_ours[static_cast<size_t>(j)] = ours.find(name);
    }
    return id;
}

// Which equation of `side` is which of `base`. An equation has no name of
// its own (the file numbers the equations by position, so a deletion or a
// sort renumbers them); it is found by what it holds and where it stands,
// in this order (`here` is this window's version of each base equation,
// null where it deleted it):
//  1. this window's changes that the side made just so, and the equations
//     that stand once in each with the same content, wherever they are;
//  2. in place, between those of them that keep their order: the two
//     sequences lined up in order, as many unchanged equations (or changed
//     just as here) as can be, and with them as many of the same species
//     (coefficients and parameters aside: changed in place) as can be.
//     Identical copies are thus told apart by their place among their
//     neighbours; a copy changed on the side never takes the place of one
//     it left unchanged. Where that still leaves a choice (copies side by
//     side, one of them gone or changed), the side is taken to have done
//     what this window did: to have left the same copy as it was;
//  3. the same content anywhere (moved by a sort): first where this window
//     holds it just so, then as the base held it;
//  4. rewritten in place (new species): between the same two neighbours
//     already paired, as many left over in the base as on the side, paired
//     in their order; at the library's end too;
//  5. the same species anywhere, where the side put equations in a new
//     order (a sort): changed and moved.
// Whatever is left of the side is new, and what is left of the base was
// deleted there. Where some are left over on both sides between the same
// neighbours, which of them were rewritten, deleted or added cannot be
// told: they are marked as a stretch in doubt.
struct Matched {
    Descent d;
    // For a record left over: the number of its stretch in doubt, or -1.
    std::vector<int> base_doubt, side_doubt;
};

Matched match_equations(const Formed<FcsTable>& base_formed, const Formed<FcsTable>& side_formed,
                        const std::vector<const std::string*>& here)
{
    const FcsTable &base = base_formed.table, &side = side_formed.table;
    const int nb = base.count(), ns = side.count();
    // Species and contents as numbers, equal for equal texts on both sides.
    std::unordered_map<std::string, int> species_ids, form_ids;
    auto number = [](std::unordered_map<std::string, int>& ids, std::string key) {
        return ids.emplace(std::move(key), static_cast<int>(ids.size())).first->second;
    };
    std::vector<int> bs(static_cast<size_t>(nb)), bf(bs.size()), ss(static_cast<size_t>(ns)), sf(ss.size());
    for (int b = 0; b < nb; ++b) {
        bs[static_cast<size_t>(b)] = number(species_ids, species_key(base[b]));
        bf[static_cast<size_t>(b)] = number(form_ids, base_formed.form[static_cast<size_t>(b)]);
    }
    for (int s = 0; s < ns; ++s) {
        ss[static_cast<size_t>(s)] = number(species_ids, species_key(side[s]));
        sf[static_cast<size_t>(s)] = number(form_ids, side_formed.form[static_cast<size_t>(s)]);
    }
    // This window's version of each base equation (-1: deleted, or not known).
    std::vector<int> hf(static_cast<size_t>(nb), -1);
    for (size_t b = 0; b < here.size() && b < hf.size(); ++b)
        if (here[b])
            hf[b] = number(form_ids, *here[b]);
    Matched m;
    Descent& d = m.d;
    d.assign(static_cast<size_t>(ns), kNew);
    std::vector<int> paired(static_cast<size_t>(nb), -1); // base → side
    auto pair = [&](int b, int s) {
        d[static_cast<size_t>(s)] = b;
        paired[static_cast<size_t>(b)] = s;
    };

    // The longest run of pairs (side, base), in side order, whose base
    // positions rise.
    auto in_order = [](const std::vector<std::pair<int, int>>& pairs) {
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
        std::vector<std::pair<int, int>> run;
        for (int k = tail_at.empty() ? -1 : tail_at.back(); k >= 0; k = link[static_cast<size_t>(k)])
            run.push_back(pairs[static_cast<size_t>(k)]);
        std::reverse(run.begin(), run.end());
        return run;
    };
    // The records of a stretch that stand once in it, unpaired, on each side
    // with the same content, as pairs (side, base) in side order; paired
    // when `pair_them`.
    auto pair_once = [&](int b0, int b1, int s0, int s1, bool pair_them) {
        struct Seen {
            int in_base = 0, base_at = -1, in_side = 0;
        };
        std::unordered_map<int, Seen> seen;
        for (int b = b0; b < b1; ++b)
            if (paired[static_cast<size_t>(b)] < 0) {
                Seen& e = seen[bf[static_cast<size_t>(b)]];
                ++e.in_base;
                e.base_at = b;
            }
        for (int s = s0; s < s1; ++s)
            if (d[static_cast<size_t>(s)] == kNew)
                if (const auto it = seen.find(sf[static_cast<size_t>(s)]); it != seen.end())
                    ++it->second.in_side;
        std::vector<std::pair<int, int>> once;
        for (int s = s0; s < s1; ++s)
            if (d[static_cast<size_t>(s)] == kNew)
                if (const auto it = seen.find(sf[static_cast<size_t>(s)]);
                    it != seen.end() && it->second.in_base == 1 && it->second.in_side == 1)
                    once.emplace_back(s, it->second.base_at);
        if (pair_them)
            for (const auto& [s, b] : once)
                pair(b, s);
        return once;
    };

    // 1. This window's changes that the side made just so (where the side
    // holds fewer copies of the equation as it was), and the equations that
    // stand once on each side, wherever they are.
    std::vector<std::pair<int, int>> sure;
    {
        std::unordered_map<int, int> fewer; // copies of a content the side lacks
        for (int b = 0; b < nb; ++b)
            ++fewer[bf[static_cast<size_t>(b)]];
        for (int s = 0; s < ns; ++s)
            if (const auto it = fewer.find(sf[static_cast<size_t>(s)]); it != fewer.end())
                --it->second;
        std::unordered_map<int, std::deque<int>> changed_here;
        for (int b = 0; b < nb; ++b)
            if (hf[static_cast<size_t>(b)] >= 0 && hf[static_cast<size_t>(b)] != bf[static_cast<size_t>(b)] &&
                fewer[bf[static_cast<size_t>(b)]]-- > 0)
                changed_here[hf[static_cast<size_t>(b)]].push_back(b);
        for (int s = 0; s < ns; ++s)
            if (const auto it = changed_here.find(sf[static_cast<size_t>(s)]);
                it != changed_here.end() && !it->second.empty()) {
                pair(it->second.front(), s);
                it->second.pop_front();
            }
        pair_once(0, nb, 0, ns, true);
        for (int s = 0; s < ns; ++s)
            if (d[static_cast<size_t>(s)] >= 0)
                sure.emplace_back(s, d[static_cast<size_t>(s)]);
    }

    // 2. In place: between those of them that keep their order, stretch by
    // stretch, first the equations that stand once in the stretch on each
    // side (those of them that keep their order), then the rest lined up
    // whole.
    struct Stretch {
        int b0, b1, s0, s1;
    };
    std::vector<Stretch> todo;
    auto split = [&](const Stretch& r, const std::vector<std::pair<int, int>>& run) {
        int b_from = r.b0, s_from = r.s0;
        for (const auto& [s, b] : run) {
            pair(b, s);
            todo.push_back({b_from, b, s_from, s});
            b_from = b + 1;
            s_from = s + 1;
        }
        todo.push_back({b_from, r.b1, s_from, r.s1});
    };
    split({0, nb, 0, ns}, in_order(sure));
    while (!todo.empty()) {
        const Stretch r = todo.back();
        todo.pop_back();
        if (const std::vector<std::pair<int, int>> once = pair_once(r.b0, r.b1, r.s0, r.s1, false); !once.empty()) {
            split(r, in_order(once));
            continue;
        }
        // Lined up whole, in order: the most equations that the side left
        // as they were or changed just as this window did; of those, the
        // most paired in all (the same species: changed in place); of
        // those, the most that the side holds as this window does.
        std::vector<int> rb, rs; // what is left unpaired in the stretch
        for (int b = r.b0; b < r.b1; ++b)
            if (paired[static_cast<size_t>(b)] < 0)
                rb.push_back(b);
        for (int s = r.s0; s < r.s1; ++s)
            if (d[static_cast<size_t>(s)] == kNew)
                rs.push_back(s);
        if (rb.empty() || rs.empty())
            continue;
        // (At most the tables' capacity squared: 25 MB of steps.)
        const size_t rows = rb.size(), cols = rs.size();
        enum : uint8_t { kSkipBase, kSkipSide, kPair };
        std::vector<uint8_t> step(rows * cols);
        std::vector<int64_t> above(cols + 1, 0), row(cols + 1, 0);
        for (size_t i = 1; i <= rows; ++i) {
            const size_t b = static_cast<size_t>(rb[i - 1]);
            row[0] = 0;
            for (size_t j = 1; j <= cols; ++j) {
                const size_t s = static_cast<size_t>(rs[j - 1]);
                int64_t best = above[j];
                uint8_t how = kSkipBase;
                if (row[j - 1] > best) {
                    best = row[j - 1];
                    how = kSkipSide;
                }
                const bool same = bf[b] == sf[s] || hf[b] == sf[s];
                if (same || bs[b] == ss[s]) {
                    int64_t w = int64_t{1} << 20;
                    if (same)
                        w += (int64_t{1} << 40) + (hf[b] == sf[s] ? 1 : 0);
                    if (above[j - 1] + w > best) {
                        best = above[j - 1] + w;
                        how = kPair;
                    }
                }
                row[j] = best;
                step[(i - 1) * cols + (j - 1)] = how;
            }
            std::swap(above, row);
        }
        for (size_t i = rows, j = cols; i > 0 && j > 0;) {
            const uint8_t how = step[(i - 1) * cols + (j - 1)];
            if (how == kPair)
                pair(rb[i - 1], rs[j - 1]);
            i -= how == kSkipSide ? 0 : 1;
            j -= how == kSkipBase ? 0 : 1;
        }
    }

    // 3. and 5.: what is left, paired by a key anywhere, in order.
    auto pair_anywhere = [&](const std::vector<int>& base_key, const std::vector<int>& side_key) {
        std::unordered_map<int, std::deque<int>> free;
        for (int b = 0; b < nb; ++b)
            if (paired[static_cast<size_t>(b)] < 0)
                free[base_key[static_cast<size_t>(b)]].push_back(b);
        for (int s = 0; s < ns; ++s) {
            if (d[static_cast<size_t>(s)] != kNew)
                continue;
            const auto it = free.find(side_key[static_cast<size_t>(s)]);
            if (it == free.end() || it->second.empty())
                continue;
            pair(it->second.front(), s);
            it->second.pop_front();
        }
    };
    pair_anywhere(hf, sf); // as this window has it: left as it was, or changed alike
    pair_anywhere(bf, sf);

    // 4. Where each record left over stands: the base positions of the
    // paired records before and after it (-1 and nb at the ends).
    using Place = std::pair<int, int>;
    std::map<Place, std::pair<std::vector<int>, std::vector<int>>> left; // base, side
    {
        std::vector<Place> base_place(static_cast<size_t>(nb)), side_place(static_cast<size_t>(ns));
        int prev = -1, next = nb;
        for (int b = 0; b < nb; ++b) {
            if (paired[static_cast<size_t>(b)] >= 0)
                prev = b;
            base_place[static_cast<size_t>(b)].first = prev;
        }
        for (int b = nb; b-- > 0;) {
            if (paired[static_cast<size_t>(b)] >= 0)
                next = b;
            base_place[static_cast<size_t>(b)].second = next;
        }
        prev = -1, next = nb;
        for (int s = 0; s < ns; ++s) {
            if (d[static_cast<size_t>(s)] >= 0)
                prev = d[static_cast<size_t>(s)];
            side_place[static_cast<size_t>(s)].first = prev;
        }
        for (int s = ns; s-- > 0;) {
            if (d[static_cast<size_t>(s)] >= 0)
                next = d[static_cast<size_t>(s)];
            side_place[static_cast<size_t>(s)].second = next;
        }
        for (int b = 0; b < nb; ++b)
            if (paired[static_cast<size_t>(b)] < 0)
                left[base_place[static_cast<size_t>(b)]].first.push_back(b);
        for (int s = 0; s < ns; ++s)
            if (d[static_cast<size_t>(s)] == kNew)
                left[side_place[static_cast<size_t>(s)]].second.push_back(s);
    }
    for (const auto& [place, both] : left)
        if (both.first.size() == both.second.size())
            for (size_t k = 0; k < both.first.size(); ++k)
                pair(both.first[k], both.second[k]);

    // Only a side that put equations in a new order moved any: without
    // that, one of the same species elsewhere was deleted there, and this
    // one added.
    if (moved(d))
        pair_anywhere(bs, ss);

    m.base_doubt.assign(static_cast<size_t>(nb), -1);
    m.side_doubt.assign(static_cast<size_t>(ns), -1);
    int stretch = 0;
    for (const auto& [place, both] : left) {
        auto left_b = [&](int b) { return paired[static_cast<size_t>(b)] < 0; };
        auto left_s = [&](int s) { return d[static_cast<size_t>(s)] == kNew; };
        if (std::none_of(both.first.begin(), both.first.end(), left_b) ||
            std::none_of(both.second.begin(), both.second.end(), left_s))
            continue;
        for (int b : both.first)
            if (left_b(b))
                m.base_doubt[static_cast<size_t>(b)] = stretch;
        for (int s : both.second)
            if (left_s(s))
                m.side_doubt[static_cast<size_t>(s)] = stretch;
        ++stretch;
    }
    return m;
}

// The editor knows which equation of its copy came from which of the base
// (`tracked`); a copy it does not describe is matched like the file.
Identity equation_identity(const Formed<FcsTable>& base, const Formed<FcsTable>& ours_formed,
                           const Formed<FcsTable>& theirs_formed, const Descent* tracked)
{
    const FcsTable &ours = ours_formed.table, &theirs = theirs_formed.table;
    auto describes = [&](const Descent& d) {
        if (d.size() != static_cast<size_t>(ours.count()))
            return false;
        std::vector<char> seen(static_cast<size_t>(base.count()), 0);
        for (int b : d) {
            if (b == kNew)
                continue;
            if (b < 0 || b >= base.count() || seen[static_cast<size_t>(b)])
                return false;
            seen[static_cast<size_t>(b)] = 1;
        }
        return true;
    };
    Identity id;
    id.ours = tracked && describes(*tracked) ? *tracked : match_equations(base, ours_formed, {}).d;
    std::vector<const std::string*> here(static_cast<size_t>(base.count()), nullptr);
    for (int i = 0; i < ours.count(); ++i)
        if (const int b = id.ours[static_cast<size_t>(i)]; b >= 0)
            here[static_cast<size_t>(b)] = &ours_formed.form[static_cast<size_t>(i)];
    Matched theirs_matched = match_equations(base, theirs_formed, here);
    id.theirs = std::move(theirs_matched.d);
    id.base_doubt = std::move(theirs_matched.base_doubt);
    id.theirs_doubt = std::move(theirs_matched.side_doubt);
    // Both windows added one reaction: it is one equation.
    id.theirs_as_ours.assign(static_cast<size_t>(theirs.count()), -1);
    std::unordered_map<std::string, std::deque<int>> added;
    for (int i = 0; i < ours.count(); ++i)
        if (id.ours[static_cast<size_t>(i)] == kNew)
            added[species_key(ours[i])].push_back(i);
    for (int j = 0; j < theirs.count(); ++j) {
        if (id.theirs[static_cast<size_t>(j)] != kNew)
            continue;
        const auto it = added.find(species_key(theirs[j]));
        if (it == added.end() || it->second.empty())
            continue;
        id.theirs_as_ours[static_cast<size_t>(j)] = it->second.front();
        it->second.pop_front();
    }
    return id;
}

// --- The merge ---------------------------------------------------------------------

// Three-way merge of a library: `base` is what this window read or last
// saved, `ours` the editor's copy, `theirs` the file as another window saved
// it, `id` says which record is which. Each record takes the version of the
// side that changed it (added, changed or deleted it); where both changed
// one differently it keeps this editor's version and is named in
// `conflicts` (by `label`), for the user to decide. Two versions of one
// record are never kept:
//  - a record that the two sides brought in at two places (changed a
//    record into it, or added it) stays once, where a record was changed
//    into it: the very same record where at least one side brought in a
//    new kind (`kind`: an equation's species) there, or two versions of a
//    kind new on both sides, which is a conflict;
//  - where the other window's changes cannot be told apart (a stretch in
//    doubt) and this window changed a record there, the stretch is a
//    conflict and keeps this window's records;
//  - identical copies that each side deleted one of are one deletion.
//
// Order: the records follow this editor's order, or, in an `ordered`
// library, the other window's when only it put them in a new order (a
// sort). What the leading side lacks follows its neighbour in its own side
// in an `ordered` library, and comes at the end otherwise. `ours_at`
// receives, for each record of `ours`, its position in the result, or -1.
template <class Table, class Label, class Kind>
auto merge(const Formed<Table>& base, const Formed<Table>& ours, const Formed<Table>& theirs, const Identity& id,
           bool ordered, Label label, Kind kind, std::vector<std::string>& conflicts, std::vector<int>& ours_at)
{
    using T = std::decay_t<decltype(base.table[0])>;
    // A version of a record: the record and its file form.
    struct Version {
        const T* rec = nullptr;
        const std::string* form = nullptr;
    };
    struct Versions {
        Version was, mine, other;
    };
    auto version = [](const Formed<Table>& side, int i) {
        return Version{&side.table[i], &side.form[static_cast<size_t>(i)]};
    };
    std::vector<Versions> v(static_cast<size_t>(base.count()));
    for (int b = 0; b < base.count(); ++b)
        v[static_cast<size_t>(b)].was = version(base, b);
    std::vector<int> at_ours(static_cast<size_t>(ours.count())), at_theirs(static_cast<size_t>(theirs.count()), -1);
    for (int i = 0; i < ours.count(); ++i) {
        int k = id.ours[static_cast<size_t>(i)];
        if (k < 0) {
            k = static_cast<int>(v.size());
            v.emplace_back();
        }
        v[static_cast<size_t>(k)].mine = version(ours, i);
        at_ours[static_cast<size_t>(i)] = k;
    }
    for (int j = 0; j < theirs.count(); ++j) {
        int k = id.theirs[static_cast<size_t>(j)];
        if (k == kLeftOut)
            continue;
        if (k == kNew) {
            const int same_as = id.theirs_as_ours[static_cast<size_t>(j)];
            k = same_as >= 0 ? at_ours[static_cast<size_t>(same_as)] : static_cast<int>(v.size());
            if (k == static_cast<int>(v.size()))
                v.emplace_back();
        }
        v[static_cast<size_t>(k)].other = version(theirs, j);
        at_theirs[static_cast<size_t>(j)] = k;
    }

    // A record and its absence are versions too: a deletion is a change.
    auto differ = [](const Version& a, const Version& b) {
        return (a.rec == nullptr) != (b.rec == nullptr) || (a.rec && *a.form != *b.form);
    };
    const size_t slots = v.size();
    std::vector<const T*> result(slots);
    std::vector<char> conflict(slots, 0);
    // The record a conflict is named by, where not this window's version.
    std::vector<const T*> named(slots, nullptr);
    for (size_t k = 0; k < slots; ++k) {
        const Versions& x = v[k];
        const bool mine_changed = differ(x.mine, x.was), other_changed = differ(x.other, x.was);
        result[k] = (!other_changed || mine_changed ? x.mine : x.other).rec;
        conflict[k] = mine_changed && other_changed && differ(x.mine, x.other);
    }

    // Stretches in doubt where this window changed a record: the other
    // window may have rewritten it. (Where this window only deleted there,
    // the other window's new records stay, whether they were added or
    // rewritten from those.)
    if (!id.base_doubt.empty()) {
        std::vector<char> doubted;
        for (size_t b = 0; b < id.base_doubt.size(); ++b)
            if (const int g = id.base_doubt[b]; g >= 0 && v[b].mine.rec && differ(v[b].mine, v[b].was)) {
                doubted.resize(std::max(doubted.size(), static_cast<size_t>(g) + 1), 0);
                doubted[static_cast<size_t>(g)] = 1;
            }
        auto in_doubt = [&](int g) {
            return g >= 0 && static_cast<size_t>(g) < doubted.size() && doubted[static_cast<size_t>(g)];
        };
        for (size_t b = 0; b < id.base_doubt.size(); ++b)
            if (in_doubt(id.base_doubt[b])) {
                result[b] = v[b].mine.rec;
                if (differ(v[b].mine, v[b].was)) {
                    conflict[b] = 1;
                    named[b] = v[b].mine.rec ? v[b].mine.rec : v[b].was.rec;
                }
            }
        for (size_t j = 0; j < id.theirs_doubt.size(); ++j)
            if (in_doubt(id.theirs_doubt[j]) && at_theirs[j] >= 0)
                result[static_cast<size_t>(at_theirs[j])] = v[static_cast<size_t>(at_theirs[j])].mine.rec;
    }

    // One record brought in by both sides in two places: a slot whose
    // result one side changed or added alone, and one of the other side
    // whose result is the very same record, or (both having brought in a
    // new kind, by a rewrite or an addition) a version of it.
    std::vector<int> moved_to(slots, -1);
    {
        struct Brought {
            size_t k;
            bool new_kind;
            bool taken = false;
        };
        auto brought = [&](const std::vector<int>& side, Version Versions::*x, Version Versions::*y) {
            std::vector<Brought> b;
            for (int k : side) {
                if (k < 0)
                    continue;
                const Versions& w = v[static_cast<size_t>(k)];
                const Version &mine = w.*x, &other = w.*y;
                if (mine.rec && result[static_cast<size_t>(k)] == mine.rec && differ(mine, w.was) &&
                    !(other.rec && *other.form == *mine.form))
                    b.push_back({static_cast<size_t>(k), !w.was.rec || kind(*mine.rec) != kind(*w.was.rec)});
            }
            return b;
        };
        std::vector<Brought> here = brought(at_ours, &Versions::mine, &Versions::other);
        std::vector<Brought> there = brought(at_theirs, &Versions::other, &Versions::mine);
        auto join = [&](Brought& o, Brought& t) {
            o.taken = t.taken = true;
            const size_t ko = o.k, kt = t.k;
            // Where this window changed a record into it, it stays there;
            // else where the other window did.
            const size_t keep = v[ko].was.rec || !v[kt].was.rec ? ko : kt, drop = keep == ko ? kt : ko;
            if (*v[ko].mine.form != *v[kt].other.form) {
                conflict[keep] = 1;
                named[keep] = v[ko].mine.rec;
            } else if (keep == ko && !v[ko].other.rec) {
                conflict[ko] = 0; // not deleted there: brought in there elsewhere
            }
            result[keep] = v[ko].mine.rec;
            result[drop] = nullptr;
            moved_to[drop] = static_cast<int>(keep);
        };
        std::unordered_map<std::string, std::vector<size_t>> by_form, by_kind;
        for (size_t i = 0; i < here.size(); ++i)
            by_form[*v[here[i].k].mine.form].push_back(i);
        for (Brought& t : there)
            if (const auto it = by_form.find(*v[t.k].other.form); it != by_form.end())
                for (size_t i : it->second)
                    if (!here[i].taken && (here[i].new_kind || t.new_kind)) {
                        join(here[i], t);
                        break;
                    }
        for (size_t i = 0; i < here.size(); ++i)
            if (!here[i].taken && here[i].new_kind)
                by_kind[kind(*v[here[i].k].mine.rec)].push_back(i);
        for (Brought& t : there)
            if (!t.taken && t.new_kind)
                if (const auto it = by_kind.find(kind(*v[t.k].other.rec)); it != by_kind.end())
                    for (size_t i : it->second)
                        if (!here[i].taken) {
                            join(here[i], t);
                            break;
                        }
    }

    // Identical copies that each side deleted one of: one deletion.
    {
        std::unordered_map<std::string, std::pair<std::vector<size_t>, std::vector<size_t>>> deleted; // here, there
        for (size_t b = 0; b < static_cast<size_t>(base.count()); ++b) {
            const Versions& x = v[b];
            if (!x.mine.rec && x.other.rec && !differ(x.other, x.was))
                deleted[*x.was.form].first.push_back(b);
            else if (!x.other.rec && x.mine.rec && !differ(x.mine, x.was) && !result[b])
                deleted[*x.was.form].second.push_back(b);
        }
        for (const auto& [form, both] : deleted)
            for (size_t k = 0; k < std::min(both.first.size(), both.second.size()); ++k)
                result[both.second[k]] = v[both.second[k]].mine.rec;
    }

    const bool theirs_lead = ordered && moved(id.theirs) && !moved(id.ours);
    const std::vector<int>& lead = theirs_lead ? at_theirs : at_ours;
    const std::vector<int>& follow = theirs_lead ? at_ours : at_theirs;
    std::vector<int> lead_pos(slots, -1);
    for (size_t p = 0; p < lead.size(); ++p)
        if (lead[p] >= 0)
            lead_pos[static_cast<size_t>(lead[p])] = static_cast<int>(p);
    // after[0] goes first, after[p + 1] after the leading side's record p.
    std::vector<std::vector<int>> after(lead.size() + 1);
    size_t anchor = 0;
    for (int k : follow) {
        if (k < 0)
            continue;
        if (lead_pos[static_cast<size_t>(k)] >= 0) {
            if (result[static_cast<size_t>(k)])
                anchor = static_cast<size_t>(lead_pos[static_cast<size_t>(k)]) + 1;
            continue;
        }
        if (result[static_cast<size_t>(k)])
            after[ordered ? anchor : lead.size()].push_back(k);
    }

    std::vector<std::unique_ptr<T>> out;
    std::vector<int> position(slots, -1);
    auto take = [&](int k) {
        if (const T* r = result[static_cast<size_t>(k)]) {
            position[static_cast<size_t>(k)] = static_cast<int>(out.size());
            out.push_back(std::make_unique<T>(*r));
        }
    };
    for (size_t p = 0; p <= lead.size(); ++p) {
        if (p > 0 && lead[p - 1] >= 0)
            take(lead[p - 1]);
        for (int k : after[p])
            take(k);
    }
    ours_at.assign(at_ours.size(), -1);
    for (size_t i = 0; i < at_ours.size(); ++i) {
        const size_t k = static_cast<size_t>(at_ours[i]);
        ours_at[i] = position[moved_to[k] >= 0 ? static_cast<size_t>(moved_to[k]) : k];
    }
    // The conflicts in the leading side's order, then the other's, then
    // those that neither holds any more.
    std::vector<char> named_yet(slots, 0);
    auto name_conflict = [&](int k) {
        const size_t at = static_cast<size_t>(k);
        if (k < 0 || !conflict[at] || named_yet[at])
            return;
        named_yet[at] = 1;
        const Versions& x = v[at];
        const T* r = named[at];
        conflicts.push_back(label(r ? *r : x.mine.rec ? *x.mine.rec : x.other.rec ? *x.other.rec : *x.was.rec));
    };
    for (const std::vector<int>* side : {&lead, &follow})
        for (int k : *side)
            name_conflict(k);
    for (size_t k = 0; k < slots; ++k)
        name_conflict(static_cast<int>(k));
    return out;
}

// The table and the flags of one library inside a ChemLibrary.
template <class Table>
struct LibSlot;
template <>
struct LibSlot<YpTable> {
    static YpTable& table(ChemLibrary& l) { return l.allyp; }
    static bool& backup(ChemLibrary& l) { return l.yp_keep_backup; }
    static bool& unread(ChemLibrary& l) { return l.yp_unread; }
    static platform::KnownFile& file(ChemLibrary& l) { return l.yp_file; }
    static constexpr const char* rel = kYpLibRelPath;
    static constexpr LibraryFile which = LibraryFile::Reagents;
    static constexpr const char* merged = "药品库文件在这个窗口读入之后，已被另一个窗口保存过。那里保存的药品已经和"
                                          "您的修改合并，一起保存了。";
    static constexpr const char* conflict_head = "药品库文件在这个窗口读入之后，已被另一个窗口保存过，那里保存的药品"
                                                 "已经合并进来；但有";
    static constexpr const char* conflict_mid = "种药品两边都作了不同的修改（第一种是“";
    static constexpr const char* conflict_tail = "”）。\n\n是：这些药品用这个窗口的修改，保存药品库。\n"
                                                 "否：不保存，药品库文件保持另一个窗口保存的样子。";
    static constexpr const char* library = "药品库";
    // Reagents are found by name; their order in the file means nothing.
    static constexpr bool ordered = false;
    static Identity identity(const Formed<YpTable>& base, const Formed<YpTable>& ours, const Formed<YpTable>& theirs,
                             const Descent*)
    {
        return reagent_identity(base, ours, theirs);
    }
    static std::string label(const YAOPIN& y) { return y.name; }
    static const std::string& kind(const YAOPIN& y) { return y.name; }
    // As a save writes them. A name the save would report stays as it is,
    // so that the save still reports it.
    static void normalise(YpTable& t)
    {
        for (YAOPIN& y : t) {
            std::string name = y.name;
            if (normalise_yp_name(name))
                y.name = std::move(name);
            normalise_yp(y);
        }
        t.reindex();
    }
    static LibReport save(ChemLibrary& l, const std::string& p) { return save_yp_lib(l, p); }
    static LibReport load(ChemLibrary& l, const std::string& p) { return load_yp_lib(l, p); }
};
template <>
struct LibSlot<FcsTable> {
    static FcsTable& table(ChemLibrary& l) { return l.allfcs; }
    static bool& backup(ChemLibrary& l) { return l.fcs_keep_backup; }
    static bool& unread(ChemLibrary& l) { return l.fcs_unread; }
    static platform::KnownFile& file(ChemLibrary& l) { return l.fcs_file; }
    static constexpr const char* rel = kFcsLibRelPath;
    static constexpr LibraryFile which = LibraryFile::Equations;
    static constexpr const char* merged = "方程式库文件在这个窗口读入之后，已被另一个窗口保存过。那里保存的方程式已经"
                                          "和您的修改合并，一起保存了。";
    static constexpr const char* conflict_head = "方程式库文件在这个窗口读入之后，已被另一个窗口保存过，那里保存的"
                                                 "方程式已经合并进来；但有";
    static constexpr const char* conflict_mid = "个方程式两边都作了不同的修改或删除（第一个是“";
    static constexpr const char* conflict_tail = "”）。\n\n是：这些方程式用这个窗口的修改，保存方程式库。\n"
                                                 "否：不保存，方程式库文件保持另一个窗口保存的样子。";
    static constexpr const char* library = "方程式库";
    // The order decides which equation takes reactants they share first.
    static constexpr bool ordered = true;
    static Identity identity(const Formed<FcsTable>& base, const Formed<FcsTable>& ours,
                             const Formed<FcsTable>& theirs, const Descent* tracked)
    {
        return equation_identity(base, ours, theirs, tracked);
    }
    static std::string label(const FANGCHENGSHI& f) { return equation_text(f); }
    static std::string kind(const FANGCHENGSHI& f) { return species_key(f); }
    static void normalise(FcsTable& t)
    {
        for (int i = 0; i < t.count(); ++i)
            normalise_fcs(t[i], i);
    }
    static LibReport save(ChemLibrary& l, const std::string& p) { return save_fcs_lib(l, p); }
    static LibReport load(ChemLibrary& l, const std::string& p) { return load_fcs_lib(l, p); }
};

// The question when the library file that another window or program left
// cannot be read whole: nothing to merge with, the user chooses.
std::string damaged_question(const char* library, const std::string& path, const LibReport& read)
{
    std::string why;
    for (const std::string& m : read.messages)
        why += m + '\n';
    return std::string(library) + "文件“" + platform::ShownName(path) +
           "”在这个窗口读入或上次保存之后，已被另一个窗口或程序换成了一个损坏的文件，不能和这个窗口的修改合并：\n" +
           why + "\n是：用这个窗口的" + library + "替换它，损坏的文件另存为备份。\n否：不保存，" + library +
           "文件保持现在的样子。";
}

// What a save does after looking at the file another window saved.
enum class Outcome {
    Save,  // write `trial`
    Stop,  // write nothing
    Again, // another save landed while the user was asked: look again
};

// A question of a save that holds `lock`, asked with the lock let go: Save
// on "是" when, locked again, the file is still as `read` found it.
Outcome ask(platform::SaveLock& lock, const platform::KnownFile& read, const std::string& path,
            const std::string& question)
{
    if (platform::AskUnlocked(lock, question, platform::kChangedOnDiskCaption, platform::AskButtons::YesNo) !=
        platform::Answer::Yes)
        return Outcome::Stop;
    return read.ChangedOnDisk(path) ? Outcome::Again : Outcome::Save;
}

// The library file changed since the laboratory read or saved it: `trial`
// takes what the other window saved, merged with the editor's copy, or, when
// that cannot be done, the user decides (asked with `lock` let go).
// `tracked` says which record of the copy came from which of the
// laboratory's table, when the editor knows; `ours_at` receives where each
// record of the copy went in the merge (-1: nowhere).
template <class Table>
Outcome take_other_save(Laboratory& lab, ChemLibrary& trial, const std::string& path, const Descent* tracked,
                        platform::SaveLock& lock, std::vector<std::string>& notes, std::vector<int>& ours_at)
{
    using S = LibSlot<Table>;
    ChemLibrary disk;
    const LibReport read = S::load(disk, path);
    if (S::unread(disk)) {
        // It is there but cannot be read now: the save refuses to replace
        // it and says so.
        S::unread(trial) = true;
        return Outcome::Save;
    }
    if (!read.ok) { // deleted meanwhile
        S::backup(trial) = false;
        S::unread(trial) = false;
        return Outcome::Save;
    }
    if (S::backup(disk)) {
        // Records were lost in reading it: this window's library or the
        // file as it is (kept as a backup when replaced).
        const Outcome o = ask(lock, S::file(disk), path, damaged_question(S::library, path, read));
        S::backup(trial) = true;
        S::unread(trial) = false;
        return o;
    }
    // All three as a save writes them: what only a save would change is no
    // change.
    Table was = S::table(lab.lib).clone();
    S::normalise(was);
    S::normalise(S::table(trial));
    S::normalise(S::table(disk));
    const Formed<Table> base(was), ours(S::table(trial)), theirs(S::table(disk));
    std::vector<std::string> conflicts;
    std::vector<int> at;
    auto merged = merge(base, ours, theirs, S::identity(base, ours, theirs, tracked), S::ordered, S::label,
                        S::kind, conflicts, at);
    if (merged.size() > static_cast<size_t>(Table::capacity))
        return ask(lock, S::file(disk), path, platform::ChangedOnDiskQuestion(path));
    if (!conflicts.empty()) {
        const std::string question = std::string(S::conflict_head) + std::to_string(conflicts.size()) +
                                     S::conflict_mid + conflicts.front() + S::conflict_tail;
        if (const Outcome o = ask(lock, S::file(disk), path, question); o != Outcome::Save)
            return o;
    } else {
        notes.push_back(S::merged);
    }
    S::table(trial).assign(std::move(merged));
    ours_at = std::move(at);
    S::backup(trial) = false;
    S::unread(trial) = false;
    return Outcome::Save;
}

template <class Table>
bool commit(Laboratory& lab, Table& work, const Descent* tracked = nullptr, std::vector<int>* now_at = nullptr)
{
    using S = LibSlot<Table>;
    const std::string path = lib_path(lab.app_dir, S::rel);
    ChemLibrary trial;
    std::vector<std::string> notes;
    std::vector<int> ours_at;
    // No other save of the file lands between the look at it and the rename.
    platform::SaveLock lock(path);
    for (;;) {
        if (!lock.ok()) {
            platform::CurrentMessageSink().Error(std::string("不能保存") + S::library + "文件：" +
                                                     platform::ShownName(path) + "\n" +
                                                     platform::kSaveLockBusyText + "。",
                                                 "");
            return false;
        }
        S::table(trial) = work.clone();
        S::backup(trial) = S::backup(lab.lib);
        S::unread(trial) = S::unread(lab.lib);
        notes.clear();
        ours_at.resize(static_cast<size_t>(work.count()));
        std::iota(ours_at.begin(), ours_at.end(), 0);
        const Outcome o = S::file(lab.lib).ChangedOnDisk(path)
                              ? take_other_save<Table>(lab, trial, path, tracked, lock, notes, ours_at)
                              : Outcome::Save;
        if (o == Outcome::Save)
            break;
        if (o == Outcome::Stop && lock.ok())
            return false;
        // Another save landed while the user was asked, or the lock could
        // not be had again.
    }
    LibReport rep = S::save(trial, path);
    lock.Unlock(); // before anything is shown
    if (rep.ok)
        rep.notes.insert(rep.notes.end(), notes.begin(), notes.end());
    show(rep);
    if (!rep.ok)
        return false;
    work = S::table(trial).clone();
    S::table(lab.lib) = std::move(S::table(trial));
    S::backup(lab.lib) = S::backup(trial);
    S::unread(lab.lib) = S::unread(trial);
    S::file(lab.lib) = S::file(trial);
    ++lab.lib.revision;
    if (now_at)
        *now_at = std::move(ours_at);
    return true;
}

template <class Table>
bool reload(Laboratory& lab)
{
    const LibReport rep = reload_library(lab, LibSlot<Table>::which);
    show(rep);
    return rep.ok;
}

template <class Table>
void reload_if_changed(Laboratory& lab)
{
    using S = LibSlot<Table>;
    if (S::file(lab.lib).ChangedOnDisk(lib_path(lab.app_dir, S::rel)))
        reload<Table>(lab);
}

template <class Table>
bool differ(const Table& a, const Table& b)
{
    if (a.count() != b.count())
        return true;
    for (int i = 0; i < a.count(); ++i)
        if (file_form(a[i]) != file_form(b[i]))
            return true;
    return false;
}

} // namespace

bool commit_yp_table(Laboratory& lab, YpTable& work)
{
    return commit(lab, work);
}

bool commit_fcs_table(Laboratory& lab, FcsTable& work, std::vector<int>& origin, std::vector<int>* now_at)
{
    if (!commit(lab, work, &origin, now_at))
        return false;
    origin.resize(static_cast<size_t>(work.count()));
    std::iota(origin.begin(), origin.end(), 0);
    return true;
}

bool reload_yp_lib(Laboratory& lab)
{
    return reload<YpTable>(lab);
}

bool reload_fcs_lib(Laboratory& lab)
{
    return reload<FcsTable>(lab);
}

void reload_yp_lib_if_changed(Laboratory& lab)
{
    reload_if_changed<YpTable>(lab);
}

void reload_fcs_lib_if_changed(Laboratory& lab)
{
    reload_if_changed<FcsTable>(lab);
}

bool differs(const YpTable& work, const YpTable& lab_table)
{
    return differ(work, lab_table);
}

bool differs(const FcsTable& work, const FcsTable& lab_table)
{
    return differ(work, lab_table);
}

bool library_close_query(bool changed, const std::function<bool()>& save)
{
    if (!changed)
        return true;
    switch (platform::CurrentMessageSink().Ask(kMsgSaveLibraryChanges, "提示", platform::AskButtons::YesNoCancel)) {
    case platform::Answer::Yes: return save();
    case platform::Answer::No: return true;
    default: return false;
    }
}

} // namespace tesmora::lab
