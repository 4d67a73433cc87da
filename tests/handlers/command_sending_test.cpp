// Command reports as the unit receives them: frames, lengths and the send conditions.
#include <gtest/gtest.h>

#include <functional>

#include "protocol/hex.h"
#include "handlers/send_conditions.h"
#include "protocol/command_reports.h"
#include "window_on_bus.h"

namespace {

using testing_hex::Bytes;
using testing_hex::Hex;

class CommandSending : public protocoltest::WindowOnBus {
protected:
    // An open unit whose configuration was loaded, with nothing received yet.
    sim::SimulatedUnit& loadedUnit(std::uint16_t featureReportLength = 65)
    {
        sim::SimulatedUnit& unit = attach(0x0107, {}, featureReportLength);
        open(unit);
        form.state.ConfigLoaded = true;
        return unit;
    }

    // Ticks the boxes without running their constellation rules.
    void tick(std::initializer_list<ui::CheckBox*> boxes)
    {
        for (ui::CheckBox* box : boxes)
            box->setValueWithoutClick(1);
    }
};

struct FrameRow {
    const char* legend;
    std::function<void(window::frmMain&)> send;
    const char* frame;  // the leading bytes; every later byte must be 0
};

void PrintTo(const FrameRow& row, std::ostream* out) { *out << row.legend; }

class CommandFrame : public CommandSending, public testing::WithParamInterface<std::tuple<FrameRow, int>> {};

TEST_P(CommandFrame, ReachesTheUnitZeroPaddedToTheFeatureLength)
{
    const auto& [row, featureLength] = GetParam();
    sim::SimulatedUnit& unit = loadedUnit(static_cast<std::uint16_t>(featureLength));
    row.send(form);

    ASSERT_EQ(unit.receivedReports().size(), 1u);
    std::vector<std::uint8_t> expected = Bytes(row.frame);
    expected.resize(static_cast<std::size_t>(featureLength), 0);
    EXPECT_EQ(Hex(unit.receivedReports()[0]), Hex(expected));
    // The length handed to HidD_SetFeature is the unit's, not the frame's.
    const auto& call = bus.calls().back();
    ASSERT_EQ(call.op, "HidD_SetFeature");
    EXPECT_EQ(call.data.size(), static_cast<std::size_t>(featureLength));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CommandFrame,
    testing::Combine(
        testing::Values(
            FrameRow{"NAV-PVT on", [](window::frmMain& f) {
                         (void)f.unit.send(protocol::UbxMessageRateCommand(0x01, 0x07, 1, f.unit.featureLength()));
                     },
                     "00 08 06 01 08 00 01 07 01 00 00 00 00 00"},
            FrameRow{"NAV-SAT off", [](window::frmMain& f) {
                         (void)f.unit.send(protocol::UbxMessageRateCommand(0x01, 0x35, 0, f.unit.featureLength()));
                     },
                     "00 08 06 01 08 00 01 35 00 00 00 00 00 00"},
            FrameRow{"GPS SBAS Galileo GLONASS",
                     [](window::frmMain& f) {
                         for (ui::CheckBox* box : {&f.GNSS_GPS, &f.GNSS_SBAS, &f.GNSS_Galileo, &f.GNSS_GLONASS})
                             box->setValueWithoutClick(1);
                         handlers::SendGnssSelection(f);
                     },
                     "00 07 47"},
            FrameRow{"BeiDou GLONASS",
                     [](window::frmMain& f) {
                         f.GNSS_BeiDou.setValueWithoutClick(1);
                         f.GNSS_GLONASS.setValueWithoutClick(1);
                         handlers::SendGnssSelection(f);
                     },
                     "00 07 48"},
            FrameRow{"no constellation", [](window::frmMain& f) { handlers::SendGnssSelection(f); }, "00 07 00"},
            FrameRow{"identify", [](window::frmMain& f) { (void)f.unit.identify(); }, "00 02"}),
        // The shortest report command 8 fits in, and a common one.
        testing::Values(14, 65)));

TEST_F(CommandSending, MaskIsRecordedBeforeTheSendAndKeptWhenItFails)
{
    sim::SimulatedUnit& unit = loadedUnit();
    tick({&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo, &form.GNSS_GLONASS});
    unit.failSetFeature = true;
    handlers::SendGnssSelection(form);
    EXPECT_EQ(form.state.GnssMask, 0x47);
}

// A unit reporting a feature report shorter than a command gets no report for that command, not a
// frame cut short or written past its buffer; shorter commands still go out.
TEST_F(CommandSending, ShortFeatureReportGetsOnlyTheCommandsThatFit)
{
    sim::SimulatedUnit& unit = loadedUnit(13);
    tick({&form.GNSS_GPS});
    handlers::SetNavigationMessageRates(form, 1);
    handlers::SendGnssSelection(form);

    ASSERT_EQ(unit.receivedReports().size(), 1u);
    EXPECT_EQ(Hex(unit.receivedReports()[0]), "00 07 01 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(form.state.GnssMask, 0x01);
}

struct ConditionRow {
    const char* legend;
    bool deviceOpen, configLoaded, scanFinished;
    bool sends;
};

void PrintTo(const ConditionRow& row, std::ostream* out) { *out << row.legend; }

class SendConditions : public CommandSending, public testing::WithParamInterface<ConditionRow> {};

// Commands 7 and 8 need an open unit with its configuration loaded; an enumeration under way does not
// stop them. When they do not send, GnssMask keeps its value.
TEST_P(SendConditions, GovernCommands7And8)
{
    const ConditionRow& row = GetParam();
    sim::SimulatedUnit& unit = loadedUnit();
    if (!row.deviceOpen)
        form.unit.close();
    form.state.ConfigLoaded = row.configLoaded;
    form.state.ScanFinished = row.scanFinished;
    form.state.GnssMask = 0x5A;
    tick({&form.GNSS_Galileo});

    EXPECT_EQ(handlers::CanSendCommand(form, false), row.sends);
    handlers::SetNavigationMessageRates(form, 1);
    handlers::SendGnssSelection(form);

    EXPECT_EQ(unit.receivedReports().size(), row.sends ? 4u : 0u);
    EXPECT_EQ(form.state.GnssMask, row.sends ? 0x04 : 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Conditions, SendConditions,
                         testing::Values(ConditionRow{"all hold", true, true, true, true},
                                         ConditionRow{"enumeration under way", true, true, false, true},
                                         ConditionRow{"configuration not loaded", true, false, true, false},
                                         ConditionRow{"no unit open", false, true, true, false}));

TEST_F(CommandSending, ScanFinishedIsRequiredOnlyWhereTheSenderAsksForIt)
{
    loadedUnit();
    form.state.ScanFinished = false;
    EXPECT_TRUE(handlers::CanSendCommand(form, false));
    EXPECT_FALSE(handlers::CanSendCommand(form, true));
}

}  // namespace
