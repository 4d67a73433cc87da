/*
 * Finds a unit by serial number among the attached HID interfaces, keeps its handles, and runs
 * commands and the input stream over them. `open` must succeed first: it fills the handles,
 * attributes and report lengths that the other methods work from. Commands and configuration reads
 * pass checkSettable and use handle_, while the string queries use overlappedHandle_. `poll` feeds
 * the stream bytes of each read to the parser, and handleFrame passes the finished frames to the
 * sink.
 */
#include "unit/unit_session.h"

#include <algorithm>
#include <vector>

#include "protocol/constellations.h"
#include "protocol/dynamic_model.h"
#include "protocol/frequency_command.h"
#include "protocol/input_report.h"
#include "unit/hid_walk.h"

namespace unit {

namespace {

// The unit needs these pauses between requests; the thread blocks meanwhile.
constexpr std::uint32_t PauseAfterManufacturerMs = 5;
constexpr std::uint32_t PauseAfterProductMs = 2;
constexpr std::uint32_t PauseBeforeConfigurationMs = 2;
constexpr std::uint32_t PauseBetweenResetStepsMs = 10;

constexpr double DefaultFrequencyHz = 10000000;

// The string calls may fill the first StringReadLength bytes of a larger zero-filled buffer, so a
// string the unit does not terminate still ends in a zero.
constexpr std::size_t StringBufferSize = 257;
// 100 bytes are 50 UTF-16 code units, the same limit as MaxStringUnits: an answer that fills all
// 100 without a zero comes out of UnitString as 50 units.
constexpr std::uint32_t StringReadLength = 100;

template <typename Read>
std::optional<std::u16string> readString(Read&& read)
{
    std::array<std::uint8_t, StringBufferSize> text{};
    if (!read(text.data(), StringReadLength))
        return std::nullopt;
    return UnitString(text.data(), text.size());
}

}  // namespace

UnitSession::UnitSession(platform::Platform& os) : os_(os) {}

UnitSession::~UnitSession() { close(); }

UnitError UnitSession::open(const std::u16string& serial, std::size_t sameSerialBefore, RefusedInterfaces* refused)
{
    close();
    // close() leaves the path, serial, attributes, counters and status flags of the last unit
    // readable, so they are cleared here. A search that finds nothing then leaves the session
    // empty instead of showing the old unit's values.
    path_.clear();
    serial_.clear();
    attributes_ = {};
    capabilities_ = {};
    statusFlags_ = 0;
    counters_ = {};
    parser_.reset();  // a frame begun on another unit must not swallow this one's first bytes

    bool found = false;
    WalkHidInterfaces(
        os_,
        [&](VisitedInterface& visited) {
            const auto read = ReadSerialNumber(os_, visited.handle);
            // The count drops only for a unit that has usable lengths, answers and has this
            // serial, because && stops at the first false. With sameSerialBefore = 1 the first
            // match compares 1 with 0, leaves 0 and is closed below; the second compares 0 with 0
            // and is kept.
            if (visited.capabilities && read && *read == serial && sameSerialBefore-- == 0) {
                found = true;
                // The session owns the handle from here on, so this branch must not close it;
                // close() does.
                handle_ = visited.handle;
                path_ = visited.path;
                attributes_ = visited.attributes;
                capabilities_ = *visited.capabilities;
                return Walk::Keep;
            }
            os_.CloseHandle(visited.handle);
            return Walk::Next;
        },
        {}, refused);
    if (!found)
        return UnitError::NotFound;
    open_ = true;
    serial_ = serial;
    // Not checked: when this open fails, the string queries made through it fail later.
    overlappedHandle_ = OpenInterface(os_, path_, ReadWrite, platform::FILE_FLAG_OVERLAPPED);
    return UnitError::None;
}

void UnitSession::close()
{
    // A second call, or the destructor after a failed read, returns here, so the handles are
    // closed once.
    if (!open_)
        return;
    open_ = false;
    os_.CloseHandle(handle_);
    os_.CloseHandle(overlappedHandle_);
    handle_ = 0;
    overlappedHandle_ = 0;
}

UnitIdentity UnitSession::readIdentity()
{
    UnitIdentity identity;
    identity.manufacturer = readString(
        [&](std::uint8_t* buffer, std::uint32_t length) { return os_.HidD_GetManufacturerString(overlappedHandle_, buffer, length); });
    os_.Sleep(PauseAfterManufacturerMs);
    identity.product = readString(
        [&](std::uint8_t* buffer, std::uint32_t length) { return os_.HidD_GetProductString(overlappedHandle_, buffer, length); });
    os_.Sleep(PauseAfterProductMs);
    return identity;
}

UnitError UnitSession::readConfiguration(protocol::Configuration& out)
{
    if (const UnitError error = checkSettable(); error != UnitError::None)
        return error;
    os_.Sleep(PauseBeforeConfigurationMs);
    const std::uint16_t length = capabilities_.FeatureReportByteLength;
    // At least MinConfigurationBufferSize bytes, so the decoder gets a buffer of that size even
    // when the feature report is shorter; what the call does not fill stays zero. The first byte,
    // also zero, is the report ID that HidD_GetFeature expects the caller to set.
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(protocol::MinConfigurationBufferSize, length), 0);
    if (!os_.HidD_GetFeature(handle_, bytes.data(), length))
        return UnitError::ConfigurationUnreadable;
    const auto configuration = protocol::DecodeConfigurationReport(bytes, firmware());
    if (!configuration)
        return UnitError::UnknownLayout;
    out = *configuration;
    return UnitError::None;
}

UnitError UnitSession::checkSettable() const
{
    // Tested before the firmware, because attributes_ outlives close() and firmware() would still
    // answer for the unit that was open last.
    if (!open_)
        return UnitError::NotOpen;
    if (protocol::IsUnsupportedFirmware(firmware()))
        return UnitError::RefusedFirmware;
    return UnitError::None;
}

UnitError UnitSession::checkSettable(bool firmwareHasIt) const
{
    // A closed session or a refused firmware is reported ahead of a missing feature, whatever
    // `firmwareHasIt` says.
    const UnitError error = checkSettable();
    if (error != UnitError::None)
        return error;
    return firmwareHasIt ? UnitError::None : UnitError::NotSupported;
}

UnitError UnitSession::send(const protocol::CommandReport& report)
{
    if (const UnitError error = checkSettable(); error != UnitError::None)
        return error;
    if (!report.fits())
        return UnitError::ReportTooShort;
    const std::vector<std::uint8_t>& bytes = report.bytes();
    if (!os_.HidD_SetFeature(handle_, bytes.data(), static_cast<std::uint32_t>(bytes.size())))
        return UnitError::SendFailed;
    return UnitError::None;
}

UnitError UnitSession::setOutput(bool on) { return send(protocol::OutputEnableCommand(on, featureLength())); }

UnitError UnitSession::setFrequency(double hertz)
{
    // send() checks this again; checking here first makes a closed session answer NotOpen even
    // when the frequency is out of range too.
    if (const UnitError error = checkSettable(); error != UnitError::None)
        return error;
    const auto report = protocol::FrequencyCommand(firmware(), hertz, featureLength());
    return report ? send(*report) : UnitError::OutOfRange;
}

UnitError UnitSession::setFll(bool on)
{
    if (const UnitError error = checkSettable(protocol::HasOutputOptions(firmware())); error != UnitError::None)
        return error;
    return send(protocol::FllCommand(on, featureLength()));
}

UnitError UnitSession::setLowPower(bool on)
{
    if (const UnitError error = checkSettable(protocol::HasOutputOptions(firmware())); error != UnitError::None)
        return error;
    return send(protocol::LowPowerCommand(on, featureLength()));
}

UnitError UnitSession::setConstellations(std::uint8_t mask)
{
    if (const UnitError error = checkSettable(protocol::HasReceiverSettings(firmware())); error != UnitError::None)
        return error;
    if (!protocol::ConstellationsAllowed(mask))
        return UnitError::NotAllowed;
    return send(protocol::GnssMaskCommand(mask, featureLength()));
}

UnitError UnitSession::setDynamicModel(std::uint8_t code)
{
    if (const UnitError error = checkSettable(protocol::HasReceiverSettings(firmware())); error != UnitError::None)
        return error;
    return send(protocol::DynamicModelCommand(code, featureLength()));
}

UnitError UnitSession::identify() { return send(protocol::IdentifyCommand(featureLength())); }

UnitError UnitSession::setNavigationMessageRates(std::uint8_t rate)
{
    // Each goes out whatever became of the one before.
    UnitError first = UnitError::None;
    for (const std::uint8_t id : {gnss::NavSatId, gnss::NavClockId, gnss::NavPvtId}) {
        const UnitError error = send(protocol::UbxMessageRateCommand(gnss::UbxClassNav, id, rate, featureLength()));
        // Keeps the earliest error: if the second message fails and the third goes out, the caller
        // still gets the second's error.
        if (first == UnitError::None)
            first = error;
    }
    return first;
}

UnitError UnitSession::factoryReset()
{
    const protocol::Firmware f = firmware();
    UnitError error = setOutput(true);
    if (error == UnitError::None)
        error = setFrequency(DefaultFrequencyHz);
    // Later settings are sent only while `error` is None, so the first failure is what the caller
    // gets. Firmware 1.05 ends after the frequency, 1.06 adds FLL and low power, and 1.07 adds the
    // constellations and the dynamic model.
    if (error == UnitError::None && protocol::HasOutputOptions(f)) {
        os_.Sleep(PauseBetweenResetStepsMs);
        error = setFll(false);
        os_.Sleep(PauseBetweenResetStepsMs);
        if (error == UnitError::None)
            error = setLowPower(false);
    }
    if (error == UnitError::None && protocol::HasReceiverSettings(f)) {
        error = setConstellations(protocol::GnssMaskDefault);
        os_.Sleep(PauseBetweenResetStepsMs);
        if (error == UnitError::None)
            error = setDynamicModel(protocol::DynamicModelStationary);
    }
    return error;
}

UnitError UnitSession::poll(StreamSink& sink)
{
    if (!open_)
        return UnitError::NotOpen;
    inputReports_[0] = 0;
    std::uint32_t count = 0;
    if (!os_.ReadFile(handle_, inputReports_.data(), ReadSize, &count, &overlapped_)) {
        // Closing also makes inputWaitable() return NoInputWaitable, so an event loop is not left
        // waiting on a handle that fails.
        close();
        return UnitError::ReadFailed;
    }
    if (count == 0)
        return UnitError::None;
    count = std::min(count, ReadSize);  // a count beyond what was asked must not walk past the buffer
    statusFlags_ = inputReports_[1];
    ++counters_.reads;
    sink.status(statusFlags_);
    // The parser keeps its state between polls, so a frame split over two reads is completed, and
    // handed to the sink, in the second. The status flags of a read go out before its frames.
    protocol::ForEachStreamByte(inputReports_.data(), count, capabilities_.InputReportByteLength,
                                [&](std::uint8_t byte) { takeStreamByte(byte, sink); });
    return UnitError::None;
}

void UnitSession::handleFrame(const gnss::UbxFrame& frame, StreamSink& sink)
{
    ++counters_.frames;
    bool navigation = false;
    if (frame.msgClass == gnss::UbxClassNav) {
        switch (frame.msgId) {
        case gnss::NavPvtId:
            if (const auto pvt = gnss::DecodeNavPvt(frame.payload)) {
                // Set only when the payload decodes. A NAV-PVT frame that DecodeNavPvt turns down
                // still counts in counters_.frames and reaches sink.frame, but with `navigation`
                // false and without a call to sink.pvt.
                navigation = true;
                sink.pvt(*pvt);
            }
            break;
        case gnss::NavClockId:
            if (const auto clock = gnss::DecodeNavClock(frame.payload)) {
                navigation = true;
                sink.clock(*clock);
            }
            break;
        case gnss::NavSatId:
            if (const auto sat = gnss::DecodeNavSat(frame.payload)) {
                navigation = true;
                sink.sat(*sat);
            }
            break;
        default:
            break;
        }
    }
    if (navigation)
        ++counters_.navigationMessages;
    sink.frame(frame, navigation);
}

}  // namespace unit
