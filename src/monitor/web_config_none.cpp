#include "monitor/web_config.h"

namespace monitor {

// mingw-w64 has neither GnuTLS, nor libxcrypt, nor yaml-cpp: this build listens on plain HTTP only.
std::optional<WebConfig> LoadWebConfig(const std::string& path, std::string& error)
{
    error = "--web-config " + path + ": this system's build has no TLS or passwords";
    return std::nullopt;
}

bool BuildHasWebConfig() { return false; }

}  // namespace monitor
