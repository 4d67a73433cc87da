// The monitor's command line, parsed with the CLI layer every program shares.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "monitor/listen_address.h"
#include "monitor/web_config.h"

namespace monitor {

// Neither node_exporter's 9100 nor the Prometheus server's 9090, and no exporter we know of uses it;
// 5528 is the model's number.
inline constexpr std::uint16_t DefaultPort = 9528;

struct Options {
    ListenAddress listen{"127.0.0.1", DefaultPort};
    std::string store;  // the system's store by default
    std::optional<std::string> textfileDirectory;
    std::int64_t intervalS = 15;
    std::vector<std::string> onEvent;  // the program, then its arguments
    std::int64_t eventTimeoutS = 30;
    std::optional<std::string> chronySocket;
    // --demo: simulated units and a history of their own in a temporary folder, instead of the machine's
    // units and the system's store.
    bool demo = false;
    WebConfig web;  // from --web-config
    bool secured = false;  // TLS and passwords both: the address may be reachable from elsewhere
};

// The options, or the exit status when the program ends here (--help, --version, a mistake).
std::variant<Options, int> ParseOptions(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace monitor
