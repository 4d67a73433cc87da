#include "tools/ubxdump/headless_window.h"

#include "gnss/satellite_chart.h"

namespace ubxdump {

HeadlessWindow::HeadlessWindow(platform::Platform& os, char decimalSeparator) : form(os)
{
    form.runtime().DecimalSeparator = decimalSeparator;
    gnss::CreateSatelliteChartElements(form);
    gnss::LayOutSatelliteChart(form);
}

}  // namespace ubxdump
