/*
 * Paints each image onto a transparent pixmap with antialiasing, using fixed coordinates. The
 * program icon is the exception: it is laid out on a 16-unit grid and scaled to three sizes, while
 * the others have one pixel size each.
 */
#include "AppIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace veltrano {

namespace {

// A new QPixmap has undefined content, so it is cleared before anything is drawn around or between
// the shapes.
QPixmap canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon AppIcons::programIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap = canvas(size);
        QPainter paint(&pixmap);
        paint.setRenderHint(QPainter::Antialiasing);
        // One grid unit in pixels: at size 32 it is 2, so the rod covers x 0 to 32 and y 10 to 22.
        double unit = size / 16.0;
        paint.setPen(Qt::NoPen);
        paint.setBrush(QColor(40, 70, 120));
        paint.drawRoundedRect(QRectF(0, 5 * unit, 16 * unit, 6 * unit), 2 * unit, 2 * unit);  // the rod
        paint.setBrush(QColor(230, 150, 30));
        paint.drawRect(QRectF(9 * unit, 3 * unit, 3 * unit, 10 * unit));  // the magnet
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap AppIcons::infoImage() {
    QPixmap pixmap = canvas(16);
    QPainter paint(&pixmap);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(Qt::NoPen);
    paint.setBrush(QColor(30, 100, 200));
    paint.drawEllipse(QRectF(1, 1, 14, 14));
    paint.setBrush(Qt::white);
    paint.drawEllipse(QRectF(7, 3.5, 2, 2));
    paint.drawRect(QRectF(7, 6.5, 2, 6));
    return pixmap;
}

QPixmap AppIcons::wrenchImage() {
    QPixmap pixmap = canvas(16);
    QPainter paint(&pixmap);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(QPen(QColor(90, 90, 100), 3, Qt::SolidLine, Qt::RoundCap));
    paint.drawLine(QPointF(4, 12), QPointF(10, 6));
    paint.setPen(Qt::NoPen);
    paint.setBrush(QColor(90, 90, 100));
    paint.drawEllipse(QRectF(8, 1.5, 6.5, 6.5));
    paint.setBrush(Qt::transparent);
    // Clear mode erases the pixels under the rectangle, cutting the notch in the head. In the
    // default mode a transparent brush would leave them unchanged.
    paint.setCompositionMode(QPainter::CompositionMode_Clear);
    paint.drawRect(QRectF(11, 1, 2.5, 3.5));
    return pixmap;
}

QPixmap AppIcons::led(Led colour) {
    QPixmap pixmap = canvas(13);
    QPainter paint(&pixmap);
    paint.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour == Led::Red ? QColor(220, 30, 30) : colour == Led::Green ? QColor(30, 190, 40) : QColor(150, 150, 150);
    // The gradient's centre lies up and left of the disc's centre at 6.5, which puts the highlight
    // off-centre.
    QRadialGradient shine(QPointF(4.5, 4.5), 7);
    shine.setColorAt(0, fill.lighter(170));
    shine.setColorAt(1, fill);
    paint.setPen(QPen(fill.darker(160), 1));
    paint.setBrush(shine);
    // The 1-pixel pen reaches half a pixel beyond the ellipse, so the outline spans exactly 0 to
    // 13 and is not clipped.
    paint.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    return pixmap;
}

}  // namespace veltrano
