// The platform on Windows: each operation is the Win32 call of its name. The interface's records are
// copied field by field to and from the system's, whose layout they need not share; handles, device
// sets and preparsed data pass through as the system's own values.
#pragma once

#include "platform/platform.h"

namespace platform {

class WindowsPlatform : public Platform {
public:
    void HidD_GetHidGuid(GUID& guid) override;
    HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, const char* enumerator, void* hwndParent,
                                  std::uint32_t flags) override;
    bool SetupDiEnumDeviceInterfaces(HDEVINFO set, void* deviceInfoData, const GUID* classGuid,
                                     std::uint32_t memberIndex, SP_DEVICE_INTERFACE_DATA& data) override;
    bool SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, const SP_DEVICE_INTERFACE_DATA& data, std::uint8_t* detail,
                                          std::uint32_t detailSize, std::uint32_t* requiredSize,
                                          void* deviceInfoData) override;
    bool SetupDiDestroyDeviceInfoList(HDEVINFO set) override;

    HANDLE CreateFileA(const char* path, std::uint32_t access, std::uint32_t shareMode,
                       const SECURITY_ATTRIBUTES* security, std::uint32_t disposition, std::uint32_t flags,
                       HANDLE templateFile) override;
    bool CloseHandle(HANDLE handle) override;
    bool ReadFile(HANDLE handle, std::uint8_t* buffer, std::uint32_t bytesToRead, std::uint32_t* bytesRead,
                  OVERLAPPED* overlapped) override;
    void Sleep(std::uint32_t milliseconds) override;
    bool SetSystemTime(const SYSTEMTIME& time) override;
    std::uint32_t GetLastError() override;

    bool HidD_GetAttributes(HANDLE handle, HIDD_ATTRIBUTES& attributes) override;
    bool HidD_GetSerialNumberString(HANDLE handle, void* buffer, std::uint32_t length) override;
    bool HidD_GetManufacturerString(HANDLE handle, void* buffer, std::uint32_t length) override;
    bool HidD_GetProductString(HANDLE handle, void* buffer, std::uint32_t length) override;
    bool HidD_GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA& preparsed) override;
    NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, HIDP_CAPS& caps) override;
    bool HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) override;
    bool HidD_GetFeature(HANDLE handle, std::uint8_t* buffer, std::uint32_t length) override;
    bool HidD_SetFeature(HANDLE handle, const std::uint8_t* buffer, std::uint32_t length) override;

    NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOEXW& info) override;
    // Nothing: Windows is named from RtlGetVersion's record.
    std::optional<std::string> DescribeOperatingSystem() override;
    std::intptr_t ShellExecuteA(void* hwnd, const char* operation, const char* file, const char* parameters,
                                const char* directory, int showCommand) override;

private:
    std::uint32_t clockError_ = ERROR_SUCCESS;
};

}  // namespace platform
