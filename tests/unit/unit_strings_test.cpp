// A unit's strings: read whole from the buffer, shown as the window shows them, and as UTF-8 for a
// terminal, whatever code units the unit sends.
#include <gtest/gtest.h>

#include <vector>

#include "unit/unit_strings.h"

namespace {

// Follows a unit's string through its three forms. Le lays the code units out as bytes, low byte
// first, as they arrive in the buffer; UnitString reads them back whole, and UnitStringText and
// Utf8 each work from that result, not from one another.
std::vector<std::uint8_t> Le(const std::u16string& units)
{
    std::vector<std::uint8_t> bytes;
    for (const char16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

TEST(UnitStrings, WholeWindowAndTerminalForms)
{
    struct Case {
        const char* legend;
        std::u16string sent;
        std::u16string whole;
        std::string shown;
        std::string utf8;
    };
    // The emoji is the pair D83D DE00: its low bytes are 3D, shown as \"=\", and 00, which ends
    // the window's text. A lone D83D stays in the whole string, and only the UTF-8 form replaces
    // it.
    const Case cases[] = {
        {"plain", u"TVX1", u"TVX1", "TVX1", "TVX1"},
        {"above the low byte: the window shows the low byte", u"TVX\u0143", u"TVX\u0143", "TVXC", "TVX\u0143"},
        {"a low byte 0 ends the window's text only", u"AB\u0100C", u"AB\u0100C", "AB", "AB\u0100C"},
        {"0x0000 ends the string", std::u16string(u"AB\0CD", 5), u"AB", "AB", "AB"},
        {"a surrogate pair", u"\U0001F600", u"\U0001F600", "=", "\U0001F600"},
        {"an unpaired surrogate becomes U+FFFD", u"A\xD83D" u"B", u"A\xD83D" u"B", "A=B", "A\uFFFDB"},
        {"at most 50 code units", std::u16string(60, u'x'), std::u16string(50, u'x'), std::string(50, 'x'),
         std::string(50, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Sixty units make 120 bytes, of which only the first 100 count.
        const std::vector<std::uint8_t> bytes = Le(c.sent);
        const std::u16string whole = unit::UnitString(bytes.data(), bytes.size());
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(unit::UnitStringText(whole), c.shown);
        EXPECT_EQ(unit::Utf8(whole), c.utf8);
    }
}

}  // namespace
