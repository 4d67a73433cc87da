// frmMain without a unit and without a screen, for tools, fuzzing and benchmarks that drive the GNSS
// stream code as the window runs it.
#pragma once

#include "app/main_window.h"
#include "platform/platform.h"

namespace ubxdump {

// A machine with no HID devices: every call fails and changes nothing.
class NullPlatform : public platform::Platform {
public:
    void HidD_GetHidGuid(platform::GUID& guid) override;
    platform::HDEVINFO SetupDiGetClassDevsA(const platform::GUID*, const char*, void*, std::uint32_t) override;
    bool SetupDiEnumDeviceInterfaces(platform::HDEVINFO, void*, const platform::GUID*, std::uint32_t,
                                     platform::SP_DEVICE_INTERFACE_DATA&) override;
    bool SetupDiGetDeviceInterfaceDetailA(platform::HDEVINFO, const platform::SP_DEVICE_INTERFACE_DATA&,
                                          std::uint8_t*, std::uint32_t, std::uint32_t*, void*) override;
    bool SetupDiDestroyDeviceInfoList(platform::HDEVINFO) override;
    platform::HANDLE CreateFileA(const char*, std::uint32_t, std::uint32_t, const platform::SECURITY_ATTRIBUTES*,
                                 std::uint32_t, std::uint32_t, platform::HANDLE) override;
    bool CloseHandle(platform::HANDLE) override;
    bool ReadFile(platform::HANDLE, std::uint8_t*, std::uint32_t, std::uint32_t*, platform::OVERLAPPED*) override;
    void Sleep(std::uint32_t) override;
    bool SetSystemTime(const platform::SYSTEMTIME&) override;
    bool HidD_GetAttributes(platform::HANDLE, platform::HIDD_ATTRIBUTES&) override;
    bool HidD_GetSerialNumberString(platform::HANDLE, void*, std::uint32_t) override;
    bool HidD_GetManufacturerString(platform::HANDLE, void*, std::uint32_t) override;
    bool HidD_GetProductString(platform::HANDLE, void*, std::uint32_t) override;
    bool HidD_GetPreparsedData(platform::HANDLE, platform::PHIDP_PREPARSED_DATA&) override;
    platform::NTSTATUS HidP_GetCaps(platform::PHIDP_PREPARSED_DATA, platform::HIDP_CAPS&) override;
    bool HidD_FreePreparsedData(platform::PHIDP_PREPARSED_DATA) override;
    bool HidD_GetFeature(platform::HANDLE, std::uint8_t*, std::uint32_t) override;
    bool HidD_SetFeature(platform::HANDLE, const std::uint8_t*, std::uint32_t) override;
    platform::NTSTATUS RtlGetVersion(platform::RTL_OSVERSIONINFOEXW&) override;
    std::intptr_t ShellExecuteA(void*, const char*, const char*, const char*, const char*, int) override;
};

// The window as start-up leaves it for the stream: the chart's control-array elements created and the
// chart laid out, the parser hunting for a frame. The platform must outlive it.
class HeadlessWindow {
public:
    explicit HeadlessWindow(platform::Platform& os, char decimalSeparator = '.');
    app::frmMain form;
};

}  // namespace ubxdump
