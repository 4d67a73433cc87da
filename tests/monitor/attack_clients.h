// Clients that try to hold or flood the monitor's HTTP server, over plain sockets (POSIX), and the
// monitor as a real process to aim them at. The tests and the attack benchmark (bench/monitor) use both.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace attack {

using Clock = std::chrono::steady_clock;

inline int Connect(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

inline bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Everything the server sends until it closes, or until `limit` has passed.
inline std::string ReadToEnd(int fd, Clock::duration limit)
{
    std::string answer;
    const auto end = Clock::now() + limit;
    char buffer[16384];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

struct Exchange {
    std::string answer;  // head and body as sent; empty when no connection
    double ms = 0;       // from connecting to the server's close
};

// One request on a connection of its own, read until the server closes (the request should ask it to).
inline Exchange Ask(std::uint16_t port, std::string_view request, Clock::duration limit = std::chrono::seconds(10))
{
    const auto start = Clock::now();
    Exchange e;
    const int fd = Connect(port);
    if (fd < 0)
        return e;
    if (SendAll(fd, request))
        e.answer = ReadToEnd(fd, limit);
    close(fd);
    e.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return e;
}

inline std::string Get(std::string_view target, std::string_view headers = {})
{
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: attack\r\nConnection: close\r\n" +
           std::string(headers) + "\r\n";
}

inline std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// Connections held open: silent ones, or slow ones sending a request's head a byte every `period` on a
// thread of their own, never finishing it, and connecting again when the server cuts one.
class HeldClients {
public:
    HeldClients(std::uint16_t port, int count, std::optional<Clock::duration> period) : port_(port), period_(period)
    {
        for (int i = 0; i < count; ++i)
            if (const int fd = Connect(port); fd >= 0)
                fds_.push_back(fd);
        if (period_)
            thread_ = std::thread([this] { drip(); });
    }
    ~HeldClients()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (const int fd : fds_)
            close(fd);
    }
    HeldClients(const HeldClients&) = delete;
    HeldClients& operator=(const HeldClients&) = delete;
    std::size_t connected() const { return fds_.size(); }

private:
    void drip()
    {
        static constexpr std::string_view Head = "GET /metrics HTTP/1.1\r\nHost: attack\r\nX-Slow: ";
        std::vector<std::size_t> at(fds_.size(), 0);
        while (!stop_) {
            for (std::size_t i = 0; i < fds_.size(); ++i) {
                const char byte = at[i] < Head.size() ? Head[at[i]] : 'a';
                if (send(fds_[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                    ++at[i];
                } else if (const int fd = Connect(port_); fd >= 0) {
                    close(fds_[i]);
                    fds_[i] = fd;
                    at[i] = 0;
                }
            }
            for (auto until = Clock::now() + *period_; !stop_ && Clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::uint16_t port_;
    std::optional<Clock::duration> period_;
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A header line of `bytes`, sent as fast as the server takes it: how much it took before it cut the
// connection (all of it when it never did).
inline std::size_t FloodHeader(std::uint16_t port, std::size_t bytes)
{
    const int fd = Connect(port);
    if (fd < 0)
        return 0;
    std::size_t sent = 0;
    const std::string chunk(64 * 1024, 'a');
    if (SendAll(fd, "GET /metrics HTTP/1.1\r\nHost: attack\r\nX-Flood: "))
        while (sent < bytes && SendAll(fd, chunk))
            sent += chunk.size();
    close(fd);
    return sent;
}

// Resident memory of a process now and at its peak, in KiB (VmRSS, VmHWM).
struct Memory {
    long rssKiB = 0;
    long peakKiB = 0;
};
inline Memory MemoryOf(pid_t pid)
{
    Memory m;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            m.rssKiB = std::stol(line.substr(6));
        if (line.starts_with("VmHWM:"))
            m.peakKiB = std::stol(line.substr(6));
    }
    return m;
}

// The monitor started as a program, its standard error taken: `startLine` is its first line, `port`
// the one it says it listens on. Ended with SIGTERM.
class MonitorProcess {
public:
    MonitorProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment = {})
    {
        int pipe[2];
        if (pipe2(pipe, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipe[1], 2);
            unsetenv("JOURNAL_STREAM");
            for (const std::string& e : environment)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(pipe[1]);
        err_ = pipe[0];
        startLine = readLine(std::chrono::seconds(20));
        std::smatch m;
        if (std::regex_search(startLine, m, std::regex("listening on [^ ]*:([0-9]+)[ ,]")))
            port = static_cast<std::uint16_t>(std::stoi(m[1]));
    }
    ~MonitorProcess()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGTERM);
            wait();
        }
        if (err_ >= 0)
            close(err_);
    }
    MonitorProcess(const MonitorProcess&) = delete;
    MonitorProcess& operator=(const MonitorProcess&) = delete;

    // Its exit status (or 128 + signal), once it has ended.
    int wait()
    {
        if (!status_) {
            int raw = 0;
            waitpid(pid_, &raw, 0);
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        return *status_;
    }
    bool running()
    {
        int raw = 0;
        if (!status_ && waitpid(pid_, &raw, WNOHANG) == pid_)
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return !status_;
    }
    pid_t pid() const { return pid_; }
    // What it wrote to standard error after the first line, up to its end or `limit`.
    std::string rest(Clock::duration limit) { return ReadToEnd(err_, limit); }

    std::string startLine;
    std::uint16_t port = 0;

private:
    std::string readLine(Clock::duration limit)
    {
        std::string line;
        const auto end = Clock::now() + limit;
        char c;
        while (Clock::now() < end) {
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            if (read(err_, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }
    pid_t pid_ = -1;
    int err_ = -1;
    std::optional<int> status_;
};

}  // namespace attack
