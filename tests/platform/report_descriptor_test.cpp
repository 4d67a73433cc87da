/*
 * Checks that a HID report descriptor is turned into the report lengths Windows would give, and
 * that a malformed one is refused as a whole. Descriptors in the table are written as hex text,
 * converted to bytes and parsed, and each row runs as a test of its own. Two further tests build
 * their input in code: one for the size limit, one for cuts at every offset. The tests share no
 * changing state, so their order does not matter.
 */
#include "platform/report_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Expects bytes separated by spaces. Reading ends at the first token that is not hex, and empty
// text gives an empty vector.
std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::uint8_t> bytes;
    unsigned value = 0;
    while (in >> std::hex >> value)
        bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

// An accepted descriptor without reports has lengths of 0, which is different from a refused one,
// where expected is empty.
struct DescriptorCase {
    const char* legend;
    const char* hex;
    std::optional<ReportLengths> expected;  // nothing: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DescriptorCase. Without it, a failure would show the raw bytes of the struct.
void PrintTo(const DescriptorCase& c, std::ostream* os)
{
    *os << c.legend;
}

class ReportDescriptorTest : public testing::TestWithParam<DescriptorCase> {};

// A length is the longest report of its kind in whole bytes, plus one for the report ID, even when
// there are no IDs; a kind without reports stays 0. In the rounding row, 3 and 5 input bits fill
// one byte and give 2, while 9 output bits need two bytes and give 3. In the report ID row, Pop
// returns to report 1, whose five inputs of 4 bytes give 21, more than the 17 of report 2.
TEST_P(ReportDescriptorTest, GivesTheWindowsReportLengths)
{
    const DescriptorCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = Hex(c.hex);
    const auto lengths = ParseReportDescriptor(bytes);
    // Both must agree before either is dereferenced below.
    ASSERT_EQ(lengths.has_value(), c.expected.has_value());
    if (lengths) {
        EXPECT_EQ(lengths->input, c.expected->input);
        EXPECT_EQ(lengths->output, c.expected->output);
        EXPECT_EQ(lengths->feature, c.expected->feature);
        EXPECT_EQ(lengths->numbered, c.expected->numbered);
    }
}

// Items used below: 75 Report Size, 95/96/97 Report Count (1, 2, 4 data bytes), 85 Report ID,
// 81 Input, 91 Output, B1 Feature, A4 Push, B4 Pop, FE long item, 06/09/15/26 usage page, usage and
// logical range (no effect on lengths), A1/C0 collection.
const DescriptorCase Cases[] = {
    {"vendor device without report IDs: 64-byte input and output, 32-byte feature",
     "06 00 FF 09 01 A1 01 15 00 26 FF 00 75 08 95 40 09 01 81 02 09 01 91 02 95 20 09 01 B1 02 C0",
     ReportLengths{65, 65, 33, false}},
    {"numbered reports: the longest of each kind counts",
     "85 01 75 08 95 07 81 02 85 02 95 0F 81 02 85 03 95 03 B1 02", ReportLengths{16, 0, 4, true}},
    {"bits round up to whole bytes", "75 01 95 03 81 02 75 05 95 01 81 03 75 01 95 09 91 02",
     ReportLengths{2, 3, 0, false}},
    {"size and count persist across main items and kinds", "75 08 95 04 81 02 81 02 B1 02",
     ReportLengths{9, 0, 5, false}},
    {"Pop restores size and count", "75 08 95 02 A4 75 10 95 04 81 02 B4 81 02", ReportLengths{11, 0, 0, false}},
    {"Pop restores the report ID", "85 01 75 08 95 04 A4 85 02 95 10 81 02 B4 81 02 81 02 81 02 81 02 81 02",
     ReportLengths{21, 0, 0, true}},
    {"Push left open at the end", "75 08 95 02 A4 81 02", ReportLengths{3, 0, 0, false}},
    {"long item skipped whole", "FE 02 10 AA BB 75 08 95 02 81 02", ReportLengths{3, 0, 0, false}},
    {"four-byte data", "75 08 97 10 00 00 00 81 02", ReportLengths{17, 0, 0, false}},
    {"longest report the 16-bit lengths hold", "75 08 97 FE FF 00 00 81 02", ReportLengths{65535, 0, 0, false}},
    {"empty descriptor", "", ReportLengths{0, 0, 0, false}},
    {"short item data past the end", "75 08 96 40", std::nullopt},
    {"main item prefix alone at the end", "75 08 95 01 81", std::nullopt},
    {"long item longer than what is left", "FE 10 00 01 02", std::nullopt},
    {"long item header cut off", "FE 05", std::nullopt},
    {"Pop without Push", "75 08 B4 95 01 81 02", std::nullopt},
    {"more Pops than Pushes", "A4 A4 B4 B4 B4", std::nullopt},
    {"Report ID 0", "85 00 75 08 95 01 81 02", std::nullopt},
    {"Report ID above 255", "86 00 01 75 08 95 01 81 02", std::nullopt},
    {"huge Report Count", "75 08 97 FF FF FF FF 81 02", std::nullopt},
    {"size times count beyond 32 bits", "77 FF FF FF FF 97 FF FF FF FF 81 02", std::nullopt},
    {"one byte more than the 16-bit lengths hold", "75 08 97 FF FF 00 00 81 02", std::nullopt},
    {"items that add up beyond the 16-bit lengths", "75 08 97 00 80 00 00 81 02 81 02", std::nullopt},
};

// Tests are numbered by row, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Descriptors, ReportDescriptorTest, testing::ValuesIn(Cases));

TEST(ReportDescriptorSizeTest, RefusesMoreThanTheKernelLimit)
{
    // Main item tag 0 carries no data and adds nothing, so only the size matters.
    std::vector<std::uint8_t> bytes(MaxReportDescriptorSize, 0x00);
    EXPECT_TRUE(ParseReportDescriptor(bytes).has_value());
    bytes.push_back(0x00);
    EXPECT_FALSE(ParseReportDescriptor(bytes).has_value());
}

TEST(ReportDescriptorBoundsTest, RefusesEveryCutThroughAnItem)
{
    // Each prefix of the descriptor ends either between items (accepted) or inside one (refused); cut
    // points inside items are those not listed as item starts.
    const std::vector<std::uint8_t> whole = Hex("FE 02 10 AA BB 75 08 97 10 00 00 00 85 01 81 02");
    // Running totals of the item sizes: 5 for the long item, then 2, 5, 2 and 2. They must be
    // updated together with the bytes above. Offset 0 is the empty descriptor, which is accepted.
    const std::vector<std::size_t> itemEnds = {0, 5, 7, 12, 14, 16};
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        // A copy, so that reading past the cut cannot quietly find the next bytes of the whole
        // descriptor.
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const bool atItemEnd = std::find(itemEnds.begin(), itemEnds.end(), cut) != itemEnds.end();
        EXPECT_EQ(ParseReportDescriptor(prefix).has_value(), atItemEnd) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace platform
