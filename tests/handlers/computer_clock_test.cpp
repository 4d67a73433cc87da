// Setting the computer clock from NAV-PVT: arming, the valid bits, the milliseconds, the borders.
#include "gnss_window.h"

#include "handlers/computer_clock.h"

namespace gnss_test {
namespace {

// Feeds NAV-PVT messages to a window whose platform records each attempt to set the clock, then
// checks the attempts, label borders and captions. The payload builder fixes the date at
// 2000-04-22 10:42 and leaves the valid bits, nanoseconds and seconds to the test. A click on
// either label arms the setting, and a message with the three low valid bits set then triggers an
// attempt. Tests that need a platform of their own build a second window on it and push the frame
// bytes through the parser themselves.
std::vector<std::uint8_t> pvt(int valid, std::int32_t nano, int sec = 56)
{
    std::vector<std::uint8_t> p(92, 0);
    PutLe(p, 4, 2000, 2);
    PutLe(p, 6, 4, 1);
    PutLe(p, 7, 22, 1);
    PutLe(p, 8, 10, 1);
    PutLe(p, 9, 42, 1);
    PutLe(p, 10, sec, 1);
    PutLe(p, 11, valid, 1);
    PutLe(p, 16, nano, 4);
    return p;
}

class ComputerClock : public GnssWindow {
protected:
    void arrive(int valid, std::int32_t nano, int sec = 56) { deliver(0x01, 0x07, pvt(valid, nano, sec)); }
};

TEST_F(ComputerClock, ClickArmsAndBordersOnlyTheClickedLabel)
{
    form.UTC.userClick();
    EXPECT_TRUE(form.state.SetClockArmed);
    EXPECT_EQ(form.UTC.BorderStyle(), 1);
    EXPECT_EQ(form.Label13.BorderStyle(), 0);

    // A fresh window is needed: in the first one the flag is already set, so a click on Label13
    // would prove nothing.
    ClockPlatform otherOs;
    ubxdump::HeadlessWindow other(otherOs);
    other.form.Label13.userClick();
    EXPECT_TRUE(other.form.state.SetClockArmed);
    EXPECT_EQ(other.form.Label13.BorderStyle(), 1);
    EXPECT_EQ(other.form.UTC.BorderStyle(), 0);
}

TEST_F(ComputerClock, ArmedValidPvtSetsTheClockAndRemovesBothBorders)
{
    form.UTC.userClick();
    form.Label13.userClick();
    // 120'000 ns is 0.12 ms, which rounds to the 0 expected in wMilliseconds.
    arrive(0x07, 120'000);
    ASSERT_EQ(os.clockSettings.size(), 1u);
    const platform::SYSTEMTIME& t = os.clockSettings[0];
    EXPECT_EQ(t.wYear, 2000);
    EXPECT_EQ(t.wMonth, 4);
    EXPECT_EQ(t.wDay, 22);
    EXPECT_EQ(t.wHour, 10);
    EXPECT_EQ(t.wMinute, 42);
    EXPECT_EQ(t.wSecond, 56);
    EXPECT_EQ(t.wMilliseconds, 0);
    EXPECT_EQ(form.UTC.BorderStyle(), 0);
    EXPECT_EQ(form.Label13.BorderStyle(), 0);
}

TEST_F(ComputerClock, ClockIsSetBeforeTheCaptionsChange)
{
    // The starting text differs from the expected empty one, so the test also fails if the clock
    // is never set.
    std::string captionWhenSet = "not set";
    struct Watch : ClockPlatform {
        std::function<void()> onSet;
        bool SetSystemTime(const platform::SYSTEMTIME& t) override
        {
            onSet();
            return ClockPlatform::SetSystemTime(t);
        }
    } watch;
    ubxdump::HeadlessWindow watched(watch);
    // onSet has to be assigned before the first byte is parsed, since calling an empty
    // std::function throws. It can only be assigned after the window exists, because it reads that
    // window's captions.
    watch.onSet = [&] { captionWhenSet = watched.form.GPSposition.Caption() + watched.form.UTC.Caption(); };
    watched.form.state.SetClockArmed = true;
    for (const std::uint8_t b : sim::UbxFrame(0x01, 0x07, pvt(0x07, 0)))
        handlers::ParseUbxByte(watched.form, b);
    EXPECT_EQ(captionWhenSet, "");
}

TEST_F(ComputerClock, ValidBitsDecide)
{
    form.UTC.userClick();
    // Each of 0x03, 0x06 and 0x05 lacks one of the three low bits, and one missing bit is enough
    // to prevent the setting. 0x37 contains 0x07, and its higher bits do no harm.
    arrive(0x03, 0);
    EXPECT_TRUE(os.clockSettings.empty());
    EXPECT_EQ(form.UTC.BorderStyle(), 1);
    EXPECT_EQ(form.UTC.Caption(), " Unknown");
    arrive(0x06, 0);
    arrive(0x05, 0);
    EXPECT_TRUE(os.clockSettings.empty());
    arrive(0x37, 0);
    EXPECT_EQ(os.clockSettings.size(), 1u);
}

TEST_F(ComputerClock, MillisecondsFromNanoRoundedTiesToEven)
{
    // Negative values give 0. Ties go to the even neighbour: 0.5 ms becomes 0, while 1.5 and 2.5
    // ms both become 2; one nanosecond more than 2.5 ms gives 3.
    const std::pair<std::int32_t, int> cases[] = {
        {-2'000, 0},        {-999'999'999, 0}, {0, 0},          {499'999, 0},      {500'000, 0},
        {1'500'000, 2},     {2'500'000, 2},    {2'500'001, 3},  {120'000, 0},      {999'499'999, 999},
        {999'600'000, 1000},  // out of range: the platform refuses it, nothing stops the attempt
    };
    form.state.SetClockArmed = true;
    for (const auto& [nano, ms] : cases) {
        // Cleared for each row, so that the count of 1 belongs to this value alone; the clock
        // stays armed between rows.
        os.clockSettings.clear();
        arrive(0x07, nano);
        ASSERT_EQ(os.clockSettings.size(), 1u) << nano;
        EXPECT_EQ(os.clockSettings[0].wMilliseconds, ms) << nano;
    }
}

TEST_F(ComputerClock, RefusedSettingStillRemovesTheBordersAndTheNextMessageTriesAgain)
{
    form.Label13.userClick();
    // 999.6 ms rounds to 1000, which is out of range. This refusal leaves the clock armed: the
    // next message makes a second attempt without another click.
    arrive(0x07, 999'600'000);
    EXPECT_EQ(form.Label13.BorderStyle(), 0);
    arrive(0x07, 0, 57);
    ASSERT_EQ(os.clockSettings.size(), 2u);
    EXPECT_EQ(os.clockSettings[1].wSecond, 57);
}

TEST_F(ComputerClock, OnceArmedEveryValidPvtSetsTheClock)
{
    form.UTC.userClick();
    for (int sec = 0; sec < 5; ++sec)
        arrive(0x07, 0, sec);
    ASSERT_EQ(os.clockSettings.size(), 5u);
    EXPECT_EQ(os.clockSettings[4].wSecond, 4);
    EXPECT_TRUE(form.state.SetClockArmed);
    form.UTC.userClick();  // brings the border back only
    EXPECT_EQ(form.UTC.BorderStyle(), 1);
    arrive(0x07, 0, 5);
    EXPECT_EQ(os.clockSettings.size(), 6u);
}

TEST_F(ComputerClock, RefusalIsToldOnceAndDisarmsUntilTheNextClick)
{
    struct Case {
        std::uint32_t reason;
        const char* says;  // the part of the message that tells what to do
    };
    const Case cases[] = {
#ifdef _WIN32
        {platform::ERROR_PRIVILEGE_NOT_HELD, "start it again with \"Run as administrator\""},
#else
        {platform::ERROR_PRIVILEGE_NOT_HELD, "give an administrator's password"},
#endif
        {platform::ERROR_BUSY, "switch automatic time off"},
        {platform::ERROR_GEN_FAILURE, "set the clock in the date and time settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ClockPlatform refusing;
        // Makes this platform refuse with the given error, whatever time it is handed.
        refusing.refusal = c.reason;
        ubxdump::HeadlessWindow window(refusing);
        std::vector<ui::MessageBoxRequest> told;
        // The hook collects the message boxes, so the test can count them and read their text.
        window.form.runtime().messageBoxHook = [&](const ui::MessageBoxRequest& r) { told.push_back(r); };
        // Hides the fixture's arrive, which would deliver to the fixture's own window instead of
        // this one.
        const auto arrive = [&](int sec) {
            for (const std::uint8_t b : sim::UbxFrame(0x01, 0x07, pvt(0x07, 0, sec)))
                handlers::ParseUbxByte(window.form, b);
        };

        window.form.UTC.userClick();
        for (int sec = 0; sec < 3; ++sec)
            arrive(sec);
        // Refused attempts are recorded too. Three messages give a single entry because the first
        // refusal disarms the clock.
        EXPECT_EQ(refusing.clockSettings.size(), 1u);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].title, "Clock not set");
        EXPECT_NE(told[0].text.find("The computer's clock was not set"), std::string::npos);
        EXPECT_NE(told[0].text.find(c.says), std::string::npos) << told[0].text;
        EXPECT_FALSE(window.form.state.SetClockArmed);
        EXPECT_EQ(window.form.UTC.BorderStyle(), 0);

        // A click is a new attempt: tried with the next message, told again if refused again.
        window.form.UTC.userClick();
        arrive(3);
        EXPECT_EQ(refusing.clockSettings.size(), 2u);
        EXPECT_EQ(told.size(), 2u);
    }
}

TEST_F(ComputerClock, NotArmedNeverTouchesTheClock)
{
    for (int sec = 0; sec < 3; ++sec)
        arrive(0x07, 0, sec);
    EXPECT_TRUE(os.clockSettings.empty());
    // The caption follows the messages even when unarmed: the last one carried second 2.
    EXPECT_EQ(form.UTC.Caption(), " 2000.04.22 10:42:02");
}

}  // namespace
}  // namespace gnss_test
