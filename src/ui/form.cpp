/*
 * Holds a window's list of controls and routes its events to a runtime, either its own or its
 * owner's. The list stores plain pointers in registration order, which is also the order a search
 * by name follows.
 */
#include "ui/form.h"

namespace ui {

// runtime_ points into ownRuntime_, so ownRuntime_ must stay declared first: members are
// initialised in declaration order.
Form::Form(std::string caption, float clientWidth, float clientHeight, Font font)
    : caption_(std::move(caption)),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight),
      font_(std::move(font)),
      ownRuntime_(std::make_unique<Runtime>()),
      runtime_(ownRuntime_.get())
{
}

Form::Form(std::string caption, float clientWidth, float clientHeight, Font font, Form& owner)
    : caption_(std::move(caption)),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight),
      font_(std::move(font)),
      runtime_(&owner.runtime()),
      owner_(&owner)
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
    runtime_->post([this] { runtime_->runHandler(Unload); });
}

void Form::Show()
{
    if (!ShowRequested && runtime_->showFormHook)
        runtime_->showFormHook(*this);
    // Tested again because the hook may have just installed it; without it, Show does nothing.
    if (ShowRequested)
        ShowRequested();
}

void Form::add(Control& control) { controls_.push_back(&control); }

}  // namespace ui
