/*
 * Wraps SQLite's C interface so that errors arrive as DbError exceptions and handles and
 * statements are released by destructors. A Connection owns the database handle; a Query borrows
 * it and gathers text and parameters, which Run prepares, binds and steps in one call. Open,
 * ExecSql and ForEachRow differ in what Run does with the rows: keep them, drop them, or show them
 * one at a time through a single buffer. Field, FieldRef and IsNull read through Cell from these
 * copied rows, not from the live statement. Queries on a connection that has an open
 * TransactionGuard belong to its transaction.
 */
#include "reference/db/Database.h"

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tesmora::reference::db {

// OpenExisting refuses a file that lacks one of these, so adding a name shuts out databases built
// without that table. "chemics" and "chemic" are separate entries.
const char* const kReferenceTables[9] = {"elements", "eleinfo", "chemicals", "concepts", "chemics",
                                         "linkslib", "idlib",   "resdiy",    "chemic"};

// Relies on code_ being a primary code: Fail and ExecScript mask it, so an extended busy code such
// as 517 arrives as 5, SQLITE_BUSY.
bool DbError::busy() const { return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED; }

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, becomes 19,
    // SQLITE_CONSTRAINT. Code and text are copied before the throw, because unwinding may finalise
    // the statement or close the handle they come from.
    const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_ERROR;
    const int extended = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    const std::string reason = db ? sqlite3_errmsg(db) : "no connection";
    throw DbError(what + ": " + reason, code, reason, extended);
}

// Prepared statement that finalises itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void Configure(sqlite3* db)
{
    sqlite3_busy_timeout(db, Connection::kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);
}

} // namespace

namespace {

// Whether the file is marked read-only for root: nobody may write it. The
// system lets root write it all the same, but no save of the suite replaces
// such a file, and the database takes no change either. For other users
// the system itself refuses the write, and the engine opens the file for
// reading only.
bool ReadOnlyForRoot(const std::string& path)
{
    struct stat st{};
    // Mode 0444 has none of the 0222 bits and counts as read-only; 0644 keeps the owner's bit and
    // does not. A failed stat answers false, which leaves it to the open call to report a missing
    // file.
    return ::geteuid() == 0 && ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

} // namespace

std::unique_ptr<Connection> Connection::OpenExisting(const std::string& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   ReadOnlyForRoot(path) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    // SQLite can hand back a handle even when opening fails. Owning it before rc is checked lets
    // Fail read its message and still has it closed during unwinding.
    std::unique_ptr<Connection> connection(new Connection(db, path));
    if (rc != SQLITE_OK)
        Fail(db, "cannot open " + path);
    // Has to come before the probe, which may itself meet another program's lock and then waits
    // for the timeout.
    Configure(db);
    // The probe also makes SQLite read the header, so a file that is no
    // database fails here and not at the first page.
    Query probe(*connection);
    probe.SetSql("select name from sqlite_master where type='table'");
    probe.Open();
    for (const char* table : kReferenceTables) {
        bool found = false;
        // The rows are in memory, so First rewinds them for each wanted table without a new
        // select. Names are compared exactly, case included.
        for (probe.First(); !probe.Eof(); probe.Next())
            if (probe.Field("name") == table)
                found = true;
        if (!found)
            throw DbError(path + ": table " + table + " is missing", SQLITE_CORRUPT,
                          std::string("no such table: ") + table);
    }
    // Holds for this connection only and makes commits wait until the data is synced to disk.
    connection->ExecScript("PRAGMA synchronous = FULL;");
    return connection;
}

std::unique_ptr<Connection> Connection::OpenOrCreate(const std::string& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<Connection> connection(new Connection(db, path));
    if (rc != SQLITE_OK)
        Fail(db, "cannot create " + path);
    Configure(db);
    return connection;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::ExecScript(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, since sqlite3_free releases the buffer that message points to.
        const std::string text = message ? message : "error";
        sqlite3_free(message);
        throw DbError(text, sqlite3_errcode(db_) & 0xFF, text, sqlite3_extended_errcode(db_));
    }
}

void Connection::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

bool Connection::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

// ---- Query ----

void Query::Clear()
{
    Close();
    sql_.clear();
    params_.clear();
}

void Query::Close()
{
    // Text and parameters are left alone, so the same query can be opened again or given one
    // changed parameter.
    active_ = false;
    rows_.clear();
    columnNames_.clear();
    columns_.clear();
    row_ = 0;
}

void Query::SetSql(const std::string& text)
{
    Clear();
    sql_ = text;
}

void Query::AddLine(const std::string& text)
{
    // Kept rows belong to the old text, so they go as soon as it changes.
    Close();
    if (!sql_.empty())
        sql_ += '\n';
    sql_ += text;
}

namespace {
// Applied both when a parameter is set and when it is bound, so ":elenum" and "elenum" meet as
// "elenum".
std::string BareName(const std::string& name) { return !name.empty() && name[0] == ':' ? name.substr(1) : name; }
} // namespace

void Query::SetParam(const std::string& name, const std::string& value)
{
    // Drops an older value of that name and appends a fresh entry, which is why back() is the one
    // to fill in.
    SetNullParam(name);
    params_.back().kind = Param::Kind::Text;
    params_.back().text = value;
}

void Query::SetParam(const std::string& name, int64_t value)
{
    SetNullParam(name);
    params_.back().kind = Param::Kind::Int;
    params_.back().number = value;
}

void Query::SetNullParam(const std::string& name)
{
    const std::string bare = BareName(name);
    // Stopping at the first match is enough: each name is removed before it is added, so the list
    // holds no duplicates.
    for (auto it = params_.begin(); it != params_.end(); ++it)
        if (it->name == bare) {
            params_.erase(it);
            break;
        }
    Param p;
    p.name = bare;
    params_.push_back(std::move(p));
}

void Query::Run(bool keepRows, const std::function<bool()>* visit)
{
    Close();
    sqlite3* db = connection_->handle();
    Statement st;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql_.c_str(), static_cast<int>(sql_.size()), &st.stmt, &tail) != SQLITE_OK)
        Fail(db, "statement \"" + sql_ + "\"");
    // Blank or comment-only text prepares without an error but yields no statement.
    if (!st.stmt)
        throw DbError("empty statement", SQLITE_MISUSE);
    // SQLite numbers parameters from 1, and a name used twice in the text has one number. The loop
    // goes by the statement's parameters, so a value set under a name the text lacks is ignored,
    // while a missing one throws.
    const int count = sqlite3_bind_parameter_count(st.stmt);
    for (int i = 1; i <= count; ++i) {
        const char* full = sqlite3_bind_parameter_name(st.stmt, i);
        if (!full)
            throw DbError("statement \"" + sql_ + "\" has a nameless parameter", -1);
        const std::string bare = BareName(full);
        const Param* found = nullptr;
        for (const Param& p : params_)
            if (p.name == bare)
                found = &p;
        if (!found)
            throw DbError("parameter " + bare + " is not set", -1);
        int rc = SQLITE_OK;
        switch (found->kind) {
        case Param::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding doesn't depend on
            // params_ staying unchanged.
            rc = sqlite3_bind_text(st.stmt, i, found->text.data(), static_cast<int>(found->text.size()),
                                   SQLITE_TRANSIENT);
            break;
        case Param::Kind::Int: rc = sqlite3_bind_int64(st.stmt, i, found->number); break;
        case Param::Kind::Null: rc = sqlite3_bind_null(st.stmt, i); break;
        }
        if (rc != SQLITE_OK)
            Fail(db, "parameter " + bare);
    }
    const int columnCount = sqlite3_column_count(st.stmt);
    if (keepRows || visit)
        for (int c = 0; c < columnCount; ++c) {
            const char* name = sqlite3_column_name(st.stmt, c);
            columnNames_.push_back(name ? name : "");
            columns_.emplace(columnNames_.back(), static_cast<size_t>(c)); // the first of equal names wins
        }
    for (;;) {
        const int rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            Fail(db, "statement \"" + sql_ + "\"");
        // ExecSql still steps to SQLITE_DONE, so a statement that returns rows runs to its end.
        if (!keepRows && !visit)
            continue;
        // A scan allocates one row on its first result and overwrites it afterwards; memory use
        // does not grow with the table.
        if (visit && rows_.empty())
            rows_.emplace_back(static_cast<size_t>(columnCount));
        std::vector<std::optional<std::string>>& row =
            visit ? rows_.front() : rows_.emplace_back(static_cast<size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            std::optional<std::string>& cell = row[static_cast<size_t>(c)];
            if (sqlite3_column_type(st.stmt, c) == SQLITE_NULL) {
                cell.reset();
                continue;
            }
            // The text is fetched before its size because sqlite3_column_text may convert the
            // value, and the byte count must be that of the converted text. Passing the count also
            // keeps embedded zero bytes.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, c));
            const size_t bytes = static_cast<size_t>(sqlite3_column_bytes(st.stmt, c));
            if (!cell)
                cell.emplace();
            cell->assign(text ? text : "", bytes); // reuses the cell's room while scanning
        }
        if (visit) {
            // Set before the call so that Eof is false and Field works inside the visitor; row_ is
            // reset in case the last visit moved it.
            active_ = true;
            row_ = 0;
            if (!(*visit)())
                break;
        }
    }
    if (tail && *tail) {
        for (const char* p = tail; *p; ++p)
            if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t' && *p != ';')
                throw DbError("only one statement may be run at a time", -1);
    }
}

void Query::Open()
{
    Run(true);
    // True even for an empty result, where Eof is true at once because row_ 0 is not below the row
    // count 0.
    active_ = true;
    row_ = 0;
}

void Query::ForEachRow(const std::function<bool()>& visit)
{
    try {
        Run(false, &visit);
    } catch (...) {
        // An exception from the visitor or from SQLite also leaves the query closed, without a
        // stale row.
        Close();
        throw;
    }
    Close();
}

int Query::ExecSql()
{
    Run(false);
    // SQLite keeps the count of the latest insert, update or delete on the connection, so it must
    // be read before another one runs.
    return sqlite3_changes(connection_->handle());
}

const std::optional<std::string>& Query::Cell(const std::string& name) const
{
    const auto it = columns_.find(name);
    // Checked before the row, so a misspelt column throws even on an empty result. Names are
    // case-sensitive here.
    if (it == columns_.end())
        throw DbError("field '" + name + "' not found", -1);
    if (Eof())
        throw DbError("no current row for field '" + name + "'", -1);
    return rows_[row_][it->second];
}

std::string Query::Field(const std::string& name) const
{
    const auto& cell = Cell(name);
    return cell ? *cell : std::string();
}

const std::string& Query::FieldRef(const std::string& name) const
{
    // A NULL cell holds no string to refer to; the static one outlives the call.
    static const std::string empty;
    const auto& cell = Cell(name);
    return cell ? *cell : empty;
}

bool Query::IsNull(const std::string& name) const { return !Cell(name).has_value(); }

std::string LikeLiteral(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // "50%_a" becomes "50\%\_a". UTF-8 characters beyond ASCII pass unchanged, as none of their
    // bytes equals one of the three.
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// ---- TransactionGuard ----

TransactionGuard::TransactionGuard(Connection& connection) : connection_(connection)
{
    // IMMEDIATE asks for the write lock now, so a busy database is reported here and not halfway
    // through the changes. If this throws, the destructor does not run and there is nothing to
    // roll back.
    connection_.ExecScript("BEGIN IMMEDIATE");
    open_ = true;
}

TransactionGuard::~TransactionGuard()
{
    // Calls SQLite directly and ignores the result, because ExecScript could throw out of a
    // destructor.
    if (open_)
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TransactionGuard::Commit()
{
    // If COMMIT throws, open_ stays true and the destructor rolls back.
    connection_.ExecScript("COMMIT");
    open_ = false;
}

} // namespace tesmora::reference::db
