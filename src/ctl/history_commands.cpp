/*
 * Reads recorded unit history back as text, JSON or CSV, and writes to the user's store: the
 * recording switch, a foreground recording loop, and events for changed settings and factory
 * resets. A query takes one reading of the clock, turns its time forms into a span in
 * milliseconds, and lets Stores pick a single store per serial, so the output loops never merge
 * two stores. Whatever writes opens the user's store alone; the system store is opened read-only.
 * Serials pass through TerminalText before they are printed.
 */
#include "ctl/history_commands.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "ctl/exit_status.h"
#include "ctl/unit_values.h"
#include "fleet/fleet.h"
#include "history/sample_format.h"
#include "history/store.h"
#include "history/store_paths.h"
#include "text/utc_text.h"
#include "unit/unit_strings.h"

namespace ctl {

namespace {

using nlohmann::json;

// Stored with the events appended here and passed to the Fleet; the text listing prints an event's
// face in brackets at the end of its row.
constexpr const char* Face = "tempravoxctl";

json SummaryJson(const std::string& serial, const history::Summary& s)
{
    // A longest loss of 1500 ms is written as 1.5. Without a loss the lastLoss key stays, with a
    // null value, so each object has the same keys.
    return json{{"serial", serial},
                {"from", text::UtcText(s.fromMs)},
                {"to", text::UtcText(s.toMs)},
                {"lockedPercent", s.lockedPercent},
                {"secondsRecorded", s.secondsRecorded},
                {"losses", s.losses},
                {"longestLossSeconds", static_cast<double>(s.longestLossMs) / 1000.0},
                {"lastLoss", s.lastLossUtcMs ? json(text::UtcText(*s.lastLossUtcMs)) : json(nullptr)}};
}

// An event as the history writes it, its serial first; its detail made safe for a terminal.
json EventJson(const std::string& serial, const history::Event& e)
{
    json row{{"serial", serial}};
    // On a key that both objects have, update keeps the event's value.
    row.update(history::EventJson(e));
    return row;
}

void WriteSamplesCsv(const Context& context, const history::Store& store, const std::u16string& serial,
                     std::int64_t fromMs, std::int64_t toMs)
{
    // The serial is the same on each row, so it is converted and escaped once, before the loop.
    const std::string serialField = history::CsvField(TerminalText(unit::Utf8(serial)));
    std::string line;
    store.forEachSample(serial, fromMs, toMs, [&](const history::Sample& s) {
        // The whole buffer is written for each sample, so without this the earlier rows would be
        // repeated.
        line.clear();
        history::AppendSampleCsv(line, s, &serialField);
        context.out.write(line.data(), static_cast<std::streamsize>(line.size()));
        return true;
    });
}

int SetRecording(const Context& context, bool on)
{
    if (context.environment.historyStore.empty())
        return context.fail(ExitUsage, std::string("history: there is no history store for this user (") +
                                            history::StoreHomeVariable + " is not set)");
    history::Store store(context.environment.historyStore);
    store.setRecordingEnabled(on);
    context.out << (on ? "History recording is on.\n" : "History recording is off; what was kept is deleted.\n");
    return ExitOk;
}

// Opens the user's store for writing; nothing when it cannot be written.
std::unique_ptr<history::Store> WritableStore(const Context& context)
{
    if (context.environment.historyStore.empty())
        return nullptr;
    auto store = std::make_unique<history::Store>(context.environment.historyStore);
    if (!store->writable())
        return nullptr;
    return store;
}

}  // namespace

std::int64_t NowMs(const Context& context)
{
    return context.environment.utcMs ? context.environment.utcMs() : history::HostUtcMs();
}

Stores::Stores(const Environment& environment)
{
    // The user's store goes first, and units() relies on that order: when both recorded the same
    // number of seconds, the store opened first keeps the unit.
    for (const std::string& path : {environment.historyStore, environment.systemHistoryStore}) {
        if (!path.empty())  // one that cannot be read has no units
            open.push_back(std::make_unique<history::Store>(path, history::StoreOptions{.readOnly = true}));
    }
}

std::map<std::u16string, const history::Store*> Stores::units(std::int64_t fromMs, std::int64_t toMs) const
{
    std::map<std::u16string, const history::Store*> found;
    std::map<std::u16string, std::int64_t> recorded;
    for (const auto& store : open)
        for (const std::u16string& serial : store->units().value_or(std::vector<std::u16string>{})) {
            // A failed read counts as zero seconds, just as a store that cannot list its units
            // counts as having none.
            const std::int64_t seconds =
                store->summary(serial, fromMs, toMs).value_or(history::Summary{}).secondsRecorded;
            // The first store to name a serial is taken even with 0 seconds, so a unit with
            // nothing in the span is still listed. A later store must hold strictly more: 3600 s
            // in the user's and 80000 s in the system's picks the system's.
            if (!found.contains(serial) || seconds > recorded[serial]) {
                found[serial] = store.get();
                recorded[serial] = seconds;
            }
        }
    // The pointers borrow from open, so the Stores object must outlive this map.
    return found;
}

int History(const Context& context, const HistoryQuery& query)
{
    // The switch is handled before the time forms are parsed; the rest of the query has no effect
    // with it.
    if (query.recording)
        return SetRecording(context, *query.recording);
    // One reading serves both ends of the span, so "24h" without an end covers exactly 86400000
    // ms.
    const std::int64_t nowMs = NowMs(context);
    const auto fromMs = text::ParseTimeForm(query.since, nowMs);
    const auto toMs = query.until ? text::ParseTimeForm(*query.until, nowMs) : std::optional<std::int64_t>(nowMs);
    // If fromMs was parsed, toMs is what failed, and that takes a given until; so *query.until
    // holds a value whenever it is quoted.
    if (!fromMs || !toMs)
        return context.fail(ExitUsage, "history: " + (fromMs ? *query.until : query.since) +
                                           ": use a span back from now (24h, 7d, 90m) or a UTC date (2026-12-01, "
                                           "2026-12-01T10:00)");
    // Equal ends are refused too, as the span would be empty.
    if (*fromMs >= *toMs)
        return context.fail(ExitUsage, "history: --since must come before --until");

    const Stores stores(context.environment);
    // The notice goes to standard error to keep CSV and JSON output parseable, and it does not end
    // the query, since the user's store may still answer.
    if (const std::string notice = history::UnreadableSystemStoreNotice(context.environment.systemHistoryStore);
        !notice.empty())
        context.err << "tempravoxctl: " << notice << '\n';
    auto units = stores.units(*fromMs, *toMs);
    if (query.serial) {
        // The map is keyed by UTF-16 and the query is UTF-8, so each key is converted and compared
        // instead of looked up.
        const auto found = std::find_if(units.begin(), units.end(),
                                        [&](const auto& u) { return unit::Utf8(u.first) == *query.serial; });
        if (found == units.end())
            return context.fail(ExitNoSuchUnit, "history: nothing was recorded of unit " + TerminalText(*query.serial));
        // The braced list copies the entry before the assignment clears the map that found points
        // into.
        units = {*found};
    }
    // Whatever the form: nothing recorded is status 3 (a CSV would be a header alone).
    if (units.empty())
        return context.fail(ExitNoSuchUnit, "history: nothing recorded yet (tempravoxctl record, the window or the "
                                             "monitor record while a unit is open)");

    if (query.csv && !query.events) {
        context.out << history::SampleCsvHeader(true);
        for (const auto& [serial, store] : units)
            WriteSamplesCsv(context, *store, serial, *fromMs, *toMs);
        return ExitOk;
    }
    if (query.events) {
        if (query.csv)
            context.out << history::EventCsvHeader(true);
        // Rows of all units are gathered here and dumped once after the loops, so the output is
        // one JSON document, and [] when there are no events.
        json all = json::array();
        for (const auto& [serial, store] : units) {
            const std::string shown = TerminalText(unit::Utf8(serial));
            const std::string serialField = history::CsvField(shown);
            for (const history::Event& e : store->events(serial, *fromMs, *toMs).value_or(std::vector<history::Event>{})) {
                if (context.json) {
                    all.push_back(EventJson(shown, e));
                } else if (query.csv) {
                    // The event is const here; the copy lets its detail be cleaned before the CSV
                    // row is built.
                    history::Event shownEvent = e;
                    shownEvent.detail = TerminalText(e.detail);
                    std::string line;
                    history::AppendEventCsv(line, shownEvent, &serialField);
                    context.out << line;
                } else {
                    context.out << text::UtcText(e.utcMs) << "  " << shown << "  " << history::EventKindName(e.kind);
                    // Duration and count appear only when they say something: 2500 ms prints as
                    // "2.5 s", and a count of 1 is left out.
                    if (e.durationMs > 0)
                        context.out << "  " << static_cast<double>(e.durationMs) / 1000.0 << " s";
                    if (e.count > 1)
                        context.out << "  x" << e.count;
                    if (!e.detail.empty())
                        context.out << "  " << TerminalText(e.detail);
                    context.out << "  (" << e.face << ")\n";
                }
            }
        }
        if (context.json)
            context.out << all.dump() << '\n';
        return ExitOk;
    }
    json all = json::array();
    for (const auto& [serial, store] : units) {
        const std::string shown = TerminalText(unit::Utf8(serial));
        // A summary that cannot be read is shown as a default one, so the unit still gets its
        // line.
        const history::Summary summary = store->summary(serial, *fromMs, *toMs).value_or(history::Summary{});
        if (context.json)
            all.push_back(SummaryJson(shown, summary));
        else
            context.out << shown << ": " << history::SummaryText(summary, nowMs) << '\n';
    }
    if (context.json)
        context.out << all.dump() << '\n';
    return ExitOk;
}

int Record(const Context& context)
{
    if (context.environment.historyStore.empty())
        return context.fail(ExitUsage, std::string("record: there is no history store for this user (") +
                                            history::StoreHomeVariable + " is not set)");
    history::Store store(context.environment.historyStore);
    const auto tellNotices = [&] {
        // Takes notices until an empty one comes back, so several waiting ones are all shown.
        for (std::string notice = store.takeNotice(); !notice.empty(); notice = store.takeNotice())
            context.err << "tempravoxctl: " << notice << '\n';
    };
    // Told before the switch is checked, so that what opening the store had to say is not lost
    // when the command ends there.
    tellNotices();
    if (!store.recordingEnabled())
        return context.fail(ExitUsage, "record: history recording is off (tempravoxctl history --recording on)");
    {
        // The monitor's loop: every unit opened as it comes, its messages kept on, re-opened when back.
        fleet::Fleet units(
            context.os, store, Face, [&context] { return NowMs(context) * 1000; },
            [&context](const std::u16string& serial, const history::Event& e) {
                context.out << text::UtcText(e.utcMs) << "  " << TerminalText(unit::Utf8(serial)) << "  "
                            << history::EventKindName(e.kind) << '\n';
                // Flushed per event so that a reader on a pipe sees it at once, not when the
                // buffer fills.
                context.out.flush();
            });
        // The stop request is tested before each round, the first included; one that is already
        // pending opens no unit.
        for (bool first = true; !context.environment.stopRequested(); first = false) {
            const fleet::NextRound next = units.step();
            // Looked at after the first step, which has had its chance to find units, and never
            // again, so the message appears at most once.
            if (first && units.units().empty())
                context.err << "tempravoxctl: record: no unit attached; waiting for one\n";
            tellNotices();
            fleet::WaitForNextRound(context.os, next, context.environment.stopWaitable);
        }
    }  // each open unit's recording ends here
    // The Fleet is destroyed at the end of the block above; notices left by closing its recordings
    // can only be told after that.
    tellNotices();
    return ExitOk;
}

void RecordSettingChanges(const Context& context, const std::u16string& serial,
                          const std::vector<history::SettingChange>& changes)
{
    // Returns before the store is opened, so a command that changed nothing does not touch it.
    if (changes.empty())
        return;
    const auto store = WritableStore(context);
    if (!store)
        return;
    for (const history::SettingChange& change : changes)
        (void)store->appendEvent(serial, history::SettingChangedEvent(NowMs(context), change, Face));
}

void RecordFactoryReset(const Context& context, const std::u16string& serial)
{
    const auto store = WritableStore(context);
    // The event is filled by position: a field inserted in history::Event would shift these
    // values.
    if (store)
        (void)store->appendEvent(serial, {NowMs(context), history::EventKind::FactoryReset, 0, 1, 0, NowMs(context),
                                          {}, Face});
}

}  // namespace ctl
