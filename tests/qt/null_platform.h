// A machine with no HID devices: every walk finds nothing, every open fails, every other call does
// nothing. The window's own tests need no unit.
#pragma once

#include "platform/platform.h"

namespace qttest {

// Answers the platform interface with fixed results and keeps no state, so calls may come in any
// order and number. Obtaining a device list succeeds and its enumeration ends at once, which is
// how an empty machine looks to a caller. Calls that need an opened device report failure, each in
// the form its return type uses: false, an invalid handle or a negative status.
class NullPlatform : public platform::Platform {
public:
    void HidD_GetHidGuid(platform::GUID& guid) override { guid = {}; }
    platform::HDEVINFO SetupDiGetClassDevsA(const platform::GUID*, const char*, void*, std::uint32_t) override
    {
        // A list is handed out even though it holds nothing: having no devices is not an error at
        // this step, and the emptiness shows in the enumeration.
        return 1;
    }
    bool SetupDiEnumDeviceInterfaces(platform::HDEVINFO, void*, const platform::GUID*, std::uint32_t,
                                     platform::SP_DEVICE_INTERFACE_DATA&) override
    {
        // False for index 0 already, so a loop that runs until the first failure makes no pass.
        return false;
    }
    bool SetupDiGetDeviceInterfaceDetailA(platform::HDEVINFO, const platform::SP_DEVICE_INTERFACE_DATA&,
                                          std::uint8_t*, std::uint32_t, std::uint32_t*, void*) override
    {
        return false;
    }
    bool SetupDiDestroyDeviceInfoList(platform::HDEVINFO) override { return true; }
    platform::HANDLE CreateFileA(const char*, std::uint32_t, std::uint32_t, const platform::SECURITY_ATTRIBUTES*,
                                 std::uint32_t, std::uint32_t, platform::HANDLE) override
    {
        return platform::INVALID_HANDLE_VALUE;
    }
    bool CloseHandle(platform::HANDLE) override { return false; }
    bool ReadFile(platform::HANDLE, std::uint8_t*, std::uint32_t, std::uint32_t* bytesRead,
                  platform::OVERLAPPED*) override
    {
        // The count is optional for the caller; when given it is zeroed, so a failed read never
        // leaves an old length behind.
        if (bytesRead)
            *bytesRead = 0;
        return false;
    }
    void Sleep(std::uint32_t) override {}
    bool SetSystemTime(const platform::SYSTEMTIME&) override { return false; }
    bool HidD_GetAttributes(platform::HANDLE, platform::HIDD_ATTRIBUTES&) override { return false; }
    bool HidD_GetSerialNumberString(platform::HANDLE, void*, std::uint32_t) override { return false; }
    bool HidD_GetManufacturerString(platform::HANDLE, void*, std::uint32_t) override { return false; }
    bool HidD_GetProductString(platform::HANDLE, void*, std::uint32_t) override { return false; }
    bool HidD_GetPreparsedData(platform::HANDLE, platform::PHIDP_PREPARSED_DATA&) override { return false; }
    // NTSTATUS signals failure by a negative value; 0 would count as success with the capabilities
    // left unfilled.
    platform::NTSTATUS HidP_GetCaps(platform::PHIDP_PREPARSED_DATA, platform::HIDP_CAPS&) override { return -1; }
    bool HidD_FreePreparsedData(platform::PHIDP_PREPARSED_DATA) override { return false; }
    bool HidD_GetFeature(platform::HANDLE, std::uint8_t*, std::uint32_t) override { return false; }
    bool HidD_SetFeature(platform::HANDLE, const std::uint8_t*, std::uint32_t) override { return false; }
    platform::NTSTATUS RtlGetVersion(platform::RTL_OSVERSIONINFOEXW&) override { return -1; }
    // ShellExecute reports success by a value above 32, so 0 means nothing was opened.
    std::intptr_t ShellExecuteA(void*, const char*, const char*, const char*, const char*, int) override { return 0; }
};

}  // namespace qttest
