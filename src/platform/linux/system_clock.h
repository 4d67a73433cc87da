// Setting the computer's clock the desktop way: systemd-timedated's SetTime over the system bus,
// interactive, so that polkit may ask for an administrator's password; where no bus or no timedated
// answers, the process sets CLOCK_REALTIME itself, which needs CAP_SYS_TIME.
#pragma once

#include <ctime>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class SystemClock {
public:
    // Sets the clock without the bus: 0, or an errno value.
    using DirectSetter = std::function<int(const timespec& time)>;

    // busAddress: a D-Bus address, or empty for the system bus.
    SystemClock(std::string busAddress, DirectSetter direct);

    // This machine's: the system bus, then clock_settime(CLOCK_REALTIME).
    static SystemClock OfThisMachine();

    // ERROR_SUCCESS, or why the clock was not set (ERROR_PRIVILEGE_NOT_HELD, ERROR_BUSY while automatic
    // time synchronisation keeps the clock, ERROR_GEN_FAILURE for anything else).
    std::uint32_t set(const timespec& time);

private:
    std::string busAddress_;
    DirectSetter direct_;
};

}  // namespace platform
