// Scrapes /metrics at a steady rate, one connection per scrape as Prometheus makes when it does not keep
// one, and prints the latency's median, 99th percentile and maximum (from the request sent to the whole
// answer read).
//
//   scrape_latency PORT [RATE_PER_S] [SECONDS]
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scrape_latency PORT [RATE_PER_S] [SECONDS]\n");
        return 2;
    }
    const int port = std::stoi(argv[1]);
    const double rate = argc > 2 ? std::stod(argv[2]) : 20;
    const double seconds = argc > 3 ? std::stod(argv[3]) : 30;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    std::vector<double> ms;
    std::size_t failed = 0, bytes = 0;
    auto next = Clock::now();
    const auto end = next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (next < end) {
        std::this_thread::sleep_until(next);
        next += period;
        httplib::Client client("127.0.0.1", port);
        const auto start = Clock::now();
        const httplib::Result result = client.Get("/metrics");
        const auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!result || result->status != 200) {
            ++failed;
            continue;
        }
        bytes = result->body.size();
        ms.push_back(took);
    }
    if (ms.empty()) {
        std::fprintf(stderr, "scrape_latency: no scrape answered\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("scrapes %zu failed %zu bytes %zu p50_ms %.3f p99_ms %.3f max_ms %.3f\n", ms.size(), failed, bytes,
                at(0.5), at(0.99), ms.back());
    return 0;
}
