/*
 * Shuts down the sockets of connections that are past their deadline, from one watch thread.
 * awaitRequest() sets or renews an entry in pending_ and wakes the thread, forget() removes it,
 * and watch() sleeps until the soonest deadline.
 */
#include "monitor/request_deadlines.h"

#include <algorithm>

#include "monitor/listen_socket.h"

namespace monitor {

RequestDeadlines::RequestDeadlines(Clock::duration limit) : limit_(limit), thread_([this] { watch(); }) {}

RequestDeadlines::~RequestDeadlines()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RequestDeadlines::awaitRequest(const void* connection, std::intptr_t socket)
{
    {
        const std::lock_guard lock(mutex_);
        pending_[connection] = {socket, Clock::now() + limit_};
    }
    changed_.notify_all();
}

void RequestDeadlines::forget(const void* connection)
{
    const std::lock_guard lock(mutex_);
    pending_.erase(connection);
}

void RequestDeadlines::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second.due <= now) {
                // Done under the mutex, so once forget() has returned this thread no longer uses
                // that socket number.
                ShutdownSocket(it->second.socket);
                it = pending_.erase(it);
            } else {
                next = std::min(next, it->second.due);
                ++it;
            }
        }
        // Still max when the last entry was just shut down; the loop then waits in the empty
        // branch.
        if (next != Clock::time_point::max())
            changed_.wait_until(lock, next);
    }
}

}  // namespace monitor
