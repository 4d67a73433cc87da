// The unit's USB strings (serial number, manufacturer, product) through the scan, the open and the
// identity read: as raw UTF-16LE of any length straight from the unit (unpaired surrogates, control
// characters, no terminator), or as characters of any value handed over the way the Linux platform
// does, also into buffers of any length.
//   input: flags (bit 0: raw UTF-16LE), hand-over buffer length (U2), then serial number, manufacturer
//          and product, each a length n (U1) and n bytes (raw) or n characters of 3 bytes each
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/utf16_string.h"
#include "window_on_bus.h"

namespace {

constexpr std::size_t MaxShownCharacters = 50;

// A bus whose unit hands over its strings as the raw bytes in the fuzz input, at most the length asked
// and terminated when the terminator fits, as the string calls promise.
class RawStringBus : public sim::SimulatedPlatform {
public:
    bool HidD_GetSerialNumberString(platform::HANDLE, void* buffer, std::uint32_t length) override
    {
        return write(strings[0], buffer, length);
    }
    bool HidD_GetManufacturerString(platform::HANDLE, void* buffer, std::uint32_t length) override
    {
        return write(strings[1], buffer, length);
    }
    bool HidD_GetProductString(platform::HANDLE, void* buffer, std::uint32_t length) override
    {
        return write(strings[2], buffer, length);
    }

    std::array<std::vector<std::uint8_t>, 3> strings;

private:
    static bool write(const std::vector<std::uint8_t>& text, void* buffer, std::uint32_t length)
    {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::uint32_t at = 0;
        for (; at < length && at < text.size(); ++at)
            out[at] = text[at];
        for (int i = 0; i < 2 && at < length; ++i)
            out[at++] = 0;
        return true;
    }
};

std::u32string Characters(fuzz::Input& input)
{
    std::u32string text(input.u8(), U'\0');
    for (char32_t& c : text)
        c = static_cast<char32_t>(input.u8() | input.u8() << 8 | input.u8() << 16);
    return text;
}

void checkShown(const std::string& text, std::size_t limit)
{
    fuzz::check(text.size() <= limit && text.find('\0') == std::string::npos);
}

template <typename Bus>
void checkWindow(const fuzz::WindowOnBus<Bus>& harness)
{
    const window::frmMain& form = harness.form;
    for (int i = 0; i < form.SerNo.ListCount(); ++i)
        checkShown(form.SerNo.List(i), MaxShownCharacters);
    // The labels show their text after one space.
    checkShown(form.lblManuf.Caption(), MaxShownCharacters + 1);
    checkShown(form.lblProduct.Caption(), MaxShownCharacters + 1);
    checkShown(form.lblSerialNumber.Caption(), MaxShownCharacters + 1);
    fuzz::check(harness.bus.openHandles() == (form.unit.isOpen() ? 2 : 0));
}

// The hand-over into a buffer of exactly `length` bytes: nothing written past it, whole code units,
// surrogates only in pairs, and the terminator last wherever there was room for it.
void checkHandOver(const std::u32string& text, std::uint16_t length)
{
    std::vector<std::uint8_t> buffer(length);
    const std::uint32_t written = platform::WriteUtf16String(text, buffer.data(), length);
    fuzz::check(written <= length && written % 2 == 0);
    bool highPending = false;
    std::uint16_t unit = 0;
    for (std::uint32_t at = 0; at < written; at += 2) {
        unit = static_cast<std::uint16_t>(buffer[at] | buffer[at + 1] << 8);
        fuzz::check(highPending == (unit >= 0xDC00 && unit <= 0xDFFF));
        highPending = unit >= 0xD800 && unit <= 0xDBFF;
    }
    fuzz::check(!highPending);
    if (written + 2 <= length)
        fuzz::check(written >= 2 && unit == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint8_t flags = input.u8();
    const std::uint16_t handOverLength = input.u16();
    if (flags & 0x01) {
        fuzz::WindowOnBus<RawStringBus> harness(fuzz::FuzzUnit(0x0107), '.');
        for (std::vector<std::uint8_t>& text : harness.bus.strings)
            text = input.bytes(input.u8());
        harness.start();
        checkWindow(harness);
        return 0;
    }
    sim::UnitDescription unit = fuzz::FuzzUnit(0x0107);
    unit.serial = Characters(input);
    unit.manufacturer = Characters(input);
    unit.product = Characters(input);
    checkHandOver(unit.serial + unit.manufacturer + unit.product, handOverLength);
    fuzz::WindowOnBus<> harness(unit, '.');
    harness.start();
    checkWindow(harness);
    return 0;
}
