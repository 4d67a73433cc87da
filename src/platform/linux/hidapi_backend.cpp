// HidBackend over hidapi's hidraw backend.
#include <hidapi.h>
#include <locale.h>

#include "platform/linux/hid_backend.h"
#include "platform/linux/hidraw_descriptor.h"
#include "platform/linux/hidraw_input.h"

namespace platform {

namespace {

// USB string descriptors hold at most 126 UTF-16 code units.
constexpr std::size_t StringCapacity = 256;

// hidapi turns the kernel's UTF-8 strings into wchar_t with mbstowcs, which follows the locale: under
// "C" a string with any character above U+007F comes back empty. Windows hands out the device's text
// whatever the locale, so hidapi builds its strings under a UTF-8 character type, on this thread only.
class Utf8Strings {
public:
    Utf8Strings()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8 != locale_t{})
            previous_ = uselocale(utf8);
    }
    ~Utf8Strings()
    {
        if (previous_ != locale_t{})
            uselocale(previous_);
    }
    Utf8Strings(const Utf8Strings&) = delete;
    Utf8Strings& operator=(const Utf8Strings&) = delete;

private:
    locale_t previous_{};
};

// Input reports are read from hidapi's own node, so that the event loop can wait on it.
class HidapiDevice : public HidDevice {
public:
    HidapiDevice(hid_device* device, std::string path, int node)
        : device_(device), path_(std::move(path)), node_(node)
    {
    }
    ~HidapiDevice() override { hid_close(device_); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    std::optional<HidDeviceInfo> info() override
    {
        const Utf8Strings utf8;  // the first call builds the strings as well
        const hid_device_info* info = hid_get_device_info(device_);
        if (info == nullptr)
            return std::nullopt;
        return HidDeviceInfo{info->vendor_id, info->product_id, info->release_number};
    }

    std::optional<std::u32string> string(HidString which) override
    {
        const Utf8Strings utf8;
        wchar_t text[StringCapacity] = {};
        int result = -1;
        switch (which) {
        case HidString::SerialNumber:
            result = hid_get_serial_number_string(device_, text, StringCapacity);
            break;
        case HidString::Manufacturer:
            result = hid_get_manufacturer_string(device_, text, StringCapacity);
            break;
        case HidString::Product:
            result = hid_get_product_string(device_, text, StringCapacity);
            break;
        }
        if (result < 0)
            return std::nullopt;
        // wchar_t is UTF-32 on Linux.
        std::u32string out;
        for (std::size_t i = 0; i < StringCapacity && text[i] != L'\0'; ++i)
            out.push_back(static_cast<char32_t>(text[i]));
        return out;
    }

    std::optional<std::vector<std::uint8_t>> reportDescriptor() override { return ReadHidrawReportDescriptor(path_); }

    int read(std::uint8_t* data, std::size_t length, int timeoutMs) override
    {
        if (node_ < 0)
            return hid_read_timeout(device_, data, length, timeoutMs);
        return ReadHidrawReport(node_, data, length, timeoutMs);
    }

    int inputDescriptor() override { return node_; }

    int getFeature(std::uint8_t* data, std::size_t length) override
    {
        return hid_get_feature_report(device_, data, length);
    }

    int sendFeature(const std::uint8_t* data, std::size_t length) override
    {
        return hid_send_feature_report(device_, data, length);
    }

private:
    hid_device* device_;
    std::string path_;
    int node_;  // hidapi's, or -1 when it could not be told apart
};

class HidapiBackend : public HidBackend {
public:
    HidapiBackend() { hid_init(); }
    ~HidapiBackend() override { hid_exit(); }
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<std::string> enumerate() override
    {
        std::vector<std::string> paths;
        hid_device_info* all = hid_enumerate(0, 0);
        for (const hid_device_info* info = all; info != nullptr; info = info->next) {
            if (info->path != nullptr)
                paths.emplace_back(info->path);
        }
        hid_free_enumeration(all);
        return paths;
    }

    std::optional<HidInterfaceInfo> describe(const std::string& path) override
    {
        // The enumeration reads sysfs, which every user may read.
        const Utf8Strings utf8;
        std::optional<HidInterfaceInfo> found;
        hid_device_info* all = hid_enumerate(0, 0);
        for (const hid_device_info* info = all; info != nullptr && !found; info = info->next) {
            if (info->path == nullptr || path != info->path)
                continue;
            found.emplace();
            found->ids = HidDeviceInfo{info->vendor_id, info->product_id, info->release_number};
            if (info->serial_number != nullptr) {
                std::u32string serial;
                for (const wchar_t* c = info->serial_number; *c != L'\0'; ++c)
                    serial.push_back(static_cast<char32_t>(*c));  // wchar_t is UTF-32 on Linux
                found->serialNumber = serial;
            }
        }
        hid_free_enumeration(all);
        return found;
    }

    std::unique_ptr<HidDevice> open(const std::string& path) override
    {
        const std::vector<int> before = OpenDescriptors();
        hid_device* device = hid_open_path(path.c_str());
        if (device == nullptr)
            return nullptr;
        return std::make_unique<HidapiDevice>(device, path, DescriptorAddedOn(before, path));
    }
};

}  // namespace

std::unique_ptr<HidBackend> MakeHidapiBackend()
{
    return std::make_unique<HidapiBackend>();
}

}  // namespace platform
