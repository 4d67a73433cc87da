#include "open_unit.h"

#include "protocol/hex.h"
#include "text/number_text.h"

namespace settings_test {

namespace {

// Report ID, code and the first argument are always shown, even when zero.
constexpr std::size_t ShownBytes = 3;

std::string ReportText(const std::vector<std::uint8_t>& report, std::size_t expectedLength)
{
    if (report.size() != expectedLength)
        ADD_FAILURE() << "a command report of " << report.size() << " bytes, not " << expectedLength;
    std::size_t end = report.size();
    while (end > ShownBytes && report[end - 1] == 0)
        --end;
    return testing_hex::Hex(std::vector<std::uint8_t>(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(end)));
}

std::string Flags(const std::vector<ui::CheckBox*>& boxes, bool (*flag)(const ui::CheckBox&))
{
    std::string text;
    for (const ui::CheckBox* box : boxes)
        text += flag(*box) ? '1' : '0';
    return text;
}

}  // namespace

std::vector<ui::CheckBox*> GnssBoxes(window::frmMain& form)
{
    return {&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo, &form.GNSS_BeiDou, &form.GNSS_GLONASS};
}

void OpenUnit::open(std::uint16_t versionNumber, sim::UnitSettings settings)
{
    ASSERT_EQ(unit, nullptr) << "one unit per test";
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.versionNumber = versionNumber;
    description.serial = U"TV0001";
    description.manufacturer = U"Maker";
    description.product = U"Unit";
    description.featureReportLength = FeatureReportLength;
    unit = &bus.attach(description, settings);
    form = std::make_unique<handlers_test::WiredWindow>(bus);

    ASSERT_EQ(form->unit.open(u"TV0001"), unit::UnitError::None);

    const int major = versionNumber >> 8;
    const int minor = versionNumber & 0xFF;
    const bool layout1 = versionNumber >= 0x0105;  // as the simulated unit reports it
    const bool outputOptions = major == 1 && minor >= 6;
    const bool receiverSettings = major == 1 && minor >= 7;
    const bool receiverControls = !(major == 1 && minor < 7);

    window::AppState& state = form->state;
    state.ScanFinished = true;
    state.Firmware = form->unit.firmware();

    // The controls as the read-back and the control-state rules leave them. The focus is left nowhere,
    // so the tests see where the handlers put it.
    form->OUT1EN.setValueWithoutClick(settings.outputEnabled ? 1 : 0);
    form->Out1Freq.Text(layout1 ? text::FormatShortest(settings.frequencyHz + settings.frequencyFraction / 4294967296.0, '.')
                                : std::to_string(settings.frequencyHz));
    form->Out1Freq.Enabled(settings.outputEnabled);
    form->FindFreq.Enabled(settings.outputEnabled);
    form->FLL.setValueWithoutClick(layout1 && settings.fll ? 1 : 0);
    form->FLL.Enabled(outputOptions);
    form->Out_power.setValueWithoutClick(outputOptions && settings.lowPower ? 1 : 0);
    form->Out_power.Enabled(outputOptions);
    const std::uint8_t mask = receiverSettings ? settings.gnssMask : 0;
    const std::uint8_t bits[] = {0x01, 0x02, 0x04, 0x08, 0x40};  // GPS, SBAS, Galileo, BeiDou, GLONASS
    const std::vector<ui::CheckBox*> boxes = GnssBoxes(*form);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setValueWithoutClick((mask & bits[i]) != 0 ? 1 : 0);
        boxes[i]->Enabled(receiverControls);
    }
    if (receiverSettings) {
        for (const char* entry : {"Stationary", "Portable", "Airborne"})
            form->dynmodel.AddItem(entry);
        // No handler runs yet: the configuration is not loaded.
        form->dynmodel.ListIndex(settings.dynamicModel == 0 ? 1 : settings.dynamicModel == 8 ? 2 : 0);
        state.GnssMask = settings.gnssMask;
        state.DynamicModelCode = settings.dynamicModel;
    }
    form->dynmodel.Enabled(receiverControls);
    state.ConfigLoaded = true;
    forget();
}

std::vector<std::string> OpenUnit::received() const
{
    std::vector<std::string> reports;
    for (const std::vector<std::uint8_t>& report : unit->receivedReports())
        reports.push_back(ReportText(report, FeatureReportLength));
    return reports;
}

std::vector<std::string> OpenUnit::timeline() const
{
    std::vector<std::string> events;
    for (const sim::SimulatedPlatform::Call& call : bus.calls()) {
        if (call.op == "HidD_SetFeature")
            events.push_back(ReportText(call.data, FeatureReportLength));
        else if (call.op == "Sleep")
            events.push_back("Sleep " + std::to_string(call.args.at(0)));
    }
    return events;
}

void OpenUnit::forget()
{
    unit->clearReceivedReports();
    bus.clearCalls();
}

std::string OpenUnit::gnssValues() const
{
    return Flags(GnssBoxes(*form), [](const ui::CheckBox& box) { return box.Value() != 0; });
}

std::string OpenUnit::gnssEnabled() const
{
    return Flags(GnssBoxes(*form), [](const ui::CheckBox& box) { return box.Enabled(); });
}

void OpenUnit::setGnss(const std::string& values, const std::string& enabled)
{
    const std::vector<ui::CheckBox*> boxes = GnssBoxes(*form);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setValueWithoutClick(values.at(i) == '1' ? 1 : 0);
        boxes[i]->Enabled(enabled.at(i) == '1');
    }
}

}  // namespace settings_test
