// The store's private part, shared by its opening and writing (store.cpp), its leases (store_lease.cpp)
// and its reading (store_queries.cpp).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/lease_lock.h"
#include "history/sqlite_db.h"
#include "history/store.h"

namespace history {

class Store::Impl {
public:
    std::string path;
    std::unique_ptr<sql::Database> db;
    StoreOptions options;
    int version = 0;  // the schema of the open store
    Health health;
    std::deque<std::string> notices;
    bool switchedOff = false;
    // Paused: when to try again (the store opened again if it could not be), the wait after the next
    // failure, and whether the user was told (once per pause, until a write succeeds again).
    std::int64_t retryAtMs = 0;
    std::int64_t retryAfterMs = 0;
    bool pauseTold = false;
    std::int64_t lastPruneMs = 0;
    std::int64_t rowsSkipped = 0;

    std::map<std::u16string, std::vector<Sample>> pending;
    // Ids of units as committed; those made by the open transaction join them when it commits.
    std::map<std::u16string, std::int64_t> unitIds;
    std::map<std::u16string, std::int64_t> createdUnitIds;
    LeaseLock leases;

    // Each statement prepared once, on first use, keyed by its text (a literal of ours).
    sql::Statement& statement(const char* text)
    {
        auto found = statements.find(text);
        if (found == statements.end())
            found = statements.emplace(text, db->prepare(text)).first;
        found->second.reset();  // in case a caller left it mid-way
        return found->second;
    }
    std::map<const char*, sql::Statement> statements;

    // Opens the file, moves a damaged one aside, brings the schema up to date. Throws SqlError and
    // filesystem_error; false (health set) for a store it must leave alone.
    bool open();
    // open(), its failure turned into the health (and a pause, retried from nowMs on).
    void tryOpen(std::int64_t nowMs);
    void close();
    // When paused and its time has come: tries again, opening the store when it is not open.
    void retryIfDue(std::int64_t nowMs);
    static Health RunningHealth(bool switchedOff);
    // The id of `serial`, created when `create` (in a WriteTransaction); nullopt for a unit the store
    // does not know.
    std::optional<std::int64_t> unitId(const std::u16string& serial, bool create);
    // Pauses recording on a write failure, with one notice; written() ends the pause's back-off.
    void pause(const sql::SqlError& error, std::int64_t nowMs);
    void pause(const std::string& reason, std::int64_t nowMs);
    void written();
    // A skipped row (out of range) is counted.
    void skipped() { ++rowsSkipped; }
    void notice(std::string text) { notices.push_back(std::move(text)); }
    bool readable() const { return db != nullptr; }  // also while recording is off

private:
    void connect();
    void moveAside();
    bool versionDamaged(std::int64_t version);
    void migrate(std::int64_t version);
};

// A write transaction of the store: the unit ids it hands out outlive it only when it commits.
class WriteTransaction {
public:
    explicit WriteTransaction(Store::Impl& m) : m_(m), transaction_(*m.db) {}
    ~WriteTransaction() { m_.createdUnitIds.clear(); }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit()
    {
        transaction_.commit();
        m_.unitIds.merge(m_.createdUnitIds);
    }

private:
    Store::Impl& m_;
    sql::Transaction transaction_;
};

// A row of "SELECT t, kind, duration, count, longest, last, detail, face FROM event" as an event;
// nullopt for a kind of a later version or a row out of range.
std::optional<Event> EventFromRow(const sql::Statement& row);

// The serial as the store keys it: its UTF-16 code units, little-endian, whole.
std::string SerialKey(const std::u16string& serial);
std::u16string SerialFromKey(const std::string& key);

}  // namespace history
