/*
 * Renders one snapshot as Prometheus text, family by family, into a string. The shared unit
 * families come first, then the monitor's own: single values per unit go through PerUnit, and
 * families with further labels are built by hand. Nothing is counted here; the figures are read
 * from the snapshot as they stand.
 */
#include "monitor/metrics_text.h"

#include <sstream>

#include "exposition/exposition.h"

namespace monitor {

namespace {

using exposition::Sample;
using exposition::Type;
using exposition::WriteFamily;

// An empty optional from value leaves that unit out of the family, so that a missing figure does
// not show as 0. A flag goes through as a number: locked true gives 1.
template <typename Value>
std::vector<Sample> PerUnit(const Snapshot& snapshot, Value value)
{
    std::vector<Sample> samples;
    for (const fleet::UnitSnapshot& u : snapshot.units)
        if (const std::optional<double> v = value(u))
            samples.push_back({{{"serial", u.reading.serial}}, *v});
    return samples;
}

// Any state but Ok gives 0; the matching _info families say which state it was.
bool Ok(const history::Health& health) { return health.state == history::HealthState::Ok; }

}  // namespace

std::string MetricsText(const Snapshot& snapshot)
{
    std::ostringstream out;
    // Units that went away stay in tempravox_up, down, so that an alert sees them go.
    std::vector<exposition::UnitReading> readings;
    for (const fleet::UnitSnapshot& u : snapshot.units)
        readings.push_back(u.reading);
    exposition::WriteUnitFamilies(out, readings);

    WriteFamily(out, "tempravox_locked", Type::Gauge, "1 while the antenna is fine, the GPS signal there and the fix gives the time.",
                PerUnit(snapshot, [](const fleet::UnitSnapshot& u) { return std::optional<double>(u.locked); }));
    WriteFamily(out, "tempravox_lock_losses_total", Type::Counter,
                "Times the lock was lost (also by the unit going away) since the monitor started.",
                PerUnit(snapshot, [](const fleet::UnitSnapshot& u) { return std::optional<double>(u.lockLosses); }));
    WriteFamily(out, "tempravox_lock_change_age_seconds", Type::Gauge, "Seconds since the lock was last gained or lost.",
                PerUnit(snapshot, [&](const fleet::UnitSnapshot& u) -> std::optional<double> {
                    // Without a recorded lock change there is no age to give; a 0 would read as a
                    // change just now.
                    if (!u.lastLockChangeMs)
                        return std::nullopt;
                    // Counted to the time the snapshot was taken, in seconds: takenMs 95500 and a
                    // change at 93000 give 2.5.
                    return static_cast<double>(snapshot.takenMs - *u.lastLockChangeMs) / 1000.0;
                }));
    WriteFamily(out, "tempravox_navigation_restarts_total", Type::Counter,
                "Times the receiver's navigation messages were found off and switched on again.",
                PerUnit(snapshot, [](const fleet::UnitSnapshot& u) { return std::optional<double>(u.navigationRestarts); }));

    // One series per unit and event kind; a kind the unit has no entry for gets no series, rather
    // than a 0.
    std::vector<Sample> events;
    for (const fleet::UnitSnapshot& u : snapshot.units)
        for (const auto& [kind, count] : u.events)
            events.push_back({{{"serial", u.reading.serial}, {"event", kind}}, static_cast<double>(count)});
    WriteFamily(out, "tempravox_events_total", Type::Counter, "Events recorded, by kind (a folded one counts again).",
                events);

    WriteFamily(out, "tempravox_recorder_ok", Type::Gauge, "1 while the unit's history is being recorded.",
                PerUnit(snapshot, [](const fleet::UnitSnapshot& u) { return std::optional<double>(Ok(u.recording)); }));
    // The text sits in the labels and the value is a constant 1, so a new state or reason starts a
    // new series. An alert that needs a steady label set has tempravox_recorder_ok.
    std::vector<Sample> recorders;
    for (const fleet::UnitSnapshot& u : snapshot.units)
        recorders.push_back(
            {{{"serial", u.reading.serial}, {"state", history::HealthStateName(u.recording.state)}, {"reason", u.recording.reason}},
             1});
    WriteFamily(out, "tempravox_recorder_info", Type::Gauge, "The unit's recording: its state and why it is not ok.",
                recorders);
    // The store's health is held once per snapshot, not per unit, so these two families carry no
    // serial.
    WriteFamily(out, "tempravox_store_ok", Type::Gauge, "1 while the history store can be written.",
                {{{}, Ok(snapshot.store) ? 1.0 : 0.0}});
    WriteFamily(out, "tempravox_store_info", Type::Gauge, "The history store: its state and why it is not ok.",
                {{{{"state", history::HealthStateName(snapshot.store.state)}, {"reason", snapshot.store.reason}}, 1}});

    const CommandCounters& c = snapshot.commands;
    // The four outcomes are written even at 0, so that a rate can see the step from 0 to 1 at the
    // first failure.
    WriteFamily(out, "tempravox_event_commands_total", Type::Counter, "Runs of the --on-event program, by outcome.",
                {{{{"outcome", "ok"}}, static_cast<double>(c.succeeded)},
                 {{{"outcome", "failed"}}, static_cast<double>(c.failed)},
                 {{{"outcome", "timeout"}}, static_cast<double>(c.timedOut)},
                 {{{"outcome", "dropped"}}, static_cast<double>(c.dropped)}});
    // Without time feed counters the family is left out; a feed that has sent nothing yet still
    // shows its three series at 0.
    if (const std::optional<TimeFeedCounters>& t = snapshot.timeFeed)
        WriteFamily(out, "tempravox_time_feed_samples_total", Type::Counter,
                    "Navigation solutions offered to the time service, by outcome: sent, unusable (no fix, no valid "
                    "UTC, a leap second), dropped (not listening, or behind).",
                    {{{{"outcome", "sent"}}, static_cast<double>(t->sent)},
                     {{{"outcome", "unusable"}}, static_cast<double>(t->unusable)},
                     {{{"outcome", "dropped"}}, static_cast<double>(t->dropped)}});
    return out.str();
}

}  // namespace monitor
