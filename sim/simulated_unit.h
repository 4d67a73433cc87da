// The device end of one simulated unit: its identity and report lengths, its stored configuration, the
// status flags it reports, and the input reports it sends, each carrying a slice of its receiver's
// stream at the pace a real unit sends them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/input_report.h"
#include "sim/stream_source.h"
#include "sim/unit_configuration.h"

namespace sim {

struct UnitDescription {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0x0107;  // firmware: major in the high byte, minor in the low byte
    std::u32string serial;
    std::u32string manufacturer;
    std::u32string product;
    std::uint16_t inputReportLength = 65;    // report-ID byte included
    std::uint16_t featureReportLength = 65;  // likewise
    // 0: the unit numbers no reports, as the firmware does; otherwise the ID its input and feature
    // reports carry in byte 0.
    std::uint8_t reportId = 0;
};

// A unit with the vendor and product IDs this build looks for, firmware 1.07.
UnitDescription UnitOfThisBuild();

// Status flag bits of input report byte 1.
inline constexpr std::uint8_t StatusGpsSignalOk = protocol::StatusGpsSignalOk;
inline constexpr std::uint8_t StatusAntennaOk = protocol::StatusAntennaOk;

class SimulatedUnit {
public:
    explicit SimulatedUnit(UnitDescription description, UnitSettings settings = {});

    const UnitDescription& description() const { return description_; }
    UnitConfiguration& configuration() { return configuration_; }
    const UnitConfiguration& configuration() const { return configuration_; }

    // Byte 1 of every input report from now on.
    std::uint8_t statusFlags = StatusAntennaOk | StatusGpsSignalOk;
    // The interrupt endpoint's pace: a stream report at such a moment once a whole report's worth of
    // bytes waits or the receiver has gone quiet (the rest of that report padded with 0x00), and a
    // status-only report (byte 2 = 0) every idleReportIntervalMs otherwise.
    std::uint32_t reportIntervalMs = 4;
    std::uint32_t idleReportIntervalMs = 100;

    // The receiver whose stream the unit forwards (none: status reports only). Its clock counts from the
    // unit's first attach and keeps running while the unit is unplugged.
    void setReceiver(std::unique_ptr<StreamSource> receiver);
    StreamSource* receiver() { return receiver_.get(); }
    // Stream bytes to send as if the receiver had produced them now.
    void queueStream(const std::vector<std::uint8_t>& bytes);
    // An input report exactly as given (report-ID byte included), sent before any later one.
    void queueInputReport(std::vector<std::uint8_t> report);

    // Every feature report the host sent (the latest LogLimit), in order, as received.
    const std::vector<std::vector<std::uint8_t>>& receivedReports() const { return received_; }
    void clearReceivedReports() { received_.clear(); }
    // How often command 2 made the front light blink.
    int blinkCount() const { return blinkCount_; }
    // Called each time the front light blinks.
    std::function<void()> onBlink;

    // Faults.
    bool failSerial = false;
    bool failManufacturer = false;
    bool failProduct = false;
    bool failGetFeature = false;
    bool failSetFeature = false;
    bool unparseableDescriptor = false;  // the host cannot parse its report descriptor: no preparsed data

    // Device side, used by SimulatedPlatform.
    void advanceTo(std::uint64_t nowMs);  // produces the input reports due up to nowMs
    bool takeInputReport(std::vector<std::uint8_t>& report);
    std::size_t queuedInputReports() const { return inputReports_.size(); }
    // The earliest moment the next report can go out, as far as the unit knows: the next service
    // moment while something waits to be sent, otherwise its next status report. A burst the receiver
    // has not produced yet is not foreseen.
    std::uint64_t nextReportMs() const;
    bool getFeature(std::uint8_t* buffer, std::uint32_t length);
    bool setFeature(const std::uint8_t* buffer, std::uint32_t length);
    void resetClock(std::uint64_t nowMs);  // attached or re-attached at nowMs
    // Unplugged: the stream bytes and reports it had not sent yet are gone with its power.
    void powerLost();
    // Nobody listened until nowMs (no handle open): what the receiver produced meanwhile went nowhere,
    // and reports resume at the unit's pace. What a test queued stays queued.
    void idleTo(std::uint64_t nowMs);

private:
    bool canCarryStream() const;
    bool acceptsFeatureBuffer(const std::uint8_t* buffer, std::uint32_t length) const;
    void sendStatusReport();
    void sendStreamReport();
    void markReport(std::uint64_t atMs);
    void forwardUbx(const std::vector<std::uint8_t>& report);

    UnitDescription description_;
    UnitConfiguration configuration_;
    std::unique_ptr<StreamSource> receiver_;
    std::deque<std::uint8_t> pendingStream_;
    std::deque<std::vector<std::uint8_t>> inputReports_;
    std::vector<std::vector<std::uint8_t>> received_;
    bool clockStarted_ = false;
    std::uint64_t attachedAtMs_ = 0;  // first attach: the receiver's clock runs from here, also across unplugging
    std::uint64_t nextReportMs_ = 0;  // the next moment the interrupt endpoint is serviced
    std::uint64_t lastReportMs_ = 0;
    bool reportSent_ = false;  // since the last idleTo
    int blinkCount_ = 0;
};

}  // namespace sim
