// What every program answers on its command line: --help and --version. A program adds its own options
// (if any) to the CLI::App first, then calls Parse.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

inline constexpr int ExitUsage = 2;

// The project version and, built from git, the git description: "1.07 (git 4f392d9)".
std::string ProgramVersion();

// An App with the program's name, a one-line description and --version.
void Describe(CLI::App& app, const std::string& name, const std::string& description);

// Nothing when the program goes on. Otherwise its exit status: 0 once --help or --version has been
// answered on standard output; ExitUsage after a mistake, named on one line of standard error with a
// hint to --help.
std::optional<int> Parse(CLI::App& app, int argc, char** argv);
// The same for arguments after the program name, answering on the given streams.
std::optional<int> Parse(CLI::App& app, std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace cli
