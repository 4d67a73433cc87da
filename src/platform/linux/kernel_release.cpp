#include "platform/linux/kernel_release.h"

#include <charconv>

namespace platform {

namespace {

// Reads a decimal number at the front of `text` and drops it; false when none is there or it overflows.
bool TakeNumber(std::string_view& text, std::uint32_t& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{})
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool TakeDot(std::string_view& text)
{
    if (!text.starts_with('.'))
        return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<KernelVersion> ParseKernelRelease(std::string_view release)
{
    KernelVersion version;
    if (!TakeNumber(release, version.major) || !TakeDot(release) || !TakeNumber(release, version.minor))
        return std::nullopt;
    if (TakeDot(release) && !TakeNumber(release, version.patch))
        return std::nullopt;
    return version;
}

}  // namespace platform
