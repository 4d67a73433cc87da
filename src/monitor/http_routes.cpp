#include "monitor/http_routes.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <sstream>
#include <variant>

#include "monitor/metrics_text.h"
#include "history/receiver_clock.h"
#include "monitor/request_target.h"
#include "monitor/web_assets.h"
#include "stability/report.h"
#include "unit/navigation.h"
#include "protocol/input_report.h"

namespace monitor {

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";
constexpr const char* MetricsType = "text/plain; version=0.0.4; charset=utf-8";
constexpr const char* JsonType = "application/json";
constexpr const char* CsvType = "text/csv; charset=utf-8";
// Unix seconds the history API takes: from 1970 to beyond 2200.
constexpr std::int64_t MaxUnixSeconds = 8'000'000'000;

Reply Text(int status, std::string body) { return {status, PlainText, std::move(body) + "\n", {}, {}}; }

std::string Dump(const nlohmann::json& value)
{
    // A serial a unit reported need not be valid UTF-8: what is not is replaced, never a failure.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json(const nlohmann::json& value) { return Dump(value) + "\n"; }

std::optional<std::int64_t> UnixSeconds(const std::string& text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > MaxUnixSeconds)
        return std::nullopt;
    return value;
}

nlohmann::json EventsJson(const std::vector<history::Event>& events)
{
    nlohmann::json list = nlohmann::json::array();
    for (const history::Event& e : events)
        list.push_back({{"time", static_cast<double>(e.utcMs) / 1000.0},
                        {"event", history::EventKindName(e.kind)},
                        {"duration_s", static_cast<double>(e.durationMs) / 1000.0},
                        {"count", e.count},
                        {"detail", e.detail}});
    return list;
}

nlohmann::json UnitJson(const fleet::UnitSnapshot& u, const std::vector<history::Event>& recent)
{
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
    static const std::vector<history::Event> none;
    for (const fleet::UnitSnapshot& u : snapshot.units) {
        const auto recent = snapshot.recentEvents.find(u.reading.serial);
        units.push_back(UnitJson(u, recent == snapshot.recentEvents.end() ? none : recent->second));
    }
    return {200, JsonType, Json(units), {}, {}};
}

std::string CsvNumber(const std::optional<double>& value)
{
    if (!value)
        return {};
    std::ostringstream out;
    out.precision(15);
    out << *value;
    return out.str();
}

void CsvRow(const history::Sample& s, std::string& out)
{
    out += std::to_string(s.utcMs / 1000) + ',' + (s.locked() ? '1' : '0') + ',' + (s.antennaOk ? '1' : '0') + ',' +
           (s.signalOk ? '1' : '0') + ',' + (s.fixValid ? '1' : '0') + ',' +
           (s.satellitesUsed ? std::to_string(*s.satellitesUsed) : "") + ',' + CsvNumber(s.cnoDbHz) + ',' +
           CsvNumber(s.driftNsPerS) + ',' + (s.outputOn ? std::to_string(*s.outputOn) : "") + ',' +
           CsvNumber(s.frequencyHz) + '\n';
}

void JsonRow(const history::Sample& s, std::string& out)
{
    nlohmann::json row{{"time", s.utcMs / 1000},  {"locked", s.locked()},   {"antenna_ok", s.antennaOk},
                       {"signal_ok", s.signalOk}, {"fix_valid", s.fixValid}};
    if (s.satellitesUsed)
        row["satellites_used"] = *s.satellitesUsed;
    if (s.cnoDbHz)
        row["cno_dbhz"] = *s.cnoDbHz;
    if (s.driftNsPerS)
        row["drift_ns_per_s"] = *s.driftNsPerS;
    if (s.outputOn)
        row["output_on"] = *s.outputOn;
    if (s.frequencyHz)
        row["frequency_hz"] = *s.frequencyHz;
    out += Dump(row);
}

// A span of any length, a page of samples at a time: what is held is one page, whatever the span.
class HistoryStream {
public:
    HistoryStream(HistoryReader& reader, std::string serial, std::int64_t fromMs, std::int64_t toMs, bool csv)
        : reader_(reader), serial_(std::move(serial)), fromMs_(fromMs), nextMs_(fromMs), toMs_(toMs), csv_(csv)
    {
    }

    // The first page, read before the answer is given, so that a store that cannot be read is a 503.
    bool readPage() { return reader_.samples(serial_, nextMs_, toMs_, HistoryPageSamples, page_); }

    StreamStep operator()(std::string& out)
    {
        if (!started_) {
            started_ = true;
            out += csv_ ? "time,locked,antenna_ok,signal_ok,fix_valid,satellites_used,cno_dbhz,drift_ns_per_s,"
                          "output_on,frequency_hz\n"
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
                CsvRow(s, out);
            } else {
                if (!firstRow_)
                    out += ',';
                JsonRow(s, out);
            }
            firstRow_ = false;
        }
        pageDone_ = page_.size() < HistoryPageSamples;
        if (!page_.empty())
            nextMs_ = page_.back().utcMs + 1;
        if (pageDone_ && csv_)
            return StreamStep::End;
        return StreamStep::More;
    }

private:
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

// The unit and span a history query names: serial, since and until (Unix seconds; until: no end), and
// the other parameters `extra` allows; a refusal otherwise.
struct SpanQuery {
    std::string serial;
    std::int64_t fromMs = 0, toMs = 0;
};

std::variant<SpanQuery, Reply> ParseSpan(const RequestTarget& target, std::initializer_list<std::string_view> extra)
{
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
        return Text(400, "serial and since (Unix seconds) are needed");
    const std::optional<std::int64_t> from = UnixSeconds(since->second);
    const auto until = target.query.find("until");
    const std::optional<std::int64_t> to = until == target.query.end() ? std::optional<std::int64_t>(MaxUnixSeconds)
                                                                       : UnixSeconds(until->second);
    if (!from || !to || *to < *from)
        return Text(400, "since and until: Unix seconds, since not after until");
    return SpanQuery{serial->second, *from * 1000, *to * 1000};
}

Reply History(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {"format"});
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    const auto format = target.query.find("format");
    const bool csv = format != target.query.end() && format->second == "csv";
    if (format != target.query.end() && !csv && format->second != "json")
        return Text(400, "format: json or csv");
    if (!sources.history)
        return Text(503, "no history store");
    auto stream = std::make_shared<HistoryStream>(*sources.history, span.serial, span.fromMs, span.toMs, csv);
    if (!stream->readPage())
        return Text(503, "the history store cannot be read");
    return {200, csv ? CsvType : JsonType, {}, {}, [stream](std::string& out) { return (*stream)(out); }};
}

Reply Events(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {});
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    if (!sources.history)
        return Text(503, "no history store");
    std::vector<history::Event> events;
    if (!sources.history->events(span.serial, span.fromMs, span.toMs, events))
        return Text(503, "the history store cannot be read");
    return {200, JsonType, Json(EventsJson(events)), {}, {}};
}

// The receiver's clock bias of a unit over a span (its longest stretch without a gap), as
// tempravoxctl stability --json prints it. A week of samples at most is kept: read a page at a time into
// the phase, never held whole.
Reply Stability(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {"statistic"});
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    const auto name = target.query.find("statistic");
    const auto statistic =
        name == target.query.end() ? std::optional(stability::Statistic::Oadev) : stability::StatisticNamed(name->second);
    if (!statistic)
        return Text(400, "statistic: adev, oadev, mdev, tdev, hdev, ohdev, totdev, mtie or tierms");
    if (!sources.history)
        return Text(503, "no history store");
    history::ReceiverClockBuilder clock;
    std::vector<history::Sample> page;
    for (std::int64_t nextMs = span.fromMs;;) {
        page.clear();
        if (!sources.history->samples(span.serial, nextMs, span.toMs, HistoryPageSamples, page))
            return Text(503, "the history store cannot be read");
        for (const history::Sample& s : page)
            clock.add(s);
        if (page.size() < HistoryPageSamples)
            break;
        nextMs = page.back().utcMs + 1;
    }
    const history::ClockAnalysis analysis =
        history::AnalyseReceiverClock(clock.take(), history::ClockSource::Bias, *statistic, {});
    return {200, JsonType, stability::Json(analysis.analysis, history::ClockJsonMembers(analysis, span.serial)) + "\n",
            {}, {}};
}


// min, mean and max of a column, or null where it holds no value.
nlohmann::json RangeJson(const history::MinMeanMax& values)
{
    if (values.count == 0)
        return nullptr;
    return nlohmann::json::array({values.min, values.mean, values.max});
}

Reply Columns(const RequestTarget& target, const Sources& sources)
{
    const auto parsed = ParseSpan(target, {"width"});
    if (const Reply* refusal = std::get_if<Reply>(&parsed))
        return *refusal;
    const SpanQuery& span = std::get<SpanQuery>(parsed);
    const auto width = target.query.find("width");
    int count = 0;
    if (width == target.query.end())
        return Text(400, "width (columns) is needed");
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
    return {200, JsonType, Json({{"serial", span.serial}, {"columns", std::move(list)}}), {}, {}};
}

Reply Asset(const std::string& path)
{
    for (const WebAsset& asset : WebAssets())
        if (asset.path == path)
            return {200, std::string(asset.contentType), std::string(asset.body), {}, {}};
    return Text(404, "not found");
}

Reply Route(const Request& request, const Sources& sources)
{
    if (request.method != "GET" && request.method != "HEAD")
        return {405, PlainText, "only GET and HEAD\n", {{"Allow", "GET, HEAD"}}, {}};
    if (request.bodyLength > 0)
        return Text(400, "a request here has no body");
    if (request.target.size() > MaxTargetLength)
        return Text(414, "the request target is over 8 KiB");
    const std::optional<RequestTarget> target = ParseRequestTarget(request.target);
    if (!target)
        return Text(400, "malformed request target");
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
        return {200, MetricsType, MetricsText(sources.snapshot()), {}, {}};
    if (target->path == "/api/units")
        return Units(sources.snapshot());
    return Asset(target->path);
}

}  // namespace

Reply HandleRequest(const Request& request, const Sources& sources)
{
    Reply reply = Route(request, sources);
    reply.headers.insert(reply.headers.end(), {{"Content-Security-Policy", ContentSecurityPolicy},
                                               {"X-Content-Type-Options", "nosniff"},
                                               {"Referrer-Policy", "no-referrer"}});
    return reply;
}

}  // namespace monitor
