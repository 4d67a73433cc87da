// Text and colours crossing between the control model and Win32.
#pragma once

#include <windows.h>

#include <string>

#include "ui/controls.h"

namespace ui::win32 {

// The model keeps text as one byte per character of an 8-bit code page; Latin-1 is that code page
// here, as in the Qt binding, so each byte is the UTF-16 code unit of the same value. A character
// the code page lacks becomes '?', as an 8-bit Windows text does.
inline std::wstring ToWide(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

inline std::string ToModelText(const std::wstring& text)
{
    std::string model;
    model.reserve(text.size());
    for (const wchar_t c : text)
        model.push_back(c > 0xff ? '?' : static_cast<char>(c));
    return model;
}

inline COLORREF ToColorRef(Color color) { return RGB(color.r, color.g, color.b); }

}  // namespace ui::win32
