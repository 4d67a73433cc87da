// Arbitrary bytes as a HID report descriptor: the parser either refuses them or gives lengths that
// stay within what the 16-bit fields can hold, and never reads past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto lengths = platform::ParseReportDescriptor(std::span<const std::uint8_t>(data, size));
    if (lengths && size > platform::MaxReportDescriptorSize)
        std::abort();  // an oversized descriptor must be refused
    return 0;
}
