/*
 * Turns a constellation mask, a model code and a frequency into display words, using the header's
 * tables.
 */
#include "protocol/setting_names.h"

#include "text/number_text.h"

namespace protocol {

std::string ConstellationText(std::uint8_t mask)
{
    std::string text;
    // Table order sets the output order; a bit without an entry is skipped.
    for (const auto& [name, bit] : ConstellationNames)
        if (mask & bit)
            text += (text.empty() ? "" : ",") + std::string(name);
    return text.empty() ? "none" : text;
}

std::optional<std::string> DynamicModelName(std::uint8_t code)
{
    for (const auto& [name, value] : DynamicModelNames)
        if (code == value)
            return name;
    return std::nullopt;
}

std::string HertzText(double hertz)
{
    return text::FormatShortest(hertz, '.');
}

}  // namespace protocol
