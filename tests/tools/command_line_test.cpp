// Every program answers --help and --version, and refuses anything else it does not take with one line
// and a hint, exit status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "private_temp_dir.h"
#include "cli/command_line.h"
#include "cli/usage_error.h"

namespace {

// Runs built programs through the shell and checks their exit status, standard output and standard
// error, then drives the command-line library directly, inside the test. For the first kind, a
// table of programs names each binary, one helper runs it with its streams redirected to files,
// and the test compares the captured text. The runs share one pair of capture files, so they have
// to follow one another within a process. The in-process tests build a small app, parse argument
// lists into string streams, and check the spelling suggestions by themselves.
struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// Binary mode keeps every byte as written, so line ends can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program path is quoted but the arguments are not, so the shell splits them: "a b" arrives as
// two arguments. The path must therefore hold no single quote. Input comes from /dev/null, so a
// program that reads it meets end of file instead of waiting on a terminal.
ProgramRun runProgram(const std::string& program, const std::string& arguments)
{
    const std::string stem = PrivateTempDir::path() + "command-line";
    const std::string command = "'" + program + "' " + arguments + " >'" + stem + ".out' 2>'" + stem + ".err' </dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status that has to be unpacked. The exit code is the shell's,
    // which passes on that of the command it ran; -1, which no test expects, stands for a shell
    // that did not exit normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(stem + ".out"), readText(stem + ".err")};
}

struct Program {
    const char* name;
    const char* path;
};

// ubxdump is in every build's list, the other two only where TEMPRAVOX_PROGRAM is defined. Tests
// loop over this list, so they cover whatever was built.
std::vector<Program> Programs()
{
    std::vector<Program> programs{{"ubxdump", UBXDUMP_PROGRAM}};
#ifdef TEMPRAVOX_PROGRAM
    programs.push_back({"tempravox", TEMPRAVOX_PROGRAM});
    programs.push_back({"tempravox-demo", TEMPRAVOX_DEMO_PROGRAM});
#endif
    return programs;
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput)
{
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        const ProgramRun help = runProgram(p.path, "--help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find(std::string("Usage: ") + p.name), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(runProgram(p.path, "-h").out, help.out);

        const ProgramRun version = runProgram(p.path, "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(p.name) + " " + cli::ProgramVersion() + "\n");
        EXPECT_EQ(version.err, "");
    }
    // rfind with position 0 can match only at the start, making this a prefix test: the program's
    // version may carry something after the project's.
    EXPECT_EQ(cli::ProgramVersion().rfind(TEMPRAVOX_PROJECT_VERSION, 0), 0u) << cli::ProgramVersion();
}

TEST(CommandLine, AnythingElseIsOneLineAHintAndStatusTwo)
{
    struct Case {
        const char* program;
        const char* arguments;
        // Text the error output has to contain, so that the user sees which argument was refused.
        const char* unexpected;
    };
    const Case cases[] = {
        {"ubxdump", "--bogus", "--bogus"},
        {"ubxdump", "a b", "b"},
        {"tempravox", "--bogus", "--bogus"},
        {"tempravox", "file", "file"},
        {"tempravox", "-platform offscreen", "-platform"},
        {"tempravox-demo", "--one-unit extra", "extra"},
    };
    for (const Program& p : Programs())
        for (const Case& c : cases) {
            // Rows for a program that was not built are never reached. Making one side a
            // std::string compares the characters, not the two pointers.
            if (p.name != std::string(c.program))
                continue;
            SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
            const ProgramRun r = runProgram(p.path, c.arguments);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            const std::string name = p.name;
            EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(c.unexpected), std::string::npos) << r.err;
            // The leading newline ties the hint to the start of a line of its own; with the count
            // of two newlines below, the output is exactly one message line and the hint.
            EXPECT_NE(r.err.find("\nTry '" + name + " --help' for more information.\n"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        }
}

#ifdef TEMPRAVOX_PROGRAM
// Started from ssh, a console or cron: no display, or one that does not answer. Qt chooses its platform
// itself (QT_QPA_PLATFORM unset), as it does for a user.
TEST(CommandLine, WithoutADisplayTheWindowSaysSoInOneLine)
{
    const std::string runtimeDir = testing::TempDir();
    const std::string environments[] = {
        "",
        "DISPLAY=:99999",
        "WAYLAND_DISPLAY=tempravox-no-compositor XDG_RUNTIME_DIR='" + runtimeDir + "'",
    };
    for (const Program& p : {Program{"tempravox", TEMPRAVOX_PROGRAM}, Program{"tempravox-demo", TEMPRAVOX_DEMO_PROGRAM}})
        for (const std::string& environment : environments) {
            SCOPED_TRACE(std::string(p.name) + " with '" + environment + "'");
            // env -i clears the inherited environment, so the developer's own display or
            // QT_QPA_PLATFORM cannot reach the program. Only the assignments placed before the
            // path are set.
            const ProgramRun r = runProgram("env", "-i " + environment + " '" + p.path + "'");
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind(std::string(p.name) + ": no display found (", 0), 0u) << r.err;
            EXPECT_NE(r.err.find("tempravoxctl works without one"), std::string::npos) << r.err;
            // Unlike a usage mistake, this failure has a single line without a help hint, and
            // status 3 instead of 2.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
}
#endif

// Each kind of mistake CLI11 raises, in the program's words, naming the help of the subcommand at fault.
TEST(CommandLine, EveryKindOfMistakeInTheProgramsWords)
{
    struct Case {
        std::vector<std::string> args;
        // The start of the expected error text. Rows that end after the first line leave the hint
        // unchecked.
        const char* err;
    };
    const Case cases[] = {
        {{"run", "--count", "abc"}, "tool: run: --count: 'abc' is not a value it takes (--count INT)\n"
                                    "Try 'tool run --help' for more information.\n"},
        {{"run", "--count"}, "tool: run: --count needs a value (--count INT)\n"},
        {{"run", "--count", "1", "--count", "2"}, "tool: run: --count was given more than once; give it once\n"},
        {{"run", "--fast", "--slow"}, "tool: run: --fast and --slow cannot be given together\n"},
        {{"run", "--name", "x"}, "tool: run: --name needs --count as well\n"},
        {{"run", "--cuont", "1"}, "tool: run: --cuont is not an option of run; did you mean --count?\n"},
        {{"--count", "1", "run"}, "tool: --count goes after the subcommand that takes it (run)\n"},
        {{"run", "spare"}, "tool: run: unexpected argument 'spare'\nTry 'tool run --help' for more information.\n"},
        {{"rnu"}, "tool: 'rnu' is not a subcommand; did you mean run?\nTry 'tool --help' for more information.\n"},
        {{"zzzzzz"}, "tool: 'zzzzzz' is not a subcommand; the subcommands are run, stop and show\n"},
        {{"stop"}, "tool: stop: --now is needed\nTry 'tool stop --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Built anew for each row, so no option count or value from one parse carries into the
        // next.
        CLI::App app;
        cli::Describe(app, "tool", "A tool with subcommands.");
        int count = 0;
        bool fast = false, slow = false;
        std::string name;
        CLI::App* run = app.add_subcommand("run", "Run");
        CLI::Option* countOption = run->add_option("--count", count, "How many");
        CLI::Option* fastOption = run->add_flag("--fast", fast, "Fast");
        run->add_flag("--slow", slow, "Slow")->excludes(fastOption);
        run->add_option("--name", name, "Name")->needs(countOption);
        // The flag borrows fast as its storage, which is harmless since no check reads the parsed
        // values. Being required, it makes a bare "stop" fail.
        app.add_subcommand("stop", "Stop")->add_flag("--now", fast, "Now")->required();
        app.add_subcommand("show", "Show");
        std::ostringstream out, err;
        // The result is an optional, so an empty one fails here just as a different status would.
        EXPECT_EQ(cli::Parse(app, c.args, out, err), std::optional<int>(cli::ExitUsage));
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
    }
}

// The suggestion for a misspelt name: a swap of two neighbours is one slip, and a word too far from
// every name gets no suggestion rather than a wild one.
TEST(CommandLine, NearestNameIsALikelySlipOnly)
{
    struct Case {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    // "stauts" costs 1 because swapping neighbours counts as one edit. "ca" to "abc" costs 3, not
    // 2: a swapped pair may not be edited again, so swapping to "ac" and then inserting "b"
    // between the two is not allowed.
    for (const Case& c : {Case{"list", "list", 0}, Case{"lst", "list", 1}, Case{"stauts", "status", 1},
                          Case{"kitten", "sitting", 3}, Case{"", "set", 3}, Case{"ca", "abc", 3}})
        EXPECT_EQ(cli::EditDistance(c.a, c.b), c.distance) << c.a << " " << c.b;

    const std::vector<std::string> names{"list", "status", "set", "reset", "watch"};
    EXPECT_EQ(cli::NearestName("lst", names), "list");
    EXPECT_EQ(cli::NearestName("rest", names), "reset");  // one edit from reset, two from set
    EXPECT_EQ(cli::NearestName("wtach", names), "watch");
    EXPECT_EQ(cli::NearestName("x", names), "");  // one edit from nothing is no slip
    // An empty string is the answer for no suggestion, so callers have to test for it before
    // offering a name.
    EXPECT_EQ(cli::NearestName("frobnicate", names), "");
}

}  // namespace
