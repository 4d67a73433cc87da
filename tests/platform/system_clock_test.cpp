// The clock through systemd-timedated, against python-dbusmock's timedated on a private bus that the
// test starts itself. Every clock here is built with that bus and a recording direct setter, so no
// path can reach the machine's bus or clock_settime.
#include "platform/linux/system_clock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

// POSIX leaves this declaration to the program. It has to stand outside the namespaces to name the
// C library's variable.
extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// A process of the test's own, stopped and reaped when it goes.
class Child {
public:
    // The first argument must be a path, since posix_spawn does not search PATH. Extra variables
    // go ahead of the inherited ones, so a lookup that takes the first match finds them.
    Child(std::vector<std::string> argv, std::vector<std::string> extraEnv, int stdoutFd = -1)
    {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        // Pointers are taken only once env is complete, because growing it could move the strings.
        // Both null-terminated arrays point into strings that live until the spawn has returned.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        // After a failed spawn the pid is unspecified, so it is reset to keep the destructor from
        // signalling some other process.
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        // The check matters: kill with -1 would signal every process the user may reach. Waiting
        // after SIGTERM leaves no zombie, and ensures the process is gone before its files are
        // removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would stop and reap the same pid twice.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A D-Bus daemon of the test's own, listening in a fresh folder; nothing is activated on it.
class PrivateBus {
public:
    // The process ID in the name keeps test programs that run at the same time apart. Tests within
    // one program reuse the path, which works because the destructor clears it. The daemon may not
    // be listening yet when this returns; waitForName covers that.
    PrivateBus() : folder_(fs::temp_directory_path() / ("tempravox-bus-" + std::to_string(::getpid())))
    {
        fs::create_directories(folder_);
        const fs::path config = folder_ / "bus.conf";
        // The temporary stream is destroyed at the end of this statement, so the file is written
        // out and closed before the daemon reads it.
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << (folder_ / "socket").string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                 "</policy></busconfig>";
        address_ = "unix:path=" + (folder_ / "socket").string();
        // With --nofork the spawned process is the daemon itself, so stopping the child stops the
        // bus.
        daemon_ = std::make_unique<Child>(
            std::vector<std::string>{TEMPRAVOX_DBUS_DAEMON, "--nofork", "--config-file=" + config.string()},
            std::vector<std::string>{});
    }
    ~PrivateBus()
    {
        // The daemon goes first, as its socket lies in the folder removed next.
        daemon_.reset();
        fs::remove_all(folder_);
    }
    const std::string& address() const { return address_; }
    fs::path file(const char* name) const { return folder_ / name; }

    // Waits until `name` has an owner on the bus; false after five seconds.
    bool waitForName(const char* name) const
    {
        // Each attempt makes a new connection, since early ones can fail while the daemon is still
        // starting. 100 attempts with 50 ms pauses make up the five seconds.
        for (int attempt = 0; attempt < 100; ++attempt) {
            sd_bus* bus = nullptr;
            if (connect(&bus)) {
                sd_bus_error error{};
                sd_bus_message* reply = nullptr;
                // An int, because sd-bus stores a D-Bus boolean as one. It stays 0 when the call
                // fails, which then counts as not owned yet.
                int owned = 0;
                if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "NameHasOwner", &error, &reply, "s", name) >= 0)
                    sd_bus_message_read(reply, "b", &owned);
                sd_bus_message_unref(reply);
                sd_bus_error_free(&error);
                sd_bus_flush_close_unref(bus);
                if (owned)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Calls the mock's own interface: AddMethod replaces what SetTime does.
    bool replaceSetTime(const std::string& code) const
    {
        sd_bus* bus = nullptr;
        if (!connect(&bus))
            return false;
        sd_bus_error error{};
        // The arguments are interface, method, input signature, output signature and Python body.
        // "xbb" matches the real SetTime: 64-bit microseconds, relative, interactive. The
        // replacement stays in force for later calls to the same mock.
        const int r = sd_bus_call_method(bus, "org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                                         "org.freedesktop.DBus.Mock", "AddMethod", &error, nullptr, "sssss",
                                         "org.freedesktop.timedate1", "SetTime", "xbb", "", code.c_str());
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(bus);
        return r >= 0;
    }

private:
    bool connect(sd_bus** bus) const
    {
        if (sd_bus_new(bus) < 0)
            return false;
        // Connecting to an explicit address keeps the machine's own bus out of it. The bus client
        // setting makes sd-bus send the Hello that a daemon requires first. On success the caller
        // owns the connection and must release it; on failure it gets null.
        if (sd_bus_set_address(*bus, address_.c_str()) >= 0 && sd_bus_set_bus_client(*bus, 1) >= 0
            && sd_bus_start(*bus) >= 0)
            return true;
        sd_bus_flush_close_unref(*bus);
        *bus = nullptr;
        return false;
    }

    fs::path folder_;
    std::string address_;
    // A pointer, so the destructor can stop the daemon before it removes the folder; a plain
    // member would outlive the destructor's body.
    std::unique_ptr<Child> daemon_;
};

// timedated as python-dbusmock's template plays it, logging each call to a file.
class MockTimedated {
public:
    explicit MockTimedated(const PrivateBus& bus)
        : log_(bus.file("timedated.log")),
          process_({TEMPRAVOX_PYTHON3, "-m", "dbusmock", "--template", "timedated", "-l", log_.string()},
                   {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address()})
    {
    }
    // The calls as logged, one line each: "<time> SetTime <usec> False True".
    std::vector<std::string> setTimeCalls() const
    {
        std::vector<std::string> calls;
        std::ifstream in(log_);
        // The spaces around the name keep out longer names such as SetTimezone. Cutting after the
        // first space drops the time stamp, so a line becomes "SetTime 956400176120000 False
        // True". A log that does not exist yet gives an empty list.
        for (std::string line; std::getline(in, line);)
            if (const auto at = line.find(" SetTime "); at != std::string::npos)
                calls.push_back(line.substr(at + 1));
        return calls;
    }

private:
    // Must stay ahead of process_, whose command line is built from it.
    fs::path log_;
    Child process_;
};

// The fraction is not zero, so losing it on the way would show: in microseconds this is
// 956400176120000.
const timespec Epoch{956400176, 120'000'000};  // 2000-04-22 10:42:56.120 UTC

class SystemClockTest : public ::testing::Test {
protected:
    // The daemon itself owns this name, so an owner means that the bus answers. A failure here
    // keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(bus.waitForName("org.freedesktop.DBus")) << "no private bus"; }

    // directResult is what the direct setter returns, 0 or an errno value such as EPERM. All
    // clocks made here record into the same list.
    SystemClock clock(int directResult = 0)
    {
        return SystemClock(bus.address(), [this, directResult](const timespec& t) {
            direct.push_back(t);
            return directResult;
        });
    }
    // Kept out of SetUp because the direct path needs a bus without timedated.
    void startTimedated()
    {
        timedated = std::make_unique<MockTimedated>(bus);
        ASSERT_TRUE(bus.waitForName("org.freedesktop.timedate1")) << "the mock did not start";
    }

    // Declared before timedated, so the mock is stopped while its bus still runs.
    PrivateBus bus;
    std::unique_ptr<MockTimedated> timedated;
    std::vector<timespec> direct;
};

TEST_F(SystemClockTest, TimedatedSetsTheClockInteractivelyAndNothingElseIsTried)
{
    startTimedated();
    EXPECT_EQ(clock().set(Epoch), ERROR_SUCCESS);
    EXPECT_TRUE(direct.empty());
    const auto calls = timedated->setTimeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "SetTime 956400176120000 False True");  // absolute microseconds, interactive
}

TEST_F(SystemClockTest, TimedatedRefusalIsReportedAndNothingElseIsTried)
{
    struct Case {
        const char* error;
        std::uint32_t expected;
    };
    // Denied and unanswered authorization both become a missing privilege, active time
    // synchronization becomes busy, and an error with no mapping of its own becomes a general
    // failure.
    const Case cases[] = {
        {"org.freedesktop.DBus.Error.AccessDenied", ERROR_PRIVILEGE_NOT_HELD},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", ERROR_PRIVILEGE_NOT_HELD},
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", ERROR_BUSY},
        {"org.freedesktop.DBus.Error.Failed", ERROR_GEN_FAILURE},
    };
    startTimedated();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The running mock is changed in place. Without the assertion, a failed replacement would
        // test the previous row's error again.
        ASSERT_TRUE(bus.replaceSetTime(std::string("raise dbus.exceptions.DBusException('refused', name='") + c.error
                                       + "')"));
        EXPECT_EQ(clock().set(Epoch), c.expected);
    }
    // A refusal is final. The direct setter here would return 0, so trying it would have turned
    // the refusal into a success.
    EXPECT_TRUE(direct.empty());
}

TEST_F(SystemClockTest, WithoutTimedatedOrWithoutABusTheClockIsSetDirectly)
{
    // The private bus has no timedated and activates nothing.
    EXPECT_EQ(clock(0).set(Epoch), ERROR_SUCCESS);
    EXPECT_EQ(clock(EPERM).set(Epoch), ERROR_PRIVILEGE_NOT_HELD);
    // One direct attempt from each clock, whatever its result.
    ASSERT_EQ(direct.size(), 2u);
    EXPECT_EQ(direct[0].tv_sec, Epoch.tv_sec);
    EXPECT_EQ(direct[0].tv_nsec, Epoch.tv_nsec);

    // No bus at all.
    direct.clear();
    // The address names a socket that does not exist in the private folder, so connecting fails.
    // It is built by hand because clock() uses the working bus.
    SystemClock unreachable("unix:path=" + bus.file("no-such-socket").string(), [this](const timespec& t) {
        direct.push_back(t);
        return EPERM;
    });
    EXPECT_EQ(unreachable.set(Epoch), ERROR_PRIVILEGE_NOT_HELD);
    EXPECT_EQ(direct.size(), 1u);
}

}  // namespace
}  // namespace platform
