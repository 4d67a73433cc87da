/*
 * Checks the time samples made for chronyd, first as plain arithmetic and then against a real
 * chronyd. SampleFor gets fixed solutions and a fixed arrival time, so its offsets can be compared
 * to the nanosecond. The other tests share a fixture that makes a folder, writes a configuration
 * into it and leaves starting the daemon to the test. Solutions then go through ChronyFeed to the
 * daemon's socket, and the outcome is read from the feed's counters and, in two tests, from
 * chronyc. Those tests run on the host's real clock.
 */
#include "monitor/chrony_feed.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A solution with a fix at UTC `utc` (since 1970).
unit::NavigationSolution Fix(std::chrono::nanoseconds utc)
{
    unit::NavigationSolution s;
    s.utcValid = true;
    s.fixOk = true;
    s.fixType = 3;
    s.utc = std::chrono::sys_time<std::chrono::nanoseconds>(utc);
    return s;
}

TEST(ChronySample, OffsetToTheNanosecondAndWhatGivesNoSample)
{
    const timeval arrived{1709251201, 300000};  // 2024-03-01T00:00:01.300Z
    constexpr std::chrono::seconds at(1709251201);
    struct Row {
        const char* legend;
        unit::NavigationSolution solution;
        std::optional<double> offset;
    };
    unit::NavigationSolution noFix = Fix(at + 250ms);
    noFix.fixOk = false;
    unit::NavigationSolution noUtc = Fix(at);
    noUtc.utcValid = false;
    unit::NavigationSolution leap = Fix(std::chrono::seconds(1483228799));  // 2016-12-31T23:59:60
    leap.leapSecond = true;
    // The offset is the solution's UTC minus the arrival time, in seconds, so a report that
    // arrives after its epoch gives a negative one: 1.250 - 1.300 = -0.050, and 456789 ns more
    // gives -0.049543211.
    const Row rows[] = {
        {"the report came 50 ms after its epoch", Fix(at + 250ms), -0.050},
        {"below the millisecond", Fix(at + 250ms + 456789ns), -0.049543211},
        {"an epoch just before the whole second", Fix(at - 1ms), -0.301},
        {"a leap day, the epoch ahead of the host", Fix(at - 2s), -2.300},
        {"the host 2 s behind", Fix(at + 2300ms), 2.0},
        {"no fix", noFix, std::nullopt},
        {"UTC not valid", noUtc, std::nullopt},
        {"inside a leap second", leap, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.legend);
        const auto sample = monitor::SampleFor(row.solution, arrived);
        // Must be fatal: the code below dereferences row.offset as soon as there is a sample,
        // which holds only if both agree.
        ASSERT_EQ(sample.has_value(), row.offset.has_value());
        if (!sample)
            continue;
        EXPECT_NEAR(sample->offset, *row.offset, 1e-9);
        EXPECT_EQ(sample->tv.tv_sec, arrived.tv_sec);
        EXPECT_EQ(sample->tv.tv_usec, arrived.tv_usec);
        EXPECT_EQ(sample->pulse, 0);
        EXPECT_EQ(sample->leap, monitor::ChronyLeapNone);
        EXPECT_EQ(sample->magic, 0x534f434b);
    }
}

timeval Now()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return now;
}

// The solution whose UTC is the host's time now plus aheadMs.
unit::NavigationSolution FixAhead(int aheadMs)
{
    return Fix(std::chrono::system_clock::now().time_since_epoch() + std::chrono::milliseconds(aheadMs));
}

// Goes through the shell and returns standard output alone, so a command that should show its
// errors needs 2>&1. The exit status is discarded, and a pipe that cannot be opened gives an empty
// string.
std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// chronyd in the foreground on a private configuration, sockets and files in a folder of its own; -x
// leaves the clock alone, and -U with -u as whoever runs the test lets it start without root (it then
// drops nothing and owns its folder, which it checks).
class PrivateChronyd {
public:
    // Writes the configuration but starts nothing, so feedSocket() can be asked for before any
    // daemon runs. The folder must exist already.
    explicit PrivateChronyd(const fs::path& dir) : dir_(dir)
    {
        // poll 0 means a poll every 2^0 = 1 second. Both ports at 0 keep chronyd off UDP, which
        // leaves the Unix socket in the folder as the way in for chronyc.
        std::ofstream(dir_ / "chrony.conf") << "refclock SOCK " << feedSocket().string()
                                            << " refid GNSS poll 0 filter 1\n"
                                            << "bindcmdaddress " << (dir_ / "chronyd.sock").string() << "\n"
                                            << "cmdport 0\nport 0\n"
                                            << "pidfile " << (dir_ / "chronyd.pid").string() << "\n"
                                            << "driftfile " << (dir_ / "drift").string() << "\n";
    }
    ~PrivateChronyd() { stop(); }

    fs::path feedSocket() const { return dir_ / "tempravox.sock"; }

    // Returns once both sockets exist, or fails after 100 x 50 ms = 5 s with chronyd's log in the
    // message. Call stop() before starting again, since pid_ is overwritten here.
    void start()
    {
        const std::string chronyd = TEMPRAVOX_TEST_TOOLS_ROOT "/usr/sbin/chronyd";
        const std::string conf = (dir_ / "chrony.conf").string();
        const std::string log = (dir_ / "chronyd.log").string();
        const passwd* self = getpwuid(geteuid());
        ASSERT_NE(self, nullptr);
        const std::string user = self->pw_name;
        const char* argv[] = {chronyd.c_str(), "-x", "-U", "-d", "-u", user.c_str(), "-f", conf.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // With -d chronyd logs to standard error, which goes to the file here. O_APPEND keeps the
        // log of an earlier start in the same test.
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_EQ(posix_spawn(&pid_, chronyd.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 100 && !(fs::exists(feedSocket()) && fs::exists(dir_ / "chronyd.sock")); ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(fs::exists(feedSocket())) << Run("cat " + log);
    }

    void stop()
    {
        // A pid of -1 given to kill() would signal every process the user may signal, so nothing
        // may pass here without a child of our own.
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        // Reaps the child and waits until it has really ended, so a following start() does not
        // overlap with it. Resetting pid_ afterwards makes a second stop(), as from the
        // destructor, do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid() const { return pid_; }

    // The GNSS line of `chronyc -c sources`: reach (octal) and the last sample's offset as measured.
    struct Source {
        // The register of recent polls; zero means that no recent poll got a sample.
        int reach = 0;
        double measuredOffset = 0;
    };
    // Asks the running daemon through its command socket and parses the comma-separated answer.
    // Without a GNSS line it records a test failure with chronyc's whole output and returns
    // nothing, so callers must check before they dereference.
    std::optional<Source> gnss() const
    {
        const std::string out = Run(TEMPRAVOX_TEST_TOOLS_ROOT "/usr/bin/chronyc -c -n -h " +
                                    (dir_ / "chronyd.sock").string() + " sources 2>&1");
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream csv(line);
            for (std::string field; std::getline(csv, field, ',');)
                fields.push_back(field);
            // Field 5 is the reach, in octal: "17" becomes 15. Field 7 holds the adjusted offset
            // and field 8 the measured one, which is the one wanted.
            if (fields.size() >= 10 && fields[2] == "GNSS")
                return Source{std::stoi(fields[5], nullptr, 8), std::stod(fields[8])};
        }
        ADD_FAILURE() << "no GNSS source in:\n" << out;
        return std::nullopt;
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
};

class ChronyFeedAgainstChronyd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal. A short
        // path also matters because a Unix socket's path has to fit into sun_path.
        char pattern[] = "/tmp/tempravox-chrony.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        chronyd_.emplace(dir_);
    }
    void TearDown() override
    {
        // The daemon has to end before its folder is removed under it.
        chronyd_.reset();
        fs::remove_all(dir_);
    }

    // One sample every 250 ms for a little over two of chronyd's one-second polls.
    void feedFor(monitor::ChronyFeed& feed, int aheadMs, int samples = 10)
    {
        for (int i = 0; i < samples; ++i) {
            // The two clock readings lie a moment apart, so the offset is aheadMs only to within
            // that gap.
            feed.onSolution(FixAhead(aheadMs), Now());
            std::this_thread::sleep_for(250ms);
        }
    }

    fs::path dir_;
    std::optional<PrivateChronyd> chronyd_;
};

TEST_F(ChronyFeedAgainstChronyd, ChronydTakesTheSamplesWithTheirSign)
{
    chronyd_->start();
    monitor::ChronyFeed feed(chronyd_->feedSocket().string());
    feedFor(feed, 500);
    EXPECT_EQ(feed.counters().sent, 10u);
    EXPECT_EQ(feed.counters().dropped, 0u);
    const auto source = chronyd_->gnss();
    ASSERT_TRUE(source);
    EXPECT_GT(source->reach, 0);
    // chronyc counts a source ahead of the host as the host's clock behind it: negative.
    EXPECT_NEAR(source->measuredOffset, -0.5, 0.01);
}

TEST_F(ChronyFeedAgainstChronyd, FindsARestartedChronydAndDropsMeanwhile)
{
    // One feed lives through the whole test, so it has to find the socket again by itself after
    // each start.
    monitor::ChronyFeed feed(chronyd_->feedSocket().string());
    feed.onSolution(FixAhead(0), Now());  // chronyd not started yet
    EXPECT_EQ(feed.counters().dropped, 1u);

    chronyd_->start();
    feedFor(feed, 0, 2);
    chronyd_->stop();
    feed.onSolution(FixAhead(0), Now());
    EXPECT_EQ(feed.counters().dropped, 2u);

    chronyd_->start();
    feedFor(feed, 0);
    // 2 samples before the stop and 10 after the restart; the two sent with no daemon count as
    // dropped.
    EXPECT_EQ(feed.counters().sent, 12u);
    const auto source = chronyd_->gnss();
    ASSERT_TRUE(source);
    EXPECT_GT(source->reach, 0);
}

TEST_F(ChronyFeedAgainstChronyd, AStoppedChronydNeverBlocksTheFeed)
{
    chronyd_->start();
    monitor::ChronyFeed feed(chronyd_->feedSocket().string());
    // A stopped process keeps its socket open but no longer reads from it, so the queue fills up
    // instead of the send being refused.
    kill(chronyd_->pid(), SIGSTOP);
    // Far more than a datagram socket queues: a blocking send would hang here.
    for (int i = 0; i < 5000; ++i)
        feed.onSolution(FixAhead(0), Now());
    // Needed before the teardown: a stopped process does not act on SIGTERM until it continues,
    // and stop() would wait for it forever.
    kill(chronyd_->pid(), SIGCONT);
    EXPECT_GT(feed.counters().sent, 0u);
    EXPECT_GT(feed.counters().dropped, 0u);
    EXPECT_EQ(feed.counters().sent + feed.counters().dropped, 5000u);
}

}  // namespace
