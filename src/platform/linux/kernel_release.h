// RtlGetVersion's numbers on Linux: those of the running kernel's release.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

struct KernelVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;  // 0 when the release gives none

    friend bool operator==(const KernelVersion&, const KernelVersion&) = default;
};

// "6.1.0-18-amd64" -> 6, 1, 0. Nothing unless the release starts with "major.minor".
std::optional<KernelVersion> ParseKernelRelease(std::string_view release);

}  // namespace platform
