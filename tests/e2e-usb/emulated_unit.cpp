// The device end of the end-to-end check: a full-speed USB HID unit served over QEMU's usb-redir channel
// on a unix socket, so that a guest's real xhci, usbhid and hidraw drivers enumerate it.
//
//   emulated_unit <socket path> [--numbered]
//
// It sends one 64-byte input report every 10 ms while the guest polls its interrupt endpoint; each report
// carries a running count so the guest can see losses and reordering. A feature SET_REPORT is stored and
// handed back by GET_REPORT. A feature report whose first data byte is 0xDD unplugs the unit 100 ms later.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <usbredirparser.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// guest_check holds its own copies of the two IDs and compares the version with a literal 0x0107,
// so a change here needs the same change there.
constexpr std::uint16_t VendorId = 0x1209;
constexpr std::uint16_t ProductId = 0x0001;
constexpr std::uint16_t DeviceVersion = 0x0107;
constexpr std::uint8_t InterruptInEndpoint = 0x81;
constexpr std::size_t ReportBytes = 64;  // on the wire, report-ID byte included when numbered
constexpr auto ReportInterval = std::chrono::milliseconds(10);
constexpr auto UnplugDelay = std::chrono::milliseconds(100);
constexpr std::uint8_t UnplugCommand = 0xDD;
constexpr std::uint8_t InputReportId = 1;    // numbered mode only
constexpr std::uint8_t FeatureReportId = 2;  // numbered mode only

// The position is the string index that DeviceDescriptor names. Index 0 asks for the language
// list, which StringDescriptor answers before it would touch the null entry. The four-byte
// character makes the surrogate branch run.
const char* const Strings[] = {nullptr, "Tempravox E2E", "Unit \xF0\x9F\x98\x80 test", "E2E-0001"};

// Device descriptor.
// | offset | field              | value          |
// |--------|--------------------|----------------|
// | 0      | bLength            | 18             |
// | 1      | bDescriptorType    | 1              |
// | 2      | bcdUSB             | 0x0200         |
// | 4      | class/sub/protocol | 0 (per iface)  |
// | 7      | bMaxPacketSize0    | 64             |
// | 8      | idVendor           | VendorId       |
// | 10     | idProduct          | ProductId      |
// | 12     | bcdDevice          | DeviceVersion  |
// | 14     | iManufacturer etc. | 1, 2, 3        |
// | 17     | bNumConfigurations | 1              |
const std::vector<std::uint8_t> DeviceDescriptor = {
    18, 1, 0x00, 0x02, 0, 0, 0, 64, VendorId & 0xFF, VendorId >> 8, ProductId & 0xFF, ProductId >> 8,
    DeviceVersion & 0xFF, DeviceVersion >> 8, 1, 2, 3, 1};

const std::vector<std::uint8_t> UnnumberedReportDescriptor = {
    0x06, 0x00, 0xFF,        // Usage Page (vendor)
    0x09, 0x01,              // Usage
    0xA1, 0x01,              // Collection (Application)
    0x15, 0x00, 0x26, 0xFF, 0x00,  // Logical 0..255
    0x75, 0x08, 0x95, 0x40,  // 64 fields of 8 bits
    0x09, 0x01, 0x81, 0x02,  // Input
    0x09, 0x01, 0xB1, 0x02,  // Feature
    0xC0};

// Each report counts 0x3F = 63 data bytes; with the ID byte in front that makes 64, the same
// ReportBytes as in the unnumbered layout.
const std::vector<std::uint8_t> NumberedReportDescriptor = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x85, InputReportId, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02,    // Input report 1: 63 bytes
    0x85, FeatureReportId, 0x95, 0x3F, 0x09, 0x01, 0xB1, 0x02,  // Feature report 2: 63 bytes
    0xC0};

// Configuration descriptor, interface, HID and endpoint descriptors, 34 bytes in all.
std::vector<std::uint8_t> ConfigurationDescriptor(std::size_t reportDescriptorLength)
{
    // The third byte is the total length, 9 + 9 + 9 + 7 = 34, and has to follow when a descriptor
    // is added or resized. The power byte counts in 2 mA steps, so 50 means 100 mA.
    return {9, 2, 34, 0, 1, 1, 0, 0x80, 50,  // configuration 1, bus powered, 100 mA
            9, 4, 0, 0, 1, 3, 0, 0, 0,       // interface 0: one endpoint, class HID
            9, 0x21, 0x11, 0x01, 0, 1, 0x22, static_cast<std::uint8_t>(reportDescriptorLength & 0xFF),
            static_cast<std::uint8_t>(reportDescriptorLength >> 8),
            7, 5, InterruptInEndpoint, 3, ReportBytes, 0, 1};  // interrupt IN, 64 bytes, every 1 ms
}

// The index must lie below std::size(Strings); OnControlPacket checks that before calling and
// stalls anything higher.
std::vector<std::uint8_t> StringDescriptor(std::uint8_t index)
{
    if (index == 0)
        return {4, 3, 0x09, 0x04};  // US English
    // UTF-8 to UTF-16LE, surrogate pairs above U+FFFF.
    std::vector<std::uint8_t> out = {0, 3};
    const std::string text = Strings[index];
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte gives the top bits and the number of continuation bytes, each of which
        // adds six bits: F0 9F 98 80 goes 0, 1F, 7D8, 1F600 and moves i on by 4. Strings must hold
        // complete sequences, because the lead byte alone decides how far the loop reads.
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        std::size_t extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        for (std::size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += 1 + extra;
        auto put = [&out](char32_t unit) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        };
        if (cp > 0xFFFF) {
            // For U+1F600 the remainder is F600: its top ten bits 3D give D83D, its low ten bits
            // 200 give DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    // Known once the text is converted: two header bytes plus two per UTF-16 unit, so E2E-0001
    // gives 18. As the field is one byte, a string can have at most 126 units.
    out[0] = static_cast<std::uint8_t>(out.size());
    return out;
}

void Log(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "unit: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
}

// State of the one unit served in a run. The callbacks reach it through priv and run inside
// usbredirparser_do_read on main's thread, so the fields need no lock.
struct Unit {
    int fd = -1;
    usbredirparser* parser = nullptr;
    bool numbered = false;
    bool receiving = false;
    bool connected = false;
    std::uint32_t sequence = 0;
    std::uint64_t interruptId = 0;
    // Data bytes without the report ID. In numbered mode FeatureOnTheWire sends the first 63, as
    // the ID takes one of the 64.
    std::vector<std::uint8_t> feature = std::vector<std::uint8_t>(ReportBytes, 0);
    Clock::time_point nextReport = Clock::now();
    bool unplugPending = false;
    Clock::time_point unplugAt;

    const std::vector<std::uint8_t>& reportDescriptor() const
    {
        return numbered ? NumberedReportDescriptor : UnnumberedReportDescriptor;
    }
};

Unit* TheUnit(void* priv)
{
    return static_cast<Unit*>(priv);
}

// Follows the parser's contract: a positive count for bytes, 0 for nothing to read yet, -1 for an
// error. A recv of 0 has to turn into -1, or a closed channel would look like an idle one.
int ReadSocket(void* priv, std::uint8_t* data, int count)
{
    const ssize_t got = ::recv(TheUnit(priv)->fd, data, static_cast<std::size_t>(count), 0);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return got == 0 ? -1 : static_cast<int>(got);  // 0: QEMU closed the channel
}

// May send fewer bytes than asked; the parser keeps the rest. MSG_NOSIGNAL turns a send to a
// closed peer into an error return, where SIGPIPE would otherwise end the process.
int WriteSocket(void* priv, std::uint8_t* data, int count)
{
    const ssize_t sent = ::send(TheUnit(priv)->fd, data, static_cast<std::size_t>(count), MSG_NOSIGNAL);
    if (sent < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<int>(sent);
}

void ParserLog(void*, int level, const char* message)
{
    if (level <= 2)
        Log("usbredir: %s", message);
}

// Announces the unit. Interface and endpoint tables go first because the protocol has the peer
// look at them when the device connect arrives.
void Connect(Unit& unit)
{
    usb_redir_interface_info_header interfaces{};
    interfaces.interface_count = 1;
    interfaces.interface_class[0] = 3;
    usbredirparser_send_interface_info(unit.parser, &interfaces);

    // Endpoint slots: OUT n at n, IN n at 16 + n.
    usb_redir_ep_info_header endpoints{};
    // Zero is the control type, so a merely zeroed table would declare 32 control endpoints; the
    // unused slots need the explicit invalid type.
    std::memset(endpoints.type, usb_redir_type_invalid, sizeof endpoints.type);
    endpoints.type[0] = usb_redir_type_control;
    endpoints.type[16] = usb_redir_type_control;
    endpoints.max_packet_size[0] = 64;
    endpoints.max_packet_size[16] = 64;
    // Bit 7 moves down to bit 4: 0x81 gives 0x10 | 1 = 17, the slot of IN endpoint 1.
    const int in = ((InterruptInEndpoint & 0x80) >> 3) | (InterruptInEndpoint & 0x0F);
    endpoints.type[in] = usb_redir_type_interrupt;
    endpoints.interval[in] = 1;
    endpoints.max_packet_size[in] = ReportBytes;
    usbredirparser_send_ep_info(unit.parser, &endpoints);

    usb_redir_device_connect_header device{};
    device.speed = usb_redir_speed_full;
    device.vendor_id = VendorId;
    device.product_id = ProductId;
    device.device_version_bcd = DeviceVersion;
    usbredirparser_send_device_connect(unit.parser, &device);
    unit.connected = true;
    Log("connected (%s reports)", unit.numbered ? "numbered" : "unnumbered");
}

// Waits for the peer's hello because it carries the peer's capabilities, which decide the layout
// of the messages Connect sends.
void OnHello(void* priv, usb_redir_hello_header* hello)
{
    Log("hello from %s", hello->version);
    Connect(*TheUnit(priv));
}

void OnSetConfiguration(void* priv, std::uint64_t id, usb_redir_set_configuration_header* request)
{
    usb_redir_configuration_status_header status{usb_redir_success, request->configuration};
    usbredirparser_send_configuration_status(TheUnit(priv)->parser, id, &status);
}

void OnGetConfiguration(void* priv, std::uint64_t id)
{
    usb_redir_configuration_status_header status{usb_redir_success, 1};
    usbredirparser_send_configuration_status(TheUnit(priv)->parser, id, &status);
}

void OnSetAltSetting(void* priv, std::uint64_t id, usb_redir_set_alt_setting_header* request)
{
    usb_redir_alt_setting_status_header status{usb_redir_success, request->interface, request->alt};
    usbredirparser_send_alt_setting_status(TheUnit(priv)->parser, id, &status);
}

void OnGetAltSetting(void* priv, std::uint64_t id, usb_redir_get_alt_setting_header* request)
{
    usb_redir_alt_setting_status_header status{usb_redir_success, request->interface, 0};
    usbredirparser_send_alt_setting_status(TheUnit(priv)->parser, id, &status);
}

// Reception starts for 0x81 alone; another endpoint gets usb_redir_inval and leaves receiving
// false. Setting nextReport to now matters after a pause: with an old value the loop would send
// one report per pass until it had made up the idle time.
void OnStartInterruptReceiving(void* priv, std::uint64_t id, usb_redir_start_interrupt_receiving_header* request)
{
    Unit& unit = *TheUnit(priv);
    unit.receiving = request->endpoint == InterruptInEndpoint;
    unit.nextReport = Clock::now();
    usb_redir_interrupt_receiving_status_header status{
        static_cast<std::uint8_t>(unit.receiving ? usb_redir_success : usb_redir_inval), request->endpoint};
    usbredirparser_send_interrupt_receiving_status(unit.parser, id, &status);
}

void OnStopInterruptReceiving(void* priv, std::uint64_t id, usb_redir_stop_interrupt_receiving_header* request)
{
    Unit& unit = *TheUnit(priv);
    unit.receiving = false;
    usb_redir_interrupt_receiving_status_header status{usb_redir_success, request->endpoint};
    usbredirparser_send_interrupt_receiving_status(unit.parser, id, &status);
}

// The feature report as it travels in a control transfer: with its ID byte when numbered.
std::vector<std::uint8_t> FeatureOnTheWire(const Unit& unit)
{
    std::vector<std::uint8_t> wire(ReportBytes);
    std::size_t at = 0;
    if (unit.numbered)
        wire[at++] = FeatureReportId;
    std::copy_n(unit.feature.begin(), ReportBytes - at, wire.begin() + static_cast<std::ptrdiff_t>(at));
    return wire;
}

// Takes the data stage of SET_REPORT as it came. A transfer with nothing beyond the ID byte
// changes nothing, which also keeps a null pointer with length 0 out of memcpy.
void StoreFeature(Unit& unit, const std::uint8_t* data, int length)
{
    const std::size_t skip = unit.numbered ? 1 : 0;
    if (length <= static_cast<int>(skip))
        return;
    // A shorter report than the last one must not leave old bytes behind its end.
    std::fill(unit.feature.begin(), unit.feature.end(), 0);
    std::memcpy(unit.feature.data(), data + skip, std::min(ReportBytes, static_cast<std::size_t>(length) - skip));
    // The ID is already stripped, so the command byte is found alike in both modes. A repeat while
    // one is pending does not move the deadline.
    if (unit.feature[0] == UnplugCommand && !unit.unplugPending) {
        unit.unplugPending = true;
        unit.unplugAt = Clock::now() + UnplugDelay;
        Log("unplug requested");
    }
}

// Answers each control transfer before returning: the branches fill answer or set a stall, and the
// end sends one reply under the request's id. The data buffer belongs to this callback, which
// frees it on the way out.
void OnControlPacket(void* priv, std::uint64_t id, usb_redir_control_packet_header* header, std::uint8_t* data,
                     int dataLength)
{
    Unit& unit = *TheUnit(priv);
    usb_redir_control_packet_header reply = *header;
    reply.status = usb_redir_success;
    std::vector<std::uint8_t> answer;
    // For descriptor requests the high byte is the descriptor type and the low byte the index; for
    // report requests they are the report type, 3 for feature, and the report ID.
    const std::uint8_t type = header->value >> 8;
    const std::uint8_t index = header->value & 0xFF;
    const bool in = header->requesttype & 0x80;

    // requesttype packs direction, kind and recipient: 0x80 is standard from the device, 0x81
    // standard from the interface, 0x21 class to the interface, 0xA1 class from the interface.
    if (header->requesttype == 0x80 && header->request == 6) {  // GET_DESCRIPTOR, device
        if (type == 1)
            answer = DeviceDescriptor;
        else if (type == 2)
            answer = ConfigurationDescriptor(unit.reportDescriptor().size());
        else if (type == 3 && index < std::size(Strings))
            answer = StringDescriptor(index);
        else
            reply.status = usb_redir_stall;
    } else if (header->requesttype == 0x81 && header->request == 6 && type == 0x22) {  // report descriptor
        answer = unit.reportDescriptor();
    } else if (header->requesttype == 0x80 && header->request == 0) {  // GET_STATUS
        answer = {0, 0};
    } else if (header->requesttype == 0x21 && (header->request == 0x0A || header->request == 0x0B)) {
        // SET_IDLE, SET_PROTOCOL
    } else if (header->requesttype == 0xA1 && header->request == 0x01 && type == 3) {  // GET_REPORT, feature
        answer = FeatureOnTheWire(unit);
    } else if (header->requesttype == 0x21 && header->request == 0x09 && type == 3) {  // SET_REPORT, feature
        StoreFeature(unit, data, dataLength);
    } else {
        Log("stall: type %02x request %02x value %04x", header->requesttype, header->request, header->value);
        reply.status = usb_redir_stall;
    }

    if (in) {
        // A host may ask for less than there is: a request for 9 bytes of the 34-byte
        // configuration descriptor gets 9, enough to learn the total length. A stalled request
        // replies with length 0.
        if (answer.size() > header->length)
            answer.resize(header->length);
        reply.length = static_cast<std::uint16_t>(answer.size());
        usbredirparser_send_control_packet(unit.parser, id, &reply, answer.empty() ? nullptr : answer.data(),
                                           static_cast<int>(answer.size()));
    } else {
        usbredirparser_send_control_packet(unit.parser, id, &reply, nullptr, 0);
    }
    if (data != nullptr)
        usbredirparser_free_packet_data(unit.parser, data);
}

void OnInterruptPacket(void* priv, std::uint64_t, usb_redir_interrupt_packet_header*, std::uint8_t* data, int)
{
    if (data != nullptr)
        usbredirparser_free_packet_data(TheUnit(priv)->parser, data);
}

void OnReset(void*)
{
    // A bus reset leaves nothing to undo: the unit keeps no state that the host sets up.
}

void OnCancelDataPacket(void*, std::uint64_t)
{
    // Control transfers are answered at once, so there is never one left to cancel.
}

void OnDisconnectAck(void*) {}

void OnFilterReject(void*) {}

// Ownership of the rules array passes to this callback, so it has to free them; the unit applies
// no filter.
void OnFilterFilter(void*, usbredirfilter_rule* rules, int)
{
    std::free(rules);
}

void SendInputReport(Unit& unit)
{
    std::uint8_t report[ReportBytes] = {};
    std::size_t at = 0;
    if (unit.numbered)
        report[at++] = InputReportId;
    // | offset (after the ID) | size | field                     |
    // | 0                     | 4    | running count, little-end |
    // | 4                     | rest | count + offset, low byte  |
    for (int k = 0; k < 4; ++k)
        report[at + k] = static_cast<std::uint8_t>(unit.sequence >> (8 * k));
    // i counts from the start of the wire report, ID byte included. With count 5, unnumbered byte
    // 4 holds 9; numbered, the fill starts at byte 5, which holds 10. guest_check allows for this
    // one-byte shift.
    for (std::size_t i = at + 4; i < ReportBytes; ++i)
        report[i] = static_cast<std::uint8_t>(unit.sequence + i);
    usb_redir_interrupt_packet_header header{InterruptInEndpoint, usb_redir_success, ReportBytes};
    usbredirparser_send_interrupt_packet(unit.parser, unit.interruptId++, &header, report, ReportBytes);
    ++unit.sequence;
}

// Returns a listening socket or -1. The path is unlinked before bind because a socket file left
// from an earlier run would make bind fail with address in use.
int Listen(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    ::unlink(path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        std::perror("emulated_unit: listen");
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <socket path> [--numbered]\n", argv[0]);
        return 2;
    }
    Unit unit;
    unit.numbered = argc > 2 && std::string(argv[2]) == "--numbered";

    const int listener = Listen(argv[1]);
    if (listener < 0)
        return 1;
    // Blocks until one peer connects. SOCK_NONBLOCK lets ReadSocket and WriteSocket return 0 and
    // keeps the loop on time; a run serves this single channel.
    unit.fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ::close(listener);
    if (unit.fd < 0) {
        std::perror("emulated_unit: accept");
        return 1;
    }

    unit.parser = usbredirparser_create();
    // Fields and callbacks have to be in place before usbredirparser_init, which uses them from
    // then on and queues the hello.
    unit.parser->priv = &unit;
    unit.parser->log_func = ParserLog;
    unit.parser->read_func = ReadSocket;
    unit.parser->write_func = WriteSocket;
    unit.parser->hello_func = OnHello;
    unit.parser->set_configuration_func = OnSetConfiguration;
    unit.parser->get_configuration_func = OnGetConfiguration;
    unit.parser->set_alt_setting_func = OnSetAltSetting;
    unit.parser->get_alt_setting_func = OnGetAltSetting;
    unit.parser->start_interrupt_receiving_func = OnStartInterruptReceiving;
    unit.parser->stop_interrupt_receiving_func = OnStopInterruptReceiving;
    unit.parser->control_packet_func = OnControlPacket;
    unit.parser->interrupt_packet_func = OnInterruptPacket;
    unit.parser->reset_func = OnReset;
    unit.parser->cancel_data_packet_func = OnCancelDataPacket;
    unit.parser->device_disconnect_ack_func = OnDisconnectAck;
    unit.parser->filter_reject_func = OnFilterReject;
    unit.parser->filter_filter_func = OnFilterFilter;
    std::uint32_t caps[USB_REDIR_CAPS_SIZE] = {};
    usbredirparser_caps_set_cap(caps, usb_redir_cap_connect_device_version);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_ep_info_max_packet_size);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_64bits_ids);
    usbredirparser_caps_set_cap(caps, usb_redir_cap_32bits_bulk_length);  // QEMU's xhci insists on it
    usbredirparser_caps_set_cap(caps, usb_redir_cap_device_disconnect_ack);
    usbredirparser_init(unit.parser, "tempravox-e2e-unit", caps, USB_REDIR_CAPS_SIZE, usbredirparser_fl_usb_host);

    // One thread works in a fixed order: queue a due report, carry out a due unplug, flush, then
    // wait up to 1 ms for input. Replies queued during the read go out in the next pass's flush.
    for (;;) {
        const auto now = Clock::now();
        if (unit.connected && unit.receiving && now >= unit.nextReport) {
            SendInputReport(unit);
            // Steps from the planned time and not from now, so a late pass does not slow the rate:
            // after a 30 ms stall the missed reports follow, one per pass.
            unit.nextReport += ReportInterval;
        }
        if (unit.unplugPending && now >= unit.unplugAt) {
            unit.unplugPending = false;
            unit.connected = false;
            unit.receiving = false;
            usbredirparser_send_device_disconnect(unit.parser);
            Log("unplugged after %u reports", unit.sequence);
        }
        // Data can stay queued when the socket is full; poll then waits up to 10 ms for room. A
        // failed write ends the flush, and a closed channel shows up in the read below.
        while (usbredirparser_has_data_to_write(unit.parser) > 0) {
            if (usbredirparser_do_write(unit.parser) != 0)
                break;
            pollfd out{unit.fd, POLLOUT, 0};
            if (usbredirparser_has_data_to_write(unit.parser) > 0)
                ::poll(&out, 1, 10);
        }
        pollfd in{unit.fd, POLLIN, 0};
        ::poll(&in, 1, 1);
        // POLLHUP and POLLERR count as readable so that recv gets to see the end of the channel;
        // an I/O error from the parser is what ends the loop.
        if (in.revents & (POLLIN | POLLHUP | POLLERR)) {
            if (usbredirparser_do_read(unit.parser) == usbredirparser_read_io_error) {
                Log("channel closed");
                break;
            }
        }
    }
    usbredirparser_destroy(unit.parser);
    ::close(unit.fd);
    return 0;
}
