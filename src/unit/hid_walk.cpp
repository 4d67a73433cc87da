#include "unit/hid_walk.h"

#include <algorithm>
#include <vector>

#include "build_config.h"
#include "unit/unit_reads.h"

namespace unit {

namespace {

using platform::Platform;

// SP_DEVICE_INTERFACE_DETAIL_DATA_A as the detail call fills it:
//   offset  content
//   0-3     cbSize, U4 little-endian: platform::DetailDataCbSize, the record's declared size
//   4..     device path, ANSI, NUL-terminated

void putU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The path from offset 4 up to the first NUL, never past the buffer.
std::string detailPath(const std::vector<std::uint8_t>& detail)
{
    if (detail.size() <= platform::DetailDataPathOffset)
        return {};
    const auto begin = detail.begin() + platform::DetailDataPathOffset;
    return std::string(begin, std::find(begin, detail.end(), std::uint8_t{0}));
}

std::string interfaceDevicePath(Platform& os, platform::HDEVINFO set, const platform::SP_DEVICE_INTERFACE_DATA& data)
{
    std::uint32_t requiredSize = 0;
    os.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &requiredSize, nullptr);
    // A size query that fails outright leaves requiredSize 0; the buffer still has room for cbSize, and
    // the fill call, told the size 0, fails and leaves the path empty.
    std::vector<std::uint8_t> detail(std::max<std::size_t>(requiredSize, platform::DetailDataPathOffset) + 1, 0);
    putU32(detail, 0, platform::DetailDataCbSize);
    os.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), requiredSize, &requiredSize, nullptr);
    return detailPath(detail);
}

}  // namespace

bool IsUnit(const platform::HIDD_ATTRIBUTES& attributes)
{
    return attributes.VendorID == config::UnitVendorId && attributes.ProductID == config::UnitProductId;
}

platform::HANDLE OpenInterface(Platform& os, const std::string& path, std::uint32_t access, std::uint32_t flags)
{
    platform::SECURITY_ATTRIBUTES security;
    security.nLength = sizeof(platform::SECURITY_ATTRIBUTES);
    security.lpSecurityDescriptor = nullptr;
    security.bInheritHandle = 1;
    return os.CreateFileA(path.c_str(), access, platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE, &security,
                          platform::OPEN_EXISTING, flags, 0);
}

void WalkHidInterfaces(Platform& os, const std::function<Walk(VisitedInterface&)>& visit,
                       const std::function<void(const std::string& path)>& denied, RefusedInterfaces* refused)
{
    platform::GUID hidGuid;
    os.HidD_GetHidGuid(hidGuid);
    const platform::HDEVINFO set =
        os.SetupDiGetClassDevsA(&hidGuid, nullptr, nullptr, platform::DIGCF_PRESENT | platform::DIGCF_DEVICEINTERFACE);
    std::set<std::string> present;
    bool walkedAll = true;
    for (std::uint32_t memberIndex = 0;; ++memberIndex) {
        platform::SP_DEVICE_INTERFACE_DATA data;
        data.cbSize = sizeof(platform::SP_DEVICE_INTERFACE_DATA);
        if (!os.SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, memberIndex, data))
            break;
        VisitedInterface visited;
        visited.path = interfaceDevicePath(os, set, data);
        present.insert(visited.path);
        if (refused && refused->contains(visited.path))
            continue;
        visited.handle = OpenInterface(os, visited.path, ReadWrite, 0);
        if (visited.handle == platform::INVALID_HANDLE_VALUE) {
            if (os.GetLastError() == platform::ERROR_ACCESS_DENIED && denied)
                denied(visited.path);
            continue;
        }
        visited.attributes.Size = sizeof(platform::HIDD_ATTRIBUTES);
        os.HidD_GetAttributes(visited.handle, visited.attributes);
        if (!IsUnit(visited.attributes)) {
            os.CloseHandle(visited.handle);
            continue;
        }
        platform::HIDP_CAPS caps;
        if (ReadCapabilities(os, visited.handle, caps) && UsableLengths(caps))
            visited.capabilities = caps;
        else if (refused) {
            refused->insert(visited.path);
            os.CloseHandle(visited.handle);
            continue;
        }
        if (visit(visited) == Walk::Keep) {
            walkedAll = false;
            break;
        }
    }
    os.SetupDiDestroyDeviceInfoList(set);
    // A refused unit that is gone is forgotten: plugged in again, it is looked at afresh.
    if (refused && walkedAll)
        std::erase_if(*refused, [&](const std::string& path) { return !present.contains(path); });
}

}  // namespace unit
