/*
 * Checks the map address opened for the window's position, both by calling the action directly and
 * by clicking the two labels wired to it. Each test sets a position in the window's state and
 * reads the addresses the recording platform was asked to open. The last one scans for units first
 * and expects the old position to be gone, so that a click opens nothing.
 */
#include "diagnostics/map_link.h"

#include <string>

#include <gtest/gtest.h>

#include "build_config.h"
#include "handlers/unit_list.h"
#include "shell_recording_platform.h"

namespace {

std::string MapUrl(const std::string& query)
{
    return std::string(config::MapSearchBase) + "/maps/search/?api=1&query=" + query;
}

class MapLinkClick : public ::testing::Test {
protected:
    void SetPosition(double latitude, double longitude)
    {
        form.state.Latitude = latitude;
        form.state.Longitude = longitude;
        form.state.PositionValid = true;
    }

    ShellRecordingPlatform os;
    DiagnosticsWindow form{os};
};

TEST_F(MapLinkClick, QueryCarriesPointsWhateverTheUsersSeparator)
{
    struct Row {
        char separator;
        double latitude, longitude;
        const char* query;
    };
    // The numbers are written with a point and without padding: 51.25 stays 51.25, zero is a bare
    // 0, and 89.999999999 keeps all nine decimals instead of rounding to 90.
    const Row rows[] = {
        {'.', 51.25, -0.5, "51.25,-0.5"},
        {',', 51.25, -0.5, "51.25,-0.5"},
        {'.', 0, 0, "0,0"},
        {',', -33.8567844, 151.2152967, "-33.8567844,151.2152967"},
        {',', 89.999999999, -179.5, "89.999999999,-179.5"},
    };
    for (const Row& row : rows) {
        os.clearCalls();
        form.runtime().DecimalSeparator = row.separator;
        SetPosition(row.latitude, row.longitude);
        diagnostics::OpenMapLink(form);
        ASSERT_FALSE(os.openedUrls().empty());
        EXPECT_EQ(os.openedUrls().back(), MapUrl(row.query)) << row.query << " with '" << row.separator << "'";
    }
}

TEST_F(MapLinkClick, BothLabelsOpenTheSamePosition)
{
    SetPosition(51.25, -0.5);
    form.GPSposition.Click();
    form.Label12.Click();
    ASSERT_EQ(os.openedUrls().size(), 2u);
    ExpectHiddenOpen(os.lastShellRequest);
    EXPECT_EQ(os.openedUrls()[0], MapUrl("51.25,-0.5"));
    EXPECT_EQ(os.openedUrls()[1], os.openedUrls()[0]);
}

TEST_F(MapLinkClick, DoesNothingBeforeTheFirstPositionAfterAScan)
{
    sim::UnitDescription description = sim::UnitOfThisBuild();
    description.serial = U"SN-0042";
    os.attach(description);
    SetPosition(51.25, -0.5);  // from the unit before
    // The scan has to drop the position set just above, or the labels would open the place of the
    // previous unit.
    handlers::Scan_USB_devices(form);
    // The scan makes platform calls of its own; with the log cleared, an empty one after the
    // clicks shows that they asked the platform for nothing.
    os.clearCalls();

    form.GPSposition.Click();
    form.Label12.Click();
    EXPECT_TRUE(os.openedUrls().empty());
    EXPECT_TRUE(os.calls().empty());
}

}  // namespace
