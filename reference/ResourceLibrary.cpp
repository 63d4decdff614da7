/*
 * Gives callers with an open connection the rows of `resdiy` as diyrec values and carries out the
 * writes and searches on them, keeping nothing between calls. The reading functions turn each row
 * into a diyrec through RowRecord. The writing functions hand their statements to RunWrite as one
 * lambda, whose true or false answer says whether the resource was there to be written. Adding a
 * resource ties two tables together: the id is taken from `idlib` and the counter moved on within
 * the same RunWrite call as the insert.
 */
#include "reference/ResourceLibrary.h"

#include "platform/NumberText.h"
#include "reference/CategorySearch.h"
#include "reference/HtmlText.h"
#include "reference/db/DataModule.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

namespace tesmora::reference {

namespace {

// The query must deliver all five columns. A restype other than 1, or one that is no number, is
// read as 0, so restype is 0 or 1 from here on.
diyrec RowRecord(const db::Query& q)
{
    diyrec r;
    r.resid = q.Field("resid");
    r.parentid = q.Field("parentid");
    r.titlename = q.Field("titlename");
    r.resinfo = q.Field("resinfo");
    r.restype = platform::ParseInt(q.Field("restype")).value_or(0) == 1 ? 1 : 0;
    return r;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<diyrec> ReadResourceRows(db::Connection& db)
{
    std::vector<diyrec> rows;
    db::Query q(db);
    // The ids have equal width, so sorting them as text sorts them as numbers. A package's id is
    // handed out before those of its contents: 00000003 under 00000001 comes ahead of 00000005
    // under 00000003. Tuserdiy::LoadResourceTree needs this order, since it looks up each parent
    // among the rows already seen.
    q.SetSql("select * from resdiy order by parentid,resid");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        rows.push_back(RowRecord(q));
    return rows;
}

std::string NextDiyId(db::Connection& db)
{
    db::Query q(db);
    q.SetSql("select * from idlib where idname=:idname");
    q.SetParam("idname", "diyid");
    q.Open();
    if (q.RecordCount() < 1)
        throw db::DbError("idlib has no diyid row (the resource id counter)", SQLITE_CORRUPT);
    // The text is returned unchecked; AddResourceRecord tests that it is a number.
    return q.Field("idvalue");
}

std::string AutoResourceTitle(const std::vector<std::string>& childTitles, int kind)
{
    const std::string prefix = kind == 0 ? kPackagePrefix : kFilePrefix;
    int64_t n = 1;
    for (const std::string& title : childTitles) {
        // True only for a title that starts with the prefix.
        if (title.rfind(prefix, 0) != 0)
            continue;
        const std::string rest = title.substr(prefix.size());
        if (!AllDigits(rest))
            continue;
        // Gaps are not filled: numbers 1 and 3 give 4, and no numbered title gives 1. The sum is
        // formed in 64 bits, so the largest int32_t can still be followed by one more.
        const std::optional<int32_t> number = platform::ParseInt(rest);
        if (number && *number >= n)
            n = int64_t{*number} + 1;
    }
    return prefix + std::to_string(n);
}

bool AddResourceRecord(db::Connection& db, diyrec& rec)
{
    // The work is done on a copy, so `rec` keeps its old resid unless the write is committed.
    diyrec added = rec;
    const WriteStatus status = RunWrite(db, [&] {
        const std::string counter = NextDiyId(db);
        // INT32_MAX is refused because the counter is set to *id + 1 below, which would overflow.
        const std::optional<int32_t> id = AllDigits(counter) ? platform::ParseInt(counter) : std::nullopt;
        if (!id || *id == INT32_MAX)
            throw db::DbError("the resource id counter holds \"" + counter + "\", no id", SQLITE_CORRUPT);
        added.resid = db::GetID(*id, 8);
        db::Query q(db);
        q.SetSql("insert into resdiy (resid,parentid,titlename,resinfo,restype)");
        q.AddLine("VALUES(:resid,:parentid,:titlename,:resinfo,:restype)");
        q.SetParam("resid", added.resid);
        q.SetParam("parentid", added.parentid);
        q.SetParam("titlename", added.titlename);
        q.SetParam("resinfo", added.resinfo);
        q.SetParam("restype", int64_t{added.restype});
        q.ExecSql();
        // With the counter at 00000012 the new row gets that id and the counter becomes 00000013.
        // Done apart from the insert, a failure between the two could hand out one id twice.
        q.SetSql("update idlib set idvalue=:idvalue where idname=:idname");
        q.SetParam("idvalue", db::GetID(*id + 1, 8));
        q.SetParam("idname", "diyid");
        q.ExecSql();
        return true;
    });
    if (status != WriteStatus::Committed)
        return false;
    rec = added;
    return true;
}

WriteStatus DeleteResourceTree(db::Connection& db, const std::string& resid)
{
    return RunWrite(
        db,
        [&] {
            // The subtree as the database holds it now (another program may
            // have added to it), children first.
            std::multimap<std::string, std::string> children;
            db::Query q(db);
            q.SetSql("select resid,parentid from resdiy");
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                if (q.Field("resid") != q.Field("parentid"))
                    children.emplace(q.Field("parentid"), q.Field("resid"));
            std::vector<std::string> order;
            // Parent links that form a ring would make `visit` call itself without end; an id
            // already seen is passed over.
            std::set<std::string> seen;
            const std::function<void(const std::string&)> visit = [&](const std::string& id) {
                if (!seen.insert(id).second)
                    return;
                const auto [first, last] = children.equal_range(id);
                for (auto it = first; it != last; ++it)
                    visit(it->second);
                // An id is added after everything below it. If 2 holds 3 and 4, and 4 holds 5, the
                // order may be 3, 5, 4, 2; the starting id is last in any case.
                order.push_back(id);
            };
            visit(resid);
            db::Query del(db);
            int own = 0;
            for (const std::string& id : order) {
                del.SetSql("delete from resdiy where resid=:resid");
                del.SetParam("resid", id);
                // Overwritten on each pass, so that only the count of the last statement decides
                // the answer.
                own = del.ExecSql();
            }
            return own > 0; // the last is the resource itself
        },
        "删除");
}

WriteStatus UpdateResourceRecord(db::Connection& db, const diyrec& rec)
{
    return RunWrite(db, [&] {
        db::Query q(db);
        // parentid and restype are not written, so this call can neither move a resource nor
        // change its kind.
        q.SetSql("update resdiy set titlename=:titlename, resinfo=:resinfo where resid=:resid");
        q.SetParam("titlename", rec.titlename);
        q.SetParam("resinfo", rec.resinfo);
        q.SetParam("resid", rec.resid);
        return q.ExecSql() > 0;
    });
}

DiyActions UpdateDiyActions(bool fileSelected)
{
    const bool p = !fileSelected;
    // The values are matched to the members of DiyActions by position; reordering that struct
    // means reordering this list.
    return {p, fileSelected, fileSelected, p, p, p, p, p, fileSelected};
}

std::vector<diyrec> SearchResources(db::Connection& db, const std::string& text, bool titleOnly, bool exact,
                                    const SearchProgress& progress)
{
    std::vector<diyrec> hits;
    db::Query q(db);
    if (titleOnly) {
        q.SetSql(exact ? "select * from resdiy where restype=1 and titlename=:titlename order by rowid"
                       : "select * from resdiy where restype=1 and titlename like :titlename escape '\\' "
                         "order by rowid");
        // The outer percent signs are added after LikeLiteral, so they stay wildcards, while the
        // `escape` clause lets a backslash make a % or _ in the text literal. This branch does not
        // call `progress`.
        q.SetParam("titlename", exact ? text : "%" + db::LikeLiteral(text) + "%");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            hits.push_back(RowRecord(q));
        return hits;
    }
    q.SetSql("select * from resdiy where restype=1 order by rowid");
    q.Open();
    const int total = q.RecordCount();
    int done = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        // Called before each row with the number already done: three files give 0, 1, 2 and then
        // the closing 3 of 3. A stop keeps the hits found so far.
        if (progress && !progress(done, total))
            break;
        ++done;
        diyrec r = RowRecord(q);
        // The title is tested first, so a file whose title matches is not opened.
        if (TextMatches(r.titlename, text, exact) || FileMatches(r.resinfo, text, exact))
            hits.push_back(std::move(r));
    }
    if (progress)
        progress(total, total);
    return hits;
}

} // namespace tesmora::reference
