// The virtual bus keeps the Windows contracts the walk and the poll cycle rely on: enumeration order and
// record sizes, opening and sharing, unplugging, and the kernel calls.
#include <gtest/gtest.h>

#ifdef __linux__
#include <poll.h>
#endif

#include <cstring>

#include "bus_walk.h"
#include "sim/bounded_log.h"
#include "sim/simulated_platform.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills in the IDs and the serial and leaves the rest at the description's defaults. The read
// tests below count on a default input report length of 65 bytes.
sim::UnitDescription unit(std::u32string serial)
{
    sim::UnitDescription d;
    d.vendorId = 0x1209;
    d.productId = 0x0001;
    d.serial = std::move(serial);
    return d;
}

// Reads the serial as UTF-16 little endian and keeps the low byte of each code unit, so it suits
// ASCII serials: the bytes 'B', 0 become "B". The text ends at the first zero low byte or after
// `length` bytes. `length` must not exceed the 201-byte buffer, because both the call and the loop
// trust it.
std::string serialOf(platform::Platform& os, platform::HANDLE handle, std::uint32_t length = 100)
{
    std::uint8_t buffer[201] = {};
    if (!os.HidD_GetSerialNumberString(handle, buffer, length))
        return "(failed)";
    std::string text;
    for (std::size_t i = 0; i < length && buffer[i] != 0; i += 2)
        text += static_cast<char>(buffer[i]);
    return text;
}

// Attaches A, a foreign device and B, then replugs A. The expected order is therefore foreign
// device, B, A: a replugged unit goes to the end and does not get its old place back.
TEST(SimulatedBus, EnumeratesInAttachOrderAndReattachedUnitsLast)
{
    sim::SimulatedPlatform bus;
    sim::SimulatedUnit& a = bus.attach(unit(U"A"));
    bus.attachOther(0x046D, 0xC31C, false);
    bus.attach(unit(U"B"));
    bus.detach(a);
    EXPECT_FALSE(bus.attached(a));
    bus.reattach(a);

    const auto paths = simtest::interfacePaths(bus);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(simtest::open(bus, paths[0]), platform::INVALID_HANDLE_VALUE);  // held by the system
    EXPECT_EQ(serialOf(bus, simtest::open(bus, paths[1])), "B");
    EXPECT_EQ(serialOf(bus, simtest::open(bus, paths[2])), "A");
    // The path walk has to destroy the device info set it asked for; a set left behind would show
    // up in this count.
    EXPECT_EQ(bus.openDeviceInfoSets(), 0);
}

// Goes through the two-step detail call by hand, since the sizes are what is tested: first ask for
// the required size without a buffer, then pass a buffer whose first field holds the size of the
// fixed part of the record.
TEST(SimulatedBus, RecordsWithAnotherSizeAreRefused)
{
    sim::SimulatedPlatform bus;
    bus.attach(unit(U"A"));
    platform::GUID guid;
    bus.HidD_GetHidGuid(guid);
    // 0x12 is DIGCF_PRESENT (0x02) together with DIGCF_DEVICEINTERFACE (0x10).
    const platform::HDEVINFO set = bus.SetupDiGetClassDevsA(&guid, nullptr, nullptr, 0x12);
    platform::SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = sizeof data - 1;
    EXPECT_FALSE(bus.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, data));
    data.cbSize = sizeof data;
    ASSERT_TRUE(bus.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, data));
    // One unit is attached, so index 1 is past the end; this failure is what ends an enumeration
    // loop.
    EXPECT_FALSE(bus.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 1, data));

    std::uint32_t required = 0;
    // The call without a buffer reports failure even though it does its job, which is to fill in
    // `required`. A caller must not take this false for an error.
    EXPECT_FALSE(bus.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required, nullptr));
    // The extra zero byte keeps the strlen below inside the buffer even if the path were written
    // without its terminator.
    Bytes detail(required + 1, 0);
    // The fixed part counts as 8 bytes in a 64-bit build and 5 in a 32-bit one, so the value of
    // the other build serves as the wrong size.
    const std::uint32_t wrongSize = sizeof(void*) == 8 ? 5 : 8;
    std::memcpy(detail.data(), &wrongSize, 4);
    EXPECT_FALSE(bus.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), required, &required, nullptr));
    // Changing the low byte is enough: the wrong size left the other three bytes of this
    // little-endian field at zero.
    detail[0] = sizeof(void*) == 8 ? 8 : 5;
    // The size field is right now, so the refusal comes from the buffer length, one byte short of
    // what is needed.
    EXPECT_FALSE(bus.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), required - 1, &required, nullptr));
    ASSERT_TRUE(bus.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), required, &required, nullptr));
    // `required` covers the 4-byte size field, the path and its terminator, hence 5 more than the
    // length of the path.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(detail.data() + 4)), required - 5);
    EXPECT_TRUE(bus.SetupDiDestroyDeviceInfoList(set));
}

TEST(SimulatedBus, UnpluggingKillsOpenHandlesForGood)
{
    sim::SimulatedPlatform bus;
    sim::SimulatedUnit& a = bus.attach(unit(U"A"));
    const std::string oldPath = simtest::interfacePaths(bus).at(0);
    const platform::HANDLE h = simtest::open(bus, oldPath);
    bus.detach(a);
    bus.advance(10);

    EXPECT_FALSE(simtest::read(bus, h).ok);
    platform::HIDD_ATTRIBUTES attributes;
    EXPECT_FALSE(bus.HidD_GetAttributes(h, attributes));
    bus.reattach(a);
    EXPECT_FALSE(simtest::read(bus, h).ok);  // a new instance of the device: the old handle stays dead
    // Replugging gives the unit a new path, so a host has to enumerate again; a path it remembered
    // no longer opens.
    EXPECT_EQ(simtest::open(bus, oldPath), platform::INVALID_HANDLE_VALUE);

    const platform::HANDLE fresh = simtest::open(bus, simtest::interfacePaths(bus).at(0));
    bus.advance(10);
    EXPECT_TRUE(simtest::read(bus, fresh).ok);
    // Counts `h` and `fresh`. The failed open of the old path added nothing.
    EXPECT_EQ(bus.openHandles(), 2);  // the dead one still needs closing
    EXPECT_TRUE(bus.CloseHandle(h));
    EXPECT_TRUE(bus.CloseHandle(fresh));
    // Closing a handle twice fails, and the count below must not drop under zero for it.
    EXPECT_FALSE(bus.CloseHandle(fresh));
    EXPECT_EQ(bus.openHandles(), 0);
}

// Each refusal is set up so that one cause explains it: first a share conflict, then the fault
// switch, then a path no unit has.
TEST(SimulatedBus, OpeningFollowsShareModesAndFaults)
{
    sim::SimulatedPlatform bus;
    bus.attach(unit(U"A"));
    const std::string path = simtest::interfacePaths(bus).at(0);
    const auto openWith = [&](std::uint32_t share, std::uint32_t flags) {
        return bus.CreateFileA(path.c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE, share, nullptr,
                               platform::OPEN_EXISTING, flags, 0);
    };
    const platform::HANDLE exclusive = openWith(0, 0);
    ASSERT_NE(exclusive, platform::INVALID_HANDLE_VALUE);
    // Share mode 3 is read plus write sharing. It does not help here, because the handle already
    // open allows no sharing at all.
    EXPECT_EQ(openWith(3, 0), platform::INVALID_HANDLE_VALUE);
    bus.CloseHandle(exclusive);

    // This handle stays open to the end. It also shows that sharing is no longer in the way, so
    // the next refusal is due to the fault switch.
    ASSERT_NE(openWith(3, 0), platform::INVALID_HANDLE_VALUE);
    bus.failOverlappedOpen = true;
    EXPECT_EQ(openWith(3, platform::FILE_FLAG_OVERLAPPED), platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(bus.CreateFileA("\\\\?\\nothing", platform::GENERIC_READ, 3, nullptr, platform::OPEN_EXISTING, 0, 0),
              platform::INVALID_HANDLE_VALUE);
    // Counts the one successful open above; the three refused ones left no handle behind.
    EXPECT_EQ(bus.openHandles(), 1);
}

TEST(SimulatedBus, StringsAndCapsComeFromTheUnit)
{
    sim::SimulatedPlatform bus;
    // U+0141 does not fit in one byte, so its two bytes, 0x41 and 0x01, show both the width and
    // the byte order of the returned string.
    sim::UnitDescription d = unit(U"S\u0141N");
    d.product = U"Tempravox";
    // Both lengths differ from 65 and from each other, so a default or a mix-up of the two would
    // be noticed in the caps.
    d.inputReportLength = 33;
    d.featureReportLength = 17;
    d.versionNumber = 0x0106;
    sim::SimulatedUnit& u = bus.attach(d);
    const platform::HANDLE h = simtest::open(bus, simtest::interfacePaths(bus).at(0));

    std::uint8_t product[8];
    // The 0xEE fill makes untouched bytes visible. Of the 7 bytes asked for, 6 hold the whole code
    // units of "Tem"; bytes 6 and 7 must keep the fill, so a cut string comes without a
    // terminator.
    std::memset(product, 0xEE, sizeof product);
    ASSERT_TRUE(bus.HidD_GetProductString(h, product, 7));  // at most the bytes asked, whole code units
    EXPECT_EQ(Bytes(product, product + 8), (Bytes{'T', 0, 'e', 0, 'm', 0, 0xEE, 0xEE}));
    std::uint8_t serial[8] = {};
    ASSERT_TRUE(bus.HidD_GetSerialNumberString(h, serial, sizeof serial));
    EXPECT_EQ(Bytes(serial, serial + 8), (Bytes{'S', 0, 0x41, 0x01, 'N', 0, 0, 0}));
    u.failSerial = true;
    EXPECT_FALSE(bus.HidD_GetSerialNumberString(h, serial, sizeof serial));

    platform::HIDD_ATTRIBUTES attributes;
    ASSERT_TRUE(bus.HidD_GetAttributes(h, attributes));
    EXPECT_EQ(attributes.VersionNumber, 0x0106);
    platform::PHIDP_PREPARSED_DATA preparsed = 0;
    ASSERT_TRUE(bus.HidD_GetPreparsedData(h, preparsed));
    platform::HIDP_CAPS caps;
    // The result is a status code and not a truth value, so it has to be compared with
    // HIDP_STATUS_SUCCESS.
    EXPECT_EQ(bus.HidP_GetCaps(preparsed, caps), platform::HIDP_STATUS_SUCCESS);
    EXPECT_EQ(caps.InputReportByteLength, 33);
    EXPECT_EQ(caps.FeatureReportByteLength, 17);
    EXPECT_TRUE(bus.HidD_FreePreparsedData(preparsed));
    // Once freed, the preparsed data is refused, and the held count is back at zero.
    EXPECT_NE(bus.HidP_GetCaps(preparsed, caps), platform::HIDP_STATUS_SUCCESS);
    EXPECT_EQ(bus.heldPreparsedData(), 0);
    bus.failPreparsedData = true;
    EXPECT_FALSE(bus.HidD_GetPreparsedData(h, preparsed));
}

// The clock stands still throughout, so no status report mixes with the queued ones and the byte
// counts are exact.
TEST(SimulatedBus, ReadsReturnWholeReportsThatFitAndFailOnRequest)
{
    sim::SimulatedPlatform bus;
    sim::SimulatedUnit& u = bus.attach(unit(U"A"));
    const platform::HANDLE h = simtest::open(bus, simtest::interfacePaths(bus).at(0));
    for (std::uint8_t i = 1; i <= 3; ++i)
        u.queueInputReport(Bytes(65, i));

    EXPECT_FALSE(simtest::read(bus, h, 64).ok);  // no room for one report
    // 150 bytes hold two reports of 65; the remaining 20 stay unused. Byte 65 starts the second
    // report, so its value 2 also proves that the refused 64-byte read took nothing from the
    // queue.
    const auto two = simtest::read(bus, h, 150);
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.bytes.size(), 130u);
    EXPECT_EQ(two.bytes[65], 2);
    // The failed read must not cost a report: the third one is still there for the read after it.
    bus.failNextRead = true;
    EXPECT_FALSE(simtest::read(bus, h).ok);
    const auto last = simtest::read(bus, h);
    ASSERT_TRUE(last.ok);
    EXPECT_EQ(last.bytes, Bytes(65, 3));
    EXPECT_TRUE(simtest::read(bus, h).ok);  // nothing waiting: success with 0 bytes

    // A transfer cut short ends in a partial report; the rest of it is gone.
    bus.shortenNextRead = 10;
    EXPECT_TRUE(simtest::read(bus, h).ok);  // no data: the fault waits
    u.queueInputReport(Bytes(65, 4));
    u.queueInputReport(Bytes(65, 5));
    const auto shortened = simtest::read(bus, h);
    ASSERT_TRUE(shortened.ok);
    // Two reports make 130 bytes, less the 10 cut off. The empty read that follows shows that
    // those 10 do not come later.
    EXPECT_EQ(shortened.bytes.size(), 120u);
    EXPECT_EQ(simtest::read(bus, h).bytes.size(), 0u);
    // The fault clears itself once it has shortened a transfer.
    EXPECT_EQ(bus.shortenNextRead, 0u);
}

#ifdef __linux__
TEST(SimulatedBus, InRealTimeTheWaitableTurnsReadyWhenTheNextReportIsDue)
{
    sim::SimulatedPlatform virtualBus;
    virtualBus.attach(unit(U"V"));
    const platform::HANDLE v = simtest::open(virtualBus, simtest::interfacePaths(virtualBus).at(0));
    EXPECT_EQ(virtualBus.InputWaitable(v), platform::Platform::NoInputWaitable) << "nothing happens between calls";

    sim::SimulatedPlatform bus(sim::SimulatedPlatform::ClockMode::RealTime);
    bus.attach(unit(U"A")).idleReportIntervalMs = 30;
    const platform::HANDLE h = simtest::open(bus, simtest::interfacePaths(bus).at(0));
    const auto waitable = bus.InputWaitable(h);
    ASSERT_NE(waitable, platform::Platform::NoInputWaitable);
    EXPECT_EQ(bus.InputWaitable(h + 1), platform::Platform::NoInputWaitable);

    // Polls the waitable as a file descriptor. A timeout and an error both count as not ready.
    const auto ready = [&](int timeoutMs) {
        pollfd due{static_cast<int>(waitable), POLLIN, 0};
        return poll(&due, 1, timeoutMs) == 1;
    };
    // The second round shows that reading a report arms the waitable again for the next one, 30 ms
    // later. The 1000 ms is only an upper bound for the wait.
    for (int report = 0; report < 2; ++report) {
        ASSERT_TRUE(ready(1000)) << report;
        const auto read = simtest::read(bus, h);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.bytes.size(), 65u) << "due means there";
        EXPECT_FALSE(ready(0)) << "read, and the next one not due yet";
    }
}
#endif

TEST(SimulatedBus, KernelAndShellCalls)
{
    sim::SimulatedPlatform bus;
    // Sleep moves the virtual clock instead of waiting, so the two calls add up to 15 ms.
    bus.Sleep(5);
    bus.Sleep(10);
    EXPECT_EQ(bus.nowMs(), 15u);
    EXPECT_EQ(bus.sleeps(), (std::vector<std::uint32_t>{5, 10}));

    std::vector<std::uint16_t> hoursHeard;  // what the demo prints: the records accepted, and only those
    bus.onSetSystemTime = [&](const platform::SYSTEMTIME& t) { hoursHeard.push_back(t.wHour); };
    // The fields are year, month, day of week, day, hour, minute, second, millisecond. 29 February
    // exists in 2024 but not in 2023; the other two refusals are for month 13 and hour 24.
    EXPECT_TRUE(bus.SetSystemTime({2024, 2, 4, 29, 23, 59, 59, 999}));
    EXPECT_FALSE(bus.SetSystemTime({2023, 2, 3, 29, 0, 0, 0, 0}));
    EXPECT_FALSE(bus.SetSystemTime({2024, 13, 0, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(bus.SetSystemTime({2024, 1, 0, 1, 24, 0, 0, 0}));
    EXPECT_EQ(bus.systemTimes().size(), 1u);
    EXPECT_EQ(hoursHeard, std::vector<std::uint16_t>{23});

    bus.osVersion.dwMajorVersion = 10;
    bus.osVersion.dwBuildNumber = 19045;
    platform::RTL_OSVERSIONINFOEXW info;
    // As on Windows, the caller states the size of the record before the call.
    info.dwOSVersionInfoSize = platform::RTL_OSVERSIONINFOEXW_SIZE;
    EXPECT_EQ(bus.RtlGetVersion(info), platform::STATUS_SUCCESS);
    EXPECT_EQ(info.dwBuildNumber, 19045u);
    EXPECT_EQ(info.dwOSVersionInfoSize, platform::RTL_OSVERSIONINFOEXW_SIZE);
    // The status is handed back as set, and with a failure the record stays as it was. The cast is
    // needed because NTSTATUS is signed.
    bus.rtlGetVersionStatus = static_cast<platform::NTSTATUS>(0xC000000D);
    platform::RTL_OSVERSIONINFOEXW untouched;
    EXPECT_EQ(bus.RtlGetVersion(untouched), bus.rtlGetVersionStatus);
    EXPECT_EQ(untouched.dwMajorVersion, 0u);

    std::vector<std::string> shown;
    bus.onShellExecute = [&](const std::string& url) { shown.push_back(url); };
    // ShellExecute signals success with a value above 32.
    EXPECT_GT(bus.ShellExecuteA(nullptr, "open", "https://example.org/?a=1", nullptr, nullptr, 1), 32);
    EXPECT_EQ(shown, (std::vector<std::string>{"https://example.org/?a=1"}));
    EXPECT_EQ(bus.openedUrls(), shown);
    EXPECT_EQ(bus.calls().back().op, "ShellExecuteA");
}

}  // namespace

namespace {

// A demo or a soak runs for hours: the logs keep their latest entries only.
TEST(SimulatedBus, LogsKeepTheirLatestEntriesOnly)
{
    // Each sleep lasts as many ms as its number in the sequence, so an entry tells which call it
    // came from. With 500 calls more than the limit, entries 1 to 500 are dropped and 501 is the
    // oldest left.
    sim::SimulatedPlatform bus;
    for (std::uint32_t ms = 1; ms <= sim::LogLimit + 500; ++ms)
        bus.Sleep(ms);
    ASSERT_EQ(bus.calls().size(), sim::LogLimit);
    EXPECT_EQ(bus.calls().front().args, std::vector<std::uint32_t>{501});
    EXPECT_EQ(bus.calls().back().args, std::vector<std::uint32_t>{sim::LogLimit + 500});
    ASSERT_EQ(bus.sleeps().size(), sim::LogLimit);
    EXPECT_EQ(bus.sleeps().front(), 501u);

    bus.limitCallLog(3);
    bus.Sleep(1);
    ASSERT_EQ(bus.calls().size(), 3u);
    // With room for three, the log holds the sleeps of LogLimit + 499, LogLimit + 500 and the new
    // 1 ms.
    EXPECT_EQ(bus.calls().front().args, std::vector<std::uint32_t>{sim::LogLimit + 499});
    EXPECT_EQ(bus.calls().back().args, std::vector<std::uint32_t>{1});

    sim::SimulatedUnit& u = bus.attach(unit(U"A"));
    const Bytes blink = [] {
        Bytes report(65, 0);
        report[1] = 2;  // identify: the unit blinks, nothing is stored
        return report;
    }();
    // Calls the unit directly, so no handle is needed. Ten reports more than the limit must not
    // make its log grow further.
    for (std::size_t i = 0; i < sim::LogLimit + 10; ++i)
        u.setFeature(blink.data(), static_cast<std::uint32_t>(blink.size()));
    EXPECT_EQ(u.receivedReports().size(), sim::LogLimit);
}

}  // namespace
