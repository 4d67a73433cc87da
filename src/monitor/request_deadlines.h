// A bound on the time a client may take to send a request's headers, which the HTTP library's idle
// timeout alone does not give (a byte every few seconds keeps a connection from being idle). A
// connection whose headers are not all in by its deadline has its socket shut down; the server's
// poll then sees it end and closes it. The watch thread sleeps while no deadline is pending.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace monitor {

class RequestDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestDeadlines(Clock::duration limit);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // A request may begin on `connection` (a new connection, or the last request done): its headers
    // are due within the limit.
    void awaitRequest(const void* connection, std::intptr_t socket);
    // Its headers are in, or it is closed (told before its socket is closed, so that no other is shut).
    void forget(const void* connection);

private:
    void watch();

    struct Pending {
        std::intptr_t socket;
        Clock::time_point due;
    };
    const Clock::duration limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const void*, Pending> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace monitor
