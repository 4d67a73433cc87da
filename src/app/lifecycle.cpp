#include "app/lifecycle.h"

#include "handlers/device_info.h"
#include "handlers/nav_messages.h"
#include "handlers/satellite_chart.h"
#include "handlers/send_conditions.h"
#include "handlers/unit_list.h"
#include "handlers/unit_notice.h"
#include "window/control_state.h"
#include "window/main_window.h"

namespace app {

namespace {

constexpr int IntervalAfterReadMs = 10;
constexpr int IntervalWithoutUnitMs = 100;
// While a unit is open, a tick waits for its next report, at the latest this long after the interval,
// rather than waking up to find nothing. Between the receiver's bursts the unit sends a status report
// every 100 ms: a shorter limit would wake the window once between every two to find nothing.
constexpr int ReportWaitLimitMs = 100;

std::intptr_t TimerWaitable(std::intptr_t waitable)
{
    return waitable == platform::Platform::NoInputWaitable ? ui::Timer::NoWaitable : waitable;
}

// The ticks follow the open unit's reports, or the interval alone without one. Every close happens
// with the timer stopped or inside its tick, so no wait outlives the handle it waits on.
void waitForReports(frmMain& form)
{
    form.Timer.WaitFor(TimerWaitable(form.unit.inputWaitable()), ReportWaitLimitMs);
}

// After a scan that left no unit to try (none attached, or only those this user may not open or the
// window cannot use), a walk every interval could only find the same: the ticks wait for the bus to
// change, for as long as it takes. A listed unit that did not open is tried again at every tick, and a
// platform that cannot tell keeps the interval alone.
void waitForBus(frmMain& form)
{
    const bool nothingToTry = form.state.ListedUnits.empty();
    form.Timer.WaitFor(nothingToTry ? TimerWaitable(form.os.HotplugWaitable()) : ui::Timer::NoWaitable,
                       ui::Timer::NoWaitLimit);
}

// Opens the unit SerNo names (the session starts its parser afresh). Without a unit, the window says why.
bool openPickedUnit(frmMain& form)
{
    const bool open = handlers::FindTheHid(form);
    if (open) {
        form.observer->opened(form.unit);
        waitForReports(form);
    } else {
        waitForBus(form);
    }
    handlers::ShowUnitNotice(form);
    return open;
}

void readInputReports(frmMain& form)
{
    // Set before the stream is handled: a unit switch at one of its yields sets its own interval.
    form.Timer.Interval(IntervalAfterReadMs);
    handlers::WindowStream sink(form);
    if (form.unit.poll(sink) == unit::UnitError::ReadFailed) {
        // Unplugged or failing: the session has closed it, and the next ticks look for it again.
        form.observer->closed(true);
        waitForReports(form);
        form.Timer.Interval(IntervalWithoutUnitMs);
        form.state.ConfigLoaded = false;
        handlers::ClearSatelliteBars(form);
    }
}

void lookForUnit(frmMain& form)
{
    form.state.ConfigLoaded = false;
    handlers::Scan_USB_devices(form);
    if (openPickedUnit(form))
        handlers::ReadDeviceInfo(form);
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

    handlers::CreateSatelliteChartElements(form);
    handlers::LayOutSatelliteChart(form);
    s.SatellitesUsed = 0;
    s.AverageCno = 0;

    handlers::Scan_USB_devices(form);
    (void)openPickedUnit(form);
    form.Show();
    handlers::ReadDeviceInfo(form);  // also without a unit: it clears and disables
    form.Timer.Enabled(true);
}

void Timer_Timer(frmMain& form)
{
    if (form.unit.isOpen())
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
    if (form.unit.isOpen()) {
        form.unit.close();
        form.observer->closed(false);
        form.Timer.Interval(IntervalWithoutUnitMs);
    }
    s.ConfigLoaded = false;
    (void)openPickedUnit(form);
    handlers::ReadDeviceInfo(form);
    form.Timer.Enabled(true);
}

void Form_Unload(frmMain& form)
{
    form.Timer.Enabled(false);
    form.state.ScanFinished = false;  // no unit switch from here on
    // The receiver's messages go off again; sent only while a unit is open with its configuration read.
    handlers::SetNavigationMessageRates(form, 0);
    form.unit.close();
    form.observer->closed(false);
    waitForReports(form);
}

}  // namespace app
