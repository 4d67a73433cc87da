#include "ctl/doctor.h"

#include <cstdio>

#include "build_config.h"
#include "ctl/unit_values.h"
#include "unit/unit_listing.h"
#include "unit/unit_strings.h"

// After the project's headers, whose constants carry the names windows.h defines as macros.
#include <windows.h>

namespace ctl {

namespace {

std::string UnitId()
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", config::UnitVendorId & 0xFFFF, config::UnitProductId & 0xFFFF);
    return text;
}

// Whether this process's account holds the right to set the clock, switched on or not.
bool MaySetClock()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    LUID systemTime{};
    bool held = false;
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &systemTime) && size > 0
        && GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i)
            held = held || (privileges->Privileges[i].Luid.LowPart == systemTime.LowPart
                            && privileges->Privileges[i].Luid.HighPart == systemTime.HighPart);
    }
    CloseHandle(token);
    return held;
}

}  // namespace

// Windows installs the unit with its own HID driver: what can go wrong is the unit missing, held by
// another program, refused, and the clock right.
std::vector<Check> DiagnoseMachine(const Context& context)
{
    std::vector<Check> checks;
    const std::vector<unit::UnitListing> units = unit::ListUnits(context.os);
    if (units.empty())
        checks.push_back({"unit", false, "no HID device with ID " + UnitId(),
                          "plug the unit in (Device Manager lists it under Human Interface Devices as " + UnitId()
                              + ")"});
    for (const unit::UnitListing& listing : units) {
        checks.push_back({"unit", true, "serial number " + TerminalText(unit::Utf8(listing.serial)), ""});
        if (listing.openProblem == unit::OpenProblem::None)
            checks.push_back({"access", true, "this user may open it", ""});
        else
            checks.push_back({"access", false, unit::AccessText(listing.openProblem),
                              "close any other program that has the unit open, or unplug it and plug it in again"});
    }
    if (MaySetClock())
        checks.push_back({"clock", true, "this account may set the clock (SeSystemtimePrivilege)", ""});
    else
        checks.push_back({"clock", false, "this account may not set the clock",
                          "to set the clock from GNSS time, start tempravox with \"Run as administrator\""});
    return checks;
}

}  // namespace ctl
