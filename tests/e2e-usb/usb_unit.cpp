// The device end of the end-to-end test: one simulated unit, with its receiver, served over QEMU's
// usb-redir channel, and a log of everything the host sent it.
//
//   usb_unit --socket PATH --log PATH --serial TEXT [--manufacturer TEXT] [--product TEXT]
//            [--version 0x0107] [--input-length N] [--feature-length N] [--report-id N]
//            [--frequency HZ] [--seed N]
//            [--status MS=FLAGS]... [--unplug MS+MS]...
//
// Strings are UTF-8. Report lengths count the report-ID byte (65 by default); --report-id numbers the
// unit's reports (by default it numbers none).
// It listens on the socket for QEMU. Schedule times count from the first moment the guest polls the
// unit's interrupt endpoint (a program opened its node): --status sets the status flags from then on,
// --unplug takes the unit off the bus for the second time span. The log has one line per feature
// report received ("report" and its bytes in hex, trailing zeros left out) and one per event ("event",
// milliseconds, what).
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/simulated_receiver.h"
#include "sim/simulated_unit.h"
#include "sim/usbredir/usbredir_unit.h"

namespace {

struct Options {
    std::string socket;
    std::string log;
    sim::UnitDescription description = sim::UnitOfThisBuild();
    sim::UnitSettings settings;
    std::uint32_t seed = 1;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> status;   // at, flags
    std::vector<std::pair<std::uint64_t, std::uint64_t>> unplugs;  // at, for how long
};

std::u32string FromUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += 1 + extra;
    }
    return out;
}

std::optional<Options> Parse(int argc, char** argv)
{
    Options o;
    o.description.manufacturer = U"Tempravox";
    o.description.product = U"KSQ-5528 Tempravox";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--socket") {
            o.socket = value;
        } else if (key == "--log") {
            o.log = value;
        } else if (key == "--serial") {
            o.description.serial = FromUtf8(value);
        } else if (key == "--manufacturer") {
            o.description.manufacturer = FromUtf8(value);
        } else if (key == "--product") {
            o.description.product = FromUtf8(value);
        } else if (key == "--input-length") {
            o.description.inputReportLength = static_cast<std::uint16_t>(std::stoul(value));
        } else if (key == "--feature-length") {
            o.description.featureReportLength = static_cast<std::uint16_t>(std::stoul(value));
        } else if (key == "--report-id") {
            o.description.reportId = static_cast<std::uint8_t>(std::stoul(value, nullptr, 0));
        } else if (key == "--version") {
            o.description.versionNumber = static_cast<std::uint16_t>(std::stoul(value, nullptr, 0));
        } else if (key == "--frequency") {
            o.settings.frequencyHz = static_cast<std::uint32_t>(std::stoul(value));
        } else if (key == "--seed") {
            o.seed = static_cast<std::uint32_t>(std::stoul(value));
        } else if (key == "--status" && value.find('=') != std::string::npos) {
            o.status.emplace_back(std::stoull(value), static_cast<std::uint8_t>(
                                                          std::stoul(value.substr(value.find('=') + 1), nullptr, 0)));
        } else if (key == "--unplug" && value.find('+') != std::string::npos) {
            o.unplugs.emplace_back(std::stoull(value), std::stoull(value.substr(value.find('+') + 1)));
        } else {
            return std::nullopt;
        }
    }
    if (o.socket.empty() || o.log.empty())
        return std::nullopt;
    return o;
}

int AcceptOne(const std::string& path)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ::unlink(path.c_str());
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0) {
        std::perror("usb_unit: listen");
        return -1;
    }
    // The parser reads until the socket would block: a blocking socket would hang it.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ::close(listener);
    return fd;
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::size_t used = bytes.size();
    while (used > 0 && bytes[used - 1] == 0)
        --used;
    std::string out;
    char part[4];
    for (std::size_t i = 0; i < std::max<std::size_t>(used, 1); ++i) {
        std::snprintf(part, sizeof part, i ? " %02x" : "%02x", i < bytes.size() ? bytes[i] : 0);
        out += part;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --socket PATH --log PATH --serial TEXT [--manufacturer TEXT] [--product TEXT] "
                     "[--version V] [--input-length N] [--feature-length N] [--report-id N] [--frequency HZ] [--seed N] "
                     "[--status MS=FLAGS]... "
                     "[--unplug MS+MS]...\n",
                     argv[0]);
        return 2;
    }
    std::ofstream log(options->log);
    sim::SimulatedUnit unit(options->description, options->settings);
    unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(options->seed));

    const int fd = AcceptOne(options->socket);
    if (fd < 0)
        return 1;
    const auto started = std::chrono::steady_clock::now();
    const auto now = [&started] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    };
    std::optional<std::uint64_t> firstPolledAt;
    const auto sinceFirstPoll = [&] { return firstPolledAt ? now() - *firstPolledAt : 0; };

    sim::usb::UsbRedirUnit device(unit, fd);
    device.onEvent = [&](const std::string& event) {
        if (!firstPolledAt && event == "polled")
            firstPolledAt = now();
        log << "event " << sinceFirstPoll() << ' ' << event << std::endl;
    };

    std::size_t logged = 0;
    std::size_t nextStatus = 0;
    std::size_t nextUnplug = 0;
    bool unplugged = false;
    std::uint64_t replugAt = 0;
    for (;;) {
        pollfd in{fd, POLLIN, 0};
        ::poll(&in, 1, 1);
        if (!device.serve(now()))
            break;
        for (; logged < unit.receivedReports().size(); ++logged)
            log << "report " << Hex(unit.receivedReports()[logged]) << std::endl;
        if (!firstPolledAt)
            continue;
        const std::uint64_t t = sinceFirstPoll();
        for (; nextStatus < options->status.size() && options->status[nextStatus].first <= t; ++nextStatus) {
            unit.statusFlags = options->status[nextStatus].second;
            log << "event " << t << " status " << Hex({unit.statusFlags}) << std::endl;
        }
        if (nextUnplug < options->unplugs.size() && !unplugged && options->unplugs[nextUnplug].first <= t) {
            device.plug(false, now());
            unplugged = true;
            replugAt = t + options->unplugs[nextUnplug].second;
            log << "event " << t << " unplugged" << std::endl;
        } else if (unplugged && replugAt <= t) {
            device.plug(true, now());
            unplugged = false;
            ++nextUnplug;
            log << "event " << t << " plugged in" << std::endl;
        }
    }
    log << "event " << sinceFirstPoll() << " channel closed" << std::endl;
    return 0;
}
