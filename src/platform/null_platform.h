// A machine with no HID devices: every walk finds nothing, every call fails and changes nothing. For
// windows that run without a unit or a screen (tools, fuzzing, benchmarks, tests).
#pragma once

#include "platform/platform.h"

namespace platform {

// Holds no data, so one object can stand in for several windows. InputWaitable and HotplugWaitable
// are not overridden and keep the base's NoInputWaitable, which tells an event loop to look again
// on an interval. The other operations are pure virtual in Platform, so a new pure one there needs
// an override here before this class can be created.
class NullPlatform : public Platform {
public:
    void HidD_GetHidGuid(GUID& guid) override;
    HDEVINFO SetupDiGetClassDevsA(const GUID*, const char*, void*, std::uint32_t) override;
    bool SetupDiEnumDeviceInterfaces(HDEVINFO, void*, const GUID*, std::uint32_t,
                                     SP_DEVICE_INTERFACE_DATA&) override;
    bool SetupDiGetDeviceInterfaceDetailA(HDEVINFO, const SP_DEVICE_INTERFACE_DATA&,
                                          std::uint8_t*, std::uint32_t, std::uint32_t*, void*) override;
    bool SetupDiDestroyDeviceInfoList(HDEVINFO) override;
    HANDLE CreateFileA(const char*, std::uint32_t, std::uint32_t, const SECURITY_ATTRIBUTES*,
                                 std::uint32_t, std::uint32_t, HANDLE) override;
    bool CloseHandle(HANDLE) override;
    // Fails at once instead of blocking for a report, so a reading thread is not held up.
    bool ReadFile(HANDLE, std::uint8_t*, std::uint32_t, std::uint32_t*, OVERLAPPED*) override;
    void Sleep(std::uint32_t) override;
    bool SetSystemTime(const SYSTEMTIME&) override;
    std::uint32_t GetLastError() override;
    bool HidD_GetAttributes(HANDLE, HIDD_ATTRIBUTES&) override;
    bool HidD_GetSerialNumberString(HANDLE, void*, std::uint32_t) override;
    bool HidD_GetManufacturerString(HANDLE, void*, std::uint32_t) override;
    bool HidD_GetProductString(HANDLE, void*, std::uint32_t) override;
    bool HidD_GetPreparsedData(HANDLE, PHIDP_PREPARSED_DATA&) override;
    NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA, HIDP_CAPS&) override;
    bool HidD_FreePreparsedData(PHIDP_PREPARSED_DATA) override;
    bool HidD_GetFeature(HANDLE, std::uint8_t*, std::uint32_t) override;
    bool HidD_SetFeature(HANDLE, const std::uint8_t*, std::uint32_t) override;
    NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOEXW&) override;
    // Gives nothing, which by Platform's contract points the caller to RtlGetVersion; that fails
    // too, so a caller needs its own text for an unknown system.
    std::optional<std::string> DescribeOperatingSystem() override;
    std::intptr_t ShellExecuteA(void*, const char*, const char*, const char*, const char*, int) override;
};

}  // namespace platform
