// The store's private part, shared by its writing (store.cpp) and reading (store_queries.cpp) halves.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/sqlite_db.h"
#include "history/store.h"

namespace history {

class Store::Impl {
public:
    std::unique_ptr<sql::Database> db;
    StoreOptions options;
    int version = 0;  // the schema of the open store
    Health health;
    std::deque<std::string> notices;
    bool switchedOff = false;
    // Paused: when to try writing again, and whether the user was told (once per pause, until a write
    // succeeds again).
    std::int64_t retryAtMs = 0;
    bool pauseTold = false;
    std::int64_t lastPruneMs = 0;

    std::vector<std::pair<std::int64_t, Sample>> pending;  // unit id, sample
    std::map<std::int64_t, std::int64_t> dirtyFromMs;       // unit id -> first minute to roll up again
    std::map<std::u16string, std::int64_t> unitIds;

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

    // The id of `serial`, created when `create`; nullopt for a unit the store does not know.
    std::optional<std::int64_t> unitId(const std::u16string& serial, bool create);
    // Pauses recording on a write failure, with one notice.
    void pause(const sql::SqlError& error, std::int64_t nowMs);
    void notice(std::string text) { notices.push_back(std::move(text)); }
    bool readable() const { return db != nullptr; }  // also while recording is off
};

// The serial as the store keys it: its UTF-16 code units, little-endian, whole.
std::string SerialKey(const std::u16string& serial);
std::u16string SerialFromKey(const std::string& key);

}  // namespace history
