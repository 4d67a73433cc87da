// The HTTP side: cpp-httplib on its own threads, every request handed to HandleRequest. Bound before
// it serves, so that a port in use is an error at start, not later. A build without cpp-httplib's
// implementation (Windows) has none: HasHttpServer() is false and start() refuses.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "monitor/http_routes.h"

namespace monitor {

struct ListenAddress {
    std::string host;  // an IPv4 or IPv6 address, without brackets
    std::uint16_t port = 0;  // 0: any free port (tests)
};

// "127.0.0.1:9528", "[::1]:9528"; nothing for anything else.
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

bool HasHttpServer();

class HttpServer {
public:
    explicit HttpServer(Sources sources);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving; false (and `error`) when the address cannot be bound.
    bool start(const ListenAddress& address, std::string& error);
    std::uint16_t port() const { return port_; }
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace monitor
