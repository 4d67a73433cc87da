// Appends JSON text to a line buffer in place: ubxdump writes a line for nearly every frame, and a JSON
// document per line would cost more than decoding the frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ubxdump {

class JsonLine {
public:
    explicit JsonLine(std::string& out) : out_(out) {}

    // {"key": (a key of the program's own, written as it is)
    JsonLine& begin(std::string_view key);
    // ,"key":
    JsonLine& key(std::string_view key);
    JsonLine& string(std::string_view text);
    JsonLine& integer(std::int64_t value);
    // The shortest text that reads back as the same float; whole numbers with ".0".
    JsonLine& number(float value);
    // Fixed-point with this many decimals: "47.3768870".
    JsonLine& fixed(double value, int decimals);
    JsonLine& boolean(bool value);
    JsonLine& null();
    JsonLine& beginArray();
    // A further element of an array: a comma unless it is the first.
    JsonLine& element(bool first);
    JsonLine& endArray();
    // } of an object inside the line
    JsonLine& close();
    // }\n
    void end();

private:
    std::string& out_;
};

}  // namespace ubxdump
