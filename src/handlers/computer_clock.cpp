/*
 * Two steps share form.state.SetClockArmed: a click raises it, and the PVT handler then passes in
 * each record with a valid time, which is copied into a SYSTEMTIME and offered to the system.
 * Success is reported to the observer and leaves the setting armed, so later records go on
 * correcting the clock. A refusal that disarms has its error code turned into advice for the user.
 */
#include "handlers/computer_clock.h"

#include <algorithm>

#include "window/main_window.h"
#include "text/number_text.h"
#include "ui/runtime.h"

namespace handlers {

namespace {

constexpr int NoBorder = 0;
constexpr int FixedSingleBorder = 1;

std::string ClockNotSetText(std::uint32_t reason)
{
    const std::string notSet = "The computer's clock was not set from GNSS time: ";
    switch (reason) {
    case platform::ERROR_PRIVILEGE_NOT_HELD:
#ifdef _WIN32
        // Windows asks nobody: the right comes with the process.
        return notSet + "changing it needs administrator rights, and the program was not started with them."
               "\r\n\r\nClose the program, start it again with \"Run as administrator\", then click UTC again.";
#else
        return notSet + "changing it needs an administrator's permission, and it was not given.\r\n\r\n"
               "Click UTC again and give an administrator's password when asked, or ask your administrator "
               "to let you set the clock.";
#endif
    case platform::ERROR_BUSY:
        return notSet + "automatic time synchronisation (NTP) keeps it, so it is probably right already.\r\n\r\n"
               "To set it from GNSS time instead, switch automatic time off in the date and time settings, "
               "then click UTC again.";
    default:
        return notSet + "the system refused to change it.\r\n\r\n"
               "Click UTC to try again, or set the clock in the date and time settings.";
    }
}

}  // namespace

void ArmClockSetting(window::frmMain& form, ui::Label& clicked)
{
    form.state.SetClockArmed = true;
    clicked.BorderStyle(FixedSingleBorder);
}

void SetClockFromPvt(window::frmMain& form, const gnss::NavPvt& pvt)
{
    // The borders go at the first attempt, whatever its outcome: they mark the wait between the
    // click and the next valid PVT.
    form.Label13.BorderStyle(NoBorder);
    form.UTC.BorderStyle(NoBorder);

    // For the milliseconds, a nano of 250,000,000 gives 250, a negative one gives 0, and
    // 999,600,000 rounds up to 1000.
    platform::SYSTEMTIME time;
    time.wYear = pvt.year;
    time.wMonth = pvt.month;
    time.wDay = pvt.day;
    time.wHour = pvt.hour;
    time.wMinute = pvt.min;
    time.wSecond = pvt.sec;
    // A solution just before the whole second counts from the second; no correction for the time the
    // message took to arrive.
    time.wMilliseconds =
        static_cast<std::uint16_t>(text::RoundHalfEven(std::max(pvt.nano, 0) / 1'000'000.0));
    if (form.os.SetSystemTime(time)) {
        form.observer->clockSet(time);
        return;
    }
    const std::uint32_t reason = form.os.GetLastError();
    if (reason == platform::ERROR_INVALID_PARAMETER)
        return;
    // Disarmed before the box opens, so that a PVT handled while it is showing would not try
    // again.
    form.state.SetClockArmed = false;
    ui::MessageBoxRequest request;
    request.title = "Clock not set";
    request.text = ClockNotSetText(reason);
    form.runtime().MsgBox(request);
}

}  // namespace handlers
