#include "cli/command_line.h"

#include <algorithm>
#include <iostream>

#include "cli/usage_error.h"
#include "program_version.h"

namespace cli {

std::string ProgramVersion() { return VersionText; }

void Describe(CLI::App& app, const std::string& name, const std::string& description)
{
    app.name(name);
    app.description(description);
    // CLI11 takes "/name" for an option on Windows; a path that starts with "/" is a path everywhere,
    // and the options are spelled as on Linux.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", name + " " + ProgramVersion(), "Print the version and exit");
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(app, std::move(args), std::cout, std::cerr);
}

std::optional<int> Parse(CLI::App& app, std::vector<std::string> args, std::ostream& out, std::ostream& err)
{
    // CLI11 takes the arguments last first.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        out << app.help();  // of the subcommand named, when one was
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << app.version() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        const UsageError usage = DescribeUsageError(app, error);
        const std::string subcommand = usage.command.substr(std::min(usage.command.size(), app.get_name().size() + 1));
        err << app.get_name() << ": " << (subcommand.empty() ? "" : subcommand + ": ") << usage.message << '\n'
            << "Try '" << usage.command << " --help' for more information.\n";
        return ExitUsage;
    }
}

}  // namespace cli
