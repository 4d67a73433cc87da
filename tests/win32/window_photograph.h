// The client area of a window as it draws it: its pixels, or written as a 32-bit BMP file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Top-down rows of 0x00RRGGBB pixels; empty when the window could not be read.
struct ClientPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
};

ClientPixels CaptureClientArea(HWND window);

bool PhotographClientArea(HWND window, const char* path);
