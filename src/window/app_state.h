// The window-wide state record: one instance, created with the window, zero-filled.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace window {

// Each read of input reports asks for this many bytes, so one tick takes everything queued since the
// last; a unit whose input report is longer can never be read.
inline constexpr std::uint32_t InputReadSize = 13000;

struct AppState {
    // Poll cycle. InputReport is the receive buffer; each read asks for its highest index.
    std::array<std::uint8_t, InputReadSize + 1> InputReport{};
    std::uint8_t StatusFlags = 0;  // byte 1 of the first report of the last read that returned data
    platform::OVERLAPPED Overlapped{};  // all zero, handed to every read

    // Control-state rules: the state last applied.
    bool ControlsEnabledState = false;

    // Enumeration: false while a scan runs and from the start of shut-down.
    bool ScanFinished = false;
    // The serial number of each unit in SerNo, in list order, whole as the unit returned it: the list
    // shows only the low byte of each character, and the pick must open the very unit picked.
    std::vector<std::u16string> ListedSerials;
    // Interfaces of units whose report lengths the window cannot use: never opened again while they
    // stay plugged in.
    std::set<std::string> RefusedUnitPaths;
    // Units the last scan found whose node this user may not open.
    std::int16_t UnitsDenied = 0;

    // The open unit.
    platform::HANDLE DeviceHandle = 0;
    platform::HANDLE OverlappedHandle = 0;
    std::string DevicePath;
    platform::HIDD_ATTRIBUTES DeviceAttributes{};
    platform::HIDP_CAPS Capabilities{};
    bool DeviceOpen = false;

    // Command reports and configuration read-back.
    std::uint8_t GnssMask = 0;
    bool ConfigLoaded = false;
    std::int16_t FirmwareMajor = 0;
    std::int16_t FirmwareMinor = 0;
    std::string FirmwareText;
    std::uint8_t DynamicModelCode = 0;
    std::int16_t AntennaCurrent = 0;

    // UBX frame parser. UbxPayload is never cleared: bytes beyond a frame keep earlier frames' bytes.
    std::int16_t ParserState = 0;
    std::uint8_t UbxClass = 0;
    std::uint8_t UbxId = 0;
    std::int16_t UbxPayloadLength = 0;
    std::int16_t UbxPayloadIndex = 0;
    std::array<std::uint8_t, 64001> UbxPayload{};
    std::uint8_t ChecksumA = 0;
    std::uint8_t ChecksumB = 0;

    // Navigation messages.
    double Latitude = 0;        // degrees
    double Longitude = 0;       // degrees
    double AltitudeMetres = 0;  // above mean sea level
    bool PositionValid = false;
    std::int32_t ClockDrift = 0;  // ns/s

    // Satellite chart.
    std::int16_t SatellitesUsed = 0;
    std::int16_t AverageCno = 0;  // during an update the running sum, after it the rounded mean
    float BarPitch = 0;           // twips
    float BarWidth = 0;           // twips

    // Computer clock from GNSS time: armed by a click, disarmed by a refusal.
    bool SetClockArmed = false;
};

}  // namespace window
