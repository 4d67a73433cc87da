/*
 * Reads a Linux system's files to find out what keeps a unit from being reached, and gives each
 * failed check a command or step that fixes it. Diagnose asks in order for hidraw support, the
 * unit's nodes and their access, the udev rule and the means to set the clock; the check functions
 * return finished results that it only collects. The system's paths are joined to
 * Environment::root, so a prepared folder can take the machine's place, while messages show the
 * usual absolute paths. The code itself changes nothing on the system.
 */
#include "ctl/doctor.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "build_config.h"
#include "ctl/unit_values.h"

namespace ctl {

namespace {

namespace fs = std::filesystem;

// Read (4) and write (2) of one permission triple. ACL entries use the same bits, so the constant
// serves both tests.
constexpr unsigned ReadWrite = 06;

// The system's paths as this user sees them: one below a folder it may not search is not there, never
// an exception.
bool Exists(const fs::path& path)
{
    std::error_code unseen;
    return fs::exists(path, unseen);
}

bool IsDirectory(const fs::path& path)
{
    std::error_code unseen;
    return fs::is_directory(path, unseen);
}

std::string Hex4(unsigned value)
{
    // The mask limits the value to four digits, so it fits the buffer with its terminator. The
    // digits are lower case and padded, as sysfs writes idVendor and idProduct, which makes a
    // plain text comparison enough.
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
    return text;
}

std::string Octal(unsigned mode)
{
    // The mask drops the file type and keeps the permission bits: a character device's 020660 is
    // shown as 0660.
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

std::string ReadFile(const fs::path& path)
{
    // A file that is missing or may not be read gives an empty string, so callers cannot tell it
    // from an empty file and treat both as "no match".
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of KEY=value in a uevent file, or empty.
std::string UeventValue(const std::string& uevent, const std::string& key)
{
    std::istringstream lines(uevent);
    std::string line;
    // The key must start the line and be followed by "=", so a longer key with the same beginning
    // does not match. The first matching line wins.
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// HID_ID=0003:00001209:00000001 (bus, vendor, product in hex): any bus.
bool IsUnitId(const std::string& hidId)
{
    // Eight padded upper-case digits, the width of the vendor and product fields in HID_ID.
    const auto hexId = [](unsigned id) {
        char text[12];
        std::snprintf(text, sizeof text, "%08X", id);
        return std::string(text);
    };
    std::string upper = hidId;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Four bus digits and a colon put the vendor at 5; its eight digits and another colon put the
    // product at 14, and its eight digits end the text at 22. The length is tested first because
    // substr throws when it starts beyond the end.
    return upper.size() == 22 && upper.substr(5, 8) == hexId(config::UnitVendorId) &&
           upper.substr(14, 8) == hexId(config::UnitProductId);
}

struct UnitNode {
    std::string name;    // hidraw3
    std::string serial;  // HID_UNIQ
};

std::vector<UnitNode> UnitNodes(const fs::path& root)
{
    std::vector<UnitNode> nodes;
    std::error_code ignored;
    // With the error code, a missing class folder gives an iterator already at its end, so the
    // result is an empty list and not an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "sys/class/hidraw", ignored)) {
        const std::string uevent = ReadFile(entry.path() / "device/uevent");
        if (IsUnitId(UeventValue(uevent, "HID_ID")))
            nodes.push_back({entry.path().filename().string(), UeventValue(uevent, "HID_UNIQ")});
    }
    // Folder order is not defined, so sorting keeps the report the same from run to run. It
    // compares text: hidraw10 comes before hidraw2.
    std::sort(nodes.begin(), nodes.end(), [](const UnitNode& a, const UnitNode& b) { return a.name < b.name; });
    return nodes;
}

// Whether the node's access ACL (system.posix_acl_access, version 2: entries of tag U2, perm U2, id U4)
// grants `user` reading and writing through a named user or group entry, within the mask.
bool AclGrants(const fs::path& node, const User& user)
{
    std::uint8_t acl[1024];
    // Gives -1 when the node has no ACL, when it cannot be read, or when the ACL is larger than
    // the buffer, which holds the 4-byte header and 127 entries. Each counts as no grant.
    const ssize_t size = getxattr(node.c_str(), "system.posix_acl_access", acl, sizeof acl);
    if (size < 4)
        return false;
    // The attribute is little-endian, so the values are put together byte by byte, whatever the
    // machine's own order and alignment.
    const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(acl[at] | acl[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) {
        // The top byte is widened to unsigned before the shift, as an int could not hold ids with
        // the highest bit set.
        return static_cast<std::uint32_t>(acl[at] | acl[at + 1] << 8 | acl[at + 2] << 16 |
                                          static_cast<std::uint32_t>(acl[at + 3]) << 24);
    };
    constexpr unsigned AclUser = 0x02, AclGroup = 0x08, AclMask = 0x10;
    // The mask starts with all bits, so an ACL without a mask entry limits nothing.
    unsigned mask = 07, granted = 0;
    // Starts behind the version header and takes only whole 8-byte entries. Entries for the owner,
    // the owning group and others match neither branch; NodeAccessCheck judges those by the mode.
    for (std::size_t at = 4; at + 8 <= static_cast<std::size_t>(size); at += 8) {
        const unsigned tag = u16(at), perm = u16(at + 2);
        const std::uint32_t id = u32(at + 4);
        if (tag == AclMask)
            mask = perm;
        else if ((tag == AclUser && id == user.uid) ||
                 (tag == AclGroup && std::find(user.gids.begin(), user.gids.end(), id) != user.gids.end()))
            granted |= perm;
    }
    // The mask is applied after the loop because its entry follows the named ones. With 06 granted
    // and a mask of 04, only reading remains and the answer is false.
    return (granted & mask & ReadWrite) == ReadWrite;
}

// USB devices with the unit's IDs, by their sysfs names ("1-2"), whether a driver gave them a node or not.
std::vector<std::string> UnitUsbDevices(const fs::path& root)
{
    const auto id = [](const fs::path& file) {
        std::string text = ReadFile(file);
        // Sysfs ends the value with a newline, which would make the comparison with Hex4 fail.
        text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
                   text.end());
        return text;
    };
    std::vector<std::string> devices;
    std::error_code ignored;
    // The folder also lists interfaces such as "1-2:1.0", which have no idVendor; they read as
    // empty text and drop out.
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "sys/bus/usb/devices", ignored))
        if (id(entry.path() / "idVendor") == Hex4(config::UnitVendorId) &&
            id(entry.path() / "idProduct") == Hex4(config::UnitProductId))
            devices.push_back(entry.path().filename().string());
    std::sort(devices.begin(), devices.end());
    return devices;
}

// No node: either nothing with the unit's IDs is on USB, or the HID driver left it without a node.
Check MissingUnitCheck(const fs::path& root)
{
    const std::string ids = Hex4(config::UnitVendorId) + ":" + Hex4(config::UnitProductId);
    const std::vector<std::string> devices = UnitUsbDevices(root);
    // A device on USB without a node points to the driver, not to the cable, so it needs another
    // fix. Only the first device by name is mentioned.
    if (!devices.empty())
        return {"unit", false,
                "USB device " + TerminalText(devices.front()) + " has ID " + ids +
                    " but no hidraw node: the kernel's usbhid driver is not bound to it",
                "sudo modprobe usbhid, then unplug the unit and plug it in again"};
    // Looked up so that the hint names lsusb only where it is installed.
    const bool lsusb = Exists(root / "usr/bin/lsusb") || Exists(root / "bin/lsusb");
    return {"unit", false, "no USB device with ID " + ids + " is attached (none in /sys/bus/usb/devices)",
            "plug the unit in, or try another cable or port; " +
                (lsusb ? "lsusb -d " + ids + " lists it once the system sees it"
                       : std::string("then run tempravoxctl doctor again, which looks for it in /sys/bus/usb/devices"))};
}

Check HidrawCheck(const fs::path& root)
{
    // Tests only that the class folder is there, so it can pass with no unit attached.
    if (IsDirectory(root / "sys/class/hidraw"))
        return {"hidraw", true, "the kernel offers hidraw devices", ""};
    return {"hidraw", false, "the kernel offers no hidraw devices", "sudo modprobe hidraw"};
}

Check NodeAccessCheck(const fs::path& root, const UnitNode& node, const User& user)
{
    // The path below root is the one examined; the one in shown is for the person reading the
    // report.
    const fs::path path = root / "dev" / node.name;
    const std::string shown = "/dev/" + node.name;
    // The rule tags the node for the seat's user only; someone on ssh or a remote desktop needs a group rule.
    const std::string fix =
        "with the udev rule installed (see the udev rule check): sudo udevadm trigger --subsystem-match=hidraw; "
        "from a session that is not the seat's, give the node to a group of yours (README, Reaching a real unit)";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {"access", false, shown + " does not exist", "sudo udevadm trigger --subsystem-match=hidraw"};
    const unsigned mode = info.st_mode;
    const std::string owner = "owner " + std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + ", mode " +
                              Octal(mode);
    const bool inGroup = std::find(user.gids.begin(), user.gids.end(), info.st_gid) != user.gids.end();
    // Only one triple counts, as in the kernel: the owner's, else the group's, else the others'.
    // An owner of a node with mode 0460 gets 4, which lacks writing, even though the group's 6
    // would do.
    const unsigned bits = user.uid == info.st_uid ? (mode >> 6) & 07 : inGroup ? (mode >> 3) & 07 : mode & 07;
    const std::string who = TerminalText(user.name) + " (uid " + std::to_string(user.uid) + ")";
    // Permission bits do not hold root back, so this comes before they are looked at.
    if (user.uid == 0)
        return {"access", true, shown + " (" + owner + "): root may open it", ""};
    if ((bits & ReadWrite) == ReadWrite)
        return {"access", true, shown + " (" + owner + ") may be read and written by " + who, ""};
    // Tried last: a node whose mode shuts the user out can still be open to them through a named
    // ACL entry.
    if (AclGrants(path, user))
        return {"access", true, shown + " (" + owner + ") may be read and written by " + who + " through its ACL", ""};
    return {"access", false, shown + " (" + owner + ") may not be read and written by " + who, fix};
}

Check UdevRuleCheck(const fs::path& root, const fs::path& builtRule)
{
    // Starts inside the braces so that both ATTR{idVendor} and ATTRS{idVendor} match. A rule is
    // recognised only in this form, without spaces around == and with lower-case digits.
    const std::string vendor = "idVendor}==\"" + Hex4(config::UnitVendorId) + "\"";
    const std::string product = "idProduct}==\"" + Hex4(config::UnitProductId) + "\"";
    // Where udev reads rules; `cmake --install` of a source build writes to usr/local/lib.
    for (const char* folder : {"etc/udev/rules.d", "run/udev/rules.d", "usr/local/lib/udev/rules.d",
                               "usr/lib/udev/rules.d", "lib/udev/rules.d"}) {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(root / folder, ignored)) {
            if (entry.path().extension() != ".rules")
                continue;
            const std::string rule = ReadFile(entry.path());
            // Both IDs must be in the same file. The first such file in the order of the folders
            // is the one reported.
            if (rule.find(vendor) != std::string::npos && rule.find(product) != std::string::npos)
                return {"udev rule", true, "/" + (fs::path(folder) / entry.path().filename()).string(), ""};
        }
    }
    // The reload makes udev read the new rule; the trigger applies it to nodes that already exist,
    // which otherwise would wait for the next plugging in.
    const std::string apply = "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";
    std::error_code ignored;
    // The rule of the build this program came from, where it still is; otherwise the installed rule's place.
    const std::string fix =
        !builtRule.empty() && fs::is_regular_file(builtRule, ignored)
            ? "sudo cp '" + TerminalText(builtRule.string()) + "' /etc/udev/rules.d/ && " + apply
            : "install the tempravox package (it installs /usr/lib/udev/rules.d/70-tempravox.rules), or install the "
              "source build with sudo cmake --install, which writes /usr/local/lib/udev/rules.d/70-tempravox.rules; "
              "then " + apply;
    return {"udev rule", false,
            "no udev rule for " + Hex4(config::UnitVendorId) + ":" + Hex4(config::UnitProductId) + " is installed",
            fix};
}

// CAP_SYS_TIME is bit 25 of the effective capabilities.
bool HasClockCapability(const fs::path& root)
{
    const std::string status = ReadFile(root / "proc/self/status");
    const std::size_t at = status.find("CapEff:");
    // An unreadable status file ends here too, since its text is empty.
    if (at == std::string::npos)
        return false;
    // Skips the 7 characters of "CapEff:"; strtoull passes over the tab and stops at the end of
    // the line. A value of 0000000002000000 has just bit 25 set and gives true.
    const unsigned long long caps = std::strtoull(status.c_str() + at + 7, nullptr, 16);
    return (caps >> 25) & 1;
}

Check ClockCheck(const fs::path& root)
{
    if (HasClockCapability(root))
        return {"clock", true, "this process may set the clock (CAP_SYS_TIME)", ""};
    // Looks in both places because lib may or may not be a link to usr/lib.
    const bool timedated = Exists(root / "usr/lib/systemd/systemd-timedated") ||
                           Exists(root / "lib/systemd/systemd-timedated");
    const bool systemBus = Exists(root / "run/dbus/system_bus_socket");
    // The service's program alone is not enough: it is reached over the system bus, so the bus
    // socket must be there as well.
    if (timedated && systemBus)
        return {"clock", true, "systemd-timedated sets the clock and asks for authorisation when it is needed", ""};
    const bool dbus = Exists(root / "usr/bin/dbus-daemon") || Exists(root / "bin/dbus-daemon") ||
                      Exists(root / "usr/bin/dbus-broker");
    const std::string rootFix = "run the program as root, or give it CAP_SYS_TIME (sudo setcap cap_sys_time+ep "
                                "\"$(command -v tempravox)\")";
    // Names just the packages that are missing: without timedated but with dbus, the fix installs
    // "systemd" only; without both, "systemd dbus".
    if (!timedated || !dbus) {
        const std::string missing = !timedated && !dbus ? "systemd dbus" : !timedated ? "systemd" : "dbus";
        return {"clock", false,
                "no CAP_SYS_TIME, and " + std::string(!timedated ? "systemd-timedated" : "dbus") +
                    (!timedated && !dbus ? " and dbus are" : " is") + " not installed: the clock cannot be set",
                "sudo apt install " + missing + "; or " + rootFix};
    }
    // Both installed: what is missing is the running bus, and only systemd as init starts it and timedated.
    if (IsDirectory(root / "run/systemd/system"))
        return {"clock", false, "no CAP_SYS_TIME, and the system bus is not running: timedated cannot be reached",
                "sudo systemctl start dbus"};
    // Starting dbus through systemctl is no way out without systemd, so only root or the
    // capability is offered.
    return {"clock", false,
            "no CAP_SYS_TIME, and systemd does not run this system (a container?): nothing starts the system bus "
            "and timedated",
            rootFix};
}

}  // namespace

std::vector<Check> Diagnose(const Environment& environment)
{
    const fs::path& root = environment.root;
    std::vector<Check> checks{HidrawCheck(root)};
    const std::vector<UnitNode> nodes = UnitNodes(root);
    // Without a node there is no access to test, so one failed unit check takes the place of the
    // pairs below. The report then has 4 checks; with two nodes it has 7.
    if (nodes.empty())
        checks.push_back(MissingUnitCheck(root));
    for (const UnitNode& node : nodes) {
        checks.push_back({"unit", true, node.name + ": serial number " + TerminalText(node.serial), ""});
        checks.push_back(NodeAccessCheck(root, node, environment.user));
    }
    // The rule and the clock are checked whatever was found above, so one run shows all problems
    // together.
    checks.push_back(UdevRuleCheck(root, environment.builtUdevRule));
    checks.push_back(ClockCheck(root));
    return checks;
}

std::vector<Check> DiagnoseMachine(const Context& context) { return Diagnose(context.environment); }

}  // namespace ctl
