/*
 * Answers the Windows HID, SetupAPI and file calls from units that live in memory. A walk lists
 * what is plugged in, CreateFileA turns a path into a handle, and ReadFile and the feature calls
 * reach the unit through it. Sets and handles name a device by its instance number, looked up
 * again when used, so unplugging makes open handles fail instead of dangle. Input reports move
 * from a unit to its handles only when a handle is opened, read or waited on. The Windows calls
 * are logged first, and some complete their log entry once the result is known.
 */
#include "sim/simulated_platform.h"

#ifdef __linux__
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "platform/utf16_string.h"
#include "sim/bounded_log.h"

namespace sim {

using namespace platform;

namespace {

constexpr std::intptr_t ShellExecuteSucceeded = 42;  // any value above 32 means success

// What the report lengths of a device that is not a unit look like (a keyboard's).
constexpr HIDP_CAPS OtherDeviceCaps{6, 1, 9, 2, 0};

// Puts the value together lowest byte first, so the buffer needs no alignment: 08 00 00 00 gives
// 8.
std::uint32_t readU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The range checks Windows makes before setting the clock; the day of the week is ignored.
bool validSystemTime(const SYSTEMTIME& t)
{
    // Indexed by wMonth - 1, so the month must pass the range check below before the table is
    // read.
    static constexpr std::uint16_t DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12)
        return false;
    // February 2024 gets 28 + 1 = 29 days, February 2023 stays at 28.
    const unsigned days = DaysInMonth[t.wMonth - 1] + (t.wMonth == 2 && isLeapYear(t.wYear) ? 1 : 0);
    return t.wDay >= 1 && t.wDay <= days && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

std::string interfacePath(std::uint16_t vendorId, std::uint16_t productId, std::uint64_t instance)
{
    // Vendor and product go in as four hex digits, the instance as at least eight. The instance is
    // what tells two devices of the same kind apart.
    char path[128];
    std::snprintf(path, sizeof path, "\\\\?\\hid#vid_%04x&pid_%04x#7&%08llx&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                  vendorId, productId, static_cast<unsigned long long>(instance));
    return path;
}

}  // namespace

// Appends one entry and returns it, so that the caller can add the resulting handle, text or data.
// The reference is good only until the next call is recorded, which may move or drop entries.
SimulatedPlatform::Call& SimulatedPlatform::record(std::string op, HANDLE handle, std::vector<std::uint32_t> args,
                                                   std::string text)
{
    Call call;
    call.op = std::move(op);
    call.handle = handle;
    call.args = std::move(args);
    call.text = std::move(text);
    calls_.push_back(std::move(call));
    KeepLatest(calls_, callLimit_);
    return calls_.back();
}

void SimulatedPlatform::limitCallLog(std::size_t entries)
{
    // A limit of 0 becomes 1: record returns the newest entry, which must therefore survive the
    // trimming.
    callLimit_ = std::max<std::size_t>(entries, 1);
    KeepLatest(calls_, callLimit_);
}

struct SimulatedPlatform::Impl {
    // One HID interface present on the bus. Each attach is a new instance with a new path, so handles
    // opened on an earlier instance stay dead after the device comes back.
    struct Device {
        SimulatedUnit* unit = nullptr;  // null: another HID device
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        bool openable = true;
        std::uint64_t instance = 0;
        std::string path;
    };
    // A copy of the device's identity, not a pointer to it, so a set stays readable after the
    // device has left the bus.
    struct Interface {
        std::uint64_t instance;
        std::string path;
    };
    // What CreateFileA granted. The entry outlives its device and goes away only in CloseHandle,
    // so a caller must still close a handle whose unit was unplugged.
    struct Handle {
        std::uint64_t instance;
        std::uint32_t access;
        std::uint32_t shareMode;
        std::deque<std::vector<std::uint8_t>> inputReports;  // the host driver's ring for this handle
    };

    explicit Impl(ClockMode clockMode) : mode(clockMode), started(std::chrono::steady_clock::now()) {}
    ~Impl()
    {
#ifdef __linux__
        if (reportDue >= 0)
            close(reportDue);
        if (busChanged >= 0)
            close(busChanged);
#endif
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    int reportDue = -1;  // the timer descriptor InputWaitable hands out, made on first use

    // The event descriptor HotplugWaitable hands out, made on first use: readable from a change of the
    // bus until the next walk.
    int busChanged = -1;
    // Kept beside the descriptor because a change may come before anyone has asked for one;
    // HotplugWaitable then passes it on.
    bool changedSinceWalk = false;

    void signalBusChange()
    {
        changedSinceWalk = true;
#ifdef __linux__
        if (busChanged >= 0)
            (void)eventfd_write(busChanged, 1);
#endif
    }

    void takeBusChanges()
    {
        changedSinceWalk = false;
#ifdef __linux__
        // Reading sets the event count back to zero, however many changes were signalled. The
        // descriptor does not block, so with no change pending the read returns at once.
        eventfd_t count = 0;
        if (busChanged >= 0)
            (void)eventfd_read(busChanged, &count);
#endif
    }

    // Arms reportDue for the next report of any listened unit (at once when `queued`), or disarms it.
    void armReportDue(bool queued)
    {
#ifdef __linux__
        if (reportDue < 0)
            return;
        // With reports already queued the due time is the present, which has passed by the time
        // the timer is set, so it fires at once. UINT64_MAX stands for nothing to wait for.
        std::uint64_t next = queued ? nowMs() : UINT64_MAX;
        if (!queued)
            for (const Device& device : present)
                if (device.unit && listenedTo(device))
                    next = std::min(next, device.unit->nextReportMs());
        itimerspec due{};
        if (next != UINT64_MAX) {
            // The bus's clock is the steady clock from `started`, which is CLOCK_MONOTONIC here.
            const auto at = started + std::chrono::milliseconds(next);
            // The timer takes seconds and nanoseconds apart: 2,500,000,000 ns become 2 s and
            // 500,000,000 ns.
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
            due.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            due.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
                due.it_value.tv_nsec = 1;  // zero would disarm it
        }
        // Setting the timer also forgets an expiry nobody has read, so the descriptor stops being
        // readable without a read of its own. An all-zero time leaves it disarmed.
        timerfd_settime(reportDue, TFD_TIMER_ABSTIME, &due, nullptr);
#else
        (void)queued;
#endif
    }

    ClockMode mode;
    // Zero of the bus's clock in real time; report times count in milliseconds from here.
    std::chrono::steady_clock::time_point started;
    std::uint64_t virtualNowMs = 0;

    // Owns the units for the life of the bus, plugged in or not. Each has its own allocation, so
    // references handed out by attach stay valid when the vector grows.
    std::vector<std::unique_ptr<SimulatedUnit>> units;
    std::vector<Device> present;  // enumeration order
    // Counts up and is never reused, so an old handle or set entry cannot come to mean a newer
    // device.
    std::uint64_t nextInstance = 1;

    std::map<HDEVINFO, std::vector<Interface>> sets;
    HDEVINFO nextSet = 0x5000;
    std::map<HANDLE, Handle> handles;
    HANDLE nextHandle = 0x100;
    std::map<PHIDP_PREPARSED_DATA, HIDP_CAPS> preparsed;
    PHIDP_PREPARSED_DATA nextPreparsed = 0x9000;

    std::uint64_t nowMs() const
    {
        // Virtual time stands still between calls: only Sleep and advance move it.
        if (mode == ClockMode::Virtual)
            return virtualNowMs;
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    }

    void plugIn(SimulatedUnit* unit, std::uint16_t vendorId, std::uint16_t productId, bool openable)
    {
        Device device;
        device.unit = unit;
        device.vendorId = vendorId;
        device.productId = productId;
        device.openable = openable;
        device.instance = nextInstance++;
        device.path = interfacePath(device.vendorId, device.productId, device.instance);
        // The unit is told the present time before it is listed, so it does not start from the
        // time of an earlier stay on the bus.
        if (device.unit)
            device.unit->resetClock(nowMs());
        present.push_back(std::move(device));
        signalBusChange();
    }

    Device* deviceOf(std::uint64_t instance)
    {
        for (Device& device : present)
            if (device.instance == instance)
                return &device;
        return nullptr;
    }

    Device* deviceAt(const char* path)
    {
        for (Device& device : present)
            if (device.path == path)
                return &device;
        return nullptr;
    }

    // The device behind an open handle, or null when the handle is unknown or its device is gone.
    Device* liveDevice(HANDLE handle)
    {
        const auto it = handles.find(handle);
        return it == handles.end() ? nullptr : deviceOf(it->second.instance);
    }

    SimulatedUnit* liveUnit(HANDLE handle)
    {
        // Null has two causes the caller cannot tell apart: a handle without a live device, and a
        // live device that is not one of the simulated units.
        Device* device = liveDevice(handle);
        return device ? device->unit : nullptr;
    }

    // Any open handle counts, whatever access it was opened with.
    bool listenedTo(const Device& device) const
    {
        return std::any_of(handles.begin(), handles.end(),
                           [&](const auto& entry) { return entry.second.instance == device.instance; });
    }

    // A new handle conflicts with an open one when either refuses to share what the other does.
    bool sharingConflict(const Device& device, std::uint32_t access, std::uint32_t shareMode) const
    {
        // True when `wanted` asks for an access that `share` does not grant. With a handle open
        // that shares reading only, a second one asking for GENERIC_WRITE is refused.
        const auto refuses = [](std::uint32_t share, std::uint32_t wanted) {
            return ((wanted & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
                   ((wanted & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
        };
        // Checked both ways: what the open handle shares against what the new one wants, and what
        // the new one shares against what the open one already has.
        return std::any_of(handles.begin(), handles.end(), [&](const auto& entry) {
            const Handle& open = entry.second;
            return open.instance == device.instance &&
                   (refuses(open.shareMode, access) || refuses(shareMode, open.access));
        });
    }

    // Every unit someone listens to sends what is due by now; each open handle on it receives a copy.
    void deliverInputReports(InputQueue queue, std::size_t windowsRingSize)
    {
        // Read once, so that all the units are brought to the same moment, however long the loop
        // takes in real time.
        const std::uint64_t now = nowMs();
        std::vector<std::uint8_t> report;
        // A unit nobody listens to is skipped and keeps its old time. CreateFileA deals with that
        // gap when the first handle is opened.
        for (Device& device : present) {
            if (!device.unit || !listenedTo(device))
                continue;
            device.unit->advanceTo(now);
            // Emptied to the end, since several reports may have fallen due since the last call.
            while (device.unit->takeInputReport(report)) {
                for (auto& [id, handle] : handles) {
                    if (handle.instance != device.instance)
                        continue;
                    // The two queues overflow at opposite ends. A full hidraw queue loses the new
                    // report and keeps the old ones; the Windows ring takes the new report and
                    // drops the oldest.
                    if (queue == InputQueue::Hidraw) {
                        if (handle.inputReports.size() < HidrawQueuedReports)
                            handle.inputReports.push_back(report);
                        continue;
                    }
                    handle.inputReports.push_back(report);
                    // With a ring of 32, the 33rd unread report pushes out the first. A loop
                    // rather than a single drop, since the ring size may have been lowered since
                    // the last delivery.
                    while (handle.inputReports.size() > windowsRingSize)
                        handle.inputReports.pop_front();
                }
            }
        }
    }
};

SimulatedPlatform::SimulatedPlatform(ClockMode mode) : impl_(std::make_unique<Impl>(mode)) {}

SimulatedPlatform::~SimulatedPlatform() = default;

SimulatedUnit& SimulatedPlatform::attach(UnitDescription description, UnitSettings settings)
{
    impl_->units.push_back(std::make_unique<SimulatedUnit>(std::move(description), settings));
    SimulatedUnit& unit = *impl_->units.back();
    impl_->plugIn(&unit, unit.description().vendorId, unit.description().productId, true);
    return unit;
}

void SimulatedPlatform::attachOther(std::uint16_t vendorId, std::uint16_t productId, bool openable)
{
    // No unit stands behind it: such a device can be listed and opened, but its string and feature
    // calls fail.
    impl_->plugIn(nullptr, vendorId, productId, openable);
}

void SimulatedPlatform::detach(SimulatedUnit& unit)
{
    // Only a plugged-in unit can lose power, so a second detach does not report the loss again.
    if (attached(unit))
        unit.powerLost();
    auto& present = impl_->present;
    // Removes the listing only. The unit itself stays in `units` for a later reattach, and its
    // open handles stay in the table, where they no longer find a device.
    present.erase(std::remove_if(present.begin(), present.end(), [&](const Impl::Device& d) { return d.unit == &unit; }),
                  present.end());
    impl_->signalBusChange();
}

void SimulatedPlatform::reattach(SimulatedUnit& unit)
{
    // Plugging in twice would list the same unit under two instances, and each would draw reports
    // from it.
    if (attached(unit))
        return;
    impl_->plugIn(&unit, unit.description().vendorId, unit.description().productId, true);
}

bool SimulatedPlatform::attached(const SimulatedUnit& unit) const
{
    return std::any_of(impl_->present.begin(), impl_->present.end(),
                       [&](const Impl::Device& d) { return d.unit == &unit; });
}

void SimulatedPlatform::setOpenable(const SimulatedUnit& unit, bool openable)
{
    // Affects later opens only; handles already open keep working.
    for (Impl::Device& device : impl_->present)
        if (device.unit == &unit)
            device.openable = openable;
    impl_->signalBusChange();  // as a rule's trigger makes the udev daemon announce the node again
}

std::uint64_t SimulatedPlatform::nowMs() const { return impl_->nowMs(); }

void SimulatedPlatform::advance(std::uint64_t ms)
{
    // The steady clock cannot be pushed, so in real time the call does nothing.
    if (impl_->mode == ClockMode::Virtual)
        impl_->virtualNowMs += ms;
}

// Counts handles until they are closed, including those whose device was unplugged, so a leaked
// handle shows here.
int SimulatedPlatform::openHandles() const { return static_cast<int>(impl_->handles.size()); }

int SimulatedPlatform::openDeviceInfoSets() const { return static_cast<int>(impl_->sets.size()); }

int SimulatedPlatform::heldPreparsedData() const { return static_cast<int>(impl_->preparsed.size()); }

void SimulatedPlatform::HidD_GetHidGuid(GUID& guid)
{
    record("HidD_GetHidGuid");
    guid = HidInterfaceClassGuid;
}

// The set holds the interfaces present when it is made, as Windows does; devices plugged in later are
// not in it, and those unplugged meanwhile can no longer be opened.
HDEVINFO SimulatedPlatform::SetupDiGetClassDevsA(const GUID* classGuid, const char*, void*, std::uint32_t flags)
{
    record("SetupDiGetClassDevsA", 0, {flags});
    // A walk takes note of the bus as it is now, so the pending change is settled; a later one
    // signals again.
    impl_->takeBusChanges();
    if (!classGuid)
        return INVALID_HANDLE_VALUE;
    // Another class, or a call without DIGCF_DEVICEINTERFACE, gives a valid but empty set, which
    // must be destroyed like any other.
    std::vector<Impl::Interface> interfaces;
    if (SameGuid(*classGuid, HidInterfaceClassGuid) && (flags & DIGCF_DEVICEINTERFACE))
        for (const Impl::Device& device : impl_->present)
            interfaces.push_back({device.instance, device.path});
    const HDEVINFO set = impl_->nextSet++;
    impl_->sets.emplace(set, std::move(interfaces));
    // The entry was logged with handle 0, as the set did not exist yet.
    calls_.back().handle = set;
    return set;
}

bool SimulatedPlatform::SetupDiEnumDeviceInterfaces(HDEVINFO set, void*, const GUID* classGuid,
                                                    std::uint32_t memberIndex, SP_DEVICE_INTERFACE_DATA& data)
{
    record("SetupDiEnumDeviceInterfaces", set, {memberIndex, data.cbSize});
    const auto it = impl_->sets.find(set);
    // An index past the end fails like a bad argument does, and that failure is how a caller
    // walking up from 0 learns that the set is finished.
    if (it == impl_->sets.end() || !classGuid || !SameGuid(*classGuid, HidInterfaceClassGuid) ||
        data.cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) || memberIndex >= it->second.size())
        return false;
    data.InterfaceClassGuid = HidInterfaceClassGuid;
    data.Flags = SPINT_ACTIVE;
    data.Reserved = memberIndex + 1;  // which interface of the set the record names
    return true;
}

bool SimulatedPlatform::SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, const SP_DEVICE_INTERFACE_DATA& data,
                                                         std::uint8_t* detail, std::uint32_t detailSize,
                                                         std::uint32_t* requiredSize, void*)
{
    record("SetupDiGetDeviceInterfaceDetailA", set, {detailSize});
    const auto it = impl_->sets.find(set);
    // Reserved counts from 1, so a record that was zeroed and never filled in is refused here
    // instead of naming the first interface.
    if (it == impl_->sets.end() || data.Reserved == 0 || data.Reserved > it->second.size())
        return false;
    const std::string& path = it->second[data.Reserved - 1].path;
    // Room for the fixed part, the path and its terminating zero.
    const auto required = static_cast<std::uint32_t>(DetailDataPathOffset + path.size() + 1);
    // Set before the size checks, so that a call that fails for want of room still tells the
    // caller how much to allocate for the next one.
    if (requiredSize)
        *requiredSize = required;
    if (!detail || detailSize < DetailDataPathOffset)
        return false;  // the size query: insufficient buffer
    // The caller must have written the structure's size into the buffer beforehand. It is read
    // only now because a shorter buffer might not hold it.
    const std::uint32_t cbSize = readU32(detail);
    calls_.back().args.push_back(cbSize);
    if (cbSize != DetailDataCbSize || detailSize < required)
        return false;
    std::memcpy(detail + DetailDataPathOffset, path.c_str(), path.size() + 1);
    calls_.back().text = path;
    return true;
}

bool SimulatedPlatform::SetupDiDestroyDeviceInfoList(HDEVINFO set)
{
    record("SetupDiDestroyDeviceInfoList", set);
    // False for a set that is unknown or already destroyed.
    return impl_->sets.erase(set) == 1;
}

HANDLE SimulatedPlatform::CreateFileA(const char* path, std::uint32_t access, std::uint32_t shareMode,
                                      const SECURITY_ATTRIBUTES* security, std::uint32_t disposition,
                                      std::uint32_t flags, HANDLE)
{
    // Missing security attributes are logged as two zeros, so the later arguments keep their
    // places in the log.
    record("CreateFileA", 0,
           {access, shareMode, disposition, flags, security ? security->nLength : 0u,
            security ? static_cast<std::uint32_t>(security->bInheritHandle) : 0u},
           path ? path : "");
    Impl::Device* device = path ? impl_->deviceAt(path) : nullptr;
    // An open that asks for neither reading nor writing gets past a device marked not openable,
    // and can still query its attributes.
    const bool queryOnly = (access & (GENERIC_READ | GENERIC_WRITE)) == 0;
    // The order matters: a missing device is ruled out first, as the later conditions dereference
    // it. Where several reasons apply, the first one is reported, so a device that is both locked
    // and in use gives ERROR_ACCESS_DENIED.
    lastError_ = !device || disposition != OPEN_EXISTING || (failOverlappedOpen && (flags & FILE_FLAG_OVERLAPPED))
                     ? ERROR_FILE_NOT_FOUND
                 : !device->openable && !queryOnly                     ? ERROR_ACCESS_DENIED
                 : impl_->sharingConflict(*device, access, shareMode) ? ERROR_SHARING_VIOLATION
                                                                      : ERROR_SUCCESS;
    if (lastError_ != ERROR_SUCCESS) {
        calls_.back().handle = INVALID_HANDLE_VALUE;
        return INVALID_HANDLE_VALUE;
    }
    // Reports reach only handles open when they are sent: whatever was due before goes to the handles
    // already open, or nowhere.
    if (device->unit) {
        // This must happen before the new handle enters the table, or delivery would give it the
        // earlier reports as well.
        if (impl_->listenedTo(*device))
            impl_->deliverInputReports(inputQueue, numInputBuffers);
        else
            device->unit->idleTo(impl_->nowMs());
    }
    const HANDLE handle = impl_->nextHandle;
    // Numbers are not handed out again, so a handle used after closing stays unknown instead of
    // reaching a newer one.
    impl_->nextHandle += 4;
    // Starts with an empty queue of its own; handles on the same unit do not take reports from one
    // another.
    impl_->handles.emplace(handle, Impl::Handle{device->instance, access, shareMode, {}});
    calls_.back().handle = handle;
    return handle;
}

bool SimulatedPlatform::CloseHandle(HANDLE handle)
{
    record("CloseHandle", handle);
    return impl_->handles.erase(handle) == 1;
}

bool SimulatedPlatform::ReadFile(HANDLE handle, std::uint8_t* buffer, std::uint32_t bytesToRead,
                                 std::uint32_t* bytesRead, OVERLAPPED*)
{
    record("ReadFile", handle, {bytesToRead});
    // Cleared before anything can fail, so a failed read never leaves an old count behind.
    if (bytesRead)
        *bytesRead = 0;
    const auto it = impl_->handles.find(handle);
    // An unplugged device fails the read even when its handle still has reports queued.
    if (it == impl_->handles.end() || !impl_->deviceOf(it->second.instance) || !(it->second.access & GENERIC_READ) ||
        !buffer)
        return false;
    // Fails one read and then switches itself off. It comes after the handle checks, so a read on
    // a dead handle does not use it up, and before delivery, so no report is lost to it.
    if (failNextRead) {
        failNextRead = false;
        return false;
    }
    impl_->deliverInputReports(inputQueue, numInputBuffers);
    auto& ring = it->second.inputReports;
    std::uint32_t count = 0;
    // Hands over whole reports only, back to back. With 65-byte reports and room for 200 bytes,
    // three fit (195) and a fourth stays queued for the next read.
    while (!ring.empty() && count + ring.front().size() <= bytesToRead) {
        std::copy(ring.front().begin(), ring.front().end(), buffer + count);
        count += static_cast<std::uint32_t>(ring.front().size());
        ring.pop_front();
    }
    // Reports left over make the descriptor readable again at once; otherwise it waits for the
    // next one due.
    impl_->armReportDue(!ring.empty());
    if (count == 0 && !ring.empty())
        return false;  // the buffer cannot hold one report
    // Waits for a read that has data to cut. The reports have already left the queue, so the bytes
    // cut off are gone: 130 bytes shortened by 5 return 125. The minimum keeps the count from
    // going below zero.
    if (count > 0 && shortenNextRead > 0) {
        count -= std::min(count, shortenNextRead);
        shortenNextRead = 0;
    }
    // Logs what the caller was told it got, after any shortening.
    calls_.back().data.assign(buffer, buffer + count);
    if (bytesRead)
        *bytesRead = count;
    return true;
}

void SimulatedPlatform::Sleep(std::uint32_t milliseconds)
{
    record("Sleep", 0, {milliseconds});
    sleeps_.push_back(milliseconds);
    KeepLatest(sleeps_);
    // In virtual time the pause returns at once and moves the clock by its full length, so the
    // reports it would have waited for fall due.
    if (impl_->mode == ClockMode::Virtual)
        impl_->virtualNowMs += milliseconds;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool SimulatedPlatform::SetSystemTime(const SYSTEMTIME& time)
{
    record("SetSystemTime");
    // An invalid time is reported as such even when clockRefusal is set to another error.
    lastError_ = !validSystemTime(time) ? platform::ERROR_INVALID_PARAMETER : clockRefusal;
    if (lastError_ != platform::ERROR_SUCCESS)
        return false;
    // Only accepted times are kept. Neither the machine's clock nor the bus's own is changed here;
    // the callback runs after the time is on record.
    systemTimes_.push_back(time);
    if (onSetSystemTime)
        onSetSystemTime(time);
    return true;
}

bool SimulatedPlatform::HidD_GetAttributes(HANDLE handle, HIDD_ATTRIBUTES& attributes)
{
    record("HidD_GetAttributes", handle);
    const Impl::Device* device = impl_->liveDevice(handle);
    if (!device)
        return false;
    attributes.VendorID = device->vendorId;
    attributes.ProductID = device->productId;
    // A device without a unit behind it has no description, so it gets a fixed version.
    attributes.VersionNumber = device->unit ? device->unit->description().versionNumber : 0x0100;
    return true;
}

namespace {

// Shared by the three string calls; the member pointer picks which text of the description is
// copied. On failure the buffer is left untouched.
bool writeUnitString(SimulatedUnit* unit, bool fails, const std::u32string UnitDescription::*text, void* buffer,
                     std::uint32_t length)
{
    if (!unit || fails || !buffer)
        return false;
    // The number of bytes written is ignored, so a buffer too short for the text still counts as
    // success.
    WriteUtf16String(unit->description().*text, buffer, length);
    return true;
}

}  // namespace

bool SimulatedPlatform::HidD_GetSerialNumberString(HANDLE handle, void* buffer, std::uint32_t length)
{
    record("HidD_GetSerialNumberString", handle, {length});
    SimulatedUnit* unit = impl_->liveUnit(handle);
    // The arguments are evaluated before writeUnitString can test for null, hence the check of
    // `unit` here as well.
    return writeUnitString(unit, unit && unit->failSerial, &UnitDescription::serial, buffer, length);
}

bool SimulatedPlatform::HidD_GetManufacturerString(HANDLE handle, void* buffer, std::uint32_t length)
{
    record("HidD_GetManufacturerString", handle, {length});
    SimulatedUnit* unit = impl_->liveUnit(handle);
    return writeUnitString(unit, unit && unit->failManufacturer, &UnitDescription::manufacturer, buffer, length);
}

bool SimulatedPlatform::HidD_GetProductString(HANDLE handle, void* buffer, std::uint32_t length)
{
    record("HidD_GetProductString", handle, {length});
    SimulatedUnit* unit = impl_->liveUnit(handle);
    return writeUnitString(unit, unit && unit->failProduct, &UnitDescription::product, buffer, length);
}

bool SimulatedPlatform::HidD_GetPreparsedData(HANDLE handle, PHIDP_PREPARSED_DATA& preparsed)
{
    record("HidD_GetPreparsedData", handle);
    const Impl::Device* device = impl_->liveDevice(handle);
    // Nothing is handed out on failure, so the caller has nothing to free.
    if (!device || failPreparsedData || (device->unit && device->unit->unparseableDescriptor))
        return false;
    HIDP_CAPS caps = OtherDeviceCaps;
    if (device->unit) {
        // A vendor-defined collection; the lengths count the report-ID byte, as Windows does.
        caps = HIDP_CAPS{1, 0xFF00, device->unit->description().inputReportLength, 0,
                         device->unit->description().featureReportLength};
    }
    preparsed = impl_->nextPreparsed++;
    // The lengths are copied, so HidP_GetCaps still answers after the device is unplugged. The
    // entry stays until HidD_FreePreparsedData, and heldPreparsedData counts it.
    impl_->preparsed.emplace(preparsed, caps);
    return true;
}

NTSTATUS SimulatedPlatform::HidP_GetCaps(PHIDP_PREPARSED_DATA preparsed, HIDP_CAPS& caps)
{
    record("HidP_GetCaps", preparsed);
    const auto it = impl_->preparsed.find(preparsed);
    // Covers data already freed as well as numbers never handed out.
    if (it == impl_->preparsed.end())
        return HIDP_STATUS_INVALID_PREPARSED_DATA;
    caps = it->second;
    return HIDP_STATUS_SUCCESS;
}

bool SimulatedPlatform::HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed)
{
    record("HidD_FreePreparsedData", preparsed);
    return impl_->preparsed.erase(preparsed) == 1;
}

bool SimulatedPlatform::HidD_GetFeature(HANDLE handle, std::uint8_t* buffer, std::uint32_t length)
{
    record("HidD_GetFeature", handle, {length});
    SimulatedUnit* unit = impl_->liveUnit(handle);
    // The unit decides whether the buffer and length suit it; the bytes are logged only when it
    // has filled them in.
    if (!unit || !unit->getFeature(buffer, length))
        return false;
    calls_.back().data.assign(buffer, buffer + length);
    return true;
}

bool SimulatedPlatform::HidD_SetFeature(HANDLE handle, const std::uint8_t* buffer, std::uint32_t length)
{
    record("HidD_SetFeature", handle, {length});
    // Logged before the unit is looked up, so the log also shows what was sent to a dead handle or
    // refused by the unit.
    if (buffer)
        calls_.back().data.assign(buffer, buffer + length);
    SimulatedUnit* unit = impl_->liveUnit(handle);
    return unit && unit->setFeature(buffer, length);
}

std::intptr_t SimulatedPlatform::InputWaitable(HANDLE handle)
{
#ifdef __linux__
    const auto it = impl_->handles.find(handle);
    // A kernel timer cannot follow virtual time, and a handle without read access could not fetch
    // what is announced, so both get no descriptor.
    if (impl_->mode != ClockMode::RealTime || it == impl_->handles.end() || !(it->second.access & GENERIC_READ))
        return NoInputWaitable;
    // One timer serves the whole bus, and later calls return the same descriptor. The bus closes
    // it, so the caller must not.
    if (impl_->reportDue < 0) {
        impl_->reportDue = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (impl_->reportDue < 0)
            return NoInputWaitable;
    }
    // Fetches what is already due before arming: with a report in this handle's queue the
    // descriptor becomes readable at once instead of waiting for the next one.
    impl_->deliverInputReports(inputQueue, numInputBuffers);
    impl_->armReportDue(!it->second.inputReports.empty());
    return impl_->reportDue;
#else
    (void)handle;
    return NoInputWaitable;
#endif
}

std::intptr_t SimulatedPlatform::HotplugWaitable()
{
#ifdef __linux__
    if (impl_->busChanged < 0) {
        // Must not block, because takeBusChanges reads it whether or not a change is pending.
        impl_->busChanged = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (impl_->busChanged < 0)
            return NoInputWaitable;
        // Catches up on changes made before the descriptor existed, such as units attached before
        // the first walk.
        if (impl_->changedSinceWalk)
            (void)eventfd_write(impl_->busChanged, 1);
    }
    return impl_->busChanged;
#else
    return NoInputWaitable;
#endif
}

NTSTATUS SimulatedPlatform::RtlGetVersion(RTL_OSVERSIONINFOEXW& info)
{
    record("RtlGetVersion");
    if (rtlGetVersionStatus == STATUS_SUCCESS) {
        // Copying osVersion overwrites the whole structure, so the caller's size is saved first
        // and put back. With any other status the structure is left as it was.
        const std::uint32_t size = info.dwOSVersionInfoSize;
        info = osVersion;
        info.dwOSVersionInfoSize = size;  // the caller's, as it was
    }
    return rtlGetVersionStatus;
}

std::intptr_t SimulatedPlatform::ShellExecuteA(void*, const char*, const char* file, const char*, const char*, int)
{
    // A null address becomes an empty string, as std::string cannot be built from null.
    const std::string url = file ? file : "";
    record("ShellExecuteA", 0, {}, url);
    openedUrls_.push_back(url);
    // Called after logging, so a callback that looks at the opened addresses already finds this
    // one.
    if (onShellExecute)
        onShellExecute(url);
    return ShellExecuteSucceeded;
}

}  // namespace sim
