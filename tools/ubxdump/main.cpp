// ubxdump [FILE]: what the window makes of a raw UBX byte stream (FILE, or standard input), as JSON
// lines. Exit status 0; 2 when the input cannot be read or the command line is wrong; 1 when standard
// output cannot be written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tools/ubxdump/stream_dump.h"

namespace {

constexpr int ExitUnreadable = 2;
constexpr int ExitUnwritable = 1;

int fail(const char* what, const char* name, int error, int status = ExitUnreadable)
{
    std::fprintf(stderr, "ubxdump: %s %s: %s\n", what, name, std::strerror(error));
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App options;
    cli::Describe(options, "ubxdump",
                  "Decodes a raw UBX receiver byte stream as the tempravox window does and prints\n"
                  "one JSON line per navigation message it acts on, then the frame count.");
    std::string file;
    options.add_option("FILE", file, "The byte stream (default: standard input)");
    if (const auto status = cli::Parse(options, argc, argv))
        return *status;

    const char* name = file.empty() ? "standard input" : file.c_str();
    std::FILE* input = file.empty() ? stdin : std::fopen(file.c_str(), "rb");
    if (!input)
        return fail("cannot open", name, errno);

    ubxdump::StreamDump dump(std::cout);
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
    return std::cout ? 0 : fail("cannot write", "standard output", errno, ExitUnwritable);
}
