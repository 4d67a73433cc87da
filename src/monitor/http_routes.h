// What the monitor answers over HTTP, as a plain function of the request: no sockets, so that tests
// and the fuzz target call it directly. GET and HEAD only; read-only; every answer built from a
// snapshot of the units or the store's queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/recording.h"
#include "monitor/snapshot.h"

namespace monitor {

// No request here has a body: one announced is refused unread. The library's own cap, for a body it
// would read.
inline constexpr std::size_t MaxRequestBodyBytes = 1024;
// /api/history hands out at most this many samples (a day of seconds) per request.
inline constexpr std::size_t MaxHistorySamples = 86400;
// /api/columns: at most this many columns (a wide screen's pixels, twice over) per request.
inline constexpr int MaxColumns = 8192;

// On every answer: the page runs only its own files (no inline script or style, nothing from
// elsewhere), is never framed, and no type is guessed from a body.
inline constexpr const char* ContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

struct Request {
    std::string method;
    std::string target;  // as sent: path and query, undecoded
    std::size_t bodyLength = 0;  // announced
};

struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string allow;  // the Allow header of a 405
    std::vector<std::pair<std::string, std::string>> headers;  // any others, as name and value
};

struct Sources {
    std::function<Snapshot()> snapshot;
    HistoryReader* history = nullptr;  // nothing: the history API answers 503
};

Reply HandleRequest(const Request& request, const Sources& sources);

}  // namespace monitor
