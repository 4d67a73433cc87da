// What the window does to its unit and hears from it, told to whoever keeps a record beside the window
// (the program keeps the history). The window never waits on it; every call does nothing here.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "protocol/configuration_report.h"
#include "protocol/firmware.h"
#include "unit/stream_sink.h"
#include "unit/unit_session.h"

namespace window {

// A setting the window sent and the unit took; the others absent.
struct SettingSent {
    std::optional<bool> output = std::nullopt;
    std::optional<double> frequencyHz = std::nullopt;
    std::optional<bool> fll = std::nullopt;
    std::optional<bool> lowPower = std::nullopt;
    std::optional<std::uint8_t> constellations = std::nullopt;
    std::optional<std::uint8_t> dynamicModel = std::nullopt;
};

// Also a sink: the window's stream hands on the status flags and navigation messages it hears.
class UnitObserver : public unit::StreamSink {
public:
    virtual void opened(const unit::UnitSession& session) { (void)session; }
    virtual void configurationRead(const protocol::Configuration& configuration) { (void)configuration; }
    virtual void settingSent(const SettingSent& setting) { (void)setting; }
    virtual void factoryReset() {}
    virtual void firmwareRefused(protocol::Firmware firmware) { (void)firmware; }
    virtual void clockSet(const platform::SYSTEMTIME& time) { (void)time; }
    // The unit closed: unplugged or failing (`gone`), or by the window (another picked, shut-down).
    virtual void closed(bool gone) { (void)gone; }
};

// The observer of a window that has none installed.
UnitObserver& NoUnitObserver();

}  // namespace window
