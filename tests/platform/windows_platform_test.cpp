// The platform over Win32, on the machine it runs on (under Wine in CI): the HID walk, the bounded
// read on a pipe standing in for a device, the refusals, the version record. Nothing here sets the
// clock or opens a browser: only records the system refuses are handed over.
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/os_version.h"
#include "platform/windows/windows_platform.h"

// After the platform's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace platform {
namespace {

// Each test builds its own WindowsPlatform, so no state passes from one to the next. Listing
// devices, reading a private pipe and reading the version are expected to succeed, while calls
// that could change the machine get arguments that must be refused. The pipe test drives the
// server end through the raw Win32 functions, written with ::, and the client end through the
// wrapper, so both sides of a read are under its control.
TEST(WindowsPlatform, WalksTheHidInterfacesOfTheMachine)
{
    WindowsPlatform os;
    GUID hid;
    os.HidD_GetHidGuid(hid);
    EXPECT_TRUE(SameGuid(hid, HidInterfaceClassGuid));

    const HDEVINFO set = os.SetupDiGetClassDevsA(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    std::uint32_t index = 0;
    SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = sizeof data;
    // The walk ends at the first index the system has no interface for, so a machine without HID
    // devices passes with index 0.
    for (; os.SetupDiEnumDeviceInterfaces(set, nullptr, &hid, index, data); ++index) {
        std::uint32_t required = 0;
        // Asking with no buffer fails by design, but still delivers the size a second call would
        // need.
        EXPECT_FALSE(os.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required, nullptr));
        EXPECT_GT(required, DetailDataPathOffset) << index;
    }
    EXPECT_LT(index, 1000u);
    EXPECT_TRUE(os.SetupDiDestroyDeviceInfoList(set));
}

TEST(WindowsPlatform, ReadWaitsABoundedTimeTakesWhatCameAndFailsWhenTheOtherEndGoes)
{
    // The process id keeps two runs at the same time from meeting on one pipe name.
    const std::string name = "\\\\.\\pipe\\tempravox-test-" + std::to_string(::GetCurrentProcessId());
    const ::HANDLE server = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                               4096, 0, nullptr);
    ASSERT_NE(reinterpret_cast<std::intptr_t>(server), -1);  // not INVALID_HANDLE_VALUE
    WindowsPlatform os;
    const HANDLE client = os.CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);

    std::uint8_t buffer[16] = {};
    // Starting at 99 shows that the 0 expected below was written by ReadFile and not left over.
    std::uint32_t got = 99;
    EXPECT_TRUE(os.ReadFile(client, buffer, sizeof buffer, &got, nullptr)) << "nothing sent is no failure";
    EXPECT_EQ(got, 0u);

    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(server, "\x01\x02\x03", 3, &written, nullptr));
    // Sixteen bytes are asked for and three are waiting: a partial read succeeds and reports 3.
    EXPECT_TRUE(os.ReadFile(client, buffer, sizeof buffer, &got, nullptr));
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);

    ::CloseHandle(server);
    // The count still holds 3 from the last read, so the 0 below shows that a failing read resets
    // it.
    EXPECT_FALSE(os.ReadFile(client, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(os.CloseHandle(client));
    EXPECT_FALSE(os.ReadFile(client, buffer, sizeof buffer, &got, nullptr)) << "a closed handle";
}

TEST(WindowsPlatform, RefusesWhatTheSystemRefuses)
{
    WindowsPlatform os;
    EXPECT_EQ(os.CreateFileA("\\\\?\\hid#no-such-device", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, 0),
              INVALID_HANDLE_VALUE);

    HIDD_ATTRIBUTES attributes;
    EXPECT_FALSE(os.HidD_GetAttributes(INVALID_HANDLE_VALUE, attributes));

    SYSTEMTIME thirteenthMonth;
    thirteenthMonth.wYear = 2024;
    thirteenthMonth.wMonth = 13;
    thirteenthMonth.wDay = 1;
    EXPECT_FALSE(os.SetSystemTime(thirteenthMonth));
    // The error code must be read before another system call can replace it.
    EXPECT_EQ(os.GetLastError(), static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER)) << "which the window lets pass";
    EXPECT_EQ(os.DescribeOperatingSystem(), std::nullopt) << "named from the version record";

    // Only an "open" of a web address reaches the shell.
    EXPECT_LE(os.ShellExecuteA(nullptr, "open", "C:\\windows\\notepad.exe", nullptr, "", SW_HIDE), 32);
    // ShellExecuteA answers above 32 on success. This call has the right verb but no web address;
    // the next has a web address but the wrong verb.
    EXPECT_LE(os.ShellExecuteA(nullptr, "open", "file:///C:/windows/win.ini", nullptr, "", SW_HIDE), 32);
    EXPECT_LE(os.ShellExecuteA(nullptr, "runas", "https://www.tempravox.example", nullptr, "", SW_HIDE), 32);
}

TEST(WindowsPlatform, VersionRecordNamesTheRunningWindows)
{
    WindowsPlatform os;
    RTL_OSVERSIONINFOEXW record;
    // RtlGetVersion tells from this size which record it was given, so it must be set before the
    // call.
    record.dwOSVersionInfoSize = RTL_OSVERSIONINFOEXW_SIZE;
    ASSERT_EQ(os.RtlGetVersion(record), STATUS_SUCCESS);
    EXPECT_EQ(record.dwOSVersionInfoSize, RTL_OSVERSIONINFOEXW_SIZE);
    EXPECT_GE(record.dwMajorVersion, 5u);
    const std::string line = diagnostics::GetActualWindowsVersion(os);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(line.rfind("Windows ", 0), 0u) << line;
    EXPECT_EQ(line.find("Unrecognized"), std::string::npos) << line;
}

}  // namespace
}  // namespace platform
