/*
 * Turns a unit's listing, status and navigation solution into JSON objects and terminal text, and
 * turns typed setting words back into codes. ConstellationList and ParseConstellations walk the
 * same protocol table, so a name printed in the JSON can be typed back in. The status JSON keeps a
 * fixed set of keys with null where the unit gave no value, while the status text drops that line.
 * Values in the status lines pass through TerminalText on the way out.
 */
#include "ctl/unit_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

#include "protocol/constellations.h"
#include "protocol/dynamic_model.h"
#include "protocol/input_report.h"
#include "text/number_text.h"
#include "unit/unit_strings.h"

namespace ctl {

namespace {

using nlohmann::json;

using protocol::ConstellationNames;
using protocol::DynamicModelNames;

// A non-template wins over the template below on an equal match, which is how UTF-16 strings get
// converted to UTF-8 before they enter the JSON.
json Optional(const std::optional<std::u16string>& text)
{
    return text ? json(unit::Utf8(*text)) : json(nullptr);
}

template <typename T>
json Optional(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

json ConstellationList(std::uint8_t mask)
{
    // Starts as an array so that a mask of 0 gives [] and stays distinct from null, which
    // StatusJson uses for a mask that was not read. A bit without a name in the table adds
    // nothing.
    json names = json::array();
    for (const auto& [name, bit] : ConstellationNames)
        if (mask & bit)
            names.push_back(name);
    return names;
}

std::string Fixed(double value, int decimals) { return text::FormatFixed(value, decimals, '.'); }

}  // namespace

std::string CaseFolded(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
    // the cast to unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Scans bytes, not characters: C0 controls and DEL are one byte, while U+0080 to U+009F are the
// pair C2 80 to C2 9F in UTF-8. Other bytes are copied as they stand, so multi-byte characters
// survive.
std::string TerminalText(const std::string& utf8)
{
    std::string shown;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const bool c0 = byte < 0x20 || byte == 0x7F;
        // The length test comes before the look at the next byte; a C2 that ends the string is
        // copied like any other byte.
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c0 || c1) {
            shown += "\xEF\xBF\xBD";
            // Skips the second byte of a pair, so C2 85 yields one U+FFFD and leaves no stray 85
            // behind.
            i += c1 ? 1 : 0;
        } else {
            shown += utf8[i];
        }
    }
    return shown;
}

std::optional<std::uint8_t> ParseConstellations(const std::string& text)
{
    const std::string lower = CaseFolded(text);
    // Tested on the whole text before the list is split, because 0 is a valid mask here and
    // differs from the empty optional that reports a bad list.
    if (lower == "none")
        return 0;
    // An empty list or an empty name between commas is a slip, never "no constellation".
    if (lower.empty() || lower.back() == ',')
        return std::nullopt;
    std::uint8_t mask = 0;
    std::stringstream names(lower);
    std::string name;
    // getline gives no final empty name after a trailing comma, which is why that case is refused
    // above; an empty name at the start or in the middle does arrive here and has to match the
    // table like any other. Spaces are not trimmed.
    while (std::getline(names, name, ',')) {
        bool known = false;
        for (const auto& [known_name, bit] : ConstellationNames)
            if (name == known_name) {
                // Bits are ORed, so a name given twice counts once.
                mask |= bit;
                known = true;
            }
        if (!known)
            return std::nullopt;
    }
    return mask;
}

std::optional<std::uint8_t> ParseDynamicModel(const std::string& name)
{
    // Only the typed name is folded, so the names in the table must be in lower case to be found.
    const std::string lower = CaseFolded(name);
    for (const auto& [known, code] : DynamicModelNames)
        if (lower == known)
            return code;
    return std::nullopt;
}

std::optional<double> ParseHertz(const std::string& text)
{
    // from_chars reads no sign of its own, no hexadecimal and no spaces without being asked.
    const std::size_t start = text.starts_with('+') ? 1 : 0;
    double hertz = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + start, end, hertz, std::chars_format::general);
    // Each test catches a different input: the error code a text with no number or one out of
    // range, the stop position a tail as in "12.5 Hz" or "0x10" (which stops at the x), and
    // isfinite the words "inf" and "nan", which from_chars accepts.
    if (error != std::errc() || stop != end || !std::isfinite(hertz))
        return std::nullopt;
    return hertz;
}

json ListingJson(const unit::UnitListing& listing)
{
    // Every inner list is a pair that begins with a string, which makes the library build an
    // object instead of an array of arrays.
    return json{
        {"serial", unit::Utf8(listing.serial)},
        {"firmware", protocol::FirmwareText(listing.firmware())},
        {"access", unit::AccessText(listing.openProblem)},
        {"path", listing.path},
        {"vendorId", listing.attributes.VendorID},
        {"productId", listing.attributes.ProductID},
    };
}

json StatusJson(const unit::UnitSession& session, const unit::UnitIdentity& identity,
                const protocol::Configuration& c)
{
    // A model code without a name gives null under dynamicModel while dynamicModelCode still
    // carries the number, so a reader can tell it from a model that was not read.
    return json{
        {"serial", unit::Utf8(session.serial())},
        {"manufacturer", Optional(identity.manufacturer)},
        {"product", Optional(identity.product)},
        {"firmware", protocol::FirmwareText(session.firmware())},
        {"output", c.outputEnabled},
        {"frequencyHz", c.frequencyHz()},
        {"fll", Optional(c.fll)},
        {"lowPower", Optional(c.lowPower)},
        {"gnss", c.gnssMask ? ConstellationList(*c.gnssMask) : json(nullptr)},
        {"dynamicModel", c.dynamicModel ? Optional(DynamicModelName(*c.dynamicModel)) : json(nullptr)},
        {"dynamicModelCode", Optional(c.dynamicModel)},
        {"antennaCurrent", Optional(c.antennaCurrent)},
    };
}

json SolutionJson(const unit::NavigationSolution& s, std::uint8_t statusFlags)
{
    // null means the solution carried no satellite list; a list with no entries becomes [].
    json satellites = nullptr;
    if (s.satellites) {
        satellites = json::array();
        for (const unit::SatelliteValue& v : *s.satellites)
            satellites.push_back(json{{"gnssId", v.gnssId},
                                      {"svId", v.svId},
                                      {"cno", v.cnoDbHz},
                                      {"elevation", v.elevationDeg},
                                      {"used", v.used}});
    }
    // Only the time is withheld when invalid. Position and altitude are written whatever fixOk
    // says, so a consumer has to check that field.
    return json{
        {"utc", s.utcValid ? json(unit::UtcText(s)) : json(nullptr)},
        {"fix", unit::FixText(s.fixType)},
        {"fixOk", s.fixOk},
        {"latitude", s.latitudeDeg},
        {"longitude", s.longitudeDeg},
        {"altitude", s.altitudeMslM},
        {"satellitesUsed", s.satellitesUsed()},
        {"satellitesSeen", s.satellitesSeen()},
        {"meanCno", s.meanCnoDbHz()},
        {"clockBias", Optional(s.clockBiasNs)},
        {"clockDrift", Optional(s.clockDriftNsPerS)},
        {"antennaOk", protocol::AntennaOk(statusFlags)},
        {"signalOk", protocol::SignalOk(statusFlags)},
        {"satellites", satellites},
    };
}

std::string StatusText(const unit::UnitSession& session, const unit::UnitIdentity& identity,
                       const protocol::Configuration& c)
{
    std::string text;
    const auto line = [&text](const char* name, const std::string& value) {
        char padded[24];
        // Pads names to 16 columns. The longest one used, "antenna current", has 15 characters and
        // leaves one space; a name of 16 or more would run into its value.
        std::snprintf(padded, sizeof padded, "%-16s", name);
        text += padded + TerminalText(value) + "\n";
    };
    line("serial", unit::Utf8(session.serial()));
    if (identity.manufacturer)
        line("manufacturer", unit::Utf8(*identity.manufacturer));
    if (identity.product)
        line("product", unit::Utf8(*identity.product));
    line("firmware", protocol::FirmwareText(session.firmware()));
    line("output", c.outputEnabled ? "on" : "off");
    line("frequency", HertzText(c.frequencyHz()) + " Hz");
    if (c.fll)
        line("fll", *c.fll ? "on" : "off");
    if (c.lowPower)
        line("power", *c.lowPower ? "low" : "normal");
    if (c.gnssMask)
        line("gnss", ConstellationText(*c.gnssMask));
    // Unlike the JSON, an unnamed code is still shown on this line: 42 without a name would read
    // "code 42".
    if (c.dynamicModel)
        line("model", DynamicModelName(*c.dynamicModel).value_or("code " + std::to_string(*c.dynamicModel)));
    if (c.antennaCurrent)
        line("antenna current", std::to_string(*c.antennaCurrent));
    return text;
}

std::string SolutionText(const unit::NavigationSolution& s)
{
    // The dash keeps a first field in the line when the time is not valid.
    std::string text = s.utcValid ? unit::UtcText(s) : std::string("-");
    text += "  fix ";
    text += unit::FixText(s.fixType);
    // Seven decimals of a degree resolve about one centimetre of latitude.
    text += "  " + Fixed(s.latitudeDeg, 7) + " " + Fixed(s.longitudeDeg, 7) + " " + Fixed(s.altitudeMslM, 1) + " m";
    text += "  sats " + std::to_string(s.satellitesUsed()) + "/" + std::to_string(s.satellitesSeen());
    text += "  C/N0 " + Fixed(s.meanCnoDbHz(), 1) + " dBHz";
    return text;
}

}  // namespace ctl
