/*
 * Runs the queued password checks one at a time on a thread of its own. check() puts a job in
 * jobs_ and wakes run(), which takes the first job whose client is due, does the bcrypt work with
 * the mutex released, then updates clients_ and known_ and calls the job's callback. known()
 * answers from the digests kept there, without bcrypt. mutex_ guards all of this state but users_,
 * which is const and read without it.
 */
#include "monitor/password_check.h"

#include <algorithm>

namespace monitor {

namespace {

// A name no one has still costs a bcrypt, so that the time of a refusal tells nothing about the names.
constexpr const char* NoOnesHash = "$2b$10$84d0zJrkfOMTSMMhAo0..OwvSJoJ.w6w8NOJmN2yvz9k8hOYbVIGW";

}  // namespace

// thread_ is the last member declared, so everything run() touches is constructed before the
// thread starts.
PasswordCheck::PasswordCheck(std::map<std::string, std::string> users) : users_(std::move(users)), thread_([this] { run(); }) {}

PasswordCheck::~PasswordCheck() { stop(); }

void PasswordCheck::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The destructor calls stop() again after an explicit stop(); joining a thread twice would
    // throw.
    if (thread_.joinable())
        thread_.join();
}

bool PasswordCheck::known(const std::string& user, const std::string& password)
{
    const auto hash = users_.find(user);
    if (hash == users_.end())
        return false;
    const Digest digest = CredentialDigest(user, password, hash->second);
    const std::lock_guard lock(mutex_);
    bool found = false;
    // Goes through all pairs without ending at a match, so the time taken does not tell which one
    // it was.
    for (const Digest& d : known_)
        found |= SameDigest(d, digest);
    return found;
}

void PasswordCheck::check(const std::string& client, const std::string& user, const std::string& password,
                          std::function<void(Verdict)> done)
{
    {
        const std::lock_guard lock(mutex_);
        ClientState& state = clients_[client];
        // Once stopping_ is set run() may have ended, and a job queued then would never be
        // answered.
        if (!stopping_ && state.waiting < MaxWaitingPerClient) {
            ++state.waiting;
            jobs_.push_back({client, user, password, std::move(done)});
            changed_.notify_all();
            return;
        }
    }
    done(Verdict::TooMany);
}

bool PasswordCheck::passes(const std::string& user, const std::string& password)
{
    // An unknown name is refused even if the password happens to match NoOnesHash.
    const auto hash = users_.find(user);
    const bool matches = BcryptMatches(password, hash == users_.end() ? NoOnesHash : hash->second);
    return matches && hash != users_.end();
}

void PasswordCheck::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        if (stopping_) {
            for (Job& job : jobs_)
                job.done(Verdict::Refused);
            jobs_.clear();
            return;
        }
        // The first job whose client may be checked now; else sleep until the soonest may.
        const auto now = Clock::now();
        auto due = jobs_.end();
        auto soonest = Clock::time_point::max();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            const Clock::time_point notBefore = clients_[it->client].notBefore;
            if (notBefore <= now) {
                due = it;
                break;
            }
            soonest = std::min(soonest, notBefore);
        }
        if (due == jobs_.end()) {
            // soonest is still max only when jobs_ is empty, so there is no time to wait for, only
            // a change.
            if (soonest == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, soonest);
            continue;
        }
        // Taken out of the queue before the unlock, as check() may add jobs while bcrypt runs.
        Job job = std::move(*due);
        jobs_.erase(due);
        lock.unlock();
        const bool ok = passes(job.user, job.password);
        lock.lock();
        ClientState& state = clients_[job.client];
        --state.waiting;
        if (ok) {
            if (known_.size() == MaxKnownPairs)
                known_.clear();
            known_.push_back(CredentialDigest(job.user, job.password, users_.at(job.user)));
            state.failures = 0;
            state.notBefore = {};
        } else {
            // The first failure gives 250 ms, the second 500 ms, the sixth 250 ms * 32 = 8 s,
            // which is LastDelay. The cap of 16 keeps the shift at 15 or less, so the product
            // cannot overflow.
            state.failures = std::min(state.failures + 1, 16);
            state.notBefore = Clock::now() + std::min<Clock::duration>(FirstDelay * (1 << (state.failures - 1)), LastDelay);
        }
        // Clients with nothing waiting and no delay left are forgotten: the map holds the ones that matter.
        std::erase_if(clients_, [now = Clock::now()](const auto& entry) {
            return entry.second.waiting == 0 && entry.second.notBefore <= now;
        });
        job.password.assign(job.password.size(), '\0');
        // Released for the callback, which may then call known() or check() without a deadlock.
        lock.unlock();
        job.done(ok ? Verdict::Passed : Verdict::Refused);
        lock.lock();
    }
}

}  // namespace monitor
