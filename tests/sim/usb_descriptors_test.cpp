// The USB descriptors the usb-redir front end gives a simulated unit: the report lengths read back from
// its report descriptor as the platform reads them, and its strings within the USB limits.
#include <gtest/gtest.h>

#include "platform/report_descriptor.h"
#include "sim/usbredir/usb_descriptors.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(UsbDescriptors, ReportDescriptorDeclaresTheUnitsLengths)
{
    struct Case {
        std::uint16_t input;
        std::uint16_t feature;
        std::uint8_t reportId;
        std::uint16_t packet;  // the interrupt endpoint's wMaxPacketSize
    };
    const Case cases[] = {
        {65, 65, 0, 64},    // the unit: 64 bytes on the wire
        {65, 65, 1, 64},    // numbered: 65 on the wire, in two packets
        {9, 21, 0, 8},      // short reports
        {300, 2, 0, 64},    // a count beyond one byte
        {0, 65, 0, 64},     // no input report: the endpoint all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << "/" << c.feature << " id " << int{c.reportId});
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.inputReportLength = c.input;
        d.featureReportLength = c.feature;
        d.reportId = c.reportId;
        const sim::usb::UnitDescriptors usb = sim::usb::DescribeUnit(d);

        const auto lengths = platform::ParseReportDescriptor(usb.report);
        ASSERT_TRUE(lengths.has_value());
        EXPECT_EQ(lengths->input, c.input);
        EXPECT_EQ(lengths->feature, c.feature);
        EXPECT_EQ(lengths->numbered, c.reportId != 0);
        ASSERT_EQ(usb.configuration.size(), 34u);
        EXPECT_EQ(usb.configuration[18 + 7] | usb.configuration[18 + 8] << 8, usb.report.size());
        EXPECT_EQ(usb.configuration[27 + 4] | usb.configuration[27 + 5] << 8, c.packet);
    }
}

TEST(UsbDescriptors, DeviceDescriptorCarriesIdsVersionAndStringIndexes)
{
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.versionNumber = 0x0106;
    d.serial = U"S1";
    d.product = U"P";
    const Bytes device = sim::usb::DescribeUnit(d).device;
    ASSERT_EQ(device.size(), 18u);
    EXPECT_EQ(device[8] | device[9] << 8, d.vendorId);
    EXPECT_EQ(device[10] | device[11] << 8, d.productId);
    EXPECT_EQ(device[12] | device[13] << 8, 0x0106);
    EXPECT_EQ(device[14], 0);  // no manufacturer string
    EXPECT_EQ(device[15], sim::usb::ProductIndex);
    EXPECT_EQ(device[16], sim::usb::SerialIndex);
}

TEST(UsbDescriptors, StringsAreUtf16CutAt126CodeUnitsNeverInsideAPair)
{
    EXPECT_EQ(sim::usb::StringDescriptor(U"A\u00C9\U0001F600"), (Bytes{10, 3, 'A', 0, 0xC9, 0, 0x3D, 0xD8, 0x00, 0xDE}));

    const Bytes full = sim::usb::StringDescriptor(std::u32string(200, U'M'));
    EXPECT_EQ(full.size(), 254u);
    EXPECT_EQ(full[0], 254);

    // 125 units and a pair: the pair does not fit whole and is left out.
    const Bytes cut = sim::usb::StringDescriptor(std::u32string(125, U'M') + U"\U0001F600");
    EXPECT_EQ(cut.size(), 2u + 2 * 125);
}

}  // namespace
