/*
 * Names the running operating system. The platform's own description is taken first; failing that,
 * one version record is fetched, and the name, service pack and number are each worked out from
 * that same record and joined. The functions that take a record make no system call and keep no
 * state, so their result depends on the record alone.
 */
#include "diagnostics/os_version.h"

#include <cstdint>

namespace diagnostics {

namespace {

constexpr std::uint16_t VER_SUITE_PERSONAL = 0x0200;
constexpr std::uint8_t VER_NT_WORKSTATION = 1;
// The first build that ships as Windows 11 while still reporting version 10.
constexpr std::int32_t FirstWindows11Build = 22000;

const char* const UnrecognizedVersion = "Unrecognized Version";

// The record's numbers are read as the signed values the system declares them as.
std::int32_t Signed32(std::uint32_t value) { return static_cast<std::int32_t>(value); }
// A service pack field of 0xFFFF becomes -1 here, which GetServicePackText then treats as no
// service pack.
std::int16_t Signed16(std::uint16_t value) { return static_cast<std::int16_t>(value); }

const char* WindowsFiveName(const platform::RTL_OSVERSIONINFOEXW& record, bool server)
{
    switch (Signed32(record.dwMinorVersion)) {
    case 0:
        return server ? "Windows 2000 Server" : "Windows 2000 Workstation";
    case 1:
        // Home and Professional differ only by the suite; the product type is not looked at.
        return (record.wSuiteMask & VER_SUITE_PERSONAL) != 0 ? "Windows XP Home Edition" : "Windows XP Professional";
    // Version 5.2 is shared by a server and a workstation system, so only the product type tells
    // them apart.
    case 2:
        return server ? "Windows Server 2003" : "Windows XP 64-bit Edition";
    default:
        return UnrecognizedVersion;
    }
}

// Each minor version pairs a server with a workstation release: 6.1 is Windows Server 2008 R2 or
// Windows 7.
const char* WindowsSixName(const platform::RTL_OSVERSIONINFOEXW& record, bool server)
{
    switch (Signed32(record.dwMinorVersion)) {
    case 0:
        return server ? "Windows Server 2008" : "Windows Vista";
    case 1:
        return server ? "Windows Server 2008 R2" : "Windows 7";
    case 2:
        return server ? "Windows Server 2012" : "Windows 8";
    case 3:
        return server ? "Windows Server 2012 R2" : "Windows 8.1";
    default:
        return UnrecognizedVersion;
    }
}

}  // namespace

std::string GetOperatingSystemText(platform::Platform& os)
{
    if (auto description = os.DescribeOperatingSystem())
        return *std::move(description);
    return GetActualWindowsVersion(os);
}

// A failed query gives a fixed sentence in place of the name, so the caller gets text to show
// either way.
std::string GetActualWindowsVersion(platform::Platform& os)
{
    platform::RTL_OSVERSIONINFOEXW record{};
    // The size must be set before the call: it tells RtlGetVersion that the extended record is
    // passed, the one with the service pack, suite and product type.
    record.dwOSVersionInfoSize = platform::RTL_OSVERSIONINFOEXW_SIZE;
    if (os.RtlGetVersion(record) != platform::STATUS_SUCCESS)
        return "Failed to retrieve Windows version";
    // The service pack text brings its own leading space or is empty. A workstation with 6.1,
    // build 7601 and service pack 1.0 gives "Windows 7 SP1 (v6.1.7601)". An unrecognized version
    // still shows its number.
    return GetWindowsName(record) + GetServicePackText(record) + " (v" + GetVersionNumberText(record) + ")";
}

std::string GetWindowsName(const platform::RTL_OSVERSIONINFOEXW& record)
{
    const bool server = IsServerEdition(record);
    switch (Signed32(record.dwMajorVersion)) {
    case 3:
        return server ? "Windows NT 3.5 Server" : "Windows NT 3.5 Workstation";
    case 4:
        return server ? "Windows NT 4.0 Server" : "Windows NT 4.0 Workstation";
    case 5:
        return WindowsFiveName(record, server);
    case 6:
        return WindowsSixName(record, server);
    case 10:
        // Servers first: every server reporting 10 is named 2016, whatever its build.
        if (server)
            return "Windows Server 2016";
        // The major version is 10 for both, so the build decides: 19045 is Windows 10, and 22000
        // itself is already Windows 11.
        return Signed32(record.dwBuildNumber) < FirstWindows11Build ? "Windows 10" : "Windows 11";
    case 11:
        return "Windows 11";
    default:
        return UnrecognizedVersion;
    }
}

// Service pack 1.0 gives " SP1" and 2.1 gives " SP2.1". Without a positive major number the text
// is empty, whatever the minor number is.
std::string GetServicePackText(const platform::RTL_OSVERSIONINFOEXW& record)
{
    const std::int16_t major = Signed16(record.wServicePackMajor);
    const std::int16_t minor = Signed16(record.wServicePackMinor);
    if (major <= 0)
        return {};
    if (minor <= 0)
        return " SP" + std::to_string(major);
    return " SP" + std::to_string(major) + "." + std::to_string(minor);
}

std::string GetVersionNumberText(const platform::RTL_OSVERSIONINFOEXW& record)
{
    return std::to_string(Signed32(record.dwMajorVersion)) + "." + std::to_string(Signed32(record.dwMinorVersion)) +
           "." + std::to_string(Signed32(record.dwBuildNumber));
}

// Everything that is not a workstation counts as a server, domain controllers included.
bool IsServerEdition(const platform::RTL_OSVERSIONINFOEXW& record) { return record.wProductType != VER_NT_WORKSTATION; }

}  // namespace diagnostics
