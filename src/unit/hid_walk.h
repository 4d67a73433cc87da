// The walk over every present HID interface, as the Setup API makes it: each interface is opened for
// reading and writing and handed to the visitor when its attributes carry this build's vendor and
// product IDs. Inside the unit core only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/platform.h"

namespace unit {

// Interfaces of units whose report lengths cannot be used, remembered across walks: each is opened once
// and then passed over untouched until it is unplugged.
using RefusedInterfaces = std::set<std::string>;

struct VisitedInterface {
    std::string path;
    platform::HANDLE handle = platform::INVALID_HANDLE_VALUE;  // open for reading and writing
    platform::HIDD_ATTRIBUTES attributes;
    std::optional<platform::HIDP_CAPS> capabilities;  // nothing when they cannot be read or used
};

enum class Walk { Next, Keep };

// `visit` sees every unit interface the walk could open; it returns Keep to keep the handle and end
// the walk, Next to have it closed. `denied`, when given, sees the path of every interface whose open
// was refused (access denied), so the caller may look closer. With `refused`, a unit whose lengths
// cannot be used is recorded there and not visited, one recorded is not opened, and one recorded that
// is gone (after a walk to the end) is forgotten. Every other interface is closed before the next
// index.
void WalkHidInterfaces(platform::Platform& os, const std::function<Walk(VisitedInterface&)>& visit,
                       const std::function<void(const std::string& path)>& denied = {},
                       RefusedInterfaces* refused = nullptr);

// CreateFileA on a unit path: for reading and writing, shared, with an inheritable security record.
platform::HANDLE OpenInterface(platform::Platform& os, const std::string& path, std::uint32_t access,
                               std::uint32_t flags);

inline constexpr std::uint32_t ReadWrite = platform::GENERIC_READ | platform::GENERIC_WRITE;
// No access asked: enough for the attributes and strings, also where reading and writing is refused.
inline constexpr std::uint32_t QueryOnly = 0;

// Whether the attributes carry this build's vendor and product IDs.
bool IsUnit(const platform::HIDD_ATTRIBUTES& attributes);

}  // namespace unit
