#include "ui/form.h"

namespace ui {

Form::Form(std::string caption, float clientWidth, float clientHeight, Font font)
    : caption_(std::move(caption)), clientWidth_(clientWidth), clientHeight_(clientHeight), font_(std::move(font))
{
}

Control* Form::find(const std::string& qualifiedName) const
{
    for (Control* control : controls_)
        if (control->qualifiedName() == qualifiedName)
            return control;
    return nullptr;
}

void Form::userClose()
{
    runtime_.post([this] { runtime_.runHandler(Unload); });
}

void Form::Show()
{
    if (ShowRequested)
        ShowRequested();
}

void Form::add(Control& control) { controls_.push_back(&control); }

}  // namespace ui
