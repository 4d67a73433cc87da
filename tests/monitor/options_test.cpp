// The command line: defaults, the listen address, and the mistakes refused before anything starts.
#include "monitor/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// On success the variant holds the options, on refusal the exit status as an int. Error text goes
// to a string stream, and a caller that wants to check it passes err; the normal output is
// dropped.
std::variant<monitor::Options, int> Parse(std::vector<std::string> args, std::string* err = nullptr)
{
    std::ostringstream out, errors;
    auto parsed = monitor::ParseOptions(args, out, errors);
    if (err)
        *err = errors.str();
    return parsed;
}

TEST(Options, DefaultsListenOnThisHostOnly)
{
    const auto parsed = Parse({});
    ASSERT_TRUE(std::holds_alternative<monitor::Options>(parsed));
    const auto& o = std::get<monitor::Options>(parsed);
    EXPECT_EQ(o.listen.host, "127.0.0.1");
    EXPECT_EQ(o.listen.port, 9528);
    EXPECT_EQ(o.store, "/var/lib/tempravox/history.sqlite");
    EXPECT_EQ(o.intervalS, 15);
    EXPECT_EQ(o.eventTimeoutS, 30);
    EXPECT_TRUE(o.onEvent.empty());
}

TEST(Options, TheProgramAndItsArgumentsStayApart)
{
    // The path contains a space and one argument looks like an option, so splitting at blanks or
    // treating --x as an option would break the comparison of onEvent, which holds the program
    // first and its arguments in order.
    const auto parsed = Parse({"--on-event", "/usr/local/bin/page me", "--on-event-arg", "a b", "--on-event-arg", "--x",
                               "--listen", "[::1]:9100", "--textfile", "/run/prom"});
    ASSERT_TRUE(std::holds_alternative<monitor::Options>(parsed));
    const auto& o = std::get<monitor::Options>(parsed);
    EXPECT_EQ(o.onEvent, (std::vector<std::string>{"/usr/local/bin/page me", "a b", "--x"}));
    EXPECT_EQ(o.listen.host, "::1");
    EXPECT_EQ(o.listen.port, 9100);
    EXPECT_EQ(o.textfileDirectory, "/run/prom");
}

TEST(Options, MistakesEndWithTheUsageStatus)
{
    // Each row holds one mistake. For example, 70000 is above the highest port 65535, ::1:9528
    // lacks the brackets that part an IPv6 host from its port, and in the last row b is left over
    // because --on-event-arg takes one value.
    const std::vector<std::vector<std::string>> mistakes = {
        {"--listen", "9528"},          {"--listen", "127.0.0.1:70000"}, {"--listen", "::1:9528"},
        {"--listen", "127.0.0.1:"},    {"--interval", "0"},             {"--event-timeout", "-1"},
        {"--on-event-arg", "x"},       {"--no-such-option"},             {"--on-event", "/bin/true", "--on-event-arg", "a", "b"},
    };
    for (const auto& args : mistakes) {
        SCOPED_TRACE(args.back());
        std::string err;
        const auto parsed = Parse(args, &err);
        ASSERT_TRUE(std::holds_alternative<int>(parsed));
        EXPECT_EQ(std::get<int>(parsed), 2);
        EXPECT_FALSE(err.empty());
    }
}

}  // namespace
