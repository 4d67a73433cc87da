// The client area of a window as it draws it, written as a 32-bit BMP file.
#pragma once

#include <windows.h>

bool PhotographClientArea(HWND window, const char* path);
