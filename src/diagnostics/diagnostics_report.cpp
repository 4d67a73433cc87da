#include "diagnostics/diagnostics_report.h"

#include <cstdio>
#include <string>
#include <utility>

#include "build_config.h"
#include "diagnostics/os_version.h"
#include "diagnostics/query_component.h"
#include "handlers/send_conditions.h"
#include "protocol/firmware.h"
#include "text/number_text.h"
#include "window/main_window.h"

namespace diagnostics {

namespace {

// Puts the caret after the last character; the box holds at most 15.
constexpr int CaretAfterText = 99;

std::string UpperHex(unsigned value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

class QueryBuilder {
public:
    explicit QueryBuilder(std::string start) : url_(std::move(start)) {}
    // The window's texts are 8-bit code-page (Latin-1) text; the value travels as its UTF-8 form, always
    // encoded, so nothing it holds can add a key or end the query.
    QueryBuilder& pair(const char* key, const std::string& value) { return utf8Pair(key, Latin1ToUtf8(value)); }
    // A value that is UTF-8 already: the operating system's own text.
    QueryBuilder& utf8Pair(const char* key, const std::string& value)
    {
        url_ += key;
        url_ += PercentEncode(value);
        return *this;
    }
    const std::string& url() const { return url_; }

private:
    std::string url_;
};

// SupportSiteBase + "/diagnostics/5528/diag.php?v=" + ProgramVersion, then, in this order:
//   key         value                          text
//   &sn=        serial number shown in SerNo   as shown
//   &lat=       Latitude                       "0.00", the user's decimal separator
//   &lon=       Longitude                      "0.00", the user's decimal separator
//   &alt=       AltitudeMetres                 "0"
//   &fw=        Firmware                       as shown, "1.07"
//   &sat=       SatellitesUsed                 signed decimal
//   &cno=       AverageCno                     signed decimal
//   &fout=      text of Out1Freq               as it stands, sent or not
//   &flags=     StatusFlags                    upper-case hexadecimal, no leading zeros
//   &tcxo=      ClockDrift                     signed decimal
//   &fll=       FLL check box                  0 or 1
//   &power=     Out_power check box            0 or 1
//   &os=        GetOperatingSystemText         as returned (UTF-8)
// and from firmware 1.07 on:
//   &gnss=      GnssMask                       unsigned decimal
//   &dynmodel=  DynamicModelCode               unsigned decimal
//   &Iant=      AntennaCurrent                 signed decimal
// Each value is read as its pair is appended and sent as the UTF-8 form of its text.
std::string DiagnosticsUrl(window::frmMain& form, const std::string& serialNumber)
{
    const window::AppState& state = form.state;
    const char separator = form.runtime().DecimalSeparator;
    QueryBuilder query(std::string(config::SupportSiteBase) + "/diagnostics/5528/diag.php?v=" +
                       config::ProgramVersion);
    query.pair("&sn=", serialNumber)
        .pair("&lat=", text::FormatFixed(state.Latitude, 2, separator))
        .pair("&lon=", text::FormatFixed(state.Longitude, 2, separator))
        .pair("&alt=", text::FormatFixed(state.AltitudeMetres, 0, separator))
        .pair("&fw=", protocol::FirmwareText(state.Firmware))
        .pair("&sat=", std::to_string(state.SatellitesUsed))
        .pair("&cno=", std::to_string(state.AverageCno))
        .pair("&fout=", form.Out1Freq.Text())
        .pair("&flags=", UpperHex(state.StatusFlags))
        .pair("&tcxo=", std::to_string(state.ClockDrift))
        .pair("&fll=", std::to_string(form.FLL.Value()))
        .pair("&power=", std::to_string(form.Out_power.Value()))
        .utf8Pair("&os=", GetOperatingSystemText(form.os));
    if (protocol::HasReceiverSettings(state.Firmware))
        query.pair("&gnss=", std::to_string(state.GnssMask))
            .pair("&dynmodel=", std::to_string(state.DynamicModelCode))
            .pair("&Iant=", std::to_string(state.AntennaCurrent));
    return query.url();
}

}  // namespace

void OpenDiagnostics(window::frmMain& form)
{
    const std::string serialNumber = form.SerNo.Text();
    const std::string url = DiagnosticsUrl(form, serialNumber);
    form.os.ShellExecuteA(nullptr, "open", url.c_str(), nullptr, "", platform::SW_HIDE);

    // The page opens first, then the unit blinks so the user sees which unit it describes.
    if (handlers::CanSendCommand(form, false))
        (void)form.unit.identify();

    if (form.Out1Freq.Enabled()) {
        form.Out1Freq.SetFocus();
        form.Out1Freq.SelStart(CaretAfterText);
    }
}

}  // namespace diagnostics
