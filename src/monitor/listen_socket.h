// The server's listening socket, made here rather than by the HTTP library: so that a port another
// process listens on is refused (never shared), and a failure says what failed and why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "monitor/listen_address.h"

struct sockaddr;

namespace monitor {

struct ListenSocket {
    std::intptr_t handle = -1;
    std::uint16_t port = 0;  // the one bound (when 0 was asked)
};

// Bound and listening; nothing (and `error`: "cannot listen on HOST:PORT: WHY") when it cannot be.
std::optional<ListenSocket> OpenListenSocket(const ListenAddress& address, std::string& error);
void CloseSocket(std::intptr_t handle);
// A client's address as text ("192.0.2.7", "2001:db8::7"): whose failed passwords slow whom.
std::string ClientAddressText(const sockaddr* address);
// Both directions ended, the handle left open for its owner to close: its poll sees the end.
void ShutdownSocket(std::intptr_t handle);

}  // namespace monitor
