// Basic authentication's passwords checked off the server's thread: bcrypt costs tens of milliseconds
// on purpose, and a guesser must not buy that time from every other client. A pair that passed is
// known at once afterwards (by its digest, never the password). Each client's failures slow its own
// next checks (a delay doubling from FirstDelay to LastDelay, forgotten after a success); a client with
// MaxWaitingPerClient checks waiting already is turned away at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "monitor/web_access.h"

namespace monitor {

class PasswordCheck {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration FirstDelay = std::chrono::milliseconds(250);
    static constexpr Clock::duration LastDelay = std::chrono::seconds(8);
    static constexpr std::size_t MaxWaitingPerClient = 4;
    static constexpr std::size_t MaxKnownPairs = 64;

    enum class Verdict { Passed, Refused, TooMany };

    explicit PasswordCheck(std::map<std::string, std::string> users);
    ~PasswordCheck();  // stops
    PasswordCheck(const PasswordCheck&) = delete;
    PasswordCheck& operator=(const PasswordCheck&) = delete;

    // Every waiting check told Refused, the checking thread ended; a check asked after it is TooMany.
    void stop();
    // A pair that passed before: at once, on the caller's thread.
    bool known(const std::string& user, const std::string& password);
    // Checked on the checking thread once this client's delay is over; `done` is called there (or at
    // once with TooMany).
    void check(const std::string& client, const std::string& user, const std::string& password,
               std::function<void(Verdict)> done);

private:
    struct Job {
        std::string client, user, password;
        std::function<void(Verdict)> done;
    };
    struct ClientState {
        int failures = 0;
        Clock::time_point notBefore{};
        std::size_t waiting = 0;
    };
    void run();
    bool passes(const std::string& user, const std::string& password);

    const std::map<std::string, std::string> users_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::map<std::string, ClientState> clients_;
    std::vector<Digest> known_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace monitor
