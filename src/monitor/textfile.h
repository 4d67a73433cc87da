// The metrics for node_exporter's textfile collector: DIR/tempravox.prom replaced whole, never seen
// half written (a temporary file in DIR, flushed to disk, renamed over it).
#pragma once

#include <string>

namespace monitor {

inline constexpr const char* TextfileName = "tempravox.prom";

// False, with `error`, when it could not be written; the file there before stays as it was.
bool WriteTextfile(const std::string& directory, const std::string& text, std::string& error);

}  // namespace monitor
