// The stored settings of a simulated unit: what its configuration report shows and what each command
// report changes. The report layout follows the firmware: layout 0 for old firmware, layout 1 with the
// fields each version has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

struct UnitSettings {
    bool outputEnabled = true;
    std::uint32_t frequencyHz = 10000000;  // whole hertz
    std::uint32_t frequencyFraction = 0;   // 2^-32 Hz
    std::uint8_t gnssMask = 0x47;
    std::uint8_t dynamicModel = 2;  // UBX dynamic platform model
    std::uint8_t antennaCurrent = 0;
    bool fll = false;
    bool lowPower = false;
};

class UnitConfiguration {
public:
    explicit UnitConfiguration(std::uint16_t versionNumber, UnitSettings settings = {});

    std::uint16_t versionNumber() const { return versionNumber_; }
    const UnitSettings& settings() const { return settings_; }
    UnitSettings& settings() { return settings_; }

    // The configuration report as the unit returns it for HidD_GetFeature, `length` bytes with the
    // report ID 0 in byte 0.
    std::vector<std::uint8_t> featureReport(std::size_t length) const;

    // Applies a command report the unit received (byte 0 report ID, byte 1 code). Codes 2 (identify)
    // and 8 (UBX for the receiver) are handled by the unit itself and change nothing here.
    void apply(const std::uint8_t* report, std::size_t length);

private:
    std::uint16_t versionNumber_;
    UnitSettings settings_;
};

}  // namespace sim
