#include "PositionTrend.h"

#include <QPainter>
#include <algorithm>

namespace veltrano {

PositionTrend::PositionTrend(QWidget* parent, int spanMs) : QWidget(parent), spanMs_(spanMs) {
    clock_.start();
    setMinimumHeight(80);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
}

void PositionTrend::addSample(double millimetres) {
    qint64 now = clock_.elapsed();
    samples_.push_back({now, millimetres});
    while (!samples_.empty() && samples_.front().atMs < now - spanMs_) samples_.pop_front();
    update();
}

void PositionTrend::clear() {
    samples_.clear();
    update();
}

void PositionTrend::paintEvent(QPaintEvent*) {
    QPainter paint(this);
    QRectF area = QRectF(rect()).adjusted(6, 14, -6, -14);
    paint.setPen(QColor(0, 90, 0));
    paint.drawRect(area);
    if (samples_.size() < 2) return;
    auto [low, high] = std::minmax_element(samples_.begin(), samples_.end(),
                                           [](const Sample& a, const Sample& b) { return a.position < b.position; });
    double bottom = low->position, top = high->position;
    if (top - bottom < 1.0) {  // a resting magnet: a flat line in the middle, not amplified noise
        double middle = (top + bottom) / 2.0;
        bottom = middle - 0.5;
        top = middle + 0.5;
    }
    qint64 newest = samples_.back().atMs;
    QPolygonF line;
    line.reserve(static_cast<int>(samples_.size()));
    for (const Sample& sample : samples_)
        line << QPointF(area.right() - (newest - sample.atMs) * area.width() / spanMs_,
                        area.bottom() - (sample.position - bottom) * area.height() / (top - bottom));
    paint.setPen(QPen(QColor(0, 255, 0), 2));
    paint.drawPolyline(line);
    paint.setPen(QColor(0, 200, 0));
    paint.drawText(QPointF(area.left() + 2, area.top() - 2), QString::asprintf("%01.01f", top));
    paint.drawText(QPointF(area.left() + 2, area.bottom() + 12), QString::asprintf("%01.01f", bottom));
}

}  // namespace veltrano
