#include "monitor/chrony_feed.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace monitor {

static_assert(sizeof(ChronySockSample) == 40, "chronyd drops a SOCK record of any other size");

namespace {

struct UtcTime {
    std::int64_t seconds = 0;  // since 1970-01-01, leap seconds not counted (as the host counts)
    int milliseconds = 0;
};

// The solution's UTC text ("2024-02-29T00:00:01.000Z") as host time; nothing for a second 60 or text
// of another shape.
std::optional<UtcTime> ParseUtc(const std::string& text)
{
    int year, month, day, hour, minute, second, ms;
    char tail;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ%c", &year, &month, &day, &hour, &minute, &second,
                    &ms, &tail) != 7)
        return std::nullopt;
    namespace chr = std::chrono;
    const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                   chr::day{static_cast<unsigned>(day)}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0 || ms < 0)
        return std::nullopt;
    const auto days = chr::sys_days{date}.time_since_epoch().count();
    return UtcTime{std::int64_t{days} * 86400 + hour * 3600 + minute * 60 + second, ms};
}

}  // namespace

std::optional<ChronySockSample> SampleFor(const unit::NavigationSolution& s, const timeval& arrivedAt)
{
    if (!s.fixOk || !s.utcValid)
        return std::nullopt;
    const auto utc = ParseUtc(s.utc);
    if (!utc)
        return std::nullopt;
    // In two parts, so that the seconds since 1970 lose no precision in the double.
    const double offset = static_cast<double>(utc->seconds - std::int64_t{arrivedAt.tv_sec}) +
                          (utc->milliseconds * 1e-3 - arrivedAt.tv_usec * 1e-6);
    return ChronySockSample{arrivedAt, offset, 0, ChronyLeapNone, 0, ChronySockMagic};
}

ChronyFeed::ChronyFeed(std::string socketPath) : path_(std::move(socketPath)) {}

ChronyFeed::~ChronyFeed() { closeSocket(); }

void ChronyFeed::closeSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ChronyFeed::connectSocket()
{
    sockaddr_un address{};
    if (path_.empty() || path_.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.data(), path_.size());
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closeSocket();
        return false;
    }
    return true;
}

void ChronyFeed::onSolution(const unit::NavigationSolution& s, const timeval& arrivedAt)
{
    const auto sample = SampleFor(s, arrivedAt);
    if (!sample) {
        ++counters_.unusable;
        return;
    }
    // A socket connected to a chronyd that has since restarted fails with ECONNREFUSED: connect to the
    // new one and send once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (fd_ < 0 && !connectSocket())
            break;
        if (::send(fd_, &*sample, sizeof *sample, MSG_DONTWAIT | MSG_NOSIGNAL) == sizeof *sample) {
            ++counters_.sent;
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;  // chronyd is behind; the next second brings a fresh sample
        closeSocket();
    }
    ++counters_.dropped;
}

}  // namespace monitor
