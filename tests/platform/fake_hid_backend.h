// A HID bus in memory behind the hidapi seam: devices by path, scripted input reports, recorded feature
// transfers and a count of open device nodes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/hid_backend.h"

namespace platform::fake {

struct FakeDeviceState {
    bool openable = true;
    std::optional<HidDeviceInfo> info = HidDeviceInfo{0x1209, 0x0001, 0x0107};
    std::optional<std::u32string> serialNumber = U"SN1";
    std::optional<std::u32string> manufacturer = U"Maker";
    std::optional<std::u32string> product = U"Unit";
    std::optional<std::vector<std::uint8_t>> descriptor;
    // Read results in order: a report as hidraw delivers it, or nothing for a device that is gone (which
    // stays gone). When the script runs out, reads time out.
    std::deque<std::optional<std::vector<std::uint8_t>>> reads;
    std::vector<int> readTimeoutsMs;
    int inputDescriptor = -1;
    std::vector<std::vector<std::uint8_t>> sentFeatures;
    std::vector<std::uint8_t> featureReply;  // what a feature read returns, report-ID byte first
    std::optional<int> featureResult;        // overrides the byte count a feature transfer reports
    int openNodes = 0;
};

class FakeHidDevice : public HidDevice {
public:
    explicit FakeHidDevice(std::shared_ptr<FakeDeviceState> state) : state_(std::move(state)) { ++state_->openNodes; }
    ~FakeHidDevice() override { --state_->openNodes; }

    std::optional<HidDeviceInfo> info() override { return state_->info; }
    std::optional<std::u32string> string(HidString which) override
    {
        switch (which) {
        case HidString::SerialNumber:
            return state_->serialNumber;
        case HidString::Manufacturer:
            return state_->manufacturer;
        case HidString::Product:
            return state_->product;
        }
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> reportDescriptor() override { return state_->descriptor; }

    int read(std::uint8_t* data, std::size_t length, int timeoutMs) override
    {
        state_->readTimeoutsMs.push_back(timeoutMs);
        if (state_->reads.empty())
            return 0;
        if (!state_->reads.front())
            return -1;
        const std::vector<std::uint8_t> report = *state_->reads.front();
        state_->reads.pop_front();
        const std::size_t copied = std::min(length, report.size());  // hidraw truncates as well
        std::copy_n(report.data(), copied, data);
        return static_cast<int>(copied);
    }

    int inputDescriptor() override { return state_->inputDescriptor; }

    int getFeature(std::uint8_t* data, std::size_t length) override
    {
        const std::size_t copied = std::min(length, state_->featureReply.size());
        std::copy_n(state_->featureReply.data(), copied, data);  // no memcpy: the reply may be empty
        return state_->featureResult.value_or(static_cast<int>(length));
    }

    int sendFeature(const std::uint8_t* data, std::size_t length) override
    {
        state_->sentFeatures.emplace_back(data, data + length);
        return state_->featureResult.value_or(static_cast<int>(length));
    }

private:
    std::shared_ptr<FakeDeviceState> state_;
};

class FakeHidBackend : public HidBackend {
public:
    FakeDeviceState& add(const std::string& path)
    {
        order_.push_back(path);
        auto& state = devices_[path];
        state = std::make_shared<FakeDeviceState>();
        return *state;
    }
    // Outlives the bus, for checks after the platform that owns it is gone.
    std::shared_ptr<FakeDeviceState> share(const std::string& path) { return devices_.at(path); }
    void remove(const std::string& path)
    {
        std::erase(order_, path);
        devices_.erase(path);
    }
    int openNodes() const
    {
        int total = 0;
        for (const auto& entry : devices_)
            total += entry.second->openNodes;
        return total;
    }

    std::vector<std::string> enumerate() override { return order_; }
    std::unique_ptr<HidDevice> open(const std::string& path) override
    {
        const auto found = devices_.find(path);
        if (found == devices_.end() || !found->second->openable) {
            errno = found == devices_.end() ? ENOENT : EACCES;
            return nullptr;
        }
        return std::make_unique<FakeHidDevice>(found->second);
    }
    std::optional<HidInterfaceInfo> describe(const std::string& path) override
    {
        const auto found = devices_.find(path);
        if (found == devices_.end() || !found->second->info)
            return std::nullopt;
        return HidInterfaceInfo{*found->second->info, found->second->serialNumber};
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::shared_ptr<FakeDeviceState>> devices_;
};

}  // namespace platform::fake
