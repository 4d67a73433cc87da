// Arbitrary receiver bytes through ubxdump's data view: the unit core's parser, the solution collector
// and the JSON lines, split into two feeds at a point the first byte picks. Every line must end where
// it began: an object closed by a newline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/ubxdump/solution_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::ostringstream out;
    {
        ubxdump::SolutionDump dump(out);
        const std::size_t split = 1 + (size - 1) * data[0] / 256;
        dump.feed({data + 1, split - 1});
        dump.feed({data + split, size - split});
        dump.finish();
    }
    const std::string text = out.str();
    if (text.empty() || text.front() != '{' || text.back() != '\n' || text.rfind("{\"frames\":") == std::string::npos)
        std::abort();
    return 0;
}
