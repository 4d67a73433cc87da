#include "history/store.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "history/store_impl.h"
#include "history/store_paths.h"
#include "history/store_schema.h"

#ifdef _WIN32
#include <process.h>
#define TEMPRAVOX_GETPID _getpid
#else
#include <unistd.h>
#define TEMPRAVOX_GETPID getpid
#endif

namespace history {

namespace fs = std::filesystem;

namespace {

// After a failed write, recording tries again this much later.
constexpr std::int64_t RetryAfterPauseMs = 60 * 1000;
constexpr std::int64_t PruneIntervalMs = 3600 * 1000;

bool InMemory(const std::string& path)
{
    return path == ":memory:";
}

// Store paths are UTF-8, as SQLite takes them; a narrow path on Windows would be read in the ANSI code page.
fs::path FilePath(const std::string& path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string SwitchFile(const std::string& path)
{
    return path + ".recording-off";
}

// "20261225-112233": when a damaged store was moved aside, from the host clock.
std::string DateStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string PauseReason(const sql::SqlError& error)
{
    switch (error.code()) {
    case SQLITE_FULL: return "the disk (or the store's size limit) is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return "the store cannot be written (no permission, or a folder is missing)";
    default: return std::string("the store could not be written (") + error.what() + ")";
    }
}

}  // namespace

std::string SerialKey(const std::u16string& serial)
{
    std::string key;
    key.reserve(serial.size() * 2);
    for (const char16_t unit : serial) {
        key.push_back(static_cast<char>(unit & 0xff));
        key.push_back(static_cast<char>(unit >> 8));
    }
    return key;
}

std::u16string SerialFromKey(const std::string& key)
{
    std::u16string serial;
    for (std::size_t i = 0; i + 1 < key.size(); i += 2)
        serial.push_back(static_cast<char16_t>(static_cast<unsigned char>(key[i]) |
                                               static_cast<unsigned char>(key[i + 1]) << 8));
    return serial;
}

std::optional<std::int64_t> Store::Impl::unitId(const std::u16string& serial, bool create)
{
    if (const auto found = unitIds.find(serial); found != unitIds.end())
        return found->second;
    const std::string key = SerialKey(serial);
    auto& select = statement("SELECT id FROM unit WHERE serial = ?1");
    select.bindBlob(1, key.data(), key.size());
    std::optional<std::int64_t> id;
    if (select.step())
        id = select.int64(0);
    select.reset();
    if (!id && create) {
        auto& insert = statement("INSERT INTO unit(serial) VALUES (?1)");
        insert.bindBlob(1, key.data(), key.size());
        insert.step();
        id = db->lastInsertRowId();
    }
    if (id)
        unitIds[serial] = *id;
    return id;
}

void Store::Impl::pause(const sql::SqlError& error, std::int64_t nowMs)
{
    pending.clear();
    retryAtMs = nowMs + RetryAfterPauseMs;
    health = {HealthState::Paused, PauseReason(error)};
    if (pauseTold)
        return;
    pauseTold = true;
    notice("History recording paused: " + health.reason + ". The program goes on; recording resumes when "
           "the store can be written again.");
}

Store::Store(std::string path, StoreOptions options) : path_(std::move(path)), impl_(std::make_unique<Impl>())
{
    Impl& m = *impl_;
    m.options = options;
    if (path_.empty()) {
        m.health = {HealthState::Off,
                    std::string("there is no place for a store (") + StoreHomeVariable + " is not set)"};
        return;
    }
    m.switchedOff = !InMemory(path_) && fs::exists(FilePath(SwitchFile(path_)));
    if (m.switchedOff || RecordingOffByEnvironment())
        m.health = {HealthState::Off, m.switchedOff ? "recording is switched off"
                                                    : std::string("recording is off (") +
                                                          HistorySwitchVariable + "=off)"};
    const auto mode = options.readOnly ? sql::Database::Mode::ReadOnly : sql::Database::Mode::ReadWriteCreate;
    if (options.readOnly && !InMemory(path_) && !fs::exists(FilePath(path_))) {
        m.health = {HealthState::Off, "there is no store"};
        return;
    }
    try {
        if (!options.readOnly && !InMemory(path_)) {
            std::error_code ignored;  // a folder that cannot be made shows as the open's failure
            fs::create_directories(FilePath(path_).parent_path(), ignored);
        }
        for (int attempt = 0;; ++attempt) {
            m.db = std::make_unique<sql::Database>(path_, mode);
            try {
                // Reading the schema is where a file that is not a database, or a damaged one, fails.
                (void)m.db->scalar("SELECT count(*) FROM sqlite_master");
                break;
            } catch (const sql::SqlError& error) {
                if ((error.code() != SQLITE_NOTADB && error.code() != SQLITE_CORRUPT) || options.readOnly ||
                    attempt > 0)
                    throw;
                m.db.reset();
                const std::string aside = path_ + ".damaged-" + DateStamp();
                fs::rename(FilePath(path_), FilePath(aside));
                for (const char* suffix : {"-wal", "-shm"}) {
                    std::error_code ignored;
                    fs::remove(FilePath(path_ + suffix), ignored);
                }
                m.notice("The history store was damaged; it was moved to " + aside + " and a new one started.");
            }
        }
        const auto version = static_cast<int>(m.db->scalar("PRAGMA user_version"));
        m.version = version;
        if (version > schema::CurrentVersion) {
            m.db.reset();
            m.health = {HealthState::Off, "the store was written by a newer version of Tempravox (schema " +
                                              std::to_string(version) + "); it is left as it is"};
            m.notice("History is off: " + m.health.reason + ".");
            return;
        }
        if (options.readOnly)
            return;
        if (options.maxBytes > 0) {
            const std::int64_t pageSize = m.db->scalar("PRAGMA page_size");
            const std::string limit = "PRAGMA max_page_count = " + std::to_string(options.maxBytes / pageSize);
            m.db->exec(limit.c_str());
        }
        m.db->exec("PRAGMA journal_mode = WAL");
        m.db->exec("PRAGMA synchronous = NORMAL");  // WAL: a killed process loses nothing committed
        if (version < schema::CurrentVersion) {
            m.db->exec("BEGIN IMMEDIATE");
            try {
                schema::Migrate(*m.db, version);
                m.db->exec("COMMIT");
                m.version = schema::CurrentVersion;
            } catch (...) {
                m.db->exec("ROLLBACK");
                throw;
            }
        }
    } catch (const sql::SqlError& error) {
        m.db.reset();
        if (options.readOnly) {
            m.health = {HealthState::Off, std::string("the store cannot be read (") + error.what() + ")"};
            return;
        }
        m.pause(error, 0);
    } catch (const fs::filesystem_error& error) {
        m.db.reset();
        m.health = {HealthState::Paused, std::string("the damaged store could not be moved aside (") +
                                             error.what() + ")"};
        m.notice("History recording paused: " + m.health.reason + ".");
    }
}

Store::~Store() = default;

Health Store::health() const
{
    return impl_->health;
}

std::string Store::takeNotice()
{
    if (impl_->notices.empty())
        return {};
    std::string text = std::move(impl_->notices.front());
    impl_->notices.pop_front();
    return text;
}

bool Store::recordingEnabled() const
{
    return !impl_->switchedOff && !RecordingOffByEnvironment();
}

void Store::setRecordingEnabled(bool enabled)
{
    Impl& m = *impl_;
    m.switchedOff = !enabled;
    if (!InMemory(path_)) {
        std::error_code ignored;
        if (enabled)
            fs::remove(FilePath(SwitchFile(path_)), ignored);
        else
            std::ofstream(FilePath(SwitchFile(path_))) << "History recording is off; delete this file to record again.\n";
    }
    if (!enabled) {
        (void)deleteAll();
        m.health = {HealthState::Off, "recording is switched off"};
    } else if (m.health.state == HealthState::Off && m.db && !RecordingOffByEnvironment()) {
        m.health = {};
    }
}

bool Store::deleteAll()
{
    Impl& m = *impl_;
    m.pending.clear();
    m.dirtyFromMs.clear();
    if (!m.db || m.options.readOnly)
        return false;
    try {
        m.db->exec("BEGIN IMMEDIATE; DELETE FROM sample; DELETE FROM minute; DELETE FROM tenminute; "
                   "DELETE FROM event; "
                   "DELETE FROM lease; DELETE FROM unit; COMMIT");
        m.unitIds.clear();
        m.db->exec("VACUUM");
        return true;
    } catch (const sql::SqlError&) {
        try {
            m.db->exec("ROLLBACK");
        } catch (const sql::SqlError&) {
        }
        return false;
    }
}

bool Store::writable() const
{
    const Impl& m = *impl_;
    return m.db && !m.options.readOnly && m.health.state == HealthState::Ok;
}

bool Store::claim(const std::u16string& serial, std::uint64_t owner, std::int64_t nowMs)
{
    Impl& m = *impl_;
    if (!writable())
        return false;
    try {
        m.db->exec("BEGIN IMMEDIATE");
        const std::int64_t unit = *m.unitId(serial, true);
        auto& select = m.statement("SELECT owner, renewed FROM lease WHERE unit = ?1");
        select.bind(1, unit);
        bool mine = true;
        if (select.step())
            mine = select.int64(0) == static_cast<std::int64_t>(owner) || nowMs - select.int64(1) > LeaseTimeoutMs;
        select.reset();
        if (mine) {
            auto& upsert = m.statement("INSERT OR REPLACE INTO lease(unit, owner, pid, renewed) VALUES (?1, ?2, ?3, ?4)");
            upsert.bind(1, unit).bind(2, static_cast<std::int64_t>(owner))
                .bind(3, static_cast<std::int64_t>(TEMPRAVOX_GETPID())).bind(4, nowMs);
            upsert.step();
        }
        m.db->exec("COMMIT");
        return mine;
    } catch (const sql::SqlError& error) {
        try {
            m.db->exec("ROLLBACK");
        } catch (const sql::SqlError&) {
        }
        if (error.code() != SQLITE_BUSY)
            m.pause(error, nowMs);
        return false;
    }
}

void Store::release(const std::u16string& serial, std::uint64_t owner)
{
    Impl& m = *impl_;
    if (!writable())
        return;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return;
        auto& remove = m.statement("DELETE FROM lease WHERE unit = ?1 AND owner = ?2");
        remove.bind(1, *unit).bind(2, static_cast<std::int64_t>(owner));
        remove.step();
    } catch (const sql::SqlError&) {
        // The claim then lapses by itself.
    }
}

std::optional<long long> Store::claimHolderPid(const std::u16string& serial) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return std::nullopt;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return std::nullopt;
        auto& select = m.statement("SELECT pid FROM lease WHERE unit = ?1");
        select.bind(1, *unit);
        std::optional<long long> pid;
        if (select.step())
            pid = select.int64(0);
        select.reset();
        return pid;
    } catch (const sql::SqlError&) {
        return std::nullopt;
    }
}

bool Store::claimLive(const std::u16string& serial, std::int64_t nowMs) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return false;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return false;
        auto& select = m.statement("SELECT renewed FROM lease WHERE unit = ?1");
        select.bind(1, *unit);
        const bool live = select.step() && nowMs - select.int64(0) <= LeaseTimeoutMs;
        select.reset();
        return live;
    } catch (const sql::SqlError&) {
        return false;
    }
}

void Store::appendSample(const std::u16string& serial, const Sample& sample)
{
    Impl& m = *impl_;
    if (!writable())
        return;
    try {
        const std::int64_t unit = *m.unitId(serial, true);
        m.pending.emplace_back(unit, sample);
    } catch (const sql::SqlError& error) {
        m.pause(error, sample.utcMs);
    }
}

namespace {

struct EventRow {
    std::int64_t id = 0;
    std::int64_t t = 0;
    int count = 0;
};

std::optional<EventRow> LastOfKind(Store::Impl& m, std::int64_t unit, EventKind kind)
{
    auto& select = m.statement("SELECT id, t, count FROM event WHERE unit = ?1 AND kind = ?2 ORDER BY t DESC, id DESC LIMIT 1");
    select.bind(1, unit).bind(2, std::string_view(EventKindName(kind)));
    std::optional<EventRow> row;
    if (select.step())
        row = EventRow{select.int64(0), select.int64(1), static_cast<int>(select.int64(2))};
    select.reset();
    return row;
}

// The start and end kinds of a state that is lost and regained; nullopt for a kind that is neither.
std::optional<std::pair<EventKind, EventKind>> Pair(EventKind kind)
{
    switch (kind) {
    case EventKind::SignalLost:
    case EventKind::SignalRegained: return std::pair{EventKind::SignalLost, EventKind::SignalRegained};
    case EventKind::AntennaFault:
    case EventKind::AntennaCleared: return std::pair{EventKind::AntennaFault, EventKind::AntennaCleared};
    case EventKind::FixLost:
    case EventKind::FixRegained: return std::pair{EventKind::FixLost, EventKind::FixRegained};
    default: return std::nullopt;
    }
}

Event ReadEvent(Store::Impl& m, std::int64_t id)
{
    auto& select = m.statement("SELECT t, kind, duration, count, longest, last, detail, face FROM event WHERE id = ?1");
    select.bind(1, id);
    Event e;
    if (select.step()) {
        e.utcMs = select.int64(0);
        e.kind = EventKindFromName(select.text(1)).value_or(EventKind::UnitOpened);
        e.durationMs = select.int64(2);
        e.count = static_cast<int>(select.int64(3));
        e.longestMs = select.int64(4);
        e.lastMs = select.int64(5);
        e.detail = select.text(6);
        e.face = select.text(7);
    }
    select.reset();
    return e;
}

// Folds a loss (or fault) that begins within CoalesceWindowMs of the end of the previous one into
// that episode: its start event counts one more, and its end event later takes the new end, the summed
// duration and the longest. Returns the id of the event folded into, or nullopt to insert a new one.
std::optional<std::int64_t> Fold(Store::Impl& m, std::int64_t unit, const Event& e)
{
    const auto pair = Pair(e.kind);
    if (!pair)
        return std::nullopt;
    const auto start = LastOfKind(m, unit, pair->first);
    const auto end = LastOfKind(m, unit, pair->second);
    if (!start || !end || end->t < start->t)
        return std::nullopt;
    if (e.kind == pair->first) {
        if (end->count != start->count || e.utcMs - end->t >= CoalesceWindowMs)
            return std::nullopt;
        auto& update = m.statement("UPDATE event SET count = count + 1, last = ?2 WHERE id = ?1");
        update.bind(1, start->id).bind(2, e.utcMs);
        update.step();
        return start->id;
    }
    if (start->count != end->count + 1)
        return std::nullopt;
    auto& update = m.statement("UPDATE event SET t = ?2, count = count + 1, duration = duration + ?3,"
                             " longest = max(longest, ?3) WHERE id = ?1");
    update.bind(1, end->id).bind(2, e.utcMs).bind(3, e.durationMs);
    update.step();
    return end->id;
}

}  // namespace

Event Store::appendEvent(const std::u16string& serial, const Event& event)
{
    Impl& m = *impl_;
    if (!writable())
        return event;
    try {
        // Events are few; each goes out at once, with the samples before it.
        (void)commit(event.utcMs);
        if (!writable())
            return event;
        m.db->exec("BEGIN IMMEDIATE");
        const std::int64_t unit = *m.unitId(serial, true);
        std::optional<std::int64_t> id = Fold(m, unit, event);
        if (!id) {
            auto& insert = m.statement("INSERT INTO event(unit, t, kind, duration, count, longest, last, detail, face)"
                                        " VALUES (?1, ?2, ?3, ?4, 1, ?4, ?2, ?5, ?6)");
            insert.bind(1, unit).bind(2, event.utcMs).bind(3, std::string_view(EventKindName(event.kind)))
                .bind(4, event.durationMs).bind(5, std::string_view(event.detail)).bind(6, std::string_view(event.face));
            insert.step();
            id = m.db->lastInsertRowId();
        }
        Event stored = ReadEvent(m, *id);
        m.db->exec("COMMIT");
        return stored;
    } catch (const sql::SqlError& error) {
        try {
            m.db->exec("ROLLBACK");
        } catch (const sql::SqlError&) {
        }
        if (error.code() != SQLITE_BUSY)
            m.pause(error, event.utcMs);
        return event;
    }
}

bool Store::commit(std::int64_t nowMs)
{
    Impl& m = *impl_;
    if (m.health.state == HealthState::Paused && nowMs >= m.retryAtMs && m.db) {
        m.health = {};  // try again; a new failure pauses again, with a new notice
    }
    if (!writable())
        return false;
    if (m.pending.empty() && nowMs - m.lastPruneMs < PruneIntervalMs)
        return true;
    try {
        m.db->exec("BEGIN IMMEDIATE");
        auto& insert = m.statement(
                "INSERT OR IGNORE INTO sample(unit, t, flags, sats, cno, drift, lat, lon, alt, freq, bias)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        for (const auto& [unit, s] : m.pending) {
            insert.bind(1, unit).bind(2, s.utcMs).bind(3, schema::SampleFlags(s));
            insert.bind(4, s.satellitesUsed ? std::optional<std::int64_t>(*s.satellitesUsed) : std::nullopt);
            insert.bind(5, schema::Scaled(s.cnoDbHz, schema::CnoScale));
            insert.bind(6, schema::Scaled(s.driftNsPerS, schema::DriftScale));
            insert.bind(7, schema::Scaled(s.latitudeDeg, schema::DegreeScale));
            insert.bind(8, schema::Scaled(s.longitudeDeg, schema::DegreeScale));
            insert.bind(9, schema::Scaled(s.altitudeM, schema::AltitudeScale));
            insert.bind(10, s.outputOn ? schema::Scaled(s.frequencyHz, schema::FrequencyScale) : std::nullopt);
            insert.bind(11, s.biasNs);
            insert.step();
            const std::int64_t minute = s.utcMs - s.utcMs % 60000;
            auto [dirty, added] = m.dirtyFromMs.try_emplace(unit, minute);
            if (!added && minute < dirty->second)
                dirty->second = minute;
        }
        auto& rollUp = m.statement(
                "INSERT OR REPLACE INTO minute SELECT unit, t - t % 60000, count(*),"
                " sum((flags & 7) = 7), sum((flags & 2) = 0), sum((flags & 1) = 0),"
                " count(sats), min(sats), sum(sats), max(sats), count(cno), min(cno), sum(cno), max(cno),"
                " count(drift), min(drift), sum(drift), max(drift)"
                " FROM sample WHERE unit = ?1 AND t >= ?2 GROUP BY t - t % 60000");
        auto& rollUpTen = m.statement(
            "INSERT OR REPLACE INTO tenminute SELECT unit, t - t % 600000, sum(present), sum(locked), sum(lost),"
            " sum(antenna), sum(sats_n), min(sats_min), sum(sats_sum), max(sats_max),"
            " sum(cno_n), min(cno_min), sum(cno_sum), max(cno_max), sum(drift_n), min(drift_min), sum(drift_sum),"
            " max(drift_max) FROM minute WHERE unit = ?1 AND t >= ?2 GROUP BY t - t % 600000");
        for (const auto& [unit, fromMs] : m.dirtyFromMs) {
            rollUp.bind(1, unit).bind(2, fromMs);
            rollUp.step();
            rollUpTen.bind(1, unit).bind(2, fromMs - fromMs % 600000);
            rollUpTen.step();
        }
        if (nowMs - m.lastPruneMs >= PruneIntervalMs) {
            auto& pruneSamples = m.statement("DELETE FROM sample WHERE unit = ?1 AND t < ?2");
            auto& pruneMinutes = m.statement("DELETE FROM minute WHERE unit = ?1 AND t < ?2");
            auto& pruneTenMinutes = m.statement("DELETE FROM tenminute WHERE unit = ?1 AND t < ?2");
            auto& pruneEvents = m.statement("DELETE FROM event WHERE unit = ?1 AND t < ?2");
            auto& units = m.statement("SELECT id FROM unit");
            while (units.step()) {
                const std::int64_t unit = units.int64(0);
                pruneSamples.bind(1, unit).bind(2, nowMs - SampleRetentionMs);
                pruneSamples.step();
                pruneMinutes.bind(1, unit).bind(2, nowMs - RollupRetentionMs);
                pruneMinutes.step();
                pruneTenMinutes.bind(1, unit).bind(2, nowMs - RollupRetentionMs);
                pruneTenMinutes.step();
                pruneEvents.bind(1, unit).bind(2, nowMs - RollupRetentionMs);
                pruneEvents.step();
            }
            m.lastPruneMs = nowMs;
        }
        m.db->exec("COMMIT");
        if (!m.pending.empty())
            m.pauseTold = false;
        m.pending.clear();
        m.dirtyFromMs.clear();
        return true;
    } catch (const sql::SqlError& error) {
        try {
            m.db->exec("ROLLBACK");
        } catch (const sql::SqlError&) {
        }
        if (error.code() == SQLITE_BUSY)
            return false;  // another process is writing: the batch waits for the next commit
        m.pause(error, nowMs);
        return false;
    }
}

}  // namespace history
