// Text and colours crossing between the control model and Qt.
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "ui/controls.h"

namespace ui::qt {

// The model keeps text as one byte per character of an 8-bit code page (the unit's strings are the
// low bytes of their UTF-16 code units); Latin-1 is that code page here. A character the code page
// lacks becomes '?', as an 8-bit Windows text does.
inline QString ToQString(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToModelText(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QColor ToQColor(Color color) { return QColor(color.r, color.g, color.b); }

}  // namespace ui::qt
