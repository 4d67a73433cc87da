// Raw platform calls as a host makes them, for tests of the simulated bus itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace simtest {

// The device paths of every HID interface, in enumeration order.
inline std::vector<std::string> interfacePaths(platform::Platform& os)
{
    platform::GUID guid;
    os.HidD_GetHidGuid(guid);
    const platform::HDEVINFO set =
        os.SetupDiGetClassDevsA(&guid, nullptr, nullptr, platform::DIGCF_PRESENT | platform::DIGCF_DEVICEINTERFACE);
    std::vector<std::string> paths;
    for (std::uint32_t index = 0;; ++index) {
        platform::SP_DEVICE_INTERFACE_DATA data;
        data.cbSize = sizeof data;
        if (!os.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, data))
            break;
        std::uint32_t required = 0;
        os.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required, nullptr);
        std::vector<std::uint8_t> detail(required + 1, 0);
        detail[0] = sizeof(void*) == 8 ? 8 : 5;
        os.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), required, &required, nullptr);
        paths.emplace_back(reinterpret_cast<const char*>(detail.data() + 4));
    }
    os.SetupDiDestroyDeviceInfoList(set);
    return paths;
}

inline platform::HANDLE open(platform::Platform& os, const std::string& path, std::uint32_t flags = 0)
{
    return os.CreateFileA(path.c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE,
                          platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE, nullptr, platform::OPEN_EXISTING,
                          flags, 0);
}

// One read of up to `size` bytes; `ok` is false when the read failed.
struct Read {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
};

inline Read read(platform::Platform& os, platform::HANDLE handle, std::uint32_t size = 13000)
{
    Read result;
    std::vector<std::uint8_t> buffer(size + 1, 0xEE);
    std::uint32_t count = 0;
    platform::OVERLAPPED overlapped;
    result.ok = os.ReadFile(handle, buffer.data(), size, &count, &overlapped);
    result.bytes.assign(buffer.begin(), buffer.begin() + count);
    return result;
}

}  // namespace simtest
