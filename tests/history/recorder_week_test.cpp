// A simulated week (and a day) of one unit on a virtual clock: losses, a one-second glitch, an unplug,
// an antenna fault, a setting changed, a flapping signal and a lost fix. Every event with its time and
// duration, the summary's figures, no sample twice, rollups agreeing with the samples, retention.
#include <gtest/gtest.h>

#include "history/recorder.h"
#include "history/store.h"
#include "history_driver.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"
#include "unit/unit_session.h"

namespace history_test {
namespace {

using history::EventKind;

const std::u16string Serial = u"TVX-0001";

struct ExpectedEvent {
    std::int64_t utcMs;
    EventKind kind;
    std::int64_t durationMs;
    int count;
};

class RecordedWeek : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        store = new history::Store(":memory:");
        driver = new Driver;
        Driver& d = *driver;
        history::Recorder r(*store, Serial, "window", d.clock());
        r.onEvent = [](const history::Event& e) { heard.push_back(e); };
        r.opened();
        // Day 1, 10:00: the signal is lost for 41 s.
        d.until(r, DayOneMs + DayMs + 10 * HourMs);
        d.signalOk = false;
        d.seconds(r, 41);
        d.signalOk = true;
        // Day 2, 03:00: a one-second glitch.
        d.until(r, DayOneMs + 2 * DayMs + 3 * HourMs);
        d.signalOk = false;
        d.second(r);
        d.signalOk = true;
        // Day 3, 12:00: unplugged for ten minutes.
        d.until(r, DayOneMs + 3 * DayMs + 12 * HourMs);
        r.gone("unplugged");
        d.nowMs += 10 * MinuteMs;
        r.opened();
        // Day 4, 08:00: the antenna shorted for 30 s (no signal with it).
        d.until(r, DayOneMs + 4 * DayMs + 8 * HourMs);
        d.antennaOk = false;
        d.seconds(r, 30);
        d.antennaOk = true;
        // Day 5, 09:00: the frequency set in the window.
        d.until(r, DayOneMs + 5 * DayMs + 9 * HourMs);
        r.settingChanged("frequency", "10000000", "10000000.5", "window");
        // Day 6, 00:00: an hour of a signal that flaps every second.
        d.until(r, DayOneMs + 6 * DayMs);
        for (int i = 0; i < 1800; ++i) {
            d.signalOk = false;
            d.second(r);
            d.signalOk = true;
            d.second(r);
        }
        // Day 7, 06:00: the fix lost for 20 s, the signal fine.
        d.until(r, DayOneMs + 7 * DayMs + 6 * HourMs);
        d.fixOk = false;
        d.seconds(r, 20);
        d.fixOk = true;
        // To day 8, 12:00: the first day's samples are past their seven days.
        d.until(r, DayOneMs + 8 * DayMs + 12 * HourMs);
        r.gone();
        endMs = d.nowMs;
    }
    static void TearDownTestSuite()
    {
        delete store;
        delete driver;
    }

    static inline history::Store* store = nullptr;
    static inline Driver* driver = nullptr;
    static inline std::vector<history::Event> heard;
    static inline std::int64_t endMs = 0;
};

TEST_F(RecordedWeek, EveryEventWithItsTimeDurationAndCount)
{
    const std::int64_t unplugMs = DayOneMs + 3 * DayMs + 12 * HourMs;
    const std::int64_t day4 = DayOneMs + 4 * DayMs + 8 * HourMs;
    const std::int64_t day6 = DayOneMs + 6 * DayMs;
    const std::int64_t day7 = DayOneMs + 7 * DayMs + 6 * HourMs;
    const std::vector<ExpectedEvent> expected{
        {DayOneMs, EventKind::UnitOpened, 0, 1},
        {DayOneMs + DayMs + 10 * HourMs, EventKind::SignalLost, 0, 1},
        {DayOneMs + DayMs + 10 * HourMs + 41 * SecondMs, EventKind::SignalRegained, 41 * SecondMs, 1},
        {DayOneMs + 2 * DayMs + 3 * HourMs, EventKind::SignalLost, 0, 1},
        {DayOneMs + 2 * DayMs + 3 * HourMs + SecondMs, EventKind::SignalRegained, SecondMs, 1},
        {unplugMs, EventKind::UnitGone, 0, 1},
        {unplugMs + 10 * MinuteMs, EventKind::UnitOpened, 0, 1},
        {day4, EventKind::SignalLost, 0, 1},
        {day4, EventKind::AntennaFault, 0, 1},
        {day4 + 30 * SecondMs, EventKind::SignalRegained, 30 * SecondMs, 1},
        {day4 + 30 * SecondMs, EventKind::AntennaCleared, 30 * SecondMs, 1},
        {DayOneMs + 5 * DayMs + 9 * HourMs, EventKind::SettingChanged, 0, 1},
        // The flapping hour, folded: the first loss counts them all, the last regain sums them.
        {day6, EventKind::SignalLost, 0, 1800},
        {day6 + HourMs - SecondMs, EventKind::SignalRegained, 1800 * SecondMs, 1800},
        {day7, EventKind::FixLost, 0, 1},
        {day7 + 20 * SecondMs, EventKind::FixRegained, 20 * SecondMs, 1},
        {endMs, EventKind::UnitGone, 0, 1},
    };
    const auto events = store->events(Serial, DayOneMs, endMs + 1).value();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i << " " << history::EventKindName(expected[i].kind));
        EXPECT_EQ(events[i].utcMs, expected[i].utcMs);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].durationMs, expected[i].durationMs);
        EXPECT_EQ(events[i].count, expected[i].count);
        EXPECT_EQ(events[i].face, "window");
    }
    EXPECT_EQ(events[11].detail, "frequency 10000000 -> 10000000.5");
    EXPECT_EQ(events[13].longestMs, SecondMs);
    EXPECT_EQ(events[12].lastMs, day6 + HourMs - 2 * SecondMs);
    // The callback heard each as stored, a folded one again with its new count.
    EXPECT_EQ(heard.back().kind, EventKind::UnitGone);
    EXPECT_GT(heard.size(), expected.size());
}

TEST_F(RecordedWeek, SummaryOfTheSpan)
{
    const history::Summary s = store->summary(Serial, DayOneMs, endMs).value();
    EXPECT_EQ(s.losses, 1 + 1 + 1 + 1800);
    EXPECT_EQ(s.longestLossMs, 41 * SecondMs);
    EXPECT_EQ(s.lastLossUtcMs, DayOneMs + 6 * DayMs + HourMs - 2 * SecondMs);
    // Every second fed was recorded once, the unplugged ten minutes not.
    EXPECT_EQ(s.secondsRecorded, driver->present);
    EXPECT_NEAR(s.lockedPercent, 100.0 * driver->locked / static_cast<double>(s.secondsRecorded), 1e-9);
}

TEST_F(RecordedWeek, SamplesKeptSevenDaysRollupsLonger)
{
    std::int64_t first = -1, previous = -1, count = 0;
    bool ascending = true;
    store->forEachSample(Serial, DayOneMs, endMs + 1, [&](const history::Sample& s) {
        if (first < 0)
            first = s.utcMs;
        ascending = ascending && s.utcMs > previous;
        previous = s.utcMs;
        ++count;
        return true;
    });
    EXPECT_TRUE(ascending);  // and so none twice
    // Pruned once an hour: nothing older than seven days and an hour.
    EXPECT_GE(first, endMs - history::SampleRetentionMs - HourMs);
    EXPECT_EQ(count, (previous - first) / SecondMs + 1 - 10 * 60);  // no gap but the unplug
    // The first day is still there, from its rollups: a column per hour, all present and locked.
    const auto day1 = store->columns(Serial, DayOneMs, DayOneMs + DayMs, 24).value();
    for (const history::Column& c : day1) {
        EXPECT_EQ(c.secondsAbsent, 0);
        EXPECT_EQ(c.secondsLocked, 3600);
        EXPECT_EQ(c.satellites.min, 9);
        EXPECT_EQ(c.satellites.max, 9);
    }
}

TEST_F(RecordedWeek, RollupsAgreeWithSamplesAndHideNoSecond)
{
    // Day 4 (the antenna fault), in minutes from the rollups and in half minutes from the samples.
    const std::int64_t from = DayOneMs + 4 * DayMs;
    const auto minutes = store->columns(Serial, from, from + DayMs, 1440).value();
    const auto halves = store->columns(Serial, from, from + DayMs, 2880).value();
    ASSERT_EQ(minutes.size(), 1440u);
    ASSERT_EQ(halves.size(), 2880u);
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const history::Column& m = minutes[i];
        const history::Column& a = halves[2 * i];
        const history::Column& b = halves[2 * i + 1];
        ASSERT_EQ(m.startMs, a.startMs);
        ASSERT_EQ(m.endMs, b.endMs);
        EXPECT_EQ(m.secondsLocked, a.secondsLocked + b.secondsLocked) << i;
        EXPECT_EQ(m.secondsSignalLost, a.secondsSignalLost + b.secondsSignalLost) << i;
        EXPECT_EQ(m.secondsAntennaFault, a.secondsAntennaFault + b.secondsAntennaFault) << i;
        EXPECT_EQ(m.secondsAbsent, a.secondsAbsent + b.secondsAbsent) << i;
        EXPECT_EQ(m.cno.count, a.cno.count + b.cno.count) << i;
    }
    // Ten-minute columns (from the ten-minute rollups) add up to the minute columns within them.
    const auto tens = store->columns(Serial, from, from + DayMs, 144).value();
    for (std::size_t i = 0; i < tens.size(); ++i) {
        int locked = 0, lost = 0, antenna = 0;
        for (std::size_t k = 10 * i; k < 10 * i + 10; ++k) {
            locked += minutes[k].secondsLocked;
            lost += minutes[k].secondsSignalLost;
            antenna += minutes[k].secondsAntennaFault;
        }
        EXPECT_EQ(tens[i].secondsLocked, locked) << i;
        EXPECT_EQ(tens[i].secondsSignalLost, lost) << i;
        EXPECT_EQ(tens[i].secondsAntennaFault, antenna) << i;
    }
    // The whole week in 800 columns: the one-second glitch of day 2 still shows.
    const auto week = store->columns(Serial, DayOneMs, DayOneMs + 7 * DayMs, 800).value();
    const std::int64_t glitch = DayOneMs + 2 * DayMs + 3 * HourMs;
    const auto holding = std::find_if(week.begin(), week.end(),
                                      [&](const history::Column& c) { return c.startMs <= glitch && glitch < c.endMs; });
    ASSERT_NE(holding, week.end());
    EXPECT_EQ(holding->secondsSignalLost, 1);
    int absent = 0;
    for (const history::Column& c : week)
        absent += c.secondsAbsent;
    EXPECT_EQ(absent, 10 * 60);  // the unplug
}

TEST(Recorder, OnTheSimulatedUnitThroughItsSession)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.serial = U"SIM-1";
    bus.attach(description).setReceiver(std::make_unique<sim::SimulatedReceiver>(5));
    unit::UnitSession session(bus);
    ASSERT_EQ(session.open(u"SIM-1"), unit::UnitError::None);
    ASSERT_EQ(session.setNavigationMessageRates(1), unit::UnitError::None);
    history::Store store(":memory:");
    const auto clock = [&] { return DayOneMs + static_cast<std::int64_t>(bus.nowMs()); };
    history::Recorder recorder(store, session.serial(), "window", clock);
    history::RecordingSink sink(recorder);
    recorder.opened();
    for (int i = 0; i < 3000; ++i) {
        bus.advance(10);
        (void)session.poll(sink);
        recorder.tick();
    }
    recorder.gone();
    int samples = 0, withSatellites = 0;
    store.forEachSample(u"SIM-1", DayOneMs, DayOneMs + DayMs, [&](const history::Sample& s) {
        ++samples;
        withSatellites += s.satellitesUsed.has_value();
        return true;
    });
    EXPECT_GE(samples, 29);
    EXPECT_LE(samples, 31);
    EXPECT_GT(withSatellites, 20);
    EXPECT_EQ(store.units().value(), std::vector<std::u16string>{u"SIM-1"});
}

}  // namespace
}  // namespace history_test
