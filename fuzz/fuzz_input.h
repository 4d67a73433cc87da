// What the fuzz targets share: their input read front to back as little fields (so that the committed
// seeds can be written by hand), and the check that turns a broken rule into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Ends the run with a finding when a rule does not hold.
inline void check(bool holds)
{
    if (!holds)
        std::abort();
}

// Fields taken one after the other; past the end every field reads as 0 and every span as empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16()  // little-endian
    {
        const std::uint8_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::int32_t i32()  // little-endian
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return static_cast<std::int32_t>(value);
    }
    std::int64_t i64()  // little-endian
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= static_cast<std::uint64_t>(u8()) << (8 * i);
        return static_cast<std::int64_t>(value);
    }
    // The next `count` bytes, fewer when the input ends first.
    std::vector<std::uint8_t> bytes(std::size_t count)
    {
        const std::size_t taken = count < size_ - at_ ? count : size_ - at_;
        std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + taken);
        at_ += taken;
        return out;
    }
    std::vector<std::uint8_t> rest() { return bytes(size_ - at_); }
    std::string text(std::size_t count)
    {
        const std::vector<std::uint8_t> raw = bytes(count);
        return std::string(raw.begin(), raw.end());
    }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
