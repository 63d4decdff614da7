#include "lab/library/LibraryCommit.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "lab/library/DialogKit.h"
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

template <class T, int Cap, bool Named>
std::unordered_map<std::string, const T*> by_name(const RecordTable<T, Cap, Named>& t)
{
    std::unordered_map<std::string, const T*> m;
    for (const auto& r : t)
        m.try_emplace(r.name, &r);
    return m;
}

// Three-way merge of the reagents by name: `base` is what this window read
// or last saved, `ours` the editor's copy, `theirs` the file as another
// window saved it. Each side's additions, changes and deletions are kept;
// a reagent both changed differently (or one changed and the other deleted)
// is counted in `conflicts` and keeps this editor's version.
std::vector<std::unique_ptr<YAOPIN>> merge(const YpTable& base, const YpTable& ours, const YpTable& theirs,
                                           std::vector<std::string>& conflicts)
{
    const auto b = by_name(base), t = by_name(theirs), o = by_name(ours);
    auto same = [](const YAOPIN* x, const YAOPIN* y) { return file_form(*x) == file_form(*y); };
    std::vector<std::unique_ptr<YAOPIN>> out;
    for (const YAOPIN& mine : ours) {
        if (o.at(mine.name) != &mine) {
            out.push_back(std::make_unique<YAOPIN>(mine)); // a repeated name stays as it is
            continue;
        }
        const auto bi = b.find(mine.name);
        const auto ti = t.find(mine.name);
        const YAOPIN* was = bi == b.end() ? nullptr : bi->second;
        const YAOPIN* other = ti == t.end() ? nullptr : ti->second;
        if (was && other && same(&mine, was)) {
            out.push_back(std::make_unique<YAOPIN>(*other)); // theirs, changed or not
            continue;
        }
        if (was && !other && same(&mine, was))
            continue; // deleted there
        const bool agree = other ? (was && same(other, was)) || same(other, &mine) : !was;
        if (!agree)
            conflicts.push_back(mine.name);
        out.push_back(std::make_unique<YAOPIN>(mine));
    }
    for (const YAOPIN& added : theirs) {
        if (t.at(added.name) != &added || o.count(added.name))
            continue;
        const auto bi = b.find(added.name);
        if (bi == b.end())
            out.push_back(std::make_unique<YAOPIN>(added)); // added there
        else if (!same(&added, bi->second))
            conflicts.push_back(added.name); // changed there, deleted here
    }
    return out;
}

// The equations have no name of their own: each is its content, and each
// content is kept as many times as the two sides together leave it.
std::vector<std::unique_ptr<FANGCHENGSHI>> merge(const FcsTable& base, const FcsTable& ours, const FcsTable& theirs,
                                                 std::vector<std::string>&)
{
    std::map<std::string, std::array<int, 3>> counts; // base, ours, theirs
    for (const FANGCHENGSHI& f : base)
        ++counts[file_form(f)][0];
    for (const FANGCHENGSHI& f : ours)
        ++counts[file_form(f)][1];
    for (const FANGCHENGSHI& f : theirs)
        ++counts[file_form(f)][2];
    auto wanted = [](const std::array<int, 3>& c) {
        const int nb = c[0], no = c[1], nt = c[2];
        if (no == nb)
            return nt;
        if (nt == nb || no == nt)
            return no;
        return std::max(0, no + nt - nb);
    };
    std::map<std::string, int> kept;
    std::vector<std::unique_ptr<FANGCHENGSHI>> out;
    for (const FcsTable* side : {&ours, &theirs})
        for (const FANGCHENGSHI& f : *side) {
            const std::string k = file_form(f);
            if (kept[k] < wanted(counts[k])) {
                ++kept[k];
                out.push_back(std::make_unique<FANGCHENGSHI>(f));
            }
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
    static constexpr const char* conflict_head = "";
    static constexpr const char* conflict_mid = "";
    static constexpr const char* conflict_tail = "";
    static LibReport save(ChemLibrary& l, const std::string& p) { return save_fcs_lib(l, p); }
    static LibReport load(ChemLibrary& l, const std::string& p) { return load_fcs_lib(l, p); }
};

// The library file changed since the laboratory read or saved it: `trial`
// takes what the other window saved, merged with the editor's copy, or, when
// that cannot be done, the user decides. False when nothing may be saved.
template <class Table>
bool take_other_save(Laboratory& lab, ChemLibrary& trial, const std::string& path, std::vector<std::string>& notes)
{
    using S = LibSlot<Table>;
    ChemLibrary disk;
    const bool whole = S::load(disk, path).ok && !S::backup(disk) && !S::unread(disk);
    if (!whole) {
        // Nothing to merge with: the user chooses between this window's
        // library and the file as it is (a damaged one is kept as a backup).
        if (!platform::MayReplace(S::file(lab.lib), path))
            return false;
        S::backup(trial) = S::backup(disk);
        S::unread(trial) = S::unread(disk);
        return true;
    }
    std::vector<std::string> conflicts;
    auto merged = merge(S::table(lab.lib), S::table(trial), S::table(disk), conflicts);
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
bool commit(Laboratory& lab, Table& work)
{
    using S = LibSlot<Table>;
    const std::string path = lib_path(lab.app_dir, S::rel);
    ChemLibrary trial;
    S::table(trial) = work.clone();
    S::backup(trial) = S::backup(lab.lib);
    S::unread(trial) = S::unread(lab.lib);
    std::vector<std::string> notes;
    if (S::file(lab.lib).ChangedOnDisk(path) && !take_other_save<Table>(lab, trial, path, notes))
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

bool commit_fcs_table(Laboratory& lab, FcsTable& work)
{
    return commit(lab, work);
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
