// doctor over a fake /dev, sysfs, udev and /proc tree: its main verdicts, and the fix it names.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "ctl/doctor.h"
#include "ctl/exit_status.h"
#include "ctl_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t Alice = 4242;

class Doctor : public ctl_test::CtlOnBus {
protected:
    Doctor()
    {
        root = fs::temp_directory_path() / ("tempravox-doctor-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "sys/class/hidraw");
        environment.root = root;
        environment.user = {Alice, {Alice, 100}, "alice"};
        // A keyboard, which doctor passes over.
        node("hidraw1", "0003:0000046D:0000C31C", "", 0666);
    }
    ~Doctor() override { fs::remove_all(root); }

    void write(const fs::path& path, const std::string& text)
    {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    // A hidraw node in sysfs and /dev; its owner is this process's.
    void node(const std::string& name, const std::string& hidId, const std::string& serial, unsigned mode)
    {
        write("sys/class/hidraw/" + name + "/device/uevent", "HID_ID=" + hidId + "\nHID_UNIQ=" + serial + "\n");
        write("dev/" + name, "");
        fs::permissions(root / "dev" / name, static_cast<fs::perms>(mode));
    }
    void unit(unsigned mode) { node("hidraw0", "0003:00001209:00000001", "TVX1", mode); }
    void rule() { write("usr/lib/udev/rules.d/70-tempravox.rules", "ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0001\", TAG+=\"uaccess\"\n"); }
    void clock() { write("proc/self/status", "Name:\ttempravoxctl\nCapEff:\t0000000002000000\n"); }

    // name -> ok of each check, in order.
    std::vector<std::pair<std::string, bool>> verdicts()
    {
        std::vector<std::pair<std::string, bool>> found;
        for (const ctl::Check& c : ctl::Diagnose(environment))
            found.emplace_back(c.name, c.ok);
        return found;
    }

    fs::path root;
};

using Verdicts = std::vector<std::pair<std::string, bool>>;

TEST_F(Doctor, AllWellExitsZero)
{
    unit(0666);
    rule();
    clock();
    const ctl_test::Result result = run({"doctor"});
    EXPECT_EQ(result.status, ctl::ExitOk);
    EXPECT_EQ(verdicts(), (Verdicts{{"hidraw", true}, {"unit", true}, {"access", true}, {"udev rule", true},
                                    {"clock", true}}));
    EXPECT_NE(result.out.find("ok    unit        hidraw0: serial number TVX1"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("fix:"), std::string::npos);
}

TEST_F(Doctor, NodeThisUserMayNotOpenIsAProblemWithItsFix)
{
    unit(0600);  // owned by this process, not by alice
    clock();
    const ctl_test::Result result = run({"doctor", "--json"});
    EXPECT_EQ(result.status, ctl::ExitUnitFailed);
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["ok"], false);
    const nlohmann::json& access = report["checks"][2];
    EXPECT_EQ(access["check"], "access");
    EXPECT_EQ(access["ok"], false);
    EXPECT_NE(access["detail"].get<std::string>().find("/dev/hidraw0"), std::string::npos);
    EXPECT_NE(access["detail"].get<std::string>().find("mode 0600"), std::string::npos);
    EXPECT_NE(access["fix"].get<std::string>().find("udev rule"), std::string::npos);
    const nlohmann::json& rule = report["checks"][3];
    EXPECT_EQ(rule["ok"], false);
    EXPECT_NE(rule["fix"].get<std::string>().find("udevadm control --reload"), std::string::npos);
    EXPECT_TRUE(report["checks"][4]["fix"].is_null());
}

TEST_F(Doctor, GroupAndSeatAclGrantAccess)
{
    unit(0660);
    rule();
    clock();
    environment.user.gids.push_back(getgid());  // the node's group
    EXPECT_EQ(verdicts()[2], (std::pair<std::string, bool>{"access", true}));

    environment.user.gids.pop_back();
    // The seat's ACL, as the uaccess tag leaves it: user::rw- user:alice:rw- group::--- mask::rw- other::---.
    const std::uint8_t acl[] = {2, 0, 0, 0,                                  // version 2
                                0x01, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // user::rw-
                                0x02, 0, 6, 0, Alice & 0xFF, Alice >> 8, 0, 0,  // user:alice:rw-
                                0x04, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // group::---
                                0x10, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,       // mask::rw-
                                0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};      // other::---
    if (setxattr((root / "dev/hidraw0").c_str(), "system.posix_acl_access", acl, sizeof acl, 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs";
    EXPECT_EQ(verdicts()[2], (std::pair<std::string, bool>{"access", true}));
}

TEST_F(Doctor, RuleOfASourceInstallUnderUsrLocalCounts)
{
    write("usr/local/lib/udev/rules.d/70-tempravox.rules",
          "ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0001\", TAG+=\"uaccess\"\n");
    EXPECT_EQ(verdicts()[2], (std::pair<std::string, bool>{"udev rule", true}));
}

TEST_F(Doctor, NoHidrawNoUnitNoClockRight)
{
    fs::remove_all(root / "sys/class/hidraw");
    const Verdicts found = verdicts();
    EXPECT_EQ(found, (Verdicts{{"hidraw", false}, {"unit", false}, {"udev rule", false}, {"clock", false}}));

    // systemd-timedated on a system bus sets the clock without a capability.
    write("usr/lib/systemd/systemd-timedated", "");
    write("run/dbus/system_bus_socket", "");
    EXPECT_EQ(verdicts().back(), (std::pair<std::string, bool>{"clock", true}));
}

}  // namespace
