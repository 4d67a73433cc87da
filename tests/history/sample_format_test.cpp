// The one sample format: every column in its place in fixed decimal notation, empty where the unit gave
// nothing, text fields quoted only where they must be, and the JSON fields named as the CSV columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "history/sample_format.h"

namespace {

// Compares whole lines of text with what the formatter gives: one filled sample supplies the
// expected CSV row, a nearly empty one shows the blanks, and JSON keys are sorted against the CSV
// header's names. EveryValue feeds the three tests, so an optional field added to the sample has
// to be set there too, or its JSON key is not there to compare. Columns splits on bare commas and
// is therefore used only on text without quoted fields.
constexpr std::int64_t ChristmasMs = 1798196700000;  // 2026-12-25T11:05:00Z

// lowPower is false on purpose: a value given as false must print 0, which the blank of a missing
// value must not be mistaken for.
history::Sample EveryValue()
{
    history::Sample s;
    s.utcMs = ChristmasMs;
    s.antennaOk = true;
    s.signalOk = true;
    s.fixValid = true;
    s.satellitesUsed = 11;
    s.cnoDbHz = 41.2;
    s.biasNs = -1234;
    s.driftNsPerS = -0.125;
    s.latitudeDeg = 51.5;
    s.longitudeDeg = -0.1276;
    s.altitudeM = 47;
    s.outputOn = true;
    s.frequencyHz = 10000000;
    s.lowPower = false;
    s.fll = true;
    return s;
}

std::vector<std::string> Columns(std::string line)
{
    // With the newline left on, the header's last name would not equal its JSON key.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::vector<std::string> columns;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');)
        columns.push_back(field);
    return columns;
}

TEST(SampleFormat, EveryValueInFixedNotationAndEmptyWhereTheUnitGaveNone)
{
    std::string line;
    history::AppendSampleCsv(line, EveryValue());
    EXPECT_EQ(line, "2026-12-25T11:05:00.000Z,1798196700.000,1,1,1,1,11,41.2,-1234,-0.125,51.5000000,-0.1276000,"
                    "47.000,1,10000000.000,0,1\n");

    history::Sample lost;
    lost.utcMs = ChristmasMs + 1000;
    lost.antennaOk = true;
    line.clear();
    history::AppendSampleCsv(line, lost);
    EXPECT_EQ(line, "2026-12-25T11:05:01.000Z,1798196701.000,0,1,0,0,,,,,,,,,,,\n");
    // getline yields no field after a trailing comma, so the 17-column row counts as 16 here.
    EXPECT_EQ(Columns(line).size() + 1, Columns(history::SampleCsvHeader()).size()) << "the last, empty, column";
}

TEST(SampleFormat, ASerialColumnComesFirstAndIsQuotedWhereItMustBe)
{
    const std::string serial = history::CsvField("TVX \"7\", spare");
    EXPECT_EQ(serial, "\"TVX \"\"7\"\", spare\"");
    std::string line;
    history::AppendSampleCsv(line, EveryValue(), &serial);
    std::string plain;
    history::AppendSampleCsv(plain, EveryValue());
    EXPECT_EQ(line, serial + ',' + plain);
    EXPECT_EQ(history::SampleCsvHeader(true), "serial," + history::SampleCsvHeader());

    history::Event e;
    e.utcMs = ChristmasMs;
    e.kind = history::EventKind::SignalRegained;
    e.durationMs = 1500;
    e.count = 2;
    e.detail = "a, \"quoted\" detail";
    e.face = "monitor";
    line.clear();
    history::AppendEventCsv(line, e);
    EXPECT_EQ(line, "2026-12-25T11:05:00.000Z,1798196700.000,signal-regained,1.500,2,\"a, \"\"quoted\"\" detail\",monitor\n");
}

// One naming: a sample with every value has a JSON field for each CSV column and none besides.
TEST(SampleFormat, JsonFieldsAreTheCsvColumns)
{
    const auto names = [](const nlohmann::json& object) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : object.items())
            keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const auto sorted = [](std::vector<std::string> columns) {
        std::sort(columns.begin(), columns.end());
        return columns;
    };
    EXPECT_EQ(names(history::SampleJson(EveryValue())), sorted(Columns(history::SampleCsvHeader())));
    // A default event already has each column's key, unlike a sample, whose missing values have to
    // be filled first.
    const nlohmann::json event = history::EventJson(history::Event{});
    EXPECT_EQ(names(event), sorted(Columns(history::EventCsvHeader())));
    EXPECT_EQ(event.at("duration_s"), 0.0);
}

}  // namespace
