/*
 * Wraps a SQLite connection, its prepared statements and a write transaction, and turns failing
 * result codes into SqlError. Prepares, binds, steps and exec pass their code through Check; the
 * destructors and reset drop theirs. A Statement only borrows its connection's pointer, so it must
 * not be used once the Database is gone.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace history::sql {

void Check(sqlite3* db, int code)
{
    if (code == SQLITE_OK)
        return;
    // The text describes the connection's latest call, so Check has to follow the failing call
    // directly.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The low byte is the primary code: SQLITE_IOERR_READ, 266, becomes 10, SQLITE_IOERR.
    throw SqlError(code & 0xff, message);
}

Statement::Statement(sqlite3* db, std::string_view text) : db_(db)
{
    // The length is passed, so the text needs no terminating null; with no tail pointer, anything
    // after the first statement is ignored.
    Check(db_, sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                  &statement_, nullptr));
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // Finalizes its own statement before taking the other's; the self-check keeps it from
        // finalizing the one it is about to keep.
        sqlite3_finalize(statement_);
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value)
{
    Check(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go right after the
    // call.
    Check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, std::size_t size)
{
    Check(db_, sqlite3_bind_blob64(statement_, index, data, size, SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    Check(db_, sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    // Resetting allows the next bind, which SQLite refuses on a statement in mid-run. The bindings
    // survive, and the row's columns can no longer be read.
    sqlite3_reset(statement_);
    if (code == SQLITE_DONE)
        return false;
    Check(db_, code);
    return false;
}

void Statement::reset()
{
    sqlite3_reset(statement_);
    // SQLite's own reset keeps the bound values.
    sqlite3_clear_bindings(statement_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The text is fetched before its size, since the fetch may convert it. NULL reads as an empty
    // string.
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::string Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

Database::Database(const std::string& path, Mode mode)
{
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        // A failed open usually still yields a handle, and the destructor does not run after a
        // throwing constructor.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqlError(code & 0xff, message);
    }
    sqlite3_extended_result_codes(db_, 0);
    // Another process may hold the write lock for a commit; wait that long rather than fail.
    sqlite3_busy_timeout(db_, 250);
}

Database::~Database()
{
    sqlite3_close_v2(db_);
}

void Database::exec(const char* sql)
{
    Check(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

std::int64_t Database::scalar(const char* sql)
{
    Statement statement(db_, sql);
    return statement.step() ? statement.int64(0) : 0;
}

std::int64_t Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

Transaction::Transaction(Database& db) : db_(db)
{
    // Taking the write lock at the start makes a busy store fail here, not halfway through the
    // writes.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // SQLite may have rolled back by itself (a full disk, an I/O error): then there is nothing to end.
    if (open_ && !sqlite3_get_autocommit(db_.handle()))
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
    open_ = false;
}

}  // namespace history::sql
