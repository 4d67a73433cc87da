/*
 * Turns the argument list into the call of one subcommand. Run builds a CommandLine, the Describe
 * functions register the subcommands with options that write into its fields, cli::Parse fills
 * them, and Dispatch calls the command that was given. The values refused here throw
 * CLI::ValidationError from inside the parse, so such a mistake ends the run before a unit is
 * opened. The options keep references and pointers into the CommandLine and the Context, so both
 * must stay where they are from the first Describe call until Dispatch returns.
 */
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
    // The callback outlives this call, so it copies the words and the name but keeps a reference
    // to the target, which must live as long as the App. The target stays empty when the option is
    // not given, which tells "not asked" from "off". The refusal and the type name read the first
    // two entries of the map, so words needs at least two.
    return app.add_option_function<std::string>(
                  name,
                  [&target, words, name](const std::string& word) {
                      // The keys must be in the folded form, or no spelling of the word would find
                      // them.
                      const auto found = words.find(CaseFolded(word));
                      if (found == words.end())
                          throw Refused(name, word, "use " + words.begin()->first + " or " +
                                                        std::next(words.begin())->first);
                      // The map sorts its keys, so help and refusal say "off or on" and "low or
                      // normal" whatever order the caller lists them in.
                      target = found->second;
                  },
                  help)
        ->type_name(words.begin()->first + "|" + std::next(words.begin())->first);
}

// What every firmware takes, for --help and for the refusal.
std::string FrequencyLimits()
{
    // The limits come from the protocol's constants, so the help, the refusal and the check in
    // FrequencyArgument change together.
    return "a number of hertz from " + HertzText(protocol::FractionalMin) + " up to " +
           HertzText(protocol::FractionalLimit) + " (not included); firmware up to 1.04 takes whole hertz from " +
           HertzText(protocol::WholeHertzMin) + " to " + HertzText(protocol::WholeHertzMax);
}

// A frequency no firmware takes is a mistake on the command line, not a refusal of the unit's.
double FrequencyArgument(const std::string& text)
{
    // Text that is no number gives an empty optional and is refused like one out of range. The
    // range is half open: FractionalMin itself passes, FractionalLimit itself does not. The
    // narrower range of older firmware cannot be checked here, as no unit is open yet.
    const std::optional<double> hz = ParseHertz(text);
    if (!hz || *hz < protocol::FractionalMin || *hz >= protocol::FractionalLimit)
        throw Refused("--frequency", text, "use " + FrequencyLimits());
    return *hz;
}

}  // namespace

int Context::fail(int status, const std::string& message) const
{
    // Returning the status lets a command report and leave in one statement, as Dispatch does.
    err << "tempravoxctl: " << message << '\n';
    return status;
}

namespace {

// What the command line asked: the subcommand given and the values of its options.
struct CommandLine {
    // Owns the subcommands that the pointers below refer to, so they are valid only as long as
    // this object.
    CLI::App app;
    bool* json = nullptr;  // the Context's
    // Empty when --serial was not given; OpenUnit gets it as it is. The history and stability
    // commands keep a serial of their own in their queries.
    std::optional<std::string> serial;
    std::uint64_t count = 0;
    Settings settings;
    bool confirmed = false;
    HistoryQuery history;
    StabilityQuery stability;
    // These are null until the Describe functions have run. Dispatch dereferences them without a
    // check, so each one must be set before it is called, also for subcommands that were not
    // given.
    CLI::App* list = nullptr;
    CLI::App* status = nullptr;
    CLI::App* watch = nullptr;
    CLI::App* set = nullptr;
    CLI::App* reset = nullptr;
    CLI::App* doctor = nullptr;
    CLI::App* metrics = nullptr;
    CLI::App* historyCommand = nullptr;
    CLI::App* record = nullptr;
    CLI::App* stabilityCommand = nullptr;

    // The callback captures this object's address, so a CommandLine must not be copied or moved
    // once an option has been added.
    void addSerial(CLI::App* command)
    {
        command->add_option_function<std::string>(
            "--serial", [this](const std::string& s) { serial = s; },
            "The unit's serial number; needed when several are attached")
            ->type_name("SERIAL");
    }
    // The flag is bound to the bool that json points to, so the pointer must be set before the
    // first call. All subcommands share that bool, which works because one run takes at most one
    // of them.
    void addJson(CLI::App* command, const char* what) { command->add_flag("--json", *json, what); }
};

// A whole number of solutions, 0 or more: digits alone, and no more than the count holds (beyond it
// the parser would take its largest).
CLI::Validator CountValidator()
{
    // A CLI11 validator answers with an empty string to accept and with the message to refuse.
    return CLI::Validator(
        [](const std::string& text) {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // The whole text must be used up: "12x" yields 12 but stops at the x, "-1" is an error
            // for an unsigned type, and 18446744073709551616, one above the largest 64-bit count,
            // is out of range. All three are refused, "0" is accepted.
            const bool whole = !text.empty() && error == std::errc() && stop == end;
            return whole ? std::string() : "'" + text + "': use a whole number, 0 or more";
        },
        "N");
}

void DescribeSet(CommandLine& line)
{
    // The callbacks below capture this reference, which refers to the field of the caller's
    // CommandLine and so outlives this function.
    Settings& settings = line.settings;
    CLI::App* set = line.set = line.app.add_subcommand("set", "Change settings, each checked before anything is sent");
    line.addSerial(set);
    set->add_option_function<std::string>(
           "--frequency", [&settings](const std::string& text) { settings.frequencyHz = FrequencyArgument(text); },
           "Output frequency: " + FrequencyLimits())
        ->type_name("HZ");
    AddChoice<bool>(*set, "--output", settings.output, {{"on", true}, {"off", false}}, "RF output on or off");
    // The setting is stored as "low power", so low maps to true and normal to false.
    AddChoice<bool>(*set, "--power", settings.lowPower, {{"low", true}, {"normal", false}}, "Output power");
    AddChoice<bool>(*set, "--fll", settings.fll, {{"on", true}, {"off", false}}, "FLL mode");
    set->add_option_function<std::string>(
           "--gnss",
           [&settings](const std::string& text) {
               // An empty optional means that the text was not understood. "none" is a valid
               // answer and must therefore come back as a value, not as an empty optional.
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
               // As for --gnss, the result is stored first and then tested; the throw ends the
               // parse, so an empty value from a bad name is never sent.
               settings.dynamicModel = ParseDynamicModel(name);
               if (!settings.dynamicModel)
                   throw Refused("--model", name, "use stationary, portable or airborne");
           },
           "Receiver dynamic model: stationary, portable or airborne (any case)")
        ->type_name("NAME");
    line.addJson(set, "The status afterwards as one JSON object");
}

// list, status, watch, set, reset, doctor and metrics: the commands on the units themselves.
void DescribeUnitCommands(CommandLine& line)
{
    line.list = line.app.add_subcommand("list", "Every attached unit: serial number, firmware and access");
    line.addJson(line.list, "One JSON array of units");

    line.status = line.app.add_subcommand("status", "A unit's identity, firmware and configuration");
    line.addSerial(line.status);
    line.addJson(line.status, "One JSON object");

    line.watch = line.app.add_subcommand("watch", "One line per navigation solution, until Ctrl-C");
    line.addSerial(line.watch);
    // The validator sees the text before CLI11 converts it, which is why it can refuse what the
    // conversion would clamp.
    line.watch->add_option("--count", line.count, "Stop after this many solutions (0: never)")->check(CountValidator());
    line.addJson(line.watch, "One JSON object per line (JSON Lines)");

    DescribeSet(line);

    line.reset = line.app.add_subcommand("reset", "Factory defaults; without --yes only says what it would do");
    line.addSerial(line.reset);
    // Stays false unless --yes is given, and Reset receives it as its confirmation.
    line.reset->add_flag("--yes", line.confirmed, "Do it");
    line.addJson(line.reset, "The status afterwards as one JSON object");

    line.doctor = line.app.add_subcommand("doctor", "Why a unit is or is not reachable, and how to fix it");
    line.addJson(line.doctor, "One JSON object");

    line.metrics = line.app.add_subcommand("metrics", "Every unit's state in the Prometheus text format");
}

// history and record: what the history store kept, and recording into it.
void DescribeHistory(CommandLine& line)
{
    HistoryQuery& query = line.history;
    CLI::App* history = line.historyCommand =
        line.app.add_subcommand("history", "What the units did: a summary, the events or the samples of a span");
    // Does not use addSerial, because the value goes into the query and leaving it out is no error
    // here: it means every unit.
    history->add_option_function<std::string>(
        "--serial", [&query](const std::string& s) { query.serial = s; }, "The unit's serial number; every unit without");
    history->add_option("--since", query.since, "Start: 24h, 7d, 90m back from now, or a UTC date 2026-12-01[T10:00]")
        ->type_name("WHEN");
    history->add_option_function<std::string>(
                "--until", [&query](const std::string& s) { query.until = s; }, "End, as --since; now without")
        ->type_name("WHEN");
    history->add_flag("--events", query.events, "The events: losses, faults, settings changed, ...");
    history->add_flag("--csv", query.csv, "The samples (with --events, the events) as CSV");
    // Three outcomes matter: on, off and not given, which is why the target is an optional and not
    // a flag.
    AddChoice<bool>(*history, "--recording", query.recording, {{"off", false}, {"on", true}},
                    "Switch recording on, or off (deletes what was kept)");
    line.addJson(history, "One JSON array");
    line.record = line.app.add_subcommand("record", "Record every attached unit into the history, until Ctrl-C");
}

void DescribeStability(CommandLine& line)
{
    StabilityQuery& query = line.stability;
    CLI::App* stability = line.stabilityCommand = line.app.add_subcommand(
        "stability", "ADEV and its family of a unit's receiver clock (from the history) or of a counter's log");
    stability->add_option_function<std::string>(
        "--serial", [&query](const std::string& s) { query.serial = s; },
        "The unit's serial number; needed when several were recorded")
        ->type_name("SERIAL");
    stability->add_option("--since", query.since, "Start, as for history (24h without)")->type_name("WHEN");
    stability->add_option_function<std::string>(
                  "--until", [&query](const std::string& s) { query.until = s; }, "End, as --since; now without")
        ->type_name("WHEN");
    stability->add_flag("--drift", query.drift, "The receiver's clock drift (frequency) in place of its bias (phase)");
    stability->add_option_function<std::string>(
                  "--input", [&query](const std::string& s) { query.input = s; },
                  "A counter's log, one value a line (- for standard input)")
        ->type_name("FILE");
    // To the parser these three are independent flags, so Stability receives whichever combination
    // was given.
    stability->add_flag("--phase", query.phase, "The values are phase (time error) in seconds");
    stability->add_flag("--frequency", query.frequency, "The values are fractional frequency (with --nominal: hertz)");
    stability->add_flag("--timestamps", query.timestamps, "The values are event timestamps in seconds");
    stability->add_option_function<std::string>(
                  "--nominal", [&query](const std::string& s) { query.nominal = s; },
                  "The nominal frequency the hertz of --frequency are against")
        ->type_name("HZ");
    stability->add_option("--tau0", query.tau0, "The interval between values, seconds (1 without)")->type_name("S");
    // Columns count from 1, and both ends of the range are accepted; 0 is refused while parsing.
    stability->add_option("--column", query.column, "The column the values are in (1 without)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000));
    stability->add_option("--statistic", query.statistic, "adev, oadev (without), mdev, tdev, hdev, ohdev, totdev, mtie or tierms")
        ->type_name("NAME");
    stability->add_option("--taus", query.taus, "octave (without), decade, all, or taus in seconds: 1,10,100")
        ->type_name("SET");
    stability->add_flag("--csv", query.csv, "The rows as CSV");
    line.addJson(stability, "One JSON object");
}

// The subcommand parsed: those that need no open unit first, then the unit's.
int Dispatch(const CommandLine& line, const Context& context)
{
    // Run allows zero subcommands, so a bare call reaches this line and gets the list of names
    // with ExitUsage.
    if (line.app.get_subcommands().empty())
        return context.fail(ExitUsage, "a subcommand is needed: " + cli::SubcommandList(line.app) +
                                           " (see tempravoxctl --help)");
    if (line.list->parsed())
        return List(context);
    if (line.doctor->parsed())
        return Doctor(context);
    if (line.metrics->parsed())
        return Metrics(context);
    if (line.historyCommand->parsed())
        return History(context, line.history);
    if (line.record->parsed())
        return Record(context);
    if (line.stabilityCommand->parsed())
        return Stability(context, line.stability);
    // Tested before the session exists, so a set without any setting is reported as a usage error
    // even when no unit is attached.
    if (line.set->parsed() && !line.settings.any())
        return context.fail(ExitUsage, "set: nothing to set (see tempravoxctl set --help)");

    // Lives until the command below returns, so the command can use the unit for its whole run.
    unit::UnitSession session(context.os);
    // OpenUnit hands back a status only when it failed, and that becomes the exit status; an empty
    // result means the session is ready.
    if (const auto failed = OpenUnit(context, line.serial, session))
        return *failed;
    if (line.status->parsed())
        return Status(context, session);
    if (line.watch->parsed())
        return Watch(context, session, line.count);
    if (line.set->parsed())
        return Set(context, session, line.settings);
    // Only reset is left: the parser lets through one subcommand at most, and the others have
    // returned above. A new subcommand needs a branch of its own before this line, or it would end
    // up here.
    return Reset(context, session, line.confirmed);
}

}  // namespace

int Run(const std::vector<std::string>& args, platform::Platform& os, std::ostream& out, std::ostream& err,
        const Environment& environment)
{
    // Holds references to the arguments of Run, so it must not outlive this call.
    Context context{os, out, err, environment};
    CommandLine line;
    // Must come before the Describe functions, since addJson dereferences the pointer.
    line.json = &context.json;
    cli::Describe(line.app, "tempravoxctl",
                  "Lists, checks, sets and watches KSQ-5528 Tempravox units from a terminal, a script or a\n"
                  "monitoring system. See tempravoxctl(1) for the exit statuses and the JSON fields.");
    // Zero is allowed so that Dispatch can word the error for a missing subcommand itself.
    line.app.require_subcommand(0, 1);
    DescribeUnitCommands(line);
    DescribeHistory(line);
    DescribeStability(line);
    // A value means that the run ends with the parse, and it is the exit status; without one, the
    // fields of line are filled and Dispatch may read them.
    if (const auto exit = cli::Parse(line.app, args, out, err))
        return *exit;
    return Dispatch(line, context);
}

}  // namespace ctl
