/*
 * Opens a bound, listening Winsock socket for a numeric address, with system error codes turned
 * into text by ErrorText. OpenListenSocket starts Winsock itself, so its caller need not have done
 * so. The SOCKET travels as an intptr_t and is cast back in CloseSocket and ShutdownSocket.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "monitor/listen_socket.h"

namespace monitor {

namespace {

// Asks the system for the code's message; a code without one gives "error " and its number.
std::string ErrorText(int code)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is really the address of text, which the system
    // points at memory it allocates. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed for them.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0,
                                        nullptr);
    std::string message = length > 0 && text ? std::string(text, length) : "error " + std::to_string(code);
    // The message has been copied by now; after a failure text is still null, which LocalFree
    // accepts.
    LocalFree(text);
    // System messages end in a full stop and a line break, which would split a one-line error.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

std::optional<ListenSocket> OpenListenSocket(const ListenAddress& address, std::string& error)
{
    const std::string where = "cannot listen on " + address.host + ":" + std::to_string(address.port);
    WSADATA data;
    // Winsock has to be started before the socket calls below. The failure code is the return
    // value here, not WSAGetLastError's.
    if (const int code = WSAStartup(MAKEWORD(2, 2), &data); code != 0) {
        error = where + ": " + ErrorText(code);
        return std::nullopt;
    }
    sockaddr_storage storage{};
    int length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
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
    const SOCKET s = socket(storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        error = where + ": " + ErrorText(WSAGetLastError());
        return std::nullopt;
    }
    // No other socket may take the port while this one has it.
    const BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof(on));
    if (bind(s, reinterpret_cast<const sockaddr*>(&storage), length) != 0 || listen(s, 64) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        // Read before closesocket, which may change the last error.
        error = where + ": " + ErrorText(WSAGetLastError());
        closesocket(s);
        return std::nullopt;
    }
    // getsockname has put the bound address into storage, so this is the real port even when 0 was
    // asked.
    const std::uint16_t port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return ListenSocket{static_cast<std::intptr_t>(s), port};
}

std::string ClientAddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, const_cast<in_addr*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr), text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, const_cast<in6_addr*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr), text, sizeof text);
    return text;
}

void CloseSocket(std::intptr_t handle) { closesocket(static_cast<SOCKET>(handle)); }

void ShutdownSocket(std::intptr_t handle) { shutdown(static_cast<SOCKET>(handle), SD_BOTH); }

}  // namespace monitor
