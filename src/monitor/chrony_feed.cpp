#include "monitor/chrony_feed.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace monitor {

static_assert(sizeof(ChronySockSample) == 40, "chronyd drops a SOCK record of any other size");

std::optional<ChronySockSample> SampleFor(const unit::NavigationSolution& s, const timeval& arrivedAt)
{
    if (!s.fixOk || !s.utcValid || s.leapSecond)
        return std::nullopt;
    // In two parts, so that the seconds since 1970 lose no precision in the double.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(s.utc);
    const double offset = static_cast<double>(seconds.time_since_epoch().count() - std::int64_t{arrivedAt.tv_sec}) +
                          (static_cast<double>((s.utc - seconds).count()) * 1e-9 - arrivedAt.tv_usec * 1e-6);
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
