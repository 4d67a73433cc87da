#include "platform/linux/hotplug_cache.h"

#include <libudev.h>
#include <poll.h>

namespace platform {

namespace {

class UdevHidrawMonitor : public HotplugMonitor {
public:
    UdevHidrawMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
    ~UdevHidrawMonitor() override
    {
        udev_monitor_unref(monitor_);
        udev_unref(context_);
    }
    UdevHidrawMonitor(const UdevHidrawMonitor&) = delete;
    UdevHidrawMonitor& operator=(const UdevHidrawMonitor&) = delete;

    bool takeEvents() override
    {
        // A quiet bus costs one poll; the receive (which does not block) only runs for a queued event.
        pollfd queued{udev_monitor_get_fd(monitor_), POLLIN, 0};
        if (poll(&queued, 1, 0) != 1)
            return false;
        while (udev_device* device = udev_monitor_receive_device(monitor_))
            udev_device_unref(device);
        return true;
    }

private:
    udev* context_;
    udev_monitor* monitor_;
};

}  // namespace

// Kernel events, not the udev daemon's: they come whether or not a daemon runs, and a node that its
// rules have not yet opened to the user is simply tried again at the next walk, as after a fresh
// enumeration.
std::unique_ptr<HotplugMonitor> MakeHidrawMonitor()
{
    udev* context = udev_new();
    if (context == nullptr)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "kernel");
    if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevHidrawMonitor>(context, monitor);
}

HotplugCachedBackend::HotplugCachedBackend(std::unique_ptr<HidBackend> backend, std::unique_ptr<HotplugMonitor> monitor)
    : backend_(std::move(backend)), monitor_(std::move(monitor))
{
}

std::vector<std::string> HotplugCachedBackend::enumerate()
{
    // The monitor listens from its creation, so nothing that happens after this enumeration is missed.
    const bool changed = monitor_ == nullptr || monitor_->takeEvents();
    if (changed || !listed_) {
        paths_ = backend_->enumerate();
        listed_ = true;
    }
    return paths_;
}

}  // namespace platform
