/*
 * Keeps the history in one SQLite file and reports SQLite's failures as a health state. Samples
 * queue in memory until commit writes them, remakes the rollups they touch and prunes, all in one
 * transaction; appendEvent commits that queue first and then writes its event at once. An error
 * other than a busy lock pauses recording: the queue is dropped and writable() is false until
 * retryIfDue finds the back-off over. Off, unlike Paused, is not retried. Opening runs from
 * tryOpen through open, connect and migrate, with moveAside taking a damaged file out of the way.
 */
#include "history/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "history/store_impl.h"
#include "history/store_paths.h"
#include "history/store_schema.h"

namespace history {

namespace fs = std::filesystem;

namespace {

// After a failure recording tries again this much later, twice as late after each failure again, up to
// the most.
constexpr std::int64_t FirstRetryMs = 1000;
constexpr std::int64_t MostRetryMs = 60 * 1000;
constexpr std::int64_t PruneIntervalMs = 3600 * 1000;

// A private store has no file, so the callers skip the folder, the lock file and the switch file
// for it.
bool InMemory(const std::string& path)
{
    return path == ":memory:";
}

// Store paths are UTF-8, as SQLite takes them; a narrow path on Windows would be read in the ANSI code page.
fs::path FilePath(const std::string& path)
{
    return fs::path(std::u8string(path.begin(), path.end()));
}

// The file's mere presence means off; its text is only for a person who finds it.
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
    // The Windows function takes its arguments in the opposite order to the POSIX one.
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string LockFile(const std::string& path)
{
    return path + ".lock";
}

// The cases compare primary codes, which is what SqlError carries. SQLITE_FULL also comes from the
// page limit set in open().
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

// Writes each UTF-16 unit low byte first, whatever the machine's byte order, so a store can be
// read on another platform: "A1" becomes 41 00 31 00. The bytes are bound as a blob and never pass
// through a text conversion.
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
    // An odd byte at the end is ignored: a key of three bytes gives one unit. The casts to
    // unsigned char matter, as a byte from 0x80 up could otherwise be sign-extended and set the
    // upper bits.
    for (std::size_t i = 0; i + 1 < key.size(); i += 2)
        serial.push_back(static_cast<char16_t>(static_cast<unsigned char>(key[i]) |
                                               static_cast<unsigned char>(key[i + 1]) << 8));
    return serial;
}

// Looks in the two caches, then in the table, and inserts only when `create` is set. With `create`
// it gives an id or throws, which is why the writers dereference the result unchecked. An id from
// an insert goes into createdUnitIds, apart from those read from the table.
std::optional<std::int64_t> Store::Impl::unitId(const std::u16string& serial, bool create)
{
    for (const auto* known : {&unitIds, &createdUnitIds})
        if (const auto found = known->find(serial); found != known->end())
            return found->second;
    const std::string key = SerialKey(serial);
    auto& select = statement("SELECT id FROM unit WHERE serial = ?1");
    select.bindBlob(1, key.data(), key.size());
    if (select.step()) {
        const std::int64_t id = select.int64(0);
        // The id is read before the reset, which ends the row. Without the reset the reused
        // statement would stay in mid-run and refuse its next bind.
        select.reset();
        return unitIds[serial] = id;
    }
    if (!create)
        return std::nullopt;
    auto& insert = statement("INSERT INTO unit(serial) VALUES (?1)");
    insert.bindBlob(1, key.data(), key.size());
    insert.step();
    return createdUnitIds[serial] = db->lastInsertRowId();
}

void Store::Impl::pause(const sql::SqlError& error, std::int64_t nowMs)
{
    pause(PauseReason(error), nowMs);
}

// Drops the queue, sets the time of the next try and tells the user once per run of failures. From
// a wait of 1000 ms, failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds.
void Store::Impl::pause(const std::string& reason, std::int64_t nowMs)
{
    pending.clear();
    // Brings the wait into range before its first use, whatever value it starts from.
    retryAfterMs = std::clamp(retryAfterMs, FirstRetryMs, MostRetryMs);
    retryAtMs = nowMs + retryAfterMs;
    retryAfterMs = std::min(2 * retryAfterMs, MostRetryMs);
    health = {HealthState::Paused, reason};
    if (pauseTold)
        return;
    pauseTold = true;
    notice("History recording paused: " + health.reason + ". The program goes on; recording resumes when "
           "the store can be written again.");
}

// Ends a run of failures: the next pause gives a notice again and starts from the shortest wait.
void Store::Impl::written()
{
    pauseTold = false;
    retryAfterMs = FirstRetryMs;
}

// Leaves Paused before anything has been written, so that writable() lets the next write through
// as the actual test. If the earlier failure left no connection, the store is opened again here,
// and that may pause it once more.
void Store::Impl::retryIfDue(std::int64_t nowMs)
{
    if (health.state != HealthState::Paused || nowMs < retryAtMs)
        return;
    health = RunningHealth(switchedOff);  // a new failure pauses again
    if (!db)
        tryOpen(nowMs);
}

// The health of a store in which nothing has failed. The switch is looked at before the
// environment variable, so its reason is the one shown when both are off.
Health Store::Impl::RunningHealth(bool switchedOff)
{
    if (switchedOff)
        return {HealthState::Off, "recording is switched off"};
    if (RecordingOffByEnvironment())
        return {HealthState::Off, std::string("recording is off (") + HistorySwitchVariable + "=off)"};
    return {};
}

void Store::Impl::close()
{
    statements.clear();  // before the connection they belong to
    db.reset();
    // Ids belong to one file; a new store started in its place hands out its own.
    unitIds.clear();
    createdUnitIds.clear();
    leases.close();
}

void Store::Impl::moveAside()
{
    close();
    const std::string aside = path + ".damaged-" + DateStamp();
    // This overload throws filesystem_error, which tryOpen turns into a pause. The connection is
    // closed by then, since Windows does not let an open SQLite file be renamed.
    fs::rename(FilePath(path), FilePath(aside));
    // SQLite finds these files by the store's name, so left behind they would be taken for the new
    // store's.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        fs::remove(FilePath(path + suffix), ignored);
    }
    notice("The history store was damaged; it was moved to " + aside + " and a new one started.");
}

// Connects, moving a file that is not a database, or a damaged one, aside once.
void Store::Impl::connect()
{
    const auto mode = options.readOnly ? sql::Database::Mode::ReadOnly : sql::Database::Mode::ReadWriteCreate;
    for (int attempt = 0;; ++attempt) {
        // Outside the try on purpose: a failure to open the file says nothing about its contents,
        // so it goes to the caller and nothing is moved.
        db = std::make_unique<sql::Database>(path, mode);
        try {
            // Reading the schema is where a file that is not a database, or a damaged one, fails.
            (void)db->scalar("SELECT count(*) FROM sqlite_master");
            return;
        } catch (const sql::SqlError& error) {
            // Only the two codes that mean damage lead to a move. A busy lock or an I/O error is
            // passed on, and so is damage on the second attempt, which keeps the loop to two
            // rounds.
            if ((error.code() != SQLITE_NOTADB && error.code() != SQLITE_CORRUPT) || options.readOnly || attempt > 0)
                throw;
            moveAside();
        }
    }
}

// A schema version below 0, or 0 on a file that has tables, was written by no version: damage.
bool Store::Impl::versionDamaged(std::int64_t version)
{
    // A file just created has version 0 and no tables, and so passes as new.
    return version < 0 || (version == 0 && db->scalar("SELECT count(*) FROM sqlite_master") > 0);
}

// Expects a version no higher than the current one, which open() has made sure of. One transaction
// covers the whole migration, so a failure on the way rolls back to the schema the file had.
void Store::Impl::migrate(std::int64_t version)
{
    if (version == schema::CurrentVersion)
        return;
    sql::Transaction transaction(*db);
    schema::Migrate(*db, static_cast<int>(version));
    transaction.commit();
}

// Returns false when the store is to stay off, with health already set, and throws when SQLite
// fails. On success health is left alone, so a store switched off keeps that state while open for
// reading.
bool Store::Impl::open()
{
    if (!options.readOnly && !InMemory(path)) {
        std::error_code ignored;  // a folder that cannot be made shows as the open's failure
        fs::create_directories(FilePath(path).parent_path(), ignored);
    }
    connect();
    std::int64_t version = db->scalar("PRAGMA user_version");
    // Checked before any statement that writes, so that a newer store stays unchanged.
    if (version > schema::CurrentVersion) {
        close();
        health = {HealthState::Off, "the store was written by a newer version of Tempravox (schema " +
                                        std::to_string(version) + "); it is left as it is"};
        notice("History is off: " + health.reason + ".");
        return false;
    }
    if (versionDamaged(version)) {
        if (options.readOnly) {
            close();
            health = {HealthState::Off, "the store is damaged (schema " + std::to_string(version) + ")"};
            return false;
        }
        moveAside();
        connect();
        // The replacement file is empty, so migrate has to build the schema from the beginning.
        version = 0;
    }
    // The member, not the local of the same name. A read-only store keeps this number, possibly an
    // older one, because it returns before the migration.
    this->version = static_cast<int>(version);
    if (!InMemory(path))
        leases.open(LockFile(path), options.readOnly);
    if (options.readOnly)
        return true;
    if (options.maxBytes > 0) {
        const std::int64_t pageSize = db->scalar("PRAGMA page_size");
        // SQLite counts the limit in whole pages: 1048576 bytes with pages of 4096 make 256. A
        // write that needs more fails with SQLITE_FULL and pauses recording. The limit belongs to
        // the connection, so each opening for writing sets it again.
        const std::string limit = "PRAGMA max_page_count = " + std::to_string(options.maxBytes / pageSize);
        db->exec(limit.c_str());
    }
    // In WAL mode readers in other processes can go on while one process writes.
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = NORMAL");  // WAL: a killed process loses nothing committed
    migrate(version);
    this->version = schema::CurrentVersion;
    return true;
}

// Both handlers close what was half opened, and the missing connection is what makes retryIfDue
// open the store again. A read-only store goes to Off instead of Paused and so is not retried.
void Store::Impl::tryOpen(std::int64_t nowMs)
{
    try {
        (void)open();
    } catch (const sql::SqlError& error) {
        close();
        if (options.readOnly)
            health = {HealthState::Off, std::string("the store cannot be read (") + error.what() + ")"};
        else
            pause(error, nowMs);
    } catch (const fs::filesystem_error& error) {
        close();
        pause(std::string("the damaged store could not be moved aside (") + error.what() + ")", nowMs);
    }
}

Store::Store(std::string path, StoreOptions options) : path_(std::move(path)), impl_(std::make_unique<Impl>())
{
    Impl& m = *impl_;
    m.path = path_;
    m.options = options;
    if (path_.empty()) {
        m.health = {HealthState::Off,
                    std::string("there is no place for a store (") + StoreHomeVariable + " is not set)"};
        return;
    }
    // Every query on the path reports instead of throwing: a store may sit in a folder this user may not
    // search (the monitor's, for anyone outside its group).
    std::error_code unseen;  // a switch file that cannot be seen switches nothing
    m.switchedOff = !InMemory(path_) && fs::exists(FilePath(SwitchFile(path_)), unseen);
    // Set before the opening, which replaces it only on failure. A store switched off is still
    // opened, so what it holds can be read and recording can be turned on later.
    m.health = Impl::RunningHealth(m.switchedOff);
    if (options.readOnly && !InMemory(path_)) {
        std::error_code error;
        const bool there = fs::exists(FilePath(path_), error);
        // exists() gives false on an error as well, so the error is tested first to tell an
        // unreadable folder from an absent store.
        if (error) {
            m.health = {HealthState::Off, "the store cannot be read (" + error.message() + ")"};
            return;
        }
        if (!there) {
            m.health = {HealthState::Off, "there is no store"};
            return;
        }
    }
    // With time 0 a failed opening sets its retry at most 60000 ms after the epoch, so the first
    // commit with a real clock tries again at once.
    m.tryOpen(0);
}

// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// destroy it.
Store::~Store() = default;

Health Store::health() const
{
    return impl_->health;
}

std::string Store::takeNotice()
{
    // Gives the oldest notice, one a call; a caller wanting all of them repeats until the text is
    // empty.
    if (impl_->notices.empty())
        return {};
    std::string text = std::move(impl_->notices.front());
    impl_->notices.pop_front();
    return text;
}

// Tells what is set, not how the store fares: a paused store still counts as enabled.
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
        // Set after the deletion, which depends on the connection and not on health. It also
        // replaces Paused, so no retry turns recording back on.
        m.health = {HealthState::Off, "recording is switched off"};
    } else if (m.health.state == HealthState::Off && m.db) {
        // Only a store with a connection leaves Off here; one closed for its newer schema has none
        // and stays off. A paused store keeps its back-off.
        m.health = Impl::RunningHealth(false);
    }
}

bool Store::deleteAll()
{
    Impl& m = *impl_;
    // The queue goes first, so samples not yet written cannot reappear with the next commit.
    m.pending.clear();
    if (!m.db || m.options.readOnly)
        return false;
    try {
        WriteTransaction transaction(m);
        m.db->exec("DELETE FROM sample; DELETE FROM minute; DELETE FROM tenminute; DELETE FROM event;"
                   " DELETE FROM lease; DELETE FROM unit");
        transaction.commit();
        // Forgotten only after the commit: had the deletion been rolled back, the cached ids would
        // still be valid.
        m.unitIds.clear();
        m.leases.dropAll();  // the ids are handed out afresh
        // SQLite refuses VACUUM inside a transaction, so it follows the commit. It gives the freed
        // pages back to the file system.
        m.db->exec("VACUUM");
        return true;
    } catch (const sql::SqlError&) {
        return false;
    }
}

bool Store::writable() const
{
    const Impl& m = *impl_;
    return m.db && !m.options.readOnly && m.health.state == HealthState::Ok;
}

// Only queues; SQLite is not touched until commit. Samples that come while the store is paused or
// off are dropped, so the queue does not grow through a long pause.
void Store::appendSample(const std::u16string& serial, const Sample& sample)
{
    if (writable())
        impl_->pending[serial].push_back(sample);
}

namespace {

struct EventRow {
    std::int64_t id = 0;
    std::int64_t t = 0;
    std::int64_t count = 0;
};

std::optional<EventRow> LastOfKind(Store::Impl& m, std::int64_t unit, EventKind kind)
{
    // The id settles equal times in favour of the row inserted last. LIMIT 1 leaves the statement
    // standing on its row, hence the reset below.
    auto& select = m.statement("SELECT id, t, count FROM event WHERE unit = ?1 AND kind = ?2 ORDER BY t DESC, id DESC LIMIT 1");
    select.bind(1, unit).bind(2, std::string_view(EventKindName(kind)));
    std::optional<EventRow> row;
    if (select.step())
        row = EventRow{select.int64(0), select.int64(1), select.int64(2)};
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

// Folds a loss (or fault) that begins within CoalesceWindowMs of the end of the previous one into
// that episode: its start event counts one more, and its end event later takes the new end, the summed
// duration and the longest. Returns the id of the event folded into, or nullopt to insert a new one.
// Rows out of range (a damaged store) are not folded into.
std::optional<std::int64_t> Fold(Store::Impl& m, std::int64_t unit, const Event& e)
{
    // An example in seconds: lost at 0 and regained at 10 leaves both rows at count 1. Lost at 30
    // is 20 after that end, so the start row goes to count 2. Regained at 35 after 5 moves the end
    // row to 35 with count 2, duration 15 and longest 10. Lost at 100 is 65 after the end and gets
    // a new row.
    const auto pair = Pair(e.kind);
    if (!pair)
        return std::nullopt;
    const auto start = LastOfKind(m, unit, pair->first);
    const auto end = LastOfKind(m, unit, pair->second);
    // An end older than the start belongs to an earlier episode, so the present one has no end row
    // to fold into yet.
    if (!start || !end || end->t < start->t || !schema::SaneTime(start->t) || !schema::SaneTime(end->t))
        return std::nullopt;
    if (e.kind == pair->first) {
        // A folded start keeps its time, so the order of times cannot show that its loss is still
        // open; unequal counts do. A gap of exactly CoalesceWindowMs is no longer folded.
        if (end->count != start->count || e.utcMs - end->t >= CoalesceWindowMs)
            return std::nullopt;
        auto& update = m.statement("UPDATE event SET count = count + 1, last = ?2 WHERE id = ?1");
        update.bind(1, start->id).bind(2, e.utcMs);
        update.step();
        return start->id;
    }
    // The start is one ahead only while a folded loss waits for its end. Otherwise this end gets a
    // row of its own.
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
        // The commit may itself have paused the store, so the first check no longer holds.
        if (!writable())
            return event;
        WriteTransaction transaction(m);
        const std::int64_t unit = *m.unitId(serial, true);
        std::optional<std::int64_t> id = Fold(m, unit, event);
        if (!id) {
            // A new row is an episode of one: its duration is also its longest and its time also
            // its last, so ?4 and ?2 each fill two columns.
            auto& insert = m.statement("INSERT INTO event(unit, t, kind, duration, count, longest, last, detail, face)"
                                        " VALUES (?1, ?2, ?3, ?4, 1, ?4, ?2, ?5, ?6)");
            insert.bind(1, unit).bind(2, event.utcMs).bind(3, std::string_view(EventKindName(event.kind)))
                .bind(4, event.durationMs).bind(5, std::string_view(event.detail)).bind(6, std::string_view(event.face));
            insert.step();
            id = m.db->lastInsertRowId();
        }
        // Read back inside the transaction, so the caller gets the totals after folding and no
        // other process can change them in between.
        auto& select = m.statement("SELECT t, kind, duration, count, longest, last, detail, face FROM event WHERE id = ?1");
        select.bind(1, *id);
        const std::optional<Event> stored = select.step() ? EventFromRow(select) : std::nullopt;
        select.reset();
        transaction.commit();
        return stored.value_or(event);
    } catch (const sql::SqlError& error) {
        // A lock held by another process is no fault of the store, so recording does not pause for
        // it.
        if (error.code() != SQLITE_BUSY)
            m.pause(error, event.utcMs);
        return event;
    }
}

namespace {

// The batch's samples; returns, per unit, the first minute they touched.
std::map<std::int64_t, std::int64_t> InsertSamples(Store::Impl& m)
{
    std::map<std::int64_t, std::int64_t> dirtyFromMs;
    // A row that clashes with a kept one is skipped and the kept one stands. This reference is
    // held while unitId fetches other statements, so statement() must keep earlier references
    // valid.
    auto& insert = m.statement("INSERT OR IGNORE INTO sample(unit, t, flags, sats, cno, drift, lat, lon, alt, freq, bias)"
                               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (const auto& [serial, samples] : m.pending) {
        const std::int64_t unit = *m.unitId(serial, true);
        for (const Sample& s : samples) {
            insert.bind(1, unit).bind(2, s.utcMs).bind(3, schema::SampleFlags(s));
            // A missing value is bound as NULL explicitly. step() keeps the bindings, so a
            // parameter left out would carry over the value of the previous sample.
            insert.bind(4, s.satellitesUsed ? std::optional<std::int64_t>(*s.satellitesUsed) : std::nullopt);
            insert.bind(5, schema::Scaled(s.cnoDbHz, schema::CnoScale));
            insert.bind(6, schema::Scaled(s.driftNsPerS, schema::DriftScale));
            insert.bind(7, schema::Scaled(s.latitudeDeg, schema::DegreeScale));
            insert.bind(8, schema::Scaled(s.longitudeDeg, schema::DegreeScale));
            insert.bind(9, schema::Scaled(s.altitudeM, schema::AltitudeScale));
            // A frequency is kept only while the output is on; otherwise the column is NULL.
            insert.bind(10, s.outputOn ? schema::Scaled(s.frequencyHz, schema::FrequencyScale) : std::nullopt);
            insert.bind(11, s.biasNs);
            insert.step();
            // The start of the sample's minute: 125500 gives 120000.
            const std::int64_t minute = s.utcMs - s.utcMs % 60000;
            auto [dirty, added] = dirtyFromMs.try_emplace(unit, minute);
            // Samples may come out of order, so a later one can still move the start back.
            if (!added && minute < dirty->second)
                dirty->second = minute;
        }
    }
    return dirtyFromMs;
}

// The minutes (and their ten minutes) from each unit's first touched one, made again from the samples.
void RollUp(Store::Impl& m, const std::map<std::int64_t, std::int64_t>& dirtyFromMs)
{
    // Counts the samples afresh instead of adding to the old row, so running it twice over a
    // minute gives the same result. Each comparison yields 0 or 1, which makes its sum a count of
    // rows. count(sats) and the like pass over NULL, so a mean is the sum divided by that count.
    auto& rollUp = m.statement(
        "INSERT OR REPLACE INTO minute SELECT unit, t - t % 60000, count(*),"
        " sum((flags & ?3) = ?3), sum((flags & ?4) = 0), sum((flags & ?5) = 0),"
        " count(sats), min(sats), sum(sats), max(sats), count(cno), min(cno), sum(cno), max(cno),"
        " count(drift), min(drift), sum(drift), max(drift)"
        " FROM sample WHERE unit = ?1 AND t >= ?2 GROUP BY t - t % 60000");
    // Built from the minute rows, so it has to run after them. Counts and sums add up and extremes
    // combine, which keeps the wider rows exact.
    auto& rollUpTen = m.statement(
        "INSERT OR REPLACE INTO tenminute SELECT unit, t - t % 600000, sum(present), sum(locked), sum(lost),"
        " sum(antenna), sum(sats_n), min(sats_min), sum(sats_sum), max(sats_max),"
        " sum(cno_n), min(cno_min), sum(cno_sum), max(cno_max), sum(drift_n), min(drift_min), sum(drift_sum),"
        " max(drift_max) FROM minute WHERE unit = ?1 AND t >= ?2 GROUP BY t - t % 600000");
    for (const auto& [unit, fromMs] : dirtyFromMs) {
        rollUp.bind(1, unit).bind(2, fromMs).bind(3, schema::FlagLocked).bind(4, schema::FlagSignalOk)
            .bind(5, schema::FlagAntennaOk);
        rollUp.step();
        // Goes back to the start of the ten minutes: 780000 becomes 600000. Starting at the
        // touched minute would replace the row with one that lacks the minutes before it.
        rollUpTen.bind(1, unit).bind(2, fromMs - fromMs % 600000);
        rollUpTen.step();
    }
}

// What is past its retention, of every unit.
void Prune(Store::Impl& m, std::int64_t nowMs)
{
    auto& pruneSamples = m.statement("DELETE FROM sample WHERE unit = ?1 AND t < ?2");
    auto& pruneMinutes = m.statement("DELETE FROM minute WHERE unit = ?1 AND t < ?2");
    auto& pruneTenMinutes = m.statement("DELETE FROM tenminute WHERE unit = ?1 AND t < ?2");
    auto& pruneEvents = m.statement("DELETE FROM event WHERE unit = ?1 AND t < ?2");
    auto& units = m.statement("SELECT id FROM unit");
    // The unit rows themselves stay, so ids remain valid and the loop does not delete from the
    // table it is reading.
    while (units.step()) {
        const std::int64_t unit = units.int64(0);
        // A row exactly at the limit is kept, as the comparison is strictly less.
        pruneSamples.bind(1, unit).bind(2, nowMs - SampleRetentionMs);
        pruneSamples.step();
        for (auto* prune : {&pruneMinutes, &pruneTenMinutes, &pruneEvents}) {
            prune->bind(1, unit).bind(2, nowMs - RollupRetentionMs);
            prune->step();
        }
    }
}

}  // namespace

bool Store::commit(std::int64_t nowMs)
{
    Impl& m = *impl_;
    // Comes before the writable check, or a paused store would never get its next try.
    m.retryIfDue(nowMs);
    if (!writable())
        return false;
    const bool prune = nowMs - m.lastPruneMs >= PruneIntervalMs;
    // With nothing to write no transaction is opened, so idle commits do not compete for the write
    // lock. Pruning goes ahead on its own when no samples come.
    if (m.pending.empty() && !prune)
        return true;
    try {
        WriteTransaction transaction(m);
        // The argument is evaluated first, so the samples are in the table before they are rolled
        // up. Pruning follows, so late samples past their retention still count in the rollups
        // before they go.
        RollUp(m, InsertSamples(m));
        if (prune)
            Prune(m, nowMs);
        transaction.commit();
        // Noted only after the commit, so a prune that failed is due again at the next one.
        if (prune)
            m.lastPruneMs = nowMs;
        // Looks at the queue before it is cleared: only a commit that wrote samples ends the
        // back-off, not one that merely pruned.
        if (!m.pending.empty())
            m.written();
        m.pending.clear();
        return true;
    } catch (const sql::SqlError& error) {
        if (error.code() == SQLITE_BUSY)
            return false;  // another process is writing: the batch waits for the next commit
        m.pause(error, nowMs);
        return false;
    }
}

}  // namespace history
