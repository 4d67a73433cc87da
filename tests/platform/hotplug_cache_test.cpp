/*
 * Checks that a cached HID backend walks the bus again only after its hotplug monitor reports a
 * change, or on every call when it has no monitor. One helper counts the real enumerations and the
 * other reports events from a counter the test owns. The cache takes ownership of both, while the
 * test steers them from outside.
 */
#include "platform/linux/hotplug_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_hid_backend.h"

namespace platform {
namespace {

class CountingBackend : public fake::FakeHidBackend {
public:
    std::vector<std::string> enumerate() override
    {
        ++enumerations;
        return FakeHidBackend::enumerate();
    }
    int enumerations = 0;
};

class ScriptedMonitor : public HotplugMonitor {
public:
    explicit ScriptedMonitor(int& events) : events_(events) {}
    // Draining resets the counter, so any number of pending events gives one true and the next
    // call gives false. With events at 2, the first walk enumerates and the second uses the list.
    bool takeEvents() override
    {
        const bool any = events_ > 0;
        events_ = 0;
        return any;
    }
    // The value only has to come back unchanged through changeDescriptor().
    int descriptor() const override { return 42; }

private:
    int& events_;
};

TEST(HotplugCacheTest, AQuietBusIsEnumeratedOnceAndAnEventRefreshesTheList)
{
    auto counting = std::make_unique<CountingBackend>();
    // Taken before the move: ownership passes to the cache but the object stays where it is, so
    // the reference holds as long as the cache lives.
    CountingBackend& bus = *counting;
    bus.add("/dev/hidraw0");
    int events = 0;
    HotplugCachedBackend cached(std::move(counting), std::make_unique<ScriptedMonitor>(events));

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cached.enumerate(), std::vector<std::string>{"/dev/hidraw0"});
    EXPECT_EQ(bus.enumerations, 1);

    bus.add("/dev/hidraw1");
    EXPECT_EQ(cached.enumerate().size(), 1u) << "no event yet: the list stands";
    events = 2;  // two events between walks: one enumeration
    EXPECT_EQ(cached.enumerate(), (std::vector<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
    EXPECT_EQ(cached.enumerate().size(), 2u);
    EXPECT_EQ(bus.enumerations, 2);

    bus.remove("/dev/hidraw0");
    events = 1;
    EXPECT_EQ(cached.enumerate(), std::vector<std::string>{"/dev/hidraw1"});
    EXPECT_EQ(bus.enumerations, 3);
    ASSERT_NE(cached.open("/dev/hidraw1"), nullptr);
    EXPECT_EQ(cached.open("/dev/hidraw0"), nullptr);
    EXPECT_EQ(cached.changeDescriptor(), 42) << "the monitor's, for an event loop to wait on";
}

TEST(HotplugCacheTest, WithoutAMonitorEveryWalkEnumerates)
{
    auto counting = std::make_unique<CountingBackend>();
    CountingBackend& bus = *counting;
    HotplugCachedBackend cached(std::move(counting), nullptr);
    cached.enumerate();
    bus.add("/dev/hidraw3");
    EXPECT_EQ(cached.enumerate(), std::vector<std::string>{"/dev/hidraw3"});
    EXPECT_EQ(bus.enumerations, 2);
    EXPECT_EQ(cached.changeDescriptor(), -1) << "nothing to wait on: callers look on an interval";
}

}  // namespace
}  // namespace platform
