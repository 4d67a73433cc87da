#include "monitor/http_server.h"

#include <atomic>
#include <chrono>

#include <httplib.h>

namespace monitor {

namespace {

constexpr time_t TimeoutSeconds = 5;
// A few threads are plenty for one Prometheus and a browser; each costs a stack.
constexpr std::size_t ServerThreads = 4;

}  // namespace

struct HttpServer::Impl {
    httplib::Server server;
    std::atomic<bool> listening{false};
    Sources sources;
};

HttpServer::HttpServer(Sources sources) : impl_(std::make_unique<Impl>())
{
    impl_->sources = std::move(sources);
    httplib::Server& server = impl_->server;
    server.new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };
    server.set_payload_max_length(MaxRequestBodyBytes);
    server.set_read_timeout(TimeoutSeconds, 0);
    server.set_write_timeout(TimeoutSeconds, 0);
    server.set_keep_alive_timeout(TimeoutSeconds);
    // Every request, whatever its method or path, is answered here; the library's own routes stay empty.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        // Answered before the library reads a body: what the headers announce is what counts.
        std::size_t bodyLength = request.has_header("Transfer-Encoding") ? 1 : 0;
        if (request.has_header("Content-Length"))
            bodyLength = request.get_header_value("Content-Length") == "0" ? 0 : 1;
        const Reply reply = HandleRequest({request.method, request.target, bodyLength}, impl_->sources);
        response.status = reply.status;
        if (!reply.allow.empty())
            response.set_header("Allow", reply.allow);
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        // A body left unread must not be taken for the next request.
        if (bodyLength > 0)
            response.set_header("Connection", "close");
        response.set_content(reply.body, reply.contentType.c_str());
        return httplib::Server::HandlerResponse::Handled;
    });
}

HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(const ListenAddress& address, std::string& error)
{
    httplib::Server& server = impl_->server;
    int port = address.port;
    if (address.port == 0)
        port = server.bind_to_any_port(address.host);
    else if (!server.bind_to_port(address.host, address.port))
        port = -1;
    if (port <= 0) {
        error = "cannot listen on " + address.host + ":" + std::to_string(address.port);
        return false;
    }
    port_ = static_cast<std::uint16_t>(port);
    impl_->listening = true;
    thread_ = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->listening = false;
    });
    return true;
}

void HttpServer::stop()
{
    if (!thread_.joinable())
        return;
    // The library's stop() ends only a server already in its loop: asked again until the thread is out.
    while (impl_->listening) {
        impl_->server.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
}

}  // namespace monitor
