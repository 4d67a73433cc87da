// The operating system as the diagnostics report names it on Linux: the distribution from os-release
// and the kernel release.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The distribution in os-release text: PRETTY_NAME, else NAME and VERSION_ID ("Debian GNU/Linux 12"),
// else NAME alone; nothing when none is given. Values may be quoted as in a shell.
std::optional<std::string> DistributionName(std::string_view osRelease);

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"; the parts that are known.
std::string LinuxDescription(const std::optional<std::string>& distribution, std::string_view kernelRelease);

// LinuxDescription of this machine: /etc/os-release (else /usr/lib/os-release) and uname's release.
std::string DescribeThisSystem();

}  // namespace platform
