// watch --json over the simulated receiver, field by field; and its stop on Ctrl-C.
#include <nlohmann/json.hpp>

#include "ctl/exit_status.h"
#include "ctl_run.h"
#include "sim/simulated_receiver.h"

namespace {

using nlohmann::json;

// Attaches one unit with a simulated receiver for each test. The base class is built first, so the
// bus exists when the member initialiser of `unit` attaches to it.
class Watch : public ctl_test::CtlOnBus {
protected:
    // Member initialisers run before this body, so `unit` is already bound here.
    Watch() { unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(11)); }

    sim::SimulatedUnit& unit = attach(U"TVX1");
};

// Each line must be a complete JSON value by itself. A blank or broken line makes parse() throw,
// which fails the test.
std::vector<json> Lines(const std::string& text)
{
    std::vector<json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(json::parse(line));
    return lines;
}

TEST_F(Watch, JsonLinesCarryEachSolutionFieldByField)
{
    // The count ends the run, so no stop request is needed. Eight solutions reach from the warm-up
    // to a fix.
    const ctl_test::Result result = run({"watch", "--json", "--count", "8"});
    ASSERT_EQ(result.status, ctl::ExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<json> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 8u);

    // In alphabetical order, because nlohmann::json keeps object keys sorted; the order in which
    // the command writes them does not matter. Comparing whole lists finds a missing field as well
    // as an extra one.
    const std::vector<std::string> fields{"altitude", "antennaOk",      "clockBias",      "clockDrift", "fix",
                                          "fixOk",    "latitude",       "longitude",      "meanCno",    "satellites",
                                          "satellitesSeen", "satellitesUsed", "signalOk", "utc"};
    for (const json& line : lines) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : line.items())
            keys.push_back(key);
        EXPECT_EQ(keys, fields);
    }
    // The receiver warms up without a fix or a time.
    const json& first = lines.front();
    EXPECT_EQ(first["fix"], "none");
    EXPECT_EQ(first["fixOk"], false);
    // The key is there with null, not left out, as the field list has to be the same on every
    // line.
    EXPECT_TRUE(first["utc"].is_null());
    EXPECT_EQ(first["satellitesUsed"], 0);
    EXPECT_EQ(first["meanCno"], 0.0);

    const json& fixed = lines.back();
    EXPECT_EQ(fixed["fix"], "3d");
    EXPECT_EQ(fixed["fixOk"], true);
    EXPECT_EQ(fixed["antennaOk"], true);
    EXPECT_EQ(fixed["signalOk"], true);
    ASSERT_TRUE(fixed["utc"].is_string());
    // The eighth solution, 8 s after the unit was attached at 23:59:50.
    EXPECT_EQ(fixed["utc"].get<std::string>().substr(0, 20), "2024-02-28T23:59:58.");
    // The receiver's constants are whole numbers of 1e-7 degrees, and of millimetres for the
    // height. The tolerance is far below one such step and only allows for floating-point
    // rounding.
    EXPECT_NEAR(fixed["latitude"].get<double>(), sim::SimulatedReceiver::FixLatitude * 1e-7, 1e-9);
    EXPECT_NEAR(fixed["longitude"].get<double>(), sim::SimulatedReceiver::FixLongitude * 1e-7, 1e-9);
    EXPECT_NEAR(fixed["altitude"].get<double>(), sim::SimulatedReceiver::FixHeightMsl * 1e-3, 1e-9);
    EXPECT_TRUE(fixed["clockBias"].is_number_integer());
    const int drift = fixed["clockDrift"];
    EXPECT_GE(drift, 50);
    EXPECT_LE(drift, 300);

    const json& satellites = fixed["satellites"];
    ASSERT_TRUE(satellites.is_array());
    // The totals in the line are worked out again from its own satellite list: seen means a C/N0
    // above 0, and the mean is taken over the used ones alone.
    int used = 0, seen = 0;
    double cnoOfUsed = 0;
    for (const json& s : satellites) {
        EXPECT_TRUE(s.contains("gnssId") && s.contains("svId") && s.contains("elevation"));
        seen += s["cno"].get<int>() > 0 ? 1 : 0;
        if (s["used"]) {
            ++used;
            cnoOfUsed += s["cno"].get<int>();
        }
    }
    // A 3D fix solves for position and clock together and so needs at least four satellites.
    EXPECT_GT(used, 3);
    EXPECT_EQ(fixed["satellitesUsed"], used);
    EXPECT_EQ(fixed["satellitesSeen"], seen);
    EXPECT_DOUBLE_EQ(fixed["meanCno"].get<double>(), cnoOfUsed / used);
}

TEST_F(Watch, TextLinesAndAStopRequestEndItCleanly)
{
    int polls = 0;
    // True from the 401st poll on, which makes a poll about 10 ms of virtual time.
    environment.stopRequested = [&polls] { return ++polls > 400; };  // about 4 s of the bus's clock
    const ctl_test::Result result = run({"watch"});
    EXPECT_EQ(result.status, ctl::ExitOk);
    EXPECT_EQ(result.err, "");
    std::istringstream lines(result.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // With no time yet the line starts with a dash, and position and height are written as zeros.
    EXPECT_EQ(line.substr(0, 41), "-  fix none  0.0000000 0.0000000 0.0 m  s");
    EXPECT_NE(line.find("C/N0 0.0 dBHz"), std::string::npos);
    EXPECT_EQ(bus.openHandles(), 0);
}

TEST_F(Watch, AUnitUnpluggedEndsItWithItsStatus)
{
    int polls = 0;
    environment.stopRequested = [&] {
        // Equality lets the unit be pulled out just once, in the middle of the run. The function
        // always returns false, so a stop request cannot be what ends the command.
        if (++polls == 50)
            bus.detach(unit);
        return false;
    };
    const ctl_test::Result result = run({"watch"});
    EXPECT_EQ(result.status, ctl::ExitUnitFailed);
    EXPECT_NE(result.err.find("stopped answering"), std::string::npos) << result.err;
    // The handle must be closed even though its unit is gone.
    EXPECT_EQ(bus.openHandles(), 0);
}

}  // namespace
