/*
 * Computes a stability statistic over a series of phase values and prints it as JSON, CSV or a
 * table. The series comes from a counter's log, read from a file or the environment's input
 * stream, or from a unit's receiver clock in the history stores. Stability parses what both
 * sources share, the statistic and the taus, and then picks one source, which makes its own checks
 * before it calls Print. Errors return through context.fail ahead of Print, so a failed command
 * leaves no partial result on the output.
 */
#include "ctl/stability_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "ctl/exit_status.h"
#include "ctl/history_commands.h"
#include "ctl/unit_values.h"
#include "history/receiver_clock.h"
#include "stability/counter_input.h"
#include "stability/report.h"
#include "text/utc_text.h"
#include "unit/unit_strings.h"

namespace ctl {

namespace {

constexpr const char* Command = "stability: ";

// The heading and notes reach only the table form, and jsonMembers only the JSON form. The notes
// are written directly before the table, so notes that are not empty must end their own last line.
// JSON would win over CSV, but Stability refuses the two together.
void Print(const Context& context, const stability::Analysis& analysis, const std::string& heading,
           const std::string& notes, const std::string& jsonMembers, bool csv)
{
    if (context.json)
        context.out << stability::Json(analysis, jsonMembers) << '\n';
    else if (csv)
        context.out << stability::Csv(analysis);
    else
        context.out << heading << '\n' << notes << stability::Table(analysis);
}

std::optional<double> PositiveNumber(const std::string& text)
{
    double value = 0;
    // from_chars ignores the locale and accepts neither leading spaces nor a plus sign. It stops
    // at the first character it cannot use, so end must be the end of the text: "10e6" gives
    // 10000000, while "10MHz" stops at the M and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan"; a NaN would pass the test for value <= 0, so isfinite
    // has to catch it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

int FromCounter(const Context& context, const StabilityQuery& query, stability::Statistic statistic,
                const stability::TauSet& taus)
{
    // The flags add up as integers, so none gives 0 and two give 2; only exactly one gets through.
    // The choice of kind below relies on this, as its last branch takes timestamps without testing
    // the flag.
    const int kinds = query.phase + query.frequency + query.timestamps;
    if (kinds != 1)
        return context.fail(ExitUsage, std::string(Command) + "--input needs one of --phase, --frequency, --timestamps");
    stability::CounterFormat format;
    format.kind = query.phase       ? stability::CounterFormat::Kind::Phase
                  : query.frequency ? stability::CounterFormat::Kind::Frequency
                                    : stability::CounterFormat::Kind::Timestamps;
    format.column = query.column;
    const auto tau0 = stability::ParseTimestamp(query.tau0);
    // The zero test needs both parts: 0.1 has 0 whole seconds but attoseconds above zero, and is
    // accepted.
    if (!tau0 || tau0->seconds < 0 || (tau0->seconds == 0 && tau0->attoseconds == 0))
        return context.fail(ExitUsage, std::string(Command) + "--tau0 " + TerminalText(query.tau0) +
                                           ": use a number of seconds above zero");
    format.tau0 = *tau0;
    if (query.nominal) {
        // A nominal frequency is optional with --frequency and refused with the other kinds, where
        // it would have no effect.
        if (!query.frequency)
            return context.fail(ExitUsage, std::string(Command) + "--nominal goes with --frequency");
        format.nominalHertz = PositiveNumber(*query.nominal);
        if (!format.nominalHertz)
            return context.fail(ExitUsage, std::string(Command) + "--nominal " + TerminalText(*query.nominal) +
                                               ": use a frequency in hertz above zero");
    }
    const std::string name = *query.input == "-" ? std::string("standard input") : TerminalText(*query.input);
    // Declared outside the branch because in may point to it until the reading is done.
    std::ifstream file;
    std::istream* in = context.environment.input;
    if (*query.input != "-") {
        file.open(*query.input, std::ios::binary);
        if (!file)
            return context.fail(ExitUsage, std::string(Command) + name + ": cannot be read");
        in = &file;
    }
    // Only "-" can get here with a null stream, as the branch above sets in to the opened file.
    if (!in)
        return context.fail(ExitUsage, std::string(Command) + "there is no standard input to read");
    auto read = stability::ReadCounterPhase(*in, format);
    // The line number follows the input's name, as in "log.txt:12: ", so the bad line can be found
    // in an editor.
    if (const auto* error = std::get_if<stability::InputError>(&read))
        return context.fail(ExitUsage, std::string(Command) + name + ":" + std::to_string(error->line) + ": " +
                                           TerminalText(error->message));
    // A reference into read, which therefore has to stay alive and unchanged while phase is used.
    const std::vector<double>& phase = std::get<std::vector<double>>(read);
    // Looks at the number of points alone, so too little data gets its own message. The test after
    // Analyse catches the other case: enough points, but none of the taus asked for gave a row.
    if (stability::MaxFactor(statistic, phase.size()) < 1)
        return context.fail(ExitUsage, std::string(Command) + name + ": " + std::to_string(phase.size()) +
                                           " phase points are too few for " +
                                           std::string(stability::Title(statistic)));
    const double tau0Seconds = stability::Seconds(format.tau0);
    const stability::Analysis analysis = stability::Analyse(phase, tau0Seconds, statistic, taus);
    if (analysis.rows.empty())
        return context.fail(ExitUsage, std::string(Command) + "none of the taus asked for fits " +
                                           std::to_string(phase.size()) + " points at tau0 " +
                                           stability::Number(tau0Seconds) + " s");
    const char* what = query.phase ? "phase" : query.timestamps ? "event timestamps" : "frequency";
    Print(context, analysis,
          std::string(stability::Title(statistic)) + " of " + name + " (" + what + ", tau0 " +
              stability::Number(tau0Seconds) + " s, " + std::to_string(phase.size()) + " phase points)",
          "", "", query.csv);
    return ExitOk;
}

int FromHistory(const Context& context, const StabilityQuery& query, stability::Statistic statistic,
                const stability::TauSet& taus)
{
    // These options describe a counter's values, so they are refused here rather than silently
    // ignored.
    if (query.phase || query.frequency || query.timestamps || query.nominal)
        return context.fail(ExitUsage, std::string(Command) + "--phase, --frequency, --timestamps and --nominal go with --input");
    const std::int64_t nowMs = NowMs(context);
    const auto fromMs = text::ParseTimeForm(query.since, nowMs);
    const auto toMs = query.until ? text::ParseTimeForm(*query.until, nowMs) : std::optional<std::int64_t>(nowMs);
    // As in History, a parsed start means that the given end is what failed, so *query.until can
    // be quoted.
    if (!fromMs || !toMs)
        return context.fail(ExitUsage, std::string(Command) + TerminalText(fromMs ? *query.until : query.since) +
                                           ": use a span back from now (24h, 7d, 90m) or a UTC date (2026-12-01, "
                                           "2026-12-01T10:00)");
    if (*fromMs >= *toMs)
        return context.fail(ExitUsage, std::string(Command) + "--since must come before --until");
    const Stores stores(context.environment);
    const auto units = stores.units(*fromMs, *toMs);
    // Stays at the end in three cases: the serial is unknown, nothing was recorded, or several
    // units were recorded and none was named. The messages below tell them apart.
    auto found = units.end();
    if (query.serial)
        found = std::find_if(units.begin(), units.end(), [&](const auto& u) { return unit::Utf8(u.first) == *query.serial; });
    else if (units.size() == 1)
        found = units.begin();
    if (found == units.end()) {
        if (!query.serial && units.size() > 1)
            return context.fail(ExitNoSuchUnit, std::string(Command) + "several units were recorded: name one with --serial");
        return context.fail(ExitNoSuchUnit, std::string(Command) + "nothing was recorded of " +
                                                (query.serial ? "unit " + TerminalText(*query.serial) : std::string("any unit")));
    }
    const std::string shown = TerminalText(unit::Utf8(found->first));
    const history::ClockSource source = query.drift ? history::ClockSource::Drift : history::ClockSource::Bias;
    const history::ClockAnalysis a = history::AnalyseReceiverClock(
        history::ReceiverClockOf(*found->second, found->first, *fromMs, *toMs), source, statistic, taus);
    // Tested first, because a failed read could otherwise be reported as a span without data, and
    // it has a different exit status.
    if (a.clock.readFailed)
        return context.fail(ExitUnitFailed, std::string(Command) + "the history store could not be read");
    // The message below dereferences stretch(), so this test has to come before it.
    if (!a.stretch())
        return context.fail(ExitNoSuchUnit, std::string(Command) + "unit " + shown +
                                                " has no second in the span with a fix and the receiver's clock");
    // The number of phase points is printed as seconds, which takes the stretch to hold one point
    // per second.
    if (a.analysis.rows.empty())
        return context.fail(ExitNoSuchUnit, std::string(Command) + "the longest stretch without a gap, " +
                                                std::to_string(a.stretch()->phase.size()) + " s, is too short for " +
                                                std::string(stability::Title(statistic)));
    Print(context, a.analysis,
          std::string(stability::Title(statistic)) + " of unit " + shown + ": " + history::ClockSourceTitle(source),
          history::ClockAnalysisNotes(a), history::ClockJsonMembers(a, shown), query.csv);
    return ExitOk;
}

}  // namespace

int Stability(const Context& context, const StabilityQuery& query)
{
    // The statistic and the taus are checked before the source is chosen, so a mistake in them is
    // reported without opening a file or a store.
    const auto statistic = stability::StatisticNamed(query.statistic);
    if (!statistic)
        return context.fail(ExitUsage, std::string(Command) + "--statistic " + TerminalText(query.statistic) +
                                           ": use adev, oadev, mdev, tdev, hdev, ohdev, totdev, mtie or tierms");
    const auto taus = stability::ParseTauSet(query.taus);
    if (!taus)
        return context.fail(ExitUsage, std::string(Command) + "--taus " + TerminalText(query.taus) +
                                           ": use octave, decade, all or taus in seconds (1,10,100)");
    if (context.json && query.csv)
        return context.fail(ExitUsage, std::string(Command) + "--json and --csv: one or the other");
    // An input selects the counter's log. A serial or drift with it is refused, since FromCounter
    // looks at neither.
    if (query.input)
        return query.serial || query.drift ? context.fail(ExitUsage, std::string(Command) + "--input reads a counter's log; --serial and --drift read the history")
                                           : FromCounter(context, query, *statistic, *taus);
    return FromHistory(context, query, *statistic, *taus);
}

}  // namespace ctl
