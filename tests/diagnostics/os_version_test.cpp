/*
 * Checks how a Windows version record becomes the line of text used for diagnostics. Each table
 * row holds the raw fields and the expected text; Record() turns the fields into the structure
 * that a simulated platform returns from RtlGetVersion. After the table comes a query that fails.
 * A second test looks at the other direction, the record as it is handed to the platform.
 */
#include "diagnostics/os_version.h"

#include <gtest/gtest.h>

#include "sim/simulated_platform.h"

namespace {

// The product types as Windows defines them. The rows expect a domain controller to be named like
// any other server.
constexpr std::uint8_t Workstation = 1;
constexpr std::uint8_t DomainController = 2;
constexpr std::uint8_t Server = 3;
// The suite bit that Windows sets for Home editions. It is one bit among others, so a row adds
// 0x0100 to show that it is tested by itself.
constexpr std::uint16_t SuitePersonal = 0x0200;

// The rows fill this by position, so the order of the members must stay as it is: version, product
// type, service pack, suite, text.
struct OsCase {
    std::uint32_t major, minor, build;
    std::uint8_t productType;
    std::uint16_t servicePackMajor = 0, servicePackMinor = 0, suiteMask = 0;
    std::string expected;
};

platform::RTL_OSVERSIONINFOEXW Record(const OsCase& c)
{
    // Zero-filled first, so the fields a case does not name hold no chance values.
    platform::RTL_OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = platform::RTL_OSVERSIONINFOEXW_SIZE;
    record.dwMajorVersion = c.major;
    record.dwMinorVersion = c.minor;
    record.dwBuildNumber = c.build;
    record.wProductType = c.productType;
    record.wServicePackMajor = c.servicePackMajor;
    record.wServicePackMinor = c.servicePackMinor;
    record.wSuiteMask = c.suiteMask;
    return record;
}

// Records as RtlGetVersion reports them, and the line the diagnostics page gets.
TEST(GetActualWindowsVersion, NamesEveryVersionWithServicePackAndNumbers)
{
    // The text is the name, then the service pack if there is one, then the three numbers. A minor
    // service pack number follows after a point, as in SP1.2. The numbers are read as signed:
    // 0x80000003 prints as -2147483645, and build 0xFFFFFFFF is -1, which lies below 22000 and so
    // gives Windows 10. Service pack fields of 0x8001 or 0xFFFF are negative in 16 bits and are
    // left out. Rows at 21999 and 22000 mark the border between Windows 10 and 11.
    const OsCase cases[] = {
        // Major 3 and 4: the minor is not looked at.
        {3, 51, 1057, Server, 0, 0, 0, "Windows NT 3.5 Server (v3.51.1057)"},
        {3, 51, 1057, Workstation, 5, 0, 0, "Windows NT 3.5 Workstation SP5 (v3.51.1057)"},
        {4, 0, 1381, DomainController, 0, 0, 0, "Windows NT 4.0 Server (v4.0.1381)"},
        {4, 9, 1381, Workstation, 6, 0, 0, "Windows NT 4.0 Workstation SP6 (v4.9.1381)"},
        {5, 0, 2195, Server, 4, 0, 0, "Windows 2000 Server SP4 (v5.0.2195)"},
        {5, 0, 2195, Workstation, 0, 0, 0, "Windows 2000 Workstation (v5.0.2195)"},
        // XP: the suite decides, whatever the product type.
        {5, 1, 2600, Workstation, 0, 0, SuitePersonal, "Windows XP Home Edition (v5.1.2600)"},
        {5, 1, 2600, Server, 0, 0, SuitePersonal | 0x0100, "Windows XP Home Edition (v5.1.2600)"},
        {5, 1, 2600, Workstation, 3, 0, 0, "Windows XP Professional SP3 (v5.1.2600)"},
        {5, 1, 2600, Server, 0, 0, 0x0100, "Windows XP Professional (v5.1.2600)"},
        {5, 2, 3790, Server, 2, 0, 0, "Windows Server 2003 SP2 (v5.2.3790)"},
        {5, 2, 3790, Workstation, 0, 0, 0, "Windows XP 64-bit Edition (v5.2.3790)"},
        {5, 3, 100, Workstation, 0, 0, 0, "Unrecognized Version (v5.3.100)"},
        {6, 0, 6002, Server, 2, 0, 0, "Windows Server 2008 SP2 (v6.0.6002)"},
        {6, 0, 6002, Workstation, 0, 0, 0, "Windows Vista (v6.0.6002)"},
        {6, 1, 7601, DomainController, 1, 0, 0, "Windows Server 2008 R2 SP1 (v6.1.7601)"},
        {6, 1, 600, Workstation, 1, 0, 0, "Windows 7 SP1 (v6.1.600)"},
        {6, 1, 600, Workstation, 1, 2, 0, "Windows 7 SP1.2 (v6.1.600)"},
        {6, 2, 9200, Server, 0, 0, 0, "Windows Server 2012 (v6.2.9200)"},
        {6, 2, 9200, Workstation, 0, 0, 0, "Windows 8 (v6.2.9200)"},
        {6, 3, 9600, Server, 0, 0, 0, "Windows Server 2012 R2 (v6.3.9600)"},
        {6, 3, 9600, Workstation, 0, 0, 0, "Windows 8.1 (v6.3.9600)"},
        {6, 4, 100, Workstation, 0, 0, 0, "Unrecognized Version (v6.4.100)"},
        // Major 10: servers first, then the build tells 10 from 11.
        {10, 0, 22000, Server, 0, 0, 0, "Windows Server 2016 (v10.0.22000)"},
        {10, 0, 26100, DomainController, 0, 0, 0, "Windows Server 2016 (v10.0.26100)"},
        {10, 0, 17763, 0, 0, 0, 0, "Windows Server 2016 (v10.0.17763)"},
        {10, 0, 100, Workstation, 0, 0, 0, "Windows 10 (v10.0.100)"},
        {10, 0, 21999, Workstation, 0, 0, 0, "Windows 10 (v10.0.21999)"},
        {10, 0, 22000, Workstation, 0, 0, 0, "Windows 11 (v10.0.22000)"},
        {11, 0, 100, Workstation, 0, 0, 0, "Windows 11 (v11.0.100)"},
        {11, 0, 100, Server, 0, 0, 0, "Windows 11 (v11.0.100)"},
        {2, 0, 100, Workstation, 0, 0, 0, "Unrecognized Version (v2.0.100)"},
        {7, 0, 100, Workstation, 0, 0, 0, "Unrecognized Version (v7.0.100)"},
        {8, 0, 100, Server, 0, 0, 0, "Unrecognized Version (v8.0.100)"},
        {9, 0, 100, Workstation, 0, 0, 0, "Unrecognized Version (v9.0.100)"},
        {12, 0, 100, Workstation, 0, 0, 0, "Unrecognized Version (v12.0.100)"},
        // The numbers are signed: a top bit set reads as negative.
        {0x80000003u, 0, 100, Workstation, 0, 0, 0, "Unrecognized Version (v-2147483645.0.100)"},
        {10, 0, 0xFFFFFFFFu, Workstation, 0, 0, 0, "Windows 10 (v10.0.-1)"},
        {6, 1, 600, Workstation, 0x8001, 0, 0, "Windows 7 (v6.1.600)"},
        {6, 1, 600, Workstation, 2, 0xFFFF, 0, "Windows 7 SP2 (v6.1.600)"},
    };
    for (const OsCase& c : cases) {
        // A new platform for each row, so nothing carries over from the row before.
        sim::SimulatedPlatform os;
        os.osVersion = Record(c);
        EXPECT_EQ(diagnostics::GetActualWindowsVersion(os), c.expected);
    }

    sim::SimulatedPlatform failing;
    // The record itself is a good one. If the status were ignored, the result would be a Windows
    // NT name and not the error text.
    failing.osVersion = Record(cases[0]);
    // 0xC0000001 has its top bit set, so it is negative as a signed NTSTATUS, which marks an
    // error.
    failing.rtlGetVersionStatus = static_cast<std::int32_t>(0xC0000001u);
    EXPECT_EQ(diagnostics::GetActualWindowsVersion(failing), "Failed to retrieve Windows version");
}

// The record must be zero-filled and carry the extended size, or the service pack and product
// fields would not be filled.
class RecordCapturingPlatform : public sim::SimulatedPlatform {
public:
    platform::RTL_OSVERSIONINFOEXW seen{};
    platform::NTSTATUS RtlGetVersion(platform::RTL_OSVERSIONINFOEXW& info) override
    {
        // Copied before the base class runs, because that call writes its answer into the same
        // record and the request would be lost.
        seen = info;
        return SimulatedPlatform::RtlGetVersion(info);
    }
};

TEST(GetActualWindowsVersion, AsksWithAZeroFilledExtendedRecord)
{
    RecordCapturingPlatform os;
    // The returned text does not matter here, only the record that was passed in.
    diagnostics::GetActualWindowsVersion(os);
    // Five 32-bit fields make 20 bytes, the 128 UTF-16 units of the service pack text 256, and the
    // extended fields 8. Without those last 8 it would be the plain record of 276 bytes, which has
    // no service pack numbers, suite or product type.
    EXPECT_EQ(os.seen.dwOSVersionInfoSize, 284u);
    EXPECT_EQ(os.seen.dwMajorVersion, 0u);
    EXPECT_EQ(os.seen.dwMinorVersion, 0u);
    EXPECT_EQ(os.seen.dwBuildNumber, 0u);
    EXPECT_EQ(os.seen.wServicePackMajor, 0u);
    EXPECT_EQ(os.seen.wSuiteMask, 0u);
    EXPECT_EQ(os.seen.wProductType, 0u);
}

}  // namespace
