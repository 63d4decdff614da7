#include "lab/library/LibraryCommit.h"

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
// in this order:
//  1. the same content, name aside (unchanged, or moved by a sort); of
//     exact duplicates, the copy at the same place;
//  2. the same species (coefficients and parameters aside) between the same
//     unchanged neighbours: changed there;
//  3. the same species anywhere: changed and moved;
//  4. the only equation left between the same unchanged neighbours on both
//     sides, unless no unchanged one follows (new equations are added at the
//     end): its species were rewritten in place.
// Whatever is left of the side is new, and what is left of the base was
// deleted there.
Descent match_equations(const Formed<FcsTable>& base_formed, const Formed<FcsTable>& side_formed)
{
    const FcsTable &base = base_formed.table, &side = side_formed.table;
    const size_t nb = static_cast<size_t>(base.count()), ns = static_cast<size_t>(side.count());
    Descent d(ns, kNew);
    std::vector<char> taken(nb, 0);
    auto pair_by = [&](const auto& base_key, const auto& side_key) {
        std::map<std::decay_t<decltype(base_key(size_t{0}))>, std::deque<int>> free;
        for (size_t b = 0; b < nb; ++b)
            if (!taken[b])
                free[base_key(b)].push_back(static_cast<int>(b));
        for (size_t s = 0; s < ns; ++s) {
            if (d[s] != kNew)
                continue;
            const auto it = free.find(side_key(s));
            if (it == free.end() || it->second.empty())
                continue;
            d[s] = it->second.front();
            taken[static_cast<size_t>(d[s])] = 1;
            it->second.pop_front();
        }
    };
    {
        // Of exact duplicates, the first after the last one paired is the
        // one at the same place.
        std::unordered_map<std::string, std::vector<int>> copies;
        for (size_t b = 0; b < nb; ++b)
            copies[base_formed.form[b]].push_back(static_cast<int>(b));
        int last = -1;
        for (size_t s = 0; s < ns; ++s) {
            const auto it = copies.find(side_formed.form[s]);
            if (it == copies.end())
                continue;
            int pick = -1;
            for (int b : it->second)
                if (!taken[static_cast<size_t>(b)] && (pick < 0 || (pick < last && b > last)))
                    pick = b;
            if (pick < 0)
                continue;
            d[s] = pick;
            taken[static_cast<size_t>(pick)] = 1;
            last = pick;
        }
    }

    // Where each record left over stands: the base positions of the
    // unchanged records before and after it (-1 and nb at the ends).
    using Place = std::pair<int, int>;
    const int end = static_cast<int>(nb);
    std::vector<Place> base_place(nb), side_place(ns);
    int prev = -1, next = end;
    for (size_t b = 0; b < nb; ++b) {
        if (taken[b])
            prev = static_cast<int>(b);
        base_place[b].first = prev;
    }
    for (size_t b = nb; b-- > 0;) {
        if (taken[b])
            next = static_cast<int>(b);
        base_place[b].second = next;
    }
    prev = -1, next = end;
    for (size_t s = 0; s < ns; ++s) {
        if (d[s] >= 0)
            prev = d[s];
        side_place[s].first = prev;
    }
    for (size_t s = ns; s-- > 0;) {
        if (d[s] >= 0)
            next = d[s];
        side_place[s].second = next;
    }

    std::vector<std::string> base_species(nb), side_species(ns);
    for (size_t b = 0; b < nb; ++b)
        if (!taken[b])
            base_species[b] = species_key(base[static_cast<int>(b)]);
    for (size_t s = 0; s < ns; ++s)
        if (d[s] == kNew)
            side_species[s] = species_key(side[static_cast<int>(s)]);
    pair_by([&](size_t b) { return std::make_pair(base_place[b], base_species[b]); },
            [&](size_t s) { return std::make_pair(side_place[s], side_species[s]); });
    pair_by([&](size_t b) { return base_species[b]; }, [&](size_t s) { return side_species[s]; });

    std::map<Place, std::pair<std::vector<int>, std::vector<int>>> left; // base, side
    for (size_t b = 0; b < nb; ++b)
        if (!taken[b] && base_place[b].second != end)
            left[base_place[b]].first.push_back(static_cast<int>(b));
    for (size_t s = 0; s < ns; ++s)
        if (d[s] == kNew && side_place[s].second != end)
            left[side_place[s]].second.push_back(static_cast<int>(s));
    for (const auto& [place, both] : left)
        if (both.first.size() == 1 && both.second.size() == 1)
            d[static_cast<size_t>(both.second[0])] = both.first[0];
    return d;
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
    id.ours = tracked && describes(*tracked) ? *tracked : match_equations(base, ours_formed);
    id.theirs = match_equations(base, theirs_formed);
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
// record are never kept.
//
// Order: the records follow this editor's order, or, in an `ordered`
// library, the other window's when only it put them in a new order (a
// sort). What the leading side lacks follows its neighbour in its own side
// in an `ordered` library, and comes at the end otherwise.
template <class Table, class Label>
auto merge(const Formed<Table>& base, const Formed<Table>& ours, const Formed<Table>& theirs, const Identity& id,
           bool ordered, Label label, std::vector<std::string>& conflicts)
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
    std::vector<const T*> result(v.size());
    std::vector<char> conflict(v.size(), 0);
    for (size_t k = 0; k < v.size(); ++k) {
        const Versions& x = v[k];
        const bool mine_changed = differ(x.mine, x.was), other_changed = differ(x.other, x.was);
        result[k] = (!other_changed || mine_changed ? x.mine : x.other).rec;
        conflict[k] = mine_changed && other_changed && differ(x.mine, x.other);
    }

    const bool theirs_lead = ordered && moved(id.theirs) && !moved(id.ours);
    const std::vector<int>& lead = theirs_lead ? at_theirs : at_ours;
    const std::vector<int>& follow = theirs_lead ? at_ours : at_theirs;
    std::vector<int> lead_pos(v.size(), -1);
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
    auto take = [&](int k) {
        if (const T* r = result[static_cast<size_t>(k)])
            out.push_back(std::make_unique<T>(*r));
    };
    for (size_t p = 0; p <= lead.size(); ++p) {
        if (p > 0 && lead[p - 1] >= 0)
            take(lead[p - 1]);
        for (int k : after[p])
            take(k);
    }
    for (const std::vector<int>* side : {&lead, &follow})
        for (int k : *side)
            if (k >= 0 && conflict[static_cast<size_t>(k)] && (side == &lead || lead_pos[static_cast<size_t>(k)] < 0)) {
                const Versions& x = v[static_cast<size_t>(k)];
                conflicts.push_back(label(x.mine.rec ? *x.mine.rec : *x.other.rec));
            }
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
    static void normalise(YpTable&) {}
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

// The library file changed since the laboratory read or saved it: `trial`
// takes what the other window saved, merged with the editor's copy, or, when
// that cannot be done, the user decides. False when nothing may be saved.
// `tracked` says which record of the copy came from which of the
// laboratory's table, when the editor knows.
template <class Table>
bool take_other_save(Laboratory& lab, ChemLibrary& trial, const std::string& path, const Descent* tracked,
                     std::vector<std::string>& notes)
{
    using S = LibSlot<Table>;
    ChemLibrary disk;
    const LibReport read = S::load(disk, path);
    if (S::unread(disk)) {
        // It is there but cannot be read now: the save refuses to replace
        // it and says so.
        S::unread(trial) = true;
        return true;
    }
    if (!read.ok) { // deleted meanwhile
        S::backup(trial) = false;
        S::unread(trial) = false;
        return true;
    }
    if (S::backup(disk)) {
        // Records were lost in reading it: this window's library or the
        // file as it is (kept as a backup when replaced).
        if (platform::CurrentMessageSink().Ask(damaged_question(S::library, path, read),
                                               platform::kChangedOnDiskCaption,
                                               platform::AskButtons::YesNo) != platform::Answer::Yes)
            return false;
        S::backup(trial) = true;
        S::unread(trial) = false;
        return true;
    }
    // All three as a save writes them: what only a save would change is no
    // change.
    Table was = S::table(lab.lib).clone();
    S::normalise(was);
    S::normalise(S::table(trial));
    S::normalise(S::table(disk));
    const Formed<Table> base(was), ours(S::table(trial)), theirs(S::table(disk));
    std::vector<std::string> conflicts;
    auto merged =
        merge(base, ours, theirs, S::identity(base, ours, theirs, tracked), S::ordered, S::label, conflicts);
    if (merged.size() > static_cast<size_t>(Table::capacity))
        return platform::MayReplace(S::file(lab.lib), path);
    if (!conflicts.empty()) {
        const std::string question = std::string(S::conflict_head) + std::to_string(conflicts.size()) +
                                     S::conflict_mid + conflicts.front() + S::conflict_tail;
        if (platform::CurrentMessageSink().Ask(question, platform::kChangedOnDiskCaption, platform::AskButtons::YesNo) !=
            platform::Answer::Yes)
            return false;
    } else {
        notes.push_back(S::merged);
    }
    S::table(trial).assign(std::move(merged));
    S::backup(trial) = false;
    S::unread(trial) = false;
    return true;
}

template <class Table>
bool commit(Laboratory& lab, Table& work, const Descent* tracked = nullptr)
{
    using S = LibSlot<Table>;
    const std::string path = lib_path(lab.app_dir, S::rel);
    ChemLibrary trial;
    S::table(trial) = work.clone();
    S::backup(trial) = S::backup(lab.lib);
    S::unread(trial) = S::unread(lab.lib);
    std::vector<std::string> notes;
    if (S::file(lab.lib).ChangedOnDisk(path) && !take_other_save<Table>(lab, trial, path, tracked, notes))
        return false;
    LibReport rep = S::save(trial, path);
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

bool commit_fcs_table(Laboratory& lab, FcsTable& work, std::vector<int>& origin)
{
    if (!commit(lab, work, &origin))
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
