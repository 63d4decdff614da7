// Test kit of the reference program: a scratch database with the shipped
// schema and a few rows the tests choose, and the shipped database itself.
#pragma once

#include "reference/db/DataModule.h"
#include "reference/db/Database.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace tesmora::test {

inline std::string SourceDir()
{
    const char* dir = std::getenv("TESMORA_SOURCE_DIR");
    return dir ? dir : TESMORA_TEST_SOURCE_DIR;
}

inline std::string BinDir()
{
    const char* dir = std::getenv("TESMORA_BIN_DIR");
    return dir ? dir : TESMORA_TEST_BIN_DIR;
}

inline std::string ShippedDatabase() { return BinDir() + "/chems.qdx"; }

// A database file with the shipped schema (and its counter and root rows).
inline std::unique_ptr<reference::db::Connection> MakeFixtureDatabase(const std::string& path)
{
    auto db = reference::db::Connection::OpenOrCreate(path);
    db->ExecScript(ReadBytes(SourceDir() + "/data/factshelf/source/schema.sql"));
    return db;
}

// Runs one statement with text parameters given as name, value pairs.
template <typename... Args>
void Exec(reference::db::Connection& db, const std::string& sql, const Args&... nameValues)
{
    reference::db::Query q(db);
    q.SetSql(sql);
    const std::string pairs[] = {std::string(nameValues)...};
    for (size_t i = 0; i + 1 < sizeof...(Args); i += 2)
        q.SetParam(pairs[i], pairs[i + 1]);
    q.ExecSql();
}
inline void Exec(reference::db::Connection& db, const std::string& sql)
{
    reference::db::Query q(db);
    q.SetSql(sql);
    q.ExecSql();
}

inline void AddElement(reference::db::Connection& db, int n, const std::string& symbol, const std::string& title,
                       const std::string& wt = "1.0", const std::string& type = "非金属")
{
    Exec(db, "insert into elements (id, elenum, elesymbol, eletitle, elewt, eletype) values (:id, :id, :s, :t, :w, :y)",
         "id", std::to_string(n), "s", symbol, "t", title, "w", wt, "y", type);
}

inline void AddEleInfo(reference::db::Connection& db, int n, const std::string& finder, const std::string& findtime,
                       const std::string& describe1 = "", const std::string& excontent = "")
{
    Exec(db, "insert into eleinfo (elenum, finder, findtime, describe1, excontent) values (:n, :f, :t, :d, :x)", "n",
         std::to_string(n), "f", finder, "t", findtime, "d", describe1, "x", excontent);
}

inline void AddChemical(reference::db::Connection& db, const std::string& name, const std::string& mf,
                        const std::string& popularname, const std::string& describe1,
                        const std::string& cheminfo = "")
{
    Exec(db, "insert into chemicals (chemname, mf, cheminfo, popularname, describe1) values (:n, :m, :c, :p, :d)", "n",
         name, "m", mf, "c", cheminfo, "p", popularname, "d", describe1);
}

inline void AddConcept(reference::db::Connection& db, const std::string& name, const std::string& content)
{
    Exec(db, "insert into concepts (conceptname, conceptcontent) values (:n, :c)", "n", name, "c", content);
}

inline void AddChemist(reference::db::Connection& db, const std::string& name, const std::string& flname,
                       const std::string& nationality, const std::string& alllife)
{
    Exec(db, "insert into chemics (chemicname, flname, nationality, alllife) values (:n, :f, :c, :a)", "n", name, "f",
         flname, "c", nationality, "a", alllife);
}

inline void AddLink(reference::db::Connection& db, const std::string& mastertable, const std::string& mastervalue,
                    const std::string& slavertable, const std::string& slaverfield, const std::string& slavervalue)
{
    Exec(db,
         "insert into linkslib (linkname, mastertable, masterfield, mastervalue, slavertable, slaverfield, slavervalue) "
         "values ('相关化合物', :mt, 'elenum', :mv, :st, :sf, :sv)",
         "mt", mastertable, "mv", mastervalue, "st", slavertable, "sf", slaverfield, "sv", slavervalue);
}

// Damages a table of a database file on disk as a bad disk block would: the
// first bytes of its root page (the b-tree page header) are overwritten, and
// the file's change counter moves on, so that a connection that has the file
// open reads the page again instead of using its cache.
inline void DamageTable(const std::string& file, const std::string& table)
{
    int64_t root = 0, pageSize = 0;
    {
        auto db = reference::db::Connection::OpenExisting(file);
        reference::db::Query q(*db);
        q.SetSql("select rootpage from sqlite_master where type='table' and name=:name");
        q.SetParam("name", table);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1) << table;
        root = std::stoll(q.Field("rootpage"));
        q.SetSql("pragma page_size");
        q.Open();
        pageSize = std::stoll(q.Field("page_size"));
    }
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const int64_t header = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    f.seekp(header);
    f.write("\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE", 8);
    unsigned char counter[4];
    f.seekg(24);
    f.read(reinterpret_cast<char*>(counter), 4);
    counter[3] = static_cast<unsigned char>(counter[3] + 1);
    f.seekp(24);
    f.write(reinterpret_cast<const char*>(counter), 4);
}

} // namespace tesmora::test
