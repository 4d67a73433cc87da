// metrics in the Prometheus text format, checked by promtool, and its values for a unit on the bus.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ctl/exit_status.h"
#ifdef TEMPRAVOX_PROMTOOL
#include "promtool_check.h"
#endif
#include "ctl/metrics.h"
#include "ctl_run.h"
#include "sim/stored_settings.h"
#include "sim/simulated_receiver.h"

namespace {

class Metrics : public ctl_test::CtlOnBus {};

TEST_F(Metrics, EveryUnitsStateInTheTextFormat)
{
    // The version word holds the major number in its high byte and the minor in its low byte, so
    // 0x0107 is expected back as 1.07.
    attach(U"TVX1", 0x0107, protocoltest::EverySettingSet()).setReceiver(std::make_unique<sim::SimulatedReceiver>(3));
    // The serial is TVX"2\, with the two characters a label value must escape: the quote comes out
    // as \" and the backslash as \\. Firmware 2.00 is expected to be refused, so this unit still
    // counts in tempravox_units and has its info line, but its tempravox_up is 0.
    attach(U"TVX\"2\\", 0x0200);
    const ctl_test::Result result = run({"metrics"});
    ASSERT_EQ(result.status, ctl::ExitOk) << result.err;
    const std::string& m = result.out;

    EXPECT_NE(m.find("tempravox_units 2\n"), std::string::npos);
    EXPECT_NE(m.find("tempravox_unit_info{serial=\"TVX1\",firmware=\"1.07\",access=\"ok\"} 1\n"), std::string::npos);
    EXPECT_NE(m.find("tempravox_unit_info{serial=\"TVX\\\"2\\\\\",firmware=\"2.00\",access=\"refused firmware\"} 1\n"),
              std::string::npos);
    EXPECT_NE(m.find("tempravox_up{serial=\"TVX1\"} 1\n"), std::string::npos);
    EXPECT_NE(m.find("tempravox_up{serial=\"TVX\\\"2\\\\\"} 0\n"), std::string::npos);
    EXPECT_NE(m.find("tempravox_antenna_ok{serial=\"TVX1\"} 1\n"), std::string::npos);
    EXPECT_NE(m.find("tempravox_output_enabled{serial=\"TVX1\"} 1\n"), std::string::npos);
    // The half hertz has to survive the formatting; a value rounded to whole hertz or to a few
    // significant digits would not match.
    EXPECT_NE(m.find("tempravox_output_frequency_hertz{serial=\"TVX1\"} 10000000.5\n"), std::string::npos);
    // The first solution the receiver gives is one without a fix.
    EXPECT_NE(m.find("tempravox_fix_ok{serial=\"TVX1\"} 0\n"), std::string::npos);
    EXPECT_NE(m.find("tempravox_satellites_used{serial=\"TVX1\"} 0\n"), std::string::npos);
    EXPECT_NE(m.find("# TYPE tempravox_clock_drift_ratio gauge\n"), std::string::npos);

#ifdef TEMPRAVOX_PROMTOOL
    const PromtoolVerdict verdict = PromtoolCheckMetrics(TEMPRAVOX_PROMTOOL, m, testing::TempDir());
    EXPECT_EQ(verdict.status, 0) << verdict.said;
    // Exit status 0 is not enough: the test also wants promtool to have printed nothing.
    EXPECT_EQ(verdict.said, "");
#else
    // The expectations above have already run by now, so without promtool only the format check is
    // left out.
    GTEST_SKIP() << "promtool not found (Debian package prometheus)";
#endif
}

}  // namespace
