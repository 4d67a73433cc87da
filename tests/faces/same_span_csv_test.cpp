// The samples of one span as CSV from every face that writes them: the History window's export,
// tempravoxctl history --csv and the monitor's /api/history?format=csv give the same bytes, the
// command line's with its serial column first.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "ctl/ctl.h"
#include "history/store.h"
#include "history_window/csv_export.h"
#include "monitor/history_reader.h"
#include "monitor/http_routes.h"
#include "monitor/snapshot.h"
#include "private_temp_dir.h"
#include "sim/simulated_platform.h"
#include "tools/demo/recorded_story.h"

namespace {

// Records one story into a store, writes the same two hours of it as CSV through three interfaces,
// and compares the results in memory. The window's text is the reference: the monitor's must equal
// it byte for byte, the command line's once its first column is cut off. All three read one SQLite
// file, so it has to be written and closed before the first of them opens it.
constexpr std::int64_t StoryEndMs = 1798196700000;  // 2026-12-25T11:05:00Z
constexpr std::int64_t FromMs = 1798189200000;      // 2026-12-25T09:00:00Z
constexpr std::int64_t ToMs = 1798196400000;        // 2026-12-25T11:00:00Z

std::string WithoutFirstColumn(const std::string& csv)
{
    std::istringstream lines(csv);
    std::string kept;
    // A line without a comma is kept whole, because npos + 1 wraps to 0. Each line gets '\n' back,
    // so a missing final newline would go unnoticed here.
    for (std::string line; std::getline(lines, line);)
        kept += line.substr(line.find(',') + 1) + '\n';
    return kept;
}

TEST(SameSpanCsv, TheWindowTheCommandLineAndTheMonitorWriteTheSameBytes)
{
    const std::string path = PrivateTempDir::path() + "same-span-csv.sqlite";
    {
        // The inner scope destroys the writing store before the read-only one opens the same file.
        history::Store store(path);
        demo::RecordStory(store, u"TVX107C", {1, StoryEndMs});
    }

    std::ostringstream window;
    {
        const history::Store store(path, {.readOnly = true});
        // The span is 7200 seconds; the lower bound keeps three empty or nearly empty outputs from
        // passing as equal.
        ASSERT_GT(history_window::WriteSamplesCsv(window, store, u"TVX107C", FromMs, ToMs), 7000);
    }

    sim::SimulatedPlatform bus;
    ctl::Environment environment;
    environment.historyStore = path;
    environment.utcMs = [] { return StoryEndMs; };
    std::ostringstream out, err;
    // The bounds carry no zone, and the bytes match only if they are taken as UTC, like FromMs and
    // ToMs.
    ASSERT_EQ(ctl::Run({"history", "--serial", "TVX107C", "--since", "2026-12-25T09:00", "--until", "2026-12-25T11:00",
                        "--csv"},
                       bus, out, err, environment),
              0)
        << err.str();

    std::string monitorCsv;
    {
        const auto reader = monitor::OpenHistoryReader(path);
        // since and until are in seconds here: 1798189200 is FromMs / 1000.
        monitor::Reply reply = monitor::HandleRequest(
            {"GET", "/api/history?serial=TVX107C&since=1798189200&until=1798196400&format=csv", 0},
            {[] { return monitor::Snapshot{}; }, reader.get()});
        ASSERT_EQ(reply.status, 200) << reply.body;
        // Each step is handed the body to extend, so the CSV is complete only once a step returns
        // something other than More. The reader stays in scope until then.
        for (monitor::StreamStep step = monitor::StreamStep::More; reply.stream && step == monitor::StreamStep::More;)
            step = reply.stream(reply.body);
        monitorCsv = reply.body;
    }

    // Compared inside EXPECT_TRUE so that a failure prints one sentence, not thousands of CSV
    // lines.
    EXPECT_TRUE(monitorCsv == window.str()) << "the monitor's CSV differs from the window's";
    EXPECT_TRUE(out.str().starts_with("serial,"));
    EXPECT_TRUE(WithoutFirstColumn(out.str()) == window.str()) << "the command line's CSV differs from the window's";
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace
