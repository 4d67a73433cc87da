// The window's handlers and the unit core send byte for byte the same command report for the same
// setting, on every firmware: the window through its controls, the core through UnitSession.
#include <functional>

#include "open_unit.h"

namespace {

using settings_test::OpenUnit;
using unit::UnitError;

struct SettingRow {
    const char* legend;
    std::function<void(window::frmMain& form)> throughTheWindow;
    std::function<UnitError(unit::UnitSession& session)> throughTheCore;
};

const SettingRow Settings[] = {
    {"10 MHz",
     [](window::frmMain& f) {
         f.Out1Freq.Text("10000000");
         f.FindFreq.userClick();
     },
     [](unit::UnitSession& s) { return s.setFrequency(10000000); }},
    {"a fraction of a hertz",
     [](window::frmMain& f) {
         f.Out1Freq.Text("1600000000.999999");
         f.FindFreq.userClick();
     },
     [](unit::UnitSession& s) { return s.setFrequency(1600000000.999999); }},
    {"1.2 GHz",
     [](window::frmMain& f) {
         f.Out1Freq.Text("1200000000");
         f.FindFreq.userClick();
     },
     [](unit::UnitSession& s) { return s.setFrequency(1200000000); }},
    {"below 1 Hz",
     [](window::frmMain& f) {
         f.Out1Freq.Text("0.95");
         f.FindFreq.userClick();
     },
     [](unit::UnitSession& s) { return s.setFrequency(0.95); }},
    {"output off", [](window::frmMain& f) { f.OUT1EN.userClick(); },
     [](unit::UnitSession& s) { return s.setOutput(false); }},
    {"FLL on", [](window::frmMain& f) { f.FLL.userClick(); }, [](unit::UnitSession& s) { return s.setFll(true); }},
    {"low power on", [](window::frmMain& f) { f.Out_power.userClick(); },
     [](unit::UnitSession& s) { return s.setLowPower(true); }},
    {"GPS and BeiDou",
     [](window::frmMain& f) {
         for (ui::CheckBox* box : {&f.GNSS_SBAS, &f.GNSS_Galileo, &f.GNSS_GLONASS})
             box->setValueWithoutClick(0);
         f.GNSS_GPS.setValueWithoutClick(1);
         f.GNSS_BeiDou.userClick();
     },
     [](unit::UnitSession& s) { return s.setConstellations(0x09); }},
    {"airborne", [](window::frmMain& f) { f.dynmodel.userSelect(2); },
     [](unit::UnitSession& s) { return s.setDynamicModel(8); }},
};

class WindowAndCore : public OpenUnit,
                      public testing::WithParamInterface<std::tuple<std::uint16_t, std::size_t>> {};

// Where the core refuses a setting for the firmware, the window sends nothing for it either (its
// controls are disabled; here they are clicked all the same). Units of major 0 are left out: the
// window keeps their receiver settings usable, the core does not offer them.
TEST_P(WindowAndCore, SendTheSameReport)
{
    const auto [version, setting] = GetParam();
    const SettingRow& row = Settings[setting];
    SCOPED_TRACE(row.legend);
    sim::SimulatedPlatform coreBus;
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.serial = U"CORE";
    description.versionNumber = version;
    description.featureReportLength = FeatureReportLength;
    sim::SimulatedUnit& coreUnit = coreBus.attach(description);
    unit::UnitSession session(coreBus);
    ASSERT_EQ(session.open(u"CORE"), UnitError::None);
    open(version);

    row.throughTheWindow(*form);
    const UnitError result = row.throughTheCore(session);

    EXPECT_EQ(unit->receivedReports().size(), result == UnitError::None ? 1u : 0u);
    EXPECT_EQ(unit->receivedReports(), coreUnit.receivedReports());
}

INSTANTIATE_TEST_SUITE_P(Firmware, WindowAndCore,
                         testing::Combine(testing::Values(0x0104, 0x0105, 0x0106, 0x0107, 0x010A),
                                          testing::Range<std::size_t>(0, std::size(Settings))),
                         [](const auto& info) {
                             return "v" + std::to_string(std::get<0>(info.param)) + "_setting" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
