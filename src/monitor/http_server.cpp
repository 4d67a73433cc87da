/*
 * Serves HandleRequest over libmicrohttpd. One MHD thread runs every connection and calls
 * OnRequest several times for a request, whose RequestState remembers how far it has come: body
 * framing, client certificate and password are checked in that order before the answer is made.
 * Password checks and deferred answers run elsewhere while the connection is suspended; they leave
 * their result in the RequestState and resume the connection, and the next OnRequest call sends
 * the reply. stop() has to end that outside work before it stops the daemon.
 */
#include "monitor/http_server.h"

#include <microhttpd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "monitor/deferred_answers.h"
#include "monitor/listen_socket.h"
#include "monitor/password_check.h"
#include "monitor/request_deadlines.h"

namespace monitor {

namespace {

// What MHD hands the stream a piece at a time.
constexpr std::size_t StreamBlockBytes = 16 * 1024;

constexpr const char* PlainText = "text/plain; charset=utf-8";

// One request, from its request line (the raw target, which MHD otherwise gives only decoded) to its end.
struct RequestState {
    // New becomes Answered directly, or by way of Checking (a password check runs) or Making (a
    // deferred answer is made); Checking can lead on to Making. The connection is suspended during
    // those two.
    enum class Phase { New, Checking, Making, Answered };
    std::string target;
    bool body = false;  // one announced
    Phase phase = Phase::New;
    // Atomic, as the check's callback writes it and the server's thread reads it. It starts as
    // Refused, so a verdict that was never set lets nobody in.
    std::atomic<PasswordCheck::Verdict> verdict{PasswordCheck::Verdict::Refused};  // of the check, once resumed
    // Needs no lock: it is written before the connection is resumed and read only after.
    Reply made;  // a deferred answer, once resumed
};

// Belongs to the MHD response, which frees it through FreeStream. `offset` counts the bytes of
// `pending` already handed out and never passes its size.
struct StreamState {
    Stream stream;
    std::string pending;
    std::size_t offset = 0;
    bool ended = false;
};

// Cuts the stream's pieces to the size MHD asks for. A piece of 40,000 bytes read 16,384 at a time
// goes out as 16,384, 16,384 and 7,232, and only then is the next one made. The position MHD
// passes is ignored, since the stream only moves forward.
ssize_t ReadStream(void* cls, std::uint64_t, char* buffer, std::size_t max)
{
    auto* state = static_cast<StreamState*>(cls);
    try {
        // A loop, because a piece may be empty while more follows, as when the samples exactly
        // fill the last page of a history.
        while (state->offset == state->pending.size()) {
            if (state->ended)
                return MHD_CONTENT_READER_END_OF_STREAM;
            state->pending.clear();
            state->offset = 0;
            const StreamStep step = state->stream(state->pending);
            if (step == StreamStep::Failed)
                return MHD_CONTENT_READER_END_WITH_ERROR;
            // Only noted here: the last piece still has to go out, and the end is told to MHD once
            // it is used up.
            state->ended = step == StreamStep::End;
        }
    } catch (const std::exception&) {
        // MHD is a C library, so no exception may pass through it. The error code makes it cut the
        // connection, which shows the client that the answer is incomplete.
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    const std::size_t n = std::min(max, state->pending.size() - state->offset);
    std::memcpy(buffer, state->pending.data() + state->offset, n);
    state->offset += n;
    return static_cast<ssize_t>(n);
}

void FreeStream(void* cls) { delete static_cast<StreamState*>(cls); }

// Compares header names, whose case does not matter in HTTP. The cast is needed because
// std::tolower is undefined for negative char values.
bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Both must have ended together: "Allow" and "Allowed" agree up to the end of the shorter one
    // and still differ.
    return *a == *b;
}

struct Framing {
    int contentLengths = 0;
    // Stays true while every Content-Length seen is exactly "0", and also when there is none; any
    // other text counts as a body.
    bool zeroLength = true;
    bool chunked = false;
};

// MHD calls this for each request header, and MHD_YES asks for the next. Any Transfer-Encoding at
// all is taken as a chunked body.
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
    WebConfig web;
    std::unique_ptr<PasswordCheck> passwords;  // with basic_auth_users
    // A member because start() gives MHD a pointer to its text.
    std::string priorities;
    DeferredAnswers deferred;
    MHD_Daemon* daemon = nullptr;
    RequestDeadlines deadlines{std::chrono::seconds(RequestSeconds)};

    // What is returned here becomes the `*context` that OnRequest and OnCompleted get for the same
    // request. OnCompleted deletes it.
    static void* OnRequestLine(void*, const char* uri, MHD_Connection*)
    {
        auto* state = new RequestState;
        state->target = uri ? uri : "";
        return state;
    }

    // Starts the wait for the first request's headers on a new connection, and drops the entry
    // when the connection closes, so that a descriptor used again later is not taken for the old
    // one.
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
        // Only after a request that ended well can another follow on the connection. If it closes
        // instead, OnConnection takes the entry off again.
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK && info)
            static_cast<Impl*>(cls)->deadlines.awaitRequest(connection, static_cast<std::intptr_t>(info->connect_fd));
    }

    // Called first when the headers are in, then again for what follows them and after each
    // resume, so every call starts from the phase. Replies are queued already on the first call,
    // without waiting for a body.
    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char*, const char* method,
                                const char*, const char*, std::size_t* uploadSize, void** context)
    {
        auto* impl = static_cast<Impl*>(cls);
        auto* state = static_cast<RequestState*>(*context);
        if (!state)
            return MHD_NO;
        switch (state->phase) {
        case RequestState::Phase::Answered:
            *uploadSize = 0;  // a body announced is never read: the connection closes after the answer
            return MHD_YES;
        case RequestState::Phase::Making:
            // The deferred answer is ready and the connection resumed; the phase moves on first,
            // so the reply is queued only once.
            state->phase = RequestState::Phase::Answered;
            return impl->queue(connection, std::move(state->made), state->body);
        case RequestState::Phase::Checking:
            switch (state->verdict.load()) {
            case PasswordCheck::Verdict::Passed: return impl->answer(connection, *state, method);
            case PasswordCheck::Verdict::Refused: return impl->refuse(connection, *state, 401, "a user and password are needed\n");
            case PasswordCheck::Verdict::TooMany:
                return impl->refuse(connection, *state, 429, "too many attempts at once: try again later\n");
            }
            return MHD_NO;
        case RequestState::Phase::New: break;
        }
        // The headers have arrived, so their deadline no longer applies, however long a check or
        // an analysis takes.
        impl->deadlines.forget(connection);
        Framing framing;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CountFraming, &framing);
        state->body = framing.chunked || !framing.zeroLength;
        // Two lengths, even equal ones, or a length beside a transfer encoding are refused: a
        // proxy in front might read them differently and disagree on where the next request
        // starts.
        if (framing.contentLengths > 1 || (framing.chunked && framing.contentLengths > 0))
            return impl->refuse(connection, *state, 400, "the body's length is said more than once\n");
        // A certificate that was presented and refused fails in every mode but None. A missing one
        // fails only under RequireAndVerify.
        if (impl->web.tls && impl->web.tls->clientAuth != ClientAuth::None) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
            const PeerCertificate peer = ClientCertificate(info ? info->tls_session : nullptr);
            if (peer == PeerCertificate::Refused ||
                (peer == PeerCertificate::None && impl->web.tls->clientAuth == ClientAuth::RequireAndVerify))
                return impl->refuse(connection, *state, 403, "a client certificate signed by a trusted authority is needed\n");
        }
        if (!impl->passwords)
            return impl->answer(connection, *state, method);
        // MHD allocates both texts and leaves them to the caller, so they are copied into strings
        // and given back with MHD_free.
        char* password = nullptr;
        char* user = MHD_basic_auth_get_username_password(connection, &password);
        const std::string name = user ? user : "", secret = password ? password : "";
        if (password) {
            std::memset(password, 0, secret.size());
            MHD_free(password);
        }
        if (user)
            MHD_free(user);
        if (!user)  // asked without a password: no attempt, no delay
            return impl->refuse(connection, *state, 401, "a user and password are needed\n");
        // A pair the checker already knows is answered at once, without suspending the connection.
        if (impl->passwords->known(name, secret))
            return impl->answer(connection, *state, method);
        // Suspended before the check is handed over, so that its end never comes before the suspension.
        state->phase = RequestState::Phase::Checking;
        MHD_suspend_connection(connection);
        // The callback may keep plain pointers: a suspended connection does not complete, so
        // `state` lives until the resume. The verdict must be stored before that call, as the
        // server's thread may finish the request and free `state` right after it.
        impl->passwords->check(ClientOf(connection), name, secret, [state, connection](PasswordCheck::Verdict verdict) {
            state->verdict = verdict;
            MHD_resume_connection(connection);
        });
        // No reply is queued yet; MHD_YES keeps the request open until the connection is resumed.
        return MHD_YES;
    }

    static std::string ClientOf(MHD_Connection* connection)
    {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        return info ? ClientAddressText(info->client_addr) : std::string();
    }

    MHD_Result answer(MHD_Connection* connection, RequestState& state, const char* method)
    {
        // Set before the route runs; defer() puts Making in its place if the answer is not ready
        // yet.
        state.phase = RequestState::Phase::Answered;
        Reply reply;
        try {
            reply = HandleRequest({method, state.target, state.body ? std::size_t(1) : 0}, sources);
        } catch (const std::exception&) {
            // Replaces whatever the route had begun, and keeps the exception out of MHD's C code.
            reply = {500, PlainText, "internal error\n", {}, {}, {}};
        }
        if (reply.deferred)
            return defer(connection, state, std::move(reply.deferred));
        return queue(connection, std::move(reply), state.body);
    }

    // Made on the deferred answers' thread while the connection waits; suspended before the job is
    // handed over, so that its end never comes before the suspension.
    MHD_Result defer(MHD_Connection* connection, RequestState& state, std::function<Reply()> make)
    {
        state.phase = RequestState::Phase::Making;
        MHD_suspend_connection(connection);
        RequestState* waiting = &state;
        // The job is called with `made` false when it is not to do its work, and then fills in a
        // 503, so the waiting connection is resumed in either case. Nothing may touch `waiting`
        // after the resume.
        const bool taken = deferred.post([waiting, connection, make = std::move(make)](bool made) {
            try {
                waiting->made = made ? make() : Reply{503, PlainText, "the monitor is stopping\n", {}, {}, {}};
            } catch (const std::exception&) {
                waiting->made = {500, PlainText, "internal error\n", {}, {}, {}};
            }
            MHD_resume_connection(connection);
        });
        // A job not taken never runs, so the 503 and the resume happen here. The connection is
        // already suspended, so this reply too goes out through the Making phase.
        if (!taken) {
            state.made = {503, PlainText, "busy with other analyses: try again shortly\n", {{"Retry-After", "2"}}, {}, {}};
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }

    MHD_Result refuse(MHD_Connection* connection, RequestState& state, int status, const char* why)
    {
        state.phase = RequestState::Phase::Answered;
        Reply reply{status, PlainText, why, {}, {}, {}};
        // The header a 401 needs for a browser to ask for the user and password.
        if (status == 401)
            reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"tempravox-monitor\", charset=\"UTF-8\"");
        // After a 400 the end of the request may be in doubt, and an announced body is not read,
        // so neither connection can carry another request. A 401 without a body leaves it open for
        // the next try.
        return queue(connection, std::move(reply), status == 400 || state.body);
    }

    MHD_Result queue(MHD_Connection* connection, Reply reply, bool close)
    {
        MHD_Response* response = nullptr;
        if (reply.stream) {
            // The response owns the stream state from the moment it is created, so it is freed by
            // hand only when the creation failed. With its size unknown, MHD sends the body
            // chunked to HTTP/1.1 clients.
            auto* stream = new StreamState{std::move(reply.stream), {}, 0, false};
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, StreamBlockBytes, ReadStream, stream,
                                                         FreeStream);
            if (!response)
                FreeStream(stream);
        } else {
            // Copied, because `reply` is gone when this function returns, and MHD sends the body
            // later.
            response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
        }
        if (!response)
            return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        // The configuration's headers win over a route's of the same name.
        for (const auto& header : reply.headers)
            if (std::none_of(web.headers.begin(), web.headers.end(),
                             [&](const auto& h) { return SameName(h.first.c_str(), header.first.c_str()); }))
                MHD_add_response_header(response, header.first.c_str(), header.second.c_str());
        for (const auto& [name, value] : web.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        if (close)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // Gives up only this function's reference: a queued response keeps its own until it has
        // been sent.
        MHD_destroy_response(response);
        return queued;
    }
};

HttpServer::HttpServer(Sources sources, WebConfig web) : impl_(std::make_unique<Impl>())
{
    impl_->sources = std::move(sources);
    impl_->web = std::move(web);
    // With no users `passwords` stays null, which OnRequest takes to mean that no password is
    // asked for.
    if (!impl_->web.users.empty())
        impl_->passwords = std::make_unique<PasswordCheck>(impl_->web.users);
    if (impl_->web.tls) {
        // GnuTLS's defaults from the least version up.
        static constexpr const char* Versions[] = {"TLS1.3", "TLS1.2", "TLS1.1", "TLS1.0"};
        const std::string& least = impl_->web.tls->minVersion;
        // Every version is taken out first, then added back from the newest down to the least one
        // allowed. For "TLS12" the loop adds TLS1.3 and TLS1.2 and stops, as characters 3 and 5 of
        // "TLS1.2" are 1 and 2.
        impl_->priorities = "NORMAL:-VERS-ALL";
        for (const char* version : Versions) {
            impl_->priorities += std::string(":+VERS-") + version;
            if (least == std::string("TLS") + version[3] + version[5])
                break;
        }
    }
}

// The daemon's callbacks hold a plain pointer to Impl, so its thread has to be gone before impl_
// is released.
HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(const ListenAddress& address, std::string& error)
{
    const std::optional<ListenSocket> socket = OpenListenSocket(address, error);
    if (!socket)
        return false;
    Impl* impl = impl_.get();
    // One thread for every connection, on the system's best poll (epoll on Linux); connections suspended
    // while a password is checked elsewhere.
    const std::optional<TlsSettings>& tls = impl->web.tls;
    // Without TLS the first item is already MHD_OPTION_END, so MHD reads none of those after it.
    // The client authorities come last for the same reason: left out, they end the list without
    // hiding another option.
    const MHD_OptionItem tlsOptions[] = {
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, tls ? const_cast<char*>(tls->certificatePem.c_str()) : nullptr},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, tls ? const_cast<char*>(tls->keyPem.c_str()) : nullptr},
        {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(impl->priorities.c_str())},
        {tls && !tls->clientCaPem.empty() ? MHD_OPTION_HTTPS_MEM_TRUST : MHD_OPTION_END, 0,
         tls ? const_cast<char*>(tls->clientCaPem.c_str()) : nullptr},
        {MHD_OPTION_END, 0, nullptr},
    };
    // The port argument is 0 because the socket is already open and handed over by option.
    // MHD_ALLOW_SUSPEND_RESUME is what permits the suspensions in OnRequest and defer().
    impl->daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_ALLOW_SUSPEND_RESUME | (tls ? MHD_USE_TLS : 0), 0,
        nullptr, nullptr, &Impl::OnRequest, impl,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(socket->handle),
        MHD_OPTION_CONNECTION_LIMIT, MaxConnections,
        MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemoryBytes,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::OnRequestLine, impl,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::OnConnection, impl,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::OnCompleted, impl,
        MHD_OPTION_ARRAY, tlsOptions,
        MHD_OPTION_END);
    if (!impl->daemon) {
        // No daemon has taken the socket over, so it is closed here, and the address is free for
        // another try.
        CloseSocket(socket->handle);
        error = "cannot serve on " + address.host + ":" + std::to_string(socket->port) +
                (tls ? ": the TLS certificate, key or client authorities were refused" : ": the HTTP library would not start");
        return false;
    }
    port_ = socket->port;
    return true;
}

void HttpServer::stop()
{
    // No connection may stay suspended in a password check or a deferred answer once the server stops.
    if (impl_->passwords)
        impl_->passwords->stop();
    // Must come before MHD_stop_daemon, which requires that no connection is still suspended.
    impl_->deferred.stop();
    if (impl_->daemon)
        MHD_stop_daemon(impl_->daemon);
    // Cleared so that the destructor, running after an explicit stop(), does not stop the daemon a
    // second time.
    impl_->daemon = nullptr;
}

}  // namespace monitor
