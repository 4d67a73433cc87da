#include "ui/qt/control_widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/qt/fonts.h"
#include "ui/qt/model_text.h"
#include "ui/qt/pictures.h"
#include "ui/qt/series_widgets.h"

namespace ui::qt {

int Pixels(float twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPerPixel)); }

void MirrorPlacement(QWidget& widget, const Control& control)
{
    const QRect place(Pixels(control.Left()), Pixels(control.Top()), std::max(0, Pixels(control.Width())),
                      std::max(0, Pixels(control.Height())));
    if (widget.geometry() != place)
        widget.setGeometry(place);
    // Qt would hand the focus down the chain, to each control as the window disables them one by one,
    // and leave it nowhere; the window holds it instead until a handler gives it back.
    if ((!control.Enabled() || !control.Visible()) && widget.hasFocus())
        widget.window()->setFocus(Qt::OtherFocusReason);
    widget.setEnabled(control.Enabled());
    if (widget.isHidden() == control.Visible())
        widget.setVisible(control.Visible());
    if (const QString tip = ToQString(control.ToolTipText()); widget.toolTip() != tip)
        widget.setToolTip(tip);
    const QString name = ToQString(control.AccessibleName());
    if (widget.accessibleName() != name)
        widget.setAccessibleName(name);
    const QString description = ToQString(control.AccessibleDescription());
    if (widget.accessibleDescription() != description)
        widget.setAccessibleDescription(description);
}

namespace {

Qt::Alignment HorizontalAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// A key's character code as the KeyPress event carries it: 8-bit, Enter 13, Backspace 8; none (-1) for
// keys that produce no character (arrows, Delete).
int CharacterCode(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return -1;
    const char16_t code = text.front().unicode();
    if (code == 0x7f)
        return -1;
    return code > 0xff ? '?' : code;
}

}  // namespace

LabelWidget::LabelWidget(Label& label, QWidget* parent) : QLabel(parent), label_(label)
{
    // The unit's strings are shown as they are, never read as markup or links.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void LabelWidget::mirror()
{
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, label_);
    const QString caption = ToQString(label_.Caption());
    if (text() != caption)
        setText(caption);
    setAlignment(HorizontalAlignment(label_.alignment()) | Qt::AlignTop);
    if (wordWrap() != label_.WordWrap())
        setWordWrap(label_.WordWrap());
    const int frame = label_.BorderStyle() == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame;
    if (frameStyle() != frame)
        setFrameStyle(frame);

    // Opaque: painted in its back colour, by default the window's; transparent: what lies behind shows.
    setAutoFillBackground(label_.BackStyle() == 1);
    QPalette colours = QApplication::palette(this);
    if (label_.BackColor())
        colours.setColor(QPalette::Window, ToQColor(*label_.BackColor()));
    // A disabled label keeps the toolkit's greyed text whatever its own colour.
    if (label_.ForeColor()) {
        colours.setColor(QPalette::Active, QPalette::WindowText, ToQColor(*label_.ForeColor()));
        colours.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(*label_.ForeColor()));
    }
    if (palette() != colours)
        setPalette(colours);
}

// A click is a press and a release of the left button over the label.
void LabelWidget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        label_.userClick();
}

CheckBoxWidget::CheckBoxWidget(CheckBox& box, QWidget* parent) : QCheckBox(parent), box_(box)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        box_.userClick();
        mirror();  // the click may wait, or be refused by a control disabled meanwhile
    });
}

void CheckBoxWidget::mirror()
{
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, box_);
    const QString caption = ToQString(box_.Caption());
    if (text() != caption)
        setText(caption);
    setChecked(box_.Value() != 0);
}

ComboBoxWidget::ComboBoxWidget(ComboBox& list, QWidget* parent) : QComboBox(parent), list_(list)
{
    setEditable(false);
    // A wheel turned over the list does not give it the focus (see wheelEvent).
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
        list_.userSelect(index);
        mirror();  // the list shows the model's selection, whether or not the choice was taken yet
    });
}

// Only a list the user has chosen to work with follows the wheel: one merely passed over while scrolling
// must not pick another unit or change a setting. The wheel goes on to the window instead.
void ComboBoxWidget::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ComboBoxWidget::mirror()
{
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, list_);
    QStringList items;
    for (const std::string& item : list_.items())
        items.append(ToQString(item));
    bool same = count() == items.size();
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == items[i];
    if (!same) {
        clear();
        addItems(items);
    }
    if (currentIndex() != list_.ListIndex())
        setCurrentIndex(list_.ListIndex());
}

TextBoxWidget::TextBoxWidget(TextBox& box, QWidget* parent) : QLineEdit(parent), box_(box)
{
    // Mirroring blocks these, so they carry only what the user did.
    connect(this, &QLineEdit::textEdited, this, [this] { takeUserEdit(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { takeUserEdit(); });
}

void TextBoxWidget::takeUserEdit()
{
    // Text first, as the caret position is clamped to the model's text. Taking the text may rewrite
    // the box (a character the code page lacks), which puts the caret back where the user left it.
    const int caret = cursorPosition();
    const std::string edited = ToModelText(text());
    if (edited != box_.Text())
        box_.userEdit(edited);
    // The caret is where the user put it: the model follows without the box placing it again, which
    // would drop the selection the user is making.
    selStartSeen_ = caret;
    box_.SelStart(caret);
    if (cursorPosition() != box_.SelStart()) {
        const QSignalBlocker blocker(this);
        setCursorPosition(box_.SelStart());
    }
}

void TextBoxWidget::keyPressEvent(QKeyEvent* event)
{
    // KeyPress comes before the key changes the text, and the key still reaches the box.
    const int code = CharacterCode(*event);
    if (code >= 0)
        box_.userKeyPress(code);
    QLineEdit::keyPressEvent(event);
}

void TextBoxWidget::mirror()
{
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, box_);
    // Only what changed: a new maximum length writes the whole text again, and drops the selection.
    const int maxLength = box_.MaxLength() > 0 ? box_.MaxLength() : 32767;
    if (this->maxLength() != maxLength)
        setMaxLength(maxLength);
    const Qt::Alignment aligned = HorizontalAlignment(box_.alignment()) | Qt::AlignVCenter;
    if (alignment() != aligned)
        setAlignment(aligned);
    QPalette colours = QApplication::palette(this);
    if (box_.BackColor())
        colours.setColor(QPalette::Base, ToQColor(*box_.BackColor()));
    if (palette() != colours)
        setPalette(colours);

    bool placeCaret = box_.SelStart() != selStartSeen_;
    const QString shown = ToQString(box_.Text());
    if (text() != shown) {
        setText(shown);
        placeCaret = true;
    }
    // The focus comes with the caret where it was: a box that keeps the focus keeps its selection.
    if (box_.focusRequests() != focusRequestsSeen_) {
        focusRequestsSeen_ = box_.focusRequests();
        setFocus(Qt::OtherFocusReason);
    }
    if (placeCaret) {
        selStartSeen_ = box_.SelStart();
        setCursorPosition(box_.SelStart());
    }
}

CommandButtonWidget::CommandButtonWidget(CommandButton& button, QWidget* parent)
    : QPushButton(parent), button_(button)
{
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { button_.userClick(); });
}

void CommandButtonWidget::mirror()
{
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, button_);
    const QString caption = ToQString(button_.Caption());
    if (text() != caption)
        setText(caption);
}

PictureBoxWidget::PictureBoxWidget(PictureBox& picture, QWidget* parent)
    : QFrame(parent), picture_(picture), inner_(new QWidget(this))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(picture.borderPixels());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner_);
}

void PictureBoxWidget::mirror()
{
    const QSignalBlocker blocker(this);
    MirrorPlacement(*this, picture_);
}

ShapeWidget::ShapeWidget(Shape& shape, QWidget* parent) : QWidget(parent), shape_(shape)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A move or a resize repaints by itself; only new colours need a repaint of their own.
void ShapeWidget::mirror()
{
    MirrorPlacement(*this, shape_);
    if (shape_.FillColor() != fillShown_ || shape_.BorderColor() != borderShown_) {
        fillShown_ = shape_.FillColor();
        borderShown_ = shape_.BorderColor();
        update();
    }
}

// A solid rectangle with a one-pixel border inside its bounds.
void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(fillShown_));
    painter.setPen(ToQColor(borderShown_));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

LineWidget::LineWidget(Line& line, QWidget* parent) : QWidget(parent), line_(line)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::mirror()
{
    const QPoint a(Pixels(line_.X1()), Pixels(line_.Y1()));
    const QPoint b(Pixels(line_.X2()), Pixels(line_.Y2()));
    const QRect span = QRect(a, b).normalized();
    const QPoint start = a - span.topLeft();
    const QPoint end = b - span.topLeft();
    const bool redraw = start != start_ || end != end_ || line_.BorderColor() != colourShown_;
    start_ = start;
    end_ = end;
    colourShown_ = line_.BorderColor();
    if (geometry() != span)
        setGeometry(span);
    setEnabled(line_.Enabled());
    if (isHidden() == line_.Visible())
        setVisible(line_.Visible());
    if (redraw)
        update();
}

void LineWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ToQColor(colourShown_));
    painter.drawLine(start_, end_);
}

ImageWidget::ImageWidget(Image& image, QWidget* parent)
    : QWidget(parent), image_(image), picture_(PictureFor(image.Name()))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageWidget::mirror() { MirrorPlacement(*this, image_); }

void ImageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

TimerDriver::TimerDriver(Timer& timer, QObject* parent) : QTimer(parent), timer_(timer)
{
    connect(this, &QTimer::timeout, this, [this] { intervalRanOut(); });
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] { tick(); });
}

void TimerDriver::mirror()
{
    if (timer_.Waitable() != watched_) {
        // Before the model lets go of the waitable, so no notifier outlives what it watches.
        disarm();
        delete ready_;
        ready_ = nullptr;
        watched_ = timer_.Waitable();
        if (watched_ != Timer::NoWaitable) {
            ready_ = new QSocketNotifier(static_cast<qintptr>(watched_), QSocketNotifier::Read, this);
            ready_->setEnabled(false);
            connect(ready_, &QSocketNotifier::activated, this, [this] { becameReady(); });
        }
    }
    if (!timer_.Enabled() || timer_.Interval() <= 0) {
        stop();
        disarm();
        return;
    }
    setSingleShot(waits());
    if (waits() && ready_->isEnabled()) {
        // The interval has run out; the wait goes on, under the limit asked now.
        if (timer_.WaitLimit() == Timer::NoWaitLimit)
            limit_.stop();
        else if (!limit_.isActive())
            limit_.start(timer_.WaitLimit());
        return;
    }
    if (!isActive() || interval() != timer_.Interval())
        start(timer_.Interval());
}

void TimerDriver::intervalRanOut()
{
    if (!waits()) {
        timer_.expire();
        return;
    }
    ready_->setEnabled(true);
    if (timer_.WaitLimit() != Timer::NoWaitLimit)
        limit_.start(timer_.WaitLimit());
}

void TimerDriver::becameReady()
{
    const qint64 sinceMs = sinceTick_.isValid() ? sinceTick_.elapsed() : timer_.Interval();
    if (sinceMs >= timer_.Interval()) {
        tick();
        return;
    }
    // Sooner than the interval: the rest of it unwatched, or the ready waitable would wake the loop
    // again and again.
    ready_->setEnabled(false);
    start(static_cast<int>(timer_.Interval() - sinceMs));
}

void TimerDriver::tick()
{
    stop();
    limit_.stop();
    sinceTick_.start();
    timer_.expire();  // runs the tick now unless a handler is running
    if (!waits() || !timer_.Enabled() || timer_.Interval() <= 0)
        return;  // what the tick changed has been mirrored
    if (timer_.tickRunning() || timer_.tickPending() || !ready_->isEnabled()) {
        // Delivered later (its waitable may stay ready meanwhile), or a new waitable: watched again
        // once the interval has run out.
        ready_->setEnabled(false);
        if (!isActive())
            start(timer_.Interval());
        return;
    }
    if (timer_.WaitLimit() != Timer::NoWaitLimit)
        limit_.start(timer_.Interval() + timer_.WaitLimit());
}

void TimerDriver::disarm()
{
    limit_.stop();
    if (ready_)
        ready_->setEnabled(false);
}

namespace {

template <typename W, typename C>
ControlView WidgetView(C& control, QWidget& parent, bool windowed)
{
    auto* widget = new W(control, &parent);
    ControlView view;
    view.object = widget;
    view.widget = widget;
    view.windowed = windowed;
    view.mirror = [widget] { widget->mirror(); };
    return view;
}

ControlView MakeView(Control& control, QWidget& parent)
{
    switch (control.kind()) {
    case Kind::Label:
        return WidgetView<LabelWidget>(static_cast<Label&>(control), parent, false);
    case Kind::CheckBox:
        return WidgetView<CheckBoxWidget>(static_cast<CheckBox&>(control), parent, true);
    case Kind::ComboBox:
        return WidgetView<ComboBoxWidget>(static_cast<ComboBox&>(control), parent, true);
    case Kind::TextBox:
        return WidgetView<TextBoxWidget>(static_cast<TextBox&>(control), parent, true);
    case Kind::CommandButton:
        return WidgetView<CommandButtonWidget>(static_cast<CommandButton&>(control), parent, true);
    case Kind::PictureBox: {
        ControlView view = WidgetView<PictureBoxWidget>(static_cast<PictureBox&>(control), parent, true);
        view.container = static_cast<PictureBoxWidget*>(view.widget)->innerArea();
        return view;
    }
    case Kind::Shape:
        return WidgetView<ShapeWidget>(static_cast<Shape&>(control), parent, false);
    case Kind::Line:
        return WidgetView<LineWidget>(static_cast<Line&>(control), parent, false);
    case Kind::Image:
        return WidgetView<ImageWidget>(static_cast<Image&>(control), parent, false);
    case Kind::Plot:
        return WidgetView<PlotWidget>(static_cast<Plot&>(control), parent, false);
    case Kind::StatusBand:
        return WidgetView<StatusBandWidget>(static_cast<StatusBand&>(control), parent, false);
    case Kind::ListView:
        return WidgetView<ListViewWidget>(static_cast<ListView&>(control), parent, true);
    case Kind::Timer: {
        auto* timer = new TimerDriver(static_cast<Timer&>(control), &parent);
        ControlView view;
        view.object = timer;
        view.mirror = [timer] { timer->mirror(); };
        return view;
    }
    }
    return {};
}

}  // namespace

ControlView CreateView(Control& control, QWidget& parent)
{
    ControlView view = MakeView(control, parent);
    view.object->setObjectName(QString::fromStdString(control.qualifiedName()));
    if (view.widget) {
        if (control.font())
            view.widget->setFont(ToQFont(*control.font()));
        if (!control.ToolTipText().empty())
            view.widget->setToolTip(ToQString(control.ToolTipText()));
    }
    view.mirror();
    return view;
}

}  // namespace ui::qt
