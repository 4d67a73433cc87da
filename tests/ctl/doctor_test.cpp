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

    // The first check of that name.
    ctl::Check check(const std::string& name)
    {
        for (const ctl::Check& c : ctl::Diagnose(environment))
            if (c.name == name)
                return c;
        ADD_FAILURE() << "no check " << name;
        return {};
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

// A system folder this user may not search (as in a sandbox) hides what is below it, never aborts.
TEST_F(Doctor, AFolderThisUserMayNotSearchHidesWhatIsBelow)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root searches every folder: run as an ordinary user (CI does)";
    write("usr/lib/systemd/systemd-timedated", "");
    write("run/dbus/system_bus_socket", "");
    fs::permissions(root / "run", fs::perms::none);
    const struct Unlock {
        fs::path folder;
        ~Unlock() { fs::permissions(folder, fs::perms::owner_all); }
    } unlock{root / "run"};
    const ctl::Check clock = check("clock");
    EXPECT_FALSE(clock.ok) << "the system bus cannot be seen";
}

// Each advice fits what was found: which of systemd and dbus is missing, or that only the bus is not
// running, or that no systemd runs the machine at all.
TEST_F(Doctor, ClockAdviceFitsWhatIsMissing)
{
    struct Case {
        const char* legend;
        std::vector<const char*> files;  // below the root; a trailing / makes a folder
        bool ok;
        const char* fix;  // its start; empty: none
    };
    const char* timedated = "lib/systemd/systemd-timedated";
    const char* dbus = "usr/bin/dbus-daemon";
    const char* bus = "run/dbus/system_bus_socket";
    const char* init = "run/systemd/system/";
    const Case cases[] = {
        {"timedated on a system bus", {timedated, dbus, bus, init}, true, ""},
        {"neither installed", {}, false, "sudo apt install systemd dbus; or run the program as root"},
        {"no systemd", {dbus, bus}, false, "sudo apt install systemd; or"},
        {"no dbus", {timedated, init}, false, "sudo apt install dbus; or"},
        {"both installed, the bus not running", {timedated, dbus, init}, false, "sudo systemctl start dbus"},
        {"both installed, no systemd as init", {timedated, dbus}, false,
         "run the program as root, or give it CAP_SYS_TIME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        for (const char* folder : {"lib", "usr", "run"})
            fs::remove_all(root / folder);
        for (const std::string file : c.files) {
            if (file.ends_with('/'))
                fs::create_directories(root / file);
            else
                write(file, "");
        }
        const ctl::Check clock = check("clock");
        EXPECT_EQ(clock.ok, c.ok);
        EXPECT_EQ(clock.fix.rfind(c.fix, 0), 0u) << clock.fix;
        if (std::string(c.fix).find("apt install") == std::string::npos) {  // nothing to install where all is
            EXPECT_EQ(clock.fix.find("apt install"), std::string::npos) << clock.fix;
        }
    }
}

// No node: a unit that is not there is told from one the HID driver left without a node, and lsusb is
// named only where it is installed.
TEST_F(Doctor, MissingUnitAdviceTellsAbsentFromUnbound)
{
    ctl::Check unit = check("unit");
    EXPECT_FALSE(unit.ok);
    EXPECT_EQ(unit.detail, "no USB device with ID 1209:0001 is attached (none in /sys/bus/usb/devices)");
    EXPECT_EQ(unit.fix, "plug the unit in, or try another cable or port; then run tempravoxctl doctor again, which "
                        "looks for it in /sys/bus/usb/devices");
    write("usr/bin/lsusb", "");
    EXPECT_EQ(check("unit").fix, "plug the unit in, or try another cable or port; lsusb -d 1209:0001 lists it once "
                                 "the system sees it");

    // A keyboard on USB, then the unit on USB with no hidraw node.
    write("sys/bus/usb/devices/1-1/idVendor", "046d\n");
    write("sys/bus/usb/devices/1-1/idProduct", "c31c\n");
    write("sys/bus/usb/devices/1-2/idVendor", "1209\n");
    write("sys/bus/usb/devices/1-2/idProduct", "0001\n");
    unit = check("unit");
    EXPECT_FALSE(unit.ok);
    EXPECT_EQ(unit.detail, "USB device 1-2 has ID 1209:0001 but no hidraw node: the kernel's usbhid driver is not "
                           "bound to it");
    EXPECT_EQ(unit.fix.rfind("sudo modprobe usbhid", 0), 0u) << unit.fix;
}

// The rule to copy is named by an absolute path, the build's while it is there.
TEST_F(Doctor, UdevRuleFixNamesAnAbsolutePath)
{
    EXPECT_EQ(check("udev rule").fix.rfind("install the tempravox package (it installs "
                                           "/usr/lib/udev/rules.d/70-tempravox.rules)",
                                           0),
              0u);
    environment.builtUdevRule = root / "build/packaging/70-tempravox.rules";
    EXPECT_EQ(check("udev rule").fix.rfind("install the tempravox package", 0), 0u);  // not built there
    write("build/packaging/70-tempravox.rules", "");
    EXPECT_EQ(check("udev rule").fix, "sudo cp '" + environment.builtUdevRule.string() +
                                          "' /etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm "
                                          "trigger --subsystem-match=hidraw");
}

}  // namespace
