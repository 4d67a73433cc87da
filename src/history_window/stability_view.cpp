/*
 * Computes what the stability plot and its texts show from finished analyses, without touching a
 * control. ScaleOf picks whole decades around the rows, and the functions that place marks and
 * ticks must be given that same scale, or marks and grid lines drift apart. Both axes are in
 * log10, so scale and plot alike pass over rows without a positive, finite value. The texts tell
 * series apart by position: a lone one is the whole span, and of two the first is before the
 * event.
 */
#include "history_window/stability_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "history_window/history_view.h"
#include "stability/report.h"

namespace history_window {

namespace {

// The rows a plot can place: a positive value (a log has nothing to say of zero).
bool Plotted(const stability::Row& row) { return row.value > 0 && std::isfinite(row.value) && row.tau > 0; }

// A bound that is missing, or not positive and so without a logarithm, gives way to the value, and
// the bar ends there.
double Low(const stability::Row& row) { return row.lower && *row.lower > 0 ? *row.lower : row.value; }
double High(const stability::Row& row) { return row.upper && *row.upper > 0 ? *row.upper : row.value; }

// Suits whole decades: from 1e4 up just the exponent is kept, so 100000 reads "1e5 s". Rounding
// keeps a log10 a hair under 5 from reading as 4.
std::string Seconds(double tau)
{
    if (tau < 1e4)
        return stability::Number(tau) + " s";
    return "1e" + std::to_string(static_cast<int>(std::lround(std::log10(tau)))) + " s";
}

}  // namespace

LogScale ScaleOf(const std::vector<StabilitySeries>& series)
{
    // The infinities let the first plotted row set both ends; if there is none, high stays below
    // low and the default scale is returned.
    double tauLow = std::numeric_limits<double>::infinity(), tauHigh = -tauLow;
    double valueLow = tauLow, valueHigh = -tauLow;
    for (const StabilitySeries& one : series)
        for (const stability::Row& row : one.clock.analysis.rows)
            if (Plotted(row)) {
                tauLow = std::min(tauLow, row.tau);
                tauHigh = std::max(tauHigh, row.tau);
                valueLow = std::min(valueLow, Low(row));
                valueHigh = std::max(valueHigh, High(row));
            }
    if (!(tauHigh >= tauLow))
        return {};
    LogScale scale;
    // Taus from 1 to 3000 s give 0 to 4. A single tau of 100 s would give 2 to 2, so the top
    // becomes 3: TauColumn divides by the difference.
    scale.tauMin = std::floor(std::log10(tauLow));
    scale.tauMax = std::max(std::ceil(std::log10(tauHigh)), scale.tauMin + 1);
    // A mark at a decade's line stays clear of the frame.
    scale.valueMin = std::floor(std::log10(valueLow) - 0.05);
    scale.valueMax = std::max(std::ceil(std::log10(valueHigh) + 0.05), scale.valueMin + 1);
    return scale;
}

int TauColumn(const LogScale& scale, double tau, int columns)
{
    constexpr int margin = 2 * TickColumns;  // clear of the frame
    // Of 500 columns this leaves 479 steps: tauMin falls on column 6 and tauMax on 485. The second
    // series' mark there is at 493 and its tick reaches 496, still inside the last column, 499.
    const double fraction = (std::log10(tau) - scale.tauMin) / (scale.tauMax - scale.tauMin);
    return margin + static_cast<int>(std::lround(fraction * (columns - 1 - 2 * margin - SeriesOffsetColumns)));
}

StabilityMarks StabilityColumns(const std::vector<StabilitySeries>& series, const LogScale& scale, int columns)
{
    StabilityMarks out;
    out.columns.resize(static_cast<std::size_t>(std::max(columns, 0)));
    out.colors.resize(out.columns.size(), FirstSeriesColor);
    const auto put = [&out](int column, double low, double high, ui::Color color) {
        if (column < 0 || column >= static_cast<int>(out.columns.size()))
            return;
        const auto at = static_cast<std::size_t>(column);
        ui::PlotColumn& c = out.columns[at];
        // A column already in use widens to hold both ranges, while its colour goes to the latest
        // mark.
        c = c.present ? ui::PlotColumn{std::min(c.min, low), std::max(c.max, high), true}
                      : ui::PlotColumn{low, high, true};
        out.colors[at] = color;
    };
    for (std::size_t s = 0; s < series.size(); ++s) {
        // A mark spans 7 columns and the shift is 8, so one free column parts the two series: for
        // x = 6 they fill 3 to 9 and 11 to 17.
        const int offset = static_cast<int>(s) * SeriesOffsetColumns;
        for (const stability::Row& row : series[s].clock.analysis.rows) {
            if (!Plotted(row))
                continue;
            const int x = TauColumn(scale, row.tau, columns) + offset;
            const double value = std::log10(row.value);
            for (int side = 1; side <= TickColumns; ++side) {
                put(x - side, value, value, series[s].color);
                put(x + side, value, value, series[s].color);
            }
            put(x, std::log10(Low(row)), std::log10(High(row)), series[s].color);
        }
    }
    return out;
}

std::vector<LogTick> TauTicks(const LogScale& scale, int columns)
{
    std::vector<LogTick> ticks;
    // Both ends are whole numbers, so steps of one meet tauMax exactly and the last decade gets
    // its tick too: 0 to 4 gives five.
    for (double decade = scale.tauMin; decade <= scale.tauMax; ++decade) {
        const double tau = std::pow(10.0, decade);
        ticks.push_back({static_cast<double>(TauColumn(scale, tau, columns)), Seconds(tau)});
    }
    return ticks;
}

std::vector<LogTick> ValueTicks(const LogScale& scale, stability::Statistic statistic)
{
    std::vector<LogTick> ticks;
    const char* unit = statistic == stability::Statistic::Tdev ? " s" : "";
    for (double decade = scale.valueMin; decade <= scale.valueMax; ++decade)
        ticks.push_back({decade, "1e" + std::to_string(static_cast<int>(decade)) + unit});
    return ticks;
}

std::string StatisticCaption(stability::Statistic statistic)
{
    std::string title(stability::Title(statistic));
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return statistic == stability::Statistic::Tdev ? title + " (s)" : title;
}

std::string SourceText(const std::vector<StabilitySeries>& series)
{
    std::string out = "The receiver's estimate of its own clock (its bias as phase), not the output: a counter "
                      "measures that.";
    for (std::size_t s = 0; s < series.size(); ++s) {
        const history::ClockAnalysis& a = series[s].clock;
        out += series.size() == 1 ? "\nAnalysed: " : s == 0 ? "\nBefore: " : "\nAfter: ";
        const history::ClockStretch* stretch = a.stretch();
        // Past this test there is at least one stretch, so the size less one below cannot wrap
        // around.
        if (!stretch) {
            out += "no continuous stretch with the receiver's clock (a fix and its clock each second).";
            continue;
        }
        const std::size_t steps = stretch->steps.size();
        const std::size_t others = a.clock.stretches.size() - 1;
        out += UtcText(stretch->fromMs) + " to " + UtcText(stretch->toMs) + " (" + std::to_string(stretch->phase.size()) +
               " s, the longest stretch without a gap); " + std::to_string(steps) +
               (steps == 1 ? " clock step" : " clock steps") + " taken out; " + std::to_string(others) +
               (others == 1 ? " other stretch" : " other stretches") + " left out.";
        if (a.analysis.rows.empty())
            out += " Too short for " + std::string(stability::Title(a.analysis.statistic)) + ".";
    }
    return out;
}

std::string StabilityCsv(const std::vector<StabilitySeries>& series)
{
    if (series.size() == 1)
        return stability::Csv(series.front().clock.analysis);
    // Before and after: the same rows with the stretch they belong to in front.
    std::string out;
    const char* names[] = {"before", "after"};
    // The header line is taken from the first series, with the new column's name in front, and
    // skipped in the second. With no series the text is empty.
    for (std::size_t s = 0; s < series.size() && s < 2; ++s) {
        std::istringstream lines(stability::Csv(series[s].clock.analysis));
        std::string line;
        bool header = true;
        while (std::getline(lines, line)) {
            if (header) {
                if (s == 0)
                    out += "stretch," + line + "\n";
                header = false;
                continue;
            }
            out += std::string(names[s]) + "," + line + "\n";
        }
    }
    return out;
}

}  // namespace history_window
