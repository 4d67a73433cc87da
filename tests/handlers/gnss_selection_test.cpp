// The interlock of the five GNSS boxes: each click's final Values and Enabled states and every mask
// the unit receives, nested sends included.
//
// Box states are written in the order GPS, SBAS, Galileo, BeiDou, GLONASS, one digit per box: "10001"
// is GPS and GLONASS ticked (Values), or only those two enabled (Enabled states).
#include <cstdio>
#include <ostream>
#include <queue>
#include <set>

#include "open_unit.h"

namespace {

using settings_test::GnssBoxes;
using settings_test::OpenUnit;

enum Box { GPS, SBAS, Galileo, BeiDou, GLONASS };

struct InterlockRow {
    std::string legend;
    std::string values, enabled;  // before the clicks
    std::vector<Box> clicks;      // the user's, in order
    std::string finalValues, finalEnabled;
    std::vector<std::string> sent;  // command 7 reports
};

void PrintTo(const InterlockRow& row, std::ostream* out) { *out << row.legend; }

class Interlock : public OpenUnit, public testing::WithParamInterface<InterlockRow> {};

TEST_P(Interlock, ClearsAndDisablesTheConflictingBoxesAndSendsTheMask)
{
    const InterlockRow& row = GetParam();
    open(0x0107);
    setGnss(row.values, row.enabled);
    for (Box box : row.clicks)
        GnssBoxes(*form)[box]->userClick();
    EXPECT_EQ(gnssValues(), row.finalValues);
    EXPECT_EQ(gnssEnabled(), row.finalEnabled);
    EXPECT_EQ(received(), row.sent);
    EXPECT_EQ(form->state.GnssMask, unit->configuration().settings().gnssMask);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, Interlock,
    testing::Values(
        InterlockRow{"tick GLONASS beside GPS: BeiDou is disabled", "10000", "11111", {GLONASS}, "10001", "11101",
                     {"00 07 41"}},
        // Ticking BeiDou clears GLONASS, whose handler re-enables the rest and sends first.
        InterlockRow{"tick BeiDou beside GPS and GLONASS", "10001", "11111", {BeiDou}, "10010", "11110",
                     {"00 07 09", "00 07 09"}},
        InterlockRow{"clear GPS beside BeiDou, then tick GLONASS", "10010", "11110", {GPS, GLONASS}, "00011", "00011",
                     {"00 07 08", "00 07 48"}},
        InterlockRow{"clear GLONASS beside BeiDou with the group disabled", "00011", "00011", {GLONASS}, "00010",
                     "11111", {"00 07 08"}},
        InterlockRow{"clear BeiDou beside GLONASS with the group disabled", "00011", "00011", {BeiDou}, "00001",
                     "11111", {"00 07 40"}},
        InterlockRow{"tick SBAS beside GLONASS", "00001", "11111", {SBAS}, "01001", "11101", {"00 07 42"}},
        InterlockRow{"tick BeiDou alone", "00000", "11111", {BeiDou}, "00010", "11111", {"00 07 08"}},
        InterlockRow{"tick GPS beside BeiDou alone: GLONASS is disabled", "00010", "11111", {GPS}, "10010", "11110",
                     {"00 07 09"}},
        InterlockRow{"tick GLONASS beside BeiDou alone: the group is cleared and disabled", "00010", "11111",
                     {GLONASS}, "00011", "00011", {"00 07 48"}},
        InterlockRow{"clear the only ticked box: an empty selection is sent", "10000", "11111", {GPS}, "00000", "11111",
                     {"00 07 00"}},
        InterlockRow{"clear Galileo of the default selection", "11101", "11101", {Galileo}, "11001", "11101",
                     {"00 07 43"}}));

// During the read-back (configuration not yet loaded) the boxes are set in this order from the stored
// mask; the rules run just the same, but nothing reaches the unit and GnssMask is not touched.
TEST_F(OpenUnit, RulesRunButNothingIsSentBeforeTheConfigurationIsLoaded)
{
    open(0x0107);
    form->state.ConfigLoaded = false;
    form->state.GnssMask = 0x47;
    setGnss("00000", "11111");
    // A stored mask of 0x49: GPS, BeiDou and GLONASS, which the rules do not allow together.
    const int values[] = {1, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i)
        GnssBoxes(*form)[static_cast<std::size_t>(i)]->Value(values[i]);
    EXPECT_EQ(gnssValues(), "10001");
    EXPECT_EQ(gnssEnabled(), "11101");
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(form->state.GnssMask, 0x47);
}

// From the default selection, every state a user can reach by clicking enabled boxes, and every click
// in each: the selection stays one of the 25 the rules allow, and what would break it cannot be clicked
// (a ticked BeiDou or GLONASS bars its partner while the group is in use, the two together bar the
// group); the clicked box toggles and stays enabled, no other box gets ticked, and the click sends
// command 7 once or twice, each time with the final mask.
TEST_F(OpenUnit, EveryReachableClickKeepsAnAllowedSelectionAndSendsItsFinalMask)
{
    open(0x0107);
    const auto mask = [](const std::string& values) {
        const int bits[] = {0x01, 0x02, 0x04, 0x08, 0x40};
        int m = 0;
        for (int i = 0; i < 5; ++i)
            m |= values[static_cast<std::size_t>(i)] == '1' ? bits[i] : 0;
        return m;
    };
    const auto allowed = [](const std::string& v) {
        const bool group = v[0] == '1' || v[1] == '1' || v[2] == '1';
        return !(group && v[3] == '1' && v[4] == '1');
    };

    std::set<std::pair<std::string, std::string>> seen;
    std::queue<std::pair<std::string, std::string>> pending;
    pending.push({"11101", "11111"});
    seen.insert(pending.front());
    std::set<std::string> selections;
    while (!pending.empty()) {
        const auto [values, enabled] = pending.front();
        pending.pop();
        for (std::size_t clicked = 0; clicked < 5; ++clicked) {
            if (enabled[clicked] != '1')
                continue;
            setGnss(values, enabled);
            forget();
            GnssBoxes(*form)[clicked]->userClick();
            const std::string after = gnssValues();
            const std::string afterEnabled = gnssEnabled();
            SCOPED_TRACE("from " + values + "/" + enabled + ", click " + std::to_string(clicked));

            EXPECT_TRUE(allowed(after)) << after;
            const bool groupInUse = after.substr(0, 3) != "000";
            if (groupInUse && after[3] == '1') {
                EXPECT_EQ(afterEnabled[4], '0') << "GLONASS can be ticked beside BeiDou";
            }
            if (groupInUse && after[4] == '1') {
                EXPECT_EQ(afterEnabled[3], '0') << "BeiDou can be ticked beside GLONASS";
            }
            if (after[3] == '1' && after[4] == '1') {
                EXPECT_EQ(afterEnabled.substr(0, 3), "000") << "the group can be ticked beside the pair";
            }
            EXPECT_NE(after[clicked], values[clicked]);
            EXPECT_EQ(afterEnabled[clicked], '1');
            for (std::size_t i = 0; i < 5; ++i) {
                if (i != clicked && values[i] == '0') {
                    EXPECT_EQ(after[i], '0');
                }
            }
            const std::vector<std::string> sent = received();
            EXPECT_GE(sent.size(), 1u);
            EXPECT_LE(sent.size(), 2u);
            char expected[16];
            std::snprintf(expected, sizeof expected, "00 07 %02X", mask(after));
            for (const std::string& report : sent)
                EXPECT_EQ(report, expected);
            EXPECT_EQ(form->state.GnssMask, mask(after));

            selections.insert(after);
            if (seen.insert({after, afterEnabled}).second)
                pending.push({after, afterEnabled});
        }
    }
    EXPECT_EQ(selections.size(), 25u);
}

}  // namespace
