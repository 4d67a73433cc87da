/*
 * Maps each error code to a fixed English text that a caller can print as it is. The strings are
 * literals, so the returned pointer stays valid for the whole run, is never null and must not be
 * freed.
 */
#include "unit/unit_error.h"

namespace unit {

const char* Describe(UnitError error)
{
    // There is no default case, so a compiler can warn when a new code is added without its text.
    // The return after the switch serves only values outside the enumeration, such as one cast
    // from an integer.
    switch (error) {
    case UnitError::None:
        return "no error";
    case UnitError::NotFound:
        return "no unit with that serial number is attached";
    case UnitError::PermissionDenied:
        return "permission denied: this user may not open the unit (install the udev rule; see tempravoxctl doctor)";
    case UnitError::Unusable:
        return "the unit reports lengths this program cannot use";
    case UnitError::RefusedFirmware:
        return "this program does not support the unit's firmware";
    case UnitError::NotOpen:
        return "no unit is open";
    case UnitError::ReadFailed:
        return "the unit stopped answering (unplugged?)";
    case UnitError::SendFailed:
        return "the unit did not take the command";
    case UnitError::ReportTooShort:
        return "the unit's feature report is too short for the command";
    case UnitError::ConfigurationUnreadable:
        return "the unit's configuration could not be read";
    case UnitError::UnknownLayout:
        return "the unit's configuration report has an unknown layout";
    case UnitError::OutOfRange:
        return "the frequency is out of the range this firmware takes";
    case UnitError::NotSupported:
        return "the unit's firmware does not have this setting";
    case UnitError::NotAllowed:
        return "BeiDou and GLONASS together exclude GPS, SBAS and Galileo";
    }
    return "unknown error";
}

}  // namespace unit
