/*
 * Builds the list of attached units from one walk over the HID interfaces. Interfaces that open go
 * through the visitor, which reads the serial number and judges the unit from its firmware version
 * and report lengths. Those refused with access denied are opened again by deniedUnit without
 * access rights, just to identify them. Both callbacks append to the same vector while the walk
 * runs, which keeps the entries in enumeration order.
 */
#include "unit/unit_listing.h"

#include <optional>

#include "unit/hid_walk.h"
#include "unit/unit_reads.h"

namespace unit {

namespace {

UnitListing listing(const VisitedInterface& visited, const std::u16string& serial, OpenProblem problem)
{
    UnitListing entry;
    entry.serial = serial;
    entry.serialText = UnitStringText(serial);
    entry.path = visited.path;
    entry.attributes = visited.attributes;
    entry.capabilities = visited.capabilities.value_or(platform::HIDP_CAPS{});
    entry.openProblem = problem;
    return entry;
}

// The firmware is judged first: a unit with both unsupported firmware and unusable lengths is
// reported as RefusedFirmware.
OpenProblem problemOf(const VisitedInterface& visited)
{
    if (protocol::IsUnsupportedFirmware(protocol::Firmware{visited.attributes.VersionNumber}))
        return OpenProblem::RefusedFirmware;
    return visited.capabilities ? OpenProblem::None : OpenProblem::Unusable;
}

// An interface this user may not open for reading and writing: with no access asked, its attributes and
// serial number still tell whether it is a unit.
std::optional<UnitListing> deniedUnit(platform::Platform& os, const std::string& path)
{
    VisitedInterface visited;
    visited.path = path;
    visited.handle = OpenInterface(os, path, QueryOnly, 0);
    if (visited.handle == platform::INVALID_HANDLE_VALUE)
        return std::nullopt;
    visited.attributes.Size = sizeof(platform::HIDD_ATTRIBUTES);
    std::optional<UnitListing> entry;
    // Capabilities are not read on this path, so the entry carries zeroed ones.
    if (os.HidD_GetAttributes(visited.handle, visited.attributes) && IsUnit(visited.attributes))
        if (const auto serial = ReadSerialNumber(os, visited.handle))
            entry = listing(visited, *serial, OpenProblem::PermissionDenied);
    os.CloseHandle(visited.handle);
    return entry;
}

}  // namespace

std::vector<UnitListing> ListUnits(platform::Platform& os, RefusedInterfaces* refused)
{
    std::vector<UnitListing> units;
    WalkHidInterfaces(
        os,
        [&](VisitedInterface& visited) {
            if (const auto serial = ReadSerialNumber(os, visited.handle))
                units.push_back(listing(visited, *serial, problemOf(visited)));
            // Closed here, after the serial number is read and whether or not that worked, because
            // the walk moves to the next index after Next without closing the handle.
            os.CloseHandle(visited.handle);
            return Walk::Next;
        },
        [&](const std::string& path) {
            if (auto entry = deniedUnit(os, path))
                units.push_back(std::move(*entry));
        },
        refused);
    return units;
}

const char* AccessText(OpenProblem problem)
{
    switch (problem) {
    case OpenProblem::None:
        return "ok";
    case OpenProblem::PermissionDenied:
        return "permission denied";
    case OpenProblem::RefusedFirmware:
        return "refused firmware";
    case OpenProblem::Unusable:
        return "unusable";
    }
    // Reached only by a value outside the enumeration.
    return "unusable";
}

}  // namespace unit
