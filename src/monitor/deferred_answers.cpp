/*
 * Runs posted jobs in order on one thread: post queues a job, run takes it out and calls it
 * without the lock, and stop has the remaining ones called with false before it joins.
 */
#include "monitor/deferred_answers.h"

namespace monitor {

DeferredAnswers::DeferredAnswers() : thread_([this] { run(); }) {}

DeferredAnswers::~DeferredAnswers() { stop(); }

bool DeferredAnswers::post(Job job)
{
    {
        const std::lock_guard lock(mutex_);
        // The job being made counts too: three queued and one in the making refuse the next.
        if (stopping_ || jobs_.size() + (making_ ? 1 : 0) >= MaxWaiting)
            return false;
        jobs_.push_back(std::move(job));
    }
    changed_.notify_one();
    return true;
}

void DeferredAnswers::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void DeferredAnswers::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        making_ = !stopping_;
        const bool make = making_;
        lock.unlock();
        job(make);
        lock.lock();
        making_ = false;
    }
}

}  // namespace monitor
