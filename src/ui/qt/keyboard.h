// The keyboard's ways through a bound form: the Tab order the form declares, and Ctrl plus a label's
// action key for its click, from anywhere in the window.
#pragma once

#include <QWidget>

#include "ui/form.h"

namespace ui::qt {

void ApplyTabOrder(const Form& form, QWidget& window);

void AddActionShortcuts(const Form& form, QWidget& window);

}  // namespace ui::qt
