// A simulated unit on QEMU's usb-redir channel, so that a guest's own xhci, usbhid and hidraw drivers
// enumerate it as a USB device: descriptors from the unit's description, its feature report through
// GET_REPORT and SET_REPORT, its input reports pushed on the interrupt endpoint at the unit's pace, and
// unplugging and plugging back in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/simulated_unit.h"

namespace sim::usb {

class UsbRedirUnit {
public:
    // `socket`: a connected, non-blocking stream socket to QEMU's usb-redir chardev; closed with this.
    UsbRedirUnit(SimulatedUnit& unit, int socket);
    ~UsbRedirUnit();
    UsbRedirUnit(const UsbRedirUnit&) = delete;
    UsbRedirUnit& operator=(const UsbRedirUnit&) = delete;

    int socket() const;
    // Answers what QEMU sent and sends the input reports due by nowMs (milliseconds of any steady
    // clock). False once QEMU has closed the channel.
    bool serve(std::uint64_t nowMs);

    // The device leaves the bus (its unsent reports go with its power) or comes back to it.
    void plug(bool plugged, std::uint64_t nowMs);
    bool plugged() const;
    // The guest polls the interrupt endpoint, which usbhid does while its node is open.
    bool listened() const;

    // Told of everything worth a line in the unit's log: requests refused, the endpoint polled or left.
    std::function<void(const std::string& event)> onEvent;

    struct Impl;  // the parser and its callbacks

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim::usb
