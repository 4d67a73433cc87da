// The program's own pictures, drawn with GDI: the pictures of Image controls. The window icon is the
// program's icon resource (packaging/).
#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

// Draws the picture an Image control shows, chosen by the control's name, with its top left corner
// at (x, y) in pixels of `scale` times 96 dpi; nothing for an unknown name. "Image2" is the 150 x 38
// name plate.
void DrawPicture(HDC dc, const std::string& controlName, int x, int y, double scale);

}  // namespace ui::win32
