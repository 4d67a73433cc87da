#include "platform/report_descriptor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

namespace {

// Short item:
// | offset | size     | field                                                        |
// |--------|----------|--------------------------------------------------------------|
// | 0      | 1        | prefix: bits 0-1 bSize (0, 1, 2, or 3 meaning 4 data bytes), |
// |        |          | bits 2-3 bType (0 main, 1 global, 2 local), bits 4-7 bTag    |
// | 1      | bSize    | data, unsigned little-endian                                 |
//
// Long item (prefix 0xFE):
// | offset | size      | field         |
// |--------|-----------|---------------|
// | 0      | 1         | 0xFE          |
// | 1      | 1         | bDataSize     |
// | 2      | 1         | bLongItemTag  |
// | 3      | bDataSize | data          |
constexpr std::uint8_t LongItemPrefix = 0xFE;
constexpr std::size_t LongItemHeaderSize = 3;

constexpr std::uint8_t TypeMain = 0;
constexpr std::uint8_t TypeGlobal = 1;

constexpr std::uint8_t MainInput = 0x8;
constexpr std::uint8_t MainOutput = 0x9;
constexpr std::uint8_t MainFeature = 0xB;

constexpr std::uint8_t GlobalReportSize = 0x7;
constexpr std::uint8_t GlobalReportId = 0x8;
constexpr std::uint8_t GlobalReportCount = 0x9;
constexpr std::uint8_t GlobalPush = 0xA;
constexpr std::uint8_t GlobalPop = 0xB;

// Longest report body whose length, ID byte included, still fits the 16-bit HIDP_CAPS fields.
constexpr std::uint64_t MaxReportBits = (0xFFFFull - 1) * 8;

enum Kind : std::size_t { KindInput, KindOutput, KindFeature, KindCount };

// The global items that size reports; Push and Pop save and restore them together.
struct Globals {
    std::uint32_t reportSize = 0;   // bits per field
    std::uint32_t reportCount = 0;  // fields per main item
    std::uint8_t reportId = 0;
};

std::uint32_t ReadUnsignedLe(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return value;
}

std::uint16_t LengthOf(const std::array<std::uint64_t, 256>& bitsById)
{
    const std::uint64_t longest = *std::max_element(bitsById.begin(), bitsById.end());
    if (longest == 0)
        return 0;
    return static_cast<std::uint16_t>((longest + 7) / 8 + 1);
}

}  // namespace

std::optional<ReportLengths> ParseReportDescriptor(std::span<const std::uint8_t> descriptor)
{
    if (descriptor.size() > MaxReportDescriptorSize)
        return std::nullopt;

    std::array<std::array<std::uint64_t, 256>, KindCount> bits{};  // per kind, per report ID
    Globals globals;
    std::vector<Globals> pushed;
    bool numbered = false;

    std::size_t at = 0;
    while (at < descriptor.size()) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == LongItemPrefix) {
            // No long item tags are defined; skip the item whole.
            if (descriptor.size() - at < LongItemHeaderSize)
                return std::nullopt;
            const std::size_t dataSize = descriptor[at + 1];
            if (descriptor.size() - at - LongItemHeaderSize < dataSize)
                return std::nullopt;
            at += LongItemHeaderSize + dataSize;
            continue;
        }

        const std::size_t sizeCode = prefix & 0x3;
        const std::size_t dataSize = sizeCode == 3 ? 4 : sizeCode;
        const std::uint8_t type = (prefix >> 2) & 0x3;
        const std::uint8_t tag = prefix >> 4;
        if (descriptor.size() - at - 1 < dataSize)
            return std::nullopt;
        const std::uint32_t value = ReadUnsignedLe(descriptor.subspan(at + 1, dataSize));
        at += 1 + dataSize;

        if (type == TypeGlobal) {
            switch (tag) {
            case GlobalReportSize:
                globals.reportSize = value;
                break;
            case GlobalReportCount:
                globals.reportCount = value;
                break;
            case GlobalReportId:
                if (value == 0 || value > 0xFF)  // 0 is reserved for devices that number no reports
                    return std::nullopt;
                globals.reportId = static_cast<std::uint8_t>(value);
                numbered = true;
                break;
            case GlobalPush:
                pushed.push_back(globals);
                break;
            case GlobalPop:
                if (pushed.empty())
                    return std::nullopt;
                globals = pushed.back();
                pushed.pop_back();
                break;
            default:
                break;
            }
        } else if (type == TypeMain && (tag == MainInput || tag == MainOutput || tag == MainFeature)) {
            const Kind kind = tag == MainInput ? KindInput : tag == MainOutput ? KindOutput : KindFeature;
            std::uint64_t& reportBits = bits[kind][globals.reportId];
            // Both factors are 32-bit, so the product cannot wrap.
            const std::uint64_t added = std::uint64_t{globals.reportSize} * globals.reportCount;
            if (added > MaxReportBits - reportBits)
                return std::nullopt;
            reportBits += added;
        }
    }

    ReportLengths lengths;
    lengths.input = LengthOf(bits[KindInput]);
    lengths.output = LengthOf(bits[KindOutput]);
    lengths.feature = LengthOf(bits[KindFeature]);
    lengths.numbered = numbered;
    return lengths;
}

}  // namespace platform
