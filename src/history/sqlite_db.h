// A thin RAII layer over SQLite's C API: a connection and prepared statements with bound values. A
// failure throws SqlError with SQLite's result code, for the store to turn into its health.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history::sql {

class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }  // the primary result code (SQLITE_FULL, ...)

private:
    int code_;
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view text);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQL's ?1.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, const void* data, std::size_t size);
    Statement& bindNull(int index);
    Statement& bind(int index, std::optional<std::int64_t> value)
    {
        return value ? bind(index, *value) : bindNull(index);
    }

    // True with a row to read, false when done; the statement resets itself when done or on failure.
    bool step();
    void reset();  // also clears the bindings

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

class Database {
public:
    enum class Mode { ReadWriteCreate, ReadOnly };
    Database(const std::string& path, Mode mode);  // throws SqlError
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const char* sql);  // statements without values only
    Statement prepare(std::string_view text) { return Statement(db_, text); }
    std::int64_t scalar(const char* sql);  // the first column of the first row, 0 without one
    std::int64_t lastInsertRowId() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A write transaction (BEGIN IMMEDIATE): commit() ends it; one left without (a throw on the way) is
// rolled back.
class Transaction {
public:
    explicit Transaction(Database& db);  // throws SqlError (SQLITE_BUSY while another process writes)
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();  // throws SqlError; a failed commit is rolled back too

private:
    Database& db_;
    bool open_ = true;
};

// Throws SqlError when code is not SQLITE_OK.
void Check(sqlite3* db, int code);

}  // namespace history::sql
