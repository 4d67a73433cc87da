// The textfile is replaced whole: a reader running beside the writer only ever sees one whole version.
#include "monitor/textfile.h"

#include <atomic>
#include <fstream>
#include <thread>

#include "daemon_on_bus.h"

namespace {

// Both marks give texts of the same length, so a mix of two versions shows only when the contents
// are compared, not by size.
std::string Version(char mark)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += std::string("tempravox_line{serial=\"") + mark + "\"} " + std::to_string(i) + "\n";
    return text + "# end " + mark + "\n";
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(Textfile, AReaderNeverSeesAPartialFile)
{
    monitor_test::TemporaryFolder folder;
    const std::string a = Version('a'), b = Version('b');
    std::string error;
    // The first version must exist before the reader starts: a missing file reads as an empty
    // string, which equals neither a nor b and would count as torn.
    ASSERT_TRUE(monitor::WriteTextfile(folder.path().string(), a, error)) << error;

    std::atomic<bool> done{false};
    int reads = 0, torn = 0;
    // Only the reader thread touches reads and torn while it runs, so they can be plain ints; the
    // main thread looks at them after join().
    std::thread reader([&] {
        while (!done) {
            const std::string seen = Read(folder.path() / monitor::TextfileName);
            ++reads;
            torn += seen != a && seen != b;
        }
    });
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(monitor::WriteTextfile(folder.path().string(), i % 2 ? a : b, error)) << error;
    done = true;
    reader.join();
    // Without one completed read, a torn count of zero would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
}

TEST(Textfile, AFolderThatCannotBeWrittenLeavesNothingBehind)
{
    monitor_test::TemporaryFolder folder;
    std::string error;
    EXPECT_FALSE(monitor::WriteTextfile((folder.path() / "missing").string(), "x\n", error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
