/*
 * Answers each operation with a fixed result, mostly the failure value its callers test for. A
 * walk ends at the first call, because no device set is handed out, and opening a path gives no
 * handle either. No call depends on an earlier one.
 */
#include "platform/null_platform.h"

namespace platform {

void NullPlatform::HidD_GetHidGuid(GUID& guid) { guid = {}; }
HDEVINFO NullPlatform::SetupDiGetClassDevsA(const GUID*, const char*, void*, std::uint32_t)
{
    return INVALID_HANDLE_VALUE;
}
bool NullPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO, void*, const GUID*, std::uint32_t,
                                               SP_DEVICE_INTERFACE_DATA&)
{
    return false;
}
bool NullPlatform::SetupDiGetDeviceInterfaceDetailA(HDEVINFO, const SP_DEVICE_INTERFACE_DATA&,
                                                    std::uint8_t*, std::uint32_t, std::uint32_t*, void*)
{
    return false;
}
bool NullPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO) { return false; }
HANDLE NullPlatform::CreateFileA(const char*, std::uint32_t, std::uint32_t,
                                           const SECURITY_ATTRIBUTES*, std::uint32_t, std::uint32_t,
                                           HANDLE)
{
    return INVALID_HANDLE_VALUE;
}
bool NullPlatform::CloseHandle(HANDLE) { return false; }
bool NullPlatform::ReadFile(HANDLE, std::uint8_t*, std::uint32_t, std::uint32_t* bytesRead,
                            OVERLAPPED*)
{
    // The count is optional, and is cleared so that a caller who looks at it despite the failure
    // sees no bytes.
    if (bytesRead)
        *bytesRead = 0;
    return false;
}
// Returns at once, so a loop that paces itself with Sleep alone runs without pause here.
void NullPlatform::Sleep(std::uint32_t) {}
bool NullPlatform::SetSystemTime(const SYSTEMTIME&) { return false; }
// The same reason whatever was called before, even if nothing has failed yet.
std::uint32_t NullPlatform::GetLastError() { return ERROR_GEN_FAILURE; }
bool NullPlatform::HidD_GetAttributes(HANDLE, HIDD_ATTRIBUTES&) { return false; }
bool NullPlatform::HidD_GetSerialNumberString(HANDLE, void*, std::uint32_t) { return false; }
bool NullPlatform::HidD_GetManufacturerString(HANDLE, void*, std::uint32_t) { return false; }
bool NullPlatform::HidD_GetProductString(HANDLE, void*, std::uint32_t) { return false; }
bool NullPlatform::HidD_GetPreparsedData(HANDLE, PHIDP_PREPARSED_DATA&) { return false; }
// 0 counts as failure here: HIDP_STATUS_SUCCESS is 0x00110000, not zero. caps is left as the
// caller had it.
NTSTATUS NullPlatform::HidP_GetCaps(PHIDP_PREPARSED_DATA, HIDP_CAPS&) { return 0; }
bool NullPlatform::HidD_FreePreparsedData(PHIDP_PREPARSED_DATA) { return false; }
bool NullPlatform::HidD_GetFeature(HANDLE, std::uint8_t*, std::uint32_t) { return false; }
bool NullPlatform::HidD_SetFeature(HANDLE, const std::uint8_t*, std::uint32_t) { return false; }
// Negative, so it differs from STATUS_SUCCESS, which is 0; info stays unfilled.
NTSTATUS NullPlatform::RtlGetVersion(RTL_OSVERSIONINFOEXW&) { return -1; }
std::optional<std::string> NullPlatform::DescribeOperatingSystem() { return std::nullopt; }
std::intptr_t NullPlatform::ShellExecuteA(void*, const char*, const char*, const char*, const char*, int) { return 0; }

}  // namespace platform
