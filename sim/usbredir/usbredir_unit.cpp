/*
 * Presents a SimulatedUnit to QEMU as a USB device over a socket, speaking usb-redir through
 * usbredirparser. Each call of serve reads what has arrived, then has the unit send its input
 * reports or drop its stream, and last writes out what the parser has queued. The parser runs the
 * callbacks during the read; they find the shared Impl through its priv pointer and queue their
 * answers at once. The unit appears only after the peer's hello and while plug has not withdrawn
 * it, and input reports flow only while the host polls the interrupt endpoint.
 */
#include "sim/usbredir/usbredir_unit.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <usbredirparser.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/usbredir/usb_descriptors.h"

namespace sim::usb {

namespace {

// Control requests: bmRequestType, bRequest.
constexpr std::uint8_t ToHostStandardDevice = 0x80;
constexpr std::uint8_t ToHostStandardInterface = 0x81;
constexpr std::uint8_t ToHostClassInterface = 0xA1;
constexpr std::uint8_t ToDeviceClassInterface = 0x21;
constexpr std::uint8_t GetStatus = 0x00;
constexpr std::uint8_t GetDescriptor = 0x06;
constexpr std::uint8_t HidGetReport = 0x01;
constexpr std::uint8_t HidSetReport = 0x09;
constexpr std::uint8_t HidSetIdle = 0x0A;
constexpr std::uint8_t HidSetProtocol = 0x0B;
constexpr std::uint8_t ReportTypeFeature = 3;
constexpr std::uint8_t DescriptorTypeReport = 0x22;

// usb-redir numbers endpoint slots OUT n at n and IN n at 16 + n.
constexpr int EndpointSlot(std::uint8_t endpoint) { return ((endpoint & 0x80) >> 3) | (endpoint & 0x0F); }

}  // namespace

// State shared by the public methods and the parser's callbacks. receiving is true only while
// connected is: a start request is refused without a connection, and both connect and disconnect
// clear it. The unit is held by reference and must outlive this object. The descriptors are built
// once, from the description at construction.
struct UsbRedirUnit::Impl {
    Impl(SimulatedUnit& simulated, int fd) : unit(simulated), socket(fd), descriptors(DescribeUnit(simulated.description()))
    {
    }

    SimulatedUnit& unit;
    int socket;
    UnitDescriptors descriptors;
    usbredirparser* parser = nullptr;
    // Points at the owner's own handler, so one assigned or replaced later takes effect without
    // further wiring.
    std::function<void(const std::string&)>* onEvent = nullptr;
    bool helloReceived = false;
    // What plug asked for last. It starts true, so without a call of plug the unit appears as soon
    // as the hello arrives.
    bool wantPlugged = true;
    bool connected = false;
    bool receiving = false;
    // Time of the latest serve or plug call, the only clock the callbacks have.
    std::uint64_t nowMs = 0;
    std::uint64_t nextPacketId = 0;

    void event(const std::string& text) const
    {
        if (onEvent != nullptr && *onEvent)
            (*onEvent)(text);
    }

    static Impl& of(void* priv) { return *static_cast<Impl*>(priv); }

    // Announces the unit. Interfaces and endpoints go before the device connect message, since the
    // peer needs them by the time it attaches the device.
    void connect()
    {
        usb_redir_interface_info_header interfaces{};
        interfaces.interface_count = 1;
        interfaces.interface_class[0] = 3;  // HID
        usbredirparser_send_interface_info(parser, &interfaces);

        usb_redir_ep_info_header endpoints{};
        // Zero is the code for a control endpoint, so the unused slots have to be marked invalid
        // explicitly.
        std::memset(endpoints.type, usb_redir_type_invalid, sizeof endpoints.type);
        for (const int slot : {EndpointSlot(0x00), EndpointSlot(0x80)}) {
            endpoints.type[slot] = usb_redir_type_control;
            endpoints.max_packet_size[slot] = MaxPacketSize;
        }
        // 0x81 gives slot 16 + 1 = 17.
        const int in = EndpointSlot(InterruptInEndpoint);
        endpoints.type[in] = usb_redir_type_interrupt;
        endpoints.interval[in] = InterruptIntervalMs;
        endpoints.max_packet_size[in] = MaxPacketSize;
        usbredirparser_send_ep_info(parser, &endpoints);

        const UnitDescription& d = unit.description();
        usb_redir_device_connect_header device{};
        device.speed = usb_redir_speed_full;
        device.vendor_id = d.vendorId;
        device.product_id = d.productId;
        device.device_version_bcd = d.versionNumber;
        usbredirparser_send_device_connect(parser, &device);
        connected = true;
        // The host has to ask for polling anew after every attach; until then serve lets the
        // stream lapse.
        receiving = false;
        unit.resetClock(nowMs);
    }

    // Takes effect at once, without waiting for the peer's acknowledgement. The unit loses what it
    // had not sent yet.
    void disconnect()
    {
        usbredirparser_send_device_disconnect(parser);
        connected = false;
        receiving = false;
        unit.powerLost();
    }

    // Picks the data for a device-to-host request, or sets stall and returns nothing. Whatever
    // matches no branch stalls, such as a string index beyond the table or a descriptor type the
    // unit does not have.
    std::vector<std::uint8_t> answerIn(const usb_redir_control_packet_header& h, bool& stall)
    {
        // For descriptors and HID reports the high byte of wValue is the type and the low byte the
        // index or report ID: 0x0303 asks for string 3, the serial.
        const std::uint8_t type = h.value >> 8;
        const std::uint8_t index = h.value & 0xFF;
        if (h.requesttype == ToHostStandardDevice && h.request == GetDescriptor) {
            if (type == 1)
                return descriptors.device;
            if (type == 2)
                return descriptors.configuration;
            if (type == 3 && index < descriptors.strings.size() && !descriptors.strings[index].empty())
                return descriptors.strings[index];
        } else if (h.requesttype == ToHostStandardInterface && h.request == GetDescriptor
                   && type == DescriptorTypeReport) {
            return descriptors.report;
        } else if (h.requesttype == ToHostStandardDevice && h.request == GetStatus) {
            return {0, 0};
        } else if (h.requesttype == ToHostClassInterface && h.request == HidGetReport && type == ReportTypeFeature) {
            return getFeature(index, stall);
        }
        stall = true;
        return {};
    }

    // The report travels with its ID byte unless the ID is 0, as the kernel frames it.
    std::vector<std::uint8_t> getFeature(std::uint8_t reportId, bool& stall)
    {
        const std::uint16_t length = unit.description().featureReportLength;
        // At least one byte, so that the ID can be written even when the declared length is 0.
        std::vector<std::uint8_t> report(std::max<std::size_t>(length, 1), 0);
        report[0] = reportId;
        if (!unit.getFeature(report.data(), length)) {
            stall = true;
            return {};
        }
        if (reportId == 0)
            report.erase(report.begin());
        return report;
    }

    // Restores the host-side form the unit expects, with the report ID in byte 0. With ID 0 the
    // bus carries no ID byte, so 64 data bytes become 65 behind a leading 0; with another ID the
    // data already starts with it. The result is false when the unit refuses the report.
    bool setFeature(std::uint8_t reportId, const std::uint8_t* data, int dataLength)
    {
        const std::size_t prefix = reportId == 0 ? 1 : 0;
        const std::size_t received = data != nullptr ? static_cast<std::size_t>(std::max(dataLength, 0)) : 0;
        std::vector<std::uint8_t> report(prefix + received, 0);
        if (received > 0)
            std::memcpy(report.data() + prefix, data, received);
        const std::uint16_t length = unit.description().featureReportLength;
        // A wrong length is only reported as an event; the report still goes to the unit.
        if (report.size() != length)
            event("feature report of " + std::to_string(report.size()) + " bytes, not " + std::to_string(length));
        // A short report is filled up with zeros to the declared length, a longer one is passed on
        // whole.
        report.resize(std::max<std::size_t>(report.size(), length), 0);
        return unit.setFeature(report.data(), static_cast<std::uint32_t>(report.size()));
    }

    // Answers one control transfer under the ID it came with. The reply starts as a copy of the
    // request header, so the peer gets its own request fields back.
    void control(std::uint64_t id, usb_redir_control_packet_header& h, std::uint8_t* data, int dataLength)
    {
        usb_redir_control_packet_header reply = h;
        reply.status = usb_redir_success;
        bool stall = false;
        if (h.requesttype & 0x80) {
            std::vector<std::uint8_t> answer = answerIn(h, stall);
            // The host may ask for less than there is: it commonly reads the first 9 bytes of the
            // configuration descriptor to learn the total of 34, then asks again for all of it. A
            // shorter answer is sent as it is, never padded.
            answer.resize(std::min<std::size_t>(answer.size(), h.length));
            reply.length = static_cast<std::uint16_t>(answer.size());
            if (stall)
                reply.status = usb_redir_stall;
            usbredirparser_send_control_packet(parser, id, &reply, answer.empty() ? nullptr : answer.data(),
                                               static_cast<int>(answer.size()));
        } else {
            const std::uint8_t type = h.value >> 8;
            // SET_IDLE and SET_PROTOCOL succeed without any effect; every other request to the
            // device except a feature SET_REPORT stalls.
            if (h.requesttype == ToDeviceClassInterface && h.request == HidSetReport && type == ReportTypeFeature)
                stall = !setFeature(h.value & 0xFF, data, dataLength);
            else if (h.requesttype != ToDeviceClassInterface || (h.request != HidSetIdle && h.request != HidSetProtocol))
                stall = true;
            if (stall)
                reply.status = usb_redir_stall;
            usbredirparser_send_control_packet(parser, id, &reply, nullptr, 0);
        }
        if (stall) {
            char text[96];
            std::snprintf(text, sizeof text, "stalled request %02x %02x %04x", h.requesttype, h.request, h.value);
            event(text);
        }
    }

    // Lets the unit produce what is due up to nowMs, then drains its queue. Called only while the
    // host polls, since taking a report removes it from the unit.
    void sendInputReports()
    {
        unit.advanceTo(nowMs);
        std::vector<std::uint8_t> report;
        while (unit.takeInputReport(report)) {
            // A unit without report numbers leaves the leading 0 off the bus, as in WireLength.
            const std::size_t skip = unit.description().reportId == 0 && !report.empty() ? 1 : 0;
            // A report longer than one packet is split: 65 bytes with a nonzero ID go out as 64
            // and 1, while with ID 0 the 64 that remain fit one packet.
            for (std::size_t at = skip; at < report.size(); at += MaxPacketSize) {
                const std::size_t size = std::min<std::size_t>(MaxPacketSize, report.size() - at);
                usb_redir_interrupt_packet_header header{InterruptInEndpoint, usb_redir_success,
                                                         static_cast<std::uint16_t>(size)};
                usbredirparser_send_interrupt_packet(parser, nextPacketId++, &header, report.data() + at,
                                                     static_cast<int>(size));
            }
        }
    }

    // Writes until the parser's queue is empty or a write fails. The messages queued by the
    // callbacks and by connect, disconnect and sendInputReports leave only through here.
    void flush()
    {
        while (usbredirparser_has_data_to_write(parser) > 0) {
            if (usbredirparser_do_write(parser) != 0)
                return;
            if (usbredirparser_has_data_to_write(parser) > 0) {
                // The socket took only part of the data: wait up to 10 ms for room rather than
                // spin.
                pollfd out{socket, POLLOUT, 0};
                ::poll(&out, 1, 10);
            }
        }
    }
};

namespace {

// The parser reads 0 as "nothing for now" and -1 as an error, while recv returns 0 for a closed
// connection. So a closed channel has to become -1 and an empty non-blocking socket 0.
int ReadSocket(void* priv, std::uint8_t* data, int count)
{
    const ssize_t got = ::recv(UsbRedirUnit::Impl::of(priv).socket, data, static_cast<std::size_t>(count), 0);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return got == 0 ? -1 : static_cast<int>(got);  // 0: QEMU closed the channel
}

// MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would by
// default end the process. After a partial send the parser keeps the rest.
int WriteSocket(void* priv, std::uint8_t* data, int count)
{
    const ssize_t sent =
        ::send(UsbRedirUnit::Impl::of(priv).socket, data, static_cast<std::size_t>(count), MSG_NOSIGNAL);
    if (sent < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<int>(sent);
}

// Lower levels are more severe, so errors and warnings become events and chatter is dropped.
void OnLog(void* priv, int level, const char* message)
{
    if (level <= usbredirparser_warning)
        UsbRedirUnit::Impl::of(priv).event(std::string("usbredir: ") + message);
}

// The unit is announced here if it is wanted by now. If it was unplugged before the hello, a later
// plug connects it.
void OnHello(void* priv, usb_redir_hello_header*)
{
    auto& impl = UsbRedirUnit::Impl::of(priv);
    impl.helloReceived = true;
    if (impl.wantPlugged)
        impl.connect();  // the parser knows the peer's capabilities only now
}

// Any configuration value is confirmed and none is stored.
void OnSetConfiguration(void* priv, std::uint64_t id, usb_redir_set_configuration_header* request)
{
    usb_redir_configuration_status_header status{usb_redir_success, request->configuration};
    usbredirparser_send_configuration_status(UsbRedirUnit::Impl::of(priv).parser, id, &status);
}

void OnGetConfiguration(void* priv, std::uint64_t id)
{
    // The descriptors declare configuration 1 and no other.
    usb_redir_configuration_status_header status{usb_redir_success, 1};
    usbredirparser_send_configuration_status(UsbRedirUnit::Impl::of(priv).parser, id, &status);
}

void OnSetAltSetting(void* priv, std::uint64_t id, usb_redir_set_alt_setting_header* request)
{
    usb_redir_alt_setting_status_header status{usb_redir_success, request->interface, request->alt};
    usbredirparser_send_alt_setting_status(UsbRedirUnit::Impl::of(priv).parser, id, &status);
}

void OnGetAltSetting(void* priv, std::uint64_t id, usb_redir_get_alt_setting_header* request)
{
    // The single interface has only alternate setting 0.
    usb_redir_alt_setting_status_header status{usb_redir_success, request->interface, 0};
    usbredirparser_send_alt_setting_status(UsbRedirUnit::Impl::of(priv).parser, id, &status);
}

// The host begins to poll. Only the unit's own interrupt IN endpoint is accepted, and only while
// attached; anything else is answered with inval. A repeated start is confirmed again but changes
// nothing.
void OnStartInterruptReceiving(void* priv, std::uint64_t id, usb_redir_start_interrupt_receiving_header* request)
{
    auto& impl = UsbRedirUnit::Impl::of(priv);
    const bool ours = request->endpoint == InterruptInEndpoint && impl.connected;
    if (ours && !impl.receiving) {
        impl.receiving = true;
        // Moves the unit up to the present first, so that the host does not get a backlog from the
        // time before it listened.
        impl.unit.idleTo(impl.nowMs);
        impl.event("polled");
    }
    usb_redir_interrupt_receiving_status_header status{
        static_cast<std::uint8_t>(ours ? usb_redir_success : usb_redir_inval), request->endpoint};
    usbredirparser_send_interrupt_receiving_status(impl.parser, id, &status);
}

// From the next serve on, the unit's stream is dropped instead of sent. A stop without a running
// poll is confirmed too, but raises no event.
void OnStopInterruptReceiving(void* priv, std::uint64_t id, usb_redir_stop_interrupt_receiving_header* request)
{
    auto& impl = UsbRedirUnit::Impl::of(priv);
    if (impl.receiving)
        impl.event("no longer polled");
    impl.receiving = false;
    usb_redir_interrupt_receiving_status_header status{usb_redir_success, request->endpoint};
    usbredirparser_send_interrupt_receiving_status(impl.parser, id, &status);
}

// The callback owns data, which may be null, and must give it back to the parser. That happens
// only after control has returned, because setFeature copies from it.
void OnControlPacket(void* priv, std::uint64_t id, usb_redir_control_packet_header* header, std::uint8_t* data,
                     int dataLength)
{
    auto& impl = UsbRedirUnit::Impl::of(priv);
    impl.control(id, *header, data, dataLength);
    if (data != nullptr)
        usbredirparser_free_packet_data(impl.parser, data);
}

// The unit has no interrupt OUT endpoint, so the packet is ignored, but its data still has to be
// freed.
void OnInterruptPacket(void* priv, std::uint64_t, usb_redir_interrupt_packet_header*, std::uint8_t* data, int)
{
    if (data != nullptr)
        usbredirparser_free_packet_data(UsbRedirUnit::Impl::of(priv).parser, data);
}

// A bus reset leaves nothing to undo: the unit keeps no state the host sets up. Control transfers are
// answered at once, so none is ever left to cancel.
void OnReset(void*) {}
void OnCancelDataPacket(void*, std::uint64_t) {}
// Nothing waits for this: disconnect has already cleared the state.
void OnDisconnectAck(void*) {}
void OnFilterReject(void*) {}
void OnFilterFilter(void*, usbredirfilter_rule* rules, int) { std::free(rules); }

}  // namespace

// Takes over the socket, which the destructor closes. The callbacks and priv are set before
// usbredirparser_init, which already uses the parser and queues the hello; that hello goes out
// with the first flush.
UsbRedirUnit::UsbRedirUnit(SimulatedUnit& unit, int socket) : impl_(std::make_unique<Impl>(unit, socket))
{
    impl_->onEvent = &onEvent;
    usbredirparser* parser = usbredirparser_create();
    impl_->parser = parser;
    parser->priv = impl_.get();
    parser->log_func = OnLog;
    parser->read_func = ReadSocket;
    parser->write_func = WriteSocket;
    parser->hello_func = OnHello;
    parser->set_configuration_func = OnSetConfiguration;
    parser->get_configuration_func = OnGetConfiguration;
    parser->set_alt_setting_func = OnSetAltSetting;
    parser->get_alt_setting_func = OnGetAltSetting;
    parser->start_interrupt_receiving_func = OnStartInterruptReceiving;
    parser->stop_interrupt_receiving_func = OnStopInterruptReceiving;
    parser->control_packet_func = OnControlPacket;
    parser->interrupt_packet_func = OnInterruptPacket;
    parser->reset_func = OnReset;
    parser->cancel_data_packet_func = OnCancelDataPacket;
    parser->device_disconnect_ack_func = OnDisconnectAck;
    parser->filter_reject_func = OnFilterReject;
    parser->filter_filter_func = OnFilterFilter;
    // Both sides must announce a capability for it to apply, which is why connect waits for the
    // peer's hello.
    std::uint32_t caps[USB_REDIR_CAPS_SIZE] = {};
    usbredirparser_caps_set_cap(caps, usb_redir_cap_connect_device_version);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_ep_info_max_packet_size);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_64bits_ids);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_32bits_bulk_length);  // QEMU's xhci insists on it
    usbredirparser_caps_set_cap(caps, usb_redir_cap_device_disconnect_ack);
    // The usb_host flag marks this end as the one that has the device; QEMU is the guest end.
    usbredirparser_init(parser, "tempravox-simulated-unit", caps, USB_REDIR_CAPS_SIZE, usbredirparser_fl_usb_host);
}

// The parser goes first, while the Impl its priv points to and the socket still exist.
UsbRedirUnit::~UsbRedirUnit()
{
    usbredirparser_destroy(impl_->parser);
    ::close(impl_->socket);
}

int UsbRedirUnit::socket() const { return impl_->socket; }

// One round without waiting for input; returns false once the channel is closed or reading fails.
// nowMs is stored before the read because callbacks run inside it and may attach the unit or start
// polling at that time.
bool UsbRedirUnit::serve(std::uint64_t nowMs)
{
    Impl& impl = *impl_;
    impl.nowMs = nowMs;
    pollfd in{impl.socket, POLLIN, 0};
    // A hangup or error also leads to a read, which is where the closed channel shows.
    if (::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR))) {
        if (usbredirparser_do_read(impl.parser) == usbredirparser_read_io_error)
            return false;
    }
    // The read above may just have changed both flags, so they are tested only now.
    if (impl.connected && impl.receiving)
        impl.sendInputReports();
    else if (impl.connected)
        impl.unit.idleTo(nowMs);  // nobody listens: what the receiver says meanwhile goes nowhere
    impl.flush();
    return true;
}

// Records the wish and acts on it if possible. Before the hello only the wish is kept, for OnHello
// to carry out; asking for the state the unit is already in changes nothing.
void UsbRedirUnit::plug(bool plugged, std::uint64_t nowMs)
{
    Impl& impl = *impl_;
    impl.nowMs = nowMs;
    impl.wantPlugged = plugged;
    if (plugged && impl.helloReceived && !impl.connected)
        impl.connect();
    else if (!plugged && impl.connected)
        impl.disconnect();
    impl.flush();
}

bool UsbRedirUnit::plugged() const { return impl_->connected; }

// True while the host polls the interrupt endpoint, so false after an unplug and until polling
// starts again.
bool UsbRedirUnit::listened() const { return impl_->receiving; }

}  // namespace sim::usb
