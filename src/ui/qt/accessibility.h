// What assistive tools read of a bound form beyond Qt's own accessible interfaces: the window as a
// frame with its title, the satellite chart as one chart whose bars carry their values, captions tied
// to what they name, a label's click as its action, and status lines as status bars.
#pragma once

#include <QWidget>

#include "ui/form.h"

namespace ui::qt {

// Once per process; later calls do nothing.
void InstallAccessibleInterfaces();

// Each caption becomes the buddy of the first control it names that is not a label (a list), so that
// Qt's own interface of that control says which caption labels it; labels named by a caption learn it
// from the caption's interface.
void TieCaptions(const Form& form, QWidget& window);

// The widget of `control` inside the bound window, found by its name.
QWidget* WidgetOf(const Control& control, const QWidget& window);

}  // namespace ui::qt
