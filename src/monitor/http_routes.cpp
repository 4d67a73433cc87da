/*
 * Answers one request with one Reply, touching no socket. HandleRequest passes the request to
 * Route, which refuses a wrong method, a body or an overlong target before parsing it, then picks
 * a handler by path. The handlers over the store take unit and span from ParseSpan and give a
 * finished body, a stream that pulls pages from the store as it is read, or a deferred function to
 * run later. The security headers go on last. The reader in Sources is only borrowed, so it must
 * outlive a Reply that streams or is deferred.
 */
#include "monitor/http_routes.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <sstream>
#include <variant>

#include "history/sample_format.h"
#include "monitor/metrics_text.h"
#include "history/receiver_clock.h"
#include "monitor/request_target.h"
#include "monitor/web_assets.h"
#include "stability/report.h"
#include "unit/navigation.h"
#include "protocol/input_report.h"
#include "text/utc_text.h"

namespace monitor {

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";
// The version parameter names the Prometheus text exposition format, not a version of the monitor.
constexpr const char* MetricsType = "text/plain; version=0.0.4; charset=utf-8";
constexpr const char* JsonType = "application/json";
constexpr const char* CsvType = "text/csv; charset=utf-8";
// Unix seconds the history API takes: from 1970 to beyond 2200.
constexpr std::int64_t MaxUnixSeconds = 8'000'000'000;

// Adds the final newline itself, so callers pass their message without one.
Reply Text(int status, std::string body) { return {status, PlainText, std::move(body) + "\n", {}, {}, {}}; }

std::string Dump(const nlohmann::json& value)
{
    // A serial a unit reported need not be valid UTF-8: what is not is replaced, never a failure.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json(const nlohmann::json& value) { return Dump(value) + "\n"; }

// A start or end of the span in ms: Unix seconds, or a form tempravoxctl history takes ("24h", "7d",
// "2026-12-01", "2026-12-01T10:00"), a span back from nowMs.
std::optional<std::int64_t> SpanEdgeMs(const std::string& text, std::int64_t nowMs)
{
    // A plain number counts only if it is the whole text: "1700000000" becomes 1700000000000 ms,
    // while "24h" stops at the h and "2026-12-01" at the first dash, and both go on to the time
    // forms. A negative whole number is refused here.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size())
        return value >= 0 && value <= MaxUnixSeconds ? std::optional<std::int64_t>(value * 1000) : std::nullopt;
    const std::optional<std::int64_t> ms = text::ParseTimeForm(text, nowMs);
    if (!ms || *ms > MaxUnixSeconds * 1000)
        return std::nullopt;
    // A form that reaches back before 1970 is raised to 0 rather than refused, so a very long
    // relative span simply starts at the beginning.
    return std::max<std::int64_t>(*ms, 0);
}

// True for an empty text too; that only spares ParseSpan a snapshot, since SpanEdgeMs still has to
// make sense of the text.
bool AllDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

nlohmann::json EventsJson(const std::vector<history::Event>& events)
{
    // Made an array from the start: a default json value would print as null when there are no
    // events, where a client expects [].
    nlohmann::json list = nlohmann::json::array();
    for (const history::Event& e : events)
        list.push_back(history::EventJson(e));
    return list;
}

nlohmann::json UnitJson(const fleet::UnitSnapshot& u, const std::vector<history::Event>& recent)
{
    // Readings the unit has not given are left out of the object rather than written as null, so a
    // client must test for the member. Each optional part is checked before it is read.
    const exposition::UnitReading& r = u.reading;
    nlohmann::json json{{"serial", r.serial},
                        {"firmware", protocol::FirmwareText(r.firmware)},
                        {"access", unit::AccessText(r.openProblem)},
                        {"attached", r.attached},
                        {"up", r.up},
                        {"locked", u.locked},
                        {"lock_losses", u.lockLosses},
                        {"navigation_restarts", u.navigationRestarts},
                        {"events", u.events},
                        {"recording",
                         {{"ok", u.recording.state == history::HealthState::Ok},
                          {"state", history::HealthStateName(u.recording.state)},
                          {"reason", u.recording.reason}}}};
    // Milliseconds become seconds with their fraction: 1500 is written as 1.5.
    if (u.lastLockChangeMs)
        json["last_lock_change"] = static_cast<double>(*u.lastLockChangeMs) / 1000.0;
    if (r.statusFlags) {
        json["antenna_ok"] = protocol::AntennaOk(*r.statusFlags);
        json["gnss_signal_ok"] = protocol::SignalOk(*r.statusFlags);
    }
    if (r.configuration) {
        json["output_enabled"] = r.configuration->outputEnabled;
        json["output_frequency_hz"] = r.configuration->frequencyHz();
    }
    if (const auto& s = r.solution) {
        json["fix_ok"] = s->fixOk;
        json["fix_type"] = s->fixType;
        // A solution may be present without a valid UTC time, satellites or a clock drift, so each
        // of them has its own test within it.
        if (s->utcValid)
            json["utc"] = unit::UtcText(*s);
        if (s->satellites) {
            json["satellites_used"] = s->satellitesUsed();
            json["mean_cno_dbhz"] = s->meanCnoDbHz();
        }
        if (s->clockDriftNsPerS)
            json["clock_drift_ns_per_s"] = *s->clockDriftNsPerS;
    }
    json["last_events"] = EventsJson(recent);
    return json;
}

Reply Units(const Snapshot& snapshot)
{
    nlohmann::json units = nlohmann::json::array();
    // A lasting empty list to refer to: with a temporary in the conditional below, the events of
    // each unit found would be copied instead of passed by reference.
    static const std::vector<history::Event> none;
    for (const fleet::UnitSnapshot& u : snapshot.units) {
        const auto recent = snapshot.recentEvents.find(u.reading.serial);
        units.push_back(UnitJson(u, recent == snapshot.recentEvents.end() ? none : recent->second));
    }
    return {200, JsonType, Json(units), {}, {}, {}};
}

// A span of any length, a page of samples at a time: what is held is one page, whatever the span.
class HistoryStream {
public:
    // readPage() must succeed once before the first call of operator(), which writes that page
    // without reading it again. fromMs_ keeps the start of the span for the events, while nextMs_
    // moves on with the pages.
    HistoryStream(HistoryReader& reader, std::string serial, std::int64_t fromMs, std::int64_t toMs, bool csv)
        : reader_(reader), serial_(std::move(serial)), fromMs_(fromMs), nextMs_(fromMs), toMs_(toMs), csv_(csv)
    {
    }

    // The first page, read before the answer is given, so that a store that cannot be read is a 503.
    bool readPage() { return reader_.samples(serial_, nextMs_, toMs_, HistoryPageSamples, page_); }

    // Writes one page a call. With 2500 samples the first three calls write 1000, 1000 and 500;
    // the third finds its page short and sets pageDone_. CSV ends there, while JSON takes a fourth
    // call to add the events and close the object.
    StreamStep operator()(std::string& out)
    {
        if (!started_) {
            started_ = true;
            // nextMs_ is still the start of the span here, as it moves only at the end of a call.
            // The division drops the milliseconds: a start of 1500 ms is shown as 1.
            out += csv_ ? history::SampleCsvHeader()
                        : "{\"serial\":" + Dump(serial_) +
                              ",\"since\":" + std::to_string(nextMs_ / 1000) + ",\"samples\":[";
        } else if (pageDone_) {
            return events(out);
        } else {
            page_.clear();
            if (!readPage())
                return StreamStep::Failed;
        }
        for (const history::Sample& s : page_) {
            if (csv_) {
                history::AppendSampleCsv(out, s);
            } else {
                // firstRow_ lasts over the whole stream, not one page, so the comma between the
                // last row of a page and the first of the next is written too.
                if (!firstRow_)
                    out += ',';
                out += Dump(history::SampleJson(s));
            }
            firstRow_ = false;
        }
        // Only a short page proves the end. A span of exactly 1000 samples needs another read,
        // which comes back empty: that call may add nothing to `out` and still answer More, and
        // whoever pulls the stream has to call again.
        pageDone_ = page_.size() < HistoryPageSamples;
        // The start of a span is inclusive, so the next page begins 1 ms after the last sample;
        // without the step that sample would come twice. This relies on the time order samples()
        // keeps.
        if (!page_.empty())
            nextMs_ = page_.back().utcMs + 1;
        if (pageDone_ && csv_)
            return StreamStep::End;
        return StreamStep::More;
    }

private:
    // Asks for the whole span from fromMs_, not from nextMs_, which by now lies past the last
    // sample. If the store fails here the JSON stays unclosed, and Failed tells the server to cut
    // the connection.
    StreamStep events(std::string& out)
    {
        std::vector<history::Event> events;
        if (!reader_.events(serial_, fromMs_, toMs_, events))
            return StreamStep::Failed;
        out += "],\"events\":" + Dump(EventsJson(events)) + "}\n";
        return StreamStep::End;
    }
    HistoryReader& reader_;
    std::string serial_;
    std::int64_t fromMs_;
    std::int64_t nextMs_;
    std::int64_t toMs_;
    bool csv_;
    bool started_ = false;
    bool pageDone_ = false;
    bool firstRow_ = true;
    std::vector<history::Sample> page_;
};

// The unit and span a history query names: serial, since and until (Unix seconds or the command line's
// time forms, relative ones back from the snapshot's time; until: no end), and the other parameters
// `extra` allows; a refusal otherwise.
struct SpanQuery {
    std::string serial;
    // Half open, in ms: fromMs is in the span, toMs is not.
    std::int64_t fromMs = 0, toMs = 0;
};

// Gives either the span or the finished 400 to return, so each handler tests for a Reply before it
// does anything else. The store is not asked here: an unknown serial passes.
std::variant<SpanQuery, Reply> ParseSpan(const RequestTarget& target, std::initializer_list<std::string_view> extra,
                                         const Sources& sources)
{
    // An unknown name is refused, not ignored: a misspelt "until" would otherwise quietly give a
    // span with no end.
    for (const auto& [name, value] : target.query)
        if (name != "serial" && name != "since" && name != "until" &&
            std::find(extra.begin(), extra.end(), name) == extra.end()) {
            std::string names = "serial, since, until";
            for (const std::string_view e : extra)
                names += ", " + std::string(e);
            return Text(400, "unknown parameter: use " + names);
        }
    const auto serial = target.query.find("serial");
    const auto since = target.query.find("since");
    if (serial == target.query.end() || since == target.query.end())
        return Text(400, "serial and since (Unix seconds, 24h, 7d, 2026-12-01, 2026-12-01T10:00) are needed");
    const auto until = target.query.find("until");
    // The snapshot is taken only if an edge is not a plain number. Both edges then count from the
    // same takenMs, so since=7d with until=24h spans exactly six days.
    const bool relative = !AllDigits(since->second) || (until != target.query.end() && !AllDigits(until->second));
    const std::int64_t nowMs = relative ? sources.snapshot().takenMs : 0;
    const std::optional<std::int64_t> from = SpanEdgeMs(since->second, nowMs);
    // No until becomes the largest time accepted, 8,000,000,000 s in ms. Columns recognises an
    // open end by this very value, so the two must change together.
    const std::optional<std::int64_t> to = until == target.query.end() ? std::optional<std::int64_t>(MaxUnixSeconds * 1000)
                                                                       : SpanEdgeMs(until->second, nowMs);
    // Equal edges are allowed and make an empty span.
    if (!from || !to || *to < *from)
        return Text(400, "since and until: Unix seconds, 24h, 7d, 2026-12-01 or 2026-12-01T10:00; since not after until");
    return SpanQuery{serial->second, *from, *to};
}

Reply History(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {"format"}, sources);
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    const auto format = target.query.find("format");
    const bool csv = format != target.query.end() && format->second == "csv";
    if (format != target.query.end() && !csv && format->second != "json")
        return Text(400, "format: json or csv");
    if (!sources.history)
        return Text(503, "no history store");
    // Shared because a std::function may be copied along with its Reply: the copies then go on
    // from one position, and the page already read is not copied with them.
    auto stream = std::make_shared<HistoryStream>(*sources.history, span.serial, span.fromMs, span.toMs, csv);
    // A unit the store does not know is no failure: it has no samples, so the answer is a 200 with
    // an empty list or just the CSV header.
    if (!stream->readPage())
        return Text(503, "the history store cannot be read");
    return {200, csv ? CsvType : JsonType, {}, {}, [stream](std::string& out) { return (*stream)(out); }, {}};
}

Reply Events(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {}, sources);
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    if (!sources.history)
        return Text(503, "no history store");
    // Held whole and sent as a finished body, unlike the samples of /api/history, which are paged.
    std::vector<history::Event> events;
    if (!sources.history->events(span.serial, span.fromMs, span.toMs, events))
        return Text(503, "the history store cannot be read");
    return {200, JsonType, Json(EventsJson(events)), {}, {}, {}};
}

// The receiver's clock bias of a unit over a span (its longest stretch without a gap), as
// tempravoxctl stability --json prints it. A week of samples at most is kept: read a page at a time into
// the phase, never held whole.
Reply Stability(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {"statistic"}, sources);
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    const auto name = target.query.find("statistic");
    // A name that is not known gives an empty optional, refused below. This and the other refusals
    // come before the deferral, so a bad request never takes a place in the queue for long work.
    const auto statistic =
        name == target.query.end() ? std::optional(stability::Statistic::Oadev) : stability::StatisticNamed(name->second);
    if (!statistic)
        return Text(400, "statistic: adev, oadev, mdev, tdev, hdev, ohdev, totdev, mtie or tierms");
    if (!sources.history)
        return Text(503, "no history store");
    // A month of seconds is read and analysed in about a second: deferred.
    Reply deferred;
    // Everything is captured by value, as this function has returned by the time the work runs:
    // `span` refers into the local `parsed`, but its capture is a copy of the SpanQuery itself.
    // Only the reader is shared.
    deferred.deferred = [history = sources.history, span, statistic = *statistic] {
        history::ReceiverClockBuilder clock;
        std::vector<history::Sample> page;
        // Steps through the span as HistoryStream does, up to the first page that is not full, but
        // feeds the samples to the builder. As nothing has been sent yet, a read that fails on a
        // later page can still be a proper 503.
        for (std::int64_t nextMs = span.fromMs;;) {
            page.clear();
            if (!history->samples(span.serial, nextMs, span.toMs, HistoryPageSamples, page))
                return Text(503, "the history store cannot be read");
            for (const history::Sample& s : page)
                clock.add(s);
            if (page.size() < HistoryPageSamples)
                break;
            nextMs = page.back().utcMs + 1;
        }
        const history::ClockAnalysis analysis =
            history::AnalyseReceiverClock(clock.take(), history::ClockSource::Bias, statistic, {});
        return Reply{200, JsonType,
                     stability::Json(analysis.analysis, history::ClockJsonMembers(analysis, span.serial)) + "\n", {},
                     {}, {}};
    };
    // Only `deferred` is set: the status and body of this Reply are never sent, since the one the
    // function returns takes its place.
    return deferred;
}


// min, mean and max of a column, or null where it holds no value.
nlohmann::json RangeJson(const history::MinMeanMax& values)
{
    // null keeps a column without values apart from one whose values are really 0.
    if (values.count == 0)
        return nullptr;
    return nlohmann::json::array({values.min, values.mean, values.max});
}

Reply Columns(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {"width"}, sources);
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    const auto width = target.query.find("width");
    int count = 0;
    if (width == target.query.end())
        return Text(400, "width (columns) is needed");
    // The whole text has to be the number, so "800px" is refused, and so is a value too large for
    // an int, which from_chars reports as an error.
    const auto [end, error] = std::from_chars(width->second.data(), width->second.data() + width->second.size(), count);
    if (error != std::errc() || end != width->second.data() + width->second.size() || count < 1 || count > MaxColumns)
        return Text(400, "width: 1 to " + std::to_string(MaxColumns) + " columns");
    // Since an open end means now, a span needs one; a column is a second at least.
    if (span.toMs == MaxUnixSeconds * 1000 || span.toMs - span.fromMs < std::int64_t{count} * 1000)
        return Text(400, "until is needed, at least width seconds after since");
    if (!sources.history)
        return Text(503, "no history store");
    std::vector<history::Column> columns;
    if (!sources.history->columns(span.serial, span.fromMs, span.toMs, count, columns))
        return Text(503, "the history store cannot be read");
    nlohmann::json list = nlohmann::json::array();
    for (const history::Column& c : columns)
        list.push_back({{"start", static_cast<double>(c.startMs) / 1000.0},
                        {"end", static_cast<double>(c.endMs) / 1000.0},
                        {"locked_s", c.secondsLocked},
                        {"signal_lost_s", c.secondsSignalLost},
                        {"antenna_fault_s", c.secondsAntennaFault},
                        {"absent_s", c.secondsAbsent},
                        {"satellites", RangeJson(c.satellites)},
                        {"cno_dbhz", RangeJson(c.cno)},
                        {"drift_ns_per_s", RangeJson(c.drift)}});
    return {200, JsonType, Json({{"serial", span.serial}, {"columns", std::move(list)}}), {}, {}, {}};
}

Reply Asset(const std::string& path)
{
    // The path is only compared with the built-in list, as exact text; no file name is made from
    // it.
    for (const WebAsset& asset : WebAssets())
        if (asset.path == path)
            return {200, std::string(asset.contentType), std::string(asset.body), {}, {}, {}};
    return Text(404, "not found");
}

Reply WithPageHeaders(Reply reply)
{
    // Appended, so that headers a route has set, such as the Allow of a 405, stay.
    reply.headers.insert(reply.headers.end(), {{"Content-Security-Policy", ContentSecurityPolicy},
                                               {"X-Content-Type-Options", "nosniff"},
                                               {"Referrer-Policy", "no-referrer"}});
    return reply;
}

Reply Route(const Request& request, const Sources& sources)
{
    if (request.method != "GET" && request.method != "HEAD")
        return {405, PlainText, "only GET and HEAD\n", {{"Allow", "GET, HEAD"}}, {}, {}};
    // The length serves only as a yes or no: the server passes 1 for any body announced.
    if (request.bodyLength > 0)
        return Text(400, "a request here has no body");
    if (request.target.size() > MaxTargetLength)
        return Text(414, "the request target is over 8 KiB");
    const std::optional<RequestTarget> target = ParseRequestTarget(request.target);
    if (!target)
        return Text(400, "malformed request target");
    // The routes that take a query come first, because the check after them refuses a query on
    // every other path, assets included.
    if (target->path == "/api/history")
        return History(*target, sources);
    if (target->path == "/api/events")
        return Events(*target, sources);
    if (target->path == "/api/columns")
        return Columns(*target, sources);
    if (target->path == "/api/stability")
        return Stability(*target, sources);
    if (!target->query.empty())
        return Text(400, "this page takes no query");
    if (target->path == "/metrics")
        return {200, MetricsType, MetricsText(sources.snapshot()), {}, {}, {}};
    if (target->path == "/api/units")
        return Units(sources.snapshot());
    // What matched no route is looked up as an asset, which is also where an unknown path gets its
    // 404.
    return Asset(target->path);
}

}  // namespace

Reply HandleRequest(const Request& request, const Sources& sources)
{
    Reply reply = Route(request, sources);
    // The outer Reply of a deferred answer is thrown away, so headers added to it would be lost.
    // The function is wrapped instead, and the headers go on what it makes.
    if (reply.deferred) {
        reply.deferred = [make = std::move(reply.deferred)] { return WithPageHeaders(make()); };
        return reply;
    }
    return WithPageHeaders(std::move(reply));
}

Reply Answered(Reply reply)
{
    // A deferred function runs once, and what it returns is taken as the final answer.
    return reply.deferred ? reply.deferred() : reply;
}

}  // namespace monitor
