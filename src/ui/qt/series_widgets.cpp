/*
 * Draws a plot and a status band from the state of their models, fills a table from a list model,
 * and turns mouse, wheel and key input into calls on the plot and list models. The widgets hold
 * references, so each model must outlive its widget. A mirror call brings placement up to date;
 * the plot and band then only schedule a repaint and read the model's values while painting,
 * whereas the list copies its cells into table items. User input changes no displayed data here:
 * it goes to the model, and a later mirror shows the result.
 */
#include "ui/qt/series_widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/qt/control_widgets.h"
#include "ui/qt/model_text.h"

namespace ui::qt {

namespace {

const QColor FrameColour(128, 128, 128);

}  // namespace

QRect SeriesArea(const QWidget& widget) { return widget.rect().adjusted(1, 1, -1, -1); }

PlotWidget::PlotWidget(Plot& plot, QWidget* parent) : QWidget(parent), plot_(plot)
{
    // Without tracking, moves arrive only while a button is held, and the model would not follow a
    // pointer that merely hovers.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

// Maps widget x to a column index, held inside the plot even when a drag runs past its edge. In a
// widget 102 pixels wide the area starts at 1 and has 100 columns: x = 0 gives 0 and x = 150 gives
// 99. An area with no width gives 0.
int PlotWidget::columnAt(QPointF point) const
{
    const QRect area = SeriesArea(*this);
    return std::clamp(static_cast<int>(point.x()) - area.left(), 0, std::max(area.width() - 1, 0));
}

void PlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedColumn_ = columnAt(event->position());
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QRect area = SeriesArea(*this);
    const int column = columnAt(event->position());
    const int row = std::clamp(static_cast<int>(event->position().y()) - area.top(), 0, std::max(area.height() - 1, 0));
    plot_.userPointer(column, row, area.height());
    // The preview is ordered, so a drag to the left also has first <= last, which the fill width
    // in paintEvent needs.
    if (pressedColumn_ >= 0 && (event->buttons() & Qt::LeftButton))
        plot_.userSweeping(PlotSweep{std::min(pressedColumn_, column), std::max(pressedColumn_, column)});
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || pressedColumn_ < 0)
        return QWidget::mouseReleaseEvent(event);
    const int column = columnAt(event->position());
    const int from = pressedColumn_;
    // Cleared before the model is called, so an event handled during that call finds no drag in
    // progress. Pressing at 40 and releasing at 43 then sweeps, while releasing at 42 only removes
    // the preview.
    pressedColumn_ = -1;
    // A click is no sweep: a few pixels of wobble are not a zoom.
    if (std::abs(column - from) >= 3)
        plot_.userSweep(PlotSweep{from, column});
    else
        plot_.userSweeping(std::nullopt);
}

// Qt sends this in place of the second press, so pressedColumn_ stays -1 and the release that
// follows starts no sweep.
void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        plot_.userDblClick();
}

void PlotWidget::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels send parts of a notch, so the remainder is carried over: two turns of 80
    // give nothing, then one notch with 40 left. Division truncates towards zero, so turning the
    // other way adds up alike.
    wheelAngle_ += event->angleDelta().y();
    const int notches = wheelAngle_ / 120;
    wheelAngle_ -= notches * 120;
    if (notches != 0)
        plot_.userWheel(columnAt(event->position()), notches);
    event->accept();
}

void PlotWidget::leaveEvent(QEvent*)
{
    // Moves report columns and rows of at least 0, so -1 cannot be mistaken for a position.
    plot_.userPointer(-1, -1, 0);
}

void PlotWidget::mirror()
{
    MirrorPlacement(*this, plot_);
    update();
}

// Later fills cover earlier ones: the grid lies under the sweep, and the marks and caps stay
// visible on top of both.
void PlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(plot_.BackColor()));
    painter.setPen(FrameColour);
    // A one-pixel outline reaches one pixel beyond its rectangle's size, so without the -1 the
    // right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = SeriesArea(*this);
    const QColor grid = ToQColor(plot_.GridColor());
    for (const double value : plot_.valueGrid())
        painter.fillRect(area.left(), area.top() + PlotRow(value, plot_.YMin(), plot_.YMax(), area.height()),
                         area.width(), 1, grid);
    for (const int column : plot_.columnGrid())
        if (column >= 0 && column < area.width())
            painter.fillRect(area.left() + column, area.top(), 1, area.height(), grid);
    // Both ends belong to the sweep, hence the + 1: columns 5 to 9 fill five pixels.
    if (const auto& sweep = plot_.sweeping())
        painter.fillRect(area.left() + sweep->first, area.top(), sweep->last - sweep->first + 1, area.height(),
                         QColor(200, 220, 255));
    const QColor mark = ToQColor(plot_.ForeColor());
    const QColor clip = ToQColor(plot_.ClipColor());
    // The model may hold more columns than now fit, or fewer; only those with both data and a
    // pixel are drawn.
    const std::size_t count = std::min<std::size_t>(plot_.columns().size(), static_cast<std::size_t>(area.width()));
    for (std::size_t column = 0; column < count; ++column)
        if (const auto rows = plot_.mark(column, area.height())) {
            const int x = area.left() + static_cast<int>(column);
            painter.fillRect(x, area.top() + rows->top, 1, rows->bottom - rows->top + 1,
                             column < plot_.columnColors().size() ? ToQColor(plot_.ColumnColor(column)) : mark);
            // A value beyond the scale: a cap at the edge it passed.
            if (rows->clippedTop)
                painter.fillRect(x, area.top(), 1, PlotClipCapPixels, clip);
            // QRect's bottom is the last row inside, hence the + 1: with bottom 99, a cap of 2
            // pixels would start at 98.
            if (rows->clippedBottom)
                painter.fillRect(x, area.bottom() + 1 - PlotClipCapPixels, 1, PlotClipCapPixels, clip);
        }
}

StatusBandWidget::StatusBandWidget(StatusBand& band, QWidget* parent) : QWidget(parent), band_(band)
{
    // Mouse events pass to what lies beneath, so the band takes no clicks or hovers itself.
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
        // Colours A A A B give one fill of width 3 at 0 and one of width 1 at 3; end always passes
        // start, so the loop finishes.
        std::size_t end = start + 1;
        while (end < count && columns[end] == columns[start])
            ++end;
        painter.fillRect(area.left() + static_cast<int>(start), area.top(), static_cast<int>(end - start),
                         area.height(), ToQColor(columns[start]));
        start = end;
    }
}

// A table, so assistive tools read it as one with its headings; drawn as a plain report list.
ListViewWidget::ListViewWidget(ListView& list, QWidget* parent) : QTableWidget(parent), list_(list)
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab leaves the list, as it leaves any other control
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { list_.userChoose(row); });
}

// Enter or Space on the current row chooses it, as a click does.
void ListViewWidget::keyPressEvent(QKeyEvent* event)
{
    // With no current row, currentRow is -1 and the key goes on to the table's own handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        currentRow() >= 0) {
        list_.userChoose(currentRow());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Cells are set as item text, which Qt never reads as markup.
void ListViewWidget::mirror()
{
    // Keeps the table's own signals quiet while it is being filled, on the early return too.
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, list_);
    const auto& headings = list_.headings();
    // Only a change in the number of headings resets labels and widths, so widths the user has
    // dragged survive other mirrors.
    if (columnCount() != static_cast<int>(headings.size())) {
        QStringList labels;
        for (const ListColumn& column : headings)
            labels << ToQString(column.heading);
        setColumnCount(static_cast<int>(headings.size()));
        setHorizontalHeaderLabels(labels);
        for (int i = 0; i < static_cast<int>(headings.size()); ++i)
            setColumnWidth(i, Pixels(headings[static_cast<std::size_t>(i)].width));
    }
    // Placement is mirrored each time, but cells only when the version differs from the one last
    // shown, which spares refilling a long table.
    if (rowsShown_ == list_.rowsVersion())
        return;
    rowsShown_ = list_.rowsVersion();
    const auto& rows = list_.rows();
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ListView::Row& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount(); ++c) {
            // A row shorter than the headings gets empty text, which also wipes what a reused cell
            // showed before; cells beyond the last column are ignored.
            const QString text = c < static_cast<int>(row.size()) ? ToQString(row[static_cast<std::size_t>(c)]) : QString();
            // Existing items are reused; a new one belongs to the table once set, and setRowCount
            // deletes those of dropped rows.
            if (QTableWidgetItem* cell = item(r, c))
                cell->setText(text);
            else
                setItem(r, c, new QTableWidgetItem(text));
        }
    }
}

}  // namespace ui::qt
