// ubxdump [FILE]: what the window makes of a raw UBX byte stream (FILE, or standard input), as JSON
// lines. Exit status 0; 2 when the input cannot be read; 1 when standard output cannot be written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "tools/ubxdump/stream_dump.h"

namespace {

constexpr int ExitUnreadable = 2;

int fail(const char* what, const char* name, int error)
{
    std::fprintf(stderr, "ubxdump: %s %s: %s\n", what, name, std::strerror(error));
    return ExitUnreadable;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: ubxdump [FILE]\n");
        return ExitUnreadable;
    }
    const char* name = argc == 2 ? argv[1] : "standard input";
    std::FILE* input = argc == 2 ? std::fopen(argv[1], "rb") : stdin;
    if (!input)
        return fail("cannot open", name, errno);

    ubxdump::StreamDump dump(std::cout);
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::size_t count;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), input)) > 0)
        dump.feed({chunk.data(), count});
    if (std::ferror(input)) {
        const int error = errno;
        std::cout.flush();
        return fail("cannot read", name, error);
    }
    dump.finish();
    std::cout.flush();
    return std::cout ? 0 : 1;
}
