#include "hid/unit_finder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "window/main_window.h"
#include "build_config.h"
#include "hid/unit_strings.h"

namespace hid {

namespace {

using platform::Platform;

// SP_DEVICE_INTERFACE_DETAIL_DATA_A as the detail call fills it:
//   offset  content
//   0-3     cbSize, U4 little-endian: platform::DetailDataCbSize, the record's declared size
//   4..     device path, ANSI, NUL-terminated

// Serial numbers are read into a zero-filled buffer of 201 bytes of which the call may write 100, so the
// byte at offset 100 stays 0 and the text never runs past 50 characters.
constexpr std::size_t SerialBufferSize = 201;
constexpr std::uint32_t SerialBytesWritable = 100;
using SerialBuffer = std::array<std::uint8_t, SerialBufferSize>;

constexpr std::uint32_t ReadWrite = platform::GENERIC_READ | platform::GENERIC_WRITE;
constexpr std::uint32_t ShareReadWrite = platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE;

enum class Walk { Next, Stop };

// What the walk shares between its interfaces.
struct WalkRecords {
    platform::SECURITY_ATTRIBUTES security;
    SerialBuffer serial{};
    std::int16_t unitsDenied = 0;  // units whose node could not be opened for reading and writing
};

bool isUnitOfThisBuild(const platform::HIDD_ATTRIBUTES& attributes)
{
    return attributes.VendorID == config::UnitVendorId && attributes.ProductID == config::UnitProductId;
}

void putU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The path from offset 4 up to the first NUL, never past the buffer.
std::string detailPath(const std::vector<std::uint8_t>& detail)
{
    if (detail.size() <= platform::DetailDataPathOffset)
        return {};
    const auto begin = detail.begin() + platform::DetailDataPathOffset;
    return std::string(begin, std::find(begin, detail.end(), std::uint8_t{0}));
}

platform::HANDLE openDevicePath(Platform& os, const std::string& path, const platform::SECURITY_ATTRIBUTES& security,
                                std::uint32_t flags)
{
    return os.CreateFileA(path.c_str(), ReadWrite, ShareReadWrite, &security, platform::OPEN_EXISTING, flags, 0);
}

// The attributes of an interface that could not be opened, through a handle without read or write
// access, which the system hands out also where this user may not use the device.
platform::HIDD_ATTRIBUTES queryAttributes(Platform& os, const std::string& path,
                                          const platform::SECURITY_ATTRIBUTES& security)
{
    platform::HIDD_ATTRIBUTES attributes;
    attributes.Size = sizeof(platform::HIDD_ATTRIBUTES);
    const platform::HANDLE query =
        os.CreateFileA(path.c_str(), 0, ShareReadWrite, &security, platform::OPEN_EXISTING, 0, 0);
    if (query == platform::INVALID_HANDLE_VALUE)
        return attributes;
    os.HidD_GetAttributes(query, attributes);
    os.CloseHandle(query);
    return attributes;
}

std::string interfaceDevicePath(Platform& os, platform::HDEVINFO set, const platform::SP_DEVICE_INTERFACE_DATA& data)
{
    std::uint32_t requiredSize = 0;
    os.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &requiredSize, nullptr);
    // A size query that fails outright leaves requiredSize 0; the buffer still has room for cbSize, and
    // the fill call, told the size 0, fails and leaves the path empty.
    std::vector<std::uint8_t> detail(std::max<std::size_t>(requiredSize, platform::DetailDataPathOffset) + 1, 0);
    putU32(detail, 0, platform::DetailDataCbSize);
    os.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), requiredSize, &requiredSize, nullptr);
    return detailPath(detail);
}

// The report lengths of the unit on DeviceHandle, when the window can use them.
std::optional<platform::HIDP_CAPS> usableCapabilities(window::frmMain& form)
{
    platform::PHIDP_PREPARSED_DATA preparsed = 0;
    if (!form.os.HidD_GetPreparsedData(form.state.DeviceHandle, preparsed))
        return std::nullopt;  // the system could not parse its descriptor
    platform::HIDP_CAPS caps;
    const bool read = form.os.HidP_GetCaps(preparsed, caps) == platform::HIDP_STATUS_SUCCESS;
    form.os.HidD_FreePreparsedData(preparsed);
    if (!read || caps.InputReportByteLength == 0 || caps.InputReportByteLength > window::InputReadSize)
        return std::nullopt;
    return caps;
}

// Opens every present HID interface in turn as DeviceHandle and hands those with the unit's vendor and
// product IDs and usable report lengths to `unitStep(caps)`, which closes the handle or keeps it and
// ends the walk. Every other interface is closed before the next index; a refused one is not opened.
template <typename UnitStep>
void walkHidInterfaces(window::frmMain& form, WalkRecords& records, UnitStep unitStep)
{
    Platform& os = form.os;
    window::AppState& s = form.state;
    records.security.nLength = sizeof(platform::SECURITY_ATTRIBUTES);
    records.security.lpSecurityDescriptor = nullptr;
    records.security.bInheritHandle = 1;
    records.serial.fill(0);

    platform::GUID hidGuid;
    os.HidD_GetHidGuid(hidGuid);
    const platform::HDEVINFO set =
        os.SetupDiGetClassDevsA(&hidGuid, nullptr, nullptr, platform::DIGCF_PRESENT | platform::DIGCF_DEVICEINTERFACE);
    std::set<std::string> present;
    bool walkedAll = true;
    for (std::uint32_t memberIndex = 0;; ++memberIndex) {
        platform::SP_DEVICE_INTERFACE_DATA data;
        data.cbSize = sizeof(platform::SP_DEVICE_INTERFACE_DATA);
        if (!os.SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, memberIndex, data))
            break;
        const std::string path = interfaceDevicePath(os, set, data);
        present.insert(path);
        if (s.RefusedUnitPaths.contains(path))
            continue;
        s.DevicePath = path;
        s.DeviceHandle = openDevicePath(os, s.DevicePath, records.security, 0);
        if (s.DeviceHandle == platform::INVALID_HANDLE_VALUE) {
            if (isUnitOfThisBuild(queryAttributes(os, path, records.security)))
                ++records.unitsDenied;
            continue;
        }
        s.DeviceAttributes.Size = sizeof(platform::HIDD_ATTRIBUTES);
        s.DeviceAttributes.VendorID = 0;
        s.DeviceAttributes.ProductID = 0;
        os.HidD_GetAttributes(s.DeviceHandle, s.DeviceAttributes);
        if (!isUnitOfThisBuild(s.DeviceAttributes)) {
            os.CloseHandle(s.DeviceHandle);
            continue;
        }
        const auto caps = usableCapabilities(form);
        if (!caps) {
            s.RefusedUnitPaths.insert(s.DevicePath);
            os.CloseHandle(s.DeviceHandle);
            continue;
        }
        if (unitStep(*caps) == Walk::Stop) {
            walkedAll = false;
            break;
        }
    }
    os.SetupDiDestroyDeviceInfoList(set);
    // A refused unit that is gone is forgotten: plugged in again, it is looked at afresh.
    if (walkedAll)
        std::erase_if(s.RefusedUnitPaths, [&](const std::string& path) { return !present.contains(path); });
}

// Reads the serial number of the unit on DeviceHandle into `serial`; false when it cannot be read.
bool readSerialNumber(window::frmMain& form, SerialBuffer& serial)
{
    return form.os.HidD_GetSerialNumberString(form.state.DeviceHandle, serial.data(), SerialBytesWritable);
}

}  // namespace

void Scan_USB_devices(window::frmMain& form)
{
    window::AppState& s = form.state;
    s.ScanFinished = false;
    form.SerNo.Clear();
    s.ListedSerials.clear();
    form.SerNo.Enabled(false);
    s.PositionValid = false;  // the map link waits for a position from the unit found now
    std::int16_t count = -1;  // units listed, minus one

    WalkRecords records;
    walkHidInterfaces(form, records, [&](const platform::HIDP_CAPS&) {
        if (readSerialNumber(form, records.serial)) {
            ++count;
            s.ListedSerials.push_back(UnitStringUnits(records.serial.data(), records.serial.size()));
            form.SerNo.AddItem(UnitStringText(records.serial.data(), records.serial.size()), count);
            form.SerNo.ListIndex(count);  // its Click is ignored while ScanFinished is false
        }
        form.os.CloseHandle(s.DeviceHandle);
        return Walk::Next;
    });

    s.UnitsDenied = records.unitsDenied;
    ShowSerialNumbers(form);
    s.ScanFinished = true;
}

void ShowSerialNumbers(window::frmMain& form)
{
    const int count = form.SerNo.ListCount() - 1;  // units listed, minus one
    if (count == 0) {
        form.lblSerialNumber.Caption(window::ValueCaption(form.SerNo.Text()));
        form.lblSerialNumber.Visible(true);
        form.SerNo.Visible(false);
        form.SerNo.Enabled(false);
    } else if (count > 0) {
        form.SerNo.Enabled(true);
        form.SerNo.Visible(true);
        form.lblSerialNumber.Visible(false);
    }
}

bool FindTheHid(window::frmMain& form)
{
    window::AppState& s = form.state;
    s.DeviceOpen = false;
    const int picked = form.SerNo.ListIndex();
    if (picked < 0 || static_cast<std::size_t>(picked) >= s.ListedSerials.size())
        return false;
    const auto pickedAt = s.ListedSerials.begin() + picked;
    const std::u16string wanted = *pickedAt;
    // Units with the same serial number are told apart by their order, the walk's as the list's.
    auto sameSerialBefore = std::count(s.ListedSerials.begin(), pickedAt, wanted);

    WalkRecords records;
    walkHidInterfaces(form, records, [&](const platform::HIDP_CAPS& caps) {
        if (readSerialNumber(form, records.serial) &&
            UnitStringUnits(records.serial.data(), records.serial.size()) == wanted && sameSerialBefore-- == 0) {
            s.DeviceOpen = true;
            s.Capabilities = caps;
            return Walk::Stop;
        }
        form.os.CloseHandle(s.DeviceHandle);
        return Walk::Next;
    });

    if (!s.DeviceOpen)
        return false;
    // Not checked: when this open fails, the string queries made through it fail later.
    s.OverlappedHandle = openDevicePath(form.os, s.DevicePath, records.security, platform::FILE_FLAG_OVERLAPPED);
    return true;
}

}  // namespace hid
