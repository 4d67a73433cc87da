// Whole-process benchmark: the floor window, the floor with the window's captions (the text floor), the
// demo on one unit, the demo with its History window open on a month of simulated history and the
// program with no unit, each under its own virtual X server, and, where given, the monitor daemon with
// no unit and on one simulated unit streaming, in interleaved rounds. For each it measures, over a window of steady
// running after start-up:
//   - CPU: time on a processor of all its threads (/proc/PID/task/*/schedstat), % of one core;
//   - wake-ups: times any of its threads was put on a processor, per second;
//   - writes: write system calls per second (/proc/PID/io): requests to the X server, and the event
//     loop's writes to its own wake-up descriptor when a watch changes;
//   - RSS: resident memory at the window's start and end, and the peak (VmHWM);
//   - first paint: from exec to the first pixel that changes in the X server's framebuffer;
//   - the X server's own CPU, as the work the program makes it do.
// Medians over the rounds, and the median of each round's ratio to the floor of the same round (for
// memory, the difference); first paint also against the text floor. It reports; it never judges, and its exit status says only whether it could
// run.
//
// The daemon paints nothing: it has no first paint, and gets a free port on 127.0.0.1 and a store of
// its own in a temporary folder.
//
//   process_bench [--seconds S] [--settle S] [--rounds N] [--only NAME,...] FLOOR DEMO PROGRAM
//                 [MONITOR MONITOR_ON_SIM]
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The X server and the program running now, ended with the benchmark when it is interrupted.
volatile sig_atomic_t runningServer = 0;
volatile sig_atomic_t runningProgram = 0;

void endChildren(int signal)
{
    if (runningProgram > 0)
        kill(static_cast<pid_t>(runningProgram), SIGKILL);
    if (runningServer > 0)
        kill(static_cast<pid_t>(runningServer), SIGTERM);
    _exit(128 + signal);
}

struct Subject {
    std::string name;
    std::vector<std::string> argv;
    bool daemon = false;  // paints nothing; listens and keeps a store
};

// Counters of a process at one moment, summed over its threads.
struct Counters {
    double cpuNs = 0;
    double wakeUps = 0;
    double writes = 0;
    double rssKiB = 0;
};

struct Run {
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    double writesPerSecond = 0;
    double rssStartMiB = 0;
    double rssEndMiB = 0;
    double peakRssMiB = 0;
    double firstPaintMs = 0;
    double serverCpuPercent = 0;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "key" in a "key value" file such as /proc/PID/status or /proc/PID/io.
double field(const std::string& text, const std::string& key)
{
    const auto at = text.find(key);
    return at == std::string::npos ? 0 : std::strtod(text.c_str() + at + key.size(), nullptr);
}

Counters sample(pid_t pid)
{
    Counters counters;
    const std::string base = "/proc/" + std::to_string(pid);
    if (DIR* tasks = opendir((base + "/task").c_str())) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.')
                continue;
            // schedstat: ns on a processor, ns waiting for one, times put on one.
            std::istringstream stat(readFile(base + "/task/" + entry->d_name + "/schedstat"));
            double onCpu = 0, waiting = 0, slices = 0;
            stat >> onCpu >> waiting >> slices;
            counters.cpuNs += onCpu;
            counters.wakeUps += slices;
        }
        closedir(tasks);
    }
    counters.writes = field(readFile(base + "/io"), "syscw:");
    counters.rssKiB = field(readFile(base + "/status"), "VmRSS:");
    return counters;
}

double peakRssKiB(pid_t pid) { return field(readFile("/proc/" + std::to_string(pid) + "/status"), "VmHWM:"); }

// A virtual X server of its own, its framebuffer mapped so that the first paint can be seen.
class VirtualScreen {
public:
    VirtualScreen()
    {
        char dir[] = "/tmp/process-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            throw std::runtime_error("no temporary folder");
        dir_ = dir;
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-fbdir", dir_.c_str(),
                   "-nolisten", "tcp", "-br", "-nocursor", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        runningServer = pid_;
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            throw std::runtime_error("Xvfb did not start (is it installed?)");
        display_ = ":" + number;

        const std::string framebuffer = dir_ + "/Xvfb_screen0";
        const int fd = open(framebuffer.c_str(), O_RDONLY);
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0)
            throw std::runtime_error("no framebuffer file");
        size_ = static_cast<std::size_t>(info.st_size);
        pixels_ = static_cast<const char*>(mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0));
        close(fd);
        if (pixels_ == MAP_FAILED)
            throw std::runtime_error("framebuffer not mapped");
        blank_.assign(pixels_, pixels_ + size_);
    }

    ~VirtualScreen()
    {
        munmap(const_cast<char*>(pixels_), size_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        runningServer = 0;
        std::remove((dir_ + "/Xvfb_screen0").c_str());
        rmdir(dir_.c_str());
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }
    bool painted() const { return std::memcmp(pixels_, blank_.data(), size_) != 0; }

private:
    std::string dir_;
    pid_t pid_ = -1;
    std::string display_;
    const char* pixels_ = nullptr;
    std::size_t size_ = 0;
    std::vector<char> blank_;
};

pid_t launch(const Subject& subject, const std::string& display)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        // No session bus: without one, Qt's input-method plugin would have the bus library start a
        // daemon for each fresh X server, tens of milliseconds before the first paint of every program.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : subject.argv)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A port on 127.0.0.1 that nothing listens on now.
int FreePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                       && getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (probe >= 0)
        close(probe);
    if (!bound)
        throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

// The daemon's store, removed with its journal files after the run.
class StoreFolder {
public:
    StoreFolder()
    {
        char dir[] = "/tmp/process-bench-store-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            throw std::runtime_error("no temporary folder");
        dir_ = dir;
    }
    ~StoreFolder() { std::filesystem::remove_all(dir_); }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;
    std::string store() const { return dir_ + "/history.sqlite"; }

private:
    std::string dir_;
};

std::optional<Run> measure(Subject subject, double settleSeconds, double windowSeconds)
{
    VirtualScreen screen;
    const StoreFolder folder;
    if (subject.daemon)
        subject.argv.insert(subject.argv.end(),
                            {"--listen", "127.0.0.1:" + std::to_string(FreePort()), "--store", folder.store()});
    const auto started = Clock::now();
    const pid_t pid = launch(subject, screen.display());
    runningProgram = pid;
    Run run;
    // The month of history is recorded before the window shows, which takes a minute or two.
    constexpr double PaintLimitSeconds = 300;
    while (!subject.daemon && !screen.painted()) {
        if (waitpid(pid, nullptr, WNOHANG) == pid || seconds(Clock::now() - started) > PaintLimitSeconds) {
            std::cerr << subject.name << ": no paint within " << PaintLimitSeconds << " s\n";
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            runningProgram = 0;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!subject.daemon)
        run.firstPaintMs = 1000 * seconds(Clock::now() - started);

    // Settled from the first paint (from exec for the daemon), so that the recording above is not in it.
    const auto shown = Clock::now();
    std::this_thread::sleep_until(shown + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(settleSeconds)));
    const Counters before = sample(pid);
    const Counters serverBefore = sample(screen.pid());
    const auto windowStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(windowSeconds));
    const Counters after = sample(pid);
    const Counters serverAfter = sample(screen.pid());
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
        std::cerr << subject.name << ": ended before the window was over\n";
        runningProgram = 0;
        return std::nullopt;
    }
    const double elapsed = seconds(Clock::now() - windowStart);
    run.peakRssMiB = peakRssKiB(pid) / 1024;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    runningProgram = 0;

    run.cpuPercent = 100 * (after.cpuNs - before.cpuNs) / 1e9 / elapsed;
    run.wakeUpsPerSecond = (after.wakeUps - before.wakeUps) / elapsed;
    run.writesPerSecond = (after.writes - before.writes) / elapsed;
    run.rssStartMiB = before.rssKiB / 1024;
    run.rssEndMiB = after.rssKiB / 1024;
    run.serverCpuPercent = 100 * (serverAfter.cpuNs - serverBefore.cpuNs) / 1e9 / elapsed;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figure {
    const char* label;
    double Run::*value;
    const char* format;
    bool beside = false;  // against the floor as a difference, not a ratio
};

const Figure Figures[] = {
    {"CPU, % of one core", &Run::cpuPercent, "%.3f"},
    {"wake-ups per second", &Run::wakeUpsPerSecond, "%.1f"},
    {"write calls per second", &Run::writesPerSecond, "%.1f"},
    {"RSS at window start, MiB", &Run::rssStartMiB, "%.1f", true},
    {"RSS at window end, MiB", &Run::rssEndMiB, "%.1f", true},
    {"peak RSS, MiB", &Run::peakRssMiB, "%.1f", true},
    {"exec to first paint, ms", &Run::firstPaintMs, "%.1f"},
    {"X server CPU, % of one core", &Run::serverCpuPercent, "%.3f"},
};

std::string format(const char* pattern, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void usage()
{
    std::cerr << "usage: process_bench [--seconds S] [--settle S] [--rounds N] [--only NAME,...] FLOOR DEMO PROGRAM\n"
                 "                     [MONITOR MONITOR_ON_SIM]\n"
                 "  names: floor, text-floor, demo, demo-history, no-unit, monitor-no-unit, monitor-one-unit\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    double windowSeconds = 60, settleSeconds = 5;
    int rounds = 3;
    std::string only;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seconds" || arg == "--settle" || arg == "--rounds" || arg == "--only") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--seconds")
                windowSeconds = std::stod(value);
            else if (arg == "--settle")
                settleSeconds = std::stod(value);
            else if (arg == "--rounds")
                rounds = std::stoi(value);
            else
                only = "," + value + ",";
        } else if (!arg.empty() && arg[0] != '-') {
            programs.push_back(arg);
        } else {
            usage();
            return 2;
        }
    }
    if ((programs.size() != 3 && programs.size() != 5) || rounds < 1 || windowSeconds <= 0) {
        usage();
        return 2;
    }

    std::vector<Subject> subjects = {
        {"floor", {programs[0]}},
        {"text-floor", {programs[0], "--text"}},
        {"demo", {programs[1], "--one-unit"}},
        {"demo-history", {programs[1], "--one-unit", "--history-days", "30", "--open-history"}},
        {"no-unit", {programs[2]}},
    };
    if (programs.size() == 5) {
        subjects.push_back({"monitor-no-unit", {programs[3]}, true});
        subjects.push_back({"monitor-one-unit", {programs[4], "--units", "1"}, true});
    }
    if (!only.empty())
        subjects.erase(std::remove_if(subjects.begin(), subjects.end(),
                                      [&](const Subject& s) { return only.find("," + s.name + ",") == std::string::npos; }),
                       subjects.end());

    signal(SIGINT, endChildren);
    signal(SIGTERM, endChildren);
    std::printf("%d rounds, %.0f s after %.0f s of start-up; %ld processors\n", rounds, windowSeconds, settleSeconds,
                sysconf(_SC_NPROCESSORS_ONLN));
    // runs[subject][round]
    std::vector<std::vector<Run>> runs(subjects.size());
    for (int round = 1; round <= rounds; ++round)
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            try {
                const auto run = measure(subjects[s], settleSeconds, windowSeconds);
                if (!run)
                    return 1;
                runs[s].push_back(*run);
                std::printf("round %d %-8s cpu %.3f %%  wake-ups %.1f/s  writes %.1f/s  rss %.1f -> %.1f MiB  peak %.1f MiB"
                            "  first paint %.1f ms  X server %.3f %%\n",
                            round, subjects[s].name.c_str(), run->cpuPercent, run->wakeUpsPerSecond,
                            run->writesPerSecond, run->rssStartMiB, run->rssEndMiB, run->peakRssMiB,
                            run->firstPaintMs, run->serverCpuPercent);
                std::fflush(stdout);
            } catch (const std::exception& error) {
                std::cerr << subjects[s].name << ": " << error.what() << "\n";
                return 1;
            }
        }

    const bool withFloor = subjects.front().name == "floor";
    std::printf("\nmedians%s\n%-30s",
                withFloor ? " (in brackets: the median of each round's ratio to the floor; for memory, the difference)" : "",
                "");
    for (const Subject& subject : subjects)
        std::printf("%-22s", subject.name.c_str());
    std::printf("\n");
    for (const Figure& figure : Figures) {
        std::printf("%-30s", figure.label);
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            std::vector<double> values, ratios;
            for (std::size_t r = 0; r < runs[s].size(); ++r) {
                const double value = runs[s][r].*figure.value;
                const double floor = runs[0][r].*figure.value;
                values.push_back(value);
                if (figure.beside)
                    ratios.push_back(value - floor);
                else if (floor > 0)
                    ratios.push_back(value / floor);
            }
            const bool none = subjects[s].daemon && figure.value == &Run::firstPaintMs;
            std::string cell = none ? "-" : format(figure.format, median(values));
            if (withFloor && s > 0 && !ratios.empty() && !none)
                cell += figure.beside ? " (" + format("%+.1f", median(ratios)) + ")"
                                      : " (" + format("%.2f", median(ratios)) + "x)";
            std::printf("%-22s", cell.c_str());
        }
        std::printf("\n");
    }
    // First paint against the text floor: Qt's own cost of loading fonts and drawing text set aside.
    const auto textFloor = std::find_if(subjects.begin(), subjects.end(), [](const Subject& s) { return s.name == "text-floor"; });
    if (textFloor != subjects.end()) {
        const std::size_t t = static_cast<std::size_t>(textFloor - subjects.begin());
        std::printf("%-30s", "first paint, x text floor");
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            std::vector<double> ratios;
            for (std::size_t r = 0; r < runs[s].size(); ++r)
                if (runs[t][r].firstPaintMs > 0)
                    ratios.push_back(runs[s][r].firstPaintMs / runs[t][r].firstPaintMs);
            const bool none = s == t || subjects[s].daemon;
            std::printf("%-22s", none ? "" : (format("%.2f", median(ratios)) + "x").c_str());
        }
        std::printf("\n");
    }
    if (withFloor)
        std::printf("\nbudgets: demo CPU <= 0.6x; no-unit CPU <= 0.02x and <= 1 wake-up/s; first paint <= 1.2x the\n"
                    "         text floor's; peak RSS <= the floor's + 8 MiB, and flat from window start to end\n"
                    "         (the monitor's own budgets are in docs/performance.md)\n");
    return 0;
}
