/*
 * Keeps a sliding window of timestamped positions and paints it as a curve over a time axis.
 * addSample() stamps each value from a clock started in the constructor, drops the ones that have
 * left the window and asks for a repaint, and paintEvent() scales the rest to the widget. The
 * newest sample, not the present moment, sits at the right edge. The curve and the ticks both turn
 * time into width through spanMs_, which keeps them aligned.
 */
#include "PositionTrend.h"

#include <QPainter>
#include <algorithm>

#include "contracts/LanguageManager.h"
#include "core/text/TextFormat.h"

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
    // With a span of 10000 ms and now at 12500, samples stamped before 2500 are dropped and one
    // stamped 2500 stays.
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
    int textHeight = fontMetrics().height();
    // The deeper bottom margin holds the time labels, which drawTimeAxis() puts 3 pixels below
    // this area.
    QRectF area = QRectF(rect()).adjusted(6, 6, -6, -(textHeight + 8));
    paint.setPen(QColor(0, 90, 0));
    paint.drawRect(area);
    drawTimeAxis(paint, area);
    if (samples_.size() < 2) return;
    auto [low, high] = std::minmax_element(samples_.begin(), samples_.end(),
                                           [](const Sample& a, const Sample& b) { return a.position < b.position; });
    double bottom = low->position, top = high->position;
    if (top - bottom < 1.0) {  // a resting magnet: a flat line in the middle, not amplified noise
        // Readings from 20.0 to 20.4 give the range 19.7 to 20.7. Equal readings would otherwise
        // make the divisor top - bottom zero below.
        double middle = (top + bottom) / 2.0;
        bottom = middle - 0.5;
        top = middle + 0.5;
    }
    qint64 newest = samples_.back().atMs;
    QPolygonF line;
    line.reserve(static_cast<int>(samples_.size()));
    // In an area 500 wide with a 10000 ms span, a sample 2000 ms older than the newest lies 100 to
    // the left of the right edge. Heights are subtracted from the bottom because y grows
    // downwards.
    for (const Sample& sample : samples_)
        line << QPointF(area.right() - (newest - sample.atMs) * area.width() / spanMs_,
                        area.bottom() - (sample.position - bottom) * area.height() / (top - bottom));
    paint.setPen(QPen(QColor(0, 255, 0), 2));
    paint.drawPolyline(line);
    paint.setPen(QColor(0, 200, 0));
    QString unit = LanguageManager::instance().string(141);
    QRectF labels = area.adjusted(4, 2, -4, -2);
    paint.drawText(labels, Qt::AlignLeft | Qt::AlignTop, QString::asprintf("%01.01f ", top) + unit);
    paint.drawText(labels, Qt::AlignLeft | Qt::AlignBottom, QString::asprintf("%01.01f ", bottom) + unit);
}

QStringList PositionTrend::timeAxisLabels() const {
    std::string pattern = LanguageManager::instance().string(400).toStdString();
    QStringList labels;
    // A span of 10000 gives six labels, for -10 to 0 seconds; the last one falls on 0 when the
    // span is a multiple of kTickMs.
    for (int ms = -spanMs_; ms <= 0; ms += kTickMs)
        labels << QString::fromStdString(TextFormat::format(pattern, {static_cast<long long>(ms / 1000)}));
    return labels;
}

void PositionTrend::drawTimeAxis(QPainter& paint, const QRectF& area) {
    QStringList labels = timeAxisLabels();
    for (int tick = 0; tick < labels.size(); ++tick) {
        double x = area.left() + tick * kTickMs * area.width() / spanMs_;
        paint.setPen(QColor(0, 60, 0));
        // The first and last ticks fall on the sides of the frame, so only the inner ones get a
        // line.
        if (tick > 0 && tick + 1 < labels.size()) paint.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        paint.setPen(QColor(0, 200, 0));
        // The outer labels stay inside the widget; the others are centred under their tick.
        int alignment = tick == 0 ? Qt::AlignLeft : tick + 1 == labels.size() ? Qt::AlignRight : Qt::AlignHCenter;
        double width = 80;
        double left = tick == 0 ? x : tick + 1 == labels.size() ? x - width : x - width / 2;
        paint.drawText(QRectF(left, area.bottom() + 3, width, fontMetrics().height()), alignment | Qt::AlignTop,
                       labels[tick]);
    }
}

}  // namespace veltrano
