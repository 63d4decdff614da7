// The reference database on SQLite: one connection to "chems.qdx", statements
// with named parameters (":elenum", ":chemname", ...) bound by name, and
// result rows read by column name as text. A query keeps the rows of its last
// select in memory (like a static cursor), so the record count is known and
// the rows can be walked after the statement has finished.
//
// Only fixed table and column names are ever joined into a statement text;
// every value travels as a parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace tesmora::reference::db {

// A failed statement or connection. `code` is SQLite's primary result code
// (SQLITE_BUSY, SQLITE_CONSTRAINT, ...), or -1 for an error of this layer
// (a column or parameter that does not exist); `extendedCode` is SQLite's
// extended code where it gave one (SQLITE_CONSTRAINT_UNIQUE, ...), else
// `code`. `what()` names the statement: it is for the log, never for a
// message box.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& what, int code, std::string reason = {}, int extendedCode = -1)
        : std::runtime_error(what), code_(code), extended_(extendedCode < 0 ? code : extendedCode),
          reason_(std::move(reason))
    {
    }
    int code() const { return code_; }
    int extendedCode() const { return extended_; }
    bool busy() const;
    // SQLite's own text for the failure ("file is not a database", ...)
    // without the statement; "" for an error of this layer.
    const std::string& reason() const { return reason_; }

private:
    int code_;
    int extended_;
    std::string reason_;
};

// The tables a database must have to be the reference database.
extern const char* const kReferenceTables[9];

class Connection {
public:
    // Opens an existing database for reading and writing (read-only when the
    // file is write-protected, for root too: when nobody may write it);
    // never creates a file. Checks that the nine
    // tables are there. Throws DbError when the file is missing, is no
    // database or lacks a table.
    static std::unique_ptr<Connection> OpenExisting(const std::string& path);
    // Creates (or opens) a database file; used by the generator and tests.
    static std::unique_ptr<Connection> OpenOrCreate(const std::string& path);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements without parameters (schema, pragmas).
    void ExecScript(const std::string& sql);
    // True when the file could only be opened for reading.
    bool readOnly() const;
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // How long a statement waits for another program's lock, in ms: long
    // enough for another program's save to end, short enough that a click
    // made while a lock is held is answered at once ("资料库正在被另一个
    // 程序修改").
    static constexpr int kBusyTimeoutMs = 500;
    // Another wait (tests that meet a held lock need not wait).
    void SetBusyTimeout(int ms);

private:
    Connection(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
};

// A statement on the shared connection, with the statement convention of the
// program: close, set the text, set the parameters by name, then open (a
// select) or execute (insert, update, delete).
class Query {
public:
    explicit Query(Connection& connection) : connection_(&connection) {}

    // Closes the query and forgets text and parameters.
    void Clear();
    // Closes the query; its text and parameters stay.
    void Close();
    // Replaces the text (Clear + AddLine).
    void SetSql(const std::string& text);
    // Appends one line of statement text.
    void AddLine(const std::string& text);
    const std::string& sql() const { return sql_; }

    // Named parameters, the name with or without its ':'.
    void SetParam(const std::string& name, const std::string& value);
    void SetParam(const std::string& name, int64_t value);
    void SetNullParam(const std::string& name);

    // Runs a select and keeps its rows; the cursor stands on the first row.
    void Open();
    // Runs an insert, update or delete; answers the number of rows changed.
    int ExecSql();
    // Runs a select without keeping its rows: `visit` is called for each
    // row in turn, during which Field() reads that row; returning false
    // stops. The query is closed afterwards. For scans of large tables.
    void ForEachRow(const std::function<bool()>& visit);

    bool active() const { return active_; }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool Eof() const { return !active_ || row_ >= rows_.size(); }
    void First() { row_ = 0; }
    void Next() { ++row_; }

    // The current row's column by name, as text; NULL gives "". Throws
    // DbError for a name that is no column of the result or without a row.
    std::string Field(const std::string& name) const;
    // The same without a copy; valid until the cursor moves.
    const std::string& FieldRef(const std::string& name) const;
    // Whether the current row's column is NULL (same errors as Field).
    bool IsNull(const std::string& name) const;
    bool HasField(const std::string& name) const { return columns_.count(name) != 0; }
    const std::vector<std::string>& columnNames() const { return columnNames_; }

private:
    void Run(bool keepRows, const std::function<bool()>* visit = nullptr);
    const std::optional<std::string>& Cell(const std::string& name) const;

    struct Param {
        std::string name; // without ':'
        enum class Kind { Text, Int, Null } kind = Kind::Null;
        std::string text;
        int64_t number = 0;
    };

    Connection* connection_;
    std::string sql_;
    std::vector<Param> params_;
    bool active_ = false;
    std::vector<std::string> columnNames_;
    std::unordered_map<std::string, size_t> columns_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
    size_t row_ = 0;
};

// A typed text as a "like" pattern that matches it literally: '%', '_' and
// the escape character itself each preceded by '\'. Statements use it with
// `kLikeEscape` after the pattern, "… like :name escape '\'".
std::string LikeLiteral(const std::string& text);
inline constexpr const char* kLikeEscape = " escape '\\'";

// One write transaction: BEGIN IMMEDIATE now, COMMIT by Commit(), and a
// rollback when the guard goes without having committed (an error or an
// early return).
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void Commit();

private:
    Connection& connection_;
    bool open_ = false;
};

} // namespace tesmora::reference::db
