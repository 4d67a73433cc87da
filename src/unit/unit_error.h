// What went wrong with a unit, as one code; Describe gives the text. The window drops most codes on
// purpose (it stays silent), the terminal program prints them and exits non-zero.
#pragma once

namespace unit {

enum class UnitError {
    None,
    NotFound,          // no attached unit has that serial number
    PermissionDenied,  // the unit is there, but this user may not open its node
    Unusable,          // report lengths this program cannot work with
    RefusedFirmware,   // a major version above 1: nothing is ever sent to it
    NotOpen,
    ReadFailed,        // unplugged or failing; the session is closed
    SendFailed,
    ReportTooShort,    // the unit's feature report cannot hold this command
    ConfigurationUnreadable,
    UnknownLayout,     // a configuration report of a layout other than 0 and 1
    OutOfRange,        // a frequency this firmware cannot take
    NotSupported,      // a setting this firmware does not have
    NotAllowed,        // a constellation combination the receiver is never given
};

const char* Describe(UnitError error);

}  // namespace unit
