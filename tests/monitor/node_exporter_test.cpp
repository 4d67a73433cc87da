// The monitor's textfile read by Debian's own node_exporter (test_tools), started by the test with only
// its textfile collector on a free 127.0.0.1 port; and the families that packaging/monitoring's alert
// rules and dashboard use, each served by the monitor.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>

#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "daemon_on_bus.h"
#include "monitor/textfile.h"

extern char** environ;

namespace {

using monitor_test::Has;
using namespace std::chrono_literals;

// A port nothing listens on now (the kernel's pick for a socket bound to port 0).
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return ok ? ntohs(address.sin_port) : 0;
}

class NodeExporter {
public:
    NodeExporter(const std::filesystem::path& textfileFolder, int port) : port_(port)
    {
        const std::string program = TEMPRAVOX_TEST_TOOLS_ROOT "/usr/bin/prometheus-node-exporter";
        const std::string folder = "--collector.textfile.directory=" + textfileFolder.string();
        const std::string listen = "--web.listen-address=127.0.0.1:" + std::to_string(port);
        const char* argv[] = {program.c_str(), "--collector.disable-defaults", "--collector.textfile",
                              folder.c_str(), listen.c_str(), nullptr};
        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    }
    ~NodeExporter()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // /metrics once node_exporter answers (it takes a moment to listen).
    std::string scrape()
    {
        for (int i = 0; i < 100; ++i) {
            httplib::Client client("127.0.0.1", port_);
            if (const httplib::Result result = client.Get("/metrics"); result && result->status == 200)
                return result->body;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << "node_exporter never answered on port " << port_;
        return {};
    }

private:
    int port_;
    pid_t pid_ = -1;
};

class MonitorScraped : public monitor_test::DaemonOnBus {
protected:
    // Two units with a fix, written to the textfile folder every second.
    void startWithTwoUnits()
    {
        attach(U"TVX-A1", 1);
        attach(U"TVX-B2", 2);
        monitor::Options options = defaults();
        options.textfileDirectory = textfiles.path().string();
        options.intervalS = 1;
        start(options);
        runFor(10000);
    }

    monitor_test::TemporaryFolder textfiles;
};

TEST_F(MonitorScraped, NodeExporterServesTheTextfileFamiliesPerUnit)
{
    startWithTwoUnits();
    ASSERT_TRUE(std::filesystem::exists(textfiles.path() / monitor::TextfileName));
    NodeExporter exporter(textfiles.path(), FreePort());
    const std::string scrape = exporter.scrape();

    // node_exporter read the file without a complaint.
    EXPECT_TRUE(Has(scrape, "node_textfile_scrape_error 0\n")) << scrape;
    for (const char* serial : {"TVX-A1", "TVX-B2"}) {
        SCOPED_TRACE(serial);
        const std::string label = std::string("{serial=\"") + serial + "\"}";
        EXPECT_TRUE(Has(scrape, "tempravox_up" + label + " 1\n"));
        EXPECT_TRUE(Has(scrape, "tempravox_locked" + label + " 1\n"));
        EXPECT_TRUE(Has(scrape, "tempravox_satellites_used" + label + " "));
        EXPECT_TRUE(Has(scrape, "tempravox_lock_losses_total" + label + " 0\n"));
    }
    EXPECT_TRUE(Has(scrape, "# TYPE tempravox_lock_losses_total counter\n"));
    EXPECT_TRUE(Has(scrape, "tempravox_units 2\n"));
}

// Every tempravox_ name in the rules and the dashboards is a family the monitor serves, so that neither
// silently watches a series that never comes.
TEST_F(MonitorScraped, TheAlertRulesAndTheDashboardUseOnlyServedFamilies)
{
    startWithTwoUnits();
    const std::string served = metrics();
    const std::filesystem::path monitoring = std::filesystem::path(TEMPRAVOX_SOURCE_DIR) / "packaging/monitoring";
    const std::regex name("tempravox_[a-z_]+");
    std::set<std::string> used;
    for (const char* file : {"tempravox-alerts.yml", "tempravox-dashboard.json", "tempravox-fleet-dashboard.json"}) {
        std::ifstream in(monitoring / file);
        ASSERT_TRUE(in) << file;
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
            used.insert(it->str());
    }
    EXPECT_GE(used.size(), 10u);
    for (const std::string& family : used)
        EXPECT_TRUE(Has(served, "# TYPE " + family + " ")) << family << " is used but not served";
}

}  // namespace
