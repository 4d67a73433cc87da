// One unit the fleet watches: its session while it is attached, its recorder, the lock it tracks and
// the receiver's navigation messages kept flowing. Nothing here changes a setting of the unit; the one
// command it sends is the message rate the window and tempravoxctl also send.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "exposition/unit_families.h"
#include "history/recorder.h"
#include "unit/navigation.h"
#include "unit/unit_listing.h"
#include "unit/unit_session.h"

namespace fleet {

// No navigation message for this long while the unit is open: another face switched them off (a
// window sends rate 0 on closing), so they are switched on again. Then this long again before a retry.
inline constexpr std::int64_t NavigationSilenceMs = 3000;
// The configuration is read back this often, so that settings changed by another face show.
inline constexpr std::int64_t ConfigurationRefreshMs = 10000;
// A solution older than this says nothing about the lock.
inline constexpr std::int64_t SolutionStaleMs = 3000;

using NowUs = std::function<std::int64_t()>;  // host UTC in microseconds
// A navigation solution and the host time its NAV-PVT arrived.
using SolutionListener = std::function<void(const unit::NavigationSolution&, std::int64_t arrivedUs)>;
// An event of a unit (whole serial) as its recorder stored it: a folded one again, with its new count.
using EventListener = std::function<void(const std::u16string& serial, const history::Event&)>;

// What the loop knows of a unit, as plain values to copy out.
struct UnitSnapshot {
    exposition::UnitReading reading;  // reading.up: open, configuration read; reading.attached: listed
    bool locked = false;               // antenna fine, GPS signal and a valid fix
    std::uint64_t lockLosses = 0;      // since the loop started
    std::optional<std::int64_t> lastLockChangeMs;  // host UTC; nothing before the first change
    std::uint64_t navigationRestarts = 0;          // times its messages were switched on again
    std::map<std::string, std::uint64_t> events;   // by kind
    history::Health recording;
};

class UnitWatch : unit::StreamSink {
public:
    UnitWatch(platform::Platform& os, const unit::UnitListing& listing, history::Store& store, const std::string& face,
              NowUs nowUs, EventListener onEvent, SolutionListener onSolution);
    ~UnitWatch() override;
    UnitWatch(const UnitWatch&) = delete;
    UnitWatch& operator=(const UnitWatch&) = delete;

    // The listing of the last scan: a unit listed again that is not open is opened.
    void listed(const unit::UnitListing& listing);
    void unlisted() { reading_.attached = false; }
    // One read of its reports, the messages kept on, the configuration refreshed, the recording ticked.
    void poll();
    bool open() const { return session_.isOpen(); }
    // Listed by the last scan but not open: the next scans try it again.
    bool waitingToOpen() const { return reading_.attached && !open(); }
    std::intptr_t inputWaitable() const { return session_.inputWaitable(); }
    const std::u16string& serial() const { return serial_; }

    UnitSnapshot snapshot() const;

private:
    void tryOpen();
    void markGone(const std::string& why);
    void readConfiguration(std::int64_t nowMs);
    void updateLock(std::int64_t nowMs);
    std::int64_t nowMs() const { return nowUs_() / 1000; }

    // unit::StreamSink
    void status(std::uint8_t flags) override;
    void pvt(const gnss::NavPvt& message) override;
    void clock(const gnss::NavClock& message) override { collector_.clock(message); }
    void sat(const gnss::NavSat& message) override { collector_.sat(message); }
    void frame(const gnss::UbxFrame&, bool navigation) override;

    unit::UnitSession session_;
    unit::SolutionCollector collector_;
    NowUs nowUs_;
    history::Recorder recorder_;
    std::string face_;
    SolutionListener onSolution_;
    std::u16string serial_;  // whole, what the session is opened by
    exposition::UnitReading reading_;
    std::int64_t lastNavigationMs_ = 0;
    std::int64_t lastConfigurationMs_ = 0;
    std::int64_t pvtArrivedUs_ = 0;
    std::int64_t solutionMs_ = 0;
    bool locked_ = false;
    std::uint64_t lockLosses_ = 0;
    std::optional<std::int64_t> lastLockChangeMs_;
    std::uint64_t navigationRestarts_ = 0;
    std::map<std::string, std::uint64_t> events_;
};

}  // namespace fleet
