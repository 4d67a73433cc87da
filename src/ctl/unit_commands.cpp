/*
 * Carries out the commands that talk to attached units. OpenUnit picks exactly one unit and opens
 * the session that Status, Watch, Set and Reset then work on; List only reads the listing and
 * opens nothing. Set checks the whole request against the firmware before it sends anything, and
 * both Set and a confirmed Reset end in Status, so the user sees what the unit reports afterwards.
 * Unit errors become an exit status and a message through Failed.
 */
#include "ctl/unit_commands.h"

#include "ctl/exit_status.h"
#if TEMPRAVOX_HAVE_HISTORY
#include "ctl/history_commands.h"
#endif
#include "ctl/unit_values.h"
#include "protocol/constellations.h"
#include "protocol/frequency_command.h"
#include "unit/navigation.h"
#include "unit/unit_listing.h"
#include "unit/unit_strings.h"

namespace ctl {

namespace {

// The window's poll interval after a read; on the simulated bus the pause is what moves its clock.
constexpr std::uint32_t PollIntervalMs = 10;
// Between the commands of one `set`, as the factory reset pauses between its commands.
constexpr std::uint32_t PauseBetweenCommandsMs = 10;

// A serial number the user typed, quoted so that an empty one shows.
std::string AskedSerial(const std::string& serial) { return "\"" + TerminalText(serial) + "\""; }

// Joined with ", " for messages, each serial passed through TerminalText like other text that goes
// to the terminal.
std::string SerialList(const std::vector<unit::UnitListing>& units)
{
    std::string text;
    for (const unit::UnitListing& u : units)
        text += (text.empty() ? "" : ", ") + TerminalText(unit::Utf8(u.serial));
    return text;
}

// Errors are grouped by what a script can do about them: attach or choose a unit, fix access or
// firmware, change the setting. An error not named here counts as ExitUnitFailed.
int ExitFor(unit::UnitError error)
{
    switch (error) {
    case unit::UnitError::None:
        return ExitOk;
    case unit::UnitError::NotFound:
        return ExitNoSuchUnit;
    case unit::UnitError::PermissionDenied:
    case unit::UnitError::Unusable:
    case unit::UnitError::RefusedFirmware:
    case unit::UnitError::ReportTooShort:
        return ExitUnitUnusable;
    case unit::UnitError::OutOfRange:
    case unit::UnitError::NotSupported:
    case unit::UnitError::NotAllowed:
        return ExitRefused;
    default:
        return ExitUnitFailed;
    }
}

// Translates what the listing found into the error that opening would give, so that both share one
// message and one exit status.
unit::UnitError ProblemError(unit::OpenProblem problem)
{
    switch (problem) {
    case unit::OpenProblem::PermissionDenied:
        return unit::UnitError::PermissionDenied;
    case unit::OpenProblem::RefusedFirmware:
        return unit::UnitError::RefusedFirmware;
    case unit::OpenProblem::Unusable:
        return unit::UnitError::Unusable;
    case unit::OpenProblem::None:
        break;
    }
    return unit::UnitError::None;
}

int Failed(const Context& context, unit::UnitError error) { return context.fail(ExitFor(error), unit::Describe(error)); }

// Every setting checked against the firmware before anything is sent.
std::optional<std::string> RefusalOf(const Settings& s, protocol::Firmware f)
{
    const std::string firmware = "firmware " + protocol::FirmwareText(f);
    // Checked first, and the message depends on the firmware: one that takes whole hertz only
    // names its own range. The first refusal found is the one returned.
    if (s.frequencyHz && !protocol::FrequencyFits(f, *s.frequencyHz))
        return protocol::TakesWholeHertzOnly(f)
                   ? firmware + " takes whole hertz from 1 to 1200000000 Hz, not " + HertzText(*s.frequencyHz)
                   : firmware + " takes 0.9 Hz up to 1600000001 Hz (not included), not " + HertzText(*s.frequencyHz);
    // Either option alone is enough to refuse the whole request, even if its other settings would
    // fit.
    if ((s.fll || s.lowPower) && !protocol::HasOutputOptions(f))
        return firmware + " has neither FLL mode nor reduced output power (they came with 1.06)";
    if ((s.constellations || s.dynamicModel) && !protocol::HasReceiverSettings(f))
        return firmware + " has no constellation or dynamic model setting (they came with 1.07)";
    // Comes after the firmware check, so a combination is judged only where the firmware has the
    // setting at all.
    if (s.constellations && !protocol::ConstellationsAllowed(*s.constellations))
        return std::string(unit::Describe(unit::UnitError::NotAllowed));
    return std::nullopt;
}

}  // namespace

int List(const Context& context)
{
    const std::vector<unit::UnitListing> units = unit::ListUnits(context.os);
    // Standard output stays empty for scripts; a person at the terminal learns why nothing came.
    if (units.empty() && context.environment.errorsToTerminal)
        context.err << "tempravoxctl: no unit attached (tempravoxctl doctor tells why one is not seen)\n";
    if (context.json) {
        nlohmann::json list = nlohmann::json::array();
        for (const unit::UnitListing& u : units)
            list.push_back(ListingJson(u));
        context.out << list.dump() << '\n';
        return ExitOk;
    }
    // One unit a line with tabs between serial, firmware and access, so that scripts can split it.
    // Units with an open problem are listed too.
    for (const unit::UnitListing& u : units)
        context.out << TerminalText(unit::Utf8(u.serial)) << '\t' << protocol::FirmwareText(u.firmware()) << '\t'
                    << unit::AccessText(u.openProblem) << '\n';
    return ExitOk;
}

// An empty result means the session is open. A number is the exit status of a failure that has
// already been reported, and the caller should just return it.
std::optional<int> OpenUnit(const Context& context, const std::optional<std::string>& serial,
                            unit::UnitSession& session)
{
    const std::vector<unit::UnitListing> units = unit::ListUnits(context.os);
    // Points into units, so it is valid only while that list lives and is not changed.
    const unit::UnitListing* chosen = nullptr;
    if (serial) {
        // Counts all matches but keeps the first; with two the request is refused below rather
        // than sent to either.
        std::size_t matches = 0;
        for (const unit::UnitListing& u : units)
            if (unit::Utf8(u.serial) == *serial && matches++ == 0)
                chosen = &u;
        // A setting meant for one unit must not reach another that happens to be listed first.
        if (matches > 1)
            return context.fail(ExitNoSuchUnit, std::to_string(matches) + " attached units have serial number " +
                                                    AskedSerial(*serial) +
                                                    "; tempravoxctl cannot tell them apart: leave one attached");
        if (!chosen)
            return context.fail(ExitNoSuchUnit, "no unit with serial number " + AskedSerial(*serial) +
                                                    " is attached" +
                                                    (units.empty() ? "" : " (attached: " + SerialList(units) + ")"));
    } else if (units.empty()) {
        return context.fail(ExitNoSuchUnit, "no unit is attached (tempravoxctl doctor tells why one is not seen)");
    } else if (units.size() > 1) {
        return context.fail(ExitNoSuchUnit,
                            "several units are attached; choose one with --serial: " + SerialList(units));
    } else {
        chosen = &units.front();
    }
    // A problem known from the listing is reported without trying to open the unit.
    if (chosen->openProblem != unit::OpenProblem::None)
        return Failed(context, ProblemError(chosen->openProblem));
    if (const unit::UnitError error = session.open(chosen->serial); error != unit::UnitError::None)
        return Failed(context, error);
    return std::nullopt;
}

// Also the last step of Set and Reset, so a failed read here becomes their exit status although
// the commands were sent.
int Status(const Context& context, unit::UnitSession& session)
{
    const unit::UnitIdentity identity = session.readIdentity();
    protocol::Configuration configuration;
    if (const unit::UnitError error = session.readConfiguration(configuration); error != unit::UnitError::None)
        return Failed(context, error);
    if (context.json)
        context.out << StatusJson(session, identity, configuration).dump() << '\n';
    else
        context.out << StatusText(session, identity, configuration);
    return ExitOk;
}

// The receiver's messages are switched on as the window does, and left on: a window watching the same
// unit must not lose its stream when this program ends.
int Watch(const Context& context, unit::UnitSession& session, std::uint64_t count)
{
    if (const unit::UnitError error = session.setNavigationMessageRates(1); error != unit::UnitError::None)
        return Failed(context, error);
    std::uint64_t printed = 0;
    // The lambda uses collector inside its own initializer. That works because it is captured by
    // reference and first called from poll, when the collector is complete.
    unit::SolutionCollector collector([&](const unit::NavigationSolution& solution) {
        // One poll may deliver more solutions than were asked for; those past the count are
        // dropped. A count of 0 means no limit.
        if (count != 0 && printed == count)
            return;
        ++printed;
        if (context.json)
            context.out << SolutionJson(solution, collector.statusFlags()).dump() << '\n';
        else
            context.out << SolutionText(solution) << '\n';
        // Without it, lines to a pipe would wait in a buffer and a reader would get them late and
        // in blocks.
        context.out.flush();
    });
    // The stop request is looked at between polls, so a line is not cut off halfway.
    while ((count == 0 || printed < count) && !context.environment.stopRequested()) {
        if (const unit::UnitError error = session.poll(collector); error != unit::UnitError::None)
            return Failed(context, error);
        context.os.Sleep(PollIntervalMs);
    }
    return ExitOk;
}

int Set(const Context& context, unit::UnitSession& session, const Settings& s)
{
    if (const auto refusal = RefusalOf(s, session.firmware()))
        return context.fail(ExitRefused, *refusal + "; nothing was sent");
#if TEMPRAVOX_HAVE_HISTORY
    // Read before the first command; otherwise there is nothing to compare with, and no change is
    // recorded.
    protocol::Configuration before;
    const bool beforeRead = session.readConfiguration(before) == unit::UnitError::None;
#endif
    bool first = true;
    // Pauses before each command except the first, so three settings take two pauses and a single
    // one takes none.
    const auto step = [&](auto&& apply) -> unit::UnitError {
        if (!first)
            context.os.Sleep(PauseBetweenCommandsMs);
        first = false;
        return apply();
    };
    // Each step below runs only while this is None, so the first failure stops the rest. Settings
    // sent before it stay in effect; nothing is rolled back.
    unit::UnitError error = unit::UnitError::None;
    if (s.output && error == unit::UnitError::None)
        error = step([&] { return session.setOutput(*s.output); });
    if (s.frequencyHz && error == unit::UnitError::None)
        error = step([&] { return session.setFrequency(*s.frequencyHz); });
    if (s.fll && error == unit::UnitError::None)
        error = step([&] { return session.setFll(*s.fll); });
    if (s.lowPower && error == unit::UnitError::None)
        error = step([&] { return session.setLowPower(*s.lowPower); });
    if (s.constellations && error == unit::UnitError::None)
        error = step([&] { return session.setConstellations(*s.constellations); });
    if (s.dynamicModel && error == unit::UnitError::None)
        error = step([&] { return session.setDynamicModel(*s.dynamicModel); });
#if TEMPRAVOX_HAVE_HISTORY
    // What did change goes into the history, also when a later setting failed.
    protocol::Configuration after;
    if (beforeRead && session.readConfiguration(after) == unit::UnitError::None)
        RecordSettingChanges(context, session.serial(), history::ConfigurationChanges(before, after));
#endif
    // Reported only now, after the history had its chance to note the settings that did change.
    if (error != unit::UnitError::None)
        return Failed(context, error);
    return Status(context, session);
}

// Without confirmation this is a dry run: it tells what would happen, sends nothing and returns
// ExitOk.
int Reset(const Context& context, unit::UnitSession& session, bool confirmed)
{
    const protocol::Firmware f = session.firmware();
    if (!confirmed) {
        // Names only what this firmware has: every unit gets the output and frequency, the rest is
        // added where the options exist.
        std::string what = "output on at 10000000 Hz";
        if (protocol::HasOutputOptions(f))
            what += ", FLL off, normal power";
        if (protocol::HasReceiverSettings(f))
            what += ", " + ConstellationText(protocol::GnssMaskDefault) + ", stationary model";
        context.out << "would return unit " << TerminalText(unit::Utf8(session.serial())) << " (firmware "
                    << protocol::FirmwareText(f) << ") to its factory defaults: " << what
                    << ".\nNothing was sent; run again with --yes to do it.\n";
        return ExitOk;
    }
    if (const unit::UnitError error = session.factoryReset(); error != unit::UnitError::None)
        return Failed(context, error);
#if TEMPRAVOX_HAVE_HISTORY
    // Reached only when the reset succeeded, so a failed one leaves no event.
    RecordFactoryReset(context, session.serial());
#endif
    return Status(context, session);
}

}  // namespace ctl
