// The command report builder on its own: field encoding and the length every command needs.
#include <gtest/gtest.h>

#include "hex.h"
#include "protocol/command_reports.h"

namespace {

using protocol::CommandCode;
using protocol::CommandReport;
using testing_hex::Hex;

TEST(CommandReport, WritesCodeAndLittleEndianFieldsIntoAZeroedReport)
{
    CommandReport report(CommandCode::CmdSetFrequencyFractional, 12);
    report.u32(2, 0xC0000000u).u32(6, 10);
    EXPECT_TRUE(report.fits());
    EXPECT_EQ(Hex(report.bytes()), "00 06 00 00 00 C0 0A 00 00 00 00 00");

    CommandReport ubx(CommandCode::CmdSendUbx, 16);
    ubx.u16(4, 0x0008);
    EXPECT_EQ(Hex(ubx.bytes()), "00 08 00 00 08 00 00 00 00 00 00 00 00 00 00 00");
}

struct LengthRow {
    CommandCode code;
    std::size_t highestByte;
};

void PrintTo(const LengthRow& row, std::ostream* out) { *out << "code " << static_cast<int>(row.code); }

class CommandLength : public testing::TestWithParam<LengthRow> {};

// A report one byte short of the command's highest byte must not fit, also when the bytes it lacks
// would only hold zeros; and the builder never grows or overruns the unit's length.
TEST_P(CommandLength, FitsOnlyAReportThatHoldsTheHighestByte)
{
    const LengthRow& row = GetParam();
    CommandReport exact(row.code, row.highestByte + 1);
    EXPECT_TRUE(exact.fits());
    EXPECT_EQ(exact.bytes().size(), row.highestByte + 1);
    EXPECT_EQ(exact.bytes()[1], static_cast<std::uint8_t>(row.code));

    CommandReport shorter(row.code, row.highestByte);
    EXPECT_FALSE(shorter.fits());
    EXPECT_EQ(shorter.bytes().size(), row.highestByte);
    shorter.u32(row.highestByte - 1, 0xFFFFFFFFu);
    EXPECT_EQ(shorter.bytes().size(), row.highestByte);
}

INSTANTIATE_TEST_SUITE_P(Codes, CommandLength,
                         testing::Values(LengthRow{CommandCode::CmdOutputEnable, 2}, LengthRow{CommandCode::CmdIdentify, 1},
                                         LengthRow{CommandCode::CmdSetFrequency, 5},
                                         LengthRow{CommandCode::CmdSetFrequencyFractional, 9},
                                         LengthRow{CommandCode::CmdSetGnssMask, 2}, LengthRow{CommandCode::CmdSendUbx, 13},
                                         LengthRow{CommandCode::CmdSetDynamicModel, 2},
                                         LengthRow{CommandCode::CmdSetFll, 5}, LengthRow{CommandCode::CmdSetLowPower, 5}));

TEST(CommandReport, UnitWithoutFeatureReportGetsNothing)
{
    CommandReport report(CommandCode::CmdIdentify, 0);
    EXPECT_FALSE(report.fits());
    EXPECT_TRUE(report.bytes().empty());
}

}  // namespace
