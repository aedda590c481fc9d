#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <deque>

class QPainter;

namespace veltrano {

// The magnet position over the last seconds as a line, on a time axis: a technician adjusting
// a magnet sees where it goes at a glance.
class PositionTrend : public QWidget {
    Q_OBJECT
public:
    explicit PositionTrend(QWidget* parent = nullptr, int spanMs = 10000);
    void addSample(double millimetres);
    void clear();
    size_t sampleCount() const { return samples_.size(); }
    // The time axis, oldest first: seconds before the newest sample.
    QStringList timeAxisLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kTickMs = 2000;
    void drawTimeAxis(QPainter& paint, const QRectF& area);

    struct Sample {
        qint64 atMs;
        double position;
    };
    int spanMs_;
    QElapsedTimer clock_;
    std::deque<Sample> samples_;
};

}  // namespace veltrano
