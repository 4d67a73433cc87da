/*
 * Compares two configurations setting by setting, turns each difference into a name with its old
 * and new text, and formats one such change as an event for the history.
 */
#include "history/setting_changes.h"

#include <functional>
#include <optional>

#include "protocol/setting_names.h"

namespace history {

namespace {

const char* OnOff(bool on)
{
    return on ? "on" : "off";
}

// A code without a known name is shown as its number, so a change to it still reads as a change.
std::string ModelText(std::uint8_t code)
{
    return protocol::DynamicModelName(code).value_or(std::to_string(code));
}

// Reports only when both sides carry the value: a setting present in just one of them is no
// change. T is spelled out at the calls because it cannot be deduced from a lambda passed as
// std::function.
template <typename T>
void Compare(std::vector<SettingChange>& changes, const char* name, const std::optional<T>& before,
             const std::optional<T>& after, const std::function<std::string(T)>& text)
{
    if (before && after && *before != *after)
        changes.push_back({name, text(*before), text(*after)});
}

}  // namespace

std::vector<SettingChange> ConfigurationChanges(const protocol::Configuration& before,
                                                const protocol::Configuration& after)
{
    std::vector<SettingChange> changes;
    if (before.outputEnabled != after.outputEnabled)
        changes.push_back({"output", OnOff(before.outputEnabled), OnOff(after.outputEnabled)});
    if (before.frequencyHz() != after.frequencyHz())
        changes.push_back({"frequency", protocol::HertzText(before.frequencyHz()), protocol::HertzText(after.frequencyHz())});
    Compare<bool>(changes, "fll", before.fll, after.fll, [](bool on) { return std::string(OnOff(on)); });
    Compare<bool>(changes, "power", before.lowPower, after.lowPower,
                  [](bool low) { return std::string(low ? "low" : "normal"); });
    Compare<std::uint8_t>(changes, "gnss", before.gnssMask, after.gnssMask, protocol::ConstellationText);
    Compare<std::uint8_t>(changes, "model", before.dynamicModel, after.dynamicModel, ModelText);
    return changes;
}

Event SettingChangedEvent(std::int64_t utcMs, const SettingChange& change, const std::string& face)
{
    // A change has no length, so its duration and longest are 0, its count 1 and its last time its
    // own.
    return {utcMs, EventKind::SettingChanged, 0, 1, 0, utcMs, change.name + " " + change.from + " -> " + change.to, face};
}

}  // namespace history
