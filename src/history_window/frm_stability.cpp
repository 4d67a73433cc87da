/*
 * Builds the Stability window as a form owned by the History window it analyses, whose unit, store
 * and stretch it reaches through the history reference. It places the controls in twips and fills
 * the statistic list; the compare list, ticks and series are left empty for the procedures that
 * run later. The History form must outlive this one, as it is held by reference.
 */
#include "history_window/frm_stability.h"

#include <string>

namespace history_window {

namespace {

ui::ControlRow row(std::string name, std::string caption, float left, float top, float width, float height,
                    std::string toolTip = {})
{
    ui::ControlRow declared;
    declared.name = std::move(name);
    declared.caption = std::move(caption);
    declared.left = left;
    declared.top = top;
    declared.width = width;
    declared.height = height;
    declared.font = ui::Font{"Microsoft Sans Serif", 8.25};
    declared.toolTip = std::move(toolTip);
    return declared;
}

// Geometry in twips; the plot's inner area is StabilityPlotColumns by StabilityPlotRows pixels inside a
// one-pixel frame.
constexpr float PlotLeft = 1500;
constexpr float PlotTop = 1950;
// (640 + 2) * 15 = 9630 twips wide and (300 + 2) * 15 = 4530 high, frame included, which puts the
// axis at 1950 + 4530 + 30 = 6510 and the legend at 7110.
constexpr float PlotWidth = (StabilityPlotColumns + 2) * 15;
constexpr float PlotHeight = (StabilityPlotRows + 2) * 15;
constexpr float PlotRight = PlotLeft + PlotWidth;
constexpr float AxisTop = PlotTop + PlotHeight + 30;
// The legend and the export buttons share this row: the second legend label ends at 1500 + 3240 +
// 2700 = 7440, before the CSV button at 11130 - 3000 = 8130.
constexpr float LegendTop = AxisTop + 600;

}  // namespace

frmStability::frmStability(frmHistory& history)
    : ui::Form("Stability", PlotRight + 360, LegendTop + 420, ui::Font{"MS Sans Serif", 8.25}, history),
      history(history),
      StatisticLabel(*this, row("StatisticLabel", "Statistic", 180, 180, 750, 270)),
      Statistic(*this, row("Statistic", "", 930, 120, 2100, 360, "The statistic against averaging time")),
      CompareLabel(*this, row("CompareLabel", "Compare", 3200, 180, 800, 270)),
      Compare(*this, row("Compare", "", 4000, 120, PlotRight - 4000, 360,
                         "The same statistic before and after an event of the span (a setting changed, say)")),
      Source(*this, row("Source", "", 180, 600, PlotRight - 180, 1000)),
      ValueCaption(*this, row("ValueCaption", "", 180, PlotTop - 300, 3000, 270)),
      Plot(*this, row("Plot", "", PlotLeft, PlotTop, PlotWidth, PlotHeight)),
      ValueTicks(*this, "ValueTick", 14, ui::Alignment::Right),
      TauTicks(*this, "TauTick", 10, ui::Alignment::Center),
      TauCaption(*this, row("TauCaption", "Averaging time tau", PlotLeft, AxisTop + 270, PlotWidth, 270)),
      LegendFirst(*this, row("LegendFirst", "", PlotLeft, LegendTop + 30, 180, 180)),
      LegendFirstLabel(*this, row("LegendFirstLabel", "", PlotLeft + 240, LegendTop, 2700, 240)),
      LegendSecond(*this, row("LegendSecond", "", PlotLeft + 3000, LegendTop + 30, 180, 180)),
      LegendSecondLabel(*this, row("LegendSecondLabel", "", PlotLeft + 3240, LegendTop, 2700, 240)),
      ExportCsv(*this, row("ExportCsv", "Export CSV...", PlotRight - 3000, LegendTop - 60, 1350, 360,
                           "Save the rows plotted")),
      ExportPicture(*this, row("ExportPicture", "Export picture...", PlotRight - 1550, LegendTop - 60, 1550, 360,
                               "Save the plot, its axes and what it shows as a picture"))
{
    // Item i stands for StabilityChoices[i], so an index in this list can be turned back into a
    // statistic through the same array.
    for (const stability::Statistic statistic : StabilityChoices)
        Statistic.AddItem(StatisticCaption(statistic));
    // Picks the first statistic without a click, so no handler runs while the window is still
    // being built and has no series.
    Statistic.setListIndexWithoutClick(0);
    for (ui::Label* label : {&StatisticLabel, &CompareLabel, &Source, &ValueCaption, &TauCaption, &LegendFirstLabel,
                             &LegendSecondLabel})
        label->BackStyle(0);
    Source.WordWrap(true);
    Source.live(true);
    TauCaption.alignment(ui::Alignment::Center);
    StatisticLabel.LabelFor(Statistic);
    CompareLabel.LabelFor(Compare);
    ValueCaption.LabelFor(Plot);
    LegendFirst.FillColor(FirstSeriesColor);
    LegendSecond.FillColor(SecondSeriesColor);
    for (ui::Shape* shape : {&LegendFirst, &LegendSecond})
        shape->BorderColor({96, 96, 96});
    Plot.BackColor({255, 255, 255});
}

}  // namespace history_window
