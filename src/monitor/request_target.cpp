/*
 * Splits a request target at its first '?', copies the path undecoded, and decodes the name and
 * value of each query field. The raw text is cut at '&' and '=' before decoding, so an escaped %26
 * or %3D stays inside its value. One bad field refuses the whole target; there is no partial
 * result. What PercentEncode writes, the decoder here reads back byte for byte.
 */
#include "monitor/request_target.h"

namespace monitor {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '+' becomes a space, so a literal plus has to arrive as %2B.
std::optional<std::string> PercentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
            continue;
        }
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // "%4" has size 2, and 0 + 2 >= 2 refuses it; "%41" has size 3 and gives 4 * 16 + 1 = 65,
        // 'A'.
        if (i + 2 >= text.size())  // both digits must be there
            return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace

std::optional<RequestTarget> ParseRequestTarget(std::string_view target)
{
    if (target.empty() || target.size() > MaxTargetLength || target.front() != '/' ||
        target.find('#') != std::string_view::npos)
        return std::nullopt;
    RequestTarget parsed;
    const std::size_t question = target.find('?');
    // Without a '?' the count is npos, and substr then takes the whole target.
    parsed.path = std::string(target.substr(0, question));
    if (question == std::string_view::npos)
        return parsed;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view field = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // The empty field in "a=1&&b=2" or after a trailing '&' is skipped and does not count
        // towards the limit.
        if (field.empty())
            continue;
        const std::size_t equals = field.find('=');
        // Tested before the field is added: the eighth is still taken, a ninth refuses the target.
        if (equals == std::string_view::npos || parsed.query.size() == MaxQueryFields)
            return std::nullopt;
        std::optional<std::string> name = PercentDecode(field.substr(0, equals));
        std::optional<std::string> value = PercentDecode(field.substr(equals + 1));
        // Names are compared after decoding, so "a=1&%61=2" gives the same name twice and is
        // refused. An empty value is allowed, an empty name is not.
        if (!name || !value || name->empty() || !parsed.query.emplace(std::move(*name), std::move(*value)).second)
            return std::nullopt;
    }
    return parsed;
}

std::string PercentEncode(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and its shift would index
        // before Hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace monitor
