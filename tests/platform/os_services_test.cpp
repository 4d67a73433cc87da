// The POSIX side of the platform: clock, version, browser.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_hid_backend.h"
#include "test_clock.h"
#include "platform/linux/kernel_release.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/os_release.h"
#include "platform/linux/system_time.h"

namespace platform {
namespace {

// Month and day count from 1, as in SYSTEMTIME. Nothing is checked or reduced here, so impossible
// values such as month 257 reach the code under test unchanged.
SYSTEMTIME Time(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour = 0,
                std::uint16_t minute = 0, std::uint16_t second = 0, std::uint16_t ms = 0)
{
    SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

TEST(SystemTimeTest, ConvertsUtcFieldsToTheRealtimeClock)
{
    struct Case {
        const char* legend;
        SYSTEMTIME time;
        std::time_t seconds;
        long nanoseconds;
    };
    // 22 April 2000 is day 11069 after the epoch: 11069 * 86400 + 38576 seconds for 10:42:56 gives
    // 956400176. Milliseconds become nanoseconds, 999 to 999'000'000, and never touch the seconds.
    // Day of week 9 lies outside 0 to 6 and must neither shift the result nor cause a refusal.
    const Case cases[] = {
        {"the epoch", Time(1970, 1, 1), 0, 0},
        {"a NAV-PVT time", Time(2000, 4, 22, 10, 42, 56, 0), 956400176, 0},
        {"milliseconds", Time(2000, 4, 22, 10, 42, 56, 999), 956400176, 999'000'000},
        {"leap day", Time(2024, 2, 29, 23, 59, 59), 1709251199, 0},
        {"day of week ignored", [] { auto t = Time(2000, 4, 22, 10, 42, 56); t.wDayOfWeek = 9; return t; }(),
         956400176, 0},
        {"before the epoch", Time(1601, 1, 1), -11644473600, 0},
    };
    for (const Case& c : cases) {
        const auto realtime = SystemTimeToRealtime(c.time);
        // Stops the test on an empty result, which the next two lines would otherwise dereference.
        ASSERT_TRUE(realtime) << c.legend;
        EXPECT_EQ(realtime->tv_sec, c.seconds) << c.legend;
        EXPECT_EQ(realtime->tv_nsec, c.nanoseconds) << c.legend;
    }
}

TEST(SystemTimeTest, RefusesWhatWindowsRefuses)
{
    struct Case {
        const char* legend;
        SYSTEMTIME time;
    };
    // Every row is wrong in one field, so a refusal can be pinned to that field. The 257 rows
    // catch a narrowing to eight bits before the range check, which would turn them into a valid
    // 1. Years 1600 and 30828 lie just outside the accepted range, and second 60 is refused even
    // on a day that had a leap second.
    const Case cases[] = {
        {"1000 milliseconds", Time(2000, 4, 22, 10, 42, 56, 1000)},
        {"second 60", Time(2016, 12, 31, 23, 59, 60)},
        {"minute 60", Time(2000, 1, 1, 0, 60)},
        {"hour 24", Time(2000, 1, 1, 24)},
        {"month 0", Time(2000, 0, 1)},
        {"month 13", Time(2000, 13, 1)},
        {"month 257, whose low byte is 1", Time(2000, 257, 1)},
        {"day 0", Time(2000, 1, 0)},
        {"day 257, whose low byte is 1", Time(2000, 1, 257)},
        {"31 April", Time(2000, 4, 31)},
        {"29 February in a common year", Time(2023, 2, 29)},
        {"29 February in 1900", Time(1900, 2, 29)},
        {"year 1600", Time(1600, 12, 31)},
        {"year 30828", Time(30828, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(SystemTimeToRealtime(c.time)) << c.legend;
    // The last millisecond of the last accepted year, right before the refused 30828. Below it,
    // 2000 is a leap year because 400 divides it, unlike the refused 1900.
    EXPECT_TRUE(SystemTimeToRealtime(Time(30827, 12, 31, 23, 59, 59, 999)));
    EXPECT_TRUE(SystemTimeToRealtime(Time(2000, 2, 29)));
}

TEST(KernelReleaseTest, TakesTheLeadingNumbers)
{
    struct Case {
        const char* release;
        std::optional<KernelVersion> expected;
    };
    // Major and minor are required and a missing patch counts as 0, so "6.8-rc1" gives 6, 8, 0. A
    // dot must be followed by a digit, which refuses "6.1.", and a number too large for 32 bits is
    // refused instead of wrapping.
    const Case cases[] = {
        {"6.1.0-18-amd64", KernelVersion{6, 1, 0}},
        {"6.18.44-fc-v4990", KernelVersion{6, 18, 44}},
        {"5.10.209", KernelVersion{5, 10, 209}},
        {"6.8-rc1", KernelVersion{6, 8, 0}},
        {"4.19", KernelVersion{4, 19, 0}},
        {"", std::nullopt},
        {"linux", std::nullopt},
        {"6", std::nullopt},
        {"6.", std::nullopt},
        {"6.1.", std::nullopt},
        {"-6.1.0", std::nullopt},
        {"99999999999.1.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKernelRelease(c.release), c.expected) << '"' << c.release << '"';
}

TEST(OsReleaseTest, NamesTheDistribution)
{
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // PRETTY_NAME wins when it has a value; an empty one counts as absent. Otherwise NAME is used,
    // followed by VERSION_ID if there is one, so "Fedora" and "40" give "Fedora 40". A version
    // without a name gives nothing. Quotes of both kinds, backslash escapes, carriage returns and
    // comment lines must not leak into the result.
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora 40"},
        {"NAME='Arch Linux'\r\nBUILD_ID=rolling\r\n", "Arch Linux"},
        {"# PRETTY_NAME=commented out\nPRETTY_NAME=\nNAME=\"A \\\"quoted\\\" \\$name\"\nVERSION_ID=1", "A \"quoted\" $name 1"},
        {"PRETTY_NAME=\"Ubuntu 24.04 LTS\"", "Ubuntu 24.04 LTS"},  // no final newline
        {"ID=debian\nVERSION_ID=12\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DistributionName(c.text), c.expected) << c.text;

    EXPECT_EQ(LinuxDescription("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    // Without a distribution the kernel part stands alone, and without a release only the word
    // "Linux" is left, with no stray comma or space.
    EXPECT_EQ(LinuxDescription(std::nullopt, "6.1.0-18-amd64"), "Linux 6.1.0-18-amd64");
    EXPECT_EQ(LinuxDescription(std::nullopt, ""), "Linux");
}

class OsServicesTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the members its callbacks write to. The browser
    // callback and the clock may therefore run only once the whole fixture exists, which holds as
    // the test bodies are what trigger them.
    LinuxPlatform platform{[this](const std::string& url) {
                               opened.push_back(url);
                               return browserOpens;
                           },
                           std::make_unique<fake::FakeHidBackend>(), fake::RecordingClock(clockSettings)};
    std::vector<timespec> clockSettings;
    std::vector<std::string> opened;
    bool browserOpens = true;
};

TEST_F(OsServicesTest, VersionIsTheRunningKernelAsAWorkstation)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const auto kernel = ParseKernelRelease(names.release);
    ASSERT_TRUE(kernel) << names.release;

    RTL_OSVERSIONINFOEXW info;
    info.dwOSVersionInfoSize = RTL_OSVERSIONINFOEXW_SIZE;
    // A nonzero value, so that the 0 expected below proves the call writes this field.
    info.wServicePackMajor = 3;
    ASSERT_EQ(platform.RtlGetVersion(info), STATUS_SUCCESS);
    EXPECT_EQ(info.dwMajorVersion, kernel->major);
    EXPECT_EQ(info.dwMinorVersion, kernel->minor);
    // The patch number takes the place of the Windows build number: 6.1.0 reports build 0.
    EXPECT_EQ(info.dwBuildNumber, kernel->patch);
    EXPECT_EQ(info.wProductType, 1);
    EXPECT_EQ(info.wServicePackMajor, 0);
    EXPECT_EQ(info.wServicePackMinor, 0);
    EXPECT_EQ(info.dwOSVersionInfoSize, RTL_OSVERSIONINFOEXW_SIZE);
}

TEST_F(OsServicesTest, DescriptionIsThisMachinesDistributionAndKernel)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const auto description = platform.DescribeOperatingSystem();
    ASSERT_TRUE(description);
    // Only the end can be checked exactly, since the distribution's name depends on the machine
    // running the test.
    EXPECT_TRUE(description->ends_with(std::string("Linux ") + names.release)) << *description;
    EXPECT_EQ(description->find("Windows"), std::string::npos);
}

TEST_F(OsServicesTest, ClockRecordsOutOfRangeAreRefusedBeforeAnyoneIsAsked)
{
    EXPECT_FALSE(platform.SetSystemTime(Time(2000, 4, 22, 10, 42, 56, 1000)));
    EXPECT_EQ(platform.GetLastError(), ERROR_INVALID_PARAMETER);
    // Each field of 30 February is in range by itself; the date fails only against the length of
    // the month.
    EXPECT_FALSE(platform.SetSystemTime(Time(2000, 2, 30)));
    EXPECT_EQ(platform.GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(clockSettings.empty());
}

TEST_F(OsServicesTest, ClockRefusalIsKeptForGetLastError)
{
    // No bus here: the direct setting is tried, and it is refused as without CAP_SYS_TIME.
    EXPECT_FALSE(platform.SetSystemTime(Time(2000, 4, 22, 10, 42, 56, 120)));
    EXPECT_EQ(platform.GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
    // One recorded setting shows that the valid time did reach the setter, once, and that the
    // error came from there. It also guards the indexing below.
    ASSERT_EQ(clockSettings.size(), 1u);
    EXPECT_EQ(clockSettings[0].tv_sec, 956400176);
    EXPECT_EQ(clockSettings[0].tv_nsec, 120'000'000);
}

TEST_F(OsServicesTest, OnlyWebAddressesReachTheBrowser)
{
    struct Case {
        const char* operation;
        const char* file;
        bool opened;
    };
    // Operation and scheme are compared without regard to case. The address must start with the
    // scheme and its slashes, so a leading space or a bare "https:" is refused. Null in either
    // argument is a refusal, not a crash.
    const Case cases[] = {
        {"open", "https://www.google.com/maps/search/?api=1&query=51.25,-0.5", true},
        {"open", "http://example.org/", true},
        {"open", "HTTPS://EXAMPLE.ORG/", true},
        {"OPEN", "hTtP://example.org/", true},
        {"open", "file:///etc/passwd", false},
        {"open", "/usr/bin/xterm", false},
        {"open", "javascript:alert(1)", false},
        {"open", "ftp://example.org/", false},
        {"open", " https://example.org/", false},
        {"open", "https:", false},
        {"open", "", false},
        {"open", nullptr, false},
        {"print", "https://example.org/", false},
        {"edit", "https://example.org/", false},
        {nullptr, "https://example.org/", false},
    };
    for (const Case& c : cases) {
        // The list is shared by all rows; an address left from an earlier one would spoil the
        // checks below.
        opened.clear();
        const std::intptr_t result = platform.ShellExecuteA(nullptr, c.operation, c.file, nullptr, "", SW_HIDE);
        // A std::string must not be built from a null pointer, so null arguments are spelled out.
        const std::string legend =
            std::string(c.operation ? c.operation : "(null)") + " " + (c.file ? c.file : "(null)");
        if (c.opened) {
            // ShellExecute reports success as a value above 32, so callers read the 2 expected
            // below as a failure.
            EXPECT_GT(result, 32) << legend;
            // Exactly one call, with the address as given: upper case in it is kept.
            EXPECT_EQ(opened, std::vector<std::string>{c.file}) << legend;
        } else {
            EXPECT_EQ(result, 2) << legend;
            EXPECT_TRUE(opened.empty()) << legend;
        }
    }
}

TEST_F(OsServicesTest, BrowserThatCannotOpenIsAFailure)
{
    // The callback reads this flag when it is called, so it can still be changed after the
    // platform is built. The caller gets the same 2 as for a refused address.
    browserOpens = false;
    EXPECT_EQ(platform.ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, "", SW_HIDE), 2);
}

}  // namespace
}  // namespace platform
