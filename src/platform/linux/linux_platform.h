// The platform on Linux: HID over hidapi (hidraw), the rest over POSIX. Setup API sets, open devices
// and preparsed data live in one table of small positive integers, so a reference of one kind is
// never taken for another.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/linux/hid_backend.h"
#include "platform/linux/system_clock.h"
#include "platform/machine_platform.h"
#include "platform/platform.h"
#include "platform/report_descriptor.h"

namespace platform {

class LinuxPlatform : public Platform {
public:
    using UrlOpener = platform::UrlOpener;

    // The machine's own: hidraw through hidapi, and its real clock.
    explicit LinuxPlatform(UrlOpener openUrl);
    LinuxPlatform(UrlOpener openUrl, std::unique_ptr<HidBackend> backend, SystemClock clock);
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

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
    std::uint32_t GetLastError() override { return lastError_; }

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
    std::optional<std::string> DescribeOperatingSystem() override;
    std::intptr_t ShellExecuteA(void* hwnd, const char* operation, const char* file, const char* parameters,
                                const char* directory, int showCommand) override;

    // The hidraw node the handle's reads come from.
    std::intptr_t InputWaitable(HANDLE handle) override;
    // The hotplug monitor's descriptor.
    std::intptr_t HotplugWaitable() override;

private:
    // A snapshot of the interfaces present when the set was made.
    struct DeviceSet {
        std::vector<std::string> paths;
    };
    struct OpenDevice {
        std::unique_ptr<HidDevice> device;
        bool descriptorRead = false;
        std::optional<ReportLengths> lengths;  // nothing when the descriptor is unreadable or malformed
    };
    // Opened with neither read nor write access: what the enumeration knows, the node left closed.
    struct QueryDevice {
        HidInterfaceInfo info;
    };
    struct Preparsed {
        ReportLengths lengths;
    };
    using Object = std::variant<DeviceSet, OpenDevice, QueryDevice, Preparsed>;

    std::intptr_t store(Object object);
    template <class T>
    T* find(std::intptr_t reference);
    const ReportLengths* lengthsOf(OpenDevice& open);
    bool getString(HANDLE handle, HidString which, void* buffer, std::uint32_t length);

    // Declared first so that the devices in objects_ are closed before it goes.
    std::unique_ptr<HidBackend> backend_;
    UrlOpener openUrl_;
    SystemClock clock_;
    std::uint32_t lastError_ = ERROR_SUCCESS;
    std::map<std::intptr_t, Object> objects_;
};

}  // namespace platform
