// The monitor on the simulated bus: every unit watched and served, a unit unplugged and back, the
// navigation messages kept on, a store that cannot be written, and a real scrape checked by promtool.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <fstream>

#include "daemon_on_bus.h"
#include "protocol/command_reports.h"
#include "gnss/nav_records.h"
#include "monitor/chrony_feed.h"
#include "fleet/input_wait.h"
#include "promtool_check.h"
#include "unit/unit_session.h"

namespace {

using monitor_test::Has;

// Adds nothing to DaemonOnBus and only names the suite. Time is the bus's virtual clock: runFor()
// alternates the daemon's step() with bus.Sleep(), so 10000 means ten simulated seconds, not ten
// real ones.
class Monitor : public monitor_test::DaemonOnBus {};

TEST_F(Monitor, ServesEveryUnitOneSeriesEach)
{
    attach(U"TVX1", 1);
    attach(U"TVX\"2\\", 2);
    start();
    runFor(10000);  // past the receivers' warm-up: a fix
    const std::string m = metrics();

    for (const char* serial : {"TVX1", "TVX\\\"2\\\\"}) {
        SCOPED_TRACE(serial);
        const std::string label = std::string("{serial=\"") + serial + "\"}";
        // The newline belongs to the searched text: it ties the match to the whole value, so that
        // 1 does not also match 10.
        EXPECT_TRUE(Has(m, "tempravox_up" + label + " 1\n"));
        EXPECT_TRUE(Has(m, "tempravox_locked" + label + " 1\n"));
        EXPECT_TRUE(Has(m, "tempravox_fix_ok" + label + " 1\n"));
        EXPECT_TRUE(Has(m, "tempravox_lock_losses_total" + label + " 0\n"));
        EXPECT_TRUE(Has(m, "tempravox_recorder_ok" + label + " 1\n"));
    }
    EXPECT_TRUE(Has(m, "tempravox_units 2\n"));
    EXPECT_FALSE(Has(m, "tempravox_unit_up")) << "one family says whether a unit is up";
    EXPECT_TRUE(Has(m, "tempravox_store_ok 1\n"));
    EXPECT_TRUE(Has(m, "# TYPE tempravox_lock_losses_total counter\n"));

#ifdef TEMPRAVOX_PROMTOOL
    // Any output from promtool fails the test, even with exit status 0, so its remarks on naming
    // count as well.
    const PromtoolVerdict verdict = PromtoolCheckMetrics(TEMPRAVOX_PROMTOOL, m, folder.path());
    EXPECT_EQ(verdict.status, 0) << verdict.said;
    EXPECT_EQ(verdict.said, "");
#endif
}

// A unit that leaves keeps its series, with up at 0, while tempravox_units counts just those
// present. When it returns under the same serial, it is opened again and its history continues.
TEST_F(Monitor, UnitsPluggedInAreOpenedUnpluggedAreDownWithAnEventAndRecordedAgainOnReturn)
{
    sim::SimulatedUnit& gone = attach(U"TVX1", 1);
    attach(U"TVX2", 2);
    start();
    runFor(10000);
    bus.detach(gone);
    attach(U"TVX3", 3);  // and one plugged in meanwhile
    runFor(3000);
    std::string m = metrics();
    EXPECT_TRUE(Has(m, "tempravox_up{serial=\"TVX3\"} 1\n"));
    EXPECT_TRUE(Has(m, "tempravox_up{serial=\"TVX1\"} 0\n"));
    EXPECT_TRUE(Has(m, "tempravox_up{serial=\"TVX2\"} 1\n"));
    // The unit had its lock when it was unplugged, so the unplugging counts as one lock loss.
    EXPECT_TRUE(Has(m, "tempravox_lock_losses_total{serial=\"TVX1\"} 1\n"));
    EXPECT_TRUE(Has(m, "tempravox_units 2\n"));
    EXPECT_EQ(journal.count("TVX1", "unit-gone"), 1u);
    EXPECT_TRUE(Has(m, "tempravox_events_total{serial=\"TVX1\",event=\"unit-gone\"} 1\n"));

    // Unix seconds on the same clock that start() hands to the daemon: the bus epoch plus the
    // virtual time gone by.
    const std::int64_t returnedS = monitor_test::BusEpochUs / 1000000 + bus.nowMs() / 1000;
    bus.reattach(gone);
    runFor(12000);
    m = metrics();
    EXPECT_TRUE(Has(m, "tempravox_up{serial=\"TVX1\"} 1\n"));
    EXPECT_TRUE(Has(m, "tempravox_locked{serial=\"TVX1\"} 1\n"));
    // Once at the start and once on its return.
    EXPECT_EQ(journal.count("TVX1", "unit-opened"), 2u);

    // Its history goes on: seconds recorded after it came back, read over the API.
    const httplib::Result history = get("/api/history?serial=TVX1&since=" + std::to_string(returnedS + 2));
    ASSERT_TRUE(history);
    ASSERT_EQ(history->status, 200) << history->body;
    const auto json = nlohmann::json::parse(history->body);
    // The query begins 2 s after the return, so about ten of the 12 seconds are left to count, and
    // none from before the unplugging can help.
    EXPECT_GE(json["samples"].size(), 5u);
}

// The web console's last events of a unit: the latest few, oldest first, an unplug among them as soon
// as it happened.
TEST_F(Monitor, EachUnitCarriesItsLastEvents)
{
    sim::SimulatedUnit& unit = attach(U"TVX1", 1);
    start();
    runFor(5000);
    // Takes the first unit of the answer, which is enough as this test attaches just one. The at()
    // calls throw if a field is missing, which fails the test.
    const auto lastEvents = [this] {
        const httplib::Result units = get("/api/units");
        EXPECT_TRUE(units);
        return units ? nlohmann::json::parse(units->body).at(0).at("last_events") : nlohmann::json();
    };
    for (int plug = 0; plug < 4; ++plug) {
        bus.detach(unit);
        runFor(3000);
        EXPECT_EQ(lastEvents().back().at("kind"), "unit-gone");
        bus.reattach(unit);
        runFor(3000);
    }
    const nlohmann::json events = lastEvents();
    // The plugging alone makes 1 + 4 x 2 = 9 events, and the list must have been cut to its limit.
    ASSERT_EQ(events.size(), monitor::RecentEventsPerUnit);
    EXPECT_EQ(events.back().at("kind"), "unit-opened");
    EXPECT_EQ(events.at(events.size() - 2).at("kind"), "unit-gone");
    // Equal times are allowed, since unix_s may be the same for two neighbouring events.
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events.at(i - 1).at("unix_s"), events.at(i).at("unix_s"));
}

// With nothing open the loop sleeps on the bus's hotplug notice alone, and walks the bus again only
// when it has changed; a unit then plugged in is opened at once, and the last one unplugged ends in the
// same sleep.
TEST_F(Monitor, WithNoUnitItWaitsForTheBusToChange)
{
    // Counts the device enumerations that the bus has recorded; each walk of the bus shows up as
    // this call.
    const auto walks = [this] {
        return std::count_if(bus.calls().begin(), bus.calls().end(),
                             [](const auto& call) { return call.op == "SetupDiGetClassDevsA"; });
    };
    start();
    const std::vector<std::intptr_t> hotplugOnly{bus.HotplugWaitable()};
    fleet::NextRound next = daemon->step();
    EXPECT_EQ(next.pauseMs, fleet::NextRound::NoLimit);
    EXPECT_EQ(next.waitables, hotplugOnly);
    // The baseline is taken after the first step, so walks made while starting do not count.
    const auto walked = walks();
    for (int round = 0; round < 5; ++round) {
        // Five sleeps of 60 s make five virtual minutes, long enough for a walk repeated on a
        // timer to show.
        bus.Sleep(60000);
        EXPECT_EQ(daemon->step().pauseMs, fleet::NextRound::NoLimit);
    }
    EXPECT_EQ(walks(), walked) << "the bus walked again with nothing changed";

    sim::SimulatedUnit& unit = attach(U"TVX1", 1);
    // A timeout of 0 asks whether the notice is already there; without it a loop sleeping with no
    // limit would not wake for the new unit.
    EXPECT_TRUE(fleet::WaitForInput(hotplugOnly, 0));
    next = daemon->step();
    EXPECT_NE(next.pauseMs, fleet::NextRound::NoLimit) << "an open unit is read every second";
    EXPECT_TRUE(Has(metrics(), "tempravox_up{serial=\"TVX1\"} 1\n"));

    bus.detach(unit);
    // runFor() cuts each pause to the time that remains, so it still ends once the daemon asks for
    // NoLimit.
    runFor(3000);
    EXPECT_TRUE(Has(metrics(), "tempravox_up{serial=\"TVX1\"} 0\n"));
    EXPECT_EQ(daemon->step().pauseMs, fleet::NextRound::NoLimit);
}

TEST_F(Monitor, NavigationMessagesSwitchedOffElsewhereComeBackWithinTheBound)
{
    sim::SimulatedUnit& unit = attach(U"TVX1");
    start();
    runFor(3000);
    // Another face closing: rate 0 for the three messages.
    unit::UnitSession window(bus);
    ASSERT_EQ(window.open(u"TVX1"), unit::UnitError::None);
    ASSERT_EQ(window.setNavigationMessageRates(0), unit::UnitError::None);
    window.close();
    // The cast holds because attach() gives each unit a SimulatedReceiver.
    auto* receiver = static_cast<sim::SimulatedReceiver*>(unit.receiver());
    // Without this check, the rates of 1 below could simply mean that they were never switched
    // off.
    ASSERT_EQ(receiver->rate(gnss::UbxClassNav, gnss::NavPvtId), 0);

    runFor(5000);  // the bound the manual page states
    EXPECT_EQ(receiver->rate(gnss::UbxClassNav, gnss::NavPvtId), 1);
    EXPECT_EQ(receiver->rate(gnss::UbxClassNav, gnss::NavSatId), 1);
    runFor(2000);
    const std::string m = metrics();
    // Three messages were off, but bringing them back counts as one restart, and 2 s later the
    // count has not grown.
    EXPECT_TRUE(Has(m, "tempravox_navigation_restarts_total{serial=\"TVX1\"} 1\n")) << m;
}

// Compares every report the unit got, byte for byte, with the three commands that set a rate of 1.
// Unplugging and returning brings the second opening under the same rule, and a rate of 0 would
// fail too.
TEST_F(Monitor, SendsNothingButTheMessageRates)
{
    sim::SimulatedUnit& unit = attach(U"TVX1");
    start();
    runFor(12000);  // with a configuration read back
    bus.detach(unit);
    runFor(2000);
    bus.reattach(unit);
    runFor(5000);
    const std::size_t length = unit.description().featureReportLength;
    std::vector<std::vector<std::uint8_t>> allowed;
    for (const std::uint8_t id : {gnss::NavSatId, gnss::NavClockId, gnss::NavPvtId})
        allowed.push_back(protocol::UbxMessageRateCommand(gnss::UbxClassNav, id, 1, length).bytes());
    // With no reports at all the loop below would pass without checking anything.
    ASSERT_FALSE(unit.receivedReports().empty());
    for (const auto& report : unit.receivedReports())
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), report), allowed.end());
}

TEST_F(Monitor, AStoreThatCannotBeWrittenLeavesTheMetricsServedAndSaysSo)
{
    // A plain file where a folder is needed makes the path impossible to open, even for root,
    // which denied permissions would not ensure.
    std::ofstream(folder.path() / "not-a-folder") << "x";
    monitor::Options options = defaults();
    options.store = (folder.path() / "not-a-folder" / "history.sqlite").string();
    attach(U"TVX1");
    // start() also expects the daemon to come up, so a failing store must not stop it.
    start(options);
    runFor(8000);
    const std::string m = metrics();
    EXPECT_TRUE(Has(m, "tempravox_up{serial=\"TVX1\"} 1\n"));
    EXPECT_TRUE(Has(m, "tempravox_fix_ok{serial=\"TVX1\"} 1\n"));
    EXPECT_TRUE(Has(m, "tempravox_store_ok 0\n")) << m;
    EXPECT_TRUE(Has(m, "tempravox_recorder_ok{serial=\"TVX1\"} 0\n"));
    bool said = false;
    for (const auto& e : journal.entries())
        said |= e.priority == monitor::Priority::Warning && Has(e.message, "history");
    EXPECT_TRUE(said);
    for (const char* format : {"json", "csv"}) {
        const httplib::Result history = get(std::string("/api/history?serial=TVX1&since=0&format=") + format);
        ASSERT_TRUE(history);
        // Both formats must report the failure rather than return an empty history that looks like
        // a valid answer.
        EXPECT_EQ(history->status, 503) << format << ": " << history->body;
    }
}

TEST_F(Monitor, EachFixGoesToTheChronySocket)
{
    const std::string path = (folder.path() / "chrony.sock").string();
    // The test plays chronyd's part. The socket is bound before the daemon starts, and
    // non-blocking, so that the reading loop ends when the queue is empty instead of hanging.
    const int listener = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, to leave a byte for the terminating zero: copy() does not write one, but the
    // address was zeroed above.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    monitor::Options options = defaults();
    options.chronySocket = path;
    attach(U"TVX1");
    start(options);
    runFor(10000);  // five solutions of warm-up without a fix, then fixes
    int samples = 0;
    monitor::ChronySockSample sample{};
    while (recv(listener, &sample, sizeof sample, 0) == static_cast<ssize_t>(sizeof sample)) {
        ++samples;
        EXPECT_EQ(sample.magic, monitor::ChronySockMagic);
    }
    close(listener);
    EXPECT_GE(samples, 3);
    EXPECT_LE(samples, 6);
    // What was sent and what could not be, told in the metrics.
    const std::string m = metrics();
    // The sent counter must equal the number of datagrams actually received, whatever it is
    // between 3 and 6.
    EXPECT_TRUE(Has(m, "tempravox_time_feed_samples_total{outcome=\"sent\"} " + std::to_string(samples) + "\n")) << m;
    EXPECT_TRUE(Has(m, "tempravox_time_feed_samples_total{outcome=\"unusable\"} 5\n")) << m;
    EXPECT_TRUE(Has(m, "tempravox_time_feed_samples_total{outcome=\"dropped\"} 0\n")) << m;
}

TEST_F(Monitor, TextfileHoldsTheMetrics)
{
    monitor::Options options = defaults();
    options.textfileDirectory = folder.path().string();
    options.intervalS = 2;
    attach(U"TVX1");
    start(options);
    // With an interval of 2 s, 3 s are enough for a write to fall due. A missing file would read
    // as empty text and fail the check below.
    runFor(3000);
    std::ifstream file(folder.path() / "tempravox.prom");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(text, "tempravox_up{serial=\"TVX1\"} 1\n"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "tempravox.prom.tmp"));
}

}  // namespace
