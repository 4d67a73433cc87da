// Answers that take long to make (a stability analysis reads and works through a month of seconds)
// are made here, one at a time on a thread of their own, while their connections wait suspended: the
// server's one thread stays free for every other client. At most MaxWaiting wait (the one being made
// among them); the server turns one more away at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace monitor {

class DeferredAnswers {
public:
    static constexpr std::size_t MaxWaiting = 4;
    // Called on the answers' thread: with true to make its answer, with false when the server stops
    // first (it must still let its connection go).
    using Job = std::function<void(bool make)>;

    DeferredAnswers();
    ~DeferredAnswers();  // stops
    DeferredAnswers(const DeferredAnswers&) = delete;
    DeferredAnswers& operator=(const DeferredAnswers&) = delete;

    // Taken unless MaxWaiting wait already or the thread has stopped.
    bool post(Job job);
    // Every job still waiting called with false, the thread ended.
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool making_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace monitor
