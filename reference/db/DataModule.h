// The data module of factshelf: the one connection to the reference database
// and the helpers every frame shares: reading one element (`GetEleInfo`),
// zero-padded ids (`GetID`) and the display texts of element numbers and
// typed link values.
#pragma once

#include "platform/TextLines.h"
#include "reference/db/Database.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tesmora::reference::db {

// The database file in the program folder.
inline constexpr const char* kDatabaseFileName = "chems.qdx";
// Start-up message when the database cannot be opened.
inline constexpr const char* kDatabaseErrorMessage = "资料文件错误,无法运行程序!";
// The same when another program holds the database locked: no fault of the file.
inline constexpr const char* kDatabaseLockedMessage = "资料文件被另一个程序锁定,无法运行程序!";

// One element's data as read for a page.
struct EleInfo {
    int32_t elenum = 0;
    std::string elesymbol, eletitle, elewt, eletype, finder, findtime, howtofind, describe1, source, use,
        excontent;
};

// One linkslib row as read for a link.
struct LinkRec {
    int32_t id = 0;
    std::string linkname, mastertable, masterfield, mastervalue, slavertable, slaverfield, slavervalue;
};

class TDataModule1 {
public:
    // `connectstr`: the database path; `password`: the configured database
    // password. The file is plain SQLite and the password is not used to
    // open it (it is kept only so that the setting has one reader).
    TDataModule1(std::string connectstr, std::string password = {});

    // Opens the connection; false (with `error()` for a log) when the file
    // is missing or cannot be opened (`fileCheck()` says why: a FIFO, a
    // device or a folder in its place is refused before the database engine
    // opens it, which would wait on a FIFO), is no database or lacks a
    // table. The caller shows kDatabaseErrorMessage and ends the program.
    bool DataModuleCreate();
    const platform::TextResult& fileCheck() const { return fileCheck_; }

    bool connected() const { return connection_ != nullptr; }
    Connection& ADOConnection1() { return *connection_; }
    const std::string& error() const { return error_; }
    // The error that kept the connection from opening (null when none).
    const DbError* lastError() const { return lastError_ ? &*lastError_ : nullptr; }
    // Takes an open connection (tests and tools).
    void Adopt(std::unique_ptr<Connection> connection) { connection_ = std::move(connection); }

private:
    std::string connectstr_;
    std::string password_;
    std::unique_ptr<Connection> connection_;
    std::string error_;
    std::optional<DbError> lastError_;
    platform::TextResult fileCheck_;
};

// Reads element `elenum` into `info` through `query`; true when the element
// has a row in both `elements` and `eleinfo`, else false and `info` unchanged.
bool GetEleInfo(Query& query, int32_t elenum, EleInfo& info);

// The decimal text of `value`, padded with leading "0" to `width`; never cut.
std::string GetID(int32_t value, int32_t width);

// "第" + number + "号元素" (the display text of eleinfo.elenum).
std::string ElementNumberText(const std::string& number);

// The display text of a typed link value ("<Int;12>", "<String;NaCl>"):
// everything after the first ";" but the last character; "第n号元素" when
// the row's table is "elements".
std::string LinkValueDisplayText(const std::string& value, const std::string& table);
inline std::string linksmastervalueGetText(const LinkRec& row) { return LinkValueDisplayText(row.mastervalue, row.mastertable); }
inline std::string linksslavervalueGetText(const LinkRec& row) { return LinkValueDisplayText(row.slavervalue, row.slavertable); }

// Typed link values as the link builder writes them.
std::string ElementLinkValue(int32_t elenum);
std::string ChemicalLinkValue(const std::string& chemname);

// Reads the linkslib row with that id; false when there is none.
bool GetLinkRecord(Connection& connection, int32_t id, LinkRec& record);

// Sorts names as a pupil expects in lists ordered by name: by their code
// page 936 bytes with ASCII letters compared without case (pinyin order for
// the common characters).
void SortNamesCp936(std::vector<std::string>& names);

} // namespace tesmora::reference::db
