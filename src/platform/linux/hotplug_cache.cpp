#include "platform/linux/hotplug_cache.h"

#include <libudev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

// The kernel's events come whether or not a udev daemon runs (a node its rules have not yet opened to the
// user is simply tried again at the next walk); the daemon's come once its rules have run, so that a
// node whose permissions a rule sets or changes later is found then. One epoll descriptor stands for
// both, for the event loop to wait on.
class UdevHidrawMonitor : public HotplugMonitor {
public:
    UdevHidrawMonitor(udev* context, std::vector<udev_monitor*> monitors, int ready)
        : context_(context), monitors_(std::move(monitors)), ready_(ready)
    {
    }
    ~UdevHidrawMonitor() override
    {
        close(ready_);
        for (udev_monitor* monitor : monitors_)
            udev_monitor_unref(monitor);
        udev_unref(context_);
    }
    UdevHidrawMonitor(const UdevHidrawMonitor&) = delete;
    UdevHidrawMonitor& operator=(const UdevHidrawMonitor&) = delete;

    bool takeEvents() override
    {
        bool any = false;
        for (udev_monitor* monitor : monitors_) {
            // A quiet bus costs one poll; the receive (which does not block) only runs for a queued
            // event. The kernel's socket also wakes for other subsystems' events, which the receive
            // passes over: only a hidraw device counts.
            pollfd queued{udev_monitor_get_fd(monitor), POLLIN, 0};
            if (poll(&queued, 1, 0) != 1)
                continue;
            while (udev_device* device = udev_monitor_receive_device(monitor)) {
                udev_device_unref(device);
                any = true;
            }
        }
        return any;
    }

    int descriptor() const override { return ready_; }

private:
    udev* context_;
    std::vector<udev_monitor*> monitors_;
    int ready_;
};

udev_monitor* MonitorOf(udev* context, const char* source)
{
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, source);
    if (monitor != nullptr
        && (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0
            || udev_monitor_enable_receiving(monitor) < 0)) {
        udev_monitor_unref(monitor);
        return nullptr;
    }
    return monitor;
}

}  // namespace

// Without the kernel's events there is no monitor; without the daemon's (no daemon, or its socket
// refused) the kernel's alone.
std::unique_ptr<HotplugMonitor> MakeHidrawMonitor()
{
    udev* context = udev_new();
    if (context == nullptr)
        return nullptr;
    std::vector<udev_monitor*> monitors;
    if (udev_monitor* kernel = MonitorOf(context, "kernel")) {
        monitors.push_back(kernel);
        if (udev_monitor* daemon = MonitorOf(context, "udev"))
            monitors.push_back(daemon);
    }
    const int ready = monitors.empty() ? -1 : epoll_create1(EPOLL_CLOEXEC);
    bool watched = ready >= 0;
    for (udev_monitor* monitor : monitors) {
        epoll_event event{};
        event.events = EPOLLIN;
        watched = watched && epoll_ctl(ready, EPOLL_CTL_ADD, udev_monitor_get_fd(monitor), &event) == 0;
    }
    if (!watched) {
        if (ready >= 0)
            close(ready);
        for (udev_monitor* monitor : monitors)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevHidrawMonitor>(context, std::move(monitors), ready);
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
