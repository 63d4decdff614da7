#include "lab/library/LibraryCommit.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "lab/library/DialogKit.h"
#include "lab/library/LibraryIdentity.h"
#include "lab/sim/LibraryText.h"
#include "platform/CodePage.h"
#include "platform/FileStamp.h"
#include "platform/FileWrite.h"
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

struct Identity {
    Descent ours, theirs;
    // For a record that theirs added: the record ours added that is the same
    // one (a reagent both windows added), or -1.
    std::vector<int> theirs_as_ours;
    // For each base record: whether both windows changing or deleting it
    // differently is asked about (all are where this is empty).
    std::vector<char> asked;
};

Identity reagent_identity(const Formed<YpTable>& base, const Formed<YpTable>& ours, const Formed<YpTable>& theirs)
{
    Identity id;
    id.ours = reagent_descent(base.table, ours.table, false);
    id.theirs = reagent_descent(base.table, theirs.table, true);
    id.theirs_as_ours.assign(static_cast<size_t>(theirs.count()), -1);
    for (int j = 0; j < theirs.count(); ++j)
        if (id.theirs[static_cast<size_t>(j)] == kAdded)
            id.theirs_as_ours[static_cast<size_t>(j)] = ours.table.find(theirs.table[j].name);
    return id;
}

// The editor knows which equation of its copy came from which of the base
// (`tracked`); a copy it does not describe is matched like the file.
Identity equation_identity(const Formed<FcsTable>& base, const Formed<FcsTable>& ours,
                           const Formed<FcsTable>& theirs, const Descent* tracked)
{
    auto describes = [&](const Descent& d) {
        if (d.size() != static_cast<size_t>(ours.count()))
            return false;
        std::vector<char> seen(static_cast<size_t>(base.count()), 0);
        for (int b : d) {
            if (b == kAdded)
                continue;
            if (b < 0 || b >= base.count() || seen[static_cast<size_t>(b)])
                return false;
            seen[static_cast<size_t>(b)] = 1;
        }
        return true;
    };
    Identity id;
    id.ours = tracked && describes(*tracked) ? *tracked
                                             : match_equations(base.table, base.form, ours.table, ours.form, {}).theirs;
    std::vector<const std::string*> here(static_cast<size_t>(base.count()), nullptr);
    for (int i = 0; i < ours.count(); ++i)
        if (const int b = id.ours[static_cast<size_t>(i)]; b >= 0)
            here[static_cast<size_t>(b)] = &ours.form[static_cast<size_t>(i)];
    EquationReading read = match_equations(base.table, base.form, theirs.table, theirs.form, here);
    id.theirs = std::move(read.theirs);
    id.asked = std::move(read.asked);
    id.theirs_as_ours.assign(static_cast<size_t>(theirs.count()), -1);
    return id;
}

// --- The merge ---------------------------------------------------------------------

// Three-way merge of a library: `base` is what this window read or last
// saved, `ours` the editor's copy, `theirs` the file as another window saved
// it, `id` says which record is which. Each record takes the version of the
// side that changed it (added, changed or deleted it); where both changed
// one differently it keeps this editor's version and is a conflict, for the
// user to decide. A record that both windows brought in (added it, or
// changed another into it) at two places stands once: no record stands
// more often than in either window.
template <class Table>
class Merge {
public:
    using T = std::decay_t<decltype(std::declval<const Table&>()[0])>;

    Merge(const Formed<Table>& base, const Formed<Table>& ours, const Formed<Table>& theirs, const Identity& id)
        : ours_(ours), theirs_(theirs)
    {
        slots_.resize(static_cast<size_t>(base.count()));
        for (int b = 0; b < base.count(); ++b)
            slots_[static_cast<size_t>(b)].was = version(base, b);
        at_ours_.assign(static_cast<size_t>(ours.count()), -1);
        at_theirs_.assign(static_cast<size_t>(theirs.count()), -1);
        for (int i = 0; i < ours.count(); ++i) {
            const int b = id.ours[static_cast<size_t>(i)];
            const size_t k = b >= 0 ? static_cast<size_t>(b) : new_slot();
            slots_[k].mine = version(ours, i);
            at_ours_[static_cast<size_t>(i)] = static_cast<int>(k);
        }
        for (int j = 0; j < theirs.count(); ++j) {
            const int b = id.theirs[static_cast<size_t>(j)];
            if (b == kLeftOut)
                continue;
            const int same_as = b == kAdded ? id.theirs_as_ours[static_cast<size_t>(j)] : -1;
            const size_t k = b >= 0        ? static_cast<size_t>(b)
                             : same_as >= 0 ? static_cast<size_t>(at_ours_[static_cast<size_t>(same_as)])
                                            : new_slot();
            slots_[k].other = version(theirs, j);
            at_theirs_[static_cast<size_t>(j)] = static_cast<int>(k);
        }
        take_changes(id.asked);
        keep_once();
    }

    // The merged records. The records follow this editor's order, or, in an
    // `ordered` library, the other window's when only it put them in a new
    // order (a sort). What the leading side lacks follows its neighbour in
    // its own side in an `ordered` library, and comes at the end otherwise.
    // `ours_at` receives, for each record of `ours`, its position in the
    // result, or -1.
    std::vector<std::unique_ptr<T>> records(bool ordered, const Identity& id, std::vector<int>& ours_at) const
    {
        const bool theirs_lead = ordered && moved(id.theirs) && !moved(id.ours);
        const std::vector<int>& lead = theirs_lead ? at_theirs_ : at_ours_;
        const std::vector<int>& follow = theirs_lead ? at_ours_ : at_theirs_;
        std::vector<int> lead_pos(slots_.size(), -1);
        for (size_t p = 0; p < lead.size(); ++p)
            if (lead[p] >= 0)
                lead_pos[static_cast<size_t>(lead[p])] = static_cast<int>(p);
        std::vector<char> followed(slots_.size(), 0);
        for (int k : follow)
            if (k >= 0)
                followed[static_cast<size_t>(k)] = 1;
        // after[0] goes first, after[p + 1] after the leading side's record p.
        // A record the leading side lacks follows its neighbour, and the
        // library's records after that neighbour that the following side
        // deleted.
        std::vector<std::vector<int>> after(lead.size() + 1);
        size_t anchor = 0;
        for (int k : follow) {
            if (k < 0)
                continue;
            if (lead_pos[static_cast<size_t>(k)] >= 0) {
                if (result_[static_cast<size_t>(k)])
                    anchor = static_cast<size_t>(lead_pos[static_cast<size_t>(k)]) + 1;
                continue;
            }
            while (anchor < lead.size() && lead[anchor] >= 0 && !followed[static_cast<size_t>(lead[anchor])] &&
                   slots_[static_cast<size_t>(lead[anchor])].was.rec)
                ++anchor;
            if (result_[static_cast<size_t>(k)])
                after[ordered ? anchor : lead.size()].push_back(k);
        }
        std::vector<std::unique_ptr<T>> out;
        std::vector<int> position(slots_.size(), -1);
        auto take = [&](int k) {
            if (k < 0)
                return;
            if (const T* r = result_[static_cast<size_t>(k)]) {
                position[static_cast<size_t>(k)] = static_cast<int>(out.size());
                out.push_back(std::make_unique<T>(*r));
            }
        };
        for (size_t p = 0; p <= lead.size(); ++p) {
            if (p > 0)
                take(lead[p - 1]);
            for (int k : after[p])
                take(k);
        }
        ours_at.assign(at_ours_.size(), -1);
        for (size_t i = 0; i < at_ours_.size(); ++i)
            ours_at[i] = position[static_cast<size_t>(at_ours_[i])];
        return out;
    }

    // The records both windows changed differently, each named by `label`
    // of this window's version (else the other's, else the base's): in this
    // window's order, then the other's, then those neither holds.
    template <class Label>
    std::vector<std::string> conflicts(Label label) const
    {
        std::vector<std::string> named;
        std::vector<char> done(slots_.size(), 0);
        auto name = [&](int k) {
            if (k < 0 || !conflict_[static_cast<size_t>(k)] || done[static_cast<size_t>(k)])
                return;
            done[static_cast<size_t>(k)] = 1;
            const Slot& x = slots_[static_cast<size_t>(k)];
            named.push_back(label(x.mine.rec ? *x.mine.rec : x.other.rec ? *x.other.rec : *x.was.rec));
        };
        for (const std::vector<int>* side : {&at_ours_, &at_theirs_})
            for (int k : *side)
                name(k);
        for (size_t k = 0; k < slots_.size(); ++k)
            name(static_cast<int>(k));
        return named;
    }

private:
    // A version of a record: the record and its file form; none where the
    // side does not hold it (a deletion is a change).
    struct Version {
        const T* rec = nullptr;
        const std::string* form = nullptr;
    };
    struct Slot {
        Version was, mine, other;
    };
    static Version version(const Formed<Table>& side, int i)
    {
        return Version{&side.table[i], &side.form[static_cast<size_t>(i)]};
    }
    static bool differ(const Version& a, const Version& b)
    {
        return (a.rec == nullptr) != (b.rec == nullptr) || (a.rec && *a.form != *b.form);
    }
    size_t new_slot()
    {
        slots_.emplace_back();
        return slots_.size() - 1;
    }
    // The other window's version stands, brought in by it alone.
    bool theirs_alone(size_t k) const
    {
        const Slot& x = slots_[k];
        return x.other.rec && result_[k] == x.other.rec && differ(x.other, x.was) && differ(x.mine, x.other);
    }

    // Each record takes the version of the side that changed it; where both
    // changed it differently, this window's, and it is a conflict unless
    // the identity says the other window's version stands apart (`asked`).
    void take_changes(const std::vector<char>& asked)
    {
        result_.assign(slots_.size(), nullptr);
        conflict_.assign(slots_.size(), 0);
        for (size_t k = 0; k < slots_.size(); ++k) {
            const Slot& x = slots_[k];
            const bool mine_changed = differ(x.mine, x.was), other_changed = differ(x.other, x.was);
            result_[k] = (other_changed && !mine_changed ? x.other : x.mine).rec;
            conflict_[k] = mine_changed && other_changed && differ(x.mine, x.other) && (k >= asked.size() || asked[k]);
        }
    }

    // A record both windows brought in at two places (this window added it
    // or changed one into it, and so did the other) stands once, where this
    // window put it: of a record that stands more often than in either
    // window, the other window's additions of it go first, then its
    // changes into it. Records that each window changed alike, each one
    // the other left as it was, are so many records, also where they were
    // different records: the other window's change of one is kept for each
    // such change of this window.
    void keep_once()
    {
        std::unordered_map<std::string_view, int> in_ours, in_theirs, merged;
        for (const std::string& f : ours_.form)
            ++in_ours[f];
        for (const std::string& f : theirs_.form)
            ++in_theirs[f];
        std::vector<std::string_view> form(slots_.size());
        for (size_t k = 0; k < slots_.size(); ++k)
            if (const T* r = result_[k]) {
                const Slot& x = slots_[k];
                form[k] = *(r == x.mine.rec ? x.mine.form : r == x.other.rec ? x.other.form : x.was.form);
                ++merged[form[k]];
            }
        // This window's changes alone, by what the record became.
        std::unordered_map<std::string_view, int> alike;
        for (const Slot& x : slots_)
            if (x.was.rec && x.mine.rec && x.other.rec && differ(x.mine, x.was) && !differ(x.other, x.was))
                ++alike[*x.mine.form];
        for (const bool additions : {true, false})
            for (size_t k = 0; k < slots_.size(); ++k) {
                if (!theirs_alone(k) || (slots_[k].was.rec == nullptr) != additions)
                    continue;
                if (!additions)
                    if (int& mine = alike[form[k]]; mine > 0) {
                        --mine;
                        continue;
                    }
                int& n = merged[form[k]];
                if (n > std::max(in_ours[form[k]], in_theirs[form[k]])) {
                    --n;
                    result_[k] = nullptr;
                }
            }
    }

    const Formed<Table>&ours_, &theirs_;
    std::vector<Slot> slots_;
    std::vector<int> at_ours_, at_theirs_; // the slot of each record of each side
    std::vector<const T*> result_;
    std::vector<char> conflict_;
};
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
    static LibReport save(ChemLibrary& l, const std::string& p, const bool* asked) { return save_yp_lib(l, p, asked); }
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
    static LibReport save(ChemLibrary& l, const std::string& p, const bool* asked) { return save_fcs_lib(l, p, asked); }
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

// A question of a save that holds `lock`, asked with the lock let go:
// whether it was answered "是".
bool ask_unlocked(platform::SaveLock& lock, const std::string& question, const char* caption)
{
    return platform::AskUnlocked(lock, question, caption, platform::AskButtons::YesNo) == platform::Answer::Yes;
}

// Save on "是" when, locked again, the file is still as `read` found it.
Outcome ask(platform::SaveLock& lock, const platform::KnownFile& read, const std::string& path,
            const std::string& question)
{
    if (!ask_unlocked(lock, question, platform::kChangedOnDiskCaption))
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
    const Identity id = S::identity(base, ours, theirs, tracked);
    const Merge<Table> merge(base, ours, theirs, id);
    std::vector<int> at;
    auto merged = merge.records(S::ordered, id, at);
    const std::vector<std::string> conflicts = merge.conflicts(S::label);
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
    // The owner the user agreed to take the file from (asked with the lock
    // let go, like every question of the save).
    std::optional<unsigned> taken_from;
    // No other save of the file lands between the look at it and the rename.
    platform::SaveLock lock(path);
    LibReport rep;
    for (;;) {
        if (!lock.ok()) {
            // Nothing more to say where the user chose not to save anyway.
            if (!lock.why().empty())
                platform::CurrentMessageSink().Error(std::string("不能保存") + S::library + "文件：" +
                                                         platform::ShownName(path) + "\n" + lock.why(),
                                                     "");
            return false;
        }
        S::table(trial) = work.clone();
        S::backup(trial) = S::backup(lab.lib);
        S::unread(trial) = S::unread(lab.lib);
        notes.clear();
        ours_at.resize(static_cast<size_t>(work.count()));
        std::iota(ours_at.begin(), ours_at.end(), 0);
        // Changed since read or saved here, or made by another save since
        // this one found no file.
        Outcome o = S::file(lab.lib).ChangedOnDisk(path) || lock.Appeared()
                        ? take_other_save<Table>(lab, trial, path, tracked, lock, notes, ours_at)
                        : Outcome::Save;
        if (o == Outcome::Save && !S::unread(trial)) {
            // The file is another user's, and would be the saver's: asked
            // first, and again should another save make it someone else's
            // while he is asked.
            if (const std::optional<unsigned> owner = platform::TakenFrom(path); owner && owner != taken_from) {
                const platform::FileStamp asked = platform::StampOf(path);
                if (ask_unlocked(lock, platform::TakeFileQuestion(path, *owner), platform::kTakeFileCaption)) {
                    taken_from = owner;
                    o = platform::StampOf(path) == asked ? Outcome::Save : Outcome::Again;
                } else {
                    o = Outcome::Stop;
                }
            }
        }
        if (o == Outcome::Save) {
            const bool taking_asked = taken_from.has_value();
            rep = S::save(trial, path, &taking_asked);
            if (!rep.moved)
                break;
            lock.Retake(); // another program changed the file since the look
        } else if (o == Outcome::Stop && lock.ok()) {
            return false;
        }
        // Another save landed while the user was asked or after the look, or
        // the lock could not be had again.
    }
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
