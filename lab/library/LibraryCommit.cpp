#include "lab/library/LibraryCommit.h"

#include "lab/library/DialogKit.h"

namespace tesmora::lab {

namespace {

void show(const LibReport& rep)
{
    for (const std::string& m : rep.messages)
        say(m);
}

// The table and the backup flag of one library inside a ChemLibrary.
template <class Table>
struct LibSlot;
template <>
struct LibSlot<YpTable> {
    static YpTable& table(ChemLibrary& l) { return l.allyp; }
    static bool& backup(ChemLibrary& l) { return l.yp_keep_backup; }
    static bool& unread(ChemLibrary& l) { return l.yp_unread; }
    static constexpr const char* rel = kYpLibRelPath;
    static LibReport save(ChemLibrary& l, const std::string& p) { return save_yp_lib(l, p); }
    static LibReport load(ChemLibrary& l, const std::string& p) { return load_yp_lib(l, p); }
};
template <>
struct LibSlot<FcsTable> {
    static FcsTable& table(ChemLibrary& l) { return l.allfcs; }
    static bool& backup(ChemLibrary& l) { return l.fcs_keep_backup; }
    static bool& unread(ChemLibrary& l) { return l.fcs_unread; }
    static constexpr const char* rel = kFcsLibRelPath;
    static LibReport save(ChemLibrary& l, const std::string& p) { return save_fcs_lib(l, p); }
    static LibReport load(ChemLibrary& l, const std::string& p) { return load_fcs_lib(l, p); }
};

template <class Table>
bool commit(Laboratory& lab, Table& work)
{
    using S = LibSlot<Table>;
    ChemLibrary trial;
    S::table(trial) = work.clone();
    S::backup(trial) = S::backup(lab.lib);
    S::unread(trial) = S::unread(lab.lib);
    const LibReport rep = S::save(trial, lib_path(lab.app_dir, S::rel));
    show(rep);
    if (!rep.ok)
        return false;
    work = S::table(trial).clone();
    S::table(lab.lib) = std::move(S::table(trial));
    S::backup(lab.lib) = S::backup(trial);
    ++lab.lib.revision;
    return true;
}

template <class Table>
bool reload(Laboratory& lab)
{
    using S = LibSlot<Table>;
    ChemLibrary aside;
    const LibReport rep = S::load(aside, lib_path(lab.app_dir, S::rel));
    show(rep);
    if (!rep.ok)
        return false;
    S::table(lab.lib) = std::move(S::table(aside));
    S::backup(lab.lib) = S::backup(aside);
    S::unread(lab.lib) = S::unread(aside);
    ++lab.lib.revision;
    return true;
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

} // namespace tesmora::lab
