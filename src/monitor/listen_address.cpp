/*
 * Splits ADDR:PORT text at its last colon and tells loopback hosts by their spelling; whether the
 * host is an address at all is not checked here.
 */
#include <charconv>

#include "monitor/listen_address.h"

namespace monitor {

std::optional<ListenAddress> ParseListenAddress(const std::string& text)
{
    // The last colon, since an IPv6 host has its own: "[::1]:9528" splits at index 5 into "[::1]"
    // and "9528".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return std::nullopt;  // an IPv6 address goes in brackets
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit, so the end check refuses "9528x"; 70000 fits an
    // unsigned but not a port.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value > 65535)
        return std::nullopt;
    return ListenAddress{host, static_cast<std::uint16_t>(value)};
}

bool IsLoopback(const ListenAddress& address)
{
    // Anything else is taken as reachable from elsewhere: the safe side.
    const std::string& host = address.host;
    return host.starts_with("127.") || host.starts_with("::ffff:127.") || host == "::1" || host == "0:0:0:0:0:0:0:1";
}

}  // namespace monitor
