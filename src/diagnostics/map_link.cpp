#include "diagnostics/map_link.h"

#include <algorithm>
#include <string>

#include "window/main_window.h"
#include "build_config.h"
#include "text/number_text.h"

namespace diagnostics {

namespace {

// The map service wants a point as decimal separator whatever the user's regional settings.
std::string CoordinateText(double degrees, char decimalSeparator)
{
    std::string text = text::FormatShortest(degrees, decimalSeparator);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

}  // namespace

void OpenMapLink(window::frmMain& form)
{
    const window::AppState& state = form.state;
    // No position since the last scan: there is nothing to show.
    if (!state.PositionValid)
        return;
    const char separator = form.runtime().DecimalSeparator;
    const std::string url = std::string(config::MapSearchBase) + "/maps/search/?api=1&query=" +
                            CoordinateText(state.Latitude, separator) + "," +
                            CoordinateText(state.Longitude, separator);
    form.os.ShellExecuteA(nullptr, "open", url.c_str(), nullptr, "", platform::SW_HIDE);
}

}  // namespace diagnostics
