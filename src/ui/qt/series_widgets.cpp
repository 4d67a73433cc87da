/*
 * Shows a plot, a status band and a report list as Qt widgets that hold references to their
 * controls, so the controls must outlive them. The two painted widgets keep no copy of the data: a
 * mirror call schedules a repaint, and painting reads the control afresh, one data column per
 * pixel inside the frame. The list instead copies headings and rows into tree items during the
 * mirror call, and uses a version number to skip unchanged rows.
 */
#include "ui/qt/series_widgets.h"

#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/qt/control_widgets.h"
#include "ui/qt/model_text.h"

namespace ui::qt {

namespace {

const QColor FrameColour(128, 128, 128);

}  // namespace

// A 100 by 50 widget gives 98 by 48 pixels starting at (1, 1).
QRect SeriesArea(const QWidget& widget) { return widget.rect().adjusted(1, 1, -1, -1); }

PlotWidget::PlotWidget(Plot& plot, QWidget* parent) : QWidget(parent), plot_(plot)
{
    // Mouse events pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlotWidget::mirror()
{
    MirrorPlacement(*this, plot_);
    update();
}

void PlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(plot_.BackColor()));
    painter.setPen(FrameColour);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so the
    // rectangle shrinks by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = SeriesArea(*this);
    const QColor mark = ToQColor(plot_.ForeColor());
    // Columns beyond the inner width are not drawn.
    const std::size_t count = std::min<std::size_t>(plot_.columns().size(), static_cast<std::size_t>(area.width()));
    for (std::size_t column = 0; column < count; ++column)
        if (const auto rows = plot_.mark(column, area.height()))
            painter.fillRect(area.left() + static_cast<int>(column), area.top() + rows->top, 1,
                             rows->bottom - rows->top + 1, mark);
}

StatusBandWidget::StatusBandWidget(StatusBand& band, QWidget* parent) : QWidget(parent), band_(band)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusBandWidget::mirror()
{
    MirrorPlacement(*this, band_);
    update();
}

void StatusBandWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(band_.BackColor()));
    painter.setPen(FrameColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = SeriesArea(*this);
    const auto& columns = band_.columns();
    const std::size_t count = std::min<std::size_t>(columns.size(), static_cast<std::size_t>(area.width()));
    // Runs of one colour as one rectangle each: a month mostly locked is a handful of fills.
    for (std::size_t start = 0; start < count;) {
        // Starting one past the run's first column guarantees progress; colours A, A, B give a
        // fill two pixels wide, then one of one pixel.
        std::size_t end = start + 1;
        while (end < count && columns[end] == columns[start])
            ++end;
        painter.fillRect(area.left() + static_cast<int>(start), area.top(), static_cast<int>(end - start),
                         area.height(), ToQColor(columns[start]));
        start = end;
    }
}

ListViewWidget::ListViewWidget(ListView& list, QWidget* parent) : QTreeWidget(parent), list_(list)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
}

// Cells are set as item text, which Qt never reads as markup.
void ListViewWidget::mirror()
{
    // Clearing and refilling would otherwise emit selection signals as if the user had acted.
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, list_);
    const auto& headings = list_.headings();
    if (columnCount() != static_cast<int>(headings.size())) {
        QStringList labels;
        for (const ListColumn& column : headings)
            labels << ToQString(column.heading);
        setColumnCount(static_cast<int>(headings.size()));
        setHeaderLabels(labels);
        for (int i = 0; i < static_cast<int>(headings.size()); ++i)
            setColumnWidth(i, Pixels(headings[static_cast<std::size_t>(i)].width));
    }
    // A rebuild loses the selection, so unchanged rows must leave the items alone.
    if (rowsShown_ == list_.rowsVersion())
        return;
    rowsShown_ = list_.rowsVersion();
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(list_.rows().size()));
    for (const ListView::Row& row : list_.rows()) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << ToQString(cell);
        items << new QTreeWidgetItem(cells);
    }
    // The tree takes ownership of the items here, and the next clear() deletes them.
    addTopLevelItems(items);
}

}  // namespace ui::qt
