/*
 * Sets the clock by asking timedated over D-Bus, with a direct setter as the fallback. set()
 * connects, sends SetTime and sorts the answer: success ends there, and a refusal by name becomes
 * an ERROR_ code. Only a failed connection or an absent service leads on to direct_, so a refusal
 * from a working service is not bypassed.
 */
#include "platform/linux/system_clock.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <string_view>

#include "platform/platform.h"

namespace platform {

namespace {

// Long enough for a person to type a password into polkit's prompt; the window waits meanwhile.
constexpr std::uint64_t SetTimeTimeoutUsec = 120'000'000;

enum class BusOutcome { Done, NoService, Refused };

// Owns the connection. The sd-bus release calls accept null, so a Bus or Message that was never
// filled can still be destroyed.
struct Bus {
    sd_bus* bus = nullptr;
    ~Bus() { sd_bus_flush_close_unref(bus); }
};

struct Message {
    sd_bus_message* message = nullptr;
    ~Message() { sd_bus_message_unref(message); }
};

struct Error {
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, whose compound literal is C, not C++
    ~Error() { sd_bus_error_free(&error); }
};

// Returns a negative errno-style value on failure, and each later step is skipped once one has
// failed. The caller's Bus owns whatever was created, even then.
int Connect(const std::string& address, Bus& bus)
{
    if (address.empty())
        return sd_bus_open_system(&bus.bus);
    int r = sd_bus_new(&bus.bus);
    if (r >= 0)
        r = sd_bus_set_address(bus.bus, address.c_str());
    // Must come before the start: it makes the connection introduce itself to a bus daemon rather
    // than talk to a single peer.
    if (r >= 0)
        r = sd_bus_set_bus_client(bus.bus, 1);
    if (r >= 0)
        r = sd_bus_start(bus.bus);
    return r;
}

// No timedated to ask: not installed, or not startable (no systemd as the first process).
bool ServiceAbsent(std::string_view name)
{
    return name == SD_BUS_ERROR_SERVICE_UNKNOWN || name == SD_BUS_ERROR_NAME_HAS_NO_OWNER
           || name.starts_with("org.freedesktop.DBus.Error.Spawn.") || name.starts_with("org.freedesktop.systemd1.");
}

std::uint32_t RefusalReason(std::string_view name)
{
    if (name == SD_BUS_ERROR_ACCESS_DENIED || name == SD_BUS_ERROR_INTERACTIVE_AUTHORIZATION_REQUIRED
        || name == "org.freedesktop.PolicyKit1.Error.NotAuthorized")
        return ERROR_PRIVILEGE_NOT_HELD;
    if (name == "org.freedesktop.timedate1.AutomaticTimeSyncEnabled")
        return ERROR_BUSY;
    return ERROR_GEN_FAILURE;
}

std::uint32_t DirectResult(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case EPERM:
    case EACCES:
        return ERROR_PRIVILEGE_NOT_HELD;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

}  // namespace

SystemClock::SystemClock(std::string busAddress, DirectSetter direct)
    : busAddress_(std::move(busAddress)), direct_(std::move(direct))
{
}

SystemClock SystemClock::OfThisMachine()
{
    // errno is read only after clock_settime has failed, since a successful call need not reset
    // it.
    return SystemClock({}, [](const timespec& time) { return clock_settime(CLOCK_REALTIME, &time) == 0 ? 0 : errno; });
}

std::uint32_t SystemClock::set(const timespec& time)
{
    Bus bus;
    if (Connect(busAddress_, bus) >= 0) {
        Message call;
        Message reply;
        Error error;
        // Microseconds since the epoch, the rest of tv_nsec cut off: 1'700'000'000 s and
        // 250'999'999 ns give 1'700'000'000'250'999. The value must be 64 bits wide because the
        // "x" below reads it from variadic arguments, where nothing converts it.
        const std::int64_t usecUtc = static_cast<std::int64_t>(time.tv_sec) * 1'000'000 + time.tv_nsec / 1'000;
        int r = sd_bus_message_new_method_call(bus.bus, &call.message, "org.freedesktop.timedate1",
                                               "/org/freedesktop/timedate1", "org.freedesktop.timedate1", "SetTime");
        if (r >= 0)
            r = sd_bus_message_append(call.message, "xbb", usecUtc, 0 /* absolute */, 1 /* interactive */);
        if (r >= 0)
            r = sd_bus_message_set_allow_interactive_authorization(call.message, 1);
        // A request that could not be built says nothing about the service, so it is reported
        // without trying direct_.
        if (r < 0)
            return ERROR_GEN_FAILURE;
        if (sd_bus_call(bus.bus, call.message, SetTimeTimeoutUsec, &error.error, &reply.message) >= 0)
            return ERROR_SUCCESS;
        // The view points into error, which outlives both uses. A null name becomes empty text,
        // which matches no known error and ends as ERROR_GEN_FAILURE.
        const std::string_view name = error.error.name ? error.error.name : "";
        if (!ServiceAbsent(name))
            return RefusalReason(name);
    }
    return DirectResult(direct_(time));
}

}  // namespace platform
