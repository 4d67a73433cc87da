// A unit's stored settings with every field away from its default, so each shows in a report.
#pragma once

#include "sim/unit_configuration.h"

namespace protocoltest {

inline sim::UnitSettings EverySettingSet()
{
    sim::UnitSettings settings;
    settings.outputEnabled = true;
    settings.frequencyHz = 10000000;
    settings.frequencyFraction = 0x80000000u;  // one half: the fraction is unsigned
    settings.gnssMask = 0x41;
    settings.dynamicModel = 8;
    settings.antennaCurrent = 23;
    settings.fll = true;
    settings.lowPower = true;
    return settings;
}

}  // namespace protocoltest
