// The store's bad cases: a file that is damaged or not a database, a damaged schema version, a store of
// a newer schema, no space and no permission and their end, rows out of range, a failed read, two
// processes with the same unit, the switch.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <functional>
#include <limits>
#include <tuple>
#include <fstream>
#include <iterator>

#include "history/recorder.h"
#include "history/sqlite_db.h"
#include "history/store.h"
#include "history/store_paths.h"
#include "history_driver.h"

namespace history_test {
namespace {

// Puts a store on a real file into one bad state at a time, then drives recorders over it in
// virtual seconds and checks the health, the notices and what can be read back. The bad states
// come from raw SQL on a second connection, overwritten files, blocked folders and limits on file
// size. Driver supplies the seconds, Recorder turns them into rows, and Samples, Count and Notices
// read the outcome. Notices empties the store's queue, so a test's count covers what came since
// the last call. The switch and path tests change environment variables, which belong to the whole
// process.
const std::u16string Serial = u"TVX-0002";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes notices until an empty one marks the end. They are consumed: a second call on the same
// store returns only what was added in between.
std::vector<std::string> Notices(history::Store& store)
{
    std::vector<std::string> notices;
    for (std::string n = store.takeNotice(); !n.empty(); n = store.takeNotice())
        notices.push_back(n);
    return notices;
}

// Drops the result of forEachSample, so a failed read looks like an empty store here. Tests that
// must tell the two apart call forEachSample themselves.
std::vector<history::Sample> Samples(const history::Store& store, const std::u16string& serial = Serial)
{
    std::vector<history::Sample> samples;
    store.forEachSample(serial, 0, DayOneMs + 100 * DayMs, [&](const history::Sample& s) {
        samples.push_back(s);
        return true;
    });
    return samples;
}

int Count(const std::vector<history::Event>& events, history::EventKind kind)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }));
}

// A store made by this version with its schema version then set to `version`.
void StoreOfVersion(const std::string& path, const char* version)
{
    { history::Store made(path); }
    // The store made above is closed at the end of its own block, so this connection changes the
    // version with no store at work on the file.
    history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
    db.exec((std::string("PRAGMA user_version = ") + version).c_str());
}

TEST(StoreFaults, ADamagedStoreIsMovedAsideOnceAndANewOneRecords)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // A version of 0 is damage only because tables are there: an empty database also reads 0 and
    // is migrated instead. The flipped bit is bit 31 of a signed 32-bit number, so 1 (0x00000001)
    // becomes 0x80000001, which reads as -2147483647.
    const Case cases[] = {
        {"not a database", [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(20000, 'x'); }},
        {"a negative schema version", [](const std::string& path) { StoreOfVersion(path, "-1"); }},
        {"the version's top bit flipped", [](const std::string& path) { StoreOfVersion(path, "-2147483647"); }},
        {"version 0 over tables", [](const std::string& path) { StoreOfVersion(path, "0"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("damaged");
        const std::string path = folder.file("history.sqlite");
        c.make(path);
        // Read before the store opens the path, since afterwards a new file stands there and the
        // old bytes can only be found under the name they were moved to.
        const std::string before = ReadFile(path);

        history::Store store(path);
        EXPECT_EQ(store.health().state, history::HealthState::Ok);
        const auto notices = Notices(store);
        // An ASSERT, because notices[0] is read below and in the loop.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("damaged"), std::string::npos);
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            if (entry.path().filename().string().starts_with("history.sqlite.damaged-2")) {
                ++aside;
                // The damaged file must be moved, not repaired or rewritten: its bytes are the
                // same under the new name, and the notice tells the user that name.
                EXPECT_EQ(ReadFile(entry.path().string()), before);
                EXPECT_NE(notices[0].find(entry.path().string()), std::string::npos);
            }
        }
        EXPECT_EQ(aside, 1);
        Driver d;
        history::Recorder r(store, Serial, "window", d.clock());
        r.opened();
        d.seconds(r, 10);
        r.gone();
        EXPECT_EQ(Samples(store).size(), 10u);
        // Opened while the first store is still open on the same path. A notice here would mean
        // the replacement was itself taken for damaged.
        history::Store again(path);
        EXPECT_TRUE(Notices(again).empty());  // the new store is sound
    }
}

TEST(StoreFaults, AStoreOfANewerSchemaIsLeftAsItIs)
{
    TempFolder folder("newer");
    const std::string path = folder.file("history.sqlite");
    {
        history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
        // A table this code does not know under a version above its own: the file is sound, so it
        // must be neither moved aside like a damaged one nor migrated.
        db.exec("CREATE TABLE future(x); PRAGMA user_version = 99");
    }
    const std::string before = ReadFile(path);

    history::Store store(path);
    EXPECT_EQ(store.health().state, history::HealthState::Off);
    EXPECT_NE(store.health().reason.find("newer"), std::string::npos);
    EXPECT_EQ(Notices(store).size(), 1u);
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 10);
    // The setting change and the closing are events, which take another way in than the samples;
    // with the store off neither may touch the file.
    r.settingChanged("output", "on", "off", "window");
    r.gone();
    EXPECT_EQ(r.health().state, history::HealthState::Off);
    // Byte for byte, after opening, ten seconds of samples and three events: even a harmless write
    // to the header would show.
    EXPECT_EQ(ReadFile(path), before);
    // No value at all, not an empty list: the store does not claim to know that there are no
    // units.
    EXPECT_EQ(store.units(), std::nullopt);
}

TEST(StoreFaults, NoSpacePausesRecordingWithOneNotice)
{
    TempFolder folder("full");
    history::StoreOptions options;
    // 262144 bytes against the 21600 samples fed below leave about 12 bytes for each, rollups
    // included, so the limit is sure to be met.
    options.maxBytes = 256 * 1024;
    history::Store store(folder.file("history.sqlite"), options);
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    std::vector<history::Event> heard;
    r.onEvent = [&](const history::Event& e) { heard.push_back(e); };
    r.opened();
    d.seconds(r, 6 * 3600);  // far more than fits, and the pause retried many times
    // Lost only once the store is full, so that this event can reach `heard` by the callback
    // alone. The signal stays off, which keeps SignalLost the last event heard.
    d.signalOk = false;
    d.seconds(r, 5);
    EXPECT_EQ(r.health().state, history::HealthState::Paused);
    EXPECT_NE(r.health().reason.find("full"), std::string::npos);
    // One notice for the whole pause, although the write was tried again and again over six
    // virtual hours.
    EXPECT_EQ(Notices(store).size(), 1u);
    // The program went on: events still reach the faces, and what was written stays readable.
    EXPECT_EQ(heard.back().kind, history::EventKind::SignalLost);
    EXPECT_GT(Samples(store).size(), 1000u);
    r.gone();
}

TEST(StoreFaults, NoPermissionPausesRecordingWithOneNotice)
{
    TempFolder folder("unwritable");
    // A folder that cannot be made (its parent is a file) stops root as well as a user.
    std::ofstream(folder.file("file")) << "not a folder";
    history::Store store(folder.file("file") + "/tempravox/history.sqlite");
    EXPECT_EQ(store.health().state, history::HealthState::Paused);
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 200);
    // An event given directly by a face, as opposed to one found in the samples, must be just as
    // harmless while the store is paused.
    r.factoryReset("window");
    r.gone();
    EXPECT_EQ(Notices(store).size(), 1u);
    EXPECT_EQ(store.units(), std::nullopt);
}

#ifndef _WIN32
// A full disk for this process's writes: files may grow to `bytes` and no further (their write fails
// with EFBIG, the signal that would end the process ignored), until set() gives more room.
class FileSizeLimit {
public:
    // The signal is ignored in the initialiser list, before the body sets the limit. The other way
    // round, a write past the limit could end the test process by SIGXFSZ's default action.
    explicit FileSizeLimit(rlim_t bytes) : previous_(signal(SIGXFSZ, SIG_IGN))
    {
        // Must come before set(), which builds the new limit from saved_ and would otherwise find
        // a hard limit of 0.
        getrlimit(RLIMIT_FSIZE, &saved_);
        set(bytes);
    }
    // Undone in reverse: the old limit is back before the signal can act again, so no write in
    // between meets the small limit with the default action.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    // Changes only the soft limit. A process without privileges cannot raise a lowered hard limit
    // again, and the test needs the later call with more room to work.
    void set(rlim_t bytes)
    {
        rlimit limit = saved_;
        // setrlimit refuses a soft limit above the hard one, so a request beyond it is cut down to
        // it.
        limit.rlim_cur = std::min(bytes, saved_.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    }

private:
    rlimit saved_{};
    sighandler_t previous_;
};

TEST(StoreFaults, UnitsOpenedOnAFullDiskAreAllRecordedOnceSpaceReturns)
{
    TempFolder folder("full-then-free");
    const std::string path = folder.file("history.sqlite");
    history::Store store(path);
    // Applies to each file the process writes, not to their sum. Declared after the store, it is
    // destroyed before it, so the store closes with the original limit restored.
    FileSizeLimit disk(512 * 1024);

    constexpr int Units = 33;
    Driver d;
    std::vector<std::unique_ptr<history::Recorder>> recorders;
    // Gives one and the same virtual second to each open recorder. All but the last get it from a
    // copy of the driver, whose advance is thrown away; only the last call moves `d`. Feeding `d`
    // to each would pass one second per recorder. It needs at least one recorder, because of
    // back().
    const auto second = [&] {
        for (std::size_t i = 0; i + 1 < recorders.size(); ++i) {
            Driver copy = d;
            copy.second(*recorders[i]);
        }
        d.second(*recorders.back());
    };
    // A unit opened every few seconds, while the store fills and pauses.
    for (int i = 0; i < Units; ++i) {
        // The last two digits are replaced in place, which keeps the serials distinct up to 99: i
        // = 32 gives serial[6] = '3' and serial[7] = '2', so TVX-1032.
        char16_t serial[] = u"TVX-1000";
        serial[6] = static_cast<char16_t>(u'0' + i / 10);
        serial[7] = static_cast<char16_t>(u'0' + i % 10);
        // Held by pointer, so a growing vector never moves a recorder that is already at work.
        recorders.push_back(std::make_unique<history::Recorder>(store, serial, "monitor", d.clock()));
        recorders.back()->opened();
        for (int s = 0; s < 20; ++s)
            second();
    }
    // So far 20 * (1 + 2 + ... + 33) = 11220 samples were fed; these 300 seconds of 33 units add
    // 9900 more.
    for (int s = 0; s < 300; ++s)
        second();
    // Without a pause here the rest would prove nothing about recovery, so the test ends if the
    // limit was not met.
    ASSERT_EQ(store.health().state, history::HealthState::Paused);
    disk.set(32 * 1024 * 1024);
    // Long enough for a retry to come round and for a full minute of ordinary recording after it,
    // which the loop below looks at.
    for (int s = 0; s < 200; ++s)
        second();

    EXPECT_EQ(store.health().state, history::HealthState::Ok);
    const auto units = store.units().value();
    // Units first opened during the pause have to be there as well, not only those the store knew
    // before it filled.
    EXPECT_EQ(units.size(), static_cast<std::size_t>(Units));
    for (const auto& r : recorders) {
        SCOPED_TRACE(std::string(r->serial().begin(), r->serial().end()));
        EXPECT_EQ(r->health().state, history::HealthState::Ok);
        std::int64_t lastMinute = 0;
        ASSERT_TRUE(store.forEachSample(r->serial(), d.nowMs - MinuteMs, d.nowMs, [&](const history::Sample&) {
            ++lastMinute;
            return true;
        }));
        // A minute holds 60 samples. The recorders are still open and write in batches, so the
        // newest seconds may not be committed yet; 50 leaves room for them.
        EXPECT_GE(lastMinute, 50);
    }
}
#endif

// A store that cannot be opened until `mend` runs: recording pauses, then resumes by itself within the
// back-off's longest wait, without a new store or recorder.
void ResumesOnceWritable(const std::string& path, const std::function<void()>& mend)
{
    // The path has to be unusable already at this point: the store is built paused, and the same
    // object has to recover later.
    history::Store store(path);
    EXPECT_EQ(store.health().state, history::HealthState::Paused);
    Driver d;
    history::Recorder r(store, Serial, "monitor", d.clock());
    r.opened();
    // Time for retries that must fail while nothing has been mended yet.
    d.seconds(r, 40);
    EXPECT_EQ(r.health().state, history::HealthState::Paused);
    mend();
    d.seconds(r, 70);
    EXPECT_EQ(store.health().state, history::HealthState::Ok);
    EXPECT_EQ(r.health().state, history::HealthState::Ok);
    r.gone();
    // Only 10 of the seconds fed are asked for, since the successful retry may come late in the 70
    // after the mend.
    EXPECT_GE(Samples(store).size(), 10u);
    // The pause gives its one notice; neither the failed retries nor the recovery adds another.
    EXPECT_EQ(Notices(store).size(), 1u);
}

#ifndef _WIN32
TEST(StoreFaults, AReadOnlyFolderMadeWritableResumesRecording)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; run as a user to see the pause";
    TempFolder folder("read-only");
    const std::filesystem::path below = folder.path / "state";
    std::filesystem::create_directories(below);
    // Read and execute let the owner list and enter the folder but not create a file in it, which
    // is what the store needs to do.
    std::filesystem::permissions(below, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ResumesOnceWritable((below / "history.sqlite").string(),
                        [&] { std::filesystem::permissions(below, std::filesystem::perms::owner_all); });
}
#endif

TEST(StoreFaults, AFolderThatAppearsLaterResumesRecording)
{
    TempFolder folder("folder-later");
    // A file where the folder should be stops root as well as a user.
    const std::string blocked = folder.file("state");
    std::ofstream(blocked) << "not a folder";
    ResumesOnceWritable(blocked + "/history.sqlite", [&] {
        // The file has to go first: create_directories cannot make a folder where a regular file
        // has the name.
        std::filesystem::remove(blocked);
        std::filesystem::create_directories(blocked);
    });
}

TEST(StoreFaults, RowsOutOfRangeAreSkippedAndCounted)
{
    TempFolder folder("out-of-range");
    const std::string path = folder.file("history.sqlite");
    history::Store store(path);
    Driver d;
    history::Recorder r(store, Serial, "monitor", d.clock());
    r.opened();
    d.seconds(r, 60);
    d.signalOk = false;
    d.seconds(r, 5);
    d.signalOk = true;
    d.seconds(r, 55);
    r.gone();
    const std::int64_t fromMs = DayOneMs, toMs = DayOneMs + HourMs;
    // Taken after gone(), with the 60 + 5 + 55 = 120 seconds written, as the figures the damaged
    // rows must leave unchanged.
    const history::Summary before = store.summary(Serial, fromMs, toMs).value();
    const auto columnsBefore = store.columns(Serial, fromMs, toMs, 6).value();
    const std::size_t eventsBefore = store.events(Serial, fromMs, toMs).value().size();
    // One real loss, so that the loss figures compared at the end are not just equal zeros.
    ASSERT_EQ(before.losses, 1);

    constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t Highest = std::numeric_limits<std::int64_t>::max();
    {
        history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
        const std::int64_t unit = db.scalar("SELECT id FROM unit");
        // Binds the unit's id as ?1 and the values in their order from ?2 on, so a list has to
        // follow the numbering in its statement.
        const auto row = [&](const char* sql, std::initializer_list<std::int64_t> values) {
            auto insert = db.prepare(sql);
            int i = 1;
            insert.bind(i++, unit);
            for (const std::int64_t v : values)
                insert.bind(i++, v);
            insert.step();
        };
        for (const std::int64_t t : {std::int64_t{-5000}, Lowest, Highest, std::int64_t{253402300800000}})
            row("INSERT INTO sample(unit, t, flags, sats, cno) VALUES (?1, ?2, 7, 9, ?3)", {t, Highest});
        // A sample in the span whose value no receiver gives, and one with more satellites than there are.
        row("INSERT INTO sample(unit, t, flags, sats, cno) VALUES (?1, ?2, 7, 9, ?3)", {fromMs + 30 * MinuteMs, Highest});
        // 1 << 40 is far beyond a count of satellites. This row is dropped whole, while the one
        // before it stays a sample: hence 120 + 1 below and not 120 + 2.
        row("INSERT INTO sample(unit, t, flags, sats) VALUES (?1, ?2, 7, ?3)", {fromMs + 31 * MinuteMs, 1LL << 40});
        // There is no column list, so the 18 values must match the table's columns in number and
        // order; a column added to either table needs a value here. The table's name is filled in
        // as text because SQL cannot bind one.
        const char* rollup = "INSERT INTO %s VALUES (?1, ?2, ?3, ?4, 0, 0, 0, NULL, NULL, NULL, 1, ?5, ?5, ?5, 0, NULL, NULL, NULL)";
        for (const char* table : {"minute", "tenminute"}) {
            char sql[200];
            std::snprintf(sql, sizeof sql, rollup, table);
            row(sql, {Highest - 1000, 60, 60, 400});             // its end past 64 bits
            row(sql, {Lowest + 5, 60, 60, 400});
            // A minute has 60 seconds and ten minutes have 600, so a billion present seconds would
            // swamp every total it was added to.
            row(sql, {fromMs + 40 * MinuteMs, 1'000'000'000, 0, 400});  // seconds no row can hold
            row(sql, {fromMs + 50 * MinuteMs, 1, 5, 400});       // more locked than present
        }
        // ?4 is used twice, for the duration and the longest, so a bad duration brings a bad
        // longest with it.
        const char* event = "INSERT INTO event(unit, t, kind, duration, count, longest, last, detail, face)"
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?4, ?6, '', 'monitor')";
        // In turn: a last time of Lowest, a duration of -1, a count of Highest, and a time of
        // Highest. The losses among them would change the number of losses or the time of the last
        // one if they were let through.
        for (const auto& [t, kind, duration, count, last] :
             {std::tuple{fromMs + 10 * MinuteMs, "signal-lost", std::int64_t{0}, std::int64_t{1}, Lowest},
              std::tuple{fromMs + 11 * MinuteMs, "signal-regained", std::int64_t{-1}, std::int64_t{1}, fromMs},
              std::tuple{fromMs + 12 * MinuteMs, "signal-lost", std::int64_t{0}, Highest, fromMs},
              std::tuple{Highest, "signal-lost", std::int64_t{0}, std::int64_t{1}, fromMs}}) {
            auto insert = db.prepare(event);
            insert.bind(1, unit).bind(2, t).bind(3, std::string_view(kind)).bind(4, duration).bind(5, count).bind(6, last);
            insert.step();
        }
    }

    std::size_t samples = 0;
    // The widest span there is, so the rows at the extreme times are really asked for and have to
    // be turned away by their values, not by the query's bounds.
    ASSERT_TRUE(store.forEachSample(Serial, Lowest, Highest, [&](const history::Sample& s) {
        EXPECT_TRUE(s.utcMs >= fromMs && s.utcMs < toMs) << s.utcMs;
        ++samples;
        return true;
    }));
    EXPECT_EQ(samples, 120u + 1);  // the one with an odd C/N0 is a sample still, not a value to add up
    EXPECT_EQ(store.events(Serial, Lowest, Highest).value().size(), eventsBefore);
    const history::Summary after = store.summary(Serial, fromMs, toMs).value();
    // The sample added at 30 minutes is handed out by forEachSample, yet the seconds recorded stay
    // as they were.
    EXPECT_EQ(after.secondsRecorded, before.secondsRecorded);
    EXPECT_EQ(after.lockedPercent, before.lockedPercent);
    EXPECT_EQ(after.losses, before.losses);
    EXPECT_EQ(after.longestLossMs, before.longestLossMs);
    EXPECT_EQ(after.lastLossUtcMs, before.lastLossUtcMs);
    const auto columnsAfter = store.columns(Serial, fromMs, toMs, 6).value();
    for (std::size_t i = 0; i < columnsAfter.size(); ++i) {
        // Each of the six columns spans ten minutes: the bad samples at 30 and 31 minutes fall
        // into column 3, the bad rollups at 40 and 50 into columns 4 and 5. An accepted C/N0 of
        // Highest would show in the maximum of column 3.
        EXPECT_EQ(columnsAfter[i].secondsLocked, columnsBefore[i].secondsLocked) << i;
        EXPECT_EQ(columnsAfter[i].secondsAbsent, columnsBefore[i].secondsAbsent) << i;
        EXPECT_EQ(columnsAfter[i].cno.max, columnsBefore[i].cno.max) << i;
    }
    // The widest span of all reads without an overflow, and the sound rows in it.
    const auto all = store.columns(Serial, Lowest, Highest, 3).value();
    // The middle third of the 64-bit range runs from about -3.07e18 to 3.07e18, and so holds the
    // recorded day.
    EXPECT_GT(all[1].secondsLocked, 0);
    EXPECT_GT(store.rowsSkipped(), 0);
}

TEST(StoreFaults, TwoProcessesWithOneUnitRecordItOnce)
{
    TempFolder folder("two");
    const std::string path = folder.file("history.sqlite");
    // Two stores on one file, each with its own connection, stand in for the two processes.
    history::Store windowStore(path), monitorStore(path);
    Driver d;
    history::Recorder window(windowStore, Serial, "window", d.clock());
    history::Recorder monitor(monitorStore, Serial, "monitor", d.clock());
    // The order decides the roles: whoever opens first holds the unit, and the second goes to
    // standby.
    window.opened();
    monitor.opened();
    EXPECT_EQ(window.health().state, history::HealthState::Ok);
    EXPECT_EQ(monitor.health().state, history::HealthState::Standby);
    // The reason names the process that holds the unit. Both recorders live in this one, so the
    // number is the test's own.
    EXPECT_NE(monitor.health().reason.find(std::to_string(getpid())), std::string::npos);
    // The monitor gets a copy of the driver first and the window then moves the real one on, so
    // both see the same second and time passes only once.
    const auto both = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            Driver copy = d;
            copy.second(monitor);
            d.second(window);
        }
    };
    both(60);
    d.signalOk = false;
    both(5);
    d.signalOk = true;
    both(55);
    // The window closes the unit; the monitor takes over at its next commit.
    window.gone();
    d.seconds(monitor, 60);
    EXPECT_EQ(monitor.health().state, history::HealthState::Ok);
    monitor.gone();

    history::Store reader(path, {.readOnly = true});
    const auto samples = Samples(reader);
    // As many samples as seconds from first to last means no gap and no double. For 180 samples
    // the span is 179 seconds, plus 1. The takeover has to leave no hole, although it waits for
    // the monitor's next commit.
    EXPECT_EQ(static_cast<std::int64_t>(samples.size()), (samples.back().utcMs - samples.front().utcMs) / SecondMs + 1);
    EXPECT_GE(samples.size(), 170u);
    const auto events = reader.events(Serial, 0, d.nowMs + 1).value();
    // Both recorders were opened and both saw the signal go and return, but what the one in
    // standby noticed must not be stored a second time.
    EXPECT_EQ(Count(events, history::EventKind::UnitOpened), 1);
    EXPECT_EQ(Count(events, history::EventKind::SignalLost), 1);
    EXPECT_EQ(Count(events, history::EventKind::SignalRegained), 1);
    EXPECT_EQ(Count(events, history::EventKind::UnitGone), 2);  // the window's, then the monitor's
}

TEST(StoreFaults, AReadThatFailsSaysSoAndAnUnknownUnitReadsEmpty)
{
    TempFolder folder("failed-read");
    const std::string path = folder.file("history.sqlite");
    history::Store store(path);
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 30);
    r.gone();
    const std::int64_t toMs = d.nowMs + 1;
    EXPECT_TRUE(store.events(u"OTHER", 0, toMs).value().empty());
    // A unit never seen still gets the number of columns asked for, so a caller can draw them
    // without a special case.
    EXPECT_EQ(store.columns(u"OTHER", 0, toMs, 3).value().size(), 3u);
    EXPECT_TRUE(store.forEachSample(u"OTHER", 0, toMs, [](const history::Sample&) { return true; }));
    {
        history::sql::Database other(path, history::sql::Database::Mode::ReadWriteCreate);
        // The unit table is left in place, so units() still answers while the reads that need the
        // dropped tables must fail.
        other.exec("DROP TABLE sample; DROP TABLE minute; DROP TABLE tenminute; DROP TABLE event");
    }
    EXPECT_EQ(store.units().value(), std::vector<std::u16string>{Serial});
    // No value, where the unknown unit above gave an empty list: a caller can tell a failed read
    // from a unit without history.
    EXPECT_FALSE(store.events(Serial, 0, toMs));
    EXPECT_FALSE(store.columns(Serial, 0, toMs, 3));
    EXPECT_FALSE(store.summary(Serial, 0, toMs));
    EXPECT_FALSE(store.forEachSample(Serial, 0, toMs, [](const history::Sample&) { return true; }));
}

TEST(StoreFaults, AnEmptyDatabaseIsMigratedToTheSchema)
{
    TempFolder folder("migrate");
    const std::string path = folder.file("history.sqlite");
    { history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate); }
    // An opened and closed database has no tables and version 0, so the migration runs from the
    // very start.
    history::Store store(path);
    EXPECT_EQ(store.health().state, history::HealthState::Ok);
    history::sql::Database db(path, history::sql::Database::Mode::ReadOnly);
    // The current schema's version, written out as a number: a new migration step has to change it
    // here and at the end of the next test.
    EXPECT_EQ(db.scalar("PRAGMA user_version"), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('sample', 'minute', 'tenminute', 'event',"
                        " 'unit', 'lease')"),
              6);
}

TEST(StoreFaults, AStoreWithoutTheClockBiasIsReadAsItIsAndMigratedWhenWritten)
{
    TempFolder folder("bias");
    const std::string path = folder.file("history.sqlite");
    Driver d;
    {
        history::Store store(path);
        history::Recorder r(store, Serial, "window", d.clock());
        r.opened();
        d.seconds(r, 20);
        r.gone();
        const auto samples = Samples(store);
        ASSERT_EQ(samples.size(), 20u);
        EXPECT_EQ(samples[0].biasNs, 250'000 + 42 * 0);  // the solution of the sample's own second
        // The simulated bias grows by its drift of 42 ns each second, so sample 19 has 250000 + 42
        // * 19 = 250798. A solution stored with the neighbouring second would be off by 42.
        EXPECT_EQ(samples[19].biasNs, 250'000 + 42 * 19);
    }
    {
        // The store as the first schema had it.
        history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
        // Column and version go together: with version 2 kept, the store would have no sign that
        // the column has to be added.
        db.exec("ALTER TABLE sample DROP COLUMN bias; PRAGMA user_version = 1");
    }
    {
        // A read-only store cannot migrate, so it has to read the table without the column: the
        // bias is missing and the drift beside it still comes through.
        const history::Store reader(path, {.readOnly = true});
        const auto samples = Samples(reader);
        ASSERT_EQ(samples.size(), 20u);
        EXPECT_FALSE(samples[0].biasNs);
        EXPECT_EQ(samples[0].driftNsPerS, 42);
    }
    // Opened for writing, this one migrates the file. The rows already there are kept and get no
    // bias.
    history::Store store(path);
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 5);
    r.gone();
    const auto samples = Samples(store);
    ASSERT_EQ(samples.size(), 25u);
    // Samples 0 to 19 are from before the migration and 20 to 24 from after it, so these two stand
    // on either side of the border.
    EXPECT_FALSE(samples[19].biasNs);
    EXPECT_TRUE(samples[20].biasNs);
    history::sql::Database db(path, history::sql::Database::Mode::ReadOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version"), 2);
}

TEST(RecordingSwitch, OffDeletesWhatWasKeptAndStaysOff)
{
    TempFolder folder("switch");
    const std::string path = folder.file("history.sqlite");
    Driver d;
    {
        history::Store store(path);
        history::Recorder r(store, Serial, "window", d.clock());
        r.opened();
        d.seconds(r, 30);
        r.gone();
        ASSERT_EQ(Samples(store).size(), 30u);
        store.setRecordingEnabled(false);
        // An empty list and not a missing value: switching off deletes the rows but leaves the
        // store readable.
        EXPECT_TRUE(store.units().value().empty());
    }
    // A new store object on the same path, so the switch has to come from disk and not from the
    // memory of the one that set it.
    history::Store store(path);
    EXPECT_FALSE(store.recordingEnabled());
    EXPECT_EQ(store.health().state, history::HealthState::Off);
    {
        history::Recorder r(store, Serial, "window", d.clock());
        r.opened();
        d.seconds(r, 30);
    }
    EXPECT_TRUE(Samples(store).empty());
    store.setRecordingEnabled(true);
    // A new recorder in the same store: switching on again needs no reopening. Only these 30
    // seconds may be found, none from before or during the time it was off.
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 30);
    r.gone();
    EXPECT_EQ(Samples(store).size(), 30u);
}

TEST(RecordingSwitch, TheEnvironmentTurnsRecordingOffWithoutDeleting)
{
    TempFolder folder("environment");
    Driver d;
    {
        history::Store store(folder.file("history.sqlite"));
        history::Recorder r(store, Serial, "window", d.clock());
        r.opened();
        // There is no gone() here; the ten samples have to reach the file as the recorder and the
        // store are destroyed.
        d.seconds(r, 10);
    }
    // Set before the store is built. Below it is unset again before the checks, and the health
    // still has to say Off and name the variable.
    SetEnvironment(history::HistorySwitchVariable, "off");
    history::Store store(folder.file("history.sqlite"));
    {
        history::Recorder r(store, Serial, "window", d.clock());
        r.opened();
        d.seconds(r, 10);
    }
    UnsetEnvironment(history::HistorySwitchVariable);
    EXPECT_EQ(Samples(store).size(), 10u);  // kept, readable, and nothing added
    EXPECT_EQ(store.health().state, history::HealthState::Off);
    EXPECT_NE(store.health().reason.find(history::HistorySwitchVariable), std::string::npos);
    // The variable must not leave the lasting mark that setRecordingEnabled(false) makes, or
    // recording would stay off after the variable is gone.
    EXPECT_FALSE(std::filesystem::exists(folder.file("history.sqlite.recording-off")));
}

TEST(StoreFaults, APathBeyondTheAnsiCodePageHoldsTheStore)
{
    TempFolder folder("utf8");
    // This folder does not exist yet; the store has to create it under the right name.
    const std::filesystem::path below = folder.path / u8"J\u00f6rg \u6771\u4eac";
    const std::u8string path = (below / u8"history.sqlite").u8string();
    // The UTF-8 bytes are copied one by one into a plain string. path.string() would go through
    // the ANSI code page on Windows, which may lack some of these characters.
    history::Store store(std::string(path.begin(), path.end()));
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 10);
    r.gone();
    EXPECT_EQ(Samples(store).size(), 10u);
    EXPECT_TRUE(std::filesystem::exists(below / u8"history.sqlite"));
    store.setRecordingEnabled(false);
    // The switch's file is named from the same path, so it must be decoded as UTF-8 as well to
    // land beside the store.
    EXPECT_TRUE(std::filesystem::exists(below / u8"history.sqlite.recording-off"));
}

#ifdef _WIN32
TEST(StorePaths, BelowLocalAppDataAndProgramDataInUtf8)
{
    _wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\Jos\u00e9\\AppData\\Local");
    // The variable is set as wide text, and the path must come back in UTF-8, with the accented
    // letter as the two bytes C3 A9.
    EXPECT_EQ(history::DefaultStorePath(), "C:\\Users\\Jos\xc3\xa9\\AppData\\Local\\Tempravox\\history.sqlite");
    _wputenv_s(L"ProgramData", L"C:\\ProgramData");
    EXPECT_EQ(history::SystemStorePath(), "C:\\ProgramData\\Tempravox\\history.sqlite");
}
#else
TEST(StorePaths, FollowXdgStateHomeElseHome)
{
    SetEnvironment("XDG_STATE_HOME", "/state");
    EXPECT_EQ(history::DefaultStorePath(), "/state/tempravox/history.sqlite");
    SetEnvironment("XDG_STATE_HOME", "relative");  // not absolute: ignored, as XDG says
    SetEnvironment("HOME", "/home/u");
    EXPECT_EQ(history::DefaultStorePath(), "/home/u/.local/state/tempravox/history.sqlite");
    UnsetEnvironment("XDG_STATE_HOME");
    // The system path does not follow HOME, which is still set to a user's folder at this point.
    EXPECT_EQ(history::SystemStorePath(), "/var/lib/tempravox/history.sqlite");
}
#endif

}  // namespace
}  // namespace history_test
