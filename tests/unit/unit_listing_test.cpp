// ListUnits: which devices are units, what each listing says and why a unit cannot be opened.
#include <gtest/gtest.h>

#include "sim/simulated_platform.h"
#include "unit/unit_listing.h"

namespace {

using unit::OpenProblem;

// Runs ListUnits over simulated buses and checks which devices come back, with which texts and
// which OpenProblem. Unit makes the description a test attaches, and the tests then spoil one
// property at a time. The last test hands the same RefusedInterfaces to several scans, so that a
// refusal is carried from one scan to the next.
sim::UnitDescription Unit(std::u32string serial, std::uint16_t version = 0x0107)
{
    sim::UnitDescription d = sim::UnitOfThisBuild();
    d.serial = std::move(serial);
    d.versionNumber = version;
    return d;
}

TEST(ListUnits, SaysOfEachUnitWhetherAndWhyItCannotBeOpened)
{
    struct Case {
        const char* legend;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(sim::UnitDescription& d);
        bool accessible;
        bool unparseable;
        OpenProblem problem;
    };
    const Case cases[] = {
        {"a usable unit", [](sim::UnitDescription&) {}, true, false, OpenProblem::None},
        {"permission denied", [](sim::UnitDescription&) {}, false, false, OpenProblem::PermissionDenied},
        {"major 2 is refused", [](sim::UnitDescription& d) { d.versionNumber = 0x0200; }, true, false,
         OpenProblem::RefusedFirmware},
        {"input report longer than one read", [](sim::UnitDescription& d) { d.inputReportLength = 13001; }, true,
         false, OpenProblem::Unusable},
        {"no input report", [](sim::UnitDescription& d) { d.inputReportLength = 0; }, true, false,
         OpenProblem::Unusable},
        {"a descriptor the system cannot parse", [](sim::UnitDescription&) {}, true, true, OpenProblem::Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        sim::SimulatedPlatform bus;
        // This device can be opened too, so the single listing expected below shows that it was
        // left out for not being a unit.
        bus.attachOther(0x046D, 0xC31C, true);
        sim::UnitDescription d = Unit(U"TVX1");
        // Lengths and version belong to the description and are changed before attach; access and
        // the unparseable descriptor are set on the attached unit.
        c.change(d);
        sim::SimulatedUnit& unit = bus.attach(d);
        bus.setOpenable(unit, c.accessible);
        unit.unparseableDescriptor = c.unparseable;

        const std::vector<unit::UnitListing> units = unit::ListUnits(bus);

        ASSERT_EQ(units.size(), 1u);
        // Serial and version are expected in every case, so a unit that is denied or unusable can
        // still be named to the user.
        EXPECT_EQ(units[0].serial, u"TVX1");
        EXPECT_EQ(units[0].serialText, "TVX1");
        EXPECT_EQ(units[0].firmware().versionNumber, d.versionNumber);
        EXPECT_EQ(units[0].openProblem, c.problem);
        // Listing only looks: whatever a scan opens or allocates must be given back, also when the
        // unit turns out to be unusable.
        EXPECT_EQ(bus.openHandles(), 0);
        EXPECT_EQ(bus.heldPreparsedData(), 0);
    }
}

TEST(ListUnits, KeepsTheOrderAndTheWholeSerialOfUnitsThatLookAlike)
{
    sim::SimulatedPlatform bus;
    bus.attach(Unit(U"TVXC"));
    bus.attachOther(0x046D, 0xC31C, false);
    bus.attach(Unit(U"TVX\u0143"));
    // Only two listings are expected, so a unit whose serial cannot be read is dropped rather than
    // listed with an empty text.
    bus.attach(Unit(U"UNREAD")).failSerial = true;

    const std::vector<unit::UnitListing> units = unit::ListUnits(bus);

    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].serial, u"TVXC");
    EXPECT_EQ(units[1].serial, u"TVX\u0143");
    // The window shows the low byte of each character: both read "TVXC".
    EXPECT_EQ(units[0].serialText, units[1].serialText);
    // With equal texts on show, the path is what still separates the two interfaces.
    EXPECT_NE(units[0].path, units[1].path);
}

}  // namespace

// The window's listing: a unit whose lengths cannot be used is refused once, not listed, and not opened
// again until it is unplugged.
TEST(ListUnits, RefusesAnUnusableUnitOnceUntilItIsUnplugged)
{
    sim::SimulatedPlatform bus;
    sim::UnitDescription bad = Unit(U"BAD");
    bad.inputReportLength = 0;
    sim::SimulatedUnit& refusedUnit = bus.attach(bad);
    bus.attach(Unit(U"GOOD"));
    unit::RefusedInterfaces refused;

    for (int scan = 0; scan < 3; ++scan) {
        // Without the second argument a zero input length is listed as Unusable, as in the first
        // test; with it the unit is left out and remembered.
        const std::vector<unit::UnitListing> units = unit::ListUnits(bus, &refused);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].serial, u"GOOD");
    }
    std::size_t opens = 0;
    // Each look into a unit's capabilities asks for its preparsed data once, so these calls count
    // how often units were examined.
    for (const auto& call : bus.calls())
        opens += call.op == "HidD_GetPreparsedData" ? 1 : 0;
    EXPECT_EQ(opens, 3u + 1u);  // GOOD on every scan, BAD once
    EXPECT_EQ(refused.size(), 1u);

    // The bus knows nothing of the refused set, so another scan has to run before the entry can
    // go.
    bus.detach(refusedUnit);
    (void)unit::ListUnits(bus, &refused);
    EXPECT_TRUE(refused.empty());
}
