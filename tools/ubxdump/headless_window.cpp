/*
 * Readies a form for the stream code: events are wired first, and the chart's elements exist
 * before they are laid out.
 */
#include "tools/ubxdump/headless_window.h"

#include "handlers/satellite_chart.h"
#include "handlers/wiring.h"

namespace ubxdump {

HeadlessWindow::HeadlessWindow(platform::Platform& os, char decimalSeparator) : form(os)
{
    handlers::WireEvents(form);
    form.runtime().DecimalSeparator = decimalSeparator;
    handlers::CreateSatelliteChartElements(form);
    handlers::LayOutSatelliteChart(form);
}

}  // namespace ubxdump
