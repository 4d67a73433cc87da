// The window-wide state record: one instance, created with the window. What belongs to the open unit
// (handles, report lengths, the stream parser) lives in its session, frmMain::unit.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/firmware.h"
#include "unit/unit_listing.h"

namespace window {

struct AppState {
    // Poll cycle: byte 1 of the first report of the last read that returned data.
    std::uint8_t StatusFlags = 0;

    // Control-state rules: the state last applied.
    bool ControlsEnabledState = false;

    // Enumeration: false while a scan runs and from the start of shut-down.
    bool ScanFinished = false;
    // What the last scan listed, in SerNo's order: FindTheHid opens the one picked by its whole serial.
    std::vector<unit::UnitListing> ListedUnits;
    // Interfaces of units whose report lengths the window cannot use: never opened again while they
    // stay plugged in.
    unit::RefusedInterfaces RefusedUnitPaths;
    // Units the last scan found whose node this user may not open.
    std::int16_t UnitsDenied = 0;

    // Command reports and configuration read-back.
    std::uint8_t GnssMask = 0;
    bool ConfigLoaded = false;
    protocol::Firmware Firmware;  // of the unit identified last; it decides the control-state rules
    std::uint8_t DynamicModelCode = 0;
    std::int16_t AntennaCurrent = 0;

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
