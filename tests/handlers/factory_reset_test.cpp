// Factory reset: the command reports and pauses the unit sees, in order, by firmware and by what the
// window showed before, and the window and unit afterwards.
#include <ostream>

#include "open_unit.h"

namespace {

using settings_test::OpenUnit;

struct ResetRow {
    std::string legend;
    std::uint16_t firmware;
    sim::UnitSettings before;
    std::vector<std::string> timeline;  // command reports and pauses
    std::string gnssValues, gnssEnabled;  // afterwards, GPS SBAS Galileo BeiDou GLONASS
};

void PrintTo(const ResetRow& row, std::ostream* out) { *out << row.legend; }

const std::string Frequency10MHzFractional = "00 06 00 00 00 00 80 96 98";

class FactoryReset : public OpenUnit, public testing::WithParamInterface<ResetRow> {};

TEST_P(FactoryReset, SendsTheDefaultsInOrderWithItsPauses)
{
    const ResetRow& row = GetParam();
    open(row.firmware, row.before);
    form->Out1Freq.BackColor(window::FrequencyInvalidColor);

    form->Factory.userClick();

    EXPECT_EQ(timeline(), row.timeline);
    EXPECT_EQ(gnssValues(), row.gnssValues);
    EXPECT_EQ(gnssEnabled(), row.gnssEnabled);
    EXPECT_EQ(form->OUT1EN.Value(), 1);
    EXPECT_EQ(form->Out1Freq.Text(), "10000000");
    EXPECT_EQ(form->Out1Freq.BackColor(), window::FrequencyValidColor);
    EXPECT_TRUE(form->Out1Freq.hasFocus());
    EXPECT_EQ(form->Out1Freq.SelStart(), 8);  // after the last character

    const sim::UnitSettings& after = unit->configuration().settings();
    EXPECT_TRUE(after.outputEnabled);
    EXPECT_EQ(after.frequencyHz, 10000000u);
    EXPECT_EQ(after.frequencyFraction, 0u);
    const bool outputOptions = row.firmware >= 0x0106 && row.firmware < 0x0200;
    const bool receiverSettings = row.firmware >= 0x0107 && row.firmware < 0x0200;
    if (outputOptions) {
        EXPECT_EQ(form->FLL.Value(), 0);
        EXPECT_EQ(form->Out_power.Value(), 0);
        EXPECT_FALSE(after.fll);
        EXPECT_FALSE(after.lowPower);
    }
    if (receiverSettings) {
        EXPECT_EQ(form->dynmodel.ListIndex(), 0);
        EXPECT_EQ(after.gnssMask, 0x47);
        EXPECT_EQ(after.dynamicModel, 2);
        EXPECT_EQ(form->state.GnssMask, 0x47);
        EXPECT_EQ(form->state.DynamicModelCode, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, FactoryReset,
    testing::Values(
        ResetRow{"1.07, every control at its default",
                 0x0107,
                 {},
                 {Frequency10MHzFractional, "Sleep 10", "00 0B 00", "Sleep 10", "00 0D 00", "00 07 47", "Sleep 10",
                  "00 09 02"},
                 "11101",
                 "11111"},
        // The output enable goes out only because the box was cleared; FLL is sent twice; clearing BeiDou
        // and ticking GLONASS send their own masks before the direct one.
        ResetRow{"1.07, output off, FLL and BeiDou ticked",
                 0x0107,
                 {.outputEnabled = false, .gnssMask = 0x0F, .fll = true},
                 {"00 01 FF", Frequency10MHzFractional, "00 0B 00", "Sleep 10", "00 0B 00", "Sleep 10", "00 0D 00",
                  "00 07 07", "00 07 47", "00 07 47", "Sleep 10", "00 09 02"},
                 "11101",
                 "11101"},
        // Ticking GPS beside BeiDou and GLONASS clears BeiDou, whose handler sends first.
        ResetRow{"1.07, BeiDou and GLONASS, low power, portable model",
                 0x0107,
                 {.gnssMask = 0x48, .dynamicModel = 0, .lowPower = true},
                 {Frequency10MHzFractional, "Sleep 10", "00 0B 00", "Sleep 10", "00 0D 00", "00 0D 00", "00 07 41",
                  "00 07 41", "00 07 43", "00 07 47", "00 09 02", "00 07 47", "Sleep 10", "00 09 02"},
                 "11101",
                 "11101"},
        ResetRow{"1.06: frequency, FLL and low power only",
                 0x0106,
                 {},
                 {Frequency10MHzFractional, "Sleep 10", "00 0B 00", "Sleep 10", "00 0D 00"},
                 "00000",
                 "00000"},
        ResetRow{"1.04: whole hertz, nothing else",
                 0x0104,
                 {.outputEnabled = false, .frequencyHz = 5000000},
                 {"00 01 FF", "00 04 80 96 98"},
                 "00000",
                 "00000"},
        ResetRow{"0.x: the frequency only", 0x0003, {}, {Frequency10MHzFractional}, "00000", "11111"}));

}  // namespace
