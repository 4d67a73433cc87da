// A store this user may not read, as the monitor's is for anyone outside its group: opening it reports
// instead of throwing, and the notice the faces show names the group that may read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "history/store.h"
#include "history/store_paths.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with two stores that refuse this user at different
// levels: one through its folder, the other through its file.
class UnreadableStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mode bits do not stop root, so neither store would refuse. The skip leaves SetUp while
        // folder is still empty, which TearDown checks for.
        if (geteuid() == 0)
            GTEST_SKIP() << "root reads every folder: run as an ordinary user (CI does)";
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char pattern[] = "/tmp/tempravox-unreadable.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* name : {"unsearchable", "unreadable"}) {
            fs::create_directories(folder / name);
            // The Store is a temporary, destroyed at the end of this statement, so it is gone
            // before the permissions change below.
            history::Store(path(name)).commit(0);  // a real store, made while it may be
        }
        // Without the execute bit nothing inside the folder can be reached, whatever the file's
        // own mode allows.
        fs::permissions(folder / "unsearchable", fs::perms::owner_read | fs::perms::owner_write);
        // Here the folder can be searched and the file found, but the file cannot be opened.
        chmod(path("unreadable").c_str(), 0);
    }
    void TearDown() override
    {
        if (folder.empty())
            return;
        // remove_all needs the search bit back to get at the file inside. The file of mode 0 can
        // stay as it is: deleting it takes rights on its folder, not on the file.
        fs::permissions(folder / "unsearchable", fs::perms::owner_all);
        fs::remove_all(folder);
    }

    std::string path(const char* name) const { return (folder / name / "history.sqlite").string(); }

    fs::path folder;
};

TEST_F(UnreadableStore, OpensOffAndTheNoticeNamesTheFoldersGroup)
{
    const group* own = getgrgid(getgid());
    ASSERT_NE(own, nullptr);
    for (const char* name : {"unsearchable", "unreadable"}) {
        SCOPED_TRACE(name);
        const history::Store reading(path(name), {.readOnly = true});
        EXPECT_EQ(reading.health().state, history::HealthState::Off);
        EXPECT_NE(reading.health().reason.find("cannot be read"), std::string::npos) << reading.health().reason;
        // Passes both when units() has no value and when it holds an empty list.
        EXPECT_TRUE(reading.units().value_or(std::vector<std::u16string>{}).empty());

        history::Store writing(path(name));
        EXPECT_FALSE(writing.writable());
        EXPECT_TRUE(writing.recordingEnabled()) << "a switch file it cannot see switches nothing off";

        const std::string notice = history::UnreadableSystemStoreNotice(path(name));
        EXPECT_NE(notice.find("(" + path(name) + ") is not readable by this user"), std::string::npos) << notice;
        EXPECT_NE(notice.find(std::string("members of the group ") + own->gr_name + " may read it"),
                  std::string::npos)
            << notice;
    }
}

TEST_F(UnreadableStore, NoNoticeForAStoreThatIsReadableOrNotThere)
{
    fs::create_directories(folder / "readable");
    history::Store(path("readable")).commit(0);
    EXPECT_EQ(history::UnreadableSystemStoreNotice(path("readable")), "");
    // A missing file has to be told apart from one that cannot be seen behind a closed folder: the
    // test above expects a notice for that one, and here there is none.
    EXPECT_EQ(history::UnreadableSystemStoreNotice((folder / "none" / "history.sqlite").string()), "");
    EXPECT_EQ(history::UnreadableSystemStoreNotice(""), "");
}

}  // namespace
