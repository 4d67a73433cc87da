// The HID interfaces present, from one enumeration kept until the bus changes. Enumerating reads sysfs
// directory by directory; a hotplug monitor says when the list is stale, so a quiet bus costs nothing
// to look at, and its descriptor lets a program without a unit sleep until the bus changes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/hid_backend.h"

namespace platform {

class HotplugMonitor {
public:
    virtual ~HotplugMonitor() = default;
    // Takes every event that came since the last call, without waiting; true when there was any.
    virtual bool takeEvents() = 0;
    // A file descriptor that polls readable while an event waits to be taken; -1 when there is none.
    virtual int descriptor() const = 0;
};

// Events of the hidraw subsystem over libudev: the kernel's (device nodes added and removed) and the
// udev daemon's once its rules have run (the node's permissions set, also by a rule's trigger); null
// when the monitor cannot be set up.
std::unique_ptr<HotplugMonitor> MakeHidrawMonitor();

// A backend whose enumerate() repeats the last enumeration until the monitor reports a change. Without
// a monitor every call enumerates. Opening and describing are passed through.
class HotplugCachedBackend : public HidBackend {
public:
    HotplugCachedBackend(std::unique_ptr<HidBackend> backend, std::unique_ptr<HotplugMonitor> monitor);

    std::vector<std::string> enumerate() override;
    int changeDescriptor() override { return monitor_ ? monitor_->descriptor() : -1; }
    std::unique_ptr<HidDevice> open(const std::string& path) override { return backend_->open(path); }
    std::optional<HidInterfaceInfo> describe(const std::string& path) override { return backend_->describe(path); }

private:
    std::unique_ptr<HidBackend> backend_;
    std::unique_ptr<HotplugMonitor> monitor_;
    bool listed_ = false;
    std::vector<std::string> paths_;
};

}  // namespace platform
