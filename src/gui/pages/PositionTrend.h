#pragma once

#include <QWidget>
#include <vector>

#include "core/stats/PositionTrendBuffer.h"

class QPainter;

namespace veltrano {

// The magnet position over the last seconds or minutes as a line, on a time axis: a technician
// adjusting a magnet sees where it goes at a glance. Paused, the line stands still while the
// samples still come in; resumed, it shows them all.
class PositionTrend : public QWidget {
    Q_OBJECT
public:
    explicit PositionTrend(QWidget* parent = nullptr, int spanSeconds = 10);
    void addSample(const PositionSample& sample);
    void clear();
    size_t sampleCount() const { return shown().within(spanSeconds_).size(); }
    void setSpan(int seconds);
    int spanSeconds() const { return spanSeconds_; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The samples the line shows, oldest first.
    std::vector<PositionSample> shownSamples() const { return shown().within(spanSeconds_); }
    // The time axis, oldest first: seconds (or minutes) before the newest sample.
    QStringList timeAxisLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PositionTrendBuffer& shown() const { return paused_ ? frozen_ : live_; }
    int tickSeconds() const;
    void drawTimeAxis(QPainter& paint, const QRectF& area);
    void drawLine(QPainter& paint, const QRectF& area);

    int spanSeconds_;
    bool paused_ = false;
    PositionTrendBuffer live_;
    PositionTrendBuffer frozen_;  // the line as it stood when paused
};

}  // namespace veltrano
