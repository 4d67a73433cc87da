/*
 * Holds two helpers for URL query values to literal expected bytes: PercentEncode through a table
 * of cases whose legend names the failing row, Latin1ToUtf8 through single calls. The two tests
 * share no state.
 */
#include "diagnostics/query_component.h"

#include <gtest/gtest.h>

namespace {

using diagnostics::Latin1ToUtf8;
using diagnostics::PercentEncode;

struct EncodingCase {
    const char* legend;
    // A std::string rather than a C string, so the NUL case can carry its explicit length of 3.
    std::string text;
    std::string encoded;
};

TEST(PercentEncode, KeepsOnlyUnreservedCharacters)
{
    const EncodingCase cases[] = {
        {"unreserved stand as they are", "AZaz09-._~", "AZaz09-._~"},
        {"decimal comma", "51,50", "51%2C50"},
        {"blank and brackets of the OS text", "Windows 10 (v10.0.100)", "Windows%2010%20%28v10.0.100%29"},
        {"pair separator and key", "x&os=evil", "x%26os%3Devil"},
        {"fragment", "a#b", "a%23b"},
        {"escape character itself", "100%", "100%25"},
        {"plus is not a blank", "1+1", "1%2B1"},
        {"query and path characters", "?/:@!$'*;", "%3F%2F%3A%40%21%24%27%2A%3B"},
        {"control characters and NUL", std::string("\r\n\0", 3), "%0D%0A%00"},
        {"UTF-8 bytes, upper-case hex", "\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},
        {"byte 0xFF", "\xFF", "%FF"},
        {"empty", "", ""},
    };
    for (const EncodingCase& c : cases)
        EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.legend;
}

TEST(Latin1ToUtf8, TurnsEachHighByteIntoItsCodePoint)
{
    EXPECT_EQ(Latin1ToUtf8("SN-0042"), "SN-0042");
    EXPECT_EQ(Latin1ToUtf8("\xE9"), "\xC3\xA9");                // é
    // The edges of both lead bytes: 0x80 to 0xBF go under C2, 0xC0 to 0xFF under C3 with 0x40
    // taken off the second byte.
    EXPECT_EQ(Latin1ToUtf8("\x80\xBF\xC0\xFF"), "\xC2\x80\xC2\xBF\xC3\x80\xC3\xBF");
    EXPECT_EQ(Latin1ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
