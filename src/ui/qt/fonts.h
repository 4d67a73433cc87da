// The window's fonts on this desktop: the families the window asks for are not installed here, so
// each is mapped to a metric-close family that scripts/install-deps.sh installs. Widgets keep the
// requested family name; Qt's substitution table picks the installed one when the font is drawn.
#pragma once

#include <QFont>

#include "ui/controls.h"

namespace ui::qt {

// Registers the substitutes with Qt; safe to call more than once.
void InstallFontSubstitutes();

// The requested family at the requested point size.
QFont ToQFont(const Font& font);

}  // namespace ui::qt
