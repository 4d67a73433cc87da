// The guest end of the monitor's end-to-end runs: checks on a tempravox-monitor running in the guest,
// over its HTTP side and its time feed. Prints "E2E PASS" / "E2E FAIL" lines and "E2E INFO" lines; a
// scrape as "E2E SCRAPE NAME" lines, which the host checks with promtool. Exits 1 on a failed check.
//
//   guest_monitor loopback                          brings lo up (the guest has no network set-up)
//   guest_monitor expect PORT SECONDS SAMPLE OP N   waits until /metrics has SAMPLE with a value OP N
//                                                   (OP: == or >=)
//   guest_monitor scrape PORT NAME                  prints /metrics as "E2E SCRAPE NAME" lines
//   guest_monitor stream PORT SERIAL SECONDS        within 30 s, the unit's history has SECONDS seconds in
//                                                   a row with satellites
//   guest_monitor chrony-sink PATH COUNT            takes COUNT time-feed samples as chronyd would on
//                                                   PATH, and prints how their offsets spread
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

bool Check(bool ok, const std::string& name, const std::string& detail = {})
{
    std::printf("E2E %s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
    return ok;
}

void Info(const std::string& text)
{
    std::printf("E2E INFO %s\n", text.c_str());
    std::fflush(stdout);
}

int Loopback()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool ok = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    if (fd >= 0)
        ::close(fd);
    return Check(ok, "loopback up", ok ? "" : std::strerror(errno)) ? 0 : 1;
}

// The body of GET PATH on 127.0.0.1:PORT, or nothing when the server does not answer 200.
std::optional<std::string> Get(int port, const std::string& path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string response;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                response.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const std::size_t bodyAt = response.find("\r\n\r\n");
    if (response.rfind("HTTP/1.1 200", 0) != 0 || bodyAt == std::string::npos)
        return std::nullopt;
    if (response.substr(0, bodyAt).find("Transfer-Encoding: chunked") == std::string::npos)
        return response.substr(bodyAt + 4);
    // A streamed answer (the history): its chunks joined, nothing when it is cut short.
    std::string body;
    for (std::size_t at = bodyAt + 4;;) {
        const std::size_t lineEnd = response.find("\r\n", at);
        if (lineEnd == std::string::npos)
            return std::nullopt;
        const std::size_t size = std::stoul(response.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0)
            return body;
        if (lineEnd + 2 + size > response.size())
            return std::nullopt;
        body += response.substr(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

// The value of the sample line that starts with `sample` (name and labels exactly as written).
std::optional<double> SampleValue(const std::string& metrics, const std::string& sample)
{
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > sample.size() && line.compare(0, sample.size(), sample) == 0 && line[sample.size()] == ' ')
            return std::stod(line.substr(sample.size() + 1));
    return std::nullopt;
}

int Expect(int port, int seconds, const std::string& sample, const std::string& op, double wanted)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::optional<double> value;
    bool ok = false;
    do {
        if (const auto metrics = Get(port, "/metrics"))
            value = SampleValue(*metrics, sample);
        ok = value && (op == ">=" ? *value >= wanted : *value == wanted);
        if (!ok)
            std::this_thread::sleep_for(250ms);
    } while (!ok && std::chrono::steady_clock::now() < until);
    std::ostringstream detail;
    detail << (value ? std::to_string(*value) : std::string("no such sample"));
    return Check(ok, sample + " " + op + " " + std::to_string(wanted), detail.str()) ? 0 : 1;
}

int Scrape(int port, const std::string& name)
{
    const auto metrics = Get(port, "/metrics");
    if (!Check(metrics.has_value(), "scrape"))
        return 1;
    std::istringstream lines(*metrics);
    for (std::string line; std::getline(lines, line);)
        std::printf("E2E SCRAPE %s %s\n", name.c_str(), line.c_str());
    std::fflush(stdout);
    return 0;
}

// The longest run of consecutive seconds from `from` (Unix seconds) on whose history rows carry a
// satellite count, or -1 when the history cannot be read.
int LongestRunWithSatellites(int port, const std::string& serial, std::time_t from)
{
    const auto csv = Get(port, "/api/history?serial=" + serial + "&since=" + std::to_string(from) + "&format=csv");
    if (!csv)
        return -1;
    int longest = 0, run = 0;
    long long previous = -1;
    std::istringstream lines(*csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        // utc,unix_s,locked,antenna_ok,signal_ok,fix_valid,satellites_used,...
        std::istringstream fields(line);
        std::string utc, time, field;
        std::getline(fields, utc, ',');
        std::getline(fields, time, ',');
        for (int i = 2; i <= 6 && std::getline(fields, field, ','); ++i) {
        }
        const long long t = std::stoll(time);  // whole seconds: samples start on them
        run = field.empty() ? 0 : (t == previous + 1 ? run + 1 : 1);
        previous = t;
        longest = std::max(longest, run);
    }
    return longest;
}

// Within half a minute, the unit's history has `seconds` seconds in a row with satellites: its stream
// flows (the store takes a batch of seconds at a time, so it is read again until then).
int Stream(int port, const std::string& serial, int seconds)
{
    const std::time_t from = std::time(nullptr);
    const auto until = std::chrono::steady_clock::now() + 30s;
    int longest = 0;
    do {
        std::this_thread::sleep_for(1s);
        longest = LongestRunWithSatellites(port, serial, from);
    } while (longest < seconds && std::chrono::steady_clock::now() < until);
    return Check(longest >= seconds, "the stream of " + serial + " flows",
                 std::to_string(longest) + " seconds in a row with satellites")
               ? 0
               : 1;
}

// chronyd's SOCK record, as the feed sends it.
struct SockSample {
    timeval tv;
    double offset;
    int pulse;
    int leap;
    int pad;
    int magic;
};

int ChronySink(const std::string& path, int count)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::unlink(path.c_str());
    if (!Check(fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
               "time feed socket bound"))
        return 1;
    const timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::vector<double> offsets;
    bool wellFormed = true;
    while (static_cast<int>(offsets.size()) < count) {
        SockSample s{};
        const ssize_t n = ::recv(fd, &s, sizeof s, 0);
        if (n < 0)
            break;
        wellFormed &= n == sizeof s && s.magic == 0x534f434b && s.pulse == 0 && s.leap == 0;
        offsets.push_back(s.offset);
    }
    ::close(fd);
    ::unlink(path.c_str());
    bool ok = Check(static_cast<int>(offsets.size()) == count, "time feed samples",
                    std::to_string(offsets.size()) + " of " + std::to_string(count));
    ok &= Check(wellFormed, "each a 40-byte SOCK record, no pulse, no leap");
    if (offsets.size() < 2)
        return 1;
    // The simulated receiver's UTC is not the guest's, so only the spread about the mean tells.
    double mean = 0;
    for (const double o : offsets)
        mean += o;
    mean /= static_cast<double>(offsets.size());
    double squares = 0;
    for (const double o : offsets)
        squares += (o - mean) * (o - mean);
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    char text[200];
    std::snprintf(text, sizeof text, "time feed offsets about their mean: sd %.2f ms, from %.2f to %.2f ms (%zu samples)",
                  1e3 * std::sqrt(squares / static_cast<double>(offsets.size() - 1)), 1e3 * (*low - mean),
                  1e3 * (*high - mean), offsets.size());
    Info(text);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "loopback")
        return Loopback();
    if (args.size() == 6 && args[0] == "expect" && (args[4] == "==" || args[4] == ">="))
        return Expect(std::stoi(args[1]), std::stoi(args[2]), args[3], args[4], std::stod(args[5]));
    if (args.size() == 3 && args[0] == "scrape")
        return Scrape(std::stoi(args[1]), args[2]);
    if (args.size() == 4 && args[0] == "stream")
        return Stream(std::stoi(args[1]), args[2], std::stoi(args[3]));
    if (args.size() == 3 && args[0] == "chrony-sink")
        return ChronySink(args[1], std::stoi(args[2]));
    std::fprintf(stderr, "usage: guest_monitor loopback | expect PORT SECONDS SAMPLE OP N | scrape PORT NAME | "
                         "stream PORT SERIAL SECONDS | chrony-sink PATH COUNT\n");
    return 2;
}
