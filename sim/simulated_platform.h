// A virtual HID bus behind the platform interface: attach, detach and re-attach units, other HID
// devices, fault injection, a log of every call, open-handle accounting and a clock that is either
// virtual (tests: it moves only when told or when Sleep is called) or real time (the demo).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sim/bounded_log.h"
#include "sim/simulated_unit.h"

namespace sim {

class SimulatedPlatform : public platform::Platform {
public:
    enum class ClockMode { Virtual, RealTime };
    explicit SimulatedPlatform(ClockMode mode = ClockMode::Virtual);
    ~SimulatedPlatform() override;

    // Bus. Units and other devices enumerate in the order they were attached.
    SimulatedUnit& attach(UnitDescription description, UnitSettings settings = {});
    // Another HID device: not a unit; `openable` false stands for one held by the system (see setOpenable).
    void attachOther(std::uint16_t vendorId, std::uint16_t productId, bool openable);
    void detach(SimulatedUnit& unit);    // unplugged: open handles on it fail from now on
    void reattach(SimulatedUnit& unit);  // plugged back in, at the end of the enumeration order
    bool attached(const SimulatedUnit& unit) const;
    // The unit's node permissions: false stands for a node this user may not open for reading or
    // writing. A handle without either access (attributes only) is still handed out, as on Windows.
    void setOpenable(const SimulatedUnit& unit, bool openable);

    // Clock.
    std::uint64_t nowMs() const;
    void advance(std::uint64_t ms);  // virtual clock only

    // Faults.
    bool failNextRead = false;        // the next ReadFile fails once
    // The next ReadFile that returns data comes back this many bytes short (a transfer cut off; what
    // it lacks is lost), so that it ends in a partial report.
    std::uint32_t shortenNextRead = 0;
    bool failOverlappedOpen = false;  // CreateFileA with FILE_FLAG_OVERLAPPED fails
    bool failPreparsedData = false;
    // The host driver's queue of input reports per open handle, when the window reads too seldom:
    // hidraw (what the Linux platform reads from) holds 63 reports and drops those that arrive while it
    // is full; Windows holds numInputBuffers (32 by default) and drops the oldest.
    enum class InputQueue { Hidraw, Windows };
    InputQueue inputQueue = InputQueue::Hidraw;
    std::size_t numInputBuffers = 32;  // Windows only
    static constexpr std::size_t HidrawQueuedReports = 63;
    // SetSystemTime refuses every valid record with this GetLastError value (0: it sets the clock).
    std::uint32_t clockRefusal = 0;
    std::int32_t rtlGetVersionStatus = 0;
    platform::RTL_OSVERSIONINFOEXW osVersion{};  // what RtlGetVersion reports
    // What DescribeOperatingSystem gives; nothing, as on Windows, by default.
    std::optional<std::string> osDescription;

    // Log.
    struct Call {
        std::string op;  // the operation's name, e.g. "HidD_SetFeature"
        platform::HANDLE handle = 0;
        std::vector<std::uint8_t> data;  // reports sent or received
        std::string text;                // path, URL, ...
        // Numeric arguments: CreateFileA access, share mode, disposition, flags, nLength and
        // bInheritHandle of the security record (0, 0 without one); SetupDiGetClassDevsA flags;
        // SetupDiEnumDeviceInterfaces member index and cbSize; SetupDiGetDeviceInterfaceDetailA buffer
        // size and, with a buffer, its cbSize; the string calls, ReadFile and the feature calls the
        // length asked; Sleep the milliseconds.
        std::vector<std::uint32_t> args;
    };
    // The latest LogLimit calls, oldest first.
    const std::deque<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Keeps only the latest `entries` calls (at least one) from now on: the demo, whose log nobody
    // reads, keeps a few rather than some megabytes.
    void limitCallLog(std::size_t entries);
    int openHandles() const;
    int openDeviceInfoSets() const;
    int heldPreparsedData() const;
    // What the window handed to the shell, the pauses it made (the latest LogLimit) and the clock times it
    // set.
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    const std::vector<std::uint32_t>& sleeps() const { return sleeps_; }
    const std::vector<platform::SYSTEMTIME>& systemTimes() const { return systemTimes_; }
    // Called for every URL handed to the shell (the demo prints it).
    std::function<void(const std::string&)> onShellExecute;
    // Called for every time record SetSystemTime accepts (the demo prints it); no clock is set.
    std::function<void(const platform::SYSTEMTIME&)> onSetSystemTime;

    // platform::Platform
    void HidD_GetHidGuid(platform::GUID& guid) override;
    platform::HDEVINFO SetupDiGetClassDevsA(const platform::GUID* classGuid, const char* enumerator,
                                            void* hwndParent, std::uint32_t flags) override;
    bool SetupDiEnumDeviceInterfaces(platform::HDEVINFO set, void* deviceInfoData, const platform::GUID* classGuid,
                                     std::uint32_t memberIndex, platform::SP_DEVICE_INTERFACE_DATA& data) override;
    bool SetupDiGetDeviceInterfaceDetailA(platform::HDEVINFO set, const platform::SP_DEVICE_INTERFACE_DATA& data,
                                          std::uint8_t* detail, std::uint32_t detailSize,
                                          std::uint32_t* requiredSize, void* deviceInfoData) override;
    bool SetupDiDestroyDeviceInfoList(platform::HDEVINFO set) override;
    platform::HANDLE CreateFileA(const char* path, std::uint32_t access, std::uint32_t shareMode,
                                 const platform::SECURITY_ATTRIBUTES* security, std::uint32_t disposition,
                                 std::uint32_t flags, platform::HANDLE templateFile) override;
    bool CloseHandle(platform::HANDLE handle) override;
    bool ReadFile(platform::HANDLE handle, std::uint8_t* buffer, std::uint32_t bytesToRead, std::uint32_t* bytesRead,
                  platform::OVERLAPPED* overlapped) override;
    void Sleep(std::uint32_t milliseconds) override;
    bool SetSystemTime(const platform::SYSTEMTIME& time) override;
    std::uint32_t GetLastError() override { return lastError_; }
    bool HidD_GetAttributes(platform::HANDLE handle, platform::HIDD_ATTRIBUTES& attributes) override;
    bool HidD_GetSerialNumberString(platform::HANDLE handle, void* buffer, std::uint32_t length) override;
    bool HidD_GetManufacturerString(platform::HANDLE handle, void* buffer, std::uint32_t length) override;
    bool HidD_GetProductString(platform::HANDLE handle, void* buffer, std::uint32_t length) override;
    bool HidD_GetPreparsedData(platform::HANDLE handle, platform::PHIDP_PREPARSED_DATA& preparsed) override;
    platform::NTSTATUS HidP_GetCaps(platform::PHIDP_PREPARSED_DATA preparsed, platform::HIDP_CAPS& caps) override;
    bool HidD_FreePreparsedData(platform::PHIDP_PREPARSED_DATA preparsed) override;
    bool HidD_GetFeature(platform::HANDLE handle, std::uint8_t* buffer, std::uint32_t length) override;
    bool HidD_SetFeature(platform::HANDLE handle, const std::uint8_t* buffer, std::uint32_t length) override;
    platform::NTSTATUS RtlGetVersion(platform::RTL_OSVERSIONINFOEXW& info) override;
    // In real time on Linux: a timer descriptor that turns readable when the next report of a listened
    // unit is due (a burst the receiver starts is found at the window's next tick). Nothing in virtual
    // time, where nothing happens between calls.
    std::intptr_t InputWaitable(platform::HANDLE handle) override;
    // On Linux, in either clock: an event descriptor readable from a change of the bus (attach, detach,
    // reattach, setOpenable) until the next SetupDiGetClassDevsA. Nothing elsewhere.
    std::intptr_t HotplugWaitable() override;
    std::optional<std::string> DescribeOperatingSystem() override { return osDescription; }
    std::intptr_t ShellExecuteA(void* hwnd, const char* operation, const char* file, const char* parameters,
                                const char* directory, int showCommand) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Call& record(std::string op, platform::HANDLE handle = 0, std::vector<std::uint32_t> args = {},
                 std::string text = {});
    std::deque<Call> calls_;
    std::size_t callLimit_ = LogLimit;
    std::vector<std::string> openedUrls_;
    std::vector<std::uint32_t> sleeps_;
    std::vector<platform::SYSTEMTIME> systemTimes_;
    std::uint32_t lastError_ = 0;
};

}  // namespace sim
