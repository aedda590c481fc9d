#include "PositionTrend.h"

#include <QPainter>
#include <algorithm>

#include "gui/support/LanguageManager.h"
#include "core/text/TextFormat.h"

namespace veltrano {

PositionTrend::PositionTrend(QWidget* parent, int spanSeconds) : QWidget(parent), spanSeconds_(spanSeconds) {
    setMinimumHeight(80);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
}

void PositionTrend::addSample(const PositionSample& sample) {
    live_.add(sample);
    if (!paused_) update();
}

void PositionTrend::clear() {
    live_.clear();
    frozen_.clear();
    update();
}

void PositionTrend::setSpan(int seconds) {
    spanSeconds_ = seconds;
    update();
}

void PositionTrend::setPaused(bool paused) {
    if (paused && !paused_) frozen_ = live_;
    paused_ = paused;
    if (!paused) frozen_.clear();
    update();
}

void PositionTrend::paintEvent(QPaintEvent*) {
    QPainter paint(this);
    int textHeight = fontMetrics().height();
    QRectF area = QRectF(rect()).adjusted(6, 6, -6, -(textHeight + 8));
    paint.setPen(QColor(0, 90, 0));
    paint.drawRect(area);
    drawTimeAxis(paint, area);
    drawLine(paint, area);
}

// Ten minutes of samples are thinned to the columns they cover first: drawing costs the same
// whatever the span.
void PositionTrend::drawLine(QPainter& paint, const QRectF& area) {
    auto points = shown().line(spanSeconds_, std::max(1, static_cast<int>(area.width())));
    if (points.size() < 2) return;
    auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                           [](const auto& a, const auto& b) { return a.millimetres < b.millimetres; });
    double bottom = low->millimetres, top = high->millimetres;
    if (top - bottom < 1.0) {  // a resting magnet: a flat line in the middle, not amplified noise
        double middle = (top + bottom) / 2.0;
        bottom = middle - 0.5;
        top = middle + 0.5;
    }
    double newest = shown().newest();
    QPolygonF line;
    line.reserve(static_cast<int>(points.size()));
    for (const auto& point : points)
        line << QPointF(area.right() - (newest - point.seconds) * area.width() / spanSeconds_,
                        area.bottom() - (point.millimetres - bottom) * area.height() / (top - bottom));
    // A dense line is drawn thin: a wide pen costs several times as much over a thousand points.
    paint.setPen(QPen(QColor(0, 255, 0), points.size() * 2 > static_cast<size_t>(area.width()) ? 1 : 2));
    paint.drawPolyline(line);
    paint.setPen(QColor(0, 200, 0));
    QString unit = LanguageManager::instance().string(141);
    QRectF labels = area.adjusted(4, 2, -4, -2);
    paint.drawText(labels, Qt::AlignLeft | Qt::AlignTop, QString::asprintf("%01.01f ", top) + unit);
    paint.drawText(labels, Qt::AlignLeft | Qt::AlignBottom, QString::asprintf("%01.01f ", bottom) + unit);
}

// Five or six ticks whatever the span: 2 s apart over 10 s, 10 s over a minute, 2 min over ten.
int PositionTrend::tickSeconds() const {
    if (spanSeconds_ <= 10) return 2;
    if (spanSeconds_ <= 60) return 10;
    return 120;
}

QStringList PositionTrend::timeAxisLabels() const {
    bool minutes = tickSeconds() >= 60;
    std::string pattern = LanguageManager::instance().string(minutes ? 572 : 400).toStdString();
    QStringList labels;
    for (int seconds = -spanSeconds_; seconds <= 0; seconds += tickSeconds())
        labels << QString::fromStdString(
            TextFormat::format(pattern, {static_cast<long long>(minutes ? seconds / 60 : seconds)}));
    return labels;
}

void PositionTrend::drawTimeAxis(QPainter& paint, const QRectF& area) {
    QStringList labels = timeAxisLabels();
    for (int tick = 0; tick < labels.size(); ++tick) {
        double x = area.left() + tick * tickSeconds() * area.width() / spanSeconds_;
        paint.setPen(QColor(0, 60, 0));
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
