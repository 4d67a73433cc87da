// Output frequency and output enable: what the unit receives for each text in the frequency box, the
// box's colour and focus, and the coupling of the output-enable box with the frequency controls.
#include <optional>
#include <ostream>

#include "open_unit.h"

namespace {

using settings_test::OpenUnit;

constexpr ui::Color Red = window::FrequencyInvalidColor;
constexpr ui::Color White = window::FrequencyValidColor;

struct FrequencyRow {
    std::uint16_t firmware;  // version number: major in the high byte
    char decimalSeparator;
    std::string text;
    std::string sent;  // the command report (trailing zeros left out), or empty: red and nothing sent
};

void PrintTo(const FrequencyRow& row, std::ostream* out)
{
    *out << "firmware " << std::hex << row.firmware << " separator '" << row.decimalSeparator << "' text \"" << row.text
         << "\"";
}

class FrequencyText : public OpenUnit, public testing::WithParamInterface<FrequencyRow> {};

TEST_P(FrequencyText, ColoursTheBoxAndSendsTheEncodedFrequency)
{
    const FrequencyRow& row = GetParam();
    open(row.firmware);
    form->runtime().DecimalSeparator = row.decimalSeparator;
    form->Out1Freq.Text(row.text);

    form->FindFreq.userClick();

    // The red is said in words too; a valid entry leaves the box's tool tip as its description.
    if (row.sent.empty()) {
        EXPECT_EQ(form->Out1Freq.BackColor(), Red);
        EXPECT_EQ(form->Out1Freq.AccessibleDescription(), window::FrequencyInvalidDescription);
        EXPECT_TRUE(received().empty());
    } else {
        EXPECT_EQ(form->Out1Freq.BackColor(), White);
        EXPECT_EQ(form->Out1Freq.AccessibleDescription(), "");
        EXPECT_EQ(received(), std::vector<std::string>{row.sent});
    }
    EXPECT_EQ(form->Out1Freq.Text(), row.text);
    EXPECT_TRUE(form->Out1Freq.hasFocus());
}

constexpr std::uint16_t Whole = 0x0104;       // the last firmware that takes whole hertz only
constexpr std::uint16_t Fractional = 0x0107;

// Command 4: bytes 2-5 whole hertz. Only whole numbers from 1 to 1200000000.
INSTANTIATE_TEST_SUITE_P(
    WholeHertz, FrequencyText,
    testing::Values(FrequencyRow{Whole, '.', "1000000000", "00 04 00 CA 9A 3B"},
                    FrequencyRow{Whole, '.', "1", "00 04 01"},
                    FrequencyRow{Whole, '.', "1200000000", "00 04 00 8C 86 47"},
                    FrequencyRow{Whole, '.', "1e3", "00 04 E8 03"},
                    FrequencyRow{Whole, '.', "10.0", "00 04 0A"},
                    FrequencyRow{Whole, '.', "1200000001", ""},
                    FrequencyRow{Whole, '.', "0.9", ""},
                    FrequencyRow{Whole, '.', "0.5", ""},
                    FrequencyRow{Whole, '.', "10.5", ""},
                    FrequencyRow{Whole, '.', "2.5", ""},  // CInt would make it 2: not a whole number
                    FrequencyRow{Whole, ',', "1,5", ""},
                    FrequencyRow{Whole, '.', "1,5", ""},
                    FrequencyRow{Whole, '.', "-0", ""},
                    FrequencyRow{Whole, '.', "-10", ""},
                    FrequencyRow{Whole, '.', "123456789012345", ""},
                    FrequencyRow{Whole, '.', "", ""},
                    FrequencyRow{Whole, '.', "abc", ""},
                    FrequencyRow{Whole, '.', "1e400", ""},
                    FrequencyRow{Whole, '.', "nan", ""}));

// Command 6: bytes 2-5 the fraction in 2^-32 Hz, bytes 6-9 whole hertz. From 0.9 up to, not including,
// 1600000001; the fraction rounds to nearest, ties to even.
INSTANTIATE_TEST_SUITE_P(
    FractionalHertz, FrequencyText,
    testing::Values(
        FrequencyRow{Fractional, '.', "10000000", "00 06 00 00 00 00 80 96 98"},
        FrequencyRow{Fractional, '.', "1000000000", "00 06 00 00 00 00 00 CA 9A 3B"},
        FrequencyRow{Fractional, '.', "10.25", "00 06 00 00 00 40 0A"},
        FrequencyRow{Fractional, '.', "10.75", "00 06 00 00 00 C0 0A"},  // unsigned: not minus a quarter
        FrequencyRow{Fractional, '.', "0.9", "00 06 66 66 66 E6"},
        FrequencyRow{Fractional, '.', "1600000000.5", "00 06 00 00 00 80 00 10 5E 5F"},
        FrequencyRow{Fractional, '.', "1e3", "00 06 00 00 00 00 E8 03"},
        // Just below one half: the product rounds up to exactly 2^31.
        FrequencyRow{Fractional, '.', "1.4999999999999", "00 06 00 00 00 80 01"},
        // Exactly k + 1/2 units of 2^-32 Hz (texts longer than a user can type): ties go to even.
        FrequencyRow{Fractional, '.', "1.000000000116415321826934814453125", "00 06 00 00 00 00 01"},
        FrequencyRow{Fractional, '.', "1.000000000349245965480804443359375", "00 06 02 00 00 00 01"},
        // A fraction that rounds to a whole hertz is carried: 11 Hz, not 10 Hz.
        FrequencyRow{Fractional, '.', "10.99999999999", "00 06 00 00 00 00 0B"},
        FrequencyRow{Fractional, '.', "0.9999999999999", "00 06 00 00 00 00 01"},
        FrequencyRow{Fractional, ',', "1,5", "00 06 00 00 00 80 01"},
        FrequencyRow{Fractional, ',', "10000000", "00 06 00 00 00 00 80 96 98"},
        FrequencyRow{Fractional, '.', "1,5", ""},
        FrequencyRow{Fractional, ',', "1.5", ""},
        FrequencyRow{Fractional, '.', "1600000001", ""},
        FrequencyRow{Fractional, '.', "0.89", ""},
        FrequencyRow{Fractional, '.', "-0", ""},
        FrequencyRow{Fractional, '.', "123456789012345", ""},
        FrequencyRow{Fractional, '.', "", ""},
        FrequencyRow{Fractional, '.', "abc", ""},
        FrequencyRow{Fractional, '.', "1e400", ""},
        FrequencyRow{Fractional, '.', "nan", ""},
        // Every firmware but 1.00 to 1.04 takes the fraction: 1.05 and major 0 as well.
        FrequencyRow{0x0105, '.', "10.5", "00 06 00 00 00 80 0A"},
        FrequencyRow{0x0003, '.', "10.5", "00 06 00 00 00 80 0A"},
        FrequencyRow{0x0003, '.', "0.9", "00 06 66 66 66 E6"}));

TEST_F(OpenUnit, UnitStoresTheFrequencyItWasSent)
{
    open(0x0107);
    form->Out1Freq.Text("12345678.75");
    form->FindFreq.userClick();
    EXPECT_EQ(unit->configuration().settings().frequencyHz, 12345678u);
    EXPECT_EQ(unit->configuration().settings().frequencyFraction, 0xC0000000u);
}

TEST_F(OpenUnit, ColourStaysUntilTheNextValidation)
{
    open(0x0107);
    form->Out1Freq.Text("abc");
    form->FindFreq.userClick();
    form->Out1Freq.userEdit("10000000");
    EXPECT_EQ(form->Out1Freq.BackColor(), Red);

    form->FindFreq.userClick();
    EXPECT_EQ(form->Out1Freq.BackColor(), White);
    form->Out1Freq.userEdit("x");
    EXPECT_EQ(form->Out1Freq.BackColor(), White);
}

// Valid text still turns the box white when a send condition fails; only the send is suppressed.
TEST_F(OpenUnit, ValidFrequencyIsNotSentWhileASendConditionFails)
{
    open(Fractional);
    struct Condition {
        const char* name;
        void (*set)(window::frmMain& form, bool holds);
    };
    const Condition conditions[] = {
        {"ScanFinished", [](window::frmMain& f, bool holds) { f.state.ScanFinished = holds; }},
        {"unit open",
         [](window::frmMain& f, bool holds) {
             if (holds)
                 ASSERT_EQ(f.unit.open(u"TV0001"), unit::UnitError::None);
             else
                 f.unit.close();
         }},
        {"ConfigLoaded", [](window::frmMain& f, bool holds) { f.state.ConfigLoaded = holds; }},
    };
    for (const Condition& condition : conditions) {
        for (std::uint16_t version : {0x0104, 0x0107}) {  // both encodings
            SCOPED_TRACE(condition.name);
            form->state.Firmware = {version};
            condition.set(*form, false);
            form->Out1Freq.BackColor(Red);
            form->Out1Freq.Text("10000000");
            form->FindFreq.userClick();
            EXPECT_EQ(form->Out1Freq.BackColor(), White);
            EXPECT_TRUE(received().empty());
            EXPECT_TRUE(form->Out1Freq.hasFocus());
            condition.set(*form, true);
        }
    }
}

TEST_F(OpenUnit, EnterInTheBoxSetsTheFrequencyAndOtherKeysDoNothing)
{
    open(0x0107);
    form->Out1Freq.Text("10.25");
    form->Out1Freq.userKeyPress('5');
    form->Out1Freq.userKeyPress(27);
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(form->Out1Freq.BackColor().has_value());
    EXPECT_FALSE(form->Out1Freq.hasFocus());

    form->Out1Freq.userKeyPress(13);
    EXPECT_EQ(received(), std::vector<std::string>{"00 06 00 00 00 40 0A"});
    EXPECT_EQ(form->Out1Freq.BackColor(), White);
    EXPECT_TRUE(form->Out1Freq.hasFocus());

    form->Out1Freq.Text("abc");
    form->Out1Freq.userKeyPress(13);
    EXPECT_EQ(form->Out1Freq.BackColor(), Red);
    EXPECT_EQ(received().size(), 1u);
}

// The command goes out first; then the frequency box and its button follow the output state.
TEST_F(OpenUnit, OutputEnableSendsThenCouplesTheFrequencyControls)
{
    open(0x0107);
    std::vector<std::size_t> reportsWhenBoxChanged;
    form->Out1Freq.Changed = [this, &reportsWhenBoxChanged] {
        reportsWhenBoxChanged.push_back(unit->receivedReports().size());
    };

    form->OUT1EN.userClick();
    EXPECT_EQ(received(), std::vector<std::string>{"00 01 00"});
    EXPECT_FALSE(form->Out1Freq.Enabled());
    EXPECT_FALSE(form->FindFreq.Enabled());
    EXPECT_FALSE(form->Out1Freq.hasFocus());
    EXPECT_EQ(reportsWhenBoxChanged, std::vector<std::size_t>{1});
    EXPECT_FALSE(unit->configuration().settings().outputEnabled);

    reportsWhenBoxChanged.clear();
    form->OUT1EN.userClick();
    EXPECT_EQ(received(), (std::vector<std::string>{"00 01 00", "00 01 FF"}));
    ASSERT_FALSE(reportsWhenBoxChanged.empty());
    EXPECT_EQ(reportsWhenBoxChanged.front(), 2u);
    EXPECT_TRUE(form->Out1Freq.Enabled());
    EXPECT_TRUE(form->FindFreq.Enabled());
    EXPECT_TRUE(form->Out1Freq.hasFocus());
    EXPECT_TRUE(unit->configuration().settings().outputEnabled);
}

TEST_F(OpenUnit, OutputEnableWithoutScanFinishedOnlyCouplesTheControls)
{
    open(0x0107);
    form->state.ScanFinished = false;
    form->OUT1EN.Value(0);
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(form->Out1Freq.Enabled());
    EXPECT_FALSE(form->FindFreq.Enabled());
    form->OUT1EN.Value(1);
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(form->FindFreq.Enabled());
}

}  // namespace
