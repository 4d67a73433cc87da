/*
 * Accepts a shell request only when its verb and URL prefix match lower-case literals, with ASCII
 * capitals folded and other bytes compared as they are.
 */
#include "platform/shell_open.h"

#include <string_view>

namespace platform {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerCasePrefix)
{
    if (text.size() < lowerCasePrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerCasePrefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerCasePrefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool IsWebUrlOpen(const char* operation, const char* file)
{
    if (operation == nullptr || file == nullptr)
        return false;
    const std::string_view verb(operation);
    const std::string_view url(file);
    return verb.size() == 4 && StartsWithIgnoringCase(verb, "open")
           && (StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://"));
}

}  // namespace platform
