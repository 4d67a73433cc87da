#include "sim/simulated_unit.h"

#include <algorithm>

#include "build_config.h"
#include "sim/bounded_log.h"

namespace sim {

namespace {

// Command codes the unit handles itself; every other code goes to its stored configuration.
constexpr std::uint8_t CommandIdentify = 2;
constexpr std::uint8_t CommandSendUbx = 8;

// Input report, unit to host, L = inputReportLength bytes:
//   offset  content
//   0       report ID: 0, as the unit numbers no reports (reportId where a test numbers them)
//   1       status flags (StatusGpsSignalOk, StatusAntennaOk)
//   2       stream-data flag: 0 none; otherwise the count of stream bytes in the report (at most 255)
//   3..L-1  receiver stream bytes in stream order; the last report of a burst is padded with 0x00,
//           which a UBX parser skips while it waits for a sync character
constexpr std::size_t StatusOffset = 1;
constexpr std::size_t StreamFlagOffset = 2;
constexpr std::size_t StreamOffset = 3;

// Command 8 body inside a command report:
//   offset  content
//   2       UBX class
//   3       UBX id
//   4-5     payload length n, U2 little-endian
//   6..     payload, n bytes
constexpr std::size_t UbxBodyOffset = 2;
constexpr std::size_t UbxLengthOffset = 4;
constexpr std::size_t UbxPayloadOffset = 6;

std::uint16_t u16At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    if (offset + 2 > bytes.size())
        return 0;
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

UnitDescription UnitOfThisBuild()
{
    UnitDescription description;
    description.vendorId = config::UnitVendorId;
    description.productId = config::UnitProductId;
    return description;
}

SimulatedUnit::SimulatedUnit(UnitDescription description, UnitSettings settings)
    : description_(std::move(description)), configuration_(description_.versionNumber, settings)
{
}

void SimulatedUnit::setReceiver(std::unique_ptr<StreamSource> receiver) { receiver_ = std::move(receiver); }

void SimulatedUnit::queueStream(const std::vector<std::uint8_t>& bytes)
{
    pendingStream_.insert(pendingStream_.end(), bytes.begin(), bytes.end());
}

void SimulatedUnit::queueInputReport(std::vector<std::uint8_t> report) { inputReports_.push_back(std::move(report)); }

// The interrupt endpoint is serviced every reportIntervalMs: at each such moment the unit sends a report
// with stream bytes once a whole report's worth waits, or what waits once the receiver has fallen quiet
// (nothing new since the last moment), or else a status-only report once idleReportIntervalMs have
// passed since its last report. The host takes every byte of a flagged report as stream, so padding
// may only ever follow the end of a burst, never split a frame. The receiver is asked for its bytes
// moment by moment, so a frame it produces late in a long advance does not show up in an early report.
void SimulatedUnit::advanceTo(std::uint64_t nowMs)
{
    const std::uint64_t intervalMs = std::max<std::uint32_t>(reportIntervalMs, 1);
    std::vector<std::uint8_t> produced;
    while (nextReportMs_ <= nowMs) {
        const std::uint64_t at = nextReportMs_;
        produced.clear();
        if (receiver_) {
            receiver_->produce(at - attachedAtMs_, produced);
            pendingStream_.insert(pendingStream_.end(), produced.begin(), produced.end());
        }
        const bool wholeReport = canCarryStream() && pendingStream_.size() >= description_.inputReportLength - StreamOffset;
        const bool burstEnded = produced.empty();
        if (!pendingStream_.empty() && canCarryStream() && (wholeReport || burstEnded)) {
            sendStreamReport();
            markReport(at);
        } else if (!reportSent_ || at - lastReportMs_ >= idleReportIntervalMs) {
            sendStatusReport();
            markReport(at);
        }
        nextReportMs_ += intervalMs;
        // With nothing to carry, nothing happens before the next status report: skip the quiet
        // moments, but no further than the first one after nowMs.
        if (!receiver_ && pendingStream_.empty() && reportSent_ && lastReportMs_ + idleReportIntervalMs > nextReportMs_) {
            const std::uint64_t until = std::min(lastReportMs_ + idleReportIntervalMs, nowMs + 1);
            if (until > nextReportMs_)
                nextReportMs_ += (until - nextReportMs_ + intervalMs - 1) / intervalMs * intervalMs;
        }
    }
}

bool SimulatedUnit::takeInputReport(std::vector<std::uint8_t>& report)
{
    if (inputReports_.empty())
        return false;
    report = std::move(inputReports_.front());
    inputReports_.pop_front();
    return true;
}

// The configuration report, exactly featureReportLength bytes; a longer buffer keeps its extra bytes.
bool SimulatedUnit::getFeature(std::uint8_t* buffer, std::uint32_t length)
{
    if (failGetFeature || !acceptsFeatureBuffer(buffer, length))
        return false;
    const std::vector<std::uint8_t> report = configuration_.featureReport(description_.featureReportLength);
    std::copy(report.begin(), report.end(), buffer);
    buffer[0] = description_.reportId;
    return true;
}

// Command report, host to unit: byte 0 the report ID, byte 1 the command code, then its arguments.
bool SimulatedUnit::setFeature(const std::uint8_t* buffer, std::uint32_t length)
{
    if (failSetFeature || !acceptsFeatureBuffer(buffer, length))
        return false;
    const std::vector<std::uint8_t> report(buffer, buffer + description_.featureReportLength);
    received_.push_back(report);
    KeepLatest(received_);
    if (report.size() < 2)
        return true;  // no room for a code: nothing to do
    switch (report[1]) {
    case CommandIdentify:
        ++blinkCount_;
        if (onBlink)
            onBlink();
        break;
    case CommandSendUbx:
        forwardUbx(report);
        break;
    default:
        configuration_.apply(report.data(), report.size());
        break;
    }
    return true;
}

std::uint64_t SimulatedUnit::nextReportMs() const
{
    if (!inputReports_.empty() || !pendingStream_.empty() || !reportSent_)
        return nextReportMs_;
    // The status report goes out at the first service moment once the idle interval has passed.
    const std::uint64_t intervalMs = std::max<std::uint32_t>(reportIntervalMs, 1);
    const std::uint64_t idleEnds = lastReportMs_ + idleReportIntervalMs;
    if (idleEnds <= nextReportMs_)
        return nextReportMs_;
    return nextReportMs_ + (idleEnds - nextReportMs_ + intervalMs - 1) / intervalMs * intervalMs;
}

void SimulatedUnit::resetClock(std::uint64_t nowMs)
{
    if (!clockStarted_) {
        clockStarted_ = true;
        attachedAtMs_ = nowMs;
    }
    idleTo(nowMs);
}

void SimulatedUnit::powerLost()
{
    pendingStream_.clear();
    inputReports_.clear();
}

void SimulatedUnit::idleTo(std::uint64_t nowMs)
{
    if (receiver_) {
        std::vector<std::uint8_t> lost;
        receiver_->produce(nowMs - attachedAtMs_, lost);
    }
    nextReportMs_ = nowMs + std::max<std::uint32_t>(reportIntervalMs, 1);
    reportSent_ = false;
}

bool SimulatedUnit::canCarryStream() const { return description_.inputReportLength > StreamOffset; }

// A feature transfer moves exactly the unit's report; the host's buffer must hold it and name its ID.
bool SimulatedUnit::acceptsFeatureBuffer(const std::uint8_t* buffer, std::uint32_t length) const
{
    return description_.featureReportLength > 0 && buffer != nullptr && length >= description_.featureReportLength &&
           buffer[0] == description_.reportId;
}

void SimulatedUnit::sendStatusReport()
{
    // A report of fewer than 2 bytes has no room for the status flags; one of 0 bytes cannot be sent.
    if (description_.inputReportLength == 0)
        return;
    std::vector<std::uint8_t> report(description_.inputReportLength, 0);
    report[0] = description_.reportId;
    if (report.size() > StatusOffset)
        report[StatusOffset] = statusFlags;
    inputReports_.push_back(std::move(report));
}

void SimulatedUnit::sendStreamReport()
{
    std::vector<std::uint8_t> report(description_.inputReportLength, 0);
    const std::size_t count = std::min(pendingStream_.size(), report.size() - StreamOffset);
    report[0] = description_.reportId;
    report[StatusOffset] = statusFlags;
    report[StreamFlagOffset] = static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
    std::copy_n(pendingStream_.begin(), count, report.begin() + StreamOffset);
    pendingStream_.erase(pendingStream_.begin(), pendingStream_.begin() + static_cast<std::ptrdiff_t>(count));
    inputReports_.push_back(std::move(report));
}

void SimulatedUnit::markReport(std::uint64_t atMs)
{
    lastReportMs_ = atMs;
    reportSent_ = true;
}

// Only a message that lies whole inside the report reaches the receiver; the firmware does not read past
// the report it was sent.
void SimulatedUnit::forwardUbx(const std::vector<std::uint8_t>& report)
{
    if (!receiver_ || report.size() < UbxPayloadOffset)
        return;
    const std::size_t payloadLength = u16At(report, UbxLengthOffset);
    if (UbxPayloadOffset + payloadLength > report.size())
        return;
    receiver_->receiveUbx(report.data() + UbxBodyOffset, UbxPayloadOffset - UbxBodyOffset + payloadLength);
}

}  // namespace sim
