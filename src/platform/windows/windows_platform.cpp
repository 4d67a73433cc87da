#include "platform/windows/windows_platform.h"

#include <windows.h>
#include <setupapi.h>
#include <shellapi.h>

// mingw-w64's hidsdi.h declares C functions without a C++ guard.
extern "C" {
#include <hidsdi.h>
}

#include "platform/shell_open.h"

namespace platform {

namespace {

// How long a read waits for the first report: a unit sends one every few milliseconds, and the window's
// thread must not hang on one that has stopped (the Linux layer waits as long).
constexpr DWORD FirstReportWaitMs = 50;

::HANDLE Native(HANDLE handle) { return reinterpret_cast<::HANDLE>(handle); }
::HDEVINFO NativeSet(HDEVINFO set) { return reinterpret_cast<::HDEVINFO>(set); }
::PHIDP_PREPARSED_DATA NativePreparsed(PHIDP_PREPARSED_DATA data)
{
    return reinterpret_cast<::PHIDP_PREPARSED_DATA>(data);
}

::GUID Native(const GUID& guid)
{
    ::GUID native{};
    native.Data1 = guid.Data1;
    native.Data2 = guid.Data2;
    native.Data3 = guid.Data3;
    for (int i = 0; i < 8; ++i)
        native.Data4[i] = guid.Data4[i];
    return native;
}

GUID FromNative(const ::GUID& native)
{
    GUID guid;
    guid.Data1 = native.Data1;
    guid.Data2 = native.Data2;
    guid.Data3 = native.Data3;
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = native.Data4[i];
    return guid;
}

// The caller's cbSize goes through unchanged: the system decides which declared sizes it takes.
::SP_DEVICE_INTERFACE_DATA Native(const SP_DEVICE_INTERFACE_DATA& data)
{
    ::SP_DEVICE_INTERFACE_DATA native{};
    native.cbSize = data.cbSize;
    native.InterfaceClassGuid = Native(data.InterfaceClassGuid);
    native.Flags = data.Flags;
    native.Reserved = static_cast<ULONG_PTR>(data.Reserved);
    return native;
}

// A process may hold the right to set the clock without having switched it on; it is switched on
// before each setting. Without the right this changes nothing and the setting is refused.
void EnableSystemTimePrivilege()
{
    ::HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (::LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &privileges.Privileges[0].Luid))
        ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    ::CloseHandle(token);
}

using RtlGetVersionCall = LONG(WINAPI*)(::PRTL_OSVERSIONINFOW);

// ntdll's own numbers: GetVersionEx answers what the program's manifest declares it supports.
RtlGetVersionCall FindRtlGetVersion()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr)
        return nullptr;
    return reinterpret_cast<RtlGetVersionCall>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
}

constexpr NTSTATUS STATUS_UNSUCCESSFUL = static_cast<NTSTATUS>(0xC0000001u);

}  // namespace

// --- Setup API ---

void WindowsPlatform::HidD_GetHidGuid(GUID& guid)
{
    ::GUID native{};
    ::HidD_GetHidGuid(&native);
    guid = FromNative(native);
}

HDEVINFO WindowsPlatform::SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* hwndParent,
                                               std::uint32_t flags)
{
    ::GUID native{};
    if (classGuid != nullptr)
        native = Native(*classGuid);
    const ::HDEVINFO set = ::SetupDiGetClassDevsA(classGuid != nullptr ? &native : nullptr, enumerator,
                                                  static_cast<HWND>(hwndParent), flags);
    return reinterpret_cast<HDEVINFO>(set);
}

bool WindowsPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, void* deviceInfoData, const GUID* classGuid,
                                                  std::uint32_t memberIndex, SP_DEVICE_INTERFACE_DATA& data)
{
    if (classGuid == nullptr)
        return false;
    const ::GUID nativeGuid = Native(*classGuid);
    ::SP_DEVICE_INTERFACE_DATA native = Native(data);
    if (!::SetupDiEnumDeviceInterfaces(NativeSet(set), static_cast<PSP_DEVINFO_DATA>(deviceInfoData), &nativeGuid,
                                       memberIndex, &native))
        return false;
    data.InterfaceClassGuid = FromNative(native.InterfaceClassGuid);
    data.Flags = native.Flags;
    data.Reserved = static_cast<std::uintptr_t>(native.Reserved);
    return true;
}

// The interface's detail record is the system's byte for byte (cbSize, then the path), so it is
// handed over as it is.
bool WindowsPlatform::SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, const SP_DEVICE_INTERFACE_DATA& data,
                                                       std::uint8_t* detail, std::uint32_t detailSize,
                                                       std::uint32_t* requiredSize, void* deviceInfoData)
{
    ::SP_DEVICE_INTERFACE_DATA native = Native(data);
    DWORD required = 0;
    const bool ok = ::SetupDiGetDeviceInterfaceDetailA(
        NativeSet(set), &native, reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(detail), detailSize,
        &required, static_cast<PSP_DEVINFO_DATA>(deviceInfoData));
    if (requiredSize != nullptr && required != 0)
        *requiredSize = required;
    return ok;
}

bool WindowsPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    return ::SetupDiDestroyDeviceInfoList(NativeSet(set));
}

// --- Kernel ---

HANDLE WindowsPlatform::CreateFileA(const char* path, std::uint32_t access, std::uint32_t shareMode,
                                    const SECURITY_ATTRIBUTES* security, std::uint32_t disposition,
                                    std::uint32_t flags, HANDLE templateFile)
{
    ::SECURITY_ATTRIBUTES nativeSecurity{};
    if (security != nullptr) {
        nativeSecurity.nLength = sizeof nativeSecurity;
        nativeSecurity.lpSecurityDescriptor = security->lpSecurityDescriptor;
        nativeSecurity.bInheritHandle = security->bInheritHandle;
    }
    // Every handle is opened for overlapped I/O, so that every read can be bounded (see ReadFile).
    const ::HANDLE handle = ::CreateFileA(path, access, shareMode, security != nullptr ? &nativeSecurity : nullptr,
                                          disposition, flags | FILE_FLAG_OVERLAPPED, Native(templateFile));
    return reinterpret_cast<HANDLE>(handle);
}

bool WindowsPlatform::CloseHandle(HANDLE handle) { return ::CloseHandle(Native(handle)); }

// The HID class driver hands over every queued report that fits, each InputReportByteLength bytes led
// by its report ID. A read that finds none waits up to FirstReportWaitMs, then is cancelled: a report
// that completed it meanwhile is still taken, and none is success with 0 bytes, as on Linux.
bool WindowsPlatform::ReadFile(HANDLE handle, std::uint8_t* buffer, std::uint32_t bytesToRead,
                               std::uint32_t* bytesRead, OVERLAPPED*)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (buffer == nullptr)
        return false;
    const ::HANDLE device = Native(handle);
    ::OVERLAPPED read{};
    read.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (read.hEvent == nullptr)
        return false;
    DWORD got = 0;
    bool ok = ::ReadFile(device, buffer, bytesToRead, &got, &read);
    if (!ok && ::GetLastError() == ERROR_IO_PENDING) {
        if (::WaitForSingleObject(read.hEvent, FirstReportWaitMs) != WAIT_OBJECT_0)
            ::CancelIoEx(device, &read);
        ok = ::GetOverlappedResult(device, &read, &got, TRUE);
        if (!ok && ::GetLastError() == ERROR_OPERATION_ABORTED) {
            ok = true;
            got = 0;
        }
    }
    ::CloseHandle(read.hEvent);
    if (ok && bytesRead != nullptr)
        *bytesRead = got;
    return ok;
}

void WindowsPlatform::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

bool WindowsPlatform::SetSystemTime(const SYSTEMTIME& time)
{
    ::SYSTEMTIME native{};
    native.wYear = time.wYear;
    native.wMonth = time.wMonth;
    native.wDayOfWeek = time.wDayOfWeek;
    native.wDay = time.wDay;
    native.wHour = time.wHour;
    native.wMinute = time.wMinute;
    native.wSecond = time.wSecond;
    native.wMilliseconds = time.wMilliseconds;
    EnableSystemTimePrivilege();
    if (::SetSystemTime(&native)) {
        clockError_ = ERROR_SUCCESS;
        return true;
    }
    clockError_ = ::GetLastError();  // ERROR_PRIVILEGE_NOT_HELD without the right, as the window expects
    return false;
}

std::uint32_t WindowsPlatform::GetLastError() { return clockError_; }

// --- HID library ---

bool WindowsPlatform::HidD_GetAttributes(HANDLE handle, HIDD_ATTRIBUTES& attributes)
{
    ::HIDD_ATTRIBUTES native{};
    native.Size = sizeof native;
    if (!::HidD_GetAttributes(Native(handle), &native))
        return false;
    attributes.Size = sizeof(HIDD_ATTRIBUTES);
    attributes.VendorID = native.VendorID;
    attributes.ProductID = native.ProductID;
    attributes.VersionNumber = native.VersionNumber;
    return true;
}

bool WindowsPlatform::HidD_GetSerialNumberString(HANDLE handle, void* buffer, std::uint32_t length)
{
    return ::HidD_GetSerialNumberString(Native(handle), buffer, length);
}

bool WindowsPlatform::HidD_GetManufacturerString(HANDLE handle, void* buffer, std::uint32_t length)
{
    return ::HidD_GetManufacturerString(Native(handle), buffer, length);
}

bool WindowsPlatform::HidD_GetProductString(HANDLE handle, void* buffer, std::uint32_t length)
{
    return ::HidD_GetProductString(Native(handle), buffer, length);
}

bool WindowsPlatform::HidD_GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA& preparsed)
{
    ::PHIDP_PREPARSED_DATA native = nullptr;
    if (!::HidD_GetPreparsedData(Native(handle), &native))
        return false;
    preparsed = reinterpret_cast<PHIDP_PREPARSED_DATA>(native);
    return true;
}

NTSTATUS WindowsPlatform::HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, HIDP_CAPS& caps)
{
    ::HIDP_CAPS native{};
    const NTSTATUS status = ::HidP_GetCaps(NativePreparsed(preparsed), &native);
    if (status != HIDP_STATUS_SUCCESS)
        return status;
    caps = HIDP_CAPS{};
    caps.Usage = native.Usage;
    caps.UsagePage = native.UsagePage;
    caps.InputReportByteLength = native.InputReportByteLength;
    caps.OutputReportByteLength = native.OutputReportByteLength;
    caps.FeatureReportByteLength = native.FeatureReportByteLength;
    return status;
}

bool WindowsPlatform::HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed)
{
    return ::HidD_FreePreparsedData(NativePreparsed(preparsed));
}

bool WindowsPlatform::HidD_GetFeature(HANDLE handle, std::uint8_t* buffer, std::uint32_t length)
{
    return ::HidD_GetFeature(Native(handle), buffer, length);
}

// The system takes the report through a non-const pointer but only reads it.
bool WindowsPlatform::HidD_SetFeature(HANDLE handle, const std::uint8_t* buffer, std::uint32_t length)
{
    return ::HidD_SetFeature(Native(handle), const_cast<std::uint8_t*>(buffer), length);
}

// --- ntdll and shell ---

NTSTATUS WindowsPlatform::RtlGetVersion(RTL_OSVERSIONINFOEXW& info)
{
    static const RtlGetVersionCall call = FindRtlGetVersion();
    if (call == nullptr)
        return STATUS_UNSUCCESSFUL;
    // The caller's declared size says which form of the record it wants; the system's record has room
    // for the larger one either way.
    ::RTL_OSVERSIONINFOEXW native{};
    native.dwOSVersionInfoSize = info.dwOSVersionInfoSize;
    const NTSTATUS status = call(reinterpret_cast<::PRTL_OSVERSIONINFOW>(&native));
    if (status != STATUS_SUCCESS)
        return status;
    info.dwMajorVersion = native.dwMajorVersion;
    info.dwMinorVersion = native.dwMinorVersion;
    info.dwBuildNumber = native.dwBuildNumber;
    info.dwPlatformId = native.dwPlatformId;
    for (int i = 0; i < 128; ++i)
        info.szCSDVersion[i] = static_cast<char16_t>(native.szCSDVersion[i]);
    info.wServicePackMajor = native.wServicePackMajor;
    info.wServicePackMinor = native.wServicePackMinor;
    info.wSuiteMask = native.wSuiteMask;
    info.wProductType = native.wProductType;
    info.wReserved = native.wReserved;
    return status;
}

std::optional<std::string> WindowsPlatform::DescribeOperatingSystem() { return std::nullopt; }

std::intptr_t WindowsPlatform::ShellExecuteA(void* hwnd, const char* operation, const char* file,
                                             const char* parameters, const char* directory, int showCommand)
{
    if (!IsWebUrlOpen(operation, file))
        return ShellExecuteRefused;
    const HINSTANCE result =
        ::ShellExecuteA(static_cast<HWND>(hwnd), operation, file, parameters, directory, showCommand);
    return reinterpret_cast<std::intptr_t>(result);
}

}  // namespace platform
