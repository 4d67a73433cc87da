// Linked into the terminal programs: Windows opens the standard streams in text mode, which turns each
// "\n" written into "\r\n" and stops reading input at a 0x1A byte. The programs' output and binary
// input are the same bytes as on Linux, so the streams are switched to binary before main runs.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace {

const bool binaryStreams = [] {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

}  // namespace
