/*
 * Turns a numeric address into a socket that is already bound and listening, and reports the port
 * it got. Each failure leaves a reason in the caller's error string and no descriptor open. The
 * caller owns the returned handle: ShutdownSocket ends its traffic, and CloseSocket releases it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "monitor/listen_socket.h"

namespace monitor {

std::optional<ListenSocket> OpenListenSocket(const ListenAddress& address, std::string& error)
{
    const std::string where = "cannot listen on " + address.host + ":" + std::to_string(address.port);
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // Both pointers view the same storage, which has room for either family. inet_pton gives 1
    // only for a numeric address, so a host name such as "localhost" ends in the error below.
    if (inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(address.port);
        length = sizeof(*v4);
    } else if (inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(address.port);
        length = sizeof(*v6);
    } else {
        error = where + ": not an IP address";
        return std::nullopt;
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = where + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // A restart may bind while the last run's connections linger; a port another process listens on
    // is still refused (SO_REUSEADDR shares no listening port on Linux; SO_REUSEPORT would).
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // getsockname overwrites storage with the address actually bound, so asking for port 0 gives
    // back the port the kernel picked.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        // Read before close, which may change errno.
        error = where + ": " + std::strerror(errno);
        close(fd);
        return std::nullopt;
    }
    const std::uint16_t port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return ListenSocket{fd, port};
}

std::string ClientAddressText(const sockaddr* address)
{
    // Stays empty for a family other than IPv4 and IPv6.
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

void CloseSocket(std::intptr_t handle) { close(static_cast<int>(handle)); }

void ShutdownSocket(std::intptr_t handle) { shutdown(static_cast<int>(handle), SHUT_RDWR); }

}  // namespace monitor
