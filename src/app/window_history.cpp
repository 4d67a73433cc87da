/*
 * Turns what the main window reports about its unit into history records. opened() makes a
 * recorder and a sink for the unit, later calls go to one or the other, and closed() drops both;
 * with no unit open nothing is recorded. known_ carries the configuration from one call to the
 * next, so that settingSent() can tell what a setting changed.
 */
#include "app/window_history.h"


#include "history/setting_changes.h"
#include "protocol/frequency_encoding.h"
#include "text/utc_text.h"
#include "ui/runtime.h"

namespace app {

namespace {

constexpr const char* Face = "window";

// The configuration after a setting the unit took.
protocol::Configuration Applied(protocol::Configuration c, const window::SettingSent& s)
{
    // Only fields the setting carries are replaced; the others stay equal to the known ones and so
    // show no difference.
    if (s.output)
        c.outputEnabled = *s.output;
    if (s.frequencyHz) {
        // The frequency is kept as its encoded whole and fractional parts, the form in which the
        // configuration holds it.
        const protocol::EncodedFrequency sent = protocol::EncodeFrequency(*s.frequencyHz);
        c.wholeHertz = static_cast<std::int32_t>(sent.wholeHertz);
        c.fraction = sent.fraction;
    }
    if (s.fll)
        c.fll = *s.fll;
    if (s.lowPower)
        c.lowPower = *s.lowPower;
    if (s.constellations)
        c.gnssMask = *s.constellations;
    if (s.dynamicModel)
        c.dynamicModel = *s.dynamicModel;
    return c;
}

}  // namespace

WindowHistory::WindowHistory(MainWindow& form, const std::string& storePath, const std::string& systemStorePath,
                             history::Clock clock)
    : form_(form), store_(storePath), system_(systemStorePath, {.readOnly = true}), clock_(std::move(clock))
{
    form_.observer = this;
    form_.history = this;
}

WindowHistory::~WindowHistory()
{
    // Ends the recording while the stores still exist, then leaves the window a valid observer to
    // call.
    closed(false);
    form_.observer = &window::NoUnitObserver();
    form_.history = nullptr;
}

void WindowHistory::showNotices()
{
    for (std::string notice = store_.takeNotice(); !notice.empty(); notice = store_.takeNotice()) {
        ui::MessageBoxRequest request;
        request.title = "History";
        request.text = notice;
        form_.runtime().MsgBox(request);
    }
}

void WindowHistory::opened(const unit::UnitSession& session)
{
    // A unit still being recorded is ended first; with none this does nothing.
    closed(false);
    recorder_ = std::make_unique<history::Recorder>(store_, session.serial(), Face, clock_, &system_);
    sink_ = std::make_unique<history::RecordingSink>(*recorder_);
    recorder_->opened();
    // Comes last, so notices the store gained while the recorder opened are shown too.
    showNotices();
}

void WindowHistory::configurationRead(const protocol::Configuration& configuration)
{
    known_ = configuration;
    if (recorder_)
        recorder_->outputState(history::OutputStateOf(configuration));
}

void WindowHistory::settingSent(const window::SettingSent& setting)
{
    // Without a configuration read back there is nothing to compare the setting with.
    if (!recorder_ || !known_)
        return;
    const protocol::Configuration after = Applied(*known_, setting);
    for (const history::SettingChange& change : history::ConfigurationChanges(*known_, after))
        recorder_->settingChanged(change.name, change.from, change.to, Face);
    // The next setting is compared with this result: 10 MHz to 5 MHz and then to 1 MHz gives 10 to
    // 5 and 5 to 1.
    known_ = after;
    recorder_->outputState(history::OutputStateOf(after));
}

void WindowHistory::factoryReset()
{
    if (recorder_)
        recorder_->factoryReset(Face);
}

void WindowHistory::firmwareRefused(protocol::Firmware firmware)
{
    if (recorder_)
        recorder_->firmwareRefused("firmware " + protocol::FirmwareText(firmware));
}

void WindowHistory::clockSet(const platform::SYSTEMTIME& t)
{
    if (!recorder_)
        return;
    // Day number 1 at 02:03:04.005 gives (24 + 2) * 60 + 3 = 1563 minutes, so 93784005 ms. The LL
    // factors keep the products in 64 bits.
    const std::int64_t ms =
        ((text::DaysFromCivil(t.wYear, t.wMonth, t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60000LL +
        t.wSecond * 1000LL + t.wMilliseconds;
    recorder_->clockSet("to " + text::UtcText(ms));
}

void WindowHistory::closed(bool gone)
{
    if (!recorder_)
        return;
    recorder_->gone(gone ? "unplugged or failing" : "closed");
    // The sink was built on the recorder, so it goes first. Clearing known_ keeps the next unit
    // from being compared with this one's configuration.
    sink_.reset();
    recorder_.reset();
    known_.reset();
}

void WindowHistory::status(std::uint8_t flags)
{
    if (sink_)
        sink_->status(flags);
}

void WindowHistory::pvt(const gnss::NavPvt& message)
{
    if (sink_)
        sink_->pvt(message);
}

void WindowHistory::clock(const gnss::NavClock& message)
{
    if (sink_)
        sink_->clock(message);
}

void WindowHistory::sat(const gnss::NavSat& message)
{
    if (sink_)
        sink_->sat(message);
}

}  // namespace app
