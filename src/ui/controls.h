// The control model: each control is a plain object with the properties the window uses, and its event
// handler slots. Geometry is in twips, as single-precision values read back as set. The binding watches
// `Changed` and mirrors every change into its widget; user input comes back through the user*() calls,
// which post the same model calls a user's action makes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Form;
class Runtime;

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
    std::string family;
    double pointSize = 0;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Kind {
    Label,
    CheckBox,
    ComboBox,
    TextBox,
    CommandButton,
    PictureBox,
    Shape,
    Line,
    Image,
    Timer,
    ListView,
    StatusBand,
    Plot
};

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// What a control is created with: one row of the window's control table.
struct ControlRow {
    std::string name;
    std::string caption;  // Caption, or a text box's Text
    float left = 0, top = 0, width = 0, height = 0;
    std::optional<Font> font;  // none: the window's font
    std::string toolTip;
    bool enabled = true;
    bool visible = true;
    class Control* parent = nullptr;  // the container (PictureBox), or none for the window
    int index = -1;                   // element of a control array, or -1
};

class Control {
public:
    Control(Form& form, Kind kind, const ControlRow& row);
    Control(const Control&) = default;
    virtual ~Control() = default;

    Kind kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    int Index() const { return index_; }
    Control* Parent() const { return parent_; }
    Form& form() const { return *form_; }
    // "Sat(3)" for array elements, the plain name otherwise.
    std::string qualifiedName() const;

    bool Enabled() const { return enabled_; }
    void Enabled(bool value) { set(enabled_, value); }
    bool Visible() const { return visible_; }
    void Visible(bool value) { set(visible_, value); }
    float Left() const { return left_; }
    void Left(float value) { set(left_, value); }
    float Top() const { return top_; }
    void Top(float value) { set(top_, value); }
    float Width() const { return width_; }
    void Width(float value) { set(width_, value); }
    float Height() const { return height_; }
    void Height(float value) { set(height_, value); }
    const std::string& ToolTipText() const { return toolTip_; }
    void ToolTipText(const std::string& value) { set(toolTip_, value); }
    const std::optional<Font>& font() const { return font_; }
    // What an assistive tool is told beyond what the window shows: a name where no caption gives one,
    // and a description kept current. Never drawn.
    const std::string& AccessibleName() const { return accessibleName_; }
    void AccessibleName(std::string_view text) { setText(accessibleName_, text); }
    const std::string& AccessibleDescription() const { return accessibleDescription_; }
    void AccessibleDescription(std::string_view text) { setText(accessibleDescription_, text); }
    // Brings the control to the front of its container's drawing order.
    void ZOrder();
    std::uint64_t zOrder() const { return zOrder_; }

    // Installed by the binding: called after any property change.
    std::function<void()> Changed;

protected:
    template <typename T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        notify();
    }
    // Keeps the text's storage: a text that changes every second allocates nothing.
    void setText(std::string& field, std::string_view text)
    {
        if (field == text)
            return;
        field.assign(text);
        notify();
    }
    void notify()
    {
        if (Changed)
            Changed();
    }
    Runtime& runtime() const;
    // Posts a user action; it reaches the model when the event rules allow.
    void postUser(std::function<void()> action);

private:
    friend class Form;
    template <typename T>
    friend class ControlArray;
    Form* form_;
    Kind kind_;
    std::string name_;
    int index_;
    Control* parent_;
    bool enabled_;
    bool visible_;
    float left_, top_, width_, height_;
    std::string toolTip_;
    std::optional<Font> font_;
    std::string accessibleName_;
    std::string accessibleDescription_;
    std::uint64_t zOrder_ = 0;
};

class Label : public Control {
public:
    Label(Form& form, const ControlRow& row) : Control(form, Kind::Label, row), caption_(row.caption) {}

    const std::string& Caption() const { return caption_; }
    void Caption(std::string_view text) { setText(caption_, text); }
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void BackStyle(int value) { set(backStyle_, value); }
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    void BorderStyle(int value) { set(borderStyle_, value); }
    const std::optional<Color>& BackColor() const { return backColor_; }  // none: the window's background
    void BackColor(std::optional<Color> value) { set(backColor_, value); }
    const std::optional<Color>& ForeColor() const { return foreColor_; }  // none: window-text colour
    void ForeColor(std::optional<Color> value) { set(foreColor_, value); }
    Alignment alignment() const { return alignment_; }
    void alignment(Alignment value) { set(alignment_, value); }
    bool WordWrap() const { return wordWrap_; }
    void WordWrap(bool value) { set(wordWrap_, value); }

    // The controls this caption names (its value, a list), for assistive tools; set once, with the table.
    void LabelFor(Control& labelled) { labelled_.push_back(&labelled); }
    const std::vector<Control*>& labelled() const { return labelled_; }
    // What a click does, in words, offered to assistive tools as the label's action; and the letter that
    // with Ctrl does the same from the keyboard anywhere in the window (0: none). Set once, with the table.
    void Action(std::string name, char ctrlKey = 0)
    {
        actionName_ = std::move(name);
        actionKey_ = ctrlKey;
    }
    const std::string& actionName() const { return actionName_; }
    char actionKey() const { return actionKey_; }
    // Its changes are news (a status line): an assistive tool is told each new caption as it comes.
    bool live() const { return live_; }
    void live(bool value) { live_ = value; }

    std::function<void()> Click;
    void userClick();

private:
    std::string caption_;
    std::vector<Control*> labelled_;
    std::string actionName_;
    char actionKey_ = 0;
    bool live_ = false;
    int backStyle_ = 1;
    int borderStyle_ = 0;
    std::optional<Color> backColor_;
    std::optional<Color> foreColor_;
    Alignment alignment_ = Alignment::Left;
    bool wordWrap_ = false;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, const ControlRow& row) : Control(form, Kind::CheckBox, row), caption_(row.caption) {}

    const std::string& Caption() const { return caption_; }
    int Value() const { return value_; }  // 0 cleared, 1 ticked
    // Raises Click, at once and to its end, when the value changes.
    void Value(int value);
    // Changes the value without raising Click.
    void setValueWithoutClick(int value) { set(value_, value); }

    std::function<void()> Click;
    void userClick();

private:
    std::string caption_;
    int value_ = 0;
};

// Drop-down list, selection only: its Text is the selected item's text, empty when none is selected.
class ComboBox : public Control {
public:
    ComboBox(Form& form, const ControlRow& row) : Control(form, Kind::ComboBox, row) {}

    void Clear();
    void AddItem(const std::string& text, int position);
    void AddItem(const std::string& text) { AddItem(text, ListCount()); }
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    const std::vector<std::string>& items() const { return items_; }
    int ListIndex() const { return listIndex_; }
    // Raises Click, at once and to its end, when the selection changes.
    void ListIndex(int index);
    // Selects without raising Click; an index the list does not hold selects nothing.
    void setListIndexWithoutClick(int index)
    {
        if (index >= -1 && index < ListCount())
            set(listIndex_, index);
    }
    std::string Text() const;

    std::function<void()> Click;
    void userSelect(int index);

private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

class TextBox : public Control {
public:
    TextBox(Form& form, const ControlRow& row) : Control(form, Kind::TextBox, row), text_(row.caption) {}

    const std::string& Text() const { return text_; }
    void Text(const std::string& text) { set(text_, text); }
    int MaxLength() const { return maxLength_; }
    void MaxLength(int value) { set(maxLength_, value); }
    Alignment alignment() const { return alignment_; }
    void alignment(Alignment value) { set(alignment_, value); }
    const std::optional<Color>& BackColor() const { return backColor_; }
    void BackColor(std::optional<Color> value) { set(backColor_, value); }
    // Ignored while disabled; the binding moves the keyboard focus when focusRequests() changes.
    void SetFocus();
    bool hasFocus() const;
    std::uint64_t focusRequests() const { return focusRequests_; }
    int SelStart() const { return selStart_; }
    // Clamped to the text's length, as the caret cannot stand beyond it.
    void SelStart(int position);

    // Receives the character code of a key the user pressed; the key still reaches the box.
    std::function<void(int keyAscii)> KeyPress;
    // The user pressed a key that produces a character code (Enter is 13).
    void userKeyPress(int keyAscii);
    // The user changed the text (typing, paste, delete): no event; cut to MaxLength.
    void userEdit(const std::string& text);

private:
    std::string text_;
    int maxLength_ = 0;  // 0: no limit
    Alignment alignment_ = Alignment::Left;
    std::optional<Color> backColor_;
    std::uint64_t focusRequests_ = 0;
    int selStart_ = 0;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, const ControlRow& row)
        : Control(form, Kind::CommandButton, row), caption_(row.caption) {}

    const std::string& Caption() const { return caption_; }
    std::function<void()> Click;
    void userClick();

private:
    std::string caption_;
};

class PictureBox : public Control {
public:
    PictureBox(Form& form, const ControlRow& row) : Control(form, Kind::PictureBox, row) {}
    // Inner height: the outer height less the fixed-single 3-D border of two pixels on each side.
    float ScaleHeight() const;
    int borderPixels() const { return 2; }
};

class Shape : public Control {
public:
    Shape(Form& form, const ControlRow& row) : Control(form, Kind::Shape, row) {}
    Color FillColor() const { return fillColor_; }
    void FillColor(Color value) { set(fillColor_, value); }
    Color BorderColor() const { return borderColor_; }
    void BorderColor(Color value) { set(borderColor_, value); }
    // The quantity the shape stands for (a bar's C/N0), for assistive tools; none while it stands for
    // nothing.
    const std::optional<double>& AccessibleValue() const { return accessibleValue_; }
    void AccessibleValue(std::optional<double> value) { set(accessibleValue_, value); }

private:
    Color fillColor_{};
    Color borderColor_{};
    std::optional<double> accessibleValue_;
};

class Line : public Control {
public:
    Line(Form& form, const ControlRow& row) : Control(form, Kind::Line, row) {}
    float X1() const { return x1_; }
    void X1(float v) { set(x1_, v); }
    float Y1() const { return y1_; }
    void Y1(float v) { set(y1_, v); }
    float X2() const { return x2_; }
    void X2(float v) { set(x2_, v); }
    float Y2() const { return y2_; }
    void Y2(float v) { set(y2_, v); }
    Color BorderColor() const { return borderColor_; }
    void BorderColor(Color value) { set(borderColor_, value); }

private:
    float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Color borderColor_{};
};

// A picture; the binding draws it from its name.
class Image : public Control {
public:
    Image(Form& form, const ControlRow& row) : Control(form, Kind::Image, row) {}
};

class Timer : public Control {
public:
    Timer(Form& form, const ControlRow& row) : Control(form, Kind::Timer, row) {}
    int Interval() const { return intervalMs_; }
    void Interval(int ms) { set(intervalMs_, ms); }

    // Once the interval has run out, the tick waits for `waitable` (a platform's InputWaitable or
    // HotplugWaitable: on POSIX a file descriptor, readable or hung up) to be ready, up to `limitMs`
    // longer, or without a limit (NoWaitLimit). It saves waking up for nothing; a binding that cannot
    // wait on it ticks on the interval alone. NoWaitable: the interval alone.
    void WaitFor(std::intptr_t waitable, int limitMs)
    {
        set(waitable_, waitable);
        set(waitLimitMs_, limitMs);
    }
    std::intptr_t Waitable() const { return waitable_; }
    int WaitLimit() const { return waitLimitMs_; }
    static constexpr std::intptr_t NoWaitable = -1;
    static constexpr int NoWaitLimit = 0;

    std::function<void()> Tick;  // the Timer event
    // The interval has run out (from the binding's clock or a test). Delivered as a posted event,
    // never while a Tick handler runs, also not from a yield inside one; expiries meanwhile are dropped.
    void expire();
    bool tickRunning() const { return tickRunning_; }
    bool tickPending() const { return tickPending_; }

private:
    int intervalMs_ = 0;
    std::intptr_t waitable_ = NoWaitable;
    int waitLimitMs_ = 0;
    bool tickRunning_ = false;
    bool tickPending_ = false;
};

// A control array: element 0 is on the form; element i is created at run time as a copy of it.
template <typename T>
class ControlArray {
public:
    explicit ControlArray(T& element0) { elements_.push_back(&element0); }
    T& operator()(int i) const { return *elements_.at(static_cast<std::size_t>(i)); }
    int Count() const { return static_cast<int>(elements_.size()); }
    // Creates element i (i = Count()) as a copy of element 0, hidden, as a new element starts.
    void Load(int i);

private:
    std::vector<T*> elements_;
    std::vector<std::unique_ptr<T>> owned_;
};

}  // namespace ui
