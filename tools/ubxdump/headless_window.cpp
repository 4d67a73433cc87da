#include "tools/ubxdump/headless_window.h"

#include "gnss/satellite_chart.h"

namespace ubxdump {

void NullPlatform::HidD_GetHidGuid(platform::GUID& guid) { guid = {}; }
platform::HDEVINFO NullPlatform::SetupDiGetClassDevsA(const platform::GUID*, const char*, void*, std::uint32_t)
{
    return platform::INVALID_HANDLE_VALUE;
}
bool NullPlatform::SetupDiEnumDeviceInterfaces(platform::HDEVINFO, void*, const platform::GUID*, std::uint32_t,
                                               platform::SP_DEVICE_INTERFACE_DATA&)
{
    return false;
}
bool NullPlatform::SetupDiGetDeviceInterfaceDetailA(platform::HDEVINFO, const platform::SP_DEVICE_INTERFACE_DATA&,
                                                    std::uint8_t*, std::uint32_t, std::uint32_t*, void*)
{
    return false;
}
bool NullPlatform::SetupDiDestroyDeviceInfoList(platform::HDEVINFO) { return false; }
platform::HANDLE NullPlatform::CreateFileA(const char*, std::uint32_t, std::uint32_t,
                                           const platform::SECURITY_ATTRIBUTES*, std::uint32_t, std::uint32_t,
                                           platform::HANDLE)
{
    return platform::INVALID_HANDLE_VALUE;
}
bool NullPlatform::CloseHandle(platform::HANDLE) { return false; }
bool NullPlatform::ReadFile(platform::HANDLE, std::uint8_t*, std::uint32_t, std::uint32_t* bytesRead,
                            platform::OVERLAPPED*)
{
    if (bytesRead)
        *bytesRead = 0;
    return false;
}
void NullPlatform::Sleep(std::uint32_t) {}
bool NullPlatform::SetSystemTime(const platform::SYSTEMTIME&) { return false; }
bool NullPlatform::HidD_GetAttributes(platform::HANDLE, platform::HIDD_ATTRIBUTES&) { return false; }
bool NullPlatform::HidD_GetSerialNumberString(platform::HANDLE, void*, std::uint32_t) { return false; }
bool NullPlatform::HidD_GetManufacturerString(platform::HANDLE, void*, std::uint32_t) { return false; }
bool NullPlatform::HidD_GetProductString(platform::HANDLE, void*, std::uint32_t) { return false; }
bool NullPlatform::HidD_GetPreparsedData(platform::HANDLE, platform::PHIDP_PREPARSED_DATA&) { return false; }
platform::NTSTATUS NullPlatform::HidP_GetCaps(platform::PHIDP_PREPARSED_DATA, platform::HIDP_CAPS&) { return 0; }
bool NullPlatform::HidD_FreePreparsedData(platform::PHIDP_PREPARSED_DATA) { return false; }
bool NullPlatform::HidD_GetFeature(platform::HANDLE, std::uint8_t*, std::uint32_t) { return false; }
bool NullPlatform::HidD_SetFeature(platform::HANDLE, const std::uint8_t*, std::uint32_t) { return false; }
platform::NTSTATUS NullPlatform::RtlGetVersion(platform::RTL_OSVERSIONINFOEXW&) { return -1; }
std::intptr_t NullPlatform::ShellExecuteA(void*, const char*, const char*, const char*, const char*, int) { return 0; }

HeadlessWindow::HeadlessWindow(platform::Platform& os, char decimalSeparator) : form(os)
{
    form.runtime().DecimalSeparator = decimalSeparator;
    gnss::CreateSatelliteChartElements(form);
    gnss::LayOutSatelliteChart(form);
}

}  // namespace ubxdump
