// The monitor on the simulated bus: units streaming on the virtual clock, a private store and HTTP port
// (127.0.0.1, a free one), a journal the test reads, and the rounds of the poll loop run by the test.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "monitor/daemon.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace monitor_test {

class RecordingJournal : public monitor::Journal {
public:
    void write(const monitor::JournalEntry& entry) override
    {
        const std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    std::vector<monitor::JournalEntry> entries() const
    {
        const std::lock_guard lock(mutex_);
        return entries_;
    }
    // Entries about `serial` for event `event`.
    std::size_t count(const std::string& serial, const std::string& event) const
    {
        std::size_t n = 0;
        for (const auto& e : entries())
            n += e.serial == serial && e.event == event;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<monitor::JournalEntry> entries_;
};

// A private folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
#ifdef _WIN32
        // No mkdtemp: a random name, taken only if no one has it yet.
        std::random_device random;
        for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
            const std::filesystem::path name =
                std::filesystem::path(testing::TempDir()) / ("tempravox-monitor." + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(name, error))
                path_ = name;
        }
        if (path_.empty())
            ADD_FAILURE() << "no temporary folder";
#else
        std::string pattern = testing::TempDir() + "tempravox-monitor.XXXXXX";
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
#endif
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// 2024-02-28 23:59:50 UTC, as the simulated receivers think it is when the bus starts.
inline constexpr std::int64_t BusEpochUs = sim::SimulatedReceiver::AttachedAtUnixSeconds * 1000000LL;

class DaemonOnBus : public testing::Test {
protected:
    sim::SimulatedUnit& attach(std::u32string serial, std::uint32_t seed = 1)
    {
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.serial = std::move(serial);
        sim::SimulatedUnit& unit = bus.attach(d);
        unit.statusFlags = sim::StatusAntennaOk | sim::StatusGpsSignalOk;
        unit.setReceiver(std::make_unique<sim::SimulatedReceiver>(seed));
        return unit;
    }

    monitor::Options defaults()
    {
        monitor::Options options;
        options.listen = {"127.0.0.1", 0};
        options.store = (folder.path() / "history.sqlite").string();
        return options;
    }

    monitor::Daemon& start(monitor::Options options)
    {
        daemon = std::make_unique<monitor::Daemon>(options, bus, journal,
                                                   [this] { return BusEpochUs + std::int64_t(bus.nowMs()) * 1000; });
        std::string error;
        EXPECT_TRUE(daemon->start(error)) << error;
        return *daemon;
    }
    monitor::Daemon& start() { return start(defaults()); }

    // Rounds of the poll loop until `ms` of virtual time have passed.
    void runFor(std::uint64_t ms)
    {
        const std::uint64_t end = bus.nowMs() + ms;
        while (bus.nowMs() < end)
            bus.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(daemon->step().pauseMs, end - bus.nowMs())));
    }

    httplib::Result get(const std::string& target)
    {
        httplib::Client client("127.0.0.1", daemon->port());
        return client.Get(target.c_str());
    }

    std::string metrics()
    {
        const httplib::Result result = get("/metrics");
        EXPECT_TRUE(result);
        return result ? result->body : std::string();
    }

    TemporaryFolder folder;
    sim::SimulatedPlatform bus;
    RecordingJournal journal;
    std::unique_ptr<monitor::Daemon> daemon;
};

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace monitor_test
