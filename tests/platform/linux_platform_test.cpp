/*
 * Drives the Windows-style HID calls of the Linux platform against a bus in memory. A test adds
 * devices by path, opens them through the platform and compares what comes back with the scripted
 * state of the device, often changing that state while the handle is open. Covered are the device
 * walk, handle lifetime, attributes and strings, report lengths, input reads and feature
 * transfers. Buffers are often prefilled with 0xEE so that a byte written out of bounds shows.
 */
#include "platform/linux/linux_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "fake_hid_backend.h"
#include "test_clock.h"

namespace platform {
namespace {

using fake::FakeDeviceState;
using fake::FakeHidBackend;

// 64-byte input and output reports, 32-byte feature report, no report IDs.
const std::vector<std::uint8_t> UnnumberedDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,
                                                        0x95, 0x40, 0x81, 0x02, 0x91, 0x02, 0x95, 0x20,
                                                        0xB1, 0x02, 0xC0};
// Input report 1 of 7 bytes and report 2 of 15 bytes.
const std::vector<std::uint8_t> NumberedDescriptor = {0x85, 0x01, 0x75, 0x08, 0x95, 0x07, 0x81, 0x02,
                                                      0x85, 0x02, 0x95, 0x0F, 0x81, 0x02};
// The 64 data bytes plus the report-ID byte, which is present even when the device uses no IDs.
constexpr std::uint32_t UnnumberedReportLength = 65;
// The longest input report sets the length for both: 15 data bytes plus the ID byte. Report 1 has
// only 7 + 1 = 8 bytes and is padded.
constexpr std::uint32_t NumberedReportLength = 16;

constexpr std::uint32_t AccessReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr std::uint32_t ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Consecutive values make a shifted, dropped or repeated byte visible when a whole report is
// compared.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

class LinuxPlatformTest : public ::testing::Test {
protected:
    LinuxPlatformTest()
    {
        auto backend = std::make_unique<FakeHidBackend>();
        // The platform takes ownership of the bus in the next statement, so this raw pointer is
        // valid only while the platform lives.
        bus = backend.get();
        platform = std::make_unique<LinuxPlatform>([](const std::string&) { return true; }, std::move(backend),
                                                   fake::RecordingClock(clockSettings));
    }

    // Opens with read and write access and needs a real path. Tests of a null path or of access
    // zero call CreateFileA themselves.
    HANDLE open(const std::string& path, std::uint32_t flags = 0)
    {
        return platform->CreateFileA(path.c_str(), AccessReadWrite, ShareReadWrite, nullptr, OPEN_EXISTING, flags, 0);
    }

    // The walk over the Setup API as the unit finder makes it, with the given detail cbSize.
    std::vector<std::string> walk(std::uint32_t detailCbSize = 5)
    {
        GUID guid;
        platform->HidD_GetHidGuid(guid);
        const HDEVINFO set =
            platform->SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        std::vector<std::string> paths;
        // The walk has no count to go by: it asks for rising indexes until the enumeration returns
        // false.
        for (std::uint32_t index = 0;; ++index) {
            SP_DEVICE_INTERFACE_DATA data;
            data.cbSize = 28;
            if (!platform->SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, data))
                break;
            std::uint32_t required = 0;
            // With no buffer the call returns false and yet reports the size needed, so false is
            // the expected result of this first step and not an error.
            EXPECT_FALSE(platform->SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required, nullptr));
            // For "/dev/hidraw2" the size is 4 + 12 + 1 = 17 bytes. The spare zero byte ends the
            // string even if the platform left out the terminator, so building the path below
            // cannot run past the vector.
            std::vector<std::uint8_t> detail(required + 1, 0);
            std::memcpy(detail.data(), &detailCbSize, 4);
            EXPECT_TRUE(platform->SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), required, &required,
                                                                   nullptr));
            // The path starts straight after the 4-byte size field, whether the caller declared a
            // record size of 5 or 8.
            paths.emplace_back(reinterpret_cast<const char*>(detail.data() + 4));
        }
        EXPECT_TRUE(platform->SetupDiDestroyDeviceInfoList(set));
        return paths;
    }

    FakeHidBackend* bus = nullptr;
    std::vector<timespec> clockSettings;
    std::unique_ptr<LinuxPlatform> platform;
};

// --- Setup API ---

TEST_F(LinuxPlatformTest, GivesTheHidClassGuid)
{
    GUID guid;
    platform->HidD_GetHidGuid(guid);
    EXPECT_EQ(guid.Data1, 0x4D1E55B2u);
    EXPECT_EQ(guid.Data2, 0xF16F);
    EXPECT_EQ(guid.Data3, 0x11CF);
    const std::uint8_t tail[8] = {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
    EXPECT_EQ(std::memcmp(guid.Data4, tail, 8), 0);
}

TEST_F(LinuxPlatformTest, WalkListsEveryInterfaceInEnumerationOrder)
{
    // The paths are added in an order that is neither numeric nor alphabetical, so any sorting on
    // the way would show.
    bus->add("/dev/hidraw2");
    bus->add("/dev/hidraw0");
    bus->add("/dev/hidraw11");
    const std::vector<std::string> expected = {"/dev/hidraw2", "/dev/hidraw0", "/dev/hidraw11"};
    EXPECT_EQ(walk(5), expected);
    EXPECT_EQ(walk(8), expected);  // the 64-bit declaration of the detail record
}

TEST_F(LinuxPlatformTest, NoInterfaceEndsTheWalkAtOnce)
{
    EXPECT_TRUE(walk().empty());
}

TEST_F(LinuxPlatformTest, DeviceSetIsASnapshot)
{
    bus->add("/dev/hidraw0");
    GUID guid;
    platform->HidD_GetHidGuid(guid);
    // 0x12 is the same pair of flags that walk() spells out, DIGCF_PRESENT and
    // DIGCF_DEVICEINTERFACE.
    const HDEVINFO set = platform->SetupDiGetClassDevsA(&guid, nullptr, nullptr, 0x12);
    bus->add("/dev/hidraw1");
    bus->remove("/dev/hidraw0");
    SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = 28;
    // The set still holds the removed hidraw0 at index 0 and knows nothing of hidraw1, which is
    // why index 1 is refused below. Callers must expect that a listed path may no longer open.
    EXPECT_TRUE(platform->SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, data));
    std::uint32_t required = 0;
    platform->SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required, nullptr);
    EXPECT_EQ(required, 4u + std::strlen("/dev/hidraw0") + 1);
    EXPECT_FALSE(platform->SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 1, data));
    EXPECT_TRUE(platform->SetupDiDestroyDeviceInfoList(set));
    // Destroying the set ends the reference: the same index that worked above is refused, and so
    // is a second destroy.
    EXPECT_FALSE(platform->SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, data));
    EXPECT_FALSE(platform->SetupDiDestroyDeviceInfoList(set));
}

TEST_F(LinuxPlatformTest, DetailFillRefusesWhatWindowsRefuses)
{
    const std::string path = "/dev/hidraw3";
    bus->add(path);
    GUID guid;
    platform->HidD_GetHidGuid(guid);
    const HDEVINFO set = platform->SetupDiGetClassDevsA(&guid, nullptr, nullptr, 0x12);
    SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = 28;
    ASSERT_TRUE(platform->SetupDiEnumDeviceInterfaces(set, nullptr, &guid, 0, data));
    // The size field, the path and its terminator: 4 + 12 + 1 = 17 for this path.
    const std::uint32_t required = 4 + static_cast<std::uint32_t>(path.size()) + 1;

    struct Case {
        const char* legend;
        std::uint32_t cbSize;
        std::uint32_t bufferSize;
        bool filled;
    };
    // The record is a 4-byte size and one character: 5 bytes when packed, 8 when padded to its
    // alignment. The size field must be one of these two, whatever the buffer size, so passing the
    // whole 17 bytes as the record size is refused.
    const Case cases[] = {
        {"exact size, 32-bit cbSize", 5, required, true},
        {"exact size, 64-bit cbSize", 8, required, true},
        {"one byte short", 5, required - 1, false},
        {"cbSize of neither declaration", 6, required, false},
        {"cbSize of the whole buffer", required, required, false},
        {"too small to hold cbSize", 5, 3, false},
    };
    for (const Case& c : cases) {
        // Eight marker bytes more than the path needs, so that writing past the stated size hits
        // memory the test owns and can be noticed.
        std::vector<std::uint8_t> detail(required + 8, 0xEE);
        // The test itself writes these four bytes, even in the row that states a buffer size of 3.
        // The check for stray writes therefore starts no earlier than byte 4.
        std::memcpy(detail.data(), &c.cbSize, 4);
        std::uint32_t reported = 0;
        const bool filled =
            platform->SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), c.bufferSize, &reported, nullptr);
        EXPECT_EQ(filled, c.filled) << c.legend;
        if (c.filled) {
            EXPECT_EQ(reported, required) << c.legend;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(detail.data() + 4)), path) << c.legend;
        }
        // Nothing is ever written past the size given.
        for (std::size_t i = std::max<std::uint32_t>(c.bufferSize, 4); i < detail.size(); ++i)
            ASSERT_EQ(detail[i], 0xEE) << c.legend << " byte " << i;
    }
    platform->SetupDiDestroyDeviceInfoList(set);
}

TEST_F(LinuxPlatformTest, EnumerationNeedsTheHidClassAndARecordSize)
{
    bus->add("/dev/hidraw0");
    GUID hid;
    platform->HidD_GetHidGuid(hid);
    GUID other = hid;
    // Flipping one bit is enough to make this a different class.
    other.Data1 ^= 1;
    EXPECT_EQ(platform->SetupDiGetClassDevsA(nullptr, nullptr, nullptr, 0x12), INVALID_HANDLE_VALUE);

    const HDEVINFO otherSet = platform->SetupDiGetClassDevsA(&other, nullptr, nullptr, 0x12);
    SP_DEVICE_INTERFACE_DATA data;
    data.cbSize = 28;
    // The set is asked with the same GUID it was made with, and the bus has a device, so the
    // refusal can only come from the class not being the HID one.
    EXPECT_FALSE(platform->SetupDiEnumDeviceInterfaces(otherSet, nullptr, &other, 0, data));

    const HDEVINFO set = platform->SetupDiGetClassDevsA(&hid, nullptr, nullptr, 0x12);
    // Only the record size differs between this call and the successful one below: the caller has
    // to fill it in before enumerating.
    data.cbSize = 0;
    EXPECT_FALSE(platform->SetupDiEnumDeviceInterfaces(set, nullptr, &hid, 0, data));
    data.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    EXPECT_TRUE(platform->SetupDiEnumDeviceInterfaces(set, nullptr, &hid, 0, data));
}

// --- Handles ---

TEST_F(LinuxPlatformTest, EachOpenIsAnIndependentNodeUntilClosed)
{
    bus->add("/dev/hidraw0");
    const HANDLE plain = open("/dev/hidraw0");
    const HANDLE overlapped = open("/dev/hidraw0", FILE_FLAG_OVERLAPPED);
    ASSERT_GT(plain, 0);
    ASSERT_GT(overlapped, 0);
    EXPECT_NE(plain, overlapped);
    EXPECT_EQ(bus->openNodes(), 2);

    EXPECT_TRUE(platform->CloseHandle(plain));
    EXPECT_EQ(bus->openNodes(), 1);
    // A closed number is dead for every call tried here, while the second handle on the same path
    // goes on working.
    EXPECT_FALSE(platform->CloseHandle(plain));
    HIDD_ATTRIBUTES attributes;
    EXPECT_FALSE(platform->HidD_GetAttributes(plain, attributes));
    EXPECT_TRUE(platform->HidD_GetAttributes(overlapped, attributes));

    // Numbers are reused, so they stay small however often units are opened.
    EXPECT_EQ(open("/dev/hidraw0"), plain);
}

TEST_F(LinuxPlatformTest, UnopenableInterfaceGivesAnInvalidHandleThatNothingAccepts)
{
    // Three kinds of failure end in the same handle value: a node that exists but refuses, a path
    // that is not on the bus, and a null path.
    bus->add("/dev/hidraw0").openable = false;
    const HANDLE handle = open("/dev/hidraw0");
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(open("/dev/hidraw9"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform->CreateFileA(nullptr, AccessReadWrite, ShareReadWrite, nullptr, OPEN_EXISTING, 0, 0),
              INVALID_HANDLE_VALUE);

    HIDD_ATTRIBUTES attributes;
    attributes.Size = 12;
    EXPECT_FALSE(platform->HidD_GetAttributes(handle, attributes));
    EXPECT_EQ(attributes.VendorID, 0);
    EXPECT_EQ(attributes.ProductID, 0);
    EXPECT_FALSE(platform->CloseHandle(handle));
}

TEST_F(LinuxPlatformTest, AccessZeroReadsTheAttributesOfANodeThisUserMayNotOpen)
{
    FakeDeviceState& unit = bus->add("/dev/hidraw0");
    // The fake's open() refuses this path but its describe() ignores the flag, so the attributes
    // below can be had without opening the node.
    unit.openable = false;
    unit.info = HidDeviceInfo{0x1209, 0x0001, 0x0107};
    // A descriptor is present, so the refusal of preparsed data further down is due to the query
    // handle and not to a missing descriptor.
    unit.descriptor = UnnumberedDescriptor;
    const HANDLE query = platform->CreateFileA("/dev/hidraw0", 0, ShareReadWrite, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(query, INVALID_HANDLE_VALUE);
    // The handle is valid although no node was opened for it; closing it works once, as for any
    // other handle.
    EXPECT_EQ(bus->openNodes(), 0);

    HIDD_ATTRIBUTES attributes;
    ASSERT_TRUE(platform->HidD_GetAttributes(query, attributes));
    EXPECT_EQ(attributes.VendorID, 0x1209);
    EXPECT_EQ(attributes.ProductID, 0x0001);
    // Nothing else goes through it but the serial number the enumeration knows.
    std::uint8_t buffer[65] = {};
    std::uint32_t count = 0;
    PHIDP_PREPARSED_DATA preparsed = 0;
    EXPECT_FALSE(platform->ReadFile(query, buffer, sizeof buffer, &count, nullptr));
    EXPECT_FALSE(platform->HidD_GetFeature(query, buffer, sizeof buffer));
    EXPECT_FALSE(platform->HidD_GetManufacturerString(query, buffer, sizeof buffer));
    EXPECT_FALSE(platform->HidD_GetPreparsedData(query, preparsed));
    EXPECT_TRUE(platform->CloseHandle(query));
    EXPECT_FALSE(platform->CloseHandle(query));
    EXPECT_EQ(platform->CreateFileA("/dev/hidraw9", 0, ShareReadWrite, nullptr, OPEN_EXISTING, 0, 0),
              INVALID_HANDLE_VALUE);
}

TEST_F(LinuxPlatformTest, AReferenceOfOneKindIsNoneOfAnother)
{
    bus->add("/dev/hidraw0").descriptor = UnnumberedDescriptor;
    GUID guid;
    platform->HidD_GetHidGuid(guid);
    const HDEVINFO set = platform->SetupDiGetClassDevsA(&guid, nullptr, nullptr, 0x12);
    const HANDLE device = open("/dev/hidraw0");
    PHIDP_PREPARSED_DATA preparsed = 0;
    ASSERT_TRUE(platform->HidD_GetPreparsedData(device, preparsed));
    // All three references are live at this point. Distinct numbers let each call recognise a
    // reference of the wrong kind, where a shared number could make CloseHandle() close a device
    // when given a device set.
    EXPECT_NE(set, device);
    EXPECT_NE(device, preparsed);

    HIDP_CAPS caps;
    EXPECT_NE(platform->HidP_GetCaps(device, caps), HIDP_STATUS_SUCCESS);
    EXPECT_FALSE(platform->CloseHandle(set));
    EXPECT_FALSE(platform->CloseHandle(preparsed));
    EXPECT_FALSE(platform->SetupDiDestroyDeviceInfoList(device));
    EXPECT_FALSE(platform->HidD_FreePreparsedData(device));
    // The refused calls had no side effect: the device is still open.
    EXPECT_EQ(bus->openNodes(), 1);
}

TEST(LinuxPlatformLifetimeTest, ClosesWhatIsLeftOpen)
{
    auto backend = std::make_unique<FakeHidBackend>();
    backend->add("/dev/hidraw0");
    // Taken before the backend is moved away. The shared pointer keeps the state alive after the
    // platform and its bus are destroyed, so the count can still be read.
    const std::shared_ptr<FakeDeviceState> unit = backend->share("/dev/hidraw0");
    {
        std::vector<timespec> clockSettings;
        LinuxPlatform platform([](const std::string&) { return true; }, std::move(backend),
                               fake::RecordingClock(clockSettings));
        platform.CreateFileA("/dev/hidraw0", AccessReadWrite, 0, nullptr, OPEN_EXISTING, 0, 0);
        platform.CreateFileA("/dev/hidraw0", AccessReadWrite, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, 0);
        // Neither handle is closed by the test, so the count can only drop to 0 through the
        // platform's destruction at the end of this block.
        EXPECT_EQ(unit->openNodes, 2);
    }
    EXPECT_EQ(unit->openNodes, 0);
}

// --- Attributes and strings ---

// A node this user may not open: the open says why, and a query open still reads its serial number.
TEST_F(LinuxPlatformTest, RefusedOpenSaysWhyAndAQueryOpenStillReadsTheSerial)
{
    FakeDeviceState& unit = bus->add("/dev/hidraw0");
    unit.openable = false;
    unit.serialNumber = U"SN1";
    EXPECT_EQ(open("/dev/hidraw0"), INVALID_HANDLE_VALUE);
    // The fake sets errno to EACCES for a known path that refuses and to ENOENT for an unknown
    // one, and these show up as the two Windows error codes. The code is read right after the
    // failed open, before another call can replace it.
    EXPECT_EQ(platform->GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(open("/dev/hidraw9"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform->GetLastError(), ERROR_FILE_NOT_FOUND);

    const HANDLE query = platform->CreateFileA("/dev/hidraw0", 0, ShareReadWrite, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(query, INVALID_HANDLE_VALUE);
    // Exactly enough for "SN1": three UTF-16 code units and the terminator, two bytes each.
    std::uint8_t serial[8] = {};
    ASSERT_TRUE(platform->HidD_GetSerialNumberString(query, serial, sizeof serial));
    EXPECT_EQ(serial[0], 'S');
    EXPECT_EQ(unit.openNodes, 0);
}

TEST_F(LinuxPlatformTest, AttributesComeFromTheOpenedDevice)
{
    FakeDeviceState& unit = bus->add("/dev/hidraw0");
    unit.info = HidDeviceInfo{0x1209, 0x0001, 0x0107};
    const HANDLE handle = open("/dev/hidraw0");
    HIDD_ATTRIBUTES attributes;
    ASSERT_TRUE(platform->HidD_GetAttributes(handle, attributes));
    EXPECT_EQ(attributes.Size, 12u);
    EXPECT_EQ(attributes.VendorID, 0x1209);
    EXPECT_EQ(attributes.ProductID, 0x0001);
    EXPECT_EQ(attributes.VersionNumber, 0x0107);

    // The handle stays open while the device stops answering. The failure below shows that
    // attributes are asked for on each call and not remembered from the open.
    unit.info.reset();
    // Starts from a fresh record, since the one above still holds the vendor ID of the successful
    // call.
    attributes = HIDD_ATTRIBUTES{};
    EXPECT_FALSE(platform->HidD_GetAttributes(handle, attributes));
    EXPECT_EQ(attributes.VendorID, 0);
}

TEST_F(LinuxPlatformTest, EachStringCallReadsItsOwnString)
{
    FakeDeviceState& unit = bus->add("/dev/hidraw0");
    unit.serialNumber = U"S";
    unit.manufacturer = U"M";
    unit.product = U"P";
    const HANDLE handle = open("/dev/hidraw0");
    // Room for one code unit and its terminator. The three strings differ in their single letter,
    // so mixing up two of the calls would show.
    std::uint8_t buffer[4] = {};
    ASSERT_TRUE(platform->HidD_GetSerialNumberString(handle, buffer, 4));
    EXPECT_EQ(buffer[0], 'S');
    ASSERT_TRUE(platform->HidD_GetManufacturerString(handle, buffer, 4));
    EXPECT_EQ(buffer[0], 'M');
    ASSERT_TRUE(platform->HidD_GetProductString(handle, buffer, 4));
    EXPECT_EQ(buffer[0], 'P');

    unit.serialNumber.reset();
    EXPECT_FALSE(platform->HidD_GetSerialNumberString(handle, buffer, 4));
    EXPECT_FALSE(platform->HidD_GetSerialNumberString(INVALID_HANDLE_VALUE, buffer, 4));
}

TEST_F(LinuxPlatformTest, StringsAreUtf16WithinTheLengthAsked)
{
    struct Case {
        const char* legend;
        std::u32string text;
        std::uint32_t length;
        std::vector<std::uint8_t> expected;  // the bytes in front of the untouched rest
    };
    const std::u32string fifty(50, U'x');
    std::vector<std::uint8_t> fiftyUnits;
    for (int i = 0; i < 50; ++i)
        fiftyUnits.insert(fiftyUnits.end(), {'x', 0});
    // Lengths are in bytes and a code unit takes two, low byte first. With "a" and U+1F600 in 4
    // bytes, "a" uses 2 and the pair would need 4 more, so only the terminator follows. With 3
    // bytes even that has no room. U+1F600 splits into 0xD83D and 0xDE00, giving 3D D8 00 DE.
    const Case cases[] = {
        {"NUL-terminated when it fits", U"AB", 100, {'A', 0, 'B', 0, 0, 0}},
        {"above U+FFFF as a surrogate pair", U"\U0001F600", 100, {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {"code unit above U+00FF", U"\u0141", 100, {0x41, 0x01, 0, 0}},
        {"limit filled, no room for the NUL", fifty + U"yz", 100, fiftyUnits},
        {"pair that does not fit is not started; the NUL still fits", U"a\U0001F600", 4, {'a', 0, 0, 0}},
        {"pair that does not fit, no room for the NUL", U"a\U0001F600", 3, {'a', 0}},
        {"odd length: no half code unit", U"abc", 5, {'a', 0, 'b', 0}},
    };
    FakeDeviceState& unit = bus->add("/dev/hidraw0");
    const HANDLE handle = open("/dev/hidraw0");
    for (const Case& c : cases) {
        // The handle is opened once before the loop, so each case relies on the string being read
        // again from the device.
        unit.serialNumber = c.text;
        std::vector<std::uint8_t> buffer(c.length + 16, 0xEE);
        ASSERT_TRUE(platform->HidD_GetSerialNumberString(handle, buffer.data(), c.length)) << c.legend;
        // Everything behind the expected bytes must stay untouched, including the part of the
        // buffer that lies within the stated length.
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + c.expected.size()), c.expected)
            << c.legend;
        for (std::size_t i = c.expected.size(); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xEE) << c.legend << " byte " << i;
    }
}

// --- Report lengths ---

TEST_F(LinuxPlatformTest, CapsHoldTheLengthsOfTheDescriptor)
{
    bus->add("/dev/hidraw0").descriptor = UnnumberedDescriptor;
    bus->add("/dev/hidraw1").descriptor = NumberedDescriptor;
    struct Case {
        const char* path;
        std::uint16_t input, output, feature;
    };
    // Each length is the longest report of its kind plus the ID byte: 64 + 1, 32 + 1 and 15 + 1. A
    // kind the descriptor does not declare has length 0, not 1.
    for (const Case& c : {Case{"/dev/hidraw0", 65, 65, 33}, Case{"/dev/hidraw1", 16, 0, 0}}) {
        const HANDLE handle = open(c.path);
        PHIDP_PREPARSED_DATA preparsed = 0;
        ASSERT_TRUE(platform->HidD_GetPreparsedData(handle, preparsed)) << c.path;
        HIDP_CAPS caps;
        EXPECT_EQ(platform->HidP_GetCaps(preparsed, caps), HIDP_STATUS_SUCCESS);
        EXPECT_EQ(caps.InputReportByteLength, c.input) << c.path;
        EXPECT_EQ(caps.OutputReportByteLength, c.output) << c.path;
        EXPECT_EQ(caps.FeatureReportByteLength, c.feature) << c.path;
        EXPECT_TRUE(platform->HidD_FreePreparsedData(preparsed));

        // Freed data is gone and the caps stay as they were.
        HIDP_CAPS untouched;
        // An arbitrary marker, to show that a refused call leaves the caller's record alone.
        untouched.InputReportByteLength = 7;
        EXPECT_NE(platform->HidP_GetCaps(preparsed, untouched), HIDP_STATUS_SUCCESS);
        EXPECT_EQ(untouched.InputReportByteLength, 7);
        EXPECT_FALSE(platform->HidD_FreePreparsedData(preparsed));
    }
}

TEST_F(LinuxPlatformTest, NoPreparsedDataWithoutATrustworthyDescriptor)
{
    bus->add("/dev/hidraw0");  // descriptor unreadable
    bus->add("/dev/hidraw1").descriptor = std::vector<std::uint8_t>{0x75, 0x08, 0x97, 0xFF, 0xFF};  // cut short
    bus->add("/dev/hidraw2").descriptor = std::vector<std::uint8_t>(4097, 0x00);                    // oversized
    for (const char* path : {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"}) {
        const HANDLE handle = open(path);
        PHIDP_PREPARSED_DATA preparsed = 0;
        EXPECT_FALSE(platform->HidD_GetPreparsedData(handle, preparsed)) << path;
        std::uint8_t buffer[200];
        // Starts at a value other than 0, so the check below proves that a failed read still
        // resets the count.
        std::uint32_t read = 99;
        EXPECT_FALSE(platform->ReadFile(handle, buffer, sizeof buffer, &read, nullptr)) << path;
        EXPECT_EQ(read, 0u);
    }
}

// --- Input reports ---

class ReadFileTest : public LinuxPlatformTest {
protected:
    // Puts a new unit in place of the previous one and opens it. The reference returned is good
    // until the next call, which closes the handle and drops the old state from the bus.
    FakeDeviceState& addUnit(const std::vector<std::uint8_t>& descriptor)
    {
        if (handle != INVALID_HANDLE_VALUE)
            platform->CloseHandle(handle);
        // The fake's add() appends the path to its list each time, so without this step a second
        // unit would be listed twice. Removing a path that is not there does nothing, which covers
        // the first call.
        bus->remove("/dev/hidraw0");
        FakeDeviceState& unit = bus->add("/dev/hidraw0");
        unit.descriptor = descriptor;
        handle = open("/dev/hidraw0");
        return unit;
    }

    // Reads into a buffer of `size` bytes, filled with 0xEE beforehand; false when the read fails.
    bool read(std::uint32_t size, std::vector<std::uint8_t>& buffer, std::uint32_t& bytesRead)
    {
        buffer.assign(size, 0xEE);
        // The handle is opened without the overlapped flag, yet a record is passed. Callers look
        // at the byte count as soon as the call returns, so the read has to be finished by then.
        OVERLAPPED overlapped;
        return platform->ReadFile(handle, buffer.data(), size, &bytesRead, &overlapped);
    }

    HANDLE handle = INVALID_HANDLE_VALUE;
};

TEST_F(ReadFileTest, TakesEveryQueuedReportWithTheReportIdByteBackInFront)
{
    FakeDeviceState& unit = addUnit(UnnumberedDescriptor);
    for (std::uint8_t r = 0; r < 3; ++r)
        unit.reads.push_back(Bytes(64, static_cast<std::uint8_t>(10 * r)));
    std::vector<std::uint8_t> buffer;
    std::uint32_t n = 0;
    // 13000 bytes hold 200 reports of 65, so here the queue ends the read and not the buffer:
    // three reports give 195 bytes.
    ASSERT_TRUE(read(13000, buffer, n));
    ASSERT_EQ(n, 3 * UnnumberedReportLength);
    for (std::uint8_t r = 0; r < 3; ++r) {
        const auto report = buffer.begin() + r * UnnumberedReportLength;
        EXPECT_EQ(report[0], 0) << "report " << int(r);
        EXPECT_EQ(std::vector<std::uint8_t>(report + 1, report + UnnumberedReportLength),
                  Bytes(64, static_cast<std::uint8_t>(10 * r)));
    }
    // A bounded wait for the first report, then only what is already queued.
    ASSERT_EQ(unit.readTimeoutsMs.size(), 4u);
    // Three reports take four device reads. The fourth finds the script empty and ends the batch;
    // waiting there as well would delay reports already in hand.
    EXPECT_GT(unit.readTimeoutsMs[0], 0);
    EXPECT_LE(unit.readTimeoutsMs[0], 50);
    EXPECT_EQ(std::count(unit.readTimeoutsMs.begin() + 1, unit.readTimeoutsMs.end(), 0), 3);
}

TEST_F(ReadFileTest, NumberedReportsKeepTheirIdAndAreZeroPadded)
{
    FakeDeviceState& unit = addUnit(NumberedDescriptor);
    // Unlike an unnumbered report, this one arrives with its ID as the first byte, so nothing may
    // be put in front of it again.
    std::vector<std::uint8_t> one = {0x01};
    const auto body = Bytes(7, 0xA0);
    one.insert(one.end(), body.begin(), body.end());
    std::vector<std::uint8_t> two = {0x02};
    const auto body2 = Bytes(15, 0xB0);
    two.insert(two.end(), body2.begin(), body2.end());
    unit.reads = {one, two};
    std::vector<std::uint8_t> buffer;
    std::uint32_t n = 0;
    ASSERT_TRUE(read(13000, buffer, n));
    ASSERT_EQ(n, 2 * NumberedReportLength);
    std::vector<std::uint8_t> expected = one;
    // The first report fills 8 of its 16 bytes and is padded, so the second starts at offset 16
    // and the total is 32. A reader can step through the buffer in fixed strides.
    expected.resize(NumberedReportLength, 0);
    expected.insert(expected.end(), two.begin(), two.end());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n), expected);
    EXPECT_EQ(buffer[n], 0xEE);
}

TEST_F(ReadFileTest, ShortUnnumberedReportIsPaddedToTheFullLength)
{
    FakeDeviceState& unit = addUnit(UnnumberedDescriptor);
    unit.reads = {Bytes(10, 1)};
    std::vector<std::uint8_t> buffer;
    std::uint32_t n = 0;
    ASSERT_TRUE(read(13000, buffer, n));
    ASSERT_EQ(n, UnnumberedReportLength);
    // The data values 1 to 10 land at offsets 1 to 10 behind the ID byte, offsets 11 to 64 are
    // zero, and offset 65 is the first byte past the report.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[10], 10);
    EXPECT_TRUE(std::all_of(buffer.begin() + 11, buffer.begin() + n, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(buffer[n], 0xEE);
}

TEST_F(ReadFileTest, TakesOnlyWholeReportsThatFit)
{
    struct Case {
        const char* legend;
        std::uint32_t size;
        std::uint32_t reports;  // taken by the first read; the rest stay queued
    };
    // The first row has 2 * 65 + 30 = 160 bytes: after two reports 30 bytes are left, and a third
    // is not started, because a report taken from the device cannot be put back.
    const Case cases[] = {
        {"room for two and a half", 2 * UnnumberedReportLength + 30, 2},
        {"room for exactly three", 3 * UnnumberedReportLength, 3},
        {"room for exactly one", UnnumberedReportLength, 1},
        {"the 13000 bytes the poll cycle asks for", 13000, 4},
    };
    for (const Case& c : cases) {
        // Each case needs a unit of its own, as reports left over from one case would be read by
        // the next.
        FakeDeviceState& unit = addUnit(UnnumberedDescriptor);
        for (std::uint8_t r = 0; r < 4; ++r)
            unit.reads.push_back(std::vector<std::uint8_t>(64, r));
        std::vector<std::uint8_t> buffer;
        std::uint32_t n = 0;
        ASSERT_TRUE(read(c.size, buffer, n)) << c.legend;
        EXPECT_EQ(n, c.reports * UnnumberedReportLength) << c.legend;
        EXPECT_TRUE(std::all_of(buffer.begin() + n, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }))
            << c.legend;
        EXPECT_EQ(unit.reads.size(), 4 - c.reports) << c.legend;
        if (!unit.reads.empty()) {
            ASSERT_TRUE(read(13000, buffer, n));
            // Each report is filled with its own number, so after two have been taken the first
            // data byte must be 2.
            EXPECT_EQ(buffer[1], c.reports) << c.legend << ": the next read goes on where this one stopped";
        }
    }
}

TEST_F(ReadFileTest, NothingWithinTheBoundIsSuccessWithNoBytes)
{
    addUnit(UnnumberedDescriptor);
    std::vector<std::uint8_t> buffer;
    // A quiet device must set the count to 0 and not leave the old value, as success alone does
    // not tell the caller whether data came.
    std::uint32_t n = 99;
    EXPECT_TRUE(read(13000, buffer, n));
    EXPECT_EQ(n, 0u);
}

TEST_F(ReadFileTest, DeviceGoneFailsTheRead)
{
    FakeDeviceState& unit = addUnit(UnnumberedDescriptor);
    // The fake leaves the empty entry at the front of its queue, so the loss met at the end of the
    // first read is still there to fail the second.
    unit.reads = {Bytes(64, 0), Bytes(64, 1), std::nullopt};
    std::vector<std::uint8_t> buffer;
    std::uint32_t n = 0;
    // The reports that came before the loss are handed over; the loss shows on the next read.
    ASSERT_TRUE(read(13000, buffer, n));
    EXPECT_EQ(n, 2 * UnnumberedReportLength);
    EXPECT_FALSE(read(13000, buffer, n));
    EXPECT_EQ(n, 0u);
}

TEST_F(ReadFileTest, AnOpenDeviceOffersItsInputNodeToWaitOn)
{
    FakeDeviceState& unit = addUnit(UnnumberedDescriptor);
    // Set after the open and still returned, so the descriptor is asked for on each call. The unit
    // without one keeps the fake's default of -1, and a closed or invalid handle gives the same
    // answer.
    unit.inputDescriptor = 17;
    EXPECT_EQ(platform->InputWaitable(handle), 17);
    const HANDLE second = open("/dev/hidraw0");
    bus->add("/dev/hidraw1");
    const HANDLE withoutNode = open("/dev/hidraw1");
    EXPECT_EQ(platform->InputWaitable(withoutNode), Platform::NoInputWaitable);
    platform->CloseHandle(second);
    EXPECT_EQ(platform->InputWaitable(second), Platform::NoInputWaitable);
    EXPECT_EQ(platform->InputWaitable(INVALID_HANDLE_VALUE), Platform::NoInputWaitable);
}

TEST_F(ReadFileTest, RefusedWithoutRoomForOneReportOrWithoutInputReports)
{
    FakeDeviceState& unit = addUnit(UnnumberedDescriptor);
    unit.reads = {Bytes(64, 0)};
    std::vector<std::uint8_t> buffer;
    std::uint32_t n = 0;
    // 64 bytes would hold the data but not the ID byte in front of it.
    EXPECT_FALSE(read(UnnumberedReportLength - 1, buffer, n));
    // The refusal comes before the device is touched, so the queued report is not lost.
    EXPECT_TRUE(unit.readTimeoutsMs.empty());
    EXPECT_FALSE(platform->ReadFile(handle, nullptr, 13000, &n, nullptr));

    addUnit({0x75, 0x08, 0x95, 0x20, 0xB1, 0x02});  // feature report only
    EXPECT_FALSE(read(13000, buffer, n));
}

// --- Feature reports ---

TEST_F(LinuxPlatformTest, FeatureReportsSucceedOnlyWhenTheWholeLengthGoesThrough)
{
    // No descriptor is set: feature transfers go by the length the caller gives and do not need
    // one.
    FakeDeviceState& unit = bus->add("/dev/hidraw0");
    const HANDLE handle = open("/dev/hidraw0");
    const std::vector<std::uint8_t> command = {0x00, 0x04, 0x10, 0x27};
    ASSERT_TRUE(platform->HidD_SetFeature(handle, command.data(), 4));
    ASSERT_EQ(unit.sentFeatures.size(), 1u);
    EXPECT_EQ(unit.sentFeatures[0], command);  // report-ID byte first, counted in the length

    unit.featureReply = {0x00, 0x11, 0x22, 0x33};
    std::uint8_t reply[4] = {0x00};
    ASSERT_TRUE(platform->HidD_GetFeature(handle, reply, 4));
    EXPECT_EQ(std::vector<std::uint8_t>(reply, reply + 4), unit.featureReply);

    // A short count of 3 out of 4 bytes fails just like the error value -1. The fake still copies
    // its reply into the buffer in both cases, so callers must go by the result and not by the
    // contents.
    for (int result : {3, -1}) {
        unit.featureResult = result;
        EXPECT_FALSE(platform->HidD_SetFeature(handle, command.data(), 4)) << result;
        EXPECT_FALSE(platform->HidD_GetFeature(handle, reply, 4)) << result;
    }
    EXPECT_FALSE(platform->HidD_SetFeature(INVALID_HANDLE_VALUE, command.data(), 4));
}

}  // namespace
}  // namespace platform
