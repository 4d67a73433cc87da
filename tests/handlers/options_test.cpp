// Dynamic model, FLL mode and reduced output power: their command reports, the firmware and send
// conditions, and the focus move of the FLL box.
#include <ostream>

#include "open_unit.h"

namespace {

using settings_test::OpenUnit;

struct ModelRow {
    std::uint8_t storedModel;  // what the unit starts with, so the choice is a change
    int listIndex;
    std::string sent;
    std::uint8_t code;
};

void PrintTo(const ModelRow& row, std::ostream* out) { *out << "ListIndex " << row.listIndex; }

class DynamicModel : public OpenUnit, public testing::WithParamInterface<ModelRow> {};

TEST_P(DynamicModel, ChoiceSendsItsCodeAndRecordsIt)
{
    const ModelRow& row = GetParam();
    sim::UnitSettings settings;
    settings.dynamicModel = row.storedModel;
    open(0x0107, settings);
    if (row.listIndex >= 0)
        form->dynmodel.userSelect(row.listIndex);
    else
        form->dynmodel.ListIndex(-1);  // nothing chosen: only the program can do that
    EXPECT_EQ(received(), std::vector<std::string>{row.sent});
    EXPECT_EQ(form->state.DynamicModelCode, row.code);
    EXPECT_EQ(unit->configuration().settings().dynamicModel, row.code);
}

INSTANTIATE_TEST_SUITE_P(Entries, DynamicModel,
                         testing::Values(ModelRow{2, 2, "00 09 08", 8},  // "Airborne"
                                         ModelRow{2, 1, "00 09 00", 0},  // "Portable"
                                         ModelRow{8, 0, "00 09 02", 2},  // "Stationary"
                                         ModelRow{8, -1, "00 09 02", 2}));

struct OptionsRow {
    std::uint16_t firmware;
    bool sends;
};

void PrintTo(const OptionsRow& row, std::ostream* out) { *out << "firmware " << std::hex << row.firmware; }

class OutputOptions : public OpenUnit, public testing::WithParamInterface<OptionsRow> {};

// Program changes of the Values, as the read-back and the factory reset make them, run the handlers
// on every firmware; only 1.06 and later major-1 firmware is sent anything.
TEST_P(OutputOptions, SentOnlyToFirmwareThatHasThem)
{
    const OptionsRow& row = GetParam();
    open(row.firmware);
    form->FLL.Value(1);
    form->Out_power.Value(1);
    form->FLL.Value(0);
    form->Out_power.Value(0);
    if (row.sends)
        EXPECT_EQ(received(), (std::vector<std::string>{"00 0B 01", "00 0D 01", "00 0B 00", "00 0D 00"}));
    else
        EXPECT_TRUE(received().empty());
}

INSTANTIATE_TEST_SUITE_P(Firmware, OutputOptions,
                         testing::Values(OptionsRow{0x0003, false}, OptionsRow{0x0105, false},
                                         OptionsRow{0x0106, true}, OptionsRow{0x0107, true},
                                         OptionsRow{0x010A, true}));

TEST_F(OpenUnit, OptionsReachTheUnit)
{
    open(0x0106);
    form->FLL.userClick();
    form->Out_power.userClick();
    EXPECT_TRUE(unit->configuration().settings().fll);
    EXPECT_TRUE(unit->configuration().settings().lowPower);
}

// FLL gives the frequency box the focus when it can take it; low power leaves the focus alone.
TEST_F(OpenUnit, OnlyFllMovesTheFocusToTheFrequencyBox)
{
    open(0x0107);
    form->Out_power.userClick();
    EXPECT_FALSE(form->Out1Freq.hasFocus());
    form->FLL.userClick();
    EXPECT_TRUE(form->Out1Freq.hasFocus());
}

TEST_F(OpenUnit, FllLeavesTheFocusAloneWhileTheFrequencyBoxIsDisabled)
{
    sim::UnitSettings settings;
    settings.outputEnabled = false;
    open(0x0107, settings);
    form->FLL.userClick();
    EXPECT_FALSE(form->Out1Freq.hasFocus());
    EXPECT_EQ(received(), std::vector<std::string>{"00 0B 01"});
}

// While the units are being enumerated, FLL and low power are held back; the dynamic model is not.
TEST_F(OpenUnit, OnlyTheDynamicModelIsSentWhileTheScanRuns)
{
    open(0x0107);
    form->state.ScanFinished = false;
    form->FLL.userClick();
    form->Out_power.userClick();
    form->dynmodel.userSelect(2);
    EXPECT_EQ(received(), std::vector<std::string>{"00 09 08"});
    EXPECT_TRUE(form->Out1Freq.hasFocus());
}

}  // namespace
