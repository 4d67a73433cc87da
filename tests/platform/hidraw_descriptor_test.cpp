/*
 * Checks how the report descriptor of a hidraw node is located and read through sysfs. The path
 * mapping is tested on strings alone, while the reading tests use a small directory tree passed in
 * as the sysfs root, so they need no HID device. The fixture creates the folder for hidraw7
 * without a descriptor file; a test that wants one writes it before reading.
 */
#include "platform/linux/hidraw_descriptor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/report_descriptor.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(HidrawDescriptorTest, SysfsPathNamesTheNodesDescriptor)
{
    struct Case {
        const char* devicePath;
        const char* expected;
    };
    // The refused rows lack the /dev/ prefix, the number or the hidraw name. The one with ../
    // starts like a valid node, so checking the start of the string is not enough.
    const Case cases[] = {
        {"/dev/hidraw0", "/sys/class/hidraw/hidraw0/device/report_descriptor"},
        {"/dev/hidraw12", "/sys/class/hidraw/hidraw12/device/report_descriptor"},
        {"/dev/hidraw", ""},
        {"/dev/hidrawx", ""},
        {"/dev/hidraw1/../../etc/passwd", ""},
        {"/dev/usb/hiddev0", ""},
        {"hidraw0", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysfsReportDescriptorPath(c.devicePath), c.expected) << c.devicePath;
}

class HidrawDescriptorFileTest : public ::testing::Test {
protected:
    HidrawDescriptorFileTest()
    {
        // The process ID keeps test processes running side by side out of each other's tree.
        sysfs = fs::temp_directory_path() / ("tempravox-hidraw-" + std::to_string(::getpid()));
        fs::create_directories(sysfs / "hidraw7" / "device");
    }
    ~HidrawDescriptorFileTest() override { fs::remove_all(sysfs); }

    void writeDescriptor(const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream out(sysfs / "hidraw7" / "device" / "report_descriptor", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path sysfs;
};

TEST_F(HidrawDescriptorFileTest, ReadsTheSysfsDescriptor)
{
    const std::vector<std::uint8_t> bytes = {0x75, 0x08, 0x95, 0x40, 0x81, 0x02};
    writeDescriptor(bytes);
    EXPECT_EQ(ReadHidrawReportDescriptor("/dev/hidraw7", sysfs.string()), bytes);
}

TEST_F(HidrawDescriptorFileTest, OversizedDescriptorIsReadOnlyFarEnoughToBeRefused)
{
    // Reading stops one byte past the limit: that is enough for the parser to tell an oversized
    // descriptor from one that just fits, without loading all 10000 bytes.
    writeDescriptor(std::vector<std::uint8_t>(10000, 0x00));
    const auto bytes = ReadHidrawReportDescriptor("/dev/hidraw7", sysfs.string());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), MaxReportDescriptorSize + 1);
    EXPECT_FALSE(ParseReportDescriptor(*bytes));
}

TEST_F(HidrawDescriptorFileTest, NoDescriptorWithoutSysfsEntryOrHidrawNode)
{
    // hidraw7 has no descriptor file here and /dev/hidraw7 does not exist; a plain file is no hidraw
    // node, so the ioctl fails on it.
    EXPECT_FALSE(ReadHidrawReportDescriptor("/dev/hidraw7", sysfs.string()));
    const fs::path plain = sysfs / "plain";
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the next line reads it.
    std::ofstream(plain) << "x";
    EXPECT_FALSE(ReadHidrawReportDescriptor(plain.string(), sysfs.string()));
}

}  // namespace
}  // namespace platform
