// The guest end of the end-to-end test: the window's own start-up, poll tick and handlers (the control
// model, without the toolkit) over the Linux platform, against units that the guest kernel's USB and
// hidraw drivers enumerated. Prints one "E2E PASS" or "E2E FAIL" line per check, "E2E INFO" lines, and
// "E2E RESULT ok" or "E2E RESULT failed" at the end.
//
//   guest_window single SERIAL HZ        one unit: read-back, stream, commands, re-plug, shut-down
//   guest_window two SERIAL HZ SERIAL HZ two units among other HID devices and a unit the window
//                                        cannot use: the list and a switch
//   guest_window denied UID              a unit whose node this user may not open, run as UID
//   guest_window permitted UID SERIAL    the same, then its node opened to UID and announced again
//   guest_window late SERIAL             a unit plugged in after start-up, with the timer as the
//                                        toolkit runs it and on its interval alone: how long each takes
//   guest_window numbered SERIAL         a unit that numbers its reports
//
// SERIAL is UTF-8, HZ the frequency the unit was given.
#include <dirent.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "handlers/unit_notice.h"
#include "platform/linux/linux_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

bool g_failed = false;

// Bytes outside printable ASCII as \xNN, so that every line stays plain ASCII on the console.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

void Check(bool ok, const std::string& name, const std::string& detail = {})
{
    std::printf("E2E %s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
                Printable(detail).c_str());
    std::fflush(stdout);
    g_failed |= !ok;
}

void Info(const std::string& text)
{
    std::printf("E2E INFO %s\n", Printable(text).c_str());
    std::fflush(stdout);
}

// The serial number as the window lists it: the low byte of each character.
std::string ListedSerial(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(static_cast<char>(code & 0xFF));
        i += 1 + extra;
    }
    return out;
}

// Open hidraw nodes of this process, as the kernel counts them.
int OpenHidrawNodes()
{
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return -1;
    while (const dirent* entry = ::readdir(fds)) {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).starts_with("/dev/hidraw"))
            ++count;
    }
    ::closedir(fds);
    return count;
}

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The window on the real platform, its timer run in real time as the toolkit runs it: once the interval
// has run out, a wait for the timer's waitable up to its limit (or without one, up to the end of the
// run). `intervalAlone` ignores the waitable, as the timer ran before it had one.
class Window {
public:
    explicit Window(bool intervalAlone = false) : intervalAlone_(intervalAlone)
    {
        form.ShowRequested = [] {};
        form.runtime().messageBoxHook = [this](const ui::MessageBoxRequest& box) {
            boxes.push_back(box.title);
            Info("message box: " + box.title);
        };
    }

    void start() { form.raiseLoad(); }

    // Runs the timer until `done` holds or `limitMs` pass; whether it held.
    bool runUntil(const std::function<bool()>& done, int limitMs)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (Clock::now() >= until)
                return false;
            tick(until);
        }
        return true;
    }
    void runFor(int ms) { runUntil([] { return false; }, ms); }

    // The user's actions arrive as posted events, as the toolkit delivers them.
    void act(const std::function<void()>& action)
    {
        action();
        form.runtime().DoEvents();
        runFor(100);
    }

    int visibleBars()
    {
        int count = 0;
        for (int i = 0; i < form.Sat.Count(); ++i)
            count += form.Sat(i).Visible() && form.Sat(i).Height() > 1.0f;
        return count;
    }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < form.SerNo.ListCount(); ++i)
            items.push_back(form.SerNo.List(i));
        return items;
    }

    platform::LinuxPlatform os{[](const std::string& url) {
        Info("would open " + url);
        return true;
    }};
    app::MainWindow form{os};
    std::vector<std::string> boxes;
    int ticks = 0;

private:
    void tick(Clock::time_point until)
    {
        const int interval = form.Timer.Enabled() ? form.Timer.Interval() : 10;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        if (form.Timer.Enabled() && waited(until)) {
            form.Timer.expire();
            ++ticks;
        }
        form.runtime().DoEvents();
    }

    // Whether the tick is due: its waitable is ready, or the wait's limit ran out.
    bool waited(Clock::time_point until)
    {
        const ui::Timer& timer = form.Timer;
        if (intervalAlone_ || timer.Waitable() == ui::Timer::NoWaitable)
            return true;
        const bool limited = timer.WaitLimit() != ui::Timer::NoWaitLimit;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd ready{static_cast<int>(timer.Waitable()), POLLIN, 0};
        const int timeoutMs = limited ? timer.WaitLimit() : static_cast<int>(std::max<long long>(0, left));
        return ::poll(&ready, 1, timeoutMs) == 1 || limited;
    }

    bool intervalAlone_;
};

std::string Settings(const window::frmMain& f)
{
    return "output " + std::to_string(f.OUT1EN.Value()) + ", frequency " + f.Out1Freq.Text() + ", GPS "
           + std::to_string(f.GNSS_GPS.Value()) + " SBAS " + std::to_string(f.GNSS_SBAS.Value()) + " Galileo "
           + std::to_string(f.GNSS_Galileo.Value()) + " BeiDou " + std::to_string(f.GNSS_BeiDou.Value())
           + " GLONASS " + std::to_string(f.GNSS_GLONASS.Value()) + ", model " + std::to_string(f.dynmodel.ListIndex())
           + ", FLL " + std::to_string(f.FLL.Value()) + ", low power " + std::to_string(f.Out_power.Value());
}

void CheckReadBack(const window::frmMain& f, const std::string& frequency, const std::string& legend)
{
    // The unit's stored settings: output on, the constellations of mask 0x47, stationary, FLL and
    // low power off.
    const bool ok = f.OUT1EN.Value() == 1 && f.Out1Freq.Text() == frequency && f.GNSS_GPS.Value() == 1
                    && f.GNSS_SBAS.Value() == 1 && f.GNSS_Galileo.Value() == 1 && f.GNSS_BeiDou.Value() == 0
                    && f.GNSS_GLONASS.Value() == 1 && f.dynmodel.ListIndex() == 0 && f.FLL.Value() == 0
                    && f.Out_power.Value() == 0 && f.OUT1EN.Enabled() && f.FindFreq.Enabled();
    Check(ok, legend, Settings(f));
}

// How long opening the unit's node takes: usbhid waits 50 ms on the first open of a device (dropping
// what the device sends meanwhile), not on another while one is open.
void MeasureOpens(platform::Platform& os, const std::string& path)
{
    const auto open = [&os, &path] {
        return os.CreateFileA(path.c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE,
                              platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE, nullptr,
                              platform::OPEN_EXISTING, 0, 0);
    };
    const auto t0 = Clock::now();
    const platform::HANDLE first = open();
    const auto t1 = Clock::now();
    const platform::HANDLE second = open();
    const auto t2 = Clock::now();
    os.CloseHandle(second);
    os.CloseHandle(first);
    const auto us = [](auto from, auto to) {
        return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
    };
    Info("opening " + path + ": first " + us(t0, t1) + " us, second " + us(t1, t2) + " us");
}

void Single(const std::string& serial, const std::string& frequency)
{
    Window w;
    window::frmMain& f = w.form;
    MeasureOpens(w.os, "/dev/hidraw0");
    const auto started = Clock::now();
    w.start();
    Info("start-up took " + std::to_string(MsSince(started)) + " ms");
    Check(f.unit.isOpen() && w.listed() == std::vector<std::string>{ListedSerial(serial)},
          "start-up lists and opens the unit by its serial", f.lblSerialNumber.Caption());
    Check(f.lblSerialNumber.Caption() == " " + ListedSerial(serial) && f.lblSerialNumber.Visible(),
          "serial number shown", f.lblSerialNumber.Caption());
    Check(f.lblManuf.Caption() == " Tempravox" && f.lblProduct.Caption() == " KSQ-5528 Tempravox",
          "identity strings", f.lblManuf.Caption() + " /" + f.lblProduct.Caption());
    Check(f.lblVersion.Caption() == " 1.07", "firmware text", f.lblVersion.Caption());
    Check(f.unit.capabilities().InputReportByteLength == 65 && f.unit.capabilities().FeatureReportByteLength == 65,
          "report lengths",
          std::to_string(f.unit.capabilities().InputReportByteLength) + "/"
              + std::to_string(f.unit.capabilities().FeatureReportByteLength));
    CheckReadBack(f, frequency, "configuration read back into the controls");
    Check(OpenHidrawNodes() == 2, "two handles open on the unit", std::to_string(OpenHidrawNodes()));

    // The unit's status flags go 0x04, 0x01, 0x05 one and a half seconds apart.
    const char* const captions[] = {" No GPS signal", " GPS antenna shorted", " GPS signal OK"};
    for (const char* caption : captions) {
        const auto from = Clock::now();
        const bool seen = w.runUntil([&] { return f.Status.Caption() == caption; }, 5000);
        Check(seen, std::string("status caption follows the flags:") + caption,
              std::to_string(MsSince(from)) + " ms");
    }

    const auto from = Clock::now();
    const bool navigation = w.runUntil(
        [&] {
            return f.UTC.Caption().size() > 8 && f.UTC.Caption() != " Unknown" && !f.GPSposition.Caption().empty()
                   && w.visibleBars() >= 4 && f.Sat_average.Height() > 0 && f.state.ClockDrift != 0;
        },
        12000);
    Check(navigation, "NAV-PVT, NAV-CLOCK and NAV-SAT decoded",
          std::to_string(MsSince(from)) + " ms: UTC" + f.UTC.Caption() + ", position" + f.GPSposition.Caption() + ", "
              + std::to_string(w.visibleBars()) + " bars, drift " + std::to_string(f.state.ClockDrift));
    Check(f.GPSposition.Caption() == " 47.376887, 8.541694, 408", "position of the receiver's antenna",
          f.GPSposition.Caption());
    // How often the window wakes while the unit streams: its ticks follow the reports, not the interval.
    const int ticksBefore = w.ticks;
    const auto streamFrom = Clock::now();
    w.runFor(3000);
    Info("streaming: " + std::to_string((w.ticks - ticksBefore) * 1000 / std::max(1LL, MsSince(streamFrom)))
         + " ticks a second");

    // Commands: their bytes are checked in the unit's log.
    w.act([&] {
        f.Out1Freq.userEdit("12345678.5");
        f.FindFreq.userClick();
    });
    w.act([&] { f.OUT1EN.userClick(); });
    Check(f.OUT1EN.Value() == 0 && !f.Out1Freq.Enabled(), "output switched off");
    w.act([&] { f.OUT1EN.userClick(); });
    w.act([&] { f.GNSS_Galileo.userClick(); });
    Check(f.GNSS_Galileo.Value() == 0, "Galileo switched off");
    w.act([&] { f.Factory.userClick(); });
    Info("after the commands: " + Settings(f));

    const auto waitFrom = Clock::now();
    const bool closed = w.runUntil([&] { return !f.unit.isOpen(); }, 20000);
    const auto closedAt = Clock::now();
    // Against the unit's schedule, which counts from about the start of start-up.
    Info("closed " + std::to_string(MsSince(started)) + " ms after start-up began");
    Check(closed && OpenHidrawNodes() == 0, "unplugging closes the unit",
          std::to_string(MsSince(waitFrom)) + " ms waited, " + std::to_string(OpenHidrawNodes()) + " nodes open");
    const bool cleared = w.runUntil([&] { return !f.OUT1EN.Enabled(); }, 1000);
    Check(cleared && f.lblManuf.Caption().empty() && !f.Status.Visible(), "the next tick clears and disables");
    const bool reopened = w.runUntil([&] { return f.unit.isOpen() && f.state.ConfigLoaded; }, 10000);
    Check(reopened, "the re-plugged unit reopens by itself",
          std::to_string(MsSince(closedAt)) + " ms after the close");
    CheckReadBack(f, "10000000", "its settings after the factory reset read back");
    Check(f.lblSerialNumber.Caption() == " " + ListedSerial(serial) && OpenHidrawNodes() == 2,
          "the same unit, two handles", f.lblSerialNumber.Caption());
    const bool streaming = w.runUntil([&] { return f.UTC.Caption().size() > 8 && f.UTC.Caption() != " Unknown"; }, 5000);
    Check(streaming, "the stream comes back", f.UTC.Caption());

    f.userClose();
    f.runtime().DoEvents();
    Check(!f.Timer.Enabled() && OpenHidrawNodes() == 0, "shut-down stops the timer and closes both handles",
          std::to_string(OpenHidrawNodes()) + " nodes open");
    Check(w.boxes.empty(), "no message box");
}

void Two(const std::string& serialA, const std::string& hzA, const std::string& serialB, const std::string& hzB)
{
    Window w;
    window::frmMain& f = w.form;
    w.start();
    const std::vector<std::string> items = w.listed();
    const std::set<std::string> wanted{ListedSerial(serialA), ListedSerial(serialB)};
    std::string shown;
    for (const std::string& item : items)
        shown += " " + item;
    Check(items.size() == 2 && std::set<std::string>(items.begin(), items.end()) == wanted,
          "the list shows exactly the two units", shown);
    Check(f.unit.isOpen() && f.SerNo.Visible() && f.SerNo.Enabled(), "one opened, the list offered");
    Check(f.state.RefusedUnitPaths.size() == 1, "the unit without input reports refused",
          std::to_string(f.state.RefusedUnitPaths.size()));
    const bool firstIsA = f.SerNo.Text() == ListedSerial(serialA);
    CheckReadBack(f, firstIsA ? hzA : hzB, "the opened unit's settings read back");
    // Unit B's manufacturer has 126 characters, of which the window shows 50; its product "Unit-U+1F600-B"
    // arrives as the pair D83D DE00, whose second half ends the text at its zero low byte.
    const auto checkStrings = [&](bool isA) {
        const std::string manufacturer = isA ? " Tempravox" : " " + std::string(50, 'M');
        const std::string product = isA ? " KSQ-5528 Tempravox" : " Unit-=";
        Check(f.lblManuf.Caption() == manufacturer && f.lblProduct.Caption() == product,
              std::string("identity strings of unit ") + (isA ? "A" : "B"),
              f.lblManuf.Caption() + " /" + f.lblProduct.Caption());
    };
    checkStrings(firstIsA);
    w.runFor(500);

    const int other = f.SerNo.ListIndex() == 0 ? 1 : 0;
    w.act([&] { f.SerNo.userSelect(other); });
    const std::string expected = firstIsA ? ListedSerial(serialB) : ListedSerial(serialA);
    Check(f.unit.isOpen() && f.SerNo.Text() == expected && OpenHidrawNodes() == 2,
          "a switch opens the other unit", f.SerNo.Text());
    CheckReadBack(f, firstIsA ? hzB : hzA, "the other unit's settings read back");
    checkStrings(!firstIsA);
    const bool streaming = w.runUntil([&] { return !f.Status.Caption().empty() && f.Status.Visible(); }, 3000);
    Check(streaming && f.unit.isOpen(), "the other unit streams", f.Status.Caption());

    f.userClose();
    f.runtime().DoEvents();
    Check(OpenHidrawNodes() == 0, "shut-down closes both handles");
}

void Denied(uid_t uid)
{
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
        Check(false, "run as an unprivileged user");
        return;
    }
    Window w;
    window::frmMain& f = w.form;
    w.start();
    const double cpuFrom = CpuSeconds();
    const auto from = Clock::now();
    w.runFor(3000);
    const double cpu = CpuSeconds() - cpuFrom;
    const long long ms = MsSince(from);
    Check(!f.unit.isOpen() && OpenHidrawNodes() == 0, "the unit is not opened");
    // The scan goes on at the interval of a window without a unit; a spinning program would use the
    // whole processor.
    Check(f.Timer.Enabled() && f.Timer.Interval() == 100 && cpu < 0.6 * static_cast<double>(ms) / 1000.0,
          "no spinning",
          "interval " + std::to_string(f.Timer.Interval()) + " ms, " + std::to_string(w.ticks) + " ticks, "
              + std::to_string(static_cast<int>(cpu * 1000)) + " ms of CPU in " + std::to_string(ms) + " ms");
    Check(f.state.UnitsDenied == 1 && f.UnitNotice.Visible() && f.UnitNotice.Caption() == handlers::UnitDeniedNotice,
          "the window says a unit is attached that this user may not open", f.UnitNotice.Caption());
    Check(w.ticks == 0, "no tick while the bus is quiet", std::to_string(w.ticks) + " ticks");
    f.userClose();
    f.runtime().DoEvents();
    Check(true, "no crash");
}

// The node is opened to the user and announced again, as a rule and its trigger do (without a udev
// daemon here: the permissions set by hand, the kernel's "change" event asked for through sysfs).
void Permitted(uid_t uid, const std::string& serial)
{
    int quiet[2];
    if (::pipe(quiet) != 0) {
        Check(false, "a pipe");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(quiet[0]);
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            std::_Exit(3);
        Window w;
        window::frmMain& f = w.form;
        w.start();
        w.runFor(1500);
        Check(!f.unit.isOpen() && f.UnitNotice.Caption() == handlers::UnitDeniedNotice && w.ticks == 0,
              "refused, and no tick while the bus is quiet", std::to_string(w.ticks) + " ticks");
        if (::write(quiet[1], "q", 1) != 1)
            std::_Exit(4);
        const auto from = Clock::now();
        const bool opened = w.runUntil([&] { return f.unit.isOpen() && f.state.ConfigLoaded; }, 10000);
        Check(opened && f.lblSerialNumber.Caption() == " " + ListedSerial(serial) && !f.UnitNotice.Visible(),
              "opened once its node is announced again",
              std::to_string(MsSince(from)) + " ms after the window was told to expect it, " + std::to_string(w.ticks)
                  + " ticks");
        f.userClose();
        f.runtime().DoEvents();
        std::fflush(stdout);
        std::_Exit(g_failed ? 1 : 0);
    }
    ::close(quiet[1]);
    char byte = 0;
    const bool toldQuiet = ::read(quiet[0], &byte, 1) == 1;
    const bool permitted = ::chmod("/dev/hidraw0", 0666) == 0;
    std::ofstream("/sys/class/hidraw/hidraw0/uevent") << "change\n";
    int status = 0;
    ::waitpid(child, &status, 0);
    Check(toldQuiet && permitted && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the window as the user passed",
          "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}

// The USB device whose interface the first hidraw node is on: the folder above it with its own
// "authorized" switch, which takes the device off the bus and puts it back as a plug would.
std::string UsbDeviceOfFirstNode()
{
    char resolved[PATH_MAX] = {};
    if (::realpath("/sys/class/hidraw/hidraw0/device", resolved) == nullptr)
        return {};
    std::string dir = resolved;
    struct stat info {};
    while (dir.size() > 1 && ::stat((dir + "/idVendor").c_str(), &info) != 0)
        dir.erase(dir.rfind('/'));
    return dir.size() > 1 ? dir : std::string();
}

bool Authorize(const std::string& device, bool on)
{
    std::ofstream(device + "/authorized") << (on ? "1\n" : "0\n");
    const auto from = Clock::now();
    struct stat info {};
    while ((::stat("/dev/hidraw0", &info) == 0) != on) {
        if (MsSince(from) > 10000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// From the plug (the device authorized again) to the unit listed and to its identity shown.
void Late(const std::string& serial)
{
    const std::string device = UsbDeviceOfFirstNode();
    Check(!device.empty(), "the unit's USB device found", device);
    for (const bool intervalAlone : {true, false}) {
        const std::string how = intervalAlone ? "ticks on the interval alone" : "ticks as the toolkit runs them";
        if (!Authorize(device, false)) {
            Check(false, "the unit taken off the bus");
            return;
        }
        Window w(intervalAlone);
        window::frmMain& f = w.form;
        w.start();
        w.runFor(1000);
        Check(!f.unit.isOpen() && f.UnitNotice.Caption() == handlers::NoUnitNotice, how + ": no unit at start-up",
              std::to_string(w.ticks) + " ticks in 1 s");
        if (!intervalAlone)
            Check(w.ticks == 0, how + ": no tick while the bus is quiet", std::to_string(w.ticks) + " ticks");
        (void)Authorize(device, true);
        const auto plugged = Clock::now();
        const bool listed = w.runUntil([&] { return f.SerNo.ListCount() == 1; }, 10000);
        const long long listedMs = MsSince(plugged);
        const bool shown = w.runUntil([&] { return f.unit.isOpen() && f.lblManuf.Caption() == " Tempravox"; }, 10000);
        Check(listed && shown && f.lblSerialNumber.Caption() == " " + ListedSerial(serial), how + ": the unit plugged in is opened",
              f.lblSerialNumber.Caption());
        Info(how + ": node to unit listed " + std::to_string(listedMs) + " ms, to its identity shown "
             + std::to_string(MsSince(plugged)) + " ms");
        f.userClose();
        f.runtime().DoEvents();
    }
}

// The window sends and asks for report 0, which such a unit does not have: every feature transfer
// fails, while its input reports arrive with their ID byte in front.
void Numbered(const std::string& serial)
{
    Window w;
    window::frmMain& f = w.form;
    int frames = 0;
    f.UbxMessageHandled = [&frames](window::frmMain&, const gnss::UbxFrame&, bool) { ++frames; };
    w.start();
    Check(f.unit.isOpen() && f.SerNo.Text() == ListedSerial(serial), "opened", f.SerNo.Text());
    Check(f.unit.capabilities().InputReportByteLength == 65 && f.unit.capabilities().FeatureReportByteLength == 65,
          "report lengths count the ID byte",
          std::to_string(f.unit.capabilities().InputReportByteLength) + "/"
              + std::to_string(f.unit.capabilities().FeatureReportByteLength));
    Check(f.Out1Freq.Text().empty(), "no configuration read back", f.Out1Freq.Text());
    const bool status = w.runUntil([&] { return f.Status.Caption() == " No GPS signal"; }, 5000);
    Check(status, "the status flags follow the ID byte", f.Status.Caption());
    const bool stream = w.runUntil([&] { return frames >= 3; }, 5000);
    Check(stream, "receiver frames pass their checksum", std::to_string(frames) + " frames");
    f.userClose();
    f.runtime().DoEvents();
    Check(OpenHidrawNodes() == 0, "shut-down closes both handles");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "single")
        Single(args[1], args[2]);
    else if (args.size() == 5 && args[0] == "two")
        Two(args[1], args[2], args[3], args[4]);
    else if (args.size() == 2 && args[0] == "numbered")
        Numbered(args[1]);
    else if (args.size() == 2 && args[0] == "denied")
        Denied(static_cast<uid_t>(std::stoul(args[1])));
    else if (args.size() == 3 && args[0] == "permitted")
        Permitted(static_cast<uid_t>(std::stoul(args[1])), args[2]);
    else if (args.size() == 2 && args[0] == "late")
        Late(args[1]);
    else {
        std::fprintf(stderr, "usage: guest_window single SERIAL HZ | two SERIAL HZ SERIAL HZ | denied UID | "
                             "permitted UID SERIAL | late SERIAL | numbered SERIAL\n");
        return 2;
    }
    std::printf("E2E RESULT %s\n", g_failed ? "failed" : "ok");
    return g_failed ? 1 : 0;
}
