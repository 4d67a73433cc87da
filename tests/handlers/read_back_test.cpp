// Identification and configuration read-back against simulated units of each firmware.
#include <gtest/gtest.h>

#include <optional>

#include "protocol/hex.h"
#include "sim/stored_settings.h"
#include "protocol/command_reports.h"
#include "build_config.h"
#include "handlers/device_info.h"
#include "handlers/send_conditions.h"
#include "window_on_bus.h"

namespace {

using testing_hex::Bytes;
using testing_hex::Hex;

// What the unit is sent once its configuration is loaded: NAV-SAT, NAV-CLOCK, NAV-PVT on port 0.
const char* const NavSatOn = "00 08 06 01 08 00 01 35 01 00 00 00 00 00";
const char* const NavClockOn = "00 08 06 01 08 00 01 22 01 00 00 00 00 00";
const char* const NavPvtOn = "00 08 06 01 08 00 01 07 01 00 00 00 00 00";

std::vector<std::string> Leading(const std::vector<std::vector<std::uint8_t>>& reports, std::size_t count)
{
    std::vector<std::string> texts;
    for (const auto& report : reports)
        texts.push_back(Hex(std::vector<std::uint8_t>(report.begin(), report.begin() + std::min(count, report.size()))));
    return texts;
}

class ReadBack : public protocoltest::WindowOnBus {
protected:
    sim::SimulatedUnit& readUnit(std::uint16_t version, sim::UnitSettings settings = {},
                                 std::uint16_t featureReportLength = 65)
    {
        sim::SimulatedUnit& unit = attach(version, settings, featureReportLength);
        open(unit);
        handlers::ReadDeviceInfo(form);
        return unit;
    }

    bool windowEnabled() const { return form.Diagnostics.Enabled() && form.Factory.Enabled() && form.Status.Visible(); }
};

struct FirmwareRow {
    const char* legend;
    std::uint16_t version;
    const char* versionCaption;
    const char* frequencyText;
    int fll, outPower;            // values after the read-back
    bool fllEnabled;              // FLL and Out_power enabled by the firmware rules
    std::uint8_t gnssMask;        // GnssMask read back, or the 0 it started with
    std::vector<std::string> dynmodel;
    int dynmodelIndex;
};

void PrintTo(const FirmwareRow& row, std::ostream* out) { *out << row.legend; }

class FirmwareReadBack : public ReadBack, public testing::WithParamInterface<FirmwareRow> {};

TEST_P(FirmwareReadBack, AppliesTheFieldsOfItsFirmware)
{
    const FirmwareRow& row = GetParam();
    sim::SimulatedUnit& unit = readUnit(row.version, protocoltest::EverySettingSet());

    EXPECT_EQ(form.lblManuf.Caption(), " Tvox");
    EXPECT_EQ(form.lblProduct.Caption(), " KSQ-5528");
    EXPECT_EQ(form.lblVersion.Caption(), row.versionCaption);
    EXPECT_EQ(form.Out1Freq.Text(), row.frequencyText);
    EXPECT_EQ(form.OUT1EN.Value(), 1);
    EXPECT_EQ(form.FLL.Value(), row.fll);
    EXPECT_EQ(form.Out_power.Value(), row.outPower);
    EXPECT_EQ(form.FLL.Enabled(), row.fllEnabled);
    EXPECT_EQ(form.Out_power.Enabled(), row.fllEnabled);
    EXPECT_EQ(form.state.GnssMask, row.gnssMask);
    EXPECT_EQ(form.dynmodel.items(), row.dynmodel);
    EXPECT_EQ(form.dynmodel.ListIndex(), row.dynmodelIndex);
    EXPECT_TRUE(form.state.ConfigLoaded);
    EXPECT_TRUE(windowEnabled());
    // The read-back ran the settings handlers without sending; only the receiver messages went out.
    EXPECT_EQ(Leading(unit.receivedReports(), 14), (std::vector<std::string>{NavSatOn, NavClockOn, NavPvtOn}));
    EXPECT_EQ(bus.sleeps(), (std::vector<std::uint32_t>{5, 2, 2}));
    EXPECT_TRUE(form.Out1Freq.hasFocus());
    EXPECT_EQ(form.Out1Freq.SelStart(), static_cast<int>(form.Out1Freq.Text().size()));
}

const std::vector<std::string> ModelList{"Stationary", "Portable", "Airborne"};

INSTANTIATE_TEST_SUITE_P(
    Firmware, FirmwareReadBack,
    testing::Values(
        FirmwareRow{"1.07 applies everything", 0x0107, " 1.07", "10000000.5", 1, 1, true, 0x41, ModelList, 2},
        FirmwareRow{"1.0A is above 1.07", 0x010A, " 1.0A", "10000000.5", 1, 1, true, 0x41, ModelList, 2},
        FirmwareRow{"1.06 has no receiver settings", 0x0106, " 1.06", "10000000.5", 1, 1, true, 0, {}, -1},
        FirmwareRow{"1.05 applies output, frequency and FLL", 0x0105, " 1.05", "10000000.5", 1, 0, false, 0, {}, -1},
        FirmwareRow{"1.04 reports layout 0", 0x0104, " 1.04", "10000000", 0, 0, false, 0, {}, -1},
        FirmwareRow{"0.09 is accepted, with the fraction", 0x0009, " 0.09", "10000000.5", 1, 0, false, 0, {}, -1}));

TEST_F(ReadBack, ReceiverSettingsOf107)
{
    readUnit(0x0107, protocoltest::EverySettingSet());
    // Byte 11 = 0x41: GPS and GLONASS.
    EXPECT_EQ(form.GNSS_GPS.Value(), 1);
    EXPECT_EQ(form.GNSS_SBAS.Value(), 0);
    EXPECT_EQ(form.GNSS_Galileo.Value(), 0);
    EXPECT_EQ(form.GNSS_BeiDou.Value(), 0);
    EXPECT_EQ(form.GNSS_GLONASS.Value(), 1);
    EXPECT_EQ(form.state.DynamicModelCode, 8);
    EXPECT_EQ(form.state.AntennaCurrent, 23);
}

struct ModelRow {
    std::uint8_t code;
    int listIndex;
};

void PrintTo(const ModelRow& row, std::ostream* out) { *out << "code " << static_cast<int>(row.code); }

class DynamicModelReadBack : public ReadBack, public testing::WithParamInterface<ModelRow> {};

TEST_P(DynamicModelReadBack, SelectsItsEntry)
{
    sim::UnitSettings settings = protocoltest::EverySettingSet();
    settings.dynamicModel = GetParam().code;
    readUnit(0x0107, settings);
    EXPECT_EQ(form.dynmodel.ListIndex(), GetParam().listIndex);
    EXPECT_EQ(form.state.DynamicModelCode, GetParam().code);
}

// 0 portable, 8 airborne, every other code stationary.
INSTANTIATE_TEST_SUITE_P(Codes, DynamicModelReadBack,
                         testing::Values(ModelRow{2, 0}, ModelRow{4, 0}, ModelRow{0, 1}, ModelRow{8, 2},
                                         ModelRow{255, 0}));

TEST_F(ReadBack, FrequencyIsWrittenWithTheUsersDecimalSeparator)
{
    form.runtime().DecimalSeparator = ',';
    readUnit(0x0107, protocoltest::EverySettingSet());
    EXPECT_EQ(form.Out1Freq.Text(), "10000000,5");
}

TEST_F(ReadBack, NegativeWholeHertzIsSigned)
{
    sim::UnitSettings settings = protocoltest::EverySettingSet();
    settings.frequencyHz = 0xFFFFFFFFu;  // -1 as the report's signed field
    readUnit(0x0104, settings);
    EXPECT_EQ(form.Out1Freq.Text(), "-1");
}

// The OUT1EN Click handler, run by the read-back's change of the box, disables the frequency controls,
// so the frequency box does not get the focus.
TEST_F(ReadBack, OutputOffDisablesTheFrequencyControlsThroughTheOut1enHandler)
{
    sim::UnitSettings settings = protocoltest::EverySettingSet();
    settings.outputEnabled = false;
    readUnit(0x0107, settings);
    EXPECT_EQ(form.OUT1EN.Value(), 0);
    EXPECT_TRUE(form.OUT1EN.Enabled());
    EXPECT_FALSE(form.Out1Freq.Enabled());
    EXPECT_FALSE(form.FindFreq.Enabled());
    EXPECT_FALSE(form.Out1Freq.hasFocus());
    EXPECT_EQ(form.Out1Freq.Text(), "10000000.5");
}

struct RefusalRow {
    std::uint16_t version;
    int major;
    const char* firmwareText;
};

void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.firmwareText; }

class Refusal : public ReadBack, public testing::WithParamInterface<RefusalRow> {};

TEST_P(Refusal, ShowsTheMessageAndSendsNothing)
{
    const RefusalRow& row = GetParam();
    sim::SimulatedUnit& unit = readUnit(row.version, protocoltest::EverySettingSet());

    EXPECT_EQ(form.state.Firmware.major(), row.major);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Unsupported Hardware");
    EXPECT_EQ(messages[0].text, std::string("Download new software from\r\n") + config::SupportSiteBase +
                                    "/\r\nto use with KSQ-5528 firmware " + row.firmwareText);
    EXPECT_EQ(form.lblVersion.Caption(), std::string(" ") + row.firmwareText);
    EXPECT_TRUE(unit.receivedReports().empty());
    for (const auto& call : bus.calls())
        EXPECT_NE(call.op, "HidD_GetFeature");
    EXPECT_FALSE(form.state.ConfigLoaded);
    EXPECT_FALSE(windowEnabled());
    EXPECT_FALSE(form.OUT1EN.Enabled());
    EXPECT_FALSE(form.Out1Freq.Enabled());
    // The unit stays open: the poll cycle keeps reading it.
    EXPECT_TRUE(form.unit.isOpen());
}

// A version number with its top bit set is a major of 128 or more, not a negative one.
INSTANTIATE_TEST_SUITE_P(Versions, Refusal,
                         testing::Values(RefusalRow{0x0205, 2, "2.05"}, RefusalRow{0x8001, 128, "128.01"},
                                         RefusalRow{0xFFFF, 255, "255.FF"}));

// The firmware version comes from the unit's attributes, so an unreadable manufacturer string cannot
// let the previous unit's version decide: a 2.05 unit read after a 1.07 one is still refused.
TEST_F(ReadBack, UnreadableManufacturerDoesNotLeaveThePreviousUnitsVersion)
{
    readUnit(0x0107, protocoltest::EverySettingSet());
    close();
    sim::SimulatedUnit& second = attach(0x0205, protocoltest::EverySettingSet());
    second.failManufacturer = true;
    open(second);
    handlers::ReadDeviceInfo(form);

    EXPECT_EQ(form.lblManuf.Caption(), "");
    EXPECT_EQ(form.lblProduct.Caption(), " KSQ-5528");
    EXPECT_EQ(protocol::FirmwareText(form.state.Firmware), "2.05");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(second.receivedReports().empty());
}

TEST_F(ReadBack, FailedConfigurationReadStillLoadsAndEnables)
{
    sim::SimulatedUnit& unit = attach(0x0107, protocoltest::EverySettingSet());
    unit.failGetFeature = true;
    open(unit);
    handlers::ReadDeviceInfo(form);

    EXPECT_TRUE(form.state.ConfigLoaded);
    EXPECT_TRUE(windowEnabled());
    EXPECT_EQ(form.Out1Freq.Text(), "");
    EXPECT_EQ(form.OUT1EN.Value(), 1);
    EXPECT_EQ(form.FLL.Value(), 0);
    EXPECT_EQ(form.state.GnssMask, 0);
    EXPECT_EQ(Leading(unit.receivedReports(), 14), (std::vector<std::string>{NavSatOn, NavClockOn, NavPvtOn}));
}

// A unit answering with raw configuration bytes of the test's choosing.
// From a 1.07 unit with ticked boxes to a 1.05 unit: the boxes end cleared and disabled, and the new
// unit receives the receiver messages and no constellation command.
TEST_F(ReadBack, SwitchingToOlderFirmwareSendsNoConstellationCommand)
{
    sim::UnitSettings settings;
    settings.gnssMask = 0x47;
    sim::SimulatedUnit& newer = attach(0x0107, settings);
    sim::SimulatedUnit& older = attach(0x0105, settings);
    open(newer);
    handlers::ReadDeviceInfo(form);
    ASSERT_EQ(form.GNSS_GPS.Value(), 1);
    close();

    open(older);
    handlers::ReadDeviceInfo(form);

    for (ui::CheckBox* box : std::vector<ui::CheckBox*>{&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo, &form.GNSS_BeiDou, &form.GNSS_GLONASS}) {
        EXPECT_EQ(box->Value(), 0) << box->Name();
        EXPECT_FALSE(box->Enabled()) << box->Name();
    }
    ASSERT_EQ(older.receivedReports().size(), 3u);
    for (const auto& report : older.receivedReports())
        EXPECT_EQ(report[1], 8);
}

class RawConfigurationBus : public sim::SimulatedPlatform {
public:
    // A unit of this firmware with serial "RAW" and a 21-byte feature report.
    void attachUnit(std::uint16_t version)
    {
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.serial = U"RAW";
        d.versionNumber = version;
        d.featureReportLength = 21;
        attach(d);
    }
    std::optional<std::vector<std::uint8_t>> configuration;
    bool HidD_GetFeature(platform::HANDLE handle, std::uint8_t* buffer, std::uint32_t length) override
    {
        if (!configuration)
            return SimulatedPlatform::HidD_GetFeature(handle, buffer, length);
        std::copy_n(configuration->begin(), std::min<std::size_t>(length, configuration->size()), buffer);
        return true;
    }
};

TEST(ReadBackLayout, UnknownLayoutAppliesNothing)
{
    RawConfigurationBus bus;
    handlers_test::WiredWindow form(bus);
    handlers::CreateSatelliteChartElements(form);
    bus.attachUnit(0x0107);
    ASSERT_EQ(form.unit.open(u"RAW"), unit::UnitError::None);
    form.state.ScanFinished = true;
    form.FLL.setValueWithoutClick(1);
    // Layout 2, with every field of layout 1 set.
    bus.configuration = Bytes("00 02 00 FF FF FF FF FF FF FF FF 7F 08 40 00 00 00 00 00 00 01");
    handlers::ReadDeviceInfo(form);

    EXPECT_TRUE(form.state.ConfigLoaded);
    EXPECT_EQ(form.Out1Freq.Text(), "");
    EXPECT_EQ(form.OUT1EN.Value(), 1);
    EXPECT_EQ(form.FLL.Value(), 1);
    EXPECT_EQ(form.state.GnssMask, 0);
    EXPECT_EQ(form.state.AntennaCurrent, 0);
}

// The optional fields of layout 1 are applied only from the firmware that has them, whatever the
// unit puts there.
TEST(ReadBackLayout, OptionalFieldsFollowTheFirmware)
{
    struct Row {
        std::uint16_t version;
        int outPower;
        std::uint8_t gnssMask, dynamicModelCode;
        std::int16_t antennaCurrent;
    };
    const Row rows[] = {
        {0x0105, 0, 0, 0, 0},
        {0x0106, 1, 0, 0, 0},
        {0x0107, 1, 0x41, 8, 23},
    };
    for (const Row& row : rows) {
        RawConfigurationBus bus;
        handlers_test::WiredWindow form(bus);
        handlers::CreateSatelliteChartElements(form);
        bus.attachUnit(row.version);
        ASSERT_EQ(form.unit.open(u"RAW"), unit::UnitError::None);
        form.state.ScanFinished = true;
        // Layout 1: output on, 10 Hz, mask 0x41, model 8, antenna 23, FLL and low power on.
        bus.configuration = Bytes("00 01 10 00 00 00 00 0A 00 00 00 41 08 17 00 00 00 00 00 01 01");
        handlers::ReadDeviceInfo(form);

        EXPECT_EQ(form.Out1Freq.Text(), "10") << row.version;
        EXPECT_EQ(form.FLL.Value(), 1) << row.version;
        EXPECT_EQ(form.Out_power.Value(), row.outPower) << row.version;
        EXPECT_EQ(form.state.GnssMask, row.gnssMask) << row.version;
        EXPECT_EQ(form.state.DynamicModelCode, row.dynamicModelCode) << row.version;
        EXPECT_EQ(form.state.AntennaCurrent, row.antennaCurrent) << row.version;
    }
}

// Fields beyond the unit's report read as 0. A 12-byte report carries the mask (byte 11) but neither
// the dynamic model (0: "Portable") nor FLL; and command 8 does not fit, so no receiver message is
// switched on.
TEST_F(ReadBack, ShortReportReadsMissingFieldsAsZero)
{
    sim::SimulatedUnit& unit = readUnit(0x0107, protocoltest::EverySettingSet(), 12);
    EXPECT_EQ(form.Out1Freq.Text(), "10000000.5");
    EXPECT_EQ(form.state.GnssMask, 0x41);
    EXPECT_EQ(form.dynmodel.ListIndex(), 1);
    EXPECT_EQ(form.state.AntennaCurrent, 0);
    EXPECT_EQ(form.FLL.Value(), 0);
    EXPECT_TRUE(form.state.ConfigLoaded);
    EXPECT_TRUE(unit.receivedReports().empty());
}

TEST_F(ReadBack, NoUnitOpenClearsTheIdentityAndReadsNothing)
{
    form.lblManuf.Caption(" Old");
    form.lblVersion.Caption(" 1.07");
    bus.clearCalls();
    handlers::ReadDeviceInfo(form);

    EXPECT_EQ(form.lblManuf.Caption(), "");
    EXPECT_EQ(form.lblVersion.Caption(), "");
    EXPECT_FALSE(form.Out1Freq.Enabled());
    EXPECT_FALSE(form.state.ConfigLoaded);
    EXPECT_TRUE(bus.calls().empty());
}

// What the commands change, the next read-back shows.
TEST_F(ReadBack, CommandsSentShowInTheNextReadBack)
{
    sim::SimulatedUnit& unit = readUnit(0x0107, protocoltest::EverySettingSet());
    ASSERT_EQ(form.unit.setFrequency(10.25), unit::UnitError::None);
    form.GNSS_GLONASS.setValueWithoutClick(0);
    form.GNSS_BeiDou.setValueWithoutClick(1);
    handlers::SendGnssSelection(form);

    close();
    for (ui::CheckBox* box : {&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo, &form.GNSS_BeiDou, &form.GNSS_GLONASS})
        box->setValueWithoutClick(0);
    open(unit);
    handlers::ReadDeviceInfo(form);
    EXPECT_EQ(form.Out1Freq.Text(), "10.25");
    EXPECT_EQ(form.state.GnssMask, 0x09);
    EXPECT_EQ(form.GNSS_GPS.Value(), 1);
    EXPECT_EQ(form.GNSS_BeiDou.Value(), 1);
    EXPECT_EQ(form.GNSS_GLONASS.Value(), 0);
}

}  // namespace
