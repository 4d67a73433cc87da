/*
 * Turns unit readings into gauge families, one sample per unit labelled with its serial. ReadingOf
 * starts a reading from a listing, its caller fills in what was read, and WriteUnitFamilies prints
 * the whole set. Each family picks its value through a small function that returns nothing when
 * the reading lacks it; Gauge then skips the unit, and WriteFamily drops a family left without
 * samples.
 */
#include "exposition/unit_families.h"

#include <functional>

#include "exposition/exposition.h"
#include "protocol/input_report.h"
#include "unit/unit_strings.h"

namespace exposition {

namespace {

using Value = std::function<std::optional<double>(const UnitReading&)>;

// The serial is the only label, so two readings with the same serial would give two samples of one
// series; callers must pass distinct serials.
void Gauge(std::ostream& out, const std::vector<UnitReading>& units, const char* name, const char* help,
           const Value& value)
{
    std::vector<Sample> samples;
    for (const UnitReading& u : units)
        if (const std::optional<double> v = value(u))
            samples.push_back({{{"serial", u.serial}}, *v});
    WriteFamily(out, name, Type::Gauge, help, samples);
}

// False is a value of 0, not an empty optional, so the unit stays in the family. Returning an
// optional also lets the callers pair it with nullopt in one conditional.
std::optional<double> Flag(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

UnitReading ReadingOf(const unit::UnitListing& listing)
{
    // The other fields keep their defaults: attached, not up, and no configuration, flags or
    // solution. Written out as it is, such a reading gives tempravox_up 0.
    UnitReading reading;
    reading.serial = unit::Utf8(listing.serial);
    reading.firmware = listing.firmware();
    reading.openProblem = listing.openProblem;
    return reading;
}

void WriteUnitFamilies(std::ostream& out, const std::vector<UnitReading>& readings)
{
    // Takes all readings, not just the attached ones, so a unit that went away still shows as 0.
    Gauge(out, readings, "tempravox_up", "1 while the unit is open and read; 0 for one that cannot be, or went away.",
          [](const UnitReading& u) { return Flag(u.up); });
    // From here on only attached units count; a unit that is gone would otherwise keep reporting
    // its last values.
    std::vector<UnitReading> units;
    for (const UnitReading& u : readings)
        if (u.attached)
            units.push_back(u);
    // One sample without labels, present even when the count is 0, so this family is printed on
    // every call.
    WriteFamily(out, "tempravox_units", Type::Gauge, "Units attached to this host.",
                {{{}, static_cast<double>(units.size())}});
    // The facts sit in the labels and the value is a constant 1.
    std::vector<Sample> info;
    for (const UnitReading& u : units)
        info.push_back({{{"serial", u.serial},
                         {"firmware", protocol::FirmwareText(u.firmware)},
                         {"access", unit::AccessText(u.openProblem)}},
                        1});
    WriteFamily(out, "tempravox_unit_info", Type::Gauge, "A unit attached: its firmware and whether it can be opened.",
                info);

    Gauge(out, units, "tempravox_antenna_ok", "1 when the GNSS antenna is fine, 0 when it is shorted.",
          [](const UnitReading& u) { return u.statusFlags ? Flag(protocol::AntennaOk(*u.statusFlags)) : std::nullopt; });
    Gauge(out, units, "tempravox_gnss_signal_ok", "1 when the unit reports a usable GNSS signal.",
          [](const UnitReading& u) { return u.statusFlags ? Flag(protocol::SignalOk(*u.statusFlags)) : std::nullopt; });
    Gauge(out, units, "tempravox_fix_ok", "1 when the receiver has a valid fix.",
          [](const UnitReading& u) { return u.solution ? Flag(u.solution->fixOk) : std::nullopt; });
    // Reported whatever fixOk says; the two families are read together.
    Gauge(out, units, "tempravox_fix_type", "The receiver's fix: 0 none, 2 2D, 3 3D, 5 time only.",
          [](const UnitReading& u) { return u.solution ? std::optional<double>(u.solution->fixType) : std::nullopt; });
    Gauge(out, units, "tempravox_satellites_used", "Satellites used in the navigation solution.",
          [](const UnitReading& u) {
              // Without a satellite list the unit is left out, so that a missing list is not
              // mistaken for a count of zero.
              return u.solution && u.solution->satellites ? std::optional<double>(u.solution->satellitesUsed())
                                                          : std::nullopt;
          });
    Gauge(out, units, "tempravox_mean_cno_dbhz", "Mean carrier-to-noise density of the satellites used, dBHz.",
          [](const UnitReading& u) {
              return u.solution && u.solution->satellites ? std::optional<double>(u.solution->meanCnoDbHz())
                                                          : std::nullopt;
          });
    // In base units, as the format wants them: seconds per second.
    Gauge(out, units, "tempravox_clock_drift_ratio", "The receiver clock's drift in seconds per second (1e-9: 1 ns/s).",
          [](const UnitReading& u) {
              // Nanoseconds per second times 1e-9: a drift of 25 ns/s is written as 2.5e-8.
              return u.solution && u.solution->clockDriftNsPerS
                         ? std::optional<double>(*u.solution->clockDriftNsPerS * 1e-9)
                         : std::nullopt;
          });
    Gauge(out, units, "tempravox_output_enabled", "1 when the RF output is on.", [](const UnitReading& u) {
        return u.configuration ? Flag(u.configuration->outputEnabled) : std::nullopt;
    });
    Gauge(out, units, "tempravox_output_frequency_hertz", "The output frequency the unit is set to, Hz.",
          [](const UnitReading& u) {
              // The frequency comes from the configuration alone and is given even while the
              // output is off.
              return u.configuration ? std::optional<double>(u.configuration->frequencyHz()) : std::nullopt;
          });
}

}  // namespace exposition
