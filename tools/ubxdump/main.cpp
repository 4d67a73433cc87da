// ubxdump [--window-view] [FILE|-]: what a raw UBX byte stream (FILE, or standard input) says, as JSON
// lines: one per navigation solution, or with --window-view what the window shows of each message.
// Exit status 0; 1 when standard output cannot be written; 2 when the input cannot be read or the
// command line is wrong; 3 when the input held no UBX frame at all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tools/ubxdump/solution_dump.h"
#include "tools/ubxdump/stream_dump.h"

namespace {

constexpr int ExitUnwritable = 1;
constexpr int ExitUnreadable = 2;
constexpr int ExitNoFrame = 3;

int fail(const char* what, const std::string& name, int error, int status = ExitUnreadable)
{
    std::fprintf(stderr, "ubxdump: %s %s: %s\n", what, name.c_str(), std::strerror(error));
    return status;
}

template <typename Dump>
int Decode(std::FILE* input, const std::string& name)
{
    Dump dump(std::cout);
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::size_t count;
    // Once a write has failed there is no point reading on.
    while (std::cout && (count = std::fread(chunk.data(), 1, chunk.size(), input)) > 0)
        dump.feed({chunk.data(), count});
    if (std::ferror(input)) {
        const int error = errno;
        std::cout.flush();
        return fail("cannot read", name, error);
    }
    dump.finish();
    std::cout.flush();
    // errno still holds the failed write's reason: standard output goes through stdio's stdout.
    if (!std::cout)
        return fail("cannot write", "standard output", errno, ExitUnwritable);
    if (dump.frames() == 0) {
        std::fprintf(stderr, "ubxdump: no UBX frame found in %s\n", name.c_str());
        return ExitNoFrame;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App options;
    cli::Describe(options, "ubxdump",
                  "Decodes a raw UBX receiver byte stream and prints one JSON line per navigation\n"
                  "solution, then the frame count. See ubxdump(1) for every field.");
    std::string file;
    bool windowView = false;
    const CLI::Option* fileOption =
        options.add_option("FILE", file, "The byte stream; - or none: standard input")->type_name("FILE|-");
    options.add_flag("--window-view", windowView,
                     "One line per NAV-PVT, NAV-CLOCK and NAV-SAT: what the tempravox window shows of it");
    if (const auto status = cli::Parse(options, argc, argv))
        return *status;
    if (fileOption->count() > 0 && file.empty()) {
        std::fprintf(stderr, "ubxdump: the file name is empty; give a file, or - for standard input\n"
                             "Try 'ubxdump --help' for more information.\n");
        return cli::ExitUsage;
    }

    const bool standardInput = file.empty() || file == "-";
    const std::string name = standardInput ? "standard input" : file;
    std::FILE* input = standardInput ? stdin : std::fopen(file.c_str(), "rb");
    if (!input)
        return fail("cannot open", name, errno);
    return windowView ? Decode<ubxdump::StreamDump>(input, name) : Decode<ubxdump::SolutionDump>(input, name);
}
