// Where the HTTP server listens, as --listen gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace monitor {

struct ListenAddress {
    std::string host;  // an IPv4 or IPv6 address, without brackets
    std::uint16_t port = 0;  // 0: any free port (tests)
};

// "127.0.0.1:9528", "[::1]:9528"; nothing for anything else.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

// Whether only this host can reach the address (127.0.0.0/8, ::1).
bool IsLoopback(const ListenAddress& address);

}  // namespace monitor
