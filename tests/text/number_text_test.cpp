// Number text follows only the separator it is given, never the C library's locale: the toolkit sets that
// locale from the environment, and a comma there must not change what is parsed or written.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "text/number_text.h"

namespace {

void expectConversions()
{
    struct Parse {
        const char* text;
        char separator;
        std::optional<double> value;
    };
    const Parse parses[] = {
        {"10.25", '.', 10.25}, {"10,25", ',', 10.25}, {"10,25", '.', std::nullopt}, {"10.25", ',', std::nullopt},
        {" -0,9 ", ',', -0.9}, {"+1e3", '.', 1000.0}, {"1E-2", '.', 0.01}, {"-0", '.', 0.0},
        {"1e400", '.', std::nullopt}, {"nan", '.', std::nullopt}, {"", '.', std::nullopt}, {".", '.', std::nullopt},
        {"1e", '.', std::nullopt}, {"abc", '.', std::nullopt}, {"123456789012345", '.', 123456789012345.0},
    };
    for (const Parse& p : parses)
        EXPECT_EQ(text::ParseNumber(p.text, p.separator), p.value) << p.text << " with " << p.separator;

    EXPECT_EQ(text::FormatFixed(51.5, 2, '.'), "51.50");
    EXPECT_EQ(text::FormatFixed(51.5, 2, ','), "51,50");
    EXPECT_EQ(text::FormatFixed(-1.0, 6, '.'), "-1.000000");
    EXPECT_EQ(text::FormatFixed(408.0, 0, ','), "408");

    EXPECT_EQ(text::FormatShortest(10000000.0, '.'), "10000000");
    EXPECT_EQ(text::FormatShortest(10000000.5, '.'), "10000000.5");
    EXPECT_EQ(text::FormatShortest(10000000.5, ','), "10000000,5");
    EXPECT_EQ(text::FormatShortest(-0.5, '.'), "-0.5");
    EXPECT_EQ(text::FormatShortest(0.1 + 0.2, '.'), "0.3");  // 15 significant digits
    EXPECT_EQ(text::FormatShortest(1600000000.5, '.'), "1600000000.5");
}

TEST(NumberText, FollowsTheSeparatorGiven) { expectConversions(); }

// Switches the C library's numbers to a German locale, which writes a decimal comma.
bool UseCommaLocale()
{
#ifdef _WIN32
    return std::setlocale(LC_NUMERIC, "German_Germany.1252") != nullptr;
#else
    // The build generates the locale beside the tests when the machine can (localedef).
    setenv("LOCPATH", TEMPRAVOX_TEST_LOCALE_DIR, 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
#endif
}

TEST(NumberText, IgnoresACommaLocaleOfTheCLibrary)
{
    if (!UseCommaLocale())
        GTEST_SKIP() << "no comma locale could be generated";
    expectConversions();
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
