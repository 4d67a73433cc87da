#include "ui/qt/pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <cmath>
#include <numbers>

namespace ui::qt {

namespace {

// The 16 colours of the classic 4-bit icon palette.
const QVector<QRgb>& SixteenColours()
{
    static const QVector<QRgb> table{
        qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return table;
}

// A sine wave of `periods` periods across `width`, centred on `midY`.
QPainterPath SineWave(double left, double width, double midY, double amplitude, double periods)
{
    QPainterPath path;
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const QPointF point(left + t * width, midY - amplitude * std::sin(2 * std::numbers::pi * periods * t));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

// The icon drawn on a 32-unit grid, at `size` pixels, then reduced to the 16 colours with a 1-bit
// transparency mask, as a 4-bit icon holds it.
QPixmap IconImage(int size)
{
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);

        // The stand.
        painter.setPen(QPen(QColor(0, 0, 128), 2));
        painter.drawLine(QPointF(12, 22), QPointF(9, 29));
        painter.drawLine(QPointF(4, 29), QPointF(16, 29));

        // The dish: a shallow bowl turned to open up and to the right, with its feed arm and the feed
        // at the focus.
        painter.save();
        painter.translate(13, 18);
        painter.rotate(45);
        painter.setPen(QPen(QColor(0, 0, 0), 1));
        painter.setBrush(QColor(192, 192, 192));
        painter.drawChord(QRectF(-11, -6, 22, 12), 180 * 16, 180 * 16);
        painter.setPen(QPen(QColor(0, 0, 0), 1.5));
        painter.drawLine(QPointF(0, 5), QPointF(0, -7));
        painter.setBrush(QColor(255, 0, 0));
        painter.drawEllipse(QPointF(0, -8), 2, 2);
        painter.restore();

        // The wave the unit sends out.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(SineWave(17, 14, 6, 3.5, 1.5));
    }
    const QImage reduced =
        canvas.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither | Qt::AvoidDither);
    QImage icon = reduced.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qAlpha(canvas.pixel(x, y)) < 128)
                icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(icon);
}

// The name plate: the product name in navy with a red wave running under it.
QPixmap NamePlate()
{
    QPixmap plate(150, 38);
    plate.fill(Qt::transparent);
    QPainter painter(&plate);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QFont font("Liberation Sans");
    font.setPixelSize(24);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(QRectF(0, 0, 150, 28), Qt::AlignHCenter | Qt::AlignVCenter, "Tempravox");

    painter.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(SineWave(8, 134, 32, 3, 4));
    return plate;
}

}  // namespace

QIcon WindowIcon()
{
    QIcon icon;
    icon.addPixmap(IconImage(32));
    icon.addPixmap(IconImage(16));
    return icon;
}

QPixmap PictureFor(const std::string& controlName)
{
    if (controlName == "Image2")
        return NamePlate();
    return QPixmap();
}

}  // namespace ui::qt
