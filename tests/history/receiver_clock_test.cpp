// The receiver's clock out of the samples: continuous stretches only, clock steps found and taken out.
#include <gtest/gtest.h>

#include "history/receiver_clock.h"
#include "history_driver.h"

namespace history_test {
namespace {

history::Sample ClockSample(std::int64_t second, std::int64_t biasNs, double driftNsPerS)
{
    history::Sample s;
    s.utcMs = DayOneMs + second * SecondMs;
    s.antennaOk = s.signalOk = s.fixValid = true;
    s.biasNs = biasNs;
    s.driftNsPerS = driftNsPerS;
    return s;
}

TEST(ReceiverClock, GapsSplitTheSpanAndStepsAreTakenOut)
{
    std::vector<history::Sample> samples;
    std::int64_t bias = 400'000;
    for (std::int64_t second = 0; second < 100; ++second) {
        bias += 150;
        if (second == 40)
            bias -= 1'000'000;  // the receiver steps its clock by a millisecond
        if (second == 60)
            continue;  // a second missing: the unit was away
        history::Sample s = ClockSample(second, bias, 150);
        if (second == 80)
            s.fixValid = false;
        if (second == 90)
            s.biasNs.reset();
        samples.push_back(s);
    }
    const history::ReceiverClock clock = history::ReceiverClockFrom(samples);
    ASSERT_EQ(clock.stretches.size(), 4u);
    const std::int64_t edges[][2] = {{0, 59}, {61, 79}, {81, 89}, {91, 99}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(clock.stretches[i].fromMs, DayOneMs + edges[i][0] * SecondMs);
        EXPECT_EQ(clock.stretches[i].toMs, DayOneMs + edges[i][1] * SecondMs);
        EXPECT_EQ(clock.stretches[i].phase.size(), static_cast<std::size_t>(edges[i][1] - edges[i][0] + 1));
    }
    EXPECT_EQ(clock.longest(), 0u);
    const history::ClockStretch& first = clock.stretches[0];
    ASSERT_EQ(first.steps.size(), 1u);
    EXPECT_EQ(first.steps[0].utcMs, DayOneMs + 40 * SecondMs);
    EXPECT_DOUBLE_EQ(first.steps[0].jumpNs, -1'000'000);
    // Without the step the phase is the drift's straight line, 150 ns a second.
    for (std::size_t i = 1; i < first.phase.size(); ++i)
        EXPECT_NEAR(first.phase[i] - first.phase[i - 1], 150e-9, 1e-15) << i;
    EXPECT_DOUBLE_EQ(first.frequency[10], 150e-9);
    EXPECT_TRUE(history::ReceiverClockFrom({}).stretches.empty());
    EXPECT_FALSE(history::ReceiverClockFrom({}).longest());
}

}  // namespace
}  // namespace history_test
