/*
 * Checks reading single input reports from a descriptor with a bounded wait, and finding the
 * descriptor that an open has added to the process. The read tests write reports into one end of a
 * socket pair and read them at the other. The search test opens real files and compares the open
 * descriptors with a list taken beforehand.
 */
#include "platform/linux/hidraw_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

// A socket pair keeps each write a report of its own, as a hidraw node does; closing the far end stands
// for the unit being unplugged.
class HidrawInputTest : public ::testing::Test {
protected:
    HidrawInputTest() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, ends), 0); }
    ~HidrawInputTest() override
    {
        close(ends[0]);
        // A test that closes the far end itself sets it to -1; closing the old number again could
        // hit a descriptor opened since.
        if (ends[1] >= 0)
            close(ends[1]);
    }
    void send(const std::vector<std::uint8_t>& report)
    {
        ASSERT_EQ(write(ends[1], report.data(), report.size()), static_cast<ssize_t>(report.size()));
    }
    int node() const { return ends[0]; }

    int ends[2] = {-1, -1};
};

TEST_F(HidrawInputTest, TakesOneReportAtATimeAndNothingWhenNoneIsQueued)
{
    send({1, 2, 3});
    send({4, 5});
    std::uint8_t data[64] = {};
    EXPECT_EQ(ReadHidrawReport(node(), data, sizeof data, 0), 3);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(ReadHidrawReport(node(), data, sizeof data, 0), 2);
    EXPECT_EQ(data[0], 4);
    EXPECT_EQ(ReadHidrawReport(node(), data, sizeof data, 0), 0);
    EXPECT_EQ(ReadHidrawReport(node(), data, sizeof data, 5), 0) << "waited its bound and found nothing";
}

TEST_F(HidrawInputTest, AQueuedReportComesBeforeTheLossOfTheDevice)
{
    send({9});
    close(ends[1]);
    ends[1] = -1;
    std::uint8_t data[64] = {};
    // The far end is already closed here, yet the queued byte is still delivered first; the loss
    // shows as -1 only on the following read.
    EXPECT_EQ(ReadHidrawReport(node(), data, sizeof data, 0), 1);
    EXPECT_EQ(ReadHidrawReport(node(), data, sizeof data, 0), -1);
    EXPECT_EQ(ReadHidrawReport(-1, data, sizeof data, 0), -1) << "a node that never opened";
}

TEST(HidrawNodeTest, TheDescriptorAnOpenAddedIsFoundByTheNodeItIsOn)
{
    char path[] = "/tmp/hidraw-node-XXXXXX";
    const int made = mkstemp(path);
    ASSERT_GE(made, 0);
    // mkstemp leaves the file open. Closing it before the list is taken keeps it out of the
    // snapshot.
    close(made);

    const std::vector<int> before = OpenDescriptors();
    const int opened = open(path, O_RDWR | O_CLOEXEC);
    // This descriptor is new as well but sits on another node, so the search has to match the node
    // and cannot just take any new number.
    const int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(DescriptorAddedOn(before, path), opened);
    EXPECT_EQ(DescriptorAddedOn(OpenDescriptors(), path), -1) << "nothing new since";
    const int second = open(path, O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(DescriptorAddedOn(before, path), -1) << "two new ones on the node: neither is taken";
    EXPECT_EQ(DescriptorAddedOn(before, "/tmp/no-such-node"), -1);

    for (const int fd : {opened, other, second})
        close(fd);
    unlink(path);
}

}  // namespace
}  // namespace platform
