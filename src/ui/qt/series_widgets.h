// The Qt side of the time-series controls: a plot and a status band painted column by column, and
// the report-view list. Each mirrors its control as the widgets in control_widgets.h do.
#pragma once

#include <QTableWidget>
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int columnAt(QPointF point) const;

    Plot& plot_;
    int pressedColumn_ = -1;
    int wheelAngle_ = 0;  // eighths of a degree not yet a whole notch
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

class ListViewWidget : public QTableWidget {
    Q_OBJECT
public:
    ListViewWidget(ListView& list, QWidget* parent);
    void mirror();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ListView& list_;
    std::uint64_t rowsShown_ = 0;
};

// The pixels inside a plot's or band's one-pixel frame: where its columns go.
QRect SeriesArea(const QWidget& widget);

}  // namespace ui::qt
