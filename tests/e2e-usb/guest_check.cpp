// The guest end of the end-to-end check: the Linux platform against a unit that the guest kernel's own
// USB and hidraw drivers enumerated. Prints one "E2E PASS" or "E2E FAIL" line per check and
// "E2E RESULT ok" or "E2E RESULT failed" at the end.
//
//   guest_check [--numbered]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t VendorId = 0x1209;
constexpr std::uint16_t ProductId = 0x0001;
constexpr std::uint32_t AskedBytes = 13000;  // what the poll cycle asks for

// Latched: one failed check decides the RESULT line and the exit status, and the later checks
// still run.
bool g_failed = false;

void Check(bool ok, const std::string& name, const std::string& detail = {})
{
    std::printf("E2E %s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    g_failed |= !ok;
}

// The low byte of each UTF-16 code unit up to the first zero low byte, as the unit finder reads it.
std::string LowBytes(const std::uint8_t* buffer)
{
    std::string text;
    // The buffer must hold a zero at an even position, as nothing else ends the loop; callers pass
    // arrays that start zeroed. 45 00 32 00 00 00 gives "E2".
    for (std::size_t i = 0; buffer[i] != 0; i += 2)
        text.push_back(static_cast<char>(buffer[i]));
    return text;
}

std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    char part[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(part, sizeof part, "%02X ", bytes[i]);
        out += part;
    }
    return out;
}

// The interface walk of the unit finder: path of the first interface with our IDs.
std::string FindUnit(Platform& os)
{
    GUID guid;
    os.HidD_GetHidGuid(guid);
    const HDEVINFO set = os.SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    std::string found;
    for (std::uint32_t index = 0; found.empty(); ++index) {
        SP_DEVICE_INTERFACE_DATA data;
        data.cbSize = 28;
        if (!os.SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, data))
            break;
        std::uint32_t required = 0;
        // Called twice: without a buffer to learn the size, then with one of that size. The extra
        // zero byte allocated beyond required ends the path string, which starts after the 4-byte
        // cbSize.
        os.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required, nullptr);
        std::vector<std::uint8_t> detail(required + 1, 0);
        const std::uint32_t cbSize = 8;
        std::memcpy(detail.data(), &cbSize, 4);
        os.SetupDiGetDeviceInterfaceDetailA(set, data, detail.data(), required, &required, nullptr);
        const std::string path(reinterpret_cast<const char*>(detail.data() + 4));
        const HANDLE handle = os.CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, 0);
        HIDD_ATTRIBUTES attributes;
        attributes.Size = 12;
        if (os.HidD_GetAttributes(handle, attributes) && attributes.VendorID == VendorId
            && attributes.ProductID == ProductId)
            found = path;
        os.CloseHandle(handle);
    }
    os.SetupDiDestroyDeviceInfoList(set);
    return found;
}

HANDLE Open(Platform& os, const std::string& path, std::uint32_t flags)
{
    return os.CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, flags, 0);
}

// Little-endian, read from the byte after the ID. The top byte is widened to unsigned first, since
// 0x80 or more shifted by 24 would run into the sign bit of int.
std::uint32_t CountOf(const std::uint8_t* report)
{
    return report[0] | report[1] << 8 | report[2] << 16 | static_cast<std::uint32_t>(report[3]) << 24;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to match the mode emulated_unit was started in, as lengths and IDs below depend on it.
    const bool numbered = argc > 1 && std::string(argv[1]) == "--numbered";
    // Unnumbered reports get a zero ID byte in front of their 64 data bytes, hence 65; numbered
    // ones already carry the ID within the 64.
    const std::uint16_t reportLength = numbered ? 64 : 65;
    const std::uint8_t inputId = numbered ? 1 : 0;
    const std::uint8_t featureId = numbered ? 2 : 0;
    LinuxPlatform os([](const std::string&) { return false; });

    const std::string path = FindUnit(os);
    Check(!path.empty(), "walk finds the unit", path);
    if (path.empty()) {
        std::printf("E2E RESULT failed\n");
        return 1;
    }

    const HANDLE device = Open(os, path, 0);
    const HANDLE overlapped = Open(os, path, FILE_FLAG_OVERLAPPED);
    Check(device > 0 && overlapped > 0 && device != overlapped, "two independent handles");

    HIDD_ATTRIBUTES attributes;
    const bool attributesRead = os.HidD_GetAttributes(device, attributes);
    Check(attributesRead && attributes.VersionNumber == 0x0107, "version number",
          std::to_string(attributes.VersionNumber));

    // Zeroed because the detail argument runs LowBytes even when the call has failed.
    std::uint8_t serial[201] = {};
    const bool serialRead = os.HidD_GetSerialNumberString(device, serial, 100);
    Check(serialRead && LowBytes(serial) == "E2E-0001", "serial number", LowBytes(serial));
    std::uint8_t text[256] = {};
    const bool manufacturerRead = os.HidD_GetManufacturerString(overlapped, text, 100);
    Check(manufacturerRead && LowBytes(text) == "Tempravox E2E", "manufacturer", LowBytes(text));
    // "Unit U+1F600 test": the character above U+FFFF as the pair D83D DE00, whatever the locale.
    std::memset(text, 0, sizeof text);
    const bool productRead = os.HidD_GetProductString(overlapped, text, 100);
    const std::uint8_t product[] = {'U', 0, 'n', 0, 'i', 0, 't', 0, ' ', 0, 0x3D, 0xD8, 0x00, 0xDE,
                                    ' ', 0, 't', 0, 'e', 0, 's', 0, 't', 0, 0, 0};
    Check(productRead && std::memcmp(text, product, sizeof product) == 0, "product string with a surrogate pair",
          Hex(text, sizeof product));

    PHIDP_PREPARSED_DATA preparsed = 0;
    HIDP_CAPS caps;
    const bool capsRead = os.HidD_GetPreparsedData(device, preparsed)
                          && os.HidP_GetCaps(preparsed, caps) == HIDP_STATUS_SUCCESS;
    os.HidD_FreePreparsedData(preparsed);
    Check(capsRead && caps.InputReportByteLength == reportLength && caps.FeatureReportByteLength == reportLength,
          "report lengths",
          std::to_string(caps.InputReportByteLength) + "/" + std::to_string(caps.FeatureReportByteLength));

    // Input reports over about a second, read the way the poll cycle does, with pauses so that several
    // reports queue up between reads.
    std::vector<std::uint8_t> buffer(AskedBytes + 1);
    // badBytes also counts wrong ID bytes and reads that are not a whole number of reports, so
    // zero covers framing as well as content.
    std::uint32_t reports = 0, reads = 0, emptyReads = 0, mostInOneRead = 0, gaps = 0, badBytes = 0;
    // -1 stands for no report yet. The 64-bit type keeps it apart from the 32-bit counts, and
    // whatever count comes first is accepted, since the unit may have sent reports before this
    // loop.
    std::int64_t last = -1;
    const auto readingUntil = Clock::now() + std::chrono::milliseconds(1000);
    bool readFailed = false;
    while (Clock::now() < readingUntil) {
        std::uint32_t n = 0;
        OVERLAPPED none;
        if (!os.ReadFile(device, buffer.data(), AskedBytes, &n, &none)) {
            readFailed = true;
            break;
        }
        ++reads;
        if (n == 0)
            ++emptyReads;
        if (n % reportLength != 0)
            ++badBytes;
        mostInOneRead = std::max(mostInOneRead, n / reportLength);
        for (std::uint32_t i = 0; i < n / reportLength; ++i) {
            const std::uint8_t* report = buffer.data() + i * reportLength;
            if (report[0] != inputId)
                ++badBytes;
            const std::uint32_t count = CountOf(report + 1);
            // The unit fills byte i of what it sends with count + i; unnumbered, that is slot byte i + 1.
            const std::uint32_t shift = numbered ? 0 : 1;
            // Slot 5 follows the ID and the four count bytes. With count 7 it must hold 7 + 5 - 1
            // = 11 unnumbered, where it is wire byte 4, and 12 numbered, where it is wire byte 5.
            for (std::uint32_t j = 5; j < reportLength; ++j)
                badBytes += report[j] != static_cast<std::uint8_t>(count + j - shift);
            // The cast lets the count wrap from FFFFFFFF to 0 without being taken for a gap.
            if (last >= 0 && count != static_cast<std::uint32_t>(last + 1))
                ++gaps;
            last = count;
            ++reports;
        }
        // After odd reads the pause is 35 ms, in which a unit sending every 10 ms queues about
        // three reports; the check on mostInOneRead relies on that.
        os.Sleep(reads % 2 ? 35 : 10);
    }
    Check(!readFailed, "reads succeed while the unit is attached");
    // At 10 ms per report a second brings about 100, so 50 leaves room for a slow guest. The first
    // count is worked back from the last: 119 after 100 reports gives 20.
    Check(reports >= 50 && badBytes == 0 && gaps == 0, "input reports whole, in order, report-ID byte in front",
          std::to_string(reports) + " reports in " + std::to_string(reads) + " reads, " + std::to_string(gaps)
              + " gaps, " + std::to_string(badBytes) + " bad bytes, first count " + std::to_string(last - reports + 1));
    std::printf("E2E INFO %u of %u reads within the wait bound brought nothing\n", emptyReads, reads);
    Check(mostInOneRead >= 3, "one read takes every queued report", std::to_string(mostInOneRead) + " at most");

    // Feature report round trip.
    std::vector<std::uint8_t> sent(reportLength, 0);
    sent[0] = featureId;
    // Data bytes run up from 0x41, each different, so a shift by one byte would show, and the
    // first is not 0xDD, which would unplug the unit.
    for (std::size_t i = 1; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(0x40 + i);
    const bool setOk = os.HidD_SetFeature(device, sent.data(), reportLength);
    std::vector<std::uint8_t> got(reportLength, 0);
    // The first byte tells HidD_GetFeature which report to fetch; the rest starts at zero, so a
    // match has to come from the call.
    got[0] = featureId;
    const bool getOk = os.HidD_GetFeature(device, got.data(), reportLength);
    Check(setOk && getOk && got == sent, "feature report round trip", Hex(got.data(), 8));

    // Unplug: the unit leaves 100 ms after this command.
    std::vector<std::uint8_t> unplug(reportLength, 0);
    unplug[0] = featureId;
    unplug[1] = 0xDD;
    // The result is not checked here; the reads below show whether the command arrived. The unit
    // does not come back after this, so checks that need it belong above.
    os.HidD_SetFeature(device, unplug.data(), reportLength);
    const auto unpluggedAt = Clock::now();
    bool failed = false;
    // Reads can go on succeeding during the 100 ms delay, so the loop waits for the first failure
    // and gives up after 3 seconds with failed still false.
    while (Clock::now() - unpluggedAt < std::chrono::seconds(3)) {
        std::uint32_t n = 0;
        if (!os.ReadFile(device, buffer.data(), AskedBytes, &n, nullptr)) {
            failed = true;
            break;
        }
    }
    const auto afterMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - unpluggedAt).count();
    Check(failed, "read fails once the unit is gone", std::to_string(afterMs) + " ms after the unplug command");
    // The handles stay open until after this check, so it meets a device that vanished under an
    // open handle.
    Check(!os.HidD_SetFeature(device, sent.data(), reportLength), "feature report fails once the unit is gone");
    os.CloseHandle(device);
    os.CloseHandle(overlapped);
    Check(FindUnit(os).empty(), "walk no longer finds the unit");

    std::printf("E2E RESULT %s\n", g_failed ? "failed" : "ok");
    return g_failed ? 1 : 0;
}
