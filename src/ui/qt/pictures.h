// The program's own pictures, drawn in code: the window icon and the pictures of Image controls.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

namespace ui::qt {

// A sine wave above a satellite dish, at 32 x 32 and 16 x 16 pixels in the 16 standard colours.
QIcon WindowIcon();

// The picture an Image control shows, chosen by the control's name; a null pixmap for an unknown
// name. "Image2" is the 150 x 38 name plate.
QPixmap PictureFor(const std::string& controlName);

}  // namespace ui::qt
