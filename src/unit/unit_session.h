// One open unit: its two handles, report lengths, firmware, the UBX parser of its stream and the
// counters. Opened by the whole serial number, so two units whose serials look alike are told apart.
// Every setting is checked against the firmware before anything is sent; `send` is the one way out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gnss/ubx_parser.h"
#include "platform/platform.h"
#include "protocol/command_reports.h"
#include "protocol/configuration_report.h"
#include "protocol/firmware.h"
#include "unit/hid_walk.h"
#include "unit/stream_sink.h"
#include "unit/unit_error.h"
#include "unit/unit_reads.h"

namespace unit {

// The unit's own strings; nothing where a string could not be read.
struct UnitIdentity {
    std::optional<std::u16string> manufacturer;
    std::optional<std::u16string> product;
};

class UnitSession {
public:
    explicit UnitSession(platform::Platform& os);
    ~UnitSession();
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    // Opens the attached unit whose serial number is `serial`, whole: the first, or among units with the
    // same serial number the one after `sameSerialBefore` others, in enumeration order (the order of
    // ListUnits). Units whose report lengths cannot be used are passed over, and with `refused` refused
    // once (see WalkHidInterfaces). A refused firmware is opened too (the window shows why it refuses
    // it); nothing is ever sent to it.
    [[nodiscard]] UnitError open(const std::u16string& serial, std::size_t sameSerialBefore = 0,
                                 RefusedInterfaces* refused = nullptr);
    void close();
    bool isOpen() const { return open_; }

    const std::string& path() const { return path_; }
    const std::u16string& serial() const { return serial_; }
    const platform::HIDD_ATTRIBUTES& attributes() const { return attributes_; }
    const platform::HIDP_CAPS& capabilities() const { return capabilities_; }
    protocol::Firmware firmware() const { return {attributes_.VersionNumber}; }
    std::size_t featureLength() const { return capabilities_.FeatureReportByteLength; }

    // Manufacturer, then product, with the pauses the unit needs after each request.
    UnitIdentity readIdentity();
    [[nodiscard]] UnitError readConfiguration(protocol::Configuration& out);

    // One command report, as built; refused firmware and reports that do not fit are not sent.
    [[nodiscard]] UnitError send(const protocol::CommandReport& report);

    // Settings, each checked against the firmware first.
    [[nodiscard]] UnitError setOutput(bool on);
    [[nodiscard]] UnitError setFrequency(double hertz);
    [[nodiscard]] UnitError setFll(bool on);
    [[nodiscard]] UnitError setLowPower(bool on);
    [[nodiscard]] UnitError setConstellations(std::uint8_t mask);
    [[nodiscard]] UnitError setDynamicModel(std::uint8_t code);
    [[nodiscard]] UnitError identify();  // the unit blinks its front light
    // NAV-SAT, NAV-CLOCK and NAV-PVT, in this order, at `rate` per navigation solution (0: off).
    [[nodiscard]] UnitError setNavigationMessageRates(std::uint8_t rate);
    // Every setting back to its default: output on at 10 MHz, then FLL and low power off (1.06 on), then
    // GPS, SBAS, Galileo and GLONASS with the stationary model (1.07 on).
    [[nodiscard]] UnitError factoryReset();

    // One read of the input reports queued since the last: the sink hears the status flags and each
    // frame as it completes. A failed read closes the session (the unit is gone or failing).
    [[nodiscard]] UnitError poll(StreamSink& sink);
    // Receiver stream bytes from elsewhere (a capture), through the same parser.
    void feed(std::span<const std::uint8_t> stream, StreamSink& sink)
    {
        for (const std::uint8_t byte : stream)
            takeStreamByte(byte, sink);
    }
    const StreamCounters& counters() const { return counters_; }
    std::uint8_t statusFlags() const { return statusFlags_; }
    // What an event loop can wait on until poll() would find a report at once (the platform's
    // InputWaitable of the read handle); NoInputWaitable while closed or where there is none.
    std::intptr_t inputWaitable() const
    {
        return open_ ? os_.InputWaitable(handle_) : platform::Platform::NoInputWaitable;
    }

private:
    // Inline, so that the bytes between and inside frames (nearly all) cost no call.
    void takeStreamByte(std::uint8_t byte, StreamSink& sink)
    {
        ++counters_.streamBytes;
        parser_.push(byte, [&](const gnss::UbxFrame& frame) { handleFrame(frame, sink); });
    }
    void handleFrame(const gnss::UbxFrame& frame, StreamSink& sink);
    UnitError checkSettable() const;
    UnitError checkSettable(bool firmwareHasIt) const;

    platform::Platform& os_;
    bool open_ = false;
    platform::HANDLE handle_ = 0;
    platform::HANDLE overlappedHandle_ = 0;
    std::string path_;
    std::u16string serial_;
    platform::HIDD_ATTRIBUTES attributes_{};
    platform::HIDP_CAPS capabilities_{};
    std::uint8_t statusFlags_ = 0;
    gnss::UbxParser parser_;
    StreamCounters counters_;
    platform::OVERLAPPED overlapped_{};  // all zero, handed to every read
    std::array<std::uint8_t, ReadSize + 1> inputReports_{};
};

}  // namespace unit
