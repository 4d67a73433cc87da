#include "ctl/ctl.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "cli/command_line.h"
#include "cli/usage_error.h"
#include "ctl/doctor.h"
#include "ctl/exit_status.h"
#include "ctl/history_commands.h"
#include "ctl/metrics.h"
#include "ctl/stability_command.h"
#include "ctl/unit_commands.h"
#include "ctl/unit_values.h"
#include "protocol/frequency_command.h"

namespace ctl {

namespace {

// "NAME: 'TEXT': ADVICE", the form of every value the command line refuses.
CLI::ValidationError Refused(const std::string& name, const std::string& text, const std::string& advice)
{
    return CLI::ValidationError(name, "'" + text + "': " + advice);
}

// --output on|off and the like: a word for a flag, in any case.
template <typename T>
CLI::Option* AddChoice(CLI::App& app, const std::string& name, std::optional<T>& target,
                       std::map<std::string, T> words, const std::string& help)
{
    return app.add_option_function<std::string>(
                  name,
                  [&target, words, name](const std::string& word) {
                      const auto found = words.find(CaseFolded(word));
                      if (found == words.end())
                          throw Refused(name, word, "use " + words.begin()->first + " or " +
                                                        std::next(words.begin())->first);
                      target = found->second;
                  },
                  help)
        ->type_name(words.begin()->first + "|" + std::next(words.begin())->first);
}

// What every firmware takes, for --help and for the refusal.
std::string FrequencyLimits()
{
    return "a number of hertz from " + HertzText(protocol::FractionalMin) + " up to " +
           HertzText(protocol::FractionalLimit) + " (not included); firmware up to 1.04 takes whole hertz from " +
           HertzText(protocol::WholeHertzMin) + " to " + HertzText(protocol::WholeHertzMax);
}

// A frequency no firmware takes is a mistake on the command line, not a refusal of the unit's.
double FrequencyArgument(const std::string& text)
{
    const std::optional<double> hz = ParseHertz(text);
    if (!hz || *hz < protocol::FractionalMin || *hz >= protocol::FractionalLimit)
        throw Refused("--frequency", text, "use " + FrequencyLimits());
    return *hz;
}

}  // namespace

int Context::fail(int status, const std::string& message) const
{
    err << "tempravoxctl: " << message << '\n';
    return status;
}

int Run(const std::vector<std::string>& args, platform::Platform& os, std::ostream& out, std::ostream& err,
        const Environment& environment)
{
    CLI::App app;
    cli::Describe(app, "tempravoxctl",
                  "Lists, checks, sets and watches KSQ-5528 Tempravox units from a terminal, a script or a\n"
                  "monitoring system. See tempravoxctl(1) for the exit statuses and the JSON fields.");
    app.require_subcommand(0, 1);
    Context context{os, out, err, environment};
    std::optional<std::string> serial;
    const auto addSerial = [&serial](CLI::App* command) {
        command->add_option_function<std::string>(
            "--serial", [&serial](const std::string& s) { serial = s; },
            "The unit's serial number; needed when several are attached")
            ->type_name("SERIAL");
    };
    const auto addJson = [&context](CLI::App* command, const char* what) {
        command->add_flag("--json", context.json, what);
    };

    CLI::App* list = app.add_subcommand("list", "Every attached unit: serial number, firmware and access");
    addJson(list, "One JSON array of units");

    CLI::App* status = app.add_subcommand("status", "A unit's identity, firmware and configuration");
    addSerial(status);
    addJson(status, "One JSON object");

    std::uint64_t count = 0;
    CLI::App* watch = app.add_subcommand("watch", "One line per navigation solution, until Ctrl-C");
    addSerial(watch);
    watch->add_option("--count", count, "Stop after this many solutions (0: never)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // Digits alone, and no more than the count holds (beyond it the parser would take its largest).
                std::uint64_t value = 0;
                const char* end = text.data() + text.size();
                const auto [stop, error] = std::from_chars(text.data(), end, value);
                const bool whole = !text.empty() && error == std::errc() && stop == end;
                return whole ? std::string() : "'" + text + "': use a whole number, 0 or more";
            },
            "N"));
    addJson(watch, "One JSON object per line (JSON Lines)");

    Settings settings;
    CLI::App* set = app.add_subcommand("set", "Change settings, each checked before anything is sent");
    addSerial(set);
    set->add_option_function<std::string>(
           "--frequency", [&settings](const std::string& text) { settings.frequencyHz = FrequencyArgument(text); },
           "Output frequency: " + FrequencyLimits())
        ->type_name("HZ");
    AddChoice<bool>(*set, "--output", settings.output, {{"on", true}, {"off", false}}, "RF output on or off");
    AddChoice<bool>(*set, "--power", settings.lowPower, {{"low", true}, {"normal", false}}, "Output power");
    AddChoice<bool>(*set, "--fll", settings.fll, {{"on", true}, {"off", false}}, "FLL mode");
    set->add_option_function<std::string>(
           "--gnss",
           [&settings](const std::string& text) {
               settings.constellations = ParseConstellations(text);
               if (!settings.constellations)
                   throw Refused("--gnss", text,
                                 "name gps, sbas, galileo, beidou or glonass, separated by commas; none for no "
                                 "constellation at all");
           },
           "Constellations, separated by commas: gps, sbas, galileo, beidou, glonass; or none (any case)")
        ->type_name("LIST");
    set->add_option_function<std::string>(
           "--model",
           [&settings](const std::string& name) {
               settings.dynamicModel = ParseDynamicModel(name);
               if (!settings.dynamicModel)
                   throw Refused("--model", name, "use stationary, portable or airborne");
           },
           "Receiver dynamic model: stationary, portable or airborne (any case)")
        ->type_name("NAME");
    addJson(set, "The status afterwards as one JSON object");

    bool confirmed = false;
    CLI::App* reset = app.add_subcommand("reset", "Factory defaults; without --yes only says what it would do");
    addSerial(reset);
    reset->add_flag("--yes", confirmed, "Do it");
    addJson(reset, "The status afterwards as one JSON object");

    CLI::App* doctor = app.add_subcommand("doctor", "Why a unit is or is not reachable, and how to fix it");
    addJson(doctor, "One JSON object");

    CLI::App* metrics = app.add_subcommand("metrics", "Every unit's state in the Prometheus text format");

    HistoryQuery query;
    CLI::App* history = app.add_subcommand("history", "What the units did: a summary, the events or the samples of a span");
    history->add_option_function<std::string>(
        "--serial", [&query](const std::string& s) { query.serial = s; }, "The unit's serial number; every unit without");
    history->add_option("--since", query.since, "Start: 24h, 7d, 90m back from now, or a UTC date 2026-12-01[T10:00]")
        ->type_name("WHEN");
    history->add_option_function<std::string>(
                "--until", [&query](const std::string& s) { query.until = s; }, "End, as --since; now without")
        ->type_name("WHEN");
    history->add_flag("--events", query.events, "The events: losses, faults, settings changed, ...");
    history->add_flag("--csv", query.csv, "The samples (with --events, the events) as CSV");
    AddChoice<bool>(*history, "--recording", query.recording, {{"off", false}, {"on", true}},
                    "Switch recording on, or off (deletes what was kept)");
    addJson(history, "One JSON array");
    CLI::App* record = app.add_subcommand("record", "Record every attached unit into the history, until Ctrl-C");

    StabilityQuery stabilityQuery;
    CLI::App* stability = app.add_subcommand(
        "stability", "ADEV and its family of a unit's receiver clock (from the history) or of a counter's log");
    stability->add_option_function<std::string>(
        "--serial", [&stabilityQuery](const std::string& s) { stabilityQuery.serial = s; },
        "The unit's serial number; needed when several were recorded")
        ->type_name("SERIAL");
    stability->add_option("--since", stabilityQuery.since, "Start, as for history (24h without)")->type_name("WHEN");
    stability->add_option_function<std::string>(
                  "--until", [&stabilityQuery](const std::string& s) { stabilityQuery.until = s; },
                  "End, as --since; now without")
        ->type_name("WHEN");
    stability->add_flag("--drift", stabilityQuery.drift, "The receiver's clock drift (frequency) in place of its bias (phase)");
    stability->add_option_function<std::string>(
                  "--input", [&stabilityQuery](const std::string& s) { stabilityQuery.input = s; },
                  "A counter's log, one value a line (- for standard input)")
        ->type_name("FILE");
    stability->add_flag("--phase", stabilityQuery.phase, "The values are phase (time error) in seconds");
    stability->add_flag("--frequency", stabilityQuery.frequency, "The values are fractional frequency (with --nominal: hertz)");
    stability->add_flag("--timestamps", stabilityQuery.timestamps, "The values are event timestamps in seconds");
    stability->add_option_function<std::string>(
                  "--nominal", [&stabilityQuery](const std::string& s) { stabilityQuery.nominal = s; },
                  "The nominal frequency the hertz of --frequency are against")
        ->type_name("HZ");
    stability->add_option("--tau0", stabilityQuery.tau0, "The interval between values, seconds (1 without)")->type_name("S");
    stability->add_option("--column", stabilityQuery.column, "The column the values are in (1 without)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000));
    stability->add_option("--statistic", stabilityQuery.statistic,
                          "adev, oadev (without), mdev, tdev, hdev, ohdev, totdev, mtie or tierms")
        ->type_name("NAME");
    stability->add_option("--taus", stabilityQuery.taus, "octave (without), decade, all, or taus in seconds: 1,10,100")
        ->type_name("SET");
    stability->add_flag("--csv", stabilityQuery.csv, "The rows as CSV");
    addJson(stability, "One JSON object");

    if (const auto exit = cli::Parse(app, args, out, err))
        return *exit;

    if (app.get_subcommands().empty())
        return context.fail(ExitUsage, "a subcommand is needed: " + cli::SubcommandList(app) + " (see tempravoxctl --help)");
    if (list->parsed())
        return List(context);
    if (doctor->parsed())
        return Doctor(context);
    if (metrics->parsed())
        return Metrics(context);
    if (history->parsed())
        return History(context, query);
    if (record->parsed())
        return Record(context);
    if (stability->parsed())
        return Stability(context, stabilityQuery);
    if (set->parsed() && !settings.any())
        return context.fail(ExitUsage, "set: nothing to set (see tempravoxctl set --help)");

    unit::UnitSession session(os);
    if (const auto failed = OpenUnit(context, serial, session))
        return *failed;
    if (status->parsed())
        return Status(context, session);
    if (watch->parsed())
        return Watch(context, session, count);
    if (set->parsed())
        return Set(context, session, settings);
    return Reset(context, session, confirmed);
}

}  // namespace ctl
