// The HTTP side: libmicrohttpd's one event thread serving every connection, each request handed to
// HandleRequest. A client cannot hold it: a connection idle for IdleSeconds is closed, one whose headers
// are not in within RequestSeconds is cut, each has a fixed memory pool (its headers must fit), and at
// most MaxConnections are served at once. Bound before it serves, so that a port in use is an error at
// start, not later. With a web configuration: TLS, basic authentication (password_check) and its
// headers on every answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "monitor/http_routes.h"
#include "monitor/listen_address.h"
#include "monitor/web_config.h"

namespace monitor {

inline constexpr unsigned MaxConnections = 128;
inline constexpr unsigned IdleSeconds = 10;
inline constexpr unsigned RequestSeconds = 10;
// A connection's whole memory for its request and the head of its answer: a target of 8 KiB and
// ordinary headers fit; a request that does not is refused (414 or 431).
inline constexpr std::size_t ConnectionMemoryBytes = 24 * 1024;

class HttpServer {
public:
    HttpServer(Sources sources, WebConfig web);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving; false (and `error`, naming the address and the reason) when it cannot.
    bool start(const ListenAddress& address, std::string& error);
    std::uint16_t port() const { return port_; }
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

}  // namespace monitor
