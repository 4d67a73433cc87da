// The subcommands on one unit, and list. Each returns its exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ctl/ctl.h"
#include "unit/unit_session.h"

namespace ctl {

// The settings `set` was given; each absent one is left as it is.
struct Settings {
    std::optional<double> frequencyHz;
    std::optional<bool> output;
    std::optional<bool> lowPower;
    std::optional<bool> fll;
    std::optional<std::uint8_t> constellations;
    std::optional<std::uint8_t> dynamicModel;

    bool any() const { return frequencyHz || output || lowPower || fll || constellations || dynamicModel; }
};

int List(const Context& context);

// Opens the unit whose whole serial number is `serial` (UTF-8), or the only one attached; says why it cannot on standard
// error and returns the exit status, or nothing once the session is open.
std::optional<int> OpenUnit(const Context& context, const std::optional<std::string>& serial,
                            unit::UnitSession& session);

int Status(const Context& context, unit::UnitSession& session);
// count 0: until Ctrl-C or the unit is gone.
int Watch(const Context& context, unit::UnitSession& session, std::uint64_t count);
// settings.any() holds.
int Set(const Context& context, unit::UnitSession& session, const Settings& settings);
int Reset(const Context& context, unit::UnitSession& session, bool confirmed);

}  // namespace ctl
