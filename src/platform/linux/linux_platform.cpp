/*
 * Answers Windows device, file, HID and shell calls on Linux. Device sets, open devices,
 * attribute-only devices and preparsed data live in one table, objects_, and the handles given out
 * are its keys; find checks the kind of object, so a handle passed to the wrong call is refused. A
 * caller usually lists the paths through the SetupDi calls, opens one with CreateFileA, then reads
 * or exchanges feature reports. Reads and capability queries share the report lengths that
 * lengthsOf works out once per open device. CreateFileA and SetSystemTime record their outcome in
 * lastError_.
 */
#include "platform/linux/linux_platform.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/linux/hotplug_cache.h"
#include "platform/linux/input_reports.h"
#include "platform/linux/kernel_release.h"
#include "platform/linux/os_release.h"
#include "platform/linux/system_time.h"
#include "platform/shell_open.h"
#include "platform/utf16_string.h"

namespace platform {

namespace {

// SP_DEVICE_INTERFACE_DATA.cbSize as a 32-bit and as a 64-bit caller declares the record.
constexpr std::uint32_t InterfaceDataSize32 = 28;
constexpr std::uint32_t InterfaceDataSize64 = sizeof(SP_DEVICE_INTERFACE_DATA);

// SP_DEVICE_INTERFACE_DETAIL_DATA_A: a caller of either width may come here, so both sizes are taken.

std::uint32_t ReadU32Le(const std::uint8_t* bytes)
{
    // Assembled byte by byte, so the buffer needs no alignment and the host's byte order does not
    // matter: 08 00 00 00 gives 8.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
           | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001u);
constexpr std::uint8_t VER_NT_WORKSTATION = 1;

// ShellExecuteA: any result above 32 means success.
constexpr std::intptr_t ShellExecuteOpened = 42;

}  // namespace

LinuxPlatform::LinuxPlatform(UrlOpener openUrl)
    : LinuxPlatform(std::move(openUrl),
                    std::make_unique<HotplugCachedBackend>(MakeHidapiBackend(), MakeHidrawMonitor()),
                    SystemClock::OfThisMachine())
{
}

// Takes the backend and the clock from the caller, so the class can run without the machine's real
// devices or system time.
LinuxPlatform::LinuxPlatform(UrlOpener openUrl, std::unique_ptr<HidBackend> backend, SystemClock clock)
    : backend_(std::move(backend)), openUrl_(std::move(openUrl)), clock_(std::move(clock))
{
}

LinuxPlatform::~LinuxPlatform() = default;

std::intptr_t LinuxPlatform::store(Object object)
{
    // The lowest free number, as Windows reuses handle values.
    std::intptr_t reference = 1;
    // The scan depends on objects_ iterating in ascending key order. With 1, 2 and 4 in use it
    // stops at 4 and yields 3; an empty table yields 1, so 0 is never handed out. Since numbers
    // come back into use, a handle must not be used once it is closed.
    for (const auto& entry : objects_) {
        if (entry.first != reference)
            break;
        ++reference;
    }
    objects_.emplace(reference, std::move(object));
    return reference;
}

// Null both for an unknown handle and for one that names another kind of object. The pointer
// refers into the table and is dead once the entry is erased.
template <class T>
T* LinuxPlatform::find(std::intptr_t reference)
{
    const auto entry = objects_.find(reference);
    return entry == objects_.end() ? nullptr : std::get_if<T>(&entry->second);
}

const ReportLengths* LinuxPlatform::lengthsOf(OpenDevice& open)
{
    // The flag is set before the attempt, so a descriptor that cannot be read or parsed is not
    // tried again: the lengths stay null for as long as this handle is open.
    if (!open.descriptorRead) {
        open.descriptorRead = true;
        if (const auto descriptor = open.device->reportDescriptor())
            open.lengths = ParseReportDescriptor(*descriptor);
    }
    return open.lengths ? &*open.lengths : nullptr;
}

// --- Setup API ---

void LinuxPlatform::HidD_GetHidGuid(GUID& guid)
{
    guid = HidInterfaceClassGuid;
}

// The set is a snapshot of the paths, so member indexes keep their meaning while devices come and
// go. Another class than HID gives an empty set, which still has to be destroyed; the remaining
// arguments are ignored.
HDEVINFO LinuxPlatform::SetupDiGetClassDevsA(const GUID* classGuid, const char*, void*, std::uint32_t)
{
    if (classGuid == nullptr)
        return INVALID_HANDLE_VALUE;
    DeviceSet set;
    if (SameGuid(*classGuid, HidInterfaceClassGuid))
        set.paths = backend_->enumerate();
    return store(std::move(set));
}

// False also marks the end of the list: callers count memberIndex up from 0 until the call fails.
bool LinuxPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, void*, const GUID* classGuid,
                                                std::uint32_t memberIndex, SP_DEVICE_INTERFACE_DATA& data)
{
    const DeviceSet* devices = find<DeviceSet>(set);
    if (devices == nullptr || classGuid == nullptr || !SameGuid(*classGuid, HidInterfaceClassGuid)
        || (data.cbSize != InterfaceDataSize32 && data.cbSize != InterfaceDataSize64)
        || memberIndex >= devices->paths.size())
        return false;
    data.InterfaceClassGuid = HidInterfaceClassGuid;
    data.Flags = SPINT_ACTIVE;
    data.Reserved = std::uintptr_t{memberIndex} + 1;  // names the interface for the detail call
    return true;
}

// Meant to be called twice: first with a null buffer and size 0 to learn the size, then with a
// buffer of that size whose leading cbSize the caller has filled in.
bool LinuxPlatform::SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, const SP_DEVICE_INTERFACE_DATA& data,
                                                     std::uint8_t* detail, std::uint32_t detailSize,
                                                     std::uint32_t* requiredSize, void*)
{
    const DeviceSet* devices = find<DeviceSet>(set);
    // Reserved holds the index plus one, so 1 stands for paths[0], and a zeroed record that was
    // never enumerated is refused.
    if (devices == nullptr || data.Reserved == 0 || data.Reserved > devices->paths.size())
        return false;
    const std::string& path = devices->paths[data.Reserved - 1];
    // The final 1 is for the terminating zero: "/dev/hidraw3" has 12 characters and needs
    // DetailDataPathOffset + 13 bytes.
    const auto required = static_cast<std::uint32_t>(DetailDataPathOffset + path.size() + 1);

    if (detail == nullptr) {
        // The size query: it fails by design and only reports the size.
        if (detailSize == 0 && requiredSize != nullptr)
            *requiredSize = required;
        return false;
    }
    // The buffer must reach as far as the path before its leading size field is read.
    if (detailSize < DetailDataPathOffset)
        return false;
    const std::uint32_t cbSize = ReadU32Le(detail);
    if (cbSize != DetailDataSize32 && cbSize != DetailDataSize64)
        return false;
    // Reported before the size check, so a caller whose buffer is too small still learns what it
    // needs.
    if (requiredSize != nullptr)
        *requiredSize = required;
    if (detailSize < required)
        return false;
    std::memcpy(detail + DetailDataPathOffset, path.c_str(), path.size() + 1);
    return true;
}

bool LinuxPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    if (find<DeviceSet>(set) == nullptr)
        return false;
    objects_.erase(set);
    return true;
}

// --- Kernel ---

HANDLE LinuxPlatform::CreateFileA(const char* path, std::uint32_t access, std::uint32_t, const SECURITY_ATTRIBUTES*,
                                  std::uint32_t, std::uint32_t, HANDLE)
{
    // Every open, overlapped or not, is a device of its own, as two Windows handles are.
    lastError_ = ERROR_FILE_NOT_FOUND;
    if (path == nullptr || *path == '\0')
        return INVALID_HANDLE_VALUE;
    // The resulting QueryDevice answers only attributes and the serial number. Reads, feature
    // reports and preparsed data look for an OpenDevice and fail on it.
    if ((access & (GENERIC_READ | GENERIC_WRITE)) == 0) {
        // As on Windows, access 0 reaches a device's attributes also where this user may not open it.
        auto info = backend_->describe(path);
        if (!info)
            return INVALID_HANDLE_VALUE;
        lastError_ = ERROR_SUCCESS;
        return store(QueryDevice{std::move(*info)});
    }
    // The backend returns no more than a null pointer on failure, so errno has to tell a refusal
    // from a missing device. It is cleared first, or a stale EACCES from an earlier call would
    // pass for one; other failures keep ERROR_FILE_NOT_FOUND from above.
    errno = 0;
    std::unique_ptr<HidDevice> device = backend_->open(path);
    if (device == nullptr) {
        if (errno == EACCES || errno == EPERM)
            lastError_ = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    lastError_ = ERROR_SUCCESS;
    OpenDevice open;
    open.device = std::move(device);
    return store(std::move(open));
}

// Device sets and preparsed data are refused here, as each has a release call of its own. Erasing
// an OpenDevice also destroys the device it owns.
bool LinuxPlatform::CloseHandle(HANDLE handle)
{
    if (find<OpenDevice>(handle) == nullptr && find<QueryDevice>(handle) == nullptr)
        return false;
    objects_.erase(handle);
    return true;
}

// The OVERLAPPED argument is ignored: the read is complete when the call returns.
bool LinuxPlatform::ReadFile(HANDLE handle, std::uint8_t* buffer, std::uint32_t bytesToRead, std::uint32_t* bytesRead,
                             OVERLAPPED*)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    OpenDevice* open = find<OpenDevice>(handle);
    if (open == nullptr || buffer == nullptr)
        return false;
    // Windows fails a read on a device without input reports and one into a buffer too small for a report.
    const ReportLengths* lengths = lengthsOf(*open);
    if (lengths == nullptr || lengths->input == 0 || bytesToRead < lengths->input)
        return false;
    // A quiet device is a success with 0 bytes. Only whole reports are stored: with 65-byte
    // reports and room for 200 bytes, at most three are taken, 195 bytes in all.
    const auto read = ReadInputReports(*open->device, {lengths->input, lengths->numbered}, buffer, bytesToRead);
    if (!read)
        return false;
    if (bytesRead != nullptr)
        *bytesRead = *read;
    return true;
}

// The result is a file descriptor to wait on, not a key into objects_, so it must not go to
// CloseHandle.
std::intptr_t LinuxPlatform::InputWaitable(HANDLE handle)
{
    OpenDevice* open = find<OpenDevice>(handle);
    if (open == nullptr)
        return NoInputWaitable;
    const int descriptor = open->device->inputDescriptor();
    return descriptor < 0 ? NoInputWaitable : descriptor;
}

std::intptr_t LinuxPlatform::HotplugWaitable()
{
    // With the hotplug cache as backend, the descriptor stays readable until the next enumeration
    // takes the events, so a woken caller should list the devices again through
    // SetupDiGetClassDevsA.
    const int descriptor = backend_->changeDescriptor();
    return descriptor < 0 ? NoInputWaitable : descriptor;
}

void LinuxPlatform::Sleep(std::uint32_t milliseconds)
{
    timespec left{};
    // tv_nsec must stay below one billion, hence the split: 1500 ms becomes 1 s and 500,000,000
    // ns.
    left.tv_sec = static_cast<std::time_t>(milliseconds / 1000);
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000;
    // nanosleep writes the time still left into its second argument, so a signal resumes the wait
    // instead of starting it over.
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

bool LinuxPlatform::SetSystemTime(const SYSTEMTIME& time)
{
    const auto realtime = SystemTimeToRealtime(time);
    // A time that does not convert never reaches the clock.
    lastError_ = realtime ? clock_.set(*realtime) : ERROR_INVALID_PARAMETER;
    return lastError_ == ERROR_SUCCESS;
}

// --- HID library ---

bool LinuxPlatform::HidD_GetAttributes(HANDLE handle, HIDD_ATTRIBUTES& attributes)
{
    std::optional<HidDeviceInfo> info;
    // An open device is asked now, while an attribute-only handle answers from what was described
    // when it was created.
    if (OpenDevice* open = find<OpenDevice>(handle))
        info = open->device->info();
    else if (const QueryDevice* query = find<QueryDevice>(handle))
        info = query->info.ids;
    if (!info)
        return false;
    attributes.Size = sizeof(HIDD_ATTRIBUTES);
    attributes.VendorID = info->vendorId;
    attributes.ProductID = info->productId;
    attributes.VersionNumber = info->releaseNumber;
    return true;
}

bool LinuxPlatform::getString(HANDLE handle, HidString which, void* buffer, std::uint32_t length)
{
    if (buffer == nullptr)
        return false;
    std::optional<std::u32string> text;
    // An attribute-only handle carries just the serial number, so the manufacturer and product
    // strings fail on it.
    if (OpenDevice* open = find<OpenDevice>(handle))
        text = open->device->string(which);
    else if (const QueryDevice* query = find<QueryDevice>(handle); query && which == HidString::SerialNumber)
        text = query->info.serialNumber;
    if (!text)
        return false;
    WriteUtf16String(*text, buffer, length);
    return true;
}

bool LinuxPlatform::HidD_GetSerialNumberString(HANDLE handle, void* buffer, std::uint32_t length)
{
    return getString(handle, HidString::SerialNumber, buffer, length);
}

bool LinuxPlatform::HidD_GetManufacturerString(HANDLE handle, void* buffer, std::uint32_t length)
{
    return getString(handle, HidString::Manufacturer, buffer, length);
}

bool LinuxPlatform::HidD_GetProductString(HANDLE handle, void* buffer, std::uint32_t length)
{
    return getString(handle, HidString::Product, buffer, length);
}

bool LinuxPlatform::HidD_GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA& preparsed)
{
    OpenDevice* open = find<OpenDevice>(handle);
    if (open == nullptr)
        return false;
    // Windows does not start a device whose descriptor it cannot parse, so there is nothing to hand out.
    const ReportLengths* lengths = lengthsOf(*open);
    if (lengths == nullptr)
        return false;
    // The data is an entry of its own that CloseHandle does not remove; each successful call needs
    // a matching HidD_FreePreparsedData.
    preparsed = store(Preparsed{*lengths});
    return true;
}

NTSTATUS LinuxPlatform::HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, HIDP_CAPS& caps)
{
    const Preparsed* data = find<Preparsed>(preparsed);
    if (data == nullptr)
        return HIDP_STATUS_INVALID_PREPARSED_DATA;
    // Cleared first, so that everything but the three report lengths reads as zero.
    caps = HIDP_CAPS{};
    caps.InputReportByteLength = data->lengths.input;
    caps.OutputReportByteLength = data->lengths.output;
    caps.FeatureReportByteLength = data->lengths.feature;
    return HIDP_STATUS_SUCCESS;
}

bool LinuxPlatform::HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed)
{
    if (find<Preparsed>(preparsed) == nullptr)
        return false;
    objects_.erase(preparsed);
    return true;
}

// hidraw takes buffer[0] as the report ID as Windows does, also on a device that numbers no reports
// (the kernel leaves the 0 out of the transfer and counts it in the result), so only a transfer short
// of the whole length needs catching.
bool LinuxPlatform::HidD_GetFeature(HANDLE handle, std::uint8_t* buffer, std::uint32_t length)
{
    OpenDevice* open = find<OpenDevice>(handle);
    if (open == nullptr || buffer == nullptr || length == 0)
        return false;
    const int got = open->device->getFeature(buffer, length);
    // The sign is tested before the cast, as -1 would turn into 4294967295.
    return got >= 0 && static_cast<std::uint32_t>(got) == length;
}

bool LinuxPlatform::HidD_SetFeature(HANDLE handle, const std::uint8_t* buffer, std::uint32_t length)
{
    OpenDevice* open = find<OpenDevice>(handle);
    if (open == nullptr || buffer == nullptr || length == 0)
        return false;
    const int sent = open->device->sendFeature(buffer, length);
    return sent >= 0 && static_cast<std::uint32_t>(sent) == length;
}

// --- ntdll and shell ---

NTSTATUS LinuxPlatform::RtlGetVersion(RTL_OSVERSIONINFOEXW& info)
{
    utsname names{};
    if (uname(&names) != 0)
        return STATUS_UNSUCCESSFUL;
    const auto version = ParseKernelRelease(names.release);
    if (!version)
        return STATUS_UNSUCCESSFUL;
    // Saved because the next line clears the whole record, including the size the caller put
    // there. On the failures above, the record is left untouched.
    const std::uint32_t size = info.dwOSVersionInfoSize;
    info = RTL_OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = size;
    info.dwMajorVersion = version->major;
    info.dwMinorVersion = version->minor;
    // The patch level serves as the build number: release "6.1.0-18-amd64" reports version 6.1,
    // build 0.
    info.dwBuildNumber = version->patch;
    info.wProductType = VER_NT_WORKSTATION;
    return STATUS_SUCCESS;
}

std::optional<std::string> LinuxPlatform::DescribeOperatingSystem() { return DescribeThisSystem(); }

std::intptr_t LinuxPlatform::ShellExecuteA(void*, const char* operation, const char* file, const char*, const char*,
                                           int)
{
    // Only opening a web URL gets through, and only when an opener was supplied. The window,
    // parameters, directory and show mode are ignored.
    if (!IsWebUrlOpen(operation, file) || !openUrl_)
        return ShellExecuteRefused;
    return openUrl_(file) ? ShellExecuteOpened : ShellExecuteRefused;
}

}  // namespace platform
