// The --on-event program: the event in its environment only, one at a time, killed at its timeout
// (also when it ignores SIGTERM), its failures counted and logged, the queue bounded.
#include "monitor/event_commands.h"

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "daemon_on_bus.h"

namespace {

using monitor_test::Has;

// Gives each test a folder for its scripts and their output. The programs are real processes, so
// timeouts here run in real time, unlike those on the simulated bus.
class EventCommand : public testing::Test {
protected:
    // An executable script in the private folder.
    std::string script(const std::string& name, const std::string& body)
    {
        const std::filesystem::path path = folder.path() / name;
        // The stream is a temporary, closed at the end of this statement; a script still open for
        // writing could not be executed.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0700);
        return path.string();
    }

    std::map<std::string, std::string> environmentIn(const std::filesystem::path& path)
    {
        std::map<std::string, std::string> variables;
        std::ifstream file(path);
        // Splits at the first equals sign, so a value may contain more of them. Variables without
        // the prefix come from the test's own surroundings and are skipped.
        for (std::string line; std::getline(file, line);)
            if (const auto equals = line.find('='); equals != std::string::npos && line.starts_with("TEMPRAVOX_"))
                variables[line.substr(0, equals)] = line.substr(equals + 1);
        return variables;
    }

    monitor_test::TemporaryFolder folder;
    monitor_test::RecordingJournal journal;
};

// The serial would create a file named pwned if a shell ever expanded it. The time is in
// milliseconds, 1709251201250 for 00:00:01.250, and so is the duration: 41500 becomes "41.500".
const monitor::EventOfUnit Regained{"TVX $(touch pwned); 1",
                                  {1709251201250, history::EventKind::SignalRegained, 41500, 2, 0, 0, "lost twice", "monitor"}};

TEST_F(EventCommand, TheEventIsInTheEnvironmentOnlyAndReachesNoShell)
{
    const std::filesystem::path out = folder.path() / "env.txt";
    // The arguments are the user's; printf keeps them apart from the environment dump.
    const std::string program = script("record", "printf '%s|' \"$@\" > \"$1.args\"; env > \"$1\"");
    {
        monitor::EventCommands commands({{program, out.string(), "second arg"}}, journal);
        commands.submit(Regained);
        // submit() only queues the event, so the counters and the output file mean something only
        // after this wait.
        commands.waitIdle();
        EXPECT_EQ(commands.counters().succeeded, 1u);
    }
    const auto env = environmentIn(out);
    EXPECT_EQ(env.at("TEMPRAVOX_SERIAL"), "TVX $(touch pwned); 1");
    EXPECT_EQ(env.at("TEMPRAVOX_EVENT"), "signal-regained");
    EXPECT_EQ(env.at("TEMPRAVOX_TIME"), "2024-03-01T00:00:01.250Z");
    EXPECT_EQ(env.at("TEMPRAVOX_DETAIL"), "lost twice");
    EXPECT_EQ(env.at("TEMPRAVOX_DURATION"), "41.500");
    std::ifstream args(out.string() + ".args");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(args), {}), out.string() + "|second arg|");
    // Looks in both the working directory and the private folder.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

TEST_F(EventCommand, FailingHangingAndMissingProgramsAreLoggedAndTheNextStillRuns)
{
    struct Row {
        const char* legend;
        std::string program;
        std::string said;
    };
    const Row rows[] = {
        {"fails", script("fail", "exit 3"), "exit status 3"},
        {"hangs", script("hang", "sleep 30"), "timed out, killed by signal 15"},
        {"ignores SIGTERM", script("stubborn", "trap '' TERM; while :; do sleep 0.05; done"),
         "timed out, killed by signal 9"},
        {"is not there", (folder.path() / "absent").string(), "could not start"},
    };
    // Each row has its own journal, so the entries counted belong to that program. The second
    // submission shows that the queue moves on after a failure of each kind.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        monitor_test::RecordingJournal said;
        monitor::EventCommands commands({{row.program}, 300, 300}, said);
        commands.submit(Regained);
        commands.submit(Regained);
        commands.waitIdle();
        const monitor::CommandCounters c = commands.counters();
        EXPECT_EQ(c.succeeded, 0u);
        // Summed so that one check fits all rows, whether the program failed by itself or ran into
        // its timeout.
        EXPECT_EQ(c.failed + c.timedOut, 2u);
        ASSERT_EQ(said.entries().size(), 2u);
        EXPECT_TRUE(Has(said.entries()[0].message, row.said)) << said.entries()[0].message;
        EXPECT_EQ(said.entries()[0].serial, Regained.serial);
        EXPECT_EQ(said.entries()[0].priority, monitor::Priority::Warning);
    }
}

TEST_F(EventCommand, EventsBeyondTheQueueAreDroppedAndCounted)
{
    const std::string gate = (folder.path() / "gate").string();
    // Waits until the test opens the gate, so that the queue fills behind it.
    const std::string program = script("wait", "while [ ! -e '" + gate + "' ]; do sleep 0.02; done");
    monitor::EventCommands commands({{program}, 20000, 300, 2}, journal);
    for (int i = 0; i < 6; ++i)
        commands.submit(Regained);
    // Creates the empty gate file. The braces matter: with parentheses this would declare a
    // variable named gate.
    std::ofstream{gate};
    commands.waitIdle();
    const monitor::CommandCounters c = commands.counters();
    EXPECT_EQ(c.succeeded + c.dropped, 6u);
    // If the first event is already running when the rest arrive, 1 + 2 are kept and 3 dropped; if
    // none has started yet, just 2 are kept and 4 dropped.
    EXPECT_GE(c.dropped, 3u);  // one running, two waiting at most
    EXPECT_LE(c.dropped, 4u);
}

}  // namespace
