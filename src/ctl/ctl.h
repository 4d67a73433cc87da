// tempravoxctl's command layer: the whole program but the machine, so that it runs on any platform
// and streams (the simulated bus and string streams in tests, the machine and the terminal in main).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ctl {

// Who runs the program, for doctor's verdict on the device nodes.
struct User {
    std::uint32_t uid = 0;
    std::vector<std::uint32_t> gids;  // primary and supplementary
    std::string name;
};

// What the commands need beyond the platform.
struct Environment {
    std::filesystem::path root = "/";  // doctor reads dev/, sys/, etc/, lib/, usr/, bin/, run/, proc/ below it
    std::filesystem::path builtUdevRule;  // the udev rule of the build this program came from (absolute), if any
    User user;
    bool errorsToTerminal = false;  // standard error is a terminal, where a person reads what scripts need not
    std::function<bool()> stopRequested = [] { return false; };  // Ctrl-C: watch ends cleanly
    // Readable once a stop is asked, for a wait without a time limit (record); -1 for none.
    std::intptr_t stopWaitable = -1;
    // The history stores: the user's (recorded into by record, set and reset; none when empty) and the
    // monitor's, read beside it when it is there; and host UTC in ms for what is recorded.
    std::string historyStore;
    std::string systemHistoryStore;
    std::function<std::int64_t()> utcMs;
    std::istream* input = nullptr;  // standard input, for stability --input -
};

// Runs `tempravoxctl args...` (the arguments after the program name); data goes to `out`, errors to
// `err`. Returns the exit status.
int Run(const std::vector<std::string>& args, platform::Platform& os, std::ostream& out, std::ostream& err,
        const Environment& environment);

// Shared by the subcommands.
struct Context {
    platform::Platform& os;
    std::ostream& out;
    std::ostream& err;
    const Environment& environment;
    bool json = false;

    // "tempravoxctl: <message>" on standard error; returns `status`.
    int fail(int status, const std::string& message) const;
};

}  // namespace ctl
