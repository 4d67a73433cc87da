// The interface walk and its two unit steps on the simulated bus: what the scan lists and shows, which
// unit FindTheHid opens (by the whole serial of the unit picked), and that nothing else stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "wired_window.h"
#include "handlers/unit_list.h"
#include "sim/simulated_platform.h"

namespace {

// A unit on the bus; its version number doubles as a tag, so that duplicates can be told apart.
struct BusUnit {
    // A 32-bit string lets a case use characters above the low byte. The list text drops that
    // upper part, but the search for the picked unit must still tell such serials apart.
    std::u32string serial;
    std::uint16_t tag = 0x0107;
    // Makes reading the serial fail on the simulated unit, which must then be neither listed nor
    // matched.
    bool serialFails = false;
};

// Another HID device (a keyboard); one held by the system cannot be opened.
struct OtherDevice {
    bool openable;
};

using Devices = std::vector<std::variant<BusUnit, OtherDevice>>;

// Attaches in the order given. The cases depend on it, since both the places in the list and the
// interface numbers of the walk follow from this order.
void attachAll(sim::SimulatedPlatform& bus, const Devices& devices)
{
    for (const auto& device : devices) {
        if (const auto* other = std::get_if<OtherDevice>(&device)) {
            bus.attachOther(0x046D, 0xC31C, other->openable);
            continue;
        }
        const auto& unit = std::get<BusUnit>(device);
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.serial = unit.serial;
        d.versionNumber = unit.tag;
        // OpensTheUnitPicked expects this 21 back in the capabilities of the open unit, so the two
        // values must change together.
        d.featureReportLength = 21;
        // The failure is set on the unit that attach returns, not in the description.
        bus.attach(d).failSerial = unit.serialFails;
    }
}

// Lists the units as the window does and picks the one at `index` (-1: none).
void pick(window::frmMain& form, int index)
{
    // The order matters: the scan fills SerNo, which the index below refers to, and ends by
    // setting ScanFinished, so clearing that flag any earlier would be undone.
    handlers::Scan_USB_devices(form);
    form.state.ScanFinished = false;  // a pick made here, not by the user: no unit switch
    form.SerNo.ListIndex(index);
}

// The pointers lead into the bus's own call log, in the order the log holds the calls. Use them
// before the bus records or clears further calls, which may leave them dangling.
std::vector<const sim::SimulatedPlatform::Call*> callsOf(const sim::SimulatedPlatform& bus, const std::string& op)
{
    std::vector<const sim::SimulatedPlatform::Call*> found;
    for (const auto& call : bus.calls())
        if (call.op == op)
            found.push_back(&call);
    return found;
}

TEST(ScanUsbDevices, ShowsTheUnitsItCouldList)
{
    struct Case {
        const char* legend;
        Devices devices;
        std::vector<std::string> items;
        // A single unit is shown by the label alone, several by the list alone. With none, both
        // stay as the window began: the list visible but disabled, next to the label.
        bool listShown, listEnabled, labelShown;
        std::string label;
    };
    // The label puts a space before the serial. In the row with the limit, U+0141 has the low byte
    // 0x41, which is "A"; with "B" and 60 times "x" that makes 62 code units, cut to 50, so "AB"
    // and 48 times "x" remain.
    const Case cases[] = {
        {"no unit: display as it was", {OtherDevice{true}}, {}, true, false, true, "S/N"},
        {"one unit: the label", {BusUnit{U"TVX01"}}, {"TVX01"}, false, false, true, " TVX01"},
        {"three units: the list", {BusUnit{U"A"}, BusUnit{U"B"}, BusUnit{U"C"}}, {"A", "B", "C"}, true, true, false,
         "S/N"},
        {"unreadable serial is not listed", {BusUnit{U"A", 1, true}, BusUnit{U"B"}}, {"B"}, false, false, true, " B"},
        {"duplicates are both listed", {BusUnit{U"D"}, BusUnit{U"D"}}, {"D", "D"}, true, true, false, "S/N"},
        {"other devices pass unlisted", {OtherDevice{false}, BusUnit{U"U"}, OtherDevice{true}}, {"U"}, false, false, true,
         " U"},
        {"low byte of each code unit, at most 50", {BusUnit{U"\u0141B" + std::u32string(60, U'x')}},
         {"AB" + std::string(48, 'x')}, false, false, true, " AB" + std::string(48, 'x')},
        {"a low byte 0 ends the text", {BusUnit{U"AB\u0100C"}}, {"AB"}, false, false, true, " AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        sim::SimulatedPlatform bus;
        handlers_test::WiredWindow form{bus};
        attachAll(bus, c.devices);
        // Set beforehand, so that the check after the scan proves the scan clears it.
        form.state.PositionValid = true;

        handlers::Scan_USB_devices(form);

        EXPECT_EQ(form.SerNo.items(), c.items);
        // The last unit listed ends up selected: three units give index 2, and an empty list gives
        // -1, no selection.
        EXPECT_EQ(form.SerNo.ListIndex(), static_cast<int>(c.items.size()) - 1);
        EXPECT_EQ(form.SerNo.Visible(), c.listShown);
        EXPECT_EQ(form.SerNo.Enabled(), c.listEnabled);
        EXPECT_EQ(form.lblSerialNumber.Visible(), c.labelShown);
        EXPECT_EQ(form.lblSerialNumber.Caption(), c.label);
        EXPECT_TRUE(form.state.ScanFinished);
        EXPECT_FALSE(form.state.PositionValid);
        // Reading serials takes handles and a device information set. A scan must give them all
        // back and leave no unit open.
        EXPECT_FALSE(form.unit.isOpen());
        EXPECT_EQ(bus.openHandles(), 0);
        EXPECT_EQ(bus.openDeviceInfoSets(), 0);
    }
}

// A scan that finds nothing empties and disables the list but leaves visibility and caption alone.
// The list was hidden by the earlier scan with one unit, so it stays hidden here, while in the
// first row of the table above it is still visible from the start.
TEST(ScanUsbDevices, FindingNothingLeavesTheLastUnitsDisplay)
{
    sim::SimulatedPlatform bus;
    handlers_test::WiredWindow form{bus};
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = U"TVX01";
    sim::SimulatedUnit& unit = bus.attach(d);
    handlers::Scan_USB_devices(form);
    bus.detach(unit);

    handlers::Scan_USB_devices(form);

    EXPECT_TRUE(form.SerNo.items().empty());
    EXPECT_FALSE(form.SerNo.Enabled());
    EXPECT_FALSE(form.SerNo.Visible());
    EXPECT_TRUE(form.lblSerialNumber.Visible());
    EXPECT_EQ(form.lblSerialNumber.Caption(), " TVX01");
}

TEST(FindTheHid, OpensTheUnitPicked)
{
    struct Case {
        const char* legend;
        Devices devices;
        int picked;              // place in the list
        std::uint16_t openedTag;  // 0: none
    };
    // The index counts listed units, not attached ones: with an unreadable first "D", place 0 is
    // the unit with tag 2. Where two serials read the same, as with the duplicates or the pair cut
    // to 50 characters, the place in the list has to decide.
    const Case cases[] = {
        {"no interface at all", {}, -1, 0},
        {"nothing picked", {BusUnit{U"A", 1}}, -1, 0},
        {"an empty serial", {BusUnit{U"A", 1}, BusUnit{U"", 2}}, 1, 2},
        {"second of two", {BusUnit{U"A", 1}, BusUnit{U"B", 2}}, 1, 2},
        {"first of duplicates", {BusUnit{U"D", 1}, BusUnit{U"D", 2}}, 0, 1},
        {"second of duplicates", {BusUnit{U"D", 1}, BusUnit{U"D", 2}}, 1, 2},
        {"unreadable serial passed over", {BusUnit{U"D", 1, true}, BusUnit{U"D", 2}}, 0, 2},
        {"past other devices", {OtherDevice{false}, OtherDevice{true}, BusUnit{U"U", 3}}, 0, 3},
        // U+0143 shows as "C", its low byte: the two read the same in the list.
        {"serials differing above the low byte, first", {BusUnit{U"AC", 1}, BusUnit{U"A\u0143", 2}}, 0, 1},
        {"serials differing above the low byte, second", {BusUnit{U"AC", 1}, BusUnit{U"A\u0143", 2}}, 1, 2},
        {"serials differing after a code unit whose low byte is 0",
         {BusUnit{U"AB\u0100C", 1}, BusUnit{U"AB\u0100D", 2}}, 1, 2},
        {"serials the system cuts to the same 50 characters, second",
         {BusUnit{std::u32string(50, U'x') + U"1", 1}, BusUnit{std::u32string(50, U'x') + U"2", 2}}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        sim::SimulatedPlatform bus;
        handlers_test::WiredWindow form{bus};
        attachAll(bus, c.devices);
        pick(form, c.picked);

        const bool opened = handlers::FindTheHid(form);

        EXPECT_EQ(opened, c.openedTag != 0);
        EXPECT_EQ(form.unit.isOpen(), opened);
        // An open unit holds two handles, one from the walk and one opened again for overlapped
        // transfers. A search without a match must leave none.
        EXPECT_EQ(bus.openHandles(), opened ? 2 : 0);
        if (!opened)
            continue;
        EXPECT_EQ(form.unit.attributes().VersionNumber, c.openedTag);
        EXPECT_EQ(form.unit.capabilities().InputReportByteLength, 65);
        EXPECT_EQ(form.unit.capabilities().FeatureReportByteLength, 21);
        // Preparsed data serves to read the capabilities and must be freed even though the unit
        // stays open.
        EXPECT_EQ(bus.heldPreparsedData(), 0);
    }
}

TEST(FindTheHid, WalkPassesTheRecordsWindowsExpects)
{
    sim::SimulatedPlatform bus;
    handlers_test::WiredWindow form{bus};
    attachAll(bus, {OtherDevice{true}, BusUnit{U"A"}, BusUnit{U"B"}});
    pick(form, 0);
    // Drops the calls made by the scan in pick, so that the counts below cover FindTheHid alone.
    bus.clearCalls();

    ASSERT_TRUE(handlers::FindTheHid(form));

    ASSERT_EQ(callsOf(bus, "SetupDiGetClassDevsA").size(), 1u);
    EXPECT_EQ(callsOf(bus, "SetupDiGetClassDevsA")[0]->args, (std::vector<std::uint32_t>{0x12}));
    // Index 0 is the other device and index 1 is unit A. Unit B, at index 2, must not be asked
    // for.
    std::vector<std::uint32_t> indices;
    for (const auto* call : callsOf(bus, "SetupDiEnumDeviceInterfaces"))
        indices.push_back(call->args[0]);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1}));  // the walk ends with the unit it keeps
    const auto opens = callsOf(bus, "CreateFileA");
    // In order: the other device, which opens but has to be passed over, unit A during the walk,
    // and unit A again for overlapped transfers.
    ASSERT_EQ(opens.size(), 3u);
    const std::uint32_t inheritable = 1;
    // These arguments are the same for all three opens. The flags, args[3], are checked after the
    // loop because the last open differs there.
    for (const auto* open : opens) {
        EXPECT_EQ(open->args[0], 0xC0000000u);
        EXPECT_EQ(open->args[1], 3u);
        EXPECT_EQ(open->args[2], 3u);
        EXPECT_EQ(open->args[4], sizeof(platform::SECURITY_ATTRIBUTES));
        EXPECT_EQ(open->args[5], inheritable);
    }
    EXPECT_EQ(opens[1]->args[3], 0u);
    EXPECT_EQ(opens[2]->args[3], platform::FILE_FLAG_OVERLAPPED);
    EXPECT_EQ(opens[2]->text, form.unit.path());
    EXPECT_EQ(opens[1]->text, form.unit.path());
    // The size is in bytes: 100 bytes hold 50 two-byte code units, which is where the limit of 50
    // characters in the tables above comes from.
    EXPECT_EQ(callsOf(bus, "HidD_GetSerialNumberString")[0]->args, (std::vector<std::uint32_t>{100}));
    EXPECT_EQ(bus.openDeviceInfoSets(), 0);
}

TEST(FindTheHid, FailedOverlappedOpenAfterTheMatch)
{
    sim::SimulatedPlatform bus;
    handlers_test::WiredWindow form{bus};
    attachAll(bus, {BusUnit{U"A"}});
    pick(form, 0);
    // Set after pick, so the scan runs as usual and the search alone meets the failure.
    bus.failOverlappedOpen = true;  // as when the unit goes between the walk and the second open

    EXPECT_TRUE(handlers::FindTheHid(form));

    EXPECT_TRUE(form.unit.isOpen());
    // The handle from the walk stays open without its overlapped partner, and the unit still
    // counts as open.
    EXPECT_EQ(bus.openHandles(), 1);
}

// A bus whose detail calls fail outright, leaving the required size 0: the walk must still stay inside
// its buffer and find nothing.
class DetailFailingBus : public sim::SimulatedPlatform {
public:
    // Writes neither the buffer nor the required size, so the caller finds there just what it put
    // in itself.
    bool SetupDiGetDeviceInterfaceDetailA(platform::HDEVINFO, const platform::SP_DEVICE_INTERFACE_DATA&,
                                          std::uint8_t*, std::uint32_t, std::uint32_t*, void*) override
    {
        return false;
    }
};

TEST(FindTheHid, InterfaceWithoutDetailIsPassedOver)
{
    DetailFailingBus bus;
    handlers_test::WiredWindow form{bus};
    attachAll(bus, {BusUnit{U""}});
    pick(form, 0);

    EXPECT_FALSE(handlers::FindTheHid(form));
    // The scan made by pick needs the same detail and meets the same failure, so it lists nothing.
    EXPECT_TRUE(form.SerNo.items().empty());
    EXPECT_TRUE(form.unit.path().empty());
    EXPECT_EQ(bus.openHandles(), 0);
}

}  // namespace
