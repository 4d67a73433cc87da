// What the settings handlers do when they may not send, or when a send fails: the window work is done
// all the same, the unit receives nothing, and the recorded mask and model follow the send conditions.
#include "open_unit.h"

namespace {

using settings_test::OpenUnit;

struct Condition {
    const char* name;
    void (*fail)(window::frmMain& form);
};

void PrintTo(const Condition& condition, std::ostream* out) { *out << condition.name << " false"; }

class WithoutSending : public OpenUnit, public testing::WithParamInterface<Condition> {};

TEST_P(WithoutSending, EveryHandlerDoesItsWindowWorkAndSendsNothing)
{
    open(0x0107, {.outputEnabled = false, .gnssMask = 0x0F, .dynamicModel = 0, .fll = true});
    GetParam().fail(*form);

    form->OUT1EN.userClick();
    EXPECT_TRUE(form->FindFreq.Enabled());
    form->Out1Freq.Text("10.25");
    form->FindFreq.userClick();
    EXPECT_EQ(form->Out1Freq.BackColor(), window::FrequencyValidColor);
    form->Out1Freq.Text("abc");
    form->Out1Freq.userKeyPress(13);
    EXPECT_EQ(form->Out1Freq.BackColor(), window::FrequencyInvalidColor);
    form->GNSS_GPS.userClick();
    EXPECT_EQ(gnssValues(), "01110");
    EXPECT_EQ(gnssEnabled(), "11110");
    form->dynmodel.userSelect(2);
    form->FLL.userClick();
    form->Out_power.userClick();
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(form->state.GnssMask, 0x0F);
    EXPECT_EQ(form->state.DynamicModelCode, 0);

    // The reset still puts every control at its default.
    form->Factory.userClick();
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(form->Out1Freq.Text(), "10000000");
    EXPECT_EQ(form->FLL.Value(), 0);
    EXPECT_EQ(form->Out_power.Value(), 0);
    EXPECT_EQ(gnssValues(), "11101");
    EXPECT_EQ(form->dynmodel.ListIndex(), 0);
    EXPECT_EQ(form->state.GnssMask, 0x0F);
    EXPECT_EQ(bus.sleeps(), (std::vector<std::uint32_t>{10, 10, 10}));
}

INSTANTIATE_TEST_SUITE_P(Conditions, WithoutSending,
                         testing::Values(Condition{"ConfigLoaded",
                                                   [](window::frmMain& f) { f.state.ConfigLoaded = false; }},
                                         Condition{"unit open", [](window::frmMain& f) { f.unit.close(); }}));

// A send the unit refuses goes unnoticed: the box stays white, the mask and the model keep the new values.
TEST_F(OpenUnit, FailedSendLeavesTheNewValuesRecorded)
{
    open(0x0107);
    unit->failSetFeature = true;
    form->Out1Freq.Text("10.25");
    form->FindFreq.userClick();
    form->GNSS_GPS.userClick();
    form->dynmodel.userSelect(2);
    EXPECT_EQ(form->Out1Freq.BackColor(), window::FrequencyValidColor);
    EXPECT_EQ(form->state.GnssMask, 0x46);
    EXPECT_EQ(form->state.DynamicModelCode, 8);
    EXPECT_TRUE(received().empty());
}

}  // namespace
