// The spine on the simulated bus: start-up, the poll tick's two branches, losing and finding a unit
// again, the unit switch and shut-down, driven through the window's own events.
#include <gtest/gtest.h>

#ifdef __linux__
#include <poll.h>
#endif

#include <algorithm>
#include <tuple>

#include "app/lifecycle.h"
#include "app/main_window.h"
#include "handlers/unit_notice.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte 1 and byte 2 of an input report, the rest a marker byte.
Bytes report(std::uint8_t status, std::uint8_t streamFlag, std::size_t length = 65, std::uint8_t fill = 0xA5)
{
    Bytes r(length, fill);
    r[0] = 0;
    if (length > 1)
        r[1] = status;
    if (length > 2)
        r[2] = streamFlag;
    return r;
}

// The window on its own bus.
class Spine {
public:
    Spine() { form.ShowRequested = [this] { onShow(); }; }

    sim::SimulatedUnit& plug(std::u32string serial, std::uint16_t version = 0x0107, std::uint16_t inputLength = 65)
    {
        sim::UnitDescription d = sim::UnitOfThisBuild();
        d.versionNumber = version;
        d.serial = std::move(serial);
        d.manufacturer = U"Tvox";
        d.product = U"KSQ-5528";
        d.inputReportLength = inputLength;
        sim::SimulatedUnit& unit = bus.attach(d);
        unit.idleReportIntervalMs = 1000000;  // reports come from the test only, after the first one
        return unit;
    }

    void start() { form.raiseLoad(); }
    // A tick, as the timer raises it; the clock stands still, so only reports the test queued arrive.
    void tick() { form.Timer.expire(); }
    // Start-up and a first tick that takes the unit's first status report.
    void startAndSettle()
    {
        start();
        tick();
    }

    // The timer as the toolkit's binding runs it, for `ms` of the bus's virtual clock: once the interval
    // has run out, the tick waits for the timer's waitable (looked at without blocking: nothing happens
    // between the test's steps) or for the end of its limit.
    void run(int ms)
    {
        constexpr int StepMs = 10;
        const ui::Timer& timer = form.Timer;
        for (int t = 0; t < ms; t += StepMs) {
            bus.advance(StepMs);
            sinceTickMs += StepMs;
            if (!timer.Enabled() || sinceTickMs < timer.Interval())
                continue;
            const bool limitOver =
                timer.WaitLimit() != ui::Timer::NoWaitLimit && sinceTickMs >= timer.Interval() + timer.WaitLimit();
            if (timer.Waitable() != ui::Timer::NoWaitable && !ready(timer.Waitable()) && !limitOver)
                continue;
            sinceTickMs = 0;
            ++ticks;
            form.Timer.expire();
        }
    }

    std::size_t count(const std::string& op) const
    {
        return static_cast<std::size_t>(std::count_if(bus.calls().begin(), bus.calls().end(),
                                                      [&](const auto& call) { return call.op == op; }));
    }
    std::vector<Bytes> sentReports() const
    {
        std::vector<Bytes> sent;
        for (const auto& call : bus.calls())
            if (call.op == "HidD_SetFeature")
                sent.push_back(call.data);
        return sent;
    }
    std::uint16_t openedVersion() const { return form.unit.attributes().VersionNumber; }

    sim::SimulatedPlatform bus;
    app::MainWindow form{bus};
    int ticks = 0;  // raised by run()
    int sinceTickMs = 0;
    int shows = 0;
    bool openWhenShown = false;
    std::size_t identityReadsWhenShown = 0;

private:
    static bool ready(std::intptr_t waitable)
    {
#ifdef __linux__
        pollfd descriptor{static_cast<int>(waitable), POLLIN, 0};
        return poll(&descriptor, 1, 0) == 1;
#else
        (void)waitable;
        return false;
#endif
    }

    void onShow()
    {
        ++shows;
        openWhenShown = form.unit.isOpen();
        identityReadsWhenShown = count("HidD_GetManufacturerString");
    }
};

TEST(StartUp, OpensTheUnitSelectedLastAndShowsTheWindowBeforeReadingIt)
{
    Spine spine;
    spine.plug(U"A", 0x0106);
    spine.plug(U"B", 0x0107);

    spine.start();

    const window::frmMain& form = spine.form;
    EXPECT_TRUE(form.unit.isOpen());
    EXPECT_EQ(spine.openedVersion(), 0x0107);
    EXPECT_EQ(spine.bus.openHandles(), 2);
    EXPECT_EQ(spine.shows, 1);
    EXPECT_TRUE(spine.openWhenShown);
    EXPECT_EQ(spine.identityReadsWhenShown, 0u);
    EXPECT_GT(spine.count("HidD_GetManufacturerString"), 0u);
    EXPECT_EQ(form.Sat.Count(), 32);
    EXPECT_EQ(form.CNoLine.Count(), 5);
    EXPECT_EQ(form.CNoLbl.Count(), 5);
    EXPECT_TRUE(form.Timer.Enabled());
    EXPECT_EQ(form.Timer.Interval(), 100);
}

TEST(StartUp, WithoutUnitTheTicksFindTheFirstOnePluggedIn)
{
    Spine spine;
    spine.start();
    EXPECT_FALSE(spine.form.unit.isOpen());
    EXPECT_EQ(spine.shows, 1);
    EXPECT_TRUE(spine.form.Timer.Enabled());
    EXPECT_FALSE(spine.form.Status.Visible());

    spine.tick();
    EXPECT_FALSE(spine.form.unit.isOpen());
    spine.plug(U"LATE");
    spine.tick();
    EXPECT_TRUE(spine.form.unit.isOpen());
    EXPECT_EQ(spine.form.Timer.Interval(), 100);  // a tick that opens does not read
    spine.tick();
    EXPECT_EQ(spine.form.Timer.Interval(), 10);
}

TEST(PollTick, StatusLineComesFromTheFirstReportOfARead)
{
    struct Case {
        const char* legend;
        std::vector<Bytes> reports;
        std::string caption;
        int backStyle;
    };
    const Case cases[] = {
        {"signal flag without antenna flag", {report(0x01, 0)}, " GPS antenna shorted", 1},
        {"antenna and signal", {report(0x05, 0)}, " GPS signal OK", 0},
        {"antenna, no signal", {report(0x04, 0)}, " No GPS signal", 1},
        {"later reports do not count", {report(0x05, 0), report(0x00, 0), report(0x04, 1)}, " GPS signal OK", 0},
        {"fewer bytes than a report", {report(0x04, 1, 10)}, " No GPS signal", 1},
        {"nothing read: unchanged", {}, "unchanged", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Spine spine;
        sim::SimulatedUnit& unit = spine.plug(U"A");
        spine.startAndSettle();
        spine.form.Status.Caption("unchanged");
        spine.form.Status.BackStyle(1);
        spine.form.Timer.Interval(100);
        for (const Bytes& r : c.reports)
            unit.queueInputReport(r);

        spine.tick();

        EXPECT_EQ(spine.form.Status.Caption(), c.caption);
        EXPECT_EQ(spine.form.Status.BackStyle(), c.backStyle);
        EXPECT_EQ(spine.form.Timer.Interval(), 10);
        if (!c.reports.empty()) {
            EXPECT_EQ(spine.form.state.StatusFlags, c.reports[0][1]);
        }
    }
}

TEST(PollTick, StreamBytesOfEveryFlaggedReportReachTheParser)
{
    Spine spine;
    sim::SimulatedUnit& unit = spine.plug(U"A", 0x0107, 8);
    spine.startAndSettle();
    // MON-VER with payload "XYZ" over three reports of 5 stream bytes; a report with byte 2 = 0 in
    // between carries bytes that would break the frame if they were passed on.
    const Bytes payload{'X', 'Y', 'Z'};
    const Bytes frame = sim::UbxFrame(0x0A, 0x04, payload);
    std::vector<Bytes> reports{report(0x05, 1, 8), report(0x05, 0, 8), report(0x05, 1, 8), report(0x05, 1, 8, 0)};
    std::copy(frame.begin(), frame.begin() + 5, reports[0].begin() + 3);
    std::copy(frame.begin(), frame.begin() + 5, reports[1].begin() + 3);
    std::copy(frame.begin() + 5, frame.begin() + 10, reports[2].begin() + 3);
    reports[3][3] = frame[10];
    for (const Bytes& r : reports)
        unit.queueInputReport(r);
    unit.queueInputReport(Bytes(4, 0xB5));  // a trailing partial report is ignored

    std::vector<Bytes> handled;
    spine.form.UbxMessageHandled = [&](window::frmMain&, const gnss::UbxFrame& f, bool) {
        handled.push_back(Bytes{f.msgClass, f.msgId});
        handled.back().insert(handled.back().end(), f.payload.begin(), f.payload.end());
    };

    spine.tick();

    EXPECT_EQ(handled, (std::vector<Bytes>{{0x0A, 0x04, 'X', 'Y', 'Z'}}));
    const auto reads = std::count_if(spine.bus.calls().begin(), spine.bus.calls().end(), [](const auto& call) {
        return call.op == "ReadFile" && call.args == std::vector<std::uint32_t>{13000};
    });
    EXPECT_EQ(reads, 2);
}

TEST(PollTick, EveryTickEndsWithAYield)
{
    Spine spine;
    int yields = 0;
    spine.form.runtime().processPendingHook = [&yields] { ++yields; };
    spine.start();
    spine.tick();  // no unit: branch B
    EXPECT_EQ(yields, 1);
    spine.plug(U"A");
    spine.tick();  // finds and opens it
    spine.tick();  // branch A: a read with a status report and no stream
    EXPECT_TRUE(spine.form.unit.isOpen());
    EXPECT_EQ(yields, 3);
}

// A NAV-PVT whose position gives latitude `lat` (1e-7 degree), the rest zero.
Bytes NavPvtFrame(std::int32_t lat)
{
    Bytes payload(92, 0);
    for (int i = 0; i < 4; ++i)
        payload[28 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lat) >> (8 * i));
    return sim::UbxFrame(0x01, 0x07, payload);
}

// A user's unit switch delivered at a yield inside the walk: the walk goes on with the bytes already read.
TEST(PollTick, UnitSwitchAtAYieldInsideTheWalkLetsTheWalkFinish)
{
    Spine spine;
    spine.plug(U"A", 0x0106);
    sim::SimulatedUnit& b = spine.plug(U"B", 0x0107);
    spine.startAndSettle();
    ASSERT_EQ(spine.openedVersion(), 0x0107);

    Bytes stream = NavPvtFrame(10000000);
    const Bytes second = NavPvtFrame(20000000);
    stream.insert(stream.end(), second.begin(), second.end());
    stream.resize((stream.size() + 61) / 62 * 62, 0);
    for (std::size_t at = 0; at < stream.size(); at += 62) {
        Bytes r = report(0x05, 1);
        std::copy(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.begin() + static_cast<std::ptrdiff_t>(at + 62),
                  r.begin() + 3);
        b.queueInputReport(r);
    }
    bool switched = false;
    spine.form.runtime().processPendingHook = [&] {
        if (!switched) {
            switched = true;
            spine.form.SerNo.userSelect(0);  // the user picks A while the first NAV-PVT yields
        }
    };

    spine.tick();

    EXPECT_TRUE(switched);
    EXPECT_EQ(spine.openedVersion(), 0x0106);
    EXPECT_EQ(spine.bus.openHandles(), 2);
    EXPECT_EQ(spine.form.state.Latitude, 2.0);  // the second frame of the read was still walked
}

TEST(PollTick, FailedReadClosesTheUnitAndALaterTickReopensIt)
{
    Spine spine;
    sim::SimulatedUnit& unit = spine.plug(U"A");
    spine.startAndSettle();
    ASSERT_TRUE(spine.form.state.ConfigLoaded);
    spine.form.Sat(3).Height(400);
    spine.form.Sat(3).Visible(false);
    const std::string status = spine.form.Status.Caption();
    const std::size_t identityReads = spine.count("HidD_GetManufacturerString");

    spine.bus.detach(unit);
    spine.tick();

    const window::AppState& s = spine.form.state;
    EXPECT_FALSE(spine.form.unit.isOpen());
    EXPECT_FALSE(s.ConfigLoaded);
    EXPECT_EQ(spine.bus.openHandles(), 0);
    EXPECT_EQ(spine.form.Timer.Interval(), 100);
    EXPECT_EQ(spine.form.Sat(3).Height(), 0);
    EXPECT_TRUE(spine.form.Sat(3).Visible());
    EXPECT_EQ(spine.form.Status.Caption(), status);

    spine.tick();  // searched in vain: the window is cleared
    EXPECT_FALSE(spine.form.unit.isOpen());
    EXPECT_EQ(spine.form.Status.Caption(), "");

    spine.bus.reattach(unit);
    spine.tick();
    EXPECT_TRUE(spine.form.unit.isOpen());
    EXPECT_TRUE(s.ConfigLoaded);
    EXPECT_EQ(spine.bus.openHandles(), 2);
    EXPECT_GT(spine.count("HidD_GetManufacturerString"), identityReads);
    spine.tick();
    EXPECT_EQ(spine.form.Timer.Interval(), 10);
}

// A bus whose open handles each offer something to wait on, as the Linux platform's hidraw nodes do.
class WaitableBus : public sim::SimulatedPlatform {
public:
    std::intptr_t InputWaitable(platform::HANDLE handle) override { return 1000 + handle; }
};

TEST(PollTick, WhileAUnitIsOpenTheTicksWaitForItsReports)
{
    WaitableBus bus;
    app::MainWindow form{bus};
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.serial = U"A";
    sim::SimulatedUnit& unit = bus.attach(description);
    form.raiseLoad();
    ASSERT_TRUE(form.unit.isOpen());
    EXPECT_GT(form.Timer.Waitable(), 1000) << "the open unit's read handle, as the bus offers it";
    EXPECT_EQ(form.Timer.Waitable(), form.unit.inputWaitable());
    EXPECT_EQ(form.Timer.WaitLimit(), 100);

    bus.detach(unit);
    form.Timer.expire();
    EXPECT_FALSE(form.unit.isOpen());
    EXPECT_EQ(form.Timer.Waitable(), ui::Timer::NoWaitable) << "nothing to wait on while searching";

    bus.reattach(unit);
    form.Timer.expire();
    ASSERT_TRUE(form.unit.isOpen());
    EXPECT_EQ(form.Timer.Waitable(), form.unit.inputWaitable());
    form.Unload();
    EXPECT_EQ(form.Timer.Waitable(), ui::Timer::NoWaitable);
}

TEST(UnitSwitch, ClosesTheOpenUnitAndOpensTheOneChosen)
{
    Spine spine;
    spine.plug(U"A", 0x0106);
    spine.plug(U"B", 0x0107);
    spine.startAndSettle();
    ASSERT_EQ(spine.openedVersion(), 0x0107);
    ASSERT_EQ(spine.form.Timer.Interval(), 10);

    spine.form.SerNo.userSelect(0);

    EXPECT_TRUE(spine.form.unit.isOpen());
    EXPECT_EQ(spine.openedVersion(), 0x0106);
    EXPECT_EQ(spine.bus.openHandles(), 2);
    EXPECT_EQ(spine.form.Timer.Interval(), 100);
    EXPECT_TRUE(spine.form.Timer.Enabled());
    EXPECT_TRUE(spine.form.state.ConfigLoaded);
    // The list stays on the window for the next switch.
    EXPECT_TRUE(spine.form.SerNo.Visible());
    EXPECT_TRUE(spine.form.SerNo.Enabled());
    EXPECT_EQ(spine.form.SerNo.Text(), "A");
    EXPECT_FALSE(spine.form.lblSerialNumber.Visible());
}

TEST(PollTick, UnitLostWhileAnotherIsAttachedShowsTheOtherOnesSerialAtOnce)
{
    Spine spine;
    spine.plug(U"A", 0x0106);
    sim::SimulatedUnit& b = spine.plug(U"B", 0x0107);
    spine.startAndSettle();
    ASSERT_TRUE(spine.form.SerNo.Visible());

    spine.bus.detach(b);
    spine.tick();  // the read fails
    spine.tick();  // rescans and opens A straight away

    EXPECT_EQ(spine.openedVersion(), 0x0106);
    EXPECT_TRUE(spine.form.lblSerialNumber.Visible());
    EXPECT_EQ(spine.form.lblSerialNumber.Caption(), " A");
    EXPECT_FALSE(spine.form.SerNo.Visible());
}

// One stream report of a 65-byte unit carrying `stream`, the rest of it 0x00.
Bytes streamReport(const Bytes& stream)
{
    Bytes r = report(0x05, 1, 65, 0);
    std::copy(stream.begin(), stream.end(), r.begin() + 3);
    return r;
}

TEST(PollTick, AFrameCutOffByAnUnplugOrASwitchDoesNotSwallowTheNextStream)
{
    // A header promising 256 bytes, then the stream ends: the unit goes away or another is picked.
    const Bytes cutOff{0xB5, 0x62, 0x0A, 0x04, 0x00, 0x01};
    const Bytes intact = sim::UbxFrame(0x0A, 0x04, Bytes{'X', 'Y', 'Z'});
    for (const bool switchUnits : {false, true}) {
        SCOPED_TRACE(switchUnits ? "switch" : "re-plug");
        Spine spine;
        sim::SimulatedUnit& a = spine.plug(U"A");
        sim::SimulatedUnit& b = spine.plug(U"B");
        spine.startAndSettle();  // B, the last listed, is open
        int frames = 0;
        spine.form.UbxMessageHandled = [&](window::frmMain&, const gnss::UbxFrame&, bool) { ++frames; };
        b.queueInputReport(streamReport(cutOff));
        spine.tick();  // the parser now waits for the rest of a 256-byte payload

        sim::SimulatedUnit* next = &b;
        if (switchUnits) {
            spine.form.SerNo.userSelect(0);
            next = &a;
        } else {
            spine.bus.detach(b);
            spine.tick();  // the read fails
            spine.bus.reattach(b);
            spine.tick();  // found again
        }
        ASSERT_TRUE(spine.form.unit.isOpen());
        next->queueInputReport(streamReport(intact));
        spine.tick();
        EXPECT_EQ(frames, 1);
    }
}

TEST(PollTick, AUnitWhoseReportLengthsCannotBeUsedIsRefusedOnceUntilUnplugged)
{
    struct Case {
        const char* legend;
        std::uint16_t inputLength;
        bool unparseable;
    };
    const Case cases[] = {
        {"input report longer than a read", 13001, false},
        {"no input report", 0, false},
        {"descriptor the system cannot parse", 65, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Spine spine;
        int boxes = 0;
        spine.form.runtime().messageBoxHook = [&](const ui::MessageBoxRequest&) { ++boxes; };
        // Firmware 2 would raise the refusal box each time it were read back.
        sim::SimulatedUnit& bad = spine.plug(U"BAD", 0x0200, c.inputLength);
        bad.unparseableDescriptor = c.unparseable;
        const std::string badPath = [&] {
            spine.start();
            for (const auto& call : spine.bus.calls())
                if (call.op == "CreateFileA")
                    return call.text;
            return std::string();
        }();
        for (int i = 0; i < 600; ++i)  // a minute of ticks
            spine.tick();

        const auto opensOf = [&](const std::string& path) {
            return std::count_if(spine.bus.calls().begin(), spine.bus.calls().end(),
                                 [&](const auto& call) { return call.op == "CreateFileA" && call.text == path; });
        };
        EXPECT_EQ(opensOf(badPath), 1);
        EXPECT_TRUE(spine.sentReports().empty());
        EXPECT_EQ(spine.count("HidD_GetFeature"), 0u);
        EXPECT_EQ(boxes, 0);
        EXPECT_TRUE(spine.form.SerNo.items().empty());
        EXPECT_FALSE(spine.form.unit.isOpen());
        EXPECT_EQ(spine.bus.openHandles(), 0);

        // A good unit beside it is listed alone and opened.
        sim::SimulatedUnit& good = spine.plug(U"GOOD");
        spine.tick();
        EXPECT_TRUE(spine.form.unit.isOpen());
        EXPECT_EQ(spine.form.SerNo.items(), std::vector<std::string>{"GOOD"});
        EXPECT_EQ(opensOf(badPath), 1);

        // Both unplugged, then the refused one plugged in again: it is looked at once more, and refused.
        spine.bus.detach(bad);
        spine.bus.detach(good);
        spine.tick();  // the read fails
        spine.tick();  // nothing on the bus
        spine.bus.reattach(bad);
        spine.bus.clearCalls();
        for (int i = 0; i < 10; ++i)
            spine.tick();
        EXPECT_EQ(spine.count("HidD_GetPreparsedData"), 1u);
        EXPECT_TRUE(spine.sentReports().empty());
        EXPECT_EQ(boxes, 0);
    }
}

TEST(StartUp, WithoutAUnitTheWindowSaysWhy)
{
    enum class Bus { Empty, Denied, Refused };
    struct Case {
        const char* legend;
        Bus bus;
        const char* notice;
    };
    const Case cases[] = {
        {"nothing attached", Bus::Empty, handlers::NoUnitNotice},
        {"a unit this user may not open", Bus::Denied, handlers::UnitDeniedNotice},
        {"a unit whose reports cannot be used", Bus::Refused, handlers::UnitRefusedNotice},
    };
    const auto layout = [](const window::frmMain& form) {
        std::vector<std::tuple<std::string, float, float, float, float>> boxes;
        for (const ui::Control* c : form.controls())
            boxes.emplace_back(c->qualifiedName(), c->Left(), c->Top(), c->Width(), c->Height());
        return boxes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Spine spine;
        spine.bus.attachOther(0x046D, 0xC31C, false);  // a keyboard held by the system is no unit
        sim::SimulatedUnit* unit = nullptr;
        if (c.bus == Bus::Denied) {
            unit = &spine.plug(U"A");
            spine.bus.setOpenable(*unit, false);
        } else if (c.bus == Bus::Refused) {
            unit = &spine.plug(U"A", 0x0107, 13001);
        }
        spine.start();
        const auto blankLayout = layout(spine.form);
        for (int i = 0; i < 5; ++i)
            spine.tick();

        EXPECT_FALSE(spine.form.unit.isOpen());
        EXPECT_TRUE(spine.form.UnitNotice.Visible());
        EXPECT_EQ(spine.form.UnitNotice.Caption(), c.notice);
        EXPECT_EQ(spine.form.Timer.Interval(), 100);  // looked for at the scan's pace, no faster
        EXPECT_EQ(spine.bus.openHandles(), 0);

        // Once the unit can be used (the rule installed, a good unit plugged in), it opens on the next tick.
        if (c.bus == Bus::Denied)
            spine.bus.setOpenable(*unit, true);
        else
            spine.plug(U"B");
        spine.tick();
        EXPECT_TRUE(spine.form.unit.isOpen());
        EXPECT_FALSE(spine.form.UnitNotice.Visible());
        EXPECT_EQ(layout(spine.form), blankLayout);
    }
}

// Without a unit to try, no tick runs until the bus changes; the change that brings a usable unit (plugged
// in, its node opened to the user by a rule, a good unit beside a refused one) wakes the window at once.
TEST(PollTick, WithNothingToTryTheTicksWaitForTheBus)
{
    enum class Bus { Empty, Denied, Refused };
    const struct {
        const char* legend;
        Bus bus;
    } cases[] = {
        {"a unit plugged in", Bus::Empty},
        {"a unit this user may not open, then may", Bus::Denied},
        {"a unit whose reports cannot be used, then a good one", Bus::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Spine spine;
        if (spine.bus.HotplugWaitable() == platform::Platform::NoInputWaitable)
            GTEST_SKIP() << "this build's simulated bus offers nothing to wait on";
        sim::SimulatedUnit* unit = nullptr;
        if (c.bus == Bus::Denied) {
            unit = &spine.plug(U"A");
            spine.bus.setOpenable(*unit, false);
        } else if (c.bus == Bus::Refused) {
            unit = &spine.plug(U"A", 0x0107, 13001);
        }
        spine.start();
        spine.run(10000);
        EXPECT_EQ(spine.ticks, 0);
        EXPECT_EQ(spine.form.Timer.Waitable(), spine.bus.HotplugWaitable());
        EXPECT_EQ(spine.form.Timer.WaitLimit(), ui::Timer::NoWaitLimit);
        EXPECT_EQ(spine.form.Timer.Interval(), 100);
        EXPECT_TRUE(spine.form.UnitNotice.Visible());

        if (c.bus == Bus::Denied)
            spine.bus.setOpenable(*unit, true);
        else
            spine.plug(U"B");
        spine.run(10);
        EXPECT_EQ(spine.ticks, 1);
        EXPECT_TRUE(spine.form.unit.isOpen());
        EXPECT_FALSE(spine.form.UnitNotice.Visible());
        EXPECT_EQ(spine.form.Timer.Waitable(), ui::Timer::NoWaitable) << "the open unit's reports, on the interval";
    }
}

TEST(PollTick, LosingTheLastUnitClearsAtTheNextTickAndThenWaitsForTheBus)
{
    Spine spine;
    if (spine.bus.HotplugWaitable() == platform::Platform::NoInputWaitable)
        GTEST_SKIP() << "this build's simulated bus offers nothing to wait on";
    sim::SimulatedUnit& unit = spine.plug(U"A");
    spine.start();
    spine.run(500);
    ASSERT_TRUE(spine.form.OUT1EN.Enabled());

    spine.bus.detach(unit);
    spine.run(10);
    EXPECT_FALSE(spine.form.unit.isOpen()) << "the read failed";
    EXPECT_TRUE(spine.form.OUT1EN.Enabled()) << "the labels and controls stand until the next tick";
    spine.run(100);
    EXPECT_FALSE(spine.form.OUT1EN.Enabled());
    EXPECT_EQ(spine.form.UnitNotice.Caption(), handlers::NoUnitNotice);

    const int ticks = spine.ticks;
    spine.run(10000);
    EXPECT_EQ(spine.ticks, ticks);
    spine.bus.reattach(unit);
    spine.run(10);
    EXPECT_TRUE(spine.form.unit.isOpen());
}

TEST(UnitSwitch, ToAUnitThatIsGoneLeavesTheTicksSearching)
{
    Spine spine;
    sim::SimulatedUnit& a = spine.plug(U"A", 0x0106);
    spine.plug(U"B", 0x0107);
    spine.startAndSettle();
    spine.bus.detach(a);

    spine.form.SerNo.userSelect(0);
    EXPECT_FALSE(spine.form.unit.isOpen());
    EXPECT_EQ(spine.bus.openHandles(), 0);
    EXPECT_TRUE(spine.form.Timer.Enabled());

    spine.tick();  // rescans: B is the only unit left
    EXPECT_TRUE(spine.form.unit.isOpen());
    EXPECT_EQ(spine.openedVersion(), 0x0107);
}

// A NAV-SAT frame with `count` satellites used at 40 dBHz, 30 degrees up.
Bytes navSatFrame(std::size_t count)
{
    Bytes p(8 + 12 * count, 0);
    p[4] = 1;
    p[5] = static_cast<std::uint8_t>(count);
    for (std::size_t k = 0; k < count; ++k) {
        p[8 + 12 * k + 1] = static_cast<std::uint8_t>(k + 1);
        p[8 + 12 * k + 2] = 40;
        p[8 + 12 * k + 3] = 30;
        p[8 + 12 * k + 8] = 0x1F;  // used, quality 7, healthy
    }
    return sim::UbxFrame(0x01, 0x35, p);
}

TEST(UnitSwitch, ToARefusedOrMissingUnitLeavesNothingOfThePreviousOne)
{
    // The window leaves a unit showing its bars and its stored settings, then is pointed at a unit it
    // refuses or at one that is gone: none of the first unit's values may stay under the other serial.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused firmware" : "unit gone");
        Spine spine;
        sim::SimulatedUnit& other = spine.plug(U"OTHER", 0x0200);
        sim::SimulatedUnit& shown = spine.plug(U"SHOWN", 0x0107);
        shown.configuration().settings().fll = true;
        shown.configuration().settings().lowPower = true;
        shown.configuration().settings().gnssMask = 0x07;  // GPS, SBAS, Galileo
        spine.startAndSettle();
        shown.queueInputReport(streamReport(navSatFrame(3)));
        spine.tick();
        ASSERT_GT(spine.form.Sat(2).Height(), 0);
        ASSERT_EQ(spine.form.FLL.Value(), 1);
        ASSERT_EQ(spine.form.GNSS_Galileo.Value(), 1);
        if (!refused)
            spine.bus.detach(other);
        spine.bus.clearCalls();

        spine.form.SerNo.userSelect(0);

        ASSERT_EQ(spine.form.unit.isOpen(), refused);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(spine.form.Sat(i).Height(), 0) << "bar " << i;
        for (const ui::CheckBox* box : {&spine.form.FLL, &spine.form.Out_power, &spine.form.GNSS_GPS,
                                        &spine.form.GNSS_SBAS, &spine.form.GNSS_Galileo, &spine.form.GNSS_BeiDou,
                                        &spine.form.GNSS_GLONASS}) {
            EXPECT_EQ(box->Value(), 0);
            EXPECT_FALSE(box->Enabled());
        }
        EXPECT_EQ(spine.form.dynmodel.ListCount(), 0);
        EXPECT_TRUE(spine.sentReports().empty());
        EXPECT_FALSE(spine.form.state.ConfigLoaded);
    }
}

TEST(ShutDown, SwitchesTheMessagesOffOnlyOnAnAcceptedUnit)
{
    struct Case {
        const char* legend;
        std::optional<std::uint16_t> version;  // none: no unit
        bool messagesOff;
    };
    const Case cases[] = {
        {"open unit", 0x0107, true},
        {"no unit", std::nullopt, false},
        {"refused firmware", 0x0200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Spine spine;
        if (c.version)
            spine.plug(U"A", *c.version);
        spine.startAndSettle();
        spine.bus.clearCalls();

        spine.form.userClose();

        EXPECT_FALSE(spine.form.Timer.Enabled());
        EXPECT_FALSE(spine.form.state.ScanFinished);
        EXPECT_EQ(spine.bus.openHandles(), 0);
        const auto sent = spine.sentReports();
        if (!c.messagesOff) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 3u);
        const std::uint8_t ids[] = {0x35, 0x22, 0x07};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(sent[i][1], 8);                                     // command 8
            EXPECT_EQ(Bytes(sent[i].begin() + 2, sent[i].begin() + 4), (Bytes{0x06, 0x01}));  // CFG-MSG
            EXPECT_EQ(sent[i][6], 0x01);
            EXPECT_EQ(sent[i][7], ids[i]);
            EXPECT_EQ(sent[i][8], 0);  // off
        }
    }
}

TEST(InputReportWalk, PassesTheStreamBytesOfWholeFlaggedReports)
{
    // Report i of length L is filled with byte 0x10 + i, except its flag byte 2.
    const auto reports = [](std::size_t length, std::size_t bytes, std::vector<std::uint8_t> flags) {
        Bytes buffer(13001, 0xEE);
        for (std::size_t i = 0; length > 0 && i * length < bytes; ++i)
            for (std::size_t j = 0; j < length && i * length + j < bytes; ++j)
                buffer[i * length + j] =
                    j == 2 ? (i < flags.size() ? flags[i] : 1) : static_cast<std::uint8_t>(0x10 + i);
        return buffer;
    };
    const auto carried = [](std::vector<std::pair<std::uint8_t, std::size_t>> runs) {
        Bytes bytes;
        for (const auto& [value, n] : runs)
            bytes.insert(bytes.end(), n, value);
        return bytes;
    };
    struct Case {
        const char* legend;
        std::size_t length;
        std::size_t count;
        std::vector<std::uint8_t> flags;
        Bytes expected;
    };
    const Case cases[] = {
        {"nothing read", 65, 0, {}, {}},
        {"fewer bytes than one report", 65, 64, {1}, {}},
        {"two and a half reports", 65, 162, {1, 1, 1}, carried({{0x10, 62}, {0x11, 62}})},
        {"flag 0 passes nothing", 65, 130, {0, 1}, carried({{0x11, 62}})},
        {"flag 5 is no count", 65, 65, {5}, carried({{0x10, 62}})},
        {"a full read of 200 reports", 65, 13000, {}, {}},
        {"length 0", 0, 100, {}, {}},
        {"length 1", 1, 100, {}, {}},
        {"length 2", 2, 100, {}, {}},
        {"length 3: a flag and no room", 3, 99, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const Bytes buffer = reports(c.length, c.count, c.flags);
        Bytes passed;
        protocol::ForEachStreamByte(buffer.data(), c.count, c.length, [&](std::uint8_t b) { passed.push_back(b); });
        if (c.count == 13000) {
            ASSERT_EQ(passed.size(), 200u * 62u);
            EXPECT_EQ(passed.back(), static_cast<std::uint8_t>(0x10 + 199));
        } else {
            EXPECT_EQ(passed, c.expected);
        }
    }
}

}  // namespace
