// One Qt object per control of the model. Each mirrors its control (mirror(), with its own signals
// blocked, so mirroring never raises a model event) and turns the user's input into the model calls
// a user's action makes; the widget never changes a value on its own.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/controls.h"

namespace ui::qt {

// Twips are laid out at 15 per Qt device-independent pixel (96 dpi), so high-DPI screens scale.
inline constexpr int TwipsPerPixel = 15;
int Pixels(float twips);

// Place, size (never below zero), Enabled, Visible, the tool tip and what assistive tools are told.
void MirrorPlacement(QWidget& widget, const Control& control);

// What the binding keeps of a control's Qt side.
struct ControlView {
    QObject* object = nullptr;     // owned by its Qt parent
    QWidget* widget = nullptr;     // none for a timer
    QWidget* container = nullptr;  // where the controls it contains go; none unless a picture box
    // Windowed controls (boxes, lists, buttons, picture boxes) lie above the lightweight ones
    // (labels, shapes, lines, images) of the same container, whatever their order.
    bool windowed = false;
    std::function<void()> mirror;  // copies every property of the control into the Qt side
};

// Creates the Qt side of `control` inside `parent`, named after the control, and mirrors it once.
ControlView CreateView(Control& control, QWidget& parent);

class LabelWidget : public QLabel {
    Q_OBJECT
public:
    LabelWidget(Label& label, QWidget* parent);
    void mirror();
    Label& label() const { return label_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Label& label_;
    bool pressed_ = false;
};

class CheckBoxWidget : public QCheckBox {
    Q_OBJECT
public:
    CheckBoxWidget(CheckBox& box, QWidget* parent);
    void mirror();

protected:
    // The model toggles the value when the click reaches it; the box shows what the model holds.
    void nextCheckState() override {}

private:
    CheckBox& box_;
};

class ComboBoxWidget : public QComboBox {
    Q_OBJECT
public:
    ComboBoxWidget(ComboBox& list, QWidget* parent);
    void mirror();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    ComboBox& list_;
};

class TextBoxWidget : public QLineEdit {
    Q_OBJECT
public:
    TextBoxWidget(TextBox& box, QWidget* parent);
    void mirror();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeUserEdit();

    TextBox& box_;
    // What was last mirrored, so the caret moves only when the model moves it, and the selection stays.
    std::uint64_t focusRequestsSeen_ = 0;
    int selStartSeen_ = -1;
};

class CommandButtonWidget : public QPushButton {
    Q_OBJECT
public:
    CommandButtonWidget(CommandButton& button, QWidget* parent);
    void mirror();

private:
    CommandButton& button_;
};

// A picture box: a sunken two-pixel border around the inner area that holds its controls.
class PictureBoxWidget : public QFrame {
    Q_OBJECT
public:
    PictureBoxWidget(PictureBox& picture, QWidget* parent);
    void mirror();
    QWidget* innerArea() const { return inner_; }
    PictureBox& picture() const { return picture_; }

private:
    PictureBox& picture_;
    QWidget* inner_;
};

class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    ShapeWidget(Shape& shape, QWidget* parent);
    void mirror();
    Shape& shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape& shape_;
    Color fillShown_{}, borderShown_{};  // what was last painted
};

// A line, in a widget that spans its end points.
class LineWidget : public QWidget {
    Q_OBJECT
public:
    LineWidget(Line& line, QWidget* parent);
    void mirror();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Line& line_;
    QPoint start_, end_;  // the end points in the widget's own pixels
    Color colourShown_{};
};

class ImageWidget : public QWidget {
    Q_OBJECT
public:
    ImageWidget(Image& image, QWidget* parent);
    void mirror();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image& image_;
    QPixmap picture_;
};

// The timer runs while Enabled with a positive Interval; a new Interval restarts it. With a waitable,
// a tick comes once the interval since the last has run out and the waitable is ready (or the wait's
// limit has run out too). The waitable stays watched from one tick to the next, so that input spaced
// wider than the interval costs one wake-up a tick; only input that comes sooner is left unwatched
// until the interval has run out (each switch of the watch costs the event loop a wake-up of its own).
class TimerDriver : public QTimer {
    Q_OBJECT
public:
    TimerDriver(Timer& timer, QObject* parent);
    void mirror();

private:
    bool waits() const { return ready_ != nullptr; }
    void intervalRanOut();
    void becameReady();
    void tick();
    void disarm();

    Timer& timer_;
    QSocketNotifier* ready_ = nullptr;  // on the waitable, enabled while the interval has run out
    std::intptr_t watched_ = Timer::NoWaitable;
    QTimer limit_;
    QElapsedTimer sinceTick_;
};

}  // namespace ui::qt
