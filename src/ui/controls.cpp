/*
 * Carries out the control model's state changes and turns user input into events on the form's
 * runtime. Most user calls post an action that later runs the same setter or handler the program
 * would use, while text edits apply at once. Setters store the new state, notify the binding and
 * only then run Click, so both see the finished change. Controls register with their form on
 * construction and draw their stacking order from its shared counter.
 */
#include "ui/controls.h"

#include "ui/form.h"

namespace ui {

Control::Control(Form& form, Kind kind, const ControlRow& row)
    : form_(&form),
      kind_(kind),
      name_(row.name),
      index_(row.index),
      parent_(row.parent),
      enabled_(row.enabled),
      visible_(row.visible),
      left_(row.left),
      top_(row.top),
      width_(row.width),
      height_(row.height),
      toolTip_(row.toolTip),
      font_(row.font)
{
    // The form keeps this object's address, so a control must not move while the form still lists
    // it.
    zOrder_ = form.nextZOrder();
    form.add(*this);
}

std::string Control::qualifiedName() const
{
    return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Control::ZOrder()
{
    zOrder_ = form_->nextZOrder();
    notify();
}

Runtime& Control::runtime() const { return form_->runtime(); }

void Control::postUser(std::function<void()> action)
{
    // A disabled or hidden control takes no user input; that is checked again on delivery, since the
    // state may change while the event waits.
    runtime().post([this, action = std::move(action)] {
        if (Enabled() && Visible())
            action();
    });
}

void Label::userClick()
{
    postUser([this] { runtime().runHandler(Click); });
}

void CheckBox::Value(int value)
{
    if (value_ == value)
        return;
    // Stored before Click runs, so the handler reads the new value, and setting that same value
    // again inside it ends at the check above instead of recursing.
    value_ = value;
    notify();
    runtime().runHandler(Click);
}

void CheckBox::userClick()
{
    postUser([this] { Value(value_ == 0 ? 1 : 0); });
}

void ComboBox::Clear()
{
    if (items_.empty() && listIndex_ == -1)
        return;  // nothing changes, as for any other property
    items_.clear();
    listIndex_ = -1;
    notify();
}

void ComboBox::AddItem(const std::string& text, int position)
{
    if (position < 0 || position > ListCount())
        position = ListCount();
    items_.insert(items_.begin() + position, text);
    // Keeps the same item selected: with item 1 selected, inserting at 0 or 1 moves the selection
    // to 2, without a Click.
    if (listIndex_ >= position)
        ++listIndex_;
    notify();
}

void ComboBox::ListIndex(int index)
{
    if (index < -1 || index >= ListCount())
        return;  // an index the list does not hold selects nothing and raises nothing
    if (listIndex_ == index)
        return;
    listIndex_ = index;
    notify();
    runtime().runHandler(Click);
}

std::string ComboBox::Text() const
{
    return listIndex_ < 0 ? std::string() : items_[static_cast<std::size_t>(listIndex_)];
}

void ComboBox::userSelect(int index)
{
    postUser([this, index] { ListIndex(index); });
}

void TextBox::SetFocus()
{
    if (!Enabled() || !Visible())
        return;
    form().focused_ = this;
    // Counted even when this box already has the focus, so the binding sees a repeated request as
    // a change.
    ++focusRequests_;
    notify();
}

bool TextBox::hasFocus() const { return form().focused() == this; }

void TextBox::SelStart(int position)
{
    const int length = static_cast<int>(text_.size());
    set(selStart_, position < 0 ? 0 : (position > length ? length : position));
}

void TextBox::userKeyPress(int keyAscii)
{
    postUser([this, keyAscii] {
        if (KeyPress)
            runtime().runHandler([this, keyAscii] { KeyPress(keyAscii); });
    });
}

void TextBox::userEdit(const std::string& text)
{
    Text(maxLength_ > 0 && text.size() > static_cast<std::size_t>(maxLength_)
             ? text.substr(0, static_cast<std::size_t>(maxLength_))
             : text);
}

void CommandButton::userClick()
{
    postUser([this] { runtime().runHandler(Click); });
}

float PictureBox::ScaleHeight() const
{
    // Two pixels at top and bottom make 4; at 15 twips per pixel that takes 60 twips off the
    // height.
    return Height() - static_cast<float>(2 * borderPixels() * form().runtime().TwipsPerPixelX);
}

void Timer::expire()
{
    if (!Enabled() || tickRunning_ || tickPending_)
        return;
    // Set before posting, so further expiries cannot queue a second tick. On delivery the state is
    // checked again, since the timer may have been disabled meanwhile.
    tickPending_ = true;
    runtime().post([this] {
        tickPending_ = false;
        if (!Enabled() || tickRunning_)
            return;
        tickRunning_ = true;
        runtime().runHandler(Tick);
        tickRunning_ = false;
    });
}

}  // namespace ui
