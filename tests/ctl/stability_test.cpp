// tempravoxctl stability: a unit's receiver clock from the history (the demo's recorded story) and a
// counter's log, in each output form, and the mistakes it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <unistd.h>

#include "ctl/exit_status.h"
#include "ctl_run.h"
#include "history/store.h"
#include "tools/demo/recorded_story.h"

namespace {

using nlohmann::json;

constexpr std::int64_t StoryEndMs = 1796083200000LL;  // 2026-12-01T00:00:00Z

class StabilityCommand : public ctl_test::CtlOnBus {
protected:
    // The process id in the folder's name keeps test processes running side by side apart. A
    // folder left under the same id by an earlier run is removed first, so no old history is read.
    StabilityCommand()
        : folder(std::filesystem::temp_directory_path() / ("tempravox-ctl-stability-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        environment.historyStore = (folder / "history.sqlite").string();
        // The clock stands still at the story's end, so "--since 2d" counts back from there and
        // the result does not depend on the day the test runs.
        environment.utcMs = [] { return StoryEndMs; };
    }
    ~StabilityCommand() override { std::filesystem::remove_all(folder); }

    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is returned. Callers need the full path because the command's messages quote it.
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(StabilityCommand, TheReceiverClockOfTheRecordedStoryIsLabelledAndItsStepsAndGapsSaid)
{
    {
        // The inner scope closes the store before the command opens the same file.
        history::Store store(environment.historyStore);
        demo::RecordStory(store, u"TVX107C", {1, StoryEndMs});
    }
    const auto result = run({"stability", "--since", "2d", "--json"});
    ASSERT_EQ(result.status, ctl::ExitOk) << result.err;
    const json j = json::parse(result.out);
    EXPECT_EQ(j["statistic"], "oadev");
    EXPECT_EQ(j["tau0"], 1);
    EXPECT_EQ(j["serial"], "TVX107C");
    EXPECT_NE(j["source"].get<std::string>().find("not the output"), std::string::npos);
    // The day falls into stretches at its losses and the unplugged hour; the longest is analysed and
    // the others are named.
    EXPECT_GE(j["otherStretches"].size(), 4u);
    EXPECT_GE(j["clockSteps"].size(), 1u);
    // A jump may go either way, so its size is compared: 1 ms is 1e6 ns, give or take 100 ns.
    for (const auto& step : j["clockSteps"])
        EXPECT_NEAR(std::abs(step["jumpNs"].get<double>()), 1e6, 100);
    // This stops the test when there are no rows, since the next line takes the first one.
    ASSERT_FALSE(j["rows"].empty());
    const auto& first = j["rows"][0];
    EXPECT_EQ(first["m"], 1);
    // Overlapping ADEV sums second differences of the phase, and N points give N - 2m of them; at
    // m = 1 that is two fewer than the points.
    EXPECT_EQ(first["n"], j["points"].get<std::int64_t>() - 2);
    // A few ns of noise on the bias a second: some 5e-9 at 1 s, and nothing of the 1 ms steps. (The
    // story's drift is a slow sine, not a power law: the noise found at a tau is not asserted.)
    EXPECT_GT(first["value"].get<double>(), 2e-9);
    EXPECT_LT(first["value"].get<double>(), 2e-8);
    EXPECT_TRUE(first.contains("alpha"));
    EXPECT_LT(first["lower"].get<double>(), first["value"].get<double>());

    const auto table = run({"stability", "--since", "2d", "--statistic", "mdev", "--drift"});
    ASSERT_EQ(table.status, ctl::ExitOk) << table.err;
    // rfind with position 0 looks only at the start of the text, so the table must begin with this
    // title.
    EXPECT_EQ(table.out.rfind("MDEV of unit TVX107C: the receiver's clock drift (its estimate of its own clock, not the output)\n", 0), 0u)
        << table.out;
    EXPECT_NE(table.out.find("Clock step taken out at "), std::string::npos);
    EXPECT_NE(table.out.find("Left out (a gap before or after it): "), std::string::npos);

    // An unknown serial has an exit status of its own, apart from the ExitUsage of mistyped
    // options.
    const auto none = run({"stability", "--serial", "TVX-NONE"});
    EXPECT_EQ(none.status, ctl::ExitNoSuchUnit);
}

TEST_F(StabilityCommand, ACountersLogInEachForm)
{
    // Phase of white PM at 1 ns: overlapping ADEV at 1 s is sqrt(3) ns.
    std::string phase = "# time error, s\n";
    // A small generator with a fixed seed gives the same noise on every run, which the tolerance
    // on the deviation below relies on.
    std::uint64_t n = 12345;
    for (int i = 0; i < 2000; ++i) {
        n = n * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits and the divisor is 2^53, so u is at least 0 and below 1, and a
        // double holds it exactly.
        const double u = static_cast<double>(n >> 11) / 9007199254740992.0;
        char line[64];
        // A uniform spread of width w has standard deviation w / sqrt(12), so 3.4641e-9 gives 1
        // ns. The row number comes first and the phase second, hence "--column 2" in the runs
        // below.
        std::snprintf(line, sizeof line, "%d, %.6e\n", i, (u - 0.5) * 3.4641e-9);
        phase += line;
    }
    const std::string path = file("phase.txt", phase);
    // This variable hides the json type of the same name, but json::parse below still finds the
    // type, because lookup before :: passes over variables.
    const auto json = run({"stability", "--input", path, "--phase", "--column", "2", "--json", "--taus", "1,10"});
    ASSERT_EQ(json.status, ctl::ExitOk) << json.err;
    const auto j = json::parse(json.out);
    EXPECT_EQ(j.size(), 4u);  // statistic, tau0, points, rows: nothing else
    EXPECT_EQ(j["points"], 2000);
    ASSERT_EQ(j["rows"].size(), 2u);
    EXPECT_EQ(j["rows"][1]["tau"], 10);
    // sqrt(3) ns is about 1.73e-9, and the tolerance of 0.1e-9 leaves some 6 % for the chance in
    // 2000 points.
    EXPECT_NEAR(j["rows"][0]["value"].get<double>(), std::sqrt(3.0) * 1e-9, 0.1e-9);
    // As many fields as the CSV header below has columns.
    EXPECT_EQ(j["rows"][0].size(), 7u);

    const auto csv = run({"stability", "--input", path, "--phase", "--column", "2", "--csv", "--statistic", "mtie"});
    ASSERT_EQ(csv.status, ctl::ExitOk) << csv.err;
    // At m = 1 there are N - m = 1999 pairs of points in 2000. The comparison ends before the
    // value, which depends on the noise.
    EXPECT_EQ(csv.out.rfind("tau,m,n,value,lower,upper,alpha\n1,1,1999,", 0), 0u) << csv.out.substr(0, 80);
    EXPECT_NE(csv.out.find(",,,\n"), std::string::npos);  // MTIE has no bounds and no noise

    // From standard input, timestamps every 0.5 s.
    std::istringstream stamps("100.0\n100.5000000000001\n101.0\n101.5\n102.0000000000002\n");
    // The environment keeps only a pointer, so the stream must live until the run is over.
    environment.input = &stamps;
    const auto table = run({"stability", "--input", "-", "--timestamps", "--tau0", "0.5", "--statistic", "tierms"});
    ASSERT_EQ(table.status, ctl::ExitOk) << table.err;
    EXPECT_EQ(table.out.rfind("TIE rms of standard input (event timestamps, tau0 0.5 s, 5 phase points)\n", 0), 0u)
        << table.out;
}

TEST_F(StabilityCommand, MistakesAreNamed)
{
    const std::string good = file("good.txt", "1e-9\n2e-9\n3e-9\n");
    const std::string bad = file("bad.txt", "1e-9\n\n# fine\n2x-9\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--input", bad, "--phase"}, bad + ":4: '2x-9' is not a number"},
        {{"--input", bad, "--phase", "--column", "2"}, bad + ":1: it has no column 2"},
        {{"--input", good, "--frequency", "--tau0", "-1"}, "--tau0 -1: use a number of seconds above zero"},
        {{"--input", good, "--phase", "--statistic", "ohdev"}, good + ": 3 phase points are too few for overlapping HDEV"},
        {{"--input", good}, "--input needs one of --phase, --frequency, --timestamps"},
        {{"--input", good, "--phase", "--nominal", "10e6"}, "--nominal goes with --frequency"},
        {{"--input", good, "--frequency", "--nominal", "0"}, "--nominal 0: use a frequency in hertz above zero"},
        {{"--input", good, "--phase", "--statistic", "allan"}, "--statistic allan: use adev, oadev, mdev, tdev, hdev, ohdev, totdev, mtie or tierms"},
        {{"--input", good, "--phase", "--taus", "1,x"}, "--taus 1,x: use octave, decade, all or taus in seconds (1,10,100)"},
        {{"--input", (folder / "missing.txt").string(), "--phase"}, (folder / "missing.txt").string() + ": cannot be read"},
        {{"--phase"}, "--phase, --frequency, --timestamps and --nominal go with --input"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"stability"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = run(args);
        EXPECT_EQ(result.status, ctl::ExitUsage) << c.error;
        // The whole error output is compared, so a second message or a usage text after the first
        // would fail the case.
        EXPECT_EQ(result.err, "tempravoxctl: stability: " + c.error + "\n");
    }
}

}  // namespace
