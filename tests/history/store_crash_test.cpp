// A recorder's process killed and started again at once, over and over, on the real file: nothing
// doubled, the store sound, and no more lost per kill than the batch not yet committed. And the
// lease of a process that is gone, however its row reads.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <random>
#include <thread>

#include "history/recorder.h"
#include "history/sqlite_db.h"
#include "history/store.h"
#include "history_driver.h"

namespace history_test {
namespace {

const std::u16string Serial = u"TVX-0028";

#ifndef _WIN32  // fork and SIGKILL

std::vector<std::int64_t> SampleTimes(const history::Store& store)
{
    std::vector<std::int64_t> times;
    EXPECT_TRUE(store.forEachSample(Serial, 0, DayOneMs + 100 * DayMs,
                                    [&](const history::Sample& s) {
                                        times.push_back(s.utcMs);
                                        return true;
                                    }));
    return times;
}

int Count(const history::Store& store, history::EventKind kind)
{
    const auto events = store.events(Serial, 0, DayOneMs + 100 * DayMs).value();
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }));
}

// Virtual time shared by every process of the test: the machine's monotonic clock, sped up, from a
// start the parent takes before its first child. A restart's real delay counts Speed times over, so a
// loaded machine (a parallel suite, the sanitizers) must not make it look like a lost batch.
constexpr std::int64_t Speed = 2;

std::int64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A face's poll loop on that clock: status and a solution four times a virtual second.
[[noreturn]] void RecordUntilKilled(const std::string& path, std::int64_t startMs)
{
    Driver unit;
    history::Store store(path);
    history::Recorder r(store, Serial, "monitor", [startMs] { return DayOneMs + (MonotonicMs() - startMs) * Speed; });
    r.opened();
    for (;;) {
        r.statusFlags(protocol::StatusAntennaOk | protocol::StatusGpsSignalOk);
        r.solution(unit.solution());
        r.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(250 / Speed));
    }
}

TEST(StoreCrash, KilledAndStartedAgainAtOnceLosesAtMostTheUncommittedBatch)
{
    TempFolder folder("killed");
    const std::string path = folder.file("history.sqlite");
    constexpr int Kills = 30;
    std::mt19937 random(28);
    // Killed from 1.5 to 12 virtual seconds after starting: in a commit, between two, before the first.
    std::uniform_int_distribution<int> lifeMs(1500 / Speed, 12000 / Speed);
    const std::int64_t startMs = MonotonicMs();
    for (int run = 0; run <= Kills; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            RecordUntilKilled(path, startMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(run == Kills ? 10000 / Speed : lifeMs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    {
        history::sql::Database db(path, history::sql::Database::Mode::ReadOnly);
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        // Every second once, and the minutes made of exactly the seconds kept.
        EXPECT_EQ(db.scalar("SELECT count(*) - count(DISTINCT t) FROM sample"), 0);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM sample WHERE t % 1000 <> 0"), 0);
        EXPECT_EQ(db.scalar("SELECT sum(present) FROM minute"), db.scalar("SELECT count(*) FROM sample"));
    }
    history::Store store(path, {.readOnly = true});
    const std::vector<std::int64_t> times = SampleTimes(store);
    ASSERT_FALSE(times.empty());
    std::vector<std::int64_t> lost;  // seconds, per gap
    for (std::size_t i = 1; i < times.size(); ++i)
        if (times[i] - times[i - 1] > SecondMs)
            lost.push_back((times[i] - times[i - 1]) / SecondMs - 1);
    const std::int64_t spanSeconds = (times.back() - times.front()) / SecondMs + 1;
    std::int64_t total = 0;
    for (const std::int64_t seconds : lost)
        total += seconds;
    std::printf("%d kills over %lld s: %zu gaps, %lld s lost, %.2f s a kill, at most %lld s\n", Kills,
                static_cast<long long>(spanSeconds), lost.size(), static_cast<long long>(total),
                static_cast<double>(total) / Kills,
                static_cast<long long>(lost.empty() ? 0 : *std::max_element(lost.begin(), lost.end())));
    EXPECT_LE(lost.size(), static_cast<std::size_t>(Kills));
    for (const std::int64_t seconds : lost)
        EXPECT_LE(seconds, history::CommitIntervalMs / SecondMs + 2);
    // Each start is told, and each takeover from the killed process.
    EXPECT_EQ(Count(store, history::EventKind::UnitOpened), Kills + 1);
    EXPECT_EQ(Count(store, history::EventKind::RecordingResumed), Kills);
}

// A process that claimed the unit and ended without releasing it.
void ClaimAndDie(const std::string& path, std::int64_t nowMs)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        history::Store store(path);
        _exit(store.claim(Serial, 1, nowMs).held ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(StoreCrash, TheLeaseOfAProcessThatIsGoneIsTakenAtOnceHoweverItWasRenewed)
{
    constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t Highest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t nowMs = DayOneMs;
    // Renewed: a second ago (the holder would be live by time alone), a day ahead (the clock set back
    // since), and damaged rows at either end of 64 bits.
    for (const std::int64_t renewedMs : {nowMs - 1000, nowMs + DayMs, Highest, Lowest}) {
        SCOPED_TRACE(renewedMs);
        TempFolder folder("gone");
        const std::string path = folder.file("history.sqlite");
        ClaimAndDie(path, nowMs);
        {
            history::sql::Database db(path, history::sql::Database::Mode::ReadWriteCreate);
            auto set = db.prepare("UPDATE lease SET renewed = ?1");
            set.bind(1, renewedMs);
            set.step();
        }
        history::Store store(path);
        Driver d;
        history::Recorder r(store, Serial, "monitor", d.clock());
        r.opened();
        EXPECT_EQ(r.health().state, history::HealthState::Ok);
        d.seconds(r, 3);
        r.gone();
        EXPECT_EQ(SampleTimes(store).size(), 3u);
        EXPECT_EQ(Count(store, history::EventKind::RecordingResumed), 1);
    }
}
#endif

TEST(StoreCrash, WithoutTheLockALeaseLapsesByTimeAndOneFromTheFutureHasLapsed)
{
    constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t Highest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t nowMs = DayOneMs;
    struct Case {
        std::int64_t renewedMs;
        bool live;
    };
    const Case cases[] = {
        {nowMs - 1000, true},
        {nowMs - history::LeaseTimeoutMs, true},
        {nowMs - history::LeaseTimeoutMs - 1, false},
        {nowMs + 1, false},
        {nowMs + DayMs, false},
        {Highest, false},
        {Lowest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renewedMs);
        TempFolder folder("by-time");
        const std::string path = folder.file("history.sqlite");
        // A folder where the lock file would be: no store of this test can have the lock.
        std::filesystem::create_directories(path + ".lock");
        history::Store holder(path);
        ASSERT_TRUE(holder.claim(Serial, 1, c.renewedMs).held);
        history::Store reader(path, {.readOnly = true});
        EXPECT_EQ(reader.claimLive(Serial, nowMs), c.live);
        history::Store other(path);
        EXPECT_EQ(other.claim(Serial, 2, nowMs).held, !c.live);
    }
}

}  // namespace
}  // namespace history_test
