/*
 * Clicks the diagnostics action on a window with a simulated unit and checks the page address it
 * opens, the command it sends and where the focus ends. The fixture opens the unit, fills in a
 * known state and then clears the call log, so each test changes only the values it is about.
 * Click() runs the action and returns the newest address, which is compared whole or in part. The
 * platform's call log shows what was sent and in which order, and the simulated unit shows what
 * arrived.
 */
#include "diagnostics/diagnostics_report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_config.h"
#include "shell_recording_platform.h"

namespace {

// The length of the feature report expected at the unit, counting the report ID in byte 0.
constexpr std::uint16_t FeatureLength = 65;

// The v pair stays 1.07 in every test, while the unit's own firmware travels in fw.
std::string Base() { return std::string(config::SupportSiteBase) + "/diagnostics/5528/diag.php?v=1.07"; }

// A window with one unit open and its configuration read, as the read-back leaves it, and a known
// state for every value the page address carries.
class DiagnosticsClick : public ::testing::Test {
protected:
    // The unit has to be attached before it can be opened by its serial. The values show how each
    // is written: 46.6 m becomes alt=47, the mask 0x47 becomes gnss=71, and build 19045 ends up in
    // "Windows 10 (v10.0.19045)".
    DiagnosticsClick()
    {
        sim::UnitDescription description = sim::UnitOfThisBuild();
        description.serial = U"SN-0042";
        unit = &os.attach(description);

        form.SerNo.AddItem("SN-0042");
        form.SerNo.ListIndex(0);

        window::AppState& state = form.state;
        EXPECT_EQ(form.unit.open(u"SN-0042"), unit::UnitError::None);
        state.ConfigLoaded = true;
        SetFirmware(1, 7);

        state.Latitude = 51.5;
        state.Longitude = -0.4;
        state.AltitudeMetres = 46.6;
        state.SatellitesUsed = 9;
        state.AverageCno = 38;
        state.StatusFlags = 0x05;
        state.ClockDrift = -123;
        state.GnssMask = 0x47;
        state.DynamicModelCode = 2;
        state.AntennaCurrent = -7;
        form.Out1Freq.Text("10000000");
        form.FLL.setValueWithoutClick(1);
        form.Out_power.setValueWithoutClick(0);

        os.osVersion.dwMajorVersion = 10;
        os.osVersion.dwBuildNumber = 19045;
        os.osVersion.wProductType = 1;
        // Comes last, so that the calls made while opening the unit are not taken for those of the
        // click.
        os.clearCalls();
    }

    void SetFirmware(int major, int minor)
    {
        // Major in the high byte, minor in the low one: 1 and 7 give 0x0107.
        form.state.Firmware = {static_cast<std::uint16_t>(major << 8 | minor)};
    }

    std::string Click()
    {
        diagnostics::OpenDiagnostics(form);
        return os.openedUrls().empty() ? std::string() : os.openedUrls().back();
    }

    // Index of the first logged call named `op` at or after `from`, or the log's size.
    std::size_t CallIndex(const std::string& op, std::size_t from = 0) const
    {
        const auto& calls = os.calls();
        for (std::size_t i = from; i < calls.size(); ++i)
            if (calls[i].op == op)
                return i;
        return calls.size();
    }

    // Declared before the form, which is built on it, and so destroyed after it.
    ShellRecordingPlatform os;
    DiagnosticsWindow form{os};
    sim::SimulatedUnit* unit = nullptr;
};

// This is a printf format: %s takes the firmware text, and each %% leaves one percent sign, so
// %%20 becomes the encoded space %20.
const char* const CommonPairs = "&sn=SN-0042&lat=51.50&lon=-0.40&alt=47&fw=%s&sat=9&cno=38&fout=10000000&flags=5"
                                "&tcxo=-123&fll=1&power=0&os=Windows%%2010%%20%%28v10.0.19045%%29";

std::string Expected(const std::string& firmwareText, const std::string& receiverPairs)
{
    char pairs[512];
    std::snprintf(pairs, sizeof pairs, CommonPairs, firmwareText.c_str());
    return Base() + pairs + receiverPairs;
}

TEST_F(DiagnosticsClick, ReceiverPairsFollowOnlyFromFirmware107)
{
    struct Row {
        int major, minor;
        std::string firmwareText;
        std::string receiverPairs;
    };
    // The three receiver pairs are expected for 1.07 and 1.10 but not for 2.00 or 2.09, so a plain
    // "1.07 or later" would fail here. The minor number is written in hex digits: 0x10 reads as
    // 10.
    const Row rows[] = {
        {1, 6, "1.06", ""},
        {1, 7, "1.07", "&gnss=71&dynmodel=2&Iant=-7"},
        {1, 0x10, "1.10", "&gnss=71&dynmodel=2&Iant=-7"},
        {2, 0, "2.00", ""},
        {2, 9, "2.09", ""},
    };
    for (const Row& row : rows) {
        SetFirmware(row.major, row.minor);
        EXPECT_EQ(Click(), Expected(row.firmwareText, row.receiverPairs)) << row.firmwareText;
    }
}

TEST_F(DiagnosticsClick, NumbersFollowTheUsersDecimalSeparator)
{
    form.runtime().DecimalSeparator = ',';
    form.state.AltitudeMetres = -2.5;  // ties to even
    form.state.Longitude = 179.999;
    const std::string url = Click();
    // The comma is itself percent-encoded, as %2C. Two decimals round 179.999 up to 180,00, and
    // -2.5 goes to the even -2.
    EXPECT_NE(url.find("&lat=51%2C50&lon=180%2C00&alt=-2&"), std::string::npos) << url;
}

TEST_F(DiagnosticsClick, StatusFlagsInUpperCaseHexWithoutLeadingZeros)
{
    const std::pair<std::uint8_t, const char*> rows[] = {{0x05, "5"}, {0x1F, "1F"}, {0, "0"}, {0xA0, "A0"}};
    for (const auto& [flags, text] : rows) {
        form.state.StatusFlags = flags;
        EXPECT_NE(Click().find(std::string("&flags=") + text + "&tcxo="), std::string::npos) << text;
    }
}

TEST_F(DiagnosticsClick, ValuesFromTheUnitOrTheUserCannotAddKeysOrEndTheQuery)
{
    // The serial holds 8-bit code-page characters; the frequency box what the user typed.
    form.SerNo.Clear();
    // The last character is the single byte E9, expected in the address as the two UTF-8 bytes
    // %C3%A9.
    form.SerNo.AddItem("A&os=x#y%z+ \xE9");
    form.SerNo.ListIndex(0);
    form.Out1Freq.Text("1e7&fll=0#");
    const std::string url = Click();
    EXPECT_NE(url.find("&sn=A%26os%3Dx%23y%25z%2B%20%C3%A9&lat="), std::string::npos) << url;
    EXPECT_NE(url.find("&fout=1e7%26fll%3D0%23&flags="), std::string::npos) << url;
    EXPECT_EQ(url.find('#'), std::string::npos);
    // The address has 17 pairs, from v to Iant, so 17 equals signs and 16 ampersands between them;
    // one more of either would mean that a value had leaked out of its pair.
    EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 16);
    EXPECT_EQ(std::count(url.begin(), url.end(), '='), 17);
}

TEST_F(DiagnosticsClick, ReportsTheFailedVersionQueryAsText)
{
    os.rtlGetVersionStatus = -1;
    EXPECT_NE(Click().find("&os=Failed%20to%20retrieve%20Windows%20version&gnss="), std::string::npos);
}

TEST_F(DiagnosticsClick, PlatformsOwnDescriptionTravelsEncodedAsItsUtf8)
{
    os.osDescription = "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 & \xC3\xA9";
    EXPECT_NE(Click().find("&os=Debian%20GNU%2FLinux%2012%20%28bookworm%29%2C%20Linux%206.1.0-18-amd64%20%26%20%C3%A9"
                           "&gnss="),
              std::string::npos);
    // With a description from the platform the Windows version is not asked for at all: CallIndex
    // gives the log's size when a call is missing.
    EXPECT_EQ(CallIndex("RtlGetVersion"), os.calls().size());
}

TEST_F(DiagnosticsClick, OpensThePageThenMakesTheUnitBlink)
{
    Click();
    ASSERT_EQ(os.openedUrls().size(), 1u);
    ExpectHiddenOpen(os.lastShellRequest);
    const std::size_t shell = CallIndex("ShellExecuteA");
    const std::size_t send = CallIndex("HidD_SetFeature");
    // Both calls must be in the log before their order means anything, since a missing send would
    // have the log's size as its index and pass as the later one.
    ASSERT_LT(shell, os.calls().size());
    ASSERT_LT(send, os.calls().size());
    EXPECT_LT(shell, send);
    EXPECT_EQ(CallIndex("HidD_SetFeature", send + 1), os.calls().size()) << "one command only";

    std::vector<std::uint8_t> identify(FeatureLength, 0);
    // Byte 1, the first after the report ID, carries the command; the rest of the report must be
    // zero.
    identify[1] = 2;
    ASSERT_EQ(unit->receivedReports().size(), 1u);
    EXPECT_EQ(unit->receivedReports().front(), identify);
    EXPECT_EQ(unit->blinkCount(), 1);
}

TEST_F(DiagnosticsClick, OpensThePageWithoutACommandWhileTheConfigurationIsNotRead)
{
    form.state.ConfigLoaded = false;
    form.state.Latitude = 0;
    form.state.SatellitesUsed = 0;
    // The address still carries every value as it stands, zeros included; only the command to the
    // unit is held back.
    EXPECT_NE(Click().find("&lat=0.00&lon=-0.40&alt=47&fw=1.07&sat=0&"), std::string::npos);
    EXPECT_EQ(CallIndex("HidD_SetFeature"), os.calls().size());
    EXPECT_TRUE(unit->receivedReports().empty());
    EXPECT_EQ(unit->blinkCount(), 0);
}

TEST_F(DiagnosticsClick, OpensThePageWithoutACommandWhenNoUnitIsOpen)
{
    // The unit stays attached to the simulated bus, so its blink count can still be read after the
    // window has closed it.
    form.unit.close();
    EXPECT_FALSE(Click().empty());
    EXPECT_EQ(CallIndex("HidD_SetFeature"), os.calls().size());
    EXPECT_EQ(unit->blinkCount(), 0);
}

TEST_F(DiagnosticsClick, PutsTheCaretAtTheEndOfAnEnabledFrequencyBox)
{
    form.Out1Freq.Text("123456789012345");
    Click();
    EXPECT_EQ(form.focused(), &form.Out1Freq);
    // The text has 15 characters, so position 15 is just behind the last.
    EXPECT_EQ(form.Out1Freq.SelStart(), 15);
}

TEST_F(DiagnosticsClick, LeavesTheFocusAloneWhenTheFrequencyBoxIsDisabled)
{
    form.Out1Freq.Enabled(false);
    Click();
    EXPECT_EQ(form.focused(), nullptr);
    EXPECT_EQ(form.Out1Freq.SelStart(), 0);
}

}  // namespace
