#include "cli/command_line.h"

#include <iostream>

#include "program_version.h"

namespace cli {

std::string ProgramVersion() { return VersionText; }

void Describe(CLI::App& app, const std::string& name, const std::string& description)
{
    app.name(name);
    app.description(description);
    app.set_version_flag("--version", name + " " + ProgramVersion(), "Print the version and exit");
}

std::optional<int> Parse(CLI::App& app, int argc, char** argv)
{
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << app.version() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << app.get_name() << ": " << error.what() << '\n'
                  << "Try '" << app.get_name() << " --help' for more information.\n";
        return ExitUsage;
    }
}

}  // namespace cli
