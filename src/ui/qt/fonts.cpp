#include "ui/qt/fonts.h"

#include <QStringList>

namespace ui::qt {

void InstallFontSubstitutes()
{
    // Liberation Sans has the metrics of the sans-serif family these were drawn to sit beside; DejaVu
    // Sans stands in should it be missing.
    const QStringList substitutes{"Liberation Sans", "DejaVu Sans"};
    for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Small Fonts"}) {
        if (QFont::substitutes(family).isEmpty())
            QFont::insertSubstitutions(family, substitutes);
    }
}

QFont ToQFont(const Font& font)
{
    QFont result(QString::fromStdString(font.family));
    result.setPointSizeF(font.pointSize);
    return result;
}

}  // namespace ui::qt
