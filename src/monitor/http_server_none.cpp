// No HTTP server in this build: the metrics go to the textfile alone.
#include "monitor/http_server.h"

namespace monitor {

struct HttpServer::Impl {};

bool HasHttpServer() { return false; }

HttpServer::HttpServer(Sources) {}
HttpServer::~HttpServer() = default;

bool HttpServer::start(const ListenAddress&, std::string& error)
{
    error = "this build serves no HTTP";
    return false;
}

void HttpServer::stop() {}

}  // namespace monitor
