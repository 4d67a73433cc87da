// The Qt side of the time-series controls: a plot and a status band painted column by column, and
// the report-view list. Each mirrors its control as the widgets in control_widgets.h do.
#pragma once

#include <QTreeWidget>
#include <QWidget>
#include <cstdint>

#include "ui/list_view.h"
#include "ui/plot.h"

namespace ui::qt {

// A plot: its back colour, a one-pixel frame, and a vertical mark per column from its maximum to its
// minimum; the column pixels are those inside the frame.
class PlotWidget : public QWidget {
    Q_OBJECT
public:
    PlotWidget(Plot& plot, QWidget* parent);
    void mirror();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Plot& plot_;
};

class StatusBandWidget : public QWidget {
    Q_OBJECT
public:
    StatusBandWidget(StatusBand& band, QWidget* parent);
    void mirror();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusBand& band_;
};

class ListViewWidget : public QTreeWidget {
    Q_OBJECT
public:
    ListViewWidget(ListView& list, QWidget* parent);
    void mirror();

private:
    ListView& list_;
    std::uint64_t rowsShown_ = 0;
};

// The pixels inside a plot's or band's one-pixel frame: where its columns go.
QRect SeriesArea(const QWidget& widget);

}  // namespace ui::qt
