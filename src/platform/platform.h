// The operating-system operations the window uses, under their Windows names and with the Windows
// contracts, so the algorithms above this layer read the same on every platform. Handles are opaque
// integers. Implementations: platform/linux (hidapi and POSIX) and sim/ (a virtual HID bus).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using HANDLE = std::intptr_t;
using HDEVINFO = std::intptr_t;
using PHIDP_PREPARSED_DATA = std::intptr_t;
using NTSTATUS = std::int32_t;

inline constexpr HANDLE INVALID_HANDLE_VALUE = -1;

inline constexpr std::uint32_t DIGCF_PRESENT = 0x02;
inline constexpr std::uint32_t DIGCF_DEVICEINTERFACE = 0x10;
inline constexpr std::uint32_t GENERIC_READ = 0x80000000u;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr std::uint32_t FILE_SHARE_READ = 0x1;
inline constexpr std::uint32_t FILE_SHARE_WRITE = 0x2;
inline constexpr std::uint32_t OPEN_EXISTING = 3;
inline constexpr std::uint32_t FILE_FLAG_OVERLAPPED = 0x40000000u;
inline constexpr NTSTATUS HIDP_STATUS_SUCCESS = 0x00110000;
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr int SW_HIDE = 0;

// GetLastError values.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr std::uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
// The resource is in use: for the clock, automatic time synchronisation keeps it.
inline constexpr std::uint32_t ERROR_BUSY = 170;
inline constexpr std::uint32_t ERROR_PRIVILEGE_NOT_HELD = 1314;

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};

// The HID device interface class, {4D1E55B2-F16F-11CF-88CB-001111000030}.
inline constexpr GUID HidInterfaceClassGuid{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

inline bool SameGuid(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

inline constexpr std::uint32_t SPINT_ACTIVE = 0x1;
inline constexpr NTSTATUS HIDP_STATUS_INVALID_PREPARSED_DATA = static_cast<NTSTATUS>(0xC0110001u);

// SP_DEVICE_INTERFACE_DETAIL_DATA_A: a 32-bit little-endian cbSize, then the NUL-terminated ANSI device
// path. cbSize is the record's declared size: 5 in a 32-bit process (packed to single bytes), 8 in a
// 64-bit one; the detail call refuses any other value.
inline constexpr std::uint32_t DetailDataSize32 = 5;
inline constexpr std::uint32_t DetailDataSize64 = 8;
inline constexpr std::uint32_t DetailDataCbSize = sizeof(void*) == 8 ? DetailDataSize64 : DetailDataSize32;
inline constexpr std::uint32_t DetailDataPathOffset = 4;

struct SECURITY_ATTRIBUTES {
    std::uint32_t nLength = 0;
    void* lpSecurityDescriptor = nullptr;
    std::int32_t bInheritHandle = 0;
};

struct SP_DEVICE_INTERFACE_DATA {
    std::uint32_t cbSize = 0;
    GUID InterfaceClassGuid;
    std::uint32_t Flags = 0;
    std::uintptr_t Reserved = 0;
};

struct HIDD_ATTRIBUTES {
    std::uint32_t Size = 0;
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::uint16_t VersionNumber = 0;
};

// Only the two report lengths are used; both count the leading report-ID byte.
struct HIDP_CAPS {
    std::uint16_t Usage = 0;
    std::uint16_t UsagePage = 0;
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
    std::uint16_t FeatureReportByteLength = 0;
};

struct OVERLAPPED {
    std::uintptr_t Internal = 0;
    std::uintptr_t InternalHigh = 0;
    std::uint32_t Offset = 0;
    std::uint32_t OffsetHigh = 0;
    HANDLE hEvent = 0;
};

struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// The fields of RTL_OSVERSIONINFOEXW that are read; the 128-character CSD text is never looked at.
struct RTL_OSVERSIONINFOEXW {
    std::uint32_t dwOSVersionInfoSize = 0;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformId = 0;
    char16_t szCSDVersion[128] = {};
    std::uint16_t wServicePackMajor = 0;
    std::uint16_t wServicePackMinor = 0;
    std::uint16_t wSuiteMask = 0;
    std::uint8_t wProductType = 0;
    std::uint8_t wReserved = 0;
};

inline constexpr std::uint32_t RTL_OSVERSIONINFOEXW_SIZE = 284;

class Platform {
public:
    virtual ~Platform() = default;

    // Setup API: the walk over every present HID interface.
    virtual void HidD_GetHidGuid(GUID& guid) = 0;
    virtual HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* hwndParent,
                                          std::uint32_t flags) = 0;
    virtual bool SetupDiEnumDeviceInterfaces(HDEVINFO set, void* deviceInfoData, const GUID* classGuid,
                                             std::uint32_t memberIndex, SP_DEVICE_INTERFACE_DATA& data) = 0;
    // detail: an SP_DEVICE_INTERFACE_DETAIL_DATA_A (32-bit cbSize, then the NUL-terminated path), or null
    // for the size query. requiredSize receives the bytes the detail record needs.
    virtual bool SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, const SP_DEVICE_INTERFACE_DATA& data,
                                                  std::uint8_t* detail, std::uint32_t detailSize,
                                                  std::uint32_t* requiredSize, void* deviceInfoData) = 0;
    virtual bool SetupDiDestroyDeviceInfoList(HDEVINFO set) = 0;

    // Kernel. CreateFileA with access 0 opens for queries only (attributes, strings), which also works
    // where reading and writing is refused; a failed open says why through GetLastError.
    virtual HANDLE CreateFileA(const char* path, std::uint32_t access, std::uint32_t shareMode,
                               const SECURITY_ATTRIBUTES* security, std::uint32_t disposition,
                               std::uint32_t flags, HANDLE templateFile) = 0;
    virtual bool CloseHandle(HANDLE handle) = 0;
    // Blocking read of whole input reports, report-ID byte included, back to back.
    virtual bool ReadFile(HANDLE handle, std::uint8_t* buffer, std::uint32_t bytesToRead,
                          std::uint32_t* bytesRead, OVERLAPPED* overlapped) = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    virtual bool SetSystemTime(const SYSTEMTIME& time) = 0;
    // Why the last CreateFileA or SetSystemTime failed.
    virtual std::uint32_t GetLastError() = 0;

    // HID library. The string calls write UTF-16LE code units, at most `length` bytes, NUL-terminated
    // when it fits.
    virtual bool HidD_GetAttributes(HANDLE handle, HIDD_ATTRIBUTES& attributes) = 0;
    virtual bool HidD_GetSerialNumberString(HANDLE handle, void* buffer, std::uint32_t length) = 0;
    virtual bool HidD_GetManufacturerString(HANDLE handle, void* buffer, std::uint32_t length) = 0;
    virtual bool HidD_GetProductString(HANDLE handle, void* buffer, std::uint32_t length) = 0;
    virtual bool HidD_GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA& preparsed) = 0;
    virtual NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, HIDP_CAPS& caps) = 0;
    virtual bool HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) = 0;
    // buffer[0] holds the report ID on entry; `length` counts it.
    virtual bool HidD_GetFeature(HANDLE handle, std::uint8_t* buffer, std::uint32_t length) = 0;
    virtual bool HidD_SetFeature(HANDLE handle, const std::uint8_t* buffer, std::uint32_t length) = 0;

    // ntdll and shell.
    virtual NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOEXW& info) = 0;
    // How the operating system is named: a line of text the platform writes itself (Linux: the
    // distribution and the kernel), or nothing where the name comes from RtlGetVersion's record.
    virtual std::optional<std::string> DescribeOperatingSystem() = 0;
    virtual std::intptr_t ShellExecuteA(void* hwnd, const char* operation, const char* file,
                                        const char* parameters, const char* directory, int showCommand) = 0;

    // Not an operation of the original interface: what an event loop can wait on until a read on
    // `handle` would find a report at once (one is queued, or the device is gone), so that the window
    // wakes for input rather than polling for it. NoInputWaitable where there is nothing to wait on; the
    // reads work the same either way.
    virtual std::intptr_t InputWaitable(HANDLE handle)
    {
        (void)handle;
        return NoInputWaitable;
    }
    static constexpr std::intptr_t NoInputWaitable = -1;

    // Not an operation of the original interface either: what an event loop can wait on until the HID
    // interfaces present may have changed (one added or removed, or its node's permissions changed by a
    // rule), so that a program without a unit sleeps until then rather than walking a quiet bus. It
    // stays ready until the next walk (SetupDiGetClassDevsA) takes what made it so. NoInputWaitable
    // where the platform cannot tell: look again on an interval.
    virtual std::intptr_t HotplugWaitable() { return NoInputWaitable; }
};

}  // namespace platform
