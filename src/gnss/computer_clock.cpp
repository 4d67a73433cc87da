#include "gnss/computer_clock.h"

#include <algorithm>

#include "window/main_window.h"
#include "ui/number_text.h"

namespace gnss {

namespace {

constexpr int NoBorder = 0;
constexpr int FixedSingleBorder = 1;

}  // namespace

void ArmClockSetting(window::frmMain& form, ui::Label& clicked)
{
    form.state.SetClockArmed = true;
    clicked.BorderStyle(FixedSingleBorder);
}

void SetClockFromPvt(window::frmMain& form, const NavPvt& pvt)
{
    form.Label13.BorderStyle(NoBorder);
    form.UTC.BorderStyle(NoBorder);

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
        static_cast<std::uint16_t>(ui::RoundHalfEven(std::max(pvt.nano, 0) / 1'000'000.0));
    form.os.SetSystemTime(time);
}

}  // namespace gnss
