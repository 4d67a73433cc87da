#include "monitor/http_server.h"

#include <microhttpd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "monitor/listen_socket.h"
#include "monitor/request_deadlines.h"

namespace monitor {

namespace {

// What MHD hands the stream a piece at a time.
constexpr std::size_t StreamBlockBytes = 16 * 1024;

// One request, from its request line (the raw target, which MHD otherwise gives only decoded) to its end.
struct RequestState {
    std::string target;
    bool answered = false;
};

struct StreamState {
    Stream stream;
    std::string pending;
    std::size_t offset = 0;
    bool ended = false;
};

ssize_t ReadStream(void* cls, std::uint64_t, char* buffer, std::size_t max)
{
    auto* state = static_cast<StreamState*>(cls);
    try {
        while (state->offset == state->pending.size()) {
            if (state->ended)
                return MHD_CONTENT_READER_END_OF_STREAM;
            state->pending.clear();
            state->offset = 0;
            const StreamStep step = state->stream(state->pending);
            if (step == StreamStep::Failed)
                return MHD_CONTENT_READER_END_WITH_ERROR;
            state->ended = step == StreamStep::End;
        }
    } catch (const std::exception&) {
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    const std::size_t n = std::min(max, state->pending.size() - state->offset);
    std::memcpy(buffer, state->pending.data() + state->offset, n);
    state->offset += n;
    return static_cast<ssize_t>(n);
}

void FreeStream(void* cls) { delete static_cast<StreamState*>(cls); }

bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

struct Framing {
    int contentLengths = 0;
    bool zeroLength = true;
    bool chunked = false;
};

MHD_Result CountFraming(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    auto* framing = static_cast<Framing*>(cls);
    if (SameName(key, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        ++framing->contentLengths;
        framing->zeroLength = framing->zeroLength && value && std::strcmp(value, "0") == 0;
    } else if (SameName(key, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
        framing->chunked = true;
    }
    return MHD_YES;
}

}  // namespace

struct HttpServer::Impl {
    Sources sources;
    MHD_Daemon* daemon = nullptr;
    RequestDeadlines deadlines{std::chrono::seconds(RequestSeconds)};

    static void* OnRequestLine(void*, const char* uri, MHD_Connection*)
    {
        auto* state = new RequestState;
        state->target = uri ? uri : "";
        return state;
    }

    static void OnConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code)
    {
        auto* impl = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            impl->deadlines.forget(connection);
            return;
        }
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            impl->deadlines.awaitRequest(connection, static_cast<std::intptr_t>(info->connect_fd));
    }

    static void OnCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code)
    {
        delete static_cast<RequestState*>(*context);
        *context = nullptr;
        // Kept alive: the next request's headers are due in time too.
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK && info)
            static_cast<Impl*>(cls)->deadlines.awaitRequest(connection, static_cast<std::intptr_t>(info->connect_fd));
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                                const char*, const char*, std::size_t* uploadSize, void** context)
    {
        auto* impl = static_cast<Impl*>(cls);
        auto* state = static_cast<RequestState*>(*context);
        if (!state)
            return MHD_NO;
        if (state->answered) {
            *uploadSize = 0;  // a body announced is never read: the connection closes after the answer
            return MHD_YES;
        }
        state->answered = true;
        impl->deadlines.forget(connection);
        Framing framing;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CountFraming, &framing);
        Reply reply;
        bool close = framing.chunked || !framing.zeroLength;
        try {
            if (framing.contentLengths > 1 || (framing.chunked && framing.contentLengths > 0)) {
                reply = {400, "text/plain; charset=utf-8", "the body's length is said more than once\n", {}, {}};
                close = true;
            } else {
                const std::size_t bodyLength = framing.chunked || !framing.zeroLength ? 1 : 0;
                reply = HandleRequest({method, state->target, bodyLength}, impl->sources);
            }
        } catch (const std::exception&) {
            reply = {500, "text/plain; charset=utf-8", "internal error\n", {}, {}};
        }
        return Queue(connection, std::move(reply), close);
    }

    static MHD_Result Queue(MHD_Connection* connection, Reply reply, bool close)
    {
        MHD_Response* response = nullptr;
        if (reply.stream) {
            auto* stream = new StreamState{std::move(reply.stream), {}, 0, false};
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, StreamBlockBytes, ReadStream, stream,
                                                         FreeStream);
            if (!response)
                FreeStream(stream);
        } else {
            response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
        }
        if (!response)
            return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        for (const auto& [name, value] : reply.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        if (close)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        return queued;
    }
};

HttpServer::HttpServer(Sources sources) : impl_(std::make_unique<Impl>()) { impl_->sources = std::move(sources); }

HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(const ListenAddress& address, std::string& error)
{
    const std::optional<ListenSocket> socket = OpenListenSocket(address, error);
    if (!socket)
        return false;
    Impl* impl = impl_.get();
    // One thread for every connection, on the system's best poll (epoll on Linux); connections suspended
    // while a password is checked elsewhere.
    impl->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO, 0, nullptr, nullptr, &Impl::OnRequest, impl,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(socket->handle),
        MHD_OPTION_CONNECTION_LIMIT, MaxConnections,
        MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemoryBytes,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::OnRequestLine, impl,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::OnConnection, impl,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::OnCompleted, impl,
        MHD_OPTION_END);
    if (!impl->daemon) {
        CloseSocket(socket->handle);
        error = "cannot serve on " + address.host + ":" + std::to_string(socket->port) +
                ": the HTTP library would not start";
        return false;
    }
    port_ = socket->port;
    return true;
}

void HttpServer::stop()
{
    if (impl_->daemon)
        MHD_stop_daemon(impl_->daemon);
    impl_->daemon = nullptr;
}

}  // namespace monitor
