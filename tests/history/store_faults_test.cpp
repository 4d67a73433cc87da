// The store's bad cases: a process killed while it writes, a file that is damaged or not a database, a
// store of a newer schema, no space and no permission, two processes with the same unit, the switch.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "history/recorder.h"
#include "history/sqlite_db.h"
#include "history/store.h"
#include "history/store_paths.h"
#include "history_driver.h"

namespace history_test {
namespace {

const std::u16string Serial = u"TVX-0002";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Notices(history::Store& store)
{
    std::vector<std::string> notices;
    for (std::string n = store.takeNotice(); !n.empty(); n = store.takeNotice())
        notices.push_back(n);
    return notices;
}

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

#ifndef _WIN32  // fork and SIGKILL
TEST(StoreFaults, KilledWhileWritingLosesAtMostTheLastSeconds)
{
    TempFolder folder("killed");
    const std::string path = folder.file("history.sqlite");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Records as fast as it can, telling the parent each virtual second it has committed.
        close(pipeEnds[0]);
        history::Store store(path);
        Driver d;
        history::Recorder r(store, Serial, "monitor", d.clock());
        r.opened();
        for (;;) {
            d.second(r);
            if ((d.nowMs - DayOneMs) % history::CommitIntervalMs == 0) {
                const std::int64_t committed = d.nowMs;
                if (write(pipeEnds[1], &committed, sizeof committed) != sizeof committed)
                    _exit(1);
            }
        }
    }
    close(pipeEnds[1]);
    std::int64_t committed = 0;
    while (committed < DayOneMs + 20 * MinuteMs)
        ASSERT_EQ(read(pipeEnds[0], &committed, sizeof committed), static_cast<ssize_t>(sizeof committed));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    history::Store store(path);
    EXPECT_EQ(store.health().state, history::HealthState::Ok);
    EXPECT_TRUE(Notices(store).empty());
    const auto samples = Samples(store);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front().utcMs, DayOneMs);
    // Everything the child had committed is there, without a gap.
    EXPECT_GE(samples.back().utcMs, committed - history::CommitIntervalMs - SecondMs);
    EXPECT_EQ(static_cast<std::int64_t>(samples.size()), (samples.back().utcMs - samples.front().utcMs) / SecondMs + 1);
    // And the store records on, the dead process's claim taken over once it lapsed (it may have been
    // renewed just before a commit the kill cut off).
    Driver d;
    d.nowMs = samples.back().utcMs + history::CommitIntervalMs + history::LeaseTimeoutMs + 5 * SecondMs;
    history::Recorder r(store, Serial, "monitor", d.clock());
    r.opened();
    d.seconds(r, 20);
    EXPECT_EQ(r.health().state, history::HealthState::Ok);
    r.gone();
    EXPECT_GE(Samples(store).size(), samples.size() + 19);
}
#endif

TEST(StoreFaults, AFileThatIsNotADatabaseIsMovedAsideOnce)
{
    TempFolder folder("damaged");
    const std::string path = folder.file("history.sqlite");
    const std::string garbage(20000, 'x');
    std::ofstream(path, std::ios::binary) << garbage;

    history::Store store(path);
    EXPECT_EQ(store.health().state, history::HealthState::Ok);
    const auto notices = Notices(store);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("damaged"), std::string::npos);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        if (entry.path().filename().string().starts_with("history.sqlite.damaged-2")) {
            ++aside;
            EXPECT_EQ(ReadFile(entry.path().string()), garbage);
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
    history::Store again(path);
    EXPECT_TRUE(Notices(again).empty());  // the new store is sound
}

TEST(StoreFaults, AStoreOfANewerSchemaIsLeftAsItIs)
{
    TempFolder folder("newer");
    const std::string path = folder.file("history.sqlite");
    {
        history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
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
    r.settingChanged("output", "on", "off", "window");
    r.gone();
    EXPECT_EQ(r.health().state, history::HealthState::Off);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(store.units(), std::nullopt);
}

TEST(StoreFaults, NoSpacePausesRecordingWithOneNotice)
{
    TempFolder folder("full");
    history::StoreOptions options;
    options.maxBytes = 256 * 1024;
    history::Store store(folder.file("history.sqlite"), options);
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    std::vector<history::Event> heard;
    r.onEvent = [&](const history::Event& e) { heard.push_back(e); };
    r.opened();
    d.seconds(r, 6 * 3600);  // far more than fits, and the pause retried many times
    d.signalOk = false;
    d.seconds(r, 5);
    EXPECT_EQ(r.health().state, history::HealthState::Paused);
    EXPECT_NE(r.health().reason.find("full"), std::string::npos);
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
    r.factoryReset("window");
    r.gone();
    EXPECT_EQ(Notices(store).size(), 1u);
    EXPECT_EQ(store.units(), std::nullopt);
}

TEST(StoreFaults, TwoProcessesWithOneUnitRecordItOnce)
{
    TempFolder folder("two");
    const std::string path = folder.file("history.sqlite");
    history::Store windowStore(path), monitorStore(path);
    Driver d;
    history::Recorder window(windowStore, Serial, "window", d.clock());
    history::Recorder monitor(monitorStore, Serial, "monitor", d.clock());
    window.opened();
    monitor.opened();
    EXPECT_EQ(window.health().state, history::HealthState::Ok);
    EXPECT_EQ(monitor.health().state, history::HealthState::Standby);
    EXPECT_NE(monitor.health().reason.find(std::to_string(getpid())), std::string::npos);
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
    EXPECT_EQ(static_cast<std::int64_t>(samples.size()), (samples.back().utcMs - samples.front().utcMs) / SecondMs + 1);
    EXPECT_GE(samples.size(), 170u);
    const auto events = reader.events(Serial, 0, d.nowMs + 1).value();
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
    EXPECT_EQ(store.columns(u"OTHER", 0, toMs, 3).value().size(), 3u);
    EXPECT_TRUE(store.forEachSample(u"OTHER", 0, toMs, [](const history::Sample&) { return true; }));
    {
        history::sql::Database other(path, history::sql::Database::Mode::ReadWriteCreate);
        other.exec("DROP TABLE sample; DROP TABLE minute; DROP TABLE tenminute; DROP TABLE event");
    }
    EXPECT_EQ(store.units().value(), std::vector<std::u16string>{Serial});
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
    history::Store store(path);
    EXPECT_EQ(store.health().state, history::HealthState::Ok);
    history::sql::Database db(path, history::sql::Database::Mode::ReadOnly);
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
        EXPECT_EQ(samples[19].biasNs, 250'000 + 42 * 19);
    }
    {
        // The store as the first schema had it.
        history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
        db.exec("ALTER TABLE sample DROP COLUMN bias; PRAGMA user_version = 1");
    }
    {
        const history::Store reader(path, {.readOnly = true});
        const auto samples = Samples(reader);
        ASSERT_EQ(samples.size(), 20u);
        EXPECT_FALSE(samples[0].biasNs);
        EXPECT_EQ(samples[0].driftNsPerS, 42);
    }
    history::Store store(path);
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 5);
    r.gone();
    const auto samples = Samples(store);
    ASSERT_EQ(samples.size(), 25u);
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
        EXPECT_TRUE(store.units().value().empty());
    }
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
        d.seconds(r, 10);
    }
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
    EXPECT_FALSE(std::filesystem::exists(folder.file("history.sqlite.recording-off")));
}

TEST(StoreFaults, APathBeyondTheAnsiCodePageHoldsTheStore)
{
    TempFolder folder("utf8");
    const std::filesystem::path below = folder.path / u8"J\u00f6rg \u6771\u4eac";
    const std::u8string path = (below / u8"history.sqlite").u8string();
    history::Store store(std::string(path.begin(), path.end()));
    Driver d;
    history::Recorder r(store, Serial, "window", d.clock());
    r.opened();
    d.seconds(r, 10);
    r.gone();
    EXPECT_EQ(Samples(store).size(), 10u);
    EXPECT_TRUE(std::filesystem::exists(below / u8"history.sqlite"));
    store.setRecordingEnabled(false);
    EXPECT_TRUE(std::filesystem::exists(below / u8"history.sqlite.recording-off"));
}

#ifdef _WIN32
TEST(StorePaths, BelowLocalAppDataAndProgramDataInUtf8)
{
    _wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\Jos\u00e9\\AppData\\Local");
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
    EXPECT_EQ(history::SystemStorePath(), "/var/lib/tempravox/history.sqlite");
}
#endif

}  // namespace
}  // namespace history_test
