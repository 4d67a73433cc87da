/*
 * Copies a window's client area from its device context into memory and can store that copy as an
 * uncompressed 32-bit bitmap file. The capture draws into a DIB section and copies its bits into a
 * vector, which the photograph writes out after two headers. Both use top-down rows, so no row is
 * reordered on the way.
 */
#include "window_photograph.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool WriteBitmap(const char* path, int width, int height, const std::vector<std::uint32_t>& pixels)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;  // top-down rows
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD imageBytes = static_cast<DWORD>(pixels.size() * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The headers take 14 + 40 = 54 bytes; a 100 x 50 picture adds 20,000, making bfSize 20,054.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + imageBytes;
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1
                         && std::fwrite(pixels.data(), 1, imageBytes, out) == imageBytes;
    // fclose comes first in the expression, so the file is closed after a failed write too, and a
    // failing final flush counts as an error.
    return std::fclose(out) == 0 && written;
}

}  // namespace

ClientPixels CaptureClientArea(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const HDC source = GetDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC copy = CreateCompatibleDC(source);
    const HGDIOBJ previous = SelectObject(copy, bitmap);
    const bool copied = BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY);
    // GDI may batch drawing calls, so the batch is flushed before the DIB section's bits are read
    // directly.
    GdiFlush();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (copied && bits != nullptr)
        std::memcpy(pixels.data(), bits, pixels.size() * 4);
    // A bitmap should not be deleted while selected into a device context, so the previous one
    // goes back first.
    SelectObject(copy, previous);
    DeleteDC(copy);
    DeleteObject(bitmap);
    ReleaseDC(window, source);
    if (!copied)
        return {};
    return {width, height, std::move(pixels)};
}

bool PhotographClientArea(HWND window, const char* path)
{
    const ClientPixels shot = CaptureClientArea(window);
    return !shot.pixels.empty() && WriteBitmap(path, shot.width, shot.height, shot.pixels);
}
