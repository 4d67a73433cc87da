#include "app/lifecycle.h"

#include <algorithm>

#include "window/control_state.h"
#include "protocol/input_report.h"
#include "window/main_window.h"
#include "gnss/satellite_chart.h"
#include "gnss/ubx_parser.h"
#include "hid/unit_finder.h"
#include "hid/unit_notice.h"
#include "protocol/command_reports.h"
#include "protocol/device_info.h"

namespace app {

namespace {

constexpr std::uint32_t ReadSize = window::InputReadSize;
static_assert(ReadSize < sizeof(window::AppState::InputReport));

constexpr int IntervalAfterReadMs = 10;
constexpr int IntervalWithoutUnitMs = 100;

void closeUnit(frmMain& form)
{
    window::AppState& s = form.state;
    s.DeviceOpen = false;
    form.os.CloseHandle(s.DeviceHandle);
    form.os.CloseHandle(s.OverlappedHandle);
}

// Opens the unit SerNo names; a frame the last unit left half-parsed is forgotten with it. Without a
// unit, the window says why.
bool openPickedUnit(frmMain& form)
{
    const bool open = hid::FindTheHid(form);
    if (open)
        gnss::ResetUbxParser(form);
    hid::ShowUnitNotice(form);
    return open;
}

void showStatus(frmMain& form, std::uint8_t flags)
{
    if (!(flags & protocol::StatusAntennaOk)) {
        form.Status.Caption(" GPS antenna shorted");
        form.Status.BackStyle(1);  // opaque: the light-red back colour shows
    } else if (flags & protocol::StatusGpsSignalOk) {
        form.Status.Caption(" GPS signal OK");
        form.Status.BackStyle(0);
    } else {
        form.Status.Caption(" No GPS signal");
        form.Status.BackStyle(1);
    }
}

void readInputReports(frmMain& form)
{
    window::AppState& s = form.state;
    s.InputReport[0] = 0;
    std::uint32_t count = 0;
    if (!form.os.ReadFile(s.DeviceHandle, s.InputReport.data(), ReadSize, &count, &s.Overlapped)) {
        // Unplugged or failing: the next ticks look for it again.
        closeUnit(form);
        form.Timer.Interval(IntervalWithoutUnitMs);
        s.ConfigLoaded = false;
        gnss::ClearSatelliteBars(form);
        return;
    }
    form.Timer.Interval(IntervalAfterReadMs);
    if (count == 0)
        return;
    count = std::min(count, ReadSize);  // a count beyond what was asked must not walk past the buffer
    s.StatusFlags = s.InputReport[1];
    showStatus(form, s.StatusFlags);
    protocol::ForEachStreamByte(s.InputReport.data(), count, s.Capabilities.InputReportByteLength,
                      [&form](std::uint8_t byte) { gnss::ParseUbxByte(form, byte); });
}

void lookForUnit(frmMain& form)
{
    form.state.ConfigLoaded = false;
    hid::Scan_USB_devices(form);
    form.state.DeviceOpen = openPickedUnit(form);
    if (form.state.DeviceOpen)
        protocol::ReadDeviceInfo(form);
    else
        window::SetControlsEnabled(form, false);  // returns at once while already disabled
}

}  // namespace

void Form_Load(frmMain& form)
{
    window::AppState& s = form.state;
    s.ConfigLoaded = false;
    s.ScanFinished = false;
    s.ControlsEnabledState = true;  // so that the disabled state is applied in full
    window::SetControlsEnabled(form, false);
    s.SetClockArmed = false;

    gnss::CreateSatelliteChartElements(form);
    gnss::LayOutSatelliteChart(form);
    s.SatellitesUsed = 0;
    s.AverageCno = 0;

    gnss::ResetUbxParser(form);
    hid::Scan_USB_devices(form);
    s.DeviceOpen = openPickedUnit(form);
    form.Show();
    protocol::ReadDeviceInfo(form);  // also without a unit: it clears and disables
    form.Timer.Enabled(true);
}

void Timer_Timer(frmMain& form)
{
    if (form.state.DeviceOpen)
        readInputReports(form);
    else
        lookForUnit(form);
    form.runtime().DoEvents();
}

void SerNo_Click(frmMain& form)
{
    window::AppState& s = form.state;
    if (!s.ScanFinished)
        return;  // a selection made by the scan itself
    form.Timer.Enabled(false);
    if (s.DeviceOpen) {
        closeUnit(form);
        form.Timer.Interval(IntervalWithoutUnitMs);
    }
    s.ConfigLoaded = false;
    s.DeviceOpen = openPickedUnit(form);
    protocol::ReadDeviceInfo(form);
    form.Timer.Enabled(true);
}

void Form_Unload(frmMain& form)
{
    window::AppState& s = form.state;
    form.Timer.Enabled(false);
    s.ScanFinished = false;  // no unit switch from here on
    // The receiver's messages go off again; sent only while a unit is open with its configuration read.
    protocol::SetNavigationMessageRates(form, 0);
    if (s.DeviceOpen)
        closeUnit(form);
}

}  // namespace app
