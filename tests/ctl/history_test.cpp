// tempravoxctl history and record on the simulated bus and its virtual clock, and the events set and
// reset leave in the user's store.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include <unistd.h>

#include "ctl/exit_status.h"
#include "ctl/history_commands.h"
#include "ctl_run.h"
#include "history/recorder.h"
#include "history/sample_format.h"
#include "history/store.h"
#include "gnss/nav_records.h"
#include "sim/simulated_receiver.h"
#include "unit/unit_session.h"

namespace {

using nlohmann::json;

// 2026-12-01T00:00:00Z, when the bus's clock stands at 0.
constexpr std::int64_t BusStartMs = 1796083200000LL;

// Each test runs tempravoxctl against two stores in a temporary folder, one for the user and one
// for the system, with UTC derived from the bus's virtual clock. Recording a minute therefore
// takes no real minute, and the time stamps written can be compared exactly.
class HistoryCommands : public ctl_test::CtlOnBus {
protected:
    HistoryCommands()
        : folder(std::filesystem::temp_directory_path() / ("tempravox-ctl-history-" + std::to_string(getpid())))
    {
        // The folder's name holds only the process ID, so tests run in one process share it.
        // Clearing it here and in the destructor keeps one test's records out of the next.
        std::filesystem::remove_all(folder);
        environment.historyStore = (folder / "user" / "history.sqlite").string();
        environment.systemHistoryStore = (folder / "system" / "history.sqlite").string();
        // The lambda reads the bus at each call, so moving the clock moves UTC with it: 25000 ms
        // on the bus reads as 2026-12-01T00:00:25Z.
        environment.utcMs = [this] { return BusStartMs + static_cast<std::int64_t>(bus.nowMs()); };
    }
    ~HistoryCommands() override { std::filesystem::remove_all(folder); }

    // `record` for about `seconds` of the bus's clock.
    ctl_test::Result recordFor(int seconds)
    {
        // The end counts from the present bus time, not from 0, so this also works after the clock
        // has moved. The cast comes before the multiplication, which is then done in 64 bits.
        const std::uint64_t endMs = bus.nowMs() + static_cast<std::uint64_t>(seconds) * 1000;
        environment.stopRequested = [this, endMs] { return bus.nowMs() >= endMs; };
        ctl_test::Result result = run({"record"});
        // The clock is now past endMs, so the old condition would stop a later `record` at its
        // first question.
        environment.stopRequested = [] { return false; };
        bus.advance(1000);  // history reads up to now, the last event just before
        return result;
    }

    std::filesystem::path folder;
};

// Splits a command's output for counting. getline drops the newlines, and a final newline adds no
// empty line, so size() is the number of lines printed, a CSV's header included; empty text gives
// none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

#ifndef _WIN32
// The monitor's store in a folder this user may not search (its group's, 0750): what the user's own
// store holds is shown, and the user is told once which group to join.
TEST_F(HistoryCommands, AMonitorStoreThisUserMayNotReadIsSaidNotFatal)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder: run as an ordinary user (CI does)";
    attach(U"TVX1").setReceiver(std::make_unique<sim::SimulatedReceiver>(7));
    // Fills the user's own store, so that each form below has something of TVX1 to show.
    ASSERT_EQ(recordFor(20).status, ctl::ExitOk);
    const std::filesystem::path system = std::filesystem::path(environment.systemHistoryStore).parent_path();
    std::filesystem::create_directories(system);
    // The store is a temporary: it is destroyed at the end of this statement, before the folder is
    // locked.
    history::Store(environment.systemHistoryStore).commit(0);
    // Without the execute bit even the owner cannot reach a file inside the folder, though the
    // folder itself remains.
    std::filesystem::permissions(system, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Restores the rights even when an assertion leaves the test early. It is destroyed before the
    // fixture, whose remove_all must enter the folder.
    const struct Unlock {
        std::filesystem::path folder;
        ~Unlock() { std::filesystem::permissions(folder, std::filesystem::perms::owner_all); }
    } unlock{system};
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{"history"}, {"history", "--events"}, {"history", "--csv"}, {"history", "--json"}}) {
        SCOPED_TRACE(form.size() > 1 ? form[1] : form[0]);
        const ctl_test::Result result = run(form);
        EXPECT_EQ(result.status, ctl::ExitOk);
        EXPECT_NE(result.out.find("TVX1"), std::string::npos) << result.out;
        // Exactly one line: a hint repeated for the same store would fail here.
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find("is not readable by this user: members of the group "), std::string::npos)
            << result.err;
    }
}
#endif

TEST_F(HistoryCommands, RecordThenSummaryEventsAndCsv)
{
    attach(U"TVX1").setReceiver(std::make_unique<sim::SimulatedReceiver>(7));
    const ctl_test::Result recorded = recordFor(60);
    EXPECT_EQ(recorded.status, ctl::ExitOk);
    EXPECT_EQ(recorded.err, "");
    EXPECT_NE(recorded.out.find("TVX1  unit-opened"), std::string::npos);
    EXPECT_NE(recorded.out.find("TVX1  unit-gone"), std::string::npos);

    const ctl_test::Result summary = run({"history", "--since", "1h"});
    EXPECT_EQ(summary.status, ctl::ExitOk);
    EXPECT_EQ(summary.out.substr(0, 13), "TVX1: Locked ");
    EXPECT_NE(summary.out.find("recorded in the last hour"), std::string::npos);

    const ctl_test::Result events = run({"history", "--events", "--json"});
    ASSERT_EQ(events.status, ctl::ExitOk);
    const json list = json::parse(events.out);
    // The opening and the going are certain; events between them are allowed, so only the first
    // and last are checked by kind.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front()["kind"], "unit-opened");
    EXPECT_EQ(list.front()["face"], "tempravoxctl");
    EXPECT_EQ(list.front()["utc"].get<std::string>().substr(0, 10), "2026-12-01");
    EXPECT_EQ(list.back()["kind"], "unit-gone");

    const ctl_test::Result csv = run({"history", "--serial", "TVX1", "--since", "2026-12-01", "--csv"});
    ASSERT_EQ(csv.status, ctl::ExitOk);
    const auto lines = Lines(csv.out);
    // Sixty seconds at about one row a second, plus the header, give some 61 lines; 55 leaves room
    // for a few seconds lost at the ends.
    ASSERT_GE(lines.size(), 55u);
    // Lines() took the newline off, and the header function's text ends with one, so it is put
    // back for the comparison.
    EXPECT_EQ(lines[0] + '\n', history::SampleCsvHeader(true));
    // 17 commas make 18 fields. A value that is missing must still leave its comma, or the columns
    // after it would shift.
    for (std::size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 17) << lines[i];
    EXPECT_EQ(lines[1].substr(0, 45), "TVX1,2026-12-01T00:00:00.000Z,1796083200.000,");
    // The receiver has its fix after its warm-up: satellites, C/N0 and the position are there.
    EXPECT_NE(lines.back().find(",47.3768870,8.5416940,"), std::string::npos) << lines.back();
}

TEST_F(HistoryCommands, RecordKeepsTheMessagesOnWhenAnotherFaceSwitchesThemOff)
{
    sim::SimulatedUnit& unit = attach(U"TVX1");
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(7));
    // The unit owns the receiver; this pointer only borrows it, to read the message rates after
    // the recording.
    auto* receiver = static_cast<sim::SimulatedReceiver*>(unit.receiver());
    bool switchedOff = false;
    // `record` calls this while it runs, which lets the test act as a second program in
    // mid-recording. The flag makes the switch-off happen once, at the first call from 20 s on.
    environment.stopRequested = [&] {
        if (!switchedOff && bus.nowMs() >= 20000) {
            // A window closing: rate 0 for the three messages.
            unit::UnitSession window(bus);
            EXPECT_EQ(window.open(u"TVX1"), unit::UnitError::None);
            EXPECT_EQ(window.setNavigationMessageRates(0), unit::UnitError::None);
            switchedOff = true;
        }
        return bus.nowMs() >= 40000;
    };
    ASSERT_EQ(run({"record"}).status, ctl::ExitOk);
    // Without this the rates below could be 1 simply because nobody had ever set them to 0.
    ASSERT_TRUE(switchedOff);
    EXPECT_EQ(receiver->rate(gnss::UbxClassNav, gnss::NavPvtId), 1);
    EXPECT_EQ(receiver->rate(gnss::UbxClassNav, gnss::NavSatId), 1);
    EXPECT_EQ(receiver->rate(gnss::UbxClassNav, gnss::NavClockId), 1);

    // Every second from 5 s after the switch-off to the end has its fix and position.
    bus.advance(1000);
    // The switch-off comes at 20 s; 25 s grants five seconds for the messages to return. From
    // there to the stop at 40 s are about 15 rows.
    const ctl_test::Result csv = run({"history", "--since", "2026-12-01T00:00:25", "--csv"});
    ASSERT_EQ(csv.status, ctl::ExitOk);
    const auto lines = Lines(csv.out);
    ASSERT_GE(lines.size(), 15u);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(",47.3768870,8.5416940,"), std::string::npos) << lines[i];
}

TEST_F(HistoryCommands, RecordWithNoUnitSaysSoOnceAndWaits)
{
    int rounds = 0;
    // Answers false three times and true from the fourth call on, so a message printed on every
    // round would show up more than once in the exact comparison of err.
    environment.stopRequested = [&] { return ++rounds > 3; };
#ifndef _WIN32
    // A stop already asked, as its descriptor tells it: the wait for a unit ends at once.
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    // The unread byte makes the pipe's read end readable, which is the signal to stop.
    ASSERT_EQ(write(stop[1], "x", 1), 1);
    environment.stopWaitable = stop[0];
#endif
    const ctl_test::Result waited = run({"record"});
#ifndef _WIN32
    // The environment holds only the descriptor's number, so both ends stay open until the run has
    // returned.
    close(stop[0]);
    close(stop[1]);
#endif
    EXPECT_EQ(waited.status, ctl::ExitOk);
    EXPECT_EQ(waited.err, "tempravoxctl: record: no unit attached; waiting for one\n");
    EXPECT_EQ(waited.out, "");
}

TEST_F(HistoryCommands, SetAndResetLeaveTheirEvents)
{
    attach(U"TVX2");
    ASSERT_EQ(run({"set", "--frequency", "10000000.5", "--output", "off"}).status, ctl::ExitOk);
    ASSERT_EQ(run({"reset", "--yes"}).status, ctl::ExitOk);
    const ctl_test::Result events = run({"history", "--events", "--csv"});
    ASSERT_EQ(events.status, ctl::ExitOk);
    const auto lines = Lines(events.out);
    // The header, one line for each of the two settings changed, and a single line for the reset.
    ASSERT_EQ(lines.size(), 4u) << events.out;
    EXPECT_EQ(lines[0], "serial,utc,unix_s,kind,duration_s,count,detail,face");
    EXPECT_TRUE(lines[1].starts_with("TVX2,2026-12-01T")) << lines[1];
    // The output's event comes first although --frequency was given first: the order is not that
    // of the arguments.
    EXPECT_NE(lines[1].find(",setting-changed,0.000,1,output on -> off,tempravoxctl"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",setting-changed,0.000,1,frequency 10000000 -> 10000000.5,"), std::string::npos) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("TVX2,")) << lines[3];
    EXPECT_NE(lines[3].find(",factory-reset,"), std::string::npos) << lines[3];
}

TEST_F(HistoryCommands, TheSystemStoreIsReadBesideTheUsers)
{
    // The monitor recorded the unit for two minutes, the window for the first 30 s of them as well.
    for (const auto& [path, seconds] : {std::pair{environment.systemHistoryStore, 120}, std::pair{environment.historyStore, 30}}) {
        history::Store store(path);
        // Starts anew for each store, so the 30 s of the second overlap the first 30 s of the
        // first.
        std::int64_t nowMs = BusStartMs;
        history::Recorder recorder(store, u"RACK-7", "monitor", [&] { return nowMs; });
        recorder.opened();
        // Each round reports the status, moves the clock one second and then ticks, so 120 rounds
        // make 120 recorded seconds.
        for (int i = 0; i < seconds; ++i) {
            recorder.statusFlags(0x05);
            nowMs += 1000;
            recorder.tick();
        }
        recorder.gone();
    }
    // The recorders ran on their own clock while the bus stood still. Moving it 200 s on puts both
    // recordings, the longer being 120 s, in the past for `history`.
    bus.advance(200 * 1000);
    const ctl_test::Result summary = run({"history", "--serial", "RACK-7", "--json"});
    ASSERT_EQ(summary.status, ctl::ExitOk) << summary.err;
    const json list = json::parse(summary.out);
    ASSERT_EQ(list.size(), 1u);
    // Adding the two stores would give 150.
    EXPECT_EQ(list[0]["secondsRecorded"], 120);  // from the store that holds most of it, not added up
    EXPECT_EQ(list[0]["losses"], 0);
    EXPECT_EQ(run({"history", "--serial", "NOPE"}).status, ctl::ExitNoSuchUnit);
}

TEST_F(HistoryCommands, TheSwitchTurnsRecordingOffAndDeletes)
{
    attach(U"TVX3");
    // Leaves an event in the store, so that switching off has something to delete.
    ASSERT_EQ(run({"set", "--output", "off"}).status, ctl::ExitOk);
    const ctl_test::Result off = run({"history", "--recording", "off"});
    EXPECT_EQ(off.status, ctl::ExitOk);
    // Nothing recorded: the same status for every form, a CSV's too.
    for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{
             {"history"}, {"history", "--events"}, {"history", "--csv"}, {"history", "--events", "--csv"},
             {"history", "--json"}}) {
        const ctl_test::Result nothing = run(form);
        EXPECT_EQ(nothing.status, ctl::ExitNoSuchUnit) << form.back();
        EXPECT_NE(nothing.err.find("nothing recorded yet"), std::string::npos) << form.back();
    }
    // With the switch off, `record` refuses with a usage error even though a unit is attached.
    const ctl_test::Result refused = recordFor(1);
    EXPECT_EQ(refused.status, ctl::ExitUsage);
    EXPECT_NE(refused.err.find("recording is off"), std::string::npos);
    EXPECT_EQ(run({"history", "--recording", "on"}).status, ctl::ExitOk);
}

}  // namespace
