/*
 * Builds a line of JSON by appending to the caller's string, with calls chained on the same object
 * from begin to end. Nothing tracks nesting or checks the order: the caller gives a value after a
 * key, and pairs beginArray with endArray and an inner begin with close. Commas come from key and
 * element, so an object's first key has to go through begin.
 */
#include "tools/ubxdump/json_line.h"

#include <charconv>
#include <cmath>

namespace ubxdump {

// Keys are the program's own names, which need no escaping.
JsonLine& JsonLine::begin(std::string_view name)
{
    out_ += "{\"";
    out_ += name;
    out_ += "\":";
    return *this;
}

JsonLine& JsonLine::key(std::string_view name)
{
    out_ += ",\"";
    out_ += name;
    out_ += "\":";
    return *this;
}

JsonLine& JsonLine::string(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out_ += '"';
    // Runs that need no escape go in whole.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && u >= 0x20)
            continue;
        out_.append(text.data() + run, i - run);
        run = i + 1;
        if (u >= 0x20) {
            out_ += '\\';
            out_ += c;
        } else {
            out_ += "\\u00";
            out_ += Hex[u >> 4];
            out_ += Hex[u & 0xF];
        }
    }
    out_.append(text.data() + run, text.size() - run);
    out_ += '"';
    return *this;
}

JsonLine& JsonLine::integer(std::int64_t value)
{
    // The longest value, the lowest 64-bit integer, takes 20 characters with its sign.
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out_.append(text, result.ptr);
    return *this;
}

JsonLine& JsonLine::number(float value)
{
    if (!std::isfinite(value)) {  // JSON has no such number
        out_ += "null";
        return *this;
    }
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 2, value);
    const std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
    out_ += written;
    // 42 comes out as "42" and gets ".0"; 0.5 and 1e+20 already show a point or an exponent.
    if (written.find_first_of(".e") == std::string_view::npos)
        out_ += ".0";
    return *this;
}

JsonLine& JsonLine::fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return null();
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out_.append(text, result.ptr);
    return *this;
}

JsonLine& JsonLine::boolean(bool value)
{
    out_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::null()
{
    out_ += "null";
    return *this;
}

JsonLine& JsonLine::beginArray()
{
    out_ += '[';
    return *this;
}

JsonLine& JsonLine::element(bool first)
{
    if (!first)
        out_ += ',';
    return *this;
}

JsonLine& JsonLine::endArray()
{
    out_ += ']';
    return *this;
}

JsonLine& JsonLine::close()
{
    out_ += '}';
    return *this;
}

void JsonLine::end()
{
    out_ += "}\n";
}

}  // namespace ubxdump
