// What the monitor answers over HTTP, as a plain function of the request: no sockets, so that tests
// and the fuzz target call it directly. GET and HEAD only; read-only; every answer built from a
// snapshot of the units or the store's queries. An answer too big to hold (a history of any span) is a
// stream: written piece by piece as the client takes it, in bounded memory. An answer that takes long
// to make (a stability analysis) is deferred: made off the server's thread, so that no client's
// question holds up another's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/history_reader.h"
#include "monitor/snapshot.h"

namespace monitor {

// /api/history reads the store this many samples at a time: what one piece of its stream holds.
inline constexpr std::size_t HistoryPageSamples = 1000;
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

using Headers = std::vector<std::pair<std::string, std::string>>;

// The next piece of a streamed body, appended to `out`: More while there is more, End after the last
// piece, Failed when the rest cannot be made (the connection is then cut, so that the client sees an
// incomplete answer rather than a short one).
enum class StreamStep { More, End, Failed };
using Stream = std::function<StreamStep(std::string& out)>;

struct Reply {
    int status = 200;
    std::string contentType;
    std::string body;
    Headers headers;  // besides Content-Type, e.g. the Allow of a 405
    Stream stream;  // when set, the body instead of `body`
    // When set, the whole answer in place of this one, made by calling it on a thread of the server's
    // for such work; what it reads must bear being read from there (the store reader locks).
    std::function<Reply()> deferred;
};

struct Sources {
    std::function<Snapshot()> snapshot;
    HistoryReader* history = nullptr;  // nothing: the history API answers 503
};

Reply HandleRequest(const Request& request, const Sources& sources);
// A reply as a client gets it: a deferred one made here, on the caller's thread (tests, the fuzz target).
Reply Answered(Reply reply);

}  // namespace monitor
